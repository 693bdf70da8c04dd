// Type built-ins (kind tests and conversions) and InitMathFunctions, which registers the whole core family.
#pragma once

#include "Value/Value_Builtin.h"

// is_bool, is_real, is_string and the other plain kind tests are registered straight from the table.
void F_IsNumeric(PW_BUILTIN_ARGS);
void F_IsMatrix(PW_BUILTIN_ARGS);
void F_IsStruct(PW_BUILTIN_ARGS);
void F_IsMethod(PW_BUILTIN_ARGS);
void F_IsNan(PW_BUILTIN_ARGS);
void F_IsInfinity(PW_BUILTIN_ARGS);
void F_QoAsm(PW_BUILTIN_ARGS);
void F_Typeof(PW_BUILTIN_ARGS);
void F_Instanceof(PW_BUILTIN_ARGS);
void F_Real(PW_BUILTIN_ARGS);
void F_Bool(PW_BUILTIN_ARGS);
void F_Int64(PW_BUILTIN_ARGS);
void F_Ptr(PW_BUILTIN_ARGS);

// Registers the 151 built-ins of the core family (types, methods, arrays, random numbers, math, strings, vectors,
// weak references) in their fixed order, and lets function indices be called as methods.
void InitMathFunctions();
// Number of names InitMathFunctions registers.
inline constexpr int MATH_FUNCTION_COUNT = 151;
