// The async events and their data maps the input layer posts (gamepad, replay, dialog and gesture events): real
// ds_maps queued on the async queue, delivered at the step's async phase.
#pragma once

#include "Support/Async.h"

#include <cstdint>

// One entry of an event map: a text when `text` is not null, else the number.
struct AsyncMapEntry
{
    const char* key;
    double number;
    const char* text;
};

// A new ds_map with the entries; its index, -1 when none was made.
int32_t Input_CreateMap(const AsyncMapEntry* entries, int32_t count);
// Adds or replaces a number of a map (under the data-structure lock).
void Input_MapAddNumber(int32_t map, const char* key, double value);
// Destroys a map (under the data-structure lock).
void Input_DestroyMap(int32_t map);
// Async event `event` (63 dialog, 75 system) with a new map of the entries.
void Input_PostEvent(int32_t event, const AsyncMapEntry* entries, int32_t count);
