// The gesture settings built-ins called by name over the real start-up: each getter's default, and each setter read
// back through its getter (times in seconds kept as whole microseconds, distances and angles as floats, the tap count
// as a flag).
#include "Input/Gesture.h"
#include "Run/Run_TestDriver.h"
#include "lib/GameDataWriter.h"
#include "support/Builtins.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{

// Starts the runner on a minimal game of one room, so that the built-ins are the ones a real start
// registers.
class GestureSettingsByName : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_dir = std::filesystem::temp_directory_path() / ("pw-gesture-byname-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        // Set before the start, so that user data kept under this base directory lands in the
        // test's folder and is deleted with it.
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
        gamedata::GameDataWriter w;
        w.header.runtimeMajor = 2;
        w.options = gamedata::OptionsDesc{};
        w.AddRoom(gamedata::RoomDesc{.name = "rm_pier"});
        // Refers by index to the room added just above.
        w.header.roomOrder = {0};
        RunTestDriver::Options o;
        o.folder = m_dir.string();
        std::string error;
        ASSERT_TRUE(m_driver.Start(w.Build(), o, error)) << error;
    }
    void TearDown() override
    {
        m_driver.Finish();
        // The settings are global and outlive the driver, so they are put back to their defaults
        // for whichever test runs next.
        g_GestureSettings = GestureSettings{};
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
    RunTestDriver m_driver;
};

TEST_F(GestureSettingsByName, DefaultsAndEverySetterReadBackByItsGetter)
{
    // Read before any setter runs, since the rows further down overwrite these values.
    const struct
    {
        const char* getter;
        double value;
    } defaults[] = {
        {"gesture_get_drag_time", 0.16},      {"gesture_get_double_tap_time", 0.1},
        {"gesture_get_rotate_time", 0.16},    {"gesture_get_drag_distance", 0.1},
        {"gesture_get_flick_speed", 2},       {"gesture_get_double_tap_distance", 0.1},
        {"gesture_get_pinch_distance", 0.1},  {"gesture_get_pinch_angle_towards", 45},
        {"gesture_get_pinch_angle_away", 45}, {"gesture_get_rotate_angle", 5},
        {"gesture_get_tap_count", 1},
    };
    for (const auto& d : defaults)
        EXPECT_FLOAT_EQ(float(CallBuiltin(d.getter).ToReal()), float(d.value)) << d.getter;

    const struct
    {
        const char* setter;
        ScopedValue value;
        const char* getter;
        // Times are cut to whole microseconds: 1.0000009 s is 1000000.9 and reads back as 1.0, and
        // 0.0000019 s is 1.9 and reads back as 0.000001. Negative times are kept. A flick speed of
        // 0.2 returns the nearest float, and a tap count of 7 returns 1 because only zero or not
        // zero is stored.
        double expected; // exactly, as a real
    } rows[] = {
        {"gesture_drag_time", 0.25, "gesture_get_drag_time", 0.25},
        // Whole microseconds, the rest cut off.
        {"gesture_drag_time", 1.0000009, "gesture_get_drag_time", 1.0},
        {"gesture_double_tap_time", 0.3, "gesture_get_double_tap_time", 0.3},
        {"gesture_rotate_time", 0.0000019, "gesture_get_rotate_time", 0.000001},
        {"gesture_rotate_time", -2, "gesture_get_rotate_time", -2},
        // Floats, any value.
        {"gesture_drag_distance", 0.5, "gesture_get_drag_distance", 0.5},
        {"gesture_flick_speed", 0.2, "gesture_get_flick_speed", double(0.2f)},
        {"gesture_double_tap_distance", 0.75, "gesture_get_double_tap_distance", 0.75},
        {"gesture_pinch_distance", 3, "gesture_get_pinch_distance", 3},
        {"gesture_pinch_angle_towards", 30, "gesture_get_pinch_angle_towards", 30},
        {"gesture_pinch_angle_away", -15, "gesture_get_pinch_angle_away", -15},
        {"gesture_rotate_angle", 12.5, "gesture_get_rotate_angle", 12.5},
        {"gesture_tap_count", 0, "gesture_get_tap_count", 0},
        {"gesture_tap_count", 7, "gesture_get_tap_count", 1},
        {"gesture_tap_count", Bool(false), "gesture_get_tap_count", 0},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::string(r.setter) + " " + std::to_string(r.value.ToReal()));
        EXPECT_TRUE(CallBuiltin(r.setter, {r.value}).Is(ValueKind::Undefined));
        EXPECT_DOUBLE_EQ(CallBuiltin(r.getter).ToReal(), r.expected);
    }
    // The settings are the ones the recognisers read.
    EXPECT_EQ(g_GestureSettings.dragTime, 1000000);
    EXPECT_EQ(g_GestureSettings.rotateTime, -2000000);
    EXPECT_EQ(g_GestureSettings.pinchAngleAway, -15.0f);
}

} // namespace
