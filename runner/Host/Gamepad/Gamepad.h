// Host gamepads: the attached game controllers and joysticks, their states and rumble, behind one small interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Host
{

// One attached device.
struct PadDevice
{
    int32_t id = -1;         // the same from plug-in to removal
    bool controller = false; // a controller of the standard class (fixed layout, two triggers, two motors)
    int32_t subtype = 1;     // a controller's kind: 1 gamepad, 2 wheel, 3 arcade stick, 4 flight stick, ...
    std::string name;
    uint16_t vendor = 0, product = 0;
    int32_t buttons = 0, axes = 0, hats = 0; // a joystick's raw counts
};

// A standard controller's state: button bits (below), triggers 0-255, sticks -32768..32767 with y pointing up.
struct ControllerState
{
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;
    int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
};

// ControllerState::buttons, bit n being the controller's button n.
enum : uint16_t
{
    kPadDpadUp = 0x0001,
    kPadDpadDown = 0x0002,
    kPadDpadLeft = 0x0004,
    kPadDpadRight = 0x0008,
    kPadStart = 0x0010,
    kPadBack = 0x0020,
    kPadLeftStick = 0x0040,
    kPadRightStick = 0x0080,
    kPadLeftShoulder = 0x0100,
    kPadRightShoulder = 0x0200,
    kPadA = 0x1000,
    kPadB = 0x2000,
    kPadX = 0x4000,
    kPadY = 0x8000,
};

// A joystick's raw state: axes -32768..32767, buttons 0 or 1, hats as direction bits (1 up, 2 right, 4 down, 8 left).
struct JoystickState
{
    std::vector<int16_t> axes;
    std::vector<uint8_t> buttons;
    std::vector<uint8_t> hats;
};

class Gamepads
{
  public:
    virtual ~Gamepads() = default;
    virtual std::string_view Name() const = 0; // "sdl" or "null"
    // The devices attached now; new ones are opened, removed ones closed.
    virtual std::vector<PadDevice> Devices() = 0;
    // The current state; false when the device is gone.
    virtual bool ReadController(int32_t id, ControllerState& out) = 0;
    virtual bool ReadJoystick(int32_t id, JoystickState& out) = 0;
    // Motor speeds 0-65535 (standard controllers).
    virtual void Rumble(int32_t id, uint16_t low, uint16_t high) = 0;
};

// The SDL game controllers and joysticks ("sdl"), or none ("null", which always opens). Null with the reason when the
// named system cannot start.
std::unique_ptr<Gamepads> OpenGamepads(std::string_view name, std::string& reason);

} // namespace Host
