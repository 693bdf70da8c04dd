// The SDL2 event pump: translation of SDL events into Host events.
#include "Host/Events/sdl/SdlEventPump.h"

#include "Host/Events/Keys.h"
#include "Host/Events/sdl/KeyMap.h"
#include "Host/Window/sdl/SdlVideo.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Host
{
namespace
{

// Turns SDL's event queue into Host events, handed out one at a time. Poll empties m_ready before
// it asks SDL for more, and Translate appends what one SDL event yields, so a key press can be
// followed by the control character it types. InjectKey feeds the same queue, so an injected key
// comes out behind the events already waiting. Held keys and num lock are not tracked here:
// KeyHeld and NumLockOn ask SDL on each call, and KeyHeld uses the same key translation as the
// events.
Event Make(EventKind kind, uint32_t window, uint32_t timestamp)
{
    Event e;
    std::memset(&e, 0, sizeof e);
    e.kind = kind;
    e.window = window;
    e.timestampMs = timestamp;
    return e;
}

// SDL numbers the middle button 2 and the right 3; the input layer wants right 2 and middle 3.
uint8_t ButtonNumber(uint8_t sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 3;
    case SDL_BUTTON_X1:
        return 4;
    case SDL_BUTTON_X2:
        return 5;
    default:
        // 0 makes Translate drop the press or release, so a button beyond these five gives no
        // event.
        return 0;
    }
}

// The control character a desktop character message would carry for this key, or 0.
char ControlCharacter(uint8_t vk)
{
    // SDL sends no text event for these four keys, so TranslateKey adds their characters itself.
    switch (vk)
    {
    case Keys::VK_BACK:
        return 8;
    case Keys::VK_TAB:
        return 9;
    case Keys::VK_RETURN:
        return 13;
    case Keys::VK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& w, std::deque<Event>& out)
{
    // Returns the queued event by reference so that the resize and move cases can fill in their
    // data in place.
    auto push = [&](EventKind k) -> Event& { return out.emplace_back(Make(k, w.windowID, w.timestamp)); };
    switch (w.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        push(EventKind::CloseRequested);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        push(EventKind::FocusGained);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        push(EventKind::FocusLost);
        break;
    // SDL sends this for size changes made by the program as well as by the user.
    // SDL_WINDOWEVENT_RESIZED accompanies only the latter, so handling both would report one
    // resize twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        push(EventKind::Resized).size = {w.data1, w.data2};
        break;
    case SDL_WINDOWEVENT_MOVED:
        push(EventKind::Moved).moved = {w.data1, w.data2};
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        push(EventKind::Minimised);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        push(EventKind::Maximised);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        push(EventKind::Restored);
        break;
    case SDL_WINDOWEVENT_SHOWN:
        push(EventKind::Shown);
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        push(EventKind::Hidden);
        break;
    case SDL_WINDOWEVENT_ENTER:
        push(EventKind::MouseEntered);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        push(EventKind::MouseLeft);
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        push(EventKind::DisplayChanged);
        break;
    default:
        break;
    }
}

void TranslateKey(const SDL_KeyboardEvent& k, std::deque<Event>& out)
{
    bool down = k.type == SDL_KEYDOWN;
    // Num lock comes from the event's own modifiers, not from the present state, so a key that
    // waited in the queue is translated as it was when pressed.
    TranslatedKey t = TranslateSdlKey(k.keysym.scancode, k.keysym.sym, (k.keysym.mod & KMOD_NUM) != 0);
    Event& e = out.emplace_back(Make(down ? EventKind::KeyDown : EventKind::KeyUp, k.windowID, k.timestamp));
    e.key.key = t.key;
    e.key.sidedKey = t.sidedKey;
    e.key.modifiers = SdlModifierBits(k.keysym.mod);
    e.key.repeat = k.repeat != 0;
    e.key.scancode = uint16_t(k.keysym.scancode);
    // Alt+key is a menu accelerator on the desktop, not typing.
    if (down && !(e.key.modifiers & kModAlt) && SDL_IsTextInputActive())
        if (char c = ControlCharacter(t.key))
        {
            // Queued behind the KeyDown, so the press is seen before its character. A repeat
            // passes here too, so holding Backspace gives one character per repeat. Make zeroed
            // the bytes after this one, which ends the string.
            Event& text = out.emplace_back(Make(EventKind::TextInput, k.windowID, k.timestamp));
            text.text.utf8[0] = c;
        }
}

// Finger positions come normalised to the window; the input layer wants client coordinates.
void TranslateFinger(const SDL_TouchFingerEvent& f, std::deque<Event>& out)
{
    EventKind kind = f.type == SDL_FINGERDOWN ? EventKind::PointerDown
                     : f.type == SDL_FINGERUP ? EventKind::PointerUp
                                              : EventKind::PointerMove;
    // With no window to measure, the size stays 1 x 1 and the position stays normalised. In an 800
    // x 600 window a finger at (0.5, 0.25) becomes (400, 150).
    int w = 1, h = 1;
    if (SDL_Window* win = f.windowID ? SDL_GetWindowFromID(f.windowID) : SDL_GetMouseFocus())
        SDL_GetWindowSize(win, &w, &h);
    Event& e = out.emplace_back(Make(kind, f.windowID, f.timestamp));
    e.pointer = {int64_t(f.fingerId), f.x * float(w), f.y * float(h), f.pressure};
}

} // namespace

SdlEventPump::SdlEventPump(SdlVideo&)
{
    // The desktop's character messages are always on for a game window.
    SDL_StartTextInput();
}

// This also governs the control characters of TranslateKey, which are added only while SDL reports
// text input as active.
void SdlEventPump::SetTextInput(bool on)
{
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Walks the physical keys because several can give one code: either Shift key satisfies VK_SHIFT,
// while VK_LSHIFT needs the left one. Injected keys are queued events only and do not count as
// held.
bool SdlEventPump::KeyHeld(uint8_t key) const
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
    for (int sc = 0; sc < count; ++sc)
    {
        if (!state[sc]) continue;
        TranslatedKey t = TranslateSdlKey(sc, SDL_GetKeyFromScancode(SDL_Scancode(sc)), numLock);
        // The tests against 0 keep a key without a translation, or one without a sided code, from
        // matching a query for 0.
        if ((t.key && t.key == key) || (t.sidedKey && t.sidedKey == key)) return true;
    }
    return false;
}

bool SdlEventPump::NumLockOn() const
{
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

// The event belongs to window 0 and carries no modifiers, scancode or text. Num lock flips on the
// press only, so an injected press and release change it once.
void SdlEventPump::InjectKey(uint8_t key, bool down)
{
    Event& e = m_ready.emplace_back(Make(down ? EventKind::KeyDown : EventKind::KeyUp, 0, SDL_GetTicks()));
    e.key.key = key;
    // The lock is this program's own: SDL keeps it, and no other window sees the change.
    if (down && key == Keys::VK_NUMLOCK) SDL_SetModState(SDL_Keymod(SDL_GetModState() ^ KMOD_NUM));
}

bool SdlEventPump::Poll(Event& out)
{
    SDL_Event in;
    // An SDL event may translate to nothing, so the loop goes on until something is queued or SDL
    // has no more. Stopping after one would make an ignored event look like an empty queue.
    while (m_ready.empty() && SDL_PollEvent(&in))
        Translate(in, m_ready);
    if (m_ready.empty()) return false;
    out = m_ready.front();
    m_ready.pop_front();
    return true;
}

void SdlEventPump::Translate(const SDL_Event& in, std::deque<Event>& out)
{
    switch (in.type)
    {
    case SDL_QUIT:
        out.push_back(Make(EventKind::Quit, 0, in.quit.timestamp));
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(in.window, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(in.key, out);
        break;
    case SDL_TEXTINPUT:
    {
        Event& e = out.emplace_back(Make(EventKind::TextInput, in.text.windowID, in.text.timestamp));
        static_assert(sizeof e.text.utf8 >= sizeof in.text.text);
        std::memcpy(e.text.utf8, in.text.text, sizeof in.text.text);
        // The copy takes SDL's whole array, so the last byte is set to 0 to guarantee an end to
        // the string.
        e.text.utf8[sizeof e.text.utf8 - 1] = 0;
        break;
    }
    case SDL_MOUSEMOTION:
    {
        Event& e = out.emplace_back(Make(EventKind::MouseMove, in.motion.windowID, in.motion.timestamp));
        // The last field marks mouse events that SDL makes up from touches, so a receiver that
        // also handles the pointer events can tell the two apart.
        e.mouse = {in.motion.x, in.motion.y, 0, 0, in.motion.which == SDL_TOUCH_MOUSEID};
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        uint8_t button = ButtonNumber(in.button.button);
        if (!button) break;
        EventKind kind = in.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp;
        Event& e = out.emplace_back(Make(kind, in.button.windowID, in.button.timestamp));
        e.mouse = {in.button.x, in.button.y, button, in.button.clicks, in.button.which == SDL_TOUCH_MOUSEID};
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        Event& e = out.emplace_back(Make(EventKind::MouseWheel, in.wheel.windowID, in.wheel.timestamp));
        // A flipped wheel reports its amounts with the opposite sign, so a preciseY of 1.0 is
        // passed on as -1.0.
        float flip = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        int x = 0, y = 0;
        // The position is the cursor's at the time of translation, read from SDL's mouse state.
        SDL_GetMouseState(&x, &y);
        e.wheel = {x, y, in.wheel.preciseX * flip, in.wheel.preciseY * flip};
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        TranslateFinger(in.tfinger, out);
        break;
    // A pad that SDL knows as a game controller raises both a joystick and a controller event, so
    // plugging in one can give two of these. The event does not say which device changed.
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        out.push_back(Make(EventKind::DevicesChanged, 0, in.common.timestamp));
        break;
    case SDL_DISPLAYEVENT:
        out.push_back(Make(EventKind::DisplayChanged, 0, in.display.timestamp));
        break;
    default:
        break;
    }
}

} // namespace Host
