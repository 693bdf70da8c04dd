// Value conversions: to bool, integers, reals and pointers, the text parsers, and the text form of a value.
#include "Value/Value_Conversions.h"

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Collector/Object_Protocol.h"
#include "Value/RefString.h"
#include "Platform/MemoryManager.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

// Converts tagged script values to bools, numbers, pointers and text along two routes. The RValue
// methods also parse text, while the QoGet functions read one argument of a built-in, accept fewer
// kinds and name the built-in in g_pCurrentBuiltin when they report. Both routes reduce an object
// to a number through JS_ToNumber and then convert that number by their usual rule.
// String_AppendValue writes the text form and calls itself for array elements. Its visited set and
// its depth and nesting counters are plain globals shared by all nested calls, so text must be
// built on one thread at a time.
BuiltinFunction* g_pCurrentBuiltin = nullptr;

const char* Builtin_CurrentName()
{
    return g_pCurrentBuiltin && g_pCurrentBuiltin->name ? g_pCurrentBuiltin->name : "<unknown>";
}

int32_t Real_TruncateToInt32(double value)
{
    // The lower bound is open at one below the minimum because -2147483648.5 still truncates to a
    // valid value. NaN fails both comparisons, so the negated test sends it to INT32_MIN as well.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int64_t Real_TruncateToInt64(double value)
{
    // Both bounds are powers of two that a double holds exactly. The largest int64 has no exact
    // double, so the upper limit is the excluded 2^63.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(value);
}

// ---- Text parsers ----

bool String_ParseReal(const char* text, double* out)
{
    if (!text) text = "";
    char* end;
    // Leading white space is skipped and trailing text ignored, so "12abc" gives 12. Only a text
    // without a number at its start leaves end at text and fails, and then *out stays untouched.
    double v = std::strtod(text, &end);
    if (end == text) return false;
    *out = v;
    return true;
}

bool String_ParseInt32(const char* text, int32_t* out)
{
    if (!text) text = "";
    char* end;
    long v = std::strtol(text, &end, 10);
    if (end == text) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

bool String_ParseInt64(const char* text, int64_t* out)
{
    if (!text) text = "";
    char* end;
    // A number too large for the type comes back as the nearest limit and still counts as parsed.
    long long v = std::strtoll(text, &end, 10);
    if (end == text) return false;
    *out = static_cast<int64_t>(v);
    return true;
}

bool String_ParseBool(const char* text, bool* out)
{
    if (!text) text = "";
    double v;
    // The number form is tried before the words, so "0.5" is false, "0.6" is true and "2x" is
    // true.
    if (String_ParseReal(text, &v))
    {
        *out = v > 0.5;
        return true;
    }
    if (strcasecmp(text, "true") == 0)
    {
        *out = true;
        return true;
    }
    if (strcasecmp(text, "false") == 0)
    {
        *out = false;
        return true;
    }
    return false;
}

bool String_ToBool(const char* text, bool report, bool* error)
{
    *error = false;
    bool result = false;
    // A false result alone is ambiguous, so callers must look at *error to tell the text "false"
    // from one that could not be read.
    if (String_ParseBool(text, &result)) return result;
    *error = true;
    if (report) Error_Report("unable to convert string \"%s\" to bool", text ? text : "");
    return false;
}

double String_ToReal(const char* text, bool report, bool* error)
{
    *error = false;
    const char* t = text ? text : "";
    char* end;
    double v = std::strtod(t, &end);
    // When nothing was parsed strtod returns 0, which is then the result beside the set error
    // flag.
    if (end == t)
    {
        *error = true;
        if (report) Error_Report("unable to convert string \"%s\" to float", t);
    }
    return v;
}

int64_t String_ToInt64(const char* text, bool report, bool* error)
{
    *error = false;
    const char* t = text ? text : "";
    char* end;
    long long v = std::strtoll(t, &end, 10);
    if (end == t)
    {
        *error = true;
        if (report) Error_Report("unable to convert string \"%s\" to int64", t);
    }
    return static_cast<int64_t>(v);
}

// ---- Conversions of a value ----

namespace
{

// The struct conversions convert a temporary copy through the number conversion of the object model.
bool StructToNumber(const RValue& value, RValue* number, bool forceInt64)
{
    // The number starts as undefined, so if the object model leaves it alone, the conversion that
    // follows sees an undefined value and not a stale one.
    number->SetReal(0);
    number->kind = KindWord(ValueKind::Undefined);
    return JS_ToNumber(number, value, forceInt64) == 0;
}

} // namespace

bool RValue::ToBool() const
{
    switch (Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        // Reals are true above one half, not when nonzero: 0.5 and -1 are both false.
        return val > 0.5;
    case ValueKind::String:
    {
        const char* text = GetString();
        if (!text) return false;
        bool result = false;
        if (String_ParseBool(text, &result)) return result;
        Error_Report("unable to convert string \"%s\" to bool", text);
        return false;
    }
    case ValueKind::Array:
        Error_Report("bool argument is array");
        return false;
    case ValueKind::Ptr:
    case ValueKind::Object:
        return ptr != nullptr;
    case ValueKind::Undefined:
        return false;
    case ValueKind::Int32:
    case ValueKind::Ref:
        // Integers follow the same idea as reals, so negative ones are false.
        return v32 > 0;
    case ValueKind::Int64:
        return v64 > 0;
    case ValueKind::Unset:
        Error_Report("bool argument is unset");
        return false;
    default:
        Error_Report("bool argument incorrect type %d", static_cast<int>(Kind()));
        return false;
    }
}

namespace
{

// The two integer conversions differ only in their width, their text parser and the words of their reports.
template <class T> struct IntegerConversion
{
    T (*fromReal)(double);
    bool (*parse)(const char*, T*);
    const char* textName; // "unable to convert string ... to <textName>"
    const char* arrayTag; // "<arrayTag> argument is array"
    const char* tag;      // the other reports
};

// The 32-bit record uses one tag for all its reports, while the 64-bit one words its array report
// differently, which is why the two tags are separate fields.
const IntegerConversion<int32_t> kToInt32{Real_TruncateToInt32, String_ParseInt32, "integer", "I32", "I32"};
const IntegerConversion<int64_t> kToInt64{Real_TruncateToInt64, String_ParseInt64, "int64", "INT64", "I64"};

template <class T> T ToInteger(const RValue& value, const IntegerConversion<T>& conversion)
{
    switch (value.Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        // Out-of-range numbers and NaN become the smallest value of the target type, so 3000000000
        // converts to INT32_MIN here. QoGetInt32 treats the same number differently.
        return conversion.fromReal(value.val);
    case ValueKind::String:
    {
        const char* text = value.GetString();
        if (!text) return 0;
        T result = 0;
        if (conversion.parse(text, &result)) return result;
        Error_Report("unable to convert string \"%s\" to %s", text, conversion.textName);
        return 0;
    }
    case ValueKind::Array:
        Error_Report("%s argument is array", conversion.arrayTag);
        return 0;
    case ValueKind::Ptr:
        // A pointer's payload is read as an integer; the 32-bit form keeps only its low half.
        return static_cast<T>(value.v64);
    case ValueKind::Undefined:
        Error_Report("%s argument is undefined", conversion.tag);
        return 0;
    case ValueKind::Object:
    {
        RValue number;
        // The outcome is not tested. The number is simply converted in turn, and an undefined one
        // makes that inner call report.
        StructToNumber(value, &number, false);
        T result = ToInteger(number, conversion);
        number.Free();
        return result;
    }
    case ValueKind::Int32:
    case ValueKind::Ref:
        return value.v32;
    case ValueKind::Int64:
        return static_cast<T>(value.v64);
    case ValueKind::Unset:
        Error_Report("%s argument is unset", conversion.tag);
        return 0;
    default:
        Error_Report("%s argument incorrect type %d", conversion.tag, static_cast<int>(value.Kind()));
        return 0;
    }
}

} // namespace

int32_t RValue::ToInt32() const
{
    return ToInteger(*this, kToInt32);
}

int64_t RValue::ToInt64() const
{
    return ToInteger(*this, kToInt64);
}

double RValue::ToReal() const
{
    switch (Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        return val;
    case ValueKind::String:
    {
        const char* text = GetString();
        if (!text) return 0;
        double result = 0;
        if (String_ParseReal(text, &result)) return result;
        Error_Report("unable to convert string \"%s\" to number", text);
        return 0;
    }
    case ValueKind::Object:
    {
        RValue number;
        StructToNumber(*this, &number, false);
        double result = number.ToReal();
        number.Free();
        return result;
    }
    case ValueKind::Int32:
    case ValueKind::Ref:
        return v32;
    case ValueKind::Int64:
        return static_cast<double>(v64);
    case ValueKind::Unset:
        Error_Report("REAL argument is unset");
        return 0;
    // Undefined, pointer and array values have no case of their own and end up here with a report.
    default:
        Error_Report("REAL argument incorrect type %s", KindName());
        return 0;
    }
}

void* RValue::ToPointer() const
{
    switch (Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        return reinterpret_cast<void*>(static_cast<intptr_t>(Real_TruncateToInt64(val)));
    case ValueKind::String:
    {
        const char* text = GetString();
        if (!text) return nullptr;
        // Text is read as hexadecimal, with or without a 0x prefix: "1F" gives address 31. Text
        // without hex digits gives null with no report.
        return reinterpret_cast<void*>(static_cast<intptr_t>(std::strtoll(text, nullptr, 16)));
    }
    case ValueKind::Array:
    case ValueKind::Ptr:
    case ValueKind::Object:
        return ptr;
    case ValueKind::Undefined:
        Error_Report("PTR argument is undefined");
        return nullptr;
    case ValueKind::Int32:
    case ValueKind::Ref:
        return reinterpret_cast<void*>(static_cast<intptr_t>(v32));
    case ValueKind::Int64:
        return reinterpret_cast<void*>(static_cast<intptr_t>(v64));
    case ValueKind::Unset:
        Error_Report("PTR argument is unset");
        return nullptr;
    default:
        Error_Report("PTR argument incorrect type %d", static_cast<int>(Kind()));
        return nullptr;
    }
}

// ---- Visited set ----

namespace
{

// The containers now being written, as an array of addresses in ascending order, which lets
// lookups use binary search.
struct VisitedSet
{
    const void** entries = nullptr;
    int count = 0;
    int capacity = 0;
};

VisitedSet g_visited;
int g_appendDepth = 0;
int g_containerNesting = 0;

int VisitedSet_LowerBound(const void* pointer)
{
    int lo = 0, hi = g_visited.count;
    // Addresses are compared as integers, since ordering unrelated pointers directly is not
    // defined by the language.
    uintptr_t key = reinterpret_cast<uintptr_t>(pointer);
    while (lo < hi)
    {
        int mid = (lo + hi) / 2;
        if (reinterpret_cast<uintptr_t>(g_visited.entries[mid]) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    // This is the first position whose entry is not below the key. It equals count when every
    // entry is smaller, so a caller must check it before reading the entry.
    return lo;
}

} // namespace

int VisitedSet_Add(const void* pointer)
{
    if (g_visited.count == g_visited.capacity)
    {
        // Capacity grows by half: 10, 15, 22, 33. The first growth passes a null block to the
        // reallocator.
        int capacity = g_visited.capacity == 0 ? 10 : g_visited.capacity + g_visited.capacity / 2;
        g_visited.entries = static_cast<const void**>(MemoryManager_ReAlloc(
            g_visited.entries, static_cast<size_t>(capacity) * sizeof(void*), "Platform/MemoryManager", 76));
        g_visited.capacity = capacity;
    }
    // The position is looked up after a possible reallocation, and the entries from it onward move
    // up by one to keep the order. Duplicates are not filtered, so callers test
    // VisitedSet_Contains first.
    int at = VisitedSet_LowerBound(pointer);
    std::memmove(g_visited.entries + at + 1, g_visited.entries + at,
                 static_cast<size_t>(g_visited.count - at) * sizeof(void*));
    g_visited.entries[at] = pointer;
    ++g_visited.count;
    return at;
}

bool VisitedSet_Contains(const void* pointer)
{
    int at = VisitedSet_LowerBound(pointer);
    return at < g_visited.count && g_visited.entries[at] == pointer;
}

void VisitedSet_Remove(int position, const void* pointer)
{
    // The position must still name this very pointer. A stale one removes nothing and only leaves
    // a debug line, as taking out another entry would break the recursion check for that
    // container.
    if (position < 0 || position >= g_visited.count || g_visited.entries[position] != pointer)
    {
        Debug_Printf("This should not happen\n");
        return;
    }
    std::memmove(g_visited.entries + position, g_visited.entries + position + 1,
                 static_cast<size_t>(g_visited.count - position - 1) * sizeof(void*));
    --g_visited.count;
}

// ---- Text form ----

namespace
{

// Keeps the call depth and nesting counters right also when a toString method throws the script exception.
struct AppendScope
{
    AppendScope()
    {
        // The outermost call starts with an empty set. Nested calls, including those made from a
        // toString method, keep the entries of the containers still open around them.
        if (g_appendDepth == 0) g_visited.count = 0;
        ++g_appendDepth;
    }
    ~AppendScope() { --g_appendDepth; }
};

// Counts the arrays and structs being written; above zero, strings are put in quotes.
struct NestingScope
{
    NestingScope() { ++g_containerNesting; }
    ~NestingScope() { --g_containerNesting; }
};

// Removes a container from the visited set on every way out; the position is found again because
// nested entries may have moved it.
struct VisitScope
{
    const void* pointer;
    explicit VisitScope(const void* p) : pointer(p) { VisitedSet_Add(p); }
    ~VisitScope()
    {
        int at = VisitedSet_LowerBound(pointer);
        VisitedSet_Remove(at, pointer);
    }
};

void AppendReal(TextBuilder* buffer, double v)
{
    // NaN and infinities are handled first because they have no integer form. Whole numbers within
    // the int64 range print without decimals and all others with two: 2 gives "2", 2.5 gives
    // "2.50". The range test must precede the cast, which is undefined outside it.
    if (std::isnan(v))
        TextBuilder_Append(buffer, "NaN");
    else if (std::isinf(v))
        TextBuilder_Append(buffer, v < 0 ? "-inf" : "inf");
    else if (v >= -9223372036854775808.0 && v < 9223372036854775808.0 && v == std::trunc(v))
        TextBuilder_Printf(buffer, "%" PRId64, static_cast<int64_t>(v));
    else
        TextBuilder_Printf(buffer, "%.2f", v);
}

RValue* FindToString(QoObjectBase* object)
{
    // A negative id means the name toString has no variable id, so no object can be searched for
    // it.
    if (g_VariableId_toString < 0) return nullptr;
    RValue* member = object->FindMember(g_VariableId_toString);
    // The object's own member wins over the one on its prototype.
    if (!member && object->m_prototype) member = object->m_prototype->FindMember(g_VariableId_toString);
    return member;
}

} // namespace

void String_AppendValue(TextBuilder* buffer, const RValue& value)
{
    // Must come before any use of the visited set, since it decides whether the set is cleared.
    AppendScope scope;
    switch (value.Kind())
    {
    case ValueKind::Real:
        AppendReal(buffer, value.val);
        break;
    case ValueKind::String:
    {
        const char* text = value.GetString();
        // A string value without text adds nothing, not even quotes.
        if (!text) break;
        if (g_containerNesting > 0) TextBuilder_Append(buffer, "\"");
        TextBuilder_Append(buffer, text);
        if (g_containerNesting > 0) TextBuilder_Append(buffer, "\"");
        break;
    }
    case ValueKind::Array:
    {
        RefDynamicArrayOfRValue* array = value.pArray;
        // The test comes before VisitScope adds the array, otherwise each array would find itself.
        // An array that contains itself prints the warning in place of its inner copy. Because
        // entries leave the set when their container is done, the same array may appear twice side
        // by side and print in full both times.
        if (!array || VisitedSet_Contains(array))
        {
            TextBuilder_Append(buffer, "\"Warning: recursive array found\"");
            break;
        }
        VisitScope visit(array);
        NestingScope nesting;
        TextBuilder_Append(buffer, "[ ");
        // A borrowed view of the value: the reader may adopt an owner but never replaces the array here.
        RValue arrayValue;
        std::memcpy(static_cast<void*>(&arrayValue), &value, sizeof(RValue));
        // One element record is reused for every index. Reading through Variable_ReadSlot means a
        // property element is written as its getter's result, not as the property object.
        RValue element;
        FreeOnExit freeElement{element};
        for (int32_t i = 0; i < array->m_length; ++i)
        {
            if (i > 0) TextBuilder_Append(buffer, ",");
            Variable_ReadSlot(&element, &arrayValue, nullptr, i, false, false);
            String_AppendValue(buffer, element);
            // A getter may shrink the array while it is written.
            if (!arrayValue.pArray || i + 1 > arrayValue.pArray->m_length) break;
        }
        TextBuilder_Append(buffer, " ]");
        break;
    }
    case ValueKind::Ptr:
        if (value.ptr)
            TextBuilder_Printf(buffer, "%p", value.ptr);
        else
            TextBuilder_Append(buffer, "null");
        break;
    case ValueKind::Undefined:
        TextBuilder_Append(buffer, "undefined");
        break;
    case ValueKind::Object:
    {
        QoObjectBase* object = value.pObj;
        if (!object)
        {
            TextBuilder_Append(buffer, "null");
            break;
        }
        if (VisitedSet_Contains(object))
        {
            TextBuilder_Append(buffer, "\"Warning: recursive struct found\"");
            break;
        }
        // The struct is marked before its method is called, so a toString that asks for the text
        // of its own struct gets the warning and does not recurse forever.
        VisitScope visit(object);
        NestingScope nesting;
        RValue* member = FindToString(object);
        if (member && JS_IsCallable(*member))
        {
            // The method is called through a copy, so the call does not depend on the member
            // record, which the script may replace while it runs.
            RValue method(*member);
            RValue result;
            FreeOnExit freeCall{method, result};
            Method_CallValue(object, &result, method, 0, nullptr);
            // Only a string result is written; any other result, like a struct without a callable
            // toString, adds no text.
            if (result.Is(ValueKind::String) && result.GetString()) TextBuilder_Append(buffer, result.GetString());
        }
        break;
    }
    case ValueKind::Int32:
        TextBuilder_Printf(buffer, "%d", value.v32);
        break;
    case ValueKind::Int64:
        TextBuilder_Printf(buffer, "%" PRId64, value.v64);
        break;
    case ValueKind::Bool:
        // Here any nonzero bool is "1", while RValue::ToBool asks for more than 0.5.
        TextBuilder_Append(buffer, value.val != 0 ? "1" : "0");
        break;
    case ValueKind::Ref:
        TextBuilder_Printf(buffer, "ref %d", value.v32);
        break;
    case ValueKind::Unset:
        Error_Report("STRING argument is unset");
        break;
    default:
        break;
    }
}

// ---- Argument getters ----

namespace
{

FunctionIndexMethodMaker g_functionIndexMaker = nullptr;

bool IsDigitText(const RValue& value)
{
    // Only the first character is checked, so "12abc" passes here, while " 5", ".5" and "-5" do
    // not.
    const char* text = value.GetString();
    return text && text[0] >= '0' && text[0] <= '9';
}

// A digit text or a struct read again through the number conversion of the object model.
bool ConvertForGetter(const RValue& value, RValue* number, bool forceInt64)
{
    // Starts as an undefined value, so the caller can free the record whatever the conversion did.
    number->v64 = 0;
    number->flags = 0;
    number->kind = KindWord(ValueKind::Undefined);
    // A result that is still an object or a string counts as a failure. GetNumber calls itself on
    // the result, so letting one through could make it recurse without end.
    return JS_ToNumber(number, value, forceInt64) == 0 && !number->Is(ValueKind::Object) &&
           !number->Is(ValueKind::String);
}

void ReportGetter(int n, const RValue& value, const char* expecting)
{
    // Arguments count from 0 in the code and from 1 in this message.
    Error_Report("%s argument %d incorrect type (%s) expecting a %s", Builtin_CurrentName(), n + 1, value.KindName(),
                 expecting);
}

} // namespace

void Method_SetFunctionIndexMaker(FunctionIndexMethodMaker maker)
{
    g_functionIndexMaker = maker;
}

FunctionIndexMethodMaker Method_GetFunctionIndexMaker()
{
    return g_functionIndexMaker;
}

bool QoGetBool(RValue* args, int n)
{
    const RValue& v = args[n];
    switch (v.Kind())
    {
    case ValueKind::Real:
        return v.val > 0.5;
    case ValueKind::Bool:
        // A bool argument is true when nonzero, a real only above one half.
        return v.val != 0;
    case ValueKind::Ptr:
    case ValueKind::Object:
        return v.ptr != nullptr;
    case ValueKind::Int32:
    case ValueKind::Ref:
        return v.v32 > 0;
    case ValueKind::Int64:
        return v.v64 > 0;
    case ValueKind::Undefined:
        return false;
    // Strings and arrays end here: unlike RValue::ToBool, this getter does not parse text.
    default:
        ReportGetter(n, v, "Boolean (QoGB)");
        return false;
    }
}

namespace
{
// The numeric getters share one shape: numbers, bools and int kinds convert by the getter's own rule; a text of
// digits (and, for floats, a negative one) or an object goes through its number form once; anything else reports.
template <class T> struct NumberGetter
{
    // The rule for reals and bools is the only conversion that differs between getters; integer
    // kinds are cast directly to the target type.
    T (*fromReal)(double);
    const char* expecting;
    bool int64Form;      // objects convert with the 64-bit form
    bool negativeDigits; // "-5" counts as a digit text
};

bool IsNegativeDigitText(const RValue& v)
{
    const char* text = v.GetString();
    // The length test keeps a lone minus sign from counting as a number.
    return text && std::strlen(text) > 1 && text[0] == '-' && text[1] >= '0' && text[1] <= '9';
}

template <class T> T GetNumber(RValue* args, int n, const NumberGetter<T>& getter)
{
    const RValue& v = args[n];
    switch (v.Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        return getter.fromReal(v.val);
    case ValueKind::Int32:
    case ValueKind::Ref:
        return static_cast<T>(v.v32);
    case ValueKind::Int64:
        return static_cast<T>(v.v64);
    case ValueKind::String:
        // A text that does not begin like a number leaves the switch and is reported. One that
        // does goes on to the object case, since both need the same conversion.
        if (!IsDigitText(v) && !(getter.negativeDigits && IsNegativeDigitText(v))) break;
        [[fallthrough]];
    case ValueKind::Object:
    {
        RValue number;
        if (ConvertForGetter(v, &number, getter.int64Form))
        {
            // The converted number is passed as a one-element argument array, so it follows the
            // same rules as a direct argument. If it is of a kind the getter refuses, the inner
            // call reports it as argument 1.
            T result = GetNumber(&number, 0, getter);
            number.Free();
            return result;
        }
        number.Free();
        break;
    }
    default:
        break;
    }
    ReportGetter(n, v, getter.expecting);
    return 0;
}

const NumberGetter<float> kFloatGetter{[](double d) { return static_cast<float>(d); }, "Number (QoGF)", false, true};
const NumberGetter<double> kRealGetter{[](double d) { return d; }, "Number (QoGR)", false, false};
// Going through int64 keeps the low 32 bits, so 4294967297 gives 1 and 3000000000 gives
// -1294967296. Beyond the int64 range the low bits of INT64_MIN leave 0.
const NumberGetter<int32_t> kInt32Getter{
    [](double d) { return static_cast<int32_t>(static_cast<uint64_t>(Real_TruncateToInt64(d))); }, "Number (QoGI32)",
    false, false};
const NumberGetter<uint32_t> kUint32Getter{[](double d)
                                           {
                                               // Negative numbers go through int32 and wrap: -1
                                               // gives 4294967295. Anything below the int32 range
                                               // first becomes INT32_MIN and so gives 2147483648.
                                               if (d < 0) return static_cast<uint32_t>(Real_TruncateToInt32(d));
                                               return static_cast<uint32_t>(
                                                   static_cast<uint64_t>(Real_TruncateToInt64(d)));
                                           },
                                           "Number (QoGU32)", false, false};
// The only getter that asks for the 64-bit form, so a large integer need not pass through a double
// and lose digits.
const NumberGetter<int64_t> kInt64Getter{[](double d) { return Real_TruncateToInt64(d); }, "Number", true, false};
} // namespace

float QoGetFloatConverted(RValue* args, int n)
{
    return GetNumber(args, n, kFloatGetter);
}
double QoGetRealConverted(RValue* args, int n)
{
    return GetNumber(args, n, kRealGetter);
}
int32_t QoGetInt32(RValue* args, int n)
{
    return GetNumber(args, n, kInt32Getter);
}
uint32_t QoGetUint32(RValue* args, int n)
{
    return GetNumber(args, n, kUint32Getter);
}
int64_t QoGetInt64(RValue* args, int n)
{
    return GetNumber(args, n, kInt64Getter);
}

int64_t QoGetPtrOrInt(RValue* args, int n)
{
    const RValue& v = args[n];
    switch (v.Kind())
    {
    case ValueKind::Real:
        return Real_TruncateToInt64(v.val);
    case ValueKind::Ptr:
    case ValueKind::Int64:
        // A pointer is returned as the integer that shares its storage.
        return v.v64;
    case ValueKind::Int32:
    case ValueKind::Ref:
        return v.v32;
    default:
        ReportGetter(n, v, "Number or Pointer");
        // The failure value -1 is also a valid argument, so a caller cannot tell the two apart
        // from the result.
        return -1;
    }
}

void* QoGetPtr(RValue* args, int n)
{
    const RValue& v = args[n];
    // No other kind is converted, so an integer holding an address is refused; QoGetPtrOrInt is
    // the reader that takes both.
    if (v.Is(ValueKind::Ptr)) return v.ptr;
    ReportGetter(n, v, "Pointer");
    return nullptr;
}

const char* QoGetString(RValue* args, int n)
{
    const RValue& v = args[n];
    switch (v.Kind())
    {
    case ValueKind::String:
    {
        const char* text = v.GetString();
        // The pointer belongs to the string value, so it must not be kept after that value is
        // freed or changed. A string without text reads as the empty text, never as null.
        return text ? text : String_Empty();
    }
    case ValueKind::Real:
    case ValueKind::Bool:
    case ValueKind::Object:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Ref:
    {
        TextBuilder text(16);
        String_AppendValue(&text, v);
        // The builder is destroyed on return, so its text moves to scratch memory. The extra byte
        // carries the terminator.
        char* scratch = static_cast<char*>(ScratchMemory_Alloc(text.Length() + 1));
        std::memcpy(scratch, text.Text(), text.Length() + 1);
        return scratch;
    }
    default:
        ReportGetter(n, v, "String (QoGS)");
        return String_Empty();
    }
}

RefDynamicArrayOfRValue* QoGetArray(RValue* args, int n, bool mustBeMutable)
{
    const RValue& v = args[n];
    // The caller gets the value's own array without an added reference, so it must add one before
    // keeping the pointer.
    if (!v.Is(ValueKind::Array) || !v.pArray)
    {
        Error_Report("%s :: argument %d is not an array", Builtin_CurrentName(), n);
        return nullptr;
    }
    // Built-ins that change the array in place ask for this check; the others accept an immutable
    // array.
    if (mustBeMutable && Array_IsImmutable(v.pArray))
    {
        Error_Report("%s :: argument %d cannot be an immutable array", Builtin_CurrentName(), n);
        return nullptr;
    }
    return v.pArray;
}

RValue* QoGetMethod(RValue* args, int n, QoObjectBase* self, QoObjectBase* other)
{
    RValue& v = args[n];
    switch (v.Kind())
    {
    case ValueKind::Object:
        // A callable object is returned as the argument itself, so the pointer lives only as long
        // as the argument array.
        if (v.pObj && v.pObj->IsCallable()) return &v;
        break;
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool:
    {
        // Numbers can name functions only once Method_SetFunctionIndexMaker has installed a maker.
        // Until then they are reported like any other wrong kind.
        if (!g_functionIndexMaker) break;
        RValue* method = static_cast<RValue*>(ScratchMemory_Alloc(sizeof(RValue)));
        // Scratch memory is raw, so the record is constructed in place before the maker writes to
        // it.
        new (method) RValue();
        // The value is read as a one-element argument array, hence index 0. A maker that returns
        // false leads to the report below.
        if (g_functionIndexMaker(method, QoGetInt32(&v, 0))) return method;
        break;
    }
    default:
        break;
    }
    Error_Report("%s :: argument %d is neither a method or a function", Builtin_CurrentName(), n);
    return nullptr;
}

void Builtin_RequireInstanceSelf(QoObjectBase* self)
{
    // This reports but returns nothing, so a caller gets no sign of failure from it if reporting
    // comes back.
    if (!self || self->Kind() != ObjectKind::Instance)
        Error_Report("%s() must be called in an instance context", Builtin_CurrentName());
}
