// Byte-code assembler: programs written one instruction a line, in the mnemonics and type suffixes of the runtime's
// byte-code listing, become code entries with their variable and function references and string texts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gamedata
{

class GameDataWriter;

// One assembled block. Variable and function operands hold only their flag bits: the writer chains the references
// through them and the loader patches the ids in.
struct AsmBlock
{
    struct VarRef
    {
        std::string name;
        int32_t kind = 0;    // instance kind the access names (for the variable chunk)
        uint32_t offset = 0; // byte offset of the instruction
    };
    struct FuncRef
    {
        std::string name;
        uint32_t offset = 0;
    };
    std::vector<uint32_t> words;
    std::vector<VarRef> variables;
    std::vector<FuncRef> functions;
    std::map<std::string, uint32_t> labels;
    std::vector<std::pair<uint32_t, uint32_t>> lines; // {byte offset, source line} from ".line"
};

// Assembles a program. Texts of push.s go through `intern`, which returns their string-table index. Throws
// std::invalid_argument("line <n>: <reason>") for text it cannot read.
//
// Syntax, one instruction a line (';' starts a comment, "name:" places a label):
//   push.i 5   push.i @label (its byte offset)   push.d 2.5   push.l 7   push.f 1.5   push.b true   push.e -3   push.s
//   "text" push.v self.hp   push.v global.score[]   push.l.v local.i   push.g.v global.x   push.b.v builtin.room_speed
//   push.i.e 7 (the short push)   pushv.v -10   pop.v.d self.x   pop.e.v 2 (reorder)   popv.v.v -10
//   dup.v 0   conv.i.v   add.v.v [mode]   set.d.d lt|le|eq|ne|ge|gt|<n>   neg.d   not.b
//   b label   bt label   bf label   pushenv label   pushenv struct label   popenv label   popenv exit
//   call.i name argc   call.v argc   ret.v   exit.i   popz.v
//   chkindex pushaf popaf pushac setowner isstaticok setstatic savearef restorearef   break <code>
//   .word 0x12345678   .line 12
// Variable operands: <kind>.<name> with kind self, other, all, noone, global, builtin, local, localself, stacktop,
// stackkey, scope, chain, argscope, unset, arg, static, stack (the kind is popped), an object index, or #<n> for
// instance 100000 + n; "[]" after the name pops an array index, "[&]" also marks an array reference.
AsmBlock Assemble(std::string_view text, const std::function<uint32_t(const std::string&)>& intern);

// Puts assembled programs into a writer: code entries, and, once Finish runs, the variable and function chunks.
class Assembler
{
  public:
    explicit Assembler(GameDataWriter& writer);

    // A code entry of its own; returns its code index. arguments: low 13 bits the argument count, top 3 the flags.
    int32_t AddCode(const std::string& name, std::string_view text, uint16_t locals = 0, uint16_t arguments = 0);
    // An entry that runs inside the block of `owner` from one of its labels.
    int32_t AddShared(const std::string& name, int32_t owner, const std::string& label, uint16_t locals = 0,
                      uint16_t arguments = 0);
    const AsmBlock& Block(int32_t code) const { return m_blocks.at(code); }
    // Writes the variable and function references of every code entry added (before the writer builds).
    void Finish();

  private:
    GameDataWriter& m_writer;
    std::map<int32_t, AsmBlock> m_blocks;
};

} // namespace gamedata
