// The gamepad built-ins: slots, descriptions and mappings, thresholds and dead zones, button, axis and hat values,
// vibration and options.
#include "Input/IO_Builtins.h"

#include "Value/Value_Builtin.h"
#include "Input/Gamepad.h"
#include "Input/GamepadMapping.h"
#include "Platform/Console.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"

namespace
{

// Serves the script calls of the gamepad family on top of the device slots and the mapping
// database. Input_RegisterGamepadBuiltins walks the table at the end, registers the functions by
// name and then loads the mapping database. The functions read their arguments by index from args
// and hand answers back through result, both of which come from PW_BUILTIN_ARGS. A device is
// looked up through Slot, and a null pointer there leads to a neutral answer or no action, not to
// an error. The input, vibration, colour and option calls run WarnNoDevices first.
GamepadDevice* Slot(RValue* args)
{
    return Gamepad_Get(QoGetInt32(args, 0));
}

// Without a device system the family is off; said once per run.
void WarnNoDevices()
{
    // The flag is set only when the message is printed, so calls made while gamepads are supported
    // leave it false and the message can still appear later in the run.
    static bool said = false;
    if (said || Gamepad_IsSupported()) return;
    said = true;
    g_DebugConsole->Output("!!!!! %s not found. Gamepad support disabled", "xinput1_3.dll");
}

void F_IsSupported(PW_BUILTIN_ARGS)
{
    result.SetReal(Gamepad_IsSupported() ? 1 : 0);
}

void F_GetDeviceCount(PW_BUILTIN_ARGS)
{
    result.SetReal(Gamepad_Count());
}

// Two cases give 0: no device object for the slot, and a device object that is not connected.
void F_IsConnected(PW_BUILTIN_ARGS)
{
    GamepadDevice* pad = Slot(args);
    result.SetReal(pad && pad->connected ? 1 : 0);
}

void F_GetDescription(PW_BUILTIN_ARGS)
{
    GamepadDevice* pad = Slot(args);
    result.SetString(pad ? pad->description.c_str() : "");
}

// Three answers: an error text for a slot without a device, "none" for a device whose GUID is
// empty, else the GUID itself.
void F_GetGuid(PW_BUILTIN_ARGS)
{
    GamepadDevice* pad = Slot(args);
    result.SetString(!pad ? "device index out of range" : pad->guid.empty() ? "none" : pad->guid.c_str());
}

void F_GetMapping(PW_BUILTIN_ARGS)
{
    GamepadDevice* pad = Slot(args);
    if (!pad)
        result.SetString("device index out of range");
    else if (!pad->Mapping())
        result.SetString("no mapping");
    else
        result.SetString(pad->Mapping()->ToString().c_str());
}

// Gives one device a mapping of its own; the database is not changed. A text that does not parse
// yields a null mapping, so the call then does the same as gamepad_remove_mapping.
void F_TestMapping(PW_BUILTIN_ARGS)
{
    GamepadDevice* pad = Slot(args);
    if (!pad) return;
    const char* text = QoGetString(args, 1);
    pad->SetOwnMapping(Gamepad_ParseMapping(text ? text : ""));
}

void F_RemoveMapping(PW_BUILTIN_ARGS)
{
    if (GamepadDevice* pad = Slot(args)) pad->SetOwnMapping(nullptr);
}

// The new mapping goes in as the newest database entry, so it hides older ones of the same GUID
// and platform. A text that does not parse is logged and adds nothing.
void F_AddMappingFromString(PW_BUILTIN_ARGS)
{
    const char* text = QoGetString(args, 0);
    std::unique_ptr<GamepadMapping> mapping = Gamepad_ParseMapping(text ? text : "");
    if (!mapping)
    {
        g_DebugConsole->Output("Unable to parse mapping string - %s\n", text ? text : "");
        return;
    }
    Gamepad_AddMapping(std::move(mapping));
}

// Answers with the number of mappings added. A null file name gives 0.
void F_AddMappingFromFile(PW_BUILTIN_ARGS)
{
    result.SetReal(Gamepad_AddMappingsFromFile(QoGetString(args, 0)));
}

// One mapping per line, newest first, with a line feed after the last one too. An empty database
// gives an empty string.
void F_GetHardwareMappings(PW_BUILTIN_ARGS)
{
    std::string all;
    for (const GamepadMapping* m : Gamepad_Database())
        all += m->ToString() + "\n";
    result.SetString(all.c_str());
}

void F_GetButtonThreshold(PW_BUILTIN_ARGS)
{
    GamepadDevice* pad = Slot(args);
    result.SetReal(pad ? pad->threshold : 0);
}

void F_SetButtonThreshold(PW_BUILTIN_ARGS)
{
    GamepadDevice* pad = Slot(args);
    if (!pad) return;
    const float v = QoGetFloat(args, 1);
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    // The bounds 0 and 1 are accepted, and on an error the old threshold stays.
    if (!(v >= 0.0f && v <= 1.0f)) return Error_Report("Button threshold is outside the accepted range");
    pad->threshold = v;
}

void F_GetAxisDeadzone(PW_BUILTIN_ARGS)
{
    GamepadDevice* pad = Slot(args);
    result.SetReal(pad ? pad->deadZone : 0);
}

void F_SetAxisDeadzone(PW_BUILTIN_ARGS)
{
    GamepadDevice* pad = Slot(args);
    if (!pad) return;
    const float v = QoGetFloat(args, 1);
    // The same test as for the threshold: NaN and values outside 0 to 1 leave the old dead zone in
    // place.
    if (!(v >= 0.0f && v <= 1.0f)) return Error_Report("Axis dead zone is outside the accepted range");
    pad->deadZone = v;
}

// One body for the three count built-ins; the member function to call is a template argument. A
// device that is present but disconnected counts as 0.
template <int32_t (GamepadDevice::*Count)() const> void F_CountOf(PW_BUILTIN_ARGS)
{
    GamepadDevice* pad = Slot(args);
    result.SetReal(pad && pad->connected ? (pad->*Count)() : 0);
}

// One body for the down, pressed and released checks, chosen by the template argument. The
// script's button number is first translated for this slot.
template <bool (*Test)(int32_t, int32_t)> void F_ButtonTest(PW_BUILTIN_ARGS)
{
    WarnNoDevices();
    const int32_t slot = QoGetInt32(args, 0);
    const int32_t code = Gamepad_MapButtonCode(slot, QoGetInt32(args, 1));
    // The device test comes first, so Test is not called for a slot without a device.
    result.SetReal(Gamepad_Get(slot) && Test(slot, code) ? 1 : 0);
}

void F_ButtonValue(PW_BUILTIN_ARGS)
{
    WarnNoDevices();
    const int32_t slot = QoGetInt32(args, 0);
    result.SetReal(Gamepad_GetButtonValue(slot, Gamepad_MapButtonCode(slot, QoGetInt32(args, 1))));
}

void F_AxisValue(PW_BUILTIN_ARGS)
{
    WarnNoDevices();
    const int32_t slot = QoGetInt32(args, 0);
    result.SetReal(Gamepad_GetAxisValue(slot, Gamepad_MapAxisCode(slot, QoGetInt32(args, 1))));
}

void F_HatValue(PW_BUILTIN_ARGS)
{
    WarnNoDevices();
    GamepadDevice* pad = Slot(args);
    const int32_t hat = QoGetInt32(args, 1);
    // The index is checked against the device's own hat count before the array is read; a negative
    // or too large hat gives 0.
    result.SetReal(pad && hat >= 0 && hat < pad->HatCount() ? pad->hats[size_t(hat)] : 0);
}

void F_SetVibration(PW_BUILTIN_ARGS)
{
    WarnNoDevices();
    GamepadDevice* pad = Slot(args);
    const float left = QoGetFloat(args, 1), right = QoGetFloat(args, 2);
    if (pad) pad->SetVibration(left, right);
}

// Both arguments are converted and then dropped, so no colour reaches a device. Two table rows
// share this function, one for each spelling.
void F_SetColour(PW_BUILTIN_ARGS)
{
    WarnNoDevices();
    (void)QoGetInt32(args, 0);
    (void)QoGetInt32(args, 1);
}

// No controller here has options.
void F_SetOption(PW_BUILTIN_ARGS)
{
    WarnNoDevices();
    const int32_t slot = QoGetInt32(args, 0);
    const char* name = QoGetString(args, 1);
    // The answer is set before the early return, so an empty slot also reports 0, but without the
    // log line.
    result.SetReal(0);
    if (!Gamepad_Get(slot)) return;
    g_DebugConsole->Output("Failed to set option '%s' for gamepad %d.\n", name ? name : "", slot);
}

void F_GetOption(PW_BUILTIN_ARGS)
{
    WarnNoDevices();
    const int32_t slot = QoGetInt32(args, 0);
    const char* name = QoGetString(args, 1);
    // Undefined is the answer in both cases; only a slot with a device adds the log line.
    result.SetUndefined();
    if (!Gamepad_Get(slot)) return;
    g_DebugConsole->Output("Could not get option '%s' for gamepad %d.\n", name ? name : "", slot);
}

struct BuiltinRow
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount;
};

// The count in a row must cover the highest argument index its function reads: F_SetVibration
// reads 0 to 2, so its row says 3.
constexpr BuiltinRow kGamepadBuiltins[] = {
    {"gamepad_is_supported", F_IsSupported, 0},
    {"gamepad_get_device_count", F_GetDeviceCount, 0},
    {"gamepad_is_connected", F_IsConnected, 1},
    {"gamepad_get_description", F_GetDescription, 1},
    {"gamepad_get_guid", F_GetGuid, 1},
    {"gamepad_get_mapping", F_GetMapping, 1},
    {"gamepad_test_mapping", F_TestMapping, 2},
    {"gamepad_remove_mapping", F_RemoveMapping, 1},
    {"gamepad_add_hardware_mapping_from_string", F_AddMappingFromString, 1},
    {"gamepad_add_hardware_mapping_from_file", F_AddMappingFromFile, 1},
    {"gamepad_get_hardware_mappings", F_GetHardwareMappings, 0},
    {"gamepad_get_button_threshold", F_GetButtonThreshold, 1},
    {"gamepad_set_button_threshold", F_SetButtonThreshold, 2},
    {"gamepad_get_axis_deadzone", F_GetAxisDeadzone, 1},
    {"gamepad_set_axis_deadzone", F_SetAxisDeadzone, 2},
    {"gamepad_button_count", F_CountOf<&GamepadDevice::ButtonCount>, 1},
    {"gamepad_axis_count", F_CountOf<&GamepadDevice::AxisCount>, 1},
    {"gamepad_hat_count", F_CountOf<&GamepadDevice::HatCount>, 1},
    {"gamepad_button_check", F_ButtonTest<Gamepad_IsButtonDown>, 2},
    {"gamepad_button_check_pressed", F_ButtonTest<Gamepad_IsButtonPressed>, 2},
    {"gamepad_button_check_released", F_ButtonTest<Gamepad_IsButtonReleased>, 2},
    {"gamepad_button_value", F_ButtonValue, 2},
    {"gamepad_axis_value", F_AxisValue, 2},
    {"gamepad_hat_value", F_HatValue, 2},
    {"gamepad_set_vibration", F_SetVibration, 3},
    {"gamepad_set_colour", F_SetColour, 2},
    {"gamepad_set_color", F_SetColour, 2},
    {"gamepad_set_option", F_SetOption, 3},
    {"gamepad_get_option", F_GetOption, 2},
};
// A new row needs this number raised too, otherwise the build stops here.
static_assert(sizeof kGamepadBuiltins / sizeof kGamepadBuiltins[0] == 29, "every gamepad built-in is listed");

} // namespace

void Input_RegisterGamepadBuiltins()
{
    for (const BuiltinRow& row : kGamepadBuiltins)
        Builtin_Register(row.name, row.function, row.argumentCount);
    // Loading appends to the database without clearing it, so a second call of this function would
    // add the rows again.
    Gamepad_LoadDatabase();
}
