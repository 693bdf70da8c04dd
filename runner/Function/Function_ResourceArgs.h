// Argument readers of the resource built-ins under their short names (the readers of Value/Value_Builtin.h), and
// their array result.
#pragma once

#include "Value/Value_Builtin.h"
#include "Value/Value_NumberArray.h"

namespace resource_args
{

inline constexpr auto& Int = ArgInt;
inline constexpr auto& Float = ArgFloat;
inline constexpr auto& Bool = ArgBool;
inline constexpr auto& Text = ArgText;
// A new array value in the result holding the numbers in order.
inline constexpr auto& SetNumberArray = Value_SetNumberArray;

} // namespace resource_args
