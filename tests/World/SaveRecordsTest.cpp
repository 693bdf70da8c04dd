// Game-save records of cameras, rooms, layers and instances: round trips of a fixture room, field checks, every cut
// of a valid record and hostile values refused with the live game unchanged, and a full save and load of the room.
#include "World/InstanceTestFixture.h"

#include "Buffer/IBuffer.h"
#include "Room/Room_SaveRecords.h"
#include "Collector/Object_Method.h"
#include "Collector/MemberNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes Take(const IBuffer& b)
{
    return Bytes(b.Data(), b.Data() + b.Tell());
}

// The first offset where two records differ (their common length when one is a prefix), for failure messages.
std::string FirstDifference(const Bytes& a, const Bytes& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    std::string s = std::to_string(i);
    if (i + 4 <= a.size() && i + 4 <= b.size())
    {
        uint32_t x, y;
        std::memcpy(&x, a.data() + (i & ~size_t(3)), 4);
        std::memcpy(&y, b.data() + (i & ~size_t(3)), 4);
        s += " (" + std::to_string(x) + " / " + std::to_string(y) + ")";
    }
    return s;
}

// A fixed buffer over a copy of the bytes (the reader sees exactly them).
struct ByteBuffer
{
    explicit ByteBuffer(const Bytes& bytes)
        : copy(bytes), buffer(copy.data(), int32_t(copy.size()), BufferKind::Fixed, 1, false)
    {
    }
    Bytes copy;
    IBuffer buffer;
};

void NoOpMethod(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)
{
    result.SetReal(0);
}

class SaveRecordsTest : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        g_RoomLayersEnabled = true;
        Layer_InitPools();
        Variable_PlaceName(0, "score");
        Variable_PlaceName(1, "label");
        object = AddObject(-1, 0, OBJECT_FLAG_VISIBLE);
    }
    void TearDown() override
    {
        g_CameraManager.Clear();
        InstanceTest::TearDown();
        Variable_ResetNames();
    }
    static int32_t ScoreId() { return VARIABLE_ID_BASE + 0; }
    static int32_t LabelId() { return VARIABLE_ID_BASE + 1; }

    // The fixture room: legacy tiles, a view at 10.75, a layer with two backgrounds, a 3 x 2 tilemap, a sprite and a
    // tile; two active instances (one with a NaN speed, a path state and variables) and a deactivated one.
    void BuildRoom()
    {
        room->caption = "Harbour";
        room->width = 1280;
        room->views[0].xview = 10.75f;
        room->views[0].cameraId = 3;
        room->SetTileCapacity(2);
        room->tileCount = 2;
        room->tiles[0].id = 10000007;
        room->tiles[1].id = 10000009;
        room->tiles[1].depth = -5.5f;

        CLayer* back = Layer_Create(room, 100, "Back");
        back->x = 4.5f;
        back->SetBeginScript(RValue(12.0));
        for (int i = 0; i < 2; ++i)
        {
            auto* bg = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LayerElementKind::Background));
            bg->settings = std::make_unique<LayerBackgroundSettings>();
            bg->settings->spriteIndex = 3 + i;
            bg->settings->alpha = 0.25f;
            Layer_AddElement(room, back, bg, false);
        }
        auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LayerElementKind::Tilemap));
        map->tileset = 2;
        map->name = back->name;
        map->width = 3;
        map->height = 2;
        map->cells = new uint32_t[6]{1, 2, 0x10000003, 4, 5, 0x7FFFF};
        map->cellsOwned = true;
        map->mask = 0xFF;
        Layer_AddElement(room, back, map, false);
        auto* sprite = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LayerElementKind::Sprite));
        sprite->spriteIndex = 9;
        sprite->imageIndex = 3; // not saved
        sprite->x = 17;
        Layer_AddElement(room, back, sprite, false);
        auto* tile = static_cast<CLayerTileElement*>(Layer_AllocElement(LayerElementKind::Tile));
        tile->backgroundIndex = 5;
        tile->visible = 1;
        tile->left = 16;
        Layer_AddElement(room, back, tile, false);
        Layer_Create(room, -20, "Front");

        CInstance* a = Make(object, 10, 20, 0);
        a->m_speed = std::numeric_limits<float>::quiet_NaN();
        a->m_alarms[3] = 17;
        a->SetPathIndex(2);
        a->SetPathPosition(0.5f);
        a->SetTimelineSpeed(2.0f);
        a->FindOrCreateMember(ScoreId())->SetReal(42);
        a->FindOrCreateMember(LabelId())->SetString("pike");
        CInstance* b = Make(object, 30, 40, 0);
        Layer_RemoveInstance(room, Layer_FindById(room, b->m_layerId), b);
        Layer_AddInstance(room, back, b);
        CInstance* c = Make(object, 50, 60, 0);
        room->UnlinkFromList(c);
        c->m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
        room->AppendDeactivated(c);
    }
    Bytes SaveRoom(CRoom* r)
    {
        IBuffer b;
        EXPECT_TRUE(r->Serialize(&b));
        return Take(b);
    }
    Bytes SaveCameras()
    {
        IBuffer b;
        EXPECT_TRUE(g_CameraManager.Serialize(&b));
        return Take(b);
    }

    // What a refused record must leave as it was.
    struct LiveState
    {
        std::vector<int32_t> cameraIds;
        std::vector<int32_t> layerIds;
        int32_t idMapCount, nextElementId, lastLayerId, lastInstanceId, records, active, deactivated;
        bool operator==(const LiveState&) const = default;
    };
    LiveState Live()
    {
        LiveState s{};
        for (int32_t i = 0; i < g_CameraManager.GetCapacity(); ++i)
            if (g_CameraManager.GetCamera(i)) s.cameraIds.push_back(i);
        for (CLayer* l = room->layersHead; l; l = l->next)
            s.layerIds.push_back(l->id);
        s.idMapCount = Instance_IdMapCount();
        s.nextElementId = Layer_NextElementId;
        s.lastLayerId = Layer_LastId;
        s.lastInstanceId = Instance_LastId;
        s.records = Layer_RecordsInUse();
        s.active = room->activeInstances.count;
        s.deactivated = room->deactivatedInstances.count;
        return s;
    }
    int32_t object = -1;
};

TEST_F(SaveRecordsTest, ARoomReadBackKeepsItsFields)
{
    BuildRoom();
    const Bytes first = SaveRoom(room);
    const int32_t nextElement = Layer_NextElementId;

    ByteBuffer in(first);
    CRoom copy;
    ASSERT_TRUE(copy.Deserialize(&in.buffer, false));
    EXPECT_EQ(in.buffer.Tell(), int32_t(first.size()));
    // (A room read as another room's files no instance on a layer, so its record is compared field by field.)

    // The view rectangle went as whole numbers; tiles keep their ids.
    EXPECT_EQ(copy.views[0].xview, 10.0f);
    EXPECT_EQ(copy.views[0].cameraId, 3);
    ASSERT_EQ(copy.tileCount, 2);
    EXPECT_EQ(copy.tiles[1].id, 10000009);
    EXPECT_EQ(copy.tiles[1].depth, -5.5f);
    EXPECT_EQ(copy.lastTileIndex, 1);
    // Layers with their elements, each with a new element id; the sprite's image index is not restored.
    ASSERT_EQ(copy.layerCount, 3); // with the dynamic layer of depth 0
    CLayer* back = Layer_FindByName(&copy, "back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, 4.5f);
    EXPECT_EQ(back->beginScript.ToInt32(), 12);
    std::vector<LayerElementKind> kinds;
    for (CLayerElement* e = back->elementsHead; e; e = e->next)
    {
        kinds.push_back(e->kind);
        EXPECT_GE(e->id, nextElement);
        if (e->kind == LayerElementKind::Tilemap)
        {
            auto* t = static_cast<CLayerTilemapElement*>(e);
            EXPECT_EQ(t->name, back->name);
            EXPECT_EQ(std::vector<uint32_t>(t->cells, t->cells + 6),
                      (std::vector<uint32_t>{1, 2, 0x10000003, 4, 5, 0x7FFFF}));
            EXPECT_EQ(t->mask, 0xFFu);
        }
        if (e->kind == LayerElementKind::Sprite)
        {
            EXPECT_EQ(static_cast<CLayerSpriteElement*>(e)->imageIndex, 0.0f);
        }
    }
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), LayerElementKind::Background), 2);
    // Instances: ids, the NaN speed, the path state and the variables; none joins the id map of another room.
    ASSERT_EQ(copy.activeInstances.count, 2);
    ASSERT_EQ(copy.deactivatedInstances.count, 1);
    CInstance* a = copy.activeInstances.first;
    EXPECT_EQ(a->m_id, room->activeInstances.first->m_id);
    EXPECT_TRUE(std::isnan(a->m_speed));
    EXPECT_EQ(a->m_alarms[3], 17);
    ASSERT_NE(a->PathState(), nullptr);
    EXPECT_EQ(a->PathState()->pathPosition, 0.5f);
    EXPECT_EQ(a->PathState()->timeline.speed, 2.0f);
    EXPECT_EQ(a->FindMember(ScoreId())->ToInt32(), 42);
    EXPECT_STREQ(a->FindMember(LabelId())->GetString(), "pike");
    EXPECT_EQ(copy.activeInstances.first->m_pNext->PathState(), nullptr);
    EXPECT_EQ(Instance_Find(a->m_id), room->activeInstances.first);
    // Filing flags come from the room: the copy files no instance on a layer or in the index.
    EXPECT_FALSE(a->HasFlag(INSTANCE_FLAG_ON_LAYER));
    EXPECT_FALSE(a->HasFlag(INSTANCE_FLAG_IN_TREE));
    EXPECT_TRUE(copy.deactivatedInstances.first->HasFlag(INSTANCE_FLAG_IN_DEACTIVATED_LIST));
}

TEST_F(SaveRecordsTest, ALayerRecordCountsItsElementsByKind)
{
    CLayer* layer = Layer_Create(room, 0, "L");
    for (int i = 0; i < 2; ++i)
    {
        auto* bg = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LayerElementKind::Background));
        bg->settings = std::make_unique<LayerBackgroundSettings>();
        Layer_AddElement(room, layer, bg, false);
    }
    auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LayerElementKind::Tilemap));
    map->width = 3;
    map->height = 2;
    map->cells = new uint32_t[6]();
    map->cellsOwned = true;
    Layer_AddElement(room, layer, map, false);
    IBuffer b;
    ASSERT_TRUE(layer->Serialize(&b));
    // id, name "L", depth, 4 floats, visible, dynamic, 2 scripts, effect, shader: then the counts.
    const size_t head = 4 + 2 + 4 * 11;
    const Bytes bytes = Take(b);
    auto word = [&](size_t at)
    {
        int32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(word(head), 2);
    const size_t maps = head + 4 + 2 * 13 * 4;
    EXPECT_EQ(word(maps), 1);
    const size_t mapRecord = 4 + 1 + 4 * 5 + 6 * 4 + 4; // tileset, no name, x, y, w, h, frame, cells, mask
    EXPECT_EQ(word(maps + 4 + mapRecord), 0);
    EXPECT_EQ(word(maps + 8 + mapRecord), 0);
    EXPECT_EQ(bytes.size(), maps + 12 + mapRecord);
}

// The smallest records fill the buffer exactly: nothing is refused for want of bytes it does not need.
TEST_F(SaveRecordsTest, TheSmallestLayersAndTilemapsAreRead)
{
    for (int tilemaps : {0, 6})
    {
        CRoom source;
        if (tilemaps == 0)
            for (int i = 0; i < 4; ++i)
                Layer_CreateDynamic(&source, 10 * i);
        else
        {
            CLayer* layer = Layer_CreateDynamic(&source, 50);
            for (int i = 0; i < tilemaps; ++i)
                Layer_AddElement(&source, layer, Layer_AllocElement(LayerElementKind::Tilemap), false);
        }
        const Bytes bytes = SaveRoom(&source);
        ByteBuffer in(bytes);
        CRoom copy;
        ASSERT_TRUE(copy.Deserialize(&in.buffer, false)) << tilemaps;
        EXPECT_EQ(copy.layerCount, source.layerCount);
        EXPECT_EQ(copy.layersHead->elementCount, tilemaps);
    }
}

TEST_F(SaveRecordsTest, CamerasRoundTripWithMethodScriptsAsMinusOne)
{
    CCamera* a = g_CameraManager.CreateCamera();
    a->viewX = 12.5f;
    a->target = 100005;
    a->Build2D(100, 50);
    CCamera* b = g_CameraManager.CreateCamera();
    g_CameraManager.DestroyCamera(a->GetId());
    a = g_CameraManager.CreateCamera(); // slot 0 again
    auto* method = new CScriptRef();
    method->m_native = &NoOpMethod;
    RValue value;
    value.kind = KindWord(ValueKind::Object);
    value.pObj = method;
    b->SetUpdateScript(value);
    b->SetBeginScript(RValue(7.0));
    b->dirty = true;
    const int32_t bId = b->GetId();
    const Bytes first = SaveCameras();

    g_CameraManager.Clear();
    g_CameraManager.CreateCamera(); // destroyed by the load
    ByteBuffer in(first);
    ASSERT_TRUE(g_CameraManager.Deserialize(&in.buffer));
    CCamera* restored = g_CameraManager.GetCamera(bId);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->updateScript.ToInt32(), -1);
    EXPECT_TRUE(restored->updateScript.Is(ValueKind::Real));
    EXPECT_EQ(restored->beginScript.ToInt32(), 7);
    EXPECT_TRUE(restored->IsViewDirty());
    EXPECT_EQ(SaveCameras(), first);
    GC_ReleaseAllObjects();
}

// Every cut of a valid record is refused, and neither the room being filled nor the game changes.
TEST_F(SaveRecordsTest, EveryCutOfAValidRecordIsRefusedWithNothingChanged)
{
    BuildRoom();
    g_CameraManager.CreateCamera()->Build2D(5, 5);
    g_CameraManager.CreateCamera();
    const Bytes roomBytes = SaveRoom(room);
    const Bytes cameraBytes = SaveCameras();
    const LiveState before = Live();
    for (size_t n = 0; n < roomBytes.size(); ++n)
    {
        ByteBuffer in(Bytes(roomBytes.begin(), roomBytes.begin() + long(n)));
        EXPECT_FALSE(SaveRecords_CheckRoom(&in.buffer)) << n;
        ByteBuffer again(Bytes(roomBytes.begin(), roomBytes.begin() + long(n)));
        CRoom fresh;
        ASSERT_FALSE(fresh.Deserialize(&again.buffer, true)) << n;
        EXPECT_EQ(fresh.layerCount, 0);
        EXPECT_EQ(fresh.activeInstances.count, 0);
        ASSERT_TRUE(Live() == before) << "cut at " << n;
    }
    for (size_t n = 0; n < cameraBytes.size(); ++n)
    {
        ByteBuffer in(Bytes(cameraBytes.begin(), cameraBytes.begin() + long(n)));
        ASSERT_FALSE(g_CameraManager.Deserialize(&in.buffer)) << n;
        ASSERT_TRUE(Live() == before) << "camera list cut at " << n;
    }
    ByteBuffer whole(roomBytes);
    EXPECT_TRUE(SaveRecords_CheckRoom(&whole.buffer));
    EXPECT_EQ(whole.buffer.Tell(), int32_t(roomBytes.size()));
}

TEST_F(SaveRecordsTest, HostileValuesAreRefusedWithNothingChanged)
{
    BuildRoom();
    g_CameraManager.CreateCamera();
    // An empty room's record ends with its four counts (tiles, layers, active, deactivated): the cases replace them.
    CRoom empty;
    Bytes head = SaveRoom(&empty);
    head.resize(head.size() - 16);
    IBuffer instanceBuffer;
    ASSERT_TRUE(room->activeInstances.first->Serialize(&instanceBuffer));
    const Bytes instance = Take(instanceBuffer);
    // The first variable id of that instance (43 words, the path flag, 13 path words, layer id and count).
    Bytes badVariable = instance;
    const size_t variableAt = 4 * (43 + 1 + 13 + 2);
    const int32_t bad = VARIABLE_ID_BASE + 5;
    std::memcpy(badVariable.data() + variableAt, &bad, 4);

    auto words = [](std::initializer_list<int32_t> w)
    {
        Bytes b(w.size() * 4);
        std::memcpy(b.data(), std::data(w), b.size());
        return b;
    };
    auto cat = [](std::initializer_list<Bytes> parts)
    {
        Bytes b;
        for (const Bytes& p : parts)
            b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    // A layer record whose tilemap claims 65536 x 65536 cells.
    const Bytes hugeMapLayer = cat({words({77}), Bytes{0}, words({0, 0, 0, 0, 0, 1, 0, -1, -1, -1, -1}),
                                    words({0, 1, 0}), Bytes{0}, words({0, 0, 65536, 65536, 0, 0, 0, 0})});
    const Bytes negativeMapLayer = cat({words({77}), Bytes{0}, words({0, 0, 0, 0, 0, 1, 0, -1, -1, -1, -1}),
                                        words({0, 1, 0}), Bytes{0}, words({0, 0, -3, 2, 0, 0, 0, 0})});
    // An empty layer with the highest id there is: the next layer made would have none.
    const Bytes topIdLayer =
        cat({words({0x7FFFFFFF}), Bytes{0}, words({0, 0, 0, 0, 0, 1, 0, -1, -1, -1, -1}), words({0, 0, 0, 0})});

    struct Case
    {
        const char* name;
        Bytes record;
        bool camera;
    };
    const Case cases[] = {
        {"variable id out of range", cat({head, words({0, 0, 1}), badVariable, words({0})}), false},
        {"negative tile count", cat({head, words({-1, 0, 0, 0})}), false},
        {"negative layer count", cat({head, words({0, -5, 0, 0})}), false},
        {"negative instance count", cat({head, words({0, 0, 0, -1})}), false},
        {"instance count 2^31-1", cat({head, words({0, 0, 0x7FFFFFFF, 0})}), false},
        {"tile count beyond the bytes", cat({head, words({1000, 0, 0, 0})}), false},
        {"65536 x 65536 tilemap", cat({head, words({0, 1}), hugeMapLayer, words({0, 0})}), false},
        {"tilemap of negative width", cat({head, words({0, 1}), negativeMapLayer, words({0, 0})}), false},
        {"layer id 2^31-1", cat({head, words({0, 1}), topIdLayer, words({0, 0})}), false},
        {"camera id 2^31-1", cat({words({1, 1, 0x7FFFFFFF}), Bytes(6 * 16 * 4 + 9 * 4 + 6 * 4)}), true},
        {"negative camera id", cat({words({1, 1, -2}), Bytes(6 * 16 * 4 + 9 * 4 + 6 * 4)}), true},
        {"negative camera slot count", words({-1}), true},
    };
    const LiveState before = Live();
    for (const Case& c : cases)
    {
        ByteBuffer in(c.record);
        if (c.camera)
            EXPECT_FALSE(g_CameraManager.Deserialize(&in.buffer)) << c.name;
        else
        {
            CRoom fresh;
            EXPECT_FALSE(fresh.Deserialize(&in.buffer, true)) << c.name;
            EXPECT_EQ(fresh.layerCount, 0) << c.name;
        }
        EXPECT_TRUE(Live() == before) << c.name;
    }
    // The same records with sound values are read (the cases fail only on what they change).
    ByteBuffer good(cat({head, words({0, 0, 1}), instance, words({0})}));
    CRoom fresh;
    EXPECT_TRUE(fresh.Deserialize(&good.buffer, false));
    Bytes highIdLayer = topIdLayer;
    const int32_t highest = 1 << 30;
    std::memcpy(highIdLayer.data(), &highest, 4);
    ByteBuffer goodLayer(cat({head, words({0, 1}), highIdLayer, words({0, 0})}));
    CRoom withLayer;
    EXPECT_TRUE(withLayer.Deserialize(&goodLayer.buffer, false));
    ByteBuffer goodCamera(cat({words({1, 1, 4}), Bytes(6 * 16 * 4 + 9 * 4 + 6 * 4)}));
    EXPECT_TRUE(SaveRecords_CheckCameraList(&goodCamera.buffer));
    EXPECT_FALSE(m_debug.lines.empty());
}

// The fixture room saved with its cameras, the game's room freed, and both loaded back as the current room.
TEST_F(SaveRecordsTest, AFixtureRoomSurvivesASaveAndLoad)
{
    BuildRoom();
    CCamera* cam = g_CameraManager.CreateCamera();
    cam->viewWidth = 320;
    const int32_t camId = cam->GetId();
    const Bytes cameras = SaveCameras();
    const Bytes saved = SaveRoom(room);
    const std::vector<int32_t> ids = Ids(room->activeInstances);
    const int32_t deactivatedId = room->deactivatedInstances.first->m_id;

    // The loader empties the id map and frees the room before it reads.
    Instance_IdMapClear();
    Room_Current = nullptr;
    delete room;
    room = new CRoom();
    Room_Current = room;
    g_CameraManager.Clear();

    ByteBuffer cameraIn(cameras);
    ASSERT_TRUE(g_CameraManager.Deserialize(&cameraIn.buffer));
    ASSERT_NE(g_CameraManager.GetCamera(camId), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(camId)->viewWidth, 320.0f);
    ByteBuffer roomIn(saved);
    ASSERT_TRUE(room->Deserialize(&roomIn.buffer, true));
    EXPECT_EQ(Ids(room->activeInstances), ids);
    for (int32_t id : ids)
    {
        CInstance* i = Instance_Find(id);
        ASSERT_NE(i, nullptr);
        EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_ON_LAYER));
        EXPECT_NE(Layer_FindById(room, i->m_layerId), nullptr);
    }
    // The second instance went back onto "Back"; the deactivated one sits at the end of its layer.
    EXPECT_EQ(Layer_FindById(room, Instance_Find(ids[1])->m_layerId), Layer_FindByName(room, "Back"));
    CInstance* off = Instance_Find(deactivatedId);
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(off->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    EXPECT_TRUE(off->HasFlag(INSTANCE_FLAG_IN_DEACTIVATED_LIST));
    CLayer* offLayer = Layer_FindById(room, off->m_layerId);
    ASSERT_NE(offLayer, nullptr);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(offLayer->elementsTail)->instance, off);
    EXPECT_EQ(Instance_FindNth(nullptr, nullptr, object, 0)->m_id, ids[0]);
    // Saved again, the room gives the same record.
    const Bytes again = SaveRoom(room);
    EXPECT_TRUE(again == saved) << "differs at " << FirstDifference(again, saved) << " of " << saved.size();
}

} // namespace
