// Shared between the files of the game built-in variables.
#pragma once

#include <string>

struct RValue;

// Hands the input, time and event built-ins to the built-in variable table.
void GameVars_ProvideInputAndTime();

// The text a caption or the last error text takes from a value: a string's own text, any other value's text form.
std::string GameVars_ValueText(const RValue& value);
