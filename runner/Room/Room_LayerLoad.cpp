// Room-data layer reader: layer entries, their effect properties and their background, instance, asset, tile data.
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"

#include "DataFile/DataImage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Builds a room's layers from the loaded data file. Layer_LoadRoomLayers walks a list of offsets
// and has ReadLayer read each entry's header, link a new layer into the room, read its effect
// properties and then pass the cursor to the reader for its layer type. Those readers take element
// records from the pools, fill them and finish with AddElement. Faults are kept in the shared
// DataReader, so values are read in batches and Ok() is tested before they are used.
constexpr uint64_t kLegacyTileBytes = 48;
constexpr uint64_t kSpriteRecordBytes = 44;

// The kinds as stored in the file. The filter in ReadEffectProperties relies on PropertySampler
// being the highest value it handles.
enum PropertyKind : uint32_t
{
    PropertyReal = 0,
    PropertyColour = 1,
    PropertySampler = 2,
};

// Image files named by sampler properties are loaded by the effect itself, not carried as settings.
bool NamesImageFile(const char* text)
{
    // Matches the extension anywhere in the text and only in lower case: "noise.png" counts,
    // "noise.PNG" does not. Null text counts as no image.
    return text && (std::strstr(text, ".png") || std::strstr(text, ".jpg"));
}

// Reads the n properties at the cursor into effect parameters: a run of properties with one name (and one kind) is
// one parameter.
void ReadEffectProperties(DataReader& r, DataCursor& c, int32_t n, LayerEffectSettings& settings)
{
    // A run is recognised by the file offset of its name, not by the characters, so equal names
    // stored at two offsets make two parameters.
    uint32_t runName = 0, runKind = 0;
    LayerEffectParam* param = nullptr;
    for (int32_t i = 0; i < n && r.Ok(); ++i)
    {
        const uint32_t kind = c.U32();
        const uint32_t nameOffset = c.U32();
        const char* name = r.Text(nameOffset);
        const char* value = r.Text(c.U32());
        if (!r.Ok()) return;
        // All three words of the property are consumed by now, so a skipped one leaves the cursor
        // on the next property. The run is untouched as well: values of the same name on both
        // sides of a skipped one end up in the same parameter.
        if (NamesImageFile(value)) continue;
        if (kind > PropertySampler) continue;
        // A change of kind inside a run of one name starts a new parameter too: one parameter holds one type.
        if (!param || nameOffset != runName || kind != runKind)
        {
            settings.params.emplace_back();
            // The pointer is taken again after every emplace_back, because growing the container
            // may move the earlier parameters.
            param = &settings.params.back();
            param->name = name ? name : "";
            // Reals and colours both become Float, yet a real followed by a colour of the same
            // name still makes two parameters, since the run compares kinds and not types.
            param->type = kind == PropertySampler ? LayerEffectParam::Text : LayerEffectParam::Float;
            runName = nameOffset;
            runKind = kind;
        }
        switch (kind)
        {
        case PropertyReal:
            // strtod takes the leading number and yields 0 for text without one, so each property
            // adds exactly one value to the run.
            param->floats.push_back(value ? float(std::strtod(value, nullptr)) : 0.0f);
            break;
        case PropertyColour:
        {
            // "#AABBGGRR" as one hexadecimal number; its bytes from the lowest are the four channels.
            uint32_t word = 0;
            // "#FF0000FF" gives the word 0xFF0000FF and pushes 1, 0, 0, 1. Text without the
            // leading '#' leaves the word at 0 and pushes four zeros, so a colour adds four floats
            // either way.
            if (value && value[0] == '#') word = uint32_t(std::strtoull(value + 1, nullptr, 16));
            for (int b = 0; b < 4; ++b)
                param->floats.push_back(float((word >> (8 * b)) & 0xFF) / 255.0f);
            break;
        }
        default:
            param->texts.emplace_back(value ? value : "");
            break;
        }
    }
}

// The id has to be set before the call, as the room files the element under it. Passing false for
// atEnd puts each element of a freshly read layer in front of the earlier ones, so records A, B
// end up listed as B, A.
void AddElement(CRoom* room, CLayer* layer, CLayerElement* e)
{
    e->id = Layer_NextElementId++;
    room->AddElementToLayer(layer, e, false);
}

// The settings are read in full before an element is taken from the pool, so a failed read has no
// record to give back.
void ReadBackgroundData(CRoom* room, CLayer* layer, DataCursor& c)
{
    auto settings = std::make_unique<LayerBackgroundSettings>();
    settings->visible = c.U32() != 0;
    settings->foreground = c.U32() != 0;
    settings->spriteIndex = c.I32();
    settings->htiled = c.U32() != 0;
    settings->vtiled = c.U32() != 0;
    settings->stretch = c.U32() != 0;
    const uint32_t colour = c.U32();
    // The low 24 bits are the blend colour and the top byte is the alpha: 0x80FFFFFF gives blend
    // 0xFFFFFF and alpha 128/255, about 0.5.
    settings->blend = colour & 0xFFFFFF;
    settings->alpha = float(colour >> 24) / 255.0f;
    settings->imageIndex = c.F32();
    settings->imageSpeed = c.F32();
    settings->speedType = c.I32();
    if (!c.Reader().Ok()) return;
    auto* e = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LayerElementKind::Background));
    e->name = layer->name;
    e->settings = std::move(settings);
    AddElement(room, layer, e);
}

void ReadInstanceData(CRoom* room, CLayer* layer, DataCursor& c)
{
    // The entries of this list are the instance ids themselves, not file offsets, so a 0 is not
    // skipped here as it is in the other lists.
    OffsetList ids = c.List();
    for (uint32_t i = 0; i < ids.Count() && c.Reader().Ok(); ++i)
    {
        auto* e = static_cast<CLayerInstanceElement*>(Layer_AllocElement(LayerElementKind::Instance));
        // Needed before AddElement, which also enters the element in the room's map keyed by
        // instance id.
        e->instanceId = int32_t(ids[i]);
        AddElement(room, layer, e);
    }
}

void ReadLegacyTiles(CRoom* room, CLayer* layer, DataReader& r, uint32_t listOffset)
{
    // Offset 0 means the layer has no such list, which is not a fault.
    if (listOffset == 0) return;
    OffsetList list = r.List(listOffset);
    for (uint32_t i = 0; i < list.Count() && r.Ok(); ++i)
    {
        if (list[i] == 0) continue;
        // The record is twelve 4-byte fields, 48 bytes, including the two that are read and
        // dropped to keep the later fields in step. The end is computed in 64 bits so that an
        // offset near the top of the 32-bit range cannot wrap.
        DataCursor t = r.Cursor(list[i], uint64_t(list[i]) + kLegacyTileBytes);
        const int32_t x = t.I32(), y = t.I32();
        const int32_t background = t.I32();
        const int32_t left = t.I32(), top = t.I32(), width = t.I32(), height = t.I32();
        (void)t.I32(); // depth: not used by a tile element
        (void)t.I32(); // tile id: not used either
        const float xscale = t.F32(), yscale = t.F32();
        const uint32_t colour = t.U32();
        // Tested before the allocation, so a truncated record never becomes an element.
        if (!r.Ok()) return;
        auto* e = static_cast<CLayerTileElement*>(Layer_AllocElement(LayerElementKind::Tile));
        e->visible = 1;
        e->x = float(x);
        e->y = float(y);
        e->backgroundIndex = background;
        e->left = left;
        e->top = top;
        e->width = width;
        e->height = height;
        e->xscale = xscale;
        e->yscale = yscale;
        e->blend = colour & 0xFFFFFF;
        e->alpha = float(colour >> 24) / 255.0f;
        AddElement(room, layer, e);
    }
}

// Sprite and sequence records share one 44-byte layout.
struct AssetRecord
{
    const char* name;
    // A sprite or a sequence index, depending on which list the record came from.
    int32_t index;
    int32_t x, y;
    float xscale, yscale;
    uint32_t colour;
    float speed;
    int32_t speedType;
    float position;
    float rotation;
};

// Reads the eleven 4-byte fields strictly in file order. The result is the state of the whole
// reader, so the contents of `a` count only when it is true.
bool ReadAssetRecord(DataReader& r, uint32_t at, AssetRecord& a)
{
    DataCursor t = r.Cursor(at, uint64_t(at) + kSpriteRecordBytes);
    a.name = t.Text();
    a.index = t.I32();
    a.x = t.I32();
    a.y = t.I32();
    a.xscale = t.F32();
    a.yscale = t.F32();
    a.colour = t.U32();
    a.speed = t.F32();
    a.speedType = t.I32();
    a.position = t.F32();
    a.rotation = t.F32();
    return r.Ok();
}

// Reads a list of asset records into elements of one kind: the placement is common, `fill` sets the rest.
template <class Element, class Fill>
void ReadAssetList(CRoom* room, CLayer* layer, DataReader& r, uint32_t listOffset, LayerElementKind kind, Fill fill)
{
    if (listOffset == 0) return;
    OffsetList list = r.List(listOffset);
    for (uint32_t i = 0; i < list.Count() && r.Ok(); ++i)
    {
        AssetRecord a;
        // A zero entry is passed over and the loop goes on; after a failed read the loop condition
        // ends it.
        if (list[i] == 0 || !ReadAssetRecord(r, list[i], a)) continue;
        auto* e = static_cast<Element*>(Layer_AllocElement(kind));
        e->name = a.name;
        e->x = float(a.x);
        e->y = float(a.y);
        e->xscale = a.xscale;
        e->yscale = a.yscale;
        e->blend = a.colour;
        e->alpha = float(a.colour >> 24) / 255.0f;
        e->speedType = a.speedType;
        e->angle = a.rotation;
        // Runs before AddElement because adding the element asks Layer_ElementAnimates about it,
        // so its fields must be complete by then.
        fill(e, a);
        AddElement(room, layer, e);
    }
}

void ReadSprites(CRoom* room, CLayer* layer, DataReader& r, uint32_t listOffset)
{
    ReadAssetList<CLayerSpriteElement>(room, layer, r, listOffset, LayerElementKind::Sprite,
                                       [](CLayerSpriteElement* e, const AssetRecord& a)
                                       {
                                           e->spriteIndex = a.index;
                                           e->imageSpeed = a.speed;
                                           e->imageIndex = a.position;
                                           // The one stored position starts both the image index
                                           // and the sequence head.
                                           e->sequenceHeadPosition = a.position;
                                       });
}

void ReadSequences(CRoom* room, CLayer* layer, DataReader& r, uint32_t listOffset)
{
    ReadAssetList<CLayerSequenceElement>(room, layer, r, listOffset, LayerElementKind::Sequence,
                                         [](CLayerSequenceElement* e, const AssetRecord& a)
                                         {
                                             e->sequenceIndex = a.index;
                                             e->speedScale = a.speed;
                                             e->headPosition = a.position;
                                         });
}

void ReadTilemapData(CRoom* room, CLayer* layer, DataReader& r, DataCursor& c)
{
    const int32_t tileset = c.I32();
    const int32_t width = c.I32();
    const int32_t height = c.I32();
    // A negative tileset means no tilemap: the layer stays without an element and the load goes
    // on.
    if (!r.Ok() || tileset < 0) return;
    if (width < 0 || height < 0)
    {
        r.Fail("layer " + std::to_string(layer->id) + " has a tilemap of " + std::to_string(width) + " x " +
               std::to_string(height) + " cells");
        return;
    }
    // Widened before multiplying: 65536 x 65536 cells is 4294967296, which does not fit in 32
    // bits. Even the largest two sizes times 4 bytes still fit in 64.
    const uint64_t cellCount = uint64_t(width) * uint64_t(height);
    // Taken before the skip, since it marks the first cell. The skip then checks that the whole
    // table is present before a pointer to it is formed.
    const uint64_t at = c.Position();
    if (!c.Skip(cellCount * 4)) return;
    uint32_t* cells = nullptr;
    bool owned = false;
    if (cellCount > 0)
    {
        const uint8_t* words = r.Image().Base() + at;
        // The cells stay in the loaded file, which is never written through; a misaligned table gets a copy.
        if (reinterpret_cast<uintptr_t>(words) % alignof(uint32_t) == 0)
            cells = const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(words));
        else
        {
            cells = new uint32_t[cellCount];
            std::memcpy(cells, words, cellCount * 4);
            owned = true;
        }
    }
    auto* e = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LayerElementKind::Tilemap));
    e->tileset = tileset;
    e->width = width;
    e->height = height;
    e->cells = cells;
    // Tells the element's destructor whether to delete the cells. Cells that are not owned point
    // into the loaded image, which must therefore outlive the element.
    e->cellsOwned = owned;
    e->name = layer->name;
    AddElement(room, layer, e);
}

bool ReadLayer(CRoom* room, DataReader& r, uint32_t at)
{
    DataCursor c = r.Cursor(at);
    const char* name = c.Text();
    const int32_t id = c.I32();
    const uint32_t type = c.U32();
    const int32_t depth = c.I32();
    const float x = c.F32(), y = c.F32();
    const float hspeed = c.F32(), vspeed = c.F32();
    const bool visible = c.U32() != 0;
    const bool effectEnabled = c.U32() != 0;
    const char* effectType = c.Text();
    const int32_t propertyCount = c.I32();
    if (!r.Ok()) return false;
    if (id > LAYER_MAX_READ_ID) return r.Fail("layer " + std::to_string(id) + " has an id out of range");
    if (propertyCount < 0) return r.Fail("layer " + std::to_string(id) + " has a negative property count");

    // The layer joins the room before its elements are read, so a fault half way leaves nothing unowned.
    CLayer* layer = Layer_AllocLayer();
    // Only the pointer is stored, unlike in SetOwnedName, so the text must stay valid as long as
    // the layer uses it.
    layer->name = name;
    layer->id = id;
    layer->depth = depth;
    layer->x = x;
    layer->y = y;
    layer->hspeed = hspeed;
    layer->vspeed = vspeed;
    layer->visible = visible;
    layer->effectEnabled = layer->effectEnabledNow = effectEnabled;
    // Depth and id must be set by now: the first decides the place in the list, the second is the
    // key in the layer map.
    Layer_InsertByDepth(room, layer);
    if (id > Layer_MaxRoomLayerId) Layer_MaxRoomLayerId = id;

    // The property table must lie in the file before anything is read from it.
    DataCursor properties = c;
    // Each property is three 4-byte words (kind, name offset, value offset), so five of them take
    // 60 bytes.
    if (!c.Skip(uint64_t(propertyCount) * 12)) return false;
    if (effectType)
    {
        layer->effectSettings = std::make_unique<LayerEffectSettings>();
        layer->effectSettings->type = effectType;
        ReadEffectProperties(r, properties, propertyCount, *layer->effectSettings);
        if (!r.Ok()) return false;
    }

    switch (RoomLayerType(type))
    {
    case RoomLayerType::Background:
        ReadBackgroundData(room, layer, c);
        break;
    case RoomLayerType::Instances:
        ReadInstanceData(room, layer, c);
        break;
    case RoomLayerType::Assets:
    {
        const uint32_t tiles = c.U32(), sprites = c.U32(), sequences = c.U32();
        if (!r.Ok()) return false;
        // As each element goes in front, sequences end up ahead of sprites, and sprites ahead of
        // tiles, in the element list.
        ReadLegacyTiles(room, layer, r, tiles);
        ReadSprites(room, layer, r, sprites);
        ReadSequences(room, layer, r, sequences);
        break;
    }
    case RoomLayerType::Tiles:
        ReadTilemapData(room, layer, r, c);
        break;
    case RoomLayerType::Effect:
        // Settings exist only if the entry named an effect type, hence the test.
        if (layer->effectSettings) layer->effectSettings->affectsSingleLayerOnly = 0;
        break;
    default:
        // A layer of another type stays in the room without elements.
        break;
    }
    // The data readers return nothing; a fault in one of them reaches the caller through the
    // reader's state.
    return r.Ok();
}

} // namespace

// Returns false at the first faulty layer. Layers read up to then, including the faulty one if it
// was already linked, stay in the room until CRoom::ClearLayers takes them down.
bool Layer_LoadRoomLayers(CRoom* room, DataReader& r, uint32_t listOffset)
{
    if (!room || listOffset == 0) return r.Ok();
    OffsetList list = r.List(listOffset);
    if (list.Empty()) return r.Ok();
    Layer_InitPools();
    for (uint32_t i = 0; i < list.Count(); ++i)
    {
        if (list[i] == 0) continue;
        if (!ReadLayer(room, r, list[i])) return false;
    }
    return r.Ok();
}
