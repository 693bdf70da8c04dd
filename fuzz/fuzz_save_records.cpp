// Fuzz target: the game-save readers (camera list, room, instance) on arbitrary bytes over a small fixture game (two
// objects, two instance variables, layers on). The first byte picks the reader: 0 the camera list, 1 a room read as
// another room's, 2 a room read as the current room, 3 an instance. A record the check accepts is then committed and
// written again, which must succeed; everything made is released before the next input.
#include "Buffer/IBuffer.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collision/Collision_Main.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Main.h"
#include "Room/Room_SaveRecords.h"
#include "Value/Value_Error.h"
#include "Collector/MemberNames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

void IgnoreReport(const char*) {}

constexpr int32_t kMostRewrittenSlots = 4096;

void SetUpGame()
{
    Error_SetHandler(&IgnoreReport);
    Object_Init();
    Object_Add();
    Object_Add();
    Variable_PlaceName(0, "score");
    Variable_PlaceName(1, "label");
    g_RoomLayersEnabled = true;
    Layer_InitPools();
}

// The camera list as a game starts it, one empty slot. Clearing alone keeps every slot an input's camera ids grew the
// table to (up to a million): each later input would then write and walk them all.
void FreshCameraList()
{
    g_CameraManager.~CCameraManager();
    new (&g_CameraManager) CCameraManager();
}

void Rewrite(CRoom& room)
{
    IBuffer out;
    if (!room.Serialize(&out)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = []
    {
        SetUpGame();
        return true;
    }();
    (void)once;
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t which = data[0] & 3;
    IBuffer buffer(static_cast<int32_t>(size - 1), BufferKind::Fixed, 1);
    if (size > 1) std::memcpy(buffer.m_data, data + 1, size - 1);

    switch (which)
    {
    case 0:
        if (SaveRecords_CheckCameraList(&buffer))
        {
            buffer.Seek(0, 0);
            if (!g_CameraManager.Deserialize(&buffer)) std::abort();
            // The list is written slot by slot up to its highest id: a table one id grew to a million slots is written
            // by the same loop as a small one, at a thousand times the cost.
            IBuffer out;
            if (g_CameraManager.GetCapacity() <= kMostRewrittenSlots && !g_CameraManager.Serialize(&out)) std::abort();
        }
        FreshCameraList();
        break;
    case 1:
    case 2:
        if (SaveRecords_CheckRoom(&buffer))
        {
            buffer.Seek(0, 0);
            auto* room = new CRoom();
            if (which == 2) Room_Current = room;
            if (!room->Deserialize(&buffer, which == 2)) std::abort();
            Rewrite(*room);
            Room_Current = nullptr;
            delete room;
            Instance_IdMapClear();
            Collision_Init();
        }
        break;
    default:
        if (SaveRecords_CheckInstance(&buffer))
        {
            buffer.Seek(0, 0);
            auto* instance = new CInstance(0, 0, 0, 0, false);
            if (!instance->Deserialize(&buffer, false)) std::abort();
            IBuffer out;
            if (!instance->Serialize(&out)) std::abort();
            delete instance;
        }
        break;
    }
    Layer_DropScriptInstance();
    GC_ReleaseAllObjects();
    return 0;
}
