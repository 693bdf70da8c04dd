// Object-model truth values, 32-bit conversions and comparisons: SameValue, ==, === and <.
#include "Value/Value_Error.h"
#include "Collector/Object_Protocol.h"
#include "Collector/Object_ProtocolInternal.h"
#include "Collector/QoObjectBase.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// Implements the interpreter's truth test, 32-bit wrapping and comparisons on top of
// JS_ToPrimitive and JS_ToNumber. Loose equality works by recursion: LooseConvert changes one
// side, LooseAgain puts it back in its place, and Loose looks at the new pair of kinds until it
// can decide. JS_StrictEquals and JS_SameValue never run script methods, whereas JS_LooseEquals,
// JS_LessThan and the 32-bit conversions may. Converted values live in OwnedValue locals, which
// free them on every way out. The functions that return a status write their destination only
// after the conversions have succeeded.
const char* TextOf(const RValue& value)
{
    const char* text = value.GetString();
    return text ? text : "";
}

bool SameText(const RValue& a, const RValue& b)
{
    return std::strcmp(TextOf(a), TextOf(b)) == 0;
}

// The number a conversion produced (JS_ToNumber gives int64 for large hexadecimal texts).
double NumberOf(const RValue& value)
{
    switch (value.Kind())
    {
    case ValueKind::Int64:
        return static_cast<double>(value.v64);
    case ValueKind::Int32:
        return value.v32;
    default:
        return value.val;
    }
}

// The payload read as a double, as the truth value and SameValue read numbers.
double PayloadAsDouble(const RValue& value)
{
    double d;
    std::memcpy(&d, &value.v64, sizeof d);
    return d;
}

// These kinds may be compared with one another by JS_StrictEquals although their kind words
// differ.
bool IsNumberish(ValueKind kind)
{
    return kind == ValueKind::Real || kind == ValueKind::Int32 || kind == ValueKind::Int64 || kind == ValueKind::Bool ||
           kind == ValueKind::Ref;
}

// Number of a value into a double; the conversion's status.
int ToDouble(const RValue& value, double* out)
{
    // The number is written to out whatever the status is, so callers have to check the status
    // before they use it.
    OwnedValue number;
    int status = JS_ToNumber(&number.value, value, false);
    *out = NumberOf(number.value);
    return status;
}

// Reduces a number modulo 2^32 for both JS_ToInt32 and JS_ToUint32. NaN, the infinities and zero
// skip the arithmetic and give 0.
int WrapTo32(RValue* destination, const RValue& value, bool isSigned)
{
    double d = 0;
    int status = ToDouble(value, &d);
    if (status != JS_STATUS_DONE) return status;
    double result = 0;
    if (std::isfinite(d) && d != 0)
    {
        const double two32 = 4294967296.0;
        // The fraction is dropped towards zero and fmod keeps the sign, so a negative remainder is
        // lifted by 2^32. For -1.5 this gives -1, then 4294967295 as unsigned; the signed step
        // below takes 2^32 off again and gives -1. 4294967301 wraps to 5 either way.
        result = std::fmod(std::trunc(d), two32);
        if (result < 0) result += two32;
        // 3000000000 becomes -1294967296 here. The strict comparison is what leaves 2^31 itself
        // positive.
        if (isSigned && result > 2147483648.0) result -= two32;
    }
    destination->SetReal(result);
    return JS_STATUS_DONE;
}

int Loose(const RValue& left, const RValue& right, bool* equal, int depth);

// Converts one side and compares again; a failed conversion reports its message.
int LooseAgain(const RValue& converted, const RValue& other, bool convertedIsLeft, bool* equal, int depth)
{
    // The converted value returns to the side it came from, so that a later failure names the
    // correct side in its message. The depth grows by one for each conversion.
    return convertedIsLeft ? Loose(converted, other, equal, depth + 1) : Loose(other, converted, equal, depth + 1);
}

// Converts one side, to a primitive or to a number, and hands the new pair back to Loose. Only
// JS_STATUS_FAILED is reported here; an exception being unwound is passed on without a message.
int LooseConvert(const RValue& left, const RValue& right, bool convertLeft, bool toPrimitive, const char* message,
                 bool* equal, int depth)
{
    // This local must outlive the nested comparison, which receives a reference to its value.
    OwnedValue converted;
    const RValue& side = convertLeft ? left : right;
    int status = toPrimitive ? JS_ToPrimitive(&converted.value, side, 0) : JS_ToNumber(&converted.value, side, false);
    if (status == JS_STATUS_FAILED) Error_Report("%s", message);
    if (status != JS_STATUS_DONE) return status;
    // A conversion that gives the same kind back cannot make progress.
    if (converted.value.Kind() == side.Kind())
    {
        *equal = false;
        return JS_STATUS_DONE;
    }
    return LooseAgain(converted.value, convertLeft ? right : left, convertLeft, equal, depth);
}

// Decides at once when both kinds match; otherwise picks one conversion and recurses. For true ==
// "1", the bool becomes 1, then the string becomes 1, and the two reals compare equal.
int Loose(const RValue& left, const RValue& right, bool* equal, int depth)
{
    *equal = false;
    // Bounds the recursion; a pair still undecided after that many conversions counts as unequal.
    if (depth > 8) return JS_STATUS_DONE;
    ValueKind l = left.Kind();
    ValueKind r = right.Kind();
    if (l == r)
    {
        switch (l)
        {
        // The double comparison makes NaN unequal to itself.
        case ValueKind::Real:
            *equal = left.val == right.val;
            break;
        case ValueKind::String:
            *equal = SameText(left, right);
            break;
        case ValueKind::Undefined:
        case ValueKind::Null:
            *equal = true;
            break;
        case ValueKind::Object:
            *equal = left.pObj == right.pObj;
            break;
        case ValueKind::Bool:
            *equal = left.val == right.val;
            break;
        default:
            break;
        }
        return JS_STATUS_DONE;
    }
    if (l == ValueKind::Real && r == ValueKind::String)
        return LooseConvert(left, right, false, false, "Failed to convert right-hand-side of == to a number.", equal,
                            depth);
    if (l == ValueKind::String && r == ValueKind::Real)
        return LooseConvert(left, right, true, false, "Failed to convert left-hand-side of == to a number.", equal,
                            depth);
    // A bool is converted whatever the other side is. For null == false the right side becomes 0,
    // and since no rule below pairs null with a number, the answer is false.
    if (l == ValueKind::Bool)
        return LooseConvert(left, right, true, false, "Failed to convert left-hand-side of == to a number.", equal,
                            depth);
    if (r == ValueKind::Bool)
        return LooseConvert(left, right, false, false, "Failed to convert right-hand-side of == to a number.", equal,
                            depth);
    if ((l == ValueKind::Undefined && r == ValueKind::Null) || (l == ValueKind::Null && r == ValueKind::Undefined))
    {
        *equal = true;
        return JS_STATUS_DONE;
    }
    // A struct is reduced to a primitive only against a number or a string. Against undefined or
    // null it reaches the end and is unequal, and none of its methods run.
    if ((l == ValueKind::Real || l == ValueKind::String) && r == ValueKind::Object)
        return LooseConvert(left, right, false, true, "Failed to convert right-hand-side of == to a primitive.", equal,
                            depth);
    if (l == ValueKind::Object && (r == ValueKind::Real || r == ValueKind::String))
        return LooseConvert(left, right, true, true, "Failed to convert left-hand-side of == to a primitive.", equal,
                            depth);
    return JS_STATUS_DONE;
}

} // namespace

bool JS_ToBoolean(const RValue& value)
{
    switch (value.Kind())
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Ref:
    {
        // For the integer and ref kinds the payload bits are reinterpreted, not converted: an
        // int64 1 reads as the smallest positive double, which is not 0 and so is true.
        double d = value.Is(ValueKind::Real) ? value.val : PayloadAsDouble(value);
        return !(d == 0 || std::isnan(d));
    }
    case ValueKind::Object:
        return true;
    case ValueKind::String:
        return *TextOf(value) != '\0';
    case ValueKind::Bool:
        return value.val != 0;
    case ValueKind::Undefined:
    case ValueKind::Null:
        return false;
    default:
        Error_Report("unhandled type (%d) for JS_ToBoolean", static_cast<int>(value.Kind()));
        return false;
    }
}

int JS_ToInt32(RValue* destination, const RValue& value)
{
    return WrapTo32(destination, value, true);
}

int JS_ToUint32(RValue* destination, const RValue& value)
{
    return WrapTo32(destination, value, false);
}

bool JS_SameValue(const RValue& a, const RValue& b)
{
    // The kind words must be identical, so an Int32 1 and a Real 1 are different values here.
    if (a.kind != b.kind || static_cast<uint32_t>(a.Kind()) > 15) return false;
    switch (a.Kind())
    {
    case ValueKind::Real:
        return a.val == b.val;
    case ValueKind::Int32:
        return a.v32 == b.v32;
    case ValueKind::Int64:
    case ValueKind::Ref:
        return a.v64 == b.v64;
    case ValueKind::String:
        return SameText(a, b);
    case ValueKind::Undefined:
    case ValueKind::Null:
        return true;
    case ValueKind::Object:
        return a.pObj == b.pObj;
    default:
        return false;
    }
}

int JS_LooseEquals(RValue* destination, const RValue& left, const RValue& right)
{
    bool equal = false;
    int status = Loose(left, right, &equal, 0);
    if (status != JS_STATUS_DONE) return status;
    destination->SetReal(equal ? 1 : 0);
    return JS_STATUS_DONE;
}

bool JS_StrictEquals(const RValue& left, const RValue& right)
{
    ValueKind l = left.Kind();
    ValueKind r = right.Kind();
    // Beyond this line differing kinds can only be two number kinds, so the string and struct
    // cases below may read both payloads the same way.
    if (l != r && !(IsNumberish(l) && IsNumberish(r))) return false;
    switch (l)
    {
    case ValueKind::Real:
    {
        // The right side may be another number kind, so it is read through ToReal and not from its
        // val field.
        double b = right.ToReal();
        return !std::isnan(left.val) && !std::isnan(b) && left.val == b;
    }
    case ValueKind::Bool:
        return left.val == right.ToReal();
    case ValueKind::Undefined:
    case ValueKind::Null:
        return true;
    case ValueKind::String:
        return SameText(left, right);
    case ValueKind::Object:
        return left.pObj == right.pObj;
    default:
        return false;
    }
}

// Orders two values after making both primitive: two strings by their text, any other pair as
// numbers. Thus "10" < "9" gives 1, because '1' sorts before '9', while "10" < 9 compares 10 with
// 9 and gives 0.
int JS_LessThan(RValue* destination, const RValue& left, const RValue& right, bool leftFirst)
{
    OwnedValue a, b;
    // The order matters because valueOf and toString can have side effects a script can see. If
    // the first side does not convert, the second one is not touched.
    int first = leftFirst ? JS_ToPrimitive(&a.value, left, 0) : JS_ToPrimitive(&b.value, right, 0);
    int second = JS_STATUS_DONE;
    if (first == JS_STATUS_DONE)
        second = leftFirst ? JS_ToPrimitive(&b.value, right, 0) : JS_ToPrimitive(&a.value, left, 0);
    int status = first != JS_STATUS_DONE ? first : second;
    if (status == JS_STATUS_FAILED)
    {
        Error_Report("Comparison failed to convert left argument to primitive value.");
        return JS_STATUS_FAILED;
    }
    if (status != JS_STATUS_DONE) return status;

    if (a.value.Is(ValueKind::String) && b.value.Is(ValueKind::String))
    {
        const char* l = TextOf(a.value);
        const char* r = TextOf(b.value);
        size_t ln = std::strlen(l), rn = std::strlen(r);
        // When the right text is a prefix of the left, or equal to it, the left is not smaller:
        // "abc" < "ab" gives 0. The next test covers the reverse, so "ab" < "abc" gives 1.
        if (std::strncmp(l, r, rn) == 0 && ln >= rn)
        {
            destination->SetReal(0);
            return JS_STATUS_DONE;
        }
        if (std::strncmp(l, r, ln) == 0 && rn >= ln)
        {
            destination->SetReal(1);
            return JS_STATUS_DONE;
        }
        // Neither text is a prefix of the other here, so they differ at some byte before either
        // ends. The first differing code point decides.
        while (*l && *r)
        {
            uint32_t cl = Utf8_DecodeNext(&l);
            uint32_t cr = Utf8_DecodeNext(&r);
            if (cl != cr)
            {
                destination->SetReal(cl < cr ? 1 : 0);
                return JS_STATUS_DONE;
            }
        }
        // Reached when different bytes decoded to equal code points, which is possible because the
        // decoder does not validate them.
        Error_Report("I don't think we should get here...");
        destination->SetReal(1);
        return JS_STATUS_DONE;
    }

    double x = 0, y = 0;
    // Both sides are primitives by now, so these conversions cannot run script methods.
    if ((status = ToDouble(a.value, &x)) != JS_STATUS_DONE) return status;
    if ((status = ToDouble(b.value, &y)) != JS_STATUS_DONE) return status;
    const double inf = std::numeric_limits<double>::infinity();
    if (std::isnan(x) || std::isnan(y))
    {
        // A text that is no number ends up here too: "a" < 5 gives undefined, neither 1 nor 0.
        destination->SetUndefined();
        return JS_STATUS_DONE;
    }
    double result;
    // Each test relies on the ones before it: where y is compared with inf, x is already known not
    // to be inf.
    if (x == y)
        result = 0;
    else if (x == inf)
        result = 0;
    else if (y == inf)
        result = 1;
    else if (y == -inf)
        result = 0;
    else if (x == -inf)
        result = 1;
    else
        result = x < y ? 1 : 0;
    destination->SetReal(result);
    return JS_STATUS_DONE;
}
