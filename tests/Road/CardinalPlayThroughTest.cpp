// The cardinal played back in the real game: the game's own data file in the offscreen window, from a slot of level 45
// that has found the cardinal's hat (the Kardinal, a mythic hat, which only a player of level 45 can buy). The player
// buys it in the hat catalogue (its HUD icon, then the hat's row) and casts from the shore. The hat's bird attraction
// arms the spawner, the cast sends a cardinal diving in from the left; it chases the flying lure, snatches it and
// carries it up and to the right. Checked: the hat's price and that it is worn, the cardinal holds the lure (its state
// and the lure kept at its beak) and a picture of it carrying the lure.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the picture into tests/Road/data/ (look at them before committing).
#include "Road/PlayerClicks.h"
#include "Road/RealGame.h"

#include "Run/Run_TestClock.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

using namespace compat_test;

namespace cardinal_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/cardinal.rec";
const char* const kPicture = "cardinal-carry.png";
constexpr int32_t kMaxFrames = 5000;
// Where the player points while casting: the sea off the shore.
constexpr int kAimX = 700, kAimY = 560;
constexpr double kFlying = 1;
// Frames the button is held for the cast.
constexpr int32_t kHold = 67;

class CardinalPlayThrough : public road_game::RoadPlayBack
{
  protected:
    // A slot of level 45 with the money for the Kardinal, the hat catalogue open and the Kardinal found; what a
    // player of that level has unlocked is saved as unlocked, so no notice of it comes up.
    void SaveAtLevelFortyFive()
    {
        std::string ini = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"45.000000\"\n"
                          "dollars=\"250000.000000\"\nnightfall=\"1.000000\"\n"
                          "[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
                          "icon_HatsNew=\"1.000000\"\nrod0=\"1.000000\"\nrod1=\"0.000000\"\nrod2=\"0.000000\"\n"
                          "lure4=\"1.000000\"\ntool0=\"0.000000\"\ntool1=\"0.000000\"\ntool2=\"0.000000\"\n"
                          "[Hatalog]\nhat23=\"1.000000\"\n[Upgrades]\n";
        for (int32_t upgrade = 0; upgrade < 17; ++upgrade)
            if (upgrade != 8) ini += "unlocks" + std::to_string(upgrade) + "=\"1.000000\"\n";
        road_game::SaveTheSlot(ini);
    }
    static std::string WornHat()
    {
        const double hat = Number("Keeper", "gear");
        CInstance* i = hat > 0 ? Instance_Find(int32_t(hat)) : nullptr;
        return i ? Object_GetName(Get(i, "object_index").int32()) : "";
    }

    void Watch() override
    {
        if (Count("Hatalog") > 0 && m_dollarsInCatalogue < 0) m_dollarsInCatalogue = Number("Keeper", "dollars");
        CInstance* bird = First("Cardinal");
        if (bird && !m_seenAt) m_seenAt = m_roadFrames;
        if (bird && !m_grabbedAt && Get(bird, "grabbed").real() > 0.5)
        {
            m_grabbedAt = m_roadFrames;
            m_lureState = Number("Lure", "state");
        }
        if (m_grabbedAt && m_roadFrames == m_grabbedAt + 8 && bird)
        {
            m_offset = std::hypot(Number("Lure", "x") - Number(bird, "x"), Number("Lure", "y") - Number(bird, "y"));
            m_heldState = Number("Lure", "state");
            Builtin("screen_save", nullptr, {kPicture});
        }
    }

    void Play()
    {
        ReachTheRoad(kAimX, kAimY);
        // The hat catalogue from its icon once the icons have slid in; the Kardinal's row buys it and puts it on.
        road_game::PlayerClicks clicks([this](int32_t n) { RunUntil([] { return false; }, n); }, kAimX, kAimY);
        RunUntil([] { return false; }, 40);
        clicks.ClickOn("icon_HatsNew");
        RunUntil([] { return Count("HatalogItem") > 0; }, 60);
        RunUntil([] { return false; }, 30);
        clicks.ClickOn(clicks.With("HatalogItem", "index", kKardinal));
        RunUntil([] { return WornHat() == "Kardinal"; }, 60);
        RunUntil([] { return false; }, 30);
        // A cast let go a little early in the rod's swing: the lure flies slow enough for the bird to meet it.
        road_game::PushButton(true, kAimX, kAimY);
        RunUntil([] { return false; }, kHold);
        road_game::PushButton(false, kAimX, kAimY);
        RunUntil([&] { return m_grabbedAt > 0 && m_roadFrames > m_grabbedAt + 20; }, 600);
        ReelIn(kAimX, kAimY, 3000);
    }

    static constexpr int32_t kKardinal = 23;
    int32_t m_seenAt = 0, m_grabbedAt = 0;
    double m_lureState = -1, m_heldState = -1, m_offset = -1, m_dollarsInCatalogue = -1;
};

TEST_F(CardinalPlayThrough, ACardinalSnatchesTheFlyingLureOfAPlayerInItsHat)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    // Half past noon on the wall clock: from level 16 the light follows the clock, and the picture is of the day.
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    SaveAtLevelFortyFive();
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "cardinal.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    // A mythic hat of weight other than 0 costs three times its table value, the Kardinal's 80000.
    EXPECT_EQ(m_dollarsInCatalogue, 250000) << "the slot's money";
    EXPECT_EQ(Number("Keeper", "dollars"), 250000 - 3 * 80000) << "the Kardinal's price";
    EXPECT_EQ(WornHat(), "Kardinal") << "the bought hat is worn";

    ASSERT_GT(m_seenAt, 0) << "the cast sends a cardinal";
    ASSERT_GT(m_grabbedAt, 0) << "which snatches the lure";
    EXPECT_EQ(m_lureState, kFlying) << "in flight";
    EXPECT_EQ(m_heldState, kFlying) << "and carries it";
    EXPECT_LT(m_offset, 1) << "the lure kept at the bird";
    const int32_t differ = road_game::CompareWithStored(kPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace cardinal_playthrough
