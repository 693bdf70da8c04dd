// The keyboard and mouse built-ins as scripts call them: the no-key/any-key and no-button/any-button forms, ranges,
// the key map, clears, the physical key state and injected keys.
#include "Input/IO_Builtins.h"
#include "Input/InputTestFixture.h"
#include "VM/Code_Function.h"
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

} // namespace
