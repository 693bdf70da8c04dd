// Scaffold of saved games (game_save and game_load): what restoring a saved room needs of it.
#pragma once

class CRoom;
class CLayer;
class IBuffer;

// The default: nothing is read, and the debug console says once that saved games are missing.
CLayer* SavedGamesScaffold_NoSavedLayer(CRoom* room, IBuffer* buffer);

struct SavedGamesScaffold
{
    // Layer_ReadSaved: reads one layer of a saved room from the buffer; with a room, the layer is inserted by depth
    // and its elements added (with their run-time state when that room is the current room). Null result: nothing
    // could be read.
    CLayer* (*readSavedLayer)(CRoom* room, IBuffer* buffer) = &SavedGamesScaffold_NoSavedLayer;
};
extern SavedGamesScaffold g_SavedGamesScaffold;

// Puts the default back into every null hook.
void SavedGamesScaffold_Install();

// Reads one layer of a saved room through the scaffold (the owner of saved rooms calls this).
CLayer* Layer_ReadSaved(CRoom* room, IBuffer* buffer);
