// Choosing the GPU device: the first of an ordered list that opens for the window, "null" as the last resort.
#include "Host/Gpu/Gpu.h"

#include "Host/Gpu/gl/GlGpu.h"
#include "Host/Gpu/null/NullGpu.h"

namespace Host
{
namespace
{

using GpuFactory = std::unique_ptr<GpuDevice> (*)(Window* window, Video& video, std::string& error);

struct GpuBackend
{
    std::string_view name;
    GpuFactory open;
};

extern const GpuBackend kGpuBackends[2];

} // namespace

std::unique_ptr<GpuDevice> OpenGpu(std::span<const std::string_view> order, Window* window, Video& video,
                                   std::vector<BackendFailure>& failures)
{
    for (std::string_view name : order)
    {
        const GpuBackend* backend = nullptr;
        for (const GpuBackend& b : kGpuBackends)
            if (b.name == name) backend = &b;
        if (!backend)
        {
            failures.push_back({std::string(name), "no GPU device of that name in this build"});
            continue;
        }
        std::string error;
        if (std::unique_ptr<GpuDevice> device = backend->open(window, video, error)) return device;
        failures.push_back({std::string(name), error.empty() ? "failed to open" : error});
    }
    return nullptr;
}

namespace
{

// The null device takes the window's drawable size and its display's refresh rate (60 when unknown). A run on it keeps
// none of the calls it is handed: nobody reads them, and kept they would grow with every frame drawn.
std::unique_ptr<GpuDevice> OpenNull(Window* window, Video& video, std::string&)
{
    Size size = window ? window->PixelSize() : Size{1, 1};
    int hz = video.Display(window ? window->DisplayIndex() : 0).refreshHz;
    auto device = std::make_unique<NullGpu>(size, hz > 0 ? float(hz) : 60.0f);
    device->SetRecording(false);
    return device;
}

std::unique_ptr<GpuDevice> OpenGl(Window* window, Video& video, std::string& error)
{
    if (!window)
    {
        error = "no window to draw into";
        return nullptr;
    }
    return GlGpu::Open(*window, video, error);
}

const GpuBackend kGpuBackends[2] = {
    {"gl", OpenGl},
    {"null", OpenNull},
};

} // namespace

} // namespace Host
