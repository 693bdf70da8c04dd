// The start-up of one run: Runner_Init, the logged start-up sequence, built-in families, PrepareGame.
#include "Run/Run_Startup.h"
#include "Function/Function_Network.h"
#include "Texture/Texture_Groups.h"

#include "Audio/Audio_Events.h"
#include "Buffer/Buffer_Handles.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_File.h"
#include "Audio/Audio_Main.h"
#include "Video/Video_Main.h"
#include "VM/VM_Exception.h"
#include "Variable/Variable_RunnerGlobals.h"
#include "Collector/Object_Protocol.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_StructBuiltins.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Function/Function_DS.h"
#include "Function/Function_Game.h"
#include "Function/Function_Json.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Misc.h"
#include "Function/Function_Quorvant.h"
#include "Function/Function_InstanceVars.h"
#include "Function/Function_Physics.h"
#include "Function/Function_PhysicsVars.h"
#include "Function/Function_PlatformVars.h"
#include "Function/Function_RoomVars.h"
#include "Function/Function_Type.h"
#include "Host/Dialogs/Dialogs.h"
#include "Host/Process/Process.h"
#include "Function/Function_Dialog.h"
#include "Input/IO_Builtins.h"
#include "Input/IO_Input.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Builtins.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_System.h"
#include "Platform/Console.h"
#include "Platform/Jobs.h"
#include "Platform/Thread.h"
#include "Resource/Texture_Backgrounds.h"
#include "Run/Run_Chunks.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Error.h"
#include "Run/Run_Frame.h"
#include "Graphics/Graphics_Install.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_Load.h"
#include "Run/Run_Main.h"
#include "Run/Run_RoomChange.h"
#include "Instance/Instance_Main.h"
#include "Run/Run_Window.h"
#include "Graphics/Graphics_Splash.h"
#include "Room/Room_Builtins.h"
#include "Run/TimeSource_Builtins.h"
#include "Run/Run_Interfaces.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Link.h"
#include "Sequence/Sequence_Instance.h"
#include "Resource/Sprite_Table.h"
#include "Script/Script_Main.h"
#include "VM/VM_Debug.h"
#include "Function/Function_Rollback.h"
#include "Multiplayer/Rollback_Game.h"
#include "Support/Support_Hash.h"
#include "TimeLine/TimeLine.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

bool g_GameStarted = false;

namespace
{

// The core family: math, strings, arrays, types and methods, and the debugger's built-ins.
void RegisterCoreFamily()
{
    InitMathFunctions();
    Debug_RegisterBuiltins();
}

// A start-up step that failed: the reason on the error console and to the user, exit status 1, no game.
bool StartupFailed(const std::string& reason)
{
    g_ErrorConsole->Output("%s\n", reason.c_str());
    Host::ShowMessage("Error", reason);
    g_RunnerExitCode = 1;
    g_GameStarted = false;
    return false;
}

// Every family of built-in variables hands in its table: instances, rooms and views, game and system (with input
// and time), physics, the platform, rollback play. False, with the name, when a fixed name is left without a
// provider: every later index would move.
bool ProvideBuiltinVariables(std::string& missingName)
{
    InstanceVars_Provide();
    RoomVars_Provide();
    GameVars_Provide();
    PhysicsVars_Provide();
    PlatformVars_Provide();
    InitRollbackVariables();
    const char* missing = Variable_InitBuiltins();
    if (!missing) return true;
    missingName = missing;
    return false;
}

bool EndOfGameRequested()
{
    return g_RunState.newRoom == ROOM_CHANGE_END_GAME;
}

bool CreateGameWindow(const CommandLineOptions& options, std::string& error)
{
    const GameHeader& header = g_LoadedGame.firstPass.header;
    if (!Window_OpenDisplay(options.headless, error)) return false;
    WindowSetup& setup = g_WindowSetup;
    setup.flags = header.windowFlags;
    setup.displayName = header.displayName ? header.displayName : "";
    setup.headless = options.headless;
    setup.noDirectInput = options.nodirectInput;
    g_SplashSetup.presentationMode = header.PresentationMode(3);
    g_SplashSetup.windowFlags = header.windowFlags;
    g_SplashSetup.windowWidth = int(header.windowWidth);
    g_SplashSetup.windowHeight = int(header.windowHeight);
    if (!Window_Create(int(header.windowWidth), int(header.windowHeight)))
    {
        error = "Failed to create mainwindow";
        return false;
    }
    return true;
}

void ShowSplash()
{
    if (!Splash_IsAvailable()) return;
    for (int frame = 0; frame < 5; ++frame)
    {
        Graphics_SplashBegin();
        Graphics_SplashClear(0xff000000u);
        Splash_Draw(frame);
        Graphics_SplashEnd();
        Window_ProcessMessages();
    }
    Splash_Draw(-1);
}

// The steps from the game data file to the start of the game. False once a step has failed (already reported).
bool StartupSteps()
{
    CommandLineOptions& options = g_CommandLine;
    std::string error;

    Thread_SetMainThread();
    g_DebugConsole->Output("Create Error Form\n");
    g_ErrorForm = ErrorForm{};
    JobManager_Init(&g_JobManager);
    JobManager_StartWorkers(&g_JobManager);
    TextureLoadManager_Create();

    g_DebugConsole->Output("\n***************************************\n*     Quorvant Runner v%d.%d(%d)[r%d]    *\n"
                           "***************************************\t \n",
                           RUNNER_VERSION_MAJOR, RUNNER_VERSION_MINOR, RUNNER_VERSION_BUILD, RUNNER_VERSION_REVISION);

    if (!RunnerLoadGame(options, error)) return StartupFailed(error);

    g_DebugConsole->Output("Get Resolution\n");
    if (!GameFile_ReadHeader(g_LoadedGame, error)) return StartupFailed(error);

    g_DebugConsole->Output("Create Window\n");
    if (!CreateGameWindow(options, error)) return StartupFailed(error);

    g_DebugConsole->Output("Init Graphics\n");
    if (!Graphics_Startup()) return StartupFailed("The graphics device could not be initialised");

    g_DebugConsole->Output("IO Init\n");
    IO_Init();

    g_DebugConsole->Output("Process Messages\n");
    Window_ProcessMessages();

    g_DebugConsole->Output("Splash!\n");
    if (!options.headless) ShowSplash();

    g_DebugConsole->Output("Start Frame\n");
    g_DebugConsole->Output("Part Create Textures\n");
    Particle_CreateTextures();

    g_DebugConsole->Output("Debug Init Remote Interface\n");
    Debug_InitRemoteInterface(g_CommandLine.remoteDebugPort);

    g_DebugConsole->Output("VM Init\n");
    Breakpoints_Reset();
    Debug_WaitForDebuggerAtStart();
    // Ended while it waited: the game is not started.
    if (g_RunState.quit) return false;

    g_DebugConsole->Output("Create Load Form\n");
    g_DebugConsole->Output("Do The Work\n");
    std::srand(unsigned(std::time(nullptr)));
    CRC32_InitTable();

    if (!LoadGameData(error))
    {
        g_MainConsole->Output("Failed to load the game\n");
        // Chunks this runner does not know are a newer runner's: the file is not damaged, the runner is old.
        const std::vector<std::string>& newer = GameFile_NewerChunks();
        return StartupFailed(newer.empty() ? Run_DamagedDataFileText(g_LoadedGame.path, error)
                                           : Run_NewerDataFileText(g_LoadedGame.path, newer));
    }
    // The tables are filled by the second pass over the game data, so their own textures are made after it.
    g_DebugConsole->Output("Background_InitTextures()\n");
    Background_InitTextures();
    g_DebugConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    // From here on the game's names are known: runtime errors are script exceptions.
    Runner_ErrorsBecomeExceptions(true);

    Variable_InitGlobalFlags();
    g_DebugConsole->Output("PrepareGame()\n");
    if (!PrepareGame())
    {
        g_RunnerExitCode = 1;
        return false;
    }

    g_DebugConsole->Output("Run_Start\n");
    g_GameStarted = true;
    Run_Start();
    Audio_PostSystemStatus();
    return true;
}

} // namespace

bool Runner_Init()
{
    // A save past the file-size limit fails, told and tried again, as on a full disk: never the end of the game.
    Host::InstallFileSizeSignal();
    try
    {
        Runner_RegisterInterfaces();
        CRC32_InitTable();
        std::memset(g_PointerTable, 0, sizeof g_PointerTable);
        Particle_ResetAll();
        Runner_InitRunState();
        Runner_InitGlobals();
        std::string missing;
        if (!ProvideBuiltinVariables(missing))
            return StartupFailed("The built-in variable \"" + missing + "\" has no provider");
        Run_ClearPending();
        Window_ProcessMessages();
    }
    catch (const QoPWLException& e)
    {
        VM_UnhandledException(e.Value());
    }
    return true;
}

void Runner_Startup()
{
    g_GameStarted = false;
    try
    {
        StartupSteps();
    }
    catch (const QoPWLException& e)
    {
        VM_UnhandledException(e.Value());
    }
}

bool LoadGameData(std::string& error)
{
    g_DebugConsole->Output("LoadGameData()\n");
    return GameFile_LoadChunks(g_LoadedGame, g_CommandLine.headless, error);
}

bool PrepareGame()
{
    const char* failure = nullptr;
    Audio_Init();
    Run_ResetGameState();
    g_DebugConsole->Output("Script_Prepare() \n");
    if (!Script_Prepare(&EndOfGameRequested)) failure = "Failed to compile the scripts.";
    if (!failure)
    {
        g_DebugConsole->Output("TimeLine_Prepare() \n");
        if (!TimeLine_Prepare()) failure = "Failed to compile the actions in the time lines.";
    }
    if (!failure)
    {
        g_DebugConsole->Output("Object_Prepare() \n");
        if (!Object_Prepare()) failure = "Failed to compile the actions in the objects.";
    }
    if (!failure)
    {
        g_DebugConsole->Output("Room_Prepare() \n");
        Sequence_BindEventFunctions();
    }
    if (failure)
    {
        // The game's own code could not be made ready: the file holds code this runner cannot take.
        const std::string text = Run_DamagedDataFileText(g_LoadedGame.path, failure);
        g_ErrorConsole->Output("%s\n", text.c_str());
        Host::ShowMessage("Error", text);
        return false;
    }
    Audio_PrepareSounds();
    g_DebugConsole->Output("InitGraphics() \n");
    Graphics_InitRenderStates();
    g_DebugConsole->Output("Finished PrepareGame() \n");
    return true;
}

void Runner_FinishRun()
{
    g_Profiler.DumpAtEnd();
}

void InitPWLFunctions()
{
    for (const BuiltinFamily& family : g_BuiltinFamilies)
    {
        g_DebugConsole->Output("%s\n", family.label);
        if (family.registerFamily) family.registerFamily();
    }
    // Last, after every family: the object runtime's internal built-ins ("@@...@@") that compiled code calls for
    // structs, constructors and statics, so that adding a family never moves them.
    Struct_RegisterBuiltins();
    g_DebugConsole->Output("Fini\n");
}

namespace
{

// The platform-service family (its video members among them), then (its last part) the layer family.
void RegisterPlatformFamily()
{
    QuorvantFunctions_Register();
    InitLayerFunctions();
}

} // namespace

// The families in registration order; an owner installs its routine in its row.
// clang-format off
BuiltinFamily g_BuiltinFamilies[] = {
    {"HighScore..", &Input_RegisterHighscoreBuiltins},
    {"Game..", &InitGameFunctions},
    {"Math..", &RegisterCoreFamily},
    {"Graphic..", nullptr}, // installed by the drawing layer: the drawing built-ins, then InitCameraFunctions
    {"Action..", nullptr}, // the family is empty
    {"File..", &File_RegisterBuiltins},
    {"Resource..", &InitResourceFunctions},
    {"Interaction..", &Input_RegisterInteractionBuiltins},
    {"3D..", nullptr},
    {"Particle..", &Particle_RegisterBuiltins},
    {"Misc..", &FunctionMisc_Register},
    {"Time..", &InitTimeFunctions},
    {"DS..", &DS_RegisterBuiltins},
    {"Sound..", &Audio_RegisterBuiltins},
    {"Physics..", &InitPhysicsFunctions},
    {"Gamepad..", &Input_RegisterGamepadBuiltins},
    {"Buffers..", &Buffer_RegisterBuiltins},
    {"Networking..", &InitNetworkFunctions},
    {"Shaders..", nullptr},
    {"Quorvant..", &RegisterPlatformFamily}, // the platform services, then the layer family
    {"Multiplayer..", &InitRollbackFunctions},
};
// clang-format on
static_assert(sizeof g_BuiltinFamilies / sizeof g_BuiltinFamilies[0] == size_t(BuiltinFamilyId::Count),
              "one row per built-in family");
