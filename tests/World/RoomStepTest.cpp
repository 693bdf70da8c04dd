// Tests of the room step updates: legacy background scrolling, layer scrolling and element animation (backgrounds,
// sprites, sequence sprites, tilemaps), frame counts, and the depth order of legacy tiles.
#include "World/InstanceTestFixture.h"

#include "DataFile/DataImage.h"
#include "Resource/Texture_Backgrounds.h"
#include "Base/Pacing.h"
#include "gamedata/GameDataFixture.h"

namespace
{

// Drives the room's per-step updates on a small hand-built room and checks the resulting positions
// and image indices. The fixture sets up a layer and a rate of 30 steps per second, its helpers
// put elements on that layer, and a test then calls UpdateLayers, ScrollBackgrounds or SortTiles
// and reads the fields back. Speeds given in frames per second are divided by the global
// frame-rate timer's rate, so expected values depend on the rate set at that moment. The layer
// switch and the timer are globals, which makes the order of fixture setup and teardown matter.
class RoomStepTest : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        // UpdateLayers does nothing while this is false, so it has to be on before a test steps
        // the room.
        g_RoomLayersEnabled = true;
        g_FrameRateTimer.SetFPS(30);
        // Needs the room, so it comes after the base SetUp.
        layer = Layer_Create(room, 0, "L");
    }
    void TearDown() override
    {
        // Zero means no set rate; the timer is global and would otherwise carry 30 or 60 into
        // other tests.
        g_FrameRateTimer.SetFPS(0);
        Background_Free();
        InstanceTest::TearDown();
    }
    // Fills the settings before the element joins the layer. A speedType of 0 counts imageSpeed in
    // frames per second, 1 in frames per step.
    CLayerBackgroundElement* Background(int32_t sprite, float index, float speed, int32_t speedType)
    {
        auto* e = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LayerElementKind::Background));
        e->settings = std::make_unique<LayerBackgroundSettings>();
        e->settings->spriteIndex = sprite;
        e->settings->imageIndex = index;
        e->settings->imageSpeed = speed;
        e->settings->speedType = speedType;
        Layer_AddElement(room, layer, e, false);
        return e;
    }
    // Takes no speed type, unlike the background helper: a sprite element's imageSpeed multiplies
    // the playback speed stored in the sprite, which also holds the unit.
    CLayerSpriteElement* Sprite(int32_t sprite, float index, float speed)
    {
        auto* e = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LayerElementKind::Sprite));
        e->spriteIndex = sprite;
        e->imageIndex = index;
        e->imageSpeed = speed;
        Layer_AddElement(room, layer, e, false);
        return e;
    }
    // One tileset of `frames` animation frames of `microseconds` each, as the background table reads it.
    void LoadTileset(int32_t frames, uint64_t microseconds)
    {
        gamedata::GameDataWriter w(15);
        gamedata::Label page = w.Raw().NewLabel();
        auto& tpag = w.Raw().Chunk(gamedata::MakeTag("TPAG"));
        tpag.U32(1);
        // The page's address is not known yet, so a label stands for it until Place fixes it; the
        // background below refers to the same label.
        tpag.Offset(page);
        tpag.Place(page);
        tpag.Zeros(16);
        tpag.U16(32);
        tpag.U16(32);
        tpag.Zeros(4);
        gamedata::BackgroundDesc tiles{.name = "tiles"};
        tiles.texturePage = page;
        // The frame count passed here must match the number of entries pushed to tileFrames below.
        tiles.tileValues = {16, 16, 0, 0, 2, frames, 1};
        tiles.tileTiming = microseconds;
        for (int32_t f = 0; f < frames; ++f)
            tiles.tileFrames.push_back(f);
        w.AddBackground(tiles);
        m_bytes = w.Build();
        DataImage image(m_bytes.data(), m_bytes.size());
        DataContainer container;
        DataError error;
        // A failed ASSERT returns from the current function, which is why this helper returns
        // void.
        ASSERT_TRUE(DataFile_ReadContainer(image, container, error));
        ASSERT_TRUE(ReadBackgroundChunk(image, *container.Find(DataTag("BGND")), true, error)) << error.Text();
    }
    CLayer* layer = nullptr;
    // Holds the file image LoadTileset builds; as a member it outlives that call.
    std::vector<uint8_t> m_bytes;
};

TEST_F(RoomStepTest, LegacyBackgroundsScrollByTheirSpeeds)
{
    room->backgrounds[2].hspeed = 1.5f;
    room->backgrounds[2].vspeed = -2;
    room->ScrollBackgrounds();
    room->ScrollBackgrounds();
    // Two steps at 1.5 and -2 give 3 and -4, while record 0, given no speed, stays put.
    EXPECT_EQ(room->backgrounds[2].x, 3);
    EXPECT_EQ(room->backgrounds[2].y, -4);
    EXPECT_EQ(room->backgrounds[0].x, 0);
}

TEST_F(RoomStepTest, LayersScrollAndBackgroundsAnimate)
{
    AddSprite(1, 0, 0, 7, 7, 0, 0, 4);
    layer->hspeed = 2;
    layer->vspeed = 0.5f;
    CLayerBackgroundElement* perSecond = Background(1, 0, 15, 0);
    CLayerBackgroundElement* perStep = Background(1, 2, 5, 1);
    // Stepping back from 0.5 by 1 gives -0.5, which wraps up by the four frames to 3.5.
    CLayerBackgroundElement* backwards = Background(1, 0.5f, -1, 1);
    // Sprite 9 is never added, so there is no frame count to wrap by; the index still advances,
    // from 0.25 to 1.25.
    CLayerBackgroundElement* noSprite = Background(9, 0.25f, 1, 1);
    room->UpdateLayers();
    EXPECT_EQ(layer->x, 2);
    EXPECT_EQ(layer->y, 0.5f);
    EXPECT_FLOAT_EQ(perSecond->settings->imageIndex, 0.5f); // 15 frames per second at 30 steps per second
    EXPECT_FLOAT_EQ(perStep->settings->imageIndex, 3);      // 7 wraps once by 4
    EXPECT_FLOAT_EQ(backwards->settings->imageIndex, 3.5f);
    EXPECT_FLOAT_EQ(noSprite->settings->imageIndex, 1.25f);

    // Games without layers do not run the pass.
    g_RoomLayersEnabled = false;
    room->UpdateLayers();
    // Another pass would have moved the layer to 4.
    EXPECT_EQ(layer->x, 2);
}

TEST_F(RoomStepTest, SpriteElementsAnimateAtTheSpritesPlaybackSpeed)
{
    AddSprite(1, 0, 0, 7, 7, 0, 0, 4);
    // With an element speed of 1 this is 15 / 30 = 0.5 frames a step.
    TestSprite(1).m_playbackSpeed = 15; // frames per second
    AddSprite(2, 0, 0, 7, 7, 0, 0, 4);
    TestSprite(2).m_playbackSpeed = 1.5f;
    TestSprite(2).m_speedType = 1; // frames per step
    CLayerSpriteElement* seconds = Sprite(1, 0, 1);
    // Advances by 1.5 * 2 = 3 frames a step, whatever the timer's rate.
    CLayerSpriteElement* steps = Sprite(2, 3, 2);
    // Sprite 7 does not exist, and with it goes the playback speed: the index stays at 1.5, where
    // a background without its sprite keeps advancing.
    CLayerSpriteElement* deleted = Sprite(7, 1.5f, 1);
    room->UpdateLayers();
    EXPECT_FLOAT_EQ(seconds->imageIndex, 0.5f);
    EXPECT_FLOAT_EQ(steps->imageIndex, 2); // 3 + 3 wraps to 2
    EXPECT_EQ(deleted->imageIndex, 1.5f);
    // The game speed is the frame-rate timer's: at 60 steps per second half a frame a step, and without a set rate
    // (nor a measured one) the timer's 30.
    g_FrameRateTimer.SetFPS(60);
    room->UpdateLayers();
    EXPECT_FLOAT_EQ(seconds->imageIndex, 0.75f);
    g_FrameRateTimer.SetFPS(0);
    room->UpdateLayers();
    // Back at 30 steps per second the step is 0.5 again, from 0.75 to 1.25.
    EXPECT_FLOAT_EQ(seconds->imageIndex, 1.25f);
}

TEST_F(RoomStepTest, SequenceSpritesTakeTheFrameOfTheKeyframeUnderTheHead)
{
    AddSprite(3, 0, 0, 7, 7, 0, 0, 3);
    TestSprite_Sequence(TestSprite(3));
    // One frame per step moves the head by exactly 1 each pass, so it lands on the key boundaries.
    TestSprite(3).m_playbackSpeed = 1;
    TestSprite(3).m_speedType = 1;
    // Keys: [0, 1) frame 10, a gap, [2, 3) frame 12 up to the sequence end at 3.
    CSequence* frames = EmbedFrameSequence(3, {{0, 1, 10}, {2, 1, 12}}, 3);
    // A broadcast message on [1.25, 1.75), crossed by the second step only.
    KeyChannelMap channels;
    channels.Init(1);
    auto* message = static_cast<CMessageEventKey*>(TrackKey_Create(KeyClass::MessageEvent));
    const char* const text[] = {"splash"};
    message->SetEvents(text, 1);
    message->channel = 0;
    channels.Insert(0, message);
    frames->messageEventKeyframes->AddKeyframe(1.25f, 0.5f, false, false, channels);
    // The pending count is global and adds up over steps, so it is emptied first to count from
    // zero, and again at the end to leave nothing queued.
    Sequence_ClearSpriteMessages();
    CLayerSpriteElement* e = Sprite(3, 0, 1);
    std::vector<float> images;
    std::vector<int32_t> queued;
    for (int k = 0; k < 3; ++k)
    {
        room->UpdateLayers();
        images.push_back(e->imageIndex);
        queued.push_back(Sequence_PendingSpriteMessageCount());
    }
    // Heads 1 (in the gap), 2 and 3 (exactly at the end of the last keyframe).
    EXPECT_EQ(images, (std::vector<float>{-1, 12, 12}));
    EXPECT_EQ(e->sequenceHeadPosition, 3);
    // The message lies between heads 1 and 2, so the second step queues it although neither head
    // falls inside it; the third step adds nothing.
    EXPECT_EQ(queued, (std::vector<int32_t>{0, 1, 1}));
    Sequence_ClearSpriteMessages();
}

TEST_F(RoomStepTest, TilemapsAnimateByTheTilesetsFrameTime)
{
    // Four frames of 0.1 s each: a step of 1/30 s covers a third of a frame.
    LoadTileset(4, 100000);
    auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LayerElementKind::Tilemap));
    map->tileset = 0;
    Layer_AddElement(room, layer, map, false);
    room->UpdateLayers();
    EXPECT_FLOAT_EQ(map->frame, 1.0f / 3.0f);
    for (int k = 0; k < 12; ++k)
        room->UpdateLayers();
    // 13 / 3 is 4.333, less 4 leaves a third. The tolerance allows for rounding built up over
    // thirteen additions.
    EXPECT_NEAR(map->frame, 1.0f / 3.0f, 1e-4); // 13 steps of a third wrap once at 4
}

TEST_F(RoomStepTest, ATilesetWithoutFrameTimeDoesNotAnimate)
{
    LoadTileset(4, 0);
    auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LayerElementKind::Tilemap));
    map->tileset = 0;
    // Starting at 1 rather than 0 tells a frame left alone from one reset to the start.
    map->frame = 1;
    Layer_AddElement(room, layer, map, false);
    room->UpdateLayers();
    EXPECT_EQ(map->frame, 1);
}

TEST_F(RoomStepTest, ElementsOfDeactivatedInstancesEndTheWalk)
{
    AddSprite(1, 0, 0, 7, 7, 0, 0, 4);
    int32_t object = AddObject();
    CLayerBackgroundElement* before = Background(1, 0, 1, 1);
    CInstance* i = Instance_CreateLayer(object, 0, 0, layer->id, nullptr, nullptr);
    i->Deactivate();
    // Carries out the pending deactivation before the step, so that the walk meets an instance
    // already deactivated.
    Instance_ProcessPending();
    // An element behind the deactivated instance's element.
    auto* after = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LayerElementKind::Background));
    after->settings = std::make_unique<LayerBackgroundSettings>();
    after->settings->spriteIndex = 1;
    after->settings->imageSpeed = 1;
    after->settings->speedType = 1;
    // The element is linked through the room directly instead of Layer_AddElement, so the test
    // draws its id from the counter itself.
    after->id = Layer_NextElementId++;
    room->AddElementToLayer(layer, after, true);
    // The result only means something if this element lies behind the instance's, hence the check
    // of the tail.
    ASSERT_EQ(layer->elementsTail, after);
    room->UpdateLayers();
    EXPECT_EQ(before->settings->imageIndex, 1);
    // The walk stopped at the deactivated instance's element, so this one was not reached and kept
    // 0.
    EXPECT_EQ(after->settings->imageIndex, 0);
}

// A layer holding instances alone is passed over: every way an element joins or leaves a layer is counted.
TEST_F(RoomStepTest, ElementsAnimateOnWhicheverLayerTheyJoin)
{
    AddSprite(1, 0, 0, 7, 7, 0, 0, 4);
    const int32_t object = AddObject();
    Instance_CreateLayer(object, 0, 0, layer->id, nullptr, nullptr);
    CLayerBackgroundElement* moved = Background(1, 0, 1, 1);
    CLayerBackgroundElement* stays = Background(1, 0, 1, 1);
    CLayer* instancesOnly = Layer_CreateDynamic(room, 10);
    Instance_CreateLayer(object, 0, 0, instancesOnly->id, nullptr, nullptr);
    // Source and target layer must both have their counts right: the one still holds an element to
    // animate, the other has just gained its first.
    Layer_MoveElement(room, moved, instancesOnly);
    room->UpdateLayers();
    EXPECT_EQ(moved->settings->imageIndex, 1);
    EXPECT_EQ(stays->settings->imageIndex, 1);

    // Its first layer left with its instance alone, the element's layer merged into another layer of instances.
    Layer_DeleteElement(room, stays->id, false, false);
    CLayer* merged = Layer_CreateDynamic(room, 20);
    Instance_CreateLayer(object, 0, 0, merged->id, nullptr, nullptr);
    // Depth 20 is already taken by the other layer, so the elements move there and must be counted
    // on it, or the next step would pass over them.
    Layer_SetDepth(room, instancesOnly, 20, true);
    ASSERT_EQ(moved->layer, merged);
    room->UpdateLayers();
    EXPECT_EQ(moved->settings->imageIndex, 2);
}

TEST_F(RoomStepTest, FrameCountsOfSprites)
{
    AddSprite(1, 0, 0, 7, 7, 0, 0, 6);
    AddSprite(2, 0, 0, 7, 7, 0, 0, 0);
    TestSprite_Skeleton(TestSprite(2), false);
    AddSprite(3, 0, 0, 7, 7, 0, 0, 0);
    TestSprite_Skeleton(TestSprite(3), true); // its first animation lasts a second
    TestSprite(3).m_playbackSpeed = 24.7f;
    EXPECT_EQ(Sprite_GetFrameCount(1), 6);
    EXPECT_EQ(Sprite_GetFrameCount(2), 1);
    // One second at 24.7 frames per second gives 24: the fraction is dropped, not rounded.
    EXPECT_EQ(Sprite_GetFrameCount(3), 24);
    EXPECT_EQ(Sprite_GetFrameCount(4), 0);
    EXPECT_EQ(Sprite_GetFrameCount(-1), 0);
}

TEST_F(RoomStepTest, TilesAreSortedByDescendingDepthKeepingEqualOnesInOrder)
{
    // Numbers the tiles by their place in the list, so the ids after sorting show where each came
    // from. The room keeps tileCount apart from the vector, so both are set.
    auto setDepths = [&](std::vector<float> depths)
    {
        room->tiles.clear();
        int32_t id = 0;
        for (float d : depths)
        {
            CRoomTile t;
            t.depth = d;
            t.id = id++;
            room->tiles.push_back(t);
        }
        room->tileCount = int32_t(depths.size());
    };
    setDepths({10, 20, 20, 5});
    room->SortTiles();
    std::vector<int32_t> ids;
    for (const CRoomTile& t : room->tiles)
        ids.push_back(t.id);
    // The two tiles of depth 20 come first and keep their order, 1 before 2, then depth 10 and
    // depth 5.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 0, 3}));

    // Already in order: sorting must not swap the equal pair in the middle.
    setDepths({3, 2, 2, 1});
    room->SortTiles();
    EXPECT_EQ(room->tiles[1].id, 1);
    EXPECT_EQ(room->tiles[2].id, 2);
}

} // namespace
