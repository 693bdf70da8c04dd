// String built-ins that take texts apart or put them together: trimming, splitting, concatenating, joining and
// calling a function for each character.
#pragma once

#include "Value/Value_Builtin.h"

#include <cstdint>

void F_StringTrim(PW_BUILTIN_ARGS);
void F_StringTrimStart(PW_BUILTIN_ARGS);
void F_StringTrimEnd(PW_BUILTIN_ARGS);
void F_StringSplit(PW_BUILTIN_ARGS);
void F_StringSplitExt(PW_BUILTIN_ARGS);
void F_StringConcat(PW_BUILTIN_ARGS);
void F_StringConcatExt(PW_BUILTIN_ARGS);
void F_StringJoin(PW_BUILTIN_ARGS);
void F_StringJoinExt(PW_BUILTIN_ARGS);
void F_StringForeach(PW_BUILTIN_ARGS);

// A range over n elements: offset from the start (negative: from the end, -1 the last), length forward (negative:
// backward from the start element). The first index visited, the step (+1 or -1) and the number of elements.
struct ElementRange
{
    int64_t first;
    int step;
    int64_t count;
};
ElementRange String_RangeOf(int64_t n, int64_t offset, int64_t length);
