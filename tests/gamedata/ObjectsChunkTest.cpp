// Object chunk: entry fields per format version, the physics vertices and the event table down to the code index.
#include "GameDataFixture.h"

#include <map>

using gamedata::EventDesc;
using gamedata::GameDataWriter;
using gamedata::ObjectDesc;

namespace
{

// The event table read as the object reader walks it: (type, subtype) -> code index of the first action record.
std::map<std::pair<uint32_t, int32_t>, int32_t> ReadEvents(const BuiltFile& f, uint64_t table)
{
    std::map<std::pair<uint32_t, int32_t>, int32_t> events;
    DataReader r(f.image, DataTag("OBJT"), 0, f.bytes.size());
    OffsetList types = r.List(table);
    EXPECT_EQ(types.Count(), 15u);
    for (uint32_t t = 0; t < types.Count(); ++t)
    {
        OffsetList entries = r.List(types[t]);
        for (uint32_t i = 0; i < entries.Count(); ++i)
        {
            DataCursor c = r.Cursor(entries[i]);
            int32_t subtype = c.I32();
            OffsetList actions = c.List();
            EXPECT_EQ(actions.Count(), 1u);
            events[{t, subtype}] = r.I32(actions[0] + 32); // the ninth word
        }
    }
    EXPECT_TRUE(r.Ok()) << r.Error().Text();
    return events;
}

ObjectDesc Fish()
{
    ObjectDesc o;
    o.name = "Fish";
    o.sprite = 5;
    o.visible = false;
    o.managed = true;
    o.solid = true;
    o.depth = -200;
    o.persistent = true;
    o.parent = 0;
    o.mask = 9;
    o.usesPhysics = true;
    o.sensor = true;
    o.shape = 2;
    o.density = 1.5f;
    o.restitution = 0.25f;
    o.group = -3;
    o.linearDamping = 0.75f;
    o.angularDamping = 0.125f;
    o.friction = 0.5f;
    o.awake = false;
    o.kinematic = true;
    o.vertices = {{1.0f, 2.0f}, {3.0f, 4.0f}, {-5.0f, 6.5f}};
    o.events = {EventDesc{0, 0, 10}, EventDesc{3, 0, 11},  EventDesc{3, 2, 12},
                EventDesc{4, 0, 13}, EventDesc{7, 10, 14}, EventDesc{8, 64, 15}};
    return o;
}

TEST(ObjectsChunk, FormatNineEntryHasEveryFieldAtItsOffset)
{
    GameDataWriter w(15);
    w.AddObject({.name = "Base"});
    w.objects.push_back(std::nullopt);
    w.AddObject(Fish());
    BuiltFile f(w);

    OffsetList t = f.Reader(DataTag("OBJT")).PayloadList();
    ASSERT_EQ(t.Count(), 3u);
    EXPECT_EQ(t[1], 0u); // an empty slot leaves that index without an object
    const uint64_t e = t[2];
    EXPECT_EQ(f.Text(f.Word(e)), "Fish");
    EXPECT_EQ(f.Word(e + 4), 5u);
    EXPECT_EQ(f.Word(e + 8), 0u);  // visible
    EXPECT_EQ(f.Word(e + 12), 1u); // managed
    EXPECT_EQ(f.Word(e + 16), 1u); // solid
    EXPECT_EQ(int32_t(f.Word(e + 20)), -200);
    EXPECT_EQ(f.Word(e + 24), 1u); // persistent
    EXPECT_EQ(f.Word(e + 28), 0u); // parent
    EXPECT_EQ(f.Word(e + 32), 9u); // mask
    EXPECT_EQ(f.Word(e + 36), 1u); // uses physics
    EXPECT_EQ(f.Word(e + 40), 1u); // sensor
    EXPECT_EQ(f.Word(e + 44), 2u); // shape
    EXPECT_EQ(f.Float(e + 48), 1.5f);
    EXPECT_EQ(f.Float(e + 52), 0.25f);
    EXPECT_EQ(int32_t(f.Word(e + 56)), -3);
    EXPECT_EQ(f.Float(e + 60), 0.75f);
    EXPECT_EQ(f.Float(e + 64), 0.125f);
    EXPECT_EQ(f.Word(e + 68), 3u); // vertex count
    EXPECT_EQ(f.Float(e + 72), 0.5f);
    EXPECT_EQ(f.Word(e + 76), 0u); // awake
    EXPECT_EQ(f.Word(e + 80), 1u); // kinematic
    EXPECT_EQ(f.Float(e + 84), 1.0f);
    EXPECT_EQ(f.Float(e + 104), 6.5f);

    auto events = ReadEvents(f, e + 108);
    EXPECT_EQ(events.size(), 6u);
    EXPECT_EQ((events[{0, 0}]), 10);
    EXPECT_EQ((events[{3, 2}]), 12);
    EXPECT_EQ((events[{7, 10}]), 14);
    EXPECT_EQ((events[{8, 64}]), 15);

    // The base object: defaults (visible, no parent, no mask, no sprite) and an empty event table.
    const uint64_t b = t[0];
    EXPECT_EQ(int32_t(f.Word(b + 4)), -1);
    EXPECT_EQ(f.Word(b + 8), 1u);
    EXPECT_EQ(int32_t(f.Word(b + 28)), -1);
    EXPECT_EQ(int32_t(f.Word(b + 32)), -1);
    EXPECT_TRUE(ReadEvents(f, b + 84).empty());
    EXPECT_EQ(w.FindObject("Fish"), 2);
}

TEST(ObjectsChunk, OlderFormatsDropTheFieldsTheyLack)
{
    struct Case
    {
        uint8_t version;
        uint64_t vertices; // offset of the first vertex, or 0 when the format has none
        uint64_t events;   // offset of the event table
    };
    for (Case c : {Case{8, 72, 72 + 24}, Case{6, 72, 72 + 24}, Case{5, 0, 36}})
    {
        SCOPED_TRACE(int(c.version));
        GameDataWriter w(c.version);
        ObjectDesc o = Fish();
        if (c.version < 6) o.vertices.clear();
        w.AddObject(o);
        BuiltFile f(w);
        const uint64_t e = f.Reader(DataTag("OBJT")).PayloadList()[0];
        EXPECT_EQ(f.Word(e + 32), 9u);
        if (c.vertices)
        {
            EXPECT_EQ(f.Float(e + c.vertices), 1.0f);
        }
        EXPECT_EQ(ReadEvents(f, e + c.events).size(), 6u);
    }
    GameDataWriter w(5);
    w.AddObject(Fish());
    EXPECT_THROW(w.Build(), std::invalid_argument);
}

TEST(ObjectsChunk, EventsOfOneTypeKeepTheirOrderAndDuplicates)
{
    GameDataWriter w;
    ObjectDesc o{.name = "Twice"};
    o.events = {EventDesc{2, 3, 1}, EventDesc{2, 0, 2}, EventDesc{2, 3, 7}};
    w.AddObject(o);
    BuiltFile f(w);
    const uint64_t e = f.Reader(DataTag("OBJT")).PayloadList()[0];
    DataReader r(f.image, "test");
    OffsetList types = r.List(e + 84);
    OffsetList alarms = r.List(types[2]);
    ASSERT_EQ(alarms.Count(), 3u);
    EXPECT_EQ(r.U32(alarms[0]), 3u);
    EXPECT_EQ(r.U32(alarms[1]), 0u);
    // A later entry with the same key is written as given, so the reader's replacement rule decides.
    EXPECT_EQ(r.I32(r.U32(alarms[2] + 8) + 32), 7);
}

TEST(TagsChunk, TagTextsOnceThenAssetRecordsWithTheirKeys)
{
    GameDataWriter w;
    w.tags = gamedata::TagsDesc{};
    w.tags->tags = {"water"};
    w.tags->assets = {{1, 4, {"fish", "water"}}, {3, 0x1234567, {"boss"}}};
    BuiltFile f(w);
    const uint64_t p = f.Chunk(DataTag("TAGS")).Payload();
    EXPECT_EQ(f.Word(p), 1u);
    EXPECT_EQ(f.Word(p + 4), 3u);
    EXPECT_EQ(f.Text(f.Word(p + 8)), "water");
    EXPECT_EQ(f.Text(f.Word(p + 12)), "fish");
    EXPECT_EQ(f.Text(f.Word(p + 16)), "boss");
    DataReader r(f.image, "test");
    OffsetList assets = r.List(p + 20);
    ASSERT_EQ(assets.Count(), 2u);
    EXPECT_EQ(r.U32(assets[0]), (1u << 24) | 4u);
    EXPECT_EQ(r.U32(assets[0] + 4), 2u);
    // Asset tags point at the same texts as the tag list.
    EXPECT_EQ(r.U32(assets[0] + 12), f.Word(p + 8));
    EXPECT_EQ(r.U32(assets[1]), (3u << 24) | 0x234567u); // index cut to 24 bits
}

TEST(BackgroundsChunk, EntryWithTilePartAndTexturePageOffset)
{
    GameDataWriter w;
    // A stand-in texture-page entry: its 16-bit width and height sit at bytes 16 and 18.
    gamedata::Label page = w.Raw().NewLabel();
    auto& tpag = w.Raw().Chunk(gamedata::MakeTag("TPAG"));
    tpag.U32(1);
    tpag.Offset(page);
    tpag.Place(page);
    tpag.Zeros(16);
    tpag.U16(32);
    tpag.U16(48);
    tpag.Zeros(4);

    gamedata::BackgroundDesc tiles{.name = "tiles_sea"};
    tiles.transparent = true;
    tiles.preload = true;
    tiles.texturePage = page;
    tiles.tileValues = {16, 16, 1, 1, 2, 3, 4};
    tiles.word13 = 13;
    tiles.tileTiming = 0x0102030405060708ull;
    tiles.tileFrames = {0, 1, 2, 3, 4, 5};
    w.AddBackground(tiles);
    gamedata::BackgroundDesc old{.name = "old"};
    old.version = 1;
    w.AddBackground(old);
    BuiltFile f(w);

    OffsetList t = f.Reader(DataTag("BGND")).PayloadList();
    ASSERT_EQ(t.Count(), 2u);
    const uint64_t e = t[0];
    EXPECT_EQ(f.Text(f.Word(e)), "tiles_sea");
    EXPECT_EQ(f.Word(e + 4), 1u);
    EXPECT_EQ(f.Word(e + 8), 0u);
    EXPECT_EQ(f.Word(e + 12), 1u);
    uint32_t pageAt = f.Word(e + 16);
    EXPECT_EQ(pageAt, f.Reader(DataTag("TPAG")).PayloadList()[0]);
    EXPECT_EQ(f.Word(pageAt + 16), 32u | (48u << 16));
    EXPECT_EQ(f.Word(e + 20), 2u);
    EXPECT_EQ(f.Word(e + 24), 16u);
    EXPECT_EQ(f.Word(e + 48), 4u);
    EXPECT_EQ(f.Word(e + 52), 13u);
    EXPECT_EQ(f.Word(e + 56), 0x05060708u);
    EXPECT_EQ(f.Word(e + 60), 0x01020304u);
    EXPECT_EQ(f.Word(e + 64), 0u);
    EXPECT_EQ(f.Word(e + 84), 5u);
    // A version-1 entry stops after its version word.
    EXPECT_EQ(t[1] - t[0], 64u + 24u);
    EXPECT_EQ(f.Word(t[1] + 20), 1u);
}

} // namespace
