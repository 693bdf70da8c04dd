// Collector settings and platform queries called by name as the start-up registers them: each setter read back by
// its getter, the statistics struct, the locale and configuration names, the network answer's kind and its refused
// attempt code, and the clipboard without a window.
#include "ServicesTestSupport.h"

#include "Function/Function_OS.h"
#include "Value/Code_Array.h"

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

} // namespace
