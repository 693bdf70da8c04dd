// SDL keys become the virtual-key codes the engine's keyboard state is indexed by.
#include "Host/Events/Events.h"
#include "Host/Events/Keys.h"
#include "Host/Events/sdl/KeyMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

using namespace Host::Keys;
using Host::TranslateSdlKey;

namespace
{

// Feeds SDL scancodes, keycodes and the num lock state to TranslateSdlKey and compares the
// virtual-key codes that come back. Each row of kCases is one key with its expected plain and
// sided code, and a single test walks the table. Two sweeps over ranges of scancodes then catch
// what single rows would miss: numpad codes appearing with num lock off, and high codes that no
// key reaches. The last tests cover the modifier bits and the folding of sided codes into unsided
// ones.
struct KeyCase
{
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode keycode; // 0: the layout gives no character
    bool numLock;
    uint8_t key;
    uint8_t sided;
};

// A sided code of 0 means the key has none, which holds for the Windows keys too although there
// are two of them. Function keys run on without a gap from 0x70 for F1: F13 is 0x70 + 12 = 0x7C
// and F24 is 0x70 + 23 = 0x87. Num lock matters for the numpad digits and point, which turn into
// navigation keys when it is off. A keycode of 0 leaves the scancode alone to decide, so a new row
// for a key that follows the layout needs its character filled in.
const KeyCase kCases[] = {
    {"letter", SDL_SCANCODE_A, 'a', true, 'A', 0},
    {"digit", SDL_SCANCODE_7, '7', true, '7', 0},
    {"F1", SDL_SCANCODE_F1, 0, true, 0x70, 0},
    {"F13", SDL_SCANCODE_F13, 0, true, 0x7C, 0},
    {"F24", SDL_SCANCODE_F24, 0, true, 0x87, 0},
    {"arrow", SDL_SCANCODE_LEFT, 0, true, VK_LEFT, 0},
    {"page up", SDL_SCANCODE_PAGEUP, 0, true, VK_PRIOR, 0},
    {"page down", SDL_SCANCODE_PAGEDOWN, 0, true, VK_NEXT, 0},
    {"insert", SDL_SCANCODE_INSERT, 0, true, VK_INSERT, 0},
    {"delete", SDL_SCANCODE_DELETE, 0, true, VK_DELETE, 0},
    {"print screen", SDL_SCANCODE_PRINTSCREEN, 0, true, VK_SNAPSHOT, 0},
    {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true, VK_ESCAPE, 0},
    {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true, VK_BACK, 0},
    {"space", SDL_SCANCODE_SPACE, ' ', true, VK_SPACE, 0},
    {"semicolon", SDL_SCANCODE_SEMICOLON, ';', true, VK_OEM_1, 0},
    {"equals", SDL_SCANCODE_EQUALS, '=', true, VK_OEM_PLUS, 0},
    {"grave", SDL_SCANCODE_GRAVE, '`', true, VK_OEM_3, 0},
    {"apostrophe", SDL_SCANCODE_APOSTROPHE, '\'', true, VK_OEM_7, 0},
    {"ISO extra key", SDL_SCANCODE_NONUSBACKSLASH, '<', true, VK_OEM_102, 0},
    {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, VK_SHIFT, VK_LSHIFT},
    {"right shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true, VK_SHIFT, VK_RSHIFT},
    {"left control", SDL_SCANCODE_LCTRL, SDLK_LCTRL, true, VK_CONTROL, VK_LCONTROL},
    {"right control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, true, VK_CONTROL, VK_RCONTROL},
    {"left alt", SDL_SCANCODE_LALT, SDLK_LALT, true, VK_MENU, VK_LMENU},
    {"right alt", SDL_SCANCODE_RALT, SDLK_RALT, true, VK_MENU, VK_RMENU},
    {"left windows key", SDL_SCANCODE_LGUI, SDLK_LGUI, true, VK_LWIN, 0},
    {"right windows key", SDL_SCANCODE_RGUI, SDLK_RGUI, true, VK_RWIN, 0},
    {"numpad 0, num lock on", SDL_SCANCODE_KP_0, SDLK_KP_0, true, VK_NUMPAD0, 0},
    {"numpad 9, num lock on", SDL_SCANCODE_KP_9, SDLK_KP_9, true, VK_NUMPAD0 + 9, 0},
    {"numpad point, num lock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, VK_DECIMAL, 0},
    {"numpad 0, num lock off", SDL_SCANCODE_KP_0, SDLK_KP_0, false, VK_INSERT, 0},
    {"numpad 1, num lock off", SDL_SCANCODE_KP_1, SDLK_KP_1, false, VK_END, 0},
    {"numpad 5, num lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, false, VK_CLEAR, 0},
    {"numpad 8, num lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, false, VK_UP, 0},
    {"numpad 9, num lock off", SDL_SCANCODE_KP_9, SDLK_KP_9, false, VK_PRIOR, 0},
    {"numpad point, num lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, VK_DELETE, 0},
    {"numpad divide ignores num lock", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, false, VK_DIVIDE, 0},
    {"numpad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, true, VK_ADD, 0},
    {"numpad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, VK_RETURN, 0},
    {"num lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, true, VK_NUMLOCK, 0},
    {"volume up", SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, true, VK_VOLUME_UP, 0},
    {"play", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, true, VK_MEDIA_PLAY_PAUSE, 0},
    {"browser back", SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, true, VK_BROWSER_BACK, 0},
    // Layout-dependent keys follow the character: French top-left letter, German Z, French M.
    {"AZERTY A on the Q key", SDL_SCANCODE_Q, 'a', true, 'A', 0},
    {"QWERTZ Z on the Y key", SDL_SCANCODE_Y, 'z', true, 'Z', 0},
    {"AZERTY M on the semicolon key", SDL_SCANCODE_SEMICOLON, 'm', true, 'M', 0},
    {"AZERTY digit row keeps its digit", SDL_SCANCODE_1, '&', true, '1', 0},
    {"non-ASCII character keeps the US position", SDL_SCANCODE_SEMICOLON, 0xF6, true, VK_OEM_1, 0},
    {"unknown key", SDL_SCANCODE_UNKNOWN, 0, true, 0, 0},
};

} // namespace

TEST(HostKeys, TranslatesEachKindOfKey)
{
    for (const KeyCase& c : kCases)
    {
        Host::TranslatedKey t = TranslateSdlKey(c.scancode, c.keycode, c.numLock);
        // The casts make a failure print numbers; a uint8_t would be printed as a character.
        EXPECT_EQ(int(t.key), int(c.key)) << c.what;
        EXPECT_EQ(int(t.sidedKey), int(c.sided)) << c.what;
    }
}

TEST(HostKeys, NumpadWithNumLockOffNeverGivesNumpadCodes)
{
    // SDL numbers these keys in one run, 1 to 9, then 0, then the point, so the loop covers eleven
    // keys. It relies on that order: starting at KP_0 would test just the last two.
    for (int sc = SDL_SCANCODE_KP_1; sc <= SDL_SCANCODE_KP_PERIOD; ++sc)
    {
        uint8_t vk = TranslateSdlKey(sc, 0, false).key;
        // The digit codes lie side by side, so one range check covers all ten. The decimal point
        // lies outside that range and is checked by itself.
        EXPECT_FALSE(vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) << "scancode " << sc;
        EXPECT_NE(vk, VK_DECIMAL) << "scancode " << sc;
    }
}

// Codes above 128 are the ones a narrow key table or a sign-extended byte would lose.
TEST(HostKeys, EveryHighCodeThatAKeyboardHasIsReachable)
{
    // Collects each code that any scancode gives with num lock on or off. The keycode is 0
    // throughout, so the result depends on key positions and not on a layout. Scancodes without a
    // key are tried as well; the 0 they give lands in the set but is not looked at.
    std::set<int> produced;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        for (bool numLock : {true, false})
        {
            Host::TranslatedKey t = TranslateSdlKey(sc, 0, numLock);
            produced.insert(t.key);
            // Shift, Ctrl and Alt report their unsided code in key, so 0xA0 to 0xA5 get into the
            // set through sidedKey. Without this line those six would be reported as missing.
            produced.insert(t.sidedKey);
        }
    const int expected[] = {
        0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, // F18..F24
        0x90, 0x91, 0x92,                         // num lock, scroll lock, numpad =
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,       // sided modifiers
        0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, // browser keys
        0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, // volume and media
        0xB4, 0xB5, 0xB6, 0xB7,                   // launch keys
        0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, // punctuation
        0xDB, 0xDC, 0xDD, 0xDE, 0xE2,             // brackets, backslash, quote, ISO key
    };
    for (int vk : expected)
        EXPECT_TRUE(produced.count(vk)) << "no key gives 0x" << std::hex << vk;
    // Codes 1, 2, 4, 5 and 6 are mouse buttons in the same table; no key may land on them.
    for (int mouse : {1, 2, 4, 5, 6})
        EXPECT_FALSE(produced.count(mouse)) << mouse;
}

// Left and right variants set the same bit, and keys held together are combined: left Shift, right
// Ctrl and left Alt give three bits. Num lock and caps lock are states and not held modifiers, so
// they must add nothing.
TEST(HostKeys, ModifierBitsFollowTheInputLayerOrder)
{
    struct
    {
        uint16_t mod;
        uint8_t bits;
    } cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LSHIFT, Host::kModShift},
        {KMOD_RSHIFT, Host::kModShift},
        {KMOD_RALT, Host::kModAlt},
        {KMOD_LCTRL, Host::kModControl},
        {KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, Host::kModShift | Host::kModAlt | Host::kModControl},
        {KMOD_NUM | KMOD_CAPS, 0},
    };
    // As int, both the bits and the expected value print as readable numbers when they differ.
    for (const auto& c : cases)
        EXPECT_EQ(int(Host::SdlModifierBits(c.mod)), int(c.bits)) << c.mod;
}

// The three folded codes come from different sides, so neither side is taken for granted. Other
// codes must pass through unchanged: the left Windows key has a side but no unsided code to fold
// into, and a letter has no side at all.
TEST(HostKeys, UnsidedKeyOnlyFoldsShiftControlAndAlt)
{
    EXPECT_EQ(UnsidedKey(VK_RSHIFT), VK_SHIFT);
    EXPECT_EQ(UnsidedKey(VK_LCONTROL), VK_CONTROL);
    EXPECT_EQ(UnsidedKey(VK_RMENU), VK_MENU);
    EXPECT_EQ(UnsidedKey(VK_LWIN), VK_LWIN);
    EXPECT_EQ(UnsidedKey('A'), 'A');
}
