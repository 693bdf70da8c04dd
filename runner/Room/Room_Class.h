// Room record: settings, legacy backgrounds, views and tiles, the entry tables of the room data, and its layers.
#pragma once

#include "Base/GameOptions.h"
#include "Collector/MemberMap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInstance;
class CLayer;
struct CLayerElement;
struct CLayerInstanceElement;
class CCode;
class CPhysicsWorld;
class DataReader;
class IBuffer;
struct RoomDepthIndex;

// One legacy background slot.
struct CRoomBackground
{
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0.0f, y = 0.0f;
    bool htiled = true, vtiled = true;
    float hspeed = 0.0f, vspeed = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t blend = 0xFFFFFF; // 0xBBGGRR
    float alpha = 1.0f;
};

// One legacy view slot: the room rectangle seen and the window rectangle drawn to.
struct CRoomView
{
    bool visible = false;
    float xview = 0.0f, yview = 0.0f, wview = 640.0f, hview = 480.0f;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    float angle = 0.0f;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1; // -1: no limit
    int32_t followObject = -1;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};

// One legacy tile of a live room.
struct CRoomTile
{
    float x = 0.0f, y = 0.0f;
    int32_t background = -1;
    int32_t sourceX = 0, sourceY = 0;
    int32_t width = 0, height = 0;
    float depth = 0.0f;
    int32_t id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t blend = 0xFFFFFF; // low 24 bits
    float alpha = 1.0f;
    bool visible = true;
};

// An instance the room places, as its 48-byte entry in the room data lays it out. The two code fields hold entries
// of the room-instance code table once the room is loaded (the loaded data file itself is never changed).
struct RoomInstanceEntry
{
    int32_t x = 0, y = 0;
    int32_t objectIndex = -1; // negative: the entry creates nothing
    int32_t id = 0;
    int32_t creationCode = -1;
    float xscale = 1.0f, yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF; // low 24 bits image_blend, top byte image_alpha x 255
    float angle = 0.0f;
    int32_t preCreateCode = -1;
};
static_assert(sizeof(RoomInstanceEntry) == 48, "instance entries are 48 bytes");

// A legacy tile entry of the room data (48 bytes).
struct RoomTileEntry
{
    int32_t x = 0, y = 0;
    int32_t background = -1;
    int32_t sourceX = 0, sourceY = 0;
    int32_t width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};
static_assert(sizeof(RoomTileEntry) == 48, "tile entries are 48 bytes");

// Entry tables never change once made: a change builds a new table, so rooms may share one.
using RoomInstanceTable = std::shared_ptr<const std::vector<RoomInstanceEntry>>;
using RoomTileTable = std::shared_ptr<const std::vector<RoomTileEntry>>;

// An intrusive list of instances (linked through the instances' own room links). The room's active list is filed
// only through CRoom::InsertActiveByDepth, which keeps its depth index; an unlink keeps it too.
struct RoomInstanceList
{
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
    int32_t ownership = 0;
    RoomDepthIndex* depthIndex = nullptr; // the room's active list only
};

// Linking an instance into a room list through its own links; the instance remembers the list (m_pRoomList), so an
// unlink never touches a list that does not hold it.
void RoomList_Append(RoomInstanceList& list, CInstance* instance);
// After `after` (null: at the head).
void RoomList_InsertAfter(RoomInstanceList& list, CInstance* after, CInstance* instance);
// Unlinks from the list that holds the instance; false when it is in none.
bool RoomList_Unlink(CInstance* instance);
// Moves on every link and unlink of any room list: a copy of a list's order made at one value still holds it.
extern uint64_t g_RoomListEdits;

// What reading a ROOM entry needs of the rest of the runner. Null hooks are skipped: codes keep their indices and
// stretched backgrounds keep scale 1.
struct RoomLoadContext
{
    uint8_t bytecodeVersion = 0; // byte 1 of the header
    bool interpreted = false;    // the game's code runs on the interpreter
    // Appends a room-instance code entry for a creation (preCreate false) or pre-create code index; returns the entry.
    int32_t (*addInstanceCode)(int32_t codeIndex, bool preCreate) = nullptr;
    // A code object for the room's creation code (interpreted games).
    CCode* (*makeCode)(int32_t codeIndex) = nullptr;
    // The size of a background resource; false when it does not exist.
    bool (*backgroundSize)(int32_t index, int32_t& width, int32_t& height) = nullptr;
    // Steps per second of a room's physics world: the game speed (truncated) in games with layers; 0: the room's own
    // speed.
    int32_t physicsStepsPerSecond = 0;
};

// The room as a resource (one per ROOM entry) or as the live room played from it.
class CRoom
{
  public:
    CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;
    // Runs Free when it has not run yet.
    ~CRoom();

    // Resets the settings to their defaults and releases the run-time contents (instances, tiles, layers, maps).
    void Clear();
    // Releases the room for good (instances' Clean Up first in games with layers); the record is left empty.
    void Free();
    // Fills this room from the source: settings, backgrounds, views (cameras cloned in games with layers), layers,
    // the entry tables, and with createInstances its instances and legacy tiles.
    void Assign(const CRoom* source, bool reset, bool createInstances);
    // Builds the room from its ROOM entry at entryOffset. False when the reader records a fault.
    bool LoadFromEntry(DataReader& reader, uint32_t entryOffset, const RoomLoadContext& context);
    // A blank entry for a room made at run time: speed 30 and empty tables.
    void CreateBlankEntry();
    // Appends an instance entry with a new id (the last instance id counter + 1); returns the id.
    int32_t AddInstanceEntry(float x, float y, int32_t objectIndex);

    // The game-save record (Room_SaveRecords.cpp). Serialize is false when the buffer had no room. Deserialize fills
    // this new, empty room; a refused record (false) leaves it and the game unchanged.
    bool Serialize(IBuffer* buffer);
    bool Deserialize(IBuffer* buffer, bool isCurrentRoom);

    void AddEffectLayer(int32_t layerId);
    void RemoveEffectLayer(int32_t layerId);
    void ClearEffectLayers() { effectLayerIds.clear(); }
    void AddSequenceElementId(int32_t elementId);
    void RemoveSequenceElementId(int32_t elementId);
    // Resizes the legacy tile array (n 0 frees it); tileCount is not changed.
    void SetTileCapacity(int32_t n);

    // Layers (defined with the layer records).
    void AddElementToLayer(CLayer* layer, CLayerElement* element, bool atEnd);
    // Returns every layer and element to its pool and frees the storage of the three maps.
    void ClearLayers();
    // Deletes a layer with its elements (instances on it are destroyed); nothing when it is missing or already
    // being deleted.
    void DeleteLayer(int32_t layerId);
    // Takes an element off its layer, releasing its run-time state; an instance element's instance leaves the layer
    // and, when asked, is destroyed. The element goes back to its pool.
    void RemoveElementFromLayer(CLayer* layer, CLayerElement* element, bool destroyInstance);
    // Replaces the room's layers by copies of the source's (element ids kept).
    void CopyLayersFrom(const CRoom* source);
    // Room start: run-time state for every element, every instance of the id map on a layer, elements of
    // deactivated instances at the ends of their layers.
    void PrepareLayers();
    // Takes the instance off its layer (nothing unless it is on one).
    void RemoveInstanceFromLayer(CInstance* instance);

    // Instance lists (Room_Instances.cpp). The active list is in ascending sort depth; equal depths in filing order.
    // Files an instance in the active list after the last instance whose sort depth is <= its depth (at the head
    // when there is none or its depth is NaN) and sets its sort depth to its depth; the depth index finds the place.
    void InsertActiveByDepth(CInstance* instance);
    // A new instance (next id, create flag) at a depth or on a layer, filed, mapped, placed on a layer and in the
    // collision structures; no event runs. OnLayer gives null for a null layer.
    CInstance* CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex);
    CInstance* CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex);
    // Files an existing instance (a copy): container, depth order, id map, layer, collision structures.
    void AddInstance(CInstance* instance);
    // Takes the instance out of the room: layer, id map, the runner's lists, the container when asked, its list.
    void DeleteInstance(CInstance* instance, bool leaveContainer);
    // DeleteInstance that keeps the container and the object binding (persistent instances moving on).
    void DetachInstance(CInstance* instance);
    // Unlinks the instance from whichever list holds it, leaving the container; nothing else.
    void UnlinkInstance(CInstance* instance);
    // Unlinks from the active or deactivated list (counts kept right); false when it was in neither.
    bool UnlinkFromList(CInstance* instance);
    // Appends at the end of the deactivated list with flag 0x80000.
    void AppendDeactivated(CInstance* instance);
    // Moves instances whose deactivated flag changed between the two lists.
    void ActivateInstances();
    // Carries out due rollback destroys and removes destroyed instances from the lists.
    void RemoveDestroyedInstances(bool flushRollback);
    void ReleaseActiveInstances();
    void ReleaseDeactivatedInstances();
    // Clean Up on every persistent active instance (the game ends during room end).
    void CleanUpPersistentInstances();

    // Step updates (Room_Step.cpp).
    // Legacy backgrounds scroll by their speeds (once per step).
    void ScrollBackgrounds();
    // Layers scroll and their background, sprite and tilemap elements animate (games with layers).
    void UpdateLayers();
    // Legacy tiles in descending depth, equal depths in their previous order.
    void SortTiles();

    int32_t InstanceEntryCount() const { return instanceEntries ? int32_t(instanceEntries->size()) : 0; }
    int32_t TileEntryCount() const { return tileEntries ? int32_t(tileEntries->size()) : 0; }

    int32_t lastTileIndex = -1;
    std::string caption;
    int32_t speed = 30;
    int32_t width = 640;
    int32_t height = 480;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    std::array<CRoomBackground, 8> backgrounds;
    bool viewsEnabled = false;
    bool clearViewBackground = false;
    bool clearDisplayBuffer = false;
    std::array<CRoomView, 8> views;
    std::string creationCodeText;
    int32_t creationCodeIndex = -1; // code index of the room's creation code, -1 none
    CCode* creationCode = nullptr;  // shared with the live copies
    bool hasPhysicsWorld = false;
    int32_t gravityX = 0, gravityY = 0;
    float pixelsToMetres = 0.0f;
    RoomInstanceList activeInstances;
    RoomInstanceList deactivatedInstances;
    std::vector<int32_t> createdInstanceIds;
    // The entry this room was read from (file offset, 0 for rooms made at run time); hasEntry is false only for an
    // empty record.
    bool hasEntry = false;
    uint32_t entryOffset = 0;
    uint32_t sequenceListOffset = 0; // the entry's sequence list, for the sequence manager (0: none)
    CPhysicsWorld* physicsWorld = nullptr;
    int32_t tileCount = 0;
    std::vector<CRoomTile> tiles;
    RoomTileTable tileEntries;
    RoomInstanceTable instanceEntries;
    std::string name;
    bool ownsEntry = false;
    CLayer* layersHead = nullptr;
    CLayer* layersTail = nullptr;
    int32_t layerCount = 0;
    CHashMap<int, CLayer*> layerMap;
    CHashMap<int, CLayerElement*> elementMap;
    CLayerElement* lastElement = nullptr;
    CHashMap<int, CLayerInstanceElement*> instanceElementMap;
    std::vector<int32_t> sequenceElementIds;
    std::vector<int32_t> effectLayerIds;

  private:
    void ResetSettings();
    void InitMaps();
    bool m_freed = false;
    std::unique_ptr<RoomDepthIndex> m_depthIndex;
};

// The last instance id handed out (the header's word 3 at load); a new id is this + 1.
extern int32_t Instance_LastId;

// The persistent instances carried from the room that ended into the next one, with the names of their layers
// (room end fills it, room start empties it). Filling a room skips entries whose id is carried over, and freeing a
// room detaches these instances instead of cleaning them up.
struct PersistentInstanceEntry
{
    CInstance* instance = nullptr;
    std::string layerName;
    bool hasLayerName = false;
};
extern std::vector<PersistentInstanceEntry> PersistentInstanceList;

// Frames of a sprite for the layer pass and layer_background_index: 0 without the sprite, its frame count, or for a
// skeleton sprite 1 without skeleton data, else the frame length of its first animation.
int32_t Sprite_GetFrameCount(int32_t spriteIndex);

// The instance parts of filling and freeing a room (Room_Instances.cpp): one instance per instance entry of the source
// (no events run; ids go to createdInstanceIds), copies of the source's live instances, release of both lists, and the
// Clean Up of a freed room's instances.
void Room_CreateEntryInstances(CRoom* room, const CRoom& source);
void Room_CopyLiveInstances(CRoom* room, const CRoom& source);
void Room_ReleaseInstances(CRoom* room);
void Room_CleanUpInstances(CRoom* room);

// The loaded game data file, for the records that point into it.
void GameData_SetImage(const void* base, size_t size);
// True when p lies within the loaded game data image (first byte to end pointer, both inclusive).
bool GameData_ContainsPointer(const void* p);
