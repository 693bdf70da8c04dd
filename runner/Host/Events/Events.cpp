// Choosing the event pump that belongs to a display system.
#include "Host/Events/Events.h"

#include "Host/Events/null/NullEventPump.h"
#include "Host/Events/sdl/SdlEventPump.h"
#include "Host/Window/sdl/SdlVideo.h"

namespace Host
{

std::unique_ptr<EventPump> OpenEventPump(Video& video)
{
    if (auto* sdl = dynamic_cast<SdlVideo*>(&video)) return std::make_unique<SdlEventPump>(*sdl);
    return std::make_unique<NullEventPump>();
}

} // namespace Host
