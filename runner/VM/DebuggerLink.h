// What the interpreter needs of the remote debugger and the profiler, which this runner does not have yet. Every
// default says once on the debug console what is missing and then does what an idle debugger does.
#pragma once

#include <cstdint>

struct RValue;
class VMBuffer;

struct DebuggerLink
{
    // A debugger is attached (the interpreter then runs its debug loop).
    bool (*isConnected)();
    // The per-frame service, also called by the debug loop now and then.
    void (*update)();
    // Holds the game while the debugger keeps it stopped.
    void (*waitForResume)();
    // Evaluates a breakpoint condition's compiled expression; false when the evaluation failed.
    bool (*evaluate)(const void* condition, int32_t size, RValue* result);
    // The source line of a byte-code position (the code's line table and source text); -1 when unknown.
    int32_t (*sourceLine)(const VMBuffer* lineTable, int32_t position, const char* source);
    // Profiler markers and its suspension while a breakpoint holds the game.
    bool (*profiling)();
    void (*pushMarker)(int32_t group, int32_t id);
    void (*popMarker)();
    void (*setSuspended)(bool suspended);
};
extern DebuggerLink g_DebuggerLink;
// Puts the defaults back (start-up, tests).
void DebuggerLink_InstallDefaults();
