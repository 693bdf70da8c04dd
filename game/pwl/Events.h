// Event kinds and subtypes by name, for PWL_EVENT: `PWL_EVENT(Fish, User, 0)` is the handler of the other-events type
// with subtype 10, registered as "pwl_Object_Fish_Other_10"; `PWL_EVENT(Fish, Step, End)` is "pwl_Object_Fish_Step_2".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pwl::event
{

// The word of a handler's name, as a template argument.
template <size_t N> struct Word
{
    char text[N];
    constexpr Word(const char (&word)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = word[i];
    }
};

// Each kind: the event type, the word of the handler's name, and what its subtype number is offset by; the names of
// its subtypes are members.
template <int32_t Type, Word W, int32_t Base = 0> struct Kind
{
    static constexpr int32_t type = Type;
    static constexpr int32_t base = Base;
    static constexpr const char* word = W.text;
};

using Create = Kind<0, "Create">;
using Destroy = Kind<1, "Destroy">;
using Alarm = Kind<2, "Alarm">;
struct Step : Kind<3, "Step">
{
    enum : int32_t
    {
        Normal = 0,
        Begin = 1,
        End = 2
    };
};
// Keyboard, key press and key release subtypes: virtual-key codes.
struct Keys
{
    enum : int32_t
    {
        NoKey = 0,
        AnyKey = 1,
        Backspace = 8,
        Tab = 9,
        Enter = 13,
        Shift = 16,
        Control = 17,
        Alt = 18,
        Pause = 19,
        Escape = 27,
        Space = 32,
        PageUp = 33,
        PageDown = 34,
        End = 35,
        Home = 36,
        Left = 37,
        Up = 38,
        Right = 39,
        Down = 40,
        Insert = 45,
        Delete = 46,
        A = 65,
        B,
        C,
        D,
        E,
        F,
        G,
        H,
        I,
        J,
        K,
        L,
        M,
        N,
        O,
        P,
        Q,
        R,
        S,
        T,
        U,
        V,
        W,
        X,
        Y,
        Z,
        F1 = 112,
        F2,
        F3,
        F4,
        F5,
        F6,
        F7,
        F8,
        F9,
        F10,
        F11,
        F12
    };
};
template <int32_t Type, Word W> struct KeyKind : Kind<Type, W>, Keys
{
};
using Keyboard = KeyKind<5, "Keyboard">;
using KeyPress = KeyKind<9, "KeyPress">;
using KeyRelease = KeyKind<10, "KeyRelease">;
struct Mouse : Kind<6, "Mouse">
{
    enum : int32_t
    {
        LeftButton = 0,
        RightButton = 1,
        MiddleButton = 2,
        NoButton = 3,
        LeftPressed = 4,
        RightPressed = 5,
        MiddlePressed = 6,
        LeftReleased = 7,
        RightReleased = 8,
        MiddleReleased = 9,
        MouseEnter = 10,
        MouseLeave = 11,
        GlobalPressed = 12,
        GlobalReleased = 13,
        GlobalLeftButton = 50,
        GlobalRightButton = 51,
        GlobalMiddleButton = 52,
        GlobalLeftPressed = 53,
        GlobalRightPressed = 54,
        GlobalMiddlePressed = 55,
        GlobalLeftReleased = 56,
        GlobalRightReleased = 57,
        GlobalMiddleReleased = 58,
        WheelUp = 60,
        WheelDown = 61
    };
};
struct Other : Kind<7, "Other">
{
    enum : int32_t
    {
        OutsideRoom = 0,
        IntersectBoundary = 1,
        GameStart = 2,
        GameEnd = 3,
        RoomStart = 4,
        RoomEnd = 5,
        NoMoreLives = 6,
        AnimationEnd = 7,
        EndOfPath = 8,
        NoMoreHealth = 9,
        CloseButton = 30,
        AnimationUpdate = 58,
        // Async events.
        ImageLoaded = 60,
        SoundLoaded = 61,
        Http = 62,
        Dialog = 63,
        Cloud = 67,
        Networking = 68,
        Steam = 69,
        Social = 70,
        Push = 71,
        SaveLoad = 72,
        AudioRecording = 73,
        AudioPlayback = 74,
        SystemEvent = 75,
        BroadcastMessage = 76
    };
};
struct Async : Other
{
};
// User events 0 to 15, outside-view and boundary-view events 0 to 7: other-events subtypes by number.
using User = Kind<7, "Other", 10>;
using OutsideView = Kind<7, "Other", 40>;
using BoundaryView = Kind<7, "Other", 50>;
struct Draw : Kind<8, "Draw">
{
    enum : int32_t
    {
        Normal = 0,
        GUI = 64,
        Resize = 65,
        Begin = 72,
        End = 73,
        GUIBegin = 74,
        GUIEnd = 75,
        PreDraw = 76,
        PostDraw = 77
    };
};
using CleanUp = Kind<12, "CleanUp">;
using Gesture = Kind<13, "Gesture">;
using PreCreate = Kind<14, "PreCreate">;

} // namespace pwl::event

namespace pwl::detail
{

// "pwl_Object_<object>_<word>_<subtype>", made at compile time.
template <size_t N> constexpr std::array<char, N + 48> HandlerName(const char (&object)[N], const char* word, int32_t n)
{
    std::array<char, N + 48> out{};
    size_t at = 0;
    auto put = [&](const char* text)
    {
        for (; *text && at + 1 < out.size(); ++text)
            out[at++] = *text;
    };
    put("pwl_Object_");
    put(object);
    put("_");
    put(word);
    put("_");
    char digits[12] = {};
    int count = 0;
    uint32_t u = n < 0 ? uint32_t(0) - uint32_t(n) : uint32_t(n);
    do
    {
        digits[count++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0) digits[count++] = '-';
    while (count > 0 && at + 1 < out.size())
        out[at++] = digits[--count];
    return out;
}

} // namespace pwl::detail
