// The interpreter's value instructions: conv, the two-operand arithmetic and logic family, neg, not and the
// comparisons. They keep their own rules and messages, apart from the value operators of compiled code.
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "VM/VM_Exception.h"
#include "Collector/Object_Protocol.h"
#include "Value/Value_Operators.h"
#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "Collector/MemberNames.h"
#include "VM/VM_Errors.h"
#include "VM/VM_Exec.h"
#include "VM/VM_Ops.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

// A reduced operand: what the typed handlers compute with.
enum Raw : uint8_t
{
    R_DOUBLE,
    R_INT32,
    R_INT64,
    R_BOOL,
    R_STRING,
    R_UNDEFINED, // only for conv and set
    R_REFERENCE, // arrays, pointers and structs compared by address (set)
    // What Reduce returns when no kind fitted. Binary then skips the arithmetic and pushes a real
    // 0, so the stack keeps its shape.
    R_BAD,
};

// The raw tag says which field counts; R_BOOL uses i. The text and the reference are borrowed from
// the stack item, so the item may be released only after the operand has been used.
struct Operand
{
    Raw raw = R_BAD;
    double d = 0;
    int32_t i = 0;
    int64_t l = 0;
    const char* s = nullptr; // R_STRING (null: a string without text)
    const void* ref = nullptr;
};

// Opcodes without a case of their own, set among them, give "DoSet".
const char* PrefixOf(uint8_t op)
{
    switch (op)
    {
    case OP_ADD:
        return "DoAdd";
    case OP_SUB:
        return "DoSub";
    case OP_MUL:
        return "DoMul";
    case OP_DIV:
        return "DoDiv";
    case OP_REM:
        return "DoRem";
    case OP_MOD:
        return "DoMod";
    case OP_AND:
        return "DoAnd";
    case OP_OR:
        return "DoOr";
    case OP_XOR:
        return "DoXor";
    case OP_SHL:
        return "DoShl";
    case OP_SHR:
        return "DoShr";
    case OP_NEG:
        return "DoNeg";
    case OP_NOT:
        return "DoNot";
    case OP_CONV:
        return "DoConv";
    default:
        return "DoSet";
    }
}

// Text that does not read as a number is first reported and then raised as fatal. The right
// operand of div and rem gets the ":1:" form of the message. If control comes back, the operand
// counts as 0.
double StringAsDouble(VMExec* e, uint8_t op, const char* text, bool right)
{
    double d = 0;
    if (text && String_ParseReal(text, &d)) return d;
    Error_Report("unable to convert string \"%s\" to float", text ? text : "");
    if ((op == OP_DIV || op == OP_REM) && right)
        Error_Fatal(e, "%s :1: Execution Engine - Cannot operate on string type", PrefixOf(op));
    else
        Error_Fatal(e, "%s :: Execution Engine - Cannot operate on string type", PrefixOf(op));
    return 0;
}

// A string operand: the text where strings are kept, else the number it reads as.
Operand StringOperand(VMExec* e, uint8_t op, const char* text, int side, bool keepStrings)
{
    Operand o;
    o.s = text;
    if (keepStrings)
        o.raw = R_STRING;
    else
    {
        o.d = StringAsDouble(e, op, text, side == 1);
        o.raw = R_DOUBLE;
    }
    return o;
}

// Reads the item of a type at `at` (a value reduced by its kind); side 1 the right operand, 2 the left.
Operand Reduce(VMExec* e, uint8_t op, uint32_t type, const uint8_t* at, int side, bool keepStrings)
{
    Operand o;
    switch (type)
    {
    case VM_DOUBLE:
        std::memcpy(&o.d, at, 8);
        o.raw = R_DOUBLE;
        return o;
    case VM_FLOAT:
    {
        float f;
        std::memcpy(&f, at, 4);
        o.d = f;
        o.raw = R_DOUBLE;
        return o;
    }
    // A short takes a full 4-byte slot on the stack, so it is read just like an int32.
    case VM_INT32:
    case VM_SHORT:
        std::memcpy(&o.i, at, 4);
        o.raw = R_INT32;
        return o;
    case VM_INT64:
        std::memcpy(&o.l, at, 8);
        o.raw = R_INT64;
        return o;
    case VM_BOOL:
        std::memcpy(&o.i, at, 4);
        o.raw = R_BOOL;
        return o;
    case VM_STRING:
    case VM_DEBUG_STRING:
    {
        // The item is a bare pointer to the string record. It is wrapped in a value just to read
        // the text, and no reference is taken or dropped.
        RValue v;
        v.v64 = 0;
        std::memcpy(&v.pRefString, at, 8);
        v.kind = KindWord(ValueKind::String);
        return StringOperand(e, op, v.GetString(), side, keepStrings);
    }
    default:
        break;
    }
    // A plain load: the stack still owns what the value refers to, and the caller releases it
    // later through ReleaseItem.
    RValue item;
    VM_LoadItem(&item, at);
    const RValue* v = &item;
    const char* prefix = PrefixOf(op);
    const char* mark = side == 1 ? ":1:" : ":2:";
    switch (v->Kind())
    {
    // A bool inside a value becomes a double, not R_BOOL; that tag comes from typed bool items
    // alone. Two true values under "and" therefore give the real 1, while two typed bools give a
    // bool.
    case ValueKind::Real:
    case ValueKind::Bool:
        o.d = v->val;
        o.raw = R_DOUBLE;
        return o;
    case ValueKind::Int32:
        o.i = v->v32;
        o.raw = R_INT32;
        return o;
    // A reference takes part as its 32-bit number in conversions and comparisons. In arithmetic it
    // falls through to the malformed message.
    case ValueKind::Ref:
        if (op == OP_CONV || op == OP_SET)
        {
            o.i = v->v32;
            o.raw = R_INT32;
            return o;
        }
        break;
    case ValueKind::Int64:
        o.l = v->v64;
        o.raw = R_INT64;
        return o;
    case ValueKind::String:
        return StringOperand(e, op, v->GetString(), side, keepStrings);
    case ValueKind::Array:
        // Comparisons take an array by its address; every other operation refuses it. The multiply
        // text has no placeholders, so the extra prefix and mark are ignored.
        if (op == OP_SET)
        {
            o.ref = v->pArray;
            o.raw = R_REFERENCE;
            return o;
        }
        Error_Fatal(e, op == OP_MUL ? "illegal array use" : "%s %s illegal array use", prefix, mark);
        return o;
    case ValueKind::Ptr:
    case ValueKind::Object:
        if (op == OP_SET)
        {
            o.ref = v->ptr;
            o.raw = R_REFERENCE;
            return o;
        }
        // Objects leave for the malformed message at the end; the pointer message is for plain
        // pointers.
        if (v->Is(ValueKind::Object)) break;
        Error_Fatal(e, op == OP_MUL ? "illegal pointer use" : "%s %s illegal pointer use", prefix, mark);
        return o;
    case ValueKind::Undefined:
        if (op == OP_SET || op == OP_CONV)
        {
            o.raw = R_UNDEFINED;
            return o;
        }
        Error_Fatal(e, op == OP_MUL ? "undefined value" : "%s %s undefined value", prefix, mark);
        return o;
    default:
        break;
    }
    Error_Fatal(e, op == OP_MUL ? "Variable is malformed" : "%s %s Malformed variable", prefix, mark);
    return o;
}

// Undefined, references and strings give 0. Binary and CompareTyped deal with strings before they
// ask for a number.
double AsDouble(const Operand& o)
{
    switch (o.raw)
    {
    case R_DOUBLE:
        return o.d;
    case R_INT32:
    case R_BOOL:
        return o.i;
    case R_INT64:
        return double(o.l);
    default:
        return 0;
    }
}

// Reals lose their fraction here, which is how the integer operations see them: 7.9 takes part as
// 7.
int64_t AsInt64(const Operand& o)
{
    switch (o.raw)
    {
    case R_DOUBLE:
        return Real_TruncateToInt64(o.d);
    case R_INT32:
    case R_BOOL:
        return o.i;
    case R_INT64:
        return o.l;
    default:
        return 0;
    }
}

// Writes the result in place of the operands: a value when either instruction type is value, else a raw item.
uint8_t* PushResult(uint8_t* sp, bool asValue, Raw raw, double d, int64_t l, RValue* text)
{
    // The stack grows downwards: sp is lowered by the size of the item and the item is written
    // there. The caller must already have raised sp past the operands.
    if (asValue)
    {
        RValue v;
        switch (raw)
        {
        case R_DOUBLE:
            v.val = d;
            v.kind = KindWord(ValueKind::Real);
            break;
        case R_INT32:
            v.v64 = 0;
            v.v32 = int32_t(l);
            v.kind = KindWord(ValueKind::Int32);
            break;
        case R_INT64:
            v.v64 = l;
            v.kind = KindWord(ValueKind::Int64);
            break;
        case R_BOOL:
            // A bool value keeps its truth as the real 1.0 or 0.0, the same field Reduce reads it
            // from.
            v.val = l ? 1.0 : 0.0;
            v.kind = KindWord(ValueKind::Bool);
            break;
        default:
            // The text goes to the pushed value (it is not copied: the caller's text is left undefined).
            std::memcpy(static_cast<void*>(&v), text, 16);
            text->kind = KindWord(ValueKind::Undefined);
            break;
        }
        sp -= 16;
        std::memcpy(sp, &v, 16);
        return sp;
    }
    switch (raw)
    {
    case R_DOUBLE:
        sp -= 8;
        std::memcpy(sp, &d, 8);
        break;
    case R_INT64:
        sp -= 8;
        std::memcpy(sp, &l, 8);
        break;
    case R_INT32:
    case R_BOOL:
    {
        int32_t i = int32_t(l);
        sp -= 4;
        std::memcpy(sp, &i, 4);
        break;
    }
    default:
        // The record's reference moves to the stack. Marking the caller's text undefined keeps its
        // later Free from releasing the record a second time.
        sp -= 8;
        std::memcpy(sp, &text->pRefString, 8);
        text->kind = KindWord(ValueKind::Undefined);
        break;
    }
    return sp;
}

// Releases an operand item after it was read.
void ReleaseItem(uint32_t type, uint8_t* at)
{
    // Values and the two string types are what can hold a reference; the other item types are
    // plain bytes and need no release.
    if (type == VM_VALUE)
    {
        RValue v;
        VM_LoadItem(&v, at);
        v.Free();
    }
    else if (type == VM_STRING || type == VM_DEBUG_STRING)
        VM_ReleaseString(at);
}

// Keeps the low 32 bits: 2147483648 becomes -2147483648 and 4294967297 becomes 1. Going through
// unsigned avoids a signed overflow.
int32_t Wrap32(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

// ---- The value mode (bits 8-11) on whole values ----

double NumberOf(const RValue& v)
{
    // Int64 and int32 are read from their own fields; any other kind is taken to hold a real.
    switch (v.Kind())
    {
    case ValueKind::Int64:
        return double(v.v64);
    case ValueKind::Int32:
        return v.v32;
    default:
        return v.val;
    }
}

// Runs a script conversion into a number; false (the message reported, `out` untouched) when it does not finish.
template <class Convert> bool ConvertOrReport(const RValue& v, double* out, const char* message, Convert convert)
{
    RValue n;
    if (convert(&n, v) != JS_STATUS_DONE)
    {
        n.Free();
        Error_Report("%s", message);
        return false;
    }
    *out = NumberOf(n);
    n.Free();
    return true;
}

bool ToNumberOrReport(const RValue& v, double* out, const char* message)
{
    return ConvertOrReport(v, out, message,
                           [](RValue* destination, const RValue& value)
                           { return JS_ToNumber(destination, value, false); });
}

int32_t ToInt32Of(const RValue& v, const char* message)
{
    double d = 0;
    // The conversion leaves 2^31 itself as it is: wrapped here to the low 32 bits.
    return ConvertOrReport(v, &d, message, JS_ToInt32) ? int32_t(uint32_t(int64_t(d))) : 0;
}

// Goes through int64 because the upper half of the unsigned range, such as 4294967295, does not
// fit an int32. A failed conversion counts as 0.
uint32_t ToUint32Of(const RValue& v, const char* message)
{
    double d = 0;
    return ConvertOrReport(v, &d, message, JS_ToUint32) ? uint32_t(int64_t(d)) : 0;
}

// Runs an operator with script conversion rules on two whole values. Every path, failed ones too,
// frees both operands and leaves one 16-byte value where the left one was, so the stack depth does
// not depend on errors.
uint8_t* ValueMode(uint8_t op, uint32_t word, uint8_t* sp)
{
    RValue rightItem, leftItem;
    VM_LoadItem(&rightItem, sp);
    VM_LoadItem(&leftItem, sp + 16);
    RValue* right = &rightItem;
    RValue* left = &leftItem;
    const uint32_t mode = (word >> 8) & 0xF;
    RValue result;
    // Looks at the left operand first, so when both are unset the error names the one before the
    // operator.
    auto unsetCheck = [&](const char* before, const char* after)
    {
        if (left->Is(ValueKind::Unset))
        {
            VM_ThrowReferenceError(before);
            return false;
        }
        if (right->Is(ValueKind::Unset))
        {
            VM_ThrowReferenceError(after);
            return false;
        }
        return true;
    };
    double a = 0, b = 0;
    bool ok = true;
    switch (op)
    {
    case OP_ADD:
        // Mode 1 is the adding that may join text. Both sides become primitives, and if either is
        // a string both are joined as text: "a" + 1 gives "a1", while 1 + 2 gives 3.
        if (mode == 1)
        {
            ok =
                unsetCheck("could not find variable before '+' operator", "could not find variable after '+' operator");
            if (!ok) break;
            RValue l, r;
            if (JS_ToPrimitive(&l, *left, 0) != JS_STATUS_DONE)
            {
                Error_Report("Could not convert left-hand-side of add operator to a primitive");
                ok = false;
            }
            else if (JS_ToPrimitive(&r, *right, 0) != JS_STATUS_DONE)
            {
                Error_Report("Could not convert right-hand-side of add operator to a primitive");
                ok = false;
            }
            else if (l.Is(ValueKind::String) || r.Is(ValueKind::String))
            {
                // The two texts are temporary and are released once joined; the result gets a
                // string of its own.
                RValue ls, rs;
                JS_ToString(&ls, l);
                JS_ToString(&rs, r);
                std::string joined =
                    std::string(ls.GetString() ? ls.GetString() : "") + (rs.GetString() ? rs.GetString() : "");
                ls.Free();
                rs.Free();
                result.InitString(joined.c_str());
            }
            else if (ToNumberOrReport(l, &a, "Could not convert left-hand-side of add operator to a number") &&
                     ToNumberOrReport(r, &b, "Could not convert right-hand-side of add operator to a number"))
                result = RValue(a + b);
            // Runs after the failure branches too, so a primitive made before the right side
            // failed is still released.
            l.Free();
            r.Free();
            break;
        }
        // In the other modes add is purely numeric, without the string test: "2" + 3 gives 5.
        ok = unsetCheck("could not find variable before '+'", "could not find variable after '+'") &&
             ToNumberOrReport(*left, &a, "Could not convert left-hand-side of add operator to a number # 2") &&
             ToNumberOrReport(*right, &b, "Could not convert right-hand-side of add operator to a number # 2");
        if (ok) result = RValue(a + b);
        break;
    case OP_SUB:
        ok = unsetCheck("could not find variable before '-'", "could not find variable after '-'") &&
             ToNumberOrReport(*left, &a, "Could not convert left-hand-side of subtraction operator to a number") &&
             ToNumberOrReport(*right, &b, "Could not convert right-hand-side of subtraction operator to a number");
        if (ok) result = RValue(a - b);
        break;
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    {
        const char* missing = op == OP_MUL   ? "could not find lhs variable on multiply"
                              : op == OP_DIV ? "could not find lhs variable on div"
                                             : "could not find lhs variable on mod";
        const char* convert = op == OP_MOD ? "Could not convert left-hand-side of '%' operator to a number"
                                           : "Could not convert left-hand-side of '*' operator to a number";
        // The chain stops at its first failure: the right side is not converted once the left has
        // been reported, so one operation gives one message.
        ok = unsetCheck(missing, missing) && ToNumberOrReport(*left, &a, convert) &&
             ToNumberOrReport(*right, &b, convert);
        if (ok) result = RValue(op == OP_MUL ? a * b : op == OP_DIV ? a / b : Real_Remainder(a, b));
        break;
    }
    case OP_AND:
    case OP_OR:
    case OP_XOR:
    case OP_SHL:
    {
        // For a left shift the sign is a single '<' and the second one comes from the ending,
        // which makes '<<' in the message.
        const char sign = op == OP_AND ? '&' : op == OP_OR ? '|' : op == OP_XOR ? '^' : '<';
        std::string before = std::string("could not find variable before '") + sign + (op == OP_SHL ? "<'" : "'");
        const char* lhs = op == OP_AND   ? "DoAdd - could not convert lhs expr to a number"
                          : op == OP_XOR ? "DoXor - could not convert lhs expr to a number"
                                         : "DoOr - could not convert lhs expr to a number";
        const char* rhs = op == OP_AND   ? "DoAdd - could not convert rhs expr to a number"
                          : op == OP_XOR ? "DoXor - could not convert rhs expr to a number"
                                         : "DoOr - could not convert rhs expr to a number";
        ok = unsetCheck(before.c_str(), before.c_str());
        if (!ok) break;
        // Here both sides are converted even if one fails; the failed side takes part as 0 and a
        // result is still computed.
        int32_t x = ToInt32Of(*left, lhs), y = ToInt32Of(*right, op == OP_SHL ? lhs : rhs);
        // The shift count uses its low 5 bits, so 1 << 33 shifts by 1 and gives 2. Shifting the
        // unsigned form keeps a negative left side well defined.
        int32_t r = op == OP_AND   ? (x & y)
                    : op == OP_OR  ? (x | y)
                    : op == OP_XOR ? (x ^ y)
                                   : int32_t(uint32_t(x) << (uint32_t(y) & 31));
        // The int32 answer goes back as a real, so results of this mode stay ordinary numbers.
        result = RValue(double(r));
        break;
    }
    case OP_SHR:
    {
        ok = unsetCheck("could not find variable before '>>'", "could not find variable before '>>'");
        if (!ok) break;
        // This bit, outside the mode bits, picks the shift that fills with zeros. -1 is read as
        // 4294967295, and shifting it right by 28 gives 15; the signed branch would give -1.
        if (word & 0x8000)
        {
            uint32_t x = ToUint32Of(*left, "DoOr - could not convert lhs expr to a number #1");
            uint32_t y = ToUint32Of(*right, "DoOr - could not convert lhs expr to a number #1");
            result = RValue(double(x >> (y & 31)));
        }
        else
        {
            int32_t x = ToInt32Of(*left, "DoOr - could not convert lhs expr to a number #2");
            uint32_t y = ToUint32Of(*right, "DoOr - could not convert lhs expr to a number #2");
            result = RValue(double(x >> (y & 31)));
        }
        break;
    }
    default:
        break;
    }
    right->Free();
    left->Free();
    sp += 16;
    std::memcpy(sp, &result, 16);
    return sp;
}

// ---- The two-operand family ----

uint8_t* Binary(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    const uint8_t op = VM_Opcode(word);
    const uint32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
    // The mode counts only when both operands are whole values. With a typed operand, or for rem,
    // the mode bits are ignored and the typed rules below apply.
    if (((word >> 8) & 0xF) != 0 && op != OP_REM && t1 == VM_VALUE && t2 == VM_VALUE) return ValueMode(op, word, sp);
    // The right operand lies on top. Item sizes differ by type, so the left one's address follows
    // from the size of the right one.
    const uint32_t rightSize = VM_StackSize(t1), leftSize = VM_StackSize(t2);
    uint8_t* rightAt = sp;
    uint8_t* leftAt = sp + rightSize;
    // Add and multiply have a meaning for text. For the other operators Reduce has already turned
    // strings into numbers, so they do not enter the string branch below.
    const bool keepStrings = op == OP_ADD || op == OP_MUL;
    // The right operand is reduced first, so with two bad operands its error comes first.
    Operand r = Reduce(e, op, t1, rightAt, 1, keepStrings);
    Operand l = Reduce(e, op, t2, leftAt, 2, keepStrings);
    const bool asValue = t1 == VM_VALUE || t2 == VM_VALUE;
    const char* prefix = PrefixOf(op);
    Raw raw = R_DOUBLE;
    double d = 0;
    int64_t n = 0;
    RValue text;
    text.kind = KindWord(ValueKind::Undefined);
    bool done = false;

    if (l.raw == R_BAD || r.raw == R_BAD)
    {
        done = true;
    }
    else if (l.raw == R_STRING || r.raw == R_STRING)
    {
        done = true;
        if (op == OP_ADD && l.raw == R_STRING && r.raw == R_STRING)
        {
            std::string joined = std::string(l.s ? l.s : "") + (r.s ? r.s : "");
            text.InitString(joined.c_str());
            raw = R_STRING;
        }
        else if (op == OP_ADD && r.raw == R_STRING)
        {
            // A real on the left adds the string's number without its fraction: 1.5 + "2.7" gives
            // 3.5.
            if (l.raw == R_DOUBLE)
            {
                double v = 0;
                if (r.s) String_ParseReal(r.s, &v);
                d = l.d + std::trunc(v);
                raw = R_DOUBLE;
            }
            else
            {
                // An integer on the left reads the string as a whole number. Text that does not
                // parse is reported.
                int64_t v = 0;
                if (!r.s || !String_ParseInt64(r.s, &v))
                    Error_Report("unable to convert string \"%s\" to int64", r.s ? r.s : "");
                if (l.raw == R_INT64)
                {
                    n = int64_t(uint64_t(l.l) + uint64_t(v));
                    raw = R_INT64;
                }
                else
                {
                    // Wrapped here because the wrap at the end of the function is for results of
                    // the plain arithmetic alone.
                    n = Wrap32(int64_t(l.i) + v);
                    raw = R_INT32;
                }
            }
        }
        else if (op == OP_MUL && r.raw == R_STRING && (l.raw == R_DOUBLE || l.raw == R_INT32))
        {
            // The count stands on the left and the text on the right: 3 * "ab" gives "ababab". A
            // real count is truncated, and zero, a negative count or an empty text gives an empty
            // string.
            int32_t times = l.raw == R_DOUBLE ? Real_TruncateToInt32(l.d) : l.i;
            const std::string unit = r.s ? r.s : "";
            // Copies are added while the text is under a gigabyte (or the run's request cap, when one is set),
            // so the last copy may pass it; the text doubles itself to its length instead of one append a copy.
            int64_t limit = int64_t(1) << 30;
            // Halves the gigabyte until a request of that size is accepted, and stops at 1 at the
            // latest, so the loop ends and the limit stays positive.
            while (limit > 1 && !VM_RequestFits(limit))
                limit /= 2;
            const int64_t u = int64_t(unit.size());
            // The division rounds up: with a limit of 10 and a text of 3 characters, (10 + 2) / 3
            // allows 4 copies, 12 characters.
            const int64_t copies = u == 0 || times <= 0 ? 0 : std::min<int64_t>(times, (limit + u - 1) / u);
            std::string repeated;
            if (copies > 0)
            {
                const size_t total = size_t(copies * u);
                repeated.reserve(total);
                repeated = unit;
                // For 5 copies of a 2-character text the total is 10: the length goes 2, 4, 8 and
                // stops, as 16 would be too long. The last 2 characters are then taken from the
                // front, which works because the text is made of whole copies.
                while (repeated.size() * 2 <= total)
                    repeated.append(repeated);
                repeated.append(repeated, 0, total - repeated.size());
            }
            text.InitString(repeated.c_str());
            raw = R_STRING;
        }
        else
        {
            // What is left has no rule, for example a string plus a number: adding needs the text
            // on both sides or on the right. The pushed result is then a real 0.
            Error_Fatal(e, "%s :: Execution Error", prefix);
            raw = R_DOUBLE;
        }
    }
    if (!done)
    {
        const bool isDouble = l.raw == R_DOUBLE || r.raw == R_DOUBLE;
        const bool isInt64 = l.raw == R_INT64 || r.raw == R_INT64;
        const bool bothBool = l.raw == R_BOOL && r.raw == R_BOOL;
        // The wider type wins: real over int64 over int32. Two bools count as int32 here; the
        // logic operators turn that back into a bool.
        raw = isDouble ? R_DOUBLE : isInt64 ? R_INT64 : R_INT32;
        // Both the integer and the real form are prepared. The cases fill n, d or both, and
        // PushResult takes the one raw names.
        const int64_t li = AsInt64(l), ri = AsInt64(r);
        const double ld = AsDouble(l), rd = AsDouble(r);
        switch (op)
        {
        case OP_ADD:
            d = ld + rd;
            n = int64_t(uint64_t(li) + uint64_t(ri));
            break;
        case OP_SUB:
            d = ld - rd;
            n = int64_t(uint64_t(li) - uint64_t(ri));
            break;
        case OP_MUL:
            d = ld * rd;
            n = int64_t(uint64_t(li) * uint64_t(ri));
            break;
        case OP_DIV:
            // Reals divide by zero without an error, giving infinity or NaN; integers raise one.
            // The smallest integer divided by -1 does not fit its type and would be undefined in
            // C++, so that quotient is fixed to the smallest integer itself. Other integer
            // quotients drop the fraction: 7 / 2 gives 3.
            if (isDouble)
                d = ld / rd;
            else if (ri == 0)
                Error_Fatal(e, "DoDiv :: Divide by zero");
            else if (raw == R_INT32)
                n = (int32_t(li) == INT32_MIN && ri == -1) ? INT32_MIN : int32_t(li) / int32_t(ri);
            else
                n = (li == INT64_MIN && ri == -1) ? INT64_MIN : li / ri;
            break;
        case OP_REM:
        {
            // Whole-number division: both sides are truncated before dividing, so 7.9 and 2.5 give
            // 7 / 2 = 3. A divisor such as 0.5 becomes 0 and raises the error, even between reals.
            if (ri == 0)
            {
                Error_Fatal(e, "DoRem :: Divide by zero");
                break;
            }
            int64_t q = (li == INT64_MIN && ri == -1) ? INT64_MIN : li / ri;
            d = double(q);
            n = q;
            break;
        }
        case OP_MOD:
            // A real divisor nearer to zero than 1e-10 counts as zero. For integers a divisor of
            // -1 is answered with 0 without dividing, because the smallest integer % -1 would
            // overflow.
            if (isDouble)
            {
                if (std::fabs(rd) < 1e-10)
                    Error_Fatal(e, "DoMod :: Divide by zero");
                else
                    d = Real_Remainder(ld, rd);
            }
            else if (ri == 0)
                Error_Fatal(e, "DoMod :: Divide by zero");
            else
                n = (ri == -1) ? 0 : (raw == R_INT32 ? int64_t(int32_t(li) % int32_t(ri)) : li % ri);
            break;
        case OP_AND:
        case OP_OR:
        case OP_XOR:
            n = op == OP_AND ? (li & ri) : op == OP_OR ? (li | ri) : (li ^ ri);
            // Two typed bools combine by truth and stay a bool. Other operands combine bit by bit:
            // 6 and 3 give 2.
            if (bothBool)
            {
                raw = R_BOOL;
                n = op == OP_AND ? (li && ri) : op == OP_OR ? (li || ri) : ((li != 0) != (ri != 0));
            }
            d = double(n);
            break;
        case OP_SHL:
            // The left operand alone decides the width. An int32 or bool uses the low 5 bits of
            // the count, so 1 << 33 gives 2; anything else is shifted as 64 bits, where 1 << 33
            // gives 8589934592.
            if (l.raw == R_INT32 || l.raw == R_BOOL)
                n = int32_t(uint32_t(l.i) << (uint64_t(ri) & 31));
            else
                n = int64_t(uint64_t(li) << (uint64_t(ri) & 63));
            d = double(n);
            break;
        case OP_SHR:
        {
            int64_t shifted = (l.raw == R_INT32 || l.raw == R_BOOL) ? int64_t(l.i >> (uint64_t(ri) & 31))
                                                                    : (li >> (uint64_t(ri) & 63));
            if (word & 0x8000) shifted &= INT64_MAX;
            n = shifted;
            d = double(uint64_t(shifted));
            break;
        }
        default:
            break;
        }
        // The work was done in 64 bits, so int32 results are cut back here: 2147483647 + 1 becomes
        // -2147483648.
        if (raw == R_INT32) n = Wrap32(n);
    }
    // Released only now, because a string operand's text was borrowed from these items during the
    // work above.
    ReleaseItem(t1, rightAt);
    ReleaseItem(t2, leftAt);
    sp += rightSize + leftSize;
    sp = PushResult(sp, asValue, raw, d, n, &text);
    // Finds nothing to release when PushResult moved the text to the stack, as it left this value
    // undefined.
    text.Free();
    return sp;
}

// ---- neg and not ----

uint8_t* Unary(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    const uint8_t op = VM_Opcode(word);
    const uint32_t type = VM_Type1(word);
    const uint32_t mode = (word >> 8) & 0xF;
    const uint32_t size = VM_StackSize(type);
    // With a mode set, a whole value follows the script rules: neg is unary minus in mode 1 and
    // unary plus otherwise, and not is logical in mode 1 and bitwise otherwise.
    if (mode != 0 && type == VM_VALUE)
    {
        RValue item;
        VM_LoadItem(&item, sp);
        RValue* v = &item;
        RValue result;
        if (op == OP_NEG)
        {
            if (v->Is(ValueKind::Unset))
                VM_ThrowReferenceError(mode == 1 ? "could not find lhs variable in unary-"
                                                 : "could not find lhs variable in unary - #2");
            double d = 0;
            ToNumberOrReport(*v, &d, "Unary - could not convert expr to a number");
            // Unary plus still has work to do: the operand is replaced by the number it converts
            // to.
            result = RValue(mode == 1 ? -d : d);
        }
        else if (mode == 1)
        {
            if (v->Is(ValueKind::Unset)) VM_ThrowReferenceError("could not find lhs variable in logical not");
            bool b = JS_ToBoolean(*v);
            v->Free();
            // The logical form swaps the 16-byte value for a 4-byte integer, unlike the other
            // forms here, which write a value back in place.
            sp += 16;
            VM_PushI32(sp, b ? 0 : 1);
            return sp;
        }
        else
        {
            if (v->Is(ValueKind::Unset)) VM_ThrowReferenceError("could not find lhs variable in binary not");
            double d = 0;
            ToNumberOrReport(*v, &d, "Unary ~ could not convert expr to a number");
            // Goes through int32 before the bits are flipped: 5 gives -6.
            result = RValue(double(~Real_TruncateToInt32(d)));
        }
        v->Free();
        std::memcpy(sp, &result, 16);
        return sp;
    }
    Operand o;
    // Not looks at the kind before Reduce does, so that an array or an unsuitable value is
    // reported with its own texts.
    if (op == OP_NOT && type == VM_VALUE)
    {
        RValue item;
        VM_LoadItem(&item, sp);
        const RValue* v = &item;
        if (v->Is(ValueKind::Array))
            Error_Fatal(e, "DoNot :: illegal array use");
        else if (!v->Is(ValueKind::Real) && !v->Is(ValueKind::Bool) && !v->Is(ValueKind::Int32) &&
                 !v->Is(ValueKind::Int64) && !v->Is(ValueKind::String))
            Error_Fatal(e, "DoNot :: Malformed variable");
    }
    // Strings are not kept, so text is read as a number and negating "3" gives -3. The operand
    // then holds a plain number and the item can be released straight away.
    o = Reduce(e, op, type, sp, 1, false);
    ReleaseItem(type, sp);
    sp += size;
    if (type == VM_VALUE)
    {
        RValue result;
        if (o.raw == R_INT32)
        {
            result.v64 = 0;
            // Negating in 64 bits keeps the smallest int32 well defined; it wraps back to itself.
            result.v32 = op == OP_NEG ? Wrap32(-int64_t(o.i)) : ~o.i;
            result.kind = KindWord(ValueKind::Int32);
        }
        else if (o.raw == R_INT64)
        {
            result.v64 = op == OP_NEG ? int64_t(0 - uint64_t(o.l)) : ~o.l;
            result.kind = KindWord(ValueKind::Int64);
        }
        else
            result = RValue(op == OP_NEG ? -o.d : double(~Real_TruncateToInt64(o.d)));
        sp -= 16;
        std::memcpy(sp, &result, 16);
        return sp;
    }
    switch (type)
    {
    case VM_DOUBLE:
    case VM_STRING:
    {
        // A string item leaves the stack as a double of the same 8 bytes. Bitwise not truncates
        // the real first: 2.7 becomes 2, and the result is -3.
        double d = op == OP_NEG ? -o.d : double(~Real_TruncateToInt64(o.d));
        sp -= 8;
        std::memcpy(sp, &d, 8);
        break;
    }
    // The result goes back as a 4-byte float, so the item keeps its type and size.
    case VM_FLOAT:
    {
        float f = float(op == OP_NEG ? -o.d : double(~Real_TruncateToInt64(o.d)));
        sp -= 4;
        std::memcpy(sp, &f, 4);
        break;
    }
    case VM_INT64:
    {
        int64_t l = op == OP_NEG ? int64_t(0 - uint64_t(o.l)) : ~o.l;
        sp -= 8;
        std::memcpy(sp, &l, 8);
        break;
    }
    case VM_BOOL:
        // A typed bool is negated logically by not, giving 0 or 1, where the other integer types
        // have their bits flipped.
        VM_PushI32(sp, op == OP_NEG ? -o.i : (o.i ? 0 : 1));
        break;
    default:
        VM_PushI32(sp, op == OP_NEG ? Wrap32(-int64_t(o.i)) : ~o.i);
        break;
    }
    return sp;
}

// ---- conv ----

void StoreRaw(uint8_t*& sp, uint32_t type, double d, int64_t l, RefString* s)
{
    // The target type picks the argument that is stored: d for the two real types, s for strings
    // and l for the rest. The default case cuts l to 32 bits and pushes 4 bytes.
    switch (type)
    {
    case VM_DOUBLE:
        sp -= 8;
        std::memcpy(sp, &d, 8);
        break;
    case VM_FLOAT:
    {
        float f = float(d);
        sp -= 4;
        std::memcpy(sp, &f, 4);
        break;
    }
    case VM_INT64:
        sp -= 8;
        std::memcpy(sp, &l, 8);
        break;
    case VM_STRING:
        sp -= 8;
        std::memcpy(sp, &s, 8);
        break;
    default:
        VM_PushI32(sp, int32_t(l));
        break;
    }
}

// The local value is deliberately not freed: its reference goes out with the returned record, and
// whoever stores the record owns it.
RefString* NewText(const char* text)
{
    RValue v;
    v.InitString(text);
    return v.pRefString;
}

// Type1 is the source and Type2 the target. The two flagged forms work on whole values by script
// rules; after them come value sources, then typed sources. Each path takes one item off and puts
// one on, also after an error, so later instructions find the stack as they expect.
uint8_t* Convert(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    const uint32_t from = VM_Type1(word), to = VM_Type2(word);
    // Yields the truth of a value as a 4-byte 0 or 1, in place of the 16-byte item.
    if (word & 0x100)
    {
        RValue item;
        VM_LoadItem(&item, sp);
        RValue* v = &item;
        if (v->Is(ValueKind::Unset)) VM_ThrowReferenceError("could not find lhs variable on conv");
        bool b = JS_ToBoolean(*v);
        v->Free();
        sp += 16;
        VM_PushI32(sp, b ? 1 : 0);
        return sp;
    }
    if (word & 0x200)
    {
        RValue v;
        VM_LoadItem(&v, sp);
        // A failed conversion leaves this 0 untouched, so a real 0 is stored.
        double d = 0;
        ToNumberOrReport(v, &d, "DoConv - could not convert expr to a number");
        v.Free();
        VM_StoreItem(sp, RValue(d));
        return sp;
    }
    if (from == VM_VALUE)
    {
        RValue v;
        // The value has left the stack and belongs to this function now, so each path below has to
        // free it.
        sp = VM_PopAsValue(sp, VM_VALUE, false, &v);
        // The value's kind first: what no conversion takes stops here.
        const char* refused = nullptr;
        switch (v.Kind())
        {
        case ValueKind::Real:
        case ValueKind::Bool:
        case ValueKind::String:
        case ValueKind::Int32:
        case ValueKind::Ref:
        case ValueKind::Ptr:
        case ValueKind::Object:
        case ValueKind::Int64:
            break;
        case ValueKind::Undefined:
        case ValueKind::Null:
            // Undefined and null convert to bool alone, where they become false.
            if (to != VM_BOOL) refused = "DoConv :1: illegal undefined/null use";
            break;
        case ValueKind::Array:
            refused = "DoConv :1: illegal array use";
            break;
        case ValueKind::Unset:
            refused = "DoConv :1: Could not find variable";
            break;
        default:
            refused = "DoConv :1: Malformed variable";
            break;
        }
        // A refused value is still replaced by a zero of the target type. A string target gets a
        // fresh empty text, so the item holds a record and not a null pointer.
        if (refused)
        {
            v.Free();
            Error_Fatal(e, "%s", refused);
            StoreRaw(sp, to, 0, 0, to == VM_STRING ? NewText("") : nullptr);
            return sp;
        }
        // A bitwise copy that lets the argument readers see the value. It shares the reference of
        // v, so v alone is freed.
        RValue arg[1];
        std::memcpy(static_cast<void*>(arg), &v, 16);
        switch (to)
        {
        case VM_DOUBLE:
            StoreRaw(sp, to, QoGetReal(arg, 0), 0, nullptr);
            break;
        case VM_FLOAT:
            StoreRaw(sp, to, QoGetFloat(arg, 0), 0, nullptr);
            break;
        case VM_INT32:
            StoreRaw(sp, to, 0, QoGetInt32(arg, 0), nullptr);
            break;
        case VM_INT64:
            StoreRaw(sp, to, 0, QoGetInt64(arg, 0), nullptr);
            break;
        case VM_BOOL:
            // Just the exact text "true" counts as true here; "True" and "1" give false. Typed
            // strings, further down, go through String_ToBool instead.
            if (v.Is(ValueKind::String))
                StoreRaw(sp, to, 0, v.GetString() && std::strcmp(v.GetString(), "true") == 0, nullptr);
            else if (v.Is(ValueKind::Undefined) || v.Is(ValueKind::Null))
                StoreRaw(sp, to, 0, 0, nullptr);
            else
                StoreRaw(sp, to, 0, QoGetBool(arg, 0), nullptr);
            break;
        case VM_STRING:
            if (v.Is(ValueKind::String))
            {
                // The pushed item needs a reference of its own, because v is freed at the end of
                // the branch.
                RValue copy;
                copy.v64 = 0;
                copy.kind = KindWord(ValueKind::String);
                copy.CopyReference(v);
                StoreRaw(sp, to, 0, 0, copy.pRefString);
            }
            else
            {
                TextBuilder builder;
                String_AppendValue(&builder, v);
                StoreRaw(sp, to, 0, 0, NewText(builder.Text() ? builder.Text() : ""));
            }
            break;
        default:
            Error_Fatal(e, "DoConv :: Execution Error");
            break;
        }
        v.Free();
        return sp;
    }
    // Strings are kept as text so that the record can be moved or reused rather than parsed.
    Operand o = Reduce(e, OP_CONV, from, sp, 1, true);
    RValue released;
    // Remembers where the source lies, since sp is moved past it before a string record is read
    // back from it.
    uint8_t* item = sp;
    sp += VM_StackSize(from);
    if (to == VM_VALUE)
    {
        RValue v;
        switch (o.raw)
        {
        case R_DOUBLE:
            v = RValue(o.d);
            break;
        case R_INT32:
            // An int32 becomes a real value, which holds every int32 exactly. An int64 keeps its
            // own kind, because a real is exact only up to 2^53.
            v = RValue(double(o.i));
            break;
        case R_INT64:
            v.v64 = o.l;
            v.kind = KindWord(ValueKind::Int64);
            break;
        case R_BOOL:
            v.val = o.i ? 1.0 : 0.0;
            v.kind = KindWord(ValueKind::Bool);
            break;
        default:
            // The string record moves into the value.
            v.v64 = 0;
            // The pointer must be read before the push: the 16-byte value starts 8 bytes below the
            // old item and overwrites it. The reference moves along, so nothing is released.
            std::memcpy(&v.pRefString, item, 8);
            v.kind = KindWord(ValueKind::String);
            sp -= 16;
            std::memcpy(sp, &v, 16);
            return sp;
        }
        sp -= 16;
        std::memcpy(sp, &v, 16);
        return sp;
    }
    if (to == VM_STRING)
    {
        // Enough for every case: the longest number, the smallest int64, takes 20 characters.
        // Reals keep six significant digits, so 1234567.0 becomes "1.23457e+06".
        char text[64];
        switch (o.raw)
        {
        case R_DOUBLE:
            std::snprintf(text, sizeof text, "%g", o.d);
            break;
        case R_INT32:
            std::snprintf(text, sizeof text, "%d", o.i);
            break;
        case R_INT64:
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(o.l));
            break;
        case R_BOOL:
            std::snprintf(text, sizeof text, "%s", o.i ? "true" : "false");
            break;
        default:
        {
            // A string stays the same record.
            RefString* record;
            // The same pointer goes back on the stack, with no reference taken or dropped.
            std::memcpy(&record, item, 8);
            StoreRaw(sp, to, 0, 0, record);
            return sp;
        }
        }
        StoreRaw(sp, to, 0, 0, NewText(text));
        return sp;
    }
    double d = 0;
    int64_t l = 0;
    switch (o.raw)
    {
    case R_DOUBLE:
        // A float going to double loses its fraction, so 2.75 becomes 2; the other real
        // conversions keep it.
        d = (from == VM_FLOAT && to == VM_DOUBLE) ? std::trunc(o.d) : o.d;
        // A real is true above 0.5: 0.6 is true, while 0.5 and every negative number are false.
        l = to == VM_BOOL ? (o.d > 0.5) : Real_TruncateToInt64(o.d);
        break;
    case R_INT32:
    case R_BOOL:
        d = o.i;
        // Integers are true above zero, so -1 gives false.
        l = to == VM_BOOL ? (o.i > 0) : o.i;
        break;
    case R_INT64:
        d = double(o.l);
        // Going to int32 keeps the low 32 bits: 4294967297 becomes 1.
        l = to == VM_BOOL ? (o.l > 0) : (to == VM_INT32 ? Wrap32(o.l) : o.l);
        break;
    case R_STRING:
        if (to == VM_BOOL)
        {
            bool unread = false;
            l = String_ToBool(o.s ? o.s : "", true, &unread);
        }
        else if (to == VM_DOUBLE || to == VM_FLOAT)
        {
            if (!o.s || !String_ParseReal(o.s, &d))
                Error_Report("unable to convert string \"%s\" to float", o.s ? o.s : "");
        }
        else
        {
            if (!o.s || !String_ParseInt64(o.s, &l))
                Error_Report("unable to convert string \"%s\" to int64", o.s ? o.s : "");
            if (to == VM_INT32) l = Wrap32(l);
        }
        // Comes after the last use of o.s, which points into this record.
        VM_ReleaseString(item);
        break;
    default:
        Error_Fatal(e, "DoConv :: Execution Error");
        break;
    }
    StoreRaw(sp, to, d, l, nullptr);
    return sp;
}

// ---- set ----

bool CompareTyped(VMExec* e, uint32_t kind, const Operand& l, const Operand& r)
{
    // Typed bools are counted with the reals, so they take the real comparison even against an
    // integer.
    const bool lNum = l.raw == R_DOUBLE || l.raw == R_BOOL, rNum = r.raw == R_DOUBLE || r.raw == R_BOOL;
    // Turns a three-way result into the answer for the kind: 1 is less, 2 less or equal, 3 equal,
    // 4 not equal, 5 greater or equal and 6 greater.
    auto exact = [&](int c)
    {
        switch (kind)
        {
        case 1:
            return c < 0;
        case 2:
            return c <= 0;
        case 3:
            return c == 0;
        case 4:
            return c != 0;
        case 5:
            return c >= 0;
        default:
            return c > 0;
        }
    };
    if ((lNum || l.raw == R_INT32 || l.raw == R_INT64) && (rNum || r.raw == R_INT32 || r.raw == R_INT64))
    {
        // Two integers are compared as int64, without going through a real: 9007199254740993 and
        // 9007199254740992 stay different, though they would be the same double.
        if (lNum || rNum) return VM_CompareNumbers(kind, AsDouble(l), AsDouble(r));
        int64_t a = AsInt64(l), b = AsInt64(r);
        return exact(a < b ? -1 : a > b ? 1 : 0);
    }
    if ((l.raw == R_STRING) != (r.raw == R_STRING) &&
        (lNum || rNum || l.raw == R_INT32 || r.raw == R_INT32 || l.raw == R_INT64 || r.raw == R_INT64))
    {
        const Operand& text = l.raw == R_STRING ? l : r;
        double parsed = 0;
        if (!text.s || !String_ParseReal(text.s, &parsed))
        {
            // Text that is not a number is simply unequal to any number. The order comparisons
            // report it and answer false; equal and not equal stay quiet.
            if (kind != 3 && kind != 4) Error_Report("unable to convert string \"%s\" to float", text.s ? text.s : "");
            return kind == 4;
        }
        // Puts each number back on its own side, so that "5" < 7 and 7 < "5" are not mixed up.
        double a = l.raw == R_STRING ? parsed : AsDouble(l), b = r.raw == R_STRING ? parsed : AsDouble(r);
        return VM_CompareNumbers(kind, a, b);
    }
    if (l.raw == R_STRING && r.raw == R_STRING)
    {
        // Text is ordered by its bytes, so "10" comes before "9" and "Z" before "a". A string
        // without text counts as empty.
        int c = std::strcmp(l.s ? l.s : "", r.s ? r.s : "");
        return exact(c < 0 ? -1 : c > 0 ? 1 : 0);
    }
    // Equal means the same array, pointer or struct; contents are not looked at.
    if (l.raw == R_REFERENCE && r.raw == R_REFERENCE) return exact(l.ref < r.ref ? -1 : l.ref > r.ref ? 1 : 0);
    // Two undefined values are equal, so less-or-equal and greater-or-equal hold as well.
    if (l.raw == R_UNDEFINED && r.raw == R_UNDEFINED) return exact(0);
    (void)e;
    // Operands of unrelated sorts, such as undefined and 0, are unequal: not-equal is true and
    // every other kind false.
    return kind == 4;
}

// Kinds 1 to 6 compare reduced operands by the typed rules. Kinds 7 to 15 work on whole 16-byte
// values by script rules. An error leaves the answer false, and the operands are still released
// and popped.
uint8_t* Compare(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    const uint32_t kind = (word >> 8) & 0xF;
    const uint32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
    uint8_t* rightAt = sp;
    uint8_t* leftAt = sp + VM_StackSize(t1);
    bool result = false;
    if (kind >= 7)
    {
        RValue rightItem, leftItem;
        VM_LoadItem(&rightItem, rightAt);
        VM_LoadItem(&leftItem, leftAt);
        RValue* right = &rightItem;
        RValue* left = &leftItem;
        RValue out;
        switch (kind)
        {
        case 7:
        case 8:
        case 9:
        case 10:
            if (left->Is(ValueKind::Unset) || right->Is(ValueKind::Unset))
            {
                VM_ThrowReferenceError("could not find lhs variable on assignment");
                break;
            }
            // All four orders come from one less-than. 7 and 10 ask left < right, 8 and 9 ask
            // right < left; the flag tells which argument stands on the left in the source.
            if (kind == 7 || kind == 10)
                JS_LessThan(&out, *left, *right, true);
            else
                JS_LessThan(&out, *right, *left, false);
            result = out.Is(ValueKind::Bool) || out.Is(ValueKind::Real) ? out.val != 0 : false;
            // 9 (less or equal) and 10 (greater or equal) are the opposite of the question asked.
            // With NaN the less-than answers undefined, and then they must be false too, not true.
            if (kind == 9 || kind == 10) result = !result && !out.Is(ValueKind::Undefined);
            break;
        case 11:
        {
            if (left->Is(ValueKind::Unset))
            {
                VM_ThrowReferenceError("could not find variable before 'in'");
                break;
            }
            if (right->Is(ValueKind::Unset))
            {
                VM_ThrowReferenceError("could not find variable after 'in'");
                break;
            }
            if (!right->Is(ValueKind::Object) || !right->pObj)
            {
                Error_Report("right-hand side of in operator must be an object");
                break;
            }
            RValue name;
            if (JS_ToString(&name, *left) != JS_STATUS_DONE || !name.GetString())
                Error_Report("could not convert left-hand side of in operator to a string");
            else
            {
                // Looks the name up without adding it, so a test with "in" creates no new variable
                // name. An unknown name, or a member that is unset, answers false.
                int32_t id = Variable_Find(name.GetString());
                RValue* member = id >= 0 ? right->pObj->FindMember(id) : nullptr;
                result = member && !member->Is(ValueKind::Unset);
            }
            name.Free();
            break;
        }
        case 12:
        case 13:
            if (left->Is(ValueKind::Unset) || right->Is(ValueKind::Unset))
            {
                VM_ThrowReferenceError(left->Is(ValueKind::Unset) ? "could not find variable before comparison"
                                                                  : "could not find variable after comparison");
                break;
            }
            // 12 is loose equality and 13 its opposite.
            JS_LooseEquals(&out, *left, *right);
            result = out.val != 0;
            if (kind == 13) result = !result;
            break;
        default:
            if (left->Is(ValueKind::Unset) || right->Is(ValueKind::Unset))
            {
                VM_ThrowReferenceError(left->Is(ValueKind::Unset) ? "could not find variable before '==='/'!=='"
                                                                  : "could not find variable after '==='/'!=='");
                break;
            }
            // 14 and 15 land here, strict equality and its opposite; the mode has four bits, so 15
            // is the highest.
            result = JS_StrictEquals(*left, *right);
            if (kind == 15) result = !result;
            break;
        }
        out.Free();
    }
    else
    {
        Operand r = Reduce(e, OP_SET, t1, rightAt, 1, true);
        Operand l = Reduce(e, OP_SET, t2, leftAt, 2, true);
        // Reduce gives arrays and structs the same reference tag, so arrays have to be recognised
        // from the items themselves.
        const bool rightArray = t1 == VM_VALUE && (VM_ItemKindWord(rightAt) & KIND_MASK) == KindWord(ValueKind::Array);
        const bool leftArray = t2 == VM_VALUE && (VM_ItemKindWord(leftAt) & KIND_MASK) == KindWord(ValueKind::Array);
        // Arrays may be tested for being the same or not, but not ordered; structs and pointers do
        // get an order by address.
        if (rightArray || leftArray)
            if (kind != 3 && kind != 4) Error_Fatal(e, "illegal array use");
        result = CompareTyped(e, kind, l, r);
    }
    // Must follow the comparison, which still reads text borrowed from the items.
    ReleaseItem(t1, rightAt);
    ReleaseItem(t2, leftAt);
    sp = leftAt + VM_StackSize(t2);
    VM_PushI32(sp, result ? 1 : 0);
    return sp;
}

// int32 to value, the most common conversion.
uint8_t* IntToValue(uint32_t, uint8_t* sp, const uint32_t*, VMExec*)
{
    // Gives what Convert gives for this pair: 4 bytes come off, a 16-byte real goes on, and there
    // is nothing to release.
    int32_t i = VM_PopI32(sp);
    RValue v(static_cast<double>(i));
    sp -= 16;
    std::memcpy(sp, &v, 16);
    return sp;
}

// ---- Fast forms of value operands ----

// Both value operands on top are numbers: what the general handlers do with them, without reducing each first.
// Any other pair goes the general way.
bool BothNumbers(const uint8_t* sp)
{
    return VM_ItemIsReal(sp) && VM_ItemIsReal(sp + 16);
}

// The operator is fixed when the template is made. Nothing on the stack is changed before the last
// fallback to Binary, so the general handler finds both operands intact.
template <uint8_t OP> uint8_t* NumbersBinary(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    if (!BothNumbers(sp)) return Binary(word, sp, operand, e);
    const double right = VM_ItemReal(sp), left = VM_ItemReal(sp + 16);
    double d;
    switch (OP)
    {
    case OP_ADD:
        d = left + right;
        break;
    case OP_SUB:
        d = left - right;
        break;
    case OP_MUL:
        d = left * right;
        break;
    case OP_DIV:
        d = left / right;
        break;
    default: // OP_MOD
        // Left to Binary, which raises the divide-by-zero error for such a divisor.
        if (std::fabs(right) < 1e-10) return Binary(word, sp, operand, e);
        d = Real_Remainder(left, right);
        break;
    }
    // Two plain numbers hold no references, so the right one is dropped by moving sp and the left
    // one is overwritten.
    sp += 16;
    VM_PutReal(sp, d);
    return sp;
}

template <uint32_t KIND> uint8_t* NumbersCompare(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    if (!BothNumbers(sp)) return Compare(word, sp, operand, e);
    const double right = VM_ItemReal(sp), left = VM_ItemReal(sp + 16);
    // Infinity minus infinity is NaN, which would make two equal infinities compare as different,
    // so that pair is given a difference of 0.
    const double d = (std::isinf(left) && left == right) ? 0.0 : left - right;
    const double eps = g_MathEpsilon;
    bool result;
    // Differences within the epsilon count as equal. With an epsilon of 0.001, 1.0005 against 1
    // has d = 0.0005: kinds 2, 3 and 5 are true and 1, 4 and 6 false.
    switch (KIND)
    {
    case 1:
        result = d < -eps;
        break;
    case 2:
        result = d <= eps;
        break;
    case 3:
        result = std::fabs(d) <= eps;
        break;
    case 4:
        // Written as a negation so that NaN, for which every comparison fails, comes out as not
        // equal.
        result = !(std::fabs(d) <= eps);
        break;
    case 5:
        result = d >= -eps;
        break;
    default:
        result = d > eps;
        break;
    }
    sp += 32;
    VM_PushI32(sp, result ? 1 : 0);
    return sp;
}

// Gives null when there is no fast form. Arithmetic with a mode needs the script conversions of
// ValueMode, and comparison kinds above 6 have script rules of their own, so both stay with the
// general handlers.
VMHandler NumbersForm(uint32_t word)
{
    if (VM_Type1(word) != VM_VALUE || VM_Type2(word) != VM_VALUE) return nullptr;
    const uint32_t mode = (word >> 8) & 0xF;
    switch (VM_Opcode(word))
    {
    case OP_ADD:
        return mode ? nullptr : &NumbersBinary<OP_ADD>;
    case OP_SUB:
        return mode ? nullptr : &NumbersBinary<OP_SUB>;
    case OP_MUL:
        return mode ? nullptr : &NumbersBinary<OP_MUL>;
    case OP_DIV:
        return mode ? nullptr : &NumbersBinary<OP_DIV>;
    case OP_MOD:
        return mode ? nullptr : &NumbersBinary<OP_MOD>;
    case OP_SET:
        switch (mode)
        {
        case 1:
            return &NumbersCompare<1>;
        case 2:
            return &NumbersCompare<2>;
        case 3:
            return &NumbersCompare<3>;
        case 4:
            return &NumbersCompare<4>;
        case 5:
            return &NumbersCompare<5>;
        case 6:
            return &NumbersCompare<6>;
        default:
            return nullptr;
        }
    default:
        return nullptr;
    }
}

} // namespace

// Tries the fast forms first; they check their operands at run time and fall back by themselves,
// so choosing one from the instruction word alone is enough.
VMHandler VM_SelectValueHandler(uint32_t word)
{
    if (VMHandler fast = NumbersForm(word)) return fast;
    // The mode bits have to be clear, because Convert gives 0x100 and 0x200 their own meaning.
    if (VM_Opcode(word) == OP_CONV && !(word & 0xF00) && ((word >> 16) & 0xFF) == 0x52) return &IntToValue;
    return VM_GeneralValueHandler(word);
}

// The general handler of a value instruction (the fast forms' own behaviour is checked against it).
VMHandler VM_GeneralValueHandler(uint32_t word)
{
    // Opcodes without a case go to Binary, which tells the arithmetic and logic operators apart
    // itself.
    switch (VM_Opcode(word))
    {
    case OP_CONV:
        return &Convert;
    case OP_NEG:
    case OP_NOT:
        return &Unary;
    case OP_SET:
        return &Compare;
    default:
        return &Binary;
    }
}
