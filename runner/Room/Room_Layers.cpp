// Layers and layer elements: pools, the room's layer list and maps, element order, and the room-data layer reader.
#include "Room/Room_Layers.h"

#include "Instance/Instance.h"
#include "Room/Room_Class.h"
#include "DataFile/DataImage.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Keeps a room's layers in a linked list sorted by depth, each layer's elements in a list of their
// own, and maps for finding both by id. Records come from pools shared by all rooms: the Alloc
// functions take one out, the Free functions reset it and put it back, and one counter tracks how
// many are out. Layer_InsertByDepth and CRoom::AddElementToLayer link a record and enter it in the
// maps, so its ids must be set beforehand. CRoom::ClearLayers undoes all of this, elements before
// their layer and the maps last.
int32_t Layer_LastId = 0;
// The highest layer id read from room data so far; the layer reader raises it and never lowers it.
int32_t Layer_MaxRoomLayerId = 0;
// The id the next loaded element receives; the reader increments it after use, so the first one
// gets 0.
int32_t Layer_NextElementId = 0;
int32_t Layer_TargetRoom = -1;

namespace
{

constexpr int32_t kMapSlots = 128;

// A free list of records that are never given back to the memory manager: taking from an empty pool makes the grow
// count of new records first and then doubles the grow count. The pools outlive every room (they are never
// destroyed), so rooms torn down at exit can still return their records.
template <class T> struct Pool
{
    // Used as a stack: the record given back last is handed out first, so a stale pointer to a
    // freed record soon points at a new one.
    std::vector<T*> free;
    int32_t initial = 0;
    int32_t grow = 0;

    void Init(int32_t count)
    {
        initial = grow = count;
        Fill(count);
    }
    void Fill(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            free.push_back(new T());
    }
    // Init must have run, because a grow count of 0 would leave the list empty here. With
    // Init(32), the 33rd record out makes 32 more and the 65th makes 64 more, 128 in total.
    T* Take()
    {
        if (free.empty())
        {
            Fill(grow);
            grow *= 2;
        }
        T* t = free.back();
        free.pop_back();
        return t;
    }
    // Neither resets the record nor looks for duplicates: callers reset it first, and giving one
    // record twice would hand it to two owners.
    void Give(T* t) { free.push_back(t); }
};

// One pool per concrete type, since a record is reset by running that type's own destructor and
// constructor.
struct Pools
{
    Pool<CLayer> layers;
    Pool<CLayerBackgroundElement> backgrounds;
    Pool<CLayerInstanceElement> instances;
    Pool<CLayerOldTilemapElement> oldTilemaps;
    Pool<CLayerSpriteElement> sprites;
    Pool<CLayerTilemapElement> tilemaps;
    Pool<CLayerParticleSystemElement> particleSystems;
    Pool<CLayerTileElement> tiles;
    Pool<CLayerSequenceElement> sequences;
    Pool<LayerTileBlock> blocks;
};

Pools* g_Pools = nullptr;
// Raised in TakeFrom and lowered by each function that gives a record back, so the two must stay
// paired.
int32_t g_RecordsInUse = 0;

Pools& ThePools()
{
    if (!g_Pools) Layer_InitPools();
    return *g_Pools;
}

template <class T> T* TakeFrom(Pool<T>& pool)
{
    ++g_RecordsInUse;
    return pool.Take();
}

// Back to the pool with every field at its default.
template <class T> void ResetInto(Pool<T>& pool, CLayerElement* element)
{
    // The cast is unchecked: the pool must be the one for the element's kind.
    T* t = static_cast<T*>(element);
    // The destructor releases what the fields own, such as copied tilemap cells, and the
    // constructor then rebuilds the record at the same address. This also wipes the list links, so
    // the element must be unlinked first.
    t->~T();
    new (t) T();
    pool.Give(t);
    --g_RecordsInUse;
}

// Folds only the letters A to Z, so "Walls" equals "WALLS" while other bytes must match exactly.
// Neither argument may be null.
bool SameNameNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
        // Comes before the end test: when one name is shorter, its zero byte differs from the
        // other's character and the loop stops before reading past the end.
        if (x != y) return false;
        if (x == 0) return true;
    }
}

// Initialises only maps that have no table yet, so it can run before each insertion without losing
// entries.
void EnsureMaps(CRoom* room)
{
    if (!room->layerMap.m_elements) room->layerMap.Init(kMapSlots);
    if (!room->elementMap.m_elements) room->elementMap.Init(kMapSlots);
    if (!room->instanceElementMap.m_elements) room->instanceElementMap.Init(kMapSlots);
}

bool OnLiveActiveInstance(const CLayerElement* e)
{
    if (e->kind != LayerElementKind::Instance) return false;
    const CInstance* inst = static_cast<const CLayerInstanceElement*>(e)->instance;
    return inst && !(inst->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED);
}

// The element must be in this layer's list. The room's maps and lastElement are left alone, so the
// caller has to deal with those.
void UnlinkElement(CLayer* layer, CLayerElement* e)
{
    if (e->prev)
        e->prev->next = e->next;
    else
        layer->elementsHead = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        layer->elementsTail = e->prev;
    e->next = e->prev = nullptr;
    --layer->elementCount;
    // The count balances only if Layer_ElementAnimates answers as it did when the element was
    // added, or the count was adjusted when that answer changed.
    if (Layer_ElementAnimates(e)) --layer->animatedElements;
}

} // namespace

// Counts stored values, not properties: a parameter made from one colour property returns 4.
int32_t LayerEffectParam::ValueCount() const
{
    switch (type)
    {
    case Float:
        return int32_t(floats.size());
    case Int:
        return int32_t(ints.size());
    case Bool:
        return int32_t(bools.size());
    default:
        return int32_t(texts.size());
    }
}

CLayerTilemapElement::~CLayerTilemapElement()
{
    // Cells that are not owned lie in the loaded file image and must not be deleted.
    if (cellsOwned) delete[] cells;
}

CLayer::CLayer() : beginScript(-1.0), endScript(-1.0) {}

// Also runs whenever a layer goes back to its pool, so the three script values are released on
// each reuse and not just at exit.
CLayer::~CLayer()
{
    beginScript.Free();
    endScript.Free();
    effect.Free();
}

// Keeps a copy, with `name` pointing into it; changing ownedName anywhere else could leave `name`
// dangling. Null clears both, and Layer_FindByName passes over a layer without a name.
void CLayer::SetOwnedName(const char* text)
{
    if (!text)
    {
        ownedName.clear();
        name = nullptr;
        return;
    }
    ownedName = text;
    name = ownedName.c_str();
}

void Layer_InitPools()
{
    // Happens on every call, while the pools below are built only on the first.
    Layer_DropScriptInstance();
    if (!g_Pools)
    {
        g_Pools = new Pools();
        Pools& p = *g_Pools;
        p.layers.Init(32);
        p.backgrounds.Init(32);
        p.instances.Init(256);
        p.oldTilemaps.Init(32);
        p.sprites.Init(64);
        p.tilemaps.Init(32);
        p.particleSystems.Init(32);
        p.tiles.Init(1024);
        p.sequences.Init(32);
        p.blocks.Init(32);
    }
}

bool Layer_PoolsReady()
{
    return g_Pools != nullptr;
}

int32_t Layer_RecordsInUse()
{
    return g_RecordsInUse;
}

CLayer* Layer_AllocLayer()
{
    return TakeFrom(ThePools().layers);
}

// The caller casts the result to the type that belongs to `kind`. An unknown kind gives null and
// takes nothing from a pool.
CLayerElement* Layer_AllocElement(LayerElementKind kind)
{
    Pools& p = ThePools();
    switch (kind)
    {
    case LayerElementKind::Background:
        return TakeFrom(p.backgrounds);
    case LayerElementKind::Instance:
        return TakeFrom(p.instances);
    case LayerElementKind::OldTilemap:
        return TakeFrom(p.oldTilemaps);
    case LayerElementKind::Sprite:
        return TakeFrom(p.sprites);
    case LayerElementKind::Tilemap:
        return TakeFrom(p.tilemaps);
    case LayerElementKind::ParticleSystem:
        return TakeFrom(p.particleSystems);
    case LayerElementKind::Tile:
        return TakeFrom(p.tiles);
    case LayerElementKind::Sequence:
        return TakeFrom(p.sequences);
    default:
        return nullptr;
    }
}

CLayerParticleSystemElement* Layer_AllocParticleSystemElement()
{
    return TakeFrom(ThePools().particleSystems);
}

CLayerSequenceElement* Layer_AllocSequenceElement()
{
    return TakeFrom(ThePools().sequences);
}

LayerTileBlock* Layer_AllocTileBlock()
{
    LayerTileBlock* b = TakeFrom(ThePools().blocks);
    // Clears the whole block, links included. This and the same step on release require the block
    // to stay plain data, without members that need a constructor.
    std::memset(static_cast<void*>(b), 0, sizeof *b);
    return b;
}

void Layer_FreeTileBlock(LayerTileBlock* block)
{
    if (!block) return;
    std::memset(static_cast<void*>(block), 0, sizeof *block);
    ThePools().blocks.Give(block);
    --g_RecordsInUse;
}

// Resets the record and returns it to its pool, but does not unlink it or remove it from the
// room's maps; ClearLayers shows the full order.
void Layer_FreeElement(CLayerElement* e)
{
    if (!e) return;
    Pools& p = ThePools();
    switch (e->kind)
    {
    case LayerElementKind::Background:
        return ResetInto(p.backgrounds, e);
    case LayerElementKind::Instance:
        return ResetInto(p.instances, e);
    case LayerElementKind::OldTilemap:
    {
        auto* old = static_cast<CLayerOldTilemapElement*>(e);
        for (LayerTileBlock* b = old->blocksHead; b;)
        {
            // Read first, because freeing the block zeroes its `next`.
            LayerTileBlock* next = b->next;
            Layer_FreeTileBlock(b);
            b = next;
        }
        return ResetInto(p.oldTilemaps, e);
    }
    case LayerElementKind::Sprite:
        return ResetInto(p.sprites, e);
    case LayerElementKind::Tilemap:
        return ResetInto(p.tilemaps, e);
    case LayerElementKind::ParticleSystem:
        return ResetInto(p.particleSystems, e);
    case LayerElementKind::Tile:
        return ResetInto(p.tiles, e);
    case LayerElementKind::Sequence:
        return ResetInto(p.sequences, e);
    default:
        return;
    }
}

// Does not free the layer's elements: the reset drops the list head, so the list must be emptied
// beforehand.
void Layer_FreeLayer(CLayer* layer)
{
    if (!layer) return;
    // A collectable stand-in keeps only a pointer back: it forgets the layer before the record is reused.
    Layer_DetachProxy(layer);
    layer->~CLayer();
    new (layer) CLayer();
    ThePools().layers.Give(layer);
    --g_RecordsInUse;
}

CLayer* Layer_FindById(CRoom* room, int32_t id)
{
    if (!room) return nullptr;
    auto* slot = room->layerMap.Find(id);
    return slot ? slot->value : nullptr;
}

CLayer* Layer_FindByName(CRoom* room, const char* name)
{
    if (!room || !name) return nullptr;
    // The list runs from the lowest depth up, so among layers of the same name the one with the
    // lowest depth is found.
    for (CLayer* l = room->layersHead; l; l = l->next)
        if (l->name && SameNameNoCase(l->name, name)) return l;
    return nullptr;
}

CLayerElement* Layer_FindElement(CRoom* room, int32_t elementId, CLayer** layerOut)
{
    if (!room) return nullptr;
    // Repeated lookups of one element skip the map. As the id is read through this pointer, it
    // must not outlive the element it points to.
    CLayerElement* e = room->lastElement;
    if (!e || e->id != elementId)
    {
        auto* slot = room->elementMap.Find(elementId);
        e = slot ? slot->value : nullptr;
        if (e) room->lastElement = e;
    }
    // Written only on success; after a miss the caller's variable keeps its old value.
    if (e && layerOut) *layerOut = e->layer;
    return e;
}

// Returns -1 when there is no room, no element for the instance, or no layer on that element.
int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId)
{
    if (!room) return -1;
    auto* slot = room->instanceElementMap.Find(instanceId);
    if (!slot || !slot->value || !slot->value->layer) return -1;
    return slot->value->layer->id;
}

void Layer_InsertByDepth(CRoom* room, CLayer* layer)
{
    if (!room || !layer) return;
    EnsureMaps(room);
    CLayer* after = room->layersHead;
    // Stops at the first deeper layer, so equal depths keep their order of insertion: with 100,
    // 200, 300 in the list, a new 200 goes just before 300.
    while (after && after->depth <= layer->depth)
        after = after->next;
    if (after)
    {
        layer->next = after;
        layer->prev = after->prev;
        if (after->prev)
            after->prev->next = layer;
        else
            room->layersHead = layer;
        after->prev = layer;
    }
    else
    {
        // Reached when no layer is deeper, which includes an empty list; then the layer becomes
        // both head and tail.
        layer->prev = room->layersTail;
        layer->next = nullptr;
        if (room->layersTail)
            room->layersTail->next = layer;
        else
            room->layersHead = layer;
        room->layersTail = layer;
    }
    ++room->layerCount;
    room->layerMap.Insert(layer->id, layer);
}

void CRoom::AddElementToLayer(CLayer* layer, CLayerElement* e, bool atEnd)
{
    if (!layer || !e) return;
    EnsureMaps(this);
    // The element must not be in a list already, since its links are overwritten below without
    // unlinking it.
    e->layer = layer;
    CLayerElement* before = nullptr; // insert before this one; null: at the tail
    if (!atEnd)
    {
        if (e->kind == LayerElementKind::Instance)
            before = layer->elementsHead;
        else
        {
            before = layer->elementsHead;
            // Passes only the unbroken run of live, active instances at the head. With an active
            // instance, a deactivated one and a sprite in the list, a new sprite goes between the
            // two instances.
            while (before && OnLiveActiveInstance(before))
                before = before->next;
        }
    }
    if (before)
    {
        e->next = before;
        e->prev = before->prev;
        if (before->prev)
            before->prev->next = e;
        else
            layer->elementsHead = e;
        before->prev = e;
    }
    else
    {
        e->prev = layer->elementsTail;
        e->next = nullptr;
        if (layer->elementsTail)
            layer->elementsTail->next = e;
        else
            layer->elementsHead = e;
        layer->elementsTail = e;
    }
    ++layer->elementCount;
    if (Layer_ElementAnimates(e)) ++layer->animatedElements;
    elementMap.Insert(e->id, e);
    if (e->kind == LayerElementKind::Instance)
    {
        auto* ie = static_cast<CLayerInstanceElement*>(e);
        // Lets Layer_GetInstanceLayerId get from an instance id to its layer without a search.
        instanceElementMap.Insert(ie->instanceId, ie);
    }
}

void CRoom::ClearLayers()
{
    for (CLayer* layer = layersHead; layer;)
    {
        // Saved first, because Layer_FreeLayer resets the record along with its links.
        CLayer* nextLayer = layer->next;
        while (CLayerElement* e = layer->elementsHead)
        {
            // Done while the element is still linked and intact; after Layer_FreeElement its
            // fields are back at their defaults.
            if (e->runtimeCreated) Layer_ReleaseElementRuntime(this, e);
            UnlinkElement(layer, e);
            Layer_FreeElement(e);
        }
        Layer_FreeLayer(layer);
        layer = nextLayer;
    }
    layersHead = layersTail = nullptr;
    layerCount = 0;
    // The record it points to is in a pool again and may be reused for another element. The maps
    // hold such pointers too, and are emptied in one go instead of entry by entry.
    lastElement = nullptr;
    layerMap.FreeElements();
    instanceElementMap.FreeElements();
    elementMap.FreeElements();
}
