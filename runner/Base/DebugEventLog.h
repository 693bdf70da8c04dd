// The debugger's event log: short texts of what the game did since a debugger last asked (messages and dialogs, game
// flow, graphics). The debug link's status reply hands them over and empties the log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum DebugEventCategory : uint16_t
{
    DEBUG_EVENT_MESSAGES = 1,  // debug messages, debug_event commands, modal dialogs
    DEBUG_EVENT_GAME_FLOW = 2, // room switches, restarts, saves and loads
    DEBUG_EVENT_GRAPHICS = 4,  // surfaces made, resized and freed, texture flushes
};

struct DebugEvent
{
    uint16_t category;
    std::string text;
};

// The log holds at most this many entries; later ones are dropped (and the drop remembered) until it is emptied.
constexpr size_t DEBUG_EVENT_LOG_MAX = 4096;

// Appends an entry, its text cut at 511 characters. Main thread only.
void Debug_AddEvent(uint16_t category, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Hands the entries over in the order they were added and empties the log; *dropped tells whether any were lost.
std::vector<DebugEvent> Debug_TakeEvents(bool* dropped = nullptr);

// Game-flow and graphics entries are logged for games of the newer data format (rooms with layers) unless the game
// runs quiet.
bool Debug_EventsLogged();
// Debug messages, debug_event commands and modal dialogs are logged for second-generation games unless quiet.
bool Debug_MessagesLogged();
