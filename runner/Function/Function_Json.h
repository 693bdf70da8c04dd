// JSON built-ins: json_encode, json_decode, json_stringify and json_parse.
#pragma once

#include "Value/Value_Builtin.h"

void F_JsonEncode(PW_BUILTIN_ARGS);
void F_JsonDecode(PW_BUILTIN_ARGS);
void F_JsonStringify(PW_BUILTIN_ARGS);
void F_JsonParse(PW_BUILTIN_ARGS);

// Registers the four, in this order, with one argument each (a step of the file family's registrar).
void Json_RegisterBuiltins();
