// The interpreter's runs: stack blocks, the run loops, calls and returns, growth, and script exceptions crossing
// interpreted code.
#include "VM/VM_Exec.h"

#include "VM/VM_Calls.h"

#include "VM/VM_Exception.h"
#include "VM/VM_FunctionTable.h"
#include "Collector/Object_Method.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_Runtime.h"
#include "VM/VM_With.h"
#include "Collector/GC_Generations.h"
#include "Collector/QoObjectBase.h"
#include "Collector/MemberNames.h"
#include "Value/RValue.h"
#include "Host/Threads/Threads.h"
#include "Platform/Console.h"
#include "Script/Script_Main.h"
#include "Base/CommandLine.h"
#include "VM/VM_Errors.h"
#include "Base/ProfileMarkers.h"
#include "VM/VM_Debug.h"
#include "VM/VM_DebuggerHooks.h"
#include "VM/VM_Ops.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

VMExec* g_pCurrentVMExec = nullptr;
int64_t g_VMRunCount = 0;
bool g_VMTraceInstructions = false;
bool g_VMIgnoreBadRefs = false;
int64_t g_VMBudget = -1;

namespace
{

constexpr int32_t kBlockSize = 32768;
constexpr int32_t kGrowth = 16384;
constexpr int32_t kLowWater = VM_LOW_WATER;

// Pooled 32 KB stack blocks, freed when the program ends.
struct FreeBlocks : std::vector<uint8_t*>
{
    ~FreeBlocks()
    {
        for (uint8_t* block : *this)
            delete[] block;
        clear();
    }
};
FreeBlocks g_freeBlocks;

uint8_t* TakeBlock(int32_t size)
{
    if (size == kBlockSize && !g_freeBlocks.empty())
    {
        uint8_t* block = g_freeBlocks.back();
        g_freeBlocks.pop_back();
        return block;
    }
    return new uint8_t[size_t(size)]();
}

void GiveBlock(uint8_t* block, int32_t size)
{
    if (size == kBlockSize && g_freeBlocks.size() < 16)
        g_freeBlocks.push_back(block);
    else
        delete[] block;
}

static_assert(std::is_trivially_copyable_v<VMExec> && std::is_trivially_copyable_v<VMFrame>);
const VMExec kFreshExec{};
// The frame record at the bottom of a run, but its argument count.
const VMFrame kBottomFrame{.guard = VM_FRAME_GUARD,
                           .setsPrototype = 0,
                           .returnPosition = 0,
                           .returnIndex = 0,
                           .argc = 0,
                           .callerRecord = -1,
                           .localsGiven = 0,
                           .args = 0,
                           .argsShift = 0,
                           .padding = 0,
                           .self = nullptr,
                           .other = nullptr,
                           .code = nullptr,
                           .buffer = nullptr,
                           .tryRecord = nullptr,
                           .locals = nullptr,
                           .prototype = nullptr};

// Where an unwinding exception resumes.
struct Unwind
{
    VMExec* target = nullptr;
    int32_t position = 0;
    int32_t stackOffset = 0;
    int32_t argsOffset = 0;
    int32_t argc = 0;
    QoObjectBase* self = nullptr;
    QoObjectBase* other = nullptr;
};
Unwind g_unwind;

// Stack position of the arguments of the built-in now running (the try hook measures from it).
uint8_t* g_builtinArgs = nullptr;
int32_t g_builtinArgc = 0;

int64_t g_requestCap = 0; // bytes one built-in call may ask for; 0 without a cap

// A place above a frame record on the stack, from its distance in bytes (the record keeps distances).
template <typename T> T* AboveBy(VMFrame* f, int32_t d)
{
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(f) + d);
}

int32_t Distance(const VMExec* e, const void* p)
{
    return int32_t(e->stack + e->stackSize - static_cast<const uint8_t*>(p));
}
uint8_t* AtDistance(const VMExec* e, int32_t d)
{
    return e->stack + e->stackSize - d;
}

void SetUndefined(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = KindWord(ValueKind::Undefined);
}

[[noreturn]] void StackOverflow(const char* name)
{
    std::fputs("Stack Overflow detected!!! exiting...\n", stdout);
    std::fflush(stdout);
    // The end of the run concerns the player too: the code's name goes to standard error as well as the error
    // console, which a player's terminal does not show.
    std::fprintf(stderr, "Stack overflow detected - %s\n", name ? name : "<unknown>");
    std::fflush(stderr);
    g_ErrorConsole->Output("Stack overflow detected - %s\n", name ? name : "<unknown>");
    Error_EndProcess(1);
    std::abort();
}

void FreeLocals(QoObjectBase* locals)
{
    if (!locals) return;
    GC_ForgetObject(locals);
    locals->FreeToPool(true);
}

// Makes the state run the code from its start offset.
[[gnu::always_inline]] inline void EnterCode(VMExec* e, CCode* code)
{
    VMBuffer* buffer = code->m_pVM;
    e->code = code;
    e->buffer = buffer;
    e->words = buffer->m_code;
    buffer->Register(code->m_name, code->m_startOffsetOrIsScript);
    e->handlers = buffer->m_handlers;
    e->positions = buffer->m_positions;
    e->size = buffer->m_handlers ? buffer->m_blockSize : 0;
    e->position = code->m_startOffsetOrIsScript;
    e->nextHandler = e->positions ? e->positions[e->position / 4] : 0;
}

uint8_t* Resume(VMExec* e)
{
    const Unwind u = g_unwind;
    g_unwind.target = nullptr;
    g_ExceptionUnwinding = false;
    uint8_t* sp = AtDistance(e, u.stackOffset) - 16;
    RValue caught;
    RValue::CopyConstruct(&caught, g_PendingException);
    VM_StoreItem(sp, caught);
    e->args = reinterpret_cast<RValue*>(AtDistance(e, u.argsOffset));
    e->argc = u.argc;
    e->self = u.self;
    e->other = u.other;
    e->position = u.position;
    e->nextHandler = e->positions[e->position / 4];
    Array_SetCurrentOwner(e->self);
    return sp;
}

// The test hook's instruction budget: once spent, every run halts after its next instruction.
void CountBudget(VMExec* e)
{
    if (g_VMBudget > 0)
    {
        --g_VMBudget;
        return;
    }
    if (e->position >= e->size) return;
    e->halt = 1;
    e->haltPosition = e->position;
    e->stopped = true;
    e->position = e->size;
}

void DeleteTryRecords(VMFrame* f)
{
    while (VMTryRecord* t = f->tryRecord)
    {
        f->tryRecord = t->next;
        delete t;
    }
}

// Leaves every call a run still holds when it ends early (halted, or left by a script exception): the items of
// each call's stack where the check knows them (the innermost call's only when `known`, before the instruction at
// `offset`), the calls' locals, try records and arguments. Returns the run's own stack base.
uint8_t* LeaveCalls(VMExec* e, uint8_t* sp, bool known, int32_t offset)
{
    int drop = 0;
    for (;;)
    {
        if (known) VM_ReleaseLeftItems(e, offset, drop, sp);
        if (e->depth == 0) break;
        // The caller's items are those after its call instruction, less the call's result.
        offset = e->frame->returnPosition;
        drop = 1;
        known = true;
        sp = VM_PopFrame(sp, e);
    }
    e->position = e->size;
    return reinterpret_cast<uint8_t*>(e->frame);
}

// Whether the instruction at the position left its stack as it found it when it threw: a call of a built-in or an
// extension function throws from inside the callee, before its arguments are touched.
bool ThrewFromCallee(const VMExec* e)
{
    if (e->current < 0 || e->current + 8 > e->size) return false;
    const uint32_t word = e->words[e->current / 4];
    if (VM_Opcode(word) != OP_CALL || VM_Type1(word) != VM_INT32) return false;
    const int32_t m = int32_t(e->words[e->current / 4 + 1]);
    return (m >= 0 && m < FUNCTION_ID_SCRIPT_BASE) || m > FUNCTION_ID_EXTENSION_BASE;
}

// The instructions of one run until it ends, a call runs off its end, or an unwinding leaves it: by the steps (fused
// forms included), or under an instruction budget by the plain handlers, since every instruction counts. Each step
// is given its position and handler number and goes on to the next itself where it can (see VM_RunNext); where it
// hands the run back, the state says where it goes on.
template <bool PLAIN> uint8_t* FastLoop(VMExec* e, uint8_t* sp)
{
    while (e->position < e->size)
    {
        if (sp < e->stack + kLowWater) sp = VM_GrowStack(sp, e);
        const int32_t at = e->position;
        const int32_t index = e->nextHandler;
        const uint32_t* const at32 = e->words + (at >> 2); // positions are never negative
        if constexpr (PLAIN)
        {
            VM_EnterPlain(e, *at32, at, index);
            sp = VM_PlainHandlers(e)[index](*at32, sp, at32 + 1, e);
        }
        else
        {
            // Under an instruction budget (set while the run went on) every instruction comes back here to be counted.
            sp = e->handlers[index](sp, at32 + 1, e, at, index, g_VMBudget >= 0 ? 0 : VM_CHAIN_LIMIT);
        }
        if (g_ExceptionUnwinding || e->halt || g_VMBudget >= 0) [[unlikely]]
        {
            if (g_ExceptionUnwinding)
            {
                if (g_unwind.target != e) return sp;
                sp = Resume(e);
            }
            if (e->halt) return sp;
            if (g_VMBudget >= 0) CountBudget(e);
        }
    }
    return sp;
}

uint8_t* DebugLoop(VMExec* e, uint8_t* sp)
{
    while (e->position < e->size)
    {
        g_pCurrentVMExec = e;
        if (sp < e->stack + kLowWater) sp = VM_GrowStack(sp, e);
        const int32_t at = e->position;
        e->current = at;
        uint32_t word = e->words[at / 4];
        VMHandler handler = VM_PlainHandlers(e)[e->positions[at / 4]];
        if (g_VMTraceInstructions)
        {
            const char* name = VM_RunName(e);
            g_DebugConsole->Output("%s %06x %08x\n", name ? name : "", at, word);
        }
        if (Debug_ShouldBreak(e))
        {
            word = VM_STEP_BREAK_WORD;
            handler = VM_SelectHandler(&word, false);
            e->position = at + 4;
        }
        else if (word == VM_BREAK_WORD)
        {
            handler = VM_SelectHandler(&word, false);
            e->position = at + 4;
        }
        else
            e->position = at + int32_t(VM_InstructionSize(word));
        e->nextHandler = e->positions[at / 4] + 1;
        sp = handler(word, sp, &e->words[at / 4 + 1], e);
        if (g_ExceptionUnwinding)
        {
            if (g_unwind.target != e) return sp;
            sp = Resume(e);
        }
        if (e->halt) return sp;
        if (g_VMBudget >= 0) CountBudget(e);
    }
    return sp;
}

// Runs the state to its end; the result gets the value left on top of the stack when one is asked for.
void Run(VMExec* e, RValue* result)
{
    ++g_VMRunCount;
    const int32_t savedArgc = e->argc;
    uint8_t* sp = reinterpret_cast<uint8_t*>(e->frame);
    if (!e->handlers) return;
    for (;;)
    {
        try
        {
            sp = e->debugLoop ? DebugLoop(e, sp) : g_VMBudget >= 0 ? FastLoop<true>(e, sp) : FastLoop<false>(e, sp);
        }
        catch (const QoPWLException& exception)
        {
            if (!VM_HasEnclosingTry())
            {
                // Leaves the interpreter: the run's calls go first (where the throw left the stack pointer is not
                // known here; the check's items say it).
                LeaveCalls(e, nullptr, ThrewFromCallee(e), e->current);
                throw;
            }
            VM_ThrowValue(exception.Value());
            if (!g_ExceptionUnwinding) continue;
            if (g_unwind.target != e) break;
            sp = Resume(e);
            continue;
        }
        if (g_ExceptionUnwinding && g_unwind.target != e) break;
        if (e->halt)
        {
            sp = LeaveCalls(e, sp, e->halt == 1, e->haltPosition);
            break;
        }
        if (e->depth > 0 && e->position >= e->size)
        {
            // The call ran off its end: the caller gets 0.
            VM_ReleaseLeftItems(e, e->size, 0, sp);
            sp = VM_PopFrame(sp, e);
            sp -= 16;
            VM_PutReal(sp, 0.0);
            continue;
        }
        break;
    }
    e->argc = savedArgc;
    uint8_t* const base = reinterpret_cast<uint8_t*>(e->frame);
    if (e->stopped || g_ExceptionUnwinding || sp >= base) return;
    // The value on top is the result (ret leaves only it; running off the end may leave more under it).
    if (result)
    {
        result->Free();
        std::memcpy(static_cast<void*>(result), sp, 16);
    }
    else
        VM_ReleaseValueItem(sp);
    if (sp + 16 < base) VM_ReleaseLeftItems(e, e->size, 1, sp + 16);
}

} // namespace

// ---- Entry ----

void VM_SetInstructionBudget(int64_t budget)
{
    g_VMBudget = budget > 0 ? budget : -1;
}

void VM_SetRequestCap(int64_t bytes)
{
    g_requestCap = bytes > 0 ? bytes : 0;
}

bool VM_RequestFits(int64_t bytes)
{
    return g_requestCap == 0 || bytes <= g_requestCap;
}

// On a cache line boundary, as is the call below: where they fell within their lines moved the interpreter's
// benchmarks by up to a tenth (fib and the struct steps) with the same machine code.
[[gnu::aligned(64)]] void VM_ExecCode(CCode* code, QoObjectBase* self, QoObjectBase* other, RValue* result,
                                      QoObjectBase* locals, int argc, RValue** args, RValue*, QoObjectBase*)
{
    if (!code || !code->m_pVM) return;
    if (Host::StackHeadroom() < VM_NATIVE_HEADROOM) StackOverflow(code->m_name);
    // The trace reports every call: the calls found before it was switched on are found anew (none is found while
    // it is on).
    if (g_CommandLine.trace) [[unlikely]]
    {
        VM_ForgetCallSites();
        g_DebugConsole->Output("script = %s\n", code->m_name ? code->m_name : "");
    }
    if (argc < 0) argc = 0;
    const int32_t c = std::max(argc, code->m_argumentCount);
    // The first block holds every argument, the bottom frame record and room to work.
    int32_t blockSize = kBlockSize;
    const int64_t needed = int64_t(c) * 16 + 16 + int64_t(sizeof(VMFrame)) + 4 * kLowWater;
    if (needed > blockSize) blockSize = int32_t((needed + kGrowth - 1) / kGrowth * kGrowth);

    // A new run state is a copy of a fresh one: zeroing it in place is a string instruction whose start costs as much
    // as a short run.
    alignas(VMExec) unsigned char state[sizeof(VMExec)];
    std::memcpy(state, &kFreshExec, sizeof(VMExec));
    VMExec& e = *std::launder(reinterpret_cast<VMExec*>(state));
    e.stack = TakeBlock(blockSize);
    e.stackSize = blockSize;
    RValue* stacked = reinterpret_cast<RValue*>(e.stack + blockSize - 16 - int64_t(c) * 16);
    for (int i = 0; i < c; ++i)
    {
        if (i < argc && args && args[i])
            std::memcpy(static_cast<void*>(&stacked[i]), args[i], 16);
        else
            SetUndefined(&stacked[i]);
    }
    QoObjectBase* savedOwner = g_CurrentArrayOwner;
    Array_SetCurrentOwner(self);

    VMFrame* bottom = reinterpret_cast<VMFrame*>(reinterpret_cast<uint8_t*>(stacked) - sizeof(VMFrame));
    std::memcpy(static_cast<void*>(bottom), &kBottomFrame, sizeof(VMFrame));
    bottom->argc = c;

    e.frame = bottom;
    e.args = stacked;
    e.argc = c;
    e.self = self;
    e.other = other;
    e.depth = 0;
    e.debugLoop = g_VMDebugger.isConnected() || g_VMTraceInstructions;
    e.outer = g_pCurrentVMExec;
    if (e.outer) e.outer->inner = &e;
    g_pCurrentVMExec = &e;
    EnterCode(&e, code);
    if (g_CodeListing) g_VMDebugger.disassemble(VM_RunName(&e), e.words, e.size);

    bool madeLocals = false;
    if (!locals && (code->m_flags & 4))
    {
        // Code without local variables runs without a locals struct, as a call of it does.
        e.locals = nullptr;
        e.localsGiven = 1;
    }
    else if (!locals)
    {
        e.locals = VM_CreateLocals(VM_GameLocalsCount());
        e.localsGiven = 0;
        madeLocals = true;
    }
    else
    {
        e.locals = locals;
        e.localsGiven = 1;
    }

    struct Finish
    {
        VMExec& e;
        QoObjectBase* savedOwner;
        QoObjectBase* madeLocals;
        ~Finish()
        {
            g_pCurrentVMExec = e.outer;
            if (e.outer) e.outer->inner = nullptr;
            Array_SetCurrentOwner(savedOwner);
            DeleteTryRecords(e.frame);
            FreeLocals(madeLocals);
            GiveBlock(e.stack, e.stackSize);
        }
    } finish{e, savedOwner, madeLocals ? e.locals : nullptr};

    Run(&e, result);
    if (!g_ExceptionUnwinding && args)
    {
        RValue* now = reinterpret_cast<RValue*>(e.stack + e.stackSize - 16 - int64_t(c) * 16);
        for (int i = 0; i < argc; ++i)
            if (args[i]) std::memcpy(static_cast<void*>(args[i]), &now[i], 16);
    }
}

int VM_RunMethod(QoObjectBase* self, QoObjectBase* other, RValue* result, CScriptRef* method, int argc, RValue* args)
{
    CScript* script = method ? method->m_script : nullptr;
    CCode* code = script ? script->GetCode() : nullptr;
    if (!code) return 0;
    std::vector<RValue*> pointers(size_t(argc > 0 ? argc : 0));
    for (int i = 0; i < argc; ++i)
        pointers[size_t(i)] = &args[i];
    QoObjectBase* locals = nullptr;
    bool made = false;
    if (!(code->m_flags & 4))
    {
        locals = VM_CreateLocals(VM_GameLocalsCount());
        made = true;
        if (method->m_captured.Is(ValueKind::Object) && method->m_captured.pObj)
            locals->m_prototype = method->m_captured.pObj;
    }
    struct Release
    {
        QoObjectBase* locals;
        bool made;
        bool keep;
        ~Release()
        {
            if (made && !keep) FreeLocals(locals);
        }
    } release{locals, made, (code->m_flags & 2) != 0};
    ProfileMarker marker(PROFILE_CODE, uint32_t(code->m_index));
    VM_ExecCode(code, self, other, result, locals, argc, pointers.data());
    return g_ExceptionUnwinding ? 2 : 0;
}

// ---- Stack, calls, returns ----

uint8_t* VM_GrowStackNow(uint8_t* sp, VMExec* e)
{
    if (int64_t(e->stackSize) + kGrowth > VM_STACK_LIMIT) StackOverflow(VM_RunName(e));
    const int32_t newSize = e->stackSize + kGrowth;
    uint8_t* block = new uint8_t[size_t(newSize)]();
    std::memcpy(block + kGrowth, e->stack, size_t(e->stackSize));
    const ptrdiff_t delta = (block + kGrowth) - e->stack;
    sp += delta;
    e->frame = reinterpret_cast<VMFrame*>(reinterpret_cast<uint8_t*>(e->frame) + delta);
    e->args = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(e->args) + delta);
    GiveBlock(e->stack, e->stackSize);
    e->stack = block;
    e->stackSize = newSize;
    return sp;
}

uint8_t* VM_RunPlainStep(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t)
{
    return VM_RunPlainAt(sp, operand, e, at, index);
}

uint8_t* VM_EndStep(uint8_t* sp, const uint32_t*, VMExec* e, int32_t at, int32_t index, int32_t)
{
    return VM_GoOnAt({at, index}, sp, e);
}

uint8_t* VM_GrowStack(uint8_t* sp, VMExec* e)
{
    return sp >= e->stack + kLowWater ? sp : VM_GrowStackNow(sp, e);
}

namespace
{

[[gnu::always_inline]] inline uint8_t* EnterScript(CCode* script, int n, uint8_t* sp, VMExec* e, QoObjectBase* locals)
{
    if (!script)
    {
        Error_Fatal(e, "call to non-existent script\n");
        return sp;
    }
    if (!script->m_pVM)
    {
        // A script without byte code: its arguments give way to an undefined result.
        for (int i = 0; i < n; ++i)
        {
            RValue arg;
            VM_LoadItem(&arg, sp + 16 * i);
            arg.Free();
        }
        sp += 16 * n - 16;
        VM_StoreItem(sp, RValue());
        return sp;
    }
    if (g_CommandLine.trace) [[unlikely]]
        g_DebugConsole->Output("script call = %s\n", script->m_name ? script->m_name : "");
    // A call inside a run nests no native frame (the run's entry made sure of the native stack): only the
    // interpreter stack must have room for the frame record and the missing arguments.
    const int32_t declared = script->m_argumentCount;
    const int64_t needed = int64_t(sizeof(VMFrame)) + 16 * int64_t(std::max(0, declared - n)) + 8 + kLowWater;
    while (sp - e->stack < needed)
        [[unlikely]] sp = VM_GrowStackNow(sp, e);
    // Arguments over an odd number of 4-byte items stand 4 bytes off their alignment: moved down to it, so that the
    // callee's arguments, its frame record and its own stack stand where its block's check placed them.
    int32_t shift = 0;
    if (reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1)) [[unlikely]]
    {
        shift = int32_t(reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1));
        std::memmove(sp - shift, sp, size_t(16 * n));
        sp -= shift;
    }
    if (n < declared) [[unlikely]]
    {
        const int32_t missing = declared - n;
        std::memmove(sp - 16 * missing, sp, size_t(16 * n));
        sp -= 16 * missing;
        RValue* args = reinterpret_cast<RValue*>(sp);
        for (int i = n; i < declared; ++i)
            SetUndefined(&args[i]);
        n = declared;
    }
    // The frame record keeps what the caller cannot find again from its code object.
    VMFrame* f = reinterpret_cast<VMFrame*>(sp - sizeof(VMFrame));
    VM_RecordCaller(f, e, {e->position, e->nextHandler});
    f->argsShift = shift;
    const int32_t flags = script->m_flags;
    const bool setsPrototype = (flags & int32_t(0x80000000u)) && e->self;
    f->setsPrototype = setsPrototype;
    if (setsPrototype) [[unlikely]]
        f->prototype = e->self->m_prototype;

    e->frame = f;
    e->args = reinterpret_cast<RValue*>(sp);
    e->argc = n;
    EnterCode(e, script);
    if (!e->handlers) [[unlikely]]
    {
        // Refused while errors are suppressed: the call ends at once.
        e->position = e->size;
    }
    if (setsPrototype) [[unlikely]]
        VM_SetPrototype(e->self, script->GetStaticStruct());
    Array_SetCurrentOwner(e->self);
    if (flags & 4)
    {
        e->locals = nullptr;
        e->localsGiven = 1;
    }
    else if (locals)
    {
        e->locals = locals;
        e->localsGiven = 1;
    }
    else
    {
        e->locals = VM_CreateLocals(script->m_localsCount);
        e->localsGiven = 0;
    }
    ++e->depth;
    if (g_ProfilerOn) [[unlikely]]
        g_ProfileMarkers.push(PROFILE_CODE, uint32_t(script->m_index));
    return reinterpret_cast<uint8_t*>(f);
}

} // namespace

uint8_t* VM_CallScript(CCode* script, int n, uint8_t* sp, VMExec* e, QoObjectBase* locals)
{
    return EnterScript(script, n, sp, e, locals);
}

[[gnu::noinline]] uint8_t* VM_EnterScriptAnyway(CCode* script, int n, uint8_t* sp, VMExec* e)
{
    return EnterScript(script, n, sp, e, nullptr);
}

VMCallSite g_VMCallSites[VM_CALL_SITES];

const VMCallSite* VM_FindCallSite(const uint32_t* operand, int n)
{
    if (const VMCallSite* held = VM_HeldCallSite(operand)) return held;
    // No site is found while the trace or the profiler is on (the full call reports and marks each call): they are
    // switched on before the game's code runs or, for the profiler, with the sites forgotten.
    if (g_CommandLine.trace || g_ProfilerOn) [[unlikely]]
        return nullptr;
    CCode* const code = VM_ScriptOfOperand(operand);
    VMBuffer* const buffer = code ? code->m_pVM : nullptr;
    if (!buffer || !buffer->m_handlers || buffer->m_generation != g_VMRegistryGeneration || n < code->m_argumentCount ||
        (code->m_flags & int32_t(0x80000004u)) != 4)
        return nullptr;
    const int32_t start = code->m_startOffsetOrIsScript;
    if (start < 0 || start >= buffer->m_blockSize || buffer->m_positions[start / 4] < 0) return nullptr;
    VMCallSite& site = g_VMCallSites[(reinterpret_cast<uintptr_t>(operand) >> 2) & (VM_CALL_SITES - 1)];
    site.operand = operand;
    site.generation = g_VMCallSiteGeneration;
    site.startAt = start;
    site.startIndex = buffer->m_positions[start / 4];
    site.startOperand = buffer->m_code + start / 4 + 1;
    site.code = code;
    site.buffer = buffer;
    return &site;
}

[[gnu::aligned(64)]] uint8_t* VM_CallScriptOperand(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    const int n = VM_Field(word);
    const VMCallSite* site = VM_FindCallSite(operand, n);
    if (site && VM_EnterScriptQuickly(*site, n, sp, e, {e->position, e->nextHandler})) [[likely]]
    {
        e->position = site->startAt;
        e->nextHandler = site->startIndex;
        return sp;
    }
    return VM_EnterScriptAnyway(VM_ScriptOfOperand(operand), n, sp, e);
}

namespace
{

[[gnu::noinline]] uint8_t* PopFrameAnyway(VMExec* e)
{
    VMFrame* f = e->frame;
    if (f->guard != VM_FRAME_GUARD) [[unlikely]]
    {
        const char* name = VM_RunName(e);
        Error_Fatal(e, "interpreter stack corrupt in %s", name ? name : "<unknown>");
        StackOverflow(name);
    }
    --e->depth;
    if (g_ProfilerOn) [[unlikely]]
        g_ProfileMarkers.pop();
    VMBuffer* const buffer = f->buffer;
    if (!buffer) return reinterpret_cast<uint8_t*>(f) + sizeof(VMFrame);
    const int32_t calleeArgc = e->argc;
    RValue* const calleeArgs = e->args;
    const int32_t shift = f->argsShift;
    if (f->setsPrototype && e->self) [[unlikely]]
        VM_SetPrototype(e->self, f->prototype);
    if (!e->localsGiven) FreeLocals(e->locals);
    if (f->tryRecord) [[unlikely]]
        DeleteTryRecords(f);
    CCode* const code = f->code;
    e->self = f->self;
    e->other = f->other;
    e->code = code;
    e->buffer = buffer;
    e->frame = AboveBy<VMFrame>(f, f->callerRecord);
    e->words = buffer->m_code;
    e->locals = f->locals;
    e->localsGiven = f->localsGiven;
    e->handlers = buffer->m_handlers;
    e->positions = buffer->m_positions;
    e->size = buffer->m_blockSize;
    e->position = f->returnPosition;
    e->nextHandler = e->positions[e->position / 4];
    for (int i = 0; i < calleeArgc; ++i)
    {
        calleeArgs[i].Free();
        SetUndefined(&calleeArgs[i]);
    }
    e->args = AboveBy<RValue>(f, f->args);
    e->argc = f->argc;
    Array_SetCurrentOwner(e->self);
    return reinterpret_cast<uint8_t*>(calleeArgs) + 16 * calleeArgc + shift;
}

} // namespace

uint8_t* VM_PopFrame(uint8_t*, VMExec* e)
{
    if (uint8_t* sp = VM_ReturnQuickly(e)) [[likely]]
        return sp;
    return PopFrameAnyway(e);
}

const char* VM_RunName(const VMExec* e)
{
    return e->code ? e->code->m_name : nullptr;
}

const char* VM_RunSource(const VMExec* e)
{
    return e->code ? e->code->m_source : nullptr;
}

VMBuffer* VM_RunLineTable(const VMExec* e)
{
    return e->code ? e->code->m_pVMDebugInfo : nullptr;
}

// ---- Exceptions ----

namespace
{

VMTryRecord* HandlerOf(VMFrame* f)
{
    for (VMTryRecord* t = f->tryRecord; t; t = t->next)
        if (t->catchOffset != -1 || t->finallyOffset != -1) return t;
    return nullptr;
}

} // namespace

bool VM_HasEnclosingTry()
{
    for (VMExec* e = g_pCurrentVMExec; e; e = e->outer)
    {
        VMFrame* f = e->frame;
        for (int32_t k = 0; k <= e->depth && f; ++k)
        {
            if (f->guard != VM_FRAME_GUARD) return false;
            if (HandlerOf(f)) return true;
            if (f->callerRecord < 0) break;
            f = AboveBy<VMFrame>(f, f->callerRecord);
        }
    }
    return false;
}

bool VM_UnwindToHandler()
{
    if (!VM_HasEnclosingTry()) return false;
    for (VMExec* e = g_pCurrentVMExec; e; e = e->outer)
    {
        for (;;)
        {
            VMTryRecord* t = HandlerOf(e->frame);
            if (t)
            {
                g_unwind.target = e;
                g_unwind.position = t->catchOffset != -1 ? t->catchOffset : t->finallyOffset;
                // A throw inside the catch block goes on to the finally block or outwards.
                t->catchOffset = -1;
                g_unwind.stackOffset = t->stackOffset;
                g_unwind.argsOffset = t->argsOffset;
                g_unwind.argc = t->argc;
                g_unwind.self = t->self;
                g_unwind.other = t->other;
                g_ExceptionUnwinding = true;
                return true;
            }
            if (e->depth == 0) break;
            VM_PopFrame(nullptr, e);
        }
        // This run has no handler left: it ends, and an outer one takes over.
        e->position = e->size;
    }
    return false;
}

void VM_TryHook(int32_t catchOffset, int32_t finallyOffset)
{
    VMExec* e = g_pCurrentVMExec;
    if (!e || !e->frame) return;
    // Only handlers the check walked (with the stack of this try) may be resumed at.
    if (!VM_IsTryTarget(e->words, catchOffset) || !VM_IsTryTarget(e->words, finallyOffset))
    {
        Error_Fatal(e, "try handlers %d / %d of %s were not checked", catchOffset, finallyOffset,
                    VM_RunName(e) ? VM_RunName(e) : "<unnamed>");
        return;
    }
    auto* t = new VMTryRecord();
    t->next = e->frame->tryRecord;
    t->self = e->self;
    t->other = e->other;
    uint8_t* before = g_builtinArgs ? g_builtinArgs + 16 * g_builtinArgc : reinterpret_cast<uint8_t*>(e->frame);
    t->stackOffset = Distance(e, before);
    t->catchOffset = catchOffset;
    t->finallyOffset = finallyOffset;
    t->argc = e->argc;
    t->argsOffset = Distance(e, e->args);
    e->frame->tryRecord = t;
}

void VM_TryUnhook()
{
    VMExec* e = g_pCurrentVMExec;
    if (!e || !e->frame || !e->frame->tryRecord) return;
    VMTryRecord* t = e->frame->tryRecord;
    e->frame->tryRecord = t->next;
    e->self = t->self;
    e->other = t->other;
    delete t;
}

void VM_FinishCatch()
{
    g_ExceptionPending = false;
    g_unwind.target = nullptr;
}

void VM_SetBuiltinArgs(uint8_t* args, int32_t argc)
{
    g_builtinArgs = args;
    g_builtinArgc = argc;
}

void VM_StopRun(VMExec* e)
{
    if (!e) return;
    e->halt = 2;
    e->stopped = true;
    e->position = e->size;
}

void VM_ReleaseLeftItems(VMExec* e, int32_t offset, int drop, uint8_t* sp)
{
    uint8_t* const base = reinterpret_cast<uint8_t*>(e->frame);
    if (sp && sp >= base) return;
    std::vector<uint8_t> items;
    if (!VM_StackItemsAt(e->words, offset, &items) || items.size() < size_t(drop)) return;
    items.resize(items.size() - size_t(drop));
    size_t bytes = 0;
    for (uint8_t item : items)
        bytes += VM_StackItemBytes(item);
    if (!sp) sp = base - bytes;
    if (bytes != size_t(base - sp)) return;
    for (size_t i = items.size(); i-- > 0;)
    {
        switch (items[i])
        {
        case VM_ITEM_STRING:
            VM_ReleaseString(sp);
            break;
        case VM_ITEM_VALUE:
            VM_ReleaseValueItem(sp);
            break;
        case VM_ITEM_WITH:
        {
            WithIterator w; // a copy: the record may stand off its alignment
            std::memcpy(&w, sp, sizeof w);
            VM_WithEnd(&w, &e->self, &e->other);
            break;
        }
        default:
            break;
        }
        sp += VM_StackItemBytes(items[i]);
    }
}

void VM_Shutdown() {}

// ---- What the runtime reads ----

QoObjectBase* VM_CurrentSelf()
{
    return g_pCurrentVMExec ? g_pCurrentVMExec->self : nullptr;
}

QoObjectBase* VM_CurrentStaticStruct()
{
    VMExec* e = g_pCurrentVMExec;
    return e && e->code ? e->code->GetStaticStruct() : nullptr;
}

int32_t VM_ArgumentCount()
{
    return g_pCurrentVMExec ? g_pCurrentVMExec->argc : g_CurrentArgc;
}

RValue* VM_ArgumentSlot(int32_t n)
{
    if (VMExec* e = g_pCurrentVMExec) return n >= 0 && n < e->argc ? &e->args[n] : nullptr;
    return n >= 0 && n < g_CurrentArgc && g_CurrentArgv ? g_CurrentArgv[n] : nullptr;
}

bool VM_CodeLocation(const char** name, int32_t* position)
{
    VMExec* e = g_pCurrentVMExec;
    if (!e) return false;
    if (name) *name = VM_RunName(e);
    if (position) *position = e->current;
    return true;
}

void VM_RefuseCode(const char* name, int32_t offset, const char* reason)
{
    Error_Fatal(g_pCurrentVMExec, "code %s +%d: %s", name ? name : "<unnamed>", offset, reason ? reason : "");
}
