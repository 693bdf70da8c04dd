// Registration of built-in families kept as tables.
#include "Function/Function_Family.h"

#include "VM/VM_FunctionTable.h"

void Family_Register(std::span<const FamilyRow> rows)
{
    for (const FamilyRow& row : rows)
        Builtin_Register(row.name, row.function, row.argumentCount);
}
