// Byte-code assembler: parsing, encoding and the references the writer chains.
#include "lib/Assembler.h"

#include "lib/GameDataWriter.h"
#include "VM/VM_Mnemonics.h"

#include <cstring>
#include <stdexcept>

namespace gamedata
{

namespace
{

using Mnemonic = VMMnemonic;
constexpr const auto& kMnemonics = kVMMnemonics;
constexpr const auto& kBreaks = kVMBreaks;

// The position in the suffix table is the type code itself. Blank entries are skipped, so the
// empty suffix of a word that ends in a dot matches nothing and gives -1.
int TypeOf(std::string_view s)
{
    for (int t = 0; t < 16; ++t)
        if (*kVMTypeSuffixes[t] && s == kVMTypeSuffixes[t]) return t;
    return -1;
}

// Bytes of the inline operand behind an instruction word, by its first type: 8 for types 0 and 3,
// which push two words, and 0 for type 15, whose value sits in the low 16 bits of the instruction
// word itself.
constexpr uint32_t kOperandBytes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

// One source line that holds something. A string stays one token and keeps its opening and closing
// quote, so later steps can tell "x" from a bare x.
struct Line
{
    int number;
    std::string label;
    std::vector<std::string> tokens;
};

[[noreturn]] void Fail(int line, const std::string& why)
{
    throw std::invalid_argument("line " + std::to_string(line) + ": " + why);
}

// Cuts the text into lines of tokens. Numbers start at 1 and count blank and comment lines too,
// although those are left out of the result, so error messages name the line of the source text.
std::vector<Line> Split(std::string_view text)
{
    std::vector<Line> lines;
    int number = 0;
    size_t at = 0;
    // The bound includes text.size() because a text that ends in a newline leaves at on that
    // value; the last pass then sees an empty line and breaks.
    while (at <= text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        ++number;
        Line line{number, {}, {}};
        std::string token;
        bool inString = false, haveToken = false;
        for (size_t i = 0; i < raw.size(); ++i)
        {
            char c = raw[i];
            if (inString)
            {
                // A backslash makes the next character plain text, except that n and t become
                // newline and tab. An escaped quote therefore does not end the string, and a
                // semicolon or comma within quotes is ordinary text.
                if (c == '\\' && i + 1 < raw.size())
                {
                    char n = raw[++i];
                    token += n == 'n' ? '\n' : n == 't' ? '\t' : n;
                }
                else if (c == '"')
                {
                    token += '"';
                    inString = false;
                }
                else
                    token += c;
                continue;
            }
            if (c == ';') break;
            if (c == '"')
            {
                inString = true;
                haveToken = true;
                token += '"';
                continue;
            }
            // A comma separates just as a blank does, so "a,b" and "a b" give the same tokens.
            // Taking the carriage return here as well lets texts with CRLF line ends through.
            if (c == ' ' || c == '\t' || c == ',' || c == '\r')
            {
                if (haveToken) line.tokens.push_back(token);
                token.clear();
                haveToken = false;
                continue;
            }
            token += c;
            haveToken = true;
        }
        if (inString) Fail(number, "unterminated string");
        if (haveToken) line.tokens.push_back(token);
        // Only the first token can be a label, and a lone colon is not one. What follows the label
        // on the line stays as its instruction: "top: .word 1" gives the label top and the tokens
        // .word and 1.
        if (!line.tokens.empty() && line.tokens[0].size() > 1 && line.tokens[0].back() == ':' &&
            line.tokens[0][0] != '"')
        {
            line.label = line.tokens[0].substr(0, line.tokens[0].size() - 1);
            line.tokens.erase(line.tokens.begin());
        }
        if (!line.label.empty() || !line.tokens.empty()) lines.push_back(std::move(line));
        if (end == text.size()) break;
    }
    return lines;
}

// Base 0 lets the prefix choose: 16 and 0x10 are both sixteen, while 010 is eight. Trailing
// characters are refused through the count of characters used.
int64_t Integer(int line, const std::string& s)
{
    try
    {
        size_t used = 0;
        long long v = std::stoll(s, &used, 0);
        if (used != s.size()) Fail(line, "not a number: " + s);
        return v;
    }
    catch (const std::logic_error&)
    {
        Fail(line, "not a number: " + s);
    }
}

double Real(int line, const std::string& s)
{
    try
    {
        size_t used = 0;
        double v = std::stod(s, &used);
        if (used != s.size()) Fail(line, "not a number: " + s);
        return v;
    }
    catch (const std::logic_error&)
    {
        Fail(line, "not a number: " + s);
    }
}

// The result of reading an instruction word: either isBreak is set and m is null, or m points into
// the mnemonic table and the two types are filled in.
struct Decoded
{
    const Mnemonic* m = nullptr;
    int t1 = 0, t2 = 0;
    int16_t breakCode = 0;
    bool isBreak = false;
};

Decoded Decode(int line, const std::string& word)
{
    Decoded d;
    for (const auto& b : kBreaks)
        if (word == b.name)
        {
            d.isBreak = true;
            d.breakCode = b.code;
            return d;
        }
    // A bare "break" leaves breakCode at 0; Assemble then reads the code from the operand.
    if (word == "break")
    {
        d.isBreak = true;
        return d;
    }
    for (const Mnemonic& m : kMnemonics)
    {
        const size_t n = std::strlen(m.name);
        // The mnemonic must be the whole word or end at a dot, so a short name does not match the
        // start of a longer one.
        if (word.compare(0, n, m.name) != 0 || (word.size() > n && word[n] != '.')) continue;
        std::vector<std::string> suffixes;
        size_t at = n;
        while (at < word.size())
        {
            size_t next = word.find('.', at + 1);
            if (next == std::string::npos) next = word.size();
            suffixes.push_back(word.substr(at + 1, next - at - 1));
            // at rests on the dot before the next suffix, or on the end of the word, which stops
            // the loop.
            at = next;
        }
        // A one-suffix mnemonic may leave out a repeated second type, and neg and not may give one.
        if (int(suffixes.size()) != m.suffixes &&
            !(m.suffixes == 2 && suffixes.size() == 1 && (m.opcode == 0x11 || m.opcode == 0x12)))
            continue;
        int types[2] = {0, 0};
        bool ok = true;
        for (size_t i = 0; i < suffixes.size(); ++i)
        {
            types[i] = TypeOf(suffixes[i]);
            if (types[i] < 0) ok = false;
        }
        // A suffix that is no type only rules out this table entry. The word is refused once no
        // entry has fitted.
        if (!ok) continue;
        d.m = &m;
        d.t1 = types[0];
        // A single suffix fills both types, and no suffix leaves both 0. Encodings that must not
        // carry the copied second type pass 0 to Word instead of t2.
        d.t2 = suffixes.size() == 2 ? types[1] : types[0];
        return d;
    }
    Fail(line, "unknown instruction " + word);
}

// A variable operand: flag bits of the reference word, the instance kind field, and the name.
struct VarOperand
{
    uint32_t flags = 0;
    int32_t field = 0;
    std::string name;
    // Together with the name this picks the entry in the variable table. It differs from field for
    // "#n" and for "stack".
    int32_t kind = 0;
};

VarOperand Variable(int line, const std::string& text)
{
    static const struct
    {
        const char* name;
        int32_t kind;
    } kinds[] = {{"self", -1},      {"other", -2},     {"all", -3},    {"noone", -4},
                 {"global", -5},    {"builtin", -6},   {"local", -7},  {"localself", -8},
                 {"stacktop", -9},  {"stackkey", -10}, {"scope", -11}, {"chain", -12},
                 {"argscope", -13}, {"unset", -14},    {"arg", -15},   {"static", -16}};
    VarOperand v;
    // The first dot divides the operand, so further dots belong to the name. An empty kind or an
    // empty name is refused.
    size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) Fail(line, "variable operand " + text);
    std::string kind = text.substr(0, dot);
    std::string name = text.substr(dot + 1);
    v.flags = 0x80000000u; // no index
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "[&]") == 0)
    {
        v.flags = 0x10000000u;
        name.resize(name.size() - 3);
    }
    else if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0)
    {
        v.flags = 0;
        name.resize(name.size() - 2);
    }
    v.name = name;
    // Returns before bit 0x20000000 is set and leaves field at 0. Its kind is -1, so stack.x and
    // self.x share one entry in the variable table.
    if (kind == "stack")
    {
        v.kind = -1;
        return v;
    }
    v.flags |= 0x20000000u;
    if (kind[0] == '#')
    {
        v.flags |= 0x40000000u;
        v.field = int32_t(Integer(line, kind.substr(1)));
        v.kind = v.field + 100000;
        return v;
    }
    for (const auto& k : kinds)
        if (kind == k.name)
        {
            v.field = k.kind;
            v.kind = k.kind;
            return v;
        }
    // Anything else must be a number, used unchanged as both field and kind: 5.x gives 5 for each.
    v.field = int32_t(Integer(line, kind));
    v.kind = v.field;
    return v;
}

// Layout from the top: opcode in 8 bits, second type in 4, first type in 4, field in 16. Only the
// low 16 bits of the field are kept, so -5 is stored as 0xFFFB: opcode 0xC0 with first type 5 and
// field -5 gives 0xC005FFFB.
uint32_t Word(uint8_t opcode, int t1, int t2, int32_t field)
{
    return uint32_t(opcode) << 24 | uint32_t(t2 & 15) << 20 | uint32_t(t1 & 15) << 16 | (uint32_t(field) & 0xFFFF);
}

} // namespace

// Works in two passes, because a branch may name a label further down: the first adds up sizes to
// place the labels, the second encodes. All offsets in the result are bytes from the start of this
// block. A faulty line throws std::invalid_argument with its number. intern is called in the
// second pass only, once for each pushed string.
AsmBlock Assemble(std::string_view text, const std::function<uint32_t(const std::string&)>& intern)
{
    AsmBlock out;
    std::vector<Line> lines = Split(text);
    // First pass: the byte offset of every label.
    uint32_t at = 0;
    auto sizeOf = [&](const Line& l) -> uint32_t
    {
        if (l.tokens.empty()) return 0;
        const std::string& w = l.tokens[0];
        if (w == ".line") return 0;
        if (w == ".word") return uint32_t(4 * (l.tokens.size() - 1));
        Decoded d = Decode(l.number, w);
        if (d.isBreak || !d.m) return 4;
        // Opcode bit 0x40 marks an instruction with an operand behind its word, so a push of type
        // 0 counts 4 + 8 = 12 bytes and a push of type 15 counts 4.
        if (d.m->opcode & 0x40) return 4 + kOperandBytes[d.t1];
        return 4;
    };
    for (const Line& l : lines)
    {
        if (!l.label.empty())
        {
            if (out.labels.count(l.label)) Fail(l.number, "label " + l.label + " placed twice");
            // Stored before the line's own size is added, so a label on a line of its own marks
            // the next instruction, or the end of the block when none follows.
            out.labels[l.label] = at;
        }
        at += sizeOf(l);
    }
    auto target = [&](const Line& l, const std::string& label, uint32_t here)
    {
        auto found = out.labels.find(label);
        if (found == out.labels.end()) Fail(l.number, "unknown label " + label);
        // The distance counts words from the branch instruction itself and is kept in 23 bits of
        // two's complement. A branch at byte 8 to a label at 20 gives 3; one at 20 back to 8 gives
        // 0x7FFFFD. Bit 23 stays clear for the caller.
        int32_t words = (int32_t(found->second) - int32_t(here)) / 4;
        return uint32_t(words) & 0x7FFFFF;
    };
    for (const Line& l : lines)
    {
        if (l.tokens.empty()) continue;
        const uint32_t here = uint32_t(out.words.size() * 4);
        const std::string& w = l.tokens[0];
        const size_t operands = l.tokens.size() - 1;
        auto need = [&](size_t n)
        {
            if (operands != n) Fail(l.number, w + " takes " + std::to_string(n) + " operand" + (n == 1 ? "" : "s"));
        };
        if (w == ".word")
        {
            // Raw words go out as given, cut to 32 bits, so -1 becomes 0xFFFFFFFF. Labels are not
            // looked up here.
            for (size_t i = 1; i < l.tokens.size(); ++i)
                out.words.push_back(uint32_t(Integer(l.number, l.tokens[i])));
            continue;
        }
        // Emits no code: it ties a source line number to the offset of the instruction that comes
        // next.
        if (w == ".line")
        {
            need(1);
            out.lines.push_back({here, uint32_t(Integer(l.number, l.tokens[1]))});
            continue;
        }
        Decoded d = Decode(l.number, w);
        if (d.isBreak)
        {
            // A named break brings its code from the table and takes no operand; only the plain
            // form reads one.
            int32_t code = d.breakCode;
            if (w == "break")
            {
                need(1);
                code = int32_t(Integer(l.number, l.tokens[1]));
            }
            else
                need(0);
            out.words.push_back(Word(0xFF, 15, 0, code));
            continue;
        }
        const uint8_t op = d.m->opcode;
        switch (op)
        {
        case 0xB6:
        case 0xB7:
        case 0xB8:
            need(1);
            out.words.push_back(uint32_t(op) << 24 | target(l, l.tokens[1], here));
            continue;
        case 0xBA:
        {
            // The form "struct label" sets bit 23, which target leaves free. With a single
            // operand, struct is still read as a label name.
            const bool isStruct = operands == 2 && l.tokens[1] == "struct";
            if (!isStruct) need(1);
            out.words.push_back(uint32_t(op) << 24 | (isStruct ? 0x800000u : 0) |
                                target(l, l.tokens[isStruct ? 2 : 1], here));
            continue;
        }
        case 0xBB:
            need(1);
            // The word exit is tested first, so this instruction cannot reach a label of that
            // name.
            if (l.tokens[1] == "exit")
                out.words.push_back(0xBBF00000u);
            else
                out.words.push_back(uint32_t(op) << 24 | target(l, l.tokens[1], here));
            continue;
        case 0xD9:
            if (d.t1 == 5)
            {
                // call.v: the callee value and its self are on the stack.
                need(1);
                out.words.push_back(Word(0x99, 5, 0, int32_t(Integer(l.number, l.tokens[1]))));
                continue;
            }
            need(2);
            out.words.push_back(Word(op, d.t1, 0, int32_t(Integer(l.number, l.tokens[2]))));
            // Records the offset of the instruction word, not of the zero word pushed after it.
            // Finish passes that offset on as the reference to the function.
            out.functions.push_back({l.tokens[1], here});
            out.words.push_back(0);
            continue;
        case 0xC0:
            need(1);
            switch (d.t1)
            {
            case 0:
            {
                double v = Real(l.number, l.tokens[1]);
                uint32_t parts[2];
                // Copies the bits in the host's order. On a little-endian host the low half comes
                // first, as in the 64-bit integer case below: 1.0 gives 0 and then 0x3FF00000.
                std::memcpy(parts, &v, 8);
                out.words.push_back(Word(op, 0, 0, 0));
                out.words.push_back(parts[0]);
                out.words.push_back(parts[1]);
                continue;
            }
            case 1:
            {
                float v = float(Real(l.number, l.tokens[1]));
                uint32_t bits;
                std::memcpy(&bits, &v, 4);
                out.words.push_back(Word(op, 1, 0, 0));
                out.words.push_back(bits);
                continue;
            }
            case 2:
                out.words.push_back(Word(op, 2, 0, 0));
                // Unlike a branch, this stores the label's offset in bytes from the start of the
                // block, not a distance in words.
                if (l.tokens[1][0] == '@')
                {
                    // The byte offset of a label (the code offsets of the try hook).
                    auto found = out.labels.find(l.tokens[1].substr(1));
                    if (found == out.labels.end()) Fail(l.number, "unknown label " + l.tokens[1].substr(1));
                    out.words.push_back(found->second);
                }
                else
                    out.words.push_back(uint32_t(Integer(l.number, l.tokens[1])));
                continue;
            case 3:
            {
                int64_t v = Integer(l.number, l.tokens[1]);
                out.words.push_back(Word(op, 3, 0, 0));
                out.words.push_back(uint32_t(uint64_t(v)));
                out.words.push_back(uint32_t(uint64_t(v) >> 32));
                continue;
            }
            case 4:
            {
                const std::string& s = l.tokens[1];
                uint32_t v = s == "true" ? 1 : s == "false" ? 0 : uint32_t(Integer(l.number, s));
                out.words.push_back(Word(op, 4, 0, 0));
                out.words.push_back(v);
                continue;
            }
            case 6:
            {
                const std::string& s = l.tokens[1];
                // Split has already resolved the escapes and kept the outer quotes, which are
                // taken off here. The empty string passes as a token of just two quotes.
                if (s.size() < 2 || s.front() != '"' || s.back() != '"') Fail(l.number, "push.s takes a string");
                out.words.push_back(Word(op, 6, 0, 0));
                out.words.push_back(intern(s.substr(1, s.size() - 2)));
                continue;
            }
            // The value travels in the field of the instruction word, so no second word follows
            // and only 16 bits of it are kept.
            case 15:
                out.words.push_back(Word(op, 15, 0, int32_t(Integer(l.number, l.tokens[1]))));
                continue;
            // Other types leave the inner switch and fall through to the variable form, which
            // refuses those it does not take.
            default:
                break;
            }
            [[fallthrough]];
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0x45:
        {
            // With first type 15 the operand is a plain number in the field, with no variable and
            // no reference word.
            if (op == 0x45 && d.t1 == 15)
            {
                need(1);
                out.words.push_back(Word(op, 15, d.t2, int32_t(Integer(l.number, l.tokens[1]))));
                continue;
            }
            need(1);
            if (d.t1 != 5 && !(op == 0x45 && d.t1 == 2)) Fail(l.number, w + " needs a variable type");
            VarOperand v = Variable(l.number, l.tokens[1]);
            // Two words go out: the instruction with the instance field, then the flags. The
            // second type is kept for 0x45 only, since Decode would otherwise have put a copy of
            // the first there. The recorded offset is that of the first word.
            out.words.push_back(Word(op, d.t1, op == 0x45 ? d.t2 : 0, v.field));
            out.variables.push_back({v.name, v.kind, here});
            out.words.push_back(v.flags);
            continue;
        }
        case 0x80:
        case 0x05:
            need(1);
            out.words.push_back(Word(op, d.t1, op == 0x05 ? d.t2 : 0, int32_t(Integer(l.number, l.tokens[1]))));
            continue;
        case 0x84:
        case 0x86:
            need(1);
            out.words.push_back(Word(op, d.t1, 0, int32_t(Integer(l.number, l.tokens[1]))));
            continue;
        case 0x9C:
        case 0x9D:
        case 0x9E:
            need(0);
            out.words.push_back(Word(op, d.t1, 0, 0));
            continue;
        case 0x15:
        {
            need(1);
            static const char* names[] = {"", "lt", "le", "eq", "ne", "ge", "gt"};
            int32_t kind = -1;
            for (int k = 1; k <= 6; ++k)
                if (l.tokens[1] == names[k]) kind = k;
            if (kind < 0) kind = int32_t(Integer(l.number, l.tokens[1]));
            // The comparison goes into bits 8-11: ge is number 5 and gives the field 0x500. A
            // number may stand in place of the name, of which the low 4 bits count.
            out.words.push_back(Word(op, d.t1, d.t2, (kind & 0xF) << 8));
            continue;
        }
        default:
        {
            // conv and the arithmetic family: an optional field (mode in bits 8-11, or the whole field as a number).
            int32_t field = 0;
            if (operands == 1)
                field = int32_t(Integer(l.number, l.tokens[1]));
            else
                need(0);
            // Values 1 to 15 are taken as a mode and moved up, others as the finished field: 2 and
            // 0x200 both give 0x200.
            if (field > 0 && field < 16) field <<= 8;
            out.words.push_back(Word(op, d.t1, d.t2, field));
            continue;
        }
        }
    }
    return out;
}

// ---- Into a writer ----

Assembler::Assembler(GameDataWriter& writer) : m_writer(writer) {}

// Assembles before the entry is added, so a text that throws leaves no half-made code entry in the
// writer, though strings it interned before the error have already been handed over. The block is
// kept under its index for AddShared and Finish.
int32_t Assembler::AddCode(const std::string& name, std::string_view text, uint16_t locals, uint16_t arguments)
{
    AsmBlock block = Assemble(text, [this](const std::string& s) { return m_writer.Raw().InternText(s); });
    int32_t index = m_writer.AddCode(name);
    CodeDesc& desc = *m_writer.code[size_t(index)];
    desc.words = block.words;
    desc.locals = locals;
    desc.arguments = arguments;
    m_blocks[index] = std::move(block);
    return index;
}

// Adds a code entry that starts at a label inside another entry's block. The owner must be an
// index returned by AddCode, otherwise at() throws std::out_of_range. The new entry gets no block
// of its own, so Finish does not count the owner's references a second time.
int32_t Assembler::AddShared(const std::string& name, int32_t owner, const std::string& label, uint16_t locals,
                             uint16_t arguments)
{
    const AsmBlock& block = m_blocks.at(owner);
    auto found = block.labels.find(label);
    // Checked before AddCode is called, so an unknown label adds nothing to the writer.
    if (found == block.labels.end()) throw std::invalid_argument("gamedata: no label " + label + " in " + name);
    int32_t index = m_writer.AddCode(name);
    CodeDesc& desc = *m_writer.code[size_t(index)];
    desc.sharedBlockOf = owner;
    desc.startOffset = found->second;
    desc.locals = locals;
    desc.arguments = arguments;
    return index;
}

// Turns the references of the kept blocks into the writer's variable and function tables. Call it
// once, after the last AddCode: a second call would append the same references again, and blocks
// added later would be left out.
void Assembler::Finish()
{
    // Tables the writer already has are extended, not replaced.
    if (!m_writer.variables) m_writer.variables = VariablesDesc{};
    if (!m_writer.functions) m_writer.functions = FunctionsDesc{};
    VariablesDesc& vars = *m_writer.variables;
    FunctionsDesc& funcs = *m_writer.functions;
    for (const auto& [code, block] : m_blocks)
    {
        for (const AsmBlock::VarRef& r : block.variables)
        {
            VariableDesc* entry = nullptr;
            // Name and kind must both agree, so self.x and global.x are two variables.
            for (VariableDesc& e : vars.entries)
                if (e.name == r.name && e.kind == r.kind) entry = &e;
            if (!entry)
            {
                // The third value is the number of entries before this one, which is its own
                // position in the table.
                vars.entries.push_back(VariableDesc{r.name, r.kind, int32_t(vars.entries.size()), {}});
                entry = &vars.entries.back();
                // Only a new entry is counted. Kind -5 counts as global and -7 not at all; the
                // rest, including -16 and the 100000 range of "#n", count as instance variables.
                if (r.kind == -5)
                    ++vars.globalCount;
                else if (r.kind != -7)
                    ++vars.instanceCount;
            }
            entry->refs.push_back(CodeRef{uint32_t(code), r.offset});
        }
        for (const AsmBlock::FuncRef& r : block.functions)
        {
            FunctionDesc* entry = nullptr;
            // Functions are matched by name alone, so calls from different blocks gather under one
            // entry.
            for (FunctionDesc& e : funcs.entries)
                if (e.name == r.name) entry = &e;
            if (!entry)
            {
                funcs.entries.push_back(FunctionDesc{r.name, {}});
                entry = &funcs.entries.back();
            }
            entry->refs.push_back(CodeRef{uint32_t(code), r.offset});
        }
    }
}

} // namespace gamedata
