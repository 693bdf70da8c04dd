// The keyboard and mouse built-ins as scripts call them: the no-key/any-key and no-button/any-button forms, ranges,
// the key map, clears, the physical key state and injected keys.
#include "Function/Function_Dialog.h"
#include "Function/Function_Family.h"
#include "Input/IO_Builtins.h"
#include "Input/IO_Input.h"
#include "Input/InputTestFixture.h"
#include "VM/VM_FunctionTable.h"
#include "Value/RValue.h"

namespace
{

using input_test::Down;
using input_test::WindowInput;

class Builtins : public WindowInput
{
  protected:
    void SetUp() override
    {
        WindowInput::SetUp();
        Builtin_Clear();
        Input_RegisterInteractionBuiltins();
        // The input layer's rows that the platform services' family registers.
        for (auto rows : {Input_VirtualKeyBuiltins(), Input_RecorderBuiltins(), Input_DeviceMouseBuiltins()})
            Family_Register(rows);
    }
    void TearDown() override
    {
        Builtin_Clear();
        WindowInput::TearDown();
    }
    double Call(const char* name, std::vector<double> numbers = {})
    {
        std::vector<RValue> args;
        for (double n : numbers)
            args.emplace_back(n);
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        BuiltinFunctionPtr f = nullptr;
        Builtin_GetEntry(id, nullptr, &f, nullptr);
        RValue result;
        f(result, nullptr, nullptr, int(args.size()), args.data());
        return result.ToReal();
    }
};

TEST_F(Builtins, NoKeyAnyKeyAndRanges)
{
    struct Case
    {
        const char* name;
        double key;
        double idle, held; // with no key, and while A is held
    };
    const Case cases[] = {
        {"keyboard_check", 0, 1, 0},          {"keyboard_check", 1, 0, 1},
        {"keyboard_check", 'A', 0, 1},        {"keyboard_check", -5, 0, 0},
        {"keyboard_check", 300, 0, 0},        {"keyboard_check_pressed", 256, 0, 0},
        {"keyboard_check_released", 0, 1, 1}, {"mouse_check_button_pressed", 0, 1, 1},
        {"mouse_check_button", -1, 0, 0},
    };
    IO_Update();
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, {c.key}), c.idle) << c.name << "(" << c.key << ") idle";
    Play({Down('A')});
    IO_Update();
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, {c.key}), c.held) << c.name << "(" << c.key << ") held";
    EXPECT_TRUE(Keyboard_Check('A'));
    EXPECT_FALSE(Keyboard_Check(0));
}

TEST_F(Builtins, MouseButtonsOfDevicesAndTheirClears)
{
    Send(Mouse(Host::EventKind::MouseDown, 1));
    Send(Mouse(Host::EventKind::MouseDown, 3));
    Send(Pointer(Host::EventKind::PointerDown, 1, 1, 1)); // record 0 is the mouse's: this touch is device 1
    IO_Update();
    EXPECT_EQ(Call("mouse_check_button", {-1}), 1);
    EXPECT_EQ(Call("mouse_check_button", {0}), 0);
    EXPECT_EQ(Call("device_mouse_check_button", {1, 1}), 1);
    EXPECT_EQ(Call("device_mouse_check_button", {10, 1}), 0);
    EXPECT_EQ(Call("device_mouse_x", {10}), 0);
    Call("mouse_clear", {-1});
    EXPECT_EQ(Call("mouse_check_button", {-1}), 0);
    EXPECT_EQ(Call("device_mouse_check_button", {1, 1}), 1) << "other devices keep their buttons";
}

TEST_F(Builtins, TheKeyMapThePhysicalKeysAndInjectedKeys)
{
    Call("keyboard_set_map", {'A', 'B'});
    EXPECT_EQ(Call("keyboard_get_map", {'A'}), 'B');
    Send(Key(true, 'A'));
    IO_Update();
    EXPECT_EQ(Call("keyboard_check", {'B'}), 1);
    EXPECT_EQ(Call("keyboard_check_direct", {'A'}), 1) << "the physical key, past the map";
    EXPECT_EQ(Call("keyboard_check_direct", {'B'}), 0);
    EXPECT_EQ(Call("keyboard_check_direct", {1}), 1);
    Call("keyboard_unset_map");
    EXPECT_EQ(Call("keyboard_get_map", {'A'}), 'A');
    Call("keyboard_clear", {'B'});
    EXPECT_EQ(Call("keyboard_check", {'B'}), 0);

    // An injected key reaches the game as an ordinary key message, from our own queue.
    Call("keyboard_key_press", {'Q'});
    Window_ProcessMessages();
    IO_Update();
    EXPECT_EQ(Call("keyboard_check_pressed", {'Q'}), 1);
    EXPECT_EQ(Call("keyboard_get_numlock"), 0);
    Call("keyboard_set_numlock", {1});
    EXPECT_EQ(Call("keyboard_get_numlock"), 1);
    Call("keyboard_set_numlock", {1}); // already on: nothing injected
    Window_ProcessMessages();
    IO_Update();
    EXPECT_EQ(Call("keyboard_check_pressed", {144}), 1) << "one Num Lock press";
}

TEST_F(Builtins, ReleasesWheelsClearsAndTheInertRows)
{
    // A button's press and release edges, of the mouse and of device 0.
    Send(Mouse(Host::EventKind::MouseDown, 1, 7, 9));
    IO_Update();
    const struct
    {
        const char* name;
        std::vector<double> args;
        double down, up; // after the press, after the release
    } edges[] = {
        {"mouse_check_button_released", {1}, 0, 1},
        {"mouse_check_button_released", {-1}, 0, 1},
        {"device_mouse_check_button_pressed", {0, 1}, 1, 0},
        {"device_mouse_check_button_released", {0, 1}, 0, 1},
        {"device_mouse_check_button_released", {10, 1}, 0, 0},
    };
    for (const auto& e : edges)
        EXPECT_EQ(Call(e.name, e.args), e.down) << e.name << " after the press";
    Send(Mouse(Host::EventKind::MouseUp, 1, 7, 9));
    IO_Update();
    for (const auto& e : edges)
        EXPECT_EQ(Call(e.name, e.args), e.up) << e.name << " after the release";

    // The wheel: one step each way, gone at the next update.
    Host::Event wheel = Make(Host::EventKind::MouseWheel);
    wheel.wheel.dy = 1;
    Send(wheel);
    IO_Update();
    EXPECT_EQ(Call("mouse_wheel_up"), 1);
    EXPECT_EQ(Call("mouse_wheel_down"), 0);
    wheel.wheel.dy = -1;
    Send(wheel);
    IO_Update();
    EXPECT_EQ(Call("mouse_wheel_up"), 0);
    EXPECT_EQ(Call("mouse_wheel_down"), 1);
    IO_Update();
    EXPECT_EQ(Call("mouse_wheel_down"), 0);

    // An injected release reaches the game as a key-up; io_clear forgets every held key and button.
    Call("keyboard_key_press", {'R'});
    Window_ProcessMessages();
    IO_Update();
    Call("keyboard_key_release", {'R'});
    Window_ProcessMessages();
    IO_Update();
    EXPECT_EQ(Call("keyboard_check_released", {'R'}), 1);
    Play({Down('A')});
    Send(Mouse(Host::EventKind::MouseDown, 2));
    IO_Update();
    ASSERT_EQ(Call("keyboard_check", {'A'}), 1);
    Call("io_clear");
    EXPECT_EQ(Call("keyboard_check", {'A'}), 0);
    EXPECT_EQ(Call("mouse_check_button", {2}), 0);

    // Virtual keys: shown and hidden by handle; handles outside the table are errors.
    const double key = Call("virtual_key_add", {0, 0, 10, 10, 'V'});
    ASSERT_GT(key, 0);
    const VirtualKey* v = IO_VirtualKey(int32_t(key) - 1);
    EXPECT_EQ(v->flags, 1) << "a new key is hidden";
    Call("virtual_key_show", {key});
    EXPECT_EQ(v->flags, 3);
    Call("virtual_key_hide", {key});
    EXPECT_EQ(v->flags, 1);

    // Rows that do nothing on this platform, and the stored double-click switch.
    auto leavesUndefined = [](const char* name, std::vector<RValue> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        BuiltinFunctionPtr f = nullptr;
        Builtin_GetEntry(id, nullptr, &f, nullptr);
        RValue result;
        f(result, nullptr, nullptr, int(args.size()), args.data());
        return result.Is(ValueKind::Undefined);
    };
    for (const char* name :
         {"keyboard_virtual_show", "keyboard_virtual_hide", "keyboard_virtual_status", "keyboard_virtual_height"})
        EXPECT_TRUE(leavesUndefined(name, {})) << name;
    EXPECT_TRUE(leavesUndefined("device_mouse_dbclick_enable", {RValue(0.0)}));
    EXPECT_TRUE(leavesUndefined("device_mouse_dbclick_enable", {RValue(1.0)}));
}

} // namespace
