// A built-in's array result made of numbers.
#pragma once

#include <cstdint>

struct RValue;

// A new array value in the result holding the numbers in order.
void Value_SetNumberArray(RValue& result, const int32_t* values, int32_t count);
