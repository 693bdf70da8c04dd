// Async events of the audio front end: waiting for the async request layer (see
// Audio_Events.h).
#include "Audio/Audio_Events.h"

#include "Platform/Console.h"

namespace
{

void Missing(bool& said, const char* what)
{
    if (said) return;
    said = true;
    g_DebugConsole->Output("Audio: async events are not built yet: %s was not delivered\n", what);
}

} // namespace

void Audio_PostGroupLoaded(int32_t)
{
    static bool said = false;
    Missing(said, "the audio group load event (72)");
}

void Audio_PostSystemStatus()
{
    static bool said = false;
    Missing(said, "the audio system status event (75)");
}
