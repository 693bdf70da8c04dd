// What the runner's entry installs before the start-up: the readers and hooks of the world library (paths, rooms,
// instances) and the main loop.
#include "Run/Run_Frame.h"

#include "VM/Code_Object.h"
#include "VM/Code_Run.h"
#include "Graphics/Graphics_Install.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Backgrounds.h"
#include "Run/Run_Binding.h"
#include "Run/Run_Chunks.h"
#include "Run/Run_Main.h"
#include "Run/Run_Shutdown.h"
#include "Run/Run_Startup.h"

namespace
{

bool BackgroundSize(int32_t index, int32_t& width, int32_t& height)
{
    CBackground* b = Background_Get(index);
    if (!b) return false;
    width = b->width;
    height = b->height;
    return true;
}

bool ReadRooms(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    RoomLoadContext context;
    context.bytecodeVersion = g_LoadedGame.firstPass.header.formatVersion;
    context.interpreted = g_GameHasCode && !Binding_IsCompiled();
    context.addInstanceCode = [](int32_t codeIndex, bool preCreate) { return Code_AddRoomInstanceCode(codeIndex, 0); };
    context.makeCode = [](int32_t codeIndex) -> CCode* { return new CCode(codeIndex, 0); };
    context.backgroundSize = &BackgroundSize;
    return ReadRoomChunk(image, chunk, context, error);
}

void EmptyWorldTables(bool)
{
    Path_Clear();
    Room_Clear();
}

void ApplyHeader(const GameHeader& header)
{
    g_RoomLayersEnabled = header.Version2();
    Instance_LastId = header.lastInstanceId;
    Layer_NextElementId = header.lastLayerElementId + 1;
    Room_ReadOrder(header);
}

} // namespace

void Run_InstallRunner()
{
    Graphics_Install();
    Instance_InstallHooks();
    g_StartupHooks.initWorld = &Run_ClearPending;
    g_ChunkReaderHooks.paths = &Path_LoadChunk;
    g_ChunkReaderHooks.rooms = &ReadRooms;
    g_ChunkReaderHooks.emptyTables = &EmptyWorldTables;
    g_ChunkReaderHooks.applyHeader = &ApplyHeader;
    g_ShutdownHooks.rooms = &Room_FreeAll;
    g_ShutdownHooks.paths = &Path_FreeAll;
    g_StartupHooks.imageLoaded = &GameData_SetImage;
    Run_InstallMainLoop();
}
