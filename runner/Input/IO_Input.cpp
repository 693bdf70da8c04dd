// Input state: the two copies, the window-side feed, the readers and writers, virtual keys and the game-save section.
#include "Input/IO_Input.h"

#include "Buffer/IBuffer.h"
#include "Base/WindowState.h"
#include "Value/UTF8.h"

#include <cstring>

// Holds the input state in two copies and moves values in and out of them. Window events write
// mostly to g_WindowInput, and the readers look at g_InputState, so a fed key or button shows only
// once the step has merged the copies. The keyboard string has a buffer in each copy but one
// length, kept in g_InputState, so edits must keep both in agreement. Clearing keys or mouse
// device 0 touches both copies, since input left on the window side would return at the next
// merge. Virtual keys have no window-side copy, and they alone go into the game save.
InputState g_InputState;
WindowInputState g_WindowInput;

namespace
{

bool ValidKey(int32_t key)
{
    return key >= 0 && key < IO_KEY_COUNT;
}

bool ValidDevice(int32_t device)
{
    return device >= 0 && device < IO_DEVICE_COUNT;
}

// Buttons count from 1 while the button arrays count from 0, so a button that passes here is
// stored at button - 1: button 5 uses element 4, the last.
bool ValidButton(int32_t button)
{
    return button >= 1 && button <= IO_BUTTON_COUNT;
}

// A key message's code through the key map; codes above 255 stay as they are (and are then ignored).
int32_t Remap(int32_t key)
{
    return ValidKey(key) ? g_InputState.keyMap[key] : key;
}

std::string g_keyboardText; // the UTF-8 form of the keyboard string, rebuilt when read

// Leaves the key map and the keyboard string alone, so IO_ClearKeys keeps typed text. The three
// any-key flags exist in this copy only.
void ClearKeysOf(InputState& s)
{
    std::memset(s.keyDown, 0, sizeof s.keyDown);
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
    std::memset(s.keyReleased, 0, sizeof s.keyReleased);
    s.keyboardKey = 0;
    s.lastKey = 0;
    s.lastChar = 0;
    s.anyKeyDown = s.anyKeyPressed = s.anyKeyReleased = 0;
}

void ClearKeysOf(WindowInputState& w)
{
    std::memset(w.keyDown, 0, sizeof w.keyDown);
    std::memset(w.keyPressed, 0, sizeof w.keyPressed);
    std::memset(w.keyReleased, 0, sizeof w.keyReleased);
    w.keyboardKey = 0;
    w.lastKey = 0;
    w.lastChar = 0;
}

// Does not check `device`, so callers must pass 0-9. The memset sizes work as byte counts because
// the button arrays hold one byte per button. Positions are kept.
void ClearDevice(int32_t device)
{
    InputState& s = g_InputState;
    s.mouseButton[device] = s.mouseLastButton[device] = 0;
    std::memset(s.mouseDown[device], 0, IO_BUTTON_COUNT);
    std::memset(s.mousePressed[device], 0, IO_BUTTON_COUNT);
    std::memset(s.mouseReleased[device], 0, IO_BUTTON_COUNT);
    s.wheelUp[device] = s.wheelDown[device] = 0;
    // Buttons and wheel have a window-side copy for device 0 only; the other devices are finished
    // here.
    if (device != 0) return;
    WindowInputState& w = g_WindowInput;
    w.mouseButton = w.mouseLastButton = 0;
    std::memset(w.mouseDown, 0, sizeof w.mouseDown);
    std::memset(w.mousePressed, 0, sizeof w.mousePressed);
    std::memset(w.mouseReleased, 0, sizeof w.mouseReleased);
    w.wheelUp = w.wheelDown = 0;
}

// Lets the left mouse button act as pointer contact 0. The whole record is replaced, and a release
// passes state 0 but still records where it happened.
void SetContact0(uint32_t state, int32_t x, int32_t y)
{
    g_PointerTable[0] = PointerRecord{state, x, y, 0, 0};
}

} // namespace

// ---- Clearing ----

void IO_Clear()
{
    InputState& s = g_InputState;
    WindowInputState& w = g_WindowInput;
    s.keyboardString[0] = 0;
    w.keyboardString[0] = 0;
    // This one length serves both strings, so the next character typed lands at index 0.
    s.keyboardStringLength = 0;
    ClearKeysOf(s);
    ClearKeysOf(w);
    ClearDevice(0);
}

void IO_ClearKeys()
{
    ClearKeysOf(g_InputState);
    ClearKeysOf(g_WindowInput);
}

void IO_ClearKey(int32_t key)
{
    if (!ValidKey(key)) return;
    g_InputState.keyDown[key] = g_InputState.keyPressed[key] = g_InputState.keyReleased[key] = 0;
    g_WindowInput.keyDown[key] = g_WindowInput.keyPressed[key] = g_WindowInput.keyReleased[key] = 0;
}

void IO_ClearMouseButton(int32_t button, int32_t device)
{
    if (!ValidButton(button) || !ValidDevice(device)) return;
    const int b = button - 1;
    g_InputState.mouseDown[device][b] = g_InputState.mousePressed[device][b] = 0;
    g_InputState.mouseReleased[device][b] = 0;
    if (device == 0) g_WindowInput.mouseDown[b] = g_WindowInput.mousePressed[b] = g_WindowInput.mouseReleased[b] = 0;
}

void IO_ClearMouseDevice(int32_t device)
{
    if (ValidDevice(device)) ClearDevice(device);
}

// ---- The window-side feed ----

void IO_OnKeyDown(int32_t key, bool repeat)
{
    key = Remap(key);
    if (!ValidKey(key)) return;
    WindowInputState& w = g_WindowInput;
    // Remembers one earlier key for IO_OnKeyUp to fall back on. A repeat of the same key puts that
    // key here too, which ends the memory of the one before it.
    w.previousKey = int32_t(w.keyboardKey);
    w.keyboardKey = uint32_t(key);
    w.lastKey = key;
    // The press edge needs a key that was up and a message that is not a repeat. If the keys are
    // cleared while one is held, its next repeat marks it down again without a second press.
    if (!w.keyDown[key] && !repeat) w.keyPressed[key] = 1;
    w.keyDown[key] = 1;
}

void IO_OnKeyUp(int32_t key)
{
    key = Remap(key);
    if (!ValidKey(key)) return;
    WindowInputState& w = g_WindowInput;
    if (w.keyboardKey == uint32_t(key))
    {
        // Must be read before keyDown[key] is cleared below, hence the separate test that the
        // previous key is not the released one. Example: 65 down, 66 down, 66 up gives keyboardKey
        // 65 if 65 is still held, otherwise 0.
        const bool previousHeld = ValidKey(w.previousKey) && w.keyDown[w.previousKey];
        w.keyboardKey = previousHeld && w.previousKey != key ? uint32_t(w.previousKey) : 0;
    }
    w.keyDown[key] = 0;
    // keyPressed is not touched, so a key tapped between two steps carries both its press and its
    // release.
    w.keyReleased[key] = 1;
}

// Edits the window-side string using the length held in g_InputState. Code 8 (backspace) removes
// the last character, and other codes below 32 change only lastChar.
void IO_OnChar(uint32_t codePoint)
{
    WindowInputState& w = g_WindowInput;
    int32_t& n = g_InputState.keyboardStringLength;
    w.lastChar = codePoint;
    if (codePoint == 8 && w.keyboardString[0] != 0 && n > 0)
        --n;
    else if (codePoint >= 32 && n < IO_KEYBOARD_STRING_MAX)
        w.keyboardString[n++] = codePoint; // a full string drops further characters
    // Ends the string after an append and cuts it after a backspace. At the full length of 1024
    // this writes element 1024, the extra one the array has for it.
    w.keyboardString[n] = 0;
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y)
{
    if (!ValidButton(button)) return;
    WindowInputState& w = g_WindowInput;
    w.mouseLastButton = w.mouseButton = uint32_t(button);
    // Another down message for a button already held makes no new press edge.
    if (!w.mouseDown[button - 1]) w.mousePressed[button - 1] = 1;
    w.mouseDown[button - 1] = 1;
    if (button == 1) SetContact0(POINTER_STATE_DOWN, x, y);
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y)
{
    if (!ValidButton(button)) return;
    WindowInputState& w = g_WindowInput;
    // A press still waiting for the step stays: a click between two steps is pressed and released in the next one.
    w.mouseButton = 0;
    w.mouseDown[button - 1] = 0;
    w.mouseReleased[button - 1] = 1;
    if (button == 1) SetContact0(0, x, y);
}

void IO_OnMouseMove(int32_t x, int32_t y)
{
    g_WindowInput.mouseX = x;
    g_WindowInput.mouseY = y;
}

// The wheel is a flag, not a count: several notches before the flag is cleared register as one.
void IO_OnWheelUp()
{
    g_WindowInput.wheelUp = 1;
}

void IO_OnWheelDown()
{
    g_WindowInput.wheelDown = 1;
}

// The position goes straight into g_InputState, while the contact state waits in the window-side
// flags. Only bit 0 changes, so flags of 3 become 2 when the contact lifts.
void IO_OnPointerDevice(int32_t device, int32_t x, int32_t y, bool down)
{
    if (!ValidDevice(device)) return;
    g_InputState.deviceX[device] = x;
    g_InputState.deviceY[device] = y;
    int32_t& flags = g_WindowInput.contactFlags[device];
    flags = down ? (flags | 1) : (flags & ~1);
}

// ---- Readers ----

uint8_t IO_KeyDown(int32_t key)
{
    return ValidKey(key) ? g_InputState.keyDown[key] : 0;
}

uint8_t IO_KeyPressed(int32_t key)
{
    return ValidKey(key) ? g_InputState.keyPressed[key] : 0;
}

uint8_t IO_KeyReleased(int32_t key)
{
    return ValidKey(key) ? g_InputState.keyReleased[key] : 0;
}

uint8_t IO_MouseButtonDown(int32_t button, int32_t device)
{
    return ValidButton(button) && ValidDevice(device) ? g_InputState.mouseDown[device][button - 1] : 0;
}

uint8_t IO_MouseButtonPressed(int32_t button, int32_t device)
{
    return ValidButton(button) && ValidDevice(device) ? g_InputState.mousePressed[device][button - 1] : 0;
}

uint8_t IO_MouseButtonReleased(int32_t button, int32_t device)
{
    return ValidButton(button) && ValidDevice(device) ? g_InputState.mouseReleased[device][button - 1] : 0;
}

uint8_t IO_WheelUp(int32_t device)
{
    return ValidDevice(device) ? g_InputState.wheelUp[device] : 0;
}

uint8_t IO_WheelDown(int32_t device)
{
    return ValidDevice(device) ? g_InputState.wheelDown[device] : 0;
}

uint32_t IO_GetMouseButton(int32_t device)
{
    return ValidDevice(device) ? g_InputState.mouseButton[device] : 0;
}

uint32_t IO_GetMouseLastButton(int32_t device)
{
    return ValidDevice(device) ? g_InputState.mouseLastButton[device] : 0;
}

uint32_t IO_GetKeyboardKey()
{
    return g_InputState.keyboardKey;
}

int32_t IO_GetLastKey()
{
    return g_InputState.lastKey;
}

uint32_t IO_GetLastChar()
{
    return g_InputState.lastChar;
}

// Rebuilds one shared string at each call, so the returned reference shows the new text after the
// next call; copy it to keep the old one.
const std::string& IO_GetKeyboardString()
{
    g_keyboardText.clear();
    char bytes[8];
    for (int i = 0; i < IO_KEYBOARD_STRING_MAX && g_InputState.keyboardString[i]; ++i)
    {
        char* cursor = bytes;
        UTF8_PutChar(&cursor, g_InputState.keyboardString[i]);
        g_keyboardText.append(bytes, size_t(cursor - bytes));
    }
    return g_keyboardText;
}

int32_t IO_GetKeyMap(int32_t key)
{
    return ValidKey(key) ? g_InputState.keyMap[key] : key;
}

int32_t Device_GetRawX(int32_t device)
{
    return ValidDevice(device) ? g_InputState.deviceX[device] : 0;
}

int32_t Device_GetRawY(int32_t device)
{
    return ValidDevice(device) ? g_InputState.deviceY[device] : 0;
}

// ---- Writers ----

void IO_SetKeyboardKey(int32_t key)
{
    // Only codes 0-255 are taken, so nothing that indexes the key tables by keyboard_key can go out of range.
    if (ValidKey(key)) g_InputState.keyboardKey = uint32_t(key);
}

void IO_SetLastKey(int32_t key)
{
    if (!ValidKey(key)) return;
    g_InputState.lastKey = key;
    g_WindowInput.lastKey = key;
    g_WindowInput.keyboardKey = 0;
}

void IO_SetLastChar(uint32_t codePoint)
{
    g_InputState.lastChar = codePoint;
    g_WindowInput.lastChar = codePoint;
}

// UTF8_GetChar advances `text`, so the limit counts code points, not bytes. The finished string is
// then copied whole to the window side, so that later typing continues from it.
void IO_SetKeyboardString(const char* text)
{
    int32_t n = 0;
    if (text)
        while (n < IO_KEYBOARD_STRING_MAX && *text)
            g_InputState.keyboardString[n++] = UTF8_GetChar(&text);
    g_InputState.keyboardString[n] = 0;
    g_InputState.keyboardStringLength = n;
    std::memcpy(g_WindowInput.keyboardString, g_InputState.keyboardString, sizeof g_WindowInput.keyboardString);
}

// Changes the step's copy only. Button 0 is out of range and ignored, so this cannot set the state
// back to no button.
void IO_SetMouseButton(int32_t button, int32_t device)
{
    if (ValidButton(button) && ValidDevice(device)) g_InputState.mouseButton[device] = uint32_t(button);
}

void IO_SetMouseLastButton(int32_t button, int32_t device)
{
    if (ValidButton(button) && ValidDevice(device)) g_InputState.mouseLastButton[device] = uint32_t(button);
}

// The value is not range-checked. Mapping a key to a code outside 0-255, such as -1, makes the key
// feed drop its messages.
void IO_SetKeyMap(int32_t key, int32_t value)
{
    if (ValidKey(key)) g_InputState.keyMap[key] = value;
}

// Needed before any key input: g_InputState starts zeroed, and a zeroed map would turn every key
// from 0 to 255 into key 0.
void IO_ResetKeyMap()
{
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k)
        g_InputState.keyMap[k] = k;
}

// ---- Virtual keys ----

int32_t IO_VirtualKeyFindFree()
{
    for (int32_t n = 0; n < g_InputState.virtualKeyCount; ++n)
        if (g_InputState.virtualKeys[n].flags == 0) return n;
    return -1;
}

VirtualKey* IO_VirtualKey(int32_t slot)
{
    return slot >= 0 && slot < g_InputState.virtualKeyCount ? &g_InputState.virtualKeys[slot] : nullptr;
}

// Only the flags are reset; the rectangle and codes stay in the slot until overwritten. A slot
// outside the table is ignored.
void IO_VirtualKeyClear(int32_t slot)
{
    if (VirtualKey* key = IO_VirtualKey(slot)) key->flags = 0;
}

void IO_VirtualKeyClearAll()
{
    for (int32_t n = 0; n < g_InputState.virtualKeyCount; ++n)
        g_InputState.virtualKeys[n].flags = 0;
}

// ---- Game save ----

namespace
{

void WriteInt(IBuffer& buffer, BufferType type, int32_t v)
{
    RValue value;
    value.SetReal(v);
    buffer.Write(type, &value);
}

} // namespace

// Writes the tag, the count, then 12 values for each slot, free ones included: 128 slots make 2 +
// 128 * 12 = 1538 values. Nothing in the data names the fields, so their order and types must
// match IO_LoadState.
void IO_SaveState(IBuffer& buffer)
{
    WriteInt(buffer, BufferType::S32, IO_SAVE_TAG);
    WriteInt(buffer, BufferType::S32, g_InputState.virtualKeyCount);
    for (int32_t n = 0; n < g_InputState.virtualKeyCount; ++n)
    {
        const VirtualKey& k = g_InputState.virtualKeys[n];
        WriteInt(buffer, BufferType::S16, int16_t(k.flags));
        WriteInt(buffer, BufferType::S16, k.index);
        for (int32_t v :
             {k.left, k.top, k.right, k.bottom, k.width, k.height, k.spare[0], k.spare[1], k.keyCode, k.mouseButton})
            WriteInt(buffer, BufferType::S32, v);
    }
}

bool IO_LoadState(IBuffer& buffer)
{
    if (buffer.ReadInt32() != IO_SAVE_TAG) return false;
    const int32_t count = buffer.ReadInt32();
    // A count the table cannot hold is refused whole, before anything is overwritten.
    if (count < 0 || count > IO_VIRTUAL_KEY_SLOTS) return false;
    // Slots are read into a local table first, so g_InputState changes only after the last read.
    VirtualKey keys[IO_VIRTUAL_KEY_SLOTS];
    RValue v;
    for (int32_t n = 0; n < count; ++n)
    {
        VirtualKey& k = keys[n];
        buffer.Read(BufferType::S16, &v);
        k.flags = uint16_t(v.ToReal());
        buffer.Read(BufferType::S16, &v);
        k.index = int16_t(v.ToReal());
        for (int32_t* field : {&k.left, &k.top, &k.right, &k.bottom, &k.width, &k.height, &k.spare[0], &k.spare[1],
                               &k.keyCode, &k.mouseButton})
            *field = buffer.ReadInt32();
    }
    // Slots at or past the new count keep their old contents, but the virtual-key functions here
    // stop at the count and do not reach them.
    g_InputState.virtualKeyCount = count;
    for (int32_t n = 0; n < count; ++n)
        g_InputState.virtualKeys[n] = keys[n];
    return true;
}
