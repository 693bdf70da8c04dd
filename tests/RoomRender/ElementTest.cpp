// The per-kind drawing of layer elements on the null device, read back from its recorded batches: sprite elements
// and tiles at the layer's offset, tiles culled where they are drawn (touching edges count), the background element's
// stretch and its colour fill, layer order within one Draw walk, and sequence graphics under their nodes' matrices.
#include "RoomRender/RoomRender_State.h"
#include "RoomRender/RoomRenderTestSupport.h"
#include "RoomRender/SequenceScene.h"

#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_DrawLayers.h"
#include "Sequence/Sequence_Instance.h"
#include "Font/Text.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_StateDesc.h"
#include "Graphics/Graphics_Targets.h"
#include "Sprite/Sprite_Draw.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"

#include "Host/Gpu/Gpu.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "Sprite/Sprite_NineSlice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// One draw of the device: its vertices and the world translation of the matrices uploaded before it.
struct Batch
{
    float worldX = 0, worldY = 0;
    std::vector<TexturedVertex> vertices;
    float worldScaleX = 1, worldScaleY = 1;
};

class ElementTest : public RoomRenderTest
{
  protected:
    void SetUp() override
    {
        RoomRenderTest::SetUp();
        Layer_InitPools();
        room.width = 640;
        room.height = 480;
        Room_Current = &room;
        // Sprite 3 is 64 x 32 with its origin at its corner and four frames side by side on a 256 x 32 page; no
        // other sprite exists.
        Sprite_Reset();
        GRTexture* t = GR_Texture_Create(256, 32, 0, 0, GRFMT_RGBA8);
        page = Texture_CreateFromGRTexture(t, 256, 32);
        Texture_SetSlotSizes(*Texture_Slot(page), 256, 32, 256, 32);
        for (int16_t f = 0; f < 4; ++f)
        {
            entries[f] = TexturePageEntry{int16_t(64 * f), 0, 64, 32, 0, 0, 64, 32, 64, 32, int16_t(page)};
            TexturePage_Register(&entries[f]);
        }
        auto* sprite = new CSprite();
        sprite->m_width = 64;
        sprite->m_height = 32;
        sprite->m_frameCount = 4;
        sprite->m_entries = new const TexturePageEntry* [4] { &entries[0], &entries[1], &entries[2], &entries[3] };
        sprite->ComputeCullRadius();
        Sprite_PlaceRecord(3, sprite, "spr_reed");
        GR_SetCullRectFromView(0, 0, 320, 240, 0);
        VertexBuilder_Flush();
        gpu.ClearCalls();
    }
    void TearDown() override
    {
        Room_Current = nullptr;
        room.ClearLayers();
        Sprite_Reset();
        for (TexturePageEntry& e : entries)
            TexturePage_Unregister(&e);
        RoomRenderTest::TearDown();
    }
    template <class E> E* Add(CLayer* layer, LayerElementKind kind)
    {
        auto* e = static_cast<E*>(Layer_AllocElement(kind));
        Layer_AddElement(&room, layer, e, true);
        return e;
    }
    // Every draw since the last call, in order.
    std::vector<Batch> Batches()
    {
        VertexBuilder_Flush();
        std::vector<Batch> out;
        float world[16];
        Matrix_Identity(world);
        for (const Host::NullGpu::Call& c : gpu.Calls())
        {
            if (c.op == Host::NullGpu::Op::WriteBuffer && c.data.size() == CB_MATRICES_SIZE)
                std::memcpy(world, c.data.data(), sizeof world);
            if (c.op != Host::NullGpu::Op::Draw) continue;
            const Host::NullGpu::Buffer* b = gpu.FindBuffer(c.id);
            const size_t at = size_t(c.c), n = size_t(c.d);
            if (!b || at + n * sizeof(TexturedVertex) > b->bytes.size()) continue;
            Batch batch{world[12], world[13], std::vector<TexturedVertex>(n), world[0], world[5]};
            std::memcpy(batch.vertices.data(), b->bytes.data() + at, n * sizeof(TexturedVertex));
            out.push_back(std::move(batch));
        }
        gpu.ClearCalls();
        return out;
    }
    // The quads of every draw since the last call (six vertices each), in order.
    std::vector<std::vector<TexturedVertex>> SpriteQuads()
    {
        std::vector<std::vector<TexturedVertex>> quads;
        for (const Batch& b : Batches())
            for (size_t i = 0; i + 6 <= b.vertices.size(); i += 6)
                quads.emplace_back(b.vertices.begin() + long(i), b.vertices.begin() + long(i) + 6);
        return quads;
    }
    // The frame a quad samples (the page column of its left edge).
    static int FrameOf(const std::vector<TexturedVertex>& q)
    {
        float u = q[0].u;
        for (const TexturedVertex& v : q)
            u = std::min(u, v.u);
        return int(std::lround(u * 256.0f)) / 64;
    }
    // The rectangle a quad covers.
    struct Box
    {
        float left, top, right, bottom;
    };
    static Box BoxOf(const std::vector<TexturedVertex>& q)
    {
        Box b{q[0].x, q[0].y, q[0].x, q[0].y};
        for (const TexturedVertex& v : q)
            b = {std::min(b.left, v.x), std::min(b.top, v.y), std::max(b.right, v.x), std::max(b.bottom, v.y)};
        return b;
    }

    CRoom room;
    int32_t page = -1;
    TexturePageEntry entries[4]{};
};

TEST_F(ElementTest, SpritesAndTilesDrawAtTheLayerOffsetAndTilesCullWhereTheyAreDrawn)
{
    CLayer* layer = Layer_Create(&room, 0, "Assets");
    layer->x = 100;
    layer->y = 50;
    auto* sprite = Add<CLayerSpriteElement>(layer, LayerElementKind::Sprite);
    sprite->spriteIndex = 3, sprite->imageIndex = 2, sprite->x = 10, sprite->y = 20, sprite->angle = 45;
    sprite->blend = 0x00FF00, sprite->alpha = 0.5f;
    auto* missing = Add<CLayerSpriteElement>(layer, LayerElementKind::Sprite);
    missing->spriteIndex = 9;
    // Tiles of 16 x 16 regions: one inside, one whose drawn rectangle only touches the view's left edge, one that is
    // inside only without the layer offset, one invisible.
    struct TileCase
    {
        float x, y;
        uint8_t visible;
    };
    for (TileCase t : {TileCase{0, 0, 1}, TileCase{-116, 0, 1}, TileCase{-150, 0, 1}, TileCase{20, 20, 0}})
    {
        auto* tile = Add<CLayerTileElement>(layer, LayerElementKind::Tile);
        tile->visible = t.visible, tile->backgroundIndex = 3, tile->x = t.x, tile->y = t.y;
        tile->width = tile->height = 16, tile->left = 4, tile->top = 8;
    }
    // The view being drawn, as the view pass sets it (tiles cull against it).
    CurrentViewRect = {0, 0, 320, 240};
    Room_DrawLayers({0, 0, 320, 240});
    // Elements added later sit nearer the head of the layer's list and are drawn first: the two tiles' 16 x 16 regions
    // of frame 0 from (4, 8), then the sprite's frame 2 turned about its corner, in its blend and alpha.
    const std::vector<std::vector<TexturedVertex>> quads = SpriteQuads();
    ASSERT_EQ(quads.size(), 3u);
    const float tileX[2] = {-16, 100};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quads[size_t(i)][0].x, tileX[i]);
        EXPECT_FLOAT_EQ(quads[size_t(i)][0].y, 50);
        EXPECT_FLOAT_EQ(quads[size_t(i)][2].x, tileX[i] + 16);
        EXPECT_FLOAT_EQ(quads[size_t(i)][2].y, 66);
        EXPECT_FLOAT_EQ(quads[size_t(i)][0].u, 4.0f / 256.0f);
        EXPECT_FLOAT_EQ(quads[size_t(i)][0].v, 8.0f / 32.0f);
        EXPECT_EQ(quads[size_t(i)][0].colour, 0xFFFFFFFFu);
    }
    const std::vector<TexturedVertex>& drawn = quads[2];
    EXPECT_EQ(FrameOf(drawn), 2);
    EXPECT_FLOAT_EQ(drawn[0].x, 110);
    EXPECT_FLOAT_EQ(drawn[0].y, 70);
    // The far corner (64, 32) a eighth turn counter-clockwise (y down): (96 / sqrt 2, -32 / sqrt 2).
    EXPECT_NEAR(drawn[2].x, 110 + 96 / std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(drawn[2].y, 70 - 32 / std::sqrt(2.0f), 1e-3);
    EXPECT_EQ(drawn[0].colour, 0x7F00FF00u);
}

TEST_F(ElementTest, BackgroundsStretchOverTheRoomOrFillTheTargetWithTheirColour)
{
    CLayer* layer = Layer_Create(&room, 0, "Back");
    layer->x = 5;
    auto* back = Add<CLayerBackgroundElement>(layer, LayerElementKind::Background);
    back->settings = std::make_unique<LayerBackgroundSettings>();
    LayerBackgroundSettings& s = *back->settings;
    s.visible = 1, s.spriteIndex = 3, s.stretch = 1, s.htiled = 1, s.imageIndex = 1.7f, s.blend = 0x123456;
    GR_SetCullRectFromView(10, 20, 320, 240, 0);
    Room_DrawLayers({10, 20, 330, 260});
    // Frame 1 stretched over the 640 x 480 room, tiled across only from the layer's corner (x 5): one row of tiles
    // a tile width apart from the one before the view to the one after it.
    std::vector<std::vector<TexturedVertex>> quads = SpriteQuads();
    ASSERT_EQ(quads.size(), 3u);
    for (size_t i = 0; i < quads.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Box box = BoxOf(quads[i]);
        EXPECT_FLOAT_EQ(box.left, 5 + 640 * (float(i) - 1));
        EXPECT_FLOAT_EQ(box.right, box.left + 640);
        EXPECT_FLOAT_EQ(box.top, 0);
        EXPECT_FLOAT_EQ(box.bottom, 480);
        EXPECT_EQ(FrameOf(quads[i]), 1);
        EXPECT_EQ(quads[i][0].colour, 0xFF123456u);
    }

    // Without a sprite: a quad over the whole target in the blend colour with the alpha byte truncated.
    s.spriteIndex = -1, s.alpha = 0.5f;
    const int32_t stack = RenderStateManager::StackDepth();
    Room_DrawLayers({0, 0, 320, 240});
    const std::vector<ColouredVertex> v = Drawn<ColouredVertex>();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].colour, 0x7F123456u);
    EXPECT_EQ(v[0].x, -1.0f);
    EXPECT_EQ(v[3].x, 1.0f);
    EXPECT_EQ(v[3].y, 1.0f);
    EXPECT_EQ(RenderStateManager::StackDepth(), stack);
}

// An opaque colour fill over the whole target with ordinary blending is a clear of the device; whatever blends into
// what is there, or covers less than the target, stays a quad.
TEST_F(ElementTest, AnOpaqueColourBackgroundOverTheTargetIsAClear)
{
    CLayer* layer = Layer_Create(&room, 0, "Back");
    auto* back = Add<CLayerBackgroundElement>(layer, LayerElementKind::Background);
    back->settings = std::make_unique<LayerBackgroundSettings>();
    LayerBackgroundSettings& s = *back->settings;
    s.visible = 1, s.spriteIndex = -1, s.blend = 0x123456;
    int32_t width = 0, height = 0;
    GR_CurrentTargetSize(width, height);
    struct Case
    {
        const char* what;
        float alpha;
        int32_t destBlend;     // RS_DESTBLEND
        int32_t viewportWidth; // 0: the target's
        bool clear;
    } const cases[] = {
        {"opaque over the target", 1.0f, 6, 0, true},
        {"half transparent", 0.5f, 6, 0, false},
        {"added to what is there", 1.0f, 2, 0, false},
        {"a viewport narrower than the target", 1.0f, 6, 16, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s.alpha = c.alpha;
        RenderStateManager::SetRenderState(RS_DESTBLEND, c.destBlend);
        GR_D3D_SetViewport(0, 0, c.viewportWidth ? c.viewportWidth : width, height);
        VertexBuilder_Flush();
        gpu.ClearCalls();
        Room_DrawLayers({0, 0, 320, 240});
        std::vector<std::vector<float>> clears;
        for (const Host::NullGpu::Call& call : gpu.Calls())
            if (call.op == Host::NullGpu::Op::Clear && call.data.size() == 16)
            {
                const float* rgba = reinterpret_cast<const float*>(call.data.data());
                clears.push_back({rgba, rgba + 4});
            }
        const std::vector<ColouredVertex> drawn = Drawn<ColouredVertex>();
        if (c.clear)
        {
            EXPECT_TRUE(drawn.empty());
            ASSERT_EQ(clears.size(), 1u);
            EXPECT_EQ(clears[0], (std::vector<float>{0x56 / 255.0f, 0x34 / 255.0f, 0x12 / 255.0f, 1.0f}));
        }
        else
        {
            EXPECT_EQ(drawn.size(), 4u);
            EXPECT_TRUE(clears.empty());
        }
    }
    RenderStateManager::SetRenderState(RS_DESTBLEND, 6);
    GR_D3D_SetViewport(0, 0, width, height);
}

TEST_F(ElementTest, LayersWalkFromTheDeepestAndDrawAtTheirDepthOrTheForcedOne)
{
    // Each layer's sprite sits 150 pixels right of its depth, so the drawn x names the layer.
    for (int32_t depth : {-100, 100, 0})
    {
        CLayer* layer = Layer_Create(&room, depth, nullptr);
        auto* sprite = Add<CLayerSpriteElement>(layer, LayerElementKind::Sprite);
        sprite->spriteIndex = 3, sprite->x = float(depth) + 150;
    }
    CLayer* hidden = Layer_Create(&room, 50, nullptr);
    hidden->visible = 0;
    Add<CLayerSpriteElement>(hidden, LayerElementKind::Sprite)->spriteIndex = 3;
    auto drawn = [&](bool depth)
    {
        std::vector<float> out;
        for (const std::vector<TexturedVertex>& q : SpriteQuads())
            out.push_back(depth ? q[0].z : q[0].x - 150);
        return out;
    };
    Room_DrawLayers({0, 0, 320, 240});
    const std::vector<float> first = drawn(false);
    EXPECT_EQ(first, (std::vector<float>{100, 0, -100}));
    Room_DrawLayers({0, 0, 320, 240});
    EXPECT_EQ(drawn(true), (std::vector<float>{100, 0, -100})) << "each at its layer's depth";
    Layer_ForceDrawDepth = true;
    Layer_ForcedDepth = 7;
    Room_DrawLayers({0, 0, 320, 240});
    Layer_ForceDrawDepth = false;
    EXPECT_EQ(drawn(true), (std::vector<float>{7, 7, 7}));
}

// A sequence element's evaluated tracks, with nodes filled by hand: an invisible track consumes its node, a graphic
// track draws its key's sprite under its node's matrix in the node's colour, and the world matrix and the sequence
// path are as they were afterwards.
TEST_F(ElementTest, SequenceElementsDrawTheirGraphicTracksUnderTheirNodes)
{
    CSequence* sequence = Sequence_Create();
    sequence->length = 10;
    auto graphic = [&](bool visible)
    {
        CSequenceBaseTrack* t = Track_Create(TrackType::Graphic);
        if (!visible) t->SetTag(new TrackTag(TagType::Invisible));
        sequence->AddTrackAtTail(t);
        KeyChannelMap map;
        map.Init(1);
        auto* key = new CGraphicTrackKey();
        key->channel = 0;
        key->spriteIndex = 3;
        map.Insert(0, key);
        EXPECT_TRUE(t->keyframeStore->AddKeyframe(0, 10, false, false, map));
        return t;
    };
    graphic(false);
    graphic(true);
    CSequenceInstance* instance = SequenceInstance_Create();
    ASSERT_NE(instance, nullptr);
    instance->sequenceIndex = sequence->index;
    instance->headPosition = 2;
    auto* hidden = new TrackEvalNode();
    auto* shown = new TrackEvalNode();
    hidden->next = shown;
    shown->spriteIndex = hidden->spriteIndex = 3;
    Matrix_Identity(hidden->matrix);
    Matrix_Identity(shown->matrix);
    shown->matrix[12] = 10, shown->matrix[13] = 20;
    shown->colourMultiply[1] = 0.5f, shown->colourMultiply[2] = 0.25f;
    instance->rootNode = hidden;

    CLayerSequenceElement* element = seqscene::ShowOnNewLayer(&room, instance);
    element->alpha = 0.5f;
    Room_DrawLayers({0, 0, 320, 240});
    // One quad of the frame at head 2 (one sprite frame per sequence frame) at the node's origin, in the node's colour
    // (blue and green scaled) and half alpha, drawn under the node's matrix.
    std::vector<Batch> batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].vertices.size(), 6u);
    EXPECT_EQ(FrameOf(batches[0].vertices), 2);
    EXPECT_FLOAT_EQ(batches[0].vertices[0].x, 0);
    EXPECT_FLOAT_EQ(batches[0].vertices[0].y, 0);
    EXPECT_EQ(batches[0].vertices[0].colour, 0x7F3F7FFFu);
    EXPECT_EQ(batches[0].worldX, 10.0f);
    EXPECT_EQ(batches[0].worldY, 20.0f);
    EXPECT_EQ(GR_MatrixPtr(MATRIX_WORLD)[12], 0.0f);
    EXPECT_EQ(SequencePath.count, 0);

    // Moved, turned or scaled elements draw under their own transform too.
    element->x = 100;
    Room_DrawLayers({0, 0, 320, 240});
    batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].worldX, 110.0f);
    EXPECT_EQ(GR_MatrixPtr(MATRIX_WORLD)[12], 0.0f);

    // A text track draws its key's text and leaves the font, colour and alpha as they were.
    ASSERT_TRUE(seqscene::AddTextTrack(sequence, "Hi", false));
    auto* textNode = new TrackEvalNode();
    Matrix_Identity(textNode->matrix);
    shown->next = textNode;
    Draw_SetColour(0x123456);
    Draw_SetAlpha(0.25f);
    const uint32_t colour = Draw_GetColour();
    Drawn<TexturedVertex>();
    Room_DrawLayers({0, 0, 320, 240});
    EXPECT_FALSE(Drawn<TexturedVertex>().empty());
    EXPECT_EQ(Draw_GetColour(), colour);
    EXPECT_EQ(Text_GetFont(), -1);
    SequenceInstance_Destroy(instance);
    Sequence_Destroy(sequence);
}

// A graphic track of a sprite with its own frame sequence shows the frames track's key at the sprite's head (the
// track's local time at the sprite's speed, wrapped by its loop mode); a nine-slice sprite takes the track's scale as
// its own, so its borders keep their size.
TEST_F(ElementTest, GraphicTracksFollowTheSpritesOwnFramesAndKeepNineSliceBorders)
{
    CSequence* sequence = Sequence_Create();
    sequence->length = 10;
    sequence->playbackSpeed = 60;
    CSequenceBaseTrack* t = Track_Create(TrackType::Graphic);
    sequence->AddTrackAtTail(t);
    KeyChannelMap map;
    map.Init(1);
    auto* key = new CGraphicTrackKey();
    key->channel = 0;
    key->spriteIndex = 3;
    map.Insert(0, key);
    ASSERT_TRUE(t->keyframeStore->AddKeyframe(0, 10, false, false, map));
    // The sprite's own sequence: 4 frames long, looping, 30 frames a second; its frames track shows frame 3 on
    // [0, 1), 1 on [1, 2) and 2 on [2, 4).
    CSequence* own = Sequence_Create();
    own->length = 4;
    own->loopmode = LoopMode::Loop;
    own->playbackSpeed = 30;
    CSequenceBaseTrack* frames = Track_Create(TrackType::SpriteFrames);
    own->AddTrackAtTail(frames);
    for (const auto& [at, length, image] : {std::tuple{0.0f, 1.0f, 3}, {1.0f, 1.0f, 1}, {2.0f, 2.0f, 2}})
    {
        KeyChannelMap m;
        m.Init(1);
        auto* k = new CSpriteFramesTrackKey();
        k->channel = 0;
        k->imageIndex = image;
        m.Insert(0, k);
        ASSERT_TRUE(frames->keyframeStore->AddKeyframe(at, length, false, false, m));
    }
    Sequence_SetSpriteSequence(3, own);
    CSequenceInstance* instance = SequenceInstance_Create();
    instance->sequenceIndex = sequence->index;
    auto* node = new TrackEvalNode();
    node->spriteIndex = 3;
    Matrix_Identity(node->matrix);
    instance->rootNode = node;
    seqscene::ShowOnNewLayer(&room, instance);
    // Head h is h / 2 in the sprite's sequence (30 against 60 frames a second); 4.5 wraps to 0.5.
    for (const auto& [head, frame] : {std::pair{2.0f, 1}, {6.0f, 2}, {9.0f, 3}, {1.0f, 3}})
    {
        instance->headPosition = head;
        Room_DrawLayers({0, 0, 320, 240});
        const std::vector<Batch> batches = Batches();
        ASSERT_EQ(batches.size(), 1u) << head;
        EXPECT_EQ(FrameOf(batches[0].vertices), frame) << head;
    }
    Sequence_SetSpriteSequence(3, nullptr);

    // Nine-slice borders of 8 under a node scaling by 2 and 3: the world keeps no scale, the sprite is drawn at the
    // node's scale with corners of 8 x 8, and the world matrix is as it was afterwards.
    auto* slices = new CNineSliceData();
    slices->left = slices->top = slices->right = slices->bottom = 8;
    slices->enabled = true;
    Sprite_Get(3)->SetNineSlice(slices);
    node->matrix[0] = 2;
    node->matrix[5] = 3;
    instance->headPosition = 0;
    Room_DrawLayers({0, 0, 320, 240});
    const std::vector<Batch> batches = Batches();
    ASSERT_FALSE(batches.empty());
    Box all{1e9f, 1e9f, -1e9f, -1e9f}, corner = all;
    for (const Batch& b : batches)
    {
        EXPECT_FLOAT_EQ(b.worldScaleX, 1);
        EXPECT_FLOAT_EQ(b.worldScaleY, 1);
        for (size_t i = 0; i + 6 <= b.vertices.size(); i += 6)
        {
            const Box q = BoxOf({b.vertices.begin() + long(i), b.vertices.begin() + long(i) + 6});
            all = {std::min(all.left, q.left), std::min(all.top, q.top), std::max(all.right, q.right),
                   std::max(all.bottom, q.bottom)};
            if (q.left == 0 && q.top == 0) corner = q;
        }
    }
    EXPECT_FLOAT_EQ(all.right, 128);
    EXPECT_FLOAT_EQ(all.bottom, 96);
    EXPECT_FLOAT_EQ(corner.right, 8);
    EXPECT_FLOAT_EQ(corner.bottom, 8);
    EXPECT_EQ(GR_MatrixPtr(MATRIX_WORLD)[0], 1.0f);
    SequenceInstance_Destroy(instance);
    Sequence_Destroy(sequence);
}

// Text tracks: the node's spacings move the glyphs only when the node gives them; a wrapped text that overflows its
// frame draws between two passes of the frame through the stencil (written, then cleared), one that fits draws
// without the stencil, and the states are as they were afterwards.
TEST_F(ElementTest, TextTracksTakeTheNodesSpacingsAndClipToTheirFrameWhenTheyOverflow)
{
    seqscene::TextScene scene;
    ASSERT_TRUE(seqscene::MakeWrappedTextScene("ab\ncd", scene));
    CSequence* sequence = scene.sequence;
    CSequenceInstance* instance = scene.instance;
    TrackEvalNode* node = scene.node;
    node->frameSize[0] = 300, node->frameSize[1] = 200;
    node->characterSpacing = 3, node->lineSpacing = 5, node->paragraphSpacing = 7;
    seqscene::ShowOnNewLayer(&room, instance);
    auto glyphs = [&]
    {
        Room_DrawLayers({0, 0, 320, 240});
        std::vector<Box> out;
        for (const Batch& b : Batches())
            for (size_t i = 0; i + 6 <= b.vertices.size(); i += 6)
                out.push_back(BoxOf({b.vertices.begin() + long(i), b.vertices.begin() + long(i) + 6}));
        return out;
    };
    node->paramFlags = 1u << ParamId::FrameSize;
    const std::vector<Box> plain = glyphs();
    ASSERT_EQ(plain.size(), 4u);
    node->paramFlags |= 1u << ParamId::CharacterSpacing | 1u << ParamId::LineSpacing | 1u << ParamId::ParagraphSpacing;
    const std::vector<Box> spaced = glyphs();
    ASSERT_EQ(spaced.size(), 4u);
    EXPECT_FLOAT_EQ(spaced[1].left - spaced[0].left, plain[1].left - plain[0].left + 3) << "character spacing";
    EXPECT_FLOAT_EQ(spaced[2].top - spaced[0].top, plain[2].top - plain[0].top + 5 + 7) << "line and paragraph";

    // The stencil state of every draw: a 4-vertex strip is the frame, anything else text.
    auto passes = [&]
    {
        Room_DrawLayers({0, 0, 320, 240});
        VertexBuilder_Flush();
        std::vector<std::string> log;
        Host::GpuPipelineState p;
        for (const Host::NullGpu::Call& c : gpu.Calls())
        {
            if (c.op == Host::NullGpu::Op::SetPipelineState && c.data.size() == sizeof p)
                std::memcpy(&p, c.data.data(), sizeof p);
            if (c.op != Host::NullGpu::Op::Draw) continue;
            std::string line = c.d == 4 ? "frame" : "text";
            if (p.stencilEnable)
                line += " ref=" + std::to_string(p.stencilRef) + " func=" + std::to_string(p.stencilFunc) +
                        " op=" + std::to_string(p.stencilPass) + " colour=" + std::to_string(p.colourWriteMask);
            if (log.empty() || log.back() != line) log.push_back(line);
        }
        gpu.ClearCalls();
        return log;
    };
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 0);
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 15);
    EXPECT_EQ(passes(), std::vector<std::string>{"text"}) << "a text that fits its frame";
    node->frameSize[0] = 4, node->frameSize[1] = 4;
    const std::vector<std::string> expected = {
        "frame ref=1 func=5 op=3 colour=0", // the frame written as 1
        "text ref=1 func=4 op=7 colour=15", // text where the frame is
        "frame ref=1 func=4 op=2 colour=0", // the frame and the text's counts cleared
    };
    EXPECT_EQ(passes(), expected);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILENABLE), 0);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_COLORWRITEENABLE), 15);
    SequenceInstance_Destroy(instance);
    Sequence_Destroy(sequence);
}

} // namespace
