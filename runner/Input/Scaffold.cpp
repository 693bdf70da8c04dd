// The async-event maps of the input layer, and the scaffolding defaults of the drawing services it uses before their
// owners exist.
#include "Input/IO_Input.h"
#include "Input/Input_Async.h"
#include "Input/Scaffold_Drawing.h"

#include "Platform/Console.h"
#include "Support/DS_Common.h"
#include "Support/DS_Map.h"

#include <vector>

namespace
{

// Says once per run which subsystem a call reached before it existed.
void Missing(bool& said, const char* what)
{
    // The flag is the caller's, taken by reference, so setting it silences every later call that
    // passes the same one.
    if (said) return;
    said = true;
    g_DebugConsole->Output("Input: %s is not built yet\n", what);
}

// One flag per subsystem, not per function: after DefaultFindViewAt has reported the view mapping,
// DefaultWindowToRoom stays quiet, and the other way round.
bool g_saidViews = false, g_saidDisplay = false, g_saidDrawing = false;

void DefaultWindowToRoom(float x, float y, float* roomX, float* roomY)
{
    Missing(g_saidViews, "the view mapping (window to room)");
    *roomX = x;
    *roomY = y;
}

void DefaultWindowToRoomForView(int32_t, float x, float y, float* roomX, float* roomY)
{
    DefaultWindowToRoom(x, y, roomX, roomY);
}

int32_t DefaultFindViewAt(float, float)
{
    Missing(g_saidViews, "the view mapping (window to room)");
    return -1;
}

void DefaultWindowToGui(float x, float y, float* guiX, float* guiY)
{
    Missing(g_saidDisplay, "the display (window to GUI layer)");
    *guiX = x;
    *guiY = y;
}

void DefaultFillWindowRect(float, float, float, float)
{
    Missing(g_saidDrawing, "drawing (virtual keys are not drawn)");
}

void DefaultDrawArea(int32_t* width, int32_t* height, int32_t* offsetX, int32_t* offsetY)
{
    // All four outputs are written, so a caller that left its variables unset still reads zeros:
    // an empty area with no offset.
    Missing(g_saidDrawing, "drawing (virtual keys are not drawn)");
    *width = *height = *offsetX = *offsetY = 0;
}

// Filled by position, so the order must match the members of InputDrawingServices. windowToRoom
// and windowToGui have the same signature, and swapping them would still compile.
constexpr InputDrawingServices kDrawingDefaults = {
    DefaultWindowToRoom, DefaultWindowToRoomForView, DefaultFindViewAt,
    DefaultWindowToGui,  DefaultFillWindowRect,      DefaultDrawArea,
};

// A null leaves the entry as it stands, which may be a function from an earlier install. Owners
// can therefore each install their own part in turn without undoing the others.
template <class F> void Take(F& into, F given)
{
    if (given) into = given;
}

} // namespace

// Initialised from a constant, so the table is already usable while other files' static objects
// are being constructed, and its entries start out non-null.
InputDrawingServices g_InputDrawing = kDrawingDefaults;

void Input_InstallDrawing(const InputDrawingServices& s)
{
    InputDrawingServices& d = g_InputDrawing;
    Take(d.windowToRoom, s.windowToRoom);
    Take(d.windowToRoomForView, s.windowToRoomForView);
    Take(d.findViewAt, s.findViewAt);
    Take(d.windowToGui, s.windowToGui);
    Take(d.fillWindowRect, s.fillWindowRect);
    Take(d.drawArea, s.drawArea);
}

void Input_ResetDrawing()
{
    g_InputDrawing = kDrawingDefaults;
    // Cleared with the table, so each missing subsystem is reported afresh after a reset.
    g_saidViews = g_saidDisplay = g_saidDrawing = false;
}

int32_t Input_CreateMap(const AsyncMapEntry* entries, int32_t count)
{
    std::vector<DsMapTriple> triples;
    // Clamped because a negative count would become a huge size_t and make reserve throw.
    triples.reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
        triples.push_back(DsMapTriple{entries[i].key, entries[i].number, entries[i].text});
    return DsMap_Create(count, triples.data());
}

void Input_MapAddNumber(int32_t map, const char* key, double value)
{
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
    Async_PostEvent(Input_CreateMap(entries, count), event);
}

float Mouse_GetRoomX(int32_t device)
{
    // Checked before the device is read; 0 is also a valid position, so callers can't tell a bad
    // index from it.
    if (device < 0 || device >= IO_DEVICE_COUNT) return 0.0f;
    float x = 0, y = 0;
    // Called through the table, so a newly installed mapping applies from the next read. With the
    // default, a raw position of (120, 80) gives 120 here and 80 in Mouse_GetRoomY.
    g_InputDrawing.windowToRoom(float(Device_GetRawX(device)), float(Device_GetRawY(device)), &x, &y);
    return x;
}

float Mouse_GetRoomY(int32_t device)
{
    if (device < 0 || device >= IO_DEVICE_COUNT) return 0.0f;
    float x = 0, y = 0;
    g_InputDrawing.windowToRoom(float(Device_GetRawX(device)), float(Device_GetRawY(device)), &x, &y);
    return y;
}
