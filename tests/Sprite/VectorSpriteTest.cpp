// Vector sprites: payloads written by the writer read back through SPRT and as files (versions, gradients, bitmap
// lookups, run-length masks, the sprite's size, box and cull radius), every malformed payload refused without reading
// past it, and frames drawn on the recording null device (placement, colours, frame wrap, the fringe switch).
#include "Drawing/DrawingTestSupport.h"

#include "Graphics/Graphics_Matrix.h"
#include "Sprite/Sprite_Draw.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Sprite/Sprite_Vector.h"
#include "Texture/Texture_Table.h"
#include "Graphics/GRTexture.h"
#include "gamedata/GameDataFixture.h"
#include "lib/TextureAssets.h"
#include "lib/VectorAssets.h"
#include "support/ConsoleLines.h"
#include "support/Files.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace gamedata;

namespace
{

// A square of side `side` vector units from the origin as two fill triangles, with a fringe offset per corner.
VectorMeshDesc Square(float side, int32_t fill, int32_t line = -1)
{
    VectorMeshDesc m;
    m.fillStyle = fill;
    m.lineStyle = line;
    m.fillVertices = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    m.fillTriangles = {{0, 1, 2}, {0, 2, 3}};
    m.fillFringeEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    m.fillFringeOffsets = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    if (line >= 0)
    {
        m.lineVertices = m.fillVertices;
        m.lineTriangles = {{0, 1, 2}};
    }
    return m;
}

// Two frames: frame 0 a white 40-unit (2-pixel) square at the origin; frame 1 a red one moved by (200, 0) units.
VectorDesc TwoSquares(int32_t version = 8)
{
    VectorDesc d;
    d.version = version;
    VectorEntryDesc shape;
    VectorSubshapeDesc sub;
    sub.fills = {VectorFillDesc{.colour = 0xFFFFFFFFu}, VectorFillDesc{.colour = 0xFF0000FFu}};
    sub.lineColours = {0xFF00FF00u};
    sub.meshes = {Square(40, 0, 0)};
    shape.subshapes = {sub};
    VectorEntryDesc red = shape;
    red.subshapes[0].meshes[0].fillStyle = 1;
    red.subshapes[0].meshes[0].lineStyle = -1;
    d.entries = {shape, red};
    d.xMin = 0, d.xMax = 70, d.yMin = 0, d.yMax = 90; // 3.5 x 4.5 pixels
    VectorFrameDesc f0, f1;
    f0.objects = {VectorObjectDesc{.shape = 0}};
    f1.objects = {VectorObjectDesc{.shape = 1, .matrix = {1, 0, 200, 0, 1, 0}}};
    d.frames = {f0, f1};
    return d;
}

class VectorSpriteTest : public DrawingTest
{
  protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        Sprite_Reset();
        GR_SetCullRectFromView(0, 0, 640, 480, 0);
        g_SpriteNoCull = 1;
        SwfAAEnabled = false;
    }
    void TearDown() override
    {
        Sprite_Reset();
        g_SpriteNoCull = 0;
        SwfAAEnabled = false;
        g_DrawState.vectorAALevel = 1.0f;
        DrawingTest::TearDown();
    }

    // Writes the sprite as a kind-1 entry and reads SPRT; false with the error.
    bool Read(SpriteDesc s, std::string* error = nullptr)
    {
        s.extended = true;
        s.kind = 1;
        GameDataWriter w;
        w.sprites = {s};
        file = std::make_unique<BuiltFile>(w);
        DataError e;
        const bool ok = Sprite_ReadChunk(file->image, file->Chunk(DataTag("SPRT")), true, e);
        if (error) *error = e.Text();
        return ok;
    }
    std::unique_ptr<BuiltFile> file;
};

TEST_F(VectorSpriteTest, PayloadsOfEveryVersionReadBack)
{
    for (int32_t version : {4, 5, 6, 8})
    {
        SCOPED_TRACE(version);
        SpriteDesc s{.name = "spr_squares", .width = 1, .height = 1};
        s.xOrigin = 1, s.yOrigin = 2;
        s.vector = TwoSquares(version);
        ASSERT_TRUE(Read(s));
        const CSprite* sprite = Sprite_Get(0);
        ASSERT_NE(sprite->m_vector, nullptr);
        const VectorData& v = *sprite->m_vector;
        ASSERT_EQ(v.entries.size(), 2u);
        ASSERT_EQ(v.frames.size(), 2u);
        EXPECT_EQ(sprite->m_frameCount, 2);
        const VectorMesh& m = v.entries[0].subshapes[0].meshes[0];
        EXPECT_EQ(m.fillTriangles.size(), 2u);
        EXPECT_EQ(m.fillTriangles[1].c, 3);
        EXPECT_EQ(m.fillFringeOffsets.size(), version >= 5 ? 4u : 0u) << "fringe offsets come with version 5";
        EXPECT_EQ(m.lineFringeOffsets.size(), 0u);
        EXPECT_FLOAT_EQ(v.frames[1].objects[0].matrix[12], 200) << "translations stay in vector units";
        EXPECT_FLOAT_EQ(v.xMax, 3.5f) << "bounds in pixels";
        // Without masks: the size from the timeline's maxima; a precise game-file sprite takes the timeline's box.
        EXPECT_EQ(sprite->m_width, 3);
        EXPECT_EQ(sprite->m_height, 4);
        EXPECT_FLOAT_EQ(sprite->m_bboxBottom, 4.5f);
        // Cull radius: the corner (3.5, 4.5) from the origin (1, 2) is 3.54 away, truncated.
        EXPECT_EQ(sprite->m_cullRadius, 3);
        Sprite_Reset();
    }
}

TEST_F(VectorSpriteTest, GradientColoursAndLookups)
{
    VectorFill f;
    EXPECT_EQ(Vector_GradientColour(f, 10), 0u) << "no stops";
    f.stops = {{100, 0xFF0000FFu}};
    EXPECT_EQ(Vector_GradientColour(f, 0), 0xFF0000FFu);
    EXPECT_EQ(Vector_GradientColour(f, 300), 0xFF0000FFu);
    f.stops = {{0, 0x00000000u}, {128, 0xFFFFFFFFu}, {128, 0xFF00FF00u}, {255, 0xFFFF0000u}};
    // Half way to the second stop: e = 128, every channel 255 * 128 >> 8 = 127.
    EXPECT_EQ(Vector_GradientColour(f, 64), 0x7F7F7F7Fu);
    EXPECT_EQ(Vector_GradientColour(f, 128), 0xFFFFFFFFu) << "two stops of one ratio: the earlier";
    EXPECT_EQ(Vector_GradientColour(f, 255), 0xFFFF0000u);
    EXPECT_EQ(Vector_GradientColour(f, -5), 0u);

    // A bitmap fill finds a bitmap stored before it, never one after it.
    VectorDesc d = TwoSquares(6);
    VectorEntryDesc bitmap{.kind = 2, .id = 7, .bitmapType = 6, .width = 1, .height = 1};
    bitmap.blockA = {1, 2, 3, 4};
    d.entries.insert(d.entries.begin(), bitmap);
    d.entries.push_back(VectorEntryDesc{.kind = 2, .id = 8, .bitmapType = 6, .width = 1, .height = 1});
    d.entries.back().blockA = {1, 2, 3, 4};
    VectorSubshapeDesc& sub = d.entries[1].subshapes[0];
    sub.fills.push_back(VectorFillDesc{.kind = 3, .bitmapId = 7});
    sub.fills.push_back(VectorFillDesc{.kind = 3, .bitmapId = 8});
    sub.fills.push_back(VectorFillDesc{.kind = 2, .gradientType = 1, .stops = {{0, 0xFFFFFFFFu}, {255, 0xFF000000u}}});
    sub.fills.push_back(VectorFillDesc{.kind = 9});
    for (VectorFrameDesc& f2 : d.frames)
        for (VectorObjectDesc& o : f2.objects)
            ++o.shape;
    SpriteDesc s{.name = "spr_fills"};
    s.vector = d;
    ASSERT_TRUE(Read(s));
    const VectorData& v = *Sprite_Get(0)->m_vector;
    const std::vector<VectorFill>& fills = v.entries[1].subshapes[0].fills;
    ASSERT_EQ(fills.size(), 6u);
    EXPECT_EQ(fills[2].bitmapIndex, 0);
    EXPECT_EQ(fills[3].bitmapIndex, -1) << "stored after the fill";
    EXPECT_GE(fills[4].texture, 0) << "a radial gradient gets its lookup texture";
    EXPECT_EQ(fills[5].kind, VECTOR_FILL_NONE);
    EXPECT_GE(v.entries[0].texture, 0) << "a raw bitmap decodes";
    EXPECT_EQ(v.entries[0].width, 1);
}

TEST_F(VectorSpriteTest, MasksDecodeRowByRowAndNonPreciseSpritesSkipThem)
{
    // 10 x 3: a run of 12 solid pixels crosses the first row's end; the pad bits of each row stay 0.
    VectorDesc d = TwoSquares();
    d.maskWidth = 10, d.maskHeight = 3;
    d.masks = {VectorMaskRuns(10, 3, [](int32_t x, int32_t y) { return y * 10 + x < 12; })};
    SpriteDesc s{.name = "spr_masked"};
    s.vector = d;
    ASSERT_TRUE(Read(s));
    const CSprite* sprite = Sprite_Get(0);
    EXPECT_EQ(sprite->m_width, 10);
    EXPECT_EQ(sprite->m_height, 3);
    ASSERT_TRUE(sprite->m_generatedMasksPresent);
    const uint8_t* bits = sprite->GetMask(0);
    EXPECT_EQ(bits[0], 0xFF);
    EXPECT_EQ(bits[1], 0xC0) << "pixels 8 and 9, then pad bits";
    EXPECT_EQ(bits[2], 0xC0) << "the run goes on in row 1";
    EXPECT_EQ(bits[3], 0x00);

    s.collisionKind = 0; // not precise: the masks are skipped, the size still theirs, box and origin the entry's
    s.bboxRight = 6;
    ASSERT_TRUE(Read(s));
    EXPECT_FALSE(Sprite_Get(0)->m_generatedMasksPresent);
    EXPECT_EQ(Sprite_Get(0)->m_width, 10);
    EXPECT_FLOAT_EQ(Sprite_Get(0)->m_bboxRight, 6);
}

TEST_F(VectorSpriteTest, MalformedPayloadsAreRefusedNamingTheChunk)
{
    SpriteDesc s{.name = "spr_bad"};
    s.vector = TwoSquares(6);
    s.vector->maskWidth = 4, s.vector->maskHeight = 2;
    s.vector->masks = {VectorMaskRuns(4, 2, [](int32_t x, int32_t) { return x < 2; })};
    const std::vector<uint8_t> good = EncodeVector(*s.vector);
    CSprite probe;
    ASSERT_TRUE(Vector_Load(probe, good.data(), good.size(), 0, 0, false, {}));
    // Every cut of the payload is refused without reading past it.
    for (size_t n = 0; n < good.size(); ++n)
    {
        CSprite cut;
        ASSERT_FALSE(Vector_Load(cut, good.data(), n, 0, 0, false, {})) << n;
        EXPECT_EQ(cut.m_vector, nullptr);
    }
    struct Case
    {
        const char* what;
        void (*spoil)(VectorDesc&);
        const char* reason;
    } cases[] = {
        {"triangle index", [](VectorDesc& d) { d.entries[0].subshapes[0].meshes[0].fillTriangles[0][2] = 4; },
         "a triangle names a vertex the mesh lacks"},
        {"fringe edge", [](VectorDesc& d) { d.entries[0].subshapes[0].meshes[0].fillFringeEdges[0][1] = 9; },
         "a fringe edge names a vertex or offset the mesh lacks"},
        {"shape index", [](VectorDesc& d) { d.frames[1].objects[0].shape = 2; },
         "an object names a shape the table lacks"},
        {"short mask", [](VectorDesc& d) { d.masks[0].pop_back(); }, "a mask's runs end before its image"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VectorDesc d = *s.vector;
        c.spoil(d);
        std::vector<uint8_t> bytes = EncodeVector(d);
        std::string why;
        CSprite refused;
        EXPECT_FALSE(Vector_Load(refused, bytes.data(), bytes.size(), 0, 0, false, {}, &why));
        EXPECT_EQ(why, c.reason);
    }
    // A count far beyond the payload is refused before anything is made for it.
    std::vector<uint8_t> huge = good;
    const uint32_t shapes = 0x40000000u;
    std::memcpy(huge.data() + 8, &shapes, 4);
    CSprite refused;
    EXPECT_FALSE(Vector_Load(refused, huge.data(), huge.size(), 0, 0, false, {}));

    s.vector->frames[1].objects[0].shape = 5;
    std::string error;
    EXPECT_FALSE(Read(s, &error));
    EXPECT_NE(error.find("SPRT"), std::string::npos) << error;
    EXPECT_NE(error.find("vector payload"), std::string::npos) << error;
}

TEST_F(VectorSpriteTest, FramesDrawPlacedTintedAndWrapped)
{
    SpriteDesc s{.name = "spr_squares"};
    s.xOrigin = 1; // one pixel: 20 vector units
    s.vector = TwoSquares();
    ASSERT_TRUE(Read(s));
    CSprite* sprite = Sprite_Get(0);
    Drawn<ColouredVertex>();

    // Frame 0 at (100, 50), scale 2: the fill (two triangles) then the line (one), untextured.
    sprite->Draw(0, 100, 50, 2, 2, 0, 0xFFFFFF, 1);
    std::vector<ColouredVertex> v = Drawn<ColouredVertex>();
    ASSERT_EQ(v.size(), 9u);
    // (0, 0) - origin = (-1 px) x 2 + 100; (40, 40) units = 2 px, x 2.
    EXPECT_FLOAT_EQ(v[0].x, 98);
    EXPECT_FLOAT_EQ(v[0].y, 50);
    EXPECT_FLOAT_EQ(v[2].x, 102);
    EXPECT_FLOAT_EQ(v[2].y, 54);
    EXPECT_EQ(v[0].colour, 0xFEFEFEFEu) << "255 * 255 >> 8 in every channel";
    EXPECT_EQ(v[6].colour, 0xFE00FE00u) << "the green line";

    // A tint and a fade: red 0x80, alpha 0.5 (127).
    sprite->Draw(0, 0, 0, 1, 1, 0, 0x000080, 0.5f);
    v = Drawn<ColouredVertex>();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].colour, 0x7E00007Fu);

    // Frame -1 is the last: the red square 10 pixels right.
    sprite->Draw(-1, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    v = Drawn<ColouredVertex>();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 9);
    EXPECT_EQ(v[0].colour, 0xFE0000FEu);

    // The fringe: four strips of six vertices before the triangles, fading to transparent.
    SwfAAEnabled = true;
    sprite->Draw(1, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    v = Drawn<ColouredVertex>();
    ASSERT_EQ(v.size(), 30u);
    EXPECT_EQ(v[0].colour, 0xFE0000FEu);
    EXPECT_EQ(v[2].colour, 0x000000FEu) << "the outer edge keeps the colour without alpha";
    EXPECT_NE(v[2].x, v[0].x);
    g_DrawState.vectorAALevel = 0;
    sprite->Draw(1, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    v = Drawn<ColouredVertex>();
    ASSERT_EQ(v.size(), 30u);
    EXPECT_FLOAT_EQ(v[2].x, v[0].x) << "at level 0 the strips have no area";
}

// Gradient and bitmap fills draw textured: texture coordinates from the fill's matrix (the gradient square of
// +-16384 units onto 0..1, bitmap pixels over the texture's size), repeating or clamped as the fill says, the
// sampler's address modes put back afterwards.
TEST_F(VectorSpriteTest, GradientAndBitmapFillsTakeTheirMatricesAndAddressModes)
{
    VectorDesc d;
    d.version = 6;
    VectorEntryDesc bitmap{.kind = 2, .id = 7, .bitmapType = 6, .width = 4, .height = 4};
    bitmap.blockA.assign(64, 0xFF);
    d.entries = {bitmap};
    const VectorFillDesc fills[] = {
        {.kind = 2, .matrix = {2, 0, 0, 0, 1, 0}, .stops = {{0, 0xFF0000FFu}, {255, 0xFFFF0000u}}},
        {.kind = 3, .bitmapFillType = 0, .bitmapId = 7}, // repeated
        {.kind = 3, .bitmapFillType = 1, .bitmapId = 7}, // clamped
    };
    for (int32_t i = 0; i < 3; ++i)
    {
        VectorEntryDesc shape;
        shape.subshapes = {VectorSubshapeDesc{.fills = {fills[i]}, .meshes = {Square(40, 0)}}};
        d.entries.push_back(shape);
        d.frames.push_back(VectorFrameDesc{.objects = {VectorObjectDesc{.shape = i + 1}}});
    }
    d.xMax = d.yMax = 40;
    SpriteDesc s{.name = "spr_fills"};
    s.vector = d;
    ASSERT_TRUE(Read(s));
    CSprite* sprite = Sprite_Get(0);
    ASSERT_EQ(sprite->m_vector->entries[0].width, 4);
    RenderStateManager::SetSamplerState(0, SS_ADDRESSU, 1);
    // The corner (40, 0) units, 2 pixels right of the origin: its texture coordinates and the sampler's wrap there.
    struct Corner
    {
        float u = -1, v = -1;
        bool wrap = false;
    };
    auto corner = [&](int32_t frame)
    {
        sprite->Draw(frame, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
        VertexBuilder_Flush();
        Corner out;
        Host::GpuSamplerState sampler;
        for (const Host::NullGpu::Call& c : gpu.Calls())
        {
            if (c.op == Host::NullGpu::Op::SetSampler && c.a == 0 && c.data.size() == sizeof sampler)
                std::memcpy(&sampler, c.data.data(), sizeof sampler);
            if (c.op != Host::NullGpu::Op::Draw) continue;
            const Host::NullGpu::Buffer* b = gpu.FindBuffer(c.id);
            for (int64_t k = 0; b && k < c.d; ++k)
            {
                TexturedVertex v;
                std::memcpy(&v, b->bytes.data() + c.c + k * int64_t(sizeof v), sizeof v);
                if (v.x == 2 && v.y == 0) out = {v.u, v.v, sampler.wrapU && sampler.wrapV};
            }
        }
        gpu.ClearCalls();
        return out;
    };
    const Corner gradient = corner(0);
    EXPECT_FLOAT_EQ(gradient.u, 0.5f + 2 * 40 / 32768.0f);
    EXPECT_FLOAT_EQ(gradient.v, 0.5f);
    EXPECT_FALSE(gradient.wrap);
    const Corner repeated = corner(1);
    EXPECT_FLOAT_EQ(repeated.u, 10) << "40 bitmap pixels over a 4-pixel texture";
    EXPECT_FLOAT_EQ(repeated.v, 0);
    EXPECT_TRUE(repeated.wrap);
    EXPECT_FALSE(corner(2).wrap);
    EXPECT_EQ(RenderStateManager::GetSamplerState(0, SS_ADDRESSU), 1);
}

// A mesh of more vertices than the work tables hold is passed over with a console line; the rest of the frame draws.
TEST_F(VectorSpriteTest, AMeshOfTooManyVerticesIsPassedOverWithALine)
{
    VectorDesc d = TwoSquares(6);
    VectorMeshDesc big = Square(40, 0);
    big.fillVertices.resize(65537, {1, 1});
    big.fillFringeOffsets.resize(65537, {0, 0});
    d.entries[0].subshapes[0].meshes.insert(d.entries[0].subshapes[0].meshes.begin(), big);
    SpriteDesc s{.name = "spr_big"};
    s.vector = d;
    ASSERT_TRUE(Read(s));
    ConsoleLines lines;
    {
        DebugConsoleScope scope(lines);
        Sprite_Get(0)->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    }
    EXPECT_EQ(lines.text, "SWF subshape has too many verts!!\n");
    EXPECT_EQ(Drawn<ColouredVertex>().size(), 9u) << "the other mesh's fill and line";

    // Few vertices but more fringe offsets than the tables hold: passed over only while the fringe is on.
    VectorMeshDesc& wide = d.entries[0].subshapes[0].meshes[0];
    wide.fillVertices.resize(4);
    wide.fillFringeOffsets.resize(65537, {0, 0});
    s.vector = d;
    ASSERT_TRUE(Read(s));
    SwfAAEnabled = true;
    lines.text.clear();
    {
        DebugConsoleScope scope(lines);
        Sprite_Get(0)->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    }
    EXPECT_EQ(lines.text, "SWF subshape has too many aa verts!!\n");
    SwfAAEnabled = false;
    lines.text.clear();
    Drawn<ColouredVertex>();
    {
        DebugConsoleScope scope(lines);
        Sprite_Get(0)->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    }
    EXPECT_EQ(lines.text, "");
    EXPECT_EQ(Drawn<ColouredVertex>().size(), 15u) << "both meshes without the fringe";
}

// Tiled across and down over a region: every copy sits on the grid through the drawn place with the sprite's size
// as its step, no copy twice, and together they cover the whole region.
TEST_F(VectorSpriteTest, TiledFramesCoverTheRegionOnTheGridThroughTheirPlace)
{
    SpriteDesc s{.name = "spr_squares"};
    s.vector = TwoSquares(); // 3 x 4 pixels
    ASSERT_TRUE(Read(s));
    CSprite* sprite = Sprite_Get(0);
    Drawn<ColouredVertex>();
    sprite->DrawTiled(0, 1, 1, 1, 1, true, true, 0, 0, 12, 12, 0xFFFFFF, 1);
    const std::vector<ColouredVertex> v = Drawn<ColouredVertex>();
    ASSERT_EQ(v.size() % 9, 0u) << "nine vertices a copy";
    std::vector<std::pair<float, float>> origins;
    for (size_t k = 0; k < v.size(); k += 9)
        origins.emplace_back(v[k].x, v[k].y);
    for (const auto& [x, y] : origins)
    {
        EXPECT_EQ(std::fmod(x - 1 + 300, 3.0f), 0) << x;
        EXPECT_EQ(std::fmod(y - 1 + 400, 4.0f), 0) << y;
    }
    std::vector<std::pair<float, float>> sorted = origins;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a copy drawn twice";
    for (float py = 0.5f; py < 12; py += 1)
        for (float px = 0.5f; px < 12; px += 1)
            EXPECT_TRUE(std::any_of(origins.begin(), origins.end(),
                                    [&](const auto& o) {
                                        return o.first <= px && px < o.first + 3 && o.second <= py && py < o.second + 4;
                                    }))
                << px << "," << py;
}

// A zlib stream of one stored block (an encoder independent of the one the loader inflates with).
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out = {0x78,
                                0x01,
                                0x01,
                                uint8_t(data.size()),
                                uint8_t(data.size() >> 8),
                                uint8_t(~data.size()),
                                uint8_t(~data.size() >> 8)};
    out.insert(out.end(), data.begin(), data.end());
    uint32_t a = 1, b = 0;
    for (uint8_t d : data)
        a = (a + d) % 65521, b = (b + a) % 65521;
    const uint32_t adler = b << 16 | a;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(adler >> shift));
    return out;
}

// A 4 x 4 JPEG of one grey level, made by cjpeg; empty when the tool fails.
std::vector<uint8_t> GreyJpeg(uint8_t level)
{
    test_files::ScratchDir scratch;
    const std::string ppm = scratch.File("vector_grey.ppm"), jpg = scratch.File("vector_grey.jpg");
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n4 4\n255\n" << std::string(48, char(level));
    }
    if (std::system(("cjpeg -quality 95 " + ppm + " > " + jpg).c_str()) != 0) return {};
    return test_files::ReadBytes(jpg);
}

// Embedded bitmaps decode from their blocks: PNG, JPEG, JPEG with a zlib alpha plane (a short plane gives no
// texture), JPEG after the payload's shared tables, GIF; the texture holds the decoded pixels.
TEST_F(VectorSpriteTest, EmbeddedBitmapsDecodePngJpegAndAlphaPlanes)
{
    const std::vector<uint8_t> jpeg = GreyJpeg(128);
    ASSERT_FALSE(jpeg.empty()) << "cjpeg";
    std::vector<uint8_t> alpha(16);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = uint8_t(i * 16);
    // The JPEG cut before its frame header: the tables shared by the payload, and the image block that follows them.
    size_t cut = 2;
    while (cut + 1 < jpeg.size() && !(jpeg[cut] == 0xFF && jpeg[cut + 1] == 0xC0))
        ++cut;
    const std::vector<uint8_t> tables(jpeg.begin(), jpeg.begin() + long(cut)),
        image(jpeg.begin() + long(cut), jpeg.end());
    // A 1 x 1 GIF whose one pixel is palette entry 0, red.
    const std::vector<uint8_t> gif = {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0,    0, 0,   0,
                                      0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 0x01, 0, 0x3B};
    struct Case
    {
        const char* what;
        int32_t type;
        std::vector<uint8_t> a, b;
        bool decodes;
        bool shared = false; // the payload carries the JPEG tables
        int32_t side = 4;
    } cases[] = {
        {"png", 3, EncodePng({4, 4, std::vector<uint32_t>(16, 0xFF336699u)}), {}, true},
        {"jpeg", 1, jpeg, {}, true},
        {"jpeg and alpha", 2, jpeg, StoredZlib(alpha), true},
        {"short alpha plane", 2, jpeg, StoredZlib({alpha.begin(), alpha.begin() + 8}), false},
        {"jpeg after the shared tables", 0, image, {}, true, true},
        {"jpeg without its tables", 0, image, {}, false},
        {"gif", 4, gif, {}, true, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VectorDesc d = TwoSquares(6);
        if (c.shared) d.jpegTables = tables;
        VectorEntryDesc bitmap{.kind = 2, .id = 7, .bitmapType = c.type, .width = c.side, .height = c.side};
        bitmap.blockA = c.a;
        bitmap.blockB = c.b;
        d.entries.insert(d.entries.begin(), bitmap);
        for (VectorFrameDesc& f : d.frames)
            for (VectorObjectDesc& o : f.objects)
                ++o.shape;
        SpriteDesc s{.name = "spr_bitmap"};
        s.vector = d;
        ASSERT_TRUE(Read(s));
        const VectorEntry& e = Sprite_Get(0)->m_vector->entries[0];
        if (!c.decodes)
        {
            EXPECT_LT(e.texture, 0);
            continue;
        }
        ASSERT_GE(e.texture, 0);
        EXPECT_EQ(e.width, c.side);
        EXPECT_EQ(e.height, c.side);
        const GRTexture* t = Texture_Slot(e.texture)->texture;
        ASSERT_TRUE(t && t->cpuPixels);
        if (c.type == 4)
        {
            EXPECT_EQ(t->cpuPixels[0], 0xFF0000FFu);
            continue;
        }
        for (int32_t i = 0; i < 16; ++i)
        {
            const uint32_t p = t->cpuPixels[size_t((i / 4) * t->width + i % 4)];
            if (c.type == 3)
            {
                EXPECT_EQ(p, 0xFF336699u) << i;
                continue;
            }
            EXPECT_NEAR(int(p & 255), 128, 3) << i;
            EXPECT_EQ(p >> 24, c.type == 2 ? uint32_t(alpha[size_t(i)]) : 255u) << i;
        }
    }
}

// Fills through page entries (payloads of version 8): a gradient's square maps onto its entry's texels, a bitmap's
// pixels onto its entry's place on the page.
TEST_F(VectorSpriteTest, FillsOnPageEntriesMapOntoTheirPlaceOnThePage)
{
    VectorDesc d;
    d.version = 8;
    VectorEntryDesc bitmap{.kind = 2, .id = 7, .bitmapType = 6, .width = 9, .height = 5, .pageEntry = 1};
    d.entries = {bitmap};
    const VectorFillDesc fills[] = {
        {.kind = 2, .pageEntry = 0, .stops = {{0, 0xFF0000FFu}, {255, 0xFFFF0000u}}},
        {.kind = 3, .bitmapFillType = 1, .bitmapId = 7},
    };
    for (int32_t i = 0; i < 2; ++i)
    {
        VectorEntryDesc shape;
        shape.subshapes = {VectorSubshapeDesc{.fills = {fills[i]}, .meshes = {Square(40, 0)}}};
        d.entries.push_back(shape);
        d.frames.push_back(VectorFrameDesc{.objects = {VectorObjectDesc{.shape = i + 1}}});
    }
    d.xMax = d.yMax = 40;
    // A 64 x 32 page: the gradient's entry 9 x 5 at (16, 8), the bitmap's 9 x 5 at (40, 20).
    GameDataWriter w;
    w.texturePages = {{.blob = EncodeRaw({64, 32, std::vector<uint32_t>(64 * 32, 0xFFFFFFFFu)})}};
    for (const auto& [x, y] : {std::pair<int16_t, int16_t>{16, 8}, {40, 20}})
        w.pageEntries.push_back(TexturePageEntryDesc{.x = x,
                                                     .y = y,
                                                     .width = 9,
                                                     .height = 5,
                                                     .cropWidth = 9,
                                                     .cropHeight = 5,
                                                     .frameWidth = 9,
                                                     .frameHeight = 5});
    SpriteDesc s{.name = "spr_paged"};
    s.extended = true;
    s.kind = 1;
    s.frames = {0, 1};
    s.vector = d;
    w.sprites = {s};
    BuiltFile built(w);
    DataError e;
    ASSERT_TRUE(TexturePage_ReadChunk(built.image, built.Chunk(DataTag("TPAG")), e)) << e.Text();
    ASSERT_TRUE(Texture_ReadChunk(built.image, built.Chunk(DataTag("TXTR")), e)) << e.Text();
    ASSERT_TRUE(Sprite_ReadChunk(built.image, built.Chunk(DataTag("SPRT")), true, e)) << e.Text();
    CSprite* sprite = Sprite_Get(0);
    ASSERT_EQ(sprite->m_vector->pageEntries.size(), 2u);
    auto corner = [&](int32_t frame)
    {
        sprite->Draw(frame, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
        for (const TexturedVertex& v : Drawn<TexturedVertex>())
            if (v.x == 2 && v.y == 0) return std::pair{v.u, v.v};
        return std::pair{-1.0f, -1.0f};
    };
    // The gradient square's (0.5 + 40 / 32768, 0.5) over the entry's 8 x 4 texel steps from its corner.
    const auto [gu, gv] = corner(0);
    EXPECT_FLOAT_EQ(gu, (0.5f + 40 / 32768.0f) * 8 / 64 + 16.0f / 64);
    EXPECT_FLOAT_EQ(gv, 0.5f * 4 / 32 + 8.0f / 32);
    // Bitmap pixel (40, 0) of the entry: page texel (40 + 40, 20).
    const auto [bu, bv] = corner(1);
    EXPECT_FLOAT_EQ(bu, 80.0f / 64);
    EXPECT_FLOAT_EQ(bv, 20.0f / 32);
    Sprite_Reset();
    Texture_ClearGameData();
}

} // namespace
