// The temporary-surface pool of the filters.
#include "Effect/Effect_TempSurface.h"

#include "Effect/Effect_Instance.h"

#include "Drawing/Draw_Surface.h"
#include "Platform/Console.h"

#include <vector>

namespace
{

// Lends surfaces to filters from one shared vector: acquiring marks an entry in use, releasing
// stamps it with the frame counter, and the sweep frees stale entries before it advances that
// counter. The sweep is the one place where the counter moves, so release stamps and the effects'
// frame number stay on the same clock.
struct Entry
{
    int32_t width, height;
    int32_t surface;
    int64_t releaseFrame;
    bool inUse;
};

std::vector<Entry> g_pool;
int64_t g_frame = 0;

} // namespace

int32_t TempSurface_Acquire(int32_t width, int32_t height)
{
    for (Entry& e : g_pool)
        if (!e.inUse && e.width == width && e.height == height && Surface_Exists(e.surface))
        {
            e.inUse = true;
            return e.surface;
        }
    const int32_t surface = Surface_Create(width, height);
    if (surface < 0) return -1;
    if (g_pool.size() == g_pool.capacity()) g_pool.reserve(g_pool.empty() ? 1 : 2 * g_pool.capacity());
    g_pool.push_back({width, height, surface, g_frame, true});
    return surface;
}

void TempSurface_Release(int32_t surface)
{
    for (Entry& e : g_pool)
    {
        if (e.surface != surface) continue;
        if (!e.inUse) g_DebugConsole->Output("Trying to release temp surface %d which isn't in use\n", surface);
        e.inUse = false;
        e.releaseFrame = g_frame;
    }
}

void TempSurface_Step()
{
    for (size_t i = 0; i < g_pool.size();)
    {
        const Entry& e = g_pool[i];
        // An entry released at frame 5 outlives the sweeps at frames 5 and 6 and goes in the one
        // at frame 7, where 7 - 5 exceeds 1.
        if ((e.inUse || g_frame - e.releaseFrame <= 1) && Surface_Exists(e.surface))
        {
            ++i;
            continue;
        }
        if (Surface_Exists(e.surface)) Surface_Free(e.surface);
        // The last entry fills the gap, so the index stays put and that entry is checked next.
        g_pool[i] = g_pool.back();
        g_pool.pop_back();
    }
    ++g_frame;
}

void TempSurface_FreeAll()
{
    for (const Entry& e : g_pool)
        if (Surface_Exists(e.surface)) Surface_Free(e.surface);
    g_pool.clear();
}

int32_t TempSurface_Count()
{
    return int32_t(g_pool.size());
}

int64_t EffectsManager_Frame()
{
    return g_frame;
}
