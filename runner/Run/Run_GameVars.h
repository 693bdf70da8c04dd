// Game, system and input built-in variables: script arguments, score, lives and health, game identity and folders,
// mouse and keyboard, frame timing, the calendar clock, the current event, the last error and a few engine values.
#pragma once

#include "Base/WorkingDirectory.h"
#include "VM/VM_EventContext.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

struct RValue;

// Hands the getters and setters of these built-ins to the built-in variable table; call before
// Variable_InitBuiltins. (The constants pointer_invalid, pointer_null, undefined, NaN, infinity, webgl_enabled and
// error_occurred are the value layer's own.)
void GameVars_Provide();

// Other event subtypes performed by the lives and health setters.
inline constexpr int32_t EVENT_OTHER_NO_MORE_LIVES = 6;
inline constexpr int32_t EVENT_OTHER_NO_MORE_HEALTH = 9;

// Set by every write of show_score; kept in game saves (the classic display settings were changed by the game).
extern bool g_ScoreDisplaySet;

// A folder text as the folder built-ins return it: with a trailing separator ("/" appended when it ends in neither
// "/" nor "\"). The empty text stays empty: an empty folder must never become the file-system root.
std::string GameVars_FolderText(std::string_view folder);

// The font page size back to 1024 (and the font folders to the system's) and the score-display flag cleared (tests).
void GameVars_Reset();
