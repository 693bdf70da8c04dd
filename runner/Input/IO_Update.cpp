// The input phase of a step: edges cleared, the window's input merged (or a snapshot replayed), virtual keys
// hit-tested, and the life cycle of the input layer with its snapshot file.
#include "Input/IO_Input.h"

#include "Host/Events/Events.h"
#include "Host/Events/Keys.h"
#include "Host/Window/Window.h"
#include "Input/Input_Dialog.h"
#include "Input/Gamepad.h"
#include "Input/IO_Snapshot.h"
#include "Input/InputRecorder.h"
#include "Graphics/Graphics_Gui.h"
#include "Drawing/Draw_Overlay.h"
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/VertexBuilder.h"
#include "Drawing/Draw_Views.h"
#include "Drawing/Draw_Window.h"
#include "RoomRender/Room_Draw.h"
#include "Base/CommandLine.h"
#include "Base/WindowAccess.h"
#include "Base/WindowState.h"

#include <cstring>

namespace
{

// Asks the window's event pump for the real state of a key. Without a window there is no pump, and
// the key counts as up.
bool PhysicalKeyHeld(uint8_t key)
{
    Host::EventPump* pump = Window_Pump();
    return pump && pump->KeyHeld(key);
}

// Left and right Shift come from the keyboard's physical state while the generic Shift is down on the window side.
void DeriveSidedShift(uint8_t key)
{
    WindowInputState& w = g_WindowInput;
    const bool wasDown = g_InputState.keyDown[key];
    if (PhysicalKeyHeld(key) && w.keyDown[Host::Keys::VK_SHIFT])
    {
        w.keyDown[key] = 1;
        w.keyReleased[key] = 0;
        if (!wasDown) w.keyPressed[key] = 1;
    }
    else
    {
        w.keyDown[key] = 0;
        w.keyPressed[key] = 0;
        if (wasDown) w.keyReleased[key] = 1;
    }
}

// Adds the window's position to the mouse position inside it: a window at (100, 50) with the mouse
// at (20, 30) gives a cursor of (120, 80).
void ReadCursor()
{
    Host::Window* window = Window_Get();
    Host::Point at = window ? window->Position() : Host::Point{};
    g_InputState.cursorX = at.x + g_WindowInput.mouseX;
    g_InputState.cursorY = at.y + g_WindowInput.mouseY;
}

// Moves the window side's input into the step's state. Held state is copied, which also drops what
// virtual keys set in the last step, while edges are OR-ed in and then cleared at the source.
void TakeWindowInput()
{
    InputState& s = g_InputState;
    WindowInputState& w = g_WindowInput;
    ReadCursor();
    s.deviceX[0] = s.mouseX = w.mouseX;
    s.deviceY[0] = s.mouseY = w.mouseY;
    g_PointerTable[0].x = w.mouseX;
    g_PointerTable[0].y = w.mouseY;
    DeriveSidedShift(Host::Keys::VK_LSHIFT);
    DeriveSidedShift(Host::Keys::VK_RSHIFT);

    s.lastChar = w.lastChar;
    std::memcpy(s.keyboardString, w.keyboardString, sizeof s.keyboardString);
    s.lastKey = w.lastKey;
    s.keyboardKey = w.keyboardKey;
    std::memcpy(s.keyDown, w.keyDown, sizeof s.keyDown);
    for (int k = 0; k < IO_KEY_COUNT; ++k)
    {
        s.keyPressed[k] |= w.keyPressed[k];
        s.keyReleased[k] |= w.keyReleased[k];
    }

    s.mouseLastButton[0] = w.mouseLastButton;
    s.mouseButton[0] = w.mouseButton;
    std::memcpy(s.mouseDown[0], w.mouseDown, sizeof w.mouseDown);
    s.wheelUp[0] = w.wheelUp;
    s.wheelDown[0] = w.wheelDown;
    for (int b = 0; b < IO_BUTTON_COUNT; ++b)
    {
        s.mousePressed[0][b] |= w.mousePressed[b];
        s.mouseReleased[0][b] |= w.mouseReleased[b];
    }

    // Device 0 is the mouse, filled above; the other devices get only buttons 0 and 1, from two
    // contact bits. The XOR with the previous flags finds the edges: previous 2 and current 1 give
    // changed 3, so button 0 is pressed and button 1 released.
    for (int d = 1; d < IO_DEVICE_COUNT; ++d)
    {
        const uint32_t f = uint32_t(w.contactFlags[d]);
        const uint32_t changed = f ^ w.previousContactFlags[d];
        for (int b = 0; b < 2; ++b)
        {
            const uint32_t bit = 1u << b;
            s.mouseDown[d][b] = (f & bit) ? 1 : 0;
            if (!(changed & bit)) continue;
            if (f & bit)
                s.mousePressed[d][b] = 1;
            else
                s.mouseReleased[d][b] = 1;
        }
        w.previousContactFlags[d] = f;
    }

    // The edges are now taken over, so the window side starts collecting afresh. Left in place,
    // one key press would count again in every later step.
    std::memset(w.keyPressed, 0, sizeof w.keyPressed);
    std::memset(w.keyReleased, 0, sizeof w.keyReleased);
    std::memset(w.mousePressed, 0, sizeof w.mousePressed);
    std::memset(w.mouseReleased, 0, sizeof w.mouseReleased);
    w.wheelUp = w.wheelDown = 0;
}

// Sets one of the three arrays at most. A new touch sets only pressed, a touch that goes on sets
// down, and the end of a touch sets released.
void SetEdge(uint8_t* down, uint8_t* pressed, uint8_t* released, int index, bool touched, bool changed)
{
    if (touched && changed)
        pressed[index] = 1;
    else if (touched)
        down[index] = 1;
    else if (changed)
        released[index] = 1;
}

// Builds a bit mask of the touched slots and compares it with the last step's mask. With old hits
// 0b0011 and new hits 0b0110, changed is 0b0101: slot 0 is released, slot 1 is held and slot 2 is
// newly pressed. Must run after TakeWindowInput, whose copy of the held state would wipe the
// result.
void ProcessVirtualKeys()
{
    InputState& s = g_InputState;
    uint32_t hits = 0;
    for (PointerContactCopy& contact : s.pointerFrame)
    {
        // Only contacts with the top state bit set take part. The state is zeroed after the test,
        // so a contact counts once until IO_CopyPointerFrame brings a new frame.
        if (!(contact.state & 0x80000000u)) continue;
        float guiX = 0, guiY = 0;
        Display_WindowToGui(float(contact.x), float(contact.y), &guiX, &guiY);
        const int32_t gx = int32_t(guiX), gy = int32_t(guiY);
        // The hit mask is 32 bits wide: only slots 0-31 can be touched.
        for (int32_t n = 0; n < s.virtualKeyCount && n < 32; ++n)
        {
            const VirtualKey& k = s.virtualKeys[n];
            // Left and top edges belong to the key, right and bottom edges do not, so two keys
            // that share a border are not both hit on it. Overlapping keys are both hit.
            if ((k.flags & VIRTUAL_KEY_IN_USE) && k.left <= gx && gx < k.right && k.top <= gy && gy < k.bottom)
                hits |= 1u << n;
        }
        contact.state = 0;
    }
    const uint32_t changed = hits ^ s.virtualKeyHits;
    for (int32_t n = 0; n < s.virtualKeyCount && n < 32; ++n)
    {
        const VirtualKey& k = s.virtualKeys[n];
        if (!(k.flags & VIRTUAL_KEY_IN_USE)) continue;
        const bool touched = hits & (1u << n), change = changed & (1u << n);
        // A key code takes precedence over a mouse button; a code outside the key table does
        // nothing. Mouse buttons count from 1 here and from 0 in the arrays.
        if (k.keyCode != 0)
        {
            if (k.keyCode > 0 && k.keyCode < IO_KEY_COUNT)
                SetEdge(s.keyDown, s.keyPressed, s.keyReleased, k.keyCode, touched, change);
        }
        else if (k.mouseButton >= 1 && k.mouseButton <= IO_BUTTON_COUNT)
            SetEdge(s.mouseDown[0], s.mousePressed[0], s.mouseReleased[0], k.mouseButton - 1, touched, change);
    }
    s.virtualKeyHits = hits;
}

// Wheel movement lasts one step like the edges. The held keys and buttons are left alone.
void ClearEdges()
{
    InputState& s = g_InputState;
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
    std::memset(s.keyReleased, 0, sizeof s.keyReleased);
    std::memset(s.mousePressed, 0, sizeof s.mousePressed);
    std::memset(s.mouseReleased, 0, sizeof s.mouseReleased);
    std::memset(s.wheelUp, 0, sizeof s.wheelUp);
    std::memset(s.wheelDown, 0, sizeof s.wheelDown);
}

void ClearAll()
{
    g_InputState = InputState{};
    g_WindowInput = WindowInputState{};
}

} // namespace

void IO_Init()
{
    // Clearing comes first, since it also wipes the virtual key count and the slot indices set
    // below.
    ClearAll();
    IO_ResetKeyMap();
    g_InputState.virtualKeyCount = IO_VIRTUAL_KEY_SLOTS;
    for (int n = 0; n < IO_VIRTUAL_KEY_SLOTS; ++n)
        g_InputState.virtualKeys[n].index = int16_t(n);
    Snapshot_Open(g_CommandLine.recordFile, g_CommandLine.record, g_CommandLine.playback);
}

void IO_Update()
{
    // Must come before both the live and the replayed path. When a snapshot has no further record
    // the state stays as it is, and without this the last presses would repeat in every step.
    ClearEdges();
    // Answers of asynchronous dialogs become their events, and the next dialog in the queue opens.
    Dialog_Poll();
    // A playing snapshot replaces the whole live path: window input, gamepads, virtual keys and
    // the recorder are skipped.
    if (Snapshot_Playing())
    {
        Snapshot_Read(g_InputState);
        return;
    }
    TakeWindowInput();
    Gamepad_Update();
    ProcessVirtualKeys();
    // Runs after the virtual keys so that a recording contains their effect and a replay overrides
    // them. The snapshot is written last and so holds the state as the recorder left it.
    Input_Recorder().Step();
    Snapshot_Write(g_InputState);
}

void IO_Shutdown()
{
    Snapshot_Close();
    Input_Recorder().Reset();
}

// Returns to the state after IO_Init, except that the snapshot file is closed and not opened
// again.
void IO_Reset()
{
    Snapshot_Close();
    Input_Recorder().Reset();
    ClearAll();
    IO_ResetKeyMap();
    g_InputState.virtualKeyCount = IO_VIRTUAL_KEY_SLOTS;
    for (int n = 0; n < IO_VIRTUAL_KEY_SLOTS; ++n)
        g_InputState.virtualKeys[n].index = int16_t(n);
}

// Supplies the contacts that ProcessVirtualKeys uses up. The copy is bytewise, so the assertions
// tie both the record size and the number of records together.
void IO_CopyPointerFrame()
{
    static_assert(sizeof(PointerContactCopy) == sizeof(PointerRecord));
    static_assert(IO_POINTER_CONTACTS == POINTER_TABLE_SIZE);
    std::memcpy(g_InputState.pointerFrame, g_PointerTable, sizeof g_InputState.pointerFrame);
}

// Tests the visible flag alone, and draws slots beyond the 32 that can be touched.
void IO_DrawVirtualKeys()
{
    const InputState& s = g_InputState;
    bool any = false;
    for (int32_t n = 0; n < s.virtualKeyCount && !any; ++n)
        any = s.virtualKeys[n].flags & VIRTUAL_KEY_VISIBLE;
    if (!any) return;
    int32_t guiW = 0, guiH = 0, offX = 0, offY = 0, right = 0, bottom = 0;
    Gui_GetSize(&guiW, &guiH);
    const int32_t areaW = Window_GetWidth(), areaH = Window_GetHeight();
    AppSurface_GetPosition(offX, offY, right, bottom);
    // Without a GUI size of its own the GUI spans the window. A size that is still zero would be a
    // divisor below, so nothing is drawn then.
    if (guiW <= 0) guiW = areaW;
    if (guiH <= 0) guiH = areaH;
    if (guiW <= 0 || guiH <= 0) return;
    // Scales a GUI coordinate to the application surface's area and shifts it by the border: with
    // guiW 640, areaW 1280 and offX 160, x 320 becomes 0.5 * 960 + 160 = 640, the middle of the
    // window.
    auto toX = [&](int32_t g) { return float(g) / float(guiW) * float(areaW - 2 * offX) + float(offX); };
    auto toY = [&](int32_t g) { return float(g) / float(guiH) * float(areaH - 2 * offY) + float(offY); };
    // White rectangles in window pixels, over everything the frame drew: two triangles per key.
    DebugOverlay_BeginDraw();
    for (int32_t n = 0; n < s.virtualKeyCount; ++n)
    {
        const VirtualKey& k = s.virtualKeys[n];
        if (!(k.flags & VIRTUAL_KEY_VISIBLE)) continue;
        auto* v = static_cast<ColouredVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, GR_WhiteTexture(), 16, 6));
        // Leaves the loop rather than the function, so that DebugOverlay_EndDraw still closes the
        // drawing begun above.
        if (!v) break;
        const float l = toX(k.left), t = toY(k.top), r = toX(k.right), b = toY(k.bottom);
        const float px[6] = {l, r, r, r, l, l}, py[6] = {t, t, b, b, b, t};
        for (int32_t c = 0; c < 6; ++c)
            v[c] = {px[c], py[c], 0.5f, 0xFFFFFFFFu};
    }
    DebugOverlay_EndDraw();
}
