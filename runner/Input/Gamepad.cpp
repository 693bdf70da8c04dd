// Gamepad slots: devices and their slots, polling, code translation and value rules.
#include "Input/Gamepad.h"

#include "DataFile/DataFile.h"
#include "Host/Gamepad/Gamepad.h"
#include "Input/GamepadMapping.h"
#include "Input/Input_Async.h"
#include "Platform/Console.h"
#include "DataFile/LoadedGame.h"
#include "Base/WindowState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Ties host devices to numbered slots and answers button and axis queries from the values stored
// in those slots. Gamepad_Init opens the device system and fills g_slots, Gamepad_Rescan matches
// g_attached against the devices present through Attach and Release, and Gamepad_Update polls each
// attached device into its slot. A poll shifts the current values into the previous ones, and the
// pressed and released queries compare the two. Script codes go through the Map functions first
// and then to the value functions, which read flag bits out of the mapped code. Everything shares
// the file's globals without locking, so calls belong on one thread.
constexpr int32_t kControllerButtons = 16, kControllerAxes = 4;
// Starting sizes only: the first successful poll of a pool slot resizes it to what the device
// reports.
constexpr int32_t kPoolButtons = 128, kPoolAxes = 40;

// One attached device and the slot it drives.
struct Attached
{
    // The host's device id, by which Gamepad_Rescan recognises a device it already knows.
    int32_t id;
    int32_t slot; // -1: none (the pool was full)
    bool controller;
    std::string name;
};

std::unique_ptr<Host::Gamepads> g_system;
std::vector<std::unique_ptr<GamepadDevice>> g_slots;
// Holds devices only between Gamepad_CreatePool and Gamepad_Init, which moves them into g_slots or
// drops them.
std::vector<std::unique_ptr<GamepadDevice>> g_pool;
std::vector<int32_t> g_freePool; // the next free pool slot at the back
std::vector<Attached> g_attached;
bool g_rawPool = true;

// Devices that are standard controllers seen through their raw side: never given a pool slot.
constexpr std::pair<uint16_t, uint16_t> kSkipped[] = {{0x28DE, 0x11FF}, {0x045E, 0x02A1}, {0x045E, 0x028E}};

// Gates both attaching and polling of controllers; raw joysticks do not depend on it.
bool ControllersEnabled()
{
    return g_LoadedGame.firstPass.header.optionFlags & 4;
}

const char* ControllerDescription(int32_t subtype)
{
    switch (subtype)
    {
    case 1:
        return "XInput STANDARD GAMEPAD";
    case 2:
        return "XInput WHEEL";
    case 3:
        return "XInput ARCADE STICK";
    case 4:
        return "XInput FLIGHT STICK";
    case 5:
        return "XInput DANCE PAD";
    case 6:
    case 7:
    case 11:
        return "XInput GUITAR";
    case 8:
        return "XInput DRUM KIT";
    case 19:
        return "XInput ARCADE PAD";
    default:
        return "XInput device";
    }
}

// Growing leaves null entries that the caller must fill; Gamepad_Init does so straight afterwards.
void SetCount(int32_t n)
{
    g_DebugConsole->Output("Attempting to set gamepadcount to %d\n", n);
    if (size_t(n) == g_slots.size()) return;
    g_slots.resize(size_t(std::max(n, 0)));
}

// Dividing by 32768 makes -32768 exactly -1 and 16384 exactly 0.5, while 32767 ends just below 1.
float AxisOf(int16_t raw)
{
    return std::max(float(raw) / 32768.0f, -1.0f);
}

bool Skipped(uint16_t vendor, uint16_t product)
{
    for (auto [v, p] : kSkipped)
        if (v == vendor && p == product) return true;
    return false;
}

// Controller slots have no free list: one is free when no g_attached record names it, so erasing
// the record is what gives it back.
bool SlotUsedByController(int32_t slot)
{
    for (const Attached& a : g_attached)
        if (a.controller && a.slot == slot) return true;
    return false;
}

// A mapped raw device: 17 mapped buttons and 4 mapped axes first, then every raw one no entry took.
void ApplyMapping(GamepadDevice& pad, const GamepadMapping& m, const Host::JoystickState& raw)
{
    static constexpr int32_t kButtonEntries[17] = {MAP_A,
                                                   MAP_B,
                                                   MAP_X,
                                                   MAP_Y,
                                                   MAP_LEFTSHOULDER,
                                                   MAP_RIGHTSHOULDER,
                                                   MAP_LEFTTRIGGER,
                                                   MAP_RIGHTTRIGGER,
                                                   MAP_GUIDE,
                                                   MAP_START,
                                                   MAP_LEFTSTICK,
                                                   MAP_RIGHTSTICK,
                                                   MAP_DPUP,
                                                   MAP_DPDOWN,
                                                   MAP_DPLEFT,
                                                   MAP_DPRIGHT,
                                                   MAP_BACK};
    static constexpr int32_t kAxisEntries[4] = {MAP_LEFTX, MAP_LEFTY, MAP_RIGHTX, MAP_RIGHTY};
    // Marks raw inputs already passed on by an entry of their own kind. An axis that feeds a
    // mapped button is not marked and so appears again among the trailing axes.
    std::vector<bool> buttonTaken(raw.buttons.size()), axisTaken(raw.axes.size());
    // These readers give 0 for an index the device does not have, so a mapping written for a
    // larger device cannot read past the arrays.
    auto rawAxis = [&](int32_t i)
    { return i >= 0 && size_t(i) < raw.axes.size() ? AxisOf(raw.axes[size_t(i)]) : 0.0f; };
    auto rawButton = [&](int32_t i)
    { return i >= 0 && size_t(i) < raw.buttons.size() ? float(raw.buttons[size_t(i)]) : 0.0f; };
    auto rawHat = [&](const GamepadBinding& b)
    {
        const bool on = b.index >= 0 && size_t(b.index) < raw.hats.size() && (raw.hats[size_t(b.index)] & b.hatMask);
        return on ? 1.0f : 0.0f;
    };
    std::vector<float> buttons, axes;
    for (int32_t entry : kButtonEntries)
    {
        const GamepadBinding& b = m.entries[entry];
        float v = 0.0f;
        // An axis used as a button is moved from -1..1 to 0..1: raw 16384 reads as 0.5 and becomes
        // 0.75.
        if (b.kind == MappingKind::Axis)
            v = (rawAxis(b.index) + 1.0f) / 2.0f;
        else if (b.kind == MappingKind::Button)
        {
            v = rawButton(b.index);
            if (b.index >= 0 && size_t(b.index) < buttonTaken.size()) buttonTaken[size_t(b.index)] = true;
        }
        else if (b.kind == MappingKind::Hat)
            v = rawHat(b);
        // Pushed even when the entry is unbound and v is 0, so each mapped button keeps its fixed
        // index: MAP_A is 0 and MAP_BACK is 16.
        buttons.push_back(v);
    }
    for (int32_t entry : kAxisEntries)
    {
        const GamepadBinding& b = m.entries[entry];
        float v = 0.0f;
        if (b.kind == MappingKind::Axis)
        {
            v = rawAxis(b.index);
            if (b.index >= 0 && size_t(b.index) < axisTaken.size()) axisTaken[size_t(b.index)] = true;
        }
        else if (b.kind == MappingKind::Button)
            v = rawButton(b.index);
        else if (b.kind == MappingKind::Hat)
            v = rawHat(b);
        axes.push_back(v);
    }
    // Leftovers close up behind the mapped buttons. If only raw buttons 0 and 2 of four are taken,
    // raw 1 lands at index 17 and raw 3 at 18.
    for (size_t i = 0; i < raw.buttons.size(); ++i)
        if (!buttonTaken[i]) buttons.push_back(float(raw.buttons[i]));
    for (size_t i = 0; i < raw.axes.size(); ++i)
        if (!axisTaken[i]) axes.push_back(AxisOf(raw.axes[i]));
    // The resize must come first, because SetValues copies as many values as the slot has, not as
    // many as the arrays hold. The hat count is left as it was.
    pad.Resize(int32_t(buttons.size()), int32_t(axes.size()), pad.HatCount());
    pad.SetValues(buttons.data(), axes.data());
}

// Also the place where a pool slot becomes connected, since Attach only names it. A failed read
// marks the slot lost but keeps the device attached, so the next poll tries again and can bring it
// back.
void PollJoystick(Attached& a)
{
    GamepadDevice* pad = Gamepad_Get(a.slot);
    if (!pad) return;
    Host::JoystickState raw;
    if (!g_system->ReadJoystick(a.id, raw))
    {
        pad->SetConnected(false);
        g_DebugConsole->Output("Lost device -> %s - %08x\n", a.name.c_str(), 0x8007001Eu);
        return;
    }
    if (const GamepadMapping* m = pad->Mapping())
        ApplyMapping(*pad, *m, raw);
    else
    {
        std::vector<float> buttons(raw.buttons.begin(), raw.buttons.end()), axes;
        for (int16_t v : raw.axes)
            axes.push_back(AxisOf(v));
        std::vector<int32_t> hats(raw.hats.begin(), raw.hats.end());
        pad->Resize(int32_t(buttons.size()), int32_t(axes.size()), int32_t(hats.size()));
        pad->SetValuesWithHats(buttons.data(), axes.data(), hats.data());
    }
    // Comes after the values are stored, so the slot already holds real readings when the
    // discovery event is posted.
    pad->SetConnected(true);
}

// A failed read is not retried as it is for a joystick: the slot is then no longer connected and
// this returns early, until the device is attached anew.
void PollController(Attached& a)
{
    GamepadDevice* pad = Gamepad_Get(a.slot);
    if (!pad || !pad->connected) return;
    Host::ControllerState s;
    if (!g_system->ReadController(a.id, s))
    {
        pad->SetDescription("");
        pad->SetConnected(false);
        return;
    }
    float buttons[kControllerButtons];
    for (int32_t j = 0; j < kControllerButtons; ++j)
        buttons[j] = (s.buttons >> j) & 1 ? 1.0f : 0.0f;
    // The triggers replace whatever bits 10 and 11 gave, as analogue values: 51 of 255 reads as
    // 0.2.
    buttons[10] = float(s.leftTrigger) / 255.0f;
    buttons[11] = float(s.rightTrigger) / 255.0f;
    const float axes[kControllerAxes] = {AxisOf(s.leftX), AxisOf(s.leftY), AxisOf(s.rightX), AxisOf(s.rightY)};
    pad->SetValues(buttons, axes);
    // Sent on each successful poll, so a change made through SetVibration reaches the device at
    // the next one. SetVibration's clamp to 0..1 keeps the product within 16 bits.
    g_system->Rumble(a.id, uint16_t(pad->vibrationLeft * 65535.0f), uint16_t(pad->vibrationRight * 65535.0f));
}

// A device without a slot (-1) gets null here and returns, which keeps -1 out of the free list. A
// pool slot goes to the back of the list and is therefore the next one handed out.
void Release(const Attached& a)
{
    GamepadDevice* pad = Gamepad_Get(a.slot);
    if (!pad) return;
    pad->SetDescription("");
    pad->SetConnected(false);
    if (!a.controller) g_freePool.push_back(a.slot);
}

void Attach(const Host::PadDevice& d)
{
    Attached a{d.id, -1, d.controller, d.name};
    if (d.controller)
    {
        // Returning before the record is stored means that each later rescan tries this device
        // again, as also happens when all four controller slots are taken.
        if (!ControllersEnabled()) return;
        for (int32_t s = 0; s < GAMEPAD_CONTROLLER_SLOTS && a.slot < 0; ++s)
            if (!SlotUsedByController(s)) a.slot = s;
        GamepadDevice* pad = Gamepad_Get(a.slot);
        if (!pad) return;
        pad->SetConnected(true);
        pad->SetDescription(ControllerDescription(d.subtype));
    }
    else
    {
        if (!g_rawPool || Skipped(d.vendor, d.product)) return;
        // With the pool empty the device is still recorded, with slot -1. Rescans then count it as
        // known, so it gets a slot only after it has gone and come back.
        if (!g_freePool.empty())
        {
            a.slot = g_freePool.back();
            g_freePool.pop_back();
        }
        if (GamepadDevice* pad = Gamepad_Get(a.slot))
        {
            uint8_t guid[16];
            Gamepad_ProductGuid(d.vendor, d.product, guid);
            pad->SetGuid(guid);
            // SetGuid has to run first, since it looks up the mapping whose name is preferred over
            // the device's own.
            pad->SetDescription(pad->Mapping() ? pad->Mapping()->name : d.name);
        }
    }
    g_attached.push_back(std::move(a));
}

// An axis read as a button: its negative half with 0x2000, else its positive half; both compare against minus the
// dead zone.
float HalfAxis(float v, float dz, int32_t code)
{
    // With a dead zone of 0.2 and code 0x3000, -0.5 reads as 0.5 and -0.1 as 0. The value is not
    // rescaled past the dead zone, unlike in Gamepad_GetAxisValue.
    if (code & 0x2000) return v < -dz ? std::fabs(v) : 0.0f;
    return v > -dz ? v : 0.0f;
}

// Strips the flag bits: 0x3002, the negative half of an axis, gives index 2.
int32_t AxisIndexOfButtonCode(int32_t code)
{
    return code & ~(0x1000 | 0x2000 | 0x4000);
}

// The value a button-like code reads: a button, or a half axis for codes with 0x1000.
bool ButtonLike(const GamepadDevice& pad, int32_t code, const std::vector<float>& buttons,
                const std::vector<float>& axes, float& out)
{
    if (code < 0) return false;
    if (code & 0x1000)
    {
        const int32_t i = AxisIndexOfButtonCode(code);
        if (size_t(i) >= axes.size()) return false;
        out = HalfAxis(axes[size_t(i)], pad.deadZone, code);
        return true;
    }
    if (size_t(code) >= buttons.size()) return false;
    out = buttons[size_t(code)];
    return true;
}

} // namespace

// ---- GamepadDevice ----

GamepadDevice::GamepadDevice(int32_t buttonCount, int32_t axisCount)
{
    Resize(buttonCount, axisCount, 0);
}

// Defined here because the header only forward-declares GamepadMapping, and destroying
// m_ownMapping needs the complete type.
GamepadDevice::~GamepadDevice() = default;

// Repeated calls with the same state do nothing, so the pollers can call this each time without
// flooding the event queue. The event carries slot, which must be set before the first call.
void GamepadDevice::SetConnected(bool on)
{
    if (on == connected) return;
    connected = on;
    const AsyncMapEntry entries[] = {{"event_type", 0, on ? "gamepad discovered" : "gamepad lost"},
                                     {"pad_index", double(slot), nullptr}};
    Input_PostEvent(ASYNC_EVENT_SYSTEM, entries, 2);
    if (on) return;
    // The previous values are cleared too, so with a threshold above 0 a lost pad does not show
    // its held buttons as released.
    std::fill(buttons.begin(), buttons.end(), 0.0f);
    std::fill(previousButtons.begin(), previousButtons.end(), 0.0f);
    std::fill(axes.begin(), axes.end(), 0.0f);
    std::fill(previousAxes.begin(), previousAxes.end(), 0.0f);
    std::fill(hats.begin(), hats.end(), 0);
    std::fill(previousHats.begin(), previousHats.end(), 0);
}

void GamepadDevice::SetDescription(const std::string& text)
{
    if (text != description) description = text.substr(0, GAMEPAD_DESCRIPTION_MAX);
}

void GamepadDevice::SetGuid(const uint8_t (&bytes)[16])
{
    static const char kHex[] = "0123456789abcdef";
    guid.clear();
    for (uint8_t b : bytes)
    {
        // High digit first: 0x5E adds "5e", and 16 bytes make 32 characters.
        guid += kHex[b >> 4];
        guid += kHex[b & 15];
    }
    SetDatabaseMapping(Gamepad_FindMapping(bytes));
}

// Call this once per poll: a second call with the same values makes previous equal to current and
// wipes out a press or release. Arrays that are not null must hold at least ButtonCount and
// AxisCount values. With a null array the history still shifts.
void GamepadDevice::SetValues(const float* newButtons, const float* newAxes)
{
    previousButtons = buttons;
    previousAxes = axes;
    if (newButtons) std::copy(newButtons, newButtons + buttons.size(), buttons.begin());
    if (newAxes) std::copy(newAxes, newAxes + axes.size(), axes.begin());
}

void GamepadDevice::SetValuesWithHats(const float* newButtons, const float* newAxes, const int32_t* newHats)
{
    SetValues(newButtons, newAxes);
    previousHats = hats;
    if (newHats) std::copy(newHats, newHats + hats.size(), hats.begin());
}

// Keeps each current array and its previous one the same length. Values that fit are kept, new
// ones start at 0 and negative counts become 0.
void GamepadDevice::Resize(int32_t buttonCount, int32_t axisCount, int32_t hatCount)
{
    buttons.resize(size_t(std::max(buttonCount, 0)));
    previousButtons.resize(buttons.size());
    axes.resize(size_t(std::max(axisCount, 0)));
    previousAxes.resize(axes.size());
    hats.resize(size_t(std::max(hatCount, 0)));
    previousHats.resize(hats.size());
}

void GamepadDevice::SetVibration(float left, float right)
{
    vibrationLeft = std::clamp(left, 0.0f, 1.0f);
    vibrationRight = std::clamp(right, 0.0f, 1.0f);
}

void GamepadDevice::SetOwnMapping(std::unique_ptr<GamepadMapping> mapping)
{
    // Assigning frees a mapping owned before; m_mapping is repointed at once so that it does not
    // keep the old address.
    m_ownMapping = std::move(mapping);
    m_mapping = m_ownMapping.get();
}

// The pointer is borrowed, so the mapping must outlive its use by this slot. Any mapping the slot
// owned is freed.
void GamepadDevice::SetDatabaseMapping(const GamepadMapping* mapping)
{
    m_ownMapping.reset();
    m_mapping = mapping;
}

// ---- Life cycle ----

void Gamepad_CreatePool()
{
    // Lets Gamepad_Init call this again without making a second set.
    if (!g_pool.empty()) return;
    for (int32_t n = 0; n < GAMEPAD_POOL_SLOTS; ++n)
        g_pool.push_back(std::make_unique<GamepadDevice>(kPoolButtons, kPoolAxes));
}

void Gamepad_Init(bool headless, bool noRawPool)
{
    std::string reason;
    g_system = Host::OpenGamepads(headless ? "null" : "sdl", reason);
    if (!g_system)
    {
        g_DebugConsole->Output("Gamepads: %s\n", reason.c_str());
        // The null system stands in when the real one cannot be opened, and Gamepad_IsSupported
        // then answers false.
        g_system = Host::OpenGamepads("null", reason);
    }
    g_rawPool = !noRawPool;
    Gamepad_CreatePool();
    SetCount(GAMEPAD_CONTROLLER_SLOTS + (g_rawPool ? GAMEPAD_POOL_SLOTS : 0));
    for (int32_t s = 0; s < GAMEPAD_CONTROLLER_SLOTS; ++s)
        g_slots[size_t(s)] = std::make_unique<GamepadDevice>(kControllerButtons, kControllerAxes);
    g_freePool.clear();
    if (g_rawPool)
        for (int32_t n = 0; n < GAMEPAD_POOL_SLOTS; ++n)
        {
            g_slots[size_t(GAMEPAD_CONTROLLER_SLOTS + n)] = std::move(g_pool[size_t(n)]);
            // Inserting at the front leaves the list as 11, 10, ... 4, so taking from the back
            // hands out slot 4 first.
            g_freePool.insert(g_freePool.begin(), GAMEPAD_CONTROLLER_SLOTS + n);
        }
    g_pool.clear();
    // Numbers the slots before the rescan, because attaching a controller posts an event that
    // carries the slot number.
    for (size_t s = 0; s < g_slots.size(); ++s)
        g_slots[s]->slot = int32_t(s);
    g_attached.clear();
    Gamepad_Rescan();
}

void Gamepad_Rescan()
{
    if (!g_system) return;
    const std::vector<Host::PadDevice> devices = g_system->Devices();
    // Gone devices are released before new ones attach, so a slot freed here can be taken in the
    // same pass. The index stays put after an erase, as the next record has moved into its place.
    for (size_t i = 0; i < g_attached.size();)
    {
        const bool present = std::any_of(devices.begin(), devices.end(),
                                         [&](const Host::PadDevice& d) { return d.id == g_attached[i].id; });
        if (present)
        {
            ++i;
            continue;
        }
        Release(g_attached[i]);
        g_attached.erase(g_attached.begin() + std::ptrdiff_t(i));
    }
    for (const Host::PadDevice& d : devices)
        if (std::none_of(g_attached.begin(), g_attached.end(), [&](const Attached& a) { return a.id == d.id; }))
            Attach(d);
}

void Gamepad_Update()
{
    if (!g_system || !g_WindowState.focus) return;
    for (Attached& a : g_attached)
        if (!a.controller) PollJoystick(a);
    if (!ControllersEnabled()) return;
    for (Attached& a : g_attached)
        if (a.controller) PollController(a);
}

void Gamepad_RepostConnected()
{
    // Posts directly, because SetConnected stays silent for a slot whose state does not change.
    for (const auto& pad : g_slots)
        if (pad && pad->connected)
        {
            const AsyncMapEntry entries[] = {{"event_type", 0, "gamepad discovered"},
                                             {"pad_index", double(pad->slot), nullptr}};
            Input_PostEvent(ASYNC_EVENT_SYSTEM, entries, 2);
        }
}

void Gamepad_Shutdown()
{
    // With the slots gone, Gamepad_Get gives null for any number and the queries read 0 or false.
    // Gamepad_Update and Gamepad_Rescan do nothing once g_system is reset.
    g_attached.clear();
    g_slots.clear();
    SetCount(0);
    g_pool.clear();
    g_freePool.clear();
    g_system.reset();
}

// ---- Slots ----

int32_t Gamepad_Count()
{
    return int32_t(g_slots.size());
}

// Callers rely on null for -1 and other numbers outside the list, so they pass a slot on without
// checking it first.
GamepadDevice* Gamepad_Get(int32_t slot)
{
    return slot >= 0 && size_t(slot) < g_slots.size() ? g_slots[size_t(slot)].get() : nullptr;
}

bool Gamepad_IsSupported()
{
    return g_system && g_system->Name() != "null";
}

// ---- Codes and values ----

int32_t Gamepad_MapButtonCode(int32_t slot, int32_t code)
{
    if (code < 32768) return code;
    static constexpr int32_t kController[16] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
    const bool controller = slot >= 0 && slot < GAMEPAD_CONTROLLER_SLOTS;
    if (code >= 32769 && code <= 32784) return controller ? kController[code - 32769] : code - 32769;
    return controller ? 0 : code;
}

// The 0x8000 flag asks Gamepad_GetAxisValue to negate, which turns both vertical axes of a
// controller: 32786 gives 0x8001 on slot 0 but 1 on slot 5. Map a code only once: 0x8001 is itself
// above 32767, and a second pass on a controller slot would give 0.
int32_t Gamepad_MapAxisCode(int32_t slot, int32_t code)
{
    if (code < 32768) return code;
    static constexpr int32_t kController[4] = {0, 0x8001, 2, 0x8003};
    const bool controller = slot >= 0 && slot < GAMEPAD_CONTROLLER_SLOTS;
    if (code >= 32785 && code <= 32788) return controller ? kController[code - 32785] : code - 32785;
    return controller ? 0 : code;
}

float Gamepad_GetAxisValue(int32_t slot, int32_t code)
{
    const GamepadDevice* pad = Gamepad_Get(slot);
    if (!pad || code < 0) return 0.0f;
    // With 0x1000 the code names a button read as an axis, and neither the dead zone nor the sign
    // flag applies.
    if (code & 0x1000)
    {
        const int32_t i = code & ~0x1000;
        return size_t(i) < pad->buttons.size() ? pad->buttons[size_t(i)] : 0.0f;
    }
    const float sign = (code & 0x8000) ? -1.0f : 1.0f;
    const int32_t i = code & ~0x8000;
    if (size_t(i) >= pad->axes.size()) return 0.0f;
    const float v = pad->axes[size_t(i)], dz = pad->deadZone;
    if (dz <= 0.0f) return v * sign;
    if (std::fabs(v) < dz) return 0.0f;
    const float s = v < 0.0f ? -1.0f : 1.0f;
    // Stretches what lies beyond the dead zone back to the full range, so the value starts from 0
    // at its edge. With a dead zone of 0.2, -0.6 gives (0.6 - 0.2) / 0.8 = 0.5 and thus -0.5, or
    // 0.5 with the 0x8000 flag. A dead zone of 1 or more would divide by zero or less, so the sign
    // alone is used.
    const float r = dz >= 1.0f ? s : (std::fabs(v) - dz) / (1.0f - dz) * s;
    return r * sign;
}

float Gamepad_GetButtonValue(int32_t slot, int32_t code)
{
    const GamepadDevice* pad = Gamepad_Get(slot);
    float v = 0.0f;
    return pad && ButtonLike(*pad, code, pad->buttons, pad->axes, v) ? v : 0.0f;
}

// A value equal to the threshold counts as down, and the edge queries below draw the line at the
// same place.
bool Gamepad_IsButtonDown(int32_t slot, int32_t code)
{
    const GamepadDevice* pad = Gamepad_Get(slot);
    float v = 0.0f;
    return pad && ButtonLike(*pad, code, pad->buttons, pad->axes, v) && v >= pad->threshold;
}

// True only for the poll that crosses the threshold: at 0.5, a move from 0.2 to 0.8 is a press,
// and staying at 0.8 is not.
bool Gamepad_IsButtonPressed(int32_t slot, int32_t code)
{
    const GamepadDevice* pad = Gamepad_Get(slot);
    float now = 0.0f, before = 0.0f;
    return pad && ButtonLike(*pad, code, pad->buttons, pad->axes, now) &&
           ButtonLike(*pad, code, pad->previousButtons, pad->previousAxes, before) && now >= pad->threshold &&
           before < pad->threshold;
}

bool Gamepad_IsButtonReleased(int32_t slot, int32_t code)
{
    const GamepadDevice* pad = Gamepad_Get(slot);
    float now = 0.0f, before = 0.0f;
    return pad && ButtonLike(*pad, code, pad->buttons, pad->axes, now) &&
           ButtonLike(*pad, code, pad->previousButtons, pad->previousAxes, before) && now < pad->threshold &&
           before >= pad->threshold;
}

void Gamepad_ProductGuid(uint16_t vendor, uint16_t product, uint8_t (&out)[16])
{
    static constexpr uint8_t kTail[6] = {'P', 'I', 'D', 'V', 'I', 'D'};
    std::memset(out, 0, sizeof out);
    // Low byte first: vendor 0x045E and product 0x028E give 5E 04 8E 02, so the text SetGuid
    // builds starts with "5e048e02".
    out[0] = uint8_t(vendor);
    out[1] = uint8_t(vendor >> 8);
    out[2] = uint8_t(product);
    out[3] = uint8_t(product >> 8);
    std::memcpy(out + 10, kTail, sizeof kTail);
}

bool Gamepad_LegacyJoystick(int32_t n, LegacyJoystickState& out)
{
    int32_t seen = 0;
    for (const auto& pad : g_slots)
    {
        // The count rises only for connected slots, because the earlier tests cut the expression
        // short. If only slots 1 and 5 are connected, n = 2 means slot 5. An n below 1 matches
        // nothing and leaves out untouched.
        if (!pad || !pad->connected || ++seen != n) continue;
        auto axis = [&](size_t i, float sign)
        {
            const float v = i < pad->axes.size() ? std::clamp(pad->axes[i] * sign, -1.0f, 1.0f) : 0.0f;
            // Maps -1 to 0, 0.5 to 49151 and 1 to 65535; the clamp before it keeps the result in
            // that range. An axis the pad lacks reads as 0 before the conversion.
            return uint32_t((v + 1.0f) * 32767.5f);
        };
        // Standard controllers' y points up; a joystick's y grows downwards.
        const bool controller = pad->slot < GAMEPAD_CONTROLLER_SLOTS;
        out.x = axis(0, 1.0f);
        out.y = axis(1, controller ? -1.0f : 1.0f);
        out.buttons = 0;
        // The bit mask has room for 32 buttons, so higher ones are left out.
        for (size_t b = 0; b < pad->buttons.size() && b < 32; ++b)
            if (pad->buttons[b] >= pad->threshold) out.buttons |= 1u << b;
        return true;
    }
    return false;
}
