// The data.win the build makes: read back through the runner's own readers it equals the manifest, its sounds decode
// to their length, its texture pages decode to the drawn frames, the same inputs give the same bytes whatever fonts
// the machine holds, and the runner started as main starts it runs it headless.
#include "Art.h"
#include "BlankFrames.h"
#include "CollectGame.h"
#include "Extensions.h"

#include "Audio/Audio_Main.h"

#include "Object/Object_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Font/Font_Class.h"
#include "Font/Font_Table.h"
#include "Run/Run_Chunks.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "gamedata/GameDataFixture.h"
#include "Run/StartupRunFixture.h"
#include "support/Files.h"

#include <fontconfig/fontconfig.h>
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace manifest;

namespace
{

const Manifest& Game()
{
    static const Manifest m = LoadManifest(PW_MANIFEST_DIR);
    return m;
}

// The game's frames as the data build draws them, whole, with their crops and pages.
const SpriteFrames& GameArt()
{
    static const SpriteFrames art = DrawSpriteFrames(Game());
    return art;
}

using test_files::ReadBytes;

class DataWin : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_bytes = ReadBytes(PW_DATA_WIN);
        ASSERT_FALSE(m_bytes.empty()) << PW_DATA_WIN;
        m_image = DataImage(m_bytes.data(), m_bytes.size());
        DataError error;
        ASSERT_TRUE(DataFile_ReadContainer(m_image, m_container, error)) << error.Text();
    }
    void TearDown() override
    {
        g_KeptChunks.texturePages = nullptr;
        Texture_ClearGameData();
        Object_Shutdown();
        Room_FreeAll();
        Path_FreeAll();
    }
    template <size_t N> const DataChunk& Chunk(const char (&tag)[N])
    {
        const DataChunk* c = m_container.Find(DataTag(tag));
        static const DataChunk none{};
        if (!c) ADD_FAILURE() << "no chunk " << tag;
        return c ? *c : none;
    }
    uint32_t Word(uint64_t at) const
    {
        uint32_t v = 0;
        std::memcpy(&v, m_bytes.data() + at, 4);
        return v;
    }

    std::vector<uint8_t> m_bytes;
    DataImage m_image;
    DataContainer m_container;
};

struct Memory
{
    const uint8_t* data;
    size_t size, at = 0;
};
size_t MemRead(void* out, size_t size, size_t count, void* source)
{
    Memory* m = static_cast<Memory*>(source);
    size_t n = std::min(size * count, m->size - m->at);
    std::memcpy(out, m->data + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

} // namespace

TEST_F(DataWin, ObjectsReadBackAsTheManifestSays)
{
    DataError error;
    ASSERT_TRUE(ReadObjectChunk(m_image, Chunk("OBJT"), 15, error)) << error.Text();
    for (size_t i = 0; i < Game().objects.size(); ++i)
    {
        CObject* o = Object_Get(int32_t(i));
        const auto& row = Game().objects[i];
        ASSERT_EQ(o != nullptr, row.has_value()) << i;
        if (!row) continue;
        EXPECT_EQ(o->name, row->name);
        EXPECT_EQ(o->depth, row->depth) << row->name;
        EXPECT_EQ(o->parentIndex, row->parent.empty() ? -1 : Game().FindObject(row->parent)) << row->name;
        EXPECT_EQ((o->flags & OBJECT_FLAG_SOLID) != 0, row->solid) << row->name;
        EXPECT_EQ((o->flags & OBJECT_FLAG_PERSISTENT) != 0, row->persistent) << row->name;
        EXPECT_EQ((o->flags & OBJECT_FLAG_VISIBLE) != 0, row->visible) << row->name;
    }
}

TEST_F(DataWin, PathsAndRoomsReadBackAsTheManifestSays)
{
    DataError error;
    ASSERT_TRUE(Path_LoadChunk(m_image, Chunk("PATH"), error)) << error.Text();
    for (size_t i = 0; i < Game().paths.size(); ++i)
    {
        const auto& row = Game().paths[i];
        ASSERT_EQ(Path_Exists(int32_t(i)), row.has_value()) << i;
        if (!row) continue;
        CPath* p = Path_Get(int32_t(i));
        EXPECT_STREQ(Path_GetName(int32_t(i)), row->name.c_str());
        ASSERT_EQ(p->GetPointCount(), int32_t(row->points.size())) << row->name;
        EXPECT_EQ(p->GetKind(), row->smooth ? 1 : 0);
        EXPECT_EQ(p->IsClosed(), row->closed);
        EXPECT_FLOAT_EQ(p->GetPoint(1).x, row->points[1].x) << row->name;
        EXPECT_FLOAT_EQ(p->GetPoint(1).y, row->points[1].y) << row->name;
    }

    RoomLoadContext context;
    context.bytecodeVersion = 15;
    ASSERT_TRUE(ReadRoomChunk(m_image, Chunk("ROOM"), context, error)) << error.Text();
    ASSERT_EQ(Room_Count(), int32_t(Game().rooms.size()));
    for (size_t r = 0; r < Game().rooms.size(); ++r)
    {
        const RoomFile& f = Game().rooms[r];
        CRoom* room = Room_Get(int32_t(r));
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->name, f.name);
        EXPECT_EQ(room->width, f.width);
        EXPECT_EQ(room->height, f.height);
        EXPECT_EQ(room->speed, f.speed);
        ASSERT_EQ(room->InstanceEntryCount(), int32_t(f.instances.size())) << f.name;
        for (size_t i = 0; i < f.instances.size(); ++i)
        {
            const RoomInstanceEntry& e = (*room->instanceEntries)[i];
            EXPECT_EQ(e.objectIndex, Game().FindObject(f.instances[i].object)) << f.name << " " << i;
            EXPECT_EQ(e.x, f.instances[i].x);
            EXPECT_EQ(e.y, f.instances[i].y);
            EXPECT_EQ(e.xscale, float(f.instances[i].xscale)) << f.name << " " << i;
            EXPECT_EQ(e.yscale, float(f.instances[i].yscale)) << f.name << " " << i;
        }
        for (const RoomView& v : f.views)
        {
            const CRoomView& got = room->views[size_t(v.view)];
            EXPECT_EQ(got.visible, v.shown) << f.name << " view " << v.view;
            EXPECT_EQ(got.followObject, v.follow.empty() ? -1 : Game().FindObject(v.follow));
            EXPECT_EQ(got.xview, float(v.xview)) << f.name << " view " << v.view;
            EXPECT_EQ(got.yview, float(v.yview)) << f.name << " view " << v.view;
            EXPECT_EQ(got.hborder, v.hborder) << f.name << " view " << v.view;
            EXPECT_EQ(got.vborder, v.vborder) << f.name << " view " << v.view;
        }
    }
}

TEST_F(DataWin, SoundsDecodeToTheirLength)
{
    DataError error;
    ASSERT_TRUE(Audio_Load(m_image, Chunk("SOND"), error)) << error.Text();
    for (size_t i = 0; i < Game().sounds.size(); ++i)
    {
        if (!Game().sounds[i]) continue;
        const char* name = Audio_GetSoundName(int32_t(i));
        EXPECT_STREQ(name ? name : "(none)", Game().sounds[i]->name.c_str());
    }
    Audio_ClearAssets();
    // "SOND" entries name "AUDO" entries; each of those is a length word and an Ogg Vorbis stream.
    const DataChunk& audo = Chunk("AUDO");
    uint32_t count = Word(audo.Payload());
    size_t sounds = 0;
    for (const auto& row : Game().sounds)
        sounds += row.has_value();
    ASSERT_EQ(count, sounds);
    uint32_t entry = 0;
    for (const auto& row : Game().sounds)
    {
        if (!row) continue;
        SCOPED_TRACE(row->name);
        uint32_t at = Word(audo.Payload() + 4 + 4 * entry++);
        Memory m{m_bytes.data() + at + 4, Word(at)};
        OggVorbis_File vf;
        ov_callbacks cb{&MemRead, nullptr, nullptr, nullptr};
        ASSERT_EQ(ov_open_callbacks(&m, &vf, nullptr, 0, cb), 0);
        long frames = 0;
        char buffer[8192];
        int section = 0;
        for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;)
            frames += got / 2;
        EXPECT_EQ(ov_info(&vf, -1)->rate, kSoundRate);
        ov_clear(&vf);
        EXPECT_NEAR(double(frames) / kSoundRate, row->seconds, 0.02);
    }
}

TEST_F(DataWin, TexturePagesDecodedThroughTheRunnerHoldNonEmptyFrames)
{
    const SpriteFrames& art = GameArt();
    ASSERT_FALSE(art.atlas.pages.empty());
    // As the chunk dispatch reads them: the page entries are handed out, then the pages turn their page numbers into
    // texture ids.
    DataError error;
    const DataChunk& tpag = Chunk("TPAG");
    g_KeptChunks.texturePages = &tpag;
    ASSERT_TRUE(TexturePage_ReadChunk(m_image, tpag, error)) << error.Text();
    ASSERT_TRUE(Texture_ReadChunk(m_image, Chunk("TXTR"), error)) << error.Text();
    // The fonts' glyph sheets follow on pages of their own, one page entry per font after the frames.
    ASSERT_GT(Texture_PageCount(), int32_t(art.atlas.pages.size()));

    size_t frames = 0, fonts = 0, pieces = 0;
    for (const auto& f : art.sprites)
        frames += f.size();
    for (size_t s = 0; s < art.sprites.size(); ++s)
        if (art.piecesOf[s] >= 0) pieces += art.crops[s].size();
    for (const auto& f : Game().fonts)
        fonts += f.has_value();
    // The sea and sky picture has the last entry.
    ASSERT_EQ(Word(tpag.Payload()), frames + pieces + fonts + 1);
    std::map<int32_t, std::vector<uint32_t>> decoded; // texture id -> the page's pixels
    size_t n = 0, entry = 0;
    std::vector<size_t> firstPlaced(art.sprites.size());
    for (size_t s = 0, placed = 0; s < art.sprites.size(); placed += art.sprites[s].size(), ++s)
        firstPlaced[s] = placed;
    for (size_t s = 0; s < art.sprites.size(); ++s)
    {
        if (const int32_t whole = art.piecesOf[s]; whole >= 0)
        {
            // A sprite in pieces: each piece names, where the whole frame was packed, a rectangle of that frame, and
            // the pieces of a frame hold each of its texels that is not clear once, and none twice.
            const std::vector<Image>& of = art.sprites[size_t(whole)];
            ASSERT_FALSE(of.empty());
            const size_t each = art.crops[s].size() / of.size();
            ASSERT_EQ(each * of.size(), art.crops[s].size());
            ASSERT_EQ(size_t(Game().sprites[s]->frames), art.crops[s].size());
            for (size_t f = 0; f < of.size(); ++f)
            {
                SCOPED_TRACE(Game().sprites[s]->name + " frame " + std::to_string(f));
                const Image& frame = of[f];
                const AtlasPlacement& p = art.atlas.placements[firstPlaced[size_t(whole)] + f];
                const std::vector<uint32_t>& page = art.atlas.pages[size_t(p.page)].pixels;
                const int32_t pitch = art.atlas.pages[size_t(p.page)].width;
                std::vector<uint8_t> held(frame.pixels.size(), 0);
                for (size_t k = 0; k < each; ++k, ++entry)
                {
                    const TexturePageEntry* e = TexturePage_FromValue(
                        int64_t(uintptr_t(m_bytes.data() + Word(tpag.Payload() + 4 + 4 * entry))));
                    ASSERT_NE(e, nullptr);
                    EXPECT_EQ(e->frameWidth, frame.width);
                    EXPECT_EQ(e->frameHeight, frame.height);
                    ASSERT_TRUE(e->xOffset >= 0 && e->yOffset >= 0 && e->cropWidth > 0 && e->cropHeight > 0 &&
                                e->xOffset + e->cropWidth <= frame.width && e->yOffset + e->cropHeight <= frame.height);
                    ASSERT_EQ(Texture_Slot(e->texture)->pageIndex, p.page);
                    ASSERT_EQ(e->x - e->xOffset, p.x);
                    ASSERT_EQ(e->y - e->yOffset, p.y);
                    for (int32_t y = e->yOffset; y < e->yOffset + e->cropHeight; ++y)
                        for (int32_t x = e->xOffset; x < e->xOffset + e->cropWidth; ++x)
                        {
                            ASSERT_EQ(held[size_t(y) * size_t(frame.width) + size_t(x)]++, 0)
                                << "texel " << x << ", " << y << " in two pieces";
                            ASSERT_EQ(page[size_t(p.y + y) * size_t(pitch) + size_t(p.x + x)],
                                      frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]);
                        }
                }
                for (int32_t y = 0; y < frame.height; ++y)
                    for (int32_t x = 0; x < frame.width; ++x)
                    {
                        if (frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] != 0)
                        {
                            ASSERT_TRUE(held[size_t(y) * size_t(frame.width) + size_t(x)])
                                << "texel " << x << ", " << y << " in no piece";
                        }
                    }
            }
            continue;
        }
        for (size_t k = 0; k < art.sprites[s].size(); ++k, ++n, ++entry)
        {
            SCOPED_TRACE(Game().sprites[s]->name + " frame " + std::to_string(k));
            const Image& frame = art.sprites[s][k];
            const TexturePageEntry* e =
                TexturePage_FromValue(int64_t(uintptr_t(m_bytes.data() + Word(tpag.Payload() + 4 + 4 * entry))));
            ASSERT_NE(e, nullptr);
            // The page holds the frame's crop unscaled, inside the frame, where its offset says.
            EXPECT_EQ(e->frameWidth, frame.width);
            EXPECT_EQ(e->frameHeight, frame.height);
            EXPECT_EQ(e->width, e->cropWidth);
            EXPECT_EQ(e->height, e->cropHeight);
            ASSERT_TRUE(e->xOffset >= 0 && e->yOffset >= 0 && e->cropWidth > 0 && e->cropHeight > 0 &&
                        e->xOffset + e->cropWidth <= frame.width && e->yOffset + e->cropHeight <= frame.height);
            TextureSlot* slot = Texture_Slot(e->texture);
            ASSERT_TRUE(slot && slot->texture && slot->texture->blob);
            EXPECT_EQ(slot->pageIndex, art.atlas.placements[n].page);
            std::vector<uint32_t>& page = decoded[e->texture];
            if (page.empty())
            {
                int32_t w = 0, h = 0;
                uint32_t* px = FioqImage_Decode(slot->texture->blob, slot->texture->blobSize, w, h);
                ASSERT_NE(px, nullptr);
                page.assign(px, px + size_t(w) * size_t(h));
                Image_FreePixels(px);
                ASSERT_EQ(w, art.atlas.pages[size_t(slot->pageIndex)].width);
                ASSERT_EQ(page, art.atlas.pages[size_t(slot->pageIndex)].pixels);
            }
            const int32_t pitch = art.atlas.pages[size_t(slot->pageIndex)].width;
            const int32_t rows = int32_t(page.size()) / pitch;
            // Every texel of the frame: on the page where the crop puts it, or clear outside the crop. Around the
            // crop the page is clear, as around the whole frame, so that a smooth sample at its edge meets nothing.
            size_t opaque = 0, outside = 0;
            for (int32_t y = -1; y <= frame.height; ++y)
                for (int32_t x = -1; x <= frame.width; ++x)
                {
                    const int32_t px = e->x + x - e->xOffset, py = e->y + y - e->yOffset;
                    const bool inCrop = x >= e->xOffset && x < e->xOffset + e->cropWidth && y >= e->yOffset &&
                                        y < e->yOffset + e->cropHeight;
                    const bool inFrame = x >= 0 && x < frame.width && y >= 0 && y < frame.height;
                    const uint32_t want = inFrame ? frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] : 0;
                    if (inCrop)
                    {
                        const uint32_t got = page[size_t(py) * size_t(pitch) + size_t(px)];
                        ASSERT_EQ(got, want) << "texel " << x << ", " << y;
                        opaque += (got >> 24) != 0;
                    }
                    else if (inFrame)
                        outside += want != 0;
                    const bool ring = px >= e->x - 1 && px <= e->x + e->cropWidth && py >= e->y - 1 &&
                                      py <= e->y + e->cropHeight && !inCrop;
                    if (ring && px >= 0 && px < pitch && py >= 0 && py < rows)
                    {
                        ASSERT_EQ(page[size_t(py) * size_t(pitch) + size_t(px)], 0u)
                            << "page texel " << px << ", " << py << " by the crop";
                    }
                }
            EXPECT_EQ(outside, 0u) << "texels outside the crop";
            if (BlankByDesign(Game().sprites[s]->name, k))
                EXPECT_EQ(opaque, 0u);
            else
                EXPECT_GT(opaque, 0u);
        }
    }
    EXPECT_EQ(decoded.size(), art.atlas.pages.size());
}

// Sprites read back through SPRT as sprites.tsv gives them, and objects carry their sprite and mask.
TEST_F(DataWin, SpritesAndObjectSpritesReadBackAsTheManifestSays)
{
    DataError error;
    ASSERT_TRUE(TexturePage_ReadChunk(m_image, Chunk("TPAG"), error)) << error.Text();
    ASSERT_TRUE(Sprite_ReadChunk(m_image, Chunk("SPRT"), Word(Chunk("GEN8").Payload() + 44) >= 2, error))
        << error.Text();
    // After the manifest's sprites: the sea and sky picture the world room's tiles draw.
    ASSERT_EQ(Sprite_Count(), std::count_if(Game().sprites.begin(), Game().sprites.end(),
                                            [](const auto& row) { return row.has_value(); }) +
                                  1);
    EXPECT_STREQ(Sprite_Get(int32_t(Game().sprites.size()))->m_name, "spr_sea_and_sky");
    std::set<const TexturePageEntry*> entries;
    for (const auto& row : Game().sprites)
    {
        if (!row) continue;
        SCOPED_TRACE(row->name);
        const CSprite* s = Sprite_Get(row->index);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->m_name, row->name.c_str());
        EXPECT_EQ(s->m_width, row->width);
        EXPECT_EQ(s->m_height, row->height);
        EXPECT_EQ(s->m_xOrigin, row->xorigin);
        EXPECT_EQ(s->m_yOrigin, row->yorigin);
        EXPECT_EQ(s->m_frameCount, row->frames);
        EXPECT_EQ(s->m_precise, row->collision == "precise");
        // Each frame is drawn from a page entry of a frame of the sprite's own size that no other frame uses.
        for (int32_t k = 0; k < s->m_frameCount; ++k)
        {
            const TexturePageEntry* e = s->m_entries ? s->m_entries[k] : nullptr;
            ASSERT_NE(e, nullptr) << "frame " << k;
            EXPECT_EQ(e->frameWidth, row->width) << "frame " << k;
            EXPECT_EQ(e->frameHeight, row->height) << "frame " << k;
            EXPECT_TRUE(entries.insert(e).second) << "frame " << k << " shares its page entry";
        }
        // What collides is the whole frame's: the box over every frame's texels with some alpha, and a precise
        // sprite's masks from the same texels, wherever the page's crop of the frame sits (a sprite in pieces: the
        // frames it cuts).
        const int32_t whole = GameArt().piecesOf[size_t(row->index)];
        const std::vector<Image>& frames = GameArt().sprites[size_t(whole >= 0 ? whole : row->index)];
        ASSERT_FALSE(frames.empty());
        const int32_t each = s->m_frameCount / int32_t(frames.size());
        int32_t l = row->width, t = row->height, r = -1, b = -1;
        for (int32_t k = 0; k < s->m_frameCount; ++k)
        {
            const Image& frame = frames[size_t(k / each)];
            const uint8_t* mask = s->GetMask(k);
            size_t wrong = 0;
            for (int32_t y = 0; y < row->height; ++y)
                for (int32_t x = 0; x < row->width; ++x)
                {
                    const bool solid = x < frame.width && y < frame.height &&
                                       (frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] >> 24) != 0;
                    if (solid) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
                    if (s->m_precise) wrong += s->TestMaskBit(x, y, mask) != solid;
                }
            EXPECT_EQ(wrong, 0u) << "mask of frame " << k;
        }
        if (r >= 0)
        {
            EXPECT_EQ(std::vector<float>({s->m_bboxLeft, s->m_bboxTop, s->m_bboxRight, s->m_bboxBottom}),
                      std::vector<float>({float(l), float(t), float(r), float(b)}));
        }
    }
    ASSERT_TRUE(ReadObjectChunk(m_image, Chunk("OBJT"), 15, error)) << error.Text();
    for (const auto& row : Game().objects)
    {
        if (!row) continue;
        const CObject* o = Object_Get(row->index);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->sprite, row->sprite.empty() ? -1 : Game().FindSprite(row->sprite)) << row->name;
        EXPECT_EQ(o->mask, row->mask.empty() ? -1 : Game().FindSprite(row->mask)) << row->name;
    }
    Sprite_Reset();
}

// One texture group in the file, always loaded, holding every page, sprite and font.
TEST_F(DataWin, TheTextureGroupHoldsEveryPageSpriteAndFont)
{
    DataError error;
    ASSERT_TRUE(Texture_ReadChunk(m_image, Chunk("TXTR"), error)) << error.Text();
    ASSERT_TRUE(TextureGroup_ReadChunk(m_image, Chunk("TGIN"), error)) << error.Text();
    ASSERT_EQ(TextureGroup_Count(), 1);
    int32_t index = -1;
    const TextureGroup* g = TextureGroup_Find("Default", &index);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(g->loadType, 0);
    EXPECT_TRUE(g->loaded);
    EXPECT_EQ(g->textureCount, Texture_PageCount());
    for (int32_t i = 0; i < g->listedTextures; ++i)
        EXPECT_EQ(g->textureIds[i], i);
    std::vector<int32_t> sprites, fonts, expectedSprites, expectedFonts;
    for (int32_t i = 0; i < g->spriteCount; ++i)
        sprites.push_back(TextureGroup_ListItem(g->sprites, i));
    for (int32_t i = 0; i < g->fontCount; ++i)
        fonts.push_back(TextureGroup_ListItem(g->fonts, i));
    for (const auto& row : Game().sprites)
        if (row) expectedSprites.push_back(row->index);
    expectedSprites.push_back(int32_t(Game().sprites.size())); // the sea and sky picture
    for (const auto& row : Game().fonts)
        if (row) expectedFonts.push_back(row->index);
    EXPECT_EQ(sprites, expectedSprites);
    EXPECT_EQ(fonts, expectedFonts);
    TextureGroup_Clear();
}

TEST_F(DataWin, TheSameInputsGiveTheSameBytes)
{
    gamedata::GameDataWriter w;
    FillWriter(Game(), CollectCompiledGame(), w);
    w.extensions = LoadExtensions(PW_MANIFEST_DIR);
    EXPECT_TRUE(w.Build() == m_bytes);
}

// Every game font's thin stems fill whole columns of its glyph sheet, as the game draws them: across the middle of the
// ink of "l", "I", "i", "|" and "h" the strongest column is fully covered. (A stem left at its outline's fraction of a
// pixel lies over two faint columns, and an "l" reads lighter and wider than the letters beside it.)
TEST_F(DataWin, EveryGameFontsThinStemsFillWholeColumns)
{
    DataError error;
    const DataChunk& tpag = Chunk("TPAG");
    g_KeptChunks.texturePages = &tpag;
    ASSERT_TRUE(TexturePage_ReadChunk(m_image, tpag, error)) << error.Text();
    ASSERT_TRUE(Texture_ReadChunk(m_image, Chunk("TXTR"), error)) << error.Text();
    Font_Init();
    ASSERT_TRUE(ReadFontChunk(m_image, Chunk("FONT"), m_image.Base()[Chunk("GEN8").Payload() + 1], error))
        << error.Text();
    for (const auto& row : Game().fonts)
    {
        if (!row) continue;
        CFontPW* f = Font_Get(row->index);
        ASSERT_TRUE(f && f->pageEntry);
        const TexturePageEntry& e = *f->pageEntry;
        TextureSlot* slot = Texture_Slot(e.texture);
        ASSERT_TRUE(slot && slot->texture && slot->texture->blob);
        int32_t w = 0, h = 0;
        uint32_t* px = FioqImage_Decode(slot->texture->blob, slot->texture->blobSize, w, h);
        ASSERT_NE(px, nullptr);
        const std::vector<uint32_t> page(px, px + size_t(w) * size_t(h));
        Image_FreePixels(px);
        for (char c : std::string("lIi|h"))
        {
            SCOPED_TRACE(row->name + " '" + c + "'");
            const FontGlyph* g = f->GetGlyph(uint32_t(uint8_t(c)));
            ASSERT_NE(g, nullptr);
            const auto cover = [&](int32_t x, int32_t y)
            { return page[size_t(e.y + g->y + y) * size_t(w) + size_t(e.x + g->x + x)] >> 24; };
            int32_t top = g->height, bottom = -1;
            for (int32_t y = 0; y < g->height; ++y)
                for (int32_t x = 0; x < g->width; ++x)
                    if (cover(x, y) > 0) top = std::min(top, y), bottom = std::max(bottom, y);
            ASSERT_LE(top, bottom) << "no ink";
            const int32_t middle = bottom - (bottom - top) / 3;
            uint32_t strongest = 0;
            std::string across;
            for (int32_t x = 0; x < g->width; ++x)
                strongest = std::max(strongest, cover(x, middle)), across += std::to_string(cover(x, middle)) + " ";
            EXPECT_GE(strongest, 250u) << "the stem's row: " << across;
        }
    }
    Font_Shutdown();
}

// The fonts and font settings of the machine leave the file as it is: mkgamedata run with a fontconfig that sees no
// fonts at all, and with one that sees the machine's fonts and more (copies of DejaVu Serif registered as a newer
// DejaVu Sans, as a user's own fonts folder could hold) under other rendering settings and FreeType's own settings
// from the environment (an older TrueType interpreter, darkened stems), writes the same bytes.
TEST_F(DataWin, TheFontsOfTheMachineLeaveTheBytesAsTheyAre)
{
    startup_test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "fonts");
    for (const char* face : {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"})
        std::filesystem::copy_file(std::string(kFontFolder) + "/" + face, dir.Path() / "fonts" / face);
    const std::string cache = "<cachedir>" + dir.File("cache") + "</cachedir>\n";
    const struct
    {
        const char* what;
        std::string config;
        const char* properties;
    } cases[] = {
        {"no fonts", cache, nullptr},
        {"more fonts, other settings",
         cache + "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n<dir>" + dir.File("fonts") +
             "</dir>\n<match target=\"scan\"><test name=\"file\" compare=\"contains\"><string>" + dir.File("fonts") +
             "/</string></test><edit name=\"family\" mode=\"assign_replace\"><string>DejaVu Sans</string></edit>"
             "<edit name=\"fontversion\" mode=\"assign\"><int>16777216</int></edit></match>\n"
             "<match target=\"pattern\"><edit name=\"hintstyle\" mode=\"assign\"><const>hintfull</const></edit>"
             "</match>\n",
         "truetype:interpreter-version=35 autofitter:no-stem-darkening=0"},
    };
    const char* before = std::getenv("FONTCONFIG_FILE");
    const std::string saved = before ? before : "";
    const char* propertiesBefore = std::getenv("FREETYPE_PROPERTIES");
    const std::string savedProperties = propertiesBefore ? propertiesBefore : "";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string config = dir.File("fonts.conf"), out = dir.File("out.win");
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n" << c.config << "</fontconfig>\n";
        std::filesystem::remove(out);
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        if (c.properties)
            setenv("FREETYPE_PROPERTIES", c.properties, 1);
        else
            unsetenv("FREETYPE_PROPERTIES");
        const startup_test::ChildRun run = startup_test::RunRunner(PW_MKGAMEDATA_PATH, {PW_MANIFEST_DIR, out},
                                                                   dir.Path().string(), dir.File("out.txt"));
        if (propertiesBefore)
            setenv("FREETYPE_PROPERTIES", savedProperties.c_str(), 1);
        else
            unsetenv("FREETYPE_PROPERTIES");
        if (before)
            setenv("FONTCONFIG_FILE", saved.c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<uint8_t> bytes = ReadBytes(out);
        EXPECT_EQ(bytes.size(), m_bytes.size());
        EXPECT_TRUE(bytes == m_bytes) << "the data file differs from the build's";
    }
}

// What the writer lays the art's texts out with: the fontconfig configuration current once it has drawn a text (the one
// librsvg's layout reads) holds the faces of kArtFaces alone, whatever the machine's own font folders and
// configuration hold. On a machine whose only fonts are the project's the bytes above could not show a writer that
// also read those folders.
TEST(DataWinFonts, TheWriterLaysTextsOutFromTheArtsFacesAlone)
{
    SpriteRow row;
    row.where = "sprites.tsv:9";
    row.name = "spr_text";
    row.width = 40, row.height = 20, row.frames = 1;
    const std::vector<Image> drawn = RasteriseSvg(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><text y=\"15\">Ab</text></svg>", row,
        "art/spr_text.svg");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_GT(drawn[0].Opaque(), 0u) << "the text is drawn";
    FcConfig* config = FcConfigGetCurrent();
    ASSERT_NE(config, nullptr);
    std::multiset<std::string> held;
    for (const FcSetName which : {FcSetSystem, FcSetApplication})
        if (const FcFontSet* set = FcConfigGetFonts(config, which))
            for (int i = 0; i < set->nfont; ++i)
            {
                FcChar8* file = nullptr;
                EXPECT_EQ(FcPatternGetString(set->fonts[i], FC_FILE, 0, &file), FcResultMatch);
                held.insert(file ? reinterpret_cast<const char*>(file) : "<no file>");
            }
    std::multiset<std::string> named;
    for (const char* face : kArtFaces)
        named.insert(std::string(kFontFolder) + "/" + face);
    EXPECT_EQ(held, named);
}

TEST(DataWinRun, TheRunnerStartsItHeadless)
{
    startup_test::TempDir dir;
    startup_test::ChildRun run = startup_test::RunRunner(
        PW_BRINEMOOR_PATH, {"-headless", "-game", PW_DATA_WIN, "-debugoutput", dir.File("debug.log")},
        dir.Path().string(), dir.File("out.txt"));
    std::string log = startup_test::ReadText(dir.File("debug.log"));
    EXPECT_EQ(run.status, 0) << run.output << log;
    EXPECT_NE(log.find("Process Chunk: OBJT"), std::string::npos) << log;
    EXPECT_NE(log.find("Process Chunk: ROOM"), std::string::npos) << log;
    // The texture pages and their entries go through the runner's texture reader at start-up.
    EXPECT_NE(log.find("Process Chunk: TPAG"), std::string::npos) << log;
    EXPECT_NE(log.find("Process Chunk: TXTR"), std::string::npos) << log;
    EXPECT_NE(log.find("Entering main loop."), std::string::npos) << log;
}

// The player's terminal. Without a display the runner does not play unseen: it says so once, on standard error, and
// stops with a failure. (A runtime folder without a display server keeps the display libraries from complaining.)
TEST(DataWinRun, WithoutADisplayTheRunnerSaysSoOnceAndStops)
{
    startup_test::TempDir dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = runtime ? runtime : "";
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    startup_test::ChildRun run =
        startup_test::RunRunner(PW_BRINEMOOR_PATH, {"-game", PW_DATA_WIN}, dir.Path().string(), dir.File("out.txt"),
                                {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, dir.File("err.txt"));
    if (runtime)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    const std::string errors = startup_test::ReadText(dir.File("err.txt"));
    EXPECT_NE(run.status, 0) << run.output << errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(
        errors,
        "Error: sdl: no display to show a window on (set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen "
        "to run without one)\n");
}

// A player's start, through the title screen into the sea (half a minute; the sea is reached within seconds) and
// then ended by the system, puts nothing on the terminal: no engine notices, no game notes, no "Static Camera
// created." box. The game saves as it ends only once it is in the sea, which shows that it got there.
TEST(DataWinRun, APlayersStartIntoTheSeaLeavesTheTerminalEmpty)
{
    startup_test::TempDir dir;
    startup_test::RunnerChild runner(PW_BRINEMOOR_PATH, {"-game", PW_DATA_WIN}, dir.Path().string(),
                                     dir.File("out.txt"));
    int status = -1;
    ASSERT_FALSE(runner.WaitForEnd(30000, status)) << "the game ended by itself\n" << runner.Output();
    runner.Signal(SIGTERM);
    ASSERT_TRUE(runner.WaitForEnd(60000, status)) << runner.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Brinemoor" / "sdata7n_beta.ini")) << "not in the sea yet";
    EXPECT_EQ(runner.Output(), "");
}

// A developer's run ("-debugoutput") keeps the notices on the terminal as well as in its file.
TEST(DataWinRun, ADeveloperRunShowsTheNotices)
{
    startup_test::TempDir dir;
    startup_test::ChildRun run = startup_test::RunRunner(
        PW_BRINEMOOR_PATH, {"-headless", "-game", PW_DATA_WIN, "-debugoutput", dir.File("debug.log")},
        dir.Path().string(), dir.File("out.txt"));
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* notice : {"Entering main loop.", "Static Camera created."})
    {
        EXPECT_NE(run.output.find(notice), std::string::npos) << notice << "\n" << run.output;
        EXPECT_NE(startup_test::ReadText(dir.File("debug.log")).find(notice), std::string::npos) << notice;
    }
    EXPECT_NE(run.output.find("Script_Free called"), std::string::npos) << run.output; // the error console's
}

TEST_F(DataWin, TheGameFontsReadBackWithEveryCharacterOnAHandedOutPageEntry)
{
    DataError error;
    const DataChunk& tpag = Chunk("TPAG");
    ASSERT_TRUE(TexturePage_ReadChunk(m_image, tpag, error)) << error.Text();
    Font_Init();
    ASSERT_TRUE(ReadFontChunk(m_image, Chunk("FONT"), m_image.Base()[Chunk("GEN8").Payload() + 1], error))
        << error.Text();
    for (const auto& row : Game().fonts)
    {
        if (!row) continue;
        SCOPED_TRACE(row->name);
        ASSERT_EQ(Font_Find(row->name.c_str()), row->index);
        CFontPW* f = Font_Get(row->index);
        EXPECT_TRUE(TexturePage_IsHandedOut(f->pageEntry));
        EXPECT_GE(f->lineHeight, row->size);
        for (int32_t c = row->first; c <= row->last; ++c)
        {
            const FontGlyph* g = f->GetGlyph(uint32_t(c));
            ASSERT_NE(g, nullptr) << c;
            EXPECT_EQ(g->code, c);
            EXPECT_LE(g->x + g->width + 1, f->textureWidth);
            EXPECT_LE(g->y + g->height + 1, f->textureHeight);
        }
        EXPECT_GT(f->GetGlyph('W')->advance, f->GetGlyph('i')->advance);
    }
    Font_Shutdown();
}
