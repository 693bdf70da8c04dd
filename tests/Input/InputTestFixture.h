// Test helper: the real window procedure over the null display, fed with host events as the desktop would send them,
// and the input layer reset around each test.
#pragma once

#include "Host/Events/null/NullEventPump.h"
#include "Host/Window/null/NullVideo.h"
#include "Input/IO_Input.h"
#include "Run/Run_Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace input_test
{

// One thing the player does with a key.
struct Act
{
    bool down;
    uint8_t key;
    // Marks a key-down that the keyboard's auto-repeat sends while the key is already held.
    bool repeat;
};
inline Act Down(uint8_t key)
{
    return {true, key, false};
}
inline Act Up(uint8_t key)
{
    return {false, key, false};
}
inline Act Repeat(uint8_t key)
{
    return {true, key, true};
}

// Owns the null display and event pump that the window uses by address. As members they outlive
// TearDown, where the display is closed.
class WindowInput : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_WindowSetup = WindowSetup();
        // Has to come before Window_Create, so that the window opens on the null display and reads
        // this pump.
        Window_UseDisplay(&m_video, &m_pump);
        ASSERT_TRUE(Window_Create(320, 240));
        IO_Reset();
    }
    void TearDown() override
    {
        Window_CloseDisplay();
        g_WindowSetup = WindowSetup();
        IO_Reset();
    }

    static Host::Event Make(Host::EventKind kind)
    {
        Host::Event e;
        // Clears the whole event, so fields a test leaves unset are zero instead of indeterminate.
        std::memset(&e, 0, sizeof e);
        e.kind = kind;
        return e;
    }
    static Host::Event Key(bool down, uint8_t key, uint8_t sided = 0, bool repeat = false)
    {
        Host::Event e = Make(down ? Host::EventKind::KeyDown : Host::EventKind::KeyUp);
        e.key = Host::KeyEvent{key, sided, 0, repeat, 0};
        return e;
    }
    static Host::Event Mouse(Host::EventKind kind, uint8_t button, int x = 5, int y = 6)
    {
        Host::Event e = Make(kind);
        e.mouse = Host::MouseEvent{x, y, button, 1, false};
        return e;
    }
    static Host::Event Pointer(Host::EventKind kind, int64_t id, float x, float y)
    {
        Host::Event e = Make(kind);
        e.pointer = Host::PointerEvent{id, x, y, 1};
        return e;
    }

    // Delivers the event to the window procedure at once; the game's view of it follows with the
    // next IO_Update.
    void Send(const Host::Event& e)
    {
        m_pump.Push(e);
        Window_ProcessMessages();
    }
    void Play(const std::vector<Act>& acts)
    {
        for (const Act& a : acts)
            Send(Key(a.down, a.key, 0, a.repeat));
    }
    void Type(const char* utf8)
    {
        Host::Event e = Make(Host::EventKind::TextInput);
        // Copies at most one byte less than the array holds. Make has zeroed the rest, so the text
        // stays terminated and longer input is cut.
        std::strncpy(e.text.utf8, utf8, sizeof e.text.utf8 - 1);
        Send(e);
    }

    Host::NullVideo m_video;
    Host::NullEventPump m_pump;
};

} // namespace input_test
