// Host GPU device: frames, presents, resizing and vertical sync behind one small interface.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Host/Window/Window.h"

namespace Host
{

// Spends up to `budgetUs` microseconds on useful work while the device waits for a vertical blank and
// returns the microseconds left (never below 0).
using GpuIdleWork = int64_t (*)(int64_t budgetUs);

// The device that draws into the game window. All calls belong on the main thread.
class GpuDevice
{
  public:
    virtual ~GpuDevice() = default;

    virtual std::string_view Name() const = 0; // "gl" or "null"

    // Starts a frame on the window's back buffer. False when nothing can be drawn (the device was lost);
    // the caller then skips drawing but still ends the frame.
    virtual bool BeginFrame() = 0;
    // Ends the frame: with `present`, shows it using the current swap interval; without, only waits for
    // the vertical blank(s) a present would have waited for. False when the present failed.
    virtual bool EndFrame(bool present) = 0;

    // The window's drawable size changed (or should change, in full screen).
    virtual bool Resize(int width, int height) = 0;
    virtual Size BackBufferSize() const = 0;

    // Vertical blanks per present: 0 off, 1 vertical sync, n every n-th blank. False when the device cannot
    // do it; the interval in force is then unchanged.
    virtual bool SetSwapInterval(int interval) = 0;
    virtual int SwapInterval() const = 0;
    // Whether presents really wait for vertical blanks (frame pacing falls back to sleeping when not).
    virtual bool WaitsForVerticalBlank() const = 0;
    // Refresh rate of the display the window is on, in Hz; 0 when unknown.
    virtual float RefreshRate() const = 0;

    // Work to run while waiting for a vertical blank (null: none).
    virtual void SetIdleWork(GpuIdleWork work) = 0;
};

// Opens the first device of `order` that works for `window` ("gl", "null"); each one that fails is added
// to `failures` with its reason. "null" always works. `window` may be null for "null" (no window at all).
std::unique_ptr<GpuDevice> OpenGpu(std::span<const std::string_view> order, Window* window, Video& video,
                                   std::vector<BackendFailure>& failures);

} // namespace Host
