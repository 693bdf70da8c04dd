// The input state as the window procedure feeds it and the step's input phase merges it: key and button edges, the
// current key, the keyboard string, the key map, sided Shift, touch devices, virtual keys and the game-save section.
#include "Input/InputTestFixture.h"

#include "Buffer/IBuffer.h"
#include "Host/Events/Keys.h"

#include <gtest/gtest.h>

namespace
{

namespace VK = Host::Keys;
using input_test::WindowInput;

// One step's view of a key: down, pressed, released.
struct Edges
{
    int down, pressed, released;
    // EXPECT_EQ needs this comparison, both for a single step and for whole vectors of steps.
    bool operator==(const Edges&) const = default;
};

// Call this after IO_Update, which turns the events sent so far into the edges of the current
// step.
Edges KeyEdges(int key)
{
    return {IO_KeyDown(key), IO_KeyPressed(key), IO_KeyReleased(key)};
}

// Device 0, the default, is the mouse; touch contacts are read through higher numbers, such as 1
// for the second contact.
Edges ButtonEdges(int button, int device = 0)
{
    return {IO_MouseButtonDown(button, device), IO_MouseButtonPressed(button, device),
            IO_MouseButtonReleased(button, device)};
}

// What the player does between two steps, and the edges of the steps that follow.
struct KeyCase
{
    const char* name;
    // Runs in parallel with expected: step s is checked against expected[s], so a row needs at
    // least as many expectations as steps. An empty list is a step in which the player does
    // nothing.
    std::vector<std::vector<input_test::Act>> steps; // the acts before each step
    std::vector<Edges> expected;                     // key A after each step
};

TEST_F(WindowInput, KeyEdgesHoldForExactlyOneStep)
{
    using input_test::Down;
    using input_test::Repeat;
    using input_test::Up;
    // The triples read down, pressed, released. A tap that fits between two steps gives {0, 1, 1}:
    // the key is already up, yet both edges show, and the empty step after it gives {0, 0, 0}. A
    // release followed by a new press gives {1, 1, 1}, since the key ends down after both edges.
    const KeyCase cases[] = {
        {"press and hold", {{Down('A')}, {}, {}}, {{1, 1, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"quick tap between steps", {{Down('A'), Up('A')}, {}}, {{0, 1, 1}, {0, 0, 0}}},
        {"auto-repeat gives no second press",
         {{Down('A')}, {Repeat('A'), Repeat('A')}, {Up('A')}},
         {{1, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {"tap, then press again in the next step", {{Down('A'), Up('A')}, {Down('A')}}, {{0, 1, 1}, {1, 1, 0}}},
        {"release and press again between steps", {{Down('A')}, {Up('A'), Down('A')}}, {{1, 1, 0}, {1, 1, 1}}},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first case ends with A still held, so without this reset the next case would not
        // begin from a released key.
        IO_Reset();
        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            Play(c.steps[s]);
            IO_Update();
            EXPECT_EQ(KeyEdges('A'), c.expected[s]) << "step " << s;
        }
    }
}

TEST_F(WindowInput, AClickBetweenStepsIsPressedAndReleased)
{
    // A touchpad tap delivers both within one step; the game still sees the press (casting starts on a press).
    Send(Mouse(Host::EventKind::MouseDown, 1));
    Send(Mouse(Host::EventKind::MouseUp, 1));
    IO_Update();
    EXPECT_EQ(ButtonEdges(1), (Edges{0, 1, 1}));
    // The release has already emptied the current button, while the last button still remembers
    // the click.
    EXPECT_EQ(IO_GetMouseButton(0), 0u);
    EXPECT_EQ(IO_GetMouseLastButton(0), 1u);
    IO_Update();
    EXPECT_EQ(ButtonEdges(1), (Edges{0, 0, 0}));

    Send(Mouse(Host::EventKind::MouseDown, 2));
    IO_Update();
    EXPECT_EQ(ButtonEdges(2), (Edges{1, 1, 0}));
    EXPECT_EQ(IO_GetMouseButton(0), 2u);
    // Button 2 stays held from the step before while button 1 clicks. The held state and the
    // current button are therefore separate: afterwards button 2 still reads as down, without a
    // new edge, although the current button is 0.
    Send(Mouse(Host::EventKind::MouseDown, 1));
    Send(Mouse(Host::EventKind::MouseUp, 1));
    IO_Update();
    EXPECT_EQ(IO_GetMouseButton(0), 0u) << "any release clears mouse_button, whatever is still held";
    EXPECT_EQ(ButtonEdges(2), (Edges{1, 0, 0}));
}

TEST_F(WindowInput, TheCurrentKeyFallsBackToTheKeyHeldBefore)
{
    using input_test::Down;
    using input_test::Up;
    // With two keys down the later one is current, so B wins here, and releasing it brings back A,
    // which is still held.
    Play({Down('A'), Down('B')});
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), uint32_t('B'));
    Play({Up('B')});
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), uint32_t('A'));
    // The last key does not follow the fallback: it stays B although the current key is A again.
    EXPECT_EQ(IO_GetLastKey(), 'B');

    Play({Down('B'), Up('A')});
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), uint32_t('B')) << "releasing another key leaves the current one";
    // A went up in the step before, so no held key is left to fall back to and the current key
    // becomes 0.
    Play({Up('B')});
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), 0u);

    // Writers: keyboard_key only until the next merge, and only codes 0-255; keyboard_lastkey clears the current key.
    Play({Down('C')});
    IO_Update();
    IO_SetKeyboardKey(300);
    EXPECT_EQ(IO_GetKeyboardKey(), uint32_t('C'));
    IO_SetKeyboardKey(65);
    EXPECT_EQ(IO_GetKeyboardKey(), 65u);
    // C was never released, so this merge puts it back over the 65 written above.
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), uint32_t('C'));
    // C is still held here too, but this write lasts through the merge: the last key stays 7 and C
    // does not return as the current key.
    IO_SetLastKey(7);
    IO_Update();
    EXPECT_EQ(IO_GetLastKey(), 7);
    EXPECT_EQ(IO_GetKeyboardKey(), 0u);
}

TEST_F(WindowInput, TheKeyboardStringHoldsAtMost1024CodePoints)
{
    // The backspace removes the b, and the two bytes C3 A9 are one code point, 0xE9. The string
    // therefore keeps the UTF-8 bytes, while the last character is the decoded number.
    Type("ab\b\xC3\xA9");
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardString(), "a\xC3\xA9");
    EXPECT_EQ(IO_GetLastChar(), 0xE9u);

    IO_SetKeyboardString("");
    Type("\b\b");
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardString(), "") << "backspace on an empty string";

    // The setter applies the limit as well: of 2000 characters the first 1024 remain.
    IO_SetKeyboardString(std::string(2000, 'x').c_str());
    EXPECT_EQ(IO_GetKeyboardString(), std::string(1024, 'x'));
    Type("yz");
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardString(), std::string(1024, 'x')) << "a full string drops further characters";
    // The backspace has to take effect before the next character: it brings 1024 down to 1023,
    // which leaves room for the exclamation mark.
    Type("\b!");
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardString(), std::string(1023, 'x') + "!");
    // A null pointer is accepted and empties the string.
    IO_SetKeyboardString(nullptr);
    EXPECT_EQ(IO_GetKeyboardString(), "");
}

TEST_F(WindowInput, TheKeyMapRemapsEveryKeyMessage)
{
    IO_SetKeyMap('A', 'B');
    Send(Key(true, 'A'));
    IO_Update();
    EXPECT_EQ(KeyEdges('B'), (Edges{1, 1, 0}));
    EXPECT_EQ(KeyEdges('A'), (Edges{0, 0, 0}));
    EXPECT_EQ(IO_GetKeyboardKey(), uint32_t('B'));
    EXPECT_EQ(IO_GetKeyMap('A'), 'B');
    // A code outside the map's range comes back unchanged.
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    IO_SetKeyMap('C', 400); // remapped out of range: the message is dropped
    Send(Key(true, 'C'));
    IO_Update();
    EXPECT_EQ(KeyEdges('C'), (Edges{0, 0, 0}));
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap('A'), 'A');
}

TEST_F(WindowInput, SidedShiftComesFromThePhysicalKeyWhileShiftIsDown)
{
    // The window sends the generic Shift; the keyboard's state says which one.
    Send(Key(true, VK::VK_SHIFT, VK::VK_LSHIFT));
    IO_Update();
    EXPECT_EQ(KeyEdges(VK::VK_SHIFT), (Edges{1, 1, 0}));
    EXPECT_EQ(KeyEdges(VK::VK_LSHIFT), (Edges{1, 1, 0}));
    EXPECT_EQ(KeyEdges(VK::VK_RSHIFT), (Edges{0, 0, 0}));
    // The sided key follows the same one-step rule as the generic one: the press edge is gone
    // after this update while the key stays down.
    IO_Update();
    EXPECT_EQ(KeyEdges(VK::VK_LSHIFT), (Edges{1, 0, 0}));
    Send(Key(false, VK::VK_SHIFT, VK::VK_LSHIFT));
    IO_Update();
    EXPECT_EQ(KeyEdges(VK::VK_LSHIFT), (Edges{0, 0, 1}));
    EXPECT_EQ(KeyEdges(VK::VK_SHIFT), (Edges{0, 0, 1}));

    // Control and Alt arrive sided from the window itself.
    Send(Key(true, VK::VK_CONTROL, VK::VK_RCONTROL));
    IO_Update();
    EXPECT_EQ(KeyEdges(VK::VK_RCONTROL), (Edges{1, 1, 0}));
    // The sided message sets the generic code too, so a game may ask for either.
    EXPECT_EQ(KeyEdges(VK::VK_CONTROL), (Edges{1, 1, 0}));
}

TEST_F(WindowInput, TouchContactsDriveDevicesOneToNine)
{
    // The ids 7 and 8 are not device numbers. Contacts take records in order of arrival, so 7 gets
    // record 0 and 8 gets record 1.
    Send(Pointer(Host::EventKind::PointerDown, 7, 10, 20));
    Send(Pointer(Host::EventKind::PointerDown, 8, 30, 40));
    IO_Update();
    EXPECT_EQ(ButtonEdges(1, 0), (Edges{0, 0, 0})) << "the first contact is device 0's record, not its button";
    EXPECT_EQ(ButtonEdges(1, 1), (Edges{1, 1, 0}));
    EXPECT_EQ(Device_GetRawX(1), 30);
    EXPECT_EQ(Device_GetRawY(1), 40);
    Send(Pointer(Host::EventKind::PointerMove, 8, 31, 41));
    IO_Update();
    EXPECT_EQ(ButtonEdges(1, 1), (Edges{1, 0, 0}));
    EXPECT_EQ(Device_GetRawX(1), 31);
    Send(Pointer(Host::EventKind::PointerUp, 8, 32, 42));
    IO_Update();
    EXPECT_EQ(ButtonEdges(1, 1), (Edges{0, 0, 1}));
    // Device 10 is out of range and reads as 0.
    EXPECT_EQ(Device_GetRawX(10), 0);
}

TEST_F(WindowInput, FocusAndClearsForgetHeldInput)
{
    Send(Key(true, 'A'));
    Send(Mouse(Host::EventKind::MouseDown, 1));
    Type("hi");
    // The focus goes in the same step as the presses, so not even their press edges reach the
    // game.
    Send(Make(Host::EventKind::FocusLost));
    IO_Update();
    EXPECT_EQ(KeyEdges('A'), (Edges{0, 0, 0}));
    EXPECT_EQ(ButtonEdges(1), (Edges{0, 0, 0}));
    EXPECT_EQ(IO_GetKeyboardString(), "hi") << "losing the focus keeps the typed text";

    Send(Key(true, 'A'));
    IO_Update();
    // Takes effect at once: the two checks below run without another merge.
    IO_Clear();
    EXPECT_EQ(KeyEdges('A'), (Edges{0, 0, 0}));
    EXPECT_EQ(IO_GetKeyboardString(), "");
    IO_Update();
    EXPECT_EQ(KeyEdges('A'), (Edges{0, 0, 0})) << "the window side was cleared too";
    EXPECT_EQ(IO_KeyPressed(1), 0);
}

TEST_F(WindowInput, TheWheelLastsOneStep)
{
    Host::Event wheel = Make(Host::EventKind::MouseWheel);
    wheel.wheel = Host::WheelEvent{3, 4, 0, 1};
    Send(wheel);
    IO_Update();
    EXPECT_EQ(IO_WheelUp(0), 1);
    EXPECT_EQ(IO_WheelDown(0), 0);
    IO_Update();
    EXPECT_EQ(IO_WheelUp(0), 0);
    // The sign of dy picks the direction, with positive as up. Only this field of the reused event
    // changes.
    wheel.wheel.dy = -1;
    Send(wheel);
    // Sent after the wheel event, whose own position was 3, 4, so the step ends at 50, 60.
    Send(Mouse(Host::EventKind::MouseMove, 0, 50, 60));
    IO_Update();
    EXPECT_EQ(IO_WheelDown(0), 1);
    EXPECT_EQ(Device_GetRawX(0), 50);
    EXPECT_EQ(g_InputState.mouseY, 60);
}

TEST_F(WindowInput, AVirtualKeyPressesWhileTouched)
{
    VirtualKey* key = IO_VirtualKey(IO_VirtualKeyFindFree());
    ASSERT_NE(key, nullptr);
    *key = VirtualKey{VIRTUAL_KEY_IN_USE, key->index, 0, 0, 100, 100, 100, 100, {}, 'K', 0};
    // Covers the same area as the first key, so the touch at 50, 50 lies inside both and only the
    // slot number can explain a different result.
    VirtualKey* far = IO_VirtualKey(40);
    *far = VirtualKey{VIRTUAL_KEY_IN_USE, 40, 0, 0, 100, 100, 100, 100, {}, 'F', 0};

    std::vector<Edges> seen;
    for (int step = 0; step < 3; ++step)
    {
        Send(Pointer(step == 0 ? Host::EventKind::PointerDown : Host::EventKind::PointerMove, 1, 50, 50));
        // Copy the pointer frame before the merge, so that IO_Update works with the contact just
        // sent.
        IO_CopyPointerFrame();
        IO_Update();
        seen.push_back(KeyEdges('K'));
        EXPECT_EQ(KeyEdges('F'), (Edges{0, 0, 0})) << "slot 40 is beyond the 32-bit hit mask";
    }
    Send(Pointer(Host::EventKind::PointerUp, 1, 50, 50));
    IO_CopyPointerFrame();
    IO_Update();
    seen.push_back(KeyEdges('K'));
    // Unlike a physical key, which starts with {1, 1, 0}, a virtual key shows only the press in
    // its first step and counts as down from the second.
    EXPECT_EQ(seen, (std::vector<Edges>{{0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
}

TEST_F(WindowInput, VirtualKeysRoundTripThroughAGameSave)
{
    *IO_VirtualKey(3) = VirtualKey{VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_VISIBLE, 3, 1, 2, 11, 22, 10, 20, {}, 'Q', 0};
    IBuffer buffer;
    IO_SaveState(buffer);
    // Empties the table, so the values checked below can only come from the load.
    IO_VirtualKeyClearAll();
    // Saving leaves the position behind the written data; loading has to start from the beginning.
    buffer.Seek(0, 0);
    ASSERT_TRUE(IO_LoadState(buffer));
    const VirtualKey* k = IO_VirtualKey(3);
    EXPECT_EQ(k->flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_VISIBLE);
    EXPECT_EQ(k->index, 3);
    EXPECT_EQ(k->right, 11);
    EXPECT_EQ(k->keyCode, 'Q');

    // A wrong tag or a count the table cannot hold changes nothing.
    for (int32_t head : {851, 852})
    {
        IBuffer bad;
        RValue v;
        v.SetReal(head);
        bad.Write(BufferType::S32, &v);
        v.SetReal(129);
        bad.Write(BufferType::S32, &v);
        bad.Seek(0, 0);
        EXPECT_FALSE(IO_LoadState(bad)) << head;
        // Slot 3 still holds the key loaded above, which shows that a refused load leaves the
        // table as it was.
        EXPECT_EQ(IO_VirtualKey(3)->keyCode, 'Q');
        EXPECT_NE(IO_VirtualKey(127), nullptr);
    }
}

} // namespace
