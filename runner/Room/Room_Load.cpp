// ROOM entry reader: one room resource from its entry, backgrounds, views, instance and tile entries, layers.
#include "Room/Room_Class.h"

#include "Room/Room_Camera.h"
#include "Room/Room_Layers.h"
#include "DataFile/DataImage.h"
#include "Physics/Physics_World.h"
#include "Sequence/Sequence_Instance.h"

#include <cmath>

namespace
{

// Fills one CRoom from its entry in the room data. LoadFromEntry resets the room and reads the
// head of the entry, which holds the offsets of the background, view, instance and tile lists,
// then passes each list to a helper that writes into the room. The helpers return nothing: they
// stop at a reader fault, and LoadFromEntry looks at r.Ok() once they have run. Layers and
// sequences come last, and only when the version in the upper half of the flags word says the
// entry has them.
constexpr int kSlots = 8;

// Entry field offsets.
constexpr uint32_t kPhysicsAt = 56;
// Three floats start here: gravity x at 76, gravity y at 80 and pixels-to-metres at 84. They end
// at 88, where the layer list offset sits.
constexpr uint32_t kGravityAt = 76;
constexpr uint32_t kLayerListAt = 88;
constexpr uint32_t kSequenceListAt = 92;

// The flag bits come from the low half of the flags word; the high half is the format version.
constexpr uint32_t kFlagViewsEnabled = 0x1;
constexpr uint32_t kFlagClearViewBackground = 0x2;
constexpr uint32_t kFlagKeepDisplayBuffer = 0x4;

// Float to int32 toward zero; NaN and out-of-range values (which the plain conversion leaves undefined) saturate.
int32_t TruncateToInt(float v)
{
    // NaN has to go first: both comparisons below are false for it, so it would reach the cast.
    if (std::isnan(v)) return 0;
    // As a float this limit rounds up to 2^31, so 2^31 itself saturates, while the next float
    // below it, 2147483520, still converts exactly.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(v);
}

// The position in the list is the slot number. A zero offset leaves its slot as Clear left it, and
// entries past the eighth are ignored.
void ReadBackgrounds(CRoom& room, DataReader& r, uint32_t listOffset, const RoomLoadContext& context)
{
    if (listOffset == 0) return;
    OffsetList list = r.List(listOffset);
    for (uint32_t i = 0; i < list.Count() && i < kSlots && r.Ok(); ++i)
    {
        if (list[i] == 0) continue;
        DataCursor c = r.Cursor(list[i]);
        CRoomBackground b;
        b.visible = c.I32() != 0;
        b.foreground = c.I32() != 0;
        b.index = c.I32();
        b.x = float(c.I32());
        b.y = float(c.I32());
        b.htiled = c.I32() != 0;
        b.vtiled = c.I32() != 0;
        b.hspeed = float(c.I32());
        b.vspeed = float(c.I32());
        const bool stretch = c.I32() != 0;
        // The record is built in a local and stored only when it was read whole, so a fault leaves
        // the slot untouched.
        if (!r.Ok()) return;
        int32_t w = 0, h = 0;
        // Stretching becomes a scale: a 1024 wide room with a 256 wide background gives xscale 4.
        // A size of zero or less keeps the default scale and avoids a division by zero. The room's
        // width and height must have been read by now.
        if (stretch && context.backgroundSize && context.backgroundSize(b.index, w, h))
        {
            if (w > 0) b.xscale = float(room.width) / float(w);
            if (h > 0) b.yscale = float(room.height) / float(h);
        }
        room.backgrounds[i] = b;
    }
}

// Unlike the backgrounds, the fields go straight into the room's view, so a fault can leave a view
// half filled; LoadFromEntry then returns false.
void ReadViews(CRoom& room, DataReader& r, uint32_t listOffset)
{
    if (listOffset == 0) return;
    OffsetList list = r.List(listOffset);
    for (uint32_t i = 0; i < list.Count() && i < kSlots && r.Ok(); ++i)
    {
        if (list[i] == 0) continue;
        DataCursor c = r.Cursor(list[i]);
        CRoomView& v = room.views[i];
        v.visible = c.I32() != 0;
        v.xview = float(c.I32());
        v.yview = float(c.I32());
        v.wview = float(c.I32());
        v.hview = float(c.I32());
        v.xport = c.I32();
        v.yport = c.I32();
        v.wport = c.I32();
        v.hport = c.I32();
        v.hborder = c.I32();
        v.vborder = c.I32();
        v.hspeed = c.I32();
        v.vspeed = c.I32();
        v.followObject = c.I32();
        v.angle = 0.0f;
        if (!r.Ok()) return;
        // Made only once the view was read whole, and for invisible views too, since the camera
        // takes its values from v.
        if (g_RoomLayersEnabled) v.cameraId = g_CameraManager.CreateCameraFromView(v)->GetId();
    }
}

// Zero offsets are skipped, not stored, so positions in the table can differ from those in the
// list: three offsets with the middle one zero give two entries. The table reaches the room only
// after the loop, so a fault within an entry leaves the room without it.
void ReadInstances(CRoom& room, DataReader& r, uint32_t listOffset, const RoomLoadContext& context)
{
    if (listOffset == 0) return;
    OffsetList list = r.List(listOffset);
    // An empty list leaves instanceEntries unset, whereas ReadTiles stores an empty table for one.
    if (list.Empty()) return;
    auto table = std::make_shared<std::vector<RoomInstanceEntry>>();
    table->reserve(list.Count());
    for (uint32_t i = 0; i < list.Count() && r.Ok(); ++i)
    {
        if (list[i] == 0) continue;
        DataCursor c = r.Cursor(list[i]);
        RoomInstanceEntry e;
        e.x = c.I32();
        e.y = c.I32();
        e.objectIndex = c.I32();
        e.id = c.I32();
        e.creationCode = c.I32();
        e.xscale = c.F32();
        e.yscale = c.F32();
        e.imageSpeed = c.F32();
        e.imageIndex = c.I32();
        e.colour = c.U32();
        e.angle = c.F32();
        e.preCreateCode = c.I32();
        // Checked before addInstanceCode is called, so an entry that was cut short adds nothing to
        // the code table.
        if (!r.Ok()) return;
        // Each entry gets code-table entries of its own. They are kept here, not written back into the loaded file,
        // so reading the same file again (a restart) starts from the file's own code indices.
        if (context.addInstanceCode)
        {
            e.creationCode = context.addInstanceCode(e.creationCode, false);
            e.preCreateCode = context.addInstanceCode(e.preCreateCode, true);
        }
        table->push_back(e);
    }
    room.instanceEntries = std::move(table);
}

void ReadTiles(CRoom& room, DataReader& r, uint32_t listOffset)
{
    if (listOffset == 0) return;
    OffsetList list = r.List(listOffset);
    auto table = std::make_shared<std::vector<RoomTileEntry>>();
    table->reserve(list.Count());
    for (uint32_t i = 0; i < list.Count() && r.Ok(); ++i)
    {
        if (list[i] == 0) continue;
        DataCursor c = r.Cursor(list[i]);
        RoomTileEntry e;
        e.x = c.I32();
        e.y = c.I32();
        e.background = c.I32();
        e.sourceX = c.I32();
        e.sourceY = c.I32();
        e.width = c.I32();
        e.height = c.I32();
        e.depth = c.I32();
        e.id = c.I32();
        e.xscale = c.F32();
        e.yscale = c.F32();
        e.colour = c.U32();
        if (!r.Ok()) return;
        table->push_back(e);
    }
    // The count is taken before the move, which leaves the local pointer null.
    room.tileCount = int32_t(table->size());
    room.tileEntries = std::move(table);
}

} // namespace

// Returns false at the first fault and leaves the room partly filled, so the caller must discard
// it, as ReadRoomChunk does. The room can be loaded again, because the old contents and maps are
// dropped first.
bool CRoom::LoadFromEntry(DataReader& r, uint32_t at, const RoomLoadContext& context)
{
    Clear();
    layerMap.FreeElements();
    elementMap.FreeElements();
    instanceElementMap.FreeElements();
    InitMaps();
    m_freed = false;
    hasEntry = true;
    entryOffset = at;

    // The cursor walks the head field by field, so the order of these reads is the layout of the
    // entry. Later fields are reached by their offset from the entry's start.
    DataCursor c = r.Cursor(at);
    const char* entryName = c.Text();
    const char* entryCaption = c.Text();
    width = c.I32();
    height = c.I32();
    speed = c.I32();
    persistent = c.I32() != 0;
    colour = c.U32();
    showColour = c.I32() != 0;
    creationCodeIndex = c.I32();
    const uint32_t flags = c.U32();
    const uint32_t backgroundList = c.U32();
    const uint32_t viewList = c.U32();
    const uint32_t instanceList = c.U32();
    const uint32_t tileList = c.U32();
    if (!r.Ok()) return false;
    // A flags word of 0x00030001 means version 3 with views enabled. The value is signed, so a
    // high half of 0x8000 or more turns negative and no layers or sequences are read.
    const int16_t formatVersion = int16_t(flags >> 16);

    name = entryName ? entryName : "";
    caption = entryCaption ? entryCaption : "";
    if (context.interpreted)
    {
        creationCodeText.clear();
        creationCode = (creationCodeIndex != -1 && context.makeCode) ? context.makeCode(creationCodeIndex) : nullptr;
    }
    viewsEnabled = flags & kFlagViewsEnabled;
    clearViewBackground = flags & kFlagClearViewBackground;
    // The bit has the opposite sense of the field: when it is set, the display buffer is not
    // cleared.
    clearDisplayBuffer = !(flags & kFlagKeepDisplayBuffer);

    hasPhysicsWorld = false;
    if (context.bytecodeVersion >= 6)
    {
        hasPhysicsWorld = r.I32(uint64_t(at) + kPhysicsAt) != 0;
        // Gravity is kept in whole numbers, so 9.8 becomes 9 and -0.5 becomes 0.
        gravityX = TruncateToInt(r.F32(uint64_t(at) + kGravityAt));
        gravityY = TruncateToInt(r.F32(uint64_t(at) + kGravityAt + 4));
        pixelsToMetres = r.F32(uint64_t(at) + kGravityAt + 8);
        if (!r.Ok()) return false;
        if (hasPhysicsWorld)
        {
            // Without a rate from the context, the physics world steps at the room's own speed.
            const int32_t steps = context.physicsStepsPerSecond > 0 ? context.physicsStepsPerSecond : speed;
            // The room holds its world by a raw pointer, so a world still held is deleted before
            // the pointer is overwritten.
            delete physicsWorld;
            physicsWorld = new CPhysicsWorld(pixelsToMetres, steps);
            physicsWorld->SetGravity(float(gravityX), float(gravityY));
        }
    }

    ReadBackgrounds(*this, r, backgroundList, context);
    ReadViews(*this, r, viewList);
    ReadInstances(*this, r, instanceList, context);
    ReadTiles(*this, r, tileList);
    // One check covers all four helpers, since none of them reports a fault itself.
    if (!r.Ok()) return false;

    // The layer list field is looked at only from version 2 on, and the sequence list field only
    // from version 3 on; for older entries those offsets are not read.
    if (formatVersion >= 2)
    {
        const uint32_t layerList = r.U32(uint64_t(at) + kLayerListAt);
        if (!r.Ok() || !Layer_LoadRoomLayers(this, r, layerList)) return false;
    }
    if (formatVersion >= 3)
    {
        sequenceListOffset = r.U32(uint64_t(at) + kSequenceListAt);
        if (!r.Ok()) return false;
        if (sequenceListOffset != 0)
        {
            // A count and that many sequence indices.
            OffsetList list = r.List(sequenceListOffset);
            if (!r.Ok()) return false;
            // The list reader is used for plain numbers here: the values are indices, no cursor is
            // opened on them, and a 0 is kept instead of skipped. The fault check above comes
            // first, so a bad count does not size this vector.
            std::vector<int32_t> sequences(list.Count());
            for (uint32_t i = 0; i < list.Count(); ++i)
                sequences[i] = int32_t(list[i]);
            Sequence_AddRoomSequences(this, sequences);
        }
    }
    return true;
}
