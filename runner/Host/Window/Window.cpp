// Choosing the display system: the first of an ordered list that opens, with the reason for each that did not.
#include "Host/Window/Window.h"

#include "Host/Window/null/NullVideo.h"
#include "Host/Window/sdl/SdlVideo.h"

namespace Host
{
namespace
{

using VideoFactory = std::unique_ptr<Video> (*)(std::string& error);

struct VideoBackend
{
    std::string_view name;
    VideoFactory open;
};

extern const VideoBackend kVideoBackends[2];
extern const std::string_view kDefaultOrder[1];

} // namespace

std::unique_ptr<Video> OpenVideo(std::span<const std::string_view> order, std::vector<BackendFailure>& failures)
{
    for (std::string_view name : order)
    {
        const VideoBackend* backend = nullptr;
        for (const VideoBackend& b : kVideoBackends)
            if (b.name == name) backend = &b;
        if (!backend)
        {
            failures.push_back({std::string(name), "no display system of that name"});
            continue;
        }
        std::string error;
        if (std::unique_ptr<Video> video = backend->open(error)) return video;
        failures.push_back({std::string(name), error.empty() ? "failed to open" : error});
    }
    return nullptr;
}

std::span<const std::string_view> DefaultVideoOrder()
{
    return kDefaultOrder;
}

namespace
{
WindowSystemLostHandler g_windowSystemLost = nullptr;
}

void SetWindowSystemLostHandler(WindowSystemLostHandler handler)
{
    g_windowSystemLost = handler;
}

WindowSystemLostHandler CurrentWindowSystemLostHandler()
{
    return g_windowSystemLost;
}

namespace
{

std::unique_ptr<Video> OpenSdl(std::string& error)
{
    return SdlVideo::Open(error);
}
std::unique_ptr<Video> OpenNull(std::string&)
{
    return std::make_unique<NullVideo>();
}

const VideoBackend kVideoBackends[2] = {
    {"sdl", OpenSdl},
    {"null", OpenNull},
};

// No window at all is never a silent fallback: a game that asked for a window and cannot get one stops with the
// reason (the headless run asks for "null" itself).
const std::string_view kDefaultOrder[1] = {"sdl"};

} // namespace

} // namespace Host
