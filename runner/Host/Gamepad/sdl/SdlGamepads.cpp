// The SDL2 gamepads: standard controllers through the game-controller API, every other joystick raw.
#include "Host/Gamepad/Gamepad.h"
#include "Host/Gamepad/null/NullGamepads.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace Host
{
namespace
{

// The controller kinds that have the standard layout and motors.
bool StandardClass(SDL_GameControllerType type)
{
    // A controller of another type is opened as a raw joystick by Devices, even when SDL has a
    // mapping for it.
    return type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE;
}

int32_t Subtype(SDL_JoystickType type)
{
    switch (type)
    {
    case SDL_JOYSTICK_TYPE_WHEEL:
        return 2;
    case SDL_JOYSTICK_TYPE_ARCADE_STICK:
        return 3;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
        return 4;
    case SDL_JOYSTICK_TYPE_DANCE_PAD:
        return 5;
    case SDL_JOYSTICK_TYPE_GUITAR:
        return 6;
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
        return 8;
    case SDL_JOYSTICK_TYPE_ARCADE_PAD:
        return 19;
    default:
        return 1;
    }
}

// Flips an axis. -32768 has no positive counterpart in 16 bits: a plain negation would wrap back
// to -32768, and a stick pushed fully one way would read as fully the other.
int16_t Negate(int16_t v)
{
    return v == -32768 ? int16_t(32767) : int16_t(-v);
}

uint8_t Trigger(int16_t v)
{
    // Scales 0..32767 to 0..255, rounding down: 16384 gives 127, 32767 gives 255. Negative values
    // count as released. The product is at most 8355585, well inside 32 bits.
    return uint8_t(std::clamp(int32_t(v), 0, 32767) * 255 / 32767);
}

// The SDL handle of one device: Devices opens it as one or the other, never both. Copies share the
// handle and nothing closes by itself, so SdlGamepads::Close must be called once for each device.
struct Open
{
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
};

// Devices alone fills and prunes the table of open handles; the reads and Rumble just look ids up
// in it. Until Devices has listed a device, its id is therefore unknown to them.
class SdlGamepads final : public Gamepads
{
  public:
    ~SdlGamepads() override
    {
        // The handles must be closed while the SDL subsystems still run; the quit after this loop
        // matches the start in OpenGamepads.
        for (auto& [id, open] : m_open)
            Close(open);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    }

    std::string_view Name() const override { return "sdl"; }

    // Moves the handle of each device still present from m_open to `still`, opening those that are
    // new. What remains in m_open at the end has been unplugged and is closed.
    std::vector<PadDevice> Devices() override
    {
        SDL_GameControllerUpdate();
        std::vector<PadDevice> out;
        std::map<int32_t, Open> still;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
        {
            PadDevice d;
            // The index `i` may name another device on the next call; the instance id stays with
            // the device while it is attached, so it is the key.
            d.id = SDL_JoystickGetDeviceInstanceID(i);
            if (d.id < 0) continue;
            d.vendor = SDL_JoystickGetDeviceVendor(i);
            d.product = SDL_JoystickGetDeviceProduct(i);
            d.controller = SDL_IsGameController(i) && StandardClass(SDL_GameControllerTypeForIndex(i));
            d.subtype = Subtype(SDL_JoystickGetDeviceType(i));
            const char* name = SDL_JoystickNameForIndex(i);
            d.name = name ? name : "";
            auto it = m_open.find(d.id);
            Open open = it != m_open.end() ? it->second : Open{};
            // Taken out of the old table so that the closing loop below leaves this handle alone.
            if (it != m_open.end()) m_open.erase(it);
            // A handle carried over is not opened again: SDL counts opens, and one close would no
            // longer free the device.
            if (!open.controller && !open.joystick)
            {
                if (d.controller)
                    open.controller = SDL_GameControllerOpen(i);
                else
                    open.joystick = SDL_JoystickOpen(i);
            }
            // The joystick of a controller belongs to the controller handle, so it is used for the
            // counts but not stored or closed separately.
            SDL_Joystick* j = open.controller ? SDL_GameControllerGetJoystick(open.controller) : open.joystick;
            // A device that would not open is neither listed nor stored, so the next call tries it
            // again.
            if (!j) continue;
            d.buttons = SDL_JoystickNumButtons(j);
            d.axes = SDL_JoystickNumAxes(j);
            d.hats = SDL_JoystickNumHats(j);
            still[d.id] = open;
            out.push_back(std::move(d));
        }
        for (auto& [id, open] : m_open)
            Close(open);
        m_open = std::move(still);
        return out;
    }

    bool ReadController(int32_t id, ControllerState& out) override
    {
        auto it = m_open.find(id);
        if (it == m_open.end() || !it->second.controller) return false;
        SDL_GameController* c = it->second.controller;
        // An unplugged device keeps its table entry until the next Devices call, so being found
        // there does not prove it is attached.
        if (!SDL_GameControllerGetAttached(c)) return false;
        SDL_GameControllerUpdate();
        static constexpr std::pair<SDL_GameControllerButton, uint16_t> kButtons[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight},
            {SDL_CONTROLLER_BUTTON_START, kPadStart},
            {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftStick},
            {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightStick},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
            {SDL_CONTROLLER_BUTTON_A, kPadA},
            {SDL_CONTROLLER_BUTTON_B, kPadB},
            {SDL_CONTROLLER_BUTTON_X, kPadX},
            {SDL_CONTROLLER_BUTTON_Y, kPadY},
        };
        // Cleared only once the device is known to be there: a false return leaves the caller's
        // state untouched, and the button bits below are ORed into zero.
        out = ControllerState{};
        for (auto [button, bit] : kButtons)
            if (SDL_GameControllerGetButton(c, button)) out.buttons |= bit;
        out.leftTrigger = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        out.rightTrigger = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        // SDL's stick y points down; the controller form points up.
        out.leftX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        out.leftY = Negate(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        out.rightX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        out.rightY = Negate(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        return true;
    }

    bool ReadJoystick(int32_t id, JoystickState& out) override
    {
        auto it = m_open.find(id);
        if (it == m_open.end() || !it->second.joystick) return false;
        SDL_Joystick* j = it->second.joystick;
        if (!SDL_JoystickGetAttached(j)) return false;
        SDL_JoystickUpdate();
        // SDL reports a failed count as a negative number; unclamped, it would become a huge
        // size_t in resize.
        out.axes.resize(size_t(std::max(SDL_JoystickNumAxes(j), 0)));
        out.buttons.resize(size_t(std::max(SDL_JoystickNumButtons(j), 0)));
        out.hats.resize(size_t(std::max(SDL_JoystickNumHats(j), 0)));
        for (size_t a = 0; a < out.axes.size(); ++a)
            out.axes[a] = SDL_JoystickGetAxis(j, int(a));
        for (size_t b = 0; b < out.buttons.size(); ++b)
            out.buttons[b] = SDL_JoystickGetButton(j, int(b)) ? 1 : 0;
        // The four low bits are SDL's own up, right, down and left, in the order JoystickState
        // uses: up and right together read 3.
        for (size_t h = 0; h < out.hats.size(); ++h)
            out.hats[h] = SDL_JoystickGetHat(j, int(h)) & 0x0F;
        return true;
    }

    // One call runs the motors for 1000 ms at most, so a longer rumble needs repeated calls; each
    // replaces the one before, and zero speeds stop it. Raw joysticks and unknown ids are ignored.
    void Rumble(int32_t id, uint16_t low, uint16_t high) override
    {
        auto it = m_open.find(id);
        if (it != m_open.end() && it->second.controller)
            SDL_GameControllerRumble(it->second.controller, low, high, 1000);
    }

  private:
    static void Close(Open& open)
    {
        if (open.controller) SDL_GameControllerClose(open.controller);
        if (open.joystick) SDL_JoystickClose(open.joystick);
        // Clearing both pointers makes a second Close of the same entry harmless.
        open = Open{};
    }

    std::map<int32_t, Open> m_open;
};

} // namespace

std::unique_ptr<Gamepads> OpenGamepads(std::string_view name, std::string& reason)
{
    // Answered before SDL is touched, so this choice works where SDL cannot start.
    if (name == "null") return std::make_unique<NullGamepads>();
    if (name != "sdl")
    {
        reason = "unknown gamepad system";
        return nullptr;
    }
    // Our own mappings apply to raw joysticks; SDL's built-in ones only decide which controllers are standard. The
    // gamepad layer polls only while the game window has the focus, so SDL need not drop input without it (an
    // offscreen window never has it).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A failed start returns without an object, so the destructor's SDL_QuitSubSystem runs only
    // after a start that succeeded.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0)
    {
        reason = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlGamepads>();
}

} // namespace Host
