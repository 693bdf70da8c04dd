// A built-in family as a table: rows registered in their order (the order is part of each built-in's id).
#pragma once

#include "Value/Value_Builtin.h"

#include <cstdint>
#include <span>

struct FamilyRow
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount; // -1: any
};

// Registers every row in order.
void Family_Register(std::span<const FamilyRow> rows);
