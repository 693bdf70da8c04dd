// The profiler scaffold's defaults: an idle profiler, and a loud one when a profile is asked for.
#include "Scaffold/Scaffold_Profiler.h"

#include "Scaffold/Scaffold.h"

namespace
{

void Setup(const char* dumpFile, int32_t frames)
{
    // The pointer is tested before its first character is read. A null or empty name with 0 frames
    // stays silent, while a null name with 60 frames reports.
    if ((dumpFile && *dumpFile) || frames > 0) Scaffold_Missing("Profiler", "no profile is recorded or written");
}
bool Profiling()
{
    return false;
}
void Push(int32_t, int32_t) {}
void Pop() {}
void SetSuspended(bool) {}
void Idle() {}
int64_t OwnTime()
{
    // Zero microseconds, as no profiler work was done.
    return 0;
}

} // namespace

// Filled by position, so the order must follow the struct; OwnTime belongs in the tenth place,
// before finish.
ProfilerScaffold g_ProfilerScaffold = {&Setup, &Profiling, &Push, &Pop,     &SetSuspended, &Idle,
                                       &Idle,  &Idle,      &Idle, &OwnTime, &Idle};

void ProfilerScaffold_Install()
{
    ProfilerScaffold& p = g_ProfilerScaffold;
    if (!p.setup) p.setup = &Setup;
    if (!p.profiling) p.profiling = &Profiling;
    if (!p.push) p.push = &Push;
    if (!p.pop) p.pop = &Pop;
    if (!p.setSuspended) p.setSuspended = &SetSuspended;
    if (!p.beginFrame) p.beginFrame = &Idle;
    if (!p.endFrame) p.endFrame = &Idle;
    if (!p.beginStep) p.beginStep = &Idle;
    if (!p.endStep) p.endStep = &Idle;
    if (!p.ownTime) p.ownTime = &OwnTime;
    if (!p.finish) p.finish = &Idle;
}
