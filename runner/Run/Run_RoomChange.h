// Room changes: the request game code makes, the end and start of rooms with persistent instances and persistent
// rooms, and the start, end and reset of the game.
#pragma once

#include <cstdint>

// The room-change request is g_RunState.newRoom (Run_Window.h): ROOM_CHANGE_NONE, a room index, or one of the
// special codes for ending, restarting, loading or ending at once.

// Applies the request after the frame's step: a room index switches rooms; -100 and -400 clear the game-running flag
// and give true (the game ends); -200 ends and starts the game again; -300 clears input and queues the load of the
// saved game. A room index that names no room ends the game as -400 does.
bool Run_ApplyRoomChange();
// Ends the current room and starts the room at the index.
void SwitchRoom(int32_t index);
// Room End (and Game End when the game ends) on every instance, the persistent instances kept for the next room, and
// the room put to sleep (persistent) or freed.
void EndRoom(bool gameEnding);
// The room at the index becomes current: woken (persistent) or built from its resource with its instances created,
// the kept persistent instances placed, Game Start on the first room, the creation code, Room Start.
void StartRoom(int32_t index, bool firstRoom);
// Event lists, extensions, the first room (and at once the room it asked for).
void Run_StartGame();
// Game End, every room freed, extensions finalised, engine state reset, a full collection.
void Run_EndGame();
// The game state of a new game: frame-rate timer from the header's game speed (games with layers), lives, score,
// the drawn-step counter, the transition kind, the cursor, texture interpolation.
void Run_ResetGameState();
// Shutdown: the persistent instances still kept are deleted.
void Run_FreeKeptInstances();

// The index of the current room, -1 before the first room and after the game ends.
int32_t Run_CurrentRoomIndex();
// A game load: the live room at the index becomes the current room (none when the index has none).
void Run_SetCurrentRoom(int32_t index);

// ---- Requests of game code ----
// room_goto: the request becomes the room; "Unexisting room number: <n>" (and -400) for a room that does not exist;
// only a console line while the game is ending.
void Room_RequestGoto(int32_t room);
// room_goto_next and room_goto_previous: an error and -400 past either end of the room order.
void Room_RequestGotoNext();
void Room_RequestGotoPrevious();
// game_end: the game-end codes run once, then the request becomes -100; the exit code of the process is kept.
void Game_RequestEnd();
// Whether the game-end codes are running now.
bool Game_EndCodesRunning();
void Game_SetEndExitCode(int32_t code);
int32_t Game_EndExitCode();
// game_restart: Game_RequestRestart (Room/Room_Main.h).

// The collector's engine-held roots while a room is current, pushed gray (forced): the layer and camera managers'
// script instances and the rollback event parameter, which nothing else references.
void Run_PushEngineRoots();
