// Writes the seed files of the data-file fuzz target: small data files that reach every chunk writer.
#include "lib/GameDataWriter.h"
#include "seeds/SeedMain.h"

#include <string>

using namespace gamedata;

namespace
{

// The smallest case: apart from the game name, everything keeps the writer's defaults.
void Minimal(const std::string& dir)
{
    GameDataWriter w(15);
    w.header.gameName = "Seed";
    w.WriteFile(dir + "/minimal.win");
}

void OldHeader(const std::string& dir)
{
    // The room order lists two rooms although none is added to the writer.
    GameDataWriter w(7);
    w.header.roomOrder = {0, 1};
    w.WriteFile(dir + "/format7.win");
}

void Everything(const std::string& dir)
{
    GameDataWriter w(15);
    w.header.gameName = "Seed";
    w.header.displayName = "Seed Game";
    w.header.windowFlags = 0x800;
    w.header.roomOrder = {0};
    // The optional tables (options, languages, variables, functions, tags) must be assigned before
    // -> may reach into them.
    w.options = OptionsDesc{};
    w.options->constants = {{"@@SleepMargin", "2"}};
    w.languages = LanguagesDesc{};
    w.languages->entryNames = {"hi"};
    w.languages->languages = {{"English", "GB", {"Hello"}}};
    // This code entry has to be added first and the steer script's second: the literals below
    // count on it, with 0 in each CodeRef meaning this entry and 1 in globalInit and in the second
    // Fish event meaning steer.
    int32_t create = w.AddCode("pwl_Object_Fish_Create_0");
    w.code[create]->words = {0xC0000000, 0x0, 0x99000000, 0x0};
    w.AddScript("pwl_Script_steer", w.AddCode("pwl_Script_steer"));
    w.globalInit = std::vector<int32_t>{1};
    w.variables = VariablesDesc{1, 1, 0, {}};
    // A CodeRef is a code index and a byte offset into its words. Offset 0 is the word 0xC0000000,
    // and offset 8 in the function entry below is the third word, 0x99000000. Changing the words
    // means moving these offsets too.
    w.variables->entries.push_back({"spd", 0, 100000, {CodeRef{0, 0}}});
    w.functions = FunctionsDesc{};
    w.functions->entries.push_back({"floor", {CodeRef{0, 8}}});
    w.functions->codeLocals.push_back({"pwl_Script_steer", {"i"}});
    ObjectDesc fish;
    fish.name = "Fish";
    fish.vertices = {{0, 0}, {1, 1}};
    fish.events = {EventDesc{0, 0, create}, EventDesc{3, 0, 1}};
    w.AddObject(fish);
    ObjectDesc child;
    child.name = "Cod";
    // Parent 0 is Fish, so Fish must stay the first object added.
    child.parent = 0;
    w.AddObject(child);
    w.tags = TagsDesc{};
    w.tags->assets = {{1, 0, {"fish"}}};
    BackgroundDesc bg;
    bg.name = "sea";
    bg.tileValues = {8, 8, 0, 0, 1, 1, 1};
    bg.tileFrames = {0};
    w.AddBackground(bg);
    w.WriteFile(dir + "/everything.win");
}

} // namespace

int main(int argc, char** argv)
{
    return gamedata::seeds::SeedMain(argc, argv,
                                     [](const std::string& dir)
                                     {
                                         // Each function builds its own writer and file, so their
                                         // order does not matter, but an exception in one skips
                                         // those after it.
                                         Minimal(dir);
                                         OldHeader(dir);
                                         Everything(dir);
                                     });
}
