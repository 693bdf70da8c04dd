// mkgamedata's refusals: a small fixture manifest and compiled game, each broken in one way, refused naming the row
// or the compiled name at fault.
#include "GameBuild.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace manifest;

namespace
{

struct Texts
{
    std::string objects = "# index\tname\n"
                          "0\tFish\t\t0\t0\t1\t0\tspr_fish\t\tmeasured\tthe fish base\n"
                          "1\tCod\tFish\t-4\t0\t1\t0\tspr_fish\t\tchosen\ta fish\n"
                          "3\tWall\t\t0\t0\t1\t1\tspr_wall\tspr_wall\tchosen\tterrain\n";
    std::string sprites = "4\tspr_fish\t64\t32\t32\t16\t4\tfish\tprecise\ta fish with its bones frame\n"
                          "5\tspr_wall\t32\t32\t0\t0\t1\twall\trect\ta wall\n";
    std::string sounds = "2\tsnd_reel\tnoise:0.5\t0.2\t1\tthe reel\n";
    std::string fonts = "0\tfnt_small\tDejaVuSans\t12\t0\t32\t126\tsmall text\n";
    std::string paths = "7\tpth_loop\t1\t1\t4\tellipse:100:100:50:20:8\ta loop\n";
    std::string room = "room\tSea\t0\nsize\t2000\t1000\ninstance\tCod\t10\t20\t# the only fish\n";
};

// The file names passed here become the prefix of the refusal messages. CheckManifest comes last
// because it needs the tables together: a row in objects names sprites that are parsed after it.
Manifest Load(const Texts& t)
{
    Manifest m;
    ParseObjects(t.objects, "objects.tsv", m);
    ParseSprites(t.sprites, "sprites.tsv", m);
    ParseSounds(t.sounds, "sounds.tsv", m);
    ParseFonts(t.fonts, "fonts.tsv", m);
    ParsePaths(t.paths, "paths.tsv", m);
    m.rooms.push_back(ParseRoom(t.room, "rooms/Sea.room"));
    m.art.folder = PW_MANIFEST_DIR "/art"; // the game's family templates draw the fixture's sprites
    CheckManifest(m);
    return m;
}

// A compiled game that agrees with Texts. The position in g.code is the code index FillWriter
// hands out, from 0 for the collision with Wall to 5 for the script weigh, so inserting a name in
// the middle shifts the numbers the first test expects.
CompiledGame Game()
{
    CompiledGame g;
    g.code = {"pwl_Object_Cod_Collision_Wall", "pwl_Object_Cod_Other_12", "pwl_Object_Fish_Create_0",
              "pwl_RoomCC_Sea_0_Create",       "pwl_Room_Sea_Create",     "pwl_Script_weigh"};
    g.objects = {{"Cod", 1}, {"Fish", 0}};
    // The numbers after the index depend on the kind: frames, width and height for a sprite, size
    // for a font, number of points for a path.
    g.assets = {{CompiledGame::AssetKind::Sprite, "spr_fish", 4, 4, 64, 32},
                {CompiledGame::AssetKind::Sound, "snd_reel", 2},
                {CompiledGame::AssetKind::Font, "fnt_small", 0, 12},
                {CompiledGame::AssetKind::Path, "pth_loop", 7, 8}};
    return g;
}

// Only a ManifestError counts as a refusal; another exception passes through and fails the test.
// If nothing is thrown, "(accepted)" comes back, which contains none of the expected messages and
// so shows up in the failure text.
std::string Refusal(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const ManifestError& e)
    {
        return e.what();
    }
    return "(accepted)";
}

// Changes the first match only. ASSERT_NE needs a void function and leaves just this helper, but
// it still marks the test as failed, so an edit that no longer matches the fixture can't go
// unnoticed.
void Replace(std::string& s, const std::string& from, const std::string& to)
{
    size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
}

} // namespace

TEST(ManifestRefusal, TheFixtureIsAccepted)
{
    // The baseline for the two tests after it: since the unedited fixture passes, a refusal there
    // comes from the one edit made.
    Manifest m = Load(Texts{});
    EXPECT_NO_THROW(CheckCompiledGame(m, Game()));
    gamedata::GameDataWriter w;
    FillWriter(m, Game(), w);
    ASSERT_EQ(w.objects.size(), 4u);
    EXPECT_FALSE(w.objects[2]);
    // Events bind to the code index of their name; a collision takes the other object's index.
    const auto& cod = *w.objects[1];
    ASSERT_EQ(cod.events.size(), 2u);
    // Type 4 comes from the word Collision, with Wall's index 3 as the subtype; type 7 below comes
    // from Other, with 12 taken from the name.
    EXPECT_EQ(cod.events[0].type, 4u);
    EXPECT_EQ(cod.events[0].subtype, 3);
    EXPECT_EQ(cod.events[0].codeIndex, 0);
    EXPECT_EQ(cod.events[1].type, 7u);
    EXPECT_EQ(cod.events[1].subtype, 12);
    EXPECT_EQ(cod.events[1].codeIndex, 1);
    EXPECT_EQ(cod.parent, 0);
    EXPECT_EQ(cod.depth, -4);
    EXPECT_TRUE(w.objects[3]->solid);
    ASSERT_EQ(w.rooms.size(), 1u);
    // Index 4 is pwl_Room_Sea_Create, the room's own code. Index 3 on the instance is
    // pwl_RoomCC_Sea_0_Create, whose 0 picks the first instance line.
    EXPECT_EQ(w.rooms[0]->creationCode, 4);
    EXPECT_EQ(w.rooms[0]->instances[0].creationCode, 3);
    EXPECT_EQ(w.rooms[0]->instances[0].objectIndex, 1);
    ASSERT_EQ(w.scripts.size(), 1u);
    EXPECT_EQ(w.scripts[0]->name, "weigh");
    EXPECT_EQ(w.scripts[0]->codeIndex, 5);
    ASSERT_EQ(w.sounds.size(), 3u);
    // The sound sits at slot 2, but audioIndex is 0: the only sound gets the first audio entry,
    // not its slot number.
    EXPECT_EQ(w.sounds[2]->audioIndex, 0);
    EXPECT_EQ(w.paths[7]->points.size(), 8u);
}

TEST(ManifestRefusal, EachBrokenManifestIsRefusedNamingTheRow)
{
    struct Case
    {
        const char* what;
        std::function<void(Texts&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"duplicate name", [](Texts& t) { t.objects += "2\tCod\t\t0\t0\t1\t0\t\t\tchosen\tagain\n"; },
         "objects.tsv:5: duplicate object name Cod (first at objects.tsv:3)"},
        {"duplicate index", [](Texts& t) { t.objects += "1\tHake\t\t0\t0\t1\t0\t\t\tchosen\tclash\n"; },
         "objects.tsv:5: duplicate object index 1 (Hake; Cod at objects.tsv:3)"},
        {"unknown parent", [](Texts& t) { Replace(t.objects, "Cod\tFish", "Cod\tFush"); },
         "objects.tsv:3: unknown parent Fush"},
        {"cyclic parents", [](Texts& t) { Replace(t.objects, "0\tFish\t\t", "0\tFish\tCod\t"); },
         "objects.tsv:2: cyclic parents of Fish"},
        {"missing sprite", [](Texts& t) { Replace(t.objects, "spr_wall\tspr_wall", "spr_wall\tspr_mask"); },
         "objects.tsv:4: missing mask sprite spr_mask"},
        {"zero size", [](Texts& t) { Replace(t.sprites, "spr_wall\t32\t32", "spr_wall\t32\t0"); },
         "sprites.tsv:2: sprite spr_wall has a zero size"},
        {"no frames", [](Texts& t) { Replace(t.sprites, "\t4\tfish", "\t0\tfish"); },
         "sprites.tsv:1: sprite spr_fish has no frames"},
        {"no reason", [](Texts& t) { Replace(t.fonts, "\tsmall text", "\t"); }, "fonts.tsv:1: the row gives no reason"},
        {"unknown sound", [](Texts& t) { Replace(t.sounds, "noise:0.5", "hiss:0.5"); },
         "sounds.tsv:1: unknown synthesised sound 'hiss:0.5'"},
        {"unknown shape", [](Texts& t) { Replace(t.paths, "ellipse:", "spiral:"); }, "paths.tsv:1: unknown path shape"},
        {"unknown room object", [](Texts& t) { Replace(t.room, "instance\tCod", "instance\tHake"); },
         "rooms/Sea.room:3: unknown object Hake"},
        {"instance scaled to nothing", [](Texts& t) { Replace(t.room, "\t10\t20\t", "\t10\t20\t4\t0\t"); },
         "rooms/Sea.room:3: a scale of 0 makes nothing of the instance"},
        {"instance with one scale", [](Texts& t) { Replace(t.room, "\t10\t20\t", "\t10\t20\t4\t"); },
         "rooms/Sea.room:3: instance takes 3 values (object, x, y), or 5 with a scale"},
        {"bad field", [](Texts& t) { Replace(t.objects, "Cod\tFish\t-4", "Cod\tFish\tdeep"); },
         "objects.tsv:3: bad depth 'deep'"},
    };
    for (const Case& c : cases)
    {
        Texts t;
        c.edit(t);
        std::string got = Refusal([&] { Load(t); });
        EXPECT_NE(got.find(c.message), std::string::npos) << c.what << ": " << got;
    }
}

TEST(ManifestRefusal, EachMismatchOfTheCompiledGameIsRefusedNamingIt)
{
    struct Case
    {
        const char* what;
        std::function<void(CompiledGame&)> edit;
        const char* message;
    };
    using K = CompiledGame::AssetKind;
    // Mismatches are appended to the valid lists, so the existing entries keep their positions.
    // Wall with index 2 hits the empty object slot, while spr_cod with index 4 hits a slot filled
    // under another name. A collision reads the rest of the name as one object, hence Red_Hake.
    const Case cases[] = {
        {"handler of an unknown object", [](CompiledGame& g) { g.code.push_back("pwl_Object_Hake_Step_0"); },
         "pwl_Object_Hake_Step_0: object Hake is not in the manifest"},
        {"collision with an unknown object",
         [](CompiledGame& g) { g.code.push_back("pwl_Object_Cod_Collision_Red_Hake"); },
         "pwl_Object_Cod_Collision_Red_Hake: object Red_Hake is not in the manifest"},
        {"no event word", [](CompiledGame& g) { g.code.push_back("pwl_Object_Cod_Swim_0"); },
         "pwl_Object_Cod_Swim_0 names no event"},
        {"creation code of an unknown room", [](CompiledGame& g) { g.code.push_back("pwl_Room_Lake_Create"); },
         "pwl_Room_Lake_Create: room Lake is not in the manifest"},
        {"instance code past the room", [](CompiledGame& g) { g.code.push_back("pwl_RoomCC_Sea_1_Create"); },
         "pwl_RoomCC_Sea_1_Create: room Sea has no instance 1"},
        {"object handle at another index",
         [](CompiledGame& g) {
             g.objects.push_back({"Wall", 2});
         },
         "object handle Wall states index 2, which holds nothing (Wall is 3)"},
        {"object handle of an unknown object",
         [](CompiledGame& g) {
             g.objects.push_back({"Hake", 2});
         },
         "object handle Hake names no object"},
        {"object handle without an index",
         [](CompiledGame& g) {
             g.objects.push_back({"Wall", -1});
         },
         "object handle Wall states no index (write pwl::Object Wall{\"Wall\", 3})"},
        {"sprite index empty",
         [](CompiledGame& g) {
             g.assets.push_back({K::Sprite, "spr_fish", 6});
         },
         "sprite handle spr_fish (6): no sprite at that index"},
        {"sprite of another name",
         [](CompiledGame& g) {
             g.assets.push_back({K::Sprite, "spr_cod", 4});
         },
         "sprite handle spr_cod (4): that index holds spr_fish"},
        {"too few frames",
         [](CompiledGame& g) {
             g.assets.push_back({K::Sprite, "spr_fish", 4, 6});
         },
         "needs 6 frames, spr_fish has 4"},
        {"another size",
         [](CompiledGame& g) {
             g.assets.push_back({K::Sprite, "spr_wall", 5, 1, 32, 64});
         },
         "needs 32 x 64, spr_wall is 32 x 32"},
        {"sound index empty",
         [](CompiledGame& g) {
             g.assets.push_back({K::Sound, "snd_reel", 3});
         },
         "sound handle snd_reel (3): no sound at that index"},
        {"font of another size",
         [](CompiledGame& g) {
             g.assets.push_back({K::Font, "fnt_small", 0, 14});
         },
         "needs size 14, fnt_small is 12"},
        {"path with too few points",
         [](CompiledGame& g) {
             g.assets.push_back({K::Path, "pth_loop", 7, 9});
         },
         "needs 9 points, pth_loop has 8"},
    };
    Manifest m = Load(Texts{});
    for (const Case& c : cases)
    {
        CompiledGame g = Game();
        c.edit(g);
        std::string got = Refusal([&] { CheckCompiledGame(m, g); });
        EXPECT_NE(got.find(c.message), std::string::npos) << c.what << ": " << got;
        gamedata::GameDataWriter w;
        // FillWriter has to refuse the same input on its own, so a caller that skips
        // CheckCompiledGame still gets the exception.
        EXPECT_THROW(FillWriter(m, g, w), ManifestError) << c.what;
    }
}

TEST(ManifestRefusal, CodeNamesSplitFromTheRightOnTheEventWord)
{
    // The owner itself contains an underscore, so the name can't be cut at the first one after the
    // prefix. Other is the event word, what stands before it is the owner and 12 is the subtype.
    CodeBinding b = ParseCodeName("pwl_Object_Red_Skitter_Other_12");
    EXPECT_EQ(b.kind, CodeBinding::Kind::Event);
    EXPECT_EQ(b.owner, "Red_Skitter");
    EXPECT_EQ(b.eventType, 7u);
    EXPECT_EQ(b.subtype, 12);
    // For a collision the part after the event word is an object name, kept whole: cutting at the
    // last underscore would give Skitter instead of Red_Skitter.
    b = ParseCodeName("pwl_Object_Lure_Collision_Red_Skitter");
    EXPECT_EQ(b.owner, "Lure");
    EXPECT_EQ(b.collisionWith, "Red_Skitter");
    b = ParseCodeName("pwl_RoomCC_New_World_0_Create");
    EXPECT_EQ(b.kind, CodeBinding::Kind::InstanceCode);
    EXPECT_EQ(b.owner, "New_World");
    EXPECT_EQ(b.instance, 0);
    EXPECT_EQ(ParseCodeName("pwl_GlobalScript_fish_init").owner, "fish_init");
    // A pwl_Method_ name yields Kind::Other instead of a refusal.
    EXPECT_EQ(ParseCodeName("pwl_Method_x").kind, CodeBinding::Kind::Other);
}
