// Room registry: the room table read from "ROOM", room names, the room order of the header, and the resource cores
// of room_add, room_duplicate and room_assign.
#pragma once

#include "Base/CurrentRoom.h"
#include "Room/Room_Class.h"

#include <cstdint>
#include <vector>

class DataImage;
struct DataChunk;
struct DataError;
struct GameHeader;

// Reads "ROOM": a count, then one offset per room entry (0: an empty slot). The table and the name array are sized to
// the count and every entry becomes a room resource. Afterwards the camera manager's first-free hint moves to the
// camera made last, so cameras made at run time keep off the slots of the rooms' view cameras. False, with the table
// left empty and the error naming the chunk, when the chunk is malformed.
bool ReadRoomChunk(const DataImage& image, const DataChunk& chunk, const RoomLoadContext& context, DataError& error);

// Replaces the room order with the header's (an empty order empties it).
void Room_ReadOrder(const GameHeader& header);
void Room_SetOrder(std::vector<int32_t> order);
const std::vector<int32_t>& Room_GetOrder();

// Empties the room table, the names and the order (before any chunk is read).
void Room_Init();
// Logged by the start-up; there is nothing to prepare.
bool Room_Prepare();
// Frees every live room and every room resource, the order and the names; the current room becomes none.
void Room_FreeAll();
// The same, under the name the chunk dispatch uses at the start of the second pass.
void Room_Clear();

// The resource at the index, or null.
CRoom* Room_Get(int32_t index);
bool Room_Exists(int32_t index);
// Table length (used slots or not), and used slots.
int32_t Room_Count();
int32_t Room_CountUsed();
// The name of a used slot, else "<undefined>".
const char* Room_GetName(int32_t index);
// First used index whose name equals the text exactly, else -1.
int32_t Room_Find(const char* name);

// First and last room of the order; -1 for an empty order.
int32_t Room_First();
int32_t Room_Last();
// The room after (before) the given one in the order, or -1.
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);

// room_add: a new room "__newroom<index>" with a blank entry; returns its index.
int32_t Room_Add();
// room_duplicate: a new room "__newroom<index>" copied from the source, owning copies of its entry tables; -1 unless
// the source is a used slot.
int32_t Room_Duplicate(int32_t source);
// room_assign: the destination slot gets a new room filled from the source (with instance creation). False unless
// both are used slots.
bool Room_Assign(int32_t destination, int32_t source);

// Live rooms, indexed like the room table (null: none yet). Room start and end own them.
CRoom* Room_GetLive(int32_t index);
void Room_SetLive(int32_t index, CRoom* room);

// game_restart (and the debugger's restart): the room-change request (g_RunState.newRoom) becomes -200, which the
// main loop applies after the frame's step.
void Game_RequestRestart();
