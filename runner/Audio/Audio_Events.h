// The async events audio posts to the game (audio groups, play queues,
// recording, the system status). They need the async request layer and its
// maps, which are not built yet: until then each event kind says once on the
// debug console that it was not delivered.
#pragma once

#include <cstdint>

// Event 72, "audiogroup_load", for a group whose load finished.
void Audio_PostGroupLoaded(int32_t group);
// Event 75, "audio_system_status" = "available", once after the game starts.
void Audio_PostSystemStatus();
