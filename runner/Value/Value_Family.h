// A built-in family as a table of rows, registered in their order (the order is part of each built-in's id). The
// areas that keep such tables declare them with this; Function/Function_Family.h registers them.
#pragma once

#include "Value/Value_Builtin.h"

#include <cstdint>

struct FamilyRow
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount; // -1: any
};
