// Writes the seed files of the byte-code fuzz target: assembled programs as raw instruction words, one file each.
#include "lib/Assembler.h"
#include "seeds/SeedMain.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Each array entry is one program, its instructions separated by \n and its jump targets written
// as label lines such as top:. Literals without a comma between them join into one string, so a
// long program needs its own \n at the break, and a dropped comma would merge two programs. The
// third entry, for example, counts local.i from 0, leaves through bf done once it is no longer
// below 10, and returns 10.
const char* const kPrograms[] = {
    "push.d 1\nconv.d.v\npush.d 2\nconv.d.v\nadd.v.v\nret.v",
    "push.i 7\npush.i 3\nmod.i.i\npush.i 2\nshl.i.i\nconv.i.v\nret.v",
    "push.e 0\nconv.i.v\npop.v.v local.i\ntop:\npush.v local.i\npush.e 10\nconv.i.v\nset.v.v lt\nbf done\n"
    "push.v local.i\npush.e 1\nconv.i.v\nadd.v.v\npop.v.v local.i\nb top\ndone:\npush.v local.i\nret.v",
    "push.s \"a\"\npush.s \"b\"\nadd.s.s\nconv.s.v\ndup.v 0\npopz.v\nret.v",
    "call.i @@NewPWLArray@@ 0\npop.v.v local.a\npush.d 7\nconv.d.v\npush.v local.a\npush.e 2\npushac\npush.e 1\n"
    "popaf\npush.v local.a\npush.e 2\npushaf\nret.v",
    "push.i -1\nconv.i.v\npush.i @c\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\npush.d 3\nconv.d.v\n"
    "call.i @@throw@@ 1\npopz.v\nexit.i\nc:\ncall.i @@finish_catch@@ 0\npopz.v\nret.v",
    "push.e -1\npushenv e\nb:\npush.d 1\nconv.d.v\npopz.v\ne:\npopenv b\nexit.i",
    "push.d 2.5\nconv.d.v\nconv.v.b\nnot.b\nconv.b.s\npopz.s\nisstaticok\npopz.i\nsetstatic\nexit.i",
};

// Built-in and function names resolve at load; here only their operand words matter, so calls keep 0.
uint32_t NoStrings(const std::string&)
{
    // The argument is ignored, so different strings all get the same number.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return gamedata::seeds::SeedMain(argc, argv,
                                     [](const std::string& dir)
                                     {
                                         // Numbering follows the order of kPrograms: the first
                                         // entry becomes seed_0 and the eighth seed_7. Inserting
                                         // an entry in the middle renames the seeds after it, so
                                         // add new ones at the end to keep the names stable.
                                         int n = 0;
                                         for (const char* text : kPrograms)
                                         {
                                             // Assembling comes before the file is opened, so a
                                             // program that throws here leaves no empty seed
                                             // behind.
                                             gamedata::AsmBlock block = gamedata::Assemble(text, &NoStrings);
                                             const std::string path = dir + "/seed_" + std::to_string(n++);
                                             FILE* f = std::fopen(path.c_str(), "wb");
                                             if (!f) throw std::runtime_error("cannot write " + path);
                                             // The count is in 4-byte words, with no header before
                                             // them: a block of five words gives a 20-byte file.
                                             std::fwrite(block.words.data(), 4, block.words.size(), f);
                                             std::fclose(f);
                                         }
                                     });
}
