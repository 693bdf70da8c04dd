// The null gamepads: no device is ever attached (headless runs).
#pragma once

#include "Host/Gamepad/Gamepad.h"

namespace Host
{

class NullGamepads final : public Gamepads
{
  public:
    std::string_view Name() const override { return "null"; }
    std::vector<PadDevice> Devices() override { return {}; }
    bool ReadController(int32_t, ControllerState&) override { return false; }
    bool ReadJoystick(int32_t, JoystickState&) override { return false; }
    void Rumble(int32_t, uint16_t, uint16_t) override {}
};

} // namespace Host
