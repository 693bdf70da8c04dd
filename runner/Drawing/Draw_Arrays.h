// Array results of built-ins that answer several numbers (matrices, texture coordinates, positions, bounds).
#pragma once

#include <cstdint>
#include <utility>

struct RValue;
class RefDynamicArrayOfRValue;

// The result becomes a new array of the n numbers.
void Array_CreateReals(RValue& result, int32_t n, const double* values);
// The result becomes a new array: element i a copy of the text when one is given, else the number.
void Array_CreateMixed(RValue& result, int32_t n, const std::pair<double, const char*>* values);
// When the value holds an array: one more element, a counted copy of `value` (write barrier and owner as any store).
void Array_PushValue(RValue& arrayValue, const RValue& value);
void Array_Append(RefDynamicArrayOfRValue* array, const RValue& value);
// The element count, -1 when the value holds no array.
int32_t Array_LengthOf(const RValue& value);
