// The sprite table and SPRT: entries written by the writer read back (short and extended forms, masks, speeds,
// nine-slice), malformed entries refused naming the chunk, the table's slots and names, cull radius and frame wrap.
#include "gamedata/GameDataFixture.h"

#include "support/SpriteRecords.h"

#include "Sequence/Sequence_Sequence.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"

#include <cstring>

using gamedata::GameDataWriter;
using gamedata::SpriteDesc;

namespace
{

class SpriteTableTest : public ::testing::Test
{
  protected:
    void TearDown() override { Sprite_Reset(); }

    // Writes the sprites (with three page entries) into a file of the layered generation or an older one and reads
    // SPRT back; false with the error text.
    bool Read(std::vector<std::optional<SpriteDesc>> sprites, bool layered, std::string* error = nullptr)
    {
        GameDataWriter w;
        w.header.runtimeMajor = layered ? 2 : 1;
        w.pageEntries.resize(3);
        w.sprites = std::move(sprites);
        m_file = std::make_unique<BuiltFile>(w);
        DataError e;
        const bool ok = Sprite_ReadChunk(m_file->image, m_file->Chunk(DataTag("SPRT")), layered, e);
        if (error) *error = e.Text();
        return ok;
    }
    std::unique_ptr<BuiltFile> m_file;
};

SpriteDesc Fish()
{
    SpriteDesc d{.name = "spr_fish", .width = 10, .height = 3};
    d.bboxLeft = 1, d.bboxTop = 0, d.bboxRight = 9, d.bboxBottom = 2;
    d.xOrigin = 5, d.yOrigin = 1;
    d.frames = {0, 2};
    d.masks = {gamedata::MakeMask(10, 3, [](int32_t x, int32_t) { return x == 9; }),
               gamedata::MakeMask(10, 3, [](int32_t x, int32_t y) { return x == y; })};
    return d;
}

TEST_F(SpriteTableTest, ShortAndExtendedEntriesReadBack)
{
    SpriteDesc speedy = Fish();
    speedy.name = "spr_speedy";
    speedy.extended = true;
    speedy.version = 3;
    speedy.collisionKind = 2;
    speedy.playbackSpeed = 12.5f;
    speedy.speedType = 1;
    speedy.nineSlice = gamedata::NineSliceDesc{4, 5, 6, 7, true, {0, 1, 2, 3, 4}};
    speedy.masks.resize(1);
    SpriteDesc none{.name = "spr_none"};
    none.collisionKind = 3;
    none.masks = {gamedata::MakeMask(1, 1, [](int32_t, int32_t) { return true; })};
    ASSERT_TRUE(Read({Fish(), std::nullopt, speedy, none}, true));

    EXPECT_EQ(Sprite_TableSize(), 4);
    EXPECT_EQ(Sprite_Count(), 3);
    EXPECT_EQ(Sprite_Get(1), nullptr);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_EQ(Sprite_Find("spr_speedy"), 2);

    const CSprite* fish = Sprite_Get(0);
    ASSERT_NE(fish, nullptr);
    EXPECT_STREQ(fish->m_name, "spr_fish");
    EXPECT_EQ(fish->m_index, 0);
    EXPECT_EQ(fish->m_frameCount, 2);
    EXPECT_EQ(fish->m_bboxRight, 9);
    EXPECT_TRUE(fish->m_precise);
    EXPECT_FALSE(fish->m_rotatedBounds);
    EXPECT_EQ(fish->m_fileMaskCount, 2);
    EXPECT_TRUE(fish->m_perFrameMasks);
    // Masks of 2 bytes per row: pixel (9, 0) is bit 6 of byte 1, the tail bits stay 0.
    const uint8_t* m0 = fish->GetMask(0);
    ASSERT_NE(m0, nullptr);
    EXPECT_EQ(m0[1], 0x40);
    EXPECT_EQ(fish->GetMask(-1), fish->GetMask(1)) << "frames wrap";
    EXPECT_EQ(fish->GetMask(1)[2 * 2], 0x20) << "row 2 of frame 1 holds pixel (2, 2)";
    // cull radius: the farthest corner from the origin (5, 1) is (0, 3) or (10, 3): sqrt(29) -> 6.
    EXPECT_EQ(fish->m_cullRadius, 6);
    EXPECT_EQ(fish->m_entries[0],
              reinterpret_cast<const TexturePageEntry*>(m_file->image.Base() +
                                                        m_file->Word(m_file->Chunk(DataTag("TPAG")).Payload() + 4)));

    const CSprite* s = Sprite_Get(2);
    EXPECT_FLOAT_EQ(s->m_playbackSpeed, 12.5f);
    EXPECT_EQ(s->m_speedType, 1);
    EXPECT_TRUE(s->m_rotatedBounds);
    EXPECT_FALSE(s->m_precise);
    EXPECT_FALSE(s->m_perFrameMasks) << "one mask for two frames";
    ASSERT_NE(s->m_nineSlice, nullptr);
    EXPECT_EQ(s->m_nineSlice->bottom, 7);
    EXPECT_EQ(s->m_nineSlice->tileModes[4], 4);
    EXPECT_TRUE(s->NineSliceOn());

    const CSprite* n = Sprite_Get(3);
    EXPECT_EQ(n->m_frameCount, 0);
    EXPECT_FALSE(n->m_precise || n->m_rotatedBounds) << "collision kind 3 is neither";
}

// A short entry without frames followed by another entry, in both generations: the layered one gives the bitmap data
// its own frame count, the older one starts it with the mask count.
TEST_F(SpriteTableTest, ShortEntriesWithoutFramesRoundTripInBothGenerations)
{
    SpriteDesc empty{.name = "spr_empty", .width = 3, .height = 2};
    empty.masks = {gamedata::MakeMask(3, 2, [](int32_t x, int32_t y) { return x == 2 && y == 1; })};
    for (bool layered : {true, false})
    {
        SCOPED_TRACE(layered);
        ASSERT_TRUE(Read({empty, Fish()}, layered));
        const CSprite* e = Sprite_Get(0);
        EXPECT_EQ(e->m_frameCount, 0);
        ASSERT_EQ(e->m_fileMaskCount, 1);
        EXPECT_EQ(e->GetMask(0)[1], 0x20) << "pixel (2, 1)";
        const CSprite* fish = Sprite_Get(1);
        EXPECT_EQ(fish->m_frameCount, 2);
        EXPECT_EQ(fish->m_fileMaskCount, 2);
        Sprite_Reset();
    }
}

// A damaged entry's size and origin, full 32-bit words, put a corner up to 2^32 from the origin, past what the square
// of a 64-bit integer holds: the cull radius is still the distance to the farthest corner, held to the largest radius.
// The first is the entry the chunk fuzz target kept (fuzz/corpus/fuzz_chunks/cull_radius_past_int64.win).
TEST_F(SpriteTableTest, TheCullRadiusOfAFarOriginIsTheLargestRadius)
{
    const struct
    {
        const char* what;
        int32_t width, xOrigin;
    } cases[] = {
        {"the kept entry: 3,221,258,048 to its right edge", 1073774592, -2147483456},
        {"the widest entry, its origin a billion to its left", 2147483647, -1000000000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SpriteDesc far{.name = "spr_far", .width = c.width, .height = 3};
        far.xOrigin = c.xOrigin;
        far.yOrigin = 1;
        far.frames = {0, 2};
        ASSERT_TRUE(Read({far}, true));
        EXPECT_EQ(Sprite_Get(0)->m_cullRadius, 2147483647);
        Sprite_Reset();
    }
}

TEST_F(SpriteTableTest, OlderFilesReadNoSpeedAndVersionOneNoSequenceOrNineSlice)
{
    SpriteDesc d = Fish();
    d.extended = true;
    ASSERT_TRUE(Read({d}, false));
    EXPECT_FLOAT_EQ(Sprite_Get(0)->m_playbackSpeed, 30.0f);
    // Not layered: no frame count is read, the first word of the bitmap data is the mask count.
    EXPECT_EQ(Sprite_Get(0)->m_frameCount, 0);

    d.version = 1;
    d.nineSlice = gamedata::NineSliceDesc{};
    ASSERT_TRUE(Read({d}, true));
    EXPECT_EQ(Sprite_Get(0)->m_nineSlice, nullptr);
    EXPECT_EQ(Sprite_Get(0)->m_frameCount, 2);
}

TEST_F(SpriteTableTest, MalformedEntriesAreRefusedNamingTheChunk)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&, uint64_t entry)> spoil;
    };
    auto put = [](std::vector<uint8_t>& b, uint64_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    const Case cases[] = {
        {"negative width", [&](auto& b, uint64_t e) { put(b, e + 4, -1); }},
        {"frame count past the file", [&](auto& b, uint64_t e) { put(b, e + 56, 100000); }},
        {"negative frame count", [&](auto& b, uint64_t e) { put(b, e + 56, -5); }},
        {"page entry outside the file", [&](auto& b, uint64_t e) { put(b, e + 60, 0x7FFFFFF0); }},
        {"masks past the file", [&](auto& b, uint64_t e) { put(b, e + 8, 100000); }},
        {"unknown kind",
         [&](auto& b, uint64_t e)
         {
             put(b, e + 56, -1);
             put(b, e + 64, 7);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameDataWriter w;
        w.pageEntries.resize(3);
        w.sprites = {Fish()};
        BuiltFile f(w);
        const uint64_t entry = f.Word(f.Chunk(DataTag("SPRT")).Payload() + 4);
        c.spoil(f.bytes, entry);
        DataError e;
        EXPECT_FALSE(Sprite_ReadChunk(f.image, f.Chunk(DataTag("SPRT")), false, e));
        EXPECT_EQ(e.chunk, "SPRT");
        EXPECT_EQ(Sprite_TableSize(), 0) << "nothing of a refused chunk stays";
    }
}

TEST_F(SpriteTableTest, SlotsGrowAndAreNeverReused)
{
    const int32_t a = Sprite_AddNew(), b = Sprite_AddNew();
    EXPECT_STREQ(Sprite_GetName(b), "__newsprite1");
    EXPECT_TRUE(Sprite_Delete(a));
    EXPECT_FALSE(Sprite_Delete(a));
    EXPECT_EQ(Sprite_Find("__newsprite0"), -1);
    EXPECT_STREQ(Sprite_GetName(a), "<undefined>");
    EXPECT_EQ(Sprite_AddNew(), 2) << "a deleted slot stays empty";
    EXPECT_EQ(Sprite_Count(), 2);
    EXPECT_EQ(Sprite_Get(-1), nullptr);
    EXPECT_EQ(Sprite_Get(99), nullptr);
}

TEST(SpriteFrames, WrapAndFModPositive)
{
    const struct
    {
        double frame;
        int32_t count, expect;
    } rows[] = {{7, 4, 3}, {-1, 4, 3}, {-4, 4, 0}, {3, 0, 0}, {1e12 + 1, 4, 1}, {-2147483649.0, 4, 3}};
    for (const auto& r : rows)
        EXPECT_EQ(Sprite_WrapFrame(r.frame, r.count), r.expect) << r.frame;
    EXPECT_FLOAT_EQ(Math_FModPositive(-1, 4), 3);
    EXPECT_FLOAT_EQ(Math_FModPositive(5, 4), 1);
    EXPECT_FLOAT_EQ(Math_FModPositive(2.5f, 4), 2.5f);
    EXPECT_FLOAT_EQ(Math_FModPositive(7, 0), 7);
}

TEST(SpriteNineSliceBox, ScalesTheCentreAndKeepsTheBorders)
{
    CSprite s;
    s.m_width = s.m_height = 48;
    s.m_bboxRight = s.m_bboxBottom = 47;
    TestSprite_NineSlice(s, 16, 16, 16, 16);
    float box[4];
    NineSlice_BBox(s, 2, 1, false, box);
    EXPECT_EQ((std::vector<float>(box, box + 4)), (std::vector<float>{0, 0, 96, 48}));
    s.m_bboxLeft = 4;
    NineSlice_BBox(s, 3, 1, true, box);
    EXPECT_EQ(box[0], 4) << "an edge inside the left border stays";
    EXPECT_EQ(box[2], 143) << "integer mode takes one off the right";
    NineSlice_BBox(s, -1, 1, false, box);
    EXPECT_EQ(box[0], -48);
    EXPECT_EQ(box[2], -4);
}

} // namespace
