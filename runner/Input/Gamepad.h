// Gamepad slots: standard controllers in slots 0-3, other joysticks in the pool of slots 4-11, their values with the
// previous step's, the code translation and value rules the built-ins read, and connection events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GamepadMapping;

inline constexpr int32_t GAMEPAD_CONTROLLER_SLOTS = 4;
inline constexpr int32_t GAMEPAD_POOL_SLOTS = 8;
inline constexpr int32_t GAMEPAD_DESCRIPTION_MAX = 511;

class GamepadDevice
{
  public:
    GamepadDevice(int32_t buttons, int32_t axes);
    ~GamepadDevice();

    // Posts "gamepad discovered" or "gamepad lost" when the state changes; a lost pad reads 0 everywhere.
    void SetConnected(bool connected);
    void SetDescription(const std::string& text);
    // The GUID text of 16 product bytes and the database mapping for it (or none).
    void SetGuid(const uint8_t (&guid)[16]);
    // Current values become the previous ones, then the given ones are copied in (null keeps the current ones).
    void SetValues(const float* buttons, const float* axes);
    void SetValuesWithHats(const float* buttons, const float* axes, const int32_t* hats);
    void Resize(int32_t buttons, int32_t axes, int32_t hats);
    void SetVibration(float left, float right);
    // Attaches a mapping the slot owns (null detaches), or a database one.
    void SetOwnMapping(std::unique_ptr<GamepadMapping> mapping);
    void SetDatabaseMapping(const GamepadMapping* mapping);
    const GamepadMapping* Mapping() const { return m_mapping; }

    int32_t ButtonCount() const { return int32_t(buttons.size()); }
    int32_t AxisCount() const { return int32_t(axes.size()); }
    int32_t HatCount() const { return int32_t(hats.size()); }

    bool connected = false;
    std::vector<float> buttons, previousButtons;
    std::vector<float> axes, previousAxes;
    std::vector<int32_t> hats, previousHats;
    std::string guid; // empty: none
    float threshold = 0.5f;
    float deadZone = 0.0f;
    float vibrationLeft = 0.0f, vibrationRight = 0.0f;
    std::string description;
    int32_t slot = -1;

  private:
    std::unique_ptr<GamepadMapping> m_ownMapping;
    const GamepadMapping* m_mapping = nullptr;
};

// ---- Life cycle (start-up, the window and the input phase) ----

// The eight pool slots (before the window exists).
void Gamepad_CreatePool();
// After the window: the device system (none when headless), the slots (4, and the pool unless -nodirectinput), and a
// first scan.
void Gamepad_Init(bool headless, bool noRawPool);
// Devices came or went: new ones take slots, gone ones give theirs back.
void Gamepad_Rescan();
// Once per live step: every slot polled while the window has the focus.
void Gamepad_Update();
// "gamepad discovered" for every connected slot (after a game restart).
void Gamepad_RepostConnected();
void Gamepad_Shutdown();

// ---- Slots ----

int32_t Gamepad_Count();
// Slot n, null outside the list.
GamepadDevice* Gamepad_Get(int32_t slot);
// True when a device system is open.
bool Gamepad_IsSupported();

// ---- Codes and values ----

int32_t Gamepad_MapButtonCode(int32_t slot, int32_t code);
int32_t Gamepad_MapAxisCode(int32_t slot, int32_t code);
float Gamepad_GetAxisValue(int32_t slot, int32_t code);
float Gamepad_GetButtonValue(int32_t slot, int32_t code);
bool Gamepad_IsButtonDown(int32_t slot, int32_t code);
bool Gamepad_IsButtonPressed(int32_t slot, int32_t code);
bool Gamepad_IsButtonReleased(int32_t slot, int32_t code);

// The 16 product bytes of a raw joystick: vendor and product (little-endian), six zero bytes, "PIDVID".
void Gamepad_ProductGuid(uint16_t vendor, uint16_t product, uint8_t (&out)[16]);

// A legacy joystick (1 or 2) for the joystick events: the n-th connected slot, axes 0..65535 (centre 32768), buttons
// as bits. False when there is none.
struct LegacyJoystickState
{
    uint32_t x = 32768, y = 32768;
    uint32_t buttons = 0;
};
bool Gamepad_LegacyJoystick(int32_t n, LegacyJoystickState& out);
