// Method and weak-reference built-ins: making and inspecting method values, weak references to structs.
#pragma once

#include "Value/Value_Builtin.h"
#include "VM/VM_MethodObjects.h"

void F_Method(PW_BUILTIN_ARGS);
void F_MethodGetIndex(PW_BUILTIN_ARGS);
void F_MethodGetSelf(PW_BUILTIN_ARGS);
void F_WeakRefCreate(PW_BUILTIN_ARGS);
void F_WeakRefAlive(PW_BUILTIN_ARGS);
void F_WeakRefAnyAlive(PW_BUILTIN_ARGS);
