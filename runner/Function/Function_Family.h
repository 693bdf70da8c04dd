// Registration of a built-in family kept as a table (Value/Value_Family.h).
#pragma once

#include "Value/Value_Family.h"

#include <span>

// Registers every row in order.
void Family_Register(std::span<const FamilyRow> rows);
