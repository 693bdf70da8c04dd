// Gamepads over SDL's virtual joysticks: hot-plug events and slots, code translation, the dead-zone and threshold
// rules, a raw pad through its mapping, rumble, and the legacy joystick view.
#include "Host/Gamepad/Gamepad.h"
#include "Input/Gamepad.h"
#include "Input/GamepadMapping.h"
#include "Input/IO_Builtins.h"
#include "PostedEvents.h"
#include "Run/Run_Window.h"
#include "VM/VM_FunctionTable.h"
#include "support/Builtins.h"
#include "support/ConsoleLines.h"
#include "support/Values.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The system events posted and not yet delivered, as the values of their maps.
std::vector<std::string> Events()
{
    return input_test::PostedEvents({"event_type", "pad_index"}, false);
}

// The last strengths handed to the rumble callback. They are globals because the callback is a
// plain function and the descriptor sets no user data for it.
uint16_t g_rumbleLow = 0, g_rumbleHigh = 0;

int Rumble(void*, Uint16 low, Uint16 high)
{
    g_rumbleLow = low;
    g_rumbleHigh = high;
    return 0;
}

// Runs each test against a fresh pool of slots, with the built-in mappings loaded and no device
// attached. The tests drive virtual devices through SDL, then call Gamepad_Rescan to notice
// arrivals and departures and Gamepad_Update to poll values.
class Gamepads : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Async_DropPending();
        Gamepad_ClearDatabase();
        // The rows have to be in place before a raw pad is attached, since its description and
        // button layout come from the mapping found for its GUID.
        Gamepad_ParseDatabase(Gamepad_BuiltinDatabase());
        // Polling stops without window focus, so the tests would read only zeros if this were left
        // unset.
        g_WindowState.focus = true;
        Gamepad_CreatePool();
        Gamepad_Init(false, false);
        if (!Gamepad_IsSupported()) GTEST_SKIP() << "no SDL joystick support here";
    }
    void TearDown() override
    {
        // Handles are closed before their devices are detached. A test that closes one itself must
        // first take it out of m_handles, or it would be closed twice here.
        for (SDL_Joystick* j : m_handles)
            SDL_JoystickClose(j);
        // Counts down because a detach shifts the later indices: with devices 0, 1 and 2, removing
        // 0 first would turn 1 into 0 and the loop would miss one.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        Gamepad_Shutdown();
        Gamepad_ClearDatabase();
        Async_DropPending();
        g_WindowState = WindowState();
    }

    // Attaches a virtual device and returns a handle the test drives it through.
    SDL_Joystick* Attach(uint16_t vendor, uint16_t product, int buttons, int axes, int hats)
    {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.nbuttons = uint16_t(buttons);
        d.naxes = uint16_t(axes);
        d.nhats = uint16_t(hats);
        d.vendor_id = vendor;
        d.product_id = product;
        d.name = "Virtual";
        d.Rumble = Rumble;
        // The device index holds only until the set of devices changes, so the test keeps the
        // opened handle instead.
        const int index = SDL_JoystickAttachVirtualEx(&d);
        SDL_Joystick* j = SDL_JoystickOpen(index);
        m_handles.push_back(j);
        return j;
    }
    // A standard controller, as SDL lays out its buttons and axes.
    SDL_Joystick* AttachController() { return Attach(0x045E, 0x028E, SDL_CONTROLLER_BUTTON_MAX, 6, 0); }

    std::vector<SDL_Joystick*> m_handles;
};

// Follows two kinds of device through the slots: a controller lands in slot 0 and is connected by
// the rescan, while a raw pad lands in slot 4 and has its GUID and name first, its connection only
// after an update.
TEST_F(Gamepads, ControllersAndRawPadsTakeTheirSlotsAndReportComingAndGoing)
{
    EXPECT_EQ(Gamepad_Count(), 12);
    SDL_Joystick* pad = AttachController();
    Gamepad_Rescan();
    EXPECT_EQ(Events(), (std::vector<std::string>{"gamepad discovered 0"}));
    EXPECT_TRUE(Gamepad_Get(0)->connected);
    EXPECT_EQ(Gamepad_Get(0)->description, "XInput STANDARD GAMEPAD");
    EXPECT_EQ(Gamepad_Get(0)->guid, "");

    Attach(0x0e8f, 0x0012, 12, 4, 1);
    Gamepad_Rescan();
    GamepadDevice* raw = Gamepad_Get(4);
    // Vendor 0x0e8f and product 0x0012 are written low byte first, giving 8f0e and 1200. Six zero
    // bytes and the letters PIDVID follow.
    EXPECT_EQ(raw->guid, "8f0e1200000000000000504944564944");
    EXPECT_EQ(raw->description, "Standard Pad 01") << "the mapping's name";
    EXPECT_FALSE(raw->connected) << "a raw pad connects at its first poll";
    Gamepad_Update();
    EXPECT_TRUE(raw->connected);
    EXPECT_EQ(Events().back(), "gamepad discovered 4");

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    Gamepad_Update();
    // Index 12 is the A button in slot 0. In slot 4 the same index is d-pad up, because the two
    // kinds of slot number their buttons differently.
    EXPECT_GT(Gamepad_Get(0)->buttons[12], 0.5f);
    // Drops the two arrival events, so the exact comparison below sees the departure alone.
    Async_DropPending();
    // The controller was attached first, so it is the first handle. It leaves the list before
    // being closed, which keeps TearDown from closing it again.
    m_handles.erase(m_handles.begin());
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(0);
    Gamepad_Rescan();
    EXPECT_EQ(Events(), (std::vector<std::string>{"gamepad lost 0"}));
    EXPECT_EQ(Gamepad_Get(0)->buttons[12], 0.0f) << "a lost pad reads 0";
    // Slot 4 is still connected, so its discovery is posted again although no device has come or
    // gone.
    Gamepad_RepostConnected();
    EXPECT_EQ(Events().back(), "gamepad discovered 4");
}

// Translates script codes to slot indices and reads them back. Code 32781, d-pad up, becomes 0 in
// slot 0 and 12 in slot 4, so a code has to be mapped for the slot it is used with.
TEST_F(Gamepads, ScriptCodesReadTheControllerLayoutAndYPointsDown)
{
    SDL_Joystick* pad = AttachController();
    Gamepad_Rescan();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    // 16384 / 32767 is 0.50002, within the tolerance of 0.5 used below. SDL's Y axis grows
    // downwards and the sign is kept.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 16384);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Gamepad_Update();
    EXPECT_EQ(Gamepad_MapButtonCode(0, 32781), 0);
    EXPECT_EQ(Gamepad_MapButtonCode(4, 32781), 12);
    EXPECT_TRUE(Gamepad_IsButtonDown(0, Gamepad_MapButtonCode(0, 32781)));
    EXPECT_TRUE(Gamepad_IsButtonPressed(0, Gamepad_MapButtonCode(0, 32781)));
    EXPECT_NEAR(Gamepad_GetAxisValue(0, Gamepad_MapAxisCode(0, 32786)), 0.5f, 0.001f) << "stick pushed down";
    EXPECT_FLOAT_EQ(Gamepad_GetButtonValue(0, Gamepad_MapButtonCode(0, 32775)), 1.0f) << "left trigger";
    // Nothing changed since the last update, so the button stays down but no longer counts as
    // pressed: the edge lasts for one update.
    Gamepad_Update();
    EXPECT_FALSE(Gamepad_IsButtonPressed(0, Gamepad_MapButtonCode(0, 32781)));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    Gamepad_Update();
    EXPECT_TRUE(Gamepad_IsButtonReleased(0, Gamepad_MapButtonCode(0, 32781)));

    // Without the focus nothing is polled.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    // The press just made on the device must not show: index 0, d-pad up in this slot, still reads
    // as up after the update.
    g_WindowState.focus = false;
    Gamepad_Update();
    EXPECT_FALSE(Gamepad_IsButtonDown(0, 0));

    g_WindowState.focus = true;
    // 0.5 of 65535 is 32767.5, cut to 32767, and 2.0 is held at the full 65535.
    Gamepad_Get(0)->SetVibration(0.5f, 2.0f);
    Gamepad_Update();
    EXPECT_EQ(g_rumbleLow, 32767);
    EXPECT_EQ(g_rumbleHigh, 65535);
}

// Needs no device: slot 4 is sized by hand with one axis and its values are stored directly, so no
// update runs and the reading rules are tested alone.
TEST_F(Gamepads, TheDeadZoneAndHalfAxisRules)
{
    GamepadDevice& pad = *Gamepad_Get(4);
    pad.Resize(2, 1, 0);
    struct Case
    {
        float deadZone, value, expected;
    };
    // Past the dead zone the rest of the travel is stretched to 0..1, with the sign kept: (0.6 -
    // 0.2) / (1 - 0.2) = 0.5. A dead zone of 1.0 would divide by zero, yet a full push must still
    // read 1.0 and 0.99 must read 0.
    const Case cases[] = {{0.2f, 0.6f, 0.5f}, {0.2f, 0.1f, 0.0f},  {0.2f, -0.6f, -0.5f},
                          {1.0f, 1.0f, 1.0f}, {1.0f, 0.99f, 0.0f}, {0.0f, -0.3f, -0.3f}};
    for (const Case& c : cases)
    {
        pad.deadZone = c.deadZone;
        const float axes[] = {c.value};
        pad.SetValues(nullptr, axes);
        EXPECT_NEAR(Gamepad_GetAxisValue(4, 0), c.expected, 1e-5f) << c.deadZone << " " << c.value;
        // Bit 0x8000 in an axis index asks for the same value with its sign turned.
        EXPECT_NEAR(Gamepad_GetAxisValue(4, 0x8000), -c.expected, 1e-5f);
    }
    // An axis read as a button: its negative half with 0x2000, else its positive half (against minus the dead zone).
    pad.deadZone = 0.1f;
    const float pushed[] = {-0.8f};
    pad.SetValues(nullptr, pushed);
    // As a button the axis is not stretched: 0.8 comes back as it is, where the axis rule would
    // give (0.8 - 0.1) / 0.9 = 0.78.
    EXPECT_NEAR(Gamepad_GetButtonValue(4, 0x1000 | 0x2000), 0.8f, 1e-6f);
    EXPECT_EQ(Gamepad_GetButtonValue(4, 0x1000), 0.0f);
    EXPECT_TRUE(Gamepad_IsButtonDown(4, 0x1000 | 0x2000));
    // Indices outside the pad read as 0 or not down, so callers need no range check of their own.
    EXPECT_EQ(Gamepad_GetAxisValue(4, 7), 0.0f);
    EXPECT_FALSE(Gamepad_IsButtonDown(4, -1));
    EXPECT_EQ(Gamepad_MapButtonCode(0, 40000), 0);
    // A code with no translation passes through unchanged in a raw slot, but becomes 0 in slot 0.
    EXPECT_EQ(Gamepad_MapButtonCode(5, 40000), 40000);
}

// Checks how a raw device's inputs are rearranged by its mapping, once with the twelve buttons the
// mapping expects and once with two more that it does not mention.
TEST_F(Gamepads, ARawPadThroughItsMapping)
{
    for (int extra : {0, 2})
    {
        SCOPED_TRACE(extra);
        SDL_Joystick* raw = Attach(0x0e8f, 0x0012, 12 + extra, 4, 1);
        Gamepad_Rescan();
        const int slot = 4;
        SDL_JoystickSetVirtualButton(raw, 8, 1);           // back
        // The diagonal is the up and left bits together, so one hat position must press two mapped
        // buttons and leave d-pad down, index 13, at 0.
        SDL_JoystickSetVirtualHat(raw, 0, SDL_HAT_LEFTUP); // dpup and dpleft
        SDL_JoystickSetVirtualAxis(raw, 3, 32767);         // rightx
        if (extra) SDL_JoystickSetVirtualButton(raw, 13, 1);
        Gamepad_Update();
        const GamepadDevice& pad = *Gamepad_Get(slot);
        // Stops the test before a missing button could be indexed. The mapping fills indices 0 to
        // 16 and each unmapped raw button adds one, so raw 12 becomes 17 and raw 13 becomes 18.
        ASSERT_EQ(pad.ButtonCount(), 17 + extra);
        ASSERT_EQ(pad.AxisCount(), 4);
        EXPECT_EQ(pad.buttons[16], 1.0f) << "back";
        EXPECT_EQ(pad.buttons[12], 1.0f) << "dpup";
        EXPECT_EQ(pad.buttons[14], 1.0f) << "dpleft";
        EXPECT_EQ(pad.buttons[13], 0.0f);
        EXPECT_NEAR(pad.axes[2], 1.0f, 0.001f) << "rightx is raw axis 3";
        if (extra)
        {
            EXPECT_EQ(pad.buttons[18], 1.0f) << "untaken raw buttons follow in raw order";
        }
        LegacyJoystickState legacy;
        // The one raw pad answers as legacy joystick 1, and there is no second.
        EXPECT_TRUE(Gamepad_LegacyJoystick(1, legacy));
        EXPECT_FALSE(Gamepad_LegacyJoystick(2, legacy));
        // The handle is forgotten, closed and detached within the pass, and the rescan frees slot
        // 4, so the next pass finds its pad in the same slot.
        m_handles.clear();
        SDL_JoystickClose(raw);
        SDL_JoystickDetachVirtual(0);
        Gamepad_Rescan();
    }
}

// The family called by name as the start-up registers it, over a virtual controller in slot 0 and a raw pad in
// slot 4.
class GamepadsByName : public Gamepads, public ReportCapture
{
  protected:
    void SetUp() override
    {
        Gamepads::SetUp();
        // The skip in the base SetUp returns only from that function, so it has to be tested for
        // here before going on.
        if (IsSkipped()) return;
        Builtin_Clear();
        Input_RegisterGamepadBuiltins();
        StartCapture();
    }
    void TearDown() override
    {
        StopCapture();
        Builtin_Clear();
        Gamepads::TearDown();
    }
};

TEST_F(GamepadsByName, DescriptionsMappingsValuesAndSettings)
{
    SDL_Joystick* pad = AttachController();
    SDL_Joystick* raw = Attach(0x0e8f, 0x0012, 12, 4, 1);
    Gamepad_Rescan();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 16384);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualHat(raw, 0, SDL_HAT_LEFTUP);
    // Needed before any value is read by name: the raw pad connects at its first poll, and the
    // axis and hat positions set above are picked up then.
    Gamepad_Update();
    const std::string rawGuid = "8f0e1200000000000000504944564944";

    EXPECT_EQ(CallBuiltin("gamepad_get_device_count").ToReal(), 12);
    const struct
    {
        const char* name;
        double slot;
        const char* text; // exact, or the start when it ends in ','
    } texts[] = {
        {"gamepad_get_description", 0, "XInput STANDARD GAMEPAD"},
        {"gamepad_get_description", 4, "Standard Pad 01"},
        {"gamepad_get_description", 99, ""},
        {"gamepad_get_guid", 0, "none"},
        {"gamepad_get_guid", 99, "device index out of range"},
        {"gamepad_get_mapping", 0, "no mapping"},
        {"gamepad_get_mapping", 4, "8f0e1200000000000000504944564944,Standard Pad 01,platform:Windows,a:b0,"},
        {"gamepad_get_mapping", 99, "device index out of range"},
    };
    for (const auto& t : texts)
    {
        const std::string got = CallBuiltin(t.name, {t.slot}).Text();
        const std::string want = t.text;
        // A wanted text that ends in a comma is matched as a prefix, so the mapping row need not
        // spell out every field. The empty check comes first because back() on an empty string is
        // undefined.
        if (!want.empty() && want.back() == ',')
            EXPECT_EQ(got.rfind(want, 0), 0u) << t.name << " " << t.slot << ": " << got;
        else
            EXPECT_EQ(got, want) << t.name << " " << t.slot;
    }
    EXPECT_EQ(CallBuiltin("gamepad_get_guid", {4}).Text(), rawGuid);

    const struct
    {
        const char* name;
        std::vector<double> args;
        double expected;
    } numbers[] = {
        {"gamepad_button_count", {4}, 17},
        {"gamepad_axis_count", {4}, 4},
        {"gamepad_hat_count", {4}, 0}, // its hat is mapped to buttons           {"gamepad_hat_count", {7}, 0}, // not
                                       // connected
        {"gamepad_axis_value", {0, 32786}, 0.5},
        {"gamepad_button_value", {0, 32775}, 1},
        {"gamepad_hat_value", {4, 1}, 0},
        {"gamepad_hat_value", {4, -1}, 0},
        {"gamepad_button_count", {99}, 0},
    };
    for (const auto& n : numbers)
    {
        std::vector<ScopedValue> args(n.args.begin(), n.args.end());
        EXPECT_NEAR(CallBuiltin(n.name, args).ToReal(), n.expected, 1e-3) << n.name;
    }
    EXPECT_EQ(CallBuiltin("gamepad_hat_value", {4, 0}).ToReal(), 0) << "outside the hat count";
    EXPECT_EQ(CallBuiltin("gamepad_button_check", {4, 12}).ToReal(), 1) << "the hat's up, as a mapped button";

    // Thresholds and dead zones: 0 to 1, else a runtime error and nothing stored.
    const struct
    {
        const char* set;
        const char* get;
        double value, expected;
        const char* error;
    } settings[] = {
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", 0.25, 0.25, ""},
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", 1.5, 0.25,
         "Button threshold is outside the accepted range"},
        {"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone", 0.75, 0.75, ""},
        {"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone", -0.1, 0.75,
         "Axis dead zone is outside the accepted range"},
    };
    // The order of the rows matters: each refused value is followed by a read that expects what
    // the row before it stored, 0.25 and then 0.75.
    for (const auto& s : settings)
    {
        CallBuiltin(s.set, {0, s.value});
        EXPECT_EQ(TakeError(), s.error) << s.set << " " << s.value;
        EXPECT_FLOAT_EQ(float(CallBuiltin(s.get, {0}).ToReal()), float(s.expected)) << s.get;
    }
    // 1.5 is out of range as well, so the silence shows that the slot is checked before the value.
    CallBuiltin("gamepad_set_axis_deadzone", {99, 1.5});
    EXPECT_EQ(TakeError(), "") << "a slot that does not exist does nothing";

    // Vibration clamped to 0..1; colours do nothing here.
    CallBuiltin("gamepad_set_vibration", {0, 0.5, 2.0});
    EXPECT_EQ(Gamepad_Get(0)->vibrationLeft, 0.5f);
    EXPECT_EQ(Gamepad_Get(0)->vibrationRight, 1.0f);
    for (const char* name : {"gamepad_set_colour", "gamepad_set_color"})
        EXPECT_TRUE(CallBuiltin(name, {0, 0xFF00FF}).Is(ValueKind::Undefined)) << name;

    // Options: none exist; the lines say so.
    ConsoleLines debug;
    {
        DebugConsoleScope scope(debug);
        EXPECT_EQ(CallBuiltin("gamepad_set_option", {0, "light", 1}).ToReal(), 0);
        EXPECT_TRUE(CallBuiltin("gamepad_get_option", {0, "light"}).Is(ValueKind::Undefined));
        // Mappings: a slot's own mapping, its removal, and database entries from a string.
        CallBuiltin("gamepad_test_mapping", {4, (rawGuid + ",Retest,a:b1,platform:Linux,").c_str()});
        EXPECT_EQ(CallBuiltin("gamepad_get_mapping", {4}).Text().rfind(rawGuid + ",Retest,platform:linux,", 0), 0u);
        CallBuiltin("gamepad_remove_mapping", {4});
        EXPECT_EQ(CallBuiltin("gamepad_get_mapping", {4}).Text(), "no mapping");
        CallBuiltin("gamepad_add_hardware_mapping_from_string", {"030000000000000000000000000000aa,Added Pad,a:b0,"});
        EXPECT_EQ(
            CallBuiltin("gamepad_get_hardware_mappings").Text().rfind("030000000000000000000000000000aa,Added Pad,", 0),
            0u)
            << "newest first";
        CallBuiltin("gamepad_add_hardware_mapping_from_string", {"junk"});
        EXPECT_EQ(CallBuiltin("gamepad_add_hardware_mapping_from_file", {"no-such-mappings.txt"}).ToReal(), 0);
    }
    EXPECT_EQ(debug.text, "Failed to set option 'light' for gamepad 0.\n"
                          "Could not get option 'light' for gamepad 0.\n"
                          "Unable to parse mapping string - junk\n");
}

// Support, connection and the button edges by name: pressed for the one update the face button goes down, released
// for the one it comes up, neither while held; a slot without a pad answers 0 to all.
TEST_F(GamepadsByName, ConnectionAndButtonEdges)
{
    EXPECT_EQ(CallBuiltin("gamepad_is_supported").ToReal(), 1);
    SDL_Joystick* pad = AttachController();
    Gamepad_Rescan();
    const struct
    {
        // Slot 1 exists but is empty, while -1 and 99 lie outside the pool. All three must answer
        // 0 without an error.
        double slot;
        double connected;
    } slots[] = {{0, 1}, {1, 0}, {-1, 0}, {99, 0}};
    for (const auto& s : slots)
        EXPECT_EQ(CallBuiltin("gamepad_is_connected", {s.slot}).ToReal(), s.connected) << s.slot;

    const double face1 = 32769;
    const struct
    {
        int down; // the face button's state for this update
        // Each row is one update, and the state carries over from the row before: up, pressed,
        // held, released, up. The two edges come from the change between rows, so the rows cannot
        // be reordered.
        double check, pressed, released;
    } steps[] = {{0, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
    int step = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE(step++);
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, Uint8(s.down));
        Gamepad_Update();
        EXPECT_EQ(CallBuiltin("gamepad_button_check", {0, face1}).ToReal(), s.check);
        EXPECT_EQ(CallBuiltin("gamepad_button_check_pressed", {0, face1}).ToReal(), s.pressed);
        EXPECT_EQ(CallBuiltin("gamepad_button_check_released", {0, face1}).ToReal(), s.released);
        for (const char* name : {"gamepad_button_check_pressed", "gamepad_button_check_released"})
            EXPECT_EQ(CallBuiltin(name, {1, face1}).ToReal(), 0) << name << " of an empty slot";
    }
}

} // namespace
