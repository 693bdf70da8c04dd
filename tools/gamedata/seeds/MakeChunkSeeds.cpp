// Writes the seed files of the second-pass fuzz target: small data files, in several format versions, that reach the
// options, languages, backgrounds, scripts, code lists, objects, tags, timelines, shaders, sequences, curves, code,
// variable and function readers.
#include "lib/GameDataWriter.h"
#include "seeds/SeedMain.h"

#include <string>

using namespace gamedata;

namespace
{

// Fish <- Cod <- SmallCod, a Boat that collides with Fish (widened to its descendants) and a Lure whose parent
// index points past the table.
void AddFamily(GameDataWriter& w, int32_t code)
{
    ObjectDesc fish;
    fish.name = "Fish";
    fish.depth = -10;
    if (w.FormatVersion() >= 6)
    {
        fish.vertices = {{0, 0}, {4, 0}, {4, 2}};
        fish.usesPhysics = true;
    }
    fish.events = {EventDesc{0, 0, code}, EventDesc{3, 0, code}, EventDesc{2, 11, code}, EventDesc{7, 10, code}};
    int32_t fishIndex = w.AddObject(fish);

    ObjectDesc cod;
    cod.name = "Cod";
    cod.parent = fishIndex;
    cod.events = {EventDesc{3, 0, code}, EventDesc{8, 0, code}};
    int32_t codIndex = w.AddObject(cod);

    ObjectDesc small;
    small.name = "SmallCod";
    small.parent = codIndex;
    small.managed = true;
    w.AddObject(small);

    ObjectDesc boat;
    boat.name = "Boat";
    boat.solid = true;
    boat.events = {EventDesc{4, fishIndex, code}, EventDesc{4, codIndex, code}, EventDesc{9, 32, code}};
    w.AddObject(boat);

    w.objects.push_back(std::nullopt);

    ObjectDesc lure;
    lure.name = "Lure";
    lure.parent = 99;
    lure.sprite = int32_t(0x80000003u);
    lure.events = {EventDesc{6, 4, code}, EventDesc{13, 1, code}};
    w.AddObject(lure);
}

void Objects(const std::string& dir, uint8_t version, const char* file)
{
    GameDataWriter w(version);
    w.header.gameName = "Seed";
    int32_t code = w.AddCode("pwl_Object_Fish_Create_0");
    AddFamily(w, code);
    w.WriteFile(dir + "/" + file);
}

// Scripts bound to code, the variable and function chains over the code, code-local names, GLOB and GMEN.
void Code15(const std::string& dir)
{
    GameDataWriter w(15);
    w.header.gameName = "Seed";
    int32_t steer = w.AddCode("pwl_Script_steer");
    // Five instructions with operands: two variable references, then three function references.
    w.code[steer]->words = {0xC0000000, 0x0, 0xC0000000, 0x0, 0xD9000000, 0x0, 0xD9000000, 0x0, 0xD9000000, 0x0};
    int32_t init = w.AddCode("pwl_GlobalScript_init");
    w.code[init]->words = {0x45000000, 0x0};
    int32_t shared = w.AddCode("pwl_Script_shared");
    w.code[shared]->sharedBlockOf = steer;
    w.code[shared]->startOffset = 16;
    w.AddScript("pwl_Script_steer", steer);
    w.AddScript("pwl_GlobalScript_init", init);
    w.scripts.push_back(std::nullopt);
    w.scripts.push_back(ScriptDesc{"Vector", shared, true});
    w.globalInit = std::vector<int32_t>{init};
    w.gameEnd = std::vector<int32_t>{steer, init};
    w.variables = VariablesDesc{2, 3, 1, {}};
    w.variables->entries.push_back({"spd", 0, 100000, {CodeRef{0, 0}, CodeRef{0, 8}}});
    w.variables->entries.push_back({"money", -5, 100001, {CodeRef{1, 0}}});
    w.functions = FunctionsDesc{};
    w.functions->entries.push_back({"floor", {CodeRef{0, 16}}});
    w.functions->entries.push_back({"pwl_Script_steer", {CodeRef{0, 24}, CodeRef{0, 32}}});
    w.functions->codeLocals.push_back({"pwl_Script_steer", {"i", "j"}});
    w.functions->codeLocals.push_back({"pwl_GlobalScript_init", {}});
    w.WriteFile(dir + "/code15.win");
}

// Older formats: instructions in the old opcode numbering (remapped in place), the old variable and function
// layouts, scripts without code.
void CodeOld(const std::string& dir, uint8_t version, const char* file)
{
    GameDataWriter w(version);
    w.header.gameName = "Seed";
    w.header.roomOrder = {0};
    int32_t main = w.AddCode("code_main");
    // Instructions with a 4-byte operand (0x40 in the top byte, operand kind 1 or 2), the old comparisons 0x11 and
    // 0x13, and a return.
    w.code[main]->words = {0x40010000, 0x7, 0x11000000, 0x13000000, 0x5A020000, 0x0, 0x5A020000, 0x0, 0x9D000000};
    int32_t other = w.AddCode("code_other");
    w.code[other]->words = {0x5A020000, 0x0, 0x1F000000};
    w.AddScript("main", main);
    w.AddScript("other", other);
    w.variables = VariablesDesc{};
    w.variables->entries.push_back({"hp", 0, 0, {CodeRef{0, 16}}});
    w.functions = FunctionsDesc{};
    w.functions->entries.push_back({"main", {CodeRef{1, 0}}});
    w.functions->entries.push_back({"array_length", {CodeRef{0, 24}}});
    AddFamily(w, main);
    w.WriteFile(dir + "/" + file);
}

// Tags on several assets and timelines with moments in and out of order, an empty slot and an empty timeline.
void TagsAndTimelines(const std::string& dir)
{
    GameDataWriter w(15);
    w.header.gameName = "Seed";
    int32_t code = w.AddCode("pwl_Timeline_swim_0");
    w.tags = TagsDesc{};
    w.tags->tags = {"unused"};
    w.tags->assets = {{0, 0, {"fish", "sea"}}, {0, 1, {"sea"}}, {3, 2, {"boss", "fish"}}, {1, 3, {}}};
    TimelineDesc swim;
    swim.name = "swim";
    swim.moments = {{0, code}, {10, code}, {20, -1}};
    w.timelines.push_back(swim);
    w.timelines.push_back(std::nullopt);
    TimelineDesc odd;
    odd.name = "odd";
    odd.moments = {{30, code}, {5, code}};
    w.timelines.push_back(odd);
    w.timelines.push_back(TimelineDesc{"empty", {}});
    w.WriteFile(dir + "/tags_timelines.win");
}

// Shaders with both texts, one text, none, and an empty slot.
void Shaders(const std::string& dir)
{
    GameDataWriter w(15);
    w.header.gameName = "Seed";
    const char* vertex =
        "#version 330 core\nin vec3 in_Position;\nvoid main() { gl_Position = vec4(in_Position, 1.0); }\n";
    const char* fragment = "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n";
    w.shaders.push_back(ShaderDesc{"shFull", 1, vertex, fragment, {"in_Position", "in_Colour"}});
    w.shaders.push_back(std::nullopt);
    w.shaders.push_back(ShaderDesc{"shHalf", 0, std::nullopt, fragment, {}});
    w.shaders.push_back(ShaderDesc{"shNone", 0, std::nullopt, std::nullopt, {}});
    w.WriteFile(dir + "/shaders.win");
}

// Fonts in both entry layouts: glyphs with kerning pairs, an empty slot, a page entry and the fallback glyph.
void Fonts(const std::string& dir, uint8_t version, const char* file)
{
    GameDataWriter w(version);
    w.header.gameName = "Seed";
    TexturePageEntryDesc e;
    e.width = e.cropWidth = e.frameWidth = 64;
    e.height = e.cropHeight = e.frameHeight = 32;
    w.pageEntries.push_back(e);
    FontDesc f;
    f.name = "fnt_seed";
    f.faceName = "Seed Face";
    f.size = -12.5f;
    f.charset = 1;
    f.antiAliasByte = 3;
    f.pageEntry = 0;
    f.lineHeight = 0;
    FontGlyphDesc a{'A', 1, 1, 5, 7, 6, 0, {}}, v{'V', 8, 1, 5, 7, 6, 0, {{'A', -2}, {'V', 1}}};
    FontGlyphDesc box{9647, 15, 1, 6, 9, 8, 1, {}};
    f.glyphs = {a, v, box};
    w.fonts = {f, std::nullopt, f};
    w.WriteFile(dir + "/" + file);
}

// Sprites in the short and extended forms, with masks (per frame and shared), speeds and nine-slice settings.
void Sprites(const std::string& dir, uint8_t version, bool layered, const char* file)
{
    GameDataWriter w(version);
    w.header.gameName = "Seed";
    w.header.runtimeMajor = layered ? 2 : 1;
    w.pageEntries.resize(3);
    SpriteDesc d{.name = "spr_seed", .width = 10, .height = 3};
    d.bboxRight = 9, d.bboxBottom = 2;
    d.xOrigin = 5, d.yOrigin = 1;
    d.frames = {0, 2};
    d.masks = {MakeMask(10, 3, [](int32_t x, int32_t) { return x == 9; }),
               MakeMask(10, 3, [](int32_t x, int32_t y) { return x == y; })};
    SpriteDesc e = d;
    e.name = "spr_sliced";
    e.extended = true;
    e.version = 3;
    e.collisionKind = 2;
    e.playbackSpeed = 12.5f;
    e.speedType = 1;
    e.nineSlice = NineSliceDesc{4, 1, 4, 1, true, {0, 1, 2, 3, 4}};
    e.masks.resize(1);
    // A vector sprite: a raw bitmap, a shape with solid, gradient and bitmap fills, a line and fringes, a clip layer
    // over the shape in one of two frames, and a mask.
    SpriteDesc v{.name = "spr_vector", .width = 4, .height = 4};
    v.extended = true;
    v.version = 3;
    v.kind = 1;
    VectorDesc vector;
    vector.version = 6;
    VectorEntryDesc bitmap{.kind = 2, .id = 3, .bitmapType = 6, .width = 1, .height = 1};
    bitmap.blockA = {1, 2, 3, 4};
    VectorMeshDesc mesh;
    mesh.fillStyle = 1;
    mesh.lineStyle = 0;
    mesh.fillVertices = mesh.lineVertices = {{0, 0}, {80, 0}, {0, 80}};
    mesh.fillTriangles = mesh.lineTriangles = {{0, 1, 2}};
    mesh.fillFringeEdges = mesh.lineFringeEdges = {{0, 1}, {1, 2}};
    mesh.fillFringeOffsets = mesh.lineFringeOffsets = {{-1, -1}, {1, 0}, {0, 1}};
    VectorSubshapeDesc sub;
    sub.fills = {VectorFillDesc{.colour = 0xFF00FF00u},
                 VectorFillDesc{.kind = 2, .gradientType = 0, .stops = {{0, 0xFF0000FFu}, {255, 0xFFFF0000u}}},
                 VectorFillDesc{.kind = 3, .bitmapId = 3}};
    sub.lineColours = {0xFFFFFFFFu};
    sub.meshes = {mesh};
    VectorEntryDesc shape;
    shape.subshapes = {sub};
    vector.entries = {bitmap, shape};
    vector.xMax = vector.yMax = 80;
    VectorFrameDesc plain, clipped;
    plain.objects = {VectorObjectDesc{.shape = 1}};
    clipped.objects = {VectorObjectDesc{.shape = 1, .clipDepth = 3}, VectorObjectDesc{.shape = 1, .depth = 2}};
    vector.frames = {plain, clipped};
    vector.maskWidth = vector.maskHeight = 4;
    vector.masks = {VectorMaskRuns(4, 4, [](int32_t x, int32_t y) { return x >= y; })};
    v.vector = vector;
    w.sprites = {d, std::nullopt, e, v};
    w.WriteFile(dir + "/" + file);
}

// Options in both layouts with named constants, languages, and backgrounds with and without tile tables.
void OptionsAndBackgrounds(const std::string& dir, bool newLayout, uint8_t version, const char* file)
{
    GameDataWriter w(version);
    w.header.gameName = "Seed";
    w.options = OptionsDesc{};
    w.options->newLayout = newLayout;
    w.options->Set(GameOption::CopyOnWriteArrays, true);
    w.options->constants = {{"@@SleepMargin", "20"},
                            {"@@DrawColour", "0xFF00FF"},
                            {"VersionMajor", "3"},
                            {"VersionMinor", "14"},
                            {"Greeting", "ahoy"}};
    w.languages = LanguagesDesc{};
    w.languages->entryNames = {"hi", "bye"};
    w.languages->languages = {{"English", "GB", {"Hello", "Goodbye"}}, {"French", "FR", {"Bonjour", "Au revoir"}}};
    BackgroundDesc sea;
    sea.name = "sea";
    sea.tileValues = {16, 16, 2, 2, 4, 2, 3};
    sea.tileTiming = 100000;
    sea.tileFrames = {0, 1, 2, 3, 4, 5};
    w.AddBackground(sea);
    w.backgrounds.push_back(std::nullopt);
    BackgroundDesc sky;
    sky.name = "sky";
    sky.version = 1;
    sky.transparent = true;
    w.AddBackground(sky);
    w.WriteFile(dir + "/" + file);
}

// Two packages (one slot empty) with files, functions of every argument form and options of every type.
void Extensions(const std::string& dir)
{
    GameDataWriter w(15);
    w.header.gameName = "Seed";
    ExtensionPackageDesc p;
    p.identifier = "seed.package";
    p.name = "SeedPackage";
    p.version = "1.0";
    ExtensionFileDesc file;
    file.name = "seed.dll";
    file.initFunction = "seed_init";
    ExtensionFunctionDesc f;
    f.name = "seed_text";
    f.externalName = "seed_text";
    f.argumentTypes = {1, 2};
    f.returnType = 1;
    file.functions.push_back(f);
    file.functions.push_back(std::nullopt);
    f.name = "seed_wide";
    f.id = 3;
    f.argumentTypes.assign(18, 2);
    file.functions.push_back(f);
    p.files.push_back(file);
    p.files.push_back(std::nullopt);
    for (int32_t type = 0; type < 4; ++type)
        p.options.push_back(ExtensionOptionDesc{"o" + std::to_string(type), ExtensionBase64("12.5True"), type});
    w.extensions.emplace();
    w.extensions->push_back(std::nullopt);
    w.extensions->push_back(p);
    p.identifier = "Quorvant";
    w.extensions->push_back(p);
    w.WriteFile(dir + "/extensions.win");
}

// Curves of every kind and a sequence with nested, linked, curve-driven and event tracks.
void Sequences(const std::string& dir)
{
    GameDataWriter w(15);
    w.header.gameName = "Seed";
    AnimCurveDesc wave{
        "wave",
        {{"x", 2, 4, {{0, 0, 0, 0, 0.2f, 1}, {1, 1, -0.2f, 0, 0, 0}}}, {"y", 1, 4, {{0, 0}, {0.5f, 2}, {1, 0}}}}};
    w.animCurves = {wave, std::nullopt, AnimCurveDesc{"flat", {{"v", 0, 16, {{0, 3}}}}}};
    SequenceDesc s;
    s.name = "seq";
    s.loopmode = 1;
    TrackDesc graphic;
    graphic.label = "g";
    graphic.name = "hero";
    graphic.keyframes = {{0, 10, false, false, {IndexKey(0, 1)}}, {10, 5, true, false, {IndexKey(0, 2)}}};
    TrackDesc position;
    position.type = 3;
    position.name = "position";
    position.builtinName = 14;
    TrackKeyDesc k;
    k.curveIndex = 0;
    TrackKeyDesc e;
    e.channel = 1;
    e.embeddedCurve = wave;
    position.keyframes = {{0, 20, false, false, {k, e}}};
    position.ownedCurves = {wave};
    graphic.children = {position};
    TrackDesc copy;
    copy.tags = {{0, "g", -1}, {2, "", -1}};
    copy.keyframes = {{30, 1, false, false, {IndexKey(0, 3)}}};
    s.tracks = {copy, graphic};
    s.messages = {{59.9999f, 0, false, false, {{0, {"hello", std::nullopt}}}}};
    s.moments = {{5, 0, false, false, {{0, "fn", std::nullopt}}}};
    s.eventFunctions = {{3, "fn"}, {-1, "x"}};
    w.sequences = {s, std::nullopt};
    w.WriteFile(dir + "/sequences.win");
}

} // namespace

int main(int argc, char** argv)
{
    return gamedata::seeds::SeedMain(argc, argv,
                                     [](const std::string& dir)
                                     {
                                         Objects(dir, 15, "objects15.win");
                                         Objects(dir, 8, "objects8.win");
                                         Objects(dir, 5, "objects5.win");
                                         Code15(dir);
                                         CodeOld(dir, 14, "code14.win");
                                         CodeOld(dir, 7, "code7.win");
                                         TagsAndTimelines(dir);
                                         Shaders(dir);
                                         Extensions(dir);
                                         Sequences(dir);
                                         Fonts(dir, 17, "fonts17.win");
                                         Fonts(dir, 15, "fonts15.win");
                                         Sprites(dir, 17, true, "sprites17.win");
                                         Sprites(dir, 15, false, "sprites15.win");
                                         OptionsAndBackgrounds(dir, true, 15, "options_new.win");
                                         OptionsAndBackgrounds(dir, false, 4, "options_old.win");
                                     });
}
