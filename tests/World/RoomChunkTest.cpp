// Rooms: the "ROOM" reader against the writer (every field), malformed entries, code-entry translation across a
// reload, the room order of the header, the registry and the room copy.
#include "WorldFixture.h"

#include "Instance/Instance_Main.h"

namespace
{

using gamedata::GameDataWriter;
using gamedata::RoomDesc;

// The room-instance code table as the loader would keep it: one raw code index per entry.
std::vector<std::pair<int32_t, bool>>& CodeTable()
{
    // One table serves the whole test program and nothing empties it between tests, so a test that
    // checks its size must clear it before reading.
    static std::vector<std::pair<int32_t, bool>> table;
    return table;
}
int32_t AddInstanceCode(int32_t codeIndex, bool preCreate)
{
    CodeTable().push_back({codeIndex, preCreate});
    // The result is the position of the entry just pushed, which the reader stores in the
    // instance's code field. With an empty table, code 11 gets entry 0 and code 12 gets entry 1.
    return int32_t(CodeTable().size()) - 1;
}
bool BackgroundSize(int32_t index, int32_t& w, int32_t& h)
{
    // FullRoom's second background uses index 4, so its stretch has a size to work from. Every
    // other index reports no size and leaves w and h untouched.
    if (index != 4) return false;
    w = 512;
    h = 768;
    return true;
}

// Builds what ReadRooms needs from outside: the bytecode version, which decides whether the
// physics fields are read, and the two hooks above. The default of 15 reads physics; a test passes
// 5 to see it skipped.
RoomLoadContext Context(uint8_t bytecodeVersion = 15)
{
    RoomLoadContext c;
    c.bytecodeVersion = bytecodeVersion;
    c.addInstanceCode = &AddInstanceCode;
    c.backgroundSize = &BackgroundSize;
    return c;
}

// A room with nearly every field set to a value of its own, so that a field read from the wrong
// offset shows up as a wrong number. Several tests check these literals, so a change here must be
// carried into their expectations.
RoomDesc FullRoom()
{
    RoomDesc r;
    r.name = "rm_sea";
    r.caption = "The Sea";
    r.width = 2048;
    r.height = 1536;
    r.speed = 60;
    r.persistent = true;
    r.colour = 0x336699;
    r.showColour = false;
    r.creationCode = 7;
    r.viewsEnabled = true;
    r.clearViewBackground = true;
    r.clearDisplayBuffer = false;
    r.physics = true;
    // Both gravity values have fractions on purpose: the room keeps whole numbers, and only with a
    // fraction of each sign can truncation be told from rounding or flooring.
    r.gravityX = 1.9f;
    r.gravityY = -10.7f;
    r.pixelsToMetres = 0.05f;
    // The last member asks for stretching. Only the second background sets it, so the first must
    // keep a scale of 1.
    r.backgrounds = {{true, true, 3, 10, 20, false, true, 2, -1, false},
                     {false, false, 4, 0, 0, true, true, 0, 0, true}};
    // The second view is left at its defaults but still counts as an entry, which matters where
    // cameras are handed out per view entry.
    r.views = {{true, 100, 200, 320, 240, 8, 16, 640, 480, 40, 50, 4, 5, 12}, {}};
    // The second instance has no object and no code. It must still be read as an entry, yet make
    // no instance when a room is started.
    r.instances = {{30, 40, 2, 100007, 11, 2.0f, 0.5f, 0.25f, 3, 0x80FF0000, 45.0f, 12},
                   {-5, 6, -1, 100008, -1, 1, 1, 1, 0, 0xFFFFFFFF, 0, -1}};
    // The colour packs alpha in its top byte and the blend in the lower three: 0x40 is 64, and
    // 0x123456 remains.
    r.tiles = {{64, 96, 2, 16, 32, 48, 24, 1000, 10000001, 1.5f, 2.5f, 0x40123456}};
    return r;
}

using RoomChunk = WorldTest;

TEST_F(RoomChunk, EveryFieldOfAnEntryIsRead)
{
    GameDataWriter w;
    w.AddRoom(FullRoom());
    BuiltFile f(w);
    // Entries left by an earlier test would break the count of four checked below.
    CodeTable().clear();
    DataError error;
    ASSERT_TRUE(ReadRooms(f, Context(), error)) << error.Text();
    ASSERT_EQ(Room_Count(), 1);
    const CRoom* r = Room_Get(0);
    ASSERT_NE(r, nullptr);

    EXPECT_EQ(r->name, "rm_sea");
    EXPECT_STREQ(Room_GetName(0), "rm_sea");
    EXPECT_EQ(r->caption, "The Sea");
    EXPECT_EQ(r->width, 2048);
    EXPECT_EQ(r->height, 1536);
    EXPECT_EQ(r->speed, 60);
    EXPECT_TRUE(r->persistent);
    EXPECT_EQ(r->colour, 0x336699u);
    EXPECT_FALSE(r->showColour);
    EXPECT_EQ(r->creationCodeIndex, 7);
    EXPECT_TRUE(r->viewsEnabled);
    EXPECT_TRUE(r->clearViewBackground);
    EXPECT_FALSE(r->clearDisplayBuffer);
    EXPECT_TRUE(r->hasPhysicsWorld);
    EXPECT_EQ(r->gravityX, 1); // toward zero
    EXPECT_EQ(r->gravityY, -10);
    EXPECT_FLOAT_EQ(r->pixelsToMetres, 0.05f);
    // A room read from a file has an entry but does not own it, unlike one made by Room_Add, which
    // owns its entry.
    EXPECT_TRUE(r->hasEntry);
    EXPECT_FALSE(r->ownsEntry);

    const CRoomBackground& b0 = r->backgrounds[0];
    EXPECT_TRUE(b0.visible);
    EXPECT_TRUE(b0.foreground);
    EXPECT_EQ(b0.index, 3);
    EXPECT_EQ(b0.x, 10.0f);
    EXPECT_EQ(b0.y, 20.0f);
    EXPECT_FALSE(b0.htiled);
    EXPECT_TRUE(b0.vtiled);
    EXPECT_EQ(b0.hspeed, 2.0f);
    EXPECT_EQ(b0.vspeed, -1.0f);
    EXPECT_EQ(b0.xscale, 1.0f);
    EXPECT_EQ(b0.blend, 0xFFFFFFu);
    EXPECT_EQ(b0.alpha, 1.0f);
    // Stretched over the room: 2048 / 512 and 1536 / 768.
    EXPECT_EQ(r->backgrounds[1].xscale, 4.0f);
    EXPECT_EQ(r->backgrounds[1].yscale, 2.0f);
    EXPECT_EQ(r->backgrounds[2].index, -1); // no entry: defaults

    const CRoomView& v = r->views[0];
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.xview, 100.0f);
    EXPECT_EQ(v.yview, 200.0f);
    EXPECT_EQ(v.wview, 320.0f);
    EXPECT_EQ(v.hview, 240.0f);
    EXPECT_EQ(v.xport, 8);
    EXPECT_EQ(v.yport, 16);
    EXPECT_EQ(v.wport, 640);
    EXPECT_EQ(v.hport, 480);
    EXPECT_EQ(v.hborder, 40);
    EXPECT_EQ(v.vborder, 50);
    EXPECT_EQ(v.hspeed, 4);
    EXPECT_EQ(v.vspeed, 5);
    EXPECT_EQ(v.followObject, 12);
    EXPECT_EQ(v.angle, 0.0f);
    EXPECT_EQ(v.cameraId, -1); // no cameras without layers
    // This view does have an entry in the file, but a default one, so it stays invisible.
    EXPECT_FALSE(r->views[1].visible);

    ASSERT_EQ(r->InstanceEntryCount(), 2);
    const RoomInstanceEntry& i0 = (*r->instanceEntries)[0];
    EXPECT_EQ(i0.x, 30);
    EXPECT_EQ(i0.y, 40);
    EXPECT_EQ(i0.objectIndex, 2);
    EXPECT_EQ(i0.id, 100007);
    EXPECT_EQ(i0.xscale, 2.0f);
    EXPECT_EQ(i0.yscale, 0.5f);
    EXPECT_EQ(i0.imageSpeed, 0.25f);
    EXPECT_EQ(i0.imageIndex, 3);
    EXPECT_EQ(i0.colour, 0x80FF0000u);
    EXPECT_EQ(i0.angle, 45.0f);
    // The code fields name entries of the room-instance code table made for them, creation code first.
    ASSERT_EQ(CodeTable().size(), 4u);
    // The stored field is a position in the code table, not the file's code index. Looking it up
    // gives back 11, and the flag tells creation code (false) from pre-create code (true).
    EXPECT_EQ(CodeTable()[size_t(i0.creationCode)], std::make_pair(11, false));
    EXPECT_EQ(CodeTable()[size_t(i0.preCreateCode)], std::make_pair(12, true));
    EXPECT_EQ((*r->instanceEntries)[1].objectIndex, -1);
    // An index of -1 is passed through the hook like any other and gets its own table entry, which
    // is why two instances with two codes each give four entries.
    EXPECT_EQ(CodeTable()[size_t((*r->instanceEntries)[1].creationCode)].first, -1);

    ASSERT_EQ(r->TileEntryCount(), 1);
    EXPECT_EQ(r->tileCount, 1);
    const RoomTileEntry& t = (*r->tileEntries)[0];
    EXPECT_EQ(t.x, 64);
    EXPECT_EQ(t.y, 96);
    EXPECT_EQ(t.background, 2);
    EXPECT_EQ(t.sourceX, 16);
    EXPECT_EQ(t.sourceY, 32);
    EXPECT_EQ(t.width, 48);
    EXPECT_EQ(t.height, 24);
    EXPECT_EQ(t.depth, 1000);
    EXPECT_EQ(t.id, 10000001);
    EXPECT_EQ(t.xscale, 1.5f);
    EXPECT_EQ(t.yscale, 2.5f);
    EXPECT_EQ(t.colour, 0x40123456u);
}

// Three variants of one room are read in a single pass: format version 2 with a layer, version 1
// without layers, and the unchanged room. A second file with version 3 then covers the sequence
// list.
TEST_F(RoomChunk, OlderBytecodeSkipsPhysicsAndFlagsDecideViewsClearingAndLists)
{
    GameDataWriter w;
    RoomDesc r = FullRoom();
    w.AddRoom(r);
    // Flags with bits 0 and 2 and format version 2: views on, no view-background clear, display buffer kept.
    r.clearViewBackground = false;
    r.clearDisplayBuffer = false;
    r.formatVersion = 2;
    r.layers = {gamedata::LayerDesc{}};
    w.AddRoom(r);
    // With version 1 and no layers, the third room must report a layer count of 0 rather than
    // carry over the 1 of the room before it.
    r.formatVersion = 1;
    r.layers.clear();
    w.AddRoom(r);
    BuiltFile f(w);
    DataError error;
    // The entry itself still carries the physics values of FullRoom. Only the version given to the
    // reader is low, so the zeros below show that the reader leaves those fields alone.
    ASSERT_TRUE(ReadRooms(f, Context(5), error)) << error.Text();
    const CRoom* old = Room_Get(0);
    EXPECT_FALSE(old->hasPhysicsWorld);
    EXPECT_EQ(old->gravityX, 0);
    EXPECT_EQ(old->pixelsToMetres, 0.0f);

    const CRoom* flagged = Room_Get(1);
    EXPECT_TRUE(flagged->viewsEnabled);
    EXPECT_FALSE(flagged->clearViewBackground);
    EXPECT_FALSE(flagged->clearDisplayBuffer);
    EXPECT_EQ(flagged->layerCount, 1);
    // Version 2 has no sequence list, so the offset stays 0; from the version 3 file below it is
    // set.
    EXPECT_EQ(flagged->sequenceListOffset, 0u);

    EXPECT_EQ(Room_Get(2)->layerCount, 0);
    RoomDesc v3;
    v3.formatVersion = 3;
    GameDataWriter w3;
    w3.AddRoom(v3);
    BuiltFile f3(w3);
    ASSERT_TRUE(ReadRooms(f3, Context(), error)) << error.Text();
    EXPECT_NE(Room_Get(0)->sequenceListOffset, 0u);
    // The offset is set even though the list is empty: the word it points at is the count, which
    // is 0.
    EXPECT_EQ(f3.Word(Room_Get(0)->sequenceListOffset), 0u);
}

TEST_F(RoomChunk, EmptySlotsCountButHoldNoRoom)
{
    GameDataWriter w;
    for (int i = 0; i < 6; ++i)
    {
        RoomDesc r;
        r.name = "rm_" + std::to_string(i);
        w.AddRoom(r);
    }
    // The slot keeps its place in the chunk's list, so rm_5 stays at index 5 instead of moving
    // down to 4.
    w.rooms[4] = std::nullopt;
    BuiltFile f(w);
    DataError error;
    ASSERT_TRUE(ReadRooms(f, Context(), error)) << error.Text();
    EXPECT_EQ(Room_Count(), 6);
    // Six slots less the empty one. Code that loops up to Room_Count must therefore expect a null
    // room.
    EXPECT_EQ(Room_CountUsed(), 5);
    EXPECT_FALSE(Room_Exists(4));
    EXPECT_EQ(Room_Get(4), nullptr);
    EXPECT_STREQ(Room_GetName(4), "<undefined>");
    // Index 6 is one past the end and gets the same placeholder name as an empty slot.
    EXPECT_STREQ(Room_GetName(6), "<undefined>");
    EXPECT_EQ(Room_Find("rm_5"), 5);
    // Names are compared with regard to case.
    EXPECT_EQ(Room_Find("RM_5"), -1);
    EXPECT_EQ(Room_Find("rm_4"), -1);
    // An entry without instances has no instance table.
    EXPECT_EQ(Room_Get(0)->instanceEntries, nullptr);
}

TEST_F(RoomChunk, MalformedEntriesAreRefusedNamingTheChunk)
{
    // Faults as (word of the first entry to overwrite, value), or a word of a list the entry points at.
    struct Fault
    {
        const char* label;
        int entryWord; // >= 0: this word of the entry
        int listAt;    // >= 0: the entry word holding a list offset; the list's count is overwritten
        uint32_t value;
    };
    const Fault faults[] = {
        {"name outside the file", 0, -1, 0xFFFFFF00},         {"background list outside", 10, -1, 0xFFFFFFF0},
        {"view list count past the end", -1, 11, 0x10000000}, {"instance list count past the end", -1, 12, 0x40000000},
        {"tile list count past the end", -1, 13, 0xFFFFFFFF}, {"layer list outside", 22, -1, 0x7FFFFFF0},
    };
    for (const Fault& fault : faults)
    {
        SCOPED_TRACE(fault.label);
        GameDataWriter w;
        w.AddRoom(FullRoom());
        BuiltFile f(w);
        const DataChunk& chunk = f.Chunk(DataTag("ROOM"));
        // The word four bytes into the payload holds the file offset of the first room entry.
        const uint32_t entry = f.Word(chunk.Payload() + 4);
        // Faults are placed in one of two ways. Entry word 10 is overwritten directly at entry +
        // 40, while a list fault for word 11 first follows the offset stored at entry + 44 and
        // overwrites the count at the start of that list.
        if (fault.entryWord >= 0)
            Poke(f, entry + 4 * uint64_t(fault.entryWord), fault.value);
        else
            Poke(f, f.Word(entry + 4 * uint64_t(fault.listAt)), fault.value);
        // A room is registered first so that the final count of 0 proves that a refused read
        // leaves the registry empty, with neither older rooms nor half of the new ones.
        Room_Add();
        DataError error;
        EXPECT_FALSE(ReadRooms(f, Context(), error));
        EXPECT_EQ(error.chunk, "ROOM");
        EXPECT_FALSE(error.message.empty());
        EXPECT_EQ(Room_Count(), 0);
    }

    // An entry that begins inside the file and ends past it.
    GameDataWriter w;
    w.AddRoom(FullRoom());
    BuiltFile f(w);
    // Only 20 bytes remain after the new offset, while an entry reaches at least to word 22, which
    // ends at byte 92. Checking the start offset alone would let this through.
    Poke(f, f.Chunk(DataTag("ROOM")).Payload() + 4, uint32_t(f.bytes.size() - 20));
    DataError error;
    EXPECT_FALSE(ReadRooms(f, Context(), error));
    EXPECT_EQ(error.chunk, "ROOM");
}

// Room loading translates the instances' code indices into code-table entries. The loaded file is not changed, so a
// second load (a restart) translates the file's own indices again and every entry still names its own code.
TEST_F(RoomChunk, CodeEntriesStayRightWhenTheFileIsReadAgain)
{
    GameDataWriter w;
    w.AddRoom(FullRoom());
    RoomDesc other;
    other.instances = {{0, 0, 1, 100020, 33, 1, 1, 1, 0, 0xFFFFFFFF, 0, 34}};
    w.AddRoom(other);
    BuiltFile f(w);
    // Compared after each load: translated code entries must go into the room's own table, since
    // writing them into the file bytes would make the second load translate them again.
    const std::vector<uint8_t> pristine = f.bytes;
    // Cleared once, before the loop, so the second load appends behind the first. Indices that
    // started again from 0 would go unnoticed if the table were emptied each time.
    CodeTable().clear();

    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE(load);
        Room_FreeAll();
        Room_Init();
        DataError error;
        ASSERT_TRUE(ReadRooms(f, Context(), error)) << error.Text();
        const RoomInstanceEntry& a = (*Room_Get(0)->instanceEntries)[0];
        const RoomInstanceEntry& b = (*Room_Get(1)->instanceEntries)[0];
        EXPECT_EQ(CodeTable()[size_t(a.creationCode)].first, 11);
        EXPECT_EQ(CodeTable()[size_t(a.preCreateCode)].first, 12);
        EXPECT_EQ(CodeTable()[size_t(b.creationCode)].first, 33);
        EXPECT_EQ(CodeTable()[size_t(b.preCreateCode)].first, 34);
        EXPECT_EQ(f.bytes, pristine);
    }
    // Three instances with two codes each make six entries per load, and two loads make twelve.
    EXPECT_EQ(CodeTable().size(), 12u);
}

TEST_F(RoomChunk, ViewCamerasAreMadeInGamesWithLayersAndRunTimeCamerasKeepOff)
{
    // View cameras are made only with this switch on; EveryFieldOfAnEntryIsRead leaves it alone
    // and finds a camera id of -1.
    g_RoomLayersEnabled = true;
    GameDataWriter w;
    w.AddRoom(FullRoom());
    w.AddRoom(FullRoom());
    BuiltFile f(w);
    DataError error;
    ASSERT_TRUE(ReadRooms(f, Context(), error)) << error.Text();
    // Two view entries per room, each with its own camera.
    EXPECT_EQ(Room_Get(0)->views[0].cameraId, 0);
    EXPECT_EQ(Room_Get(0)->views[1].cameraId, 1);
    // Ids run on across rooms: the first room takes 0 and 1, the second 2 and 3.
    EXPECT_EQ(Room_Get(1)->views[1].cameraId, 3);
    EXPECT_EQ(Room_Get(0)->views[2].cameraId, -1);
    const CCamera* c = g_CameraManager.GetCamera(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->viewX, 100.0f);
    EXPECT_EQ(c->viewWidth, 320.0f);
    EXPECT_EQ(c->borderX, 40.0f);
    EXPECT_EQ(c->speedY, 5.0f);
    EXPECT_EQ(c->target, 12);
    // The hint stands at the last id taken by a view, and the next camera made at run time gets 4,
    // clear of all four view cameras.
    EXPECT_EQ(g_CameraManager.GetFirstFreeHint(), 3);
    EXPECT_EQ(g_CameraManager.CreateCamera()->GetId(), 4);
}

TEST_F(RoomChunk, HeaderRoomOrderIsReadForEveryFormatVersion)
{
    // The order left by the last pass stays in force and is what the checks after the loop work
    // on.
    for (uint8_t version : {7, 8, 9, 10, 11, 12, 13, 14, 15})
    {
        SCOPED_TRACE(int(version));
        GameDataWriter w(version);
        w.header.roomOrder = {3, 1, 2};
        BuiltFile f(w);
        GameHeader header;
        DataError error;
        ASSERT_TRUE(DataFile_ReadHeader(f.image, *f.container.FindHeader(), header, error)) << error.Text();
        Room_ReadOrder(header);
        EXPECT_EQ(Room_GetOrder(), (std::vector<int32_t>{3, 1, 2}));
    }
    EXPECT_EQ(Room_First(), 3);
    EXPECT_EQ(Room_Last(), 2);
    EXPECT_EQ(Room_Next(3), 1);
    // The order does not wrap: the last room has no next and the first no previous. A room that is
    // not in the order, such as 7, also gives -1.
    EXPECT_EQ(Room_Next(2), -1);
    EXPECT_EQ(Room_Previous(3), -1);
    EXPECT_EQ(Room_Next(7), -1);
    EXPECT_EQ(Room_Previous(1), 3);
    EXPECT_EQ(Room_Previous(2), 1);

    // A room listed twice: next searches from the end, previous from the start.
    Room_SetOrder({0, 5, 0, 6});
    // Both answers come from the 0 at position 2, which has 6 after it and 5 before it. The 0 at
    // position 0 would give 5 as the next room and no previous one.
    EXPECT_EQ(Room_Next(0), 6);
    EXPECT_EQ(Room_Previous(0), 5);
    Room_SetOrder({4});
    EXPECT_EQ(Room_Next(4), -1);
    EXPECT_EQ(Room_Previous(4), -1);
    Room_SetOrder({});
    EXPECT_EQ(Room_First(), -1);
    EXPECT_EQ(Room_Last(), -1);
}

using RoomRegistry = WorldTest;

TEST_F(RoomRegistry, ANewRoomHasTheDefaults)
{
    // Built directly, without the registry or a file, so these are the values that the constructor
    // itself sets.
    CRoom r;
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_EQ(r.speed, 30);
    EXPECT_EQ(r.colour, 0xC0C0C0u);
    EXPECT_TRUE(r.showColour);
    for (const CRoomBackground& b : r.backgrounds)
    {
        EXPECT_FALSE(b.visible);
        EXPECT_TRUE(b.htiled && b.vtiled);
        EXPECT_EQ(b.xscale, 1.0f);
        EXPECT_EQ(b.index, -1);
    }
    for (const CRoomView& v : r.views)
    {
        EXPECT_FALSE(v.visible);
        EXPECT_EQ(v.hborder, 32);
        EXPECT_EQ(v.hspeed, -1);
        EXPECT_EQ(v.cameraId, -1);
        EXPECT_EQ(v.wview, 640.0f);
    }
    EXPECT_EQ(r.layerMap.m_curSize, 128);
    EXPECT_EQ(r.lastTileIndex, -1);
}

TEST_F(RoomRegistry, AddDuplicateAssignAndInstanceEntries)
{
    GameDataWriter w;
    RoomDesc src;
    src.name = "rm_src";
    src.width = 1000;
    for (int i = 0; i < 5; ++i)
        src.instances.push_back({i * 10, 0, 1, 100100 + i, -1, 1, 1, 1, 0, 0xFFFFFFFF, 0, -1});
    src.tiles = {{1, 2, 3, 0, 0, 8, 8, 50, 77, 1, 1, 0x80FFFFFF}};
    // Twelve rooms take slots 0 to 11, of which only slot 0 has contents, so the first room added
    // at run time must get index 12.
    for (int i = 0; i < 12; ++i)
        w.AddRoom(i == 0 ? src : RoomDesc{});
    BuiltFile f(w);
    DataError error;
    // The context has no hooks here, so the read must succeed without a code table or background
    // sizes.
    ASSERT_TRUE(ReadRooms(f, RoomLoadContext{}, error)) << error.Text();

    const int32_t added = Room_Add();
    EXPECT_EQ(added, 12);
    EXPECT_STREQ(Room_GetName(12), "__newroom12");
    const CRoom* blank = Room_Get(12);
    EXPECT_EQ(blank->width, 640);
    EXPECT_EQ(blank->speed, 30);
    EXPECT_EQ(blank->InstanceEntryCount(), 0);
    EXPECT_TRUE(blank->ownsEntry);

    // A duplicate goes into a new slot at the end and is named after that slot, not after its
    // source.
    const int32_t copy = Room_Duplicate(0);
    EXPECT_EQ(copy, 13);
    EXPECT_STREQ(Room_GetName(13), "__newroom13");
    EXPECT_EQ(Room_Duplicate(99), -1);
    CRoom* dup = Room_Get(copy);
    EXPECT_EQ(dup->width, 1000);
    ASSERT_EQ(dup->InstanceEntryCount(), 5);
    EXPECT_EQ((*dup->instanceEntries)[4].id, 100104);
    EXPECT_EQ(dup->tileCount, 1);

    Instance_LastId = 100500;
    // Ids come from the shared counter, which is raised first and then used: 100500 becomes
    // 100501. Positions are cut toward zero, so -3.7 gives -3 where flooring would give -4.
    const int32_t id = dup->AddInstanceEntry(12.9f, -3.7f, 6);
    EXPECT_EQ(id, 100501);
    EXPECT_EQ(Instance_LastId, 100501);
    ASSERT_EQ(dup->InstanceEntryCount(), 6);
    // An entry added to the duplicate must not show up in the room it was copied from.
    EXPECT_EQ(Room_Get(0)->InstanceEntryCount(), 5);
    const RoomInstanceEntry& e = dup->instanceEntries->back();
    EXPECT_EQ(e.x, 12);
    EXPECT_EQ(e.y, -3);
    EXPECT_EQ(e.objectIndex, 6);
    EXPECT_EQ(e.colour, 0xFFFFFFFFu);
    EXPECT_EQ(e.imageSpeed, 1.0f);
    // A run-time entry names no code entry (entry 0 belongs to another instance).
    EXPECT_EQ(e.creationCode, -1);
    EXPECT_EQ(e.preCreateCode, -1);
    // The room had no entries before, so this also covers the first one. The counter goes on from
    // the other room's entry, which keeps ids unique across rooms.
    EXPECT_EQ(Room_Get(12)->AddInstanceEntry(0, 0, 1), 100502);
    EXPECT_EQ(Room_Get(12)->InstanceEntryCount(), 1);

    EXPECT_TRUE(Room_Assign(5, 0));
    EXPECT_EQ(Room_Get(5)->width, 1000);
    EXPECT_STREQ(Room_GetName(5), ""); // the slot keeps its name
    EXPECT_EQ(Room_Get(5)->tileCount, 1);
    EXPECT_TRUE(Room_Assign(0, 0)); // onto itself: the copy is made before the old room goes
    EXPECT_EQ(Room_Get(0)->width, 1000);
    // A missing source and a missing target are both refused.
    EXPECT_FALSE(Room_Assign(0, 40));
    EXPECT_FALSE(Room_Assign(40, 0));
}

TEST_F(RoomRegistry, StartingARoomCopiesSettingsClonesViewCamerasAndBuildsTiles)
{
    g_RoomLayersEnabled = true;
    GameDataWriter w;
    w.AddRoom(FullRoom());
    BuiltFile f(w);
    DataError error;
    ASSERT_TRUE(ReadRooms(f, Context(), error)) << error.Text();
    const CRoom* resource = Room_Get(0);

    CRoom live;
    // The last argument asks for instances to be made from the entries; the second Assign below
    // passes false to leave them out.
    live.Assign(resource, false, true);
    // One instance per entry with an object (the entry without one is skipped), made from the resource's table.
    EXPECT_EQ(live.createdInstanceIds, std::vector<int32_t>{100007});
    CInstance* made = Instance_Find(100007);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_x, 30.0f);
    EXPECT_EQ(made->m_objectIndex, 2);
    EXPECT_EQ(live.caption, "The Sea");
    EXPECT_EQ(live.width, 2048);
    EXPECT_EQ(live.colour, 0x336699u);
    EXPECT_EQ(live.backgrounds[1].xscale, 4.0f);
    EXPECT_EQ(live.views[0].xport, 8);
    EXPECT_EQ(live.views[0].surfaceId, -1);
    // Each view gets a clone of the resource's camera.
    const int32_t clone = live.views[0].cameraId;
    EXPECT_NE(clone, resource->views[0].cameraId);
    const CCamera* c = g_CameraManager.GetCamera(clone);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->madeForRoom);
    EXPECT_EQ(c->viewY, 200.0f);
    // The entry table is shared by pointer, not copied, so a change made in place through one room
    // would be seen by the other.
    EXPECT_EQ(live.instanceEntries, resource->instanceEntries);

    ASSERT_EQ(live.tiles.size(), 1u);
    EXPECT_EQ(live.tileCount, 1);
    const CRoomTile& t = live.tiles[0];
    EXPECT_EQ(t.x, 64.0f);
    EXPECT_EQ(t.depth, 1000.0f);
    EXPECT_EQ(t.blend, 0x123456u);
    // The top byte of 0x40123456 is 64, which becomes an alpha of about 0.25; the blend keeps only
    // the lower 24 bits.
    EXPECT_FLOAT_EQ(t.alpha, 64 / 255.0f);
    EXPECT_TRUE(t.visible);

    // Without instance creation the live tiles of the source are copied instead.
    CRoom again;
    // The source here is a running room, so its tile list is already filled and can be copied as
    // it stands.
    again.Assign(&live, false, false);
    EXPECT_EQ(again.tiles.size(), 1u);
    EXPECT_EQ(again.tiles[0].id, 10000001);

    // Clear resets settings and run-time contents but leaves the creation code and name alone.
    live.name = "kept";
    live.Clear();
    EXPECT_EQ(live.width, 640);
    EXPECT_TRUE(live.tiles.empty());
    // The view no longer names the camera cloned for it and is back at the default of a new room.
    EXPECT_EQ(live.views[0].cameraId, -1);
    EXPECT_EQ(live.creationCodeIndex, 7);
    EXPECT_EQ(live.name, "kept");
}

} // namespace
