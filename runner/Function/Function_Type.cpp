// Type built-ins (kind tests and conversions) and InitMathFunctions, which registers the whole core family.
#include "Function/Function_Type.h"

#include "Value/Value_Builtin.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "Collector/Object_Method.h"
#include "Function/Function_Array.h"
#include "Function/Function_Math.h"
#include "Function/Function_Method.h"
#include "Function/Function_String.h"
#include "Function/Function_StringSplit.h"

#include <cmath>
#include <cstring>

namespace
{

// Gives a reference, so looking at an argument's kind costs no copy of the value.
const RValue& First(RValue* args, int argc)
{
    return *Builtin_ArgArray(args, argc, 0);
}

// Kind tests compare the whole 32-bit kind word; one built-in per kind.
template <ValueKind kind> void F_IsKind(PW_BUILTIN_ARGS)
{
    // The answer is the real 1 or 0, not a bool value. The other is_ tests do the same, except
    // F_IsNan, which stores a bool.
    SetReal(result, First(args, argc).kind == KindWord(kind) ? 1 : 0);
}

// The number of a value read while reports are suppressed; the suppression and error flags come back as they were.
double QuietReal(const RValue& value)
{
    // Declared first so that it outlives the copy, the conversion and the release. Asking whether
    // a value is NaN or infinite thus raises no report when the value has no number.
    ErrorSuppressScope quiet;
    // QoGetReal needs a mutable value, while the argument is const here. The number is taken
    // before the copy is freed.
    RValue copy;
    RValue::CopyConstruct(&copy, value);
    double d = QoGetReal(&copy, 0);
    copy.Free();
    return d;
}

} // namespace

void F_IsNumeric(PW_BUILTIN_ARGS)
{
    SetReal(result, First(args, argc).IsNumeric() ? 1 : 0);
}

void F_IsMatrix(PW_BUILTIN_ARGS)
{
    const RValue& v = First(args, argc);
    bool matrix = v.Is(ValueKind::Vec44);
    // Besides the matrix kind, a flat array of exactly 16 numbers counts. Four rows of four do
    // not, since the outer length is 4.
    if (v.Is(ValueKind::Array) && v.pArray && v.pArray->m_length == 16)
    {
        matrix = true;
        for (int32_t i = 0; i < 16 && matrix; ++i)
        {
            ValueKind k = v.pArray->m_Array[i].Kind();
            // Only these three number kinds are accepted, so 15 reals and one bool are no matrix.
            // The loop condition ends the scan at the first element that fails.
            matrix = k == ValueKind::Real || k == ValueKind::Int32 || k == ValueKind::Int64;
        }
    }
    SetReal(result, matrix ? 1 : 0);
}

void F_IsStruct(PW_BUILTIN_ARGS)
{
    const RValue& v = First(args, argc);
    // Every object kind except an instance counts, so methods and weak references also answer 1.
    // The null test has to precede the call to Kind().
    SetReal(result, v.Is(ValueKind::Object) && v.pObj && v.pObj->Kind() != ObjectKind::Instance ? 1 : 0);
}

void F_IsMethod(PW_BUILTIN_ARGS)
{
    const RValue& v = First(args, argc);
    // The kind is tested first, so JS_IsCallable is asked only about objects.
    SetReal(result, v.Is(ValueKind::Object) && JS_IsCallable(v) ? 1 : 0);
}

void F_IsNan(PW_BUILTIN_ARGS)
{
    const RValue& v = First(args, argc);
    bool nan;
    // The test asks whether the value lacks a number, which is wider than the floating-point NaN.
    // Strings are judged by parsing, three kinds count as NaN without any conversion, and the rest
    // are converted and tested.
    switch (v.Kind())
    {
    case ValueKind::String:
    {
        const char* text = v.GetString();
        double ignored;
        // Only the success of the parse matters; the parsed number is not examined. A null text
        // counts as not a number.
        nan = !text || !String_ParseReal(text, &ignored);
        break;
    }
    case ValueKind::Array:
    case ValueKind::Undefined:
    case ValueKind::Object:
        nan = true;
        break;
    default:
        nan = std::isnan(QuietReal(v));
        break;
    }
    // The argument is fully read before the result is released, so the order also holds when both
    // are the same slot.
    result.Free();
    result.SetBool(nan);
}

void F_IsInfinity(PW_BUILTIN_ARGS)
{
    // True for positive and negative infinity alike. Unlike F_IsNan, every kind goes through the
    // quiet conversion here, strings included.
    SetReal(result, std::isinf(QuietReal(First(args, argc))) ? 1 : 0);
}

// Does nothing with its arguments and leaves the result as it was passed in.
void F_QoAsm(PW_BUILTIN_ARGS) {}

void F_Typeof(PW_BUILTIN_ARGS)
{
    const RValue& v = First(args, argc);
    // An unset argument is reported instead of named, and the result is left unwritten.
    if (v.Is(ValueKind::Unset))
    {
        Error_Report("typeof : argument is unset");
        return;
    }
    result.SetString(v.KindName());
}

void F_Instanceof(PW_BUILTIN_ARGS)
{
    if (argc != 1)
    {
        Error_Report("too many arguments to instanceof");
        return;
    }
    const RValue& v = args[0];
    // A value that is no object, or a null one, is not an error: the result just stays as the
    // caller set it. Object kinds that the switch does not list end the same way.
    if (!v.Is(ValueKind::Object) || !v.pObj) return;
    QoObjectBase* object = v.pObj;
    // Every kind but a struct has one fixed name. Only structs leave the switch to be named after
    // their class.
    switch (object->Kind())
    {
    case ObjectKind::Instance:
        result.SetString("instance");
        return;
    case ObjectKind::Accessor:
        result.SetString("accessor");
        return;
    case ObjectKind::Method:
        result.SetString("function");
        return;
    case ObjectKind::WeakRef:
        result.SetString("weakref");
        return;
    case ObjectKind::Struct:
        break;
    default:
        return;
    }
    const char* name = object->m_className;
    if (!name)
    {
        // Without a class name the global object is recognised by its address; any other struct is
        // reported as unknown.
        result.SetString(object == g_pGlobalObject ? "global" : "<unknown>");
        return;
    }
    // Skips the 11 characters of the prefix, so "pwl_Script_Enemy" is reported as "Enemy". This
    // must come before the next test: "pwl_Script____struct___7" shows its struct marker only once
    // the prefix is gone, and then gives "struct".
    if (std::strncmp(name, "pwl_Script_", 11) == 0) name += 11;
    result.SetString(std::strncmp(name, "___struct___", 12) == 0 ? "struct" : name);
}

void F_Real(PW_BUILTIN_ARGS)
{
    const RValue& v = First(args, argc);
    // A real is handed on as it is, and only other kinds go through ToReal.
    SetReal(result, v.Is(ValueKind::Real) ? v.val : v.ToReal());
}

void F_Bool(PW_BUILTIN_ARGS)
{
    // The conversion comes before the release of the result, because freeing first could destroy
    // the argument if both share a slot. F_Int64 and F_Ptr keep the same order.
    bool b = First(args, argc).ToBool();
    result.Free();
    result.SetBool(b);
    // Clears the flags explicitly, so none from the previous value of the result stay on the new
    // one.
    result.flags = 0;
}

void F_Int64(PW_BUILTIN_ARGS)
{
    int64_t i = First(args, argc).ToInt64();
    result.Free();
    result.SetInt64(i);
    result.flags = 0;
}

void F_Ptr(PW_BUILTIN_ARGS)
{
    // Only the address is taken over; the argument itself is not changed.
    void* p = First(args, argc).ToPointer();
    result.Free();
    result.SetPtr(p);
    result.flags = 0;
}

// ---- Registration ----

namespace
{

// One row of the registration table. Two rows may share a function under different names, as
// randomize and randomise do, and each still gets its own registration.
struct MathFunction
{
    // The name scripts use, which need not match the C++ function: "is_real" and "is_string" are
    // both instances of the F_IsKind template.
    const char* name;
    BuiltinFunctionPtr function;
    // Number of arguments passed on at registration. Rows with -1 belong to built-ins that take a
    // varying number and look at argc themselves, such as string_join and string_concat.
    int32_t argumentCount;
};

// The order fixes every built-in's table index for the run.
const MathFunction kMathFunctions[] = {
    {"is_bool", F_IsKind<ValueKind::Bool>, 1},
    {"is_real", F_IsKind<ValueKind::Real>, 1},
    {"is_numeric", F_IsNumeric, 1},
    {"is_string", F_IsKind<ValueKind::String>, 1},
    {"is_array", F_IsKind<ValueKind::Array>, 1},
    {"is_undefined", F_IsKind<ValueKind::Undefined>, 1},
    {"is_int32", F_IsKind<ValueKind::Int32>, 1},
    {"is_int64", F_IsKind<ValueKind::Int64>, 1},
    {"is_ptr", F_IsKind<ValueKind::Ptr>, 1},
    {"is_vec3", F_IsKind<ValueKind::Vec3>, 1},
    {"is_vec4", F_IsKind<ValueKind::Vec4>, 1},
    {"is_matrix", F_IsMatrix, 1},
    {"is_struct", F_IsStruct, 1},
    {"qoAsm", F_QoAsm, 1},
    {"method", F_Method, 2},
    {"method_get_index", F_MethodGetIndex, 1},
    {"method_get_self", F_MethodGetSelf, 1},
    {"is_method", F_IsMethod, 1},
    {"is_nan", F_IsNan, 1},
    {"is_infinity", F_IsInfinity, 1},
    {"typeof", F_Typeof, 1},
    {"instanceof", F_Instanceof, 1},
    {"array_length", F_ArrayLength, 1},
    {"array_length_1d", F_ArrayLength, 1},
    {"array_length_2d", F_ArrayLength2D, 2},
    {"array_height_2d", F_ArrayHeight2D, 1},
    {"array_get", F_ArrayGet, 2},
    {"array_set", F_ArraySet, 3},
    {"array_set_pre", F_ArraySetPre, 3},
    {"array_set_post", F_ArraySetPost, 3},
    {"array_get_2D", F_ArrayGet2D, 2},
    {"array_set_2D", F_ArraySet2D, 3},
    {"array_set_2D_pre", F_ArraySet2DPre, 3},
    {"array_set_2D_post", F_ArraySet2DPost, 3},
    {"array_equals", F_ArrayEquals, 2},
    {"array_create", F_ArrayCreate, -1},
    {"array_copy", F_ArrayCopy, 5},
    {"array_resize", F_ArrayResize, 2},
    {"array_push", F_ArrayPush, -1},
    {"array_pop", F_ArrayPop, 1},
    {"array_insert", F_ArrayInsert, -1},
    {"array_delete", F_ArrayDelete, 3},
    {"array_sort", F_ArraySort, 2},
    {"@@array_set_owner@@", F_ArraySetOwner, 1},
    {"random", F_Random, 1},
    {"random_range", F_RandomRange, 2},
    {"irandom", F_IRandom, 1},
    {"irandom_range", F_IRandomRange, 2},
    {"random_set_seed", F_RandomSetSeed, 1},
    {"random_get_seed", F_RandomGetSeed, 0},
    {"randomize", F_Randomize, 0},
    {"randomise", F_Randomize, 0},
    {"abs", F_Abs, 1},
    {"round", F_Round, 1},
    {"floor", F_Floor, 1},
    {"ceil", F_Ceil, 1},
    {"sign", F_Sign, 1},
    {"frac", F_Frac, 1},
    {"sqrt", F_Sqrt, 1},
    {"sqr", F_Sqr, 1},
    {"exp", F_Exp, 1},
    {"ln", F_Ln, 1},
    {"log2", F_Log2, 1},
    {"log10", F_Log10, 1},
    {"sin", F_Sin, 1},
    {"cos", F_Cos, 1},
    {"tan", F_Tan, 1},
    {"arcsin", F_Arcsin, 1},
    {"arccos", F_Arccos, 1},
    {"arctan", F_Arctan, 1},
    {"arctan2", F_Arctan2, 2},
    {"dsin", F_Dsin, 1},
    {"dcos", F_Dcos, 1},
    {"dtan", F_Dtan, 1},
    {"darcsin", F_Darcsin, 1},
    {"darccos", F_Darccos, 1},
    {"darctan", F_Darctan, 1},
    {"darctan2", F_Darctan2, 2},
    {"degtorad", F_DegToRad, 1},
    {"radtodeg", F_RadToDeg, 1},
    {"power", F_Power, 2},
    {"logn", F_Logn, 2},
    {"min", F_Min, -1},
    {"max", F_Max, -1},
    {"mean", F_Mean, -1},
    {"median", F_Median, -1},
    {"choose", F_Choose, -1},
    {"clamp", F_Clamp, 3},
    {"lerp", F_Lerp, 3},
    {"real", F_Real, 1},
    {"bool", F_Bool, 1},
    {"string", F_String, -1},
    {"int64", F_Int64, 1},
    {"ptr", F_Ptr, 1},
    {"string_format", F_StringFormat, 3},
    {"chr", F_Chr, 1},
    {"ansi_char", F_AnsiChar, 1},
    {"ord", F_Ord, 1},
    {"string_length", F_StringLength, 1},
    {"string_pos", F_StringPos, 2},
    {"string_pos_ext", F_StringPosExt, 3},
    {"string_last_pos", F_StringLastPos, 2},
    {"string_last_pos_ext", F_StringLastPosExt, 3},
    {"string_copy", F_StringCopy, 3},
    {"string_char_at", F_StringCharAt, 2},
    {"string_ord_at", F_StringOrdAt, 2},
    {"string_byte_length", F_StringByteLength, 1},
    {"string_byte_at", F_StringByteAt, 2},
    {"string_set_byte_at", F_StringSetByteAt, 3},
    {"string_delete", F_StringDelete, 3},
    {"string_insert", F_StringInsert, 3},
    {"string_lower", F_StringLower, 1},
    {"string_upper", F_StringUpper, 1},
    {"string_repeat", F_StringRepeat, 2},
    {"string_letters", F_StringLetters, 1},
    {"string_digits", F_StringDigits, 1},
    {"string_lettersdigits", F_StringLettersDigits, 1},
    {"string_replace", F_StringReplace, 3},
    {"string_replace_all", F_StringReplaceAll, 3},
    {"string_count", F_StringCount, 2},
    {"string_hash_to_newline", F_StringHashToNewline, 1},
    {"string_ext", F_StringExt, 2},
    {"string_trim_start", F_StringTrimStart, 1},
    {"string_trim_end", F_StringTrimEnd, 1},
    {"string_trim", F_StringTrim, 1},
    {"string_starts_with", F_StringStartsWith, 2},
    {"string_ends_with", F_StringEndsWith, 2},
    {"string_split", F_StringSplit, -1},
    {"string_split_ext", F_StringSplitExt, -1},
    {"string_join", F_StringJoin, -1},
    {"string_join_ext", F_StringJoinExt, -1},
    {"string_concat", F_StringConcat, -1},
    {"string_concat_ext", F_StringConcatExt, -1},
    {"string_foreach", F_StringForeach, -1},
    {"point_distance", F_PointDistance, 4},
    {"point_direction", F_PointDirection, 4},
    {"lengthdir_x", F_LengthdirX, 2},
    {"lengthdir_y", F_LengthdirY, 2},
    {"point_distance_3d", F_PointDistance3D, 6},
    {"dot_product", F_DotProduct, 4},
    {"dot_product_normalised", F_DotProductNormalised, 4},
    {"dot_product_normalized", F_DotProductNormalised, 4},
    {"dot_product_3d", F_DotProduct3D, 6},
    {"dot_product_3d_normalised", F_DotProduct3DNormalised, 6},
    {"dot_product_3d_normalized", F_DotProduct3DNormalised, 6},
    {"math_set_epsilon", F_MathSetEpsilon, 1},
    {"math_get_epsilon", F_MathGetEpsilon, 0},
    {"angle_difference", F_AngleDifference, 2},
    {"weak_ref_create", F_WeakRefCreate, 1},
    {"weak_ref_alive", F_WeakRefAlive, 1},
    {"weak_ref_any_alive", F_WeakRefAnyAlive, -1},
};
// Dividing the table size by the size of one row gives the number of rows. Adding or removing a
// row therefore fails to compile until MATH_FUNCTION_COUNT is changed with it; the number in the
// message is plain text and has to be edited by hand.
static_assert(sizeof kMathFunctions / sizeof kMathFunctions[0] == MATH_FUNCTION_COUNT,
              "the core family registers 151 names");

} // namespace

// Registers the rows strictly from top to bottom. A row inserted in the middle moves every later
// one, so code that keeps indexes across builds would then reach a different built-in.
void InitMathFunctions()
{
    // Each row is passed by reference, and all of them get the same last argument, so rows differ
    // only in name, function and argument count.
    for (const MathFunction& f : kMathFunctions)
        Builtin_Register(f.name, f.function, f.argumentCount, 1);
}
