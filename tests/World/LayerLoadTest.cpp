// Layers of the room data: depth order, every element kind, effect properties, lookups, element order and pools.
#include "WorldFixture.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "Instance/Instance.h"
#include "Collector/Object_Kinds.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"

namespace
{

using gamedata::GameDataWriter;
using gamedata::LayerDesc;
using gamedata::RoomDesc;

// Sets the four fields that the layers of these tests share; whatever a layer type needs beyond
// them is filled in by the caller and otherwise stays at the LayerDesc default. Judging by the
// elements checked below, type 1 gives a background, 2 instances, 3 assets, 4 a tilemap and 6 an
// effect layer.
LayerDesc Layer(std::optional<std::string> name, int32_t id, uint32_t type, int32_t depth)
{
    LayerDesc l;
    l.name = std::move(name);
    l.id = id;
    l.type = type;
    l.depth = depth;
    return l;
}

// One room that covers the element kinds of the loader. The layers are listed neither by id nor by
// depth, so the order found after loading must come from the reader. They give seven elements: two
// instances in A, one background in B, three assets in C and one tilemap in D. The tests count on
// these numbers, so a new layer or element here changes their totals.
RoomDesc LayeredRoom()
{
    RoomDesc r;
    r.name = "rm_layers";
    LayerDesc a = Layer("A", 5, 2, 100);
    a.instanceIds = {100007, 100009};
    LayerDesc b = Layer("B", 9, 1, 100);
    // The colour packs alpha and blend into one word: 0x80AABBCC is read as alpha 0x80, so 128 /
    // 255, and blend 0xAABBCC.
    b.background = {true, false, 3, true, false, true, 0x80AABBCC, 2.0f, 0.5f, 1};
    LayerDesc c = Layer("C", 57, 3, -50);
    c.tiles = {{4, 8, 6, 1, 2, 16, 32, 999, 12345, 0.5f, 2.0f, 0xFF102030}};
    c.sprites = {{"spr_a", 4, 10, 20, 2.0f, 3.0f, 0x7F00FF00, 0.5f, 1, 3.0f, 90.0f}};
    c.sequences = {{"seq_a", 2, -10, -20, 1.0f, 1.0f, 0xFFFFFFFF, 1.5f, 0, 12.0f, 0.0f}};
    LayerDesc d = Layer("D", 60, 4, 200);
    d.tileset = 1;
    d.tilesWide = 3;
    d.tilesHigh = 2;
    d.cells = {1, 2, 3, 4, 5, 6};
    LayerDesc e = Layer("E", 61, 6, 300);
    e.effectType = "_filter_tint";
    // Seven properties become five parameters: the sampler is dropped and the two g_Pair entries
    // join into one parameter with two values. The leading number picks the form of the value: 0 a
    // number, 1 a colour, 2 text.
    e.properties = {{0, "g_Strength", "0.75"}, {1, "g_Colour", "#FF0000FF"}, {2, "g_Tex", "noise.png"},
                    {2, "g_Name", "soft"},     {0, "g_Pair", "1"},           {0, "g_Pair", "2"},
                    {1, "g_Plain", "red"}};
    // An instance layer (type 2) that also names an effect, in contrast to E, whose own type is
    // the effect type. The loader must tell the two apart through affectsSingleLayerOnly.
    LayerDesc f = Layer("F", 62, 2, 400);
    f.effectType = "_filter_blur";
    f.effectEnabled = false;
    f.visible = false;
    f.x = 1.5f;
    f.y = -2.0f;
    f.hspeed = 0.25f;
    f.vspeed = -0.5f;
    // A tile layer without a name or a tileset. It must still load as a layer, with a null name
    // and an empty element list.
    LayerDesc none = Layer(std::nullopt, 3, 4, 0);
    r.layers = {a, b, c, d, e, f, none};
    return r;
}

using RoomLayers = WorldTest;

TEST_F(RoomLayers, LayersAreListedByDepthWithEveryElementRead)
{
    GameDataWriter w;
    w.AddRoom(LayeredRoom());
    BuiltFile f(w);
    // The loaded data may point straight into the file bytes, and GameData_ContainsPointer can
    // tell that only while this image is registered. The registration is taken back at the end of
    // the test because the bytes belong to the local f.
    GameData_SetImage(f.bytes.data(), f.bytes.size());
    DataError error;
    ASSERT_TRUE(ReadRooms(f, RoomLoadContext{}, error)) << error.Text();
    CRoom* room = Room_Get(0);

    std::vector<std::string> order;
    // The depths in list order are -50, 0, 100, 100, 200, 300 and 400, so the list runs from the
    // smallest depth to the largest.
    for (CLayer* l = room->layersHead; l; l = l->next)
        order.push_back(l->name ? l->name : "-");
    // Equal depths keep the order of the data (A before B).
    EXPECT_EQ(order, (std::vector<std::string>{"C", "-", "A", "B", "D", "E", "F"}));
    EXPECT_EQ(room->layerCount, 7);
    EXPECT_EQ(room->layersTail->id, 62);
    // The highest layer id of the data, not the id of the last layer read, which is 3. Layers made
    // at run time are numbered above it.
    EXPECT_EQ(Layer_MaxRoomLayerId, 62);
    // The seven elements took the ids 0 to 6 across the whole room, in the order of the data.
    EXPECT_EQ(Layer_NextElementId, 7);

    CLayer* a = Layer_FindById(room, 5);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(GameData_ContainsPointer(a->name));
    ASSERT_EQ(a->elementCount, 2);
    // Instance elements go to the front as they come.
    auto* first = static_cast<CLayerInstanceElement*>(a->elementsHead);
    // 100007 was read first and got id 0. 100009 came second, got id 1 and was put in front of it.
    EXPECT_EQ(first->kind, LayerElementKind::Instance);
    EXPECT_EQ(first->instanceId, 100009);
    EXPECT_EQ(first->id, 1);
    // Loading records just the id of the instance. The pointer stays null until the layers of a
    // live room are prepared.
    EXPECT_EQ(first->instance, nullptr);
    EXPECT_EQ(Layer_GetInstanceLayerId(room, 100007), 5);
    EXPECT_EQ(Layer_GetInstanceLayerId(room, 4), -1);
    // The name lookup ignores case: "b" finds the layer called "B". A null name or a null room
    // gives null.
    EXPECT_EQ(Layer_FindByName(room, "b"), Layer_FindById(room, 9));
    EXPECT_EQ(Layer_FindByName(room, "nothing"), nullptr);
    EXPECT_EQ(Layer_FindByName(room, nullptr), nullptr);
    EXPECT_EQ(Layer_FindByName(nullptr, "A"), nullptr);

    CLayer* b = Layer_FindById(room, 9);
    auto* bg = static_cast<CLayerBackgroundElement*>(b->elementsHead);
    ASSERT_EQ(bg->kind, LayerElementKind::Background);
    EXPECT_STREQ(bg->name, "B");
    ASSERT_TRUE(bg->settings);
    EXPECT_EQ(bg->settings->visible, 1);
    EXPECT_EQ(bg->settings->foreground, 0);
    EXPECT_EQ(bg->settings->spriteIndex, 3);
    EXPECT_EQ(bg->settings->htiled, 1);
    EXPECT_EQ(bg->settings->vtiled, 0);
    EXPECT_EQ(bg->settings->stretch, 1);
    EXPECT_EQ(bg->settings->blend, 0xAABBCCu);
    EXPECT_FLOAT_EQ(bg->settings->alpha, 128 / 255.0f);
    EXPECT_EQ(bg->settings->imageIndex, 2.0f);
    EXPECT_EQ(bg->settings->imageSpeed, 0.5f);
    EXPECT_EQ(bg->settings->speedType, 1);
    // The room description has no scale for backgrounds, so this value comes from the reset state
    // of the settings record.
    EXPECT_EQ(bg->settings->xscale, 1.0f);

    // Assets: tiles, then sprites, then sequences, each placed at the front of the list.
    CLayer* c = Layer_FindById(room, 57);
    ASSERT_EQ(c->elementCount, 3);
    // The list is the reverse of the reading order: sequence, sprite, tile. The kinds are asserted
    // before any field particular to a kind is read, because the casts themselves check nothing.
    auto* seq = static_cast<CLayerSequenceElement*>(c->elementsHead);
    auto* spr = static_cast<CLayerSpriteElement*>(seq->next);
    auto* tile = static_cast<CLayerTileElement*>(spr->next);
    ASSERT_EQ(seq->kind, LayerElementKind::Sequence);
    ASSERT_EQ(spr->kind, LayerElementKind::Sprite);
    ASSERT_EQ(tile->kind, LayerElementKind::Tile);
    EXPECT_EQ(tile->visible, 1);
    EXPECT_EQ(tile->x, 4.0f);
    EXPECT_EQ(tile->y, 8.0f);
    EXPECT_EQ(tile->backgroundIndex, 6);
    EXPECT_EQ(tile->left, 1);
    EXPECT_EQ(tile->top, 2);
    EXPECT_EQ(tile->width, 16);
    EXPECT_EQ(tile->height, 32);
    EXPECT_EQ(tile->xscale, 0.5f);
    EXPECT_EQ(tile->yscale, 2.0f);
    // 0xFF102030 splits into blend 0x102030 and alpha 0xFF / 255, which is exactly 1.
    EXPECT_EQ(tile->blend, 0x102030u);
    EXPECT_EQ(tile->alpha, 1.0f);
    EXPECT_EQ(tile->name, nullptr);
    EXPECT_STREQ(spr->name, "spr_a");
    EXPECT_EQ(spr->spriteIndex, 4);
    EXPECT_EQ(spr->x, 10.0f);
    EXPECT_EQ(spr->y, 20.0f);
    EXPECT_EQ(spr->xscale, 2.0f);
    EXPECT_EQ(spr->yscale, 3.0f);
    EXPECT_FLOAT_EQ(spr->alpha, 127 / 255.0f);
    EXPECT_EQ(spr->imageSpeed, 0.5f);
    EXPECT_EQ(spr->speedType, 1);
    EXPECT_EQ(spr->imageIndex, 3.0f);
    // The start frame of the sprite, 3, fills both imageIndex and the head position. The direction
    // is not part of the data and starts at 1, forwards.
    EXPECT_EQ(spr->sequenceHeadPosition, 3.0f);
    EXPECT_EQ(spr->headDirection, 1.0f);
    EXPECT_EQ(spr->angle, 90.0f);
    EXPECT_STREQ(seq->name, "seq_a");
    EXPECT_EQ(seq->sequenceIndex, 2);
    EXPECT_EQ(seq->x, -10.0f);
    EXPECT_EQ(seq->speedScale, 1.5f);
    EXPECT_EQ(seq->headPosition, 12.0f);
    // No sequence instance exists yet; -1 marks the element as having none.
    EXPECT_EQ(seq->instanceIndex, -1);

    CLayer* d = Layer_FindById(room, 60);
    auto* map = static_cast<CLayerTilemapElement*>(d->elementsHead);
    ASSERT_EQ(map->kind, LayerElementKind::Tilemap);
    EXPECT_EQ(map->tileset, 1);
    EXPECT_EQ(map->width, 3);
    EXPECT_EQ(map->height, 2);
    EXPECT_STREQ(map->name, "D");
    ASSERT_NE(map->cells, nullptr);
    EXPECT_EQ(map->cells[0], 1u);
    EXPECT_EQ(map->cells[5], 6u);
    // The cells are used in place inside the file image, not copied. The element must therefore
    // not free them, and they can be read just as long as the image bytes live.
    EXPECT_FALSE(map->cellsOwned);
    EXPECT_TRUE(GameData_ContainsPointer(map->cells));
    EXPECT_EQ(map->mask, 0x7FFFFFFFu);

    CLayer* e = Layer_FindById(room, 61);
    ASSERT_TRUE(e->effectSettings);
    const LayerEffectSettings& fx = *e->effectSettings;
    EXPECT_EQ(fx.type, "_filter_tint");
    EXPECT_EQ(fx.affectsSingleLayerOnly, 0); // an effect layer
    ASSERT_EQ(fx.params.size(), 5u);
    EXPECT_EQ(fx.params[0].name, "g_Strength");
    EXPECT_EQ(fx.params[0].floats, std::vector<float>{0.75f});
    EXPECT_EQ(fx.params[1].name, "g_Colour");
    // "#FF0000FF" is split into the bytes FF, 00, 00 and FF, and each is scaled to the range 0 to
    // 1.
    EXPECT_EQ(fx.params[1].floats, (std::vector<float>{1, 0, 0, 1})); // lowest byte first
    EXPECT_EQ(fx.params[2].name, "g_Name");                           // the ".png" sampler is left out
    EXPECT_EQ(fx.params[2].type, LayerEffectParam::Text);
    EXPECT_EQ(fx.params[2].texts, std::vector<std::string>{"soft"});
    // Entries with the same name gather their values in the order of the data: "1" and then "2"
    // give {1, 2}, so ValueCount is 2.
    EXPECT_EQ(fx.params[3].floats, (std::vector<float>{1, 2}));
    EXPECT_EQ(fx.params[3].ValueCount(), 2);
    EXPECT_EQ(fx.params[4].floats, (std::vector<float>{0, 0, 0, 0})); // a colour without "#"

    CLayer* fl = Layer_FindById(room, 62);
    ASSERT_TRUE(fl->effectSettings);
    // The effect hangs on an ordinary layer here, so it applies to that layer alone.
    EXPECT_EQ(fl->effectSettings->affectsSingleLayerOnly, 1);
    EXPECT_TRUE(fl->effectSettings->params.empty());
    EXPECT_EQ(fl->effectEnabled, 0);
    EXPECT_EQ(fl->effectEnabledNow, 0);
    EXPECT_EQ(fl->visible, 0);
    EXPECT_EQ(fl->x, 1.5f);
    EXPECT_EQ(fl->y, -2.0f);
    EXPECT_EQ(fl->hspeed, 0.25f);
    EXPECT_EQ(fl->vspeed, -0.5f);
    EXPECT_EQ(fl->elementCount, 0);

    CLayer* unnamed = Layer_FindById(room, 3);
    EXPECT_EQ(unnamed->name, nullptr);
    EXPECT_EQ(unnamed->elementCount, 0); // negative tileset: no tilemap

    CLayer* found = nullptr;
    // The lookup hands back the layer through the last argument, which may be null, and remembers
    // the element it found in room->lastElement.
    CLayerElement* el = Layer_FindElement(room, spr->id, &found);
    EXPECT_EQ(el, spr);
    EXPECT_EQ(found, c);
    EXPECT_EQ(room->lastElement, spr);
    EXPECT_EQ(Layer_FindElement(room, 999, nullptr), nullptr);
    GameData_SetImage(nullptr, 0);
}

TEST_F(RoomLayers, EveryRecordGoesBackToItsPoolWithTheRoom)
{
    // The pools are set up before the baseline is taken, and the counts below are compared with
    // that baseline, so records already in use elsewhere do not disturb the test.
    Layer_InitPools();
    const int32_t before = Layer_RecordsInUse();
    GameDataWriter w;
    w.AddRoom(LayeredRoom());
    w.AddRoom(LayeredRoom());
    BuiltFile f(w);
    DataError error;
    ASSERT_TRUE(ReadRooms(f, RoomLoadContext{}, error)) << error.Text();
    // Per room 7 layer records and 7 element records, so two rooms add 28.
    EXPECT_EQ(Layer_RecordsInUse(), before + 2 * (7 + 7));
    Room_FreeAll();
    EXPECT_EQ(Layer_RecordsInUse(), before);

    // Records are reused reset: a second load gives the same picture.
    ASSERT_TRUE(ReadRooms(f, RoomLoadContext{}, error)) << error.Text();
    CLayer* c = Layer_FindById(Room_Get(1), 57);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->elementCount, 3);
    // The sprite is second in the list of C. Its direction is not in the data, so a reused record
    // shows 1 here only if it was reset.
    EXPECT_EQ(static_cast<CLayerSpriteElement*>(c->elementsHead->next)->headDirection, 1.0f);
}

TEST_F(RoomLayers, MalformedLayerDataIsRefused)
{
    // One damaged word in an otherwise valid layer. A case changes a single word, so a refusal can
    // be put down to that word.
    struct Fault
    {
        const char* label;
        uint32_t type;
        int word; // word of the layer entry to overwrite
        uint32_t value;
    };
    // For the oversized tilemap, 0x10000 columns by 2 rows of 4-byte cells would need 524288
    // bytes. The last case uses the largest int32_t as layer id: run-time layers take the highest
    // id plus one, which would overflow.
    const Fault faults[] = {
        {"negative property count", 2, 11, 0x80000000},
        {"property table past the file", 2, 11, 0x10000000},
        {"instance id count past the file", 2, 12, 0x20000000},
        {"tilemap larger than the file", 4, 13, 0x10000},
        {"tilemap of negative width", 4, 13, 0xFFFFFFFF},
        {"asset list outside the file", 3, 12, 0xFFFFFF00},
        {"layer id no later layer could follow", 2, 1, 0x7FFFFFFF},
    };
    for (const Fault& fault : faults)
    {
        SCOPED_TRACE(fault.label);
        RoomDesc r;
        LayerDesc l = Layer("L", 1, fault.type, 0);
        if (fault.type == 4)
        {
            l.tileset = 0;
            l.tilesWide = 2;
            l.tilesHigh = 2;
            l.cells = {1, 2, 3, 4};
        }
        r.layers = {l};
        GameDataWriter w;
        w.AddRoom(r);
        BuiltFile f(w);
        // Follows the offsets from the chunk to the first room, from there to its layer list and
        // on to the first layer. Adding 4 skips the leading word of a list.
        const uint32_t entry = f.Word(f.Chunk(DataTag("ROOM")).Payload() + 4);
        const uint32_t layerList = f.Word(entry + 88);
        const uint32_t layer = f.Word(layerList + 4);
        // Words are 4 bytes wide, so word 13 lies 52 bytes into the layer entry.
        Poke(f, layer + 4 * uint64_t(fault.word), fault.value);
        DataError error;
        EXPECT_FALSE(ReadRooms(f, RoomLoadContext{}, error));
        EXPECT_EQ(error.chunk, "ROOM");
        // A refused read leaves no room behind, not even a partly filled one.
        EXPECT_EQ(Room_Count(), 0);
    }
}

// Instance elements of live, active instances lead the list; other elements follow them; a deactivated instance's
// element does not count as leading.
TEST_F(RoomLayers, NewElementsGoAfterTheLeadingElementsOfActiveInstances)
{
    Variable_CreateGlobalObject(16);
    auto* one = new CInstance(0, 0, 100001, 0, false);
    auto* two = new CInstance(0, 0, 100002, 0, false);
    {
        // The inner block ends the life of the room, whose elements point at the instances, before
        // the objects are released below.
        CRoom room;
        CLayer* layer = Layer_AllocLayer();
        layer->id = 1;
        Layer_InsertByDepth(&room, layer);
        // Builds an element by hand and numbers it from the shared counter. An instance element
        // needs its pointer set before it is added, since the place in the list depends on the
        // state of that instance.
        auto add = [&](LayerElementKind kind, CInstance* inst)
        {
            CLayerElement* e = Layer_AllocElement(kind);
            e->id = Layer_NextElementId++;
            if (inst)
            {
                static_cast<CLayerInstanceElement*>(e)->instance = inst;
                static_cast<CLayerInstanceElement*>(e)->instanceId = inst->m_id;
            }
            room.AddElementToLayer(layer, e, false);
            return e;
        };
        CLayerElement* i2 = add(LayerElementKind::Instance, two);
        CLayerElement* i1 = add(LayerElementKind::Instance, one);
        // The sprite goes behind the leading run of i1 and i2, not to the very front.
        CLayerElement* sprite = add(LayerElementKind::Sprite, nullptr);
        EXPECT_EQ(layer->elementsHead, i1);
        EXPECT_EQ(i1->next, i2);
        EXPECT_EQ(i2->next, sprite);

        // Setting the flag directly moves nothing in the list. i1 stays at the head but no longer
        // counts as leading, so the run is empty and the tilemap goes in front of it.
        one->m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
        CLayerElement* tilemap = add(LayerElementKind::Tilemap, nullptr);
        EXPECT_EQ(layer->elementsHead, tilemap);

        CLayerElement* tail = Layer_AllocElement(LayerElementKind::Instance);
        tail->id = Layer_NextElementId++;
        // With true the element is put at the tail, whatever the leading run looks like.
        room.AddElementToLayer(layer, tail, true);
        EXPECT_EQ(layer->elementsTail, tail);
        EXPECT_EQ(layer->elementCount, 5);
    }
    Variable_DropGlobalObject();
    GC_ReleaseAllObjects();
    Variable_ResetNames();
}

} // namespace
