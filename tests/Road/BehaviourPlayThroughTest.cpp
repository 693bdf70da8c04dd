// The fish behaviours played back in the real game: the game's own data file in the offscreen window, a slot of level
// 40 saved out at sea over the Queenfish's reach (the sixth boat, the Master Rod with the Sinker), and a recorded
// player who casts short and holds the lure at 1900, where the view follows it down (the recorder restores the random
// generator, so the sea comes back as it was recorded). There the large fish (the world's Cowfish on its lap, a
// Blooper) pass the Queenfish and her escort of Kingfish: the medium fish takes flight from a large one, and her
// school, whose home rides on her, keeps about her without one of them run through. Checked: the flight (a medium fish
// fleeing a large one, on screen), the school holding about its home yet clear of the fleeing fish, and the picture of
// the moment against the stored one.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the picture into tests/Road/data/ (look at the picture before
// committing it).
#include "Road/RealGame.h"

#include "Run/Run_TestClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

using namespace compat_test;

namespace behaviour_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/behaviour.rec";
const std::string kPicture = "behaviour-school.png";
constexpr int32_t kMaxFrames = 7000;
constexpr int kSeaX = 700, kSeaY = 560;
// The depth the lure is held at: the view, which follows the lure, shows the water below it where the Queenfish swims
// and the large fish pass her (the Cowfish's lap, a Blooper).
constexpr double kHeldAt = 1900;
// Frames the scene is watched after the flight starts; the picture a little into it.
constexpr int32_t kWatched = 120, kPictureAfter = 5;
// Casts the player makes at most: a fish that takes the bait before the scene draws the lure back to the rod.
constexpr int32_t kMostCasts = 12;
constexpr double kFleeing = 9, kHooked = 3;
// The fewest fish of a school.
constexpr size_t kSchool = 5;
// How far inside the view's edges the flight starts (the level bar lies along the foot of the screen).
constexpr double kInside = 100;
// The view's size in the room.
constexpr double kViewW = 1280, kViewH = 720;

// A player of level 40 saved out at sea, 70 px short of the Queenfish's lap (the lure lands past the bow): the sixth
// boat, the Master Rod with the Sinker; the level's unlocks (the deep sonar offered in the tool shop, the Mega Hook
// earned for the lure shop) had already, so that no notice of them covers the view.
const char* const kSlot = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\n"
                          "nightfall=\"1.000000\"\nxPos=\"1960.000000\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
                          "[Unlocks]\nicon_Boats=\"1.000000\"\nicon_Rods=\"1.000000\"\nboat6=\"1.000000\"\n"
                          "rod0=\"1.000000\"\nrod5=\"1.000000\"\ntool2=\"0.000000\"\nlure4=\"1.000000\"\n"
                          "[Upgrades]\nupg50=16\n";

class BehaviourPlayThrough : public road_game::RoadPlayBack
{
  protected:
    bool StartGame()
    {
        const bool ok = RoadPlayBack::StartGame();
        road_game::SaveTheSlot(kSlot);
        return ok;
    }
    static bool Is(CInstance* i, const char* ancestor)
    {
        const pwl::Value object = Get(i, "object_index");
        return object.int32() == Object_Find(ancestor) ||
               Builtin("object_is_ancestor", nullptr, {object, Object_Find(ancestor)}).real() > 0;
    }
    static double Distance(CInstance* a, CInstance* b)
    {
        return std::hypot(Number(a, "x") - Number(b, "x"), Number(a, "y") - Number(b, "y"));
    }
    // The instance's place lies in the view, `margin` or more inside its edges.
    static bool InView(CInstance* i, double margin = 0)
    {
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        const double vx = Builtin("camera_get_view_x", nullptr, {camera}).real();
        const double vy = Builtin("camera_get_view_y", nullptr, {camera}).real();
        const double x = Number(i, "x") - vx, y = Number(i, "y") - vy;
        return x > margin && x < kViewW - margin && y > margin && y < kViewH - margin;
    }

    void Watch() override
    {
        m_held = m_held || (Number("Lure", "state") == 2 && std::abs(Number("Lure", "y") - kHeldAt) < 20);
        if (Number("Lure", "fish") > 0) m_onTheLine.insert(Number("Lure", "fish"));
        // The flight that counts: while the baited lure hangs at its depth, a medium fish with a school of her own
        // fleeing a large one in the view.
        if (!m_medium && m_held && Number("Lure", "state") == 2 && Number("Lure", "size") > 0)
        {
            const int32_t fish = Object_Find("FishMedium"), small = Object_Find("CuddlefishAbstract");
            for (int32_t n = 0; CInstance* f = Instance_FindNth(nullptr, nullptr, fish, n); ++n)
            {
                CInstance* threat = Instance_Find(int32_t(Number(f, "nearest_big")));
                if (Number(f, "state") != kFleeing || !threat || !Is(threat, "FishLarge") || !InView(f, kInside) ||
                    !InView(threat))
                    continue;
                // Her school: the small fish whose home rides on her (one the player caught is the line's, and
                // comes back on its timer far from her).
                std::vector<CInstance*> school;
                for (int32_t k = 0; CInstance* s = Instance_FindNth(nullptr, nullptr, small, k); ++k)
                    if (Number(s, "parent") == Number(f, "id") && !m_onTheLine.count(Number(s, "id")))
                        school.push_back(s);
                if (school.size() < kSchool) continue;
                m_medium = f;
                m_large = threat;
                m_school = school;
                m_fledAt = m_roadFrames;
                std::printf("%s flees %s at road frame %d at %g %g, a school of %zu\n",
                            Object_GetName(Get(f, "object_index").int32()),
                            Object_GetName(Get(threat, "object_index").int32()), m_roadFrames, Number(f, "x"),
                            Number(f, "y"), m_school.size());
                break;
            }
        }
        if (!m_medium || m_roadFrames > m_fledAt + kWatched) return;
        m_fleeingFrames += Number(m_medium, "state") == kFleeing;
        m_nearestLarge = std::min(m_nearestLarge, Distance(m_medium, m_large));
        for (CInstance* f : m_school)
        {
            // A fish of the school on the hook is the line's, and she may take it as bait: only the swimming ones.
            if (Number(f, "state") != kHooked) m_nearestToMedium = std::min(m_nearestToMedium, Distance(f, m_medium));
            m_furthestFromHome = std::max(m_furthestFromHome, std::hypot(Number(f, "x") - Number(f, "start_x"),
                                                                         Number(f, "y") - Number(f, "start_y")));
        }
        if (m_roadFrames == m_fledAt + kPictureAfter)
        {
            m_bothInView = InView(m_medium) && InView(m_large);
            Builtin("screen_save", nullptr, {kPicture.c_str()});
        }
    }

    // The scripted player: a short cast, the lure let sink to its depth and held there until the scene has been
    // watched; when a fish takes the bait first (the lure goes back to the rod), it is reeled in and cast again.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        const auto watched = [&] { return m_medium && m_roadFrames > m_fledAt + kWatched; };
        for (int32_t cast = 1; cast <= kMostCasts && !watched(); ++cast)
        {
            CastOutAt(kSeaX, kSeaY, 1.5);
            bool out = false;
            HoldTheLureAt([] { return kHeldAt; },
                          [&]
                          {
                              out = out || Number("Lure", "state") == 2;
                              return watched() || Number("Lure", "size") < 0 || (out && Number("Lure", "state") == 0);
                          },
                          kMaxFrames - m_roadFrames, kSeaX, kSeaY);
            std::printf("cast %d: road frame %d, bait %g\n", cast, m_roadFrames, Number("Lure", "size"));
            if (watched()) break;
            // A fish that took the bait is reeled in and swung onto the deck: a catch left hanging at the rod tip
            // would hold the next cast back.
            ReelIn(kSeaX, kSeaY, 900);
            SwingTheCatchIn(kSeaX, kSeaY);
        }
        std::printf("played to road frame %d\n", m_roadFrames);
    }

    bool m_held = false, m_bothInView = false;
    std::vector<CInstance*> m_school;
    std::set<double> m_onTheLine;
    CInstance* m_medium = nullptr;
    CInstance* m_large = nullptr;
    int32_t m_fledAt = -1, m_fleeingFrames = 0;
    double m_nearestToMedium = 1e9, m_furthestFromHome = 0, m_nearestLarge = 1e9;
};

TEST_F(BehaviourPlayThrough, TheSchoolKeepsAboutAMediumFishFleeingALargeOne)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "behaviour.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());
    EXPECT_EQ(Number("Keeper", "level"), 40) << "the slot's level";

    ASSERT_TRUE(m_held) << "the lure was held at its depth";
    ASSERT_TRUE(m_medium) << "a medium fish with her school took flight from a large one in the view";
    EXPECT_TRUE(m_bothInView) << "the flight is on screen for its picture";
    EXPECT_GT(m_fleeingFrames, 10) << "the flight lasts";
    EXPECT_LT(m_nearestLarge, 300) << "the large fish comes within its reach of the medium one";
    EXPECT_LT(m_furthestFromHome, 400) << "the school holds about its home";
    EXPECT_GT(m_nearestToMedium, 10) << "no fish of the school is run through by the fleeing fish";
    std::printf("flight %d frames, large fish within %g, school %zu: furthest from home %g, nearest to her %g\n",
                m_fleeingFrames, m_nearestLarge, m_school.size(), m_furthestFromHome, m_nearestToMedium);

    const int32_t differ = road_game::CompareWithStored(kPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace behaviour_playthrough
