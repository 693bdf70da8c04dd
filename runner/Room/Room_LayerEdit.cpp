// Layers at run time: creating and deleting layers, adding and removing elements, layer script and effect values with
// their collectable proxy, the layer-script instance, tilemap resizing and the target room of the layer built-ins.
#include "Room/Room_Layers.h"

#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

#include <algorithm>
#include <cstring>

namespace
{

// Changes a room's layers while the game runs. A new layer gets an id above both the last one
// given out and the highest room layer id. A new element gets its id and joins a layer before its
// run-time state is made. Removal takes an element out of the room's maps, releases its run-time
// state, and only then unlinks and frees it. Script and effect values that hold objects are marked
// through a proxy object made on first need. Lists, counts and maps describe the same elements, so
// a change to one must be matched in the others.
CInstance* g_ScriptInstance = nullptr;

// The collectable object that keeps a layer's script and effect values alive while they hold structs or methods.
class Layer_GCProxy : public QoObjectBase
{
  public:
    explicit Layer_GCProxy(CLayer* layer) : m_layer(layer)
    {
        m_kind = ObjectKind::Container;
        Object_Register(this);
        GC_AddToCurrentContainer(this);
    }
    ~Layer_GCProxy() override
    {
        // The layer points back at its proxy, so that pointer is cleared when the proxy dies
        // first. After Detach the layer pointer is null and the layer, which may be gone by then,
        // is not touched.
        if (m_layer && m_layer->proxy == this) m_layer->proxy = nullptr;
    }
    bool Mark(uint32_t* bitmap, uint32_t bits) override
    {
        // When the base class returns false the layer's values are not walked.
        if (!QoObjectBase::Mark(bitmap, bits)) return false;
        if (m_layer)
        {
            GC_MarkValue(&m_layer->beginScript, this);
            GC_MarkValue(&m_layer->endScript, this);
            GC_MarkValue(&m_layer->effect, this);
        }
        return true;
    }
    // Cuts the link in the proxy before leaving the container, so a later Mark or destructor call
    // no longer reaches the layer. The caller clears the layer's own pointer.
    void Detach()
    {
        m_layer = nullptr;
        GC_RemoveFromCurrentContainer(this);
    }

  private:
    CLayer* m_layer;
};

bool HoldsObject(const RValue& v)
{
    return v.Is(ValueKind::Object) && v.pObj;
}

// Shared by the three setters. The proxy is made at the first value that holds an object; plain
// numbers need none. Once made it stays, even when a later value is a number.
void StoreValue(CLayer* layer, RValue& slot, const RValue& value)
{
    if (HoldsObject(value) && !layer->proxy) layer->proxy = new Layer_GCProxy(layer);
    // The assignment runs with the proxy as current owner, since the slot lies in the layer, which
    // is marked only through the proxy. Push and pop must stay paired.
    if (layer->proxy) GC_PushCurrentOwner(layer->proxy);
    slot = value;
    if (layer->proxy) GC_PopCurrentOwner();
}

// Tells whether a value can be called as a script: a callable object, or a number usable as a
// non-negative 32-bit index. A real of -1 fails, 0 passes, and NaN fails because both comparisons
// are false.
bool IsScript(const RValue& v)
{
    switch (v.Kind())
    {
    case ValueKind::Object:
        return v.pObj && v.pObj->IsCallable();
    case ValueKind::Real:
    case ValueKind::Bool:
        return v.val >= 0.0 && v.val < 2147483648.0;
    case ValueKind::Int32:
        return v.v32 >= 0;
    case ValueKind::Int64:
        return int32_t(v.v64) >= 0;
    default:
        return false;
    }
}

// Null neighbours mean the layer is at an end of the list, so the room's head or tail is changed
// instead. The id map is left alone and is the caller's task.
void UnlinkLayer(CRoom* room, CLayer* layer)
{
    (layer->prev ? layer->prev->next : room->layersHead) = layer->next;
    (layer->next ? layer->next->prev : room->layersTail) = layer->prev;
    layer->next = layer->prev = nullptr;
    --room->layerCount;
}

void UnlinkElement(CLayer* layer, CLayerElement* e)
{
    (e->prev ? e->prev->next : layer->elementsHead) = e->next;
    (e->next ? e->next->prev : layer->elementsTail) = e->prev;
    e->next = e->prev = nullptr;
    --layer->elementCount;
    // Keeps the count of animated elements in step with the list; it must drop by the same test
    // that raised it.
    if (Layer_ElementAnimates(e)) --layer->animatedElements;
}

CLayer* NewLayer(CRoom* room, int32_t depth, const char* name, bool dynamic)
{
    CLayer* layer = Layer_AllocLayer();
    // Taking the larger of the two counters keeps run-time ids clear of room data ids. With a last
    // id of 7 and a highest room id of 40 the new layer gets 41, and the next one 42.
    layer->id = std::max(Layer_LastId, Layer_MaxRoomLayerId) + 1;
    Layer_LastId = layer->id;
    layer->depth = depth;
    layer->dynamic = dynamic ? 1 : 0;
    if (name) layer->SetOwnedName(name);
    if (room) Layer_InsertByDepth(room, layer);
    return layer;
}

} // namespace

// ---- Layer values ----

void CLayer::SetBeginScript(const RValue& value)
{
    Script_CheckReference(value, "layer_script_begin");
    StoreValue(this, beginScript, value);
}

void CLayer::SetEndScript(const RValue& value)
{
    Script_CheckReference(value, "layer_script_end");
    StoreValue(this, endScript, value);
}

void CLayer::SetEffect(const RValue& value)
{
    StoreValue(this, effect, value);
}

bool CLayer::HasBeginScript() const
{
    return IsScript(beginScript);
}

bool CLayer::HasEndScript() const
{
    return IsScript(endScript);
}

// Parts the layer from its proxy in both directions. The proxy object itself is not deleted here.
// A layer without a proxy is left as it is.
void Layer_DetachProxy(CLayer* layer)
{
    if (!layer || !layer->proxy) return;
    static_cast<Layer_GCProxy*>(layer->proxy)->Detach();
    layer->proxy = nullptr;
}

// ---- The layer-script instance ----

CInstance* Layer_GetScriptInstance()
{
    return g_ScriptInstance;
}

// Makes the one shared instance on first call; later calls do nothing, so it can be called for
// each layer that has a script.
void Layer_EnsureScriptInstance()
{
    if (g_ScriptInstance) return;
    g_ScriptInstance = new CInstance(0.0f, 0.0f, 0, Object_InternalIndex(), false);
    GC_AddToCurrentContainer(g_ScriptInstance);
}

void Layer_DropScriptInstance()
{
    if (!g_ScriptInstance) return;
    GC_RemoveFromCurrentContainer(g_ScriptInstance);
    g_ScriptInstance = nullptr;
}

// ---- Rooms and ids ----

CRoom* Layer_GetTargetRoom()
{
    // -1 stands for no chosen target. Otherwise a live room is used only when it is persistent;
    // else the room resource is taken, and the current room if neither is found.
    if (Layer_TargetRoom == -1) return Room_Current;
    CRoom* live = Room_GetLive(Layer_TargetRoom);
    if (live && live->persistent) return live;
    if (CRoom* resource = Room_Get(Layer_TargetRoom)) return resource;
    return Room_Current;
}

void Layer_SetMaxRoomLayerId(int32_t id)
{
    Layer_MaxRoomLayerId = id;
}

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name)
{
    return NewLayer(room, depth, name, false);
}

CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth)
{
    return NewLayer(room, depth, nullptr, true);
}

void CRoom::DeleteLayer(int32_t layerId)
{
    CLayer* layer = Layer_FindById(this, layerId);
    if (!layer || layer->deleting) return;
    // Set before the elements go, because removing an instance can run its Destroy event, and a
    // nested delete of the same layer must then stop at the check above.
    layer->deleting = 1;
    // Starts again from the head each time, as an event run by the removal may have changed the
    // list and a saved next pointer could be stale.
    while (CLayerElement* e = layer->elementsHead)
        RemoveElementFromLayer(layer, e, true);
    UnlinkLayer(this, layer);
    layerMap.Delete(layerId);
    Layer_FreeLayer(layer);
}

// ---- Elements ----

void CRoom::RemoveElementFromLayer(CLayer* layer, CLayerElement* element, bool destroyInstance)
{
    if (!layer || !element) return;
    if (element->kind < LayerElementKind::Background || element->kind > LayerElementKind::Sequence) return;
    auto* mapped = elementMap.Find(element->id);
    // The map entry goes only if it still leads to this element, so another element filed under
    // the same id keeps its entry.
    if (mapped && mapped->value == element) elementMap.Delete(element->id);
    // The room remembers the last element found; left in place, the pointer would lead to a freed
    // element.
    if (lastElement == element) lastElement = nullptr;
    Layer_ReleaseElementRuntime(this, element);
    switch (element->kind)
    {
    case LayerElementKind::Background:
        static_cast<CLayerBackgroundElement*>(element)->settings.reset();
        break;
    case LayerElementKind::Instance:
    {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        auto* slot = instanceElementMap.Find(ie->instanceId);
        if (slot && slot->value == ie) instanceElementMap.Delete(ie->instanceId);
        if (ie->instance)
        {
            // Reached for an element whose instance pointer is still set after the release above,
            // so the instance does not keep naming a layer it has left.
            ie->instance->m_instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
            ie->instance->m_layerId = -1;
            ie->instance = nullptr;
        }
        // -14 names no instance that could be destroyed. The Destroy event runs while the element is still in the
        // layer's list.
        if (destroyInstance && ie->instanceId != -14)
            Instance_DestroyTarget(nullptr, nullptr, ie->instanceId, true, false);
        break;
    }
    default:
        // Old tile layers give their blocks back and tilemaps free owned cells when the element returns to its pool.
        break;
    }
    UnlinkElement(layer, element);
    Layer_FreeElement(element);
}

// Returns the new element's id, or -1 on a null argument. The id must be set before the element is
// added, since the room files elements by id, and run-time state comes last because it needs both.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool createRuntime)
{
    if (!room || !layer || !element) return -1;
    element->id = Layer_NextElementId++;
    room->AddElementToLayer(layer, element, false);
    if (createRuntime) Layer_CreateElementRuntime(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool createRuntime,
                                bool dynamicOnly)
{
    if (!room || !element) return -1;
    CLayer* layer = room->layersHead;
    // Takes the first layer from the head with exactly this depth. With dynamicOnly set other
    // layers are passed over, and a dynamic one is created if none matches; without it a missing
    // layer gives -1.
    while (layer && !(layer->depth == depth && (!dynamicOnly || layer->dynamic)))
        layer = layer->next;
    if (!layer)
    {
        if (!dynamicOnly) return -1;
        layer = Layer_CreateDynamic(room, depth);
    }
    return Layer_AddElement(room, layer, element, createRuntime);
}

// Moves an element without freeing it or remaking its run-time state, so its id stays valid.
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* target)
{
    if (!room || !element || !target || element->layer == target) return;
    if (element->layer) UnlinkElement(element->layer, element);
    // The element joins the target as a new one would, so it leaves the maps first.
    auto* mapped = room->elementMap.Find(element->id);
    if (mapped && mapped->value == element) room->elementMap.Delete(element->id);
    auto* instanceElement =
        element->kind == LayerElementKind::Instance ? static_cast<CLayerInstanceElement*>(element) : nullptr;
    if (instanceElement)
    {
        auto* slot = room->instanceElementMap.Find(instanceElement->instanceId);
        if (slot && slot->value == instanceElement) room->instanceElementMap.Delete(instanceElement->instanceId);
    }
    room->AddElementToLayer(target, element, false);
    if (instanceElement && instanceElement->instance)
    {
        // The new layer id must be written first, because refiling looks the layer up by it and
        // gives up if it is not found.
        instanceElement->instance->m_layerId = target->id;
        Layer_RefileInstanceElement(room, instanceElement->instance);
    }
}

void Layer_DeleteElement(CRoom* room, int32_t elementId, bool deleteEmptyDynamicLayer, bool destroyInstance)
{
    CLayer* layer = nullptr;
    CLayerElement* element = Layer_FindElement(room, elementId, &layer);
    if (!element || !layer) return;
    room->RemoveElementFromLayer(layer, element, destroyInstance);
    // Checked after the removal, so the count no longer includes the element. Layers that are not
    // dynamic stay even when empty.
    if (deleteEmptyDynamicLayer && layer->dynamic && layer->elementCount == 0) room->DeleteLayer(layer->id);
}

// ---- Tilemaps ----

void CLayerTilemapElement::Resize(int32_t newWidth, int32_t newHeight)
{
    if (newWidth == width && newHeight == height) return;
    // Each side is at least 1, so 0 or a negative size becomes 1 and the allocation is never
    // empty.
    if (newWidth < 2) newWidth = 1;
    if (newHeight < 2) newHeight = 1;
    // The trailing brackets zero the new cells, so cells outside the old area start at 0.
    auto* fresh = new uint32_t[size_t(newWidth) * size_t(newHeight)]();
    // Only the overlap is kept. Going from 4 by 3 to 6 by 2 copies 2 rows of 4 cells; the rows are
    // copied one by one because their strides differ.
    const int32_t w = std::min(width, newWidth), h = std::min(height, newHeight);
    if (cells)
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(fresh + size_t(y) * size_t(newWidth), cells + size_t(y) * size_t(width),
                        size_t(std::max(w, 0)) * sizeof(uint32_t));
    // Borrowed cells are not deleted. From here on the element owns its array, whatever it had
    // before.
    if (cellsOwned) delete[] cells;
    cells = fresh;
    cellsOwned = true;
    width = newWidth;
    height = newHeight;
}
