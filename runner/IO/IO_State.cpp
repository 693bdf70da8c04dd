// Keyboard and mouse state of the input layer.
#include "IO/IO_State.h"

#include "Value/UTF8.h"

// Keeps one shared record of keys, the last character, typed text and the mouse buttons of each
// device, reached through plain get and set functions. The setters drop codes outside their range,
// so a reader can rely on buttons of 0 to 5 and keys of 0 to 255. Room positions are not stored:
// they are asked of the installed hooks at each call.
IOStateHooks g_IOStateHooks;

namespace
{

struct IOState
{
    int32_t mouseButton[IO_STATE_MOUSE_DEVICES] = {};
    int32_t mouseLastButton[IO_STATE_MOUSE_DEVICES] = {};
    int32_t currentKey = 0;
    int32_t lastKey = 0;
    uint32_t lastChar = 0;
    std::string keyboardString;
};

IOState g_state;

bool ValidDevice(int device)
{
    return device >= 0 && device < IO_STATE_MOUSE_DEVICES;
}

bool ValidButton(int32_t button)
{
    return button >= 1 && button <= 5;
}

// Takes 0, so a key can be set back to none; ValidButton refuses 0, which leaves IO_ResetState to
// clear a button.
bool ValidKey(int32_t code)
{
    return code >= 0 && code < 256;
}

} // namespace

int32_t IO_MouseButton(int device)
{
    return ValidDevice(device) ? g_state.mouseButton[device] : 0;
}

int32_t IO_MouseLastButton(int device)
{
    return ValidDevice(device) ? g_state.mouseLastButton[device] : 0;
}

void IO_SetMouseButton(int32_t button, int device)
{
    if (ValidButton(button) && ValidDevice(device)) g_state.mouseButton[device] = button;
}

void IO_SetMouseLastButton(int32_t button, int device)
{
    if (ValidButton(button) && ValidDevice(device)) g_state.mouseLastButton[device] = button;
}

int32_t IO_CurrentKey()
{
    return g_state.currentKey;
}

int32_t IO_LastKey()
{
    return g_state.lastKey;
}

void IO_SetKeyboardKey(int32_t code)
{
    if (ValidKey(code)) g_state.currentKey = code;
}

void IO_SetLastKey(int32_t code)
{
    if (ValidKey(code)) g_state.lastKey = code;
}

uint32_t IO_LastChar()
{
    return g_state.lastChar;
}

void IO_SetLastChar(uint32_t codePoint)
{
    g_state.lastChar = codePoint;
}

const std::string& IO_KeyboardString()
{
    return g_state.keyboardString;
}

void IO_SetKeyboardString(const char* text)
{
    g_state.keyboardString.clear();
    if (!text) return;
    const char* end = text;
    // Steps by whole characters, so the cut at the limit cannot split one: 1024 two-byte
    // characters keep 2048 bytes.
    for (int n = 0; n < IO_KEYBOARD_STRING_MAX && *end; ++n)
        end = UTF8_Next(end);
    g_state.keyboardString.assign(text, static_cast<size_t>(end - text));
}

float Mouse_GetRoomX(int device)
{
    return g_IOStateHooks.roomX ? g_IOStateHooks.roomX(device) : 0.0f;
}

float Mouse_GetRoomY(int device)
{
    return g_IOStateHooks.roomY ? g_IOStateHooks.roomY(device) : 0.0f;
}

void IO_ResetState()
{
    // The hooks go too: room positions read 0 until they are installed again.
    g_state = IOState();
    g_IOStateHooks = IOStateHooks();
}
