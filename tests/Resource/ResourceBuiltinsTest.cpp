// Asset lookup, scripts, paths, rooms, timelines and tags as scripts call them, over a loaded game.
#include "Resource/ResourceFixture.h"

#include "Function/Function_Resource.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Edit.h"
#include "Resource/Texture_Backgrounds.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Table.h"
#include "TimeLine/TimeLine.h"
#include "VM/VM_Exec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace
{

// Names shared across kinds: "Kelp" is an object and a path, "Reef" a path, a timeline and a room, "Tide" a
// timeline and a script, "Dock" a script and a room.
void Assets(gamedata::GameDataWriter& w)
{
    // The order of the calls below fixes the indices the tests write as plain numbers: Fish 0 and
    // Kelp 1 among the objects, pth_square 0, Kelp 1 and Reef 2 among the paths, tl_a 0, Reef 1
    // and Tide 2 among the timelines. Add new assets at the end of their kind, or those numbers
    // shift.
    w.options = gamedata::OptionsDesc{};
    w.AddObject({.name = "Fish"});
    w.AddObject({.name = "Kelp"});
    // A square of side 10 whose second point has a speed of its own, so that a speed read from the
    // wrong point shows.
    w.AddPath({.name = "pth_square", .points = {{0, 0, 100}, {10, 0, 50}, {10, 10, 100}, {0, 10, 100}}});
    w.AddPath({.name = "Kelp"});
    w.AddPath({.name = "Reef"});
    w.timelines.push_back(gamedata::TimelineDesc{.name = "tl_a"});
    w.timelines.push_back(gamedata::TimelineDesc{.name = "Reef"});
    w.timelines.push_back(gamedata::TimelineDesc{.name = "Tide"});
    // Scripts are numbered from 100000 when game code names them, so these three are 100000,
    // 100001 and 100002. Each gets a code entry of its own, called "pwl_Script_" and its name.
    for (const char* name : {"scr_swim", "Tide", "Dock"})
        w.AddScript(name, w.AddCode(std::string("pwl_Script_") + name));
    w.AddBackground({.name = "ts_rocks"});
    gamedata::RoomDesc sea;
    sea.name = "rm_sea";
    // The id 100001 is what Instance_Find is given later. It equals the number of the script
    // "Tide" by chance and has nothing to do with it.
    sea.instances = {{.x = 1, .y = 2, .objectIndex = 0, .id = 100001}};
    w.AddRoom(sea);
    gamedata::RoomDesc reef;
    reef.name = "Reef";
    w.AddRoom(reef);
    gamedata::RoomDesc dock;
    dock.name = "Dock";
    w.AddRoom(dock);
    w.header.roomOrder = {0, 1, 2};
}

// Runs the built-ins over the game that Assets describes. A test that needs more than this, such
// as texture pages, calls Assets on a writer of its own and starts that instead.
class ResourceBuiltins : public ResourceRun
{
  protected:
    // The major version matters to asset_get_type, which reports a tile set as 9 under version 2
    // and as 4 under version 1.
    bool StartGame(int32_t major = 2)
    {
        gamedata::GameDataWriter w;
        w.header.runtimeMajor = major;
        Assets(w);
        return Start(w);
    }
};

TEST_F(ResourceBuiltins, AssetNamesResolveInTheFixedKindOrder)
{
    ASSERT_TRUE(StartGame());
    struct Case
    {
        const char* name;
        double index, type;
    };
    // The shared names show the order of the search. Kelp is found as an object before the path,
    // Reef as a path before the timeline and the room, Tide as a timeline before the script, and
    // Dock as a script before the room. A name that matches nothing gives -1 for both the index
    // and the type.
    const Case cases[] = {
        {"Fish", 0, 0},   {"Kelp", 1, 0},     {"pth_square", 0, 5},    {"Reef", 2, 5},
        {"tl_a", 0, 8},   {"Tide", 2, 8},     {"scr_swim", 100000, 6}, {"Dock", 100002, 6},
        {"rm_sea", 0, 3}, {"ts_rocks", 0, 9}, {"nothing", -1, -1},     {"", -1, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Real("asset_get_index", {c.name}), c.index) << c.name;
        EXPECT_EQ(Real("asset_get_type", {c.name}), c.type) << c.name;
    }
    // tileset_get_name is the layer family's entry; its function answers here.
    ScopedValue tileset, index(0);
    // Called directly, the function takes its result slot first, then two instances, which are
    // null here, then the argument count and the arguments.
    F_TilesetGetName(tileset, nullptr, nullptr, 1, &index);
    EXPECT_EQ(tileset.Text(), "ts_rocks");
    EXPECT_EQ(Asset_GetNameByType(2, 5), std::string("Reef"));
    // The way back takes the same script numbering: 100001 is the second script. Going by type
    // also reaches an asset whose name another kind answers for, since asset_get_index("Tide")
    // gives the timeline.
    EXPECT_EQ(Asset_GetNameByType(100001, 6), std::string("Tide"));
    // Both an index past the end of a kind and a type number with no names behind it give a null
    // pointer, so callers have to test the result before making a string of it.
    EXPECT_EQ(Asset_GetNameByType(9, 5), nullptr);
    EXPECT_EQ(Asset_GetNameByType(0, 13), nullptr);
}

TEST_F(ResourceBuiltins, OlderGamesCallTilesetsBackgrounds)
{
    ASSERT_TRUE(StartGame(1));
    // Only the type number differs from the newer game; the index is 0 in both.
    EXPECT_EQ(Real("asset_get_type", {"ts_rocks"}), 4.0);
    EXPECT_EQ(Real("asset_get_index", {"ts_rocks"}), 0.0);
}

// A tile set of the game data keeps its page entry in place; one given a bitmap gets a texture and an owned page
// entry of its own when the textures are made, and gives both back when cleared.
TEST_F(ResourceBuiltins, TilesetTexturesArePageEntriesOfTheGameOrTheirOwn)
{
    gamedata::GameDataWriter w;
    Assets(w);
    // One page of 8 x 8 texels. The coordinates expected below are fractions of this size.
    w.texturePages = {{.blob = gamedata::EncodeRaw({8, 8, std::vector<uint32_t>(64, 0xFF336699u)})}};
    // The rectangle spans texels 2 to 6 across and 4 to 6 down. Crop and frame have the same size,
    // so nothing has been trimmed off.
    gamedata::TexturePageEntryDesc e{.x = 2,
                                     .y = 4,
                                     .width = 4,
                                     .height = 2,
                                     .cropWidth = 4,
                                     .cropHeight = 2,
                                     .frameWidth = 4,
                                     .frameHeight = 2,
                                     .page = 0};
    // The label ties the page entry to the background that uses it, so it has to exist before
    // kelp.texturePage copies it.
    e.label = w.Raw().NewLabel();
    w.pageEntries = {e};
    gamedata::BackgroundDesc kelp{.name = "ts_kelp"};
    kelp.texturePage = e.label;
    w.AddBackground(kelp);
    ASSERT_TRUE(Start(w));
    // Copies a script array into doubles so that it compares in one go. A value that is no array
    // gives an empty vector, which fails the comparison instead of following a pointer that is not
    // there.
    auto uvs = [&](ScopedValue& array)
    {
        std::vector<double> values;
        for (int32_t i = 0; array.Is(ValueKind::Array) && i < array.pArray->m_length; ++i)
            values.push_back(array.pArray->m_Array[i].ToReal());
        return values;
    };

    // Assets has already added ts_rocks as background 0, so ts_kelp is 1.
    const CBackground* inPlace = Background_Get(1);
    ASSERT_NE(inPlace, nullptr);
    // A tile set of the game data has no texture of its own, and its page entry is not its to give
    // back.
    EXPECT_EQ(inPlace->textureId, -1);
    EXPECT_FALSE(inPlace->pageEntryOwned);
    ScopedValue& texture = Call("tileset_get_texture", {1});
    ASSERT_TRUE(texture.Is(ValueKind::Ptr));
    EXPECT_EQ(texture.ptr, inPlace->PageEntry());
    // The first four numbers are the edges over the page size: 2/8, 4/8, 6/8 and 6/8. The last
    // four are 0, 0, 1, 1 for an untrimmed entry.
    EXPECT_EQ(uvs(Call("tileset_get_uvs", {1})), (std::vector<double>{0.25, 0.5, 0.75, 0.75, 0, 0, 1, 1}));
    // Without any texture: a pointer that names none, and the neutral coordinates.
    ScopedValue& none = Call("tileset_get_texture", {0});
    ASSERT_TRUE(none.Is(ValueKind::Ptr));
    // The pointer for a missing texture can still be handed to the texture queries, which answer
    // with a width of 1.
    EXPECT_EQ(Real("texture_get_width", {ScopedValue(none)}), 1.0);
    EXPECT_EQ(uvs(Call("tileset_get_uvs", {0})), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(TakeError(), "");
    // There are two backgrounds, so 2 is the first index past the end, and -1 below tries the
    // other side of the range.
    Call("tileset_get_texture", {2});
    EXPECT_EQ(TakeError(), "Trying to get texture from non-existing background.");
    Call("tileset_get_uvs", {-1});
    EXPECT_EQ(TakeError(), "Trying to get texture from non-existing background.");

    // A bitmap of its own.
    const int32_t textures = Texture_Count();
    // Taken before the bitmap is set, so the checks below count just what this background adds.
    CBackground* own = Background_Get(0);
    // Background 0 had neither a page entry nor a bitmap until now. The bitmap has to be in place
    // before Background_InitTextures, which makes the texture from it.
    own->bitmap = CBitmap32::CreateFilled(4, 2, 0xFF00FF00u);
    Background_InitTextures();
    ASSERT_GE(own->textureId, 0);
    EXPECT_EQ(Texture_Count(), textures + 1);
    // The owned flag is what sets this entry apart from the one of the game data, which stayed
    // false above.
    ASSERT_TRUE(own->pageEntryOwned);
    const TexturePageEntry* entry = own->PageEntry();
    EXPECT_EQ(entry->texture, own->textureId);
    EXPECT_EQ(own->GetWidth(), 4);
    EXPECT_EQ(own->GetHeight(), 2);
    ScopedValue& mine = Call("tileset_get_texture", {0});
    ASSERT_TRUE(mine.Is(ValueKind::Ptr));
    EXPECT_EQ(mine.ptr, entry);
    // One texel of a texture 4 wide is 1/4 of its width.
    EXPECT_EQ(Real("texture_get_texel_width", {ScopedValue(mine)}), 0.25);
    const std::vector<double> whole = uvs(Call("tileset_get_uvs", {0}));
    // The entry covers the whole texture, so the edges run from 0 to 1.
    EXPECT_EQ(whole, (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(TakeError(), "");
    // Making them again replaces both (the freed slot is used again); the game data's entry stays.
    Background_InitTextures();
    EXPECT_EQ(Texture_Count(), textures + 1);
    EXPECT_EQ(Background_Get(1)->PageEntry(), inPlace->PageEntry());
    EXPECT_EQ(Background_Get(1)->textureId, -1);
    // Read again because the second making replaced the entry. The older pointer in entry must not
    // be used from here on.
    const TexturePageEntry* again = own->PageEntry();
    EXPECT_TRUE(TexturePage_IsHandedOut(again));
    // Clear sets textureId back to -1, so the number is kept here to look at the slot afterwards.
    const int32_t id = own->textureId;
    own->Clear();
    EXPECT_EQ(own->textureId, -1);
    const TextureSlot* slot = Texture_Slot(id);
    // A slot that is gone and one that is merely marked free both count as freed.
    EXPECT_FALSE(slot && slot->inUse) << "the texture is freed";
    EXPECT_FALSE(TexturePage_IsHandedOut(again));
    EXPECT_EQ(own->PageEntry(), nullptr);
    // The size is 0 once the bitmap and the page entry are both gone.
    EXPECT_EQ(own->GetWidth(), 0);
}

TEST_F(ResourceBuiltins, ScriptNamesAndCallsByFunctionIndex)
{
    ASSERT_TRUE(StartGame());
    // The indices of built-ins depend on what was registered before them, so they are looked up.
    // Scripts start at 100000, and numbers below that are left to the built-ins.
    int32_t abs = -1, concat = -1;
    ASSERT_TRUE(Builtin_Resolve("abs", &abs));
    ASSERT_TRUE(Builtin_Resolve("string_concat", &concat));
    EXPECT_EQ(Text("script_get_name", {100000}), "scr_swim");
    // The two texts differ: -1 gives "<undefined>", while 99999, which is in the range of the
    // built-ins but names none, gives "<unknown>".
    EXPECT_EQ(Text("script_get_name", {-1}), "<undefined>");
    EXPECT_EQ(Text("script_get_name", {abs}), "abs");
    EXPECT_EQ(Text("script_get_name", {99999}), "<unknown>");
    EXPECT_EQ(Real("script_exists", {100001}), 1.0);
    // Existence covers built-ins as well as scripts, so the low index 1 exists. 100007 lies past
    // the three scripts of the game.
    EXPECT_EQ(Real("script_exists", {1}), 1.0);
    EXPECT_EQ(Real("script_exists", {100007}), 0.0);

    // The first argument picks the function and the rest are passed on, so abs receives just -4.
    EXPECT_EQ(Real("script_execute", {abs, -4}), 4.0);
    EXPECT_EQ(Text("script_execute", {concat, "a", 1, "b"}), "a1b");
    ScopedValue list = MakeArray({"p", "q", "r", "s", "t"});
    EXPECT_EQ(Text("script_execute_ext", {concat, list}), "pqrst");
    // The two numbers after the array are an offset and a count: from "p", "q", "r", "s", "t",
    // offset 1 and count 2 pass "q" and "r". Left out, they mean the whole array.
    EXPECT_EQ(Text("script_execute_ext", {concat, list, 1, 2}), "qr");
    EXPECT_EQ(TakeError(), "");
    // No arguments left: the built-in gets none (and says so).
    Call("script_execute_ext", {concat, list, 5});
    EXPECT_EQ(TakeError(), "string_contact :: needs at least 1 argument to operate on");
    // A negative count also passes no arguments; it does not mean "up to the end".
    Call("script_execute_ext", {concat, list, 3, -1});
    EXPECT_EQ(TakeError(), "string_contact :: needs at least 1 argument to operate on");

    struct Case
    {
        std::vector<ScopedValue> args;
        const char* error;
    };
    // Filled one by one and not const, because the loop moves each argument list into the call.
    std::vector<Case> errors;
    errors.push_back({{abs}, "abs() - wrong number of arguments"});
    errors.push_back({{abs, 1, 2}, "abs() - wrong number of arguments"});
    // With no arguments at all there is no function index, which is reported in the same way as an
    // index that names nothing.
    errors.push_back({{}, "Trying to execute non-existing script."});
    errors.push_back({{100009}, "Trying to execute non-existing script."});
    errors.push_back({{-3}, "Trying to execute non-existing script."});
    for (Case& c : errors)
    {
        Call("script_execute", std::move(c.args));
        EXPECT_EQ(TakeError(), c.error);
    }
    Call("script_execute_ext", {concat, list, 6});
    EXPECT_EQ(TakeError(), "array base offset 6 is out of range 0..5");
    Call("script_execute_ext", {concat, 3});
    EXPECT_EQ(TakeError(), "script_execute_ext : argument 2 is not an array");
}

// Positions along straight paths against a model: the polyline walked by arc length.
TEST_F(ResourceBuiltins, PathEditsAndPositionsOnStraightPaths)
{
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(Real("path_get_length", {0}), 40.0); // closed square of side 10
    EXPECT_EQ(Real("path_get_number", {0}), 4.0);
    EXPECT_EQ(Real("path_get_point_speed", {0, 1}), 50.0);
    // A point index outside the path is no error. The speed then reads as 1 and the coordinates as
    // 0, whereas a missing path, as 9 is, gives -1 for a position.
    EXPECT_EQ(Real("path_get_point_speed", {0, -1}), 1.0);
    EXPECT_EQ(Real("path_get_point_x", {0, -1}), 0.0);
    EXPECT_EQ(Real("path_get_point_y", {0, 9}), 0.0);
    EXPECT_EQ(Real("path_get_x", {9, 0.5}), -1.0);
    EXPECT_EQ(Real("path_get_closed", {0}), 1.0);

    double p = Real("path_add");
    EXPECT_EQ(Text("path_get_name", {p}), "__newpath" + std::to_string(int(p)));
    EXPECT_EQ(Real("path_get_closed", {p}), 1.0);
    EXPECT_EQ(Real("path_get_precision", {p}), 4.0);
    // A new path is closed, and the model below has no way back from the last point to the first.
    // Left closed, the path would have a fourth side of 40 and a length of 140.
    Call("path_set_closed", {p, false});
    Call("path_add_point", {p, 0, 0, 100});
    Call("path_add_point", {p, 30, 0, 100});
    Call("path_add_point", {p, 30, 40, 20});
    Call("path_insert_point", {p, 3, 0, 40, 100}); // at the count: appended
    Call("path_insert_point", {p, 5, 9, 9, 9});    // past it: nothing
    // Only the speed differs from the point's first values, 60 in place of 100, so the first
    // segment has a speed that changes along it.
    Call("path_change_point", {p, 0, 0, 0, 60});
    EXPECT_EQ(Real("path_get_number", {p}), 4.0);
    // The model: points (0,0) (30,0) (30,40) (0,40), open, segment lengths 30, 40, 30.
    const double xs[] = {0, 30, 30, 0}, ys[] = {0, 0, 40, 40}, speeds[] = {60, 100, 20, 100};
    // Walks the segments until the one that holds the distance, then mixes its two ends. For t =
    // 0.45 the distance is 45; the second segment starts at 30 and is 40 long, so f = 15/40 =
    // 0.375, which gives x = 30, y = 15 and speed 100 - 0.375 * 80 = 70.
    auto model = [&](double t, double& x, double& y, double& speed)
    {
        double along = t * 100, start = 0;
        for (int i = 0; i < 3; ++i)
        {
            double len = std::hypot(xs[i + 1] - xs[i], ys[i + 1] - ys[i]);
            // The last segment takes whatever is left, so a distance that rounding puts just past
            // 100 still sets all three results.
            if (along <= start + len || i == 2)
            {
                double f = (along - start) / len;
                x = xs[i] + f * (xs[i + 1] - xs[i]);
                y = ys[i] + f * (ys[i + 1] - ys[i]);
                speed = speeds[i] + f * (speeds[i + 1] - speeds[i]);
                return;
            }
            start += len;
        }
    };
    EXPECT_NEAR(Real("path_get_length", {p}), 100.0, 1e-4);
    // 0.3 and 0.7 fall on the corners, and 1.5 and -0.2 lie outside the path, where the built-ins
    // are expected to stay at its ends. The model needs the clamp for that, as it would run on in
    // a straight line.
    for (double t : {0.0, 0.1, 0.3, 0.45, 0.7, 0.85, 1.0, 1.5, -0.2})
    {
        double x = 0, y = 0, speed = 0;
        model(std::clamp(t, 0.0, 1.0), x, y, speed);
        EXPECT_NEAR(Real("path_get_x", {p, t}), x, 1e-3) << t;
        EXPECT_NEAR(Real("path_get_y", {p, t}), y, 1e-3) << t;
        EXPECT_NEAR(Real("path_get_speed", {p, t}), speed, 1e-3) << t;
    }
    // Removes (0,40), so the box of the other three points still runs from 0 to 30 and from 0 to
    // 40.
    Call("path_delete_point", {p, 3});
    Call("path_rotate", {p, 90}); // about the box centre (15, 20), counter-clockwise on screen
    // Seen from the centre the first point is at (-15, -20). With y growing downwards, a quarter
    // turn counter-clockwise takes (dx, dy) to (dy, -dx), here (-20, 15), and adding the centre
    // gives (-5, 35).
    EXPECT_NEAR(Real("path_get_point_x", {p, 0}), -5.0, 1e-4);
    EXPECT_NEAR(Real("path_get_point_y", {p, 0}), 35.0, 1e-4);
    Call("path_set_kind", {p, 2});
    // A kind of 2 does not come back as 2: the path reads as kind 0 afterwards.
    EXPECT_EQ(Real("path_get_kind", {p}), 0.0);
    Call("path_set_precision", {p, 12});
    // Precision is held to the range 0 to 8, so 12 becomes 8, and -3 becomes 0 below.
    EXPECT_EQ(Real("path_get_precision", {p}), 8.0);
    Call("path_set_precision", {p, -3});
    EXPECT_EQ(Real("path_get_precision", {p}), 0.0);

    double copy = Real("path_duplicate", {0});
    EXPECT_EQ(Real("path_get_length", {copy}), 40.0);
    Call("path_append", {copy, p});
    // The square's 4 points and the 3 left in p. The copy is a path of its own, so path 0 keeps
    // its 4 points for other calls.
    EXPECT_EQ(Real("path_get_number", {copy}), 7.0);
    Call("path_clear_points", {copy});
    EXPECT_EQ(Real("path_get_length", {copy}), 0.0);
    EXPECT_EQ(Real("path_delete", {copy}), 1.0);
    EXPECT_EQ(Real("path_exists", {copy}), 0.0);
    EXPECT_EQ(TakeError(), "");
}

// The cap a fuzz run sets on what one built-in call may ask for holds for paths too: a path appended to itself doubles
// each time and a duplicate or an assignment copies one whole, so each is refused once the path it would make passes
// the cap (its points and, at their most, its samples); without a cap the same calls go through.
TEST_F(ResourceBuiltins, ARequestCapStopsAPathGrowingPastIt)
{
    ASSERT_TRUE(StartGame());
    // The cap is a setting of the VM and outlives this test. Clearing it in a destructor also
    // covers a test that is left early, so that later tests do not run under it.
    struct CapReset
    {
        ~CapReset() { VM_SetRequestCap(0); }
    } reset;
    for (const bool capped : {true, false})
    {
        SCOPED_TRACE(capped ? "capped" : "no cap");
        // 1 << 20 is 1,048,576 bytes, and 0 means no cap. Each round makes new paths, so nothing
        // carries over from the capped one.
        VM_SetRequestCap(capped ? 1 << 20 : 0);
        const double p = Real("path_add");
        Call("path_add_point", {p, 0, 0, 100});
        // At precision 4 a point may take 12 + 16 x 16 bytes: 2,048 points fit a megabyte, 4,096 do not.
        for (int i = 0; i < 12; ++i)
            Call("path_append", {p, p});
        // Twelve doublings of one point make 4,096. At 12 + 256 = 268 bytes a point, 2,048 points
        // need 548,864 bytes and pass, while 4,096 need 1,097,728 and do not. The twelfth append
        // is refused as a whole and leaves the path at 2,048.
        EXPECT_EQ(Real("path_get_number", {p}), capped ? 2048.0 : 4096.0);
        EXPECT_EQ(TakeError(), capped ? "path_append: the path would be too long" : "");
        const double copy = Real("path_duplicate", {p});
        // The path to copy is itself within the cap, so this first duplicate succeeds in both
        // rounds. It also provides the target for the assignment below.
        EXPECT_GE(copy, 0);
        EXPECT_EQ(TakeError(), "");
        // At precision 8 the same points may take eight megabytes and more.
        Call("path_set_precision", {p, 8});
        // At precision 8 a point may take 12 + 256 x 16 = 4,108 bytes, so even the 2,048 points of
        // the capped round come to 8,413,184. A refused duplicate returns a negative index.
        EXPECT_EQ(Real("path_duplicate", {p}) < 0, capped);
        EXPECT_EQ(TakeError(), capped ? "path_duplicate: the path is too long" : "");
        // Emptied first, so that a refused assignment is seen as 0 points. The old points would
        // have the same count as the source and hide the difference.
        Call("path_clear_points", {copy});
        Call("path_assign", {copy, p});
        EXPECT_EQ(Real("path_get_number", {copy}), capped ? 0.0 : 4096.0);
        EXPECT_EQ(TakeError(), capped ? "path_assign: the path is too long" : "");
    }
}

TEST_F(ResourceBuiltins, PathTransformsAboutTheBoxCentreFollowAModel)
{
    ASSERT_TRUE(StartGame());
    double p = Real("path_add");
    // The length compared below adds up neighbouring points only, so the path must not have a
    // closing side.
    Call("path_set_closed", {p, false});
    // The model: points and speeds; mirror, flip and rescale work about the centre of the points' box.
    std::vector<std::array<double, 3>> model = {{0, 0, 10}, {10, 0, 20}, {10, 20, 30}, {-4, 6, 40}};
    for (const auto& q : model)
        Call("path_add_point", {p, q[0], q[1], q[2]});
    // Works from the model as it stands at the time of the call, because the steps build on each
    // other. After the shift by (3, -2) the centre is (6, 8).
    auto centre = [&]
    {
        // The limits start far outside the points used here, so the first point replaces all four.
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const auto& q : model)
            x0 = std::min(x0, q[0]), x1 = std::max(x1, q[0]), y0 = std::min(y0, q[1]), y1 = std::max(y1, q[1]);
        return std::array<double, 2>{(x0 + x1) / 2, (y0 + y1) / 2};
    };
    // A built-in with its arguments and the same change written out for the model. The functions
    // hold model and centre by reference, so steps may only be applied while this test's locals
    // exist.
    struct Step
    {
        const char* builtin;
        std::vector<ScopedValue> args;
        std::function<void()> apply;
    };
    std::vector<Step> steps;
    steps.push_back({"path_shift",
                     {p, 3, -2},
                     [&]
                     {
                         for (auto& q : model)
                             q[0] += 3, q[1] -= 2;
                     }});
    steps.push_back({"path_mirror",
                     {p},
                     [&]
                     {
                         // The centre is taken before the loop, since the loop moves the points it
                         // is worked out from. The first point, at x = 3 after the shift, goes to
                         // 2 * 6 - 3 = 9.
                         auto c = centre();
                         for (auto& q : model)
                             q[0] = 2 * c[0] - q[0];
                     }});
    steps.push_back({"path_flip",
                     {p},
                     [&]
                     {
                         auto c = centre();
                         for (auto& q : model)
                             q[1] = 2 * c[1] - q[1];
                     }});
    // A negative factor turns the path over as well as scaling it: with the centre at y = 8, a
    // point at y = -2 goes to 8 + (-10) * -0.5 = 13.
    steps.push_back({"path_rescale",
                     {p, 2, -0.5},
                     [&]
                     {
                         auto c = centre();
                         for (auto& q : model)
                             q[0] = c[0] + (q[0] - c[0]) * 2, q[1] = c[1] + (q[1] - c[1]) * -0.5;
                     }});
    // Reversing the triples moves each speed along with its point.
    steps.push_back({"path_reverse", {p}, [&] { std::reverse(model.begin(), model.end()); }});
    // The order of the steps matters, because each one starts from the result of those before it,
    // in the path as in the model.
    for (Step& step : steps)
    {
        EXPECT_TRUE(Call(step.builtin, std::move(step.args)).Is(ValueKind::Undefined)) << step.builtin;
        step.apply();
        // Fatal, because with another number of points the comparison by index below would mean
        // nothing.
        ASSERT_EQ(Real("path_get_number", {p}), double(model.size()));
        double length = 0;
        for (size_t i = 0; i < model.size(); ++i)
        {
            const double n = double(i);
            EXPECT_NEAR(Real("path_get_point_x", {p, n}), model[i][0], 1e-4) << step.builtin << " " << i;
            EXPECT_NEAR(Real("path_get_point_y", {p, n}), model[i][1], 1e-4) << step.builtin << " " << i;
            // Compared exactly, unlike the coordinates: the transforms carry speeds over without
            // any arithmetic on them.
            EXPECT_EQ(Real("path_get_point_speed", {p, n}), model[i][2]) << step.builtin << " " << i;
            if (i) length += std::hypot(model[i][0] - model[i - 1][0], model[i][1] - model[i - 1][1]);
        }
        EXPECT_NEAR(Real("path_get_length", {p}), length, 1e-3) << step.builtin;
    }
    // A path of one point is not reversed; a missing path is left alone.
    double single = Real("path_add");
    Call("path_add_point", {single, 5, 6, 70});
    Call("path_reverse", {single});
    // One point reads the same in either order, so what this holds down is that the call leaves
    // the point in place.
    EXPECT_EQ(Real("path_get_point_x", {single, 0}), 5.0);
    for (const char* builtin : {"path_reverse", "path_mirror", "path_flip"})
        Call(builtin, {40});
    // 40 is far past the last path. These calls return quietly, in contrast to path_delete and
    // path_append, which report a missing path.
    Call("path_rescale", {40, 2, 2});
    Call("path_shift", {40, 1, 1});
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ResourceBuiltins, RoomSwitchesCamerasAndTimelineMoments)
{
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(Real("room_exists", {2}), 1.0);
    EXPECT_EQ(Real("room_exists", {3}), 0.0);
    EXPECT_EQ(Real("room_exists", {-1}), 0.0);
    Call("room_set_persistent", {1, true});
    // The colour is stored even though its last argument, false, turns the drawing of it off. The
    // two are checked separately below.
    Call("room_set_background_colour", {1, 0x123456, false});
    Call("room_set_view_enabled", {1, true});
    Call("room_set_camera", {1, 3, 12});
    // Room 1 is not the room being played, so the calls change its stored record, which is read
    // here directly.
    const CRoom* reef = Room_Get(1);
    ASSERT_NE(reef, nullptr);
    EXPECT_TRUE(reef->persistent);
    EXPECT_EQ(reef->colour, 0x123456u);
    EXPECT_FALSE(reef->showColour);
    EXPECT_TRUE(reef->viewsEnabled);
    EXPECT_EQ(Real("room_get_camera", {1, 3}), 12.0);
    // A view that was given no camera reads -1, the same answer as for a view that does not exist.
    EXPECT_EQ(Real("room_get_camera", {1, 2}), -1.0);
    // Missing rooms and views change nothing.
    Call("room_set_persistent", {9, true});
    Call("room_set_camera", {1, 8, 4});
    Call("room_set_view_enabled", {9, true});
    // Counted beforehand, as room 0 does exist: room_instance_clear leaves the number of its
    // instance entries as it was.
    const size_t entries = Room_Get(0)->instanceEntries->size();
    Call("room_instance_clear", {0});
    EXPECT_EQ(Room_Get(0)->instanceEntries->size(), entries);

    EXPECT_EQ(Real("timeline_exists", {2}), 1.0);
    EXPECT_EQ(Real("timeline_exists", {3}), 0.0);
    double t = Real("timeline_add");
    EXPECT_EQ(Real("timeline_exists", {t}), 1.0);
    // Added out of order on purpose. The timeline sorts by time, so the places hold 10, 20 and 30
    // before the moment at 20 is cleared.
    for (double moment : {30, 10, 20})
        Call("timeline_moment_add_script", {t, moment, 100000});
    Call("timeline_moment_clear", {t, 20});
    Call("timeline_moment_clear", {t, 25}); // no such moment
    Call("timeline_moment_clear", {9, 10}); // no such timeline
    CTimeLine* line = TimeLine_Get(int32_t(t));
    ASSERT_NE(line, nullptr);
    // The later moments move down one place; the count stays, the last place holding no entry.
    EXPECT_EQ(Real("timeline_size", {t}), 3.0);
    EXPECT_EQ(line->GetMomentTime(0), 10);
    EXPECT_EQ(line->GetMomentTime(1), 30);
    // A timeline entry holds the script's position, not its number in game code: 100000 becomes
    // Script(0).
    EXPECT_EQ(line->GetMomentEntry(1), TimeLineEntry::Script(0));
    EXPECT_EQ(line->GetMomentEntry(2), TimeLineEntry{});
    // The code-string form is gone: a console line and no moment.
    Call("timeline_moment_add", {t, 40, "x = 1"});
    EXPECT_EQ(Real("timeline_size", {t}), 3.0);
    // Neither the empty last place nor the refused moment at 40 changes the latest time, which is
    // still 30.
    EXPECT_EQ(Real("timeline_max_moment", {t}), 30.0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ResourceBuiltins, RoomChangesShowAtTheNextStartOfTheRoom)
{
    ASSERT_TRUE(StartGame());
    // These calls write to the stored room 0, which is also the room being played. Room_Current is
    // a separate record and shows them after the restart further down.
    Call("room_set_width", {0, 1000});
    Call("room_set_height", {0, 700});
    Call("room_set_caption", {0, "first"});
    // The caption is set twice so that the second text has to replace the first.
    Call("room_set_caption", {0, "Sea"});
    Call("room_set_background_color", {0, 255, false});
    // After the room and the view come the visible flag, the position 5, 6 and the size 300 x 200.
    // room_get_viewport returns them in the same order, with the flag as 1.
    Call("room_set_viewport", {0, 2, true, 5, 6, 300, 200});
    ASSERT_NE(Room_Current, nullptr);
    // Still the width the room was started with, although the stored room already has 1000.
    EXPECT_EQ(Room_Current->width, 640);
    EXPECT_EQ(Room_Get(0)->caption, "Sea");
    EXPECT_EQ(Room_Get(0)->colour, 255u);
    EXPECT_FALSE(Room_Get(0)->showColour);
    {
        // The arrays are released before the frames below run: held by nothing of the game, they would be the
        // collector's to free while these still pointed at them.
        ScopedValue port = CallBuiltin("room_get_viewport", {0, 2});
        ASSERT_TRUE(port.Is(ValueKind::Array));
        std::vector<double> values;
        for (int32_t i = 0; i < port.pArray->m_length; ++i)
            values.push_back(port.pArray->m_Array[i].ToReal());
        EXPECT_EQ(values, (std::vector<double>{1, 5, 6, 300, 200}));
        ScopedValue none = CallBuiltin("room_get_viewport", {0, 8});
        // A view outside the range still gives an array of five, so a script can index the result
        // without testing it first.
        EXPECT_EQ(none.pArray->m_length, 5);
    }
    EXPECT_EQ(Real("room_get_camera", {0, -1}), -1.0);

    Call("room_restart");
    // room_restart does not rebuild the room within the call. The restart is carried out while
    // frames run, and only then are the stored values read.
    m_driver.RunFrames(2);
    ASSERT_NE(Room_Current, nullptr);
    EXPECT_EQ(Room_Current->width, 1000);
    EXPECT_EQ(Room_Current->height, 700);
    EXPECT_EQ(Room_Current->caption, "Sea");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ResourceBuiltins, RoomsAddedDuplicatedAssignedAndFilled)
{
    ASSERT_TRUE(StartGame());
    double added = Real("room_add");
    // The game has rooms 0 to 2, so the new one takes index 3 and carries that number in its name.
    // The failed duplicate uses up no index, and the copy of room 0 gets 4.
    EXPECT_EQ(added, 3.0);
    EXPECT_EQ(Text("room_get_name", {added}), "__newroom3");
    EXPECT_EQ(Real("room_duplicate", {9}), -1.0);
    EXPECT_EQ(Real("room_duplicate", {0}), 4.0);
    ScopedValue& a = Call("room_instance_add", {added, 3.7, 4.2, 0});
    ScopedValue& b = Call("room_instance_add", {added, 0, 0, 0});
    EXPECT_TRUE(a.Is(ValueKind::Ref));
    // New instances get consecutive ids. Both results are read after the second call, so Call has
    // to give each its own value.
    EXPECT_EQ(b.ToInt32(), a.ToInt32() + 1);
    const RoomInstanceEntry& entry = Room_Get(3)->instanceEntries->at(0);
    // Positions lose their fraction when stored: 3.7 becomes 3 and 4.2 becomes 4.
    EXPECT_EQ(entry.x, 3);
    EXPECT_EQ(entry.y, 4);
    ScopedValue& missing = Call("room_instance_add", {9, 0, 0, 0});
    // Checked in the 64-bit field, so the -1 for a missing room is a whole number here and not a
    // real.
    EXPECT_EQ(missing.v64, int64_t(-1));
    Call("room_assign", {added, 9});
    EXPECT_EQ(TakeError(), "Error assigning a room.");
}

TEST_F(ResourceBuiltins, TimelineMomentsAndDeletesThatInstancesFollow)
{
    ASSERT_TRUE(StartGame());
    // A missing timeline answers -1, which keeps it apart from one that exists but is empty, whose
    // size and latest moment are both 0.
    EXPECT_EQ(Real("timeline_size", {7}), -1.0);
    EXPECT_EQ(Real("timeline_max_moment", {7}), -1.0);
    double t = Real("timeline_add");
    EXPECT_EQ(Text("timeline_get_name", {t}), "__newtimeline" + std::to_string(int(t)));
    EXPECT_EQ(Real("timeline_size", {t}), 0.0);
    EXPECT_EQ(Real("timeline_max_moment", {t}), 0.0);
    Call("timeline_moment_add_script", {t, 30, 100000});
    Call("timeline_moment_add_script", {t, 10, 100001});
    Call("timeline_moment_add_script", {t, 20, 100000});
    // A second script at time 10 takes the place of the first. Four calls therefore leave three
    // moments, and the entry at 10 is Script(2), from 100002.
    Call("timeline_moment_add_script", {t, 10, 100002});
    CTimeLine* line = TimeLine_Get(int32_t(t));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Real("timeline_size", {t}), 3.0);
    EXPECT_EQ(Real("timeline_max_moment", {t}), 30.0);
    EXPECT_EQ(line->GetMomentTime(0), 10);
    EXPECT_EQ(line->GetMomentEntry(0), TimeLineEntry::Script(2));
    EXPECT_EQ(line->GetMomentTime(1), 20);
    // A built-in's index puts that built-in on the moment.
    int32_t abs = -1;
    ASSERT_TRUE(Builtin_Resolve("abs", &abs));
    Call("timeline_moment_add_script", {t, 5, abs});
    // Time 5 is now the earliest, so the new moment sits at place 0 and moves the others up. The
    // entry keeps the built-in's index unchanged.
    EXPECT_EQ(line->GetMomentEntry(0), TimeLineEntry::Builtin(abs));
    Call("timeline_clear", {t});
    EXPECT_EQ(Real("timeline_size", {t}), 0.0);

    // The room's Fish runs timeline 2 ("Tide"); the one on timeline 1 is deleted.
    CInstance* fish = Instance_Find(100001);
    ASSERT_NE(fish, nullptr);
    fish->SetTimelineIndex(2);
    // Deleting timeline 1 closes the gap, so "Tide" moves from 2 to 1. An instance stores its
    // timeline as an index, so that index has to follow, or the Fish would be running a different
    // timeline.
    EXPECT_EQ(Real("timeline_delete", {1}), 1.0);
    EXPECT_EQ(Text("timeline_get_name", {1}), "Tide");
    EXPECT_EQ(fish->PathState()->timeline.index, 1);
    // This time the deleted timeline is the one the Fish runs, so there is nothing to follow and
    // its index becomes -1.
    EXPECT_EQ(Real("timeline_delete", {1}), 1.0);
    EXPECT_EQ(fish->PathState()->timeline.index, -1);
    EXPECT_EQ(Real("timeline_delete", {9}), 0.0);
    EXPECT_EQ(TakeError(), "Trying to delete non-existing timeline.");
}

TEST_F(ResourceBuiltins, TagsOnAssetsByNameAndByIndex)
{
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(Real("asset_add_tags", {"Fish", "sea"}), 1.0);
    // The result tells whether anything changed, so adding a tag the asset already has gives 0, as
    // does naming an asset that does not exist.
    EXPECT_EQ(Real("asset_add_tags", {"Fish", "sea"}), 0.0);
    // An index alone does not say which kind of asset is meant, so the type, 5 for paths, comes
    // after the tags. The 3 in the array is no string and adds no tag, which is why two are found
    // below.
    EXPECT_EQ(Real("asset_add_tags", {0, MakeArray({"big", 3, "sea"}), 5}), 1.0); // the path pth_square
    EXPECT_EQ(Real("asset_add_tags", {"nobody", "sea"}), 0.0);
    ScopedValue& tags = Call("asset_get_tags", {"pth_square"});
    ASSERT_TRUE(tags.Is(ValueKind::Array));
    ASSERT_EQ(tags.pArray->m_length, 2);
    EXPECT_EQ(std::string(tags.pArray->m_Array[0].GetString()), "big");
    // With an empty list, "has all of them" holds and "has any of them" does not.
    EXPECT_EQ(Real("asset_has_tags", {0, MakeArray({}), 5}), 1.0);
    EXPECT_EQ(Real("asset_has_any_tag", {0, MakeArray({}), 5}), 0.0);
    EXPECT_EQ(Real("asset_has_tags", {"pth_square", MakeArray({"big", "never"})}), 0.0);
    ScopedValue& names = Call("tag_get_assets", {"sea"});
    // The tag is on the object Fish and the path pth_square. Asking for the ids of type 5 below
    // leaves just the path.
    ASSERT_EQ(names.pArray->m_length, 2);
    ScopedValue& paths = Call("tag_get_asset_ids", {"sea", 5});
    ASSERT_EQ(paths.pArray->m_length, 1);
    // One tag removed is enough for a 1, even though "gone" was never on the path.
    EXPECT_EQ(Real("asset_remove_tags", {"pth_square", MakeArray({"big", "gone"})}), 1.0);
    EXPECT_EQ(Real("asset_clear_tags", {"Fish"}), 1.0);
    EXPECT_EQ(TakeError(), "");

    struct Case
    {
        const char* builtin;
        std::vector<ScopedValue> args;
        const char* error;
    };
    std::vector<Case> errors;
    // A number without a type is refused with an error, while a name needs none, as the calls
    // above show.
    errors.push_back({"asset_add_tags", {0, "x"}, "asset_add_tags() - asset type argument is required"});
    errors.push_back({"asset_has_tags", {0}, "asset_has_tag() - wrong number of arguments"});
    errors.push_back({"asset_get_tags", {0}, "asset_get_tags() - asset type argument is required"});
    errors.push_back({"tag_get_assets", {}, "tag_get_assets() - wrong number of arguments"});
    for (Case& c : errors)
    {
        Call(c.builtin, std::move(c.args));
        EXPECT_EQ(TakeError(), c.error) << c.builtin;
    }
}

// The runtime errors of the built-ins, with the result each leaves.
TEST_F(ResourceBuiltins, ErrorsNameTheBuiltinAndLeaveTheDefault)
{
    ASSERT_TRUE(StartGame());
    // The result column holds either the number the built-in returns beside its error or NAN where
    // it returns undefined.
    struct Case
    {
        const char* builtin;
        std::vector<ScopedValue> args;
        const char* error;
        double result; // NAN: undefined
    };
    std::vector<Case> cases;
    cases.push_back({"object_set_parent", {0, 40}, "Setting a non-existing parent.", NAN});
    cases.push_back({"object_delete", {40}, "Trying to delete non-existing object.", 0});
    cases.push_back({"path_duplicate", {9}, "Trying to duplicate non-existing path.", 0});
    cases.push_back({"path_delete", {9}, "Trying to delete non-existing path.", 0});
    cases.push_back({"path_append", {9, 0}, "Appending to non-existing path.", NAN});
    cases.push_back({"path_append", {0, 9}, "Appending a non-existing path.", NAN});
    cases.push_back({"path_assign", {1, 9}, "Error assigning a path.", NAN});
    cases.push_back({"timeline_delete", {9}, "Trying to delete non-existing timeline.", 0});
    cases.push_back({"room_assign", {9, 0}, "Error assigning a room.", NAN});
    cases.push_back({"layer_set_fx", {"nothing", 1}, "layer_set_fx() - second parameter should be an FX object", -1});
    cases.push_back({"layer_enable_fx", {1}, "layer_enable_fx() - wrong number of arguments", -1});
    cases.push_back(
        {"texturegroup_get_textures", {}, "texturegroup_get_textures() - needs the name of the texture group", -1});
    cases.push_back(
        {"texturegroup_get_sprites", {"a", 1}, "texturegroup_get_sprites() - needs the name of the texture group", -1});
    for (Case& c : cases)
    {
        ScopedValue& r = Call(c.builtin, std::move(c.args));
        EXPECT_EQ(TakeError(), c.error) << c.builtin;
        // NAN compares unequal even to itself, so it needs this test and cannot go through
        // EXPECT_EQ.
        if (std::isnan(c.result))
            EXPECT_TRUE(r.Is(ValueKind::Undefined)) << c.builtin;
        else
            EXPECT_EQ(r.ToReal(), c.result) << c.builtin;
    }
    Call("path_assign", {0, 0});
    // Assigning a path to itself leaves two lines in the error list, and the first gives the
    // reason. The list is then cleared so that these lines do not count against the rest of the
    // test.
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors().front(), "ERROR: Can not assign a path to itself!");
    Errors().clear();
    // A layer that cannot be found counts as enabled and reports nothing, so a script cannot use
    // this answer to tell whether the layer exists.
    EXPECT_EQ(Real("layer_fx_is_enabled", {"no layer"}), 1.0);
}

} // namespace

namespace
{

// One 16 x 8 sprite of 2 frames.
gamedata::SpriteDesc FishSprite()
{
    // Most of the numbers differ from each other, so a query that reads the wrong field is
    // noticed, such as an origin of 3, 4 beside a box starting at 2, 0.
    gamedata::SpriteDesc d{.name = "spr_fish", .width = 16, .height = 8};
    d.xOrigin = 3;
    d.yOrigin = 4;
    // The number of elements is the frame count, which sprite_get_number reports as 2.
    d.frames = {-1, -1};
    d.bboxLeft = 2;
    d.bboxTop = 0;
    d.bboxRight = 15;
    d.bboxBottom = 7;
    d.bboxMode = 2;
    return d;
}

// A game with one sprite, two objects and one layer. Fish shows sprite 0 and Rock shows none,
// which gives the tests an instance that a change to the sprite concerns and one that it does not.
class LayerAndSpriteBuiltins : public ResourceRun
{
  protected:
    bool StartGame()
    {
        gamedata::GameDataWriter w;
        w.sprites = {FishSprite()};
        w.options = gamedata::OptionsDesc{};
        w.AddObject({.name = "Fish", .sprite = 0});
        w.AddObject({.name = "Rock"});
        gamedata::RoomDesc room;
        room.name = "rm_sea";
        room.instances = {{.objectIndex = 0, .id = 100001}, {.objectIndex = 1, .id = 100002}};
        // The layer can be addressed by its name or by its id 7, and both instances lie on it.
        room.layers = {{.name = "Water", .id = 7, .type = 2, .instanceIds = {100001, 100002}}};
        w.AddRoom(room);
        w.header.roomOrder = {0};
        return Start(w);
    }
};

TEST_F(LayerAndSpriteBuiltins, SpriteQueriesReadTheSpriteRecord)
{
    ASSERT_TRUE(StartGame());
    struct Case
    {
        const char* builtin;
        double value;
    };
    const Case cases[] = {
        {"sprite_get_width", 16},   {"sprite_get_height", 8},      {"sprite_get_number", 2},
        {"sprite_get_xoffset", 3},  {"sprite_get_yoffset", 4},     {"sprite_get_bbox_left", 2},
        {"sprite_get_bbox_top", 0}, {"sprite_get_bbox_right", 15}, {"sprite_get_bbox_bottom", 7},
        {"sprite_exists", 1},       {"sprite_get_bbox_mode", 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Real(c.builtin, {0}), c.value) << c.builtin;
        // Index 5 is past the only sprite. The std::string makes this a comparison of texts; two
        // char pointers would be compared by address.
        EXPECT_EQ(Real(c.builtin, {5}), c.builtin == std::string("sprite_exists") ? 0.0 : -1.0) << c.builtin;
    }
    // The cache calls answer 0 for a sprite that exists and leave no other trace checked here.
    EXPECT_EQ(Real("sprite_set_cache_size", {0, 9}), 0.0);
    EXPECT_EQ(Real("sprite_set_cache_size_ext", {0, 1, 9}), 0.0);
    EXPECT_EQ(Real("sprite_get_tpe", {0, 0}), 0.0);
}

TEST_F(LayerAndSpriteBuiltins, BoundsOfTheInstancesShowingASpriteAreMarkedStale)
{
    ASSERT_TRUE(StartGame());
    CInstance* fish = Instance_Find(100001);
    CInstance* rock = Instance_Find(100002);
    ASSERT_TRUE(fish && rock);
    // Both flags are cleared first, as otherwise a mark left from creating the instances would
    // look like the work of the call under test.
    fish->m_instanceFlags &= ~INSTANCE_FLAG_BBOX_STALE;
    rock->m_instanceFlags &= ~INSTANCE_FLAG_BBOX_STALE;
    rock->m_maskIndex = 0; // a mask alone does not count
    Sprite_MarkInstanceBoundsDirty(0);
    EXPECT_TRUE(fish->m_instanceFlags & INSTANCE_FLAG_BBOX_STALE);
    EXPECT_FALSE(rock->m_instanceFlags & INSTANCE_FLAG_BBOX_STALE);
}

TEST_F(LayerAndSpriteBuiltins, LayerEffectsEnableAndClearOnTheTargetRoom)
{
    ASSERT_TRUE(StartGame());
    // No effect has been set on the layer, yet it counts as enabled, so the flag does not depend
    // on there being an effect.
    EXPECT_EQ(Real("layer_fx_is_enabled", {"Water"}), 1.0);
    Call("layer_enable_fx", {"Water", false});
    EXPECT_EQ(Real("layer_fx_is_enabled", {"Water"}), 0.0);
    // The id reaches the same layer as the name, so the change made by name shows here too. The
    // unknown layer "Sky" below keeps the default of 1.
    EXPECT_EQ(Real("layer_fx_is_enabled", {7}), 0.0);
    EXPECT_EQ(Real("layer_fx_is_enabled", {"Sky"}), 1.0);
    EXPECT_EQ(Real("layer_get_fx", {"Water"}), -1.0);
    // Clearing a layer that has no effect is no error, and layer_get_fx gives the same -1 before
    // and after.
    EXPECT_EQ(Real("layer_clear_fx", {"Water"}), -1.0);
    EXPECT_EQ(Real("layer_get_fx", {"Water"}), -1.0);
    EXPECT_EQ(TakeError(), "");
    // A value that is no effect instance is refused.
    ScopedValue notEffect = MakeArray({1});
    Call("layer_set_fx", {"Water", notEffect});
    EXPECT_EQ(TakeError(), "layer_set_fx() - second parameter should be an FX object");
    // The refusal comes before anything is recorded, so the room has no layer listed as carrying
    // an effect.
    EXPECT_TRUE(Room_Current->effectLayerIds.empty());
}

} // namespace
