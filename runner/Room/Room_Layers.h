// Layers and layer elements: the records, their pools, the room's layer list and maps, and the room-data reader.
#pragma once

#include "Value/RValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInstance;
class CRoom;
class CLayer;
class DataReader;
class IBuffer;
class QoObjectBase;

// Element kinds; layer_get_element_type returns these numbers.
enum class LayerElementKind : uint32_t
{
    None = 0,
    Background = 1,
    Instance = 2,
    OldTilemap = 3,
    Sprite = 4,
    Tilemap = 5,
    ParticleSystem = 6,
    Tile = 7,
    Sequence = 8,
};

// Layer types of the room data.
enum class RoomLayerType : uint32_t
{
    Background = 1,
    Instances = 2,
    Assets = 3,
    Tiles = 4,
    Effect = 6,
};

// One parameter of a layer effect: consecutive properties of one name in the room data.
struct LayerEffectParam
{
    enum Type : int32_t
    {
        Float = 1,
        Int = 2,
        Bool = 3,
        Text = 4,
    };
    std::string name;
    int32_t type = Float;
    std::vector<float> floats;      // Float
    std::vector<int32_t> ints;      // Int
    std::vector<uint8_t> bools;     // Bool
    std::vector<std::string> texts; // Text

    int32_t ValueCount() const;
};

// The effect type and parameter values of a layer, as the room data gives them.
struct LayerEffectSettings
{
    std::string type;
    std::vector<LayerEffectParam> params;
    // 1 for an effect attached to an ordinary layer, 0 for an effect layer.
    uint8_t affectsSingleLayerOnly = 1;
};

struct LayerBackgroundSettings
{
    uint8_t visible = 0;
    uint8_t foreground = 0;
    int32_t spriteIndex = -1;
    uint8_t htiled = 0;
    uint8_t vtiled = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint8_t stretch = 0;
    uint32_t blend = 0xFFFFFF; // 0xBBGGRR
    float alpha = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 0.0f;
    int32_t speedType = 0;
};

// The head every element record starts with. Names are borrowed (the layer's name or a text of the data file).
struct CLayerElement
{
    explicit CLayerElement(LayerElementKind k) : kind(k) {}
    CLayerElement(const CLayerElement&) = delete;
    CLayerElement& operator=(const CLayerElement&) = delete;
    virtual ~CLayerElement() = default;

    LayerElementKind kind;
    int32_t id = -1;
    uint8_t runtimeCreated = 0;
    const char* name = nullptr;
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* prev = nullptr;
};

// The kinds of element that a step animates (CRoom::UpdateLayers): backgrounds, sprites and tilemaps.
inline bool Layer_ElementAnimates(const CLayerElement* e)
{
    return e->kind == LayerElementKind::Background || e->kind == LayerElementKind::Sprite ||
           e->kind == LayerElementKind::Tilemap;
}

struct CLayerBackgroundElement : CLayerElement
{
    CLayerBackgroundElement() : CLayerElement(LayerElementKind::Background) {}
    std::unique_ptr<LayerBackgroundSettings> settings;
};

struct CLayerInstanceElement : CLayerElement
{
    CLayerInstanceElement() : CLayerElement(LayerElementKind::Instance) {}
    int32_t instanceId = -1;
    CInstance* instance = nullptr; // bound at room start or when the instance is added
};

// A legacy tile as old tile layers and room tile entries carry it.
struct LayerLegacyTile
{
    int32_t x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF; // low 24 bits blend, top byte alpha x 255
};

// A run-time legacy tile in a tile block.
struct LayerRuntimeTile
{
    float x, y;
    int32_t background;
    int32_t left, top, width, height;
    float depth;
    int32_t id;
    float xscale, yscale;
    uint32_t blend;
    float alpha;
    uint8_t visible;
};

struct LayerTileBlock
{
    static constexpr int kSlots = 32;
    LayerRuntimeTile tiles[kSlots];
    int32_t used;
    LayerTileBlock* next;
    LayerTileBlock* prev;
};

struct CLayerOldTilemapElement : CLayerElement
{
    CLayerOldTilemapElement() : CLayerElement(LayerElementKind::OldTilemap) {}
    std::vector<LayerLegacyTile> tiles; // the legacy tile list; its size is the tile count
    bool hasTileList = false;
    LayerTileBlock* blocksHead = nullptr;
    LayerTileBlock* blocksTail = nullptr;
    int32_t blockCount = 0;
};

struct CLayerSpriteElement : CLayerElement
{
    CLayerSpriteElement() : CLayerElement(LayerElementKind::Sprite) {}
    int32_t spriteIndex = -1;
    float sequenceHeadPosition = 0.0f;
    float headDirection = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f, y = 0.0f;
};

struct CLayerTilemapElement : CLayerElement
{
    CLayerTilemapElement() : CLayerElement(LayerElementKind::Tilemap) {}
    ~CLayerTilemapElement() override;
    int32_t tileset = -1;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float frame = 0.0f;
    // width x height tile words row by row. They may lie in the loaded data file (never written through, never
    // freed); cellsOwned tells an allocation of this element apart.
    uint32_t* cells = nullptr;
    bool cellsOwned = false;
    uint32_t mask = 0x7FFFFFFF;

    // New cell storage of the size (a dimension below 2 becomes 1) with the overlapping cells kept; nothing when the
    // size is unchanged.
    void Resize(int32_t newWidth, int32_t newHeight);
};

struct CLayerParticleSystemElement : CLayerElement
{
    CLayerParticleSystemElement() : CLayerElement(LayerElementKind::ParticleSystem) {}
    int32_t systemIndex = -1;
};

struct CLayerTileElement : CLayerElement
{
    CLayerTileElement() : CLayerElement(LayerElementKind::Tile) {}
    uint8_t visible = 0;
    int32_t backgroundIndex = -1;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float reserved = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    int32_t left = 0, top = 0;
};

struct CLayerSequenceElement : CLayerElement
{
    CLayerSequenceElement() : CLayerElement(LayerElementKind::Sequence) {}
    int32_t sequenceIndex = -1;
    int32_t instanceIndex = -1;
    float speedScale = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f, y = 0.0f;
    float headPosition = 0.0f;
    uint32_t overrideMask = 0;
};

// A layer of a room. Records come from a pool and go back to it reset.
class CLayer
{
  public:
    CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;
    ~CLayer();

    int32_t id = -1;
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f;
    float hspeed = 0.0f, vspeed = 0.0f;
    uint8_t visible = 1;
    uint8_t deleting = 0;
    uint8_t dynamic = 0;
    // Compared without regard to case. Either a text of the loaded data file or ownedName's characters.
    const char* name = nullptr;
    std::string ownedName;
    RValue beginScript; // real -1: none
    RValue endScript;
    uint8_t effectEnabledNow = 1;
    uint8_t effectEnabled = 1;
    RValue effect; // undefined: none
    std::unique_ptr<LayerEffectSettings> effectSettings;
    int32_t shader = -1;
    CLayerElement* elementsHead = nullptr;
    CLayerElement* elementsTail = nullptr;
    int32_t elementCount = 0;
    int32_t animatedElements = 0; // the elements among them that a step animates (Layer_ElementAnimates)
    CLayer* next = nullptr;
    CLayer* prev = nullptr;
    QoObjectBase* proxy = nullptr; // the collectable stand-in, made when a struct or method value is stored

    void SetOwnedName(const char* text);
    // Script values: the begin and end scripts are checked first ("layer_script_begin :: invalid script reference"
    // and its sibling; the value is stored all the same); a struct or method value makes the proxy; the value is
    // stored as a copy with the proxy as the collector's current owner.
    void SetBeginScript(const RValue& value);
    void SetEndScript(const RValue& value);
    void SetEffect(const RValue& value);
    // A script index (not a struct, converting to an int32 >= 0) or a method.
    bool HasBeginScript() const;
    bool HasEndScript() const;
    // The layer's game-save record (read back by Layer_ReadSaved); false when the buffer had no room.
    bool Serialize(IBuffer* buffer) const;
};

// Global layer state of the run.
// The highest layer id a data file or a save may hold. New layers count up from the highest id met, so an id at the
// top of the range would leave none to count to; this leaves room for a billion more.
constexpr int32_t LAYER_MAX_READ_ID = 1 << 30;
extern int32_t Layer_LastId;
extern int32_t Layer_MaxRoomLayerId;
extern int32_t Layer_NextElementId;
extern int32_t Layer_TargetRoom;

// Pools: every layer and element record comes from one; records go back reset and are reused.
void Layer_InitPools();
bool Layer_PoolsReady();
CLayer* Layer_AllocLayer();
CLayerElement* Layer_AllocElement(LayerElementKind kind);
CLayerParticleSystemElement* Layer_AllocParticleSystemElement();
CLayerSequenceElement* Layer_AllocSequenceElement();
LayerTileBlock* Layer_AllocTileBlock();
void Layer_FreeTileBlock(LayerTileBlock* block);
// Releases the layer's owned data, resets it and returns it to its pool (its elements must be gone already).
void Layer_FreeLayer(CLayer* layer);
// Resets the element and returns it to its kind's pool.
void Layer_FreeElement(CLayerElement* element);
// Records taken from the pools and not yet returned (for tests and leak checks).
int32_t Layer_RecordsInUse();

// Lookups.
CLayer* Layer_FindById(CRoom* room, int32_t id);
CLayer* Layer_FindByName(CRoom* room, const char* name);
CLayerElement* Layer_FindElement(CRoom* room, int32_t elementId, CLayer** layerOut);
int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId);

// Puts the layer into the room's list before the first layer of greater depth, and into the layer map.
void Layer_InsertByDepth(CRoom* room, CLayer* layer);

// Builds the room's layers from a layer list of the room data (a count and the offsets of the layer entries). Every
// read is checked by the reader; false on the first fault (the layers read so far stay in the room).
bool Layer_LoadRoomLayers(CRoom* room, DataReader& reader, uint32_t listOffset);

// ---- Layers and elements at run time (Room_LayerEdit.cpp) ----

// The shared hidden instance that runs layer scripts (id 0, the internal hidden object); made when some layer holds a
// begin or end script, dropped at room end and by Layer_InitPools (left to the collector).
CInstance* Layer_GetScriptInstance();
void Layer_EnsureScriptInstance();
void Layer_DropScriptInstance();
// Detaches a layer's collectable proxy (the proxy forgets the layer and leaves the current container).
void Layer_DetachProxy(CLayer* layer);

// The room the layer built-ins work on: the current room when Layer_TargetRoom is -1, else that room's live record
// when it is persistent, else its resource, else the current room.
CRoom* Layer_GetTargetRoom();
void Layer_SetMaxRoomLayerId(int32_t id);

// A new layer with id max(Layer_LastId, Layer_MaxRoomLayerId) + 1, after the layers of equal depth. A null room
// makes the record but inserts it nowhere.
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
// The same, nameless and dynamic (deleted when its last element leaves).
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth);
// Adds an element with the next element id (not at the end) and, when asked, its run-time state; -1 for a null
// argument.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool createRuntime);
// Adds to the first layer of exactly that depth (dynamic only: a dynamic one, made when missing); -1 when none.
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool createRuntime,
                                bool dynamicOnly);
// layer_element_move: the element leaves its layer and joins the target (not at the end); an instance element's
// instance takes the target's id (depth unchanged) and is re-filed by its deactivated flag. An emptied dynamic layer
// stays.
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* target);
// Removes an element by id; an emptied dynamic layer is deleted when asked.
void Layer_DeleteElement(CRoom* room, int32_t elementId, bool deleteEmptyDynamicLayer, bool destroyInstance);

// ---- Run-time state and instance placement (Room_LayerInstances.cpp) ----

// Binds an instance element to its instance, builds an old tile layer's tile blocks, starts a sequence element's
// sequence instance; sets the runtime-created flag. Nothing when already created.
void Layer_CreateElementRuntime(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_ReleaseElementRuntime(CRoom* room, CLayerElement* element);
// Room end: every element's run-time state is released and the script instance dropped.
void Layer_ReleaseRoomElements(CRoom* room);
// Puts an instance on the layer it names, or on a dynamic layer of its depth (made when missing).
void Layer_PlaceInstance(CRoom* room, CInstance* instance);
// Makes or reuses the instance's element on the layer; the instance takes the layer's id and depth.
void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance);
// Takes the instance's element off the layer (an emptied dynamic layer is deleted).
void Layer_RemoveInstance(CRoom* room, CLayer* layer, CInstance* instance);
// Moves the instance's element to the end of its layer when deactivated, else to the front.
void Layer_RefileInstanceElement(CRoom* room, CInstance* instance);
// Re-files an instance after a depth change: a dynamic layer of its own moves (or merges) when the change is below
// 20, else the instance goes to a dynamic layer of the new depth.
void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance);
// Moves a layer to a new depth; a dynamic layer merges into a dynamic layer of that depth when asked.
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);
