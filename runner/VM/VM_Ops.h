// What the interpreter's instruction handlers share: raw stack items, jumps, and the value handlers' table.
#pragma once

#include "Collector/Object_Method.h"
#include "Collector/QoObjectBase.h"
#include "VM/VM_Exec.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Operators.h"

#include <cmath>
#include <cstdint>
#include <cstring>

struct RValue;

// The six comparisons of the compare instruction (kind 1 <, 2 <=, 3 ==, 4 !=, 5 >=, 6 >) of two numbers by their
// distance d (left - right): equal within the math epsilon.
[[gnu::always_inline]] inline bool VM_CompareDistance(uint32_t kind, double d)
{
    const double eps = g_MathEpsilon;
    switch (kind)
    {
    case 1:
        return d < -eps;
    case 2:
        return d <= eps;
    case 3:
        return std::fabs(d) <= eps;
    case 4:
        return !(std::fabs(d) <= eps);
    case 5:
        return d >= -eps;
    default:
        return d > eps;
    }
}
// Two equal infinities are at distance 0.
inline bool VM_CompareNumbers(uint32_t kind, double left, double right)
{
    return VM_CompareDistance(kind, (std::isinf(left) && left == right) ? 0.0 : left - right);
}
// The same with a small whole number on the right: never infinite, so the distance is the difference.
inline bool VM_CompareWithConstant(uint32_t kind, double left, int32_t right)
{
    return VM_CompareDistance(kind, left - double(right));
}

// A call operand naming a script by its id (not the id taken from the stack).
inline bool VM_IsScriptCallOperand(int32_t m)
{
    return m >= FUNCTION_ID_SCRIPT_BASE && m <= FUNCTION_ID_EXTENSION_BASE && m != VM_CALL_SCRIPT_FROM_STACK;
}

inline int32_t VM_PopI32(uint8_t*& sp)
{
    int32_t v;
    std::memcpy(&v, sp, 4);
    sp += 4;
    return v;
}
inline void VM_PushI32(uint8_t*& sp, int32_t v)
{
    sp -= 4;
    std::memcpy(sp, &v, 4);
}

// Value items stand wherever the items under them leave them: over an odd number of 4-byte items (an element store
// pushes its index before the value) a value stands 4 bytes off the alignment of an RValue. Handlers read and write
// value items through these bitwise copies (which neither take nor release what the value holds), never through an
// RValue pointer or reference bound onto the stack.
[[gnu::always_inline]] inline void VM_LoadItem(RValue* out, const uint8_t* at)
{
    std::memcpy(static_cast<void*>(out), at, 16);
}
[[gnu::always_inline]] inline void VM_StoreItem(uint8_t* at, const RValue& v)
{
    std::memcpy(at, static_cast<const void*>(&v), 16);
}
// A value item's kind word and number.
[[gnu::always_inline]] inline uint32_t VM_ItemKindWord(const uint8_t* at)
{
    uint32_t k;
    std::memcpy(&k, at + 12, 4);
    return k;
}
[[gnu::always_inline]] inline bool VM_ItemIsReal(const uint8_t* at)
{
    return (VM_ItemKindWord(at) & KIND_MASK) == uint32_t(ValueKind::Real);
}
[[gnu::always_inline]] inline double VM_ItemReal(const uint8_t* at)
{
    double d;
    std::memcpy(&d, at, 8);
    return d;
}
// Writes a number (flags 0, kind real) as a value item or slot.
[[gnu::always_inline]] inline void VM_PutReal(uint8_t* at, double d)
{
    const uint64_t tail = uint64_t(KindWord(ValueKind::Real)) << 32; // flags 0, then the kind word
    std::memcpy(at, &d, 8);
    std::memcpy(at + 8, &tail, 8);
}

// A number (or bool, int32, int64) in a slot: what a push of a variable copies as it is, as the general read would.
[[gnu::always_inline]] inline bool VM_IsPlainNumber(const RValue* slot)
{
    switch (slot->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return true;
    default:
        return false;
    }
}

// Where the member that a variable instruction of self or other last reached sat in its object's member block, by
// the address of the instruction's operand (see Variable_GetRemembered).
extern int32_t g_VMRememberedEntries[4096];
inline int32_t& VM_RememberedEntry(const uint32_t* operand)
{
    return g_VMRememberedEntries[(reinterpret_cast<uintptr_t>(operand) >> 2) & 4095];
}

// Where the member that a local variable instruction last reached sat in the locals' member map (its slot there), by
// the address of the instruction's operand. Each call of a script makes its locals anew in the same order, so the
// slot holds across calls; a slot that holds another member (another layout of the map, a member deleted or moved by
// a growth) is passed over by its hash, which is the id's alone.
extern int32_t g_VMRememberedLocalSlots[4096];
RValue* VM_FindLocalAndRemember(QoObjectBase* locals, int32_t id, int32_t& remembered);
// The locals' own member named in the instruction (no index), or null: what FindMember gives, from the remembered
// map slot when it holds the member.
[[gnu::always_inline]] inline RValue* VM_FindLocal(QoObjectBase* locals, const uint32_t* operand)
{
    const int32_t id = int32_t(*operand & VARREF_ID_MASK);
    int32_t& remembered = g_VMRememberedLocalSlots[(reinterpret_cast<uintptr_t>(operand) >> 2) & 4095];
    if (const MemberMap* map = locals->m_yyvarsMap;
        map && static_cast<uint32_t>(remembered) < static_cast<uint32_t>(map->m_curSize))
    {
        const MemberMap::Element& slot = map->m_elements[remembered];
        if (slot.hash == Hash_Int32(id)) [[likely]]
            return slot.value;
    }
    return VM_FindLocalAndRemember(locals, id, remembered);
}

// Instructions left of the test hook's budget (VM_SetInstructionBudget); -1 without one.
extern int64_t g_VMBudget;
// The most instructions fused steps run one after another without the run loop between them. Each going back to the
// loop costs a return and the loop's own dispatch, which the processor foresees badly: in a run of calls and returns
// that is a few per cent of the time at 32 steps a chain. An optimised build makes every step's going on a jump, so a
// long chain costs no native stack there; an unoptimised or sanitized one may nest each step in the last, and keeps
// chains short.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VM_STEPS_MAY_NEST 1
#endif
#endif
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VM_STEPS_MAY_NEST 1
#endif
#ifdef VM_STEPS_MAY_NEST
inline constexpr int32_t VM_CHAIN_LIMIT = 32;
#else
inline constexpr int32_t VM_CHAIN_LIMIT = 256;
#endif
// The run loop's low water: below it the stack grows before the next instruction.
inline constexpr int32_t VM_LOW_WATER = 1024;
// Where a step goes on: the position of the next instruction and its handler number.
struct VMNext
{
    int32_t at;
    int32_t index;
};
// The run state told where the instruction at `at` (handler `index`) goes on, as its plain handler expects to find it.
[[gnu::always_inline]] inline void VM_EnterPlain(VMExec* e, uint32_t word, int32_t at, int32_t index)
{
    e->current = at;
    e->position = at + int32_t(VM_InstructionSize(word));
    e->nextHandler = index + 1;
}
// Runs the plain handler of the instruction at `at` (a fused step whose guard failed runs its first instruction so).
[[gnu::always_inline]] inline uint8_t* VM_RunPlainAt(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at,
                                                     int32_t index)
{
    const uint32_t word = operand[-1];
    VM_EnterPlain(e, word, at, index);
    return VM_PlainHandlers(e)[index](word, sp, operand, e);
}
// Goes on into a callee's first instruction, as VM_RunNextKept, with that instruction's operand the call site keeps.
[[gnu::always_inline]] inline uint8_t* VM_RunStartKept(uint8_t* sp, VMExec* e, VMNext next, const uint32_t* operand,
                                                       int32_t chain)
{
    if (chain <= 1) [[unlikely]]
    {
        e->position = next.at;
        e->nextHandler = next.index;
        return sp;
    }
    return e->handlers[next.index](sp, operand, e, next.at, next.index, chain - 1);
}
// Runs the step of the instruction at `next`, which may run `chain` more after it. The end of the code has a step of
// its own (its handler number is the instruction count), which hands the run back: a step never looks for the end.
[[gnu::always_inline]] inline uint8_t* VM_RunAt(VMNext next, uint8_t* sp, VMExec* e, int32_t chain)
{
    return e->handlers[next.index](sp, e->words + (next.at >> 2) + 1, e, next.at, next.index, chain);
}
// Hands the run back to the loop, to go on at `next`.
[[gnu::always_inline]] inline uint8_t* VM_GoOnAt(VMNext next, uint8_t* sp, VMExec* e)
{
    e->position = next.at;
    e->nextHandler = next.index;
    return sp;
}
// The handler number of the instruction at a byte position of the running code.
[[gnu::always_inline]] inline VMNext VM_NextAt(const VMExec* e, int32_t position)
{
    // Positions are never negative: a shift, without the rounding of a signed division.
    return {position, e->positions[uint32_t(position) >> 2]};
}
// Runs the instruction the run state says is next at once, as the run loop would run it next: a fused step that calls
// out (a call, a return) ends with it where the call left the run able to go on, since the loop's checks between the
// two would find nothing. The loop takes over where the stack is low, under an instruction budget, at the end, and
// after VM_CHAIN_LIMIT steps (each one is a native call nested in the last where the compiler does not make it a
// jump): the loop gives the first step of a chain its count, and each step the next one less.
[[gnu::always_inline]] inline uint8_t* VM_RunNextNow(uint8_t* sp, VMExec* e, int32_t chain)
{
    const int32_t at = e->position;
    if (chain <= 1 || at >= e->size || sp < e->stack + VM_LOW_WATER || g_VMBudget >= 0 || e->halt ||
        g_ExceptionUnwinding)
        return sp;
    return VM_RunAt({at, e->nextHandler}, sp, e, chain - 1);
}
// Goes on at `next` after a fused step that cannot halt, start an unwinding or set an instruction budget (it calls
// nothing out, or only the common call and return, which cannot fail); the run loop found none of them before the
// chain began (under a budget it gives a step no chain), so only the chain and the stack are left to look at.
[[gnu::always_inline]] inline uint8_t* VM_RunNext(uint8_t* sp, VMExec* e, VMNext next, int32_t chain)
{
    if (chain <= 1 || sp < e->stack + VM_LOW_WATER) [[unlikely]]
        return VM_GoOnAt(next, sp, e);
    return VM_RunAt(next, sp, e, chain - 1);
}
// The same after a step that left no less room on the stack than it found (it pushed nothing more than it took, or it
// made the common call or return, which look at the room themselves): the loop's low water held before it.
[[gnu::always_inline]] inline uint8_t* VM_RunNextKept(uint8_t* sp, VMExec* e, VMNext next, int32_t chain)
{
    if (chain <= 1) [[unlikely]]
        return VM_GoOnAt(next, sp, e);
    return VM_RunAt(next, sp, e, chain - 1);
}

// Counts a branch: every 4,096th lets the window's messages through.
extern uint32_t g_VMBranchCount;
void VM_LetMessagesThrough();
inline void VM_CountBranch()
{
    if ((g_VMBranchCount++ & 0xFFF) == 0xFFF) [[unlikely]]
        VM_LetMessagesThrough();
}
// The same for a fused step, which lets the messages through as it ends (see VM_GoOnAfterBranch): true when this
// branch is one that does.
[[gnu::always_inline]] inline bool VM_CountBranchLater()
{
    return (g_VMBranchCount++ & 0xFFF) == 0xFFF;
}
// Lets the window's messages through and gives the run loop the stack position (out of line: a step whose last act
// is this call saves no registers for it).
uint8_t* VM_LetMessagesThroughThen(uint8_t* sp);
// Goes on at `next` after a fused step that ended in the branch at `branchAt`: the messages let through where the
// branch's count asked for it (the run loop goes on then), else the next instruction at once.
[[gnu::always_inline]] inline uint8_t* VM_GoOnAfterBranch(uint8_t* sp, VMExec* e, bool letMessagesThrough, VMNext next,
                                                          int32_t branchAt, int32_t chain)
{
    if (letMessagesThrough) [[unlikely]]
    {
        e->current = branchAt;
        return VM_LetMessagesThroughThen(VM_GoOnAt(next, sp, e));
    }
    return VM_RunNextKept(sp, e, next, chain);
}
// Continues the run at a byte position of its code.
inline void VM_Jump(VMExec* exec, int32_t position)
{
    exec->position = position;
    exec->nextHandler = exec->positions[position / 4];
}
// Releases the string record of a raw string item.
void VM_ReleaseString(uint8_t* at);
// Releases a value item (a reference to an array element lets its array go).
void VM_ReleaseValueItem(uint8_t* at);
// Takes the top item of a type as a value (a string item's record moves into it); returns the new stack position.
uint8_t* VM_PopAsValue(uint8_t* sp, uint32_t type, bool int64AsNumber, RValue* out);
// The handler of a conversion, arithmetic, logic or comparison instruction (a fast form where there is one).
VMHandler VM_SelectValueHandler(uint32_t word);
// The general handler of an instruction, never a fast form (tests hold the fast forms to it).
VMHandler VM_GeneralValueHandler(uint32_t word);
VMHandler VM_GeneralHandler(const uint32_t* at);
// The stack position and count of the arguments of the built-in now running (the try hook measures from them).
void VM_SetBuiltinArgs(uint8_t* args, int32_t argc);
// Grows the stack by one step whatever room is left.
uint8_t* VM_GrowStackNow(uint8_t* sp, VMExec* exec);
// Drops the arrays that pushac and savearef remember (end of a game, tests).
void VM_ForgetArrays();
