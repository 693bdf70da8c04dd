// Operating-system, machine, device and window queries: os_*, get_timer, device_* positions, clipboard.
#include "Function/Function_OS.h"

#include "Graphics/Graphics_Device.h"
#include "Host/Process/Process.h"
#include "Host/System/System.h"
#include "Host/Window/Window.h"
#include "Input/IO_Input.h"
#include "RoomRender/Room_Draw.h"
#include "Platform/Timing.h"
#include "Run/Run_Main.h"
#include "Run/Run_Window.h"
#include "Support/DS_Common.h"
#include "Support/DS_Map.h"
#include "Support/Support_MachineId.h"
#include "Value/Value_Error.h"

#include <cmath>
#include <utility>

namespace
{

void F_OsGetInfo(PW_BUILTIN_ARGS)
{
    result.SetReal(OS_CreateInfoMap());
}

void F_OsGetConfig(PW_BUILTIN_ARGS)
{
    const char* name = g_LoadedGame.firstPass.header.configName;
    result.SetString(name ? name : "Default");
}

void F_OsGetLanguage(PW_BUILTIN_ARGS)
{
    result.SetString(OS_GetLanguage().c_str());
}

void F_OsGetRegion(PW_BUILTIN_ARGS)
{
    result.SetString(OS_GetRegion().c_str());
}

void F_OsIsNetworkConnected(PW_BUILTIN_ARGS)
{
    result.SetBool(false);
    const int32_t attempt = argc > 0 ? QoGetInt32(args, 0) : 1;
    if (attempt < 0 || attempt > 2)
    {
        Error_Report("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n", attempt);
        return;
    }
    result.SetBool(OS_IsNetworkConnected());
}

void F_GetDevice(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
}

void F_GetTimer(PW_BUILTIN_ARGS)
{
    result.SetReal(double(Timing_GetMicroseconds()));
}

void F_Zero(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
}

void F_DeviceMouseRawX(PW_BUILTIN_ARGS)
{
    result.SetReal(Device_GetRawX(QoGetInt32(args, 0)));
}

void F_DeviceMouseRawY(PW_BUILTIN_ARGS)
{
    result.SetReal(Device_GetRawY(QoGetInt32(args, 0)));
}

template <bool X> void F_DeviceMouseToGui(PW_BUILTIN_ARGS)
{
    const int32_t device = QoGetInt32(args, 0);
    if (device < 0 || device >= IO_DEVICE_COUNT) return;
    float guiX = 0, guiY = 0;
    Display_WindowToGui(float(Device_GetRawX(device)), float(Device_GetRawY(device)), &guiX, &guiY);
    result.SetReal(std::floor(X ? guiX : guiY));
}

void F_WindowHasFocus(PW_BUILTIN_ARGS)
{
    result.SetReal(Window_HasFocus() ? 1 : 0);
}

// ---- Clipboard ----

Host::Video* Video()
{
    return Window_Video();
}

void F_ClipboardHasText(PW_BUILTIN_ARGS)
{
    result.SetReal(Video() && Video()->HasClipboardText() ? 1 : 0);
}

void F_ClipboardGetText(PW_BUILTIN_ARGS)
{
    result.SetString(Video() ? Video()->ClipboardText().c_str() : "");
}

void F_ClipboardSetText(PW_BUILTIN_ARGS)
{
    const char* text = QoGetString(args, 0);
    if (Video()) Video()->SetClipboardText(text ? text : "");
}

// clang-format off
constexpr FamilyRow kQueries[] = {
    {"device_mouse_x_to_gui", F_DeviceMouseToGui<true>, 1},
    {"device_mouse_y_to_gui", F_DeviceMouseToGui<false>, 1},
    {"device_mouse_raw_x", F_DeviceMouseRawX, 1},
    {"Quorvant_MouseXRaw", F_DeviceMouseRawX, 1},
    {"device_mouse_raw_y", F_DeviceMouseRawY, 1},
    {"Quorvant_MouseYRaw", F_DeviceMouseRawY, 1},
    {"device_get_tilt_x", F_Zero, 0},
    {"Quorvant_GetTiltX", F_Zero, 0},
    {"device_get_tilt_y", F_Zero, 0},
    {"Quorvant_GetTiltY", F_Zero, 0},
    {"device_get_tilt_z", F_Zero, 0},
    {"Quorvant_GetTiltZ", F_Zero, 0},
    {"device_is_keypad_open", F_Zero, 0},
    {"Quorvant_IsKeypadOpen", F_Zero, 0},
    {"get_timer", F_GetTimer, 0},
    {"Quorvant_GetTimer", F_GetTimer, 0},
    {"Quorvant_GetDevice", F_GetDevice, 0},
    {"os_get_config", F_OsGetConfig, 0},
    {"Quorvant_GetConfig", F_OsGetConfig, 0},
    {"os_get_info", F_OsGetInfo, 0},
    {"os_get_language", F_OsGetLanguage, 0},
    {"os_get_region", F_OsGetRegion, 0},
    {"os_is_network_connected", F_OsIsNetworkConnected, 0},
    {"window_has_focus", F_WindowHasFocus, 0},
};
constexpr FamilyRow kClipboard[] = {
    {"clipboard_has_text", F_ClipboardHasText, 0},
    {"clipboard_set_text", F_ClipboardSetText, 1},
    {"clipboard_get_text", F_ClipboardGetText, 0},
};
// clang-format on

} // namespace

void* OS_WindowHandle()
{
    return Window_Get();
}

void* OS_GraphicsDevice()
{
    return g_Graphics.device;
}

bool Window_HasFocus()
{
    Host::Window* window = Window_Get();
    return window && window->HasFocus();
}

int32_t OS_CreateInfoMap()
{
    DsMutex_Lock();
    const int32_t map = DsMap_CreateMap();
    Host::GpuDevice* device = g_Graphics.device;
    const std::string description = device ? device->Caps().renderer : std::string();
    DsMap_AddString(map, "video_adapter_description", description.c_str());
    // The PCI identity and memory sizes come from the kernel's display driver (0 where it says nothing).
    const Host::GraphicsAdapter adapter = Host::GraphicsAdapterInfo();
    const std::pair<const char*, double> numbers[] = {
        {"video_adapter_vendorid", double(adapter.vendorId)},
        {"video_adapter_deviceid", double(adapter.deviceId)},
        {"video_adapter_subsysid", double(adapter.subsystemId)},
        {"video_adapter_revision", double(adapter.revision)},
        {"video_adapter_dedicatedvideomemory", double(adapter.dedicatedVideoMemory)},
        {"video_adapter_dedicatedsystemmemory", double(adapter.dedicatedSystemMemory)},
        {"video_adapter_sharedsystemmemory", double(adapter.sharedSystemMemory)}};
    for (const auto& [key, value] : numbers)
        DsMap_AddDouble(map, key, value);
    const char* pointers[] = {"video_d3d11_device", "video_d3d11_context", "video_d3d11_swapchain"};
    void* values[] = {device, nullptr, nullptr};
    for (int i = 0; i < 3; ++i)
    {
        RValue key, value;
        key.SetConstString(pointers[i]);
        value.SetPtr(values[i]);
        DsMap_Add(map, key, value);
    }
    DsMutex_Unlock();
    std::string id = OS_GetMachineId();
    if (id.size() > 2047) id.resize(2047);
    DsMap_AddString(map, "udid", id.c_str());
    DsMap_AddDouble(map, "is64bit", 1);
    return map;
}

std::span<const FamilyRow> OS_QueryBuiltins()
{
    return kQueries;
}

std::span<const FamilyRow> OS_ClipboardBuiltins()
{
    return kClipboard;
}
