// Tests of layers at run time and at room start: layer ids and order, instance placement on dynamic layers, depth
// changes that move or merge layers, element removal, layer copies with their run-time state, scripts, tilemaps.
#include "World/InstanceTestFixture.h"
#include "Platform/MemoryManager.h"
#include "Sequence/Sequence_Instance.h"

#include <cmath>

namespace
{

// Fixture for tests with room layers switched on. With the flag set, filing an instance in the
// room also finds or makes a layer for it, which most tests here build on.
class LayerSetupTest : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        g_RoomLayersEnabled = true;
        object = AddObject();
    }
    // An instance at a fractional depth, filed in the room (and so placed on a layer).
    CInstance* AtDepth(float depth)
    {
        // The depth has to be set before AddInstance, because the layer is chosen from it during
        // that call. Counting Instance_LastId up first gives every instance an id of its own.
        auto* i = new CInstance(0, 0, ++Instance_LastId, object, true);
        i->m_depth = depth;
        room->AddInstance(i);
        return i;
    }
    // Goes through the id stored in the instance, so it gives null when that id no longer names a
    // layer of the room.
    CLayer* LayerOf(const CInstance* i) { return Layer_FindById(room, i->m_layerId); }
    // Layer ids of the room in list order.
    std::vector<int32_t> LayerIds()
    {
        std::vector<int32_t> ids;
        for (CLayer* l = room->layersHead; l; l = l->next)
            ids.push_back(l->id);
        return ids;
    }
    static std::vector<int32_t> ElementIds(const CLayer* layer)
    {
        std::vector<int32_t> ids;
        for (CLayerElement* e = layer->elementsHead; e; e = e->next)
            ids.push_back(e->id);
        return ids;
    }
    // Returns the id the element was given. With false as last argument the element goes behind
    // the leading instance elements and not to the tail.
    int32_t AddElement(CLayer* layer, LayerElementKind kind)
    {
        return Layer_AddElement(room, layer, Layer_AllocElement(kind), false);
    }
    int32_t object = -1;
};

TEST_F(LayerSetupTest, RunTimeLayersTakeIdsAboveTheRoomsAndFollowEqualDepths)
{
    // The two counters differ on purpose: the next id must exceed both, so it is 58, one above 57,
    // and not 4.
    Layer_MaxRoomLayerId = 57;
    Layer_LastId = 3;
    CLayer* a = Layer_Create(room, 100, "A");
    CLayer* b = Layer_Create(room, 100, "B");
    CLayer* front = Layer_CreateDynamic(room, -5);
    EXPECT_EQ(a->id, 58);
    EXPECT_EQ(b->id, 59);
    EXPECT_EQ(Layer_LastId, 60);
    EXPECT_TRUE(front->dynamic);
    EXPECT_EQ(front->name, nullptr);
    // The layer at depth -5 leads although it was made last. The two at 100 keep the order in
    // which they were created.
    EXPECT_EQ(LayerIds(), (std::vector<int32_t>{60, 58, 59}));
    EXPECT_EQ(Layer_FindByName(room, "b"), b);
    // Without a room the layer is linked into no list, so the test has to free the record itself.
    CLayer* loose = Layer_Create(nullptr, 0, "loose");
    EXPECT_EQ(room->layerCount, 3);
    Layer_FreeLayer(loose);
}

TEST_F(LayerSetupTest, InstancesWithoutALayerGoToADynamicLayerOfTheirDepth)
{
    // A layer at the matching depth that was not made dynamic. It must not be picked for an
    // instance that merely has a depth.
    CLayer* named = Layer_Create(room, 37, "Named");
    CInstance* i = AtDepth(37.9f);
    CLayer* layer = LayerOf(i);
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer, named);
    EXPECT_TRUE(layer->dynamic);
    // 37.9 loses its fraction and becomes 37, both as the depth of the layer and in the instance
    // itself.
    EXPECT_EQ(layer->depth, 37);
    EXPECT_EQ(i->m_depth, 37);
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_ON_LAYER));
    EXPECT_EQ(LayerIds(), (std::vector<int32_t>{named->id, layer->id}));
    EXPECT_EQ(Layer_GetInstanceLayerId(room, i->m_id), layer->id);
    // 37.2 also becomes 37, so the dynamic layer made for the first instance is shared instead of
    // a second one being created.
    CInstance* j = AtDepth(37.2f);
    EXPECT_EQ(LayerOf(j), layer);
    EXPECT_EQ(layer->elementCount, 2);

    // Without layers nothing is placed.
    g_RoomLayersEnabled = false;
    CInstance* k = AtDepth(5);
    EXPECT_FALSE(k->HasFlag(INSTANCE_FLAG_ON_LAYER));
}

TEST_F(LayerSetupTest, ADepthChangeMovesOrMergesALayerOfItsOwnOrMovesTheInstance)
{
    // Alone on its dynamic layer, a change below 20 moves the layer.
    CInstance* i = AtDepth(37);
    CLayer* own = LayerOf(i);
    // The id is kept because the layer is merged away further down; after that the pointer may not
    // be used, but the id can still be looked up.
    const int32_t ownId = own->id;
    CLayer* deeper = Layer_Create(room, 45, "Deeper");
    // From 37 to 50 is a change of 13. The layer record stays and is relinked behind the one at
    // 45. The new depth reaches the layers in Run_ApplyDepthChanges.
    Instance_SetDepth(i, 50);
    Run_ApplyDepthChanges();
    EXPECT_EQ(LayerOf(i), own);
    EXPECT_EQ(own->depth, 50);
    EXPECT_EQ(LayerIds(), (std::vector<int32_t>{deeper->id, ownId}));

    // With a dynamic layer at the new depth it merges and disappears.
    CInstance* other = AtDepth(60);
    CLayer* sixty = LayerOf(other);
    // From 50 to 60 is a change of 10, but a dynamic layer already stands at 60. Two of them at
    // one depth are avoided by moving the elements over and freeing the source.
    Instance_SetDepth(i, 60);
    Run_ApplyDepthChanges();
    EXPECT_EQ(Layer_FindById(room, ownId), nullptr);
    EXPECT_EQ(LayerOf(i), sixty);
    EXPECT_EQ(sixty->elementCount, 2);
    EXPECT_EQ(i->m_layerId, sixty->id);

    // A change of 20 or more moves the instance; the emptied layer goes.
    CInstance* lone = AtDepth(37);
    CLayer* loneLayer = LayerOf(lone);
    const int32_t loneId = loneLayer->id;
    // From 37 to 60 is a change of 23, so the instance itself goes to the existing layer at 60.
    Instance_SetDepth(lone, 60);
    Run_ApplyDepthChanges();
    EXPECT_EQ(Layer_FindById(room, loneId), nullptr);
    EXPECT_EQ(LayerOf(lone), sixty);
    // With layers the active list keeps the order of filing.
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{i->m_id, lone->m_id, other->m_id}));
}

// Fish that go up and down every frame: once the first pass has run, the passes allocate nothing.
TEST_F(LayerSetupTest, RepeatedDepthChangesAllocateNothingOnceWarm)
{
    CInstance* a = AtDepth(37);
    CInstance* b = AtDepth(80);
    // Moves both instances to an offset from their base depths, 37 and 80. The step of 5 stays
    // below 20, so their layers are moved and not replaced.
    auto swing = [&](float by)
    {
        Instance_SetDepth(a, 37 + by);
        Instance_SetDepth(b, 80 + by);
        Run_ApplyDepthChanges();
    };
    // One swing out and one back let the containers reach their working size before the count is
    // taken.
    swing(5);
    swing(0);
    const int64_t before = MemoryManager_GetAllocationCount();
    for (int k = 0; k < 10; ++k)
        swing(k % 2 ? 5.0f : 0.0f);
    EXPECT_EQ(MemoryManager_GetAllocationCount(), before);
    EXPECT_EQ(LayerOf(a)->depth, 42);
}

TEST_F(LayerSetupTest, AddingAnInstanceTwiceOrWithAStaleElementChangesNothing)
{
    CLayer* layer = Layer_Create(room, 0, "L");
    CInstance* i = AtDepth(3);
    CLayer* before = LayerOf(i);
    // The instance is already marked as on a layer, so the call returns without a message and
    // without moving it.
    Layer_AddInstance(room, layer, i);
    EXPECT_EQ(LayerOf(i), before);
    EXPECT_TRUE(m_debug.lines.empty());

    // The map holds an element bound to the instance while the instance is not marked as on a layer.
    i->m_instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
    Layer_AddInstance(room, layer, i);
    EXPECT_EQ(m_debug.lines, (std::vector<std::string>{"Attempting to add instance " + std::to_string(i->m_id) +
                                                       " multiple times to a layer\n"}));
    EXPECT_EQ(layer->elementCount, 0);
}

TEST_F(LayerSetupTest, RemovingFromTheWrongLayerIsReportedAndIgnored)
{
    CLayer* a = Layer_Create(room, 0, "A");
    CLayer* b = Layer_Create(room, 0, "B");
    // Not filed in the room, so it has no layer until the next line puts it on one. For the same
    // reason the test deletes it itself at the end.
    CInstance* i = new CInstance(0, 0, ++Instance_LastId, object, true);
    Layer_AddInstance(room, a, i);
    // The instance sits on a, not b. The call must leave both layers as they are and report the id
    // of the layer it was given.
    Layer_RemoveInstance(room, b, i);
    EXPECT_EQ(m_debug.lines,
              (std::vector<std::string>{"Layer system integrity compromised, instance " + std::to_string(i->m_id) +
                                        " not on layer " + std::to_string(b->id) + "\n"}));
    EXPECT_EQ(a->elementCount, 1);
    // This way the layer is taken from the instance, so the right one is found, the mark is
    // cleared and the stored id goes back to -1.
    room->RemoveInstanceFromLayer(i);
    EXPECT_EQ(a->elementCount, 0);
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_ON_LAYER));
    EXPECT_EQ(i->m_layerId, -1);
    // A layer id that names no layer just clears the mark.
    i->m_instanceFlags |= INSTANCE_FLAG_ON_LAYER;
    i->m_layerId = 9999;
    room->RemoveInstanceFromLayer(i);
    EXPECT_EQ(i->m_layerId, -1);
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_ON_LAYER));
    delete i;
}

TEST_F(LayerSetupTest, DeletingElementsAndLayers)
{
    CLayer* dynamicLayer = Layer_CreateDynamic(room, 4);
    CLayer* named = Layer_Create(room, 4, "Named");
    int32_t onDynamic = AddElement(dynamicLayer, LayerElementKind::Sprite);
    int32_t onNamed = AddElement(named, LayerElementKind::Sprite);
    const int32_t dynamicId = dynamicLayer->id;
    // The third argument lets an emptied layer go, but this applies to dynamic layers. The same
    // call on the named layer leaves it in the room with no elements.
    Layer_DeleteElement(room, onDynamic, true, false);
    Layer_DeleteElement(room, onNamed, true, false);
    EXPECT_EQ(Layer_FindById(room, dynamicId), nullptr);
    EXPECT_EQ(Layer_FindById(room, named->id), named);
    EXPECT_EQ(Layer_FindElement(room, onNamed, nullptr), nullptr);
    Layer_DeleteElement(room, onNamed, true, false); // absent: nothing

    // Deleting a layer destroys its instances; a delete of the same layer from their Destroy event does nothing.
    CInstance* i = Instance_CreateLayer(object, 0, 0, named->id, nullptr, nullptr);
    // The event action is a lambda without captures, so what it needs is kept in static variables.
    // They are set again on each run of the test.
    static CRoom* s_room = nullptr;
    static int32_t s_layer = -1;
    static int s_destroys = 0;
    s_room = room;
    s_layer = named->id;
    s_destroys = 0;
    Instance_RecordedEventAction() = [](CInstance*, CInstance*, int32_t type, int32_t)
    {
        if (type != EVENT_DESTROY) return;
        ++s_destroys;
        // Re-enters DeleteLayer for the layer being deleted. Without protection against that, the
        // instance would be destroyed twice or the layer freed while the outer call still uses it.
        s_room->DeleteLayer(s_layer);
    };
    room->DeleteLayer(named->id);
    EXPECT_EQ(s_destroys, 1);
    // The instance is marked as destroyed but its memory is still there, so its flags can be read
    // after the call.
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_DESTROYED));
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_ON_LAYER));
    EXPECT_EQ(room->layerCount, 0);
    EXPECT_EQ(room->layersHead, nullptr);
}

TEST_F(LayerSetupTest, TheDestroyEventOfARemovedElementsInstanceStillSeesTheElement)
{
    CLayer* layer = Layer_Create(room, 4, "Fish");
    AddElement(layer, LayerElementKind::Sprite);
    CInstance* i = Instance_CreateLayer(object, 0, 0, layer->id, nullptr, nullptr);
    const int32_t element = room->instanceElementMap.Find(i->m_id)->value->id;
    static CLayer* s_layer = nullptr;
    static int32_t s_seen = -1;
    s_layer = layer;
    // Stays at -1 if the Destroy event does not run, which no element count can equal.
    s_seen = -1;
    Instance_RecordedEventAction() = [](CInstance*, CInstance*, int32_t type, int32_t)
    {
        if (type == EVENT_DESTROY) s_seen = s_layer->elementCount;
    };
    // The last argument also destroys the instance bound to the element. The event must still
    // count two elements, the sprite and its own; after the call one is left.
    Layer_DeleteElement(room, element, false, true);
    EXPECT_EQ(s_seen, 2) << "destroyed first, then unlinked";
    EXPECT_EQ(layer->elementCount, 1);
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_DESTROYED));
}

TEST_F(LayerSetupTest, MergingKeepsTheRunsOfTheTargetList)
{
    CLayer* b = Layer_CreateDynamic(room, 10);
    CLayer* a = Layer_CreateDynamic(room, 30);
    auto bindTo = [&](CLayer* layer, bool deactivated)
    {
        auto* i = new CInstance(0, 0, ++Instance_LastId, object, true);
        // The flags are set before the instance is added, because its state decides whether the
        // element joins the front of the list or the tail.
        if (deactivated) i->m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_IN_DEACTIVATED_LIST;
        Layer_AddInstance(room, layer, i);
        return room->instanceElementMap.Find(i->m_id)->value->id;
    };
    const int32_t bActive = bindTo(b, false);
    const int32_t bSprite = AddElement(b, LayerElementKind::Sprite);
    const int32_t bDeactivated = bindTo(b, true);
    const int32_t aActive = bindTo(a, false);
    const int32_t aTile = AddElement(a, LayerElementKind::Tile);
    const int32_t aDeactivated = bindTo(a, true);
    EXPECT_EQ(ElementIds(a), (std::vector<int32_t>{aActive, aTile, aDeactivated}));

    const int32_t aId = a->id;
    // The source is dynamic, a dynamic layer stands at depth 10 and merging is allowed by the last
    // argument, so a is emptied into b and freed.
    Layer_SetDepth(room, a, 10, true);
    EXPECT_EQ(Layer_FindById(room, aId), nullptr);
    // The list has three runs: active instances, other elements, deactivated instances. Each run
    // of a goes in front of the matching run of b. Joining the lists end to end would leave active
    // instances behind sprites.
    EXPECT_EQ(ElementIds(b), (std::vector<int32_t>{aActive, bActive, aTile, bSprite, aDeactivated, bDeactivated}));
    EXPECT_EQ(b->elementCount, 6);
    for (CLayerElement* e = b->elementsHead; e; e = e->next)
    {
        // Both links have to follow the move: the layer pointer in the element and, for instances,
        // the layer id kept in the instance.
        EXPECT_EQ(e->layer, b);
        if (auto* ie = dynamic_cast<CLayerInstanceElement*>(e))
        {
            EXPECT_EQ(ie->instance->m_layerId, b->id);
        }
    }
    EXPECT_EQ(room->layerCount, 1);
}

TEST_F(LayerSetupTest, MovingALayerPassesLayersOfEqualDepth)
{
    CLayer* a = Layer_Create(room, 10, "a");
    CLayer* b = Layer_Create(room, 20, "b");
    CLayer* c = Layer_Create(room, 20, "c");
    CLayer* d = Layer_Create(room, 30, "d");
    // From 30 to 20 the layer moves towards the front and stops before b and c.
    Layer_SetDepth(room, d, 20, true); // named: no merge; goes before the equal depths
    EXPECT_EQ(LayerIds(), (std::vector<int32_t>{a->id, d->id, b->id, c->id}));
    // From 10 to 20 it moves towards the back and stops behind them. The side on which it meets
    // equal depths depends on the direction of the move.
    Layer_SetDepth(room, a, 20, false); // deeper: after the equal depths
    EXPECT_EQ(LayerIds(), (std::vector<int32_t>{d->id, b->id, c->id, a->id}));
    Layer_SetDepth(room, b, 99, false);
    EXPECT_EQ(room->layersTail, b);
    // Takes the layer from the tail straight to the head, so both ends of the list have to be
    // relinked. The count stays at 4 since layers are moved, not added.
    Layer_SetDepth(room, b, -1, false);
    EXPECT_EQ(room->layersHead, b);
    EXPECT_EQ(room->layerCount, 4);
}

TEST_F(LayerSetupTest, ActivationRefilesTheInstanceElement)
{
    CLayer* layer = Layer_Create(room, 0, "L");
    CInstance* i = Instance_CreateLayer(object, 0, 0, layer->id, nullptr, nullptr);
    const int32_t sprite = AddElement(layer, LayerElementKind::Sprite);
    CInstance* j = Instance_CreateLayer(object, 0, 0, layer->id, nullptr, nullptr);
    const int32_t iElement = room->instanceElementMap.Find(i->m_id)->value->id;
    const int32_t jElement = room->instanceElementMap.Find(j->m_id)->value->id;
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{jElement, iElement, sprite}));
    // The change waits until Instance_ProcessPending, which takes the element out of the leading
    // run and puts it at the tail.
    i->Deactivate();
    Instance_ProcessPending();
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{jElement, sprite, iElement}));
    // On activation the element goes to the front of the leading run, so i now stands before j
    // rather than at its old place behind it.
    i->Activate();
    Instance_ProcessPending();
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{iElement, jElement, sprite}));
}

TEST_F(LayerSetupTest, ALiveRoomCopiesTheLayersAndPreparesTheirElements)
{
    CRoom resource;
    CLayer* source = Layer_Create(&resource, 10, "Main");
    // Stands for an instance element as the loader leaves it: an id to wait for and no instance
    // pointer.
    auto* waiting = static_cast<CLayerInstanceElement*>(Layer_AllocElement(LayerElementKind::Instance));
    waiting->instanceId = 100777;
    Layer_AddElement(&resource, source, waiting, false);
    auto* sprite = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LayerElementKind::Sprite));
    sprite->imageIndex = 2;
    const int32_t spriteId = Layer_AddElement(&resource, source, sprite, false);
    auto* tiles = static_cast<CLayerOldTilemapElement*>(Layer_AllocElement(LayerElementKind::OldTilemap));
    // Run-time tiles are kept in blocks of 32. 40 tiles therefore need two blocks, the second with
    // 8 in use, and tile 33 lands in slot 1 of that second block.
    tiles->tiles.resize(40);
    tiles->tiles[33].colour = 0x80123456;
    tiles->tiles[33].depth = 7;
    tiles->hasTileList = true;
    Layer_AddElement(&resource, source, tiles, false);
    auto* sequence = static_cast<CLayerSequenceElement*>(Layer_AllocElement(LayerElementKind::Sequence));
    sequence->sequenceIndex = 4;
    const int32_t sequenceId = Layer_AddElement(&resource, source, sequence, false);

    // Instances already in the room: one the room data waits for, one without a layer, one deactivated.
    auto* bound = new CInstance(0, 0, 100777, object, true);
    // Marked as deactivated before the layers are prepared, so that its element must end up at the
    // tail.
    bound->m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    // The list and the id map are filled by hand. AddInstance would also place the instance on a
    // layer at once, before the layers have been copied.
    room->InsertActiveByDepth(bound);
    bound->AddToIdMap();
    auto* loose = new CInstance(0, 0, 100778, object, true);
    loose->m_depth = 3;
    room->InsertActiveByDepth(loose);
    loose->AddToIdMap();

    // Layers and elements keep their ids in the copy but get new records, so changes in the live
    // room do not reach the room data.
    room->CopyLayersFrom(&resource);
    CLayer* copy = Layer_FindById(room, source->id);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->elementCount, 4);
    auto* copiedSprite = static_cast<CLayerSpriteElement*>(Layer_FindElement(room, spriteId, nullptr));
    ASSERT_NE(copiedSprite, nullptr);
    EXPECT_EQ(copiedSprite->sequenceHeadPosition, 2);

    // Has to follow the copy. It binds waiting instance elements through their ids, gives loose
    // instances a dynamic layer and builds the run-time tiles and sequence instances.
    room->PrepareLayers();
    EXPECT_EQ(LayerOf(bound), copy);
    EXPECT_TRUE(bound->HasFlag(INSTANCE_FLAG_ON_LAYER));
    EXPECT_EQ(copy->elementsTail->kind, LayerElementKind::Instance); // the deactivated instance's element
    ASSERT_NE(LayerOf(loose), nullptr);
    EXPECT_TRUE(LayerOf(loose)->dynamic);
    CLayerOldTilemapElement* copiedTiles = nullptr;
    for (CLayerElement* e = copy->elementsHead; e; e = e->next)
        if (e->kind == LayerElementKind::OldTilemap) copiedTiles = static_cast<CLayerOldTilemapElement*>(e);
    ASSERT_NE(copiedTiles, nullptr);
    EXPECT_EQ(copiedTiles->blockCount, 2);
    EXPECT_EQ(copiedTiles->blocksTail->used, 8);
    const LayerRuntimeTile& t = copiedTiles->blocksTail->tiles[1];
    // 0x80123456 splits into blend 0x123456 and alpha 0x80 / 255.
    EXPECT_EQ(t.blend, 0x123456u);
    EXPECT_FLOAT_EQ(t.alpha, 128.0f / 255.0f);
    EXPECT_EQ(t.depth, 7);
    EXPECT_EQ(room->sequenceElementIds, (std::vector<int32_t>{sequenceId}));
    auto* copiedSequence = static_cast<CLayerSequenceElement*>(Layer_FindElement(room, sequenceId, nullptr));
    ASSERT_NE(copiedSequence, nullptr);
    // The slot number is saved now so that the test can ask for it again after the release.
    const int32_t slot = copiedSequence->instanceIndex;
    ASSERT_NE(SequenceInstance_Get(slot), nullptr);
    EXPECT_EQ(SequenceInstance_Get(slot)->sequenceIndex, 4);

    // Drops what preparing added: the marks on the instances, the tile blocks and the sequence
    // instances. The element records themselves remain, so copiedTiles can still be read.
    Layer_ReleaseRoomElements(room);
    EXPECT_FALSE(bound->HasFlag(INSTANCE_FLAG_ON_LAYER));
    EXPECT_EQ(copiedTiles->blocksHead, nullptr);
    EXPECT_TRUE(room->sequenceElementIds.empty());
    EXPECT_EQ(SequenceInstance_Get(slot), nullptr); // the element's instance went with it
    room->ReleaseActiveInstances();
}

TEST_F(LayerSetupTest, ASequenceElementOfAMissingSequenceStillGetsAnInstance)
{
    CLayer* layer = Layer_Create(room, 0, "L");
    auto* sequence = static_cast<CLayerSequenceElement*>(Layer_AllocElement(LayerElementKind::Sequence));
    // No sequenceIndex is set, so the element names no existing sequence. The speed of 3 should
    // not reach the instance, which keeps its own default of 1.
    sequence->speedScale = 3.0f;
    Layer_AddElement(room, layer, sequence, true);
    // The room is live, so adding the element creates the sequence instance straight away, without
    // a call to PrepareLayers.
    EXPECT_EQ(sequence->runtimeCreated, 1);
    CSequenceInstance* s = SequenceInstance_Get(sequence->instanceIndex);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->speedScale, 1.0f); // the element's speed scale is taken only for an existing sequence
    Sequence_FreeAll();
}

TEST_F(LayerSetupTest, LayerScriptsAreCheckedAndKeptAliveByAProxy)
{
    CLayer* layer = Layer_Create(room, 0, "L");
    // A number is accepted as a script reference and needs no proxy, since it holds no object that
    // has to be kept alive.
    layer->SetBeginScript(RValue(3.0));
    EXPECT_TRUE(layer->HasBeginScript());
    EXPECT_FALSE(layer->HasEndScript()); // -1
    EXPECT_EQ(layer->proxy, nullptr);
    RValue text;
    text.SetString("nope");
    layer->SetEndScript(text);
    text.Free();
    EXPECT_EQ(Reports(), (std::vector<std::string>{"layer_script_end :: invalid script reference"}));
    // The refused value is not stored; the script stays at -1.
    EXPECT_FALSE(layer->HasEndScript());

    RValue effect;
    // A struct is an object, so the layer needs a proxy from here on to keep it alive for as long
    // as the layer refers to it.
    effect.pObj = Struct_New();
    effect.flags = 0;
    effect.kind = KindWord(ValueKind::Object);
    layer->SetEffect(effect);
    EXPECT_NE(layer->proxy, nullptr);
    EXPECT_EQ(layer->effect.pObj, effect.pObj);
    room->DeleteLayer(layer->id); // detaches the proxy with the record
}

TEST_F(LayerSetupTest, TilemapsResizeKeepingTheOverlap)
{
    // Belongs to no layer, so the test has to free it at the end.
    auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LayerElementKind::Tilemap));
    map->width = 3;
    map->height = 2;
    map->cells = new uint32_t[6]{1, 2, 3, 4, 5, 6};
    // Marks the array as belonging to the element, in contrast to cells that lie in the file
    // image.
    map->cellsOwned = true;
    // A width of 0 is raised to 1. Of the rows {1, 2, 3} and {4, 5, 6} the first column survives,
    // giving 1 and 4, and the three new rows are filled with 0.
    map->Resize(0, 5);
    EXPECT_EQ(map->width, 1);
    EXPECT_EQ(map->height, 5);
    EXPECT_EQ((std::vector<uint32_t>(map->cells, map->cells + 5)), (std::vector<uint32_t>{1, 4, 0, 0, 0}));
    uint32_t* same = map->cells;
    // The size is unchanged, so the array must stay the same and not be allocated again.
    map->Resize(1, 5);
    EXPECT_EQ(map->cells, same);
    Layer_FreeElement(map);
}

} // namespace
