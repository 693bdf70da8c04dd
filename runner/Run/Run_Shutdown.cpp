// The end of one run: teardown in order, threads stopped and joined, per-run globals reset for a restart.
#include "Run/Run_Shutdown.h"
#include "Debug/Debug_Lines.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Profiler.h"
#include "Network/Network_Table.h"

#include "Font/Font_Table.h"
#include "Font/Text.h"

#include "Audio/Audio_Main.h"
#include "Video/Video_Main.h"
#include "VM/VM_Exception.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "Collector/Object_Struct.h"
#include "Collector/GC_Collect.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_System.h"
#include "Platform/Jobs.h"
#include "Platform/MemoryManager.h"
#include "Resource/Texture_Backgrounds.h"
#include "Resource/Sprite_Table.h"
#include "Input/Input_Dialog.h"
#include "Run/Run_Snapshot.h"
#include "IO/Highscore.h"
#include "Input/Gesture.h"
#include "Input/IO_Input.h"
#include "Run/Run_Binding.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Table.h"
#include "Run/Run_Chunks.h"
#include "Run/Run_RoomChange.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Error.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_Load.h"
#include "Run/Run_Main.h"
#include "Run/Run_Options.h"
#include "Support/DS_Common.h"
#include "Run/Run_Startup.h"
#include "Run/Run_StepPhases.h"
#include "Run/Run_Window.h"
#include "Script/Script_Main.h"
#include "Buffer/Buffer_Async.h"
#include "Buffer/Buffer_Handles.h"
#include "Graphics/Graphics_Install.h"
#include "Support/Async.h"
#include "Function/Function_File.h"
#include "IO/Http.h"
#include "Sequence/Sequence_Sequence.h"
#include "Tags/Tags_Manager.h"
#include "RoomRender/Room_Draw.h"
#include "TimeLine/TimeLine.h"

namespace
{

// The records the loaded game keeps: paths, sequences and curves, timelines, the compiled-game binding, the debug
// image.
void FreeLoadedGame()
{
    Path_FreeAll();
    Sequence_FreeAll();
    TimeLine_Free();
    Code_FreeRoomInstanceCodes();
    Binding_Reset();
    Binding_FreeDescriptor();
    DebugInfo_Free();
    g_DebugInfoImage.clear();
    g_DebugInfoImage.shrink_to_fit();
    g_KeptChunks = KeptChunks{};
}

void ShutdownSteps()
{
    Gesture_Shutdown();
    Debug_Shutdown();
    Network_ShutdownAll();
    Highscore_Save();
    // Video and audio: their threads stop and every sound record goes (sounds point into the loaded game).
    Video_Shutdown();
    Audio_Shutdown();
    Builtin_Clear();
    Room_FreeAll();
    Run_FreeKeptInstances();
    EventLists_Free();
    Object_Shutdown();
    Particle_Shutdown();
    Sprite_Free();
    Graphics_ShutdownDisplay();
    Room_ResetDrawState();
    Background_Free();
    TextureLoadManager_Destroy();
    Texture_FreeAll();
    TextureGroup_Clear();
    Script_Free();
    BuiltinVariable_Free();
    Text_Shutdown();
    Font_Shutdown();
    File_Shutdown();
    FreeLoadedGame();
    g_Profiler.Free();
    Dialog_Shutdown();
    IO_Shutdown();
    Window_CloseDisplay();
    Http_Shutdown();
    Async_DropPending();
    BufferAsync_Reset();
    Game_ResetSnapshots();
    Buffer_FreeAll();
    DS_DestroyAll();
    g_AsyncMapIndex = -1;
    TagManager_Clear();
    Language_Clear();
    // Every thread the run started stops here, before anything they might touch goes away.
    JobManager_Shutdown(&g_JobManager);
    GC_Shutdown();
}

} // namespace

void Runner_Shutdown()
{
    try
    {
        ShutdownSteps();
    }
    catch (const QoPWLException& e)
    {
        VM_UnhandledException(e.Value());
    }
    Runner_ErrorsBecomeExceptions(false);
    g_GameStarted = false;
}

void Runner_ResetGlobals()
{
    RunState& s = g_RunState;
    s.captionScore.SetUndefined();
    s.captionLives.SetUndefined();
    s.captionHealth.SetUndefined();
    s.gameId = 0;
    s.applicationSurface = 0xfeeedead;
    s.applicationSurfaceWidth = s.applicationSurfaceHeight = -1;
    s.pendingSurfaceWidth = s.pendingSurfaceHeight = -1;
    s.applicationSurfaceDrawEnable = true;

    if (!g_LoadedGame.bytes.empty()) MemoryManager_UnregisterForeignRange(g_LoadedGame.bytes.data());
    // The image goes; the path stays readable until the next run loads its own.
    g_LoadedGame.bytes.clear();
    g_GameOptions.data = nullptr; // pointed into the image; the options reset keeps it, so it must go with the image
    g_LoadedGame.bytes.shrink_to_fit();
    g_LoadedGame.image = DataImage();
    g_LoadedGame.firstPass = DataFirstPass();
    Variable_ResetWorkingDirectory();

    // Values that may point at script objects are dropped before every object is released.
    g_UnhandledExceptionFunction.SetUndefined();
    Variable_DropGlobalObject();
    Struct_ForgetShared();
    GC_ReleaseAllObjects();
    g_GCCurrentContainer = nullptr;
    Variable_ResetNames();
}
