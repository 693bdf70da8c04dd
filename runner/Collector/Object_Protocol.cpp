// Object-model value conversions: to a primitive, to a number, to text, and the property lookup they use.
#include "Collector/Object_Protocol.h"

#include "Collector/Object_ProtocolInternal.h"
#include "Value/Value_Error.h"
#include "Collector/Object_Method.h"
#include "Value/NumberText.h"
#include "Collector/QoObjectBase.h"
#include "Value/RefString.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{

// Turns object-model values into primitives, numbers and text, and walks prototype chains to find
// the methods those conversions call. JS_ToNumber and JS_ToString handle plain kinds directly; for
// a struct they first call JS_ToPrimitive, which runs its valueOf or toString through Method_Call,
// and then call themselves once more on the primitive. Texts become numbers in TextToNumber, which
// tries hexadecimal, the infinity words and decimals in that order. Results go into the caller's
// destination, and the returned JS_STATUS code has to be checked before the destination is used.
bool IsPrimitiveKind(ValueKind kind)
{
    switch (kind)
    {
    case ValueKind::Real:
    case ValueKind::String:
    case ValueKind::Undefined:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Null:
    case ValueKind::Bool:
    case ValueKind::Ref:
        return true;
    default:
        return false;
    }
}

// The NaN of the number conversion: every bit set except the sign bit.
double ConversionNaN()
{
    uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    // Copying the bytes keeps this exact bit pattern without reading one type through a pointer to
    // another.
    std::memcpy(&d, &bits, 8);
    return d;
}

// Advances by whole code points, so multi-byte spaces are skipped too. The result points at the
// first other character or at the terminating zero, which lets TextToNumber test the byte behind a
// number for trailing junk.
const unsigned char* SkipWhiteSpace(const unsigned char* p)
{
    while (*p)
    {
        const char* next = reinterpret_cast<const char*>(p);
        if (!Unicode_IsWhiteSpace(Utf8_DecodeNext(&next))) break;
        p = reinterpret_cast<const unsigned char*>(next);
    }
    return p;
}

// Parses a text in the object model's number grammar into the destination.
void TextToNumber(RValue* destination, const char* text, bool forceInt64)
{
    destination->kind = KindWord(ValueKind::Real);
    const unsigned char* p = SkipWhiteSpace(reinterpret_cast<const unsigned char*>(text ? text : ""));
    // A null or blank text counts as 0, not as NaN.
    if (!*p)
    {
        destination->val = 0;
        return;
    }
    const unsigned char* end = p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        end = p + 2;
        // The prefix needs at least one digit: "0x" alone is NaN. A signed "-0x10" does not take
        // this branch; the decimal scan below stops at its x and gives NaN as well.
        if (!Char_IsRadixDigit(*end, 16))
        {
            destination->val = ConversionNaN();
            return;
        }
        uint64_t value = 0;
        bool overflow = false;
        while (Char_IsRadixDigit(*end, 16))
        {
            // Setting bit 0x20 folds upper case to lower: 'B' (0x42) becomes 'b' (0x62), and 0x62
            // - 0x61 + 10 gives 11.
            int digit = *end <= '9' ? *end - '0' : (*end | 0x20) - 'a' + 10;
            // The test must come before the multiplication, which would push the top four bits
            // out. For a 1 followed by sixteen zeros, the value is 1 << 60 when the last digit
            // arrives, so the flag is set. Leading zeros do not count towards the limit.
            if (value >> 60) overflow = true;
            value = value * 16 + static_cast<uint64_t>(digit);
            ++end;
        }
        if (*SkipWhiteSpace(end))
        {
            destination->val = ConversionNaN();
            return;
        }
        if (overflow)
        {
            destination->val = ConversionNaN();
            return;
        }
        // Small values stay real unless the caller forces int64: "0x7FFFFFFF" gives the real
        // 2147483647, "0x80000000" the int64 2147483648. Callers must therefore look at the
        // resulting kind before they read the payload.
        if (forceInt64 || value > static_cast<uint64_t>(INT32_MAX))
        {
            destination->kind = KindWord(ValueKind::Int64);
            destination->v64 = static_cast<int64_t>(value);
        }
        else
            destination->val = static_cast<double>(value);
        return;
    }
    // The match is case-sensitive, and only white space may follow the word: "Infinity " is
    // accepted, "Infinityx" is NaN.
    static const char* const kInfinities[] = {"+Infinity", "-Infinity", "Infinity"};
    for (const char* word : kInfinities)
    {
        size_t n = std::strlen(word);
        if (std::strncmp(reinterpret_cast<const char*>(p), word, n) == 0)
        {
            destination->val = *SkipWhiteSpace(p + n) ? ConversionNaN()
                               : word[0] == '-'       ? -std::numeric_limits<double>::infinity()
                                                      : std::numeric_limits<double>::infinity();
            return;
        }
    }
    bool numberStart = *p == '+' || *p == '-' || *p == '.' || (*p >= '0' && *p <= '9');
    if (!numberStart)
    {
        destination->val = ConversionNaN();
        return;
    }
    // A decimal number only: digits, one point, an exponent; no hexadecimal, infinity or NaN words here.
    const unsigned char* q = p;
    // The scan checks the whole shape before strtod runs, because strtod by itself also accepts
    // hexadecimal and NaN words and ignores trailing junk.
    if (*q == '+' || *q == '-') ++q;
    bool digits = false;
    while (*q >= '0' && *q <= '9')
        ++q, digits = true;
    if (*q == '.')
    {
        ++q;
        while (*q >= '0' && *q <= '9')
            ++q, digits = true;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "." and "+" are
    // NaN.
    if (!digits)
    {
        destination->val = ConversionNaN();
        return;
    }
    if (*q == 'e' || *q == 'E')
    {
        // The exponent is looked at through a second pointer and taken only if it has a digit.
        // With "1e", q stays on the 'e' and the trailing check below turns the text into NaN.
        const unsigned char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        if (*e >= '0' && *e <= '9')
        {
            while (*e >= '0' && *e <= '9')
                ++e;
            q = e;
        }
    }
    if (*SkipWhiteSpace(q))
    {
        destination->val = ConversionNaN();
        return;
    }
    // strtod needs a terminated text, and the number may be followed by white space, so the n
    // bytes are copied. Up to 127 characters fit in the local buffer with their zero; longer ones
    // go to the heap and are freed below.
    char local[128];
    size_t n = static_cast<size_t>(q - p);
    char* copy = n < sizeof local ? local : static_cast<char*>(Code_Alloc(n + 1));
    std::memcpy(copy, p, n);
    copy[n] = '\0';
    destination->val = std::strtod(copy, nullptr);
    if (copy != local) Code_Free(copy);
}

} // namespace

uint32_t Utf8_DecodeNext(const char** cursor)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    uint32_t c = *p;
    int extra = 0;
    if (c >= 0x80)
    {
        if (c & 0x10)
        {
            c &= 0x07;
            extra = 3;
        }
        else if (c & 0x20)
        {
            c &= 0x0F;
            extra = 2;
        }
        else
        {
            c &= 0x1F;
            extra = 1;
        }
    }
    // At the terminating zero the cursor stays put, so repeated calls there keep returning 0.
    if (*p) ++p;
    // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and then 0x20AC.
    // A sequence cut short by the end of the text stops at the zero instead of reading past it.
    for (int i = 0; i < extra && *p; ++i, ++p)
        c = (c << 6) | (*p & 0x3F);
    *cursor = reinterpret_cast<const char*>(p);
    return c;
}

void JS_GetProperty(QoObjectBase* object, RValue* destination, const char* name)
{
    destination->kind = KindWord(ValueKind::Unset);
    destination->flags = 0;
    destination->v64 = 0;
    // The object itself is asked first, so its own member hides one of the same name further up. A
    // member holding undefined also ends the search; only unset passes on to the prototype.
    for (QoObjectBase* o = object; o; o = o->m_prototype)
    {
        JS_GetOwnPropertyOf(o, destination, name);
        if (!destination->Is(ValueKind::Unset)) return;
    }
}

// Tries two methods in the order the hint sets and takes the first primitive result. A method that
// is absent, not callable or returns a struct is passed over; if neither delivers, the status is
// JS_STATUS_FAILED and the caller words the message.
int JS_ToPrimitive(RValue* destination, const RValue& value, int hint)
{
    ValueKind kind = value.Kind();
    if (IsPrimitiveKind(kind))
    {
        *destination = value;
        return JS_STATUS_DONE;
    }
    if (kind != ValueKind::Object)
    {
        Error_Report("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(kind));
        return JS_STATUS_FAILED;
    }
    QoObjectBase* object = value.pObj;
    if (!object) return JS_STATUS_FAILED;
    const char* order[2] = {"valueOf", "toString"};
    if (hint == 1)
    {
        order[0] = "toString";
        order[1] = "valueOf";
    }
    for (const char* name : order)
    {
        OwnedValue held;
        RValue& member = held.value;
        // The owned lookup runs a getter if the method is an accessor, and holds a reference to
        // the method object while it is being called.
        JS_GetPropertyOwned(object, &member, name);
        ValueKind memberKind = member.Kind();
        if (memberKind == ValueKind::Object && member.pObj && member.pObj->IsCallable())
        {
            RValue result;
            int status = Method_Call(object, object, &result, static_cast<CScriptRef*>(member.pObj), 0, nullptr);
            // An exception in flight ends the conversion at once; trying the second method would
            // run more script code during the unwinding.
            if (status == JS_STATUS_UNWINDING)
            {
                result.Free();
                return status;
            }
            if (IsPrimitiveKind(result.Kind()))
            {
                *destination = result;
                result.Free();
                return JS_STATUS_DONE;
            }
            result.Free();
        }
        else if (memberKind != ValueKind::Object && memberKind != ValueKind::Unset && !IsPrimitiveKind(memberKind))
        {
            Error_Report("unhandled type for JS_IsCallable %d", static_cast<int>(memberKind));
        }
    }
    return JS_STATUS_FAILED;
}

int JS_ToNumber(RValue* destination, const RValue& value, bool forceInt64)
{
    switch (value.Kind())
    {
    case ValueKind::Real:
    // A bool keeps its payload as a double, so it shares the path of a real and gives 1 or 0.
    case ValueKind::Bool:
        destination->Free();
        destination->val = value.val;
        destination->kind = KindWord(ValueKind::Real);
        return JS_STATUS_DONE;
    case ValueKind::String:
    {
        // The text is parsed into a local first, so it has been read completely before the
        // destination's old content is freed. Kind and payload are copied together because the
        // result may be int64.
        RValue number;
        TextToNumber(&number, value.GetString(), forceInt64);
        destination->Free();
        destination->v64 = number.v64;
        destination->kind = number.kind;
        return JS_STATUS_DONE;
    }
    case ValueKind::Undefined:
    case ValueKind::Null:
        destination->Free();
        destination->val = 0;
        destination->kind = KindWord(ValueKind::Real);
        return JS_STATUS_DONE;
    case ValueKind::Int32:
        destination->Free();
        destination->val = value.v32;
        destination->kind = KindWord(ValueKind::Real);
        return JS_STATUS_DONE;
    case ValueKind::Int64:
    case ValueKind::Ref:
    {
        // The kinds store their integer in different fields, a ref in v32 and an int64 in v64. An
        // int64 beyond 2^53 may be rounded by the conversion to double.
        double d = value.Is(ValueKind::Ref) ? static_cast<double>(value.v32) : static_cast<double>(value.v64);
        destination->Free();
        destination->val = d;
        destination->kind = KindWord(ValueKind::Real);
        return JS_STATUS_DONE;
    }
    case ValueKind::Object:
    {
        RValue primitive;
        int status = JS_ToPrimitive(&primitive, value, 0);
        if (status == JS_STATUS_DONE)
        {
            // The primitive kinds exclude structs, so the nested call ends in one of the plain
            // cases above.
            if (primitive.Is(ValueKind::Object))
                status = JS_STATUS_FAILED;
            else
                status = JS_ToNumber(destination, primitive, forceInt64);
        }
        primitive.Free();
        return status;
    }
    default:
        return JS_STATUS_DONE;
    }
}

int JS_ToString(RValue* destination, const RValue& value)
{
    switch (value.Kind())
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Ref:
    {
        // All number kinds are formatted as a double, so int64 9007199254740993 (2^53 + 1) comes
        // out as 9007199254740992. NaN, the infinities and zero are written by hand; negative zero
        // compares equal to 0 and gives "0".
        double d = value.Is(ValueKind::Real)    ? value.val
                   : value.Is(ValueKind::Int64) ? static_cast<double>(value.v64)
                                                : static_cast<double>(value.v32);
        char text[256];
        if (std::isnan(d))
            std::strcpy(text, "NaN");
        else if (std::isinf(d))
            std::strcpy(text, d < 0 ? "-Infinity" : "Infinity");
        else if (d == 0)
            std::strcpy(text, "0");
        else if (!Real_FormatShortest(text, d, 0, sizeof text))
            std::strcpy(text, "NaN");
        destination->SetString(text);
        return JS_STATUS_DONE;
    }
    case ValueKind::String:
        *destination = value;
        return JS_STATUS_DONE;
    case ValueKind::Undefined:
        destination->SetString("undefined");
        return JS_STATUS_DONE;
    case ValueKind::Null:
        destination->SetString("null");
        return JS_STATUS_DONE;
    case ValueKind::Bool:
        destination->SetString(value.val != 0 ? "true" : "false");
        return JS_STATUS_DONE;
    case ValueKind::Object:
    {
        RValue primitive;
        // Hint 1 asks toString before valueOf, the reverse of the order JS_ToNumber uses.
        int status = JS_ToPrimitive(&primitive, value, 1);
        if (status == JS_STATUS_DONE)
        {
            if (primitive.Is(ValueKind::Object))
                status = JS_STATUS_FAILED;
            else
                status = JS_ToString(destination, primitive);
        }
        primitive.Free();
        return status;
    }
    default:
        // Kinds with no text form still succeed, with this marker as their text.
        destination->SetString("[[unknown]]");
        return JS_STATUS_DONE;
    }
}
