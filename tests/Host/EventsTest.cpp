// SDL events become the Host event records the window procedure consumes.
#include "Host/Events/Events.h"
#include "Host/Events/Keys.h"
#include "Host/Events/null/NullEventPump.h"
#include "Host/Events/sdl/SdlEventPump.h"
#include "Host/Window/null/NullVideo.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

using Host::Event;
using Host::EventKind;

namespace
{

// Hands SDL events built by hand to the pump's static Translate and checks the Host records that
// come out, so no window or real input is needed. This helper starts each call with an empty
// queue, so its size tells how many records one event produced: a key press may give a second,
// text record, and the tests check that count before they read an entry. Key fills in the keyboard
// events, while mouse, window, text and wheel events are filled in by the tests themselves. The
// last test leaves SDL out and drives the null pump through its own queue.
std::deque<Event> Translate(const SDL_Event& in)
{
    std::deque<Event> out;
    Host::SdlEventPump::Translate(in, out);
    return out;
}

// Value-initialising the event zeroes the fields not set here. Scancode and keycode are passed
// apart because the first names the position and the second what the layout puts there; the
// pressed state follows from the type, so the two cannot disagree.
SDL_Event Key(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.key.type = type;
    e.key.windowID = 7;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

} // namespace

// SDL numbers the middle button 2 and the right one 3, and the Host records swap them:
// SDL_BUTTON_RIGHT goes in as 3 and comes out as 2. Left and the two extra buttons keep their
// numbers.
TEST(HostEvents, MouseButtonsAreRenumberedRightBeforeMiddle)
{
    struct
    {
        Uint8 sdl;
        uint8_t host;
    } cases[] = {
        {SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 3}, {SDL_BUTTON_X1, 4}, {SDL_BUTTON_X2, 5}};
    for (const auto& c : cases)
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)})
        {
            SDL_Event in{};
            in.button.type = type;
            in.button.windowID = 3;
            in.button.button = c.sdl;
            in.button.clicks = 2;
            in.button.x = 40;
            in.button.y = 50;
            auto out = Translate(in);
            // An assertion that stops the test, because reading out[0] of an empty queue is
            // undefined.
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].kind, type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp);
            EXPECT_EQ(out[0].mouse.button, c.host) << int(c.sdl);
            EXPECT_EQ(out[0].mouse.x, 40);
            EXPECT_EQ(out[0].mouse.y, 50);
            EXPECT_EQ(out[0].mouse.clicks, 2);
            EXPECT_EQ(out[0].window, 3u);
        }
}

TEST(HostEvents, ModifierKeysCarryTheUnsidedAndTheSidedCode)
{
    // Right Ctrl, held down long enough to repeat. The side survives only in sidedKey; both key
    // and the modifier bit are the same as for the left one.
    auto down = Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, 1));
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].kind, EventKind::KeyDown);
    EXPECT_EQ(down[0].key.key, Host::Keys::VK_CONTROL);
    EXPECT_EQ(down[0].key.sidedKey, Host::Keys::VK_RCONTROL);
    EXPECT_EQ(down[0].key.modifiers, Host::kModControl);
    EXPECT_TRUE(down[0].key.repeat);
    EXPECT_EQ(down[0].key.scancode, SDL_SCANCODE_RCTRL);

    auto up = Translate(Key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].kind, EventKind::KeyUp);
    EXPECT_EQ(up[0].key.key, Host::Keys::VK_MENU);
    EXPECT_EQ(up[0].key.sidedKey, Host::Keys::VK_LMENU);
    EXPECT_FALSE(up[0].key.repeat);
}

// Character messages of editing keys reach the keyboard string, as on the desktop the input layer expects.
TEST(HostEvents, EditingKeysAlsoArriveAsControlCharacters)
{
    // SDL keeps the text input state for the process, not in the event, so it is set before the
    // first key is translated.
    SDL_StartTextInput();
    struct
    {
        SDL_Scancode sc;
        SDL_Keycode sym;
        char c;
    } cases[] = {{SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
                 {SDL_SCANCODE_TAB, SDLK_TAB, 9},
                 {SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
                 {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
                 {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27}};
    for (const auto& c : cases)
    {
        auto out = Translate(Key(SDL_KEYDOWN, c.sc, c.sym, KMOD_NONE));
        // The key record comes first and its character second.
        ASSERT_EQ(out.size(), 2u) << c.sym;
        EXPECT_EQ(out[0].kind, EventKind::KeyDown);
        EXPECT_EQ(out[1].kind, EventKind::TextInput);
        EXPECT_EQ(out[1].text.utf8[0], c.c);
        // The terminator right after the control character makes the text exactly one byte long.
        EXPECT_EQ(out[1].text.utf8[1], 0);

        EXPECT_EQ(Translate(Key(SDL_KEYUP, c.sc, c.sym, KMOD_NONE)).size(), 1u) << "no character on release";
        EXPECT_EQ(Translate(Key(SDL_KEYDOWN, c.sc, c.sym, KMOD_LALT)).size(), 1u) << "Alt+key is not typing";
    }
    // SDL reports a printable key again as SDL_TEXTINPUT, so a character made here as well would
    // be typed twice.
    EXPECT_EQ(Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_A, 'a', KMOD_NONE)).size(), 1u)
        << "printable keys come through text input, not here";
}

TEST(HostEvents, TextWindowAndWheelEvents)
{
    SDL_Event text{};
    text.text.type = SDL_TEXTINPUT;
    // Five bytes and a terminator, well within SDL's fixed text buffer: a two-byte and a
    // three-byte character that must arrive unchanged.
    std::strcpy(text.text.text, "\xC3\xA9\xE2\x9C\x93"); // é✓
    auto t = Translate(text);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].kind, EventKind::TextInput);
    EXPECT_STREQ(t[0].text.utf8, "\xC3\xA9\xE2\x9C\x93");

    struct
    {
        Uint8 sdl;
        EventKind kind;
    } windowCases[] = {
        {SDL_WINDOWEVENT_CLOSE, EventKind::CloseRequested}, {SDL_WINDOWEVENT_FOCUS_GAINED, EventKind::FocusGained},
        {SDL_WINDOWEVENT_FOCUS_LOST, EventKind::FocusLost}, {SDL_WINDOWEVENT_SIZE_CHANGED, EventKind::Resized},
        {SDL_WINDOWEVENT_MINIMIZED, EventKind::Minimised},  {SDL_WINDOWEVENT_RESTORED, EventKind::Restored}};
    for (const auto& c : windowCases)
    {
        SDL_Event w{};
        w.window.type = SDL_WINDOWEVENT;
        w.window.event = c.sdl;
        w.window.windowID = 9;
        // SDL passes the new width and height in these two fields for a size change. They are
        // filled for each case but compared only for Resized.
        w.window.data1 = 800;
        w.window.data2 = 600;
        auto out = Translate(w);
        ASSERT_EQ(out.size(), 1u) << int(c.sdl);
        EXPECT_EQ(out[0].kind, c.kind);
        EXPECT_EQ(out[0].window, 9u);
        if (c.kind == EventKind::Resized)
        {
            EXPECT_EQ(out[0].size.width, 800);
            EXPECT_EQ(out[0].size.height, 600);
        }
    }

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // at() throws on an empty queue, so a missing record fails the test without a size check of
    // its own.
    EXPECT_EQ(Translate(quit).at(0).kind, EventKind::Quit);

    SDL_Event wheel{};
    wheel.wheel.type = SDL_MOUSEWHEEL;
    // The whole-number y stays 0, so the movement can come only from preciseY. A value of 1.0 with
    // the flipped direction has to end up below zero.
    wheel.wheel.preciseY = 1.0f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    auto w = Translate(wheel);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_LT(w[0].wheel.dy, 0.0f) << "a flipped wheel is turned back to the user's direction";
}

TEST(HostEvents, NullPumpGivesOnlyWhatIsPushedInOrder)
{
    Host::NullVideo video;
    auto pump = Host::OpenEventPump(video);
    Event e{};
    EXPECT_FALSE(pump->Poll(e)) << "a headless run has no events";

    // The pump is opened through the general call, so the cast both proves that a NullVideo leads
    // to the null pump and gives access to Push. The pointer is borrowed; pump stays the owner.
    auto* null = dynamic_cast<Host::NullEventPump*>(pump.get());
    ASSERT_NE(null, nullptr);
    // Two different kinds, so that a reversed order would show.
    Event a{};
    a.kind = EventKind::FocusLost;
    Event b{};
    b.kind = EventKind::CloseRequested;
    null->Push(a);
    null->Push(b);
    ASSERT_TRUE(pump->Poll(e));
    EXPECT_EQ(e.kind, EventKind::FocusLost);
    ASSERT_TRUE(pump->Poll(e));
    EXPECT_EQ(e.kind, EventKind::CloseRequested);
    EXPECT_FALSE(pump->Poll(e));
}
