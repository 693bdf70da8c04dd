// The async events and data maps the input layer posts (gamepad, replay, dialog and gesture events). The defaults are
// the real ds_map and async-event entries; tests install recorders in their place (Input_InstallAsync).
#pragma once

#include "IO/Async.h"

#include <cstdint>

// One entry of an event map: a text when `text` is not null, else the number.
struct AsyncMapEntry
{
    const char* key;
    double number;
    const char* text;
};

struct InputAsyncServices
{
    // A new map with the entries; its index, -1 when none was made.
    int32_t (*createMap)(const AsyncMapEntry* entries, int32_t count);
    // Adds or replaces a number.
    void (*addNumber)(int32_t map, const char* key, double value);
    // Destroys a map.
    void (*destroyMap)(int32_t map);
    // Queues async event `event` (63 dialog, 75 system) with its map, delivered at the step's async phase.
    void (*postEvent)(int32_t map, int32_t event);
};

extern InputAsyncServices g_InputAsync;
void Input_InstallAsync(const InputAsyncServices& services);
void Input_ResetAsync();

// A system event (75) whose map holds the entries.
void Input_PostEvent(int32_t event, const AsyncMapEntry* entries, int32_t count);
