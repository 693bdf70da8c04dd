// The null GPU device: counters only.
#include "Host/Gpu/null/NullGpu.h"

namespace Host
{

NullGpu::NullGpu(Size backBuffer, float refreshRate) : m_size(backBuffer), m_refreshRate(refreshRate) {}

bool NullGpu::BeginFrame()
{
    if (m_lost) return false;
    ++m_count.framesBegun;
    m_inFrame = true;
    return true;
}

bool NullGpu::EndFrame(bool present)
{
    ++m_count.framesEnded;
    ++(present ? m_count.presents : m_count.blankWaits);
    m_inFrame = false;
    return !(present && m_lost);
}

bool NullGpu::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    ++m_count.resizes;
    m_size = {width, height};
    return true;
}

bool NullGpu::SetSwapInterval(int interval)
{
    if (interval < 0) return false;
    ++m_count.swapIntervalSets;
    m_swapInterval = interval;
    return true;
}

} // namespace Host
