// Collector settings and platform queries called by name as the start-up registers them: each setter read back by
// its getter, the statistics struct, the locale and configuration names, the network answer's kind and its refused
// attempt code, and the clipboard without a window.
#include "ServicesTestSupport.h"

#include "Function/Function_OS.h"
#include "Input/IO_Input.h"
#include "Value/Value_Array.h"

#include <string>

namespace
{

class PlatformByName : public ServicesTest
{
  protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        m_enabled = Call("gc_is_enabled", {}).ToReal();
        m_budget = Call("gc_get_target_frame_time", {}).ToReal();
    }
    void TearDown() override
    {
        Call("gc_enable", {Bool(m_enabled != 0)});
        Call("gc_target_frame_time", {m_budget});
        ServicesTest::TearDown();
    }
    double m_enabled = 1, m_budget = 100;
};

TEST_F(PlatformByName, CollectorSettingsAndStatistics)
{
    const struct
    {
        const char* setter;
        Value value;
        const char* getter;
        double expected;
    } rows[] = {
        {"gc_enable", Bool(false), "gc_is_enabled", 0},
        {"gc_enable", Bool(true), "gc_is_enabled", 1},
        {"gc_enable", 0, "gc_is_enabled", 0},
        {"gc_target_frame_time", 250, "gc_get_target_frame_time", 250},
        {"gc_target_frame_time", -5, "gc_get_target_frame_time", 0}, // never below 0
        {"gc_target_frame_time", 100, "gc_get_target_frame_time", 100},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::string(r.setter) + " " + std::to_string(r.value.ToReal()));
        Call(r.setter, {r.value});
        EXPECT_EQ(Call(r.getter, {}).ToReal(), r.expected);
    }
    EXPECT_TRUE(Call("gc_get_target_frame_time", {}).Is(ValueKind::Int64));

    Value stats = Call("gc_get_stats", {});
    ASSERT_TRUE(stats.Is(ValueKind::Object));
    for (const char* member : {"objects_touched", "objects_collected", "traversal_time", "collection_time", "gc_frame",
                               "generation_collected", "num_generations", "num_objects_in_generation"})
        EXPECT_NE(stats.pObj->GetMemberByName(member), nullptr) << member;
    EXPECT_EQ(stats.pObj->GetMemberByName("num_generations")->ToReal(), 5);
    RValue* perGeneration = stats.pObj->GetMemberByName("num_objects_in_generation");
    ASSERT_TRUE(perGeneration->Is(ValueKind::Array));
    EXPECT_EQ(Array_GetLength(perGeneration->pArray), 5);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PlatformByName, LocaleConfigurationNetworkAndClipboard)
{
    EXPECT_EQ(Text("os_get_language", {}), OS_GetLanguage());
    EXPECT_EQ(Text("os_get_region", {}), OS_GetRegion());
    EXPECT_EQ(Text("os_get_config", {}), "Default") << "a game file without a configuration name";

    // A boolean, whatever the machine's connection; attempts 0 to 2 are the same question, others are refused.
    const Value plain = Call("os_is_network_connected", {});
    ASSERT_TRUE(plain.Is(ValueKind::Bool));
    for (int attempt : {0, 1, 2})
        EXPECT_EQ(Call("os_is_network_connected", {attempt}).ToReal(), plain.ToReal()) << attempt;
    const Value refused = Call("os_is_network_connected", {3});
    EXPECT_TRUE(refused.Is(ValueKind::Bool));
    EXPECT_EQ(refused.ToReal(), 0);
    EXPECT_EQ(TakeError(), "os_is_network_connected called with unsupported attempt_connection parameter (3)\n");

    // The device queries this platform answers with fixed values: no tilt, no keypad; raw positions of devices
    // outside 0 to 9 are 0.
    for (const char* name : {"device_get_tilt_x", "device_get_tilt_y", "device_get_tilt_z", "device_is_keypad_open",
                             "Quorvant_GetTiltZ", "Quorvant_IsKeypadOpen"})
        EXPECT_EQ(Number(name, {}), 0) << name;
    EXPECT_EQ(Number("device_mouse_raw_x", {10}), 0);
    EXPECT_EQ(Number("device_mouse_raw_y", {-1}), 0);

    // Without a window there is no clipboard: setting does nothing and nothing is offered.
    EXPECT_TRUE(Call("clipboard_set_text", {"catch"}).Is(ValueKind::Undefined));
    EXPECT_EQ(Number("clipboard_has_text", {}), 0);
    EXPECT_EQ(Text("clipboard_get_text", {}), "");
}

// The pointer position rows: the raw window position of a device, its room position, and 0 outside the devices.
TEST_F(PlatformByName, DevicePositionsOfLiveContacts)
{
    IO_Reset();
    IO_OnPointerDevice(0, 120, 64, false);
    IO_OnPointerDevice(3, 7, 9, true);
    const struct
    {
        const char* name;
        double device, expected;
    } rows[] = {
        {"device_mouse_raw_x", 0, 120}, {"device_mouse_raw_y", 0, 64}, {"device_mouse_raw_x", 3, 7},
        {"device_mouse_raw_y", 3, 9},   {"device_mouse_raw_x", 10, 0}, {"device_mouse_raw_y", -1, 0},
        {"device_mouse_y", 10, 0},      {"device_mouse_y", -1, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Number(r.name, {r.device}), r.expected) << r.name << "(" << r.device << ")";
    for (int device : {0, 3})
    {
        EXPECT_EQ(Number("device_mouse_y", {device}), Mouse_GetRoomY(device)) << device;
        EXPECT_EQ(Number("device_mouse_x", {device}), Mouse_GetRoomX(device)) << device;
    }
    EXPECT_NE(Mouse_GetRoomY(0), Mouse_GetRoomY(3));
    IO_Reset();
}

// The second names the platform family registers beside the device rows answer exactly as the rows they copy, over
// a contact going down and coming up; the platform queries without a row of their own answer fixed values.
TEST_F(PlatformByName, TheSecondNamesAnswerAsTheirRows)
{
    const struct
    {
        const char* twin;
        const char* row;
        int argc;
    } pairs[] = {
        {"Quorvant_MouseXRaw", "device_mouse_raw_x", 1},
        {"Quorvant_MouseYRaw", "device_mouse_raw_y", 1},
        {"Quorvant_MouseX", "device_mouse_x", 1},
        {"Quorvant_MouseY", "device_mouse_y", 1},
        {"Quorvant_MouseCheckButton", "device_mouse_check_button", 2},
        {"Quorvant_MouseCheckButtonPressed", "device_mouse_check_button_pressed", 2},
        {"Quorvant_MouseCheckButtonReleased", "device_mouse_check_button_released", 2},
        {"Quorvant_GetTiltX", "device_get_tilt_x", 0},
        {"Quorvant_GetTiltY", "device_get_tilt_y", 0},
        {"Quorvant_GetTiltZ", "device_get_tilt_z", 0},
        {"Quorvant_IsKeypadOpen", "device_is_keypad_open", 0},
        {"Quorvant_GetConfig", "os_get_config", 0},
    };
    auto call = [this](const char* name, int argc)
    {
        const Value device = 3, button = 1;
        return argc == 0 ? Call(name, {}) : argc == 1 ? Call(name, {device}) : Call(name, {device, button});
    };
    IO_Reset();
    const struct
    {
        int x, y;
        bool down;
    } contacts[] = {{7, 9, true}, {7, 9, true}, {11, 13, false}};
    std::string seen; // the row's answers, state by state
    for (const auto& c : contacts)
    {
        IO_OnPointerDevice(3, c.x, c.y, c.down);
        IO_Update();
        for (const auto& p : pairs)
        {
            const Value twin = call(p.twin, p.argc), row = call(p.row, p.argc);
            EXPECT_EQ(twin.KindName(), row.KindName()) << p.twin;
            if (row.Is(ValueKind::String))
                EXPECT_EQ(twin.Text(), row.Text()) << p.twin;
            else
                EXPECT_EQ(twin.ToReal(), row.ToReal()) << p.twin;
        }
        for (const char* row : {"device_mouse_check_button", "device_mouse_check_button_pressed",
                                "device_mouse_check_button_released", "device_mouse_raw_x"})
            seen += std::to_string(int(call(row, 2).ToReal())) + " ";
        seen += "| ";
    }
    EXPECT_EQ(seen, "1 1 0 7 | 1 0 0 7 | 0 0 1 11 | ") << "the contact's edges, so the pairs were compared on both";
    IO_Reset();

    const double before = Number("get_timer", {});
    const double timer = Number("Quorvant_GetTimer", {});
    EXPECT_LE(before, timer);
    EXPECT_LE(timer, Number("get_timer", {}));
    const struct
    {
        const char* name;
        double expected;
    } fixed[] = {{"Quorvant_GetDevice", -1},
                 {"Quorvant_GetPlatform", 0},
                 {"Quorvant_GetSessionKey", 0},
                 {"Quorvant_GetCPUDetails", 0}};
    for (const auto& f : fixed)
        EXPECT_EQ(Number(f.name, {}), f.expected) << f.name;

    // Virtual keys through the second names: added hidden, shown, hidden again and deleted by handle.
    const double key = Number("Quorvant_AddVirtualKey", {0, 0, 10, 10, 'V'});
    ASSERT_GT(key, 0);
    const VirtualKey* v = IO_VirtualKey(int32_t(key) - 1);
    ASSERT_NE(v, nullptr);
    const struct
    {
        const char* name;
        uint16_t flags;
    } steps[] = {{"Quorvant_ShowVirtualKey", 3}, {"Quorvant_HideVirtualKey", 1}, {"Quorvant_DeleteVirtualKey", 0}};
    EXPECT_EQ(v->flags, 1);
    for (const auto& st : steps)
    {
        Call(st.name, {key});
        EXPECT_EQ(v->flags, st.flags) << st.name;
    }
    EXPECT_TRUE(Errors().empty());
}

} // namespace
