// Translation of SDL keys into virtual-key codes (kept free of SDL types so tests and tools can call it).
#pragma once

#include <cstdint>

namespace Host
{

struct TranslatedKey
{
    uint8_t key;      // the code a key message carries (unsided for Shift, Control and Alt); 0: none
    uint8_t sidedKey; // VK_LSHIFT .. VK_RMENU for a modifier key, else 0
};

// `scancode` is an SDL_Scancode (the physical key), `keycode` the SDL_Keycode the layout gives it and
// `numLock` whether num lock is on. Letters, digits and the US punctuation characters follow the layout's
// keycode, as the desktop's layout-dependent key codes do; every other key follows its physical position.
// The numpad digits and point give VK_NUMPAD0..9 and VK_DECIMAL with num lock on, and the editing and arrow
// keys printed on them with it off.
TranslatedKey TranslateSdlKey(int scancode, int32_t keycode, bool numLock);

// kModShift | kModAlt | kModControl from an SDL_Keymod.
uint8_t SdlModifierBits(uint16_t sdlMod);

} // namespace Host
