// Room record: construction, reset, copy from another room, release, and the small id lists it keeps.
#include "Room/Room_Class.h"

#include "Collision/Collision_Main.h"
#include "Room/Room_Camera.h"
#include "Room/Room_DepthIndex.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Physics/Physics_World.h"

#include <algorithm>
#include <cmath>

// Builds, resets, fills and releases a room record, and keeps the bounds of the loaded game data
// image. Clear is the shared step: construction, Free and an Assign with reset all pass through
// it. Construction then gives the maps their storage, while Free goes on to drop the physics
// world, the name and the code pointer. Assign copies settings and views first, then the layers,
// then the shared entry tables, and last makes or copies instances and tiles. g_RoomLayersEnabled
// is read at each call and decides how view cameras and instance clean-up are handled.
bool g_RoomLayersEnabled = false;
int32_t Instance_LastId = 0;

namespace
{

constexpr int32_t kMapSlots = 128;

const uint8_t* g_ImageFirst = nullptr;
const uint8_t* g_ImageEnd = nullptr;

// The tile a live room makes of a tile entry.
CRoomTile TileFromEntry(const RoomTileEntry& e)
{
    CRoomTile t;
    t.x = float(e.x);
    t.y = float(e.y);
    t.background = e.background;
    t.sourceX = e.sourceX;
    t.sourceY = e.sourceY;
    t.width = e.width;
    t.height = e.height;
    t.depth = float(e.depth);
    t.id = e.id;
    t.xscale = e.xscale;
    t.yscale = e.yscale;
    // The packed colour splits in two: 0x80FF8040 gives blend 0xFF8040 and alpha 128 / 255, about
    // 0.502.
    t.blend = e.colour & 0xFFFFFF;
    t.alpha = float(e.colour >> 24) / 255.0f;
    t.visible = true;
    return t;
}

} // namespace

void GameData_SetImage(const void* base, size_t size)
{
    g_ImageFirst = static_cast<const uint8_t*>(base);
    // A null base resets both bounds whatever the size, so GameData_ContainsPointer answers false
    // until an image is set again.
    g_ImageEnd = base ? g_ImageFirst + size : nullptr;
}

bool GameData_ContainsPointer(const void* p)
{
    auto q = static_cast<const uint8_t*>(p);
    // Without the first test a null p would match while no image is set, since it equals both null
    // bounds.
    return g_ImageFirst && q >= g_ImageFirst && q <= g_ImageEnd;
}

CRoom::CRoom() : m_depthIndex(std::make_unique<RoomDepthIndex>())
{
    // The list only borrows the index; m_depthIndex owns it for the room's lifetime.
    activeInstances.depthIndex = m_depthIndex.get();
    Clear();
    // Clear lets go of the maps' storage; a new room starts with it.
    InitMaps();
}

CRoom::~CRoom()
{
    // Assign clears m_freed, so a room filled again after Free is released again here.
    if (!m_freed) Free();
}

void CRoom::InitMaps()
{
    layerMap.Init(kMapSlots);
    elementMap.Init(kMapSlots);
    instanceElementMap.Init(kMapSlots);
}

void CRoom::ResetSettings()
{
    width = 640;
    height = 480;
    speed = 30;
    persistent = false;
    colour = 0xC0C0C0;
    showColour = true;
    creationCodeText.clear();
    hasPhysicsWorld = false;
    backgrounds.fill(CRoomBackground{});
    // Games without layers keep the camera ids of their views across a reset.
    for (CRoomView& v : views)
    {
        int32_t camera = v.cameraId;
        v = CRoomView{};
        if (!g_RoomLayersEnabled) v.cameraId = camera;
    }
    viewsEnabled = false;
    clearViewBackground = false;
    clearDisplayBuffer = false;
}

void CRoom::Clear()
{
    hasEntry = false;
    entryOffset = 0;
    sequenceListOffset = 0;
    instanceEntries.reset();
    tileEntries.reset();
    caption.clear();
    ResetSettings();
    Room_ReleaseInstances(this);
    // Swapping with an empty temporary gives the memory back, which clear() does not promise.
    std::vector<int32_t>().swap(createdInstanceIds);
    std::vector<CRoomTile>().swap(tiles);
    tileCount = 0;
    lastTileIndex = -1;
    ClearLayers();
    lastElement = nullptr;
    sequenceElementIds.clear();
    Collision_AllInTree = false;
    Collision_RebuildTree(true);
}

void CRoom::Free()
{
    // Room_Current points at this room while its contents go. The last line restores it, or leaves
    // null when this room was the current one.
    CRoom* previous = Room_Current;
    Room_Current = this;
    // Has to precede Clear, which releases the instances this works on.
    if (g_RoomLayersEnabled) Room_CleanUpInstances(this);
    ownsEntry = false;
    caption.clear();
    creationCodeText.clear();
    Clear();
    // Deleted after Clear, so the world still exists while the instances are released.
    delete physicsWorld;
    physicsWorld = nullptr;
    // ClearLayers has freed the map storage already; FreeElements is safe on an empty map.
    layerMap.FreeElements();
    elementMap.FreeElements();
    instanceElementMap.FreeElements();
    std::vector<int32_t>().swap(sequenceElementIds);
    std::vector<int32_t>().swap(effectLayerIds);
    std::string().swap(name);
    // Only the pointer is dropped, because live copies share the code object.
    creationCode = nullptr;
    creationCodeIndex = -1;
    m_freed = true;
    Room_Current = previous == this ? nullptr : previous;
}

void CRoom::Assign(const CRoom* source, bool reset, bool createInstances)
{
    // The reset comes before the source test, so a null source with reset set still empties the
    // room.
    if (reset) Clear();
    if (!source || source == this) return;
    m_freed = false;

    caption = source->caption;
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    colour = source->colour;
    showColour = source->showColour;
    creationCodeText = source->creationCodeText;
    creationCode = source->creationCode;
    creationCodeIndex = source->creationCodeIndex;
    hasPhysicsWorld = source->hasPhysicsWorld;
    gravityX = source->gravityX;
    gravityY = source->gravityY;
    pixelsToMetres = source->pixelsToMetres;

    backgrounds = source->backgrounds;
    viewsEnabled = source->viewsEnabled;
    clearViewBackground = source->clearViewBackground;
    clearDisplayBuffer = source->clearDisplayBuffer;
    for (size_t i = 0; i < views.size(); ++i)
    {
        // The struct copy would overwrite this view's own surface and camera ids, so both are
        // saved and put back. With layers the camera id is then replaced by that of a clone, or by
        // -1 when there is none.
        const int32_t surface = views[i].surfaceId;
        const int32_t camera = views[i].cameraId;
        views[i] = source->views[i];
        views[i].surfaceId = surface;
        views[i].cameraId = camera;
        if (g_RoomLayersEnabled)
        {
            CCamera* clone = g_CameraManager.CloneCamera(source->views[i].cameraId);
            views[i].cameraId = clone ? clone->GetId() : -1;
        }
    }

    if (source->physicsWorld)
    {
        delete physicsWorld;
        physicsWorld = new CPhysicsWorld(*source->physicsWorld);
    }
    CopyLayersFrom(source);

    // Entry tables are never changed in place, so a room that owns its entry can hold the same tables: the first
    // instance entry added to either room builds a new table for that room alone.
    hasEntry = source->hasEntry;
    entryOffset = source->entryOffset;
    sequenceListOffset = source->sequenceListOffset;
    instanceEntries = source->instanceEntries;
    if (ownsEntry)
    {
        // A source without a tile table yields an empty one, so an owning room keeps a non-null
        // table as CreateBlankEntry gives it.
        tileEntries = source->tileEntries ? source->tileEntries : std::make_shared<const std::vector<RoomTileEntry>>();
        tileCount = TileEntryCount();
    }

    if (createInstances && source->hasEntry)
    {
        tileCount = source->TileEntryCount();
        if (source->instanceEntries)
        {
            // Room_CreateEntryInstances fills this list with the new ids, so ids from an earlier
            // fill must go first.
            createdInstanceIds.clear();
            createdInstanceIds.reserve(source->instanceEntries->size());
            Room_CreateEntryInstances(this, *source);
        }
        // Live tiles are rebuilt from the entries here, not copied from the source's live tiles.
        tiles.clear();
        if (source->tileEntries)
            for (const RoomTileEntry& e : *source->tileEntries)
                tiles.push_back(TileFromEntry(e));
        tileCount = int32_t(tiles.size());
    }
    else if (!ownsEntry)
    {
        // An owning room skips this branch and keeps the count taken from its tile table above.
        tileCount = source->tileCount;
        tiles = source->tiles;
    }

    Room_CopyLiveInstances(this, *source);
}

void CRoom::CreateBlankEntry()
{
    hasEntry = true;
    ownsEntry = true;
    entryOffset = 0;
    sequenceListOffset = 0;
    instanceEntries.reset();
    tileEntries = std::make_shared<const std::vector<RoomTileEntry>>();
}

int32_t CRoom::AddInstanceEntry(float x, float y, int32_t objectIndex)
{
    // The whole table is copied on each call, so rooms sharing the old one do not see the new
    // entry.
    auto table = instanceEntries ? std::make_shared<std::vector<RoomInstanceEntry>>(*instanceEntries)
                                 : std::make_shared<std::vector<RoomInstanceEntry>>();
    RoomInstanceEntry e;
    // Truncated toward zero as the stored int32 fields are; values outside int32 saturate rather than wrap.
    auto toInt = [](float v) -> int32_t
    {
        // NaN fails both comparisons below and must be caught before the cast. Otherwise -3.7
        // becomes -3 and 3e9 becomes INT32_MAX.
        if (std::isnan(v)) return 0;
        if (v >= 2147483647.0f) return INT32_MAX;
        if (v <= -2147483648.0f) return INT32_MIN;
        return int32_t(v);
    };
    e.x = toInt(x);
    e.y = toInt(y);
    e.objectIndex = objectIndex;
    e.id = ++Instance_LastId;
    // -1 names no room-instance code entry; entry 0 may well hold another instance's code.
    e.creationCode = -1;
    e.preCreateCode = -1;
    table->push_back(e);
    instanceEntries = std::move(table);
    hasEntry = true;
    return e.id;
}

void CRoom::AddEffectLayer(int32_t layerId)
{
    if (std::find(effectLayerIds.begin(), effectLayerIds.end(), layerId) == effectLayerIds.end())
        effectLayerIds.push_back(layerId);
}

void CRoom::RemoveEffectLayer(int32_t layerId)
{
    // The last id fills the gap, so order is not kept: removing 4 from 4, 7, 9 leaves 9, 7.
    auto it = std::find(effectLayerIds.begin(), effectLayerIds.end(), layerId);
    if (it == effectLayerIds.end()) return;
    *it = effectLayerIds.back();
    effectLayerIds.pop_back();
}

void CRoom::AddSequenceElementId(int32_t elementId)
{
    // Duplicates are kept here, unlike effect layers, and RemoveSequenceElementId takes out one
    // occurrence per call.
    sequenceElementIds.push_back(elementId);
}

void CRoom::RemoveSequenceElementId(int32_t elementId)
{
    auto it = std::find(sequenceElementIds.begin(), sequenceElementIds.end(), elementId);
    if (it == sequenceElementIds.end()) return;
    *it = sequenceElementIds.back();
    sequenceElementIds.pop_back();
}

void CRoom::SetTileCapacity(int32_t n)
{
    // Growing adds default tiles and shrinking drops those at the end; a negative n frees the
    // array just as 0 does.
    if (n <= 0)
        std::vector<CRoomTile>().swap(tiles);
    else
        tiles.resize(size_t(n));
}
