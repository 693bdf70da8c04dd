// The commonest call and return of a script inside a run, inline for the handlers that make them (the call
// instruction and the fused steps that end in a call or a return); every other call and return takes the full paths
// of VM_Exec.cpp.
#pragma once

#include "Base/ProfileMarkers.h"
#include "Collector/MemberNames.h"
#include "Script/Script_Main.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_Exec.h"
#include "VM/VM_Ops.h"
#include "Value/RValue.h"
#include "Value/Value_Array.h"

#include <cstdint>
#include <cstring>

// The code of the script a call operand names (null when there is none).
[[gnu::always_inline]] inline CCode* VM_ScriptOfOperand(const uint32_t* operand)
{
    CScript* script = Script_Get(int32_t(*operand) - VARIABLE_ID_BASE);
    return script ? script->GetCode() : nullptr;
}

// Makes `code` (of `buffer`) the running code, its words and tables at hand; nothing to do when it already is. A run's
// step table is always its buffer's (tables prepared or let go move no running code's), so the same code and buffer
// have the same table.
[[gnu::always_inline]] inline void VM_RunIn(CCode* code, VMBuffer* buffer, VMExec* e)
{
    if (code == e->code && buffer == e->buffer) [[likely]]
        return;
    e->code = code;
    e->buffer = buffer;
    e->words = buffer->m_code;
    e->handlers = buffer->m_handlers;
    e->positions = buffer->m_positions;
    e->size = buffer->m_blockSize;
}

// Writes into a call's frame record what the caller cannot find again from its code object (its place, where it goes
// on after the call, arguments, instances, code and locals); the arguments' shift and the prototype are the entry's
// own.
[[gnu::always_inline]] inline void VM_RecordCaller(VMFrame* f, const VMExec* e, VMNext back)
{
    const uint8_t* const record = reinterpret_cast<const uint8_t*>(f);
    f->guard = VM_FRAME_GUARD;
    f->returnPosition = back.at;
    f->returnIndex = back.index;
    f->argc = e->argc;
    f->callerRecord = int32_t(reinterpret_cast<const uint8_t*>(e->frame) - record);
    f->localsGiven = e->localsGiven;
    f->args = int32_t(reinterpret_cast<const uint8_t*>(e->args) - record);
    f->self = e->self;
    f->other = e->other;
    f->code = e->code;
    f->buffer = e->buffer;
    f->tryRecord = nullptr;
    f->locals = e->locals;
}

// Enters a script from a call of n arguments on the stack the full way (any script, or none: the errors of a call).
uint8_t* VM_EnterScriptAnyway(CCode* script, int n, uint8_t* sp, VMExec* exec);

// What a call instruction naming a script found of its callee where the common call may enter it (see
// VM_EnterScriptQuickly): its code and buffer, and its first instruction. It holds while the count of changes
// (g_VMCallSiteGeneration) is the one it was found under; the entries are shared by the call instructions through the
// address of their operand, which each keeps as its own.
struct alignas(64) VMCallSite
{
    const uint32_t* operand = nullptr;
    uint32_t generation = 0;
    int32_t startAt = 0;    // the callee's first instruction
    int32_t startIndex = 0; // its handler number
    CCode* code = nullptr;
    VMBuffer* buffer = nullptr;
    const uint32_t* startOperand = nullptr; // the word after the first instruction's (its step's operand)
};
inline constexpr uint32_t VM_CALL_SITES = 512;
extern VMCallSite g_VMCallSites[VM_CALL_SITES];

// The entry of the call whose operand this is, where it holds (null: the call finds its callee anew).
[[gnu::always_inline]] inline const VMCallSite* VM_HeldCallSite(const uint32_t* operand)
{
    const VMCallSite& site = g_VMCallSites[(reinterpret_cast<uintptr_t>(operand) >> 2) & (VM_CALL_SITES - 1)];
    return site.operand == operand && site.generation == g_VMCallSiteGeneration ? &site : nullptr;
}
// The same, found anew from the script table where it does not hold; null when the common call cannot enter the
// script the operand names with n arguments (no script, no code or prepared tables, too few arguments, local
// variables to make).
const VMCallSite* VM_FindCallSite(const uint32_t* operand, int n);

// The commonest call, as the full entry makes it with less to decide and no call out (so without saving registers):
// into the callee a call site found (a callee without local variables whose tables are prepared, given all its
// arguments), where they stand aligned, with room on the stack (no site is found while the trace or the profiler is
// on: see VM_FindCallSite). It sets no prototype and cannot fail, halt or throw. The caller goes on at `back` after
// it; the callee's first instruction is the site's start, where the run is left to the one who called this. False,
// and nothing changed, for any other call.
[[gnu::always_inline]] inline bool VM_EnterScriptQuickly(const VMCallSite& site, int n, uint8_t*& sp, VMExec* e,
                                                         VMNext back)
{
    if ((reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1)) ||
        sp - e->stack < int64_t(sizeof(VMFrame)) + 8 + VM_LOW_WATER) [[unlikely]]
        return false;
    VMFrame* f = reinterpret_cast<VMFrame*>(sp - sizeof(VMFrame));
    uint8_t* const record = reinterpret_cast<uint8_t*>(f);
    VM_RecordCaller(f, e, back);
    f->argsShift = 0;
    f->setsPrototype = 0;
    e->frame = f;
    e->args = reinterpret_cast<RValue*>(sp);
    e->argc = n;
    // Into the callee's code (a recursive call keeps its words and tables).
    VM_RunIn(site.code, site.buffer, e);
    Array_SetCurrentOwner(e->self);
    e->locals = nullptr;
    e->localsGiven = 1;
    ++e->depth;
    sp = record;
    return true;
}

// The commonest return, as the full one (VM_PopFrame) makes it with less to decide and no call out: into the caller's
// code of a sound record, without a prototype to put back, a try record, locals to free, arguments that hold what must
// be released, or the profiler. It cannot fail, halt or throw. The caller's stack position without the callee's
// arguments, with `back` where the caller goes on (the run state's position is left to the one who called this), or
// null, and nothing changed, for any other return. The arguments' slots are left as they are: below the caller's stack
// again, they hold nothing to release. ONE_ARGUMENT: the running call is known to have one (the loop over more would
// take registers that the common return then saves).
template <bool ONE_ARGUMENT = false> [[gnu::always_inline]] inline uint8_t* VM_ReturnQuicklyTo(VMExec* e, VMNext& back)
{
    VMFrame* const f = e->frame;
    VMBuffer* const buffer = f->buffer;
    const int32_t calleeArgc = e->argc;
    RValue* const calleeArgs = e->args;
    bool releases = false;
    if (ONE_ARGUMENT || calleeArgc == 1) [[likely]]
        releases = RValue::ContentsNeedRelease(calleeArgs[0].kind);
    else
        for (int i = 0; i < calleeArgc; ++i)
            releases |= RValue::ContentsNeedRelease(calleeArgs[i].kind);
    uint64_t guardAndPrototype;
    std::memcpy(&guardAndPrototype, f, 8);
    if (guardAndPrototype != VM_FRAME_GUARD || !buffer || f->tryRecord || !e->localsGiven || releases || g_ProfilerOn)
        [[unlikely]]
        return nullptr;
    --e->depth;
    CCode* const code = f->code;
    e->self = f->self;
    e->other = f->other;
    // Back into the caller's code (a return within the same code keeps its words and tables).
    VM_RunIn(code, buffer, e);
    uint8_t* const record = reinterpret_cast<uint8_t*>(f);
    e->frame = reinterpret_cast<VMFrame*>(record + f->callerRecord);
    e->locals = f->locals;
    e->localsGiven = f->localsGiven;
    back = {f->returnPosition, f->returnIndex};
    e->args = reinterpret_cast<RValue*>(record + f->args);
    e->argc = f->argc;
    Array_SetCurrentOwner(e->self);
    return reinterpret_cast<uint8_t*>(calleeArgs) + 16 * calleeArgc + f->argsShift;
}

// The same with the run state's position and next handler set to the caller's.
[[gnu::always_inline]] inline uint8_t* VM_ReturnQuickly(VMExec* e)
{
    VMNext back{};
    uint8_t* const sp = VM_ReturnQuicklyTo(e, back);
    if (sp)
    {
        e->position = back.at;
        e->nextHandler = back.index;
    }
    return sp;
}
