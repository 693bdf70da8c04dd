// Fuzz target: the "PATH" and "ROOM" readers (paths, rooms, views with cameras, instances, tiles, layers) on
// arbitrary bytes, then what the runner does with what they read.
#include "Path/Path_Main.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Main.h"
#include "DataFile/DataFile.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Hands the code index back unchanged, so an instance read from a room keeps the index its bytes
// gave.
int32_t AddInstanceCode(int32_t codeIndex, bool)
{
    return codeIndex;
}

// Derives a size from the index alone: 7 gives 7 by 3, 1 gives a height of 0, a negative index
// gives negative sizes, and 0 reports failure.
bool BackgroundSize(int32_t index, int32_t& w, int32_t& h)
{
    w = index;
    h = index / 2;
    return index != 0;
}

void UsePaths()
{
    for (int32_t i = 0; i < Path_TableSize(); ++i)
        if (CPath* p = Path_Get(i))
        {
            float x, y, s;
            for (float t : {0.0f, 0.3f, 0.999f, 1.0f})
                p->GetPosition(t, x, y, s);
            (void)p->AdvancePosition(0.5f, 4.0f, 0.0f);
            (void)p->AdvancePosition(0.5f, 4.0f, 1.0f);
        }
    if (Path_Exists(0)) Path_Duplicate(0);
}

void UseRooms()
{
    // The count is taken once, so the copies Room_Duplicate makes inside the loop do not extend
    // it.
    const int32_t count = Room_Count();
    for (int32_t i = 0; i < count && i < 8; ++i)
    {
        if (!Room_Exists(i)) continue;
        CRoom live;
        live.Assign(Room_Get(i), false, true);
        // The global points at a local of this pass; it is set before RoomStart and reset to null
        // before that room is destroyed.
        Room_Current = &live;
        g_CameraManager.RoomStart();
        for (const CRoomView& v : live.views)
            if (CCamera* c = g_CameraManager.GetCamera(v.cameraId)) c->UpdateFollow();
        g_CameraManager.RoomEnd();
        Room_Current = nullptr;
        Room_Duplicate(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DataImage image(data, size);
    DataFirstPass pass;
    DataError error;
    if (!DataFile_ReadFirstPass(image, pass, error)) return 0;

    // Without a header, layers are on and the bytecode version is taken as 15.
    g_RoomLayersEnabled = !pass.hasHeader || pass.header.Version2();
    RoomLoadContext context;
    context.bytecodeVersion = pass.hasHeader ? pass.header.formatVersion : 15;
    context.addInstanceCode = &AddInstanceCode;
    context.backgroundSize = &BackgroundSize;

    if (const DataChunk* paths = pass.container.Find(DataTag("PATH")))
        if (Path_LoadChunk(image, *paths, error)) UsePaths();
    if (pass.hasHeader) Room_ReadOrder(pass.header);
    if (const DataChunk* rooms = pass.container.Find(DataTag("ROOM")))
        if (ReadRoomChunk(image, *rooms, context, error)) UseRooms();
    (void)Room_Next(Room_First());

    // Paths, rooms and cameras live in globals that outlast the call, so they are emptied even
    // when a reader refused its chunk.
    Room_FreeAll();
    Path_FreeAll();
    g_CameraManager.Clear();
    g_CameraManager.SetFirstFreeHint(0);
    return 0;
}
