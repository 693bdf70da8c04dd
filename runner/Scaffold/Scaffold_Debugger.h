// Scaffold of the remote debugger: what the start-up, the main loop, the interpreter and error reports use of it.
#pragma once

#include <cstdint>

struct RValue;
class VMBuffer;

struct DebuggerScaffold
{
    // "Debug Init Remote Interface": opens the interface a debugger connects to.
    void (*initRemote)() = nullptr;
    // "-debug": the game waits for a debugger to connect; false when none can (the game then goes on at once).
    bool (*waitForConnection)() = nullptr;
    // A debugger is attached (the interpreter then runs its debug loop, errors go to it).
    bool (*isConnected)() = nullptr;
    // The per-frame service, also called by the interpreter's debug loop now and then.
    void (*update)() = nullptr;
    // Holds the game while the debugger keeps it stopped.
    void (*waitForResume)() = nullptr;
    // Evaluates a breakpoint condition's compiled expression; false when the evaluation failed.
    bool (*evaluate)(const void* condition, int32_t size, RValue* result) = nullptr;
    // The source line of a byte-code position (the code's line table and source text); -1 when unknown.
    int32_t (*sourceLine)(const VMBuffer* lineTable, int32_t position, const char* source) = nullptr;
    // A game restart: the debugger forgets what it kept of the run.
    void (*restartBookkeeping)() = nullptr;
};
extern DebuggerScaffold g_DebuggerScaffold;

// Puts the default back into every null hook: nothing is ever connected, and the first call that would need a
// debugger says once in the debug console that it is missing.
void DebuggerScaffold_Install();
