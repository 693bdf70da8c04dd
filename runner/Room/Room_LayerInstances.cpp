// Layer set-up at room start and instances on layers: copying a resource's layers into the live room, run-time state
// of elements, placing instances on layers, depth changes, and moving and merging layers.
#include "Room/Room_Layers.h"

#include "Instance/Instance_Main.h"
#include "Sequence/Sequence_Instance.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{

// Builds a live room's layers from a resource and keeps instances, elements and layers tied
// together while play goes on. Layers and elements are copied first, then gain run-time state, and
// then instances without a layer are placed by layer id or depth. An instance's flag, its layer
// id, its element's pointer and the room's two element maps must agree, so they are changed
// together. Layers are kept in rising depth order, and within a layer deactivated instances are
// gathered towards the tail. Depth changes move or merge whole layers or move single instances.
constexpr int32_t kMapSlots = 128;

// Drops the fraction towards zero, so 100.7 gives 100 and -3.5 gives -3. NaN gives 0 and values
// out of range are clamped, since casting those directly is undefined.
int32_t TruncToInt(float v)
{
    if (std::isnan(v)) return 0;
    // As a float this constant rounds to 2147483648, so the test catches exactly the values too
    // large for the cast.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// ---- List links ----

// A layer's elements and a room's layers are both counted lists linked through next and prev.
template <class Node> void ListUnlink(Node*& head, Node*& tail, int32_t& count, Node* n)
{
    (n->prev ? n->prev->next : head) = n->next;
    (n->next ? n->next->prev : tail) = n->prev;
    // Cleared only after both neighbours are joined, because the two lines above read these links.
    n->next = n->prev = nullptr;
    --count;
}

// Before `before` (null: at the tail).
template <class Node> void ListInsertBefore(Node*& head, Node*& tail, int32_t& count, Node* before, Node* n)
{
    n->next = before;
    // With no `before` the old tail becomes the previous node. In an empty list that is null too,
    // and the node ends up as both head and tail.
    n->prev = before ? before->prev : tail;
    (n->prev ? n->prev->next : head) = n;
    (before ? before->prev : tail) = n;
    ++count;
}

void UnlinkElement(CLayer* layer, CLayerElement* e)
{
    ListUnlink(layer->elementsHead, layer->elementsTail, layer->elementCount, e);
    if (Layer_ElementAnimates(e)) --layer->animatedElements;
}

// Sets the element's layer, links it and counts it if animated. The element must already be out of
// its former list, whose links and counts are not touched here.
void InsertElementBefore(CLayer* layer, CLayerElement* before, CLayerElement* e)
{
    e->layer = layer;
    ListInsertBefore(layer->elementsHead, layer->elementsTail, layer->elementCount, before, e);
    if (Layer_ElementAnimates(e)) ++layer->animatedElements;
}

void InsertElementAfter(CLayer* layer, CLayerElement* after, CLayerElement* e)
{
    // A null `after` means the front of the list; an `after` that is the tail has a null next,
    // which appends.
    InsertElementBefore(layer, after ? after->next : layer->elementsHead, e);
}

void UnlinkLayer(CRoom* room, CLayer* layer)
{
    ListUnlink(room->layersHead, room->layersTail, room->layerCount, layer);
}

void InsertLayerBefore(CRoom* room, CLayer* before, CLayer* layer)
{
    ListInsertBefore(room->layersHead, room->layersTail, room->layerCount, before, layer);
}

bool IsInstanceElement(const CLayerElement* e)
{
    return e->kind == LayerElementKind::Instance;
}

CInstance* ElementInstance(const CLayerElement* e)
{
    return IsInstanceElement(e) ? static_cast<const CLayerInstanceElement*>(e)->instance : nullptr;
}

// Tests the flag for the deactivated list, which is separate from the deactivated flag used when
// elements are refiled. Elements with no bound instance give false.
bool InDeactivatedList(const CLayerElement* e)
{
    const CInstance* i = ElementInstance(e);
    return i && (i->m_instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST);
}

// ---- Copies of elements ----

// A new empty tile block at the tail of the element's block list.
LayerTileBlock* AppendTileBlock(CLayerOldTilemapElement* e)
{
    LayerTileBlock* b = Layer_AllocTileBlock();
    b->prev = e->blocksTail;
    (e->blocksTail ? e->blocksTail->next : e->blocksHead) = b;
    e->blocksTail = b;
    ++e->blockCount;
    return b;
}

// Sprite and sequence elements carry the same placement fields.
template <class Element> void CopyPlacement(const Element* s, Element* c)
{
    c->speedType = s->speedType;
    c->xscale = s->xscale;
    c->yscale = s->yscale;
    c->angle = s->angle;
    c->blend = s->blend;
    c->alpha = s->alpha;
    c->x = s->x;
    c->y = s->y;
}

// Makes an unlinked copy with the same id and name. Null means there is nothing to copy: a
// background without settings, an old tile layer with neither list nor blocks, or an unknown kind.
CLayerElement* CopyElement(const CLayerElement* source)
{
    CLayerElement* copy = nullptr;
    switch (source->kind)
    {
    case LayerElementKind::Background:
    {
        auto* s = static_cast<const CLayerBackgroundElement*>(source);
        if (!s->settings) return nullptr;
        auto* c = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(source->kind));
        // A deep copy, so changes to the background during play do not reach the resource's
        // settings.
        c->settings = std::make_unique<LayerBackgroundSettings>(*s->settings);
        copy = c;
        break;
    }
    case LayerElementKind::Instance:
    {
        auto* c = static_cast<CLayerInstanceElement*>(Layer_AllocElement(source->kind));
        // Only the id is carried over. The instance pointer is bound later, when run-time state is
        // made or the instance is placed.
        c->instanceId = static_cast<const CLayerInstanceElement*>(source)->instanceId;
        copy = c;
        break;
    }
    case LayerElementKind::OldTilemap:
    {
        auto* s = static_cast<const CLayerOldTilemapElement*>(source);
        if (!s->hasTileList && !s->blocksHead) return nullptr;
        auto* c = static_cast<CLayerOldTilemapElement*>(Layer_AllocElement(source->kind));
        c->tiles = s->tiles;
        c->hasTileList = s->hasTileList;
        for (const LayerTileBlock* b = s->blocksHead; b; b = b->next)
        {
            // Empty blocks are dropped. The others are copied with all their slots, so tiles keep
            // their slot positions.
            if (b->used <= 0) continue;
            LayerTileBlock* nb = AppendTileBlock(c);
            std::copy(b->tiles, b->tiles + LayerTileBlock::kSlots, nb->tiles);
            nb->used = b->used;
        }
        // With blocks already present the element counts as set up; otherwise the tile list would
        // be turned into blocks a second time at room start.
        c->runtimeCreated = c->blocksHead ? 1 : 0;
        copy = c;
        break;
    }
    case LayerElementKind::Sprite:
    {
        auto* s = static_cast<const CLayerSpriteElement*>(source);
        auto* c = static_cast<CLayerSpriteElement*>(Layer_AllocElement(source->kind));
        c->spriteIndex = s->spriteIndex;
        c->imageIndex = s->imageIndex;
        c->imageSpeed = s->imageSpeed;
        CopyPlacement(s, c);
        c->sequenceHeadPosition = s->imageIndex;
        c->headDirection = 1.0f;
        copy = c;
        break;
    }
    case LayerElementKind::Tilemap:
    {
        auto* s = static_cast<const CLayerTilemapElement*>(source);
        auto* c = static_cast<CLayerTilemapElement*>(Layer_AllocElement(source->kind));
        c->tileset = s->tileset;
        c->x = s->x;
        c->y = s->y;
        c->width = s->width;
        c->height = s->height;
        c->frame = s->frame;
        // Negative sizes count as 0, so a malformed size gives no cells instead of a huge product.
        const size_t n = size_t(std::max(s->width, 0)) * size_t(std::max(s->height, 0));
        if (s->cells && n)
        {
            // The copy owns its own cells, so tile edits in the live room leave the resource as it
            // was.
            c->cells = new uint32_t[n];
            std::copy(s->cells, s->cells + n, c->cells);
            c->cellsOwned = true;
        }
        copy = c;
        break;
    }
    case LayerElementKind::ParticleSystem:
    {
        auto* c = static_cast<CLayerParticleSystemElement*>(Layer_AllocElement(source->kind));
        c->systemIndex = static_cast<const CLayerParticleSystemElement*>(source)->systemIndex;
        copy = c;
        break;
    }
    case LayerElementKind::Tile:
    {
        auto* s = static_cast<const CLayerTileElement*>(source);
        auto* c = static_cast<CLayerTileElement*>(Layer_AllocElement(source->kind));
        c->visible = s->visible;
        c->backgroundIndex = s->backgroundIndex;
        c->x = s->x;
        c->y = s->y;
        c->width = s->width;
        c->height = s->height;
        c->xscale = s->xscale;
        c->yscale = s->yscale;
        c->reserved = s->reserved;
        c->blend = s->blend;
        c->alpha = s->alpha;
        c->left = s->left;
        c->top = s->top;
        copy = c;
        break;
    }
    case LayerElementKind::Sequence:
    {
        auto* s = static_cast<const CLayerSequenceElement*>(source);
        auto* c = static_cast<CLayerSequenceElement*>(Layer_AllocElement(source->kind));
        c->sequenceIndex = s->sequenceIndex;
        c->instanceIndex = s->instanceIndex;
        c->speedScale = s->speedScale;
        CopyPlacement(s, c);
        c->headPosition = s->headPosition;
        copy = c;
        break;
    }
    default:
        return nullptr;
    }
    copy->id = source->id;
    copy->name = source->name;
    return copy;
}

// Legacy tiles of an old tile layer become run-time tiles in blocks of 32.
void BuildTileBlocks(CLayerOldTilemapElement* e)
{
    const size_t count = e->tiles.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Starts a new block at each multiple of the block size. With 32 slots, tile 31 fills the
        // last slot of the first block and tile 32 goes to slot 0 of a second.
        if (i % LayerTileBlock::kSlots == 0) AppendTileBlock(e);
        const LayerLegacyTile& t = e->tiles[i];
        LayerRuntimeTile& r = e->blocksTail->tiles[i % LayerTileBlock::kSlots];
        r.x = static_cast<float>(t.x);
        r.y = static_cast<float>(t.y);
        r.background = t.background;
        r.left = t.left;
        r.top = t.top;
        r.width = t.width;
        r.height = t.height;
        r.depth = static_cast<float>(t.depth);
        r.id = t.id;
        r.xscale = t.xscale;
        r.yscale = t.yscale;
        // The colour packs alpha in its top byte. 0x80FF0000 gives blend 0xFF0000 and alpha 128 /
        // 255, about 0.5.
        r.blend = t.colour & 0xFFFFFF;
        r.alpha = static_cast<float>(t.colour >> 24) / 255.0f;
        r.visible = 1;
        ++e->blocksTail->used;
    }
}

void ReleaseTileBlocks(CLayerOldTilemapElement* e)
{
    for (LayerTileBlock* b = e->blocksHead; b;)
    {
        // Read before the block is freed, as its links are not to be used afterwards.
        LayerTileBlock* next = b->next;
        Layer_FreeTileBlock(b);
        b = next;
    }
    // The element is left with an empty list, so blocks can be built anew later.
    e->blocksHead = e->blocksTail = nullptr;
    e->blockCount = 0;
}

// The element of an instance in the room's instance-element map, when it has a layer.
CLayerInstanceElement* MappedElement(CRoom* room, const CInstance* instance)
{
    auto* slot = room->instanceElementMap.Find(instance->m_id);
    return slot && slot->value && slot->value->layer ? slot->value : nullptr;
}

// Merges layer a into layer b, keeping the runs of b's element list.
void MergeLayers(CRoom* room, CLayer* a, CLayer* b)
{
    // Sorted into three groups before any link changes, because inserting into b rewrites the next
    // pointers this walk depends on.
    std::vector<CLayerElement*> active, deactivated, others;
    for (CLayerElement* e = a->elementsHead; e; e = e->next)
    {
        if (!IsInstanceElement(e))
            others.push_back(e);
        else if (InDeactivatedList(e))
            deactivated.push_back(e);
        else
            active.push_back(e);
    }
    // These marks are taken before anything is added, so they refer to b's own elements only.
    CLayerElement* firstB = b->elementsHead;
    CLayerElement* firstDeactivatedB = nullptr;
    CLayerElement* lastActiveB = nullptr;
    for (CLayerElement* e = b->elementsHead; e; e = e->next)
    {
        if (!IsInstanceElement(e)) continue;
        if (InDeactivatedList(e))
        {
            if (!firstDeactivatedB) firstDeactivatedB = e;
        }
        else
            lastActiveB = e;
    }
    // Layer a is emptied by hand before it is freed, as its elements now belong to b. Its counts
    // go with the list; b's are raised by each insertion.
    a->elementsHead = a->elementsTail = nullptr;
    a->elementCount = 0;
    a->animatedElements = 0;
    auto adopt = [&](CLayerElement* e)
    {
        e->next = e->prev = nullptr;
        // The bound instance must follow its element, or lookups by its layer id would seek a
        // layer that is about to go.
        if (CInstance* i = ElementInstance(e)) i->m_layerId = b->id;
    };
    for (CLayerElement* e : active)
    {
        adopt(e);
        // Inserting each one ahead of the same mark keeps their order: A1 and then A2 before B1
        // gives A1, A2, B1. If b was empty they are appended.
        InsertElementBefore(b, firstB, e);
    }
    CLayerElement* firstDeactivatedAdded = nullptr;
    for (CLayerElement* e : deactivated)
    {
        adopt(e);
        // Without a deactivated instance in b the mark is null and these go to the tail.
        InsertElementBefore(b, firstDeactivatedB, e);
        if (!firstDeactivatedAdded) firstDeactivatedAdded = e;
    }
    // The other elements go after b's instances in play, or ahead of b's elements (an empty b: ahead of the
    // deactivated run just added).
    CLayerElement* after = lastActiveB;
    CLayerElement* before = firstB ? firstB : firstDeactivatedAdded;
    for (CLayerElement* e : others)
    {
        adopt(e);
        if (after)
        {
            InsertElementAfter(b, after, e);
            // Moving the mark along keeps the others in their order; a fixed mark would reverse
            // them.
            after = e;
        }
        else
            InsertElementBefore(b, before, e);
    }
    UnlinkLayer(room, a);
    room->layerMap.Delete(a->id);
    Layer_FreeLayer(a);
}

} // namespace

// ---- Room start and end ----

void CRoom::CopyLayersFrom(const CRoom* source)
{
    if (!source || source == this) return;
    ClearLayers();
    // The maps are set up only if they have no table yet, so a room that is filled again keeps its
    // tables.
    if (!layerMap.m_elements) layerMap.Init(kMapSlots);
    if (!elementMap.m_elements) elementMap.Init(kMapSlots);
    if (!instanceElementMap.m_elements) instanceElementMap.Init(kMapSlots);
    ClearEffectLayers();
    for (const CLayer* s = source->layersHead; s; s = s->next)
    {
        CLayer* layer = Layer_AllocLayer();
        layer->id = s->id;
        layer->depth = s->depth;
        layer->x = s->x;
        layer->y = s->y;
        layer->hspeed = s->hspeed;
        layer->vspeed = s->vspeed;
        layer->visible = s->visible;
        // Goes through the setters and not plain assignment, so a value holding an object gives
        // the new layer its own proxy.
        layer->SetBeginScript(s->beginScript);
        layer->SetEndScript(s->endScript);
        layer->SetEffect(s->effect);
        layer->effectEnabled = s->effectEnabled;
        layer->effectEnabledNow = s->effectEnabledNow;
        layer->shader = s->shader;
        // An effect object on the layer makes it one of the room's effect layers.
        if (s->effect.Is(ValueKind::Object) && s->effect.pObj) AddEffectLayer(layer->id);
        if (s->effectSettings) layer->effectSettings = std::make_unique<LayerEffectSettings>(*s->effectSettings);
        if (layer->HasBeginScript() || layer->HasEndScript()) Layer_EnsureScriptInstance();
        // A name inside the loaded game data can be shared by pointer. Any other name may belong
        // to the source layer, so the copy gets its own.
        if (!s->name || GameData_ContainsPointer(s->name))
            layer->name = s->name;
        else
            layer->SetOwnedName(s->name);
        for (const CLayerElement* e = s->elementsHead; e; e = e->next)
            if (CLayerElement* copy = CopyElement(e)) AddElementToLayer(layer, copy, false);
        // Appended at the tail, so the copies keep the source's order and no sort by depth is
        // needed.
        InsertLayerBefore(this, nullptr, layer);
        layerMap.Insert(layer->id, layer);
    }
}

// Runs in three steps: run-time state for the copied elements, then a layer for instances that
// have none, then the order of deactivated instances. The first step must come before the second,
// because it binds instances to the elements made for them in the room data.
void CRoom::PrepareLayers()
{
    if (!g_RoomLayersEnabled) return;
    // Collected before any work starts, because making run-time state can unlink and free an
    // instance's earlier element, which would break a walk along the live lists.
    std::vector<std::pair<CLayer*, CLayerElement*>> elements;
    for (CLayer* l = layersHead; l; l = l->next)
        for (CLayerElement* e = l->elementsHead; e; e = e->next)
            elements.emplace_back(l, e);
    for (auto& [layer, element] : elements)
        if (element->layer == layer) Layer_CreateElementRuntime(this, layer, element);
    Instance_ForEachInIdMap(
        [](CInstance* instance, void* user)
        {
            if (!(instance->m_instanceFlags & INSTANCE_FLAG_ON_LAYER))
                Layer_PlaceInstance(static_cast<CRoom*>(user), instance);
        },
        this);
    for (CLayer* l = layersHead; l; l = l->next)
        for (CLayerElement* e = l->elementsTail; e;)
        {
            // Saved before the element moves to the tail, where its prev would be a different
            // element. Going from the tail to the head also means moved elements are not met
            // again. The list D1, A, D2 becomes A, D2, D1.
            CLayerElement* prev = e->prev;
            CInstance* i = ElementInstance(e);
            if (i && (i->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED) && e != l->elementsTail)
            {
                UnlinkElement(l, e);
                InsertElementBefore(l, nullptr, e);
            }
            e = prev;
        }
}

// Does nothing if the state already exists, so repeated calls are harmless. The early returns for
// a missing instance or a failed sequence leave the flag at 0, so a later call tries again.
void Layer_CreateElementRuntime(CRoom* room, CLayer* layer, CLayerElement* element)
{
    if (!room || !layer || !element || element->runtimeCreated) return;
    switch (element->kind)
    {
    case LayerElementKind::Instance:
    {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        CInstance* instance = ie->instanceId >= 0 ? Instance_Find(ie->instanceId) : nullptr;
        if (!instance) return;
        // An instance may have just one element. If it is already on another layer, that older
        // element is taken out of the list, the element map and the room's last-element pointer
        // before it is freed.
        if ((instance->m_instanceFlags & INSTANCE_FLAG_ON_LAYER) && instance->m_layerId != -1)
            if (CLayer* old = Layer_FindById(room, instance->m_layerId))
                for (CLayerElement* e = old->elementsHead; e; e = e->next)
                    if (e != element && ElementInstance(e) == instance)
                    {
                        UnlinkElement(old, e);
                        auto* mapped = room->elementMap.Find(e->id);
                        if (mapped && mapped->value == e) room->elementMap.Delete(e->id);
                        if (room->lastElement == e) room->lastElement = nullptr;
                        Layer_FreeElement(e);
                        break;
                    }
        // Inserted after the old element is gone, so the instance's id now leads to this element.
        room->instanceElementMap.Insert(ie->instanceId, ie);
        ie->instance = instance;
        instance->m_instanceFlags |= INSTANCE_FLAG_ON_LAYER;
        instance->m_layerId = layer->id;
        break;
    }
    case LayerElementKind::OldTilemap:
        BuildTileBlocks(static_cast<CLayerOldTilemapElement*>(element));
        break;
    case LayerElementKind::Sequence:
    {
        auto* se = static_cast<CLayerSequenceElement*>(element);
        const int32_t index = SequenceInstance_CreateForElement(se->sequenceIndex, se->headPosition, se->speedScale);
        if (index < 0)
        {
            g_DebugConsole->Output("Couldn't create new sequence instance for layer element\n");
            return;
        }
        room->AddSequenceElementId(se->id);
        // Stored before the event is performed, so the element already knows its sequence instance
        // when that event runs.
        se->instanceIndex = index;
        SequenceInstance_PerformEventIndex(index, 0);
        break;
    }
    case LayerElementKind::Background:
    case LayerElementKind::Sprite:
    case LayerElementKind::Tilemap:
    case LayerElementKind::ParticleSystem:
    case LayerElementKind::Tile:
        break;
    default:
        return;
    }
    element->runtimeCreated = 1;
}

// Undoes Layer_CreateElementRuntime but leaves the element in its layer and maps. Elements without
// run-time state are skipped.
void Layer_ReleaseElementRuntime(CRoom* room, CLayerElement* element)
{
    if (!element || !element->runtimeCreated) return;
    switch (element->kind)
    {
    case LayerElementKind::Instance:
    {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        // Looked up by id, not through the stored pointer, so an instance that can no longer be
        // found is simply passed over.
        if (CInstance* instance = Instance_Find(ie->instanceId))
        {
            instance->m_instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
            instance->m_layerId = -1;
        }
        ie->instance = nullptr;
        break;
    }
    case LayerElementKind::OldTilemap:
        ReleaseTileBlocks(static_cast<CLayerOldTilemapElement*>(element));
        break;
    case LayerElementKind::Sequence:
    {
        auto* se = static_cast<CLayerSequenceElement*>(element);
        if (room) room->RemoveSequenceElementId(se->id);
        if (se->instanceIndex >= 0)
        {
            // The event needs a sequence instance that still exists, so it comes before the
            // destroy call.
            SequenceInstance_PerformEventIndex(se->instanceIndex, 12);
            SequenceInstance_DestroyIndex(se->instanceIndex);
        }
        break;
    }
    default:
        break;
    }
    element->runtimeCreated = 0;
}

void Layer_ReleaseRoomElements(CRoom* room)
{
    if (room)
        for (CLayer* l = room->layersHead; l; l = l->next)
            for (CLayerElement* e = l->elementsHead; e; e = e->next)
                Layer_ReleaseElementRuntime(room, e);
    // Outside the room check, so the script instance is dropped even when there is no room.
    Layer_DropScriptInstance();
}

// ---- Instances on layers ----

void Layer_PlaceInstance(CRoom* room, CInstance* instance)
{
    if (!g_RoomLayersEnabled || !room || !instance || (instance->m_instanceFlags & INSTANCE_FLAG_ON_LAYER)) return;
    CLayer* layer = Layer_FindById(room, instance->m_layerId);
    if (!layer)
    {
        const int32_t d = TruncToInt(instance->m_depth);
        // Layers rise in depth from the head, so the search can stop at the first one that is
        // deeper.
        for (CLayer* l = room->layersHead; l && l->depth <= d; l = l->next)
            if (l->dynamic && l->depth == d)
            {
                layer = l;
                break;
            }
        if (!layer) layer = Layer_CreateDynamic(room, d);
    }
    Layer_AddInstance(room, layer, instance);
}

// Binds an instance to an element, either one already waiting for its id or a new one. An element
// that already has an instance means the instance was added before, which is reported and changes
// nothing.
void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (!room || !layer || !instance || (instance->m_instanceFlags & INSTANCE_FLAG_ON_LAYER)) return;
    CLayerInstanceElement* element = nullptr;
    auto* slot = room->instanceElementMap.Find(instance->m_id);
    const bool reused = slot && slot->value;
    if (reused)
    {
        element = slot->value;
        if (element->instance)
        {
            g_DebugConsole->Output("Attempting to add instance %d multiple times to a layer\n", instance->m_id);
            return;
        }
    }
    else
    {
        element = static_cast<CLayerInstanceElement*>(Layer_AllocElement(LayerElementKind::Instance));
        element->id = Layer_NextElementId++;
        element->instanceId = instance->m_id;
    }
    // A reused element (made from room data) stays in its own layer's list, so the instance takes that layer.
    CLayer* home = reused && element->layer ? element->layer : layer;
    element->instance = instance;
    element->runtimeCreated = 1;
    instance->m_instanceFlags |= INSTANCE_FLAG_ON_LAYER;
    instance->m_layerId = home->id;
    // The instance takes the layer's whole-number depth. Placed by a depth of 100.7, it ends up at
    // 100.
    instance->m_depth = static_cast<float>(home->depth);
    if (!reused || !element->layer)
        room->AddElementToLayer(home, element, (instance->m_instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST) != 0);
    else if ((instance->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED) && home->elementsTail != element)
    {
        // A waiting element keeps its place in the list unless its instance is deactivated, in
        // which case it moves to the tail with the others.
        UnlinkElement(home, element);
        InsertElementBefore(home, nullptr, element);
    }
}

// Takes the instance off the layer and frees its element. The layer itself is deleted if it is
// dynamic and now empty, so callers must not use the layer pointer afterwards.
void Layer_RemoveInstance(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (!room || !layer || !instance || !(instance->m_instanceFlags & INSTANCE_FLAG_ON_LAYER)) return;
    CLayerInstanceElement* element = MappedElement(room, instance);
    if (!element) return;
    if (element->layer != layer)
    {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->m_id,
                               layer->id);
        return;
    }
    // Both maps are cleaned before the element is freed, since its id is read here and an entry
    // left behind would point to freed memory.
    auto* mapped = room->elementMap.Find(element->id);
    if (mapped && mapped->value == element) room->elementMap.Delete(element->id);
    room->instanceElementMap.Delete(instance->m_id);
    UnlinkElement(layer, element);
    if (room->lastElement == element) room->lastElement = nullptr;
    Layer_FreeElement(element);
    instance->m_instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
    instance->m_layerId = -1;
    if (layer->dynamic && layer->elementCount == 0) room->DeleteLayer(layer->id);
}

void CRoom::RemoveInstanceFromLayer(CInstance* instance)
{
    if (!instance || !(instance->m_instanceFlags & INSTANCE_FLAG_ON_LAYER)) return;
    if (CLayer* layer = Layer_FindById(this, instance->m_layerId))
    {
        Layer_RemoveInstance(this, layer, instance);
        return;
    }
    // The layer named by the instance no longer exists, so only the instance's own fields are
    // reset. This lets it be placed again.
    instance->m_layerId = -1;
    instance->m_instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
}

void Layer_RefileInstanceElement(CRoom* room, CInstance* instance)
{
    if (!g_RoomLayersEnabled || !room || !instance || !(instance->m_instanceFlags & INSTANCE_FLAG_ON_LAYER)) return;
    if (!Layer_FindById(room, instance->m_layerId)) return;
    CLayerInstanceElement* element = MappedElement(room, instance);
    if (!element) return;
    CLayer* layer = element->layer;
    UnlinkElement(layer, element);
    // The head is read after the unlinking, so it cannot be the element itself. If that was the
    // only element the head is null and it is simply appended.
    InsertElementBefore(layer, (instance->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED) ? nullptr : layer->elementsHead,
                        element);
}

// Brings an instance's layer in line with its depth. Depths are compared after truncation, so
// going from 100 to 100.9 changes nothing.
void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance)
{
    if (!room || !instance || !(instance->m_instanceFlags & INSTANCE_FLAG_ON_LAYER)) return;
    CLayer* layer = Layer_FindById(room, instance->m_layerId);
    if (!layer) return;
    const int32_t d = TruncToInt(instance->m_depth);
    if (d == layer->depth) return;
    const CLayerInstanceElement* element = MappedElement(room, instance);
    // An instance alone on a dynamic layer takes the layer along for changes under 20, which saves
    // deleting one layer and creating another. At layer depth 100, a depth of 105.5 moves the
    // layer to 105; a depth of 130 takes the longer way below.
    if (std::fabs(instance->m_depth - static_cast<float>(layer->depth)) < 20.0f && layer->dynamic &&
        layer->elementCount == 1 && element && layer->elementsHead == element)
    {
        Layer_SetDepth(room, layer, d, true);
        return;
    }
    Layer_RemoveInstance(room, layer, instance);
    // Without a layer id the placement goes by depth. The old layer may just have been deleted as
    // empty, so it is not used after the removal.
    instance->m_layerId = -1;
    Layer_PlaceInstance(room, instance);
}

// Moves a layer to where its new depth belongs, or merges it into a dynamic layer of that depth.
// Merging needs the merge argument and both layers dynamic, and it frees the moved layer, so
// callers must not rely on the pointer afterwards. An unchanged depth returns at once and does not
// merge.
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge)
{
    if (!room || !layer || layer->depth == depth) return;
    const int32_t old = layer->depth;
    layer->depth = depth;
    const bool canMerge = merge && layer->dynamic;
    auto mergeInto = [&](CLayer* other) { return canMerge && other->dynamic && other->depth == depth; };
    if (depth < old)
    {
        // Walks towards the head to the first smaller depth and goes right behind it, so ahead of
        // layers of equal depth. With depths 0, 100, 200, 300, setting the last to 100 passes 200
        // and 100, stops at 0, and puts the layer before the existing 100.
        for (CLayer* p = layer->prev; p; p = p->prev)
        {
            if (p->depth < depth)
            {
                if (layer->prev != p)
                {
                    UnlinkLayer(room, layer);
                    // The next pointer is read after the unlinking, so it names the layer that
                    // will follow in the updated list.
                    InsertLayerBefore(room, p->next, layer);
                }
                return;
            }
            if (mergeInto(p))
            {
                MergeLayers(room, layer, p);
                return;
            }
        }
        // No smaller depth was found, so the layer becomes the head unless it already is.
        if (room->layersHead != layer)
        {
            UnlinkLayer(room, layer);
            InsertLayerBefore(room, room->layersHead, layer);
        }
        return;
    }
    // The same walk towards the tail, but it stops at the first greater depth, so the layer lands
    // behind those of equal depth. With 0, 100, 200, 300, setting the first to 200 puts it after
    // the existing 200 and before 300.
    for (CLayer* n = layer->next; n; n = n->next)
    {
        if (n->depth > depth)
        {
            if (layer->next != n)
            {
                UnlinkLayer(room, layer);
                InsertLayerBefore(room, n, layer);
            }
            return;
        }
        if (mergeInto(n))
        {
            MergeLayers(room, layer, n);
            return;
        }
    }
    // Nothing deeper follows, so the layer belongs at the tail.
    if (room->layersTail != layer)
    {
        UnlinkLayer(room, layer);
        InsertLayerBefore(room, nullptr, layer);
    }
}
