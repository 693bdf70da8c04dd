// String built-ins that take texts apart or put them together: trimming, splitting, concatenating, joining and
// calling a function for each character.
#include "Function/Function_StringSplit.h"

#include "Value/Value_Builtin.h"
#include "Value/Value_Array.h"
#include "Value/Value_NumberArray.h"
#include "Value/Value_Error.h"
#include "Collector/Object_Method.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Value/RefString.h"
#include "Value/UTF8.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void SetText(RValue& result, const std::string& text)
{
    Builtin_SetStringBytes(result, text.data(), text.size());
}

// Text of one array element (strings as they are, other kinds in their text form).
std::string ElementText(const RValue& value)
{
    if (value.Is(ValueKind::String)) return value.GetString() ? value.GetString() : "";
    // QoGetString takes a mutable value, so the conversion runs on a temporary and the array
    // element stays untouched. The text moves into its own std::string before the temporary is
    // freed, so the answer does not depend on its storage.
    RValue copy;
    RValue::CopyConstruct(&copy, value);
    std::string text = QoGetString(&copy, 0);
    copy.Free();
    return text;
}

// A new array owned by the current copy-on-write owner, holding the pieces as strings (sized once).
void SetPieces(RValue& result, const std::vector<std::string>& pieces)
{
    RefDynamicArrayOfRValue* array = Value_SetNewArray(result, static_cast<int32_t>(pieces.size()));
    if (!array) return;
    // The index is unsigned, so it is tested before it is lowered: the loop still reaches element
    // 0 and does nothing for an empty list.
    for (size_t i = pieces.size(); i-- > 0;)
        Builtin_SetStringBytes(array->m_Array[i], pieces[i].data(), pieces[i].size());
}

// A one-element array holding the value itself.
void SetSingle(RValue& result, const RValue& value)
{
    RefDynamicArrayOfRValue* array = Value_SetNewArray(result, 1);
    if (!array) return;
    // The assignment has to run while the new array is the current owner. The push and the pop are
    // a pair, so an early return between them would leave the owner stack one entry too deep.
    GC_PushCurrentOwner(array);
    array->m_Array[0] = value;
    GC_PopCurrentOwners(1);
}

// Bit flags, so string_trim can ask for both sides in one call to Trim.
enum TrimSides
{
    kTrimStart = 1,
    kTrimEnd = 2,
};

// Shared body of the three trim built-ins. It narrows the window from start to end over the
// original text and copies only what is left. One argument trims whitespace; a second one gives a
// list of texts to cut instead, and whitespace is then kept unless it is listed. On an error the
// result is not written.
void Trim(PW_BUILTIN_ARGS, int sides, const char* countMessage, const char* listMessage)
{
    if (argc != 1 && argc != 2)
    {
        Error_Report("%s", countMessage);
        return;
    }
    const char* text = QoGetString(args, 0);
    const char* start = text;
    const char* end = text + std::strlen(text);
    if (argc == 1)
    {
        if (sides & kTrimStart)
            while (start < end && UTF8_IsWhitespace(start))
                start = UTF8_Next(start);
        if (sides & kTrimEnd)
        {
            while (end > start)
            {
                // Steps back to the beginning of the last character, because the whitespace test
                // needs its first byte and a character can be several bytes long.
                const char* last = UTF8_Prev(start, end);
                if (!UTF8_IsWhitespace(last)) break;
                end = last;
            }
        }
        Builtin_SetStringBytes(result, start, static_cast<size_t>(end - start));
        return;
    }
    RefDynamicArrayOfRValue* list = QoGetArray(args, 1, false);
    if (!list) return;
    std::vector<std::string> cuts;
    for (int32_t i = 0; i < list->m_length; ++i)
    {
        const RValue& element = list->m_Array[i];
        // Elements are checked, not converted: one number in the list rejects the whole call
        // before anything is cut.
        if (!element.Is(ValueKind::String))
        {
            Error_Report("%s", listMessage);
            return;
        }
        cuts.emplace_back(element.GetString() ? element.GetString() : "");
    }
    if (sides & kTrimStart)
    {
        // Goes on until a full pass over the list cuts nothing. After each cut the list is tried
        // again from its first text, so list order decides, not length: "abc" with the cuts "a",
        // "ab" loses "a" and ends as "bc".
        for (bool cut = true; cut;)
        {
            cut = false;
            for (const std::string& c : cuts)
            {
                // An empty text would match forever without moving start, so it is skipped. The
                // size test keeps memcmp inside the window.
                if (c.empty() || static_cast<size_t>(end - start) < c.size()) continue;
                if (std::memcmp(start, c.data(), c.size()) != 0) continue;
                start += c.size();
                cut = true;
                break;
            }
        }
    }
    // Runs on what the start pass left, so the two sides cannot cut the same bytes twice. "aba"
    // with the cuts "ab", "ba" becomes "a" and then stays, as "ba" no longer fits.
    if (sides & kTrimEnd)
    {
        for (bool cut = true; cut;)
        {
            cut = false;
            for (const std::string& c : cuts)
            {
                if (c.empty() || static_cast<size_t>(end - start) < c.size()) continue;
                if (std::memcmp(end - c.size(), c.data(), c.size()) != 0) continue;
                end -= c.size();
                cut = true;
                break;
            }
        }
    }
    Builtin_SetStringBytes(result, start, static_cast<size_t>(end - start));
}

// Limit on the number of cuts, not of pieces: a limit of 1 gives at most two pieces. Without the
// argument the limit is the largest 32-bit integer.
double MaxSplits(RValue* args, int argc, int n)
{
    if (argc <= n) return 2147483647.0;
    return QoGetReal(args, n);
}

// Takes the bytes from the first pointer up to, but not including, the second. Equal pointers mean
// an empty piece, as between two adjacent delimiters.
void AddPiece(std::vector<std::string>& pieces, const char* from, const char* to, bool removeEmpty)
{
    if (from == to && removeEmpty) return;
    pieces.emplace_back(from, to);
}

// Appends the texts of the values of a range, each followed by the delimiter (the last one cut off at the end).
std::string Build(const RValue* values, const ElementRange& range, const char* delimiter)
{
    std::string out;
    size_t delimiterLength = delimiter ? std::strlen(delimiter) : 0;
    // k counts the elements while i moves by the step, so the same loop walks backward ranges.
    // With a count of 0 the values pointer is never read and may be null.
    for (int64_t k = 0, i = range.first; k < range.count; ++k, i += range.step)
    {
        out += ElementText(values[i]);
        if (delimiter) out.append(delimiter, delimiterLength);
    }
    // Each value was followed by a delimiter, so exactly one is surplus: "a,b," becomes "a,b". An
    // empty range added none, hence the count test.
    if (delimiter && out.size() >= delimiterLength && range.count > 0) out.erase(out.size() - delimiterLength);
    return out;
}

// Offset and length arguments of a range (defaults: 0 and n).
ElementRange RangeArguments(RValue* args, int argc, int offsetArg, int64_t n)
{
    // The casts drop fractions toward zero, so an offset of 2.9 acts as 2. The default length n
    // may reach past the end when an offset is given; String_RangeOf shortens it.
    int64_t offset = argc > offsetArg ? static_cast<int64_t>(QoGetReal(args, offsetArg)) : 0;
    int64_t length = argc > offsetArg + 1 ? static_cast<int64_t>(QoGetReal(args, offsetArg + 1)) : n;
    return String_RangeOf(n, offset, length);
}

} // namespace

// Clamps any offset and length to indexes that exist. With n = 5, offset -2 and length 10 give
// first 3 and count 2; offset -1 and length -3 visit 4, 3, 2. An empty list yields a count of 0
// for every input.
ElementRange String_RangeOf(int64_t n, int64_t offset, int64_t length)
{
    int64_t start = offset >= 0 ? std::min(offset, n) : std::max(offset + n, int64_t(0));
    if (length >= 0) return ElementRange{start, 1, std::min(length, n - start)};
    // A backward range that would begin past the end begins at the last element.
    if (start >= n) start = n - 1;
    // Negating INT64_MIN would overflow, so it is replaced by the largest value. Going backward
    // from start, start + 1 elements are available.
    int64_t count = std::min(length == INT64_MIN ? INT64_MAX : -length, start + 1);
    return ElementRange{start, -1, std::max(count, int64_t(0))};
}

// ---- Trimming ----

void F_StringTrim(PW_BUILTIN_ARGS)
{
    Trim(result, self, other, argc, args, kTrimStart | kTrimEnd,
         "string_trim :: function expects either 1 or 2 arguments",
         "string_trim :: argument1 should be an array of strings");
}

void F_StringTrimStart(PW_BUILTIN_ARGS)
{
    Trim(result, self, other, argc, args, kTrimStart, "string_trim_start:: function expects either 1 or 2 arguments",
         "string_trim_start :: argument1 should be an array of strings");
}

void F_StringTrimEnd(PW_BUILTIN_ARGS)
{
    Trim(result, self, other, argc, args, kTrimEnd, "string_trim_end :: function expects either 1 or 2 arguments",
         "string_trim_end :: argument1 should be an array of strings");
}

// ---- Splitting ----

void F_StringSplit(PW_BUILTIN_ARGS)
{
    std::string text = ArgText(args, argc, 0);
    std::string delimiter = ArgText(args, argc, 1);
    bool removeEmpty = argc > 2 && QoGetBool(args, 2);
    double max = MaxSplits(args, argc, 3);
    // With no cut allowed or nothing to cut at, the array holds the first argument in its own
    // kind, not its text.
    if (max <= 0 || delimiter.empty())
    {
        SetSingle(result, *Builtin_ArgArray(args, argc, 0));
        return;
    }
    std::vector<std::string> pieces;
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    const char* cut = begin;
    const char* p = begin;
    double splits = 0;
    // Stops once the rest is shorter than the delimiter, which also keeps memcmp within the text.
    while (splits < max && static_cast<size_t>(end - p) >= delimiter.size())
    {
        if (std::memcmp(p, delimiter.data(), delimiter.size()) == 0)
        {
            AddPiece(pieces, cut, p, removeEmpty);
            p += delimiter.size();
            cut = p;
            // A cut counts even if its piece was dropped as empty: ",a,b" split at "," with
            // removeEmpty and a limit of 1 gives the single piece "a,b".
            ++splits;
            continue;
        }
        // Advances by whole characters, so a match is tried only where a character begins.
        p = UTF8_Next(p);
    }
    // The rest after the last cut is a piece too: "a," gives "a" and "", or only "a" with
    // removeEmpty.
    AddPiece(pieces, cut, end, removeEmpty);
    SetPieces(result, pieces);
}

void F_StringSplitExt(PW_BUILTIN_ARGS)
{
    std::string text = ArgText(args, argc, 0);
    RValue* list = Builtin_ArgArray(args, argc, 1) + 1;
    if (!list->Is(ValueKind::Array))
    {
        Error_Report("string_split_ext :: argument 1 is not an array");
        return;
    }
    bool removeEmpty = argc > 2 && QoGetBool(args, 2);
    double max = MaxSplits(args, argc, 3);
    if (max <= 0)
    {
        SetSingle(result, args[0]);
        return;
    }
    std::vector<std::string> delimiters;
    if (list->pArray)
        for (int32_t i = 0; i < list->pArray->m_length; ++i)
            delimiters.push_back(ElementText(list->pArray->m_Array[i]));
    std::vector<std::string> pieces;
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    const char* cut = begin;
    const char* p = begin;
    double splits = 0;
    while (splits < max)
    {
        bool fits = false;
        const std::string* match = nullptr;
        // The first delimiter in the list that matches here wins, even if a later one is longer:
        // "xaby" with "a", "ab" gives "x" and "by".
        for (const std::string& d : delimiters)
        {
            if (d.empty() || d.size() > static_cast<size_t>(end - p)) continue;
            fits = true;
            if (std::memcmp(p, d.data(), d.size()) == 0)
            {
                match = &d;
                break;
            }
        }
        if (match)
        {
            AddPiece(pieces, cut, p, removeEmpty);
            p += match->size();
            cut = p;
            ++splits;
            continue;
        }
        // Once no delimiter fits into the rest, none can match further on. Empty delimiters never
        // set fits, so a list of only those leaves the text in one piece.
        if (!fits || !*p) break;
        p = UTF8_Next(p);
    }
    AddPiece(pieces, cut, end, removeEmpty);
    SetPieces(result, pieces);
}

// ---- Concatenating and joining ----

void F_StringConcat(PW_BUILTIN_ARGS)
{
    if (argc < 1)
    {
        Error_Report("string_contact :: needs at least 1 argument to operate on");
        return;
    }
    SetText(result, Build(args, ElementRange{0, 1, argc}, nullptr));
}

void F_StringConcatExt(PW_BUILTIN_ARGS)
{
    RValue* list = Builtin_ArgArray(args, argc, 0);
    if (!list->Is(ValueKind::Array))
    {
        Error_Report("string_build_ext :: argument 0 is not an array");
        return;
    }
    // A missing array counts as length 0. The range is then empty, and Build does not touch the
    // null pointer it is given.
    int64_t n = list->pArray ? list->pArray->m_length : 0;
    ElementRange range = RangeArguments(args, argc, 1, n);
    SetText(result, Build(n ? list->pArray->m_Array : nullptr, range, nullptr));
}

void F_StringJoin(PW_BUILTIN_ARGS)
{
    if (argc < 2)
    {
        SetText(result, "");
        return;
    }
    std::string delimiter = QoGetString(args, 0);
    // The first argument is the delimiter, so the values begin one later and are one fewer: "-",
    // "a", "b" gives "a-b".
    SetText(result, Build(args + 1, ElementRange{0, 1, argc - 1}, delimiter.c_str()));
}

void F_StringJoinExt(PW_BUILTIN_ARGS)
{
    if (argc < 2)
    {
        SetText(result, "");
        return;
    }
    std::string delimiter = QoGetString(args, 0);
    if (!args[1].Is(ValueKind::Array))
    {
        Error_Report("string_build_ext :: argument 1 is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[1].pArray;
    int64_t n = array ? array->m_length : 0;
    // Offset and length are arguments 2 and 3 here. For the elements "a", "b", "c" and the
    // delimiter ",", offset -1 with length -3 gives "c,b,a".
    ElementRange range = RangeArguments(args, argc, 2, n);
    SetText(result, Build(n ? array->m_Array : nullptr, range, delimiter.c_str()));
}

// ---- Iterating ----

void F_StringForeach(PW_BUILTIN_ARGS)
{
    if (argc < 2) return;
    // The callee may free the argument's string; the walk keeps its own copy.
    std::string text = QoGetString(args, 0);
    RValue* function = QoGetMethod(args, 1, self, other);
    if (!function) return;
    // The method value is copied for the whole walk and released by the guard on every way out, so
    // the loop does not rely on the argument slot during the calls.
    RValue method;
    RValue::CopyConstruct(&method, *function);
    FreeOnExit freeMethod{method};

    // Byte offset of each character's first byte. Characters vary in size, so this table is what
    // lets the range address them by index in either direction.
    std::vector<uint32_t> starts;
    for (const char* p = text.c_str(); *p; p = UTF8_Next(p))
        starts.push_back(static_cast<uint32_t>(p - text.c_str()));
    int64_t n = static_cast<int64_t>(starts.size());
    int64_t position = argc > 2 ? static_cast<int64_t>(QoGetReal(args, 2)) : 1;
    // Script positions begin at 1, so 1 becomes index 0. Negative positions count from the end and
    // pass unchanged, and 0 acts like 1.
    int64_t offset = position > 0 ? position - 1 : position;
    int64_t length = argc > 3 ? static_cast<int64_t>(QoGetReal(args, 3)) : n;
    ElementRange range = String_RangeOf(n, offset, length);
    for (int64_t k = 0, i = range.first; k < range.count; ++k, i += range.step)
    {
        size_t from = starts[static_cast<size_t>(i)];
        // A character ends where the next one begins; the last one has no successor and ends with
        // the text.
        size_t to = i + 1 < n ? starts[static_cast<size_t>(i + 1)] : text.size();
        RValue call[2];
        Builtin_SetStringBytes(call[0], text.data() + from, to - from);
        call[1].SetReal(static_cast<double>(i + 1));
        RValue answer;
        // The character string and the callee's answer are freed after every call, and the answer
        // is not looked at. The position is a plain number and needs no release.
        FreeOnExit freeCall{call[0], answer};
        Method_CallValueFor(self, other, &answer, method, 2, call);
    }
}
