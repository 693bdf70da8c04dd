// Asset tags: TAGS read back, interned tags compared by pointer, the tag operations, refused chunks.
#include "gamedata/GameDataFixture.h"

#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Tags/Tags_Manager.h"

#include <algorithm>

using gamedata::GameDataWriter;

namespace
{

// The type is half of an asset's key, since indices repeat between types: sprite 3 and sound 3 are
// different assets.
constexpr uint32_t kSprite = 1, kSound = 2, kObject = 0;

// Every test starts from the same three tagged assets. The tag and sprite tables are global, so
// TearDown has to empty them again.
class TagsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataWriter w(15);
        // The tag "unused" is listed but sits on no asset. Index 3 is given to both a sprite and a
        // sound, so a lookup that ignored the type would show up as a wrong list.
        w.tags = gamedata::TagsDesc{
            .tags = {"unused"},
            .assets = {{kSprite, 3, {"fish", "sea"}}, {kSound, 3, {"sea"}}, {kObject, 12, {"fish", "boss", "sea"}}}};
        m_file = std::make_unique<BuiltFile>(w);
        DataError error;
        // A fatal failure here skips the test body, while TearDown still runs and empties the
        // tables.
        ASSERT_TRUE(ReadTagsChunk(m_file->image, m_file->Chunk(DataTag("TAGS")), error)) << error.Text();
        // Sprite 3 is named in the sprite table. The object and the sound have no records here, so they have no names.
        Sprite_PlaceRecord(3, new CSprite(), "spr_fish");
    }
    void TearDown() override
    {
        Sprite_Reset();
        TagManager_Clear();
    }

    // Copies the tags into strings, so that tests compare text and not addresses. An asset without
    // a list gives an empty vector too, so a test that must tell the two apart calls
    // TagManager_GetTags itself.
    std::vector<std::string> Tags(int32_t index, uint32_t type)
    {
        std::vector<std::string> out;
        if (const TagList* l = TagManager_GetTags(index, type))
            for (const char* t : l->tags)
                out.emplace_back(t);
        return out;
    }

    std::unique_ptr<BuiltFile> m_file;
};

// EXPECT_EQ on two const char* compares addresses, so the last check holds only if "sea", second
// on the sprite and first on the sound, is stored once.
TEST_F(TagsTest, ChunkReadsBackWithInternedTags)
{
    // Four are "unused", "fish", "sea" and "boss": the listed tag counts although no asset carries
    // it.
    EXPECT_EQ(TagManager_TagCount(), 4);
    EXPECT_EQ(Tags(3, kSprite), (std::vector<std::string>{"fish", "sea"}));
    EXPECT_EQ(Tags(12, kObject), (std::vector<std::string>{"fish", "boss", "sea"}));
    EXPECT_EQ(TagManager_GetTags(3, kObject), nullptr);
    // The same text is the same pointer on every asset.
    EXPECT_EQ(TagManager_GetTags(3, kSprite)->tags[1], TagManager_GetTags(3, kSound)->tags[0]);
}

// The last argument chooses the question: true asks for all the tags, false for at least one. The
// sound has only "sea", so it fails the first and passes the second.
TEST_F(TagsTest, HasAllAndHasAny)
{
    const char* fishSea[] = {"fish", "sea"};
    const char* withNever[] = {"fish", "never-seen"};
    const char* never[] = {"never-seen"};
    EXPECT_TRUE(TagManager_HasTags(3, kSprite, fishSea, 2, true));
    EXPECT_FALSE(TagManager_HasTags(3, kSound, fishSea, 2, true));
    EXPECT_TRUE(TagManager_HasTags(3, kSound, fishSea, 2, false));
    // A text that was never interned fails the whole test for all tags, but is merely passed over
    // when any one is enough.
    EXPECT_FALSE(TagManager_HasTags(3, kSprite, withNever, 2, true));
    EXPECT_TRUE(TagManager_HasTags(3, kSprite, withNever, 2, false));
    EXPECT_FALSE(TagManager_HasTags(3, kSprite, never, 1, false));
    EXPECT_FALSE(TagManager_HasTags(4, kSprite, fishSea, 2, false)); // no list
    EXPECT_EQ(TagManager_TagCount(), 4);                             // lookups never add
}

// The operations return whether they changed anything, so repeating an add or a remove gives
// false.
TEST_F(TagsTest, AddRemoveAndClear)
{
    const char* big[] = {"big"};
    EXPECT_TRUE(TagManager_AddTags(3, kSprite, big, 1));
    EXPECT_FALSE(TagManager_AddTags(3, kSprite, big, 1)); // already there
    EXPECT_EQ(Tags(3, kSprite), (std::vector<std::string>{"fish", "sea", "big"}));
    EXPECT_FALSE(TagManager_AddTags(-1, kSprite, big, 1));

    const char* fish[] = {"fish"};
    EXPECT_TRUE(TagManager_RemoveTags(3, kSprite, fish, 1));
    // Before the removal the list is fish, sea, big. "big" moves into slot 0, so a removal does
    // not keep the order of the tags.
    EXPECT_EQ(Tags(3, kSprite), (std::vector<std::string>{"big", "sea"})); // the last one takes its place
    EXPECT_FALSE(TagManager_RemoveTags(3, kSprite, fish, 1));
    EXPECT_FALSE(TagManager_RemoveTags(9, kSprite, fish, 1));

    const char* empty[] = {""};
    EXPECT_FALSE(TagManager_AddTags(9, kSprite, empty, 1)); // an empty text is never a tag
    EXPECT_TRUE(TagManager_ClearTags(3, kSprite));
    EXPECT_TRUE(Tags(3, kSprite).empty());
    EXPECT_FALSE(TagManager_ClearTags(77, kSprite));
}

TEST_F(TagsTest, AssetIdsAndNamesByTag)
{
    const char* sea[] = {"sea"};
    // Type -1 searches all types. The result holds bare indices, so sprite 3 and sound 3 both
    // appear as 3; sorting keeps the check free of the table's own order.
    std::vector<int32_t> any = TagManager_GetAssetIds(sea, -1, 1);
    std::sort(any.begin(), any.end());
    EXPECT_EQ(any, (std::vector<int32_t>{3, 3, 12}));
    EXPECT_EQ(TagManager_GetAssetIds(sea, int32_t(kObject), 1), std::vector<int32_t>{12});
    // An empty set of tags matches no asset rather than every asset.
    EXPECT_TRUE(TagManager_GetAssetIds(sea, -1, 0).empty());
    const char* never[] = {"never-seen"};
    EXPECT_TRUE(TagManager_GetAssetIds(never, -1, 1).empty());

    std::vector<std::string> names;
    for (const char* n : TagManager_GetAssets(sea, 1))
        names.emplace_back(n);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"spr_fish"})); // assets without names are left out
}

// Works without the fixture and expects a count of 0 after each refusal, so it relies on earlier
// tests having cleared the global table, and on a refused chunk leaving nothing behind.
TEST(TagsChunk, OtherVersionsAndTruncationAreRefusedWithTheChunkNamed)
{
    {
        GameDataWriter w(15);
        w.tags = gamedata::TagsDesc{.version = 2, .tags = {"a"}, .assets = {{kSprite, 1, {"a"}}}};
        BuiltFile f(w);
        DataError error;
        EXPECT_FALSE(ReadTagsChunk(f.image, f.Chunk(DataTag("TAGS")), error));
        EXPECT_EQ(error.chunk, "TAGS");
        EXPECT_EQ(TagManager_TagCount(), 0);
        EXPECT_EQ(TagManager_GetTags(1, kSprite), nullptr);
    }
    {
        GameDataWriter w(15);
        w.tags = gamedata::TagsDesc{.tags = {"a"}, .assets = {{kSprite, 1, {"a"}}}};
        BuiltFile f(w);
        // The damage is done to a copy of the same layout, so the chunk's offsets from the built
        // file still fit it.
        std::vector<uint8_t> bytes = f.bytes;
        const DataChunk& c = f.Chunk(DataTag("TAGS"));
        uint32_t many = 5000; // asset count far beyond the chunk
        // Overwrites the asset count, 12 bytes into the payload, with 5000 where the chunk holds
        // one asset. The reader must check the count against the chunk's size before walking the
        // entries. memcpy is used because the offset need not be aligned.
        std::memcpy(bytes.data() + c.Payload() + 12, &many, 4);
        DataImage image(bytes.data(), bytes.size());
        DataError error;
        EXPECT_FALSE(ReadTagsChunk(image, c, error));
        EXPECT_EQ(error.chunk, "TAGS");
        EXPECT_EQ(TagManager_TagCount(), 0);
    }
}

} // namespace
