// Async events of the audio front end.
#include "Audio/Audio_Events.h"

#include "Support/Async.h"
#include "Support/DS_Map.h"

// Builds a two-entry map per audio event and posts it for the game; text entries leave the number
// at 0, numeric ones pass a null string.
void Audio_PostGroupLoaded(int32_t group)
{
    const DsMapTriple entries[] = {{"type", 0, "audiogroup_load"}, {"group_id", double(group), nullptr}};
    Async_PostEvent(DsMap_Create(2, entries), ASYNC_EVENT_SAVE_LOAD);
}

void Audio_PostSystemStatus()
{
    const DsMapTriple entries[] = {{"event_type", 0, "audio_system_status"}, {"status", 0, "available"}};
    Async_PostEvent(DsMap_Create(2, entries), ASYNC_EVENT_SYSTEM);
}
