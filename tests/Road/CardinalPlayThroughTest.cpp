// The cardinal played back in the real game: the game's own data file in the offscreen window, the player wearing the
// cardinal's hat (the Kardinal) casts from the shore. The hat's bird attraction arms the spawner, the cast sends a
// cardinal diving in from the left; it chases the flying lure, snatches it and carries it up and to the right.
// Checked: the cardinal holds the lure (its state and the lure kept at its beak) and a picture of it carrying the lure.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the picture into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include <cmath>
#include <string>

using namespace compat_test;

// Puts on the hat it runs on.
RValue* pwl_Script_gear_equip(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);

namespace cardinal_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/cardinal.rec";
const char* const kPicture = "cardinal-carry.png";
constexpr int32_t kMaxFrames = 4000;
// Where the player points while casting: the sea off the shore.
constexpr int kAimX = 700, kAimY = 560;
constexpr double kFlying = 1;
// Frames the button is held for the cast.
constexpr int32_t kHold = 67;

class CardinalPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        if (m_roadFrames == 2)
        {
            // The cardinal's hat is the one worn.
            if (CInstance* hat = First("Kardinal")) Call(pwl_Script_gear_equip, hat, {});
        }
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
        // A cast let go a little early in the rod's swing: the lure flies slow enough for the bird to meet it.
        road_game::PushButton(true, kAimX, kAimY);
        RunUntil([] { return false; }, kHold);
        road_game::PushButton(false, kAimX, kAimY);
        RunUntil([&] { return m_grabbedAt > 0 && m_roadFrames > m_grabbedAt + 20; }, 600);
        ReelIn(kAimX, kAimY, 3000);
    }

    int32_t m_seenAt = 0, m_grabbedAt = 0;
    double m_lureState = -1, m_heldState = -1, m_offset = -1;
};

TEST_F(CardinalPlayThrough, ACardinalSnatchesTheFlyingLureOfAPlayerInItsHat)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "cardinal.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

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
