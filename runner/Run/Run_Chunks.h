// The second pass over the game data file: every chunk to its reader in file order, and the small chunks kept here.
#pragma once

#include "DataFile/DataFile.h"
#include "DataFile/KeptChunks.h"

#include <cstdint>
#include <string>
#include <vector>

struct LoadedGame;

// The small chunks the dispatch keeps itself are g_KeptChunks (DataFile/KeptChunks.h).

// The game speed in frames per second that the frame-rate timer starts from: the header's word 18, set by the
// header reader of each pass (30 when the header gives 0). The main loop reads it when it starts the game.
extern double g_GameSpeed;
double Runner_GameSpeed();

// The second pass over the loaded game (GameFile_LoadChunks): tables emptied and game options reset, the
// compiled-game globals bound, the global object made (and the collector's thread started unless `collectorOff`),
// every chunk handed to its reader in file order ("Process Chunk: ..." on the debug console for each), then the
// compiled names bound (Run_Binding.h). False with the reason in `error` when the container's length is wrong, a
// chunk's tag has no reader ("unknown Chunk %s:%d\n" on the main console; the walk goes on so every unknown tag is
// logged), a reader fails, or a name cannot be bound. Empty chunks are skipped whatever their tag.
bool GameFile_LoadChunks(LoadedGame& game, bool collectorOff, std::string& error);
// The tags of the last second pass's chunks that no reader knows and that a newer runner's chunk could be (four
// capital letters or digits, and no header tag of another format), in file order: a file made for a newer runner.
const std::vector<std::string>& GameFile_NewerChunks();

// "GEN8" of the second pass: the header read again ("-inawindow" applied again), the game speed taken, and the
// parts rooms and instances keep set (layers on or off, the last instance id, the last layer element id, the room
// order).
bool ReadGen8Chunk(LoadedGame& game, const DataChunk& chunk, bool windowed, DataError& error);

// "CODE" of formats below 15: every instruction word of every entry with instructions is rewritten from the old
// opcode numbering to the current one, in place. Format 15 and later entries are left as they are. False when an
// entry or an instruction lies outside the chunk.
bool Code_RemapOldOpcodes(uint8_t* image, size_t imageSize, const DataChunk& chunk, uint8_t formatVersion,
                          DataError& error);

// "FUNC": every reference of the code to a function name is patched in place with the name's function id (scripts,
// then extension functions, then built-ins); from format 15 on the code-local name lists that follow go to the
// variable-name tables. False with "Error on load\nUnable to find function %s\n" for a name that does not resolve,
// or when the chunk or a reference chain lies outside the file.
bool FUNC_Load(uint8_t* image, size_t imageSize, const DataChunk& chunk, uint8_t formatVersion, DataError& error);
