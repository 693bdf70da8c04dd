// The async-event maps of the input layer, and the pointer devices' room positions.
#include "Drawing/Draw_Views.h"
#include "Input/IO_Input.h"
#include "Input/Input_Async.h"

#include "Platform/Console.h"
#include "Support/DS_Common.h"
#include "Support/DS_Map.h"

#include <vector>

int32_t Input_CreateMap(const AsyncMapEntry* entries, int32_t count)
{
    std::vector<DsMapTriple> triples;
    // A negative count turned into size_t would be huge and make reserve throw, so it counts as 0
    // here; the loop then adds nothing.
    triples.reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
        triples.push_back(DsMapTriple{entries[i].key, entries[i].number, entries[i].text});
    return DsMap_Create(count, triples.data());
}

void Input_MapAddNumber(int32_t map, const char* key, double value)
{
    // Held until the function returns, so the add runs entirely under the data-structure mutex.
    DsMutexGuard lock;
    DsMap_AddNumber(map, key, value);
}

void Input_DestroyMap(int32_t map)
{
    DsMutexGuard lock;
    DsMap_DestroyByIndex(map);
}

void Input_PostEvent(int32_t event, const AsyncMapEntry* entries, int32_t count)
{
    // The map is made first because the event carries its index; note that Async_PostEvent takes
    // the map before the event number.
    Async_PostEvent(Input_CreateMap(entries, count), event);
}

float Mouse_GetRoomX(int32_t device)
{
    if (device < 0 || device >= IO_DEVICE_COUNT) return 0.0f;
    float x = 0, y = 0;
    // The mapping works on whole points, so y is worked out too and dropped.
    View_WindowPointToRoom(float(Device_GetRawX(device)), float(Device_GetRawY(device)), &x, &y);
    return x;
}

float Mouse_GetRoomY(int32_t device)
{
    if (device < 0 || device >= IO_DEVICE_COUNT) return 0.0f;
    float x = 0, y = 0;
    View_WindowPointToRoom(float(Device_GetRawX(device)), float(Device_GetRawY(device)), &x, &y);
    return y;
}
