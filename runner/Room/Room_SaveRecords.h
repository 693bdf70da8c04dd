// Game-save records of cameras, rooms, layers and instances. Every reader works in two stages: Parse reads and checks
// a whole record into detached objects (plain data that touches no live state), and Commit turns them into live
// cameras, rooms, layers and instances. A record that is cut short, holds a count or size beyond what the bytes left
// can hold, or names something out of range is refused whole: the parse returns false, says why on the debug console,
// and the live game is left as it was. The snapshot loader checks every record with the Check entries before it frees
// anything.
#pragma once

#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Value/RValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class IBuffer;
class CCamera;
class CInstance;

// Limits of what a save may ask for, checked before anything is allocated (besides the bytes left in the buffer).
inline constexpr int32_t SAVE_MAX_COUNT = 1 << 20;         // tiles, layers, elements, instances, variables, cameras
inline constexpr int64_t SAVE_MAX_TILEMAP_CELLS = 1 << 24; // width x height of one tilemap

// Typed reads through IBuffer with the checks of a save record. The first failure is kept (with its reason) and
// every later read fails too, so a parser may read on and test once.
class SaveRecordReader
{
  public:
    explicit SaveRecordReader(IBuffer* buffer) : m_buffer(buffer) {}
    ~SaveRecordReader();
    SaveRecordReader(const SaveRecordReader&) = delete;
    SaveRecordReader& operator=(const SaveRecordReader&) = delete;

    bool S32(int32_t& out);
    bool U32(uint32_t& out);
    bool F32(float& out);
    // An s32 read back as true when above 0.5.
    bool Bool(bool& out);
    // A zero-terminated text; refused when the terminator is missing.
    bool Text(std::string& out);
    // A value in its buffer form (RValue::WriteToBuffer); out must hold nothing.
    bool Value(RValue& out);
    // An s32 count in 0..limit whose items (each at least minBytes) fit in the bytes left.
    bool Count(int32_t& out, int64_t minBytes, int32_t limit, const char* what);
    // Records the reason of a refusal (the first one counts); returns false.
    bool Fail(const std::string& why);

    int64_t BytesLeft() const;
    bool Ok() const { return m_ok; }
    const std::string& Why() const { return m_why; }

  private:
    IBuffer* m_buffer;
    RValue m_item;
    bool m_ok = true;
    std::string m_why;
};

// Typed writes through IBuffer; the first failure (no room left in a fixed buffer) is kept.
class SaveRecordWriter
{
  public:
    explicit SaveRecordWriter(IBuffer* buffer) : m_buffer(buffer) {}
    ~SaveRecordWriter();
    SaveRecordWriter(const SaveRecordWriter&) = delete;
    SaveRecordWriter& operator=(const SaveRecordWriter&) = delete;

    void S32(int32_t v);
    void U32(uint32_t v);
    void F32(float v);
    void Bool(bool v) { S32(v ? 1 : 0); }
    void Text(const char* text);
    void Value(const RValue& v);
    // A script value: -1 for a method, else the value as an int32.
    void Script(const RValue& v);
    bool Ok() const { return m_ok; }

  private:
    void Put(int32_t type, RValue& v);
    IBuffer* m_buffer;
    RValue m_item;
    bool m_ok = true;
};

// ---- Instances ----

// One instance record, detached: its values are owned here (freed with the record).
struct SavedInstance
{
    SavedInstance() = default;
    SavedInstance(SavedInstance&& other) noexcept;
    SavedInstance& operator=(SavedInstance&&) = delete;
    SavedInstance(const SavedInstance&) = delete;
    ~SavedInstance();

    int32_t id = 0;
    uint32_t flags = 0;
    int32_t objectIndex = -1;
    int32_t spriteIndex = -1;
    float imageIndex = 0, imageSpeed = 0, xscale = 0, yscale = 0, angle = 0, alpha = 0;
    uint32_t blend = 0;
    int32_t maskIndex = -1;
    float depth = 0, x = 0, y = 0, xstart = 0, ystart = 0, xprevious = 0, yprevious = 0;
    float direction = 0, speed = 0, friction = 0, gravityDirection = 0, gravity = 0, hspeed = 0, vspeed = 0;
    float bboxLeft = 0, bboxRight = 0, bboxTop = 0, bboxBottom = 0;
    bool persistent = false;
    int32_t alarms[12] = {};
    bool hasPathState = false;
    int32_t pathIndex = -1;
    float pathPosition = 0, pathPositionPrevious = 0, pathSpeed = 0, pathScale = 0, pathOrientation = 0;
    int32_t pathEndAction = 0;
    float pathOriginX = 0, pathOriginY = 0;
    int32_t timelineIndex = -1;
    float timelinePrevious = 0, timelinePosition = 0, timelineSpeed = 0;
    int32_t layerId = -1;
    std::vector<int32_t> variableIds;
    std::vector<RValue> variableValues;
};

// The flags an instance takes from the room that files it, never from a record: on a layer, in the spatial index,
// object change pending, filed in the deactivated list.
inline constexpr uint32_t SAVE_FILING_FLAGS = 0x400 | 0x8000 | 0x40000 | 0x80000;

// Writes the instance record (the box recomputed first when stale). False when the buffer had no room or a value
// could not be written; what was written must then be dropped.
bool Instance_WriteSaved(CInstance* instance, IBuffer* buffer);
// Reads and checks one instance record.
bool Instance_ParseSaved(SaveRecordReader& reader, SavedInstance& out);
// Fills an instance that the room has just constructed from a parsed record (no list, tree or layer is touched).
void Instance_ApplySaved(CInstance* instance, const SavedInstance& saved, bool registerWithObject);
// Whether a saved variable id names an instance variable of the game.
bool Instance_SavedVariableIdValid(int32_t id);

// ---- Cameras ----

struct SavedCamera
{
    int32_t id = 0;
    float matrices[6][16] = {};
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0, speedX = 0, speedY = 0, borderX = 0, borderY = 0;
    float angle = 0;
    int32_t target = -1;
    int32_t beginScript = -1, endScript = -1, updateScript = -1;
    bool is2D = true, dirty = false;
};

struct SavedCameraList
{
    int32_t slotCount = 0;
    std::vector<SavedCamera> cameras; // the present slots in slot order
};

bool Camera_ParseSaved(SaveRecordReader& reader, SavedCamera& out);
bool CameraList_ParseSaved(SaveRecordReader& reader, SavedCameraList& out);
// Destroys every camera, then makes the saved ones under their ids.
void CameraList_CommitSaved(const SavedCameraList& saved);

// ---- Layers ----

struct SavedTilemap
{
    int32_t tileset = -1;
    std::string name;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float frame = 0;
    std::vector<uint32_t> cells;
    uint32_t mask = 0;
};

struct SavedSprite
{
    int32_t spriteIndex = -1;
    float imageSpeed = 0;
    int32_t speedType = 0;
    float xscale = 1, yscale = 1, angle = 0;
    uint32_t blend = 0;
    float alpha = 1, x = 0, y = 0;
};

struct SavedTile
{
    bool visible = false;
    int32_t backgroundIndex = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float xscale = 1, yscale = 1, reserved = 0;
    uint32_t blend = 0;
    float alpha = 1;
    int32_t left = 0, top = 0;
};

struct SavedLayer
{
    int32_t id = -1;
    std::string name;
    int32_t depth = 0;
    float x = 0, y = 0, hspeed = 0, vspeed = 0;
    bool visible = true, dynamic = false;
    int32_t beginScript = -1, endScript = -1, effect = -1, shader = -1;
    std::vector<LayerBackgroundSettings> backgrounds;
    std::vector<SavedTilemap> tilemaps;
    std::vector<SavedSprite> sprites;
    std::vector<SavedTile> tiles;
};

bool Layer_ParseSaved(SaveRecordReader& reader, SavedLayer& out);
// A live layer from a parsed record; with a room it is inserted by depth and its elements added (with their run-time
// state when the room is the current room).
CLayer* Layer_CommitSaved(CRoom* room, const SavedLayer& saved);
// Both stages at once on the buffer; null (nothing changed) when the record is refused.
CLayer* Layer_ReadSaved(CRoom* room, IBuffer* buffer);

// ---- Rooms ----

struct SavedRoom
{
    std::string caption;
    int32_t width = 0, height = 0, speed = 0;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = false;
    std::string creationCodeText;
    std::array<CRoomBackground, 8> backgrounds;
    bool viewsEnabled = false;
    std::array<CRoomView, 8> views;
    std::vector<CRoomTile> tiles;
    std::vector<SavedLayer> layers;
    std::vector<SavedInstance> active;
    std::vector<SavedInstance> deactivated;
};

bool Room_ParseSaved(SaveRecordReader& reader, SavedRoom& out);
// Fills a new, empty room from a parsed record; with isCurrentRoom its instances join their objects, the id map and
// their layers.
void Room_CommitSaved(CRoom* room, const SavedRoom& saved, bool isCurrentRoom);

// ---- Check-only entries for the snapshot loader ----
// Each parses one record at the buffer's position and moves past it; false (with the reason on the debug console)
// when the record would be refused. Nothing live is read or changed.
bool SaveRecords_CheckCameraList(IBuffer* buffer);
bool SaveRecords_CheckRoom(IBuffer* buffer);
bool SaveRecords_CheckInstance(IBuffer* buffer);
