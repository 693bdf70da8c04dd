// The null GPU device: draws nothing, waits for nothing, and counts what it was asked to do.
#pragma once

#include "Host/Gpu/Gpu.h"

namespace Host
{

// A recording device for tests and for runs with no display. Its counters show how the frame loop drove it.
class NullGpu final : public GpuDevice
{
  public:
    struct Counters
    {
        int64_t framesBegun = 0;
        int64_t framesEnded = 0;
        int64_t presents = 0;   // EndFrame(true)
        int64_t blankWaits = 0; // EndFrame(false)
        int64_t resizes = 0;
        int64_t swapIntervalSets = 0;
    };

    NullGpu(Size backBuffer, float refreshRate);

    std::string_view Name() const override { return "null"; }
    bool BeginFrame() override;
    bool EndFrame(bool present) override;
    bool Resize(int width, int height) override;
    Size BackBufferSize() const override { return m_size; }
    bool SetSwapInterval(int interval) override;
    int SwapInterval() const override { return m_swapInterval; }
    bool WaitsForVerticalBlank() const override { return m_waitsForBlank; }
    float RefreshRate() const override { return m_refreshRate; }
    void SetIdleWork(GpuIdleWork work) override { m_idleWork = work; }

    const Counters& Count() const { return m_count; }
    bool InFrame() const { return m_inFrame; }
    GpuIdleWork IdleWork() const { return m_idleWork; }
    // Test knobs: a lost device refuses to begin frames; the reported refresh rate and vertical-blank waiting.
    void SetLost(bool lost) { m_lost = lost; }
    void SetRefreshRate(float hz) { m_refreshRate = hz; }
    void SetWaitsForVerticalBlank(bool on) { m_waitsForBlank = on; }

  private:
    Counters m_count;
    Size m_size;
    float m_refreshRate;
    int m_swapInterval = 1;
    bool m_waitsForBlank = false;
    bool m_inFrame = false;
    bool m_lost = false;
    GpuIdleWork m_idleWork = nullptr;
};

} // namespace Host
