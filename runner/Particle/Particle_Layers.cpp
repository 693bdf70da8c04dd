// Particle systems as layer elements: creation, depth and layer moves, and the hand-over across room changes.
#include "Particle/Particle_Layers.h"

#include "Particle/Particle_System.h"

#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Handles whose depth changed, each once, in order of request.
std::vector<int32_t> g_pendingDepths;
// Per system slot: the name of the named layer it left at the last room end ("" for none).
std::vector<std::string> g_layerNames;

// The element is on no layer yet and holds only the system's handle. The caller must add it to a
// layer or free it.
CLayerParticleSystemElement* NewElement(int32_t system)
{
    CLayerParticleSystemElement* e = Layer_AllocParticleSystemElement();
    e->systemIndex = system;
    return e;
}

// A new element on the layer; -1 (the element freed) when it cannot be added.
int32_t AddTo(CRoom* room, CLayer* layer, int32_t system)
{
    CLayerParticleSystemElement* e = NewElement(system);
    const int32_t id = Layer_AddElement(room, layer, e, true);
    if (id < 0) Layer_FreeElement(e);
    return id;
}

// Same ownership rule as AddTo, but the layer is chosen by depth instead of being passed in. A
// refused element is freed here, so callers only ever see an id or -1.
int32_t AddAtDepth(CRoom* room, int32_t depth, int32_t system)
{
    CLayerParticleSystemElement* e = NewElement(system);
    const int32_t id = Layer_AddElementAtDepth(room, depth, e, true, true);
    if (id < 0) Layer_FreeElement(e);
    return id;
}

// The handle becomes -1 even when there is no current room to delete from, so the system never
// keeps the id of an element that is gone.
void DeleteElement(ParticleSystem& s)
{
    if (s.layerElement >= 0 && Room_Current) Layer_DeleteElement(Room_Current, s.layerElement, true, false);
    s.layerElement = -1;
}

} // namespace

// Runs before the system's record exists, so it works from the future handle alone. An unknown
// layer id gives -1, which makes the whole creation fail.
int32_t ParticleLayers_PlaceNew(int32_t layerId, int32_t system, float* depth)
{
    if (layerId == -1) return AddAtDepth(Room_Current, 0, system);
    CRoom* target = Layer_GetTargetRoom();
    CLayer* layer = target ? Layer_FindById(target, layerId) : nullptr;
    if (!layer) return -1;
    // The layer belongs to a room that is not running, so the element goes to depth 0 of the
    // current room and *depth keeps the caller's value.
    if (target != Room_Current) return AddAtDepth(Room_Current, 0, system);
    const int32_t id = AddTo(target, layer, system);
    if (id >= 0) *depth = float(layer->depth);
    return id;
}

void ParticleLayers_RemoveElement(int32_t system)
{
    if (ParticleSystem* s = ParticleSystem_Get(system)) DeleteElement(*s);
    // Handles are reused: an entry left behind would later move whichever new system gets this
    // slot.
    g_pendingDepths.erase(std::remove(g_pendingDepths.begin(), g_pendingDepths.end(), system), g_pendingDepths.end());
}

void ParticleLayers_Relayer(int32_t system)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s || !Room_Current) return;
    CLayer* layer = nullptr;
    if (s->layerElement >= 0) Layer_FindElement(Room_Current, s->layerElement, &layer);
    // Any layer at depth 0 is good enough, named or dynamic, so the element stays where it is.
    if (layer && layer->depth == 0) return;
    DeleteElement(*s);
    s->layerElement = AddAtDepth(Room_Current, 0, system);
}

void ParticleLayers_Reset()
{
    g_pendingDepths.clear();
    g_layerNames.clear();
}

void ParticleSystem_SetDepth(int32_t system, float depth)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    s->depth = depth;
    // The list holds handles, not depths, so the last depth wins: setting 10 and then -5 before
    // the next pending-work point gives one entry and one move, to -5.
    if (std::find(g_pendingDepths.begin(), g_pendingDepths.end(), system) == g_pendingDepths.end())
    {
        if (g_pendingDepths.capacity() == 0) g_pendingDepths.reserve(32);
        g_pendingDepths.push_back(system);
    }
}

// The move is a delete followed by a new element, so the element id changes. The float depth is
// cut toward zero for the layer: 2.9 and 2 both land on depth 2, while s->depth keeps 2.9.
void ParticleSystem_ApplyDepth(int32_t system)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s || !g_RoomLayersEnabled) return;
    DeleteElement(*s);
    s->layerElement = AddAtDepth(Room_Current, int32_t(s->depth), system);
}

void ParticleSystem_ApplyPendingDepths()
{
    if (g_pendingDepths.empty()) return;
    std::vector<int32_t> pending;
    // The loop runs over a private copy, so a depth set while the elements move goes into the
    // fresh list and cannot disturb the iteration.
    pending.swap(g_pendingDepths);
    for (int32_t system : pending)
        ParticleSystem_ApplyDepth(system);
    pending.clear();
    // Hands the emptied buffer back to save the next allocation, unless new requests have arrived
    // in the meantime.
    if (g_pendingDepths.empty()) g_pendingDepths.swap(pending);
}

void ParticleSystem_SetLayer(int32_t system, int32_t layerId)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    DeleteElement(*s);
    CRoom* target = Layer_GetTargetRoom();
    if (!target) return;
    CLayer* layer = Layer_FindById(target, layerId);
    if (target == Room_Current && layer)
    {
        s->layerElement = AddTo(target, layer, system);
        // The system takes over its layer's depth, so later moves by depth start from where it
        // really is.
        if (s->layerElement >= 0) s->depth = float(layer->depth);
        return;
    }
    // Reached when the layer is not found or the target room is not the current one: the system
    // goes back to its own depth in the current room.
    s->layerElement = AddAtDepth(Room_Current, int32_t(s->depth), system);
}

int32_t ParticleSystem_GetLayer(int32_t system)
{
    const ParticleSystem* s = ParticleSystem_Get(system);
    if (!s || s->layerElement < 0 || !Room_Current) return -1;
    CLayer* layer = nullptr;
    if (!Layer_FindElement(Room_Current, s->layerElement, &layer) || !layer) return -1;
    return layer->id;
}

void ParticleSystem_OnRoomEnd()
{
    // The count can be read once, because destroying a system empties its slot without shortening
    // the table.
    const int32_t count = ParticleSystem_TableSize();
    g_layerNames.assign(size_t(count), std::string());
    for (int32_t i = 0; i < count; ++i)
    {
        ParticleSystem* s = ParticleSystem_Get(i);
        if (!s) continue;
        CLayer* layer = nullptr;
        if (s->layerElement >= 0 && Room_Current) Layer_FindElement(Room_Current, s->layerElement, &layer);
        // The name is copied before the element goes. A dynamic layer gives "", which sends the
        // system back by depth at the next room start.
        const std::string name = layer && !layer->dynamic && layer->name ? layer->name : "";
        DeleteElement(*s);
        if (s->destroyAtRoomEnd)
            ParticleSystem_Destroy(i);
        else
            g_layerNames[size_t(i)] = name;
    }
}

void ParticleSystem_OnRoomStart()
{
    CRoom* room = Room_Current;
    for (int32_t i = 0; room && i < ParticleSystem_TableSize(); ++i)
    {
        ParticleSystem* s = ParticleSystem_Get(i);
        if (!s || s->layerElement >= 0) continue;
        // A system created after the last room end can have a slot beyond the remembered names,
        // hence the size check.
        const std::string* name = size_t(i) < g_layerNames.size() ? &g_layerNames[size_t(i)] : nullptr;
        if (name && !name->empty())
        {
            CLayer* layer = Layer_FindByName(room, name->c_str());
            // The new room lacks a layer of that name, so one is made at the system's own depth.
            if (!layer) layer = Layer_Create(room, int32_t(s->depth), name->c_str());
            s->layerElement = AddTo(room, layer, i);
        }
        // Catches both the systems without a remembered name and those whose named layer refused
        // the element.
        if (s->layerElement < 0) s->layerElement = AddAtDepth(room, int32_t(s->depth), i);
    }
    // The names serve one room change only.
    g_layerNames.clear();
}
