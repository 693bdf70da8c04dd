// The built-ins that make and change sprites, called by name in a whole run: images from the save area (strips,
// missing and undecodable files), copies, merges, assignment, saving and reading back, masks, origins, boxes and
// alpha taken from another sprite.
#include "Resource/ResourceFixture.h"
#include "lib/VectorAssets.h"

#include "Support/Async.h"
#include "Support/Support_PNGFile.h"
#include "Base/LoadSave.h"
#include "Sprite/Sprite_Edit.h"
#include "Resource/Sprite_Record.h"
#include "Support/DS_Map.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Bitmap.h"
#include "Value/Value_Array.h"
#include "Texture/TextureTestSupport.h"
#include "support/ConsoleLines.h"

#include <cstring>
#include <memory>

namespace
{

// Starts each test in a game of one room and no sprites, so the sprites a test works on are those
// it makes itself. Image puts pixels into the save area for the built-ins to load, and Pixel reads
// back what a built-in left in a frame.
class SpriteEdit : public ResourceRun
{
  protected:
    // The writer must be complete before Start takes it. A failed assertion here keeps the test
    // body from running at all.
    void SetUp() override
    {
        ResourceRun::SetUp();
        gamedata::GameDataWriter w;
        w.options = gamedata::OptionsDesc{};
        gamedata::RoomDesc room;
        room.name = "rm_start";
        w.AddRoom(room);
        // Index 0 is the room added just above.
        w.header.roomOrder = {0};
        ASSERT_TRUE(Start(w));
    }

    // A w x h image in the save area: pixel (x, y) = colour(x, y) (0xAABBGGRR).
    template <typename Colour> static void Image(const char* name, int32_t w, int32_t h, Colour colour)
    {
        std::vector<uint32_t> pixels(size_t(w * h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                pixels[size_t(y * w + x)] = colour(x, y);
        // A fatal assertion returns only from this helper, not from the calling test, so a failed
        // write is followed by failures where the image is loaded.
        ASSERT_EQ(write_png_file(name, pixels.data(), w, h), 1);
    }

    // Takes ownership of the bitmap that GetFrameBitmap hands out and frees it on return. The
    // sprite must exist and (x, y) must lie inside the frame, as neither is checked. A missing
    // bitmap gives 0xDEADBEEF, which no test expects, so it shows up as a plain mismatch.
    static uint32_t Pixel(int32_t sprite, int32_t frame, int32_t x, int32_t y)
    {
        std::unique_ptr<CBitmap32> b(Sprite_Get(sprite)->GetFrameBitmap(frame));
        return b ? b->pixels[size_t(y * b->width + x)] : 0xDEADBEEF;
    }
};

// Three 10 x 4 frames: frame f has one opaque pixel at (f + 2, 1) of colour f + 1 (red), the rest clear.
uint32_t Strip(int32_t x, int32_t y)
{
    // Over the whole image the opaque columns are 2, 13 and 24. Column 30 of a wider image has f =
    // 3 and x % 10 = 0, so it stays clear.
    const int32_t f = x / 10;
    return x % 10 == f + 2 && y == 1 ? 0xFF000000u | uint32_t(f + 1) : 0x00000000u;
}

TEST_F(SpriteEdit, ImagesLoadAsStripsAndFailuresGiveTheSlotBack)
{
    // 31 columns over 3 frames give 10 each with 1 left over, which tests the rounding down.
    Image("strip.png", 31, 4, Strip);
    // The new sprite is expected at exactly this index, so a load into an empty run appends a
    // slot.
    const double before = Sprite_TableSize();
    const double index = Real("sprite_add", {"strip.png", 3, 0, 0, 5, 2});
    ASSERT_EQ(index, before);
    EXPECT_EQ(Real("sprite_get_number", {index}), 3);
    EXPECT_EQ(Real("sprite_get_width", {index}), 10) << "the leftover column belongs to no frame";
    EXPECT_EQ(Real("sprite_get_xoffset", {index}), 5);
    // The pixels sit at columns 2, 3 and 4 of their frames, so only a box joined over the three
    // frames runs from 2 to 4.
    EXPECT_EQ(Real("sprite_get_bbox_left", {index}), 2) << "the opaque pixels of all frames";
    EXPECT_EQ(Real("sprite_get_bbox_right", {index}), 4);
    EXPECT_EQ(Real("sprite_get_bbox_top", {index}), 1);
    // Frame 2 starts at image column 20, so its (4, 1) is image column 24 with colour 2 + 1 = 3.
    EXPECT_EQ(Pixel(int32_t(index), 2, 4, 1), 0xFF000003u);
    EXPECT_EQ(Sprite_Get(int32_t(index))->GetMask(0), nullptr) << "sprite_add makes no precise masks";
    EXPECT_EQ(Text("sprite_get_name", {index}), "__newsprite" + std::to_string(int(index)));

    // The 12 characters are written without a terminator. This file can be opened but not decoded,
    // while missing.png below cannot be opened: two separate ways to fail.
    ASSERT_TRUE(LoadSave_WriteSaveFile("notes.png", "not an image", 12));
    EXPECT_EQ(Real("sprite_add", {"notes.png", 1, 0, 0, 0, 0}), -1);
    EXPECT_EQ(Real("sprite_add", {"missing.png", 1, 0, 0, 0, 0}), -1);
    EXPECT_EQ(Sprite_TableSize(), before + 1) << "failed loads give their slots back";

    // Replace (with the background removed, so transparent): precise masks, a missing file keeps the sprite, a missing
    // sprite answers -1.
    Image("dot.png", 2, 2, [](int32_t x, int32_t y) { return x == 1 && y == 1 ? 0xFFFFFFFFu : 0u; });
    EXPECT_EQ(Real("sprite_replace", {index, "dot.png", 1, 1, 0, 0, 0}), 1);
    EXPECT_EQ(Real("sprite_get_width", {index}), 2);
    ASSERT_NE(Sprite_Get(int32_t(index))->GetMask(0), nullptr);
    // One byte holds a row of this 2 x 2 mask, with the leftmost pixel in the highest bit. The
    // opaque pixel (1, 1) is therefore in byte 1, at 0x80 >> 1 = 0x40.
    EXPECT_EQ(Sprite_Get(int32_t(index))->GetMask(0)[1], 0x40);
    EXPECT_EQ(Real("sprite_replace", {index, "missing.png", 1, 0, 0, 0, 0}), 0);
    EXPECT_EQ(Real("sprite_get_width", {index}), 2);
    EXPECT_EQ(Real("sprite_replace", {999, "dot.png", 1, 0, 0, 0, 0}), -1);
    // The failures above are told by return values alone; none of them raises a script error.
    EXPECT_EQ(TakeError(), "");
}

TEST_F(SpriteEdit, CopiesMergesAndSavesKeepThePixels)
{
    Image("strip.png", 30, 4, Strip);
    const double a = Real("sprite_add", {"strip.png", 3, 0, 0, 0, 0});
    const double copy = Real("sprite_duplicate", {a});
    ASSERT_GE(copy, 0);
    // A shared bitmap array would let a change to one sprite, or its deletion, reach the other.
    EXPECT_NE(Sprite_Get(int32_t(copy))->m_bitmaps, Sprite_Get(int32_t(a))->m_bitmaps);
    EXPECT_EQ(Pixel(int32_t(copy), 1, 3, 1), 0xFF000002u);

    // Merge: the copy's frames follow, resized to the destination's size.
    Image("big.png", 20, 8, [](int32_t, int32_t) { return 0xFF00FF00u; });
    const double big = Real("sprite_add", {"big.png", 1, 0, 0, 0, 0});
    Call("sprite_merge", {big, copy});
    // One frame of its own plus three from the copy. The copy's frame 2 is therefore frame 3 here.
    EXPECT_EQ(Real("sprite_get_number", {big}), 4);
    EXPECT_EQ(Pixel(int32_t(big), 3, 8, 2), 0xFF000003u) << "frame 2 of the copy, doubled: (4, 1) -> (8, 2)";

    // Assign into an existing slot, keeping the slot's name.
    const std::string name = Text("sprite_get_name", {big});
    // The destination comes first. Its four frames are replaced by the source's three, not added
    // to.
    Call("sprite_assign", {big, a});
    EXPECT_EQ(Real("sprite_get_number", {big}), 3);
    EXPECT_EQ(Text("sprite_get_name", {big}), name);
    EXPECT_EQ(TakeError(), "");

    // Save a frame and a strip, and load both again.
    Call("sprite_save", {a, 1, "frame.png"});
    {
        // Read back by an independent decoder: the file holds the frame's pixels.
        char saved[4096];
        // The built-ins take names relative to the save area, but the outside tool needs the real
        // path. A result of 0 means that the name was resolved.
        ASSERT_EQ(LoadSave_ResolveSavePath(saved, sizeof saved, "frame.png"), 0);
        const std::string pam = m_dir.string() + "/frame.pam";
        // Needs the Netpbm tool pngtopam on the path; without it the test stops here. Reading the
        // file only with the engine's own loader could hide an error that its writer and reader
        // share.
        ASSERT_EQ(texture_test::Shell("pngtopam -alphapam '" + std::string(saved) + "' > '" + pam + "' 2>/dev/null"),
                  0);
        gamedata::Image read;
        ASSERT_TRUE(texture_test::ReadPam(pam, read));
        std::unique_ptr<CBitmap32> b(Sprite_Get(int32_t(a))->GetFrameBitmap(1));
        ASSERT_TRUE(b);
        ASSERT_EQ(read.width, b->width);
        ASSERT_EQ(read.height, b->height);
        // Compares the whole frame, clear pixels included, and not just the one coloured pixel.
        EXPECT_EQ(read.pixels, std::vector<uint32_t>(b->pixels, b->pixels + size_t(b->width * b->height)));
    }
    // Names outside the sandbox are refused: nothing is written or read there.
    const std::filesystem::path outside = m_dir.parent_path() / ("pw-outside-" + std::to_string(::getpid()) + ".png");
    // Both saves run while no file exists at that path, so the check after them can tell whether
    // either one wrote it. The process id in the name keeps parallel runs apart.
    Call("sprite_save", {a, 1, outside.c_str()});
    Call("sprite_save_strip", {a, outside.c_str()});
    EXPECT_FALSE(std::filesystem::exists(outside));
    Image("inside.png", 2, 2, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    char inside[4096];
    ASSERT_EQ(LoadSave_ResolveSavePath(inside, sizeof inside, "inside.png"), 0);
    // Puts a valid image at the refused path, so the load below can fail only because of where the
    // file is, not because it is missing or broken. This must follow the check that nothing was
    // written there, and copy_file itself fails if its target already exists.
    std::filesystem::copy_file(inside, outside);
    EXPECT_EQ(Real("sprite_add", {outside.c_str(), 1, 0, 0, 0, 0}), -1);
    EXPECT_EQ(Real("sprite_replace", {a, outside.c_str(), 1, 0, 0, 0, 0}), 0);
    EXPECT_EQ(Real("sprite_get_number", {a}), 3) << "a refused replace keeps the frames";
    std::filesystem::remove(outside);
    const double frame = Real("sprite_add", {"frame.png", 1, 0, 0, 0, 0});
    // frame.png was saved from frame 1 of the strip, whose pixel is at (1 + 2, 1) with colour 2.
    EXPECT_EQ(Pixel(int32_t(frame), 0, 3, 1), 0xFF000002u);
    Call("sprite_save_strip", {a, "again.png"});
    // Splitting the saved strip into 3 again gives width 10 only if the frames were laid side by
    // side without added columns. The pixel of the last frame shows that their order held too.
    const double again = Real("sprite_add", {"again.png", 3, 0, 0, 0, 0});
    EXPECT_EQ(Real("sprite_get_width", {again}), 10);
    EXPECT_EQ(Pixel(int32_t(again), 2, 4, 1), 0xFF000003u);

    // The second delete and the duplicate use an id that has just been freed; both must answer -1
    // instead of reaching the old sprite.
    EXPECT_EQ(Real("sprite_delete", {copy}), 1);
    EXPECT_EQ(Real("sprite_delete", {copy}), -1);
    EXPECT_EQ(Real("sprite_duplicate", {copy}), -1);
}

TEST_F(SpriteEdit, RefusalsNameTheBuiltin)
{
    Image("dot.png", 2, 2, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    const double a = Real("sprite_add", {"dot.png", 1, 0, 0, 0, 0});
    const int32_t page = Sprite_AddNew(); // no bitmaps: as a sprite of the game's pages
    // One frame counted but no bitmap behind it: the refusals below depend on the missing bitmaps,
    // not on the sprite being absent.
    Sprite_Get(page)->m_frameCount = 1;
    // Each row is one call and the exact error it must leave. The two merge rows with the page
    // sprite swap the arguments, since the message tells whether the destination or the source was
    // refused.
    struct
    {
        const char* builtin;
        std::vector<double> args;
        const char* error;
    } cases[] = {
        {"sprite_assign", {a, 999}, "Cannot assign to or from non-existing sprite"},
        {"sprite_merge", {999, a}, "Cannot merge to or from non-existing sprite"},
        {"sprite_merge", {double(page), a}, "sprite_merge() requires the destination sprite to have been duplicated"},
        {"sprite_merge", {a, double(page)}, "sprite_merge() requires the source sprite to have been duplicated"},
        {"sprite_add_from_surface",
         {double(page), 0, 0, 0, 1, 1, 0, 0},
         "sprite_add_from_surface() requires the destination sprite to have been duplicated"},
    };
    for (const auto& c : cases)
    {
        std::vector<ScopedValue> args;
        for (double v : c.args)
            args.emplace_back(v);
        Call(c.builtin, std::move(args));
        // Taking the error also clears it, so each row is judged on its own message.
        EXPECT_EQ(TakeError(), c.error) << c.builtin;
    }
    // The same slot becomes a vector sprite by its kind alone, without vector data. This has to
    // come after the table, whose rows expect the messages about missing bitmaps for this sprite.
    Sprite_Get(page)->m_kind = SPRITE_KIND_VECTOR;
    Call("sprite_assign", {a, double(page)});
    EXPECT_EQ(TakeError(), "sprite_assign: not supported for vector sprites - source sprite is a vector sprite");
    Call("sprite_collision_mask", {double(page), 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(TakeError(), "sprite_collision_mask: not supported for vector sprites");
    EXPECT_EQ(Real("sprite_duplicate", {double(page)}), -1) << "vector data is not copied";
    EXPECT_EQ(TakeError(), "sprite_duplicate: not supported for vector sprites");

    // A surface that cannot be read gives -1 and leaves no empty sprite behind.
    const int32_t count = Sprite_Count();
    // No surface 77 was made in this run. The count before and after shows that a sprite added for
    // the result would have been removed again.
    EXPECT_EQ(Real("sprite_create_from_surface", {77, 0, 0, 4, 4, 0, 0, 0, 0}), -1);
    EXPECT_EQ(Sprite_Count(), count);
    EXPECT_EQ(TakeError(), "");

    // The multi forms go past a vector sprite to the elements after it; the result tells one was refused.
    for (const char* builtin : {"sprite_flush_multi", "sprite_prefetch_multi"})
    {
        ConsoleLines debug;
        double refused = 0, handled = 0;
        {
            // The scope ends before the checks, so the captured text holds just what these two
            // calls printed.
            DebugConsoleScope scope(debug);
            // The vector sprite comes first, so the line about 999 proves that the loop went on
            // after the refusal.
            refused = Real(builtin, {MakeArray({double(page), 999, a})});
            // An id that is not found is reported but does not turn the result into -1; only the
            // refused vector sprite does.
            handled = Real(builtin, {MakeArray({a, 999})});
        }
        EXPECT_EQ(refused, -1) << builtin;
        EXPECT_EQ(handled, 0) << builtin;
        const std::string name(builtin);
        // Three lines in order: two from the first call and one from the second. The ordinary
        // sprite prints nothing.
        EXPECT_EQ(debug.text, name + ": not supported for vector sprites (sprite id " + std::to_string(page) + ")\n" +
                                  name + ": Sprite id 999 not found\n" + name + ": Sprite id 999 not found\n");
    }
}

TEST_F(SpriteEdit, MasksOriginsBoxesAndAlpha)
{
    // A 10 x 10 square of alpha 100 inside a 16 x 16 clear image.
    Image("sq.png", 16, 16,
          [](int32_t x, int32_t y) { return x >= 3 && x < 13 && y >= 3 && y < 13 ? 0x64FFFFFFu : 0u; });
    const double s = Real("sprite_add", {"sq.png", 1, 0, 0, 0, 0});
    // The last two arguments are the mask kind and the alpha tolerance. The square's alpha of 100
    // is below 200, so no pixel counts and the box collapses to 0.
    Call("sprite_collision_mask", {s, 0, 0, 0, 0, 0, 0, 2, 200});
    CSprite* sprite = Sprite_Get(int32_t(s));
    EXPECT_TRUE(sprite->m_precise);
    EXPECT_EQ(Real("sprite_get_bbox_right", {s}), 0) << "no pixel above tolerance 200";
    // With tolerance 50 the square counts again: columns and rows 3 to 12, both ends included.
    Call("sprite_collision_mask", {s, 0, 0, 0, 0, 0, 0, 0, 50});
    EXPECT_EQ(Real("sprite_get_bbox_left", {s}), 3);
    EXPECT_EQ(Real("sprite_get_bbox_bottom", {s}), 12);
    SpritePose pose;
    // Stretches the pose's box to the image's 16 pixels. (5, 5) lies on the square and (1, 1) on a
    // clear pixel, so the miss comes from the mask and not from the box.
    pose.bbox[2] = pose.bbox[3] = 16;
    EXPECT_TRUE(sprite->CollisionPoint(pose, 5, 5));
    EXPECT_FALSE(sprite->CollisionPoint(pose, 1, 1));
    Call("sprite_collision_mask", {s, 0, 1, 0, 0, 0, 0, 1, 0});
    EXPECT_FALSE(sprite->m_precise) << "the rectangle kind";

    Call("sprite_set_offset", {s, 8, 8});
    EXPECT_EQ(Real("sprite_get_xoffset", {s}), 8);
    // Moving the origin must renew the radius that culling uses. Each corner is now 8 across and 8
    // down from the origin: sqrt(64 + 64) is about 11.3, rounded up to 12.
    EXPECT_EQ(sprite->m_cullRadius, 12); // ceil(sqrt(128))
    Call("sprite_set_bbox", {s, 1, 2, 3, 4});
    EXPECT_EQ(Real("sprite_get_bbox_left", {s}), 0) << "only in the manual mode";
    // Mode 2 is the manual mode. The same sprite_set_bbox call that was ignored under mode 1 now
    // takes effect.
    Call("sprite_set_bbox_mode", {s, 2});
    Call("sprite_set_bbox", {s, 1, 2, 3, 4});
    EXPECT_EQ(Real("sprite_get_bbox_bottom", {s}), 4);

    // Alpha from a sprite: the smaller of the own alpha and the mean of the source's red, green and blue.
    Image("grey.png", 16, 16, [](int32_t x, int32_t) { return x < 8 ? 0xFF303030u : 0xFFF0F0F0u; });
    const double grey = Real("sprite_add", {"grey.png", 1, 0, 0, 0, 0});
    Call("sprite_set_alpha_from_sprite", {s, grey});
    // Own alpha 0x64 against a mean of 0x30: the source is smaller.
    EXPECT_EQ(Pixel(int32_t(s), 0, 5, 5) >> 24, 0x30u);
    // Own alpha 0x64 against a mean of 0xF0: the own alpha stays, so the call can lower alpha but
    // never raise it.
    EXPECT_EQ(Pixel(int32_t(s), 0, 10, 5) >> 24, 0x64u);
    EXPECT_EQ(TakeError(), "");
}

// Reads members of the object that sprite_get_info returns. Unlike SpriteEdit it starts no game in
// SetUp, because the test needs sprites in its own game data.
class SpriteInfoRun : public ResourceRun
{
  protected:
    static double Number(QoObjectBase* o, const char* name)
    {
        // A null object is reported as a failed expectation instead of being followed. The
        // fallback -12345 matches no expected number.
        const RValue* v = o ? o->GetOrCreateMemberByName(name) : nullptr; // names of built-in variables too
        EXPECT_NE(v, nullptr) << name;
        return v ? v->ToReal() : -12345;
    }
    static std::string Text(QoObjectBase* o, const char* name)
    {
        const RValue* v = o ? o->GetOrCreateMemberByName(name) : nullptr; // names of built-in variables too
        EXPECT_NE(v, nullptr) << name;
        const char* text = v ? v->GetString() : nullptr;
        // Building a std::string from a null pointer is undefined, so a value without text becomes
        // an empty string.
        return text ? text : "";
    }
};

TEST_F(SpriteInfoRun, FrameSequencesGiveTheirSpeedMessagesAndFrames)
{
    // A sprite whose frames come from a sequence: images 2 and 0 on keyframes at 0 (1 long) and 1 (2 long), a
    // message at frame 1.
    gamedata::SequenceDesc frames;
    // Covers both keyframes: 0 to 1, then 1 to 3.
    frames.length = 3;
    frames.playbackSpeed = 12;
    frames.playbackSpeedType = 1;
    gamedata::TrackDesc track;
    track.type = 13;
    // Each pair is a start time and the image shown. The images run against the order of time, so
    // an index taken from the keyframe's position would not match.
    for (const auto& [time, image] : std::vector<std::pair<float, int32_t>>{{0, 2}, {1, 0}})
    {
        gamedata::KeyframeDesc k;
        k.time = time;
        k.length = time == 1 ? 2.0f : 1.0f;
        gamedata::TrackKeyDesc key;
        key.index = image;
        k.keys = {key};
        track.keyframes.push_back(k);
    }
    frames.tracks = {track};
    gamedata::MessageKeyframeDesc message;
    message.time = 1;
    // Two messages on channel 0 and one on channel 1, all at the same time, so reading only the
    // first key or the first string would give fewer than three.
    message.channels = {{0, {std::string("splash"), std::string("again")}}, {1, {std::string("ripple")}}};
    frames.messages = {message};
    gamedata::GameDataWriter w;
    w.options = gamedata::OptionsDesc{};
    gamedata::SpriteDesc sprite{.name = "spr_waves", .width = 4, .height = 4};
    sprite.extended = true;
    sprite.version = 2;
    sprite.frameSequence = frames;
    gamedata::SpriteDesc plain{.name = "spr_plain", .width = 4, .height = 4};
    w.header.runtimeMajor = 2;
    // The order here sets the ids used below: spr_waves is 0 and spr_plain is 1.
    w.sprites = {sprite, plain};
    gamedata::RoomDesc room;
    room.name = "rm_start";
    w.AddRoom(room);
    w.header.roomOrder = {0};
    ASSERT_TRUE(Start(w));

    ScopedValue info = Call("sprite_get_info", {0});
    ASSERT_TRUE(info.Is(ValueKind::Object));
    // o is borrowed from info, which has to outlive every use of it.
    QoObjectBase* o = info.pObj;
    EXPECT_EQ(Number(o, "frame_speed"), 12);
    EXPECT_EQ(Number(o, "frame_type"), 1);
    RValue* messages = o->GetMemberByName("messages");
    ASSERT_TRUE(messages && messages->Is(ValueKind::Array));
    ASSERT_EQ(Array_GetLength(messages->pArray), 3) << "every message of every key of the keyframe";
    // The keys of one keyframe come in the channel map's order, each key's messages in their own order.
    std::string texts;
    for (int32_t i = 0; i < 3; ++i)
    {
        QoObjectBase* m = Array_GetElement(messages->pArray, i)->pObj;
        EXPECT_EQ(Number(m, "frame"), 1);
        texts += Text(m, "message") + " ";
    }
    // Either channel may come first, but "splash" must stay directly before "again"; a mix such as
    // "splash ripple again" fails.
    EXPECT_TRUE(texts == "splash again ripple " || texts == "ripple splash again ") << texts;
    RValue* info2 = o->GetMemberByName("frame_info");
    ASSERT_TRUE(info2 && info2->Is(ValueKind::Array));
    ASSERT_EQ(Array_GetLength(info2->pArray), 2);
    // The second keyframe. Its start 1, length 2 and image 0 all differ, so swapped fields would
    // be noticed.
    QoObjectBase* key = Array_GetElement(info2->pArray, 1)->pObj;
    EXPECT_EQ(Number(key, "frame"), 1);
    EXPECT_EQ(Number(key, "duration"), 2);
    EXPECT_EQ(Number(key, "image_index"), 0);

    // The speed built-ins go through the sequence; a sprite without one keeps its own and lists nothing.
    Call("sprite_set_speed", {0, 24, 0});
    // Both values move away from the 12 and 1 stored in the game data, which shows that speed and
    // type were each written.
    EXPECT_EQ(Real("sprite_get_speed", {0}), 24);
    EXPECT_EQ(Real("sprite_get_speed_type", {0}), 0);
    ScopedValue plainInfo = Call("sprite_get_info", {1});
    EXPECT_EQ(Number(plainInfo.pObj, "frame_speed"), -1);
    // Asked with HasMember because the lookup in Number may create the member it is asked for.
    EXPECT_FALSE(plainInfo.pObj->HasMember("messages"));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(SpriteEdit, DownloadedImagesFillTheReservedSlotAndDeliverTheirMap)
{
    // The bytes of a 4 x 2 strip of two frames, as a download would bring them.
    Image("two.png", 4, 2, [](int32_t x, int32_t) { return x < 2 ? 0xFF0000FFu : 0xFFFF0000u; });
    int32_t size = 0;
    // The raw file bytes belong to the test, which frees them after the last case.
    char* png = LoadSave_ReadSaveFile("two.png", &size);
    ASSERT_NE(png, nullptr);
    // Columns: the HTTP status, whether bytes arrived, the status expected in the map, and the
    // frames expected in the sprite. A 404 with a body still gives map status 0, as a transfer
    // took place, but its bytes are not used as an image; a 200 without bytes gives -1.
    struct
    {
        int32_t status;
        bool bytes;
        double mapStatus;
        int32_t frames;
    } cases[] = {{200, true, 0, 2}, {404, true, 0, 0}, {200, false, -1, 0}};
    for (const auto& c : cases)
    {
        int32_t index = -1;
        // The slot and its index exist before any data does. The index is the id the map must
        // report later, and load carries the origin (1, 0) and the frame count 2 to the process
        // function.
        SpriteAsyncLoad* load = Sprite_ReserveAsyncSlot(&index, 1, 0, 2, SPRITE_LOAD_PRECISE);
        auto* request = new HTTP_REQ_CONTEXT("https://example.invalid/two.png", 0, &Sprite_AsyncLoadProcess,
                                             &Sprite_AsyncLoadCleanup, load, true);
        // The answer is filled in by hand and process is called directly, so the cases do not
        // depend on a server.
        request->httpStatus = c.status;
        if (c.bytes)
        {
            // The buffer must be sized before the copy, and bytesReceived must then be set to
            // match it.
            ASSERT_TRUE(request->ResizeData(size));
            std::memcpy(request->data, png, size_t(size));
            request->bytesReceived = size;
        }
        int32_t map = -1;
        EXPECT_EQ(request->process(request, request->userData, &map), ASYNC_EVENT_IMAGE_LOADED);
        EXPECT_EQ(Sprite_Get(index)->m_frameCount, c.frames) << c.status;
        {
            // The lock is held while the map and its entries are read, and let go before the map
            // is destroyed.
            DsMutexGuard lock;
            CDS_Map* m = DsMap_Get(map);
            ASSERT_NE(m, nullptr);
            ScopedValue id("id"), status("status"), http("http_status");
            EXPECT_EQ(m->Find(id)->value.ToReal(), index);
            EXPECT_EQ(m->Find(status)->value.ToReal(), c.mapStatus);
            EXPECT_EQ(m->Find(http)->value.ToReal(), c.status);
        }
        // The test destroys the map that process made, once for each case.
        DsMap_Destroy(map);
        Async_DropPending(); // the cleanup frees the record
    }
    MemoryManager_Free(png);
    // Each of the three cases reserved a slot and the failed ones keep theirs, so the successful
    // first case is third from the end. Pixel (1, 1) of frame 1 is image column 3, in the blue
    // half.
    EXPECT_EQ(Pixel(Sprite_TableSize() - 3, 1, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Sprite_Get(Sprite_TableSize() - 3)->m_xOrigin, 1);
}

// A ".qos" file in the save area loads through sprite_add as a vector sprite; a malformed one gives the slot back.
TEST_F(SpriteEdit, VectorFilesLoadThroughSpriteAdd)
{
    gamedata::VectorDesc d;
    gamedata::VectorMeshDesc m;
    m.fillStyle = 0;
    m.fillVertices = {{0, 0}, {100, 0}, {100, 60}};
    // The triangle names its corners by their index in fillVertices.
    m.fillTriangles = {{0, 1, 2}};
    gamedata::VectorEntryDesc shape;
    shape.subshapes = {gamedata::VectorSubshapeDesc{.fills = {{.colour = 0xFF00FF00u}}, .meshes = {m}}};
    d.entries = {shape};
    // Two frames that both place shape 0. The frame count comes from here: sprite_add below is
    // passed 1, yet the sprite reports 2.
    d.frames = {gamedata::VectorFrameDesc{.objects = {gamedata::VectorObjectDesc{.shape = 0}}},
                gamedata::VectorFrameDesc{.objects = {gamedata::VectorObjectDesc{.shape = 0}}}};
    // 20 units make one pixel: 100 / 20 = 5 and 60 / 20 = 3.
    d.xMax = 100, d.yMax = 60; // 5 x 3 pixels
    const std::vector<uint8_t> bytes = gamedata::EncodeVector(d);
    ASSERT_TRUE(LoadSave_WriteSaveFile("shape.qos", bytes.data(), int32_t(bytes.size())));
    const double index = Real("sprite_add", {"shape.qos", 1, 0, 0, 2, 1});
    ASSERT_GE(index, 0);
    const CSprite* s = Sprite_Get(int32_t(index));
    ASSERT_NE(s->m_vector, nullptr);
    EXPECT_EQ(s->m_kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(Real("sprite_get_number", {index}), 2);
    EXPECT_EQ(Real("sprite_get_width", {index}), 5);
    EXPECT_EQ(Real("sprite_get_height", {index}), 3);
    EXPECT_EQ(Real("sprite_get_xoffset", {index}), 2);
    const double before = Sprite_TableSize();
    // Half of a valid file begins correctly and then ends early, so the loader has to notice the
    // missing data.
    ASSERT_TRUE(LoadSave_WriteSaveFile("cut.qos", bytes.data(), int32_t(bytes.size() / 2)));
    EXPECT_EQ(Real("sprite_add", {"cut.qos", 1, 0, 0, 0, 0}), -1);
    EXPECT_EQ(Sprite_TableSize(), before) << "the failed load gives its slot back";
    EXPECT_EQ(TakeError(), "");
}

// A failed download with the placeholder variant gives the slot a 64 x 64 one-frame image and still delivers its map.
TEST_F(SpriteEdit, AFailedDownloadWithThePlaceholderGivesTheSlotACircle)
{
    int32_t index = -1;
    SpriteAsyncLoad* load = Sprite_ReserveAsyncSlot(&index, 0, 0, 1, 0);
    auto* request = new HTTP_REQ_CONTEXT("https://example.invalid/missing.png", 0,
                                         &Sprite_AsyncLoadProcessOrPlaceholder, &Sprite_AsyncLoadCleanup, load, true);
    // No bytes are supplied, so the 64 x 64 image checked below cannot have come from the
    // download.
    request->httpStatus = 404;
    int32_t map = -1;
    EXPECT_EQ(request->process(request, request->userData, &map), ASYNC_EVENT_IMAGE_LOADED);
    const CSprite* s = Sprite_Get(index);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_frameCount, 1);
    EXPECT_EQ(s->m_width, 64);
    EXPECT_EQ(s->m_height, 64);
    {
        DsMutexGuard lock;
        CDS_Map* m = DsMap_Get(map);
        ASSERT_NE(m, nullptr);
        ScopedValue status("http_status");
        // The map still carries the real 404, so a script can tell the placeholder from a loaded
        // image.
        EXPECT_EQ(m->Find(status)->value.ToReal(), 404);
    }
    DsMap_Destroy(map);
    Async_DropPending();
}

} // namespace
