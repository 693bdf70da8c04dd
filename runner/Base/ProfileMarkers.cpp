/*
 * Starts the marker hooks as do-nothing functions, so they can be called before a profiler fills
 * them.
 */
#include "Base/ProfileMarkers.h"

namespace
{

constexpr ProfileMarkerHooks kNoProfiler = {
    [](uint32_t, uint32_t) {},
    [] {},
    [] {},
    [](bool) {},
};

} // namespace

bool g_ProfilerOn = false;
ProfileMarkerHooks g_ProfileMarkers = kNoProfiler;

void Profile_ResetMarkerHooks()
{
    g_ProfileMarkers = kNoProfiler;
}
