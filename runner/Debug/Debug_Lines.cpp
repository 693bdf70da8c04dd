// Line indexes of source texts, line lookup, operand sizes, and the source texts and line tables of the
// debug-information file.
#include "Debug/Debug_Lines.h"

#include "Platform/Console.h"
#include "Collector/MemberNames.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_Code.h"
#include "VM/VM_Mnemonics.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{

// A line's '\n' belongs to the line it opens, not the one it ends, so neighbouring entries share
// no character.
struct SourceLine
{
    int32_t start; // character index of the '\n' that begins the line (0 for the first)
    int32_t number;
    int32_t file; // index into the index's file names, -1 outside "#line" regions
};

struct LineIndex
{
    int32_t characters = 0;
    std::vector<SourceLine> lines; // line count + 1 entries, the last closing the text
    std::vector<std::string> files;
};

// A UTF-8 lead byte starts a character; continuation bytes do not.
inline bool StartsCharacter(unsigned char c)
{
    return (c & 0xC0) != 0x80;
}

// "#line <file> <n>" right after a line break: the file and n - 1, or false.
bool ParseLineDirective(const char* p, std::string* file, int32_t* number)
{
    // The prefix needs its trailing space, and `file` and `number` are left untouched when it does
    // not match.
    if (std::strncmp(p, "#line ", 6) != 0) return false;
    p += 6;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* begin = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
        ++p;
    *file = std::string(begin, size_t(p - begin));
    while (*p == ' ' || *p == '\t')
        ++p;
    // A directive without a number still names a file. `*number` keeps the value the caller put
    // there, so the line count runs on unbroken.
    if (*p < '0' || *p > '9') return true;
    int64_t n = 0;
    // The bound stops the loop before the 64-bit value can overflow; the result is then clamped to
    // the int32_t range.
    while (*p >= '0' && *p <= '9' && n < 0x7FFFFFFF)
        n = n * 10 + (*p++ - '0');
    *number = int32_t(std::min<int64_t>(n, 0x7FFFFFFF)) - 1;
    return true;
}

// One pass over the text, adding an entry at each '\n'. A directive changes the running number and
// the current file, and both then carry on to the lines after it until another directive replaces
// them.
std::unique_ptr<LineIndex> BuildIndex(const char* text)
{
    auto index = std::make_unique<LineIndex>();
    index->lines.push_back({0, 1, -1});
    int32_t n = 1, file = -1, character = 0;
    for (const char* p = text; *p; ++p)
    {
        // Continuation bytes are skipped before anything is counted, so `character` matches the
        // character positions of the line table.
        if (!StartsCharacter(static_cast<unsigned char>(*p))) continue;
        if (*p == '\n')
        {
            std::string name;
            // Seeded with the running count, which is what remains when the directive gives no
            // number.
            int32_t number = n;
            if (ParseLineDirective(p + 1, &name, &number))
            {
                index->files.push_back(name);
                file = int32_t(index->files.size()) - 1;
                n = number;
            }
            // The parser returned the directive's number less one and this adds it back: "#line f
            // 10" sets n to 9, its own line is entered as 10 and the next one as 11.
            index->lines.push_back({character, n + 1, file});
            n = n + 1;
        }
        ++character;
    }
    index->characters = character;
    // The closing entry marks the end of the text. Code_GetSourceLine leaves it out of its search,
    // so its number is not reported.
    index->lines.push_back({character, n, -1});
    return index;
}

std::mutex g_indexLock;
// Keyed by the address of the text, not its contents. If a text were freed and another placed at
// the same address, the old index would answer for it, so the map has to be cleared when texts go
// away.
std::unordered_map<const char*, std::unique_ptr<LineIndex>> g_indexes;

// The returned pointer is used after the lock is released. That works because the index sits
// behind a unique_ptr and does not move when the map grows; it stays valid until
// Code_ForgetLineIndexes.
const LineIndex* IndexOf(const char* text)
{
    std::lock_guard<std::mutex> lock(g_indexLock);
    std::unique_ptr<LineIndex>& slot = g_indexes[text];
    if (!slot) slot = BuildIndex(text);
    return slot.get();
}

} // namespace

// The search needs the entries in ascending order of offset. With offsets 0, 8 and 20, position 12
// stops at 20 as the first one past it, and the entry for 8 is returned.
const CodeLineEntry* Code_FindLineEntry(const VMBuffer* table, int32_t position)
{
    // m_size is in bytes. A table shorter than one entry counts as none, and the division below
    // drops a partial entry at the end.
    if (!table || !table->m_code || table->m_size < int32_t(sizeof(CodeLineEntry))) return nullptr;
    const auto* entries = reinterpret_cast<const CodeLineEntry*>(table->m_code);
    const size_t count = size_t(table->m_size) / sizeof(CodeLineEntry);
    const CodeLineEntry* end = entries + count;
    const CodeLineEntry* after =
        std::upper_bound(entries, end, position, [](int32_t p, const CodeLineEntry& e) { return p < e.offset; });
    return after == entries ? nullptr : after - 1;
}

int32_t Code_GetSourceLine(const CodeLineEntry* entry, const char* text, std::string* file)
{
    // Cleared before the early returns, so a failed lookup does not leave an earlier file name
    // behind.
    if (file) file->clear();
    if (!entry || !text) return -1;
    const LineIndex* index = IndexOf(text);
    const int32_t at = entry->position;
    if (at < 0 || at >= index->characters) return -1;
    // The last line whose start is not above the character (the closing entry starts at the text's end).
    const auto& lines = index->lines;
    auto next = std::upper_bound(lines.begin(), lines.end() - 1, at,
                                 [](int32_t p, const SourceLine& l) { return p < l.start; });
    const SourceLine& line = *(next - 1);
    if (file && line.file >= 0) *file = index->files[size_t(line.file)];
    return line.number;
}

void Code_GetSourceLineText(const CodeLineEntry* entry, const char* text, char* out, size_t size)
{
    // With no room even for the terminating zero, nothing may be written.
    if (size == 0) return;
    const char* what = "<unknown source line>";
    if (!entry || !text)
    {
        // strncpy adds no zero when the text fills the area, hence the explicit one after it.
        std::strncpy(out, what, size - 1);
        out[size - 1] = 0;
        return;
    }
    const LineIndex* index = IndexOf(text);
    // A position past the end is clamped to the last character. A negative one stops the walk
    // before its first step, which leaves the first line.
    const int32_t limit = std::min(index->characters - 1, entry->position);
    const char* lineStart = text;
    int32_t character = 0;
    const char* p = text;
    // Walks to the wanted character, remembering where the latest line began. It steps by bytes
    // but counts characters, as BuildIndex does.
    for (; *p && character <= limit; ++p)
    {
        if (!StartsCharacter(static_cast<unsigned char>(*p))) continue;
        if (character == limit) break;
        if (*p == '\n') lineStart = p + 1;
        ++character;
    }
    size_t n = 0;
    // The test on n + 1 keeps one byte free for the terminating zero.
    for (const char* q = lineStart; *q && *q != '\n' && n + 1 < size; ++q)
        out[n++] = *q;
    // A character cut in the middle is left out whole.
    while (n > 0 && lineStart[n] && !StartsCharacter(static_cast<unsigned char>(lineStart[n])))
        --n;
    out[n] = 0;
}

int32_t Code_SourceLineAt(const VMBuffer* table, int32_t position, const char* text)
{
    return Code_GetSourceLine(Code_FindLineEntry(table, position), text);
}

void Code_ForgetLineIndexes()
{
    std::lock_guard<std::mutex> lock(g_indexLock);
    // Pointers handed out by IndexOf die here, so no lookup may still be using one.
    g_indexes.clear();
}

int32_t Code_GetOperandSize(int32_t type)
{
    switch (type)
    {
    case 0:
    case 3:
        return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
        return 4;
    default:
        return 0;
    }
}

// ---- The debug-information file ----

std::vector<uint8_t> g_DebugInfoImage;

namespace
{

// Owns the table objects that code objects point to through m_pVMDebugInfo. Their words lie inside
// g_DebugInfoImage, so the image must not be resized or freed while tables are attached.
std::vector<std::unique_ptr<VMBuffer>> g_lineTables;

bool ReadWord(size_t offset, uint32_t* out)
{
    const std::vector<uint8_t>& image = g_DebugInfoImage;
    // Subtracting from the size, rather than adding 4 to the offset, keeps a huge offset from
    // wrapping round the check.
    if (offset > image.size() || image.size() - offset < 4) return false;
    // Copied bytewise because the offset need not be aligned.
    std::memcpy(out, image.data() + offset, 4);
    return true;
}

// The chunk of the tag: its body offset and length, or false.
bool FindChunk(const char* tag, size_t* body, size_t* length)
{
    const std::vector<uint8_t>& image = g_DebugInfoImage;
    // The chunks start after the 8-byte head of the file. Each is a 4-byte tag, a 4-byte size and
    // the body: one at 8 with size 12 is followed by one at 28.
    size_t at = 8;
    while (at + 8 <= image.size())
    {
        uint32_t size = 0;
        ReadWord(at + 4, &size);
        // A size that runs past the image ends the search, so a body that is returned lies wholly
        // inside the file.
        if (size > image.size() - at - 8) return false;
        if (std::memcmp(image.data() + at, tag, 4) == 0)
        {
            *body = at + 8;
            *length = size;
            return true;
        }
        at += 8 + size_t(size);
    }
    return false;
}

// A zero-terminated text at the offset, or null when none ends inside the file.
const char* TextAt(size_t offset)
{
    const std::vector<uint8_t>& image = g_DebugInfoImage;
    // Offset 0 stands for "no text".
    if (offset == 0 || offset >= image.size()) return nullptr;
    const void* end = std::memchr(image.data() + offset, 0, image.size() - offset);
    return end ? reinterpret_cast<const char*>(image.data() + offset) : nullptr;
}

} // namespace

void DebugInfo_Attach(CCode* code)
{
    if (g_DebugInfoImage.empty() || !code || code->m_index < 0) return;
    const uint32_t i = uint32_t(code->m_index);
    size_t body = 0, length = 0;
    // The source text is looked up on its own: if this part fails, the line table below is still
    // tried. Entry i leads to a record whose first word is the file offset of the text.
    if (FindChunk("SCPT", &body, &length))
    {
        uint32_t at = 0, textAt = 0;
        if (length >= 4 + 4 * (size_t(i) + 1) && ReadWord(body + 4 + 4 * size_t(i), &at) && at != 0 &&
            ReadWord(at, &textAt))
            if (const char* text = TextAt(textAt)) code->m_source = text;
    }
    // Two tables in a row: n words that map a code index to an entry number, then m file offsets,
    // one for each entry. With the body at 100 and n = 5, code index 2 reads its entry at 112, and
    // m is read at 124.
    if (!FindChunk("DBGI", &body, &length)) return;
    uint32_t n = 0, m = 0, entry = 0, offset = 0, words = 0;
    if (!ReadWord(body, &n) || i >= n || size_t(n) > (length - 4) / 4) return;
    if (!ReadWord(body + 4 + 4 * size_t(i), &entry)) return;
    const size_t tableAt = body + 4 + 4 * size_t(n);
    if (tableAt + 4 > body + length || !ReadWord(tableAt, &m) || entry >= m ||
        size_t(m) > (body + length - tableAt - 4) / 4)
        return;
    if (!ReadWord(tableAt + 4 + 4 * size_t(entry), &offset) || !ReadWord(offset, &words)) return;
    const size_t bytes = size_t(words) * 4;
    // The word limit keeps the byte count within int32_t for m_size. The alignment test is needed
    // because the words are used in place through a uint32_t pointer.
    if (words > 0x1FFFFFFF || offset + 4 > g_DebugInfoImage.size() || bytes > g_DebugInfoImage.size() - offset - 4 ||
        (offset + 4) % 4 != 0)
        return;
    auto table = std::make_unique<VMBuffer>();
    table->m_code = reinterpret_cast<uint32_t*>(g_DebugInfoImage.data() + offset + 4);
    table->m_size = int32_t(bytes);
    code->m_pVMDebugInfo = table.get();
    // Moving the unique_ptr does not move the table, so the pointer just stored in the code object
    // stays good.
    g_lineTables.push_back(std::move(table));
}

void DebugInfo_Free()
{
    // Code objects let go of the tables before these are freed. Comparing against the list leaves
    // a table that came from elsewhere in place.
    for (CCode* c = g_pFirstCode; c; c = c->m_pNext)
        for (const auto& t : g_lineTables)
            if (c->m_pVMDebugInfo == t.get()) c->m_pVMDebugInfo = nullptr;
    g_lineTables.clear();
    Code_ForgetLineIndexes();
}

// ---- The listing ----

namespace
{

void PadTo(std::string& line, size_t column)
{
    // Past the column, one space still parts the fields.
    line.append(line.size() < column ? column - line.size() : 1, ' ');
}

// Results longer than 255 characters are cut. The game strings of operand type 6 bypass this and
// are added to the line whole.
void Append(std::string& line, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    line += text;
}

} // namespace

std::string Code_DisassembleInstruction(const uint32_t* words, int32_t size, int32_t offset, int32_t* next)
{
    std::string line;
    // Moving *next to the end of the block makes the loop in Code_Disassemble stop on a bad
    // offset.
    if (offset < 0 || offset % 4 || offset + 4 > size)
    {
        *next = size;
        return line;
    }
    const uint32_t word = words[offset / 4];
    // The opcode is the top byte, t2 and t1 are the next two groups of four bits, and the low half
    // is the immediate. 0x840F0007 is opcode 0x84, t2 0, t1 15, immediate 7, and its operand
    // column shows 7.
    const uint8_t opcode = uint8_t(word >> 24);
    const int32_t t1 = int32_t(word >> 16) & 15, t2 = int32_t(word >> 20) & 15;
    const int16_t immediate = int16_t(word & 0xFFFF);
    // Bit 0x40 of the opcode says that an operand follows the word; t1 gives its size.
    const bool extra = (opcode & 0x40) != 0;
    int32_t length = 4 + (extra ? Code_GetOperandSize(t1) : 0);
    // An operand cut by the end of the block is not read.
    const bool whole = offset + length <= size;
    // The bytes that remain are still listed, and *next lands exactly on the end of the block.
    if (!whole) length = size - offset;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(words) + offset;
    Append(line, "[%08x] %08x : ", uint32_t(reinterpret_cast<uintptr_t>(bytes)), uint32_t(offset));
    for (int32_t i = 0; i < length; ++i)
        Append(line, "%02x", bytes[i]);
    PadTo(line, 36);
    line += opcode == 0xFF ? VM_BreakNameOf(immediate) : VM_MnemonicOf(opcode);
    // Bits 0x80 and 0x20 choose the suffixes: 0x80 alone shows t1, neither shows t1 and t2, and
    // with 0x20 set there are none.
    if ((opcode & 0xA0) == 0x80)
        (line += '.') += kVMTypeSuffixes[t1];
    else if ((opcode & 0xA0) == 0)
        ((line += '.') += kVMTypeSuffixes[t1]) += std::string(".") + kVMTypeSuffixes[t2];
    PadTo(line, 46);
    const uint8_t* operand = bytes + 4;
    if (opcode == 0x84)
        Append(line, "%d", int(immediate));
    else if (extra && whole)
    {
        switch (t1)
        {
        case 0:
        {
            double v;
            std::memcpy(&v, operand, 8);
            Append(line, "%f", v);
            break;
        }
        case 1:
        {
            float v;
            std::memcpy(&v, operand, 4);
            Append(line, "%f", double(v));
            break;
        }
        case 2:
        {
            int32_t v;
            std::memcpy(&v, operand, 4);
            // For opcode 0xD9 the operand is a builtin's index and is listed by name when the
            // table has one; otherwise the number is shown.
            const BuiltinFunction* f =
                opcode == 0xD9 && v >= 0 && v < 100000 && v < Builtin_Count() ? Builtin_Entry(v) : nullptr;
            if (f && f->name)
                line += f->name;
            else
                Append(line, "%d", v);
            break;
        }
        case 3:
        {
            int64_t v;
            std::memcpy(&v, operand, 8);
            Append(line, "%lld", static_cast<long long>(v));
            break;
        }
        case 4:
        {
            int32_t v;
            std::memcpy(&v, operand, 4);
            line += v == 1 ? "true" : "false";
            break;
        }
        case 5:
        {
            uint32_t v;
            std::memcpy(&v, operand, 4);
            // Bit 0x20000000 marks a reference that can be named; the name is looked up by the low
            // 28 bits.
            const char* name = (v & 0x20000000u) ? Variable_GetName(0, int32_t(v & 0x0FFFFFFFu)) : nullptr;
            Append(line, "$%s$", name ? name : "unknown");
            break;
        }
        case 6:
        {
            int32_t v;
            std::memcpy(&v, operand, 4);
            uint32_t n = 0;
            const char* text = VM_GameString(v, &n);
            line += '"';
            if (text) line.append(text, n);
            line += '"';
            break;
        }
        // Types 7 and 15 have no operand bytes, as Code_GetOperandSize gives 0 for them, so the
        // value comes from the instruction word.
        case 7:
            // The watch's own strings are gone once it has run: its index stands in.
            Append(line, "\"#%d\"", int(immediate));
            break;
        case 15:
            Append(line, "%d", int(immediate));
            break;
        default:
            break;
        }
    }
    else if (!extra && (opcode & 0x20))
    {
        // Low 23 bits, sign-extended, in words from the instruction.
        const int32_t words23 = int32_t(word << 9) >> 9;
        // The shifts copy bit 22 into the upper bits. Low bits 0x7FFFFE are -2 words, so at offset
        // 16 the listed target is 0x00000008.
        Append(line, "0x%08x", uint32_t(offset + words23 * 4));
    }
    line += '\n';
    *next = offset + length;
    return line;
}

void Code_Disassemble(const char* name, const uint32_t* words, int32_t size)
{
    g_DebugConsole->Output("<%s>\n", name ? name : "");
    int32_t next = 0;
    // Each call moves `next` on by at least four bytes or to the end of the block, so the loop
    // terminates.
    for (int32_t at = 0; at < size; at = next)
        g_DebugConsole->Output("%s", Code_DisassembleInstruction(words, size, at, &next).c_str());
}
