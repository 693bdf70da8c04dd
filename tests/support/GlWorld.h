// One hidden window with an OpenGL device for a whole test binary (contexts are costly on the software rasteriser).
// `device` is null when the machine has no GL; `why` then says what failed, for the test to skip with.
#pragma once

#include "Host/Gpu/Gpu.h"
#include "Host/Window/Window.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GlWorld
{
    static constexpr int kSize = 64; // the window's width and height

    std::unique_ptr<Host::Video> video;
    std::unique_ptr<Host::Window> window;
    std::unique_ptr<Host::GpuDevice> device;
    std::string why;

    static GlWorld& Get()
    {
        static GlWorld world = Make();
        return world;
    }

    static GlWorld Make()
    {
        GlWorld w;
        std::vector<Host::BackendFailure> failures;
        static constexpr std::string_view kSdl[] = {"sdl"};
        w.video = Host::OpenVideo(kSdl, failures);
        if (!w.video)
        {
            w.why = "no SDL video: " + (failures.empty() ? std::string() : failures[0].reason);
            return w;
        }
        Host::WindowDesc desc;
        desc.width = desc.height = kSize;
        desc.gpuContext = true;
        desc.hidden = true;
        w.window = w.video->OpenWindow(desc, w.why);
        if (!w.window) return w;
        static constexpr std::string_view kGl[] = {"gl"};
        w.device = Host::OpenGpu(kGl, w.window.get(), *w.video, failures);
        if (!w.device) w.why = failures.empty() ? "gl failed" : failures.back().reason;
        return w;
    }
};
