/*
 * Connects the engine's areas at start-up by handing functions of higher areas to lower ones,
 * which can then call them without including their headers. Scaffold_Install comes first, so the
 * defaults are in place before the particular hooks are set. No call returns a result that is
 * tested here.
 */
#include "Run/Run_Interfaces.h"

#include "Audio/Audio_Main.h"
#include "Collector/GC_Roots.h"
#include "Collector/Object_Kinds.h"
#include "Collector/Object_Method.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Profiler.h"
#include "Extension/Extension_Main.h"
#include "IO/Http.h"
#include "Run/Run_Error.h"
#include "Run/Run_RoomChange.h"
#include "Scaffold/Scaffold.h"
#include "Sprite/Sprite_Edit.h"
#include "Value/Value_Conversions.h"
#include "VM/VM_Exec.h"
#include "VM/VM_InstanceIds.h"
#include "VM/VM_MethodObjects.h"

void Runner_RegisterInterfaces()
{
    Scaffold_Install();
    Runner_InstallErrorReporting();
    // The function is passed, not called: the roots are gathered later, when the collector asks.
    GC_SetEngineRootsSource(Run_PushEngineRoots);
    GC_SetContainerInstanceRelease(&Instance_ReleaseFromContainer);
    Method_SetInterpretedRunner(&VM_RunMethod);
    Method_SetFunctionIndexMaker(&Method_FromFunctionIndex);
    Debug_RegisterInterpreterHooks();
    Profiler_RegisterMarkers();
    Audio_RegisterSequenceTracks();
    Extension_RegisterInterpreterCalls();
    VM_SetInstanceIdOf(&Instance_GetId);
    Sprite_SetUrlRequest(&Http_Request);
}
