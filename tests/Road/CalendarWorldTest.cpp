// The fish of the calendar in the real game: the game's own data file in the offscreen window, its world room as
// NewWorld places them. They are there; the Forebearer hides outside its hours; a Shaku sold on a
// Shaku day stays gone once the game is saved and started again ("sos").
#include "Road/RealGame.h"

#include "fish/Fish.h"

#include <string>

using namespace compat_test;

namespace calendar_world
{

// Saturday 14 March 2026, noon UTC: a Shaku day, no hour of the Forebearer (6 + 3 is no multiple of 5).
constexpr int64_t kShakuDay = 1773489600;

class CalendarWorld : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }
    bool Begin(int64_t clock)
    {
        SetCalendar(clock);
        if (!StartGame()) return false;
        const int32_t sea = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == sea && First("SaveManager"); }, 600);
        if (!First("SaveManager")) return false;
        RunUntil([&] { return static_cast<bool>(Get(First("SaveManager"), "loaded")); }, 10);
        return static_cast<bool>(Get(First("SaveManager"), "loaded"));
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Num(CInstance* i, const char* name)
    {
        const pwl::Value v = Get(i, name);
        return v.undefined() ? -12345 : v.real();
    }
};

TEST_F(CalendarWorld, TheCalendarFishSwimInTheWorldAndASoldShakuStaysGone)
{
    ASSERT_TRUE(Begin(kShakuDay));
    RunUntil([] { return false; }, 300);
    // The far ones are set aside by the zones: brought back for a step.
    for (const char* kind : {"Fish", "MossHome"})
        Builtin("instance_activate_object", nullptr, {Object_Find(kind)});
    Frame();
    for (const char* species :
         {"Magnalav", "Shaku", "Forebearer", "Treat", "Trick", "Ember", "Mossy", "Elder_Mustardfish"})
        EXPECT_EQ(Count(species), 1) << species;
    EXPECT_EQ(Count("Powerfin"), 2);
    EXPECT_EQ(Count("Kernel"), 2);
    EXPECT_EQ(Count("MossHome"), 3);
    CInstance* maga = First("Magnalav");
    ASSERT_NE(maga, nullptr);
    EXPECT_EQ(std::string(Get(maga, "date_message").text()), "The Magnalav will not appear above the silo again.");
    EXPECT_EQ(Num(maga, "deep_home_x"), 12500 + 50000) << "right of the silo";
    CInstance* fore = First("Forebearer");
    ASSERT_NE(fore, nullptr);
    EXPECT_FALSE(static_cast<bool>(Get(fore, "visible"))) << "outside its hours";
    EXPECT_EQ(Num(First("Powerfin"), "forebearer"), Num(fore, "id"));
    CInstance* shaku = First("Shaku");
    ASSERT_NE(shaku, nullptr);
    EXPECT_EQ(Num(shaku, "start_x"), 2400) << "home on its day";
    EXPECT_FALSE(static_cast<bool>(Get(shaku, "awake")));

    // Sold: its death with the cat not holding it; saved and started again, it is gone at once.
    Builtin("script_execute", shaku, {Builtin("asset_get_index", shaku, {"fish_die"})});
    EXPECT_TRUE(static_cast<bool>(Get(First("Keeper"), "sold_shaku")));
    Builtin("event_perform", First("SaveManager"), {7, 11});
    Driver().Finish();
    ASSERT_TRUE(Begin(kShakuDay + 600));
    RunUntil([] { return false; }, 5);
    EXPECT_TRUE(static_cast<bool>(Get(First("Keeper"), "sold_shaku")));
    shaku = First("Shaku");
    ASSERT_NE(shaku, nullptr);
    EXPECT_EQ(Num(shaku, "state"), game::fish::fs_dead);
    EXPECT_LE(Num(shaku, "x"), -10000) << "out of the world (its Step puts it at -10000, the dead wait further out)";
}

} // namespace calendar_world
