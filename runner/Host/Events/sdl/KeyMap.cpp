// SDL keys to virtual-key codes: the physical-key table, the num-lock-off numpad and the layout characters.
#include "Host/Events/sdl/KeyMap.h"

#include "Host/Events/Events.h"
#include "Host/Events/Keys.h"

#include <SDL.h>

#include <array>
#include <utility>

namespace Host
{
namespace
{

using namespace Keys;

// Translates SDL key events into Windows virtual-key codes and modifier bits. TranslateSdlKey
// starts from the physical key, lets the num-lock-off numpad or the layout's character replace
// that code, and finally splits sided modifiers into two codes. The lookups are declared here and
// defined below the tables they read. Those tables are written as readable pairs, expanded at
// compile time into arrays indexed by scancode, and checked by static_assert, so a bad row stops
// the build. Throughout, 0 means that no code exists and the previous choice stands.
uint8_t PhysicalKey(int scancode);
uint8_t NumpadWithoutNumLock(int scancode);
uint8_t LayoutCharacterKey(int32_t keycode);

// The keys whose code follows the layout: the letter, digit and punctuation block of the main keyboard.
bool IsTypingKey(int scancode)
{
    // Relies on the order of SDL's scancodes: A to Z, then 1 to 9, then 0, without gaps. Return,
    // Escape, Backspace, Tab and Space lie between 0 and minus and are left out on purpose, as
    // their codes do not depend on the layout. The key beside left Shift on ISO keyboards lies
    // outside both ranges and is named by itself.
    return (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_0) ||
           (scancode >= SDL_SCANCODE_MINUS && scancode <= SDL_SCANCODE_SLASH) ||
           scancode == SDL_SCANCODE_NONUSBACKSLASH;
}

bool IsSided(uint8_t vk)
{
    // The six sided codes are consecutive, 0xA0 to 0xA5. The Windows keys lie elsewhere, at 0x5B
    // and 0x5C, and so are not split.
    return vk >= VK_LSHIFT && vk <= VK_RMENU;
}

} // namespace

// Later steps override earlier ones, but the numpad and layout steps cover different keys and
// never compete. A scancode without a table row gives {0, 0}.
TranslatedKey TranslateSdlKey(int scancode, int32_t keycode, bool numLock)
{
    uint8_t vk = PhysicalKey(scancode);
    // Numpad 7 becomes VK_HOME here instead of 0x67. Numpad keys missing from the small table,
    // such as plus or Enter, get 0 and keep their physical code.
    if (!numLock)
        if (uint8_t edit = NumpadWithoutNumLock(scancode)) vk = edit;
    // On a French layout the key in the US Q position sends 'a' and becomes 'A'. The key in the 2
    // position sends an accented letter, which has no entry, so it keeps the physical code '2'.
    if (IsTypingKey(scancode))
        if (uint8_t byLayout = LayoutCharacterKey(keycode)) vk = byLayout;
    // Right Shift gives {0x10, 0xA1}: the general code for key messages, and the sided one beside
    // it.
    if (IsSided(vk)) return {UnsidedKey(vk), vk};
    return {vk, 0};
}

// The SDL masks join left and right, so either side sets the bit. Other SDL modifiers, such as
// Caps Lock, Num Lock and the Windows keys, are dropped.
uint8_t SdlModifierBits(uint16_t mod)
{
    uint8_t bits = 0;
    if (mod & KMOD_SHIFT) bits |= kModShift;
    if (mod & KMOD_ALT) bits |= kModAlt;
    if (mod & KMOD_CTRL) bits |= kModControl;
    return bits;
}

namespace
{

// One row of the tables below, made for reading and checking; lookups use the dense arrays
// instead.
struct KeyPair
{
    int scancode;
    uint8_t vk;
};

// Every physical key that has a virtual-key code. The numpad rows hold their num-lock-on codes.
constexpr KeyPair kPhysicalKeys[] = {
    {SDL_SCANCODE_A, 'A'},
    {SDL_SCANCODE_B, 'B'},
    {SDL_SCANCODE_C, 'C'},
    {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_E, 'E'},
    {SDL_SCANCODE_F, 'F'},
    {SDL_SCANCODE_G, 'G'},
    {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_I, 'I'},
    {SDL_SCANCODE_J, 'J'},
    {SDL_SCANCODE_K, 'K'},
    {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_M, 'M'},
    {SDL_SCANCODE_N, 'N'},
    {SDL_SCANCODE_O, 'O'},
    {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_Q, 'Q'},
    {SDL_SCANCODE_R, 'R'},
    {SDL_SCANCODE_S, 'S'},
    {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_U, 'U'},
    {SDL_SCANCODE_V, 'V'},
    {SDL_SCANCODE_W, 'W'},
    {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_Y, 'Y'},
    {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_1, '1'},
    {SDL_SCANCODE_2, '2'},
    {SDL_SCANCODE_3, '3'},
    {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'},
    {SDL_SCANCODE_6, '6'},
    {SDL_SCANCODE_7, '7'},
    {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'},
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_F1, VK_F1 + 0},
    {SDL_SCANCODE_F2, VK_F1 + 1},
    {SDL_SCANCODE_F3, VK_F1 + 2},
    {SDL_SCANCODE_F4, VK_F1 + 3},
    {SDL_SCANCODE_F5, VK_F1 + 4},
    {SDL_SCANCODE_F6, VK_F1 + 5},
    {SDL_SCANCODE_F7, VK_F1 + 6},
    {SDL_SCANCODE_F8, VK_F1 + 7},
    {SDL_SCANCODE_F9, VK_F1 + 8},
    {SDL_SCANCODE_F10, VK_F1 + 9},
    {SDL_SCANCODE_F11, VK_F1 + 10},
    {SDL_SCANCODE_F12, VK_F1 + 11},
    {SDL_SCANCODE_F13, VK_F1 + 12},
    {SDL_SCANCODE_F14, VK_F1 + 13},
    {SDL_SCANCODE_F15, VK_F1 + 14},
    {SDL_SCANCODE_F16, VK_F1 + 15},
    {SDL_SCANCODE_F17, VK_F1 + 16},
    {SDL_SCANCODE_F18, VK_F1 + 17},
    {SDL_SCANCODE_F19, VK_F1 + 18},
    {SDL_SCANCODE_F20, VK_F1 + 19},
    {SDL_SCANCODE_F21, VK_F1 + 20},
    {SDL_SCANCODE_F22, VK_F1 + 21},
    {SDL_SCANCODE_F23, VK_F1 + 22},
    {SDL_SCANCODE_F24, VK_F24},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_EQUALS, VK_OEM_NEC_EQUAL},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},
    {SDL_SCANCODE_KP_CLEAR, VK_CLEAR},
    {SDL_SCANCODE_KP_TAB, VK_TAB},
    {SDL_SCANCODE_KP_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_MENU, VK_APPS},
    {SDL_SCANCODE_EXECUTE, VK_EXECUTE},
    {SDL_SCANCODE_HELP, VK_HELP},
    {SDL_SCANCODE_SELECT, VK_SELECT},
    {SDL_SCANCODE_CANCEL, VK_CANCEL},
    {SDL_SCANCODE_CLEAR, VK_CLEAR},
    {SDL_SCANCODE_RETURN2, VK_RETURN},
    {SDL_SCANCODE_SEPARATOR, VK_SEPARATOR},
    {SDL_SCANCODE_CLEARAGAIN, VK_OEM_CLEAR},
    {SDL_SCANCODE_CRSEL, VK_CRSEL},
    {SDL_SCANCODE_EXSEL, VK_EXSEL},
    {SDL_SCANCODE_INTERNATIONAL1, VK_OEM_102}, // JIS Ro
    {SDL_SCANCODE_INTERNATIONAL2, VK_KANA},    // katakana/hiragana
    {SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5},   // JIS Yen
    {SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT},
    {SDL_SCANCODE_LANG1, VK_KANA},
    {SDL_SCANCODE_LANG2, VK_HANJA},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT},
    {SDL_SCANCODE_LALT, VK_LMENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
    {SDL_SCANCODE_RALT, VK_RMENU},
    {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_MODE, VK_RMENU}, // AltGr on layouts that report it apart
    {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE},
    {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP},
    {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN},
    {SDL_SCANCODE_AUDIOMUTE, VK_VOLUME_MUTE},
    {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK},
    {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK},
    {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP},
    {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE},
    {SDL_SCANCODE_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT},
    {SDL_SCANCODE_MAIL, VK_LAUNCH_MAIL},
    {SDL_SCANCODE_COMPUTER, VK_LAUNCH_APP1},
    {SDL_SCANCODE_CALCULATOR, VK_LAUNCH_APP2},
    {SDL_SCANCODE_APP1, VK_LAUNCH_APP1},
    {SDL_SCANCODE_APP2, VK_LAUNCH_APP2},
    {SDL_SCANCODE_WWW, VK_BROWSER_HOME},
    {SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME},
    {SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH},
    {SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK},
    {SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD},
    {SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP},
    {SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH},
    {SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES},
    {SDL_SCANCODE_SLEEP, VK_SLEEP},
};

// With num lock off the numpad digits and point are the keys printed under them.
constexpr KeyPair kNumpadWithoutNumLock[] = {
    {SDL_SCANCODE_KP_0, VK_INSERT}, {SDL_SCANCODE_KP_1, VK_END},         {SDL_SCANCODE_KP_2, VK_DOWN},
    {SDL_SCANCODE_KP_3, VK_NEXT},   {SDL_SCANCODE_KP_4, VK_LEFT},        {SDL_SCANCODE_KP_5, VK_CLEAR},
    {SDL_SCANCODE_KP_6, VK_RIGHT},  {SDL_SCANCODE_KP_7, VK_HOME},        {SDL_SCANCODE_KP_8, VK_UP},
    {SDL_SCANCODE_KP_9, VK_PRIOR},  {SDL_SCANCODE_KP_PERIOD, VK_DELETE},
};

// Characters of a US layout's punctuation keys and their codes; letters and digits map to themselves.
constexpr std::pair<char, uint8_t> kUsPunctuation[] = {
    {';', VK_OEM_1},      {'=', VK_OEM_PLUS}, {',', VK_OEM_COMMA}, {'-', VK_OEM_MINUS},
    {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},    {'`', VK_OEM_3},     {'[', VK_OEM_4},
    {'\\', VK_OEM_5},     {']', VK_OEM_6},    {'\'', VK_OEM_7},
};

// Spreads the rows over an array with one slot per scancode, so a lookup is a single index. Slots
// without a row stay 0. A second row for the same scancode would silently replace the first, which
// is why EachScancodeOnce checks the rows themselves.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> Dense(const KeyPair* pairs, size_t count)
{
    std::array<uint8_t, SDL_NUM_SCANCODES> out{};
    for (size_t i = 0; i < count; ++i)
        out[size_t(pairs[i].scancode)] = pairs[i].vk;
    return out;
}

// Compares each row with those after it, which is enough to find a repeated scancode. Repeated
// virtual-key codes are allowed, since several physical keys may share one: both Enter keys give
// VK_RETURN.
template <size_t N> constexpr bool EachScancodeOnce(const KeyPair (&pairs)[N])
{
    for (size_t i = 0; i < N; ++i)
    {
        // Scancode 0 is SDL's unknown key and must not get a code; the upper bound is the array
        // size used by Dense.
        if (pairs[i].scancode <= SDL_SCANCODE_UNKNOWN || pairs[i].scancode >= SDL_NUM_SCANCODES) return false;
        // A row with code 0 would look the same as a missing row.
        if (pairs[i].vk == 0) return false;
        for (size_t j = i + 1; j < N; ++j)
            if (pairs[i].scancode == pairs[j].scancode) return false;
    }
    return true;
}

// Both arrays are compile-time constants, so they are ready before any code runs and nothing has
// to fill them at startup.
constexpr auto kPhysical = Dense(kPhysicalKeys, std::size(kPhysicalKeys));
constexpr auto kNumpadOff = Dense(kNumpadWithoutNumLock, std::size(kNumpadWithoutNumLock));

static_assert(kPhysical.size() == SDL_NUM_SCANCODES);
static_assert(EachScancodeOnce(kPhysicalKeys), "a scancode is listed twice or has no code");
static_assert(EachScancodeOnce(kNumpadWithoutNumLock));
// Guards against a forgotten row, which the duplicate check would not notice.
static_assert(std::size(kNumpadWithoutNumLock) == 11, "ten digits and the point");
// Spot checks on the function-key rows, whose codes are counted from VK_F1: F13 is 0x70 + 12 =
// 0x7C.
static_assert(kPhysical[SDL_SCANCODE_F24] == 0x87 && kPhysical[SDL_SCANCODE_F13] == 0x7C);
static_assert(kPhysical[SDL_SCANCODE_RALT] == VK_RMENU && kPhysical[SDL_SCANCODE_LCTRL] == VK_LCONTROL);
// The numpad's 0 comes after 9 in SDL's order but before 1 in the virtual-key codes, so both ends
// are pinned.
static_assert(kPhysical[SDL_SCANCODE_KP_0] == 0x60 && kPhysical[SDL_SCANCODE_KP_9] == 0x69);

uint8_t PhysicalKey(int scancode)
{
    // The scancode comes from outside, so values at or below 0 or past the table give 0 rather
    // than an index outside the array.
    return scancode > 0 && scancode < SDL_NUM_SCANCODES ? kPhysical[size_t(scancode)] : 0;
}

// Here 0 is an ordinary result for most keys and tells the caller to keep the physical code.
uint8_t NumpadWithoutNumLock(int scancode)
{
    return scancode > 0 && scancode < SDL_NUM_SCANCODES ? kNumpadOff[size_t(scancode)] : 0;
}

// Works on the character the key gives without Shift, as SDL keycodes do, so lower-case letters
// are enough.
uint8_t LayoutCharacterKey(int32_t keycode)
{
    // Virtual-key codes for letters are the upper-case characters: 'q' is 113 - 97 + 65 = 81,
    // which is 'Q'.
    if (keycode >= 'a' && keycode <= 'z') return uint8_t(keycode - 'a' + 'A');
    if (keycode >= '0' && keycode <= '9') return uint8_t(keycode);
    // SDL keycodes for keys without a character have a high bit set, so they match no entry and
    // end at 0, as do characters outside this table.
    for (const auto& [c, vk] : kUsPunctuation)
        if (keycode == c) return vk;
    return 0;
}

} // namespace

} // namespace Host
