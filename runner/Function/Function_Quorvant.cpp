// The platform-service family: its registrar, the pause event and the desktop answers of the service built-ins.
#include "Function/Function_Quorvant.h"

#include "Function/Function_Hash.h"
#include "Function/Function_OS.h"
#include "Function/Function_Url.h"
#include "Graphics/Graphics_Gui.h"
#include "Drawing/Draw_Views.h"
#include "Support/Async.h"
#include "Input/IO_Builtins.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Support/DS_Map.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Video/Video_Main.h"
#include "VM/VM_FunctionTable.h"

#include <algorithm>
#include <string>
#include <vector>

// Answers the platform-service built-ins on a desktop that has little behind them: most handlers
// read or check their arguments and give back a fixed number, and the rest work on state kept
// here. The pause event passes through two flags: Platform_RequestPause raises a request, and
// Platform_UpdatePauseEvent turns it into the paused state that os_is_paused reads. Orientation
// requests all end in Platform_LockOrientation, which stores them. The kServices table ties script
// names to handlers, and QuorvantFunctions_Register enters it among the tables of other areas.
OrientationLock g_OptionsOrientation;

namespace
{

// Request and state are kept apart so that scripts see the paused state change only when
// Platform_UpdatePauseEvent runs, whenever the request came in.
bool g_pauseRequested = false;
bool g_pausedThisStep = false;
OrientationLock g_lockedOrientation;

// ---- Application surface ----

void F_ApplicationGetPosition(PW_BUILTIN_ARGS)
{
    // The window rectangle the application surface is drawn into (letterboxed when the aspect ratio is kept).
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    AppSurface_GetPosition(left, top, right, bottom);
    // The old value is released before its fields are overwritten by hand, and the array gets its
    // four slots before the loop writes them.
    result.Free();
    result.v64 = 0;
    result.pArray = Array_Create();
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);
    result.pArray->Resize(4);
    const double corners[4] = {double(left), double(top), double(right), double(bottom)};
    for (int i = 0; i < 4; ++i)
        result.pArray->m_Array[i] = RValue(corners[i]);
}

// ---- Cloud saves: no cloud service exists here; the arguments are still checked ----

// The id the request would have taken (no request is made, so the counter does not move).
double CloudRequestId()
{
    return Async_NextId();
}

// Reports the error itself, so a caller only has to return; both callers have set their result to
// 0 by then.
bool CloudArgumentsChecked(int argc, RValue* args)
{
    if (argc != 2)
    {
        Error_Report("Illegal argument count");
        return false;
    }
    if (!args[0].Is(ValueKind::String) && !args[1].Is(ValueKind::String))
    {
        Error_Report("Illegal argument type");
        return false;
    }
    return true;
}

void F_CloudFileSave(PW_BUILTIN_ARGS)
{
    // Set first so that each early return below, for bad arguments or a file that does not open,
    // leaves 0.
    result.SetReal(0);
    if (!CloudArgumentsChecked(argc, args)) return;
    const char* name = QoGetString(args, 0);
    // The save area is tried before the bundle, so a file present in both is taken from the save
    // area. The path stays empty when neither has it, and no open is tried.
    std::string path;
    if (name && LoadSave_SaveFileExists(name))
        path = LoadSave_SavePath(name);
    else if (name && LoadSave_BundleFileExists(name))
        path = LoadSave_BundlePath(name);
    FILE* file = path.empty() ? nullptr : LoadSave_FOpenUtf8(path.c_str(), "rb");
    if (!file)
    {
        g_MainConsole->Output("ERROR!!! :: Failed to open file: %s\n",
                              path.empty() ? (name ? name : "") : path.c_str());
        return;
    }
    // The file is opened only to prove that it can be; nothing is read from it.
    std::fclose(file);
    result.SetReal(CloudRequestId());
}

void F_CloudStringSave(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    if (!CloudArgumentsChecked(argc, args)) return;
    result.SetReal(CloudRequestId());
}

void F_CloudSynchronise(PW_BUILTIN_ARGS)
{
    result.SetReal(CloudRequestId());
}

// ---- Analytics ----

void F_AnalyticsEvent(PW_BUILTIN_ARGS)
{
    QoGetString(args, 0);
}

void F_AnalyticsEventExt(PW_BUILTIN_ARGS)
{
    QoGetString(args, 0);
    // Pairs follow the event name: 5 arguments give (5 - 1) / 2 = 2 pairs, at 1-2 and 3-4. Without
    // arguments the division gives 0 and the loop does not run.
    const int pairs = (argc - 1) / 2;
    // Collected over all pairs, so several bad ones still give a single report.
    bool malformed = false;
    for (int i = 0; i < pairs; ++i)
        if (!args[1 + 2 * i].Is(ValueKind::String) || args[2 + 2 * i].kind != KindWord(ValueKind::Real))
            malformed = true;
    if (malformed) Error_Report("malformed analytics parameter must be string, number pair");
}

// ---- Pause, orientation, power, permissions ----

void F_OsIsPaused(PW_BUILTIN_ARGS)
{
    result.SetReal(g_pausedThisStep ? 1 : 0);
}

void F_OsLockOrientation(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    const OrientationLock& ini = g_OptionsOrientation;
    // Zero and negative arguments both take the second branch, which brings back the set from the
    // options.
    if (QoGetInt32(args, 0) > 0)
        Platform_LockOrientation(true, false, false, false); // only the current one: always landscape here
    else
        Platform_LockOrientation(ini.landscape, ini.portrait, ini.landscapeFlipped, ini.portraitFlipped);
}

void F_OsSetOrientationLock(PW_BUILTIN_ARGS)
{
    // The two arguments cover the upright orientations only; both flipped ones are always
    // disallowed by this call.
    const bool landscape = QoGetBool(args, 0), portrait = QoGetBool(args, 1);
    Platform_LockOrientation(landscape, portrait, false, false);
    result.SetReal(0);
}

void F_OsPowersaveEnable(PW_BUILTIN_ARGS)
{
    QoGetBool(args, 0);
}

void F_Zero(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
}

void F_ShopLeaveRating(PW_BUILTIN_ARGS)
{
    for (int i = 0; i < 4; ++i)
        QoGetString(args, i);
}

void F_CodeIsCompiled(PW_BUILTIN_ARGS)
{
    result.SetReal(1);
}

void F_ReleaseMode(PW_BUILTIN_ARGS)
{
    // The sense is inverted: an argument of 0 passes true, 1 passes false.
    Builtin_SetReleaseMode(QoGetReal(args, 0) < 0.5);
}

void F_EmptyString(PW_BUILTIN_ARGS)
{
    result.SetString("");
}

// clang-format off
constexpr FamilyRow kServices[] = {
    {"application_get_position", F_ApplicationGetPosition, 0},
    {"cloud_file_save", F_CloudFileSave, 2},
    {"cloud_string_save", F_CloudStringSave, 2},
    {"cloud_synchronise", F_CloudSynchronise, 0},
    {"analytics_event", F_AnalyticsEvent, 1},
    {"analytics_event_ext", F_AnalyticsEventExt, -1},
    {"os_is_paused", F_OsIsPaused, 0},
    {"os_lock_orientation", F_OsLockOrientation, 1},
    {"os_set_orientation_lock", F_OsSetOrientationLock, 2},
    {"os_powersave_enable", F_OsPowersaveEnable, 1},
    {"os_check_permission", F_Zero, 1},
    {"os_request_permission", F_Zero, 1},
    {"shop_leave_rating", F_ShopLeaveRating, 4},
    {"code_is_compiled", F_CodeIsCompiled, 0},
    {"pwl_release_mode", F_ReleaseMode, 1},
    {"extension_stubfunc_string", F_EmptyString, 0},
    {"Quorvant_GetPlatform", F_Zero, 0},
    {"Quorvant_GetSessionKey", F_Zero, 0},
    {"Quorvant_GetCPUDetails", F_Zero, 0},
};
// clang-format on

} // namespace

int32_t Cloud_ProcessResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncMap)
{
    // A negative capacity becomes 0 first, since std::clamp needs its lower bound not above the
    // upper. The received count is loaded once and held within 0..n, which keeps data + k and n -
    // k inside the block.
    const int32_t n = std::max(request->dataCapacity, 0);
    const int32_t k = std::clamp(request->bytesReceived.load(), 0, n);
    const char* data = request->data ? reinterpret_cast<const char*>(request->data) : "";
    const int32_t shown = request->data ? n : 0;
    // The block need not end in a NUL: the line shows at most its n bytes.
    g_MainConsole->Output("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %.*s.\n", n, k, shown,
                          data);
    // With a capacity of 10 and 4 bytes received, the description is bytes 0-3 and the rest is
    // bytes 4-9. The strings must live until DsMap_Create has run, because the fields point into
    // them.
    const std::string description(data, size_t(request->data ? k : 0));
    const bool hasRest = request->data && n - k >= 1;
    const std::string rest = hasRest ? std::string(data + k, size_t(n - k)) : std::string();
    const int32_t status = request->httpStatus;
    // Status -1 fills only the error text, 0 fills the result text and the description, and 5 only
    // the description. A text that does not apply stays null.
    const char* error = status < 0 && hasRest ? rest.c_str() : nullptr;
    const char* resultText = status == 0 && hasRest ? rest.c_str() : nullptr;
    const char* describe = status >= 0 ? description.c_str() : nullptr;
    // c_str() stops at the first NUL, as the copies the event texts are made from do.
    const DsMapTriple fields[] = {
        {"id", double(request->id), nullptr}, {"errorString", 0, error},    {"resultString", 0, resultText},
        {"status", double(status), nullptr},  {"description", 0, describe},
    };
    *asyncMap = DsMap_Create(5, fields);
    return ASYNC_EVENT_CLOUD;
}

void Platform_RequestPause()
{
    g_pauseRequested = true;
}

void Platform_UpdatePauseEvent()
{
    // A request lasts from this update to the next: the first sets the flag, the next clears it
    // unless another request has come in between. The request is tested first, so a repeated one
    // keeps the state paused without a gap.
    if (g_pauseRequested)
    {
        g_MainConsole->Output("Pause event has been registered for this frame\n");
        g_pausedThisStep = true;
        g_pauseRequested = false;
    }
    else if (g_pausedThisStep)
    {
        g_MainConsole->Output("Pause event has been unregistered\n");
        g_pausedThisStep = false;
    }
}

bool Platform_IsPaused()
{
    return g_pausedThisStep;
}

void Platform_LockOrientation(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped)
{
    // Replaces the whole set; nothing from an earlier lock is kept.
    g_lockedOrientation = {landscape, portrait, landscapeFlipped, portraitFlipped};
}

OrientationLock Platform_LockedOrientation()
{
    return g_lockedOrientation;
}

std::span<const FamilyRow> Quorvant_ServiceBuiltins()
{
    return kServices;
}

void QuorvantFunctions_Register()
{
    // These calls make up the family's fixed registration order, with the stubs after the real
    // functions.
    Family_Register(Input_VirtualKeyBuiltins());
    Family_Register(AppSurface_Builtins());
    Family_Register(kServices);
    Family_Register(Input_RecorderBuiltins());
    Family_Register(Gui_DpiBuiltins());
    Family_Register(Gui_SizeBuiltins());
    Family_Register(OS_QueryBuiltins());
    Family_Register(Url_Builtins());
    Family_Register(Hash_Builtins());
    Video_RegisterBuiltins();
    Family_Register(Input_DeviceMouseBuiltins());
    Quorvant_RegisterStubs();
    Win8Functions_Register();
}
