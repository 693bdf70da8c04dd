// Room registry: the room table and names, "ROOM" reading, the room order, and the room resource cores.
#include "Room/Room_Main.h"

#include "Room/Room_Camera.h"
#include "Base/DebugEventLog.h"
#include "Variable/Variable_RunState.h"
#include "DataFile/DataFile.h"

#include <memory>
#include <string>

namespace
{

// Holds three global containers: the room resources with their names, the live rooms, and the play
// order. A room's number is its index in the table, and the live rooms use the same numbers. Slots
// are not removed one by one, so room_add and room_duplicate append and the existing numbers stay
// valid. The order is a separate list of room numbers that is set on its own and does not follow
// additions to the table.
struct RoomSlot
{
    std::unique_ptr<CRoom> room;
    std::string name;
};

std::vector<RoomSlot> g_Rooms;
// Owns the live rooms. It grows on demand in Room_SetLive, so it can be shorter than the room
// table.
std::vector<std::unique_ptr<CRoom>> g_LiveRooms;
std::vector<int32_t> g_RoomOrder;

// The common gate for lookups: a slot without a room counts as absent. The sign is tested before
// the cast, which would turn -1 into a huge index.
bool Used(int32_t index)
{
    return index >= 0 && size_t(index) < g_Rooms.size() && g_Rooms[size_t(index)].room;
}

std::string NewRoomName(int32_t index)
{
    return "__newroom" + std::to_string(index);
}

} // namespace

// The rooms are built in a local vector and moved into the table only on success. As the old table
// is cleared first, a failure leaves it empty.
bool ReadRoomChunk(const DataImage& image, const DataChunk& chunk, const RoomLoadContext& context, DataError& error)
{
    g_Rooms.clear();
    DataReader r = chunk.Reader(image);
    OffsetList table = r.PayloadList();
    std::vector<RoomSlot> rooms(r.Ok() ? table.Count() : 0);
    for (uint32_t i = 0; i < table.Count() && r.Ok(); ++i)
    {
        // The slot stays empty but keeps its number: offsets of the form a, 0, b give rooms 0 and
        // 2, with Room_Count 3 and Room_CountUsed 2.
        if (table[i] == 0) continue;
        auto room = std::make_unique<CRoom>();
        if (!room->LoadFromEntry(r, table[i], context)) break;
        rooms[i].name = room->name;
        rooms[i].room = std::move(room);
    }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    g_Rooms = std::move(rooms);
    g_CameraManager.SetFirstFreeHint(g_CameraManager.GetLastIndex());
    return true;
}

void Room_ReadOrder(const GameHeader& header)
{
    Room_SetOrder(header.roomOrder);
}

void Room_SetOrder(std::vector<int32_t> order)
{
    g_RoomOrder = std::move(order);
}

const std::vector<int32_t>& Room_GetOrder()
{
    return g_RoomOrder;
}

void Room_Init()
{
    g_Rooms.clear();
    // Swapping with a temporary also gives back the memory, which clear() would keep.
    std::vector<int32_t>().swap(g_RoomOrder);
}

bool Room_Prepare()
{
    return true;
}

void Room_FreeAll()
{
    // Reset before the rooms are destroyed, so it does not point at a freed room while they go.
    Room_Current = nullptr;
    g_LiveRooms.clear();
    g_Rooms.clear();
    std::vector<int32_t>().swap(g_RoomOrder);
}

void Room_Clear()
{
    Room_FreeAll();
}

CRoom* Room_Get(int32_t index)
{
    return Used(index) ? g_Rooms[size_t(index)].room.get() : nullptr;
}

bool Room_Exists(int32_t index)
{
    return Used(index);
}

int32_t Room_Count()
{
    return int32_t(g_Rooms.size());
}

int32_t Room_CountUsed()
{
    int32_t n = 0;
    for (const RoomSlot& s : g_Rooms)
        if (s.room) ++n;
    return n;
}

const char* Room_GetName(int32_t index)
{
    // The pointer leads into the slot's own string. Do not keep it across Room_Add or
    // Room_Duplicate, whose push_back may move the slots.
    return Used(index) ? g_Rooms[size_t(index)].name.c_str() : "<undefined>";
}

int32_t Room_Find(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < g_Rooms.size(); ++i)
        if (g_Rooms[i].room && g_Rooms[i].name == name) return int32_t(i);
    return -1;
}

int32_t Room_First()
{
    return g_RoomOrder.empty() ? -1 : g_RoomOrder.front();
}

int32_t Room_Last()
{
    return g_RoomOrder.empty() ? -1 : g_RoomOrder.back();
}

int32_t Room_Next(int32_t room)
{
    const int32_t n = int32_t(g_RoomOrder.size());
    // Searches from the back and starts at the last entry that has a successor. When a room is
    // listed twice, the later place counts: in the order 2, 5, 2, 7 the room after 2 is 7.
    // Room_Previous searches from the front and gives 5 for the same room.
    for (int32_t i = n - 2; i >= 0; --i)
        if (g_RoomOrder[size_t(i)] == room) return g_RoomOrder[size_t(i) + 1];
    return -1;
}

int32_t Room_Previous(int32_t room)
{
    const int32_t n = int32_t(g_RoomOrder.size());
    for (int32_t i = 1; i < n; ++i)
        if (g_RoomOrder[size_t(i)] == room) return g_RoomOrder[size_t(i) - 1];
    return -1;
}

int32_t Room_Add()
{
    const int32_t index = int32_t(g_Rooms.size());
    auto room = std::make_unique<CRoom>();
    room->CreateBlankEntry();
    room->name = NewRoomName(index);
    // The name is kept twice, in the room and in the slot; Room_Find and Room_GetName read the
    // slot's copy.
    g_Rooms.push_back({std::move(room), NewRoomName(index)});
    return index;
}

int32_t Room_Duplicate(int32_t source)
{
    if (!Used(source)) return -1;
    const int32_t index = int32_t(g_Rooms.size());
    auto room = std::make_unique<CRoom>();
    room->ownsEntry = true;
    room->Assign(g_Rooms[size_t(source)].room.get(), false, false);
    room->name = NewRoomName(index);
    g_Rooms.push_back({std::move(room), NewRoomName(index)});
    return index;
}

bool Room_Assign(int32_t destination, int32_t source)
{
    if (!Used(destination) || !Used(source)) return false;
    // The copy is made before the slot lets go of its old room, which may be the source itself.
    auto room = std::make_unique<CRoom>();
    room->Assign(g_Rooms[size_t(source)].room.get(), false, true);
    // The destination keeps its name, so the slot's copy still matches and Room_Find gives the
    // same index.
    room->name = g_Rooms[size_t(destination)].room->name;
    // This destroys the slot's old room, so pointers that Room_Get gave out for it end here.
    g_Rooms[size_t(destination)].room = std::move(room);
    return true;
}

CRoom* Room_GetLive(int32_t index)
{
    return index >= 0 && size_t(index) < g_LiveRooms.size() ? g_LiveRooms[size_t(index)].get() : nullptr;
}

// Takes ownership of the room; null drops the one held. A negative index is ignored, and the
// caller then still owns the room.
void Room_SetLive(int32_t index, CRoom* room)
{
    if (index < 0) return;
    if (size_t(index) >= g_LiveRooms.size()) g_LiveRooms.resize(size_t(index) + 1);
    // Storing the same pointer again must do nothing: reset() would delete the room and keep the
    // dead pointer.
    if (g_LiveRooms[size_t(index)].get() == room) return;
    if (Room_Current == g_LiveRooms[size_t(index)].get()) Room_Current = nullptr;
    g_LiveRooms[size_t(index)].reset(room);
}

void Game_RequestRestart()
{
    // Only records the request; no room is touched here.
    g_RunState.newRoom = ROOM_CHANGE_RESTART;
    if (Debug_EventsLogged()) Debug_AddEvent(DEBUG_EVENT_GAME_FLOW, "Game restarted");
}
