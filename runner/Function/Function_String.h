// String built-ins: conversion, formatting, characters and bytes, searching, editing and case.
#pragma once

#include "Value/Value_Builtin.h"

#include <string>

void F_String(PW_BUILTIN_ARGS);
void F_StringFormat(PW_BUILTIN_ARGS);
void F_StringExt(PW_BUILTIN_ARGS);
void F_Chr(PW_BUILTIN_ARGS);
void F_AnsiChar(PW_BUILTIN_ARGS);
void F_Ord(PW_BUILTIN_ARGS);
void F_StringLength(PW_BUILTIN_ARGS);
void F_StringByteLength(PW_BUILTIN_ARGS);
void F_StringByteAt(PW_BUILTIN_ARGS);
void F_StringSetByteAt(PW_BUILTIN_ARGS);
void F_StringCharAt(PW_BUILTIN_ARGS);
void F_StringOrdAt(PW_BUILTIN_ARGS);
void F_StringCopy(PW_BUILTIN_ARGS);
void F_StringDelete(PW_BUILTIN_ARGS);
void F_StringInsert(PW_BUILTIN_ARGS);
void F_StringRepeat(PW_BUILTIN_ARGS);
void F_StringPos(PW_BUILTIN_ARGS);
void F_StringPosExt(PW_BUILTIN_ARGS);
void F_StringLastPos(PW_BUILTIN_ARGS);
void F_StringLastPosExt(PW_BUILTIN_ARGS);
void F_StringCount(PW_BUILTIN_ARGS);
void F_StringStartsWith(PW_BUILTIN_ARGS);
void F_StringEndsWith(PW_BUILTIN_ARGS);
void F_StringReplace(PW_BUILTIN_ARGS);
void F_StringReplaceAll(PW_BUILTIN_ARGS);
void F_StringLower(PW_BUILTIN_ARGS);
void F_StringUpper(PW_BUILTIN_ARGS);
void F_StringLetters(PW_BUILTIN_ARGS);
void F_StringDigits(PW_BUILTIN_ARGS);
void F_StringLettersDigits(PW_BUILTIN_ARGS);
void F_StringHashToNewline(PW_BUILTIN_ARGS);

// The format with {0}, {1}, ... replaced by the texts of the values. Replaced text is never scanned again, and a
// placeholder without a value stays as it is. No values: the format itself.
std::string String_FormatPlaceholders(const char* format, const RValue* values, int count);

// Widest field and most decimals string_format prints; larger requests are cut to these.
inline constexpr int STRING_FORMAT_MAX_FIELD = 1 << 20;
