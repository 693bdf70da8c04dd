// Room renderer tests: the graphics back end on the recording null device with a tile set read from a writer-built
// data file (its page, page entry and background records), and the drawn quads read back from the device.
#pragma once

#include "Drawing/DrawingTestSupport.h"

#include "Room/Room_Builtins.h"
#include "Resource/Texture_Backgrounds.h"
#include "Texture/Texture_Table.h"
#include "gamedata/GameDataFixture.h"
#include "lib/GameDataWriter.h"

#include <memory>

// A quad of the triangle-list layout the renderer writes: corners top-left, top-right, bottom-left, bottom-right.
struct DrawnQuad
{
    TexturedVertex tl, tr, bl, br;
};

class RoomRenderTest : public DrawingTest
{
  protected:
    // The tile set: tiles of tw x th with borders (bx, by) on an image of `columns` x `rows` tiles; `frames` frames
    // per tile; frame table entry t x frames + f is (t + f) mod count, so frame 0 shows the tile itself. The page
    // entry is trimmed when `trimmed` is set (its first column, a border, cut off).
    struct TilesetSpec
    {
        int32_t tw = 8, th = 8, bx = 1, by = 1, columns = 2, rows = 2, frames = 2;
        bool trimmed = false;
        int16_t pageX = 4, pageY = 2; // the entry's place on a 64 x 64 page
    };

    void SetUp() override
    {
        DrawingTest::SetUp();
        Texture_ClearGameData();
        Background_Clear();
        TileGlobalMask = 0x7FFFFFFF;
    }
    void TearDown() override
    {
        Background_Clear();
        Texture_ClearGameData();
        TileGlobalMask = 0x7FFFFFFF;
        DrawingTest::TearDown();
    }

    void LoadTileset(const TilesetSpec& s)
    {
        spec = s;
        gamedata::GameDataWriter w(15);
        const int32_t iw = s.columns * (s.tw + 2 * s.bx), ih = s.rows * (s.th + 2 * s.by);
        gamedata::Image page{64, 64, std::vector<uint32_t>(64 * 64, 0xFF000000u)};
        w.texturePages = {{.blob = gamedata::EncodeRaw(page)}};
        gamedata::TexturePageEntryDesc e{.x = s.pageX,
                                         .y = s.pageY,
                                         .width = int16_t(iw),
                                         .height = int16_t(ih),
                                         .cropWidth = int16_t(iw),
                                         .cropHeight = int16_t(ih),
                                         .frameWidth = int16_t(iw),
                                         .frameHeight = int16_t(ih),
                                         .page = 0};
        if (s.trimmed)
        {
            e.xOffset = 1;
            e.cropWidth = int16_t(iw - 1);
        }
        e.label = w.Raw().NewLabel();
        w.pageEntries = {e};
        gamedata::BackgroundDesc b{.name = "tiles"};
        b.texturePage = e.label;
        const int32_t count = s.columns * s.rows;
        b.tileValues = {s.tw, s.th, s.bx, s.by, s.columns, s.frames, count};
        b.tileTiming = 100000;
        for (int32_t t = 0; t < count; ++t)
            for (int32_t f = 0; f < s.frames; ++f)
                b.tileFrames.push_back((t + f) % count);
        w.AddBackground(b);
        file = std::make_unique<BuiltFile>(w);
        DataError error;
        ASSERT_TRUE(TexturePage_ReadChunk(file->image, file->Chunk(DataTag("TPAG")), error));
        ASSERT_TRUE(Texture_ReadChunk(file->image, file->Chunk(DataTag("TXTR")), error));
        ASSERT_TRUE(ReadBackgroundChunk(file->image, file->Chunk(DataTag("BGND")), true, error)) << error.Text();
        ASSERT_TRUE(Background_Exists(0));
    }

    // Texture coordinates of tile k's rectangle (left, top, right, bottom) on the 64 x 64 page, untrimmed.
    void TileRect(uint32_t k, float out[4]) const
    {
        const int32_t col = int32_t(k) % spec.columns, row = int32_t(k) / spec.columns;
        const float l = float(spec.pageX + spec.bx + col * (spec.tw + 2 * spec.bx));
        const float t = float(spec.pageY + spec.by + row * (spec.th + 2 * spec.by));
        out[0] = l / 64.0f;
        out[1] = t / 64.0f;
        out[2] = (l + float(spec.tw)) / 64.0f;
        out[3] = (t + float(spec.th)) / 64.0f;
    }

    std::vector<DrawnQuad> Quads()
    {
        std::vector<TexturedVertex> v = Drawn<TexturedVertex>();
        std::vector<DrawnQuad> out;
        for (size_t i = 0; i + 6 <= v.size(); i += 6)
            out.push_back({v[i], v[i + 1], v[i + 2], v[i + 5]});
        return out;
    }

    TilesetSpec spec;
    std::unique_ptr<BuiltFile> file;
};
