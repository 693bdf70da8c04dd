// The giants of the deep played back in the real game: the game's own data file in the offscreen window, a recorded
// player who casts from the shore. Where the lure settles the world's Dunkan is brought beside it and two bombs go
// off by it: its mask cracks to its second frame and it takes its second home. Then the world's Dragon is brought
// near and the player presses T: with `debug` off nothing happens; with it on the Dragon is hooked, the lure naming
// it.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include <SDL.h>

#include <cstdio>
#include <string>

using namespace compat_test;

namespace giants_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/giants.rec";
const char* const kDunkanPicture = "giants-dunkan-cracked.png";
const char* const kDragonPicture = "giants-dragon-hooked.png";
constexpr int32_t kMaxFrames = 3000;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kHooked = 3, kBombed = 8;
// Road frames after the lure settles: the two bombs, the Dunkan's picture, the Dragon brought near, the two presses
// of T (debug switched on between them) and the Dragon's picture.
constexpr int32_t kSettle = 120, kFirstBomb = 10, kSecondBomb = 20, kDunkanShot = 24, kDragonNear = 60, kFirstT = 80,
                  kDebugOn = 90, kSecondT = 100, kDragonShot = 140, kEnd = 150;

class GiantsPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        const double lureState = Number("Lure", "state");
        if (m_landedAt == 0 && lureState == kInWater && m_lastLureState != kInWater) m_landedAt = m_roadFrames;
        m_lastLureState = lureState;
        if (m_landedAt == 0) return;
        const int32_t t = m_roadFrames - (m_landedAt + kSettle);
        CInstance* dunkan = First("Dunkan");
        CInstance* dragon = First("Dragon");
        if (!dunkan || !dragon) return;
        const double lx = Number("Lure", "x"), ly = Number("Lure", "y");
        if (t == 0)
        {
            Set(dunkan, "x", lx + 160);
            Set(dunkan, "y", ly + 40);
            Set(dunkan, "speed", 0);
            m_homeBefore = Number(dunkan, "start_x");
        }
        if (t == kFirstBomb || t == kSecondBomb)
        {
            // The Dunkan beside the lure, and a bomb put on the line goes off there.
            Set(dunkan, "x", lx + 60);
            Set(dunkan, "y", ly + 20);
            const pwl::Value id = Builtin("instance_create_depth", nullptr, {lx, ly, 0, Object_Find("Bomb")});
            Builtin("event_perform", Instance_Find(id.int32()), {7, 10});
            m_stunned += Number(dunkan, "state") == kBombed ? 1 : 0;
        }
        if (t == kSecondBomb + 2)
        {
            m_damage = Number(dunkan, "mask_damage");
            m_frame = Number(dunkan, "image_index");
            m_homeAfter = Number(dunkan, "start_x");
            m_masked = Number(dunkan, "hasMask") == 1;
        }
        if (t == kDunkanShot) Builtin("screen_save", nullptr, {kDunkanPicture});
        if (t == kDragonNear)
        {
            Set(dragon, "x", lx - 260);
            Set(dragon, "y", ly + 120);
            Set(dragon, "spot_x", lx - 260);
            Set(dragon, "spot_y", ly + 120);
            Set(dragon, "speed", 0);
            m_fishBefore = Number("Lure", "fish");
        }
        if (t == kFirstT + 3)
        {
            m_stateAfterFirstT = Number(dragon, "state");
            m_fishAfterFirstT = Number("Lure", "fish");
        }
        if (t == kDebugOn) Builtin("variable_global_set", nullptr, {"debug", true});
        if (t == kSecondT + 3)
        {
            m_stateAfterSecondT = Number(dragon, "state");
            m_fishAfterSecondT = Number("Lure", "fish");
            m_dragonId = Number(dragon, "id");
        }
        if (t == kDragonShot) Builtin("screen_save", nullptr, {kDragonPicture});
        m_t = t;
    }

    void PressT()
    {
        road_game::PushKey(true, SDLK_t);
        RunUntil([] { return false; }, 2);
        road_game::PushKey(false, SDLK_t);
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        CastAt(kSeaX, kSeaY);
        RunUntil([&] { return m_landedAt > 0 && m_t >= kFirstT; }, 1200);
        PressT();
        RunUntil([&] { return m_t >= kSecondT; }, 100);
        PressT();
        RunUntil([&] { return m_t >= kEnd; }, 100);
    }

    int32_t m_landedAt = 0, m_t = -100000;
    double m_lastLureState = 0, m_homeBefore = 0, m_homeAfter = 0, m_damage = 0, m_frame = 0;
    double m_fishBefore = 0, m_stateAfterFirstT = -1, m_fishAfterFirstT = 0, m_stateAfterSecondT = -1,
           m_fishAfterSecondT = 0, m_dragonId = 0;
    bool m_masked = false;
    int32_t m_stunned = 0;
};

TEST_F(GiantsPlayThrough, TwoBombsCrackTheDunkansMaskAndKeyTHooksTheDragonOnlyInDebug)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "giants.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());
    ASSERT_GE(m_t, kEnd) << "the scene was played to its end";

    EXPECT_EQ(m_stunned, 2) << "each blast reaches the Dunkan";
    EXPECT_EQ(m_damage, 1) << "two bombs crack the mask by a half each";
    EXPECT_EQ(m_frame, 1) << "its sprite shows the cracks";
    EXPECT_TRUE(m_masked) << "the mask holds";
    EXPECT_NE(m_homeAfter, m_homeBefore) << "it takes its second home";
    EXPECT_NE(m_stateAfterFirstT, kHooked) << "T without debug changes nothing";
    EXPECT_EQ(m_fishAfterFirstT, m_fishBefore);
    EXPECT_EQ(m_stateAfterSecondT, kHooked) << "with debug on, T hooks the Dragon";
    EXPECT_EQ(m_fishAfterSecondT, m_dragonId) << "the lure names the Dragon's instance";

    for (const char* picture : {kDunkanPicture, kDragonPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace giants_playthrough
