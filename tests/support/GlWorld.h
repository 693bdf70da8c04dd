// One hidden window with an OpenGL device for a whole test binary (contexts are costly on the software rasteriser).
// `device` is null when the machine has no GL; `why` then says what failed, for the test to skip with.
#pragma once

#include "Graphics/Graphics_Device.h"
#include "Host/Gpu/Gpu.h"
#include "Host/Window/Window.h"

#include "support/RequireGl.h"

#include <gtest/gtest.h>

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

    // The shared device made ready for one test: the graphics layer reset, started at the window's size and a frame
    // begun. Null when the machine has no GL (the test skips with `why`) or the start failed (a test failure).
    static Host::GpuDevice* BeginTest()
    {
        GlWorld& w = Get();
        if (!w.device) return nullptr;
        GR_ResetForTests();
        const bool started = GR_D3D_Init(w.device.get(), kSize, kSize, 0);
        EXPECT_TRUE(started);
        if (!started) return nullptr;
        GR_D3D_StartFrame();
        return w.device.get();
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
