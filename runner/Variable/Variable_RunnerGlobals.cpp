// Runner globals: the start-up defaults of the object layer, the collector, the random generator and breakpoints.
#include "Variable/Variable_RunnerGlobals.h"

#include "Collector/GC_Generations.h"
#include "Collector/QoObjectBase.h"
#include "Support/Support_Random.h"

BreakpointEntry g_Breakpoints[BREAKPOINT_TABLE_SIZE];
int32_t g_BreakpointCount = 0;

void Runner_InitGlobals()
{
    // An existing table is left alone on a restart, so the slots in use are not lost. The
    // remembered sets below are guarded likewise.
    if (g_ObjectSlotTable.m_capacity == 0) g_ObjectSlotTable.Init(128);
    for (int g = 0; g < GC_GENERATION_COUNT; ++g)
    {
        if (!g_GCGenerations[g].m_remembered.m_elements) g_GCGenerations[g].m_remembered.Init(16);
        g_GCGenerations[g].m_number = g;
    }
    Random_SetSeed(0);
    Breakpoints_Reset();
}

int32_t Runner_BitLength(uint32_t v)
{
    int32_t count = 1;
    // For 500 the loop halves eight times (250, 125, 62, 31, 15, 7, 3, 1), giving 9. The shift is
    // unsigned, so a set top bit still ends at 1.
    while (v > 1)
    {
        v >>= 1;
        ++count;
    }
    return count;
}

void Breakpoints_Reset()
{
    for (BreakpointEntry& e : g_Breakpoints)
    {
        e.savedWord = 0;
        e.address = 0xffffffffu;
    }
    g_BreakpointCount = 0;
}
