// The per-kind drawing of layer elements on the null device, with recording stand-ins for the sprite subsystem:
// sprite elements and tiles at the layer's offset, tiles culled where they are drawn (touching edges count), the
// background element's stretch and its colour fill, and layer order within one Draw walk.
#include "RoomRender/RoomRender_State.h"
#include "RoomRender/RoomRenderTestSupport.h"

#include "support/SpriteRecords.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_DrawLayers.h"
#include "Scaffold/Scaffold_Sprites.h"
#include "Sequence/Sequence_Instance.h"
#include "Font/Text.h"
#include "Graphics/Graphics_Matrix.h"

#include <sstream>
#include <string>
#include <vector>

namespace
{

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

template <class... T> void Record(const char* what, T... values)
{
    std::ostringstream s;
    s << what;
    ((s << ' ' << values), ...);
    Calls().push_back(s.str());
}

class ElementTest : public RoomRenderTest
{
  protected:
    void SetUp() override
    {
        RoomRenderTest::SetUp();
        Calls().clear();
        Layer_InitPools();
        room.width = 640;
        room.height = 480;
        Room_Current = &room;
        // Sprite 3 is 64 x 32; no other sprite exists.
        Sprite_Reset();
        TestSprite_Put(3, 64, 32, 0, 0, 63, 31, 0, 0, 1);
        g_SpritesScaffold.draw = [](int32_t s, float f, float x, float y, float xs, float ys, float a, uint32_t c,
                                    float al) { Record("draw", s, f, x, y, xs, ys, a, c, al); };
        g_SpritesScaffold.drawPart = [](int32_t s, int32_t f, float l, float t, float w, float h, float x, float y,
                                        float xs, float ys, uint32_t c, float al)
        { Record("part", s, f, l, t, w, h, x, y, xs, ys, c, al); };
        g_SpritesScaffold.drawTiled = [](int32_t s, int32_t f, float x, float y, float xs, float ys, bool ht, bool vt,
                                         float vl, float vt2, float vw, float vh, uint32_t c, float al)
        { Record("tiled", s, f, x, y, xs, ys, ht, vt, vl, vt2, vw, vh, c, al); };
    }
    void TearDown() override
    {
        Room_Current = nullptr;
        room.ClearLayers();
        Sprite_Reset();
        g_SpritesScaffold = SpritesScaffold{};
        RoomRenderTest::TearDown();
    }
    template <class E> E* Add(CLayer* layer, LayerElementKind kind)
    {
        auto* e = static_cast<E*>(Layer_AllocElement(kind));
        Layer_AddElement(&room, layer, e, true);
        return e;
    }
    CRoom room;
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
    // Elements added later sit nearer the head of the layer's list and are drawn first.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"part 3 0 4 8 16 16 -16 50 1 1 4294967295 1",
                                                 "part 3 0 4 8 16 16 100 50 1 1 4294967295 1",
                                                 "draw 3 2 110 70 1 1 45 65280 0.5"}));
}

TEST_F(ElementTest, BackgroundsStretchOverTheRoomOrFillTheTargetWithTheirColour)
{
    CLayer* layer = Layer_Create(&room, 0, "Back");
    layer->x = 5;
    auto* back = Add<CLayerBackgroundElement>(layer, LayerElementKind::Background);
    back->settings = std::make_unique<LayerBackgroundSettings>();
    LayerBackgroundSettings& s = *back->settings;
    s.visible = 1, s.spriteIndex = 3, s.stretch = 1, s.htiled = 1, s.imageIndex = 1.7f, s.blend = 0x123456;
    Room_DrawLayers({10, 20, 330, 260});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"tiled 3 1 5 0 10 15 1 0 10 20 320 240 1193046 1"}));

    // Without a sprite: a quad over the whole target in the blend colour with the alpha byte truncated.
    Calls().clear();
    s.spriteIndex = -1, s.alpha = 0.5f;
    const int32_t stack = RenderStateManager::StackDepth();
    Drawn<ColouredVertex>();
    Room_DrawLayers({0, 0, 320, 240});
    EXPECT_TRUE(Calls().empty());
    const std::vector<ColouredVertex> v = Drawn<ColouredVertex>();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].colour, 0x7F123456u);
    EXPECT_EQ(v[0].x, -1.0f);
    EXPECT_EQ(v[3].x, 1.0f);
    EXPECT_EQ(v[3].y, 1.0f);
    EXPECT_EQ(RenderStateManager::StackDepth(), stack);
}

TEST_F(ElementTest, LayersWalkFromTheDeepestAndDrawAtTheirDepthOrTheForcedOne)
{
    for (int32_t depth : {-100, 100, 0})
    {
        CLayer* layer = Layer_Create(&room, depth, nullptr);
        auto* sprite = Add<CLayerSpriteElement>(layer, LayerElementKind::Sprite);
        sprite->spriteIndex = 3, sprite->x = float(depth);
    }
    CLayer* hidden = Layer_Create(&room, 50, nullptr);
    hidden->visible = 0;
    Add<CLayerSpriteElement>(hidden, LayerElementKind::Sprite)->spriteIndex = 3;
    static std::vector<float> depths;
    depths.clear();
    g_SpritesScaffold.draw = [](int32_t, float, float x, float, float, float, float, uint32_t, float)
    {
        Record("at", x);
        depths.push_back(g_DrawState.depth);
    };
    Room_DrawLayers({0, 0, 320, 240});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"at 100", "at 0", "at -100"}));
    EXPECT_EQ(depths, (std::vector<float>{100, 0, -100}));
    Layer_ForceDrawDepth = true;
    Layer_ForcedDepth = 7;
    depths.clear();
    Room_DrawLayers({0, 0, 320, 240});
    Layer_ForceDrawDepth = false;
    EXPECT_EQ(depths, (std::vector<float>{7, 7, 7}));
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

    CLayer* layer = Layer_Create(&room, 0, "Seq");
    auto* element = static_cast<CLayerSequenceElement*>(Layer_AllocElement(LayerElementKind::Sequence));
    element->instanceIndex = instance->slotIndex;
    element->alpha = 0.5f;
    Layer_AddElement(&room, layer, element, false);
    static float worldX, worldY;
    g_SpritesScaffold.draw = [](int32_t s, float f, float x, float y, float xs, float ys, float a, uint32_t c, float al)
    {
        worldX = GR_MatrixPtr(MATRIX_WORLD)[12];
        worldY = GR_MatrixPtr(MATRIX_WORLD)[13];
        Record("draw", s, f, x, y, xs, ys, a, c, al);
    };
    Room_DrawLayers({0, 0, 320, 240});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"draw 3 0 0 0 1 1 0 4161535 0.5"}));
    EXPECT_EQ(worldX, 10.0f);
    EXPECT_EQ(worldY, 20.0f);
    EXPECT_EQ(GR_MatrixPtr(MATRIX_WORLD)[12], 0.0f);
    EXPECT_EQ(SequencePath.count, 0);

    // Moved, turned or scaled elements draw under their own transform too.
    Calls().clear();
    element->x = 100;
    Room_DrawLayers({0, 0, 320, 240});
    EXPECT_EQ(worldX, 110.0f);
    EXPECT_EQ(GR_MatrixPtr(MATRIX_WORLD)[12], 0.0f);

    // A text track draws its key's text and leaves the font, colour and alpha as they were.
    CSequenceBaseTrack* text = Track_Create(TrackType::Text);
    sequence->AddTrackAtTail(text);
    KeyChannelMap map;
    map.Init(1);
    auto* key = new CTextTrackKey();
    key->channel = 0;
    key->text = Sequence_CopyText("Hi");
    map.Insert(0, key);
    ASSERT_TRUE(text->keyframeStore->AddKeyframe(0, 10, false, false, map));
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

} // namespace
