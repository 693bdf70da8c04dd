/*
 * Holds one process-wide function pointer, null until a source is installed; installing another
 * replaces it.
 */
#include "Collector/GC_Roots.h"

namespace
{

GC_EngineRootsSource g_engineRoots = nullptr;

} // namespace

void GC_SetEngineRootsSource(GC_EngineRootsSource source)
{
    g_engineRoots = source;
}

GC_EngineRootsSource GC_GetEngineRootsSource()
{
    return g_engineRoots;
}
