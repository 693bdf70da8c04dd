// The interpreter: run states, the typed stack with its frame records, the run loops, calls and returns, and how
// script exceptions cross interpreted code.
#pragma once

#include "VM/VM_Code.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct RValue;
class QoObjectBase;
class CCode;
class VMBuffer;
class CScriptRef;

// The interpreter's switches (debug_event "VMTraceOn"/"VMTraceOff" and "-vmtrace"; "VMBadRefsIgnore"/"VMBadRefsCrash").
// With the trace on, every executed instruction is written to the debug console (code name, byte offset, word).
// With bad references ignored, reading through an unset or undefined instance reference gives undefined and a call
// through a value that is no function is passed over, both without an error.
extern bool g_VMTraceInstructions;
extern bool g_VMIgnoreBadRefs;

// A try record of "@@try_hook@@", chained on its frame record, newest first.
struct VMTryRecord
{
    VMTryRecord* next;
    QoObjectBase* self;
    QoObjectBase* other;
    int32_t stackOffset; // from the run's stack end
    int32_t catchOffset;
    int32_t finallyOffset;
    int32_t argc;
    int32_t argsOffset; // from the run's stack end
};

inline constexpr uint32_t VM_FRAME_GUARD = 0xAABBCCDDu;

// Below a call's arguments on the interpreter stack: what the caller needs back when the call returns and cannot
// find again from its code object (its debug buffer, source and name come from there).
// Where it points into the stack it keeps a distance up from itself: the stack moves as a whole when it grows.
struct VMFrame
{
    uint32_t guard;
    int32_t setsPrototype; // the callee set self's prototype (kept below), which its return puts back
    int32_t returnPosition;
    int32_t returnIndex; // the handler number of the instruction at returnPosition
    int32_t argc;
    int32_t callerRecord; // bytes up from this record to the caller's; -1 at the bottom of a run
    int32_t localsGiven;
    int32_t args; // bytes up from this record to the caller's first argument
    // How far the callee's arguments were moved down to their alignment (0 or 4 bytes): where they ended before the
    // call is where the caller's stack goes on.
    int32_t argsShift;
    int32_t padding; // to a multiple of 16 bytes
    QoObjectBase* self;
    QoObjectBase* other;
    CCode* code;
    VMBuffer* buffer; // the caller's words and decoded tables (null at the bottom of a run)
    VMTryRecord* tryRecord;
    QoObjectBase* locals;
    // Self's prototype before the call, kept only when the callee sets one (a constructor's static struct).
    QoObjectBase* prototype;
};
static_assert(sizeof(VMFrame) % 16 == 0, "frame records keep the stack's value slots aligned");
// The guard and the prototype's switch are read as one word (a sound record of a call that set no prototype).
static_assert(offsetof(VMFrame, setsPrototype) == 4);

// The with record on the stack (the iterator of the with statement).
inline constexpr uint32_t VM_WITH_RECORD_SIZE = 32;

// One run of VM_ExecCode (on the native stack of that call). On cache lines of its own: every instruction reads and
// writes it, and where it fell across lines moved a benchmark of short runs by a fifth.
struct alignas(64) VMExec
{
    // What the run loop and the handlers read and write on every instruction (the first cache line).
    int32_t position = 0;
    int32_t nextHandler = 0;
    int32_t current = 0;
    int32_t size = 0;
    int32_t argc = 0;
    const uint32_t* words = nullptr;
    VMStep* handlers = nullptr;
    int32_t* positions = nullptr;
    RValue* args = nullptr; // the running call's arguments (contiguous)
    QoObjectBase* self = nullptr;
    // What a call and a return change besides.
    QoObjectBase* other = nullptr;
    QoObjectBase* locals = nullptr;
    VMFrame* frame = nullptr;
    CCode* code = nullptr;      // the running code: its name, source and line table are read from it
    VMBuffer* buffer = nullptr; // the running code's words and decoded tables (the plain handlers read from it)
    int32_t depth = 0;
    int32_t localsGiven = 0;
    int32_t stackSize = 0;
    uint8_t* stack = nullptr; // block start; the stack grows down from stack + stackSize
    VMExec* inner = nullptr;
    VMExec* outer = nullptr;
    bool debugLoop = false;
    bool stopped = false; // ended by exit, or halted: no result
    // Halted before its end: 1 between instructions (by the instruction budget; haltPosition is where it would have
    // gone on), 2 inside an instruction (a fatal error while errors are suppressed).
    int8_t halt = 0;
    int32_t haltPosition = 0;
};

// What a run reads of its running code only where it reports or steps (a call and a return swap the code alone): the
// code's name, source text and line table (null without a code), and the handlers without fused forms.
const char* VM_RunName(const VMExec* exec);
const char* VM_RunSource(const VMExec* exec);
VMBuffer* VM_RunLineTable(const VMExec* exec);
inline VMHandler* VM_PlainHandlers(const VMExec* exec)
{
    return exec->buffer->m_plainHandlers;
}

// The innermost run (null outside the interpreter).
extern VMExec* g_pCurrentVMExec;
// Counts the runs.
extern int64_t g_VMRunCount;
// The interpreter stack may not grow past this many bytes; past it the run stops with "Stack overflow detected".
// Each growth adds 16 KB and copies the whole block, so the cap also bounds the copying an endless recursion costs
// (about 2 GB at 8 MB); 8 MB holds some 40,000 nested calls.
inline constexpr int32_t VM_STACK_LIMIT = 8 * 1024 * 1024;
// Native stack that must be left when a nested run starts (built-ins calling scripts calling built-ins ...).
inline constexpr size_t VM_NATIVE_HEADROOM = 256 * 1024;

// Runs a code object to its end (see the run loop). Installed as the code executor's byte-code path.
void VM_ExecCode(CCode* code, QoObjectBase* self, QoObjectBase* other, RValue* result, QoObjectBase* locals, int argc,
                 RValue** args, RValue* argument = nullptr, QoObjectBase* arguments = nullptr);
// Runs a method whose function is a script of a byte-code game (the method runner of the struct runtime).
int VM_RunMethod(QoObjectBase* self, QoObjectBase* other, RValue* result, CScriptRef* method, int argc, RValue* args);

// The step of an instruction without a fused form: the run state learns the instruction's position, where it goes on
// and its next handler number, and its plain handler runs.
uint8_t* VM_RunPlainStep(uint8_t* sp, const uint32_t* operand, VMExec* exec, int32_t at, int32_t index, int32_t chain);
// The step at the end of the code: the run is handed back to the loop, which ends it there.
uint8_t* VM_EndStep(uint8_t* sp, const uint32_t* operand, VMExec* exec, int32_t at, int32_t index, int32_t chain);
// Stack growth when sp comes within 1,024 bytes of the block start; returns the moved sp.
uint8_t* VM_GrowStack(uint8_t* sp, VMExec* exec);
// Enters a byte-code script from a call instruction; returns the new stack position.
uint8_t* VM_CallScript(CCode* script, int argc, uint8_t* sp, VMExec* exec, QoObjectBase* locals);
// The handler of call.i naming a script (its id in the operand, the argument count in the field).
uint8_t* VM_CallScriptOperand(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* exec);
// Leaves the running call; returns the caller's stack position without the callee's arguments.
uint8_t* VM_PopFrame(uint8_t* sp, VMExec* exec);
// True when a frame record of a running interpreted call, in this run or an outer one, holds a try record with a
// catch or finally position.
bool VM_HasEnclosingTry();
// Leaves calls until a try record with a handler; true when one was found (the loop of its run resumes there).
bool VM_UnwindToHandler();
// The try support of "@@try_hook@@", "@@try_unhook@@" and "@@finish_catch@@".
void VM_TryHook(int32_t catchOffset, int32_t finallyOffset);
void VM_TryUnhook();
void VM_FinishCatch();
// Ends a run after a fatal error while errors are suppressed: the run halts when the instruction returns, and every
// call it holds is left (locals, try records, arguments and the items the check knows of are released).
void VM_StopRun(VMExec* exec);
// Releases the items between sp and the running call's frame record, as the check found them before the instruction
// at `offset` less the top `drop` of them; nothing when they do not fill that space exactly (a null sp: they end at
// the frame record, wherever they begin).
void VM_ReleaseLeftItems(VMExec* exec, int32_t offset, int drop, uint8_t* sp);
void VM_Shutdown();

// What the rest of the runtime reads of the running interpreted code.
QoObjectBase* VM_CurrentSelf();
QoObjectBase* VM_CurrentStaticStruct();
// The argument count and argument n of the running call (interpreted while a run is current, else the compiled
// code's current vector); null past the count.
int32_t VM_ArgumentCount();
RValue* VM_ArgumentSlot(int32_t n);
// The running interpreted code's name and position (false outside the interpreter).
bool VM_CodeLocation(const char** name, int32_t* position);

// ---- Decoding and checks shared by the loader and the handlers ----

// The handler of the instruction at `at` (the fast forms included). withValue: a pushenv whose target value the
// check found on the stack.
VMHandler VM_SelectHandler(const uint32_t* at, bool withValue);
// Why a call operand is refused ("" when it names a function that exists).
std::string VM_CheckFunctionId(int32_t id, int32_t argc);
// A block refused where it was first prepared at run time: a fatal error.
void VM_RefuseCode(const char* name, int32_t offset, const char* reason);
// Test hook: the run stops after this many instructions (0: no budget), fuzzing sets it.
void VM_SetInstructionBudget(int64_t budget);
// Test hook: the most bytes one built-in call may ask for in a text it builds or a buffer it sizes (0: only the
// engine's own limits), fuzzing sets it. A call past it is refused as one past the engine's limits is.
void VM_SetRequestCap(int64_t bytes);
// Whether a built-in may ask for this many bytes.
bool VM_RequestFits(int64_t bytes);
