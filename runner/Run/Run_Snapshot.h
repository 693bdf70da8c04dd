// Game snapshots: the whole running game (game values, globals, cameras, every live room with its instances, the
// input devices) written into a byte buffer or a save-area file, and read back at the start of a later step.
#pragma once

#include <cstdint>

class IBuffer;

// The leading number of every snapshot.
inline constexpr int32_t SNAPSHOT_VERSION = 852;

// Writes a snapshot at the buffer's position; false when a part could not be written whole.
bool Game_WriteSnapshot(IBuffer* buffer);

// game_save: the snapshot as the whole save-area file of the name, replaced only once the new bytes are on the disk.
void Game_SaveFile(const char* name);
// game_save_buffer: the snapshot at the position of the buffer the handle names; nothing for a bad handle.
void Game_SaveBuffer(int32_t handle);

// game_load: reads the file (save area first, then the program side) into a buffer of its own and queues it. A null
// name, a missing file or a load already queued from a file leave a console warning and change nothing.
void Game_RequestLoad(const char* name);
// The room change "load": queues the file of the last game_save or game_load (a warning when there was none).
void Game_RequestLoadRemembered();
// game_load_buffer: queues the buffer the handle names (a later call in the same step replaces it); the game keeps
// its buffer.
void Game_LoadBuffer(int32_t handle);

// The step's first phase: performs a queued load. The snapshot is checked whole first; one that is cut short, of
// another version or format, or that names something the game cannot hold, is refused with a console line and the
// running game is left as it was.
void Game_PerformPendingLoad();
// Whether a load waits for the next step.
bool Game_LoadPending();
// Forgets a queued load and the remembered file name (game restart, tests).
void Game_ResetSnapshots();
