// Fuzz target: arbitrary bytes as one debugger request against a small game (a list, a map, a grid, a buffer, a
// struct and an array in a global). Every request is refused whole or answered, never a crash; the game's state
// the request may change (pause, step, breakpoints, a restart request) goes back after each input.
#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Debug/Debug_Link.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_Main.h"
#include "Run/Run_Startup.h"
#include "Run/Run_Window.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"
#include "VM/VM_Exception.h"
#include "Collector/Object_Protocol.h"
#include "VM/VM_Debug.h"
#include "VM/VM_Exec.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"

#include <cstddef>
#include <cstdint>

namespace
{

void IgnoreReport(const char*) {}

void MakeGame()
{
    Error_SetHandler(&IgnoreReport);
    GameVars_Provide();
    Variable_InitBuiltins();
    Variable_CreateGlobalObject(64);
    InitPWLFunctions();
    // Newer game data: breakpoints carry conditions, the status carries the event log.
    g_LoadedGame.firstPass.header.runtimeMajor = 2;
    const int32_t list = DsList_Create();
    for (int i = 0; i < 30; ++i)
        DsList_Get(list)->Add(RValue(double(i)));
    const int32_t map = DsMap_CreateMap();
    DsMap_AddNumber(map, "bait", 3);
    DsMap_AddString(map, "line", "braided");
    const int32_t grid = DsGrid_Create(6, 4);
    DsGrid_Get(grid)->SetCell(2, 3, RValue(7.0));
    const int32_t buffer = Buffer_Create(300, 0, 1);
    for (int i = 0; i < 300; ++i)
        Buffer_Get(buffer)->m_data[i] = uint8_t(i);
    QoObjectBase* tackle = Struct_New();
    tackle->SetMemberReal("hooks", 4, 0);
    g_pGlobalObject->SetMemberObject("tackle", tackle, 0);
    RefDynamicArrayOfRValue* array = Array_Create();
    array->Resize(2);
    RValue value;
    value.pArray = array;
    value.kind = KindWord(ValueKind::Array);
    g_pGlobalObject->SetMemberValue("catches", &value, 0);
}

} // namespace

// Watch code that a fatal error stops leaves items on its stack unreleased (the stack holds no types at run time):
// memory, not a fault, so this target looks for crashes only.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = []
    {
        MakeGame();
        return true;
    }();
    (void)once;
    if (size > (1u << 16)) return 0;
    g_ErrorSuppressed = true;
    VM_SetInstructionBudget(20000);
    bool refused = false;
    try
    {
        (void)Debug_HandlePacketForTest(data, size, &refused);
    }
    catch (const QoPWLException&)
    {
    }
    g_ExceptionUnwinding = false;
    g_ExceptionPending = false;
    VM_SetInstructionBudget(0);
    Debug_DisarmBreakpoints();
    Debug_ResetBreakpoints();
    g_DebugStep = DebugStepState{};
    if (Debug_IsPaused()) Debug_SetPaused(false);
    g_RunState.debuggerWait = false;
    g_RunState.newRoom = ROOM_CHANGE_NONE;
    return 0;
}
