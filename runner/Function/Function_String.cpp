// String built-ins: conversion, formatting, characters and bytes, searching, editing and case.
#include "Function/Function_String.h"

#include "Value/Value_Builtin.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/RefString.h"
#include "Value/UTF8.h"
#include "VM/VM_Exec.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Releases what the result held before overwriting it, so a previous string or array reference is
// not lost.
void SetBool(RValue& result, bool value)
{
    result.Free();
    result.SetBool(value);
}

// Passes the stored size on, so zero bytes inside the text count towards the length. The overload
// below measures with strlen and stops at the first zero byte.
void SetText(RValue& result, const std::string& text)
{
    Builtin_SetStringBytes(result, text.data(), text.size());
}
void SetText(RValue& result, const char* text)
{
    Builtin_SetStringBytes(result, text, std::strlen(text));
}

std::string TextOfValue(const RValue& value)
{
    TextBuilder text(256);
    String_AppendValue(&text, value);
    // The text is copied out with its length, because the builder's buffer does not outlive this
    // function.
    return std::string(text.Text(), text.Length());
}

// {0}, {1}, ... made once with "{%d}" into six bytes (so from {1000 on the closing brace is cut) and kept.
const std::array<char, 6>& Placeholder(int index)
{
    // Growing the vector can move its entries, so a returned reference holds only until a call
    // with a higher index. String_FormatPlaceholders fetches the text anew for each comparison and
    // does not keep it.
    static std::vector<std::array<char, 6>> texts;
    while (static_cast<int>(texts.size()) <= index)
    {
        std::array<char, 6> text{};
        std::snprintf(text.data(), text.size(), "{%d}", static_cast<int>(texts.size()));
        texts.push_back(text);
    }
    return texts[static_cast<size_t>(index)];
}

// Byte offset of the first occurrence of sub at a character position of text at or after `from`, or -1.
int64_t FindForward(const char* text, size_t textLength, const char* from, const char* sub, size_t subLength)
{
    const char* end = text + textLength;
    // The search ends when fewer bytes are left than sub needs, which keeps memcmp inside the
    // text. Stepping by characters means that no match can begin in the middle of a multi-byte
    // character.
    for (const char* p = from; static_cast<size_t>(end - p) >= subLength; p = UTF8_Next(p))
    {
        if (std::memcmp(p, sub, subLength) == 0) return p - text;
        if (!*p) break;
    }
    return -1;
}

// 1-based character position of a byte offset.
int32_t PositionOf(const char* text, int64_t offset)
{
    // Counts the characters before the offset: in "éa" the letter a is at byte offset 2, one
    // character precedes it, and the position is 2.
    return UTF8_LengthBytes(text, static_cast<size_t>(offset)) + 1;
}

// Last occurrence starting at or before the character at `last` (walking back character by character); 0 or the
// 1-based position.
int32_t FindBackward(const char* text, const char* last, int32_t lastPosition, const char* sub)
{
    size_t subLength = std::strlen(sub);
    size_t textLength = std::strlen(text);
    const char* end = text + textLength;
    const char* p = last;
    int32_t position = lastPosition;
    for (;;)
    {
        // The remaining length is checked before the bytes. Searching "abcab" for "ab" from
        // position 5 finds just one byte left, steps back and matches at 4. An empty sub matches
        // at once and returns the starting position.
        if (static_cast<size_t>(end - p) >= subLength && std::memcmp(p, sub, subLength) == 0) return position;
        // Tested before stepping back, so the pointer never leaves the front of the text.
        if (p == text) return 0;
        p = UTF8_Prev(text, p);
        --position;
    }
}

std::string Replace(const char* text, const char* sub, const char* replacement, bool all)
{
    size_t subLength = std::strlen(sub);
    size_t textLength = std::strlen(text);
    // An empty sub would match everywhere without moving p, and replacing all would never end; the
    // text is returned unchanged instead.
    if (subLength == 0) return std::string(text, textLength);
    std::string out;
    out.reserve(std::max<size_t>(256, textLength));
    // Marks the start of the text not yet copied. Unmatched stretches are appended in one piece
    // when the next match or the end is reached.
    const char* cut = text;
    const char* p = text;
    const char* end = text + textLength;
    while (static_cast<size_t>(end - p) >= subLength)
    {
        if (std::memcmp(p, sub, subLength) == 0)
        {
            out.append(cut, p);
            out.append(replacement);
            // The search goes on after the match in the source, so a replacement is never searched
            // itself and matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba".
            p += subLength;
            cut = p;
            if (!all) break;
            continue;
        }
        // On to the next character whose first byte could start a match.
        p = UTF8_Next(p);
        while (p < end && *p != sub[0])
            p = UTF8_Next(p);
    }
    // Adds the tail after the last match, which is the whole text when nothing matched.
    out.append(cut, end);
    return out;
}

// Tests the first byte of each character and keeps or drops the character whole. Multi-byte
// characters begin with a byte of 0x80 or more, so the ASCII tests below drop them: the letters of
// "a1é" are "a".
template <typename Keep> void Filter(RValue& result, const char* text, Keep keep)
{
    std::string out;
    out.reserve(std::strlen(text));
    for (const char* p = text; *p;)
    {
        const char* next = UTF8_Next(p);
        if (keep(static_cast<unsigned char>(*p))) out.append(p, next);
        p = next;
    }
    SetText(result, out);
}

// Decodes, maps and encodes one character at a time, since a mapped character may need a different
// number of bytes than the original. UTF8_GetChar moves p on, which is what advances the loop.
template <typename Map> void MapCase(RValue& result, const char* text, Map map)
{
    std::string out;
    out.reserve(std::strlen(text));
    for (const char* p = text; *p;)
    {
        uint32_t c = map(UTF8_GetChar(&p));
        char bytes[4];
        char* cursor = bytes;
        UTF8_PutChar(&cursor, c);
        out.append(bytes, cursor);
    }
    SetText(result, out);
}

// Plain ASCII ranges, so the answer does not depend on the C locale as isalpha would.
bool IsLetter(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}
bool IsDigit(unsigned char b)
{
    return b >= '0' && b <= '9';
}

} // namespace

// Replaces each {n} that has a value and leaves the others as text: "{0}-{2}" with the two values
// a and b gives "a-{2}". Inserted text is not scanned again, so a value that contains "{1}" stays
// as it is.
std::string String_FormatPlaceholders(const char* format, const RValue* values, int count)
{
    if (!format) return std::string();
    // Returns before values is touched, so F_StringExt may pass a null pointer together with a
    // count of 0.
    if (count <= 0) return std::string(format);
    std::string out;
    const char* cut = format;
    const char* p = format;
    while (*p)
    {
        bool matched = false;
        // The closing brace is part of the comparison, so {1} does not match the beginning of
        // {10}, and the order of the tries does not matter there.
        for (int i = 0; i < count; ++i)
        {
            const char* placeholder = Placeholder(i).data();
            size_t length = std::strlen(placeholder);
            if (std::strncmp(p, placeholder, length) != 0) continue;
            out.append(cut, p);
            out += TextOfValue(values[i]);
            p += length;
            cut = p;
            matched = true;
            break;
        }
        // A brace that matched nothing is stepped over so that the loop moves on; cut stays behind
        // it, so it is still copied. After a match p is left alone, which lets "{0}{1}" match
        // twice in a row.
        if (!matched) p = UTF8_Next(p);
        while (*p && *p != '{')
            p = UTF8_Next(p);
    }
    out.append(cut, p);
    return out;
}

// ---- Conversion and formatting ----

void F_String(PW_BUILTIN_ARGS)
{
    if (argc <= 0)
    {
        SetText(result, "");
        return;
    }
    // Placeholders apply only when the first argument is a string. For any other first argument
    // the further ones are ignored and its own text is the result.
    if (argc >= 2 && args[0].Is(ValueKind::String))
    {
        SetText(result, String_FormatPlaceholders(args[0].GetString(), args + 1, argc - 1));
        return;
    }
    SetText(result, TextOfValue(args[0]));
}

void F_StringFormat(PW_BUILTIN_ARGS)
{
    RValue* value = Builtin_ArgArray(args, argc, 0);
    // A string argument is returned as it is, without padding, whatever the width and decimals
    // are.
    if (value->Is(ValueKind::String))
    {
        SetText(result, value->GetString() ? value->GetString() : "");
        return;
    }
    // Held in 64 bits so that adding the two and the decimal point cannot overflow. A total of 5
    // with 2 decimals makes a field of 8, so 3.14159 becomes "3.14" after four spaces.
    int64_t total = std::max(ArgInt(args, argc, 1), 0);
    int64_t decimals = std::max(ArgInt(args, argc, 2), 0);
    double x = QoGetReal(value, 0);
    // Width and precision are the script's: both are bounded, and the output is sized to what printf needs.
    int width = static_cast<int>(std::min<int64_t>(total + decimals + (decimals > 0 ? 1 : 0), STRING_FORMAT_MAX_FIELD));
    int precision = static_cast<int>(std::min<int64_t>(decimals, STRING_FORMAT_MAX_FIELD));
    // This first pass only measures. The width is a minimum, so a large number can need more room
    // than it and the buffer cannot be sized from the width alone.
    int needed = std::snprintf(nullptr, 0, "%*.*f", width, precision, x);
    if (needed < 0)
    {
        SetText(result, "");
        return;
    }
    // One byte more for the terminator that snprintf writes; it is not counted in the result's
    // length.
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%*.*f", width, precision, x);
    Builtin_SetStringBytes(result, buffer.data(), static_cast<size_t>(needed));
}

void F_StringExt(PW_BUILTIN_ARGS)
{
    RValue* format = Builtin_ArgArray(args, argc, 0);
    RValue* values = Builtin_ArgArray(args, argc, 1);
    if (!format->Is(ValueKind::String))
    {
        Error_Report("string_ext :: argument 0 is not a string");
        return;
    }
    if (!values[1].Is(ValueKind::Array))
    {
        Error_Report("string_ext :: argument 1 is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = values[1].pArray;
    // An array value without storage counts as empty, and the format then comes back unchanged.
    int count = array ? array->m_length : 0;
    const char* text = format->GetString();
    SetText(result, String_FormatPlaceholders(text ? text : "", array ? array->m_Array : nullptr, count));
}

// ---- Characters and bytes ----

void F_Chr(PW_BUILTIN_ARGS)
{
    int32_t code = ArgInt(args, argc, 0);
    char bytes[4];
    // Negative codes come this way too and are masked to seven bits, so -1 gives 127. Code 0 gives
    // an empty string, not a zero byte.
    if (code <= 0x7F)
    {
        bytes[0] = static_cast<char>(code & 0x7F);
        Builtin_SetStringBytes(result, bytes, bytes[0] ? 1 : 0);
        return;
    }
    char* cursor = bytes;
    UTF8_PutChar(&cursor, static_cast<uint32_t>(code));
    // The encoder moves the cursor, and the distance it moved is the byte count: code 233 makes
    // two bytes.
    Builtin_SetStringBytes(result, bytes, static_cast<size_t>(cursor - bytes));
}

// Produces one raw byte, not an encoded character: 200 gives the single byte 0xC8, where F_Chr
// would write two. Values wrap at 256, and a zero byte gives an empty string.
void F_AnsiChar(PW_BUILTIN_ARGS)
{
    char byte = static_cast<char>(ArgInt(args, argc, 0) & 0xFF);
    Builtin_SetStringBytes(result, &byte, byte ? 1 : 0);
}

void F_Ord(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    SetReal(result, *text ? UTF8_CharAt(text) : 0);
}

void F_StringLength(PW_BUILTIN_ARGS)
{
    SetReal(result, UTF8_Length(ArgText(args, argc, 0)));
}

// Counts bytes where F_StringLength counts characters: "é" has a length of 1 and a byte length of
// 2.
void F_StringByteLength(PW_BUILTIN_ARGS)
{
    SetReal(result, static_cast<double>(std::strlen(ArgText(args, argc, 0))));
}

void F_StringByteAt(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    int64_t position = std::max(ArgInt(args, argc, 1), 1);
    int64_t length = static_cast<int64_t>(std::strlen(text));
    // An empty text has no byte: 0, the terminator, rather than a read before the text.
    if (length == 0)
    {
        SetReal(result, 0);
        return;
    }
    // Positions past the end read the last byte: position 9 of "abc" gives 99, the code of c.
    position = std::min(position, length);
    SetReal(result, static_cast<unsigned char>(text[position - 1]));
}

void F_StringSetByteAt(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    int32_t position = ArgInt(args, argc, 1);
    int32_t byte = ArgInt(args, argc, 2);
    std::string copy(text);
    // The position is not clamped as in F_StringByteAt; one outside the text raises an error and
    // the text comes back unchanged.
    if (position < 1 || static_cast<size_t>(position) > copy.size())
    {
        Error_Report("string_set_byte_at : index beyond end of string");
        SetText(result, copy);
        return;
    }
    copy[static_cast<size_t>(position) - 1] = static_cast<char>(byte & 0xFF);
    // A zero byte ends the text there.
    SetText(result, copy.c_str());
}

void F_StringCharAt(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    int32_t position = std::max(ArgInt(args, argc, 1), 1);
    const char* p = UTF8_Skip(text, position - 1);
    // Past the end p stands on the terminator, and the factor (*p != 0) brings the length to 0, so
    // the result is empty.
    Builtin_SetStringBytes(result, p, static_cast<size_t>(UTF8_Next(p) - p) * (*p != 0));
}

void F_StringOrdAt(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    int64_t position = std::max(ArgInt(args, argc, 1), 1);
    int64_t length = UTF8_Length(text);
    // One past the end gives 0 and anything further -1: for "ab", position 3 gives 0 and position
    // 4 gives -1.
    if (position <= length)
        SetReal(result, UTF8_CharAt(UTF8_Skip(text, position - 1)));
    else
        SetReal(result, position == length + 1 ? 0 : -1);
}

void F_StringCopy(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    int64_t position = std::max(ArgInt(args, argc, 1), 1);
    int64_t count = std::max(ArgInt(args, argc, 2), 0);
    // The position just after the last character is allowed and copies nothing; anything further
    // ends here. For "hello", position 2 and count 3 give "ell".
    if (position > static_cast<int64_t>(UTF8_Length(text)) + 1)
    {
        SetText(result, "");
        return;
    }
    const char* start = UTF8_Skip(text, position - 1);
    const char* end = UTF8_Skip(start, count);
    Builtin_SetStringBytes(result, start, static_cast<size_t>(end - start));
}

void F_StringDelete(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    int32_t position = ArgInt(args, argc, 1);
    int32_t count = ArgInt(args, argc, 2);
    // Positions below 1 leave the text unchanged, where F_StringCopy would raise them to 1.
    if (position < 1 || count < 1 || position > UTF8_Length(text) + 1)
    {
        SetText(result, text);
        return;
    }
    const char* start = UTF8_Skip(text, position - 1);
    const char* end = UTF8_Skip(start, count);
    // Joins what lies before the cut with what lies after it: deleting 3 characters from position
    // 2 of "hello" gives "ho".
    std::string out(text, start);
    out.append(end);
    SetText(result, out);
}

void F_StringInsert(PW_BUILTIN_ARGS)
{
    const char* sub = ArgText(args, argc, 0);
    const char* text = ArgText(args, argc, 1);
    int32_t position = std::max(ArgInt(args, argc, 2), 1);
    // The new text goes in front of the character at the position: "X" at 2 in "abc" gives "aXbc".
    // A position beyond the end appends.
    const char* at = UTF8_Skip(text, position - 1);
    std::string out(text, at);
    out.append(sub);
    out.append(at);
    SetText(result, out);
}

void F_StringRepeat(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    int32_t count = ArgInt(args, argc, 1);
    size_t length = std::strlen(text);
    // Also keeps a negative count from reaching the cast to size_t below, where it would turn into
    // a huge number.
    if (count <= 0 || length == 0)
    {
        SetText(result, "");
        return;
    }
    // A string record holds at most 2^31 - 1 bytes.
    const size_t total = length * static_cast<size_t>(count);
    if (total > 0x7FFFFFFFu || !VM_RequestFits(int64_t(total)))
    {
        Error_Report("string_repeat :: result is too long");
        SetText(result, "");
        return;
    }
    // Each copy doubles what is made so far: a long result costs a few copies of memory, not one append per count.
    std::string out;
    out.reserve(total);
    out.append(text, length);
    // Whole copies are joined until the last step, which takes only what is missing: a 2-byte text
    // repeated 5 times grows 2, 4, 8, 10. Copying from offset 0 keeps the pattern aligned.
    while (out.size() < total)
        out.append(out, 0, std::min(out.size(), total - out.size()));
    SetText(result, out);
}

// ---- Searching ----

void F_StringPos(PW_BUILTIN_ARGS)
{
    const char* sub = ArgText(args, argc, 0);
    const char* text = ArgText(args, argc, 1);
    size_t subLength = std::strlen(sub);
    size_t textLength = std::strlen(text);
    // An empty sub is found at position 1, even in an empty text.
    if (subLength == 0)
    {
        SetReal(result, 1);
        return;
    }
    int64_t at = FindForward(text, textLength, text, sub, subLength);
    SetReal(result, at < 0 ? 0 : PositionOf(text, at));
}

void F_StringPosExt(PW_BUILTIN_ARGS)
{
    const char* sub = ArgText(args, argc, 0);
    const char* text = ArgText(args, argc, 1);
    int32_t start = ArgInt(args, argc, 2);
    if (start < 0)
    {
        SetReal(result, 0);
        return;
    }
    // A start of 0 is treated as 1, while a negative one has already returned 0.
    int32_t first = std::max(start, 1);
    const char* from = UTF8_Skip(text, first - 1);
    size_t subLength = std::strlen(sub);
    if (subLength == 0)
    {
        // An empty sub is found at the start position itself, held to one past the last character:
        // start 9 in "abc" gives 4.
        SetReal(result, PositionOf(text, from - text));
        return;
    }
    int64_t at = FindForward(text, std::strlen(text), from, sub, subLength);
    // The position is counted from the beginning of the text, not from the start given.
    SetReal(result, at < 0 ? 0 : PositionOf(text, at));
}

void F_StringLastPos(PW_BUILTIN_ARGS)
{
    const char* sub = ArgText(args, argc, 0);
    const char* text = ArgText(args, argc, 1);
    size_t textLength = std::strlen(text);
    // Guards the step back from the end, which needs at least one character to land on.
    if (textLength == 0 || std::strlen(sub) > textLength)
    {
        SetReal(result, 0);
        return;
    }
    int32_t length = UTF8_Length(text);
    // The pointer and the position handed to FindBackward must name the same character, as it
    // moves both back together; here they are the last character and the character count.
    const char* last = UTF8_Prev(text, text + textLength);
    SetReal(result, FindBackward(text, last, length, sub));
}

void F_StringLastPosExt(PW_BUILTIN_ARGS)
{
    const char* sub = ArgText(args, argc, 0);
    const char* text = ArgText(args, argc, 1);
    int32_t start = ArgInt(args, argc, 2);
    size_t textLength = std::strlen(text);
    // A start of 0 finds nothing here, unlike F_StringPosExt, where it means 1.
    if (start <= 0 || textLength == 0 || std::strlen(sub) > textLength)
    {
        SetReal(result, 0);
        return;
    }
    const char* at = UTF8_Skip(text, start - 1);
    int32_t position = start;
    if (!*at)
    {
        // A start beyond the end starts at the last character.
        at = UTF8_Prev(text, at);
        position = UTF8_Length(text);
    }
    SetReal(result, FindBackward(text, at, position, sub));
}

void F_StringCount(PW_BUILTIN_ARGS)
{
    const char* sub = ArgText(args, argc, 0);
    const char* text = ArgText(args, argc, 1);
    size_t subLength = std::strlen(sub);
    const char* end = text + std::strlen(text);
    int64_t count = 0;
    // Moves on by one character even after a hit, so overlapping matches count: "aa" is found
    // twice in "aaa", though F_StringReplaceAll replaces it only once. An empty sub counts every
    // character.
    for (const char* p = text; *p; p = UTF8_Next(p))
        if (static_cast<size_t>(end - p) >= subLength && std::memcmp(p, sub, subLength) == 0) ++count;
    SetReal(result, static_cast<double>(count));
}

void F_StringStartsWith(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    const char* prefix = ArgText(args, argc, 1);
    // A text shorter than the prefix differs at its terminator, so no length check is needed. An
    // empty prefix is always found.
    SetBool(result, std::strncmp(text, prefix, std::strlen(prefix)) == 0);
}

void F_StringEndsWith(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    const char* suffix = ArgText(args, argc, 1);
    size_t textLength = std::strlen(text);
    size_t suffixLength = std::strlen(suffix);
    // The length check comes first, because a longer suffix would put the start of the comparison
    // before the text.
    SetBool(result,
            suffixLength <= textLength && std::memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0);
}

// ---- Editing and case ----

void F_StringReplace(PW_BUILTIN_ARGS)
{
    SetText(result, Replace(ArgText(args, argc, 0), ArgText(args, argc, 1), ArgText(args, argc, 2), false));
}

void F_StringReplaceAll(PW_BUILTIN_ARGS)
{
    SetText(result, Replace(ArgText(args, argc, 0), ArgText(args, argc, 1), ArgText(args, argc, 2), true));
}

void F_StringLower(PW_BUILTIN_ARGS)
{
    MapCase(result, ArgText(args, argc, 0), UTF8_ToLower);
}

void F_StringUpper(PW_BUILTIN_ARGS)
{
    MapCase(result, ArgText(args, argc, 0), UTF8_ToUpper);
}

void F_StringLetters(PW_BUILTIN_ARGS)
{
    Filter(result, ArgText(args, argc, 0), IsLetter);
}

void F_StringDigits(PW_BUILTIN_ARGS)
{
    Filter(result, ArgText(args, argc, 0), IsDigit);
}

void F_StringLettersDigits(PW_BUILTIN_ARGS)
{
    Filter(result, ArgText(args, argc, 0), [](unsigned char b) { return IsLetter(b) || IsDigit(b); });
}

void F_StringHashToNewline(PW_BUILTIN_ARGS)
{
    const char* text = ArgText(args, argc, 0);
    // The kind is tested because only a string argument can be handed on as it is; other values
    // need the text made from them. An escaped hash contains '#' as well, so it does not take this
    // way.
    if (argc > 0 && args[0].Is(ValueKind::String) && !std::strchr(text, '#'))
    {
        // Nothing to replace: the result is the argument's own text, shared.
        result.Free();
        // The copy constructs over the result, so the old content is released first.
        RValue::CopyConstruct(&result, args[0]);
        return;
    }
    std::string out;
    // The worst case is a text of hashes only, each of which becomes two bytes, so the buffer
    // never has to grow.
    out.reserve(std::strlen(text) * 2);
    // Going byte by byte is enough, since neither '#' nor a backslash can occur inside a
    // multi-byte UTF-8 character.
    for (const char* p = text; *p; ++p)
    {
        // The escape is tested before the bare hash, and the extra step skips its '#', which would
        // otherwise become a line break too. At the last byte p[1] is the terminator, so the look
        // ahead stays inside the text.
        if (p[0] == '\\' && p[1] == '#')
        {
            out += '#';
            ++p;
        }
        else if (*p == '#')
            out += "\r\n";
        else
            out += *p;
    }
    SetText(result, out);
}
