// The internal built-ins of structs, methods and constructors that compiled and interpreted code calls.
#pragma once

// Registers the internal built-ins ("@@NewPWLObject@@" ... "@@CopyStatic@@") in their fixed order.
void Struct_RegisterBuiltins();
