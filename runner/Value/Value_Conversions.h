// Value conversions: text parsers, the text form of a value, and the argument getters of built-ins.
#pragma once

#include "Collector/Object_Method.h"
#include "Value/RValue.h"

#include <cstdint>

struct TextBuilder;
class RefDynamicArrayOfRValue;

// One entry of the built-in function table (24 bytes).
struct BuiltinFunction
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount;
};
static_assert(sizeof(BuiltinFunction) == 24);

// The entry of the built-in now running (null when none); getter messages take its name.
extern BuiltinFunction* g_pCurrentBuiltin;
// Name of the running built-in, "<unknown>" when none runs.
const char* Builtin_CurrentName();

// Text parsers: white space before the number is skipped and text after it ignored; true when a number
// was read (nothing read when the end position equals the start).
bool String_ParseReal(const char* text, double* out);
bool String_ParseInt32(const char* text, int32_t* out);
bool String_ParseInt64(const char* text, int64_t* out);
// A number (> 0.5), else "true"/"false" in any case; out unchanged on failure.
bool String_ParseBool(const char* text, bool* out);
// As the parsers, with the error flag set (and, when report is true, the failure reported) when nothing is read.
bool String_ToBool(const char* text, bool report, bool* error);
double String_ToReal(const char* text, bool report, bool* error);
int64_t String_ToInt64(const char* text, bool report, bool* error);

// Appends the text form of a value (strings quoted inside arrays and structs, recursion written as a warning).
void String_AppendValue(TextBuilder* buffer, const RValue& value);

// Set of containers being turned into text, kept sorted by address.
int VisitedSet_Add(const void* pointer);
bool VisitedSet_Contains(const void* pointer);
void VisitedSet_Remove(int position, const void* pointer);

// Argument getters: args is the contiguous argument array, n the zero-based index. A wrong kind reports
// "<built-in> argument <n+1> incorrect type (<kind>) expecting ..." and gives the stated fallback.
bool QoGetBool(RValue* args, int n);
// QoGetFloat and QoGetReal read a number where they are called; every other kind converts (or reports) in the call.
float QoGetFloatConverted(RValue* args, int n);
double QoGetRealConverted(RValue* args, int n);
inline float QoGetFloat(RValue* args, int n)
{
    const RValue& v = args[n];
    return v.Is(ValueKind::Real) ? static_cast<float>(v.val) : QoGetFloatConverted(args, n);
}
inline double QoGetReal(RValue* args, int n)
{
    const RValue& v = args[n];
    return v.Is(ValueKind::Real) ? v.val : QoGetRealConverted(args, n);
}
int32_t QoGetInt32(RValue* args, int n);
uint32_t QoGetUint32(RValue* args, int n);
int64_t QoGetInt64(RValue* args, int n);
int64_t QoGetPtrOrInt(RValue* args, int n);
void* QoGetPtr(RValue* args, int n);
// Text of the argument; non-strings become their text form in scratch memory (valid until the frame ends).
const char* QoGetString(RValue* args, int n);
RefDynamicArrayOfRValue* QoGetArray(RValue* args, int n, bool mustBeMutable);
// A callable argument: a method value as it is, a function index as a method value in scratch memory.
RValue* QoGetMethod(RValue* args, int n, QoObjectBase* self, QoObjectBase* other);

// Turns a function index (a built-in index or a script id) into an unbound method value; false when the
// index names no function. The interpreter's method objects fill it when the runner starts
// (Runner_RegisterInterfaces); until then no index is callable.
using FunctionIndexMethodMaker = bool (*)(RValue* out, int32_t functionIndex);
void Method_SetFunctionIndexMaker(FunctionIndexMethodMaker maker);
FunctionIndexMethodMaker Method_GetFunctionIndexMaker();

// Reports "%s() must be called in an instance context" when self is not an instance.
void Builtin_RequireInstanceSelf(QoObjectBase* self);

// Truncations with the x86 result for NaN and values outside the range (the lowest integer).
int32_t Real_TruncateToInt32(double value);
int64_t Real_TruncateToInt64(double value);
