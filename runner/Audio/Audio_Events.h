// The async events audio posts to the game (audio groups, the system status).
#pragma once

#include <cstdint>

// Event 72, "audiogroup_load", for a group whose load finished.
void Audio_PostGroupLoaded(int32_t group);
// Event 75, "audio_system_status" = "available", once after the game starts.
void Audio_PostSystemStatus();
