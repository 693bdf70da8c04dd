// Text forms of the data structures: one value in the binary stream that the hexadecimal texts carry.
#pragma once

#include "Value/RValue.h"

class CStream;

// How a reader takes values: the current form, the two older forms (arrays as rows), or the legacy form in which
// every value is a kind, a real and a text. None: the version is not one the reader knows.
enum class DsReadMode
{
    None,
    Legacy,
    V1,
    V2,
    Current,
};

// Deepest nesting of arrays written or read; deeper arrays are written empty, and a reader that meets one stops.
inline constexpr int DS_MAX_VALUE_DEPTH = 64;

// Appends one value: its kind (marks dropped), then its payload. Kinds without a form print
// "Attempting to WriteValue for unsupported type %d\n" and write nothing more.
void DS_WriteValue(CStream& stream, const RValue& value, int depth);
// Reads one value into `out` (released first). Counts are taken only up to what the stream still holds, and a
// pointer is never restored (it reads as undefined). Unknown kinds print
// "Attempting to ReadValue for unsupported type %d\n" and read as undefined.
void DS_ReadValue(CStream& stream, DsReadMode mode, RValue* out, int depth);
