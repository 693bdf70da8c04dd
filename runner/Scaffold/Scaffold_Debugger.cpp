// The remote-debugger scaffold's defaults.
#include "Scaffold/Scaffold_Debugger.h"

#include "Scaffold/Scaffold.h"

namespace
{

void Missing()
{
    Scaffold_Missing("Remote debugger", "no debugger can connect, breakpoint conditions and line tables are not read");
}

void InitRemote()
{
    Missing();
}
bool WaitForConnection()
{
    Missing();
    return false;
}
bool IsConnected()
{
    // Answers without a report, so asking for the state prints nothing.
    return false;
}
void Update()
{
    Missing();
}
void WaitForResume()
{
    Missing();
}
bool Evaluate(const void*, int32_t, RValue*)
{
    Missing();
    return false;
}
int32_t SourceLine(const VMBuffer*, int32_t, const char*)
{
    Missing();
    return -1;
}
void RestartBookkeeping()
{
    Missing();
}

} // namespace

// The order must match the struct's members: several hooks share the type void(), so a swapped
// pair would still compile.
DebuggerScaffold g_DebuggerScaffold = {&InitRemote,    &WaitForConnection, &IsConnected, &Update,
                                       &WaitForResume, &Evaluate,          &SourceLine,  &RestartBookkeeping};

void DebuggerScaffold_Install()
{
    DebuggerScaffold& d = g_DebuggerScaffold;
    // Only null hooks are filled, so one that is already set survives a repeated install.
    if (!d.initRemote) d.initRemote = &InitRemote;
    if (!d.waitForConnection) d.waitForConnection = &WaitForConnection;
    if (!d.isConnected) d.isConnected = &IsConnected;
    if (!d.update) d.update = &Update;
    if (!d.waitForResume) d.waitForResume = &WaitForResume;
    if (!d.evaluate) d.evaluate = &Evaluate;
    if (!d.sourceLine) d.sourceLine = &SourceLine;
    if (!d.restartBookkeeping) d.restartBookkeeping = &RestartBookkeeping;
}
