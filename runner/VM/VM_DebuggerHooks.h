// What the interpreter asks of the remote debugger and of the debug information while code runs. The debugger fills
// the hooks when the runner starts (Runner_RegisterInterfaces); until then they answer as when no debugger is
// connected and no debug information was loaded.
#pragma once

#include <cstdint>

class CCode;
class VMBuffer;
struct RValue;

struct VMDebuggerHooks
{
    // Whether a debugger is connected.
    bool (*isConnected)();
    // The debugger's service, now and then while code runs.
    void (*update)();
    // Holds the game at a break while the debugger keeps it stopped: 1 when a step was asked for, else 0.
    int (*waitForResume)();
    // Evaluates a breakpoint's condition record; false when it could not be evaluated.
    bool (*evaluateCondition)(const void* condition, int32_t size, RValue* result);
    // The source line of a byte-code position through the code's line table; -1 when unknown.
    int32_t (*sourceLineAt)(const VMBuffer* table, int32_t position, const char* text);
    // Gives a code object its source text and line table from the debug information.
    void (*attachDebugInfo)(CCode* code);
    // Lists a block of byte code on the debug console (while g_CodeListing is on).
    void (*disassemble)(const char* name, const uint32_t* words, int32_t size);
};
extern VMDebuggerHooks g_VMDebugger;
// The defaults: no debugger, no debug information, no listing.
void VM_ResetDebuggerHooks();

// The listing switch: while on, every code object the interpreter starts is listed on the debug console.
extern bool g_CodeListing;
