// The game window: sizing to the screen, creation over the null and the offscreen display, and the window procedure
// feeding keys, mouse, text, touch and focus to the input layer.
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Display.h"
#include "Function/Function_Quorvant.h"
#include "Host/Events/Keys.h"
#include "Host/Events/null/NullEventPump.h"
#include "support/RequireGl.h"
#include "Host/Window/null/NullVideo.h"
#include "Input/Gamepad.h"
#include "Input/IO_Input.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "Run/Run_FrameState.h"
#include "Run/Run_Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{

using Host::Event;
using Host::EventKind;
namespace VK = Host::Keys;

// One row of the table below: the size the game asks for, the window flags, the screen, and the
// client size Window_FitToScreen has to return.
struct FitCase
{
    int width, height;
    uint32_t flags;
    int screenWidth, screenHeight;
    WindowSize expected;
};

TEST(WindowSizing, AGameTooLargeForTheScreenIsFittedToIt)
{
    // The client height left on a 1080-line screen once the frame is taken off. The borderless row
    // has no frame and so keeps the full 1080.
    const int framed = 1080 - WINDOW_FRAME_HEIGHT;
    // Without the aspect flag the two sides are cut separately, so 4000 x 3000 becomes 1920 x
    // framed. A size that fits, 640 x 480, passes through unchanged. 1000 x 2000 is too tall only,
    // so its width follows the height. The expected values multiply before they divide, because
    // the integer division drops the fraction and the order decides the last pixel.
    const FitCase cases[] = {
        // Keeping the aspect: 4,000 x 3,000 becomes 1,920 x 1,440, then shrinks again to the height less the frame.
        {4000, 3000, WINDOW_FLAG_KEEP_ASPECT, 1920, 1080, {1920 * framed / 1440, framed}},
        {4000, 3000, 0, 1920, 1080, {1920, framed}},
        {4000, 3000, WINDOW_FLAG_BORDERLESS, 1920, 1080, {1920, 1080}},
        {640, 480, WINDOW_FLAG_KEEP_ASPECT, 1920, 1080, {640, 480}},
        {1000, 2000, WINDOW_FLAG_KEEP_ASPECT, 1920, 1080, {1000 * framed / 2000, framed}},
    };
    for (const FitCase& c : cases)
    {
        WindowSize s = Window_FitToScreen(c.width, c.height, c.flags, c.screenWidth, c.screenHeight);
        EXPECT_EQ(s.width, c.expected.width) << c.width << "x" << c.height << " flags " << c.flags;
        EXPECT_EQ(s.height, c.expected.height) << c.width << "x" << c.height << " flags " << c.flags;
    }
}

// A console that keeps what it is given.
class LineConsole : public tagIConsole
{
  public:
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        // Text past 1023 characters is cut off by vsnprintf. Pieces are joined with nothing
        // between them, so the tests compare the whole log, newlines included.
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        lines += text;
    }
    std::string lines;
};

// Runs the window code over a null display and a null event pump, with both consoles replaced by
// recorders. The state under test is global, so it is reset before and after a test, and one test
// cannot colour the next.
class WindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        IO_Reset();
        g_WindowSetup = WindowSetup();
        g_Graphics.fullscreenRequested = false;
        m_previousError = g_ErrorConsole;
        g_ErrorConsole = &m_errors;
        m_previousMain = g_MainConsole;
        g_MainConsole = &m_main;
        // The consoles are swapped before the display is installed, so whatever the installation
        // prints lands in the recorders. The video and the pump are passed by address and stay
        // owned by the fixture.
        Window_UseDisplay(&m_video, &m_pump);
    }
    void TearDown() override
    {
        // The display goes first, while m_video and m_pump still exist and the recorders are still
        // installed. The old console pointers must then come back, as m_errors and m_main die with
        // the fixture and the globals would dangle.
        Window_CloseDisplay();
        g_ErrorConsole = m_previousError;
        g_MainConsole = m_previousMain;
        g_WindowSetup = WindowSetup();
        g_Graphics.fullscreenRequested = false;
        IO_Reset();
    }

    // Queues one event and pumps at once, so the window procedure has run when this returns.
    // g_WindowState and the pointer table can be read straight away; the key and button queries
    // are read after an IO_Update.
    void Send(Event e)
    {
        m_pump.Push(e);
        Window_ProcessMessages();
    }
    static Event Make(EventKind kind)
    {
        Event e;
        // Clears the payloads too, so a test fills in only the fields it cares about and the rest
        // are zero.
        std::memset(&e, 0, sizeof e);
        e.kind = kind;
        return e;
    }
    static Event Key(bool down, uint8_t key, uint8_t sided = 0, uint8_t modifiers = 0, bool repeat = false)
    {
        Event e = Make(down ? EventKind::KeyDown : EventKind::KeyUp);
        e.key = Host::KeyEvent{key, sided, modifiers, repeat, 0};
        return e;
    }
    // Position 5, 6 is the default, which the pointer record check in the capture test relies on.
    static Event Mouse(EventKind kind, uint8_t button, int x = 5, int y = 6)
    {
        Event e = Make(kind);
        e.mouse = Host::MouseEvent{x, y, button, 1, false};
        return e;
    }
    static Event Pointer(EventKind kind, int64_t id, float x, float y)
    {
        Event e = Make(kind);
        e.pointer = Host::PointerEvent{id, x, y, 1};
        return e;
    }
    // Down, pressed and released of a key after the step's input phase.
    static std::array<int, 3> KeyAfterStep(int key)
    {
        // Turns what the pump delivered into this step's state. Pressed and released hold for one
        // step, so a second call would lose them: other keys of the same step are read directly
        // afterwards, not through this helper.
        IO_Update();
        return {IO_KeyDown(key), IO_KeyPressed(key), IO_KeyReleased(key)};
    }

    Host::NullVideo m_video;
    Host::NullEventPump m_pump;
    LineConsole m_errors, m_main;

  private:
    // The consoles found at SetUp, put back at TearDown.
    tagIConsole* m_previousError = nullptr;
    tagIConsole* m_previousMain = nullptr;
};

TEST_F(WindowTest, CreatesTheWindowFittedCaptionedAndWithTheHeaderFlags)
{
    Host::DisplayInfo screen;
    screen.bounds = {0, 0, 1920, 1080};
    // The usable area is the whole screen, so nothing but the frame height is taken off the 1080
    // lines.
    screen.usable = screen.bounds;
    m_video.SetDisplay(screen);
    g_WindowSetup.flags = WINDOW_FLAG_RESIZABLE | WINDOW_FLAG_SHOW_CURSOR;
    ASSERT_TRUE(Window_Create(4000, 3000));
    Host::Window* w = Window_Get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ClientSize().width, 1920);
    EXPECT_EQ(w->ClientSize().height, 1080 - WINDOW_FRAME_HEIGHT);
    // The setup names no display name, so the window takes the built-in caption. The second half
    // of the test sets one and gets it back.
    EXPECT_EQ(w->Title(), "Made with Plinthwork");
    EXPECT_TRUE(w->IsResizable());
    EXPECT_FALSE(w->IsBorderless());
    EXPECT_TRUE(w->CursorVisible());
    // The size asked for is kept as it was, 4000, although the window itself was fitted to 1920.
    EXPECT_EQ(g_WindowState.headerWidth, 4000);
    EXPECT_EQ(Gamepad_Count(), 12) << "four controller slots and the raw pool";

    // Closing and installing the display again drops the first window, so the second creation
    // starts from the new flags alone.
    Window_CloseDisplay();
    Window_UseDisplay(&m_video, &m_pump);
    g_WindowSetup.flags = WINDOW_FLAG_BORDERLESS | WINDOW_FLAG_FULLSCREEN;
    g_WindowSetup.displayName = "Brinemoor";
    ASSERT_TRUE(Window_Create(640, 480));
    w = Window_Get();
    EXPECT_EQ(w->Title(), "Brinemoor");
    EXPECT_TRUE(w->IsBorderless());
    EXPECT_TRUE(w->IsFullscreen());
    EXPECT_FALSE(w->CursorVisible()); // flag 0x20 not set
}

TEST_F(WindowTest, WithoutADisplayThereIsNoWindow)
{
    // SetUp has installed a display, so it has to be removed before the failure can be seen.
    Window_CloseDisplay();
    EXPECT_FALSE(Window_Create(640, 480));
    EXPECT_EQ(m_errors.lines, "Failed to create mainwindow\n");
    // Headless turns the same missing display into a success. A true result therefore does not
    // promise a window: callers still have to check Window_Get for null.
    g_WindowSetup.headless = true;
    EXPECT_TRUE(Window_Create(640, 480));
    EXPECT_EQ(Window_Get(), nullptr);
}

TEST_F(WindowTest, EveryKeyCodeReachesTheInputLayerDownAndUp)
{
    ASSERT_TRUE(Window_Create(320, 240));
    // Starts at 1 because code 0 means no key. The counter is an int, as a uint8_t would wrap from
    // 255 to 0 and never end the loop.
    for (int code = 1; code <= 255; ++code)
        Send(Key(true, uint8_t(code)));
    // A single step takes in all 255 presses, so the input layer must not drop any when many
    // arrive between two updates.
    IO_Update();
    for (int code = 1; code <= 255; ++code)
        EXPECT_TRUE(IO_KeyDown(code) && IO_KeyPressed(code)) << code;
    for (int code = 1; code <= 255; ++code)
        Send(Key(false, uint8_t(code)));
    IO_Update();
    for (int code = 1; code <= 255; ++code)
        EXPECT_TRUE(!IO_KeyDown(code) && IO_KeyReleased(code)) << code;
    // A repeat of a key not yet seen down is held but not pressed; a key with no code sends nothing.
    Send(Key(true, 200, 0, 0, true));
    Send(Key(true, 0));
    EXPECT_EQ(KeyAfterStep(200), (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(IO_KeyDown(0), 0);
}
// One physical modifier reports under two codes, the general one and the left or right one, and
// both must go down and up together.
TEST_F(WindowTest, ModifierKeysArriveUnsidedThenSided)
{
    ASSERT_TRUE(Window_Create(320, 240));
    struct Case
    {
        uint8_t key, sided, modifiers;
    };
    // Left and right share a general code. The left key is released before the right one is
    // pressed, so the general code gives a fresh press in the second row of a pair too.
    const Case cases[] = {
        {VK::VK_CONTROL, VK::VK_LCONTROL, Host::kModControl}, {VK::VK_CONTROL, VK::VK_RCONTROL, Host::kModControl},
        {VK::VK_MENU, VK::VK_LMENU, Host::kModAlt},           {VK::VK_MENU, VK::VK_RMENU, Host::kModAlt},
        {VK::VK_SHIFT, VK::VK_LSHIFT, Host::kModShift},       {VK::VK_SHIFT, VK::VK_RSHIFT, Host::kModShift},
    };
    for (const Case& c : cases)
    {
        Send(Key(true, c.key, c.sided, c.modifiers));
        EXPECT_EQ(KeyAfterStep(c.key), (std::array<int, 3>{1, 1, 0})) << int(c.sided);
        EXPECT_EQ(IO_KeyDown(c.sided), 1) << int(c.sided);
        // The modifier bits are 0 here: once the key is up, the modifier is no longer held.
        Send(Key(false, c.key, c.sided, 0));
        // This runs the step, and the next line reads the general code from the same step without
        // another update.
        EXPECT_EQ(KeyAfterStep(c.sided), (std::array<int, 3>{0, 0, 1})) << int(c.sided);
        EXPECT_EQ(IO_KeyReleased(c.key), 1) << int(c.sided);
    }
}
TEST_F(WindowTest, AltF4ClosesAndAltEnterSwitchesFullScreen)
{
    ASSERT_TRUE(Window_Create(320, 240));
    // Function key codes are consecutive, so F1 + 3 is F4.
    Send(Key(true, VK::VK_F1 + 3, 0, Host::kModAlt));
    // The combination is consumed: the game sees neither a held nor a pressed F4.
    EXPECT_EQ(KeyAfterStep(VK::VK_F1 + 3), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(m_errors.lines, "###game_end###254\n");
    // Quitting is only posted. The pump keeps working, which is why the events below are still
    // handled.
    EXPECT_TRUE(Window_QuitPosted());

    // The switch is the display's change, which a coming frame applies.
    Send(Key(true, VK::VK_RETURN, 0, Host::kModAlt));
    // The window code flips the request and nothing more; the window itself is not yet full screen
    // at this point.
    EXPECT_TRUE(g_Graphics.fullscreenRequested);
    EXPECT_EQ(KeyAfterStep(VK::VK_RETURN), (std::array<int, 3>{1, 1, 0})); // the game still sees the key
    Send(Key(true, VK::VK_RETURN, 0, Host::kModAlt, true));                // auto-repeat does not switch back
    EXPECT_TRUE(g_Graphics.fullscreenRequested);
    // No release was sent since the first press. The switch follows the event's repeat flag and
    // not the key's held state, so a plain key-down toggles again.
    Send(Key(true, VK::VK_RETURN, 0, Host::kModAlt));
    EXPECT_FALSE(g_Graphics.fullscreenRequested) << "a second press switches back";
    // The request is false at this point, so a press that still switched would turn it true and
    // fail the check.
    g_WindowSetup.allowFullscreenSwitch = false;
    Send(Key(true, VK::VK_RETURN, 0, Host::kModAlt));
    EXPECT_FALSE(g_Graphics.fullscreenRequested);
}
// captureCount goes up with a press and down with a release: 1, 2, then 1, 0. The capture has to
// outlast the first release, or a drag with two buttons would lose the mouse.
TEST_F(WindowTest, TheMouseCaptureLastsUntilTheLastButtonIsReleased)
{
    ASSERT_TRUE(Window_Create(320, 240));
    Send(Mouse(EventKind::MouseDown, 1));
    Send(Mouse(EventKind::MouseDown, 2));
    EXPECT_EQ(g_WindowState.captureCount, 2);
    Send(Mouse(EventKind::MouseUp, 1));
    EXPECT_EQ(g_WindowState.captureCount, 1);
    Send(Mouse(EventKind::MouseUp, 2, 7, 8));
    EXPECT_EQ(g_WindowState.captureCount, 0);
    Send(Mouse(EventKind::MouseUp, 2)); // a release without a press does not go below 0
    EXPECT_EQ(g_WindowState.captureCount, 0);
    EXPECT_EQ(g_PointerTable[0].x, 5) << "the left button's release is pointer record 0";
    IO_Update();
    // Both buttons were pressed and released before a single update, and neither release is lost.
    EXPECT_EQ(IO_MouseButtonReleased(1, 0) + IO_MouseButtonReleased(2, 0), 2);
    EXPECT_EQ(IO_GetMouseLastButton(0), 2u);

    Event wheel = Make(EventKind::MouseWheel);
    wheel.wheel = Host::WheelEvent{3, 4, 0, 1};
    Send(wheel);
    // The size of a scroll does not count: dy of -2 reads as one step down, and up and down can
    // both be set in the same step.
    wheel.wheel.dy = -2;
    Send(wheel);
    wheel.wheel = Host::WheelEvent{3, 4, 1, 0}; // sideways only: no wheel step
    Send(wheel);
    IO_Update();
    EXPECT_EQ(IO_WheelUp(0), 1);
    EXPECT_EQ(IO_WheelDown(0), 1);

    Send(Mouse(EventKind::MouseMove, 0, 30, 40));
    // The window state follows the move as soon as it is pumped, without waiting for the input
    // step.
    EXPECT_EQ(g_WindowState.mouseX, 30);
    EXPECT_EQ(g_WindowState.mouseY, 40);
}

// The text holds characters of one, two, three and four UTF-8 bytes, then a backspace. The
// backspace must remove a whole code point: taking one byte would leave a broken fish behind the
// euro sign.
TEST_F(WindowTest, TypedTextArrivesOneCodePointAtATime)
{
    ASSERT_TRUE(Window_Create(320, 240));
    Event text = Make(EventKind::TextInput);
    std::strcpy(text.text.utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x9F\b");
    Send(text);
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardString(), "a\xC3\xA9\xE2\x82\xAC") << "the backspace took the fish back";
    // The backspace never enters the string, yet it is still the last character typed.
    EXPECT_EQ(IO_GetLastChar(), 8u);
}

TEST_F(WindowTest, FocusChangesClearHeldInputAndTellThePlatform)
{
    ASSERT_TRUE(Window_Create(320, 240));
    Send(Key(true, 'A'));
    Send(Mouse(EventKind::MouseDown, 1));
    // The key and the button go down with no update in between, so their presses are still waiting
    // when the focus goes. Those have to be dropped along with the held state.
    Send(Make(EventKind::FocusLost));
    EXPECT_FALSE(g_WindowState.focus);
    // The pause lasts for one step: the first call after the loss of focus turns it on and the
    // next one turns it off.
    Platform_UpdatePauseEvent();
    EXPECT_TRUE(Platform_IsPaused()) << "the step after the loss of activation is paused";
    Platform_UpdatePauseEvent();
    EXPECT_FALSE(Platform_IsPaused());
    Send(Make(EventKind::FocusGained));
    EXPECT_TRUE(g_WindowState.focus);
    IO_Update();
    EXPECT_EQ(IO_KeyDown('A') + IO_KeyPressed('A') + IO_MouseButtonDown(1, 0), 0) << "held input is forgotten";

    // Coming back while the graphics back end wants full screen but is not in it resets the display.
    g_Graphics.fullscreenRequested = true;
    // Wanting full screen without having it is the one condition for the reset; the focus gain
    // further up, with no such request, printed nothing.
    g_Graphics.fullscreenAchieved = false;
    Send(Make(EventKind::FocusGained));
    EXPECT_EQ(g_DisplayState.changeCountdown, 10);
    g_Graphics.fullscreenRequested = false;
    // The fixture does not reset g_DisplayState, so the countdown is put back by hand to keep it
    // out of later tests.
    g_DisplayState.changeCountdown = 0;
    EXPECT_EQ(m_main.lines, "Pause event has been registered for this frame\nPause event has been unregistered\n"
                            "Trying to reset display as we're not in fullscreen\n");
}

TEST_F(WindowTest, ASizeChangeResizesTheGraphicsTenFramesAfterTheLastOne)
{
    ASSERT_TRUE(Window_Create(320, 240));
    Event size = Make(EventKind::Resized);
    size.size = Host::SizeEvent{800, 600};
    Send(size);
    int w = 0, h = 0;
    // These five ticks use up part of the delay, so the count below proves that the second size
    // starts it again from the beginning.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FALSE(Window_ResizeTick(&w, &h));
    size.size = Host::SizeEvent{1024, 768}; // still dragging: the count starts again
    Send(size);
    // Counts the ticks that return false. The one that returns true is left out, hence the delay
    // minus one: with a delay of ten, nine false ticks and then the tenth. The limit of 100 ends
    // the loop if the size never arrives.
    int frames = 0;
    while (!Window_ResizeTick(&w, &h) && frames < 100)
        ++frames;
    EXPECT_EQ(frames, WINDOW_RESIZE_DELAY - 1);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // A size is handed out once; after that the tick is idle until another size event.
    EXPECT_FALSE(Window_ResizeTick(&w, &h));

    size.size = Host::SizeEvent{0, 0};
    Send(size);
    while (!Window_ResizeTick(&w, &h))
    {
    }
    // An empty client area arrives as -1 by -1 rather than 0 by 0, after the same delay.
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

TEST_F(WindowTest, TouchPointersFillTheTableAndTheFirstTenDriveMouseDevices)
{
    ASSERT_TRUE(Window_Create(320, 240));
    // Eleven touches, one more than there are mouse devices, with ids 500 to 510 and x from 0 to
    // 100. They take the records in the order they come, so id 503 is in record 3.
    for (int i = 0; i < 11; ++i)
        Send(Pointer(EventKind::PointerDown, 500 + i, float(10 * i), 20));
    IO_Update();
    EXPECT_EQ(Device_GetRawX(9), 90);
    EXPECT_EQ(IO_MouseButtonPressed(1, 9), 1); // the eleventh is tracked but moves no mouse device
    EXPECT_EQ(g_PointerTable[10].state, POINTER_STATE_DOWN);
    EXPECT_EQ(g_PointerTable[10].id, 510);
    EXPECT_EQ(g_PointerTable[10].x, 100);

    Send(Pointer(EventKind::PointerMove, 503, 33, 44));
    EXPECT_EQ(g_PointerTable[3].state, POINTER_STATE_MOVED);
    Send(Pointer(EventKind::PointerUp, 503, 35, 45));
    // The record is emptied as soon as the release is pumped, while mouse device 3 still reports
    // the final position and the release after the next step.
    EXPECT_EQ(g_PointerTable[3].state, 0u);
    EXPECT_EQ(g_PointerTable[3].id, 0);
    IO_Update();
    EXPECT_EQ(Device_GetRawX(3), 35);
    EXPECT_EQ(IO_MouseButtonReleased(1, 3), 1);
    // The freed record is the first one a new touch takes.
    Send(Pointer(EventKind::PointerDown, 900, 1, 1));
    EXPECT_EQ(g_PointerTable[3].id, 900);
}

TEST_F(WindowTest, ClosingAndDeviceChanges)
{
    ASSERT_TRUE(Window_Create(320, 240));
    Send(Make(EventKind::CloseRequested));
    EXPECT_EQ(m_errors.lines, "###game_end###254\n");
    EXPECT_TRUE(Window_QuitPosted());
    // The posted quit stays set until it is cleared. Without this the last check could not tell
    // the quit posted by Window_Destroy from the one posted here.
    Window_ClearQuit();

    Send(Make(EventKind::DevicesChanged)); // a rescan of the gamepads: nothing attached here
    EXPECT_FALSE(Gamepad_Get(0)->connected);

    // TearDown closes the display afterwards, so closing has to cope with a window that is already
    // destroyed.
    Window_Destroy();
    EXPECT_EQ(Window_Get(), nullptr);
    EXPECT_TRUE(g_WindowState.gone);
    EXPECT_TRUE(Window_QuitPosted());
}

TEST_F(WindowTest, ThePrecisePumpIsInstalledWithTheDisplay)
{
    // Installing the display in SetUp has set the hook, before there is any window.
    EXPECT_EQ(g_pfnProcessMessages, &Window_ProcessMessages);
    ASSERT_TRUE(Window_Create(320, 240));
    m_pump.Push(Key(true, 'A'));
    g_pfnProcessMessages(); // what the precise sleep calls while it spins
    EXPECT_EQ(KeyAfterStep('A'), (std::array<int, 3>{1, 1, 0}));
    // The hook must go with the display, or a later sleep would pump through a display that is
    // gone.
    Window_CloseDisplay();
    EXPECT_EQ(g_pfnProcessMessages, nullptr);
}

TEST(WindowOffscreen, ARealWindowThroughTheEngineSide)
{
    // The last argument, 0, leaves a driver chosen in the environment alone.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    ASSERT_TRUE(Window_OpenDisplay(false, error)) << error;
    if (Window_Video()->Name() != "sdl")
    {
        // There is no fixture here to clean up, so the display is closed before the test is
        // skipped.
        Window_CloseDisplay();
        PW_SKIP_WITHOUT_GL("no SDL video driver here");
    }
    g_WindowSetup = WindowSetup();
    g_WindowSetup.displayName = "Brinemoor test";
    ASSERT_TRUE(Window_Create(320, 240));
    Host::Window* w = Window_Get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ClientSize().width, 320);
    EXPECT_EQ(w->ClientSize().height, 240);
    EXPECT_EQ(w->Title(), "Brinemoor test");
    for (int i = 0; i < 5; ++i)
        Window_ProcessMessages(); // never blocks
    // Closing the display takes the window with it; no separate Window_Destroy is needed.
    Window_CloseDisplay();
    EXPECT_EQ(Window_Get(), nullptr);

    // A window for the graphics device is made unseen: nobody sees the device's start-up check swap its test
    // colours; the first frame presented shows it.
    ASSERT_TRUE(Window_OpenDisplay(false, error)) << error;
    g_WindowSetup.gpuContext = true;
    ASSERT_TRUE(Window_Create(320, 240));
    ASSERT_NE(Window_Get(), nullptr);
    EXPECT_FALSE(Window_Get()->IsVisible()) << "unseen until the first present";
    Display_ShowWindow();
    EXPECT_TRUE(Window_Get()->IsVisible());
    Window_CloseDisplay();
    g_WindowSetup = WindowSetup();

    // Headless: the null display, and no window at all.
    ASSERT_TRUE(Window_OpenDisplay(true, error));
    EXPECT_EQ(Window_Video()->Name(), "null");
    g_WindowSetup.headless = true;
    EXPECT_TRUE(Window_Create(320, 240));
    EXPECT_EQ(Window_Get(), nullptr);
    Window_CloseDisplay();
    g_WindowSetup = WindowSetup();
}

TEST(RunState, StartValues)
{
    // Values that differ from the start values, so the checks fail if the reset does not write
    // them.
    g_RunState.score = 55;
    g_RunState.newRoom = 4;
    Runner_InitRunState();
    EXPECT_EQ(g_RunState.score, 0);
    EXPECT_EQ(g_RunState.lives, -1);
    EXPECT_EQ(g_RunState.health, 100);
    EXPECT_TRUE(g_RunState.showScore);
    EXPECT_FALSE(g_RunState.showLives);
    EXPECT_FALSE(g_RunState.showHealth);
    EXPECT_EQ(g_RunState.newRoom, ROOM_CHANGE_NONE);
    // The score and lives captions start undefined, while the health caption starts as a real
    // string.
    EXPECT_TRUE(g_RunState.captionScore.Is(ValueKind::Undefined));
    EXPECT_TRUE(g_RunState.captionLives.Is(ValueKind::Undefined));
    EXPECT_STREQ(g_RunState.captionHealth.GetString(), "Health: ");
    EXPECT_EQ(g_RunState.cursorSprite, -1);
    EXPECT_EQ(g_RunState.applicationSurface, 0xfeeedeadu);
    EXPECT_EQ(g_RunState.applicationSurfaceWidth, -1);
}

} // namespace
