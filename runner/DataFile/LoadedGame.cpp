/*
 * Holds the one global record of the loaded game data.
 */
#include "DataFile/LoadedGame.h"

LoadedGame g_LoadedGame;
