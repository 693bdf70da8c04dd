// Fused forms of the commonest runs of instructions: a small constant made a number (push.e k, conv.i.v), that
// number taken at once by arithmetic or by a comparison and its branch, a comparison of two numbers with its branch,
// and an argument, a local or the result of arithmetic returned at once. A fused handler stands in the table of the
// run's first instruction and does what the run's instructions do one after another, where its guard holds (the
// operands are numbers); anything else runs the first instruction alone, and the run goes on instruction by
// instruction. The handlers of the later instructions stay as they were, so a branch into the middle of a run finds
// them. The debug loop and a run under an instruction budget use the plain handlers.
#include "VM/VM_Fused.h"

#include "VM/VM_Calls.h"
#include "VM/VM_Ops.h"
#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Value/Value_Operators.h"
#include "Collector/MemberNames.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Builtin.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

// push.v of an argument or a local variable named in the instruction, without an index (the words of the plain
// handlers' fast forms): the argument's number or the local's id; -1 for anything else.
enum class Source
{
    Argument,
    Local,
    Self,
};
int32_t SourceOf(const uint32_t* w, Source source)
{
    if (VM_Opcode(w[0]) != OP_PUSH || VM_Type1(w[0]) != VM_VALUE || !(w[0] & VM_OPERAND_FLAG)) return -1;
    const uint32_t ref = w[1];
    if (!(ref & VARREF_KIND_IN_FIELD) || (ref & VARREF_INSTANCE_NUMBER) || VM_RefPopsIndex(ref)) return -1;
    const int32_t id = int32_t(ref & VARREF_ID_MASK);
    if (source == Source::Local) return VM_Field(w[0]) == KIND_LOCAL ? id : -1;
    if (source == Source::Self) return VM_Field(w[0]) == KIND_SELF && id >= VARIABLE_ID_BASE ? id : -1;
    if (VM_Field(w[0]) != KIND_ARGUMENT || id < InstanceBuiltinCount + 2) return -1;
    return id - InstanceBuiltinCount - 2;
}

// pop.v.v into a local or a variable of self named in the instruction, without an index: its id, else -1.
int32_t StoreOf(const uint32_t* w, Source source)
{
    const int32_t kind = source == Source::Local ? KIND_LOCAL : KIND_SELF;
    if (VM_Opcode(w[0]) != OP_POP || VM_Type1(w[0]) != VM_VALUE || VM_Type2(w[0]) != VM_VALUE ||
        !(w[0] & VM_OPERAND_FLAG) || VM_Field(w[0]) != kind)
        return -1;
    const uint32_t ref = w[1];
    if (!(ref & VARREF_KIND_IN_FIELD) || (ref & VARREF_INSTANCE_NUMBER) || VM_RefPopsIndex(ref)) return -1;
    const int32_t id = int32_t(ref & VARREF_ID_MASK);
    return source == Source::Self && id < VARIABLE_ID_BASE ? -1 : id;
}

// Self's own member holding a number: the member-block entry the instruction remembers, else the member map (the
// entry remembered for next time); null without one, or when self has a fixed variable array.
[[gnu::always_inline]] inline RValue* SelfNumber(const uint32_t* operand, VMExec* e)
{
    QoObjectBase* self = e->self;
    if (!self || self->m_yyvars) return nullptr;
    const int32_t id = int32_t(*operand & VARREF_ID_MASK);
    int32_t& entry = VM_RememberedEntry(operand);
    RValue* slot = self->BlockMember(id, entry);
    if (!slot)
    {
        slot = self->FindMember(id);
        if (!slot) return nullptr;
        entry = self->BlockEntryOf(slot);
    }
    return (slot->kind & KIND_MASK) == uint32_t(ValueKind::Real) ? slot : nullptr;
}

// A number written over self's own number is a plain copy unless the managed-object guard is on.
bool SelfWritable()
{
    return !g_ManagedObjectGuard.active;
}

// The number an argument or local holds, or null (not there, or not a number: the plain handlers take it).
template <Source SOURCE> [[gnu::always_inline]] inline RValue* NumberSource(const uint32_t* operand, VMExec* e)
{
    RValue* v = nullptr;
    if constexpr (SOURCE == Source::Self)
        return SelfNumber(operand, e);
    else if constexpr (SOURCE == Source::Argument)
    {
        const int32_t n = int32_t(*operand & VARREF_ID_MASK) - InstanceBuiltinCount - 2;
        if (uint32_t(n) >= uint32_t(e->argc)) return nullptr;
        v = &e->args[n];
        return (v->kind & KIND_MASK) == uint32_t(ValueKind::Real) ? v : nullptr;
    }
    else if (e->locals)
        v = VM_FindLocal(e->locals, operand);
    return v && (v->kind & KIND_MASK) == uint32_t(ValueKind::Real) ? v : nullptr;
}

// The plain handler of the instruction now running (the first of a run whose guard failed).
uint8_t* RunPlain(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index)
{
    return VM_RunPlainAt(sp, operand, e, at, index);
}

// push.e k, or pushi k: the int32 k from the instruction's field.
bool IsSmallConstant(uint32_t word)
{
    return (VM_Opcode(word) == OP_PUSH && VM_Type1(word) == VM_SHORT) || VM_Opcode(word) == OP_PUSHI;
}

bool IsIntToValue(uint32_t word)
{
    return VM_Opcode(word) == OP_CONV && !(word & 0xF00) && ((word >> 16) & 0xFF) == 0x52;
}

// The arithmetic of two values of the fast forms (mode 0).
bool IsValueArithmetic(uint32_t word)
{
    if (VM_Type1(word) != VM_VALUE || VM_Type2(word) != VM_VALUE || ((word >> 8) & 0xF)) return false;
    switch (VM_Opcode(word))
    {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
        return true;
    default:
        return false;
    }
}

bool IsValueReturn(uint32_t word)
{
    return VM_Opcode(word) == OP_RET && VM_Type1(word) == VM_VALUE;
}

bool IsConditionalBranch(uint32_t word)
{
    return VM_Opcode(word) == OP_BT || VM_Opcode(word) == OP_BF;
}

// A comparison of two values, kinds 1 to 6.
int32_t ValueComparison(uint32_t word)
{
    if (VM_Opcode(word) != OP_SET || VM_Type1(word) != VM_VALUE || VM_Type2(word) != VM_VALUE) return 0;
    const int32_t kind = int32_t((word >> 8) & 0xF);
    return kind >= 1 && kind <= 6 ? kind : 0;
}

[[gnu::always_inline]] inline bool IsNumber(const RValue* v)
{
    return (v->kind & KIND_MASK) == uint32_t(ValueKind::Real);
}

// A number written over a variable's slot (aligned, unlike the stack's value items: see VM_PutReal).
[[gnu::always_inline]] inline void PutNumber(uint8_t* at, double d)
{
    RValue* out = reinterpret_cast<RValue*>(at);
    out->val = d;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Real);
}

// Where a fused run of the instruction at `at` (handler `index`) and `extra` more, `bytes` bytes in all, goes on.
[[gnu::always_inline]] inline VMNext After(int32_t at, int32_t index, int32_t extra, int32_t bytes)
{
    return {at + bytes, index + 1 + extra};
}

template <uint8_t OP> double Arithmetic(double left, double right)
{
    switch (OP)
    {
    case OP_ADD:
        return left + right;
    case OP_SUB:
        return left - right;
    case OP_MUL:
        return left * right;
    case OP_DIV:
        return left / right;
    default: // OP_MOD, never with a zero right side here
        return Real_Remainder(left, right);
    }
}

// The remainder of a whole number by a constant of the instruction (never 0): a divisor the compiler knows is a
// multiply, the commonest as such; the same as the division would give.
[[gnu::always_inline]] inline int64_t RemainderBy(int64_t l, int32_t k)
{
    switch (k < 0 ? -k : k)
    {
#define PW_REMAINDER_BY(n)                                                                                             \
    case n:                                                                                                            \
        return l % n;
        PW_REMAINDER_BY(1)
        PW_REMAINDER_BY(2)
        PW_REMAINDER_BY(3)
        PW_REMAINDER_BY(4)
        PW_REMAINDER_BY(5)
        PW_REMAINDER_BY(6)
        PW_REMAINDER_BY(7)
        PW_REMAINDER_BY(8)
        PW_REMAINDER_BY(9)
        PW_REMAINDER_BY(10)
        PW_REMAINDER_BY(12)
        PW_REMAINDER_BY(16)
        PW_REMAINDER_BY(20)
        PW_REMAINDER_BY(24)
        PW_REMAINDER_BY(30)
        PW_REMAINDER_BY(32)
        PW_REMAINDER_BY(60)
        PW_REMAINDER_BY(64)
        PW_REMAINDER_BY(100)
        PW_REMAINDER_BY(360)
#undef PW_REMAINDER_BY
    default:
        return l % k;
    }
}

// A number's remainder by a constant k (never 0) as Real_Remainder gives it, bit for bit: a whole number's by
// `remainder` (the whole number's remainder by k), anything else's by fmod.
template <class Remainder>
[[gnu::always_inline]] inline double ModByConstant(double left, int32_t k, Remainder remainder)
{
    if (std::fabs(left) < 0x1p63)
    {
        const int64_t l = static_cast<int64_t>(left);
        if (static_cast<double>(l) == left)
        {
            const int64_t m = remainder(l);
            return m != 0 ? static_cast<double>(m) : std::copysign(0.0, left);
        }
    }
    return std::fmod(left, double(k));
}

// The arithmetic of a number with a constant of the instruction; mod as Real_Remainder gives it, bit for bit.
template <uint8_t OP> [[gnu::always_inline]] inline double WithConstant(double left, int32_t k)
{
    if constexpr (OP == OP_MOD)
        return ModByConstant(
            left, k, [k](int64_t l) __attribute__((always_inline)) { return RemainderBy(l, k); });
    else
        return Arithmetic<OP>(left, double(k));
}

// Where the branch that ends a fused run of the instruction at `start` (handler `index`) goes on, `offset` bytes into
// the run and `extra` instructions after its first: taken when the comparison gave `jumpIf`.
[[gnu::always_inline]] inline VMNext Branch(const VMExec* e, int32_t start, int32_t index, int32_t offset,
                                            uint32_t branchWord, bool result, bool jumpIf, int32_t extra)
{
    if (result == jumpIf) return VM_NextAt(e, start + offset + VM_BranchBytes(branchWord));
    return {start + offset + 4, index + 1 + extra};
}

// The branch counted, and the run gone on where it leads (see VM_GoOnAfterBranch).
[[gnu::always_inline]] inline uint8_t* GoOnAfterBranch(uint8_t* sp, VMExec* e, int32_t start, int32_t index,
                                                       int32_t offset, uint32_t branchWord, bool result, bool jumpIf,
                                                       int32_t extra, int32_t chain)
{
    const bool letMessagesThrough = VM_CountBranchLater();
    return VM_GoOnAfterBranch(sp, e, letMessagesThrough,
                              Branch(e, start, index, offset, branchWord, result, jumpIf, extra), start + offset,
                              chain);
}

// push.e k; conv.i.v
uint8_t* PushNumber(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    const uint32_t word = operand[-1];
    sp -= 16;
    VM_PutReal(sp, double(VM_Field(word)));
    return VM_RunNext(sp, e, After(at, index, 1, 8), chain);
}

// push.e k; conv.i.v; <arithmetic>.v.v with a number on top.
template <uint8_t OP>
uint8_t* NumberWithConstant(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    const uint32_t word = operand[-1];
    if (!VM_ItemIsReal(sp))
    {
        VM_PushI32(sp, VM_Field(word));
        return VM_GoOnAt({at + int32_t(VM_InstructionSize(word)), index + 1}, sp, e);
    }
    VM_PutReal(sp, WithConstant<OP>(VM_ItemReal(sp), VM_Field(word)));
    return VM_RunNextKept(sp, e, After(at, index, 2, 12), chain);
}

// push.e k; conv.i.v; set.v.v <kind>; bt/bf with a number on top.
template <int32_t KIND, bool JUMP_IF>
uint8_t* CompareConstantBranch(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index,
                               int32_t chain)
{
    const uint32_t word = operand[-1];
    if (!VM_ItemIsReal(sp))
    {
        VM_PushI32(sp, VM_Field(word));
        return VM_GoOnAt({at + int32_t(VM_InstructionSize(word)), index + 1}, sp, e);
    }
    const bool result = VM_CompareWithConstant(KIND, VM_ItemReal(sp), VM_Field(word));
    sp += 16;
    return GoOnAfterBranch(sp, e, at, index, 12, operand[2], result, JUMP_IF, 3, chain);
}

// set.v.v <kind>; bt/bf with two numbers on top.
template <int32_t KIND, bool JUMP_IF>
uint8_t* CompareBranch(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    const uint32_t word = operand[-1];
    if (!VM_ItemIsReal(sp) || !VM_ItemIsReal(sp + 16))
    {
        VM_EnterPlain(e, word, at, index);
        return VM_SelectValueHandler(word)(word, sp, operand, e);
    }
    const bool result = VM_CompareNumbers(KIND, VM_ItemReal(sp + 16), VM_ItemReal(sp));
    sp += 32;
    // The comparison has no operand: the branch word is the one after it.
    return GoOnAfterBranch(sp, e, at, index, 4, operand[0], result, JUMP_IF, 1, chain);
}

// The call of the call instruction at `at` (its operand and handler number) where its site did not hold: the site found
// anew for the common call, else the full call made here, and the callee's first instruction at once (a call that
// failed has halted the run or left its position past the end, where the run loop takes over).
// Out of line and with a step's arguments, so that the steps whose last act it is save no registers for it.
[[gnu::noinline]] uint8_t* CallAnywayThenNext(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at,
                                              int32_t index, int32_t chain)
{
    const int n = VM_Field(operand[-1]);
    if (const VMCallSite* site = VM_FindCallSite(operand, n))
        if (VM_EnterScriptQuickly(*site, n, sp, e, {at + 8, index + 1}))
            return VM_RunStartKept(sp, e, {site->startAt, site->startIndex}, site->startOperand, chain);
    e->current = at;
    e->position = at + 8;
    e->nextHandler = index + 1;
    return VM_RunNextNow(VM_EnterScriptAnyway(VM_ScriptOfOperand(operand), n, sp, e), e, chain);
}

// The call of n arguments (the field of its word) made, and the callee's first instruction at once.
[[gnu::always_inline]] inline uint8_t* CallThenNext(int n, uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at,
                                                    int32_t index, int32_t chain)
{
    const VMCallSite* const site = VM_HeldCallSite(operand);
    if (site && VM_EnterScriptQuickly(*site, n, sp, e, {at + 8, index + 1})) [[likely]]
        return VM_RunStartKept(sp, e, {site->startAt, site->startIndex}, site->startOperand, chain);
    return CallAnywayThenNext(sp, operand, e, at, index, chain);
}

// The variable's number with the run's constant pushed (push.v argument or local; push.e k; conv.i.v;
// <arithmetic>.v.v); false, and nothing pushed, when the variable holds no number.
template <Source SOURCE, uint8_t OP>
[[gnu::always_inline]] inline bool PushVariableWithConstant(const uint32_t* operand, VMExec* e, uint8_t*& sp)
{
    const RValue* v = NumberSource<SOURCE>(operand, e);
    if (!v) return false;
    sp -= 16;
    VM_PutReal(sp, WithConstant<OP>(v->val, VM_Field(operand[1])));
    return true;
}

// push.v argument or local; push.e k; conv.i.v; <arithmetic>.v.v with a number in the variable.
template <Source SOURCE, uint8_t OP>
uint8_t* VariableWithConstant(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    if (!PushVariableWithConstant<SOURCE, OP>(operand, e, sp)) return RunPlain(sp, operand, e, at, index);
    return VM_RunNext(sp, e, After(at, index, 3, 20), chain);
}

// The same followed by call.i of a script (its one argument, as in f(n - 1)): the call made at once, as the run loop
// would make it next, and the callee's first instruction after it.
template <Source SOURCE, uint8_t OP>
uint8_t* VariableWithConstantCall(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index,
                                  int32_t chain)
{
    if (!PushVariableWithConstant<SOURCE, OP>(operand, e, sp)) return RunPlain(sp, operand, e, at, index);
    // The call is the fifth instruction, 20 bytes in, and has the one argument.
    return CallThenNext(1, sp, operand + 5, e, at + 20, index + 4, chain);
}

// push.v local or self; push.e k; conv.i.v; <arithmetic>.v.v; pop.v.v the same variable, with a number in it: the
// variable changed in place.
template <Source SOURCE, uint8_t OP>
uint8_t* UpdateVariable(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    RValue* v = NumberSource<SOURCE>(operand, e);
    if (!v || (SOURCE == Source::Self && !SelfWritable())) return RunPlain(sp, operand, e, at, index);
    PutNumber(reinterpret_cast<uint8_t*>(v), WithConstant<OP>(v->val, VM_Field(operand[1])));
    return VM_RunNextKept(sp, e, After(at, index, 4, 28), chain);
}

// The same followed by an unconditional branch (the step at the end of a loop's body).
template <Source SOURCE, uint8_t OP>
uint8_t* UpdateVariableBranch(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    RValue* v = NumberSource<SOURCE>(operand, e);
    if (!v || (SOURCE == Source::Self && !SelfWritable())) return RunPlain(sp, operand, e, at, index);
    PutNumber(reinterpret_cast<uint8_t*>(v), WithConstant<OP>(v->val, VM_Field(operand[1])));
    const int32_t branchAt = at + 28;
    const bool letMessagesThrough = VM_CountBranchLater();
    return VM_GoOnAfterBranch(sp, e, letMessagesThrough, VM_NextAt(e, branchAt + VM_BranchBytes(operand[6])), branchAt,
                              chain);
}

// push.v self.a; push.v self.b; <arithmetic>.v.v; pop.v.v self.a with numbers in both: self.a changed in place.
template <uint8_t OP>
uint8_t* UpdateSelfBySelf(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    RValue* a = SelfNumber(operand, e);
    const RValue* b = a ? SelfNumber(operand + 2, e) : nullptr;
    // A zero right side of mod is the general handler's fatal error.
    if (!b || !SelfWritable() || (OP == OP_MOD && std::fabs(b->val) < 1e-10))
        return RunPlain(sp, operand, e, at, index);
    PutNumber(reinterpret_cast<uint8_t*>(a), Arithmetic<OP>(a->val, b->val));
    return VM_RunNextKept(sp, e, After(at, index, 3, 28), chain);
}

// push.v argument or local; push.e k; conv.i.v; set.v.v <kind>; bt/bf with a number in the variable.
template <Source SOURCE, int32_t KIND, bool JUMP_IF>
uint8_t* VariableCompareConstantBranch(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index,
                                       int32_t chain)
{
    const RValue* v = NumberSource<SOURCE>(operand, e);
    if (!v) return RunPlain(sp, operand, e, at, index);
    const bool result = VM_CompareWithConstant(KIND, v->val, VM_Field(operand[1]));
    return GoOnAfterBranch(sp, e, at, index, 20, operand[4], result, JUMP_IF, 4, chain);
}

// push.v argument or local holding a number (or a bool or integer, which the plain handler copies as they are), and
// the next instruction at once.
template <Source SOURCE>
uint8_t* PushVariableThenNext(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    const uint32_t word = operand[-1];
    const RValue* v = nullptr;
    if constexpr (SOURCE == Source::Argument)
    {
        const int32_t n = int32_t(*operand & VARREF_ID_MASK) - InstanceBuiltinCount - 2;
        if (n >= 0 && n < e->argc) v = &e->args[n];
    }
    else if (e->locals)
        v = VM_FindLocal(e->locals, operand);
    if (!v || !VM_IsPlainNumber(v)) return RunPlain(sp, operand, e, at, index);
    sp -= 16;
    std::memcpy(sp, v, 16);
    return VM_RunNext(sp, e, {at + int32_t(VM_InstructionSize(word)), index + 1}, chain);
}

// push.v argument or local; push.v argument or local; set.v.v <kind>; bt/bf with numbers in both variables.
template <Source LEFT, Source RIGHT, int32_t KIND, bool JUMP_IF>
uint8_t* VariablesCompareBranch(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index,
                                int32_t chain)
{
    const RValue* left = NumberSource<LEFT>(operand, e);
    const RValue* right = left ? NumberSource<RIGHT>(operand + 2, e) : nullptr;
    if (!right) return RunPlain(sp, operand, e, at, index);
    const bool result = VM_CompareNumbers(KIND, left->val, right->val);
    return GoOnAfterBranch(sp, e, at, index, 20, operand[4], result, JUMP_IF, 3, chain);
}

// <arithmetic>.v.v; pop.v.v local with two numbers on top and a local there that holds no reference: the result
// written over it.
template <uint8_t OP>
uint8_t* ArithmeticStoreLocal(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    // A zero right side of mod is the general handler's fatal error.
    if (!VM_ItemIsReal(sp) || !VM_ItemIsReal(sp + 16) || !e->locals ||
        (OP == OP_MOD && std::fabs(VM_ItemReal(sp)) < 1e-10))
        return RunPlain(sp, operand, e, at, index);
    // The pop's operand is the word after the arithmetic (which has none).
    RValue* slot = VM_FindLocal(e->locals, operand + 1);
    if (!slot || slot->HoldsReference()) return RunPlain(sp, operand, e, at, index);
    PutNumber(reinterpret_cast<uint8_t*>(slot), Arithmetic<OP>(VM_ItemReal(sp + 16), VM_ItemReal(sp)));
    return VM_RunNextKept(sp + 32, e, After(at, index, 1, 12), chain);
}

// The full return of the ret.v at `at` with its result, and the caller's next instruction at once (out of line, as
// above).
// The result comes as its two words in registers, so that the steps whose last act this is make no room for it.
[[gnu::noinline]] uint8_t* ReturnAnywayThenNext(VMExec* e, int32_t at, uint8_t* sp, uint64_t low, uint64_t high,
                                                int32_t chain)
{
    e->current = at;
    sp = VM_PopFrame(sp, e) - 16;
    std::memcpy(sp, &low, 8);
    std::memcpy(sp + 8, &high, 8);
    return VM_RunNextNow(sp, e, chain);
}

// The return of a call of other than one argument (out of line, as above): the common return where it can be made,
// else the full one.
[[gnu::noinline]] uint8_t* ReturnFromOthersThenNext(VMExec* e, int32_t at, uint8_t* sp, uint64_t low, uint64_t high,
                                                    int32_t chain)
{
    VMNext next;
    if (uint8_t* back = VM_ReturnQuicklyTo(e, next)) [[likely]]
    {
        back -= 16;
        std::memcpy(back, &low, 8);
        std::memcpy(back + 8, &high, 8);
        return VM_RunNextKept(back, e, next, chain);
    }
    return ReturnAnywayThenNext(e, at, sp, low, high, chain);
}

// The ret.v at `at` that ends a fused run, with the call's stack empty at sp: the value is the result.
[[gnu::always_inline]] inline uint8_t* ReturnValue(VMExec* e, int32_t at, uint8_t* sp, const RValue& value,
                                                   int32_t chain)
{
    if (e->depth == 0)
    {
        e->current = at;
        e->position = e->size;
        sp -= 16;
        std::memcpy(sp, &value, 16);
        return sp;
    }
    uint64_t words[2];
    std::memcpy(words, &value, 16);
    if (e->argc != 1) [[unlikely]]
        return ReturnFromOthersThenNext(e, at, sp, words[0], words[1], chain);
    // The caller goes on at once, as the run loop would go on with it.
    VMNext next;
    if (uint8_t* back = VM_ReturnQuicklyTo<true>(e, next)) [[likely]]
    {
        back -= 16;
        std::memcpy(back, words, 16);
        return VM_RunNextKept(back, e, next, chain);
    }
    return ReturnAnywayThenNext(e, at, sp, words[0], words[1], chain);
}

// The ret.v at `at` that ends a fused run with a number it worked out, where the common return does not take it (the
// end of the run, a call of other than one argument, a return the full way); out of line, as above.
[[gnu::noinline]] uint8_t* ReturnNumberOtherwise(VMExec* e, int32_t at, uint8_t* sp, double d, int32_t chain)
{
    RValue value;
    PutNumber(reinterpret_cast<uint8_t*>(&value), d);
    uint64_t words[2];
    std::memcpy(words, &value, 16);
    if (e->depth == 0)
    {
        e->current = at;
        e->position = e->size;
        sp -= 16;
        std::memcpy(sp, words, 16);
        return sp;
    }
    if (e->argc != 1) return ReturnFromOthersThenNext(e, at, sp, words[0], words[1], chain);
    return ReturnAnywayThenNext(e, at, sp, words[0], words[1], chain);
}

// The same return of a number: the number stays in its register until it is written where the caller goes on.
[[gnu::always_inline]] inline uint8_t* ReturnNumber(VMExec* e, int32_t at, uint8_t* sp, double d, int32_t chain)
{
    if (e->depth == 0 || e->argc != 1) [[unlikely]]
        return ReturnNumberOtherwise(e, at, sp, d, chain);
    VMNext next;
    if (uint8_t* back = VM_ReturnQuicklyTo<true>(e, next)) [[likely]]
    {
        back -= 16;
        VM_PutReal(back, d);
        return VM_RunNextKept(back, e, next, chain);
    }
    return ReturnNumberOtherwise(e, at, sp, d, chain);
}

// push.v argument or local; ret.v with a number in the variable and nothing else of the call's on the stack: the
// number is the call's result.
template <Source SOURCE>
uint8_t* ReturnVariable(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    const RValue* v = NumberSource<SOURCE>(operand, e);
    if (!v || sp != reinterpret_cast<uint8_t*>(e->frame)) return RunPlain(sp, operand, e, at, index);
    RValue value;
    std::memcpy(static_cast<void*>(&value), v, 16);
    return ReturnValue(e, at + 8, sp, value, chain);
}

// <arithmetic>.v.v; ret.v with two numbers on top and nothing else of the call's under them: their result is the
// call's.
template <uint8_t OP>
uint8_t* ArithmeticReturn(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    // A zero right side of mod is the general handler's fatal error.
    if (!VM_ItemIsReal(sp) || !VM_ItemIsReal(sp + 16) || sp + 32 != reinterpret_cast<uint8_t*>(e->frame) ||
        (OP == OP_MOD && std::fabs(VM_ItemReal(sp)) < 1e-10))
        return RunPlain(sp, operand, e, at, index);
    return ReturnNumber(e, at + 4, sp + 32, Arithmetic<OP>(VM_ItemReal(sp + 16), VM_ItemReal(sp)), chain);
}

// The same followed, where the branch is not taken, by push.v of the same kind of variable; ret.v (an early return, as
// in "if (n < 2) return n"): that return made at once where the variable holds a number and the call has nothing else
// on the stack, as its fused form would make it next.
template <Source SOURCE, int32_t KIND, bool JUMP_IF>
uint8_t* VariableCompareConstantBranchReturn(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index,
                                             int32_t chain)
{
    const RValue* v = NumberSource<SOURCE>(operand, e);
    if (!v) return RunPlain(sp, operand, e, at, index);
    const bool result = VM_CompareWithConstant(KIND, v->val, VM_Field(operand[1]));
    const bool letMessagesThrough = VM_CountBranchLater();
    const VMNext next = Branch(e, at, index, 20, operand[4], result, JUMP_IF, 4);
    if (result == JUMP_IF || letMessagesThrough) [[unlikely]]
        return VM_GoOnAfterBranch(sp, e, letMessagesThrough, next, at + 20, chain);
    // The push is the sixth instruction, 24 bytes in, and its operand the word after it: the compared variable again
    // (as in "if (n < 2) return n") is the number already found.
    const RValue* returned = operand[6] == operand[0] ? v : NumberSource<SOURCE>(operand + 6, e);
    if (!returned || sp != reinterpret_cast<uint8_t*>(e->frame)) return VM_RunNextKept(sp, e, next, chain);
    RValue value;
    std::memcpy(static_cast<void*>(&value), returned, 16);
    return ReturnValue(e, at + 32, sp, value, chain);
}

// call.i naming a script: the call made, and the callee's first instruction at once.
uint8_t* CallScriptThenNext(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at, int32_t index, int32_t chain)
{
    return CallThenNext(VM_Field(operand[-1]), sp, operand, e, at, index, chain);
}

// ---- Counting loops ----
//
// A loop whose header compares two numbers and leaves by its branch (push.v a; push.v b or push.e k; conv.i.v;
// set.v.v <kind>; bt/bf out) and whose body is straight arithmetic over arguments, locals and small constants, stored
// into locals, ending in the branch back to the header: while every variable it names holds a number, its iterations
// run here over those numbers, and the locals it stores get their numbers when it leaves. Each step is the plain
// handlers' arithmetic on the same doubles (a remainder only by a constant other than 0), so the result is the same
// bit for bit; anything else (a variable of another kind, not there yet) runs the header's plain handler.

struct LoopOp
{
    uint8_t op; // OP_ADD ... OP_MOD, or kLoopCopy
    uint8_t to, left, right;
    int32_t k; // OP_MOD: the constant divisor
    // OP_MOD: |k| and the multiplier that gives a remainder by it of a whole number below 2^32 (see LoopRemainder).
    uint32_t divisor = 0;
    uint64_t multiplier = 0;
};

// The remainder of a whole number by a loop step's constant, as RemainderBy gives it (the sign of the number's): below
// 2^32 in magnitude by two multiplications with the divisor's reciprocal in 64 bits, taken when the loop was read
// (the multiplier's low bits times the number are the fraction of number / divisor; that times the divisor, its
// high bits, is the remainder, exact for every 32-bit number and divisor).
[[gnu::always_inline]] inline int64_t LoopRemainder(int64_t l, const LoopOp& op)
{
    const uint64_t magnitude = l < 0 ? 0 - uint64_t(l) : uint64_t(l);
    if (magnitude > UINT32_MAX) [[unlikely]]
        return RemainderBy(l, op.k);
    const uint64_t fraction = op.multiplier * magnitude;
    const int64_t m = int64_t((static_cast<unsigned __int128>(fraction) * op.divisor) >> 64);
    return l < 0 ? -m : m;
}

struct LoopVariable
{
    int32_t id; // a local's id, or an argument's number
    bool argument;
    bool stored;
    int32_t remembered; // the locals' map slot where the local was last found
};

struct CountingLoop
{
    int32_t kind; // the header's comparison
    bool stayIf;  // the comparison's result that keeps the loop going
    uint8_t left, right;
    int32_t branchAt; // the header's conditional branch
    int32_t bodyAt;   // the first instruction of the body
    int32_t exitAt;   // where the conditional branch leaves to
    int32_t backAt;   // the branch back to the header
    int32_t registers;
    std::vector<LoopVariable> variables; // registers 0 ...
    std::vector<std::pair<uint8_t, double>> constants;
    std::vector<LoopOp> ops;
    // The body's last step when it adds a constant to a variable in place (the loop's counter): run without the
    // steps' dispatch. x - k is x + -k, bit for bit.
    bool counted = false;
    uint8_t counter = 0;
    double step = 0;
    VMStep otherwise; // the header's handler when the loop cannot run here (null: the plain one)
};

constexpr int32_t kLoopRegisters = 24;
constexpr uint8_t kLoopCopy = 0; // an earlier result stored into a local

// The loops of the prepared blocks, by the address of their header's first word.
std::unordered_map<const uint32_t*, CountingLoop>& Loops()
{
    static std::unordered_map<const uint32_t*, CountingLoop> loops;
    return loops;
}

class LoopBuilder
{
  public:
    explicit LoopBuilder(CountingLoop& loop) : m_loop(loop) {}

    // The register of a push.v of an argument or local at w, or -1.
    int32_t Variable(const uint32_t* w)
    {
        const int32_t local = SourceOf(w, Source::Local);
        const int32_t argument = local < 0 ? SourceOf(w, Source::Argument) : -1;
        if (local < 0 && argument < 0) return -1;
        return Named(local >= 0 ? local : argument, local < 0);
    }
    int32_t Named(int32_t id, bool argument)
    {
        for (size_t i = 0; i < m_loop.variables.size(); ++i)
            if (m_loop.variables[i].id == id && m_loop.variables[i].argument == argument) return int32_t(i);
        if (m_loop.constants.size() + m_loop.variables.size() + m_temporaries >= kLoopRegisters) return -1;
        m_loop.variables.push_back({id, argument, false, 0});
        return int32_t(m_loop.variables.size() - 1);
    }
    // Constants and temporaries are numbered after the variables once the body is read.
    int32_t Constant(int32_t k)
    {
        if (Count() >= kLoopRegisters) return -1;
        m_loop.constants.push_back({uint8_t(kConstantBase + m_loop.constants.size()), double(k)});
        m_values.push_back(k);
        return kConstantBase + int32_t(m_loop.constants.size() - 1);
    }
    int32_t Temporary()
    {
        if (Count() >= kLoopRegisters) return -1;
        return kTemporaryBase + m_temporaries++;
    }
    bool IsConstant(int32_t r) const { return r >= kConstantBase && r < kTemporaryBase; }
    bool IsTemporary(int32_t r) const { return r >= kTemporaryBase; }
    int32_t ValueOf(int32_t r) const { return m_values[size_t(r - kConstantBase)]; }
    // Registers renumbered: variables, then constants, then temporaries.
    uint8_t Final(int32_t r) const
    {
        const int32_t variables = int32_t(m_loop.variables.size());
        if (r < kConstantBase) return uint8_t(r);
        if (r < kTemporaryBase) return uint8_t(variables + (r - kConstantBase));
        return uint8_t(variables + int32_t(m_loop.constants.size()) + (r - kTemporaryBase));
    }
    void Finish()
    {
        const LoopOp& last = m_loop.ops.back();
        if ((last.op == OP_ADD || last.op == OP_SUB) && last.to == last.left && last.to < kConstantBase &&
            IsConstant(last.right))
        {
            m_loop.counted = true;
            m_loop.counter = last.to;
            m_loop.step = last.op == OP_ADD ? double(ValueOf(last.right)) : -double(ValueOf(last.right));
            m_loop.ops.pop_back();
        }
        for (auto& c : m_loop.constants)
            c.first = Final(c.first);
        for (LoopOp& op : m_loop.ops)
        {
            if (op.op == OP_MOD)
            {
                op.divisor = uint32_t(op.k < 0 ? -int64_t(op.k) : int64_t(op.k));
                op.multiplier = UINT64_MAX / op.divisor + 1;
            }
            op.to = Final(op.to);
            op.left = Final(op.left);
            op.right = Final(op.right);
        }
        m_loop.left = Final(m_loop.left);
        m_loop.right = Final(m_loop.right);
        m_loop.registers = int32_t(m_loop.variables.size() + m_loop.constants.size()) + m_temporaries;
    }

  private:
    static constexpr int32_t kConstantBase = 64, kTemporaryBase = 128;
    int32_t Count() const { return int32_t(m_loop.variables.size() + m_loop.constants.size()) + m_temporaries; }
    CountingLoop& m_loop;
    std::vector<int32_t> m_values;
    int32_t m_temporaries = 0;
};

// The counting loop whose header starts at byte `at`, read from the words; false when the words are not one.
bool ReadCountingLoop(const uint32_t* code, int32_t at, int32_t size, CountingLoop& loop)
{
    LoopBuilder b(loop);
    const uint32_t* w = code + at / 4;
    const int32_t words = (size - at) / 4;
    if (words < 6) return false;
    const int32_t left = b.Variable(w);
    if (left < 0) return false;
    int32_t right = -1, compareAt = 0;
    if (b.Variable(w + 2) >= 0)
    {
        right = b.Variable(w + 2);
        compareAt = 4;
    }
    else if (IsSmallConstant(w[2]) && IsIntToValue(w[3]))
    {
        right = b.Constant(VM_Field(w[2]));
        compareAt = 4;
    }
    if (right < 0 || !ValueComparison(w[compareAt]) || !IsConditionalBranch(w[compareAt + 1])) return false;
    loop.kind = ValueComparison(w[compareAt]);
    loop.stayIf = VM_Opcode(w[compareAt + 1]) == OP_BF;
    loop.left = uint8_t(left);
    loop.right = uint8_t(right);
    loop.branchAt = at + 4 * (compareAt + 1);
    loop.exitAt = loop.branchAt + VM_BranchBytes(w[compareAt + 1]);
    loop.bodyAt = loop.branchAt + 4;

    // The body, on a stack of registers.
    std::vector<int32_t> stack;
    for (int32_t p = loop.bodyAt; p < size;)
    {
        const uint32_t* i = code + p / 4;
        const uint32_t word = *i;
        const int32_t bytes = int32_t(VM_InstructionSize(word));
        if (p + bytes > size) return false;
        if (VM_Opcode(word) == OP_B)
        {
            if (p + VM_BranchBytes(word) != at || !stack.empty() || loop.ops.empty()) return false;
            loop.backAt = p;
            b.Finish();
            return true;
        }
        if (const int32_t v = b.Variable(i); v >= 0)
            stack.push_back(v);
        else if (IsSmallConstant(word) && p + 8 <= size && IsIntToValue(i[1]))
        {
            const int32_t c = b.Constant(VM_Field(word));
            if (c < 0) return false;
            stack.push_back(c);
            p += 4; // the conversion
        }
        else if (IsValueArithmetic(word))
        {
            if (stack.size() < 2) return false;
            const int32_t r = stack.back(), l = stack[stack.size() - 2];
            stack.resize(stack.size() - 2);
            // A remainder only by a constant other than 0 (a zero right side is the general handler's error).
            if (VM_Opcode(word) == OP_MOD && (!b.IsConstant(r) || b.ValueOf(r) == 0)) return false;
            const int32_t t = b.Temporary();
            if (t < 0) return false;
            loop.ops.push_back(
                {VM_Opcode(word), uint8_t(t), uint8_t(l), uint8_t(r), VM_Opcode(word) == OP_MOD ? b.ValueOf(r) : 0});
            stack.push_back(t);
        }
        else if (const int32_t id = StoreOf(i, Source::Local); id >= 0)
        {
            if (stack.empty()) return false;
            const int32_t v = b.Named(id, false);
            if (v < 0) return false;
            const int32_t from = stack.back();
            stack.pop_back();
            // Only results of arithmetic are stored here (a copied variable would keep its own flags).
            if (!b.IsTemporary(from)) return false;
            // A value pushed from the variable and still waiting on the stack keeps the old number: not here.
            for (int32_t waiting : stack)
                if (waiting == v) return false;
            loop.variables[size_t(v)].stored = true;
            // The store takes the last result straight into the variable where it was made just before.
            if (!loop.ops.empty() && loop.ops.back().to == from)
                loop.ops.back().to = uint8_t(v);
            else
                loop.ops.push_back({kLoopCopy, uint8_t(v), uint8_t(from), uint8_t(from), 0});
        }
        else
            return false;
        p += bytes;
    }
    return false;
}

// The numbers of a counting loop's variables, where they are (false when one is not there or holds no number). Out of
// line: it runs once a loop, and inlined it made the header's code before the rounds as long as the run state's
// layout made it, which moved the rounds within their cache lines (a twentieth of the loop's time).
[[gnu::noinline]] bool BindLoop(CountingLoop& loop, VMExec* e, RValue** slots, double* r)
{
    for (size_t i = 0; i < loop.variables.size(); ++i)
    {
        LoopVariable& v = loop.variables[i];
        RValue* slot = nullptr;
        if (v.argument)
            slot = v.id < e->argc ? &e->args[v.id] : nullptr;
        else if (e->locals)
        {
            const MemberMap* map = e->locals->m_yyvarsMap;
            if (map && static_cast<uint32_t>(v.remembered) < static_cast<uint32_t>(map->m_curSize) &&
                map->m_elements[v.remembered].hash == Hash_Int32(v.id))
                slot = map->m_elements[v.remembered].value;
            else
                slot = VM_FindLocalAndRemember(e->locals, v.id, v.remembered);
        }
        if (!slot || !IsNumber(slot)) return false;
        slots[i] = slot;
        r[i] = slot->val;
    }
    for (const auto& [at, value] : loop.constants)
        r[at] = value;
    return true;
}

void StoreLoop(const CountingLoop& loop, RValue** slots, const double* r)
{
    for (size_t i = 0; i < loop.variables.size(); ++i)
        if (loop.variables[i].stored) PutNumber(reinterpret_cast<uint8_t*>(slots[i]), r[i]);
}

// One step of a counting loop's body over its registers, its operator OP (kAnyLoopOp: the step's own, chosen here).
constexpr uint8_t kAnyLoopOp = 0xFF;
template <uint8_t OP = kAnyLoopOp> [[gnu::always_inline]] inline void RunLoopOp(const LoopOp& op, double* r)
{
    const double a = r[op.left], b = r[op.right];
    double v;
    switch (OP == kAnyLoopOp ? op.op : OP)
    {
    case OP_ADD:
        v = a + b;
        break;
    case OP_SUB:
        v = a - b;
        break;
    case OP_MUL:
        v = a * b;
        break;
    case OP_DIV:
        v = a / b;
        break;
    case OP_MOD:
        v = ModByConstant(
            a, op.k, [&op](int64_t l) __attribute__((always_inline)) { return LoopRemainder(l, op); });
        break;
    default: // kLoopCopy
        v = a;
        break;
    }
    r[op.to] = v;
}

// The most steps a body may have for the header's forms that know their number of steps (see CountingLoopOf).
constexpr int32_t kKnownLoopSteps = 3;

// The header of a counting loop: its iterations while its variables hold numbers, for the header's comparison KIND
// and a body of STEPS steps (-1: any number). With the number known, each step's choice of operator is a branch of
// its own, taken the same way every round, and the steps' operands stay at hand; the first two steps' operators OP0
// and OP1 may be known too (kAnyLoopOp: chosen each round), so that those steps choose nothing.
// Aligned to a cache line: the rounds' loop is a few dozen instructions whose speed moved by a sixth with where the
// linker happened to place them.
template <int32_t KIND, int32_t STEPS, uint8_t OP0 = kAnyLoopOp, uint8_t OP1 = kAnyLoopOp>
[[gnu::aligned(64)]] uint8_t* RunCountingLoop(uint8_t* sp, const uint32_t* operand, VMExec* e, int32_t at,
                                              int32_t index, int32_t chain)
{
    auto found = Loops().find(operand - 1);
    if (found == Loops().end()) return RunPlain(sp, operand, e, at, index);
    CountingLoop& loop = found->second;
    RValue* slots[kLoopRegisters];
    double r[kLoopRegisters];
    if (!BindLoop(loop, e, slots, r))
        return loop.otherwise ? loop.otherwise(sp, operand, e, at, index, chain) : RunPlain(sp, operand, e, at, index);
    const int32_t header = at;
    const LoopOp* const first = loop.ops.data();
    const LoopOp* const last = first + loop.ops.size();
    // The known steps, one by one (a loop over them stays a loop).
    const LoopOp s0 = STEPS >= 1 ? first[0] : LoopOp{}, s1 = STEPS >= 2 ? first[1] : LoopOp{},
                 s2 = STEPS >= 3 ? first[2] : LoopOp{};
    const bool stayIf = loop.stayIf;
    const uint8_t left = loop.left, right = loop.right;
    const bool counted = loop.counted;
    const uint8_t counter = loop.counter;
    const double step = loop.step;
    // Each branch is counted as its plain handler counts it; where one lets the window's messages through, the
    // locals get their numbers first and the run goes on from that branch's target by the run loop. The count stays
    // here while the rounds run, with the branches still to count before that one.
    uint32_t count = g_VMBranchCount;
    uint32_t untilMessages = 0xFFF - (count & 0xFFF);
    for (;;)
    {
        const bool stay = VM_CompareNumbers(uint32_t(KIND), r[left], r[right]) == stayIf;
        if (!stay || untilMessages == 0) [[unlikely]]
        {
            g_VMBranchCount = count;
            StoreLoop(loop, slots, r);
            e->current = loop.branchAt;
            VM_CountBranch();
            VM_Jump(e, stay ? loop.bodyAt : loop.exitAt);
            return sp;
        }
        ++count;
        --untilMessages;
        if constexpr (STEPS < 0)
            for (const LoopOp* op = first; op != last; ++op)
                RunLoopOp(*op, r);
        else
        {
            if constexpr (STEPS >= 1) RunLoopOp<OP0>(s0, r);
            if constexpr (STEPS >= 2) RunLoopOp<OP1>(s1, r);
            if constexpr (STEPS >= 3) RunLoopOp(s2, r);
        }
        if (counted) r[counter] += step;
        if (untilMessages == 0) [[unlikely]]
        {
            g_VMBranchCount = count;
            StoreLoop(loop, slots, r);
            e->current = loop.backAt;
            VM_CountBranch();
            VM_Jump(e, header);
            return sp;
        }
        ++count;
        --untilMessages;
    }
}

// The handler of an arithmetic operator: make.template operator()<OP>() for the operator of the instruction.
template <class Make> VMStep PickByArithmetic(uint8_t op, Make make)
{
    switch (op)
    {
    case OP_ADD:
        return make.template operator()<OP_ADD>();
    case OP_SUB:
        return make.template operator()<OP_SUB>();
    case OP_MUL:
        return make.template operator()<OP_MUL>();
    case OP_DIV:
        return make.template operator()<OP_DIV>();
    default:
        return make.template operator()<OP_MOD>();
    }
}

// The step of a loop step's operator: make.template operator()<OP>() for the operator of the step, the copy for a
// step without one.
template <class Make> VMStep PickByLoopOp(uint8_t op, Make make)
{
    switch (op)
    {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
        return PickByArithmetic(op, make);
    default:
        return make.template operator()<kLoopCopy>();
    }
}

template <int32_t KIND> VMStep CountingLoopOf(const std::vector<LoopOp>& ops)
{
    static_assert(kKnownLoopSteps == 3);
    switch (ops.size())
    {
    case 0:
        return &RunCountingLoop<KIND, 0>;
    case 1:
        return PickByLoopOp(ops[0].op, []<uint8_t OP0>() -> VMStep { return &RunCountingLoop<KIND, 1, OP0>; });
    case 2:
        return PickByLoopOp(ops[0].op,
                            [&ops]<uint8_t OP0>() -> VMStep {
                                return PickByLoopOp(ops[1].op,
                                                    []<uint8_t OP1>() -> VMStep
                                                    { return &RunCountingLoop<KIND, 2, OP0, OP1>; });
                            });
    case 3:
        return &RunCountingLoop<KIND, 3>;
    default:
        return &RunCountingLoop<KIND, -1>;
    }
}

VMStep CountingLoopOf(int32_t kind, const std::vector<LoopOp>& ops)
{
    switch (kind)
    {
    case 1:
        return CountingLoopOf<1>(ops);
    case 2:
        return CountingLoopOf<2>(ops);
    case 3:
        return CountingLoopOf<3>(ops);
    case 4:
        return CountingLoopOf<4>(ops);
    case 5:
        return CountingLoopOf<5>(ops);
    default:
        return CountingLoopOf<6>(ops);
    }
}

template <int32_t KIND> VMStep CompareConstantBranchOf(bool jumpIfTrue)
{
    return jumpIfTrue ? &CompareConstantBranch<KIND, true> : &CompareConstantBranch<KIND, false>;
}
template <int32_t KIND> VMStep CompareBranchOf(bool jumpIfTrue)
{
    return jumpIfTrue ? &CompareBranch<KIND, true> : &CompareBranch<KIND, false>;
}

template <Source SOURCE, int32_t KIND> VMStep VariableCompareOf(bool jumpIfTrue)
{
    return jumpIfTrue ? &VariableCompareConstantBranch<SOURCE, KIND, true>
                      : &VariableCompareConstantBranch<SOURCE, KIND, false>;
}

template <Source LEFT, Source RIGHT, int32_t KIND> VMStep VariablesCompareOf(bool jumpIfTrue)
{
    return jumpIfTrue ? &VariablesCompareBranch<LEFT, RIGHT, KIND, true>
                      : &VariablesCompareBranch<LEFT, RIGHT, KIND, false>;
}

template <Source LEFT, Source RIGHT> VMStep PickVariablesCompare(int32_t kind, bool jumpIfTrue)
{
    switch (kind)
    {
    case 1:
        return VariablesCompareOf<LEFT, RIGHT, 1>(jumpIfTrue);
    case 2:
        return VariablesCompareOf<LEFT, RIGHT, 2>(jumpIfTrue);
    case 3:
        return VariablesCompareOf<LEFT, RIGHT, 3>(jumpIfTrue);
    case 4:
        return VariablesCompareOf<LEFT, RIGHT, 4>(jumpIfTrue);
    case 5:
        return VariablesCompareOf<LEFT, RIGHT, 5>(jumpIfTrue);
    default:
        return VariablesCompareOf<LEFT, RIGHT, 6>(jumpIfTrue);
    }
}

template <Source SOURCE, int32_t KIND> VMStep VariableCompareReturnOf(bool jumpIfTrue)
{
    return jumpIfTrue ? &VariableCompareConstantBranchReturn<SOURCE, KIND, true>
                      : &VariableCompareConstantBranchReturn<SOURCE, KIND, false>;
}

template <Source SOURCE> VMStep PickVariableCompareReturn(int32_t kind, bool jumpIfTrue)
{
    switch (kind)
    {
    case 1:
        return VariableCompareReturnOf<SOURCE, 1>(jumpIfTrue);
    case 2:
        return VariableCompareReturnOf<SOURCE, 2>(jumpIfTrue);
    case 3:
        return VariableCompareReturnOf<SOURCE, 3>(jumpIfTrue);
    case 4:
        return VariableCompareReturnOf<SOURCE, 4>(jumpIfTrue);
    case 5:
        return VariableCompareReturnOf<SOURCE, 5>(jumpIfTrue);
    default:
        return VariableCompareReturnOf<SOURCE, 6>(jumpIfTrue);
    }
}

template <Source SOURCE> VMStep PickVariableCompare(int32_t kind, bool jumpIfTrue)
{
    switch (kind)
    {
    case 1:
        return VariableCompareOf<SOURCE, 1>(jumpIfTrue);
    case 2:
        return VariableCompareOf<SOURCE, 2>(jumpIfTrue);
    case 3:
        return VariableCompareOf<SOURCE, 3>(jumpIfTrue);
    case 4:
        return VariableCompareOf<SOURCE, 4>(jumpIfTrue);
    case 5:
        return VariableCompareOf<SOURCE, 5>(jumpIfTrue);
    default:
        return VariableCompareOf<SOURCE, 6>(jumpIfTrue);
    }
}

// push.v of an argument or local followed by a constant run: the fused form of the whole, or null.
template <Source SOURCE> VMStep PickVariableRun(const uint32_t* w, int32_t words)
{
    if (words < 3 || SourceOf(w, SOURCE) < 0) return nullptr;
    if (SOURCE != Source::Self && IsValueReturn(w[2])) return &ReturnVariable<SOURCE>;
    if (words < 4) return nullptr;
    if (SOURCE == Source::Self && words >= 7 && SourceOf(w + 2, SOURCE) >= 0 && IsValueArithmetic(w[4]) &&
        StoreOf(w + 5, SOURCE) == SourceOf(w, SOURCE))
        return PickByArithmetic(VM_Opcode(w[4]), []<uint8_t OP>() -> VMStep { return &UpdateSelfBySelf<OP>; });
    if (SOURCE != Source::Self && words >= 6 && ValueComparison(w[4]) && IsConditionalBranch(w[5]))
    {
        const int32_t kind = ValueComparison(w[4]);
        const bool jumpIfTrue = VM_Opcode(w[5]) == OP_BT;
        if (SourceOf(w + 2, Source::Argument) >= 0)
            return PickVariablesCompare<SOURCE, Source::Argument>(kind, jumpIfTrue);
        if (SourceOf(w + 2, Source::Local) >= 0) return PickVariablesCompare<SOURCE, Source::Local>(kind, jumpIfTrue);
    }
    if (!IsSmallConstant(w[2]) || !IsIntToValue(w[3])) return nullptr;
    if (words >= 6 && ValueComparison(w[4]) && IsConditionalBranch(w[5]))
    {
        if constexpr (SOURCE != Source::Self)
            if (words >= 9 && SourceOf(w + 6, SOURCE) >= 0 && IsValueReturn(w[8]))
                return PickVariableCompareReturn<SOURCE>(ValueComparison(w[4]), VM_Opcode(w[5]) == OP_BT);
        return PickVariableCompare<SOURCE>(ValueComparison(w[4]), VM_Opcode(w[5]) == OP_BT);
    }
    if (words < 5 || !IsValueArithmetic(w[4])) return nullptr;
    // A zero right side of mod is the general handler's fatal error.
    if (VM_Opcode(w[4]) == OP_MOD && VM_Field(w[2]) == 0) return nullptr;
    if (SOURCE != Source::Argument && words >= 8 && StoreOf(w + 5, SOURCE) == SourceOf(w, SOURCE) &&
        VM_Opcode(w[7]) == OP_B)
        return PickByArithmetic(VM_Opcode(w[4]),
                                []<uint8_t OP>() -> VMStep { return &UpdateVariableBranch<SOURCE, OP>; });
    if (SOURCE != Source::Argument && words >= 7 && StoreOf(w + 5, SOURCE) == SourceOf(w, SOURCE))
        return PickByArithmetic(VM_Opcode(w[4]), []<uint8_t OP>() -> VMStep { return &UpdateVariable<SOURCE, OP>; });
    if (SOURCE != Source::Self && words >= 7 && VM_Opcode(w[5]) == OP_CALL && VM_Type1(w[5]) == VM_INT32 &&
        VM_Field(w[5]) == 1 && VM_IsScriptCallOperand(int32_t(w[6])))
        return PickByArithmetic(VM_Opcode(w[4]),
                                []<uint8_t OP>() -> VMStep { return &VariableWithConstantCall<SOURCE, OP>; });
    return PickByArithmetic(VM_Opcode(w[4]), []<uint8_t OP>() -> VMStep { return &VariableWithConstant<SOURCE, OP>; });
}

VMStep PickCompare(int32_t kind, bool jumpIfTrue, bool withConstant)
{
    switch (kind)
    {
    case 1:
        return withConstant ? CompareConstantBranchOf<1>(jumpIfTrue) : CompareBranchOf<1>(jumpIfTrue);
    case 2:
        return withConstant ? CompareConstantBranchOf<2>(jumpIfTrue) : CompareBranchOf<2>(jumpIfTrue);
    case 3:
        return withConstant ? CompareConstantBranchOf<3>(jumpIfTrue) : CompareBranchOf<3>(jumpIfTrue);
    case 4:
        return withConstant ? CompareConstantBranchOf<4>(jumpIfTrue) : CompareBranchOf<4>(jumpIfTrue);
    case 5:
        return withConstant ? CompareConstantBranchOf<5>(jumpIfTrue) : CompareBranchOf<5>(jumpIfTrue);
    default:
        return withConstant ? CompareConstantBranchOf<6>(jumpIfTrue) : CompareBranchOf<6>(jumpIfTrue);
    }
}

VMStep SelectFusedRun(const uint32_t* code, int32_t at, int32_t size);

} // namespace

VMStep VM_SelectFusedHandler(const uint32_t* code, int32_t at, int32_t size)
{
    const uint32_t* w = code + at / 4;
    if (CountingLoop loop{}; ReadCountingLoop(code, at, size, loop))
    {
        loop.otherwise = SelectFusedRun(code, at, size);
        const VMStep run = CountingLoopOf(loop.kind, loop.ops);
        Loops()[w] = std::move(loop);
        return run;
    }
    return SelectFusedRun(code, at, size);
}

namespace
{

VMStep SelectFusedRun(const uint32_t* code, int32_t at, int32_t size)
{
    const int32_t words = (size - at) / 4;
    const uint32_t* w = code + at / 4;
    if (VMStep run = PickVariableRun<Source::Argument>(w, words)) return run;
    if (VMStep run = PickVariableRun<Source::Local>(w, words)) return run;
    if (VMStep run = PickVariableRun<Source::Self>(w, words)) return run;
    if (words >= 3 && SourceOf(w, Source::Local) >= 0) return &PushVariableThenNext<Source::Local>;
    if (words >= 3 && SourceOf(w, Source::Argument) >= 0) return &PushVariableThenNext<Source::Argument>;
    if (words >= 2 && IsSmallConstant(w[0]) && IsIntToValue(w[1]))
    {
        if (words >= 4 && ValueComparison(w[2]) && IsConditionalBranch(w[3]))
            return PickCompare(ValueComparison(w[2]), VM_Opcode(w[3]) == OP_BT, true);
        if (words >= 3 && IsValueArithmetic(w[2]))
        {
            // A zero right side of mod is the general handler's fatal error.
            if (VM_Opcode(w[2]) != OP_MOD || VM_Field(w[0]) != 0)
                return PickByArithmetic(VM_Opcode(w[2]),
                                        []<uint8_t OP>() -> VMStep { return &NumberWithConstant<OP>; });
        }
        return &PushNumber;
    }
    if (words >= 2 && ValueComparison(w[0]) && IsConditionalBranch(w[1]))
        return PickCompare(ValueComparison(w[0]), VM_Opcode(w[1]) == OP_BT, false);
    if (words >= 3 && IsValueArithmetic(w[0]) && StoreOf(w + 1, Source::Local) >= 0)
        return PickByArithmetic(VM_Opcode(w[0]), []<uint8_t OP>() -> VMStep { return &ArithmeticStoreLocal<OP>; });
    if (words >= 2 && VM_Opcode(w[0]) == OP_CALL && VM_Type1(w[0]) == VM_INT32 && VM_IsScriptCallOperand(int32_t(w[1])))
        return &CallScriptThenNext;
    if (words >= 2 && IsValueArithmetic(w[0]) && IsValueReturn(w[1]))
        return PickByArithmetic(VM_Opcode(w[0]), []<uint8_t OP>() -> VMStep { return &ArithmeticReturn<OP>; });
    return nullptr;
}

} // namespace

void VM_ForgetLoops(const uint32_t* code, int32_t size)
{
    auto& loops = Loops();
    if (!code)
    {
        loops.clear();
        return;
    }
    for (auto i = loops.begin(); i != loops.end();)
        i = i->first >= code && i->first < code + size / 4 ? loops.erase(i) : std::next(i);
}
