// The interpreter's debugger support: breakpoints written into the byte code, stepping by line, the call-stack
// built-in, and the replies that describe the running game to the remote debugger.
#pragma once

#include <cstdint>

struct RValue;
struct VMExec;
class IBuffer;
class QoObjectBase;
class CInstance;
class VMBuffer;

// The break word the debug loop executes in place of an instruction where stepping or a pause stops.
inline constexpr uint32_t VM_STEP_BREAK_WORD = 0xFF0F0000u;

// ---- Breakpoints ----

inline constexpr int VM_BREAKPOINT_COUNT = 256;

struct VMBreakpoint
{
    uint32_t savedWord = 0;
    uint32_t* address = nullptr; // null: free
    int32_t conditionSize = 0;
    const void* condition = nullptr;
};

void Debug_ResetBreakpoints();
// False when the address is not an instruction start of prepared code, or no entry is free. An address that has a
// breakpoint already keeps it.
bool Debug_AddBreakpoint(uint32_t* address, int32_t conditionSize, const void* condition);
void Debug_RemoveBreakpoint(uint32_t* address);
void Debug_ArmBreakpoints();
void Debug_DisarmBreakpoints();
const VMBreakpoint* Debug_GetBreakpoint(int i);
// Whether the break words are in the code now (armed and not disarmed since).
bool Debug_BreakpointsArmed();

// Step state, set by the debugger's commands.
struct DebugStepState
{
    int32_t mode = -1; // -1 none, 0 into, 1 over, 2 out
    const char* source = nullptr;
    int32_t line = -1;
    int32_t depth = 0;
    bool pause = false;
    bool breakpointsDisabled = false;
};
extern DebugStepState g_DebugStep;
// Set while the debugger's expression runs: breaks run their instruction without holding the game, and the link is
// not serviced.
extern bool g_DebugEvaluating;

// The debug loop's checks before an instruction: service the debugger now and then; true when stepping or a pause
// request stops here.
bool Debug_ShouldBreak(VMExec* exec);
// The break instruction (code 0): the debugger holds the game, then the broken instruction runs.
uint8_t* Debug_BreakInstruction(uint32_t word, uint8_t* sp, VMExec* exec);
// Sum over the chain of runs of (call depth + 1).
int32_t Debug_CallDepth(const VMExec* exec);

// "debug_get_callstack" ([max]).
void F_DebugGetCallstack(RValue& result, QoObjectBase* self, QoObjectBase* other, int argc, RValue* args);
void Debug_RegisterBuiltins();

// ---- Replies ----

void Debug_WriteValue(IBuffer* buffer, const RValue& value);
// u32 count and u32 sent count; start is moved to 0 when negative. Returns the sent count.
int32_t Debug_WriteRange(IBuffer* buffer, int32_t count, int32_t* start);
void Debug_WriteInstanceVariables(IBuffer* buffer, QoObjectBase* instance, bool flag);
void Debug_WriteStructMembers(IBuffer* buffer, QoObjectBase* object, bool flag);
void Debug_WriteObjectMembers(IBuffer* buffer, QoObjectBase* object, bool flag);
void Debug_WriteGlobals(IBuffer* buffer, bool flag);
void Debug_WriteInstanceList(IBuffer* buffer, bool flag);
void Debug_WriteCallStack(IBuffer* buffer, VMExec* exec, bool flag);
// The fixed instance record, then its variables.
void Debug_WriteInstance(IBuffer* buffer, CInstance* instance);
// Six u32: the handle-table slots of lists, stacks, maps, queues, priority queues and grids.
void Debug_WriteDSCounts(IBuffer* buffer);
// The state of a paused game (flags select the parts), and of a running one.
void Debug_WritePausedState(IBuffer* buffer, int32_t flags);
void Debug_WriteRunningState(IBuffer* buffer, int32_t flags);
// The page of a data structure of the debugger's kind (0 list, 1 map, 2 stack, 3 queue, 4 priority, 5 grid) from
// start; a single u32 -1 when it does not exist.
void Debug_WriteDataStructure(IBuffer* buffer, int32_t kind, int32_t id, int32_t start);
// Replaces one element (for a grid the cell (index, y)); false when the structure or element does not exist.
bool Debug_SetDataStructureElement(int32_t kind, int32_t id, int32_t index, int32_t y, const RValue& value);
// The text of a string value, the empty text for any other value.
const char* RValue_GetStringText(const RValue& value);
// Number of variable names the debugger received in its hello reply (ids below 100000 + this go as numbers).
extern int32_t g_DebugHelloNameCount;
