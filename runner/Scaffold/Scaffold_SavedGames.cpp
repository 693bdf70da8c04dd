// The saved-games scaffold's defaults.
#include "Scaffold/Scaffold_SavedGames.h"

#include "Scaffold/Scaffold.h"

// Layer_ReadSaved forwards to a replaceable hook and does not test it for null, so
// SavedGamesScaffold_Install must run after a hook was cleared and before the next read.
SavedGamesScaffold g_SavedGamesScaffold;

CLayer* SavedGamesScaffold_NoSavedLayer(CRoom*, IBuffer*)
{
    Scaffold_Missing("Saved games", "a saved room's layers cannot be read");
    return nullptr;
}

void SavedGamesScaffold_Install()
{
    if (!g_SavedGamesScaffold.readSavedLayer) g_SavedGamesScaffold.readSavedLayer = &SavedGamesScaffold_NoSavedLayer;
}

CLayer* Layer_ReadSaved(CRoom* room, IBuffer* buffer)
{
    return g_SavedGamesScaffold.readSavedLayer(room, buffer);
}
