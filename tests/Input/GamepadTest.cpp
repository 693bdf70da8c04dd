// Gamepads over SDL's virtual joysticks: hot-plug events and slots, code translation, the dead-zone and threshold
// rules, a raw pad through its mapping, rumble, and the legacy joystick view.
#include "Host/Gamepad/Gamepad.h"
#include "Input/Gamepad.h"
#include "Input/GamepadMapping.h"
#include "PostedEvents.h"
#include "Run/Run_Window.h"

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

uint16_t g_rumbleLow = 0, g_rumbleHigh = 0;

int Rumble(void*, Uint16 low, Uint16 high)
{
    g_rumbleLow = low;
    g_rumbleHigh = high;
    return 0;
}

class Gamepads : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Async_DropPending();
        Gamepad_ClearDatabase();
        Gamepad_ParseDatabase(Gamepad_BuiltinDatabase());
        g_WindowState.focus = true;
        Gamepad_CreatePool();
        Gamepad_Init(false, false);
        if (!Gamepad_IsSupported()) GTEST_SKIP() << "no SDL joystick support here";
    }
    void TearDown() override
    {
        for (SDL_Joystick* j : m_handles)
            SDL_JoystickClose(j);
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
        const int index = SDL_JoystickAttachVirtualEx(&d);
        SDL_Joystick* j = SDL_JoystickOpen(index);
        m_handles.push_back(j);
        return j;
    }
    // A standard controller, as SDL lays out its buttons and axes.
    SDL_Joystick* AttachController() { return Attach(0x045E, 0x028E, SDL_CONTROLLER_BUTTON_MAX, 6, 0); }

    std::vector<SDL_Joystick*> m_handles;
};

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
    EXPECT_EQ(raw->guid, "8f0e1200000000000000504944564944");
    EXPECT_EQ(raw->description, "Standard Pad 01") << "the mapping's name";
    EXPECT_FALSE(raw->connected) << "a raw pad connects at its first poll";
    Gamepad_Update();
    EXPECT_TRUE(raw->connected);
    EXPECT_EQ(Events().back(), "gamepad discovered 4");

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    Gamepad_Update();
    EXPECT_GT(Gamepad_Get(0)->buttons[12], 0.5f);
    Async_DropPending();
    m_handles.erase(m_handles.begin());
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(0);
    Gamepad_Rescan();
    EXPECT_EQ(Events(), (std::vector<std::string>{"gamepad lost 0"}));
    EXPECT_EQ(Gamepad_Get(0)->buttons[12], 0.0f) << "a lost pad reads 0";
    Gamepad_RepostConnected();
    EXPECT_EQ(Events().back(), "gamepad discovered 4");
}

TEST_F(Gamepads, ScriptCodesReadTheControllerLayoutAndYPointsDown)
{
    SDL_Joystick* pad = AttachController();
    Gamepad_Rescan();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 16384);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Gamepad_Update();
    EXPECT_EQ(Gamepad_MapButtonCode(0, 32781), 0);
    EXPECT_EQ(Gamepad_MapButtonCode(4, 32781), 12);
    EXPECT_TRUE(Gamepad_IsButtonDown(0, Gamepad_MapButtonCode(0, 32781)));
    EXPECT_TRUE(Gamepad_IsButtonPressed(0, Gamepad_MapButtonCode(0, 32781)));
    EXPECT_NEAR(Gamepad_GetAxisValue(0, Gamepad_MapAxisCode(0, 32786)), 0.5f, 0.001f) << "stick pushed down";
    EXPECT_FLOAT_EQ(Gamepad_GetButtonValue(0, Gamepad_MapButtonCode(0, 32775)), 1.0f) << "left trigger";
    Gamepad_Update();
    EXPECT_FALSE(Gamepad_IsButtonPressed(0, Gamepad_MapButtonCode(0, 32781)));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    Gamepad_Update();
    EXPECT_TRUE(Gamepad_IsButtonReleased(0, Gamepad_MapButtonCode(0, 32781)));

    // Without the focus nothing is polled.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    g_WindowState.focus = false;
    Gamepad_Update();
    EXPECT_FALSE(Gamepad_IsButtonDown(0, 0));

    g_WindowState.focus = true;
    Gamepad_Get(0)->SetVibration(0.5f, 2.0f);
    Gamepad_Update();
    EXPECT_EQ(g_rumbleLow, 32767);
    EXPECT_EQ(g_rumbleHigh, 65535);
}

TEST_F(Gamepads, TheDeadZoneAndHalfAxisRules)
{
    GamepadDevice& pad = *Gamepad_Get(4);
    pad.Resize(2, 1, 0);
    struct Case
    {
        float deadZone, value, expected;
    };
    const Case cases[] = {{0.2f, 0.6f, 0.5f}, {0.2f, 0.1f, 0.0f},  {0.2f, -0.6f, -0.5f},
                          {1.0f, 1.0f, 1.0f}, {1.0f, 0.99f, 0.0f}, {0.0f, -0.3f, -0.3f}};
    for (const Case& c : cases)
    {
        pad.deadZone = c.deadZone;
        const float axes[] = {c.value};
        pad.SetValues(nullptr, axes);
        EXPECT_NEAR(Gamepad_GetAxisValue(4, 0), c.expected, 1e-5f) << c.deadZone << " " << c.value;
        EXPECT_NEAR(Gamepad_GetAxisValue(4, 0x8000), -c.expected, 1e-5f);
    }
    // An axis read as a button: its negative half with 0x2000, else its positive half (against minus the dead zone).
    pad.deadZone = 0.1f;
    const float pushed[] = {-0.8f};
    pad.SetValues(nullptr, pushed);
    EXPECT_NEAR(Gamepad_GetButtonValue(4, 0x1000 | 0x2000), 0.8f, 1e-6f);
    EXPECT_EQ(Gamepad_GetButtonValue(4, 0x1000), 0.0f);
    EXPECT_TRUE(Gamepad_IsButtonDown(4, 0x1000 | 0x2000));
    EXPECT_EQ(Gamepad_GetAxisValue(4, 7), 0.0f);
    EXPECT_FALSE(Gamepad_IsButtonDown(4, -1));
    EXPECT_EQ(Gamepad_MapButtonCode(0, 40000), 0);
    EXPECT_EQ(Gamepad_MapButtonCode(5, 40000), 40000);
}

TEST_F(Gamepads, ARawPadThroughItsMapping)
{
    for (int extra : {0, 2})
    {
        SCOPED_TRACE(extra);
        SDL_Joystick* raw = Attach(0x0e8f, 0x0012, 12 + extra, 4, 1);
        Gamepad_Rescan();
        const int slot = 4;
        SDL_JoystickSetVirtualButton(raw, 8, 1);           // back
        SDL_JoystickSetVirtualHat(raw, 0, SDL_HAT_LEFTUP); // dpup and dpleft
        SDL_JoystickSetVirtualAxis(raw, 3, 32767);         // rightx
        if (extra) SDL_JoystickSetVirtualButton(raw, 13, 1);
        Gamepad_Update();
        const GamepadDevice& pad = *Gamepad_Get(slot);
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
        EXPECT_TRUE(Gamepad_LegacyJoystick(1, legacy));
        EXPECT_FALSE(Gamepad_LegacyJoystick(2, legacy));
        m_handles.clear();
        SDL_JoystickClose(raw);
        SDL_JoystickDetachVirtual(0);
        Gamepad_Rescan();
    }
}

} // namespace
