// Code buffers of byte-code games: attaching code objects to their words, the shared decoded tables, and the check
// that every block passes before it may run.
#include "VM/VM_Code.h"

#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "DataFile/DataFile.h"
#include "VM/VM_DebuggerHooks.h"
#include "VM/VM_Exec.h"
#include "VM/VM_Fused.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

namespace
{

// The index is the four-bit type number of an instruction word, in the order TypeName lists its
// names: a double (0) takes 8 bytes, a value (5) takes 16, a short (15) takes 4. Types 8 to 14
// have no stack form and give 0.
constexpr uint32_t kStackSize[16] = {8, 4, 4, 8, 4, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 4};

VMCodeImage g_image;
// Follows the image's base pointer: an image without one counts as no image, and ReadEntry then
// refuses every index.
bool g_hasImage = false;
int32_t g_localsCount = 0;

// One block's tables, and the buffers that use them.
struct BlockEntry
{
    // Holds raw pointers into the three arrays below. Buffers copy those pointers, so they stay
    // good only as long as this entry is in the registry.
    VMBlockTables tables;
    // VM_PrepareBlock compares later requests with this list, because a path from any other start
    // was not checked.
    std::vector<int32_t> starts;     // entry offsets the check walked from
    std::vector<int32_t> tryTargets; // handler offsets of constant try hooks
    // The items on the stack before each instruction the check reached, bottom first (at the block's size: where
    // every path that runs off the end agrees, the items it leaves).
    std::unordered_map<int32_t, std::vector<uint8_t>> items;
    bool aligned = true; // no 8- or 16-byte item ever stands 4 bytes off its natural place
    // This array and `plain` are indexed by instruction number and have one extra element for the
    // end of the block.
    std::unique_ptr<VMStep[]> handlers;
    std::unique_ptr<VMHandler[]> plain;
    // Indexed by word, not by instruction: gives the instruction number of the word, or -1 for an
    // operand word.
    std::unique_ptr<int32_t[]> positions;
};
// Keyed by the address of a block's first word. The entries are held by pointer, so growth of the
// map does not move the tables that buffers point into.
std::unordered_map<const uint32_t*, std::unique_ptr<BlockEntry>>& Registry()
{
    static std::unordered_map<const uint32_t*, std::unique_ptr<BlockEntry>> registry;
    return registry;
}

// Copies the bytes instead of reading through a cast pointer, so `p` needs no alignment. The
// caller checks the range.
uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// ---- The check ----

// What an item on the interpreter stack is, as far as the check needs to know: its size and whether it holds a
// reference decide what a handler may read it as.
constexpr uint8_t CAT_4 = VM_ITEM_4;           // float, int32, bool, short
constexpr uint8_t CAT_8 = VM_ITEM_8;           // double, int64
constexpr uint8_t CAT_STRING = VM_ITEM_STRING; // string record
constexpr uint8_t CAT_VALUE = VM_ITEM_VALUE;   // whole value
constexpr uint8_t CAT_WITH = VM_ITEM_WITH;     // with record

// One item of the modelled stack. `value` has a meaning only while `known` is set.
struct Item
{
    uint8_t cat;
    bool known; // a 4-byte integer whose value the check knows (an instance kind pushed as a constant)
    int32_t value;
    // Compares the kind alone: two int32 constants 3 and 5 are equal here, since a handler reads
    // both in the same way.
    bool operator==(const Item& o) const { return cat == o.cat; }
};

// Bounds the modelled stack in items, not bytes. Push and the dup case both test it.
constexpr size_t kMaxDepth = 1024;

// Gives -1 for types that no stack item has (delete, undefined, 8 to 14). Pop takes a negative
// category as "any item", so a caller must refuse such a type before it passes the result on.
int CatOf(uint32_t type)
{
    switch (type)
    {
    case VM_DOUBLE:
    case VM_INT64:
        return CAT_8;
    case VM_FLOAT:
    case VM_INT32:
    case VM_BOOL:
    case VM_SHORT:
        return CAT_4;
    case VM_VALUE:
        return CAT_VALUE;
    case VM_STRING:
    case VM_DEBUG_STRING:
        return CAT_STRING;
    default:
        return -1;
    }
}

uint32_t CatBytes(uint8_t cat)
{
    switch (cat)
    {
    case CAT_4:
        return 4;
    case CAT_8:
    case CAT_STRING:
        return 8;
    case CAT_VALUE:
        return 16;
    default:
        return VM_WITH_RECORD_SIZE;
    }
}

const char* TypeName(uint32_t type)
{
    static const char* names[16] = {"double",  "float",           "int32",   "int64",     "bool",    "value",
                                    "string",  "debugger string", "delete",  "undefined", "type 10", "type 11",
                                    "type 12", "type 13",         "type 14", "short"};
    return names[type & 15];
}

bool IsKnownOpcode(uint8_t op)
{
    switch (op)
    {
    case OP_POPV:
    case OP_CONV:
    case OP_MUL:
    case OP_DIV:
    case OP_REM:
    case OP_MOD:
    case OP_ADD:
    case OP_SUB:
    case OP_AND:
    case OP_OR:
    case OP_XOR:
    case OP_NEG:
    case OP_NOT:
    case OP_SHL:
    case OP_SHR:
    case OP_SET:
    case OP_POP:
    case OP_PUSHV:
    case OP_PUSHI:
    case OP_DUP:
    case OP_CALLV:
    case OP_RET:
    case OP_EXIT:
    case OP_POPZ:
    case OP_B:
    case OP_BT:
    case OP_BF:
    case OP_PUSHENV:
    case OP_POPENV:
    case OP_PUSH:
    case OP_PUSHL:
    case OP_PUSHG:
    case OP_PUSHB:
    case OP_CALL:
    case OP_BREAK:
        return true;
    default:
        return false;
    }
}

// Keeps leading zeros, so the first two digits are the word's top byte; Decode cuts them out to
// name an unknown opcode.
std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

// Runs a block on a model of the stack that holds item kinds instead of contents. Decode must
// succeed before Walk, which relies on the instruction starts it marks. After a failure FailOffset
// and Reason tell where and why; after a success the other getters hold what the walk learned,
// which VM_PrepareBlock stores with the block.
class Checker
{
  public:
    Checker(const uint32_t* code, int32_t size) : m_code(code), m_size(size) {}

    // The linear walk: every instruction known, with its operand inside the block. Fills the instruction starts.
    bool Decode()
    {
        // One slot per word and one more for the offset just past the last word: a block of 12
        // bytes gets four slots.
        m_start.assign(size_t(m_size / 4) + 1, false);
        if (m_size < 0 || m_size % 4) return Fail(0, "the code length is not a whole number of words");
        for (int32_t at = 0; at < m_size;)
        {
            uint32_t word = m_code[at / 4];
            if (!IsKnownOpcode(VM_Opcode(word))) return Fail(at, "unknown opcode 0x" + Hex(word).substr(0, 2));
            uint32_t length = VM_InstructionSize(word);
            // The sum is made in 64 bits, so an offset close to the int32 limit cannot wrap and
            // pass.
            if (int64_t(at) + length > m_size) return Fail(at, "the operand runs past the end of the code");
            // Marks the first word only. Operand words stay false, which is how a jump into the
            // middle of an instruction is found later.
            m_start[size_t(at / 4)] = true;
            at += int32_t(length);
        }
        // The end counts as a start too, so a branch may go there to run off the end of the code.
        m_start[size_t(m_size / 4)] = true;
        return true;
    }

    // Follows every path from the given starts, each entered with an empty stack. The work list
    // runs dry because an instruction is queued on its first visit and afterwards only when an
    // item of its state loses its known value, which can happen once per item.
    bool Walk(const std::vector<int32_t>& starts)
    {
        for (int32_t s : starts)
        {
            // The range and the multiple of four are tested before the lookup. With a two-word
            // instruction at 4, start 6 fails on the remainder and start 8 fails because it is an
            // operand word.
            if (s < 0 || s > m_size || s % 4 || !m_start[size_t(s / 4)])
                return Fail(s < 0 ? 0 : s, "the code starts inside an instruction");
            if (!Meet(s, {})) return false;
        }
        while (!m_work.empty())
        {
            int32_t at = m_work.back();
            m_work.pop_back();
            // A copy, because Step changes the stack it is given while the recorded state must
            // stay the one before the instruction.
            std::vector<Item> stack = m_states[at];
            if (!Step(at, stack)) return false;
        }
        return true;
    }

    int32_t FailOffset() const { return m_failAt; }
    const std::string& Reason() const { return m_reason; }
    // Instructions whose pushenv takes its target value from the stack (kind -9 known here).
    const std::vector<int32_t>& WithValueSites() const { return m_withValue; }
    // May hold an offset twice when a try call is stepped again; the list is only searched, so
    // that does no harm.
    const std::vector<int32_t>& TryTargets() const { return m_tryTargets; }
    // The item kinds (VMStackItem) on the stack before each instruction reached, and where the code runs off its end.
    std::unordered_map<int32_t, std::vector<uint8_t>> Items() const
    {
        std::unordered_map<int32_t, std::vector<uint8_t>> out;
        auto kinds = [](const std::vector<Item>& stack)
        {
            std::vector<uint8_t> k(stack.size());
            for (size_t i = 0; i < stack.size(); ++i)
                k[i] = stack[i].cat;
            return k;
        };
        for (const auto& [at, stack] : m_states)
            out.emplace(at, kinds(stack));
        // The end gets an entry only when all paths that reach it leave the same kinds. Otherwise
        // VM_StackItemsAt finds nothing for that offset.
        if (m_endSeen && m_endAgrees) out.emplace(m_size, kinds(m_end));
        return out;
    }
    bool Aligned() const { return m_aligned; }

  private:
    // Returns false so that a check can record its reason and leave in one statement.
    bool Fail(int32_t at, std::string reason)
    {
        m_failAt = at;
        m_reason = std::move(reason);
        return false;
    }

    // Joins a state into the one recorded at `at`; queues the instruction when it changed.
    bool Meet(int32_t at, const std::vector<Item>& stack)
    {
        // Items pushed on an odd number of 4-byte items stand 4 bytes off an 8-byte boundary.
        uint32_t depth = 0;
        for (const Item& item : stack)
        {
            depth += CatBytes(item.cat);
            // An int32 followed by a double gives depths 4 and 12, and 12 % 8 is 4, so the flag
            // drops. This is not a failure: the result is only kept with the block for
            // VM_BlockIsAligned.
            if (item.cat != CAT_4 && depth % 8) m_aligned = false;
        }
        if (at == m_size)
        {
            // Code may run off its end with an empty stack or with a whole value on top. The
            // failure is put on the instruction that led here, because the end has none of its
            // own.
            if (!stack.empty() && stack.back().cat != CAT_VALUE)
                return Fail(m_current, "the code ends with a raw item on top of the stack");
            // Unlike a join inside the code, paths may reach the end with different stacks; that
            // only clears the agreement flag.
            if (!m_endSeen)
                m_end = stack;
            else if (!(m_end == stack))
                m_endAgrees = false;
            m_endSeen = true;
            return true;
        }
        auto found = m_states.find(at);
        if (found == m_states.end())
        {
            // The first arrival sets the state that later arrivals have to match in depth and
            // kinds.
            m_states.emplace(at, stack);
            m_work.push_back(at);
            return true;
        }
        std::vector<Item>& old = found->second;
        if (old.size() != stack.size())
            return Fail(at, "paths meet with stacks of " + std::to_string(old.size()) + " and " +
                                std::to_string(stack.size()) + " items");
        bool changed = false;
        for (size_t i = 0; i < old.size(); ++i)
        {
            if (old[i].cat != stack[i].cat) return Fail(at, "paths meet with different item types on the stack");
            // A constant survives a join only if both paths bring the same one. If one path pushed
            // -9 and the other 3, the item becomes unknown and stays so.
            if (old[i].known && (!stack[i].known || stack[i].value != old[i].value))
            {
                old[i].known = false;
                changed = true;
            }
        }
        // The instruction has to be stepped again, because a pushenv, a variable access or a try
        // call may have been judged by the constant that is now gone.
        if (changed) m_work.push_back(at);
        return true;
    }

    // A negative `cat` accepts any item. `out` is written only on success and carries the
    // constant, if one is known.
    bool Pop(std::vector<Item>& s, int cat, const char* what, Item* out = nullptr)
    {
        if (s.empty()) return Fail(m_current, std::string("the stack is empty where ") + what + " is popped");
        if (cat >= 0 && s.back().cat != cat)
            return Fail(m_current, std::string("wrong item type on the stack for ") + what);
        if (out) *out = s.back();
        s.pop_back();
        return true;
    }
    // An item pushed without the last two arguments has no known value, which is right for results
    // that are computed at run time.
    bool Push(std::vector<Item>& s, int cat, bool known = false, int32_t value = 0)
    {
        if (s.size() >= kMaxDepth)
            return Fail(m_current, "the stack grows past " + std::to_string(kMaxDepth) + " items");
        s.push_back(Item{uint8_t(cat), known, value});
        return true;
    }
    bool Target(int32_t at, uint32_t word, int32_t* target)
    {
        // The distance counts from the branch instruction itself: one at 20 with a distance of -12
        // goes to 8, which must be marked as a start. The 64-bit sum cannot wrap, and the range is
        // tested before the lookup.
        int64_t t = int64_t(at) + VM_BranchBytes(word);
        if (t < 0 || t > m_size || !m_start[size_t(t / 4)])
            return Fail(at, "branch target " + std::to_string(t) + " is not an instruction start");
        *target = int32_t(t);
        return true;
    }

    // Items covering exactly `bytes` bytes below the top `skip` items; -1 when they do not end on an item.
    int ItemsCovering(const std::vector<Item>& s, size_t skip, uint32_t bytes)
    {
        // Counts downwards from the top. With a value below two int32 items, 8 bytes give two
        // items, while 12 bytes run 4, 8, 24 and give -1, because the border would cut the value.
        // Zero bytes give zero items.
        uint32_t sum = 0;
        size_t n = 0;
        while (sum < bytes)
        {
            if (skip + n >= s.size()) return -1;
            sum += CatBytes(s[s.size() - 1 - skip - n].cat);
            ++n;
        }
        return sum == bytes ? int(n) : -1;
    }

    // The variable access of push or pop: what it takes from the stack besides the value.
    bool Access(std::vector<Item>& s, uint32_t word, bool hasOperand, bool isPop)
    {
        // Without an operand all bits are set, so the branch for kinds taken from the stack is
        // skipped. The kind is then -10, and the function returns at that case before the index
        // bit of this made-up reference is looked at.
        uint32_t ref = hasOperand ? m_code[m_current / 4 + 1] : 0xFFFFFFFFu;
        int32_t kind = VM_Field(word);
        if (!hasOperand && kind != KIND_STACK_TARGET_KEY)
            return Fail(m_current, "a variable access without operand needs instance kind -10");
        // The reference says that the instance kind lies on the stack: an array index, if there is
        // one, is on top and the kind is below it.
        if (!(ref & VARREF_KIND_IN_FIELD))
        {
            if (VM_RefPopsIndex(ref) && !Pop(s, CAT_4, "an array index")) return false;
            Item k;
            if (!Pop(s, CAT_4, "an instance kind", &k)) return false;
            // These two kinds need further items from the stack, which this form does not take, so
            // a constant that names one is refused.
            if (k.known && (k.value == KIND_STACK_TARGET || k.value == KIND_STACK_TARGET_KEY))
                return Fail(m_current, "instance kind " + std::to_string(k.value) + " taken from the stack");
            return true;
        }
        // Reads may name these kinds; only stores are refused.
        if (isPop && (kind < -16 || kind == KIND_ALL || kind == KIND_NOONE || kind == KIND_UNSET))
            return Fail(m_current, "a store into instance kind " + std::to_string(kind));
        // The key lies above the target, and no array index is taken in this form.
        if (kind == KIND_STACK_TARGET_KEY)
            return Pop(s, CAT_VALUE, "an access key") && Pop(s, CAT_VALUE, "an access target");
        if (VM_RefPopsIndex(ref) && !Pop(s, CAT_4, "an array index")) return false;
        if (kind == KIND_STACK_TARGET) return Pop(s, CAT_VALUE, "an access target");
        return true;
    }

    // Applies one instruction to `s` and hands the result to its successors through Meet. Cases
    // that break out of the switch go on to the next instruction at the bottom; b, ret and exit
    // return early because nothing falls through them.
    bool Step(int32_t at, std::vector<Item>& s)
    {
        // The helpers report their failures at this offset, so it has to be set before any of them
        // is called.
        m_current = at;
        const uint32_t word = m_code[at / 4];
        const uint8_t op = VM_Opcode(word);
        const uint32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
        const int32_t field = VM_Field(word);
        const int32_t next = at + int32_t(VM_InstructionSize(word));
        const bool operand = (word & VM_OPERAND_FLAG) != 0;
        const std::string types = std::string(" with type ") + TypeName(t1);
        switch (op)
        {
        case OP_PUSH:
            switch (t1)
            {
            case VM_DOUBLE:
            case VM_INT64:
                if (!Push(s, CAT_8)) return false;
                break;
            case VM_FLOAT:
            case VM_BOOL:
                if (!Push(s, CAT_4)) return false;
                break;
            case VM_INT32:
                // Integer constants are remembered because a later instruction may take one as an
                // instance kind or as the offset of a try handler. Floats and bools are not.
                if (!Push(s, CAT_4, true, int32_t(m_code[at / 4 + 1]))) return false;
                break;
            case VM_SHORT:
                if (!Push(s, CAT_4, true, field)) return false;
                break;
            case VM_STRING:
            {
                uint32_t n = m_code[at / 4 + 1];
                // The index is compared unsigned, so a negative one counts as too large. The table
                // is that of the current code image, which therefore has to be set before the
                // block is checked.
                if (n >= VM_CodeImage().strings.size())
                    return Fail(at, "string index " + std::to_string(n) + " is outside the string table");
                if (!Push(s, CAT_STRING)) return false;
                break;
            }
            case VM_VALUE:
                if (!Access(s, word, true, false) || !Push(s, CAT_VALUE)) return false;
                break;
            default:
                return Fail(at, "push" + types);
            }
            break;
        case OP_PUSHV:
            if (t1 != VM_VALUE) return Fail(at, "pushv" + types);
            // Without an operand, Access takes a key and a target, so two values on the stack
            // become one.
            if (!Access(s, word, false, false) || !Push(s, CAT_VALUE)) return false;
            break;
        case OP_PUSHL:
        case OP_PUSHG:
        case OP_PUSHB:
        {
            if (t1 != VM_VALUE) return Fail(at, "push of a variable" + types);
            uint32_t ref = m_code[at / 4 + 1];
            if (VM_RefPopsIndex(ref)) return Fail(at, "push.l, push.g and push.b take no array index");
            if (!Push(s, CAT_VALUE)) return false;
            break;
        }
        case OP_PUSHI:
            if (t1 != VM_INT32 && t1 != VM_SHORT) return Fail(at, "push.i" + types);
            if (!Push(s, CAT_4, true, field)) return false;
            break;
        case OP_POP:
        case OP_POPV:
        {
            // With type short this opcode stores nothing; it moves the top item down below others.
            if (op == OP_POP && t1 == VM_SHORT)
            {
                int cat = CatOf(t2);
                if (cat < 0 || t2 == VM_SHORT || t2 == VM_DEBUG_STRING)
                    return Fail(at, "reorder of " + std::string(TypeName(t2)));
                // The low byte is a signed count of words: 4 means 16 bytes, and 0xFF is -1, which
                // gives -4 and is refused.
                int32_t bytes = int8_t(word & 0xFF) * 4;
                if (bytes < 0) return Fail(at, "reorder by a negative distance");
                Item top;
                if (!Pop(s, cat, "the reordered item", &top)) return false;
                // The moved item is already off the stack and is not counted. With an int32 on a
                // value and a distance of 16 bytes, n is 1 and the int32 ends up below the value.
                int n = ItemsCovering(s, 0, uint32_t(bytes));
                if (n < 0) return Fail(at, "reorder across part of an item");
                s.insert(s.end() - n, top);
                break;
            }
            if (op == OP_POPV ? t1 != VM_VALUE : (t1 != VM_INT32 && t1 != VM_VALUE)) return Fail(at, "pop" + types);
            switch (t2)
            {
            case VM_DOUBLE:
            case VM_INT64:
                if (!Pop(s, CAT_8, "the stored value")) return false;
                break;
            case VM_INT32:
            case VM_BOOL:
                if (!Pop(s, CAT_4, "the stored value")) return false;
                break;
            case VM_VALUE:
                if (!Pop(s, CAT_VALUE, "the stored value")) return false;
                break;
            case VM_STRING:
                if (!Pop(s, CAT_STRING, "the stored value")) return false;
                break;
            // A delete has no stored value to take, and neither has a store of undefined below;
            // what else they need from the stack is left to Access.
            case VM_DELETE:
                if (t1 != VM_VALUE) return Fail(at, "delete through an int32 pop");
                break;
            case VM_UNDEFINED:
                if (t1 != VM_VALUE || VM_Field(word) != KIND_SCOPE_CHAIN)
                    return Fail(at, "a store of undefined needs instance kind -12");
                break;
            default:
                return Fail(at, std::string("pop of ") + TypeName(t2));
            }
            if (!Access(s, word, op == OP_POP, true)) return false;
            // A delete on a local leaves one 4-byte item behind, which the code after it finds on
            // its stack.
            if (t2 == VM_DELETE && VM_Field(word) == KIND_LOCAL && !Push(s, CAT_4)) return false;
            break;
        }
        case OP_DUP:
        {
            int cat = CatOf(t1);
            if (cat < 0 || t1 == VM_DEBUG_STRING) return Fail(at, "dup" + types);
            // Bit 15 of the field turns the duplication into a swap of two neighbouring groups of
            // items.
            if (field & 0x8000)
            {
                // The low 11 bits are the size of the upper group and the next four that of the
                // lower one, in units of the type. Field 0x8801 gives 1 and 1: with type value,
                // the two top values change places.
                uint32_t d = uint32_t(field) & 0x7FF, e = (uint32_t(field) >> 11) & 0xF;
                if (t1 != VM_INT32 && t1 != VM_VALUE) break; // reported when it runs
                uint32_t unit = t1 == VM_INT32 ? 4 : 16;
                int top = ItemsCovering(s, 0, d * unit);
                // Measured below the upper group, and only when that group ended on an item
                // border.
                int below = top < 0 ? -1 : ItemsCovering(s, size_t(top), e * unit);
                if (top < 0 || below < 0) return Fail(at, "swap across part of an item");
                std::vector<Item> moved(s.end() - top, s.end());
                s.resize(s.size() - size_t(top));
                // The upper group goes in beneath the lower one, with the order inside each group
                // unchanged.
                s.insert(s.end() - below, moved.begin(), moved.end());
                break;
            }
            // The field holds the count less one, so 0 duplicates the top item.
            uint32_t n = uint32_t(field & 0x7FFF) + 1;
            if (n > s.size()) return Fail(at, "dup of more items than the stack holds");
            for (size_t i = s.size() - n; i < s.size(); ++i)
                if (CatOf(t1) != s[i].cat) return Fail(at, "dup" + types + " over an item of another type");
            // The copies are inserted without Push, so the depth limit is tested here.
            if (s.size() + n > kMaxDepth)
                return Fail(at, "the stack grows past " + std::to_string(kMaxDepth) + " items");
            // The items are copied out first, because inserting a range of a vector into that same
            // vector would use iterators the insertion makes invalid.
            std::vector<Item> copy(s.end() - n, s.end());
            s.insert(s.end(), copy.begin(), copy.end());
            break;
        }
        case OP_CONV:
        {
            // The two flag forms come before the type check, since they take a whole value
            // whatever types the word names: the first leaves a 4-byte item, the second a whole
            // value.
            if (word & 0x100)
            {
                if (!Pop(s, CAT_VALUE, "conv") || !Push(s, CAT_4)) return false;
                break;
            }
            if (word & 0x200)
            {
                if (!Pop(s, CAT_VALUE, "conv") || !Push(s, CAT_VALUE)) return false;
                break;
            }
            if (t1 > VM_STRING || t2 > VM_STRING || (t1 == VM_VALUE && t2 == VM_VALUE))
                return Fail(at, std::string("conversion from ") + TypeName(t1) + " to " + TypeName(t2));
            Item from;
            if (!Pop(s, CatOf(t1), "conv", &from)) return false;
            // The constant is carried through the conversion because the try hook takes its
            // offsets as whole values: an int32 40 turned into a value is still known as 40 at the
            // call. An item read as a float or double is not that integer any more.
            if (!Push(s, CatOf(t2), from.known && t1 != VM_DOUBLE && t1 != VM_FLOAT, from.value)) return false;
            break;
        }
        case OP_MUL:
        case OP_DIV:
        case OP_REM:
        case OP_MOD:
        case OP_ADD:
        case OP_SUB:
        case OP_AND:
        case OP_OR:
        case OP_XOR:
        case OP_SHL:
        case OP_SHR:
        case OP_SET:
        {
            // The result is worked out first, as it also refuses bad type pairs; a negative one
            // means that the failure is already recorded.
            int result = BinaryResult(op, t1, t2, word);
            if (result < 0) return false;
            // The right operand is on top and has the first type; the left one lies below it and
            // has the second.
            if (!Pop(s, CatOf(t1), "the right operand") || !Pop(s, CatOf(t2), "the left operand") || !Push(s, result))
                return false;
            break;
        }
        case OP_NEG:
        case OP_NOT:
        {
            uint32_t mode = (word >> 8) & 0xF;
            if (t1 > VM_STRING) return Fail(at, "unary operator" + types);
            if (mode != 0 && t1 != VM_VALUE) return Fail(at, "value mode with a raw operand");
            int cat = CatOf(t1);
            // A string operand leaves an 8-byte number. The other types keep their size, except
            // that `not` in mode 1 leaves a 4-byte item.
            int result = cat == CAT_STRING ? CAT_8 : cat;
            if (op == OP_NOT && mode == 1) result = CAT_4;
            if (!Pop(s, cat, "the operand") || !Push(s, result)) return false;
            break;
        }
        case OP_B:
        {
            int32_t target;
            if (!Target(at, word, &target)) return false;
            return Meet(target, s);
        }
        case OP_BT:
        case OP_BF:
        {
            int32_t target;
            // The condition is taken off before either path is joined, so the target and the next
            // instruction see the same stack.
            if (!Target(at, word, &target) || !Pop(s, CAT_4, "the branch condition")) return false;
            if (!Meet(target, s)) return false;
            break;
        }
        case OP_CALL:
        case OP_CALLV:
        {
            if (field < 0) return Fail(at, "negative argument count");
            size_t n = size_t(field);
            if (op == OP_CALL)
            {
                if (t1 != VM_INT32) return Fail(at, "call" + types);
                int32_t m = int32_t(m_code[at / 4 + 1]);
                // An empty text means that the function number and its argument count are
                // accepted.
                std::string why = VM_CheckFunctionId(m, field);
                if (!why.empty()) return Fail(at, why);
            }
            else
            {
                if (t1 != VM_VALUE) return Fail(at, "callv" + types);
                // The callee is on top with its self below it, and the arguments lie under both.
                if (!Pop(s, CAT_VALUE, "the callee") || !Pop(s, CAT_VALUE, "the callee's self")) return false;
            }
            // Filled from the top down, so args[0] is the item that was on top. The items are kept
            // for the constants the try hook needs.
            std::vector<Item> args;
            for (size_t i = 0; i < n; ++i)
            {
                Item a;
                if (!Pop(s, CAT_VALUE, "an argument", &a)) return false;
                args.push_back(a);
            }
            if (op == OP_CALL && n == 2 && int32_t(m_code[at / 4 + 1]) == VM_TryHookId())
            {
                // The handlers of a try block are entered with the stack of the try and the thrown value.
                for (const Item& a : args)
                {
                    if (!a.known) return Fail(at, "the try hook takes constant code offsets");
                    // -1 stands for a handler that is absent, so there is nothing to join.
                    if (a.value == -1) continue;
                    // The end of the code is refused here, although a branch may go there: a
                    // handler has to be an instruction.
                    if (a.value < 0 || a.value >= m_size || a.value % 4 || !m_start[size_t(a.value / 4)])
                        return Fail(at, "try handler " + std::to_string(a.value) + " is not an instruction start");
                    std::vector<Item> handler = s;
                    // `s` has already lost the two arguments. If a with record was below them, the
                    // handler starts with that record and one value above it.
                    if (!Push(handler, CAT_VALUE) || !Meet(a.value, handler)) return false;
                    m_tryTargets.push_back(a.value);
                }
            }
            // Every call leaves exactly one value, whatever it calls.
            if (!Push(s, CAT_VALUE)) return false;
            break;
        }
        case OP_RET:
        {
            int cat = CatOf(t1);
            if (cat < 0 || t1 == VM_DEBUG_STRING) return Fail(at, "ret" + types);
            // Type short is the form that takes nothing from the stack. Items left below the
            // returned one are no failure.
            if (t1 != VM_SHORT && !Pop(s, cat, "the returned item")) return false;
            return true;
        }
        case OP_EXIT:
            return true;
        case OP_POPZ:
            // Types past the debugger string take nothing off the stack.
            if (t1 <= VM_DEBUG_STRING && !Pop(s, CatOf(t1), "popz")) return false;
            break;
        case OP_PUSHENV:
        {
            int32_t target;
            // In a pushenv this bit is a flag and not part of the distance, so it is cleared
            // before the target is computed. When set, the with target is a whole value on the
            // stack.
            if (!Target(at, word & ~0x800000u, &target)) return false;
            if (word & 0x800000u)
            {
                if (!Pop(s, CAT_VALUE, "the with target")) return false;
            }
            else
            {
                Item k;
                if (!Pop(s, CAT_4, "the with target kind", &k)) return false;
                // A constant -9 means that the real target is a value below the kind. The place is
                // noted, because Decode has to choose a different handler for it.
                if (k.known && k.value == KIND_STACK_TARGET)
                {
                    if (!Pop(s, CAT_VALUE, "the with target")) return false;
                    m_withValue.push_back(at);
                }
            }
            // The with record is on the stack on both ways out: into the body, and at the jump
            // target, where a popenv expects it.
            if (!Push(s, CAT_WITH) || !Meet(target, s)) return false;
            break;
        }
        case OP_POPENV:
        {
            // This form drops the record and goes on with the next instruction; it has no branch
            // target.
            if (((word >> 16) & 0xFF) == VM_POPENV_EXIT_TYPES)
            {
                if (!Pop(s, CAT_WITH, "popenv")) return false;
                break;
            }
            int32_t target;
            if (!Target(at, word, &target)) return false;
            if (s.empty() || s.back().cat != CAT_WITH) return Fail(at, "popenv without a with record on the stack");
            // The jump is joined with the record still on the stack and the fall-through without
            // it, so the pop has to come between the two joins.
            if (!Meet(target, s)) return false;
            s.pop_back();
            break;
        }
        case OP_BREAK:
            switch (field)
            {
            case BREAK_CHKINDEX:
                // Looks at the index without taking it, so the instruction that uses it still
                // finds it.
                if (s.empty() || s.back().cat != CAT_4) return Fail(at, "chkindex needs an int32 on top");
                break;
            case BREAK_PUSHAF:
            case BREAK_PUSHAC:
                if (!Pop(s, CAT_4, "an array index") || !Pop(s, CAT_VALUE, "an array") || !Push(s, CAT_VALUE))
                    return false;
                break;
            case BREAK_POPAF:
                // The index is on top, the array reference below it and the stored value at the
                // bottom. All three go and nothing is left.
                if (!Pop(s, CAT_4, "an array index") || !Pop(s, CAT_VALUE, "an array reference") ||
                    !Pop(s, CAT_VALUE, "the stored value"))
                    return false;
                break;
            case BREAK_SETOWNER:
                if (!Pop(s, CAT_4, "setowner")) return false;
                break;
            case BREAK_ISSTATICOK:
                if (!Push(s, CAT_4)) return false;
                break;
            case BREAK_SETSTATIC:
            case BREAK_SAVEAREF:
            case BREAK_RESTOREAREF:
                break;
            case BREAK_ISNULLISH:
                if (s.empty() || s.back().cat != CAT_VALUE) return Fail(at, "the nullish test needs a value on top");
                // The tested value stays below the result: one value becomes a value and a 4-byte
                // item.
                if (!Push(s, CAT_4)) return false;
                break;
            default:
                return Fail(at, "unknown break code " + std::to_string(field));
            }
            break;
        default:
            return Fail(at, "unknown opcode");
        }
        (void)operand;
        // The next offset may be the end of the block, where Meet applies the rules for running
        // off the end.
        return Meet(next, s);
    }

    // The item a two-operand instruction leaves; -1 (failed) for a pair no handler takes.
    int BinaryResult(uint8_t op, uint32_t t1, uint32_t t2, uint32_t word)
    {
        const uint32_t mode = (word >> 8) & 0xF;
        const bool raw1 = t1 != VM_VALUE, raw2 = t2 != VM_VALUE;
        auto bad = [&]
        {
            // The second type is named first because it belongs to the left operand.
            Fail(m_current, std::string("operands ") + TypeName(t2) + " and " + TypeName(t1));
            return -1;
        };
        auto usable = [](uint32_t t)
        { return t == VM_DOUBLE || t == VM_INT32 || t == VM_INT64 || t == VM_BOOL || t == VM_VALUE || t == VM_STRING; };
        // Floats and shorts are refused as operands; they have to be converted first.
        if (!usable(t1) || !usable(t2)) return bad();
        if (op == OP_SET)
        {
            if (mode < 1 || mode > 15)
            {
                Fail(m_current, "comparison kind " + std::to_string(mode));
                return -1;
            }
            // Comparison kinds 7 to 15 take whole values on both sides; 1 to 6 take raw operands
            // as well.
            if (mode >= 7 && (raw1 || raw2)) return bad();
            return CAT_4;
        }
        // These bits select a value mode, which needs whole values on both sides. OP_REM is left
        // out, so with it they do not change the result.
        if (mode != 0 && op != OP_REM)
        {
            if (raw1 || raw2) return bad();
            return CAT_VALUE;
        }
        // One whole value is enough to make the result a whole value: an int32 and a value leave a
        // value.
        if (!raw1 || !raw2) return CAT_VALUE;
        // Both raw.
        if (t1 == VM_STRING || t2 == VM_STRING)
        {
            if (op == OP_ADD)
            {
                // Two strings join into a string. A number on the left with a string on the right
                // gives a number of the left one's size, so an int32 leaves 4 bytes; a string on
                // the left with a number on the right is refused.
                if (t1 == VM_STRING && t2 == VM_STRING) return CAT_STRING;
                if (t2 == VM_STRING) return bad();
                return t2 == VM_DOUBLE || t2 == VM_INT64 ? CAT_8 : CAT_4;
            }
            if (op == OP_MUL)
            {
                // Only a double or int32 on the left and a string on the right pass, and the
                // result is a string.
                if (t2 == VM_STRING || (t2 != VM_DOUBLE && t2 != VM_INT32)) return bad();
                return CAT_STRING;
            }
            return CAT_8; // strings read as doubles
        }
        // One 8-byte operand makes the result 8 bytes wide: an int32 and an int64 leave 8, two
        // int32 leave 4.
        if (t1 == VM_DOUBLE || t2 == VM_DOUBLE || t1 == VM_INT64 || t2 == VM_INT64) return CAT_8;
        return CAT_4;
    }

    const uint32_t* m_code;
    int32_t m_size;
    std::vector<bool> m_start;
    // The stack before each instruction reached, by byte offset. The end of the block is kept
    // apart in m_end, as its paths may disagree.
    std::map<int32_t, std::vector<Item>> m_states;
    std::vector<Item> m_end;
    bool m_endSeen = false, m_endAgrees = true;
    std::vector<int32_t> m_work;
    std::vector<int32_t> m_withValue;
    std::vector<int32_t> m_tryTargets;
    bool m_aligned = true;
    // Offset of the instruction being stepped, where failures found by the helpers are reported.
    int32_t m_current = 0;
    int32_t m_failAt = 0;
    std::string m_reason;
};

// Builds the handler and position tables of a checked block.
std::unique_ptr<BlockEntry> Decode(const uint32_t* code, int32_t size, const std::vector<int32_t>& withValueSites)
{
    // Steps from word to word by instruction size without any bounds test, so the block must have
    // passed Checker::Decode first.
    auto entry = std::make_unique<BlockEntry>();
    int32_t count = 0;
    for (int32_t at = 0; at < size; at += int32_t(VM_InstructionSize(code[at / 4])))
        ++count;
    entry->handlers = std::make_unique<VMStep[]>(size_t(count) + 1);
    entry->plain = std::make_unique<VMHandler[]>(size_t(count) + 1);
    entry->positions = std::make_unique<int32_t[]>(size_t(size / 4) + 1);
    // Operand words keep the -1. A two-word instruction followed by a one-word one gives the
    // positions 0, -1, 1, and 2 for the end.
    for (int32_t i = 0; i < size / 4; ++i)
        entry->positions[size_t(i)] = -1;
    entry->positions[size_t(size / 4)] = count; // the end's own step
    int32_t n = 0;
    for (int32_t at = 0; at < size; at += int32_t(VM_InstructionSize(code[at / 4])), ++n)
    {
        entry->positions[size_t(at / 4)] = n;
        bool withValue = std::find(withValueSites.begin(), withValueSites.end(), at) != withValueSites.end();
        entry->plain[size_t(n)] = VM_SelectHandler(&code[at / 4], withValue);
        const VMStep fused = VM_SelectFusedHandler(code, at, size);
        // Where no fused step fits, the shared plain step stands in, so each instruction has an
        // entry that can be called.
        entry->handlers[size_t(n)] = fused ? fused : &VM_RunPlainStep;
    }
    // Code that runs off its end meets this step in place of a handler, which spares a comparison
    // with the size.
    entry->handlers[size_t(count)] = &VM_EndStep;
    entry->plain[size_t(count)] = nullptr;
    entry->tables.code = code;
    entry->tables.size = size;
    entry->tables.handlers = entry->handlers.get();
    entry->tables.plain = entry->plain.get();
    entry->tables.positions = entry->positions.get();
    return entry;
}

// The extent of the block an entry's words belong to, and its start inside it.
struct EntryView
{
    const char* name = nullptr;
    uint32_t* code = nullptr;
    int32_t size = 0;
    int32_t start = 0;
    int32_t locals = 0;
    int32_t arguments = 0;
    bool ok = false;
};

// Reads one entry of the code table and checks its offsets against the chunk. On failure `ok`
// stays false, but the name may be filled in already, which lets an error message say which code
// is meant.
EntryView ReadEntry(int32_t index)
{
    EntryView v;
    if (!g_hasImage || index < 0 || size_t(index) >= g_image.entries.size()) return v;
    uint64_t at = g_image.entries[size_t(index)];
    const uint8_t* base = g_image.base;
    const uint64_t headerBytes = g_image.format15 ? 20 : 8;
    // The whole header must lie in the chunk before any of its fields is read. An offset of zero
    // marks an empty entry.
    if (!at || at < g_image.chunkStart || at + headerBytes > g_image.chunkEnd) return v;
    uint32_t nameOffset = Load32(base + at);
    if (nameOffset && nameOffset < g_image.size) v.name = reinterpret_cast<const char*>(base + nameOffset);
    uint32_t length = Load32(base + at + 4);
    uint64_t words = at + 8;
    if (g_image.format15)
    {
        uint16_t locals, arguments;
        std::memcpy(&locals, base + at + 8, 2);
        std::memcpy(&arguments, base + at + 10, 2);
        int32_t relative;
        std::memcpy(&relative, base + at + 12, 4);
        v.locals = locals;
        v.arguments = arguments;
        // The distance counts from its own field at byte 12 of the header: with the entry at 1000
        // and a distance of -412, the words begin at 600. In the short format they follow the
        // 8-byte header directly.
        words = uint64_t(int64_t(at + 12) + relative);
        v.start = int32_t(Load32(base + at + 16));
    }
    // The order matters: `words` is compared with the chunk's end before it is subtracted from it,
    // so the difference cannot wrap. A negative sum has turned into a huge unsigned number and
    // fails the same comparison.
    if (words < g_image.chunkStart || words % 4 || words > g_image.chunkEnd || length > g_image.chunkEnd - words ||
        length % 4 || v.start < 0 || uint32_t(v.start) > length + uint32_t(v.start) || v.start % 4)
        return v;
    v.code = reinterpret_cast<uint32_t*>(g_image.base + words);
    v.size = int32_t(length);
    v.ok = true;
    return v;
}

} // namespace

uint32_t VM_StackSize(uint32_t type)
{
    return kStackSize[type & 15];
}

// ---- Buffers ----

VMBuffer::~VMBuffer()
{
    // Has to come before the words are freed, because the registry finds their tables by the
    // address of the words.
    Unregister();
    if (m_ownsWords) delete[] m_code;
}

// Goes up whenever the registry is emptied. A buffer that remembers an older number holds pointers
// to tables that are gone.
uint32_t g_VMRegistryGeneration = 1;
// Starts at 1 while a fresh call site holds 0, so an unused site does not count as current.
uint32_t g_VMCallSiteGeneration = 1;

void VMBuffer::Prepare(const char* name, int32_t startOffset)
{
    VM_ForgetCallSites();
    // Cleared first, so that a buffer whose code is refused is left without tables and not with
    // those of an earlier call.
    m_handlers = nullptr;
    m_plainHandlers = nullptr;
    m_positions = nullptr;
    std::string error;
    int32_t offset = 0;
    // Passes this buffer's start alone. Where several entries share a block, all their starts must
    // have been checked together before; otherwise the first entry prepared would shut out the
    // others.
    const VMBlockTables* tables = VM_PrepareBlock(m_code, m_size, {startOffset}, &error, &offset);
    if (!tables)
    {
        VM_RefuseCode(name, offset, error.c_str());
        return;
    }
    m_handlers = tables->handlers;
    m_plainHandlers = tables->plain;
    m_positions = tables->positions;
    // The size of the whole block the tables were made for, which can differ from m_size, the
    // length of this entry.
    m_blockSize = tables->size;
    m_generation = g_VMRegistryGeneration;
}

void VMBuffer::Unregister()
{
    VM_ForgetCallSites();
    // Owned words (a debugger expression) are the only ones that go away before the game's code: their tables go
    // with them.
    if (m_ownsWords && m_handlers && m_generation == g_VMRegistryGeneration)
    {
        auto& registry = Registry();
        auto found = registry.find(m_code);
        // The registry may hold newer tables for the same address, so the entry is removed only if
        // it is the one this buffer uses.
        if (found != registry.end() && found->second->tables.handlers == m_handlers)
        {
            // Comes before the erase, as the size is read from the entry.
            VM_ForgetLoops(m_code, found->second->tables.size);
            registry.erase(found);
        }
    }
    // Done for borrowed words as well, whose registry entry stays for other buffers of the block.
    m_handlers = nullptr;
    m_plainHandlers = nullptr;
    m_positions = nullptr;
    m_blockSize = 0;
}

// ---- The registry ----

std::string VM_CheckBlock(const uint32_t* code, int32_t size, const std::vector<int32_t>& starts, int32_t* offset)
{
    // Checks without registering or decoding anything. An empty result means that the block
    // passed; `offset` is written only on failure.
    Checker checker(code, size);
    if (checker.Decode() && checker.Walk(starts)) return "";
    if (offset) *offset = checker.FailOffset();
    return checker.Reason();
}

const VMBlockTables* VM_PrepareBlock(const uint32_t* code, int32_t size, const std::vector<int32_t>& starts,
                                     std::string* error, int32_t* offset)
{
    auto& registry = Registry();
    auto found = registry.find(code);
    // A block that is already known is not checked again, and `size` is not compared: the tables
    // keep the size of the first call.
    if (found != registry.end())
    {
        // Entries of a block that was checked already: only the starts the check walked from may run.
        const BlockEntry& entry = *found->second;
        // After a check from 0 and 40, a request for 40 gets the tables and one for 80 is refused,
        // even if the code there is sound.
        for (int32_t s : starts)
            if (std::find(entry.starts.begin(), entry.starts.end(), s) == entry.starts.end())
            {
                if (error) *error = "the code starts where the check of its block did not";
                if (offset) *offset = s;
                return nullptr;
            }
        return &entry.tables;
    }
    Checker checker(code, size);
    // A refused block is not registered, so another request for it runs the check again.
    if (!checker.Decode() || !checker.Walk(starts))
    {
        if (error) *error = checker.Reason();
        if (offset) *offset = checker.FailOffset();
        return nullptr;
    }
    std::unique_ptr<BlockEntry> entry = Decode(code, size, checker.WithValueSites());
    entry->starts = starts;
    entry->tryTargets = checker.TryTargets();
    entry->aligned = checker.Aligned();
    entry->items = checker.Items();
    // Taken before the entry is moved into the map. The move passes on ownership only, so the
    // address stays good.
    const VMBlockTables* tables = &entry->tables;
    registry.emplace(code, std::move(entry));
    return tables;
}

bool VM_IsInstructionStart(const uint32_t* address)
{
    for (const auto& [code, entry] : Registry())
    {
        // The address just past the block is outside it, so the end is not reported as an
        // instruction start here, unlike in the check.
        if (address < code || address >= code + entry->tables.size / 4) continue;
        return entry->tables.positions[address - code] >= 0;
    }
    return false;
}

bool VM_IsTryTarget(const uint32_t* code, int32_t offset)
{
    // The absent handler is accepted without looking at the block.
    if (offset == -1) return true;
    // `code` must be the first word of the block, as that is the registry's key; an address
    // further in is not found.
    auto found = Registry().find(code);
    if (found == Registry().end()) return false;
    const std::vector<int32_t>& t = found->second->tryTargets;
    return std::find(t.begin(), t.end(), offset) != t.end();
}

bool VM_StackItemsAt(const uint32_t* code, int32_t offset, std::vector<uint8_t>* items)
{
    auto found = Registry().find(code);
    if (found == Registry().end()) return false;
    auto at = found->second->items.find(offset);
    // Also the answer for an instruction that no checked path reaches. `items` is left as it was.
    if (at == found->second->items.end()) return false;
    *items = at->second;
    return true;
}

uint32_t VM_StackItemBytes(uint8_t item)
{
    return CatBytes(item);
}

bool VM_BlockIsAligned(const uint32_t* code)
{
    auto found = Registry().find(code);
    // A block that is not registered counts as not aligned.
    return found != Registry().end() && found->second->aligned;
}

int32_t VM_TryHookId()
{
    int32_t id = -1;
    // -2 keeps an unresolved hook apart from -1, the value `id` starts with.
    if (!Builtin_Resolve("@@try_hook@@", &id)) return -2;
    return id;
}

VMCodeImage VM_MakeCodeImage(uint8_t* base, size_t size, const DataChunk* code, bool format15,
                             const std::vector<std::string_view>& strings)
{
    VMCodeImage image;
    image.strings = strings;
    // The strings are set even when there is no code chunk. The base is filled in only after the
    // entry list was read without error, and VM_SetCodeImage decides by the base whether there is
    // code.
    if (!code) return image;
    DataImage view(base, size);
    DataReader r = code->Reader(view);
    OffsetList entries = r.PayloadList();
    if (!r.Ok()) return image;
    image.base = base;
    image.size = size;
    image.chunkStart = code->Payload();
    image.chunkEnd = code->Payload() + code->length;
    image.format15 = format15;
    for (uint32_t i = 0; i < entries.Count(); ++i)
        image.entries.push_back(entries[i]);
    return image;
}

void VM_FreeRegistry()
{
    Registry().clear();
    VM_ForgetLoops(nullptr, 0);
    // Buffers still hold pointers into the tables just freed. The new number keeps
    // VMBuffer::Unregister from taking them for current ones.
    ++g_VMRegistryGeneration;
    VM_ForgetCallSites();
}

int32_t VM_RegistryCount()
{
    return int32_t(Registry().size());
}

// ---- The loaded game's code ----

void VM_SetCodeImage(const VMCodeImage& image)
{
    // The tables decoded from the previous game's code go with it (a new image may lie at the same address).
    VM_FreeRegistry();
    g_image = image;
    g_hasImage = image.base != nullptr;
}

bool VM_HasCodeImage()
{
    return g_hasImage;
}

const VMCodeImage& VM_CodeImage()
{
    return g_image;
}

const char* VM_GameString(int32_t n, uint32_t* length)
{
    if (n < 0 || size_t(n) >= g_image.strings.size()) return nullptr;
    if (length) *length = uint32_t(g_image.strings[size_t(n)].size());
    // The text is that of a view and need not end in a zero, so the caller should go by `length`.
    // For a number outside the table the result is null and `length` is not written.
    return g_image.strings[size_t(n)].data();
}

int32_t VM_GameLocalsCount()
{
    return g_localsCount;
}

void VM_SetGameLocalsCount(int32_t count)
{
    g_localsCount = count;
}

void VM_AttachCode(CCode* code)
{
    // Read before the range test below; ReadEntry itself refuses an index outside the table and
    // returns an empty view.
    EntryView v = ReadEntry(code->m_index);
    if (!g_hasImage || code->m_index >= int32_t(g_image.entries.size()))
    {
        code->m_name = nullptr;
        code->m_source = "";
        return;
    }
    code->m_name = v.name;
    code->m_source = nullptr;
    // An entry that fails its checks keeps its name but gets no buffer.
    if (!v.ok) return;
    // The buffer only points at the words inside the game's image. Its step tables are not made
    // here but in VMBuffer::Prepare.
    VMBuffer* buffer = new VMBuffer();
    buffer->m_code = v.code;
    buffer->m_size = v.size;
    buffer->m_locals = v.locals;
    buffer->m_arguments = v.arguments;
    code->m_pVM = buffer;
    // Called once the buffer is in place on the code object.
    g_VMDebugger.attachDebugInfo(code);
    if (g_image.format15)
    {
        code->m_startOffsetOrIsScript = v.start;
        code->m_localsCount = v.locals;
        // The field packs two things: the low 13 bits are the count and the top three are flags.
        // 0x4002 means two arguments and flag value 2.
        code->m_argumentCount = v.arguments & 0x1FFF;
        code->m_flags |= (v.arguments >> 13) & 7;
    }
}

int32_t VM_CodeSize(const CCode* code)
{
    return code && code->m_pVM ? code->m_pVM->m_size : 0;
}

bool VM_PrepareGameCode(std::string& error)
{
    if (!g_hasImage) return true;
    // Entries over one block are checked together, from each of their starts.
    struct Block
    {
        int32_t size = 0;
        std::vector<int32_t> starts;
        const char* name = nullptr;
    };
    // Grouping by the address of the words brings together entries that share a block. Checking
    // them one at a time would register the block with the first start only and refuse the rest.
    std::map<const uint32_t*, Block> blocks;
    for (size_t i = 0; i < g_image.entries.size(); ++i)
    {
        // Empty slots are skipped here; ReadEntry would report them as bad and stop the whole
        // load.
        if (!g_image.entries[i]) continue;
        EntryView v = ReadEntry(int32_t(i));
        if (!v.ok)
        {
            error =
                std::string("code ") + (v.name ? v.name : "<unnamed>") + " +0: the entry does not lie inside the code";
            return false;
        }
        Block& b = blocks[v.code];
        // Entries over one block may state different lengths; the longest one is checked.
        b.size = std::max(b.size, v.size);
        b.starts.push_back(v.start);
        // Prefers the name of an entry that starts at 0 for error messages, and otherwise takes
        // the first name found.
        if (!b.name || v.start == 0) b.name = v.name;
    }
    for (auto& [code, block] : blocks)
    {
        if (uint64_t(reinterpret_cast<const uint8_t*>(code) - g_image.base) + uint64_t(block.size) > g_image.chunkEnd)
        {
            error =
                std::string("code ") + (block.name ? block.name : "<unnamed>") + " +0: the code runs past the chunk";
            return false;
        }
        std::string why;
        int32_t offset = 0;
        // Leaves the tables in the registry, where a later VMBuffer::Prepare with one of these
        // starts finds them. The first failure ends the loop, and blocks prepared before it stay
        // registered.
        if (!VM_PrepareBlock(code, block.size, block.starts, &why, &offset))
        {
            error = std::string("code ") + (block.name ? block.name : "<unnamed>") + " +" + std::to_string(offset) +
                    ": " + why;
            return false;
        }
    }
    return true;
}
