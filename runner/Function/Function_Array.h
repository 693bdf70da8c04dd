// Array built-ins: creating, reading, writing, resizing, copying, sorting and comparing script arrays.
#pragma once

#include "Value/Value_Builtin.h"

void F_ArrayCreate(PW_BUILTIN_ARGS);
void F_ArrayLength(PW_BUILTIN_ARGS);
void F_ArrayHeight2D(PW_BUILTIN_ARGS);
void F_ArrayLength2D(PW_BUILTIN_ARGS);
void F_ArrayGet(PW_BUILTIN_ARGS);
void F_ArraySet(PW_BUILTIN_ARGS);
void F_ArraySetPre(PW_BUILTIN_ARGS);
void F_ArraySetPost(PW_BUILTIN_ARGS);
void F_ArrayGet2D(PW_BUILTIN_ARGS);
void F_ArraySet2D(PW_BUILTIN_ARGS);
void F_ArraySet2DPre(PW_BUILTIN_ARGS);
void F_ArraySet2DPost(PW_BUILTIN_ARGS);
void F_ArrayCopy(PW_BUILTIN_ARGS);
void F_ArrayResize(PW_BUILTIN_ARGS);
void F_ArrayPush(PW_BUILTIN_ARGS);
void F_ArrayPop(PW_BUILTIN_ARGS);
void F_ArrayInsert(PW_BUILTIN_ARGS);
void F_ArrayDelete(PW_BUILTIN_ARGS);
void F_ArraySort(PW_BUILTIN_ARGS);
void F_ArrayEquals(PW_BUILTIN_ARGS);
// "@@array_set_owner@@": compiled code names the current copy-on-write owner.
void F_ArraySetOwner(PW_BUILTIN_ARGS);
