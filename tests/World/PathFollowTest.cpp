// Tests of path following: starting a path, the advance with its four end actions, placement by origin, scale and
// orientation, degenerate paths, and the path-end event of the motion phase.
#include "World/InstanceTestFixture.h"

#include "Motion/Motion_Main.h"

#include <cmath>

namespace
{

// Drives instances along paths through the motion phase and checks where they stand, which path
// state they keep and how many events the phase recorded. A test starts a follower with StartPath,
// giving path, speed, scale, orientation, whether the path is laid from the instance's own place,
// and the end action; Steps then runs phases and counts the ends. The shared line is 100 long with
// point speeds of 100, so at scale 1 a speed of 25 moves 25 pixels, or 0.25 of the path position,
// in a step.
class PathFollowTest : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        object = AddObject();
        // An open straight path from (0, 0) to (100, 0).
        line = Path_Add();
        // A new path is closed; left so, the way back to (0, 0) would double the length to 200 and
        // halve each step's share of it.
        Path_Get(line)->SetClosed(false);
        Path_Get(line)->AddPoint(0, 0, 100);
        Path_Get(line)->AddPoint(100, 0, 100);
    }
    // Runs n motion phases; returns how many reported the path's end.
    int Steps(int n)
    {
        int ends = 0;
        for (int k = 0; k < n; ++k)
        {
            // The record is emptied before each phase, since its size is added afterwards and
            // older events would be counted again. Events of every instance in the room count, so
            // several followers give their sum.
            Instance_RecordedEvents().clear();
            Motion_Phase(room);
            ends += int(Instance_RecordedEvents().size());
        }
        return ends;
    }
    int32_t object = -1;
    int32_t line = -1;
};

TEST_F(PathFollowTest, StartingStoresTheStateOrRefusesBadPaths)
{
    CInstance* i = Make(object, 50, 60);
    i->StartPath(line, 4, 1, 0, true, 0);
    const InstancePathTimelineState* s = i->PathState();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pathIndex, line);
    EXPECT_EQ(s->pathPosition, 0);
    EXPECT_EQ(s->pathSpeed, 4);
    EXPECT_EQ(s->pathOriginX, 50);
    EXPECT_EQ(s->pathOriginY, 60);

    struct
    {
        int32_t path;
        float scale;
    } refused[] = {{999, 1}, {Path_Add(), 1}, {line, -1}};
    // A missing path, a path without points and a negative scale are each refused. The state can
    // still be read afterwards and holds index -1, and AdvancePath then returns false.
    for (auto r : refused)
    {
        CInstance* j = Make(object);
        j->StartPath(r.path, 4, r.scale, 0, true, 0);
        EXPECT_EQ(j->PathState()->pathIndex, -1) << r.path << " scale " << r.scale;
        EXPECT_FALSE(j->AdvancePath());
    }
    // A negative index only stores it.
    CInstance* k = Make(object);
    k->StartPath(-5, 4, 1, 0, true, 0);
    EXPECT_EQ(k->PathState()->pathIndex, -5);
}

TEST_F(PathFollowTest, AbsolutePathsAreFollowedInTheirOwnCoordinates)
{
    int32_t p = Path_Add();
    Path_Get(p)->SetClosed(false);
    Path_Get(p)->AddPoint(200, 100, 100);
    Path_Get(p)->AddPoint(200, 300, 100);
    CInstance* i = Make(object, 0, 0);
    i->StartPath(p, 50, 1, 0, false, 0);
    EXPECT_EQ(i->m_x, 200);
    EXPECT_EQ(i->m_y, 100);
    Steps(1);
    EXPECT_FLOAT_EQ(i->m_y, 150);
    // Backwards from the end.
    CInstance* j = Make(object, 0, 0);
    j->StartPath(p, -50, 1, 0, false, 0);
    EXPECT_EQ(j->m_y, 300);
    EXPECT_EQ(j->PathState()->pathPosition, 1);
}

TEST_F(PathFollowTest, ScaleAndOrientationPlaceThePath)
{
    CInstance* i = Make(object, 10, 10);
    i->StartPath(line, 20, 2, 90, true, 0);
    // Scale 2 makes the placed path 200 long, so 20 pixels advance the position by 20 / 200 = 0.1,
    // and y goes from 10 to 10 - 20 = -10.
    Steps(1);
    // Turned a quarter counter-clockwise: along the path is up the screen; the speed is in room pixels.
    EXPECT_NEAR(i->m_x, 10, 1e-4);
    EXPECT_FLOAT_EQ(i->m_y, -10);
    EXPECT_FLOAT_EQ(i->PathState()->pathPosition, 0.1f);
}

TEST_F(PathFollowTest, SpeedZeroStaysAtTheStartAndNeverEnds)
{
    CInstance* i = Make(object, 5, 5);
    i->StartPath(line, 0, 1, 0, true, 0);
    // Position 0 is where a backwards run ends, but without movement standing there does not count
    // as an end.
    EXPECT_EQ(Steps(5), 0);
    EXPECT_EQ(i->m_x, 5);
    EXPECT_EQ(i->PathState()->pathIndex, line);
}

TEST_F(PathFollowTest, StopAtEitherEnd)
{
    CInstance* i = Make(object, 0, 0);
    i->StartPath(line, 25, 1, 0, true, 0);
    EXPECT_EQ(Steps(3), 0);
    EXPECT_FLOAT_EQ(i->m_x, 75);
    // Three steps of 25 reach 0.75; the fourth reaches 1, reports the end and drops the path by
    // setting the index to -1, while the position stays at 1.
    EXPECT_EQ(Steps(1), 1);
    EXPECT_FLOAT_EQ(i->m_x, 100);
    EXPECT_EQ(i->PathState()->pathIndex, -1);
    EXPECT_EQ(i->PathState()->pathPosition, 1);
    // Speed 0 and the direction of the last movement.
    EXPECT_EQ(i->m_speed, 0);
    EXPECT_EQ(i->m_hspeed, 0);
    EXPECT_EQ(i->Direction(), 0);
    EXPECT_EQ(Steps(2), 0);
    EXPECT_FLOAT_EQ(i->m_x, 100);

    // Backwards it stops at position 0.
    CInstance* j = Make(object, 0, 0);
    j->StartPath(line, -50, 1, 0, true, 0);
    Steps(2);
    EXPECT_EQ(j->PathState()->pathIndex, -1);
    EXPECT_EQ(j->PathState()->pathPosition, 0);
    EXPECT_EQ(j->Direction(), 180);
}

TEST_F(PathFollowTest, RestartReportsEveryLap)
{
    CInstance* i = Make(object, 0, 0);
    i->StartPath(line, 50, 1, 0, true, 1);
    EXPECT_EQ(Steps(2), 1); // 0.5, then 1 -> restart at 0
    EXPECT_EQ(i->PathState()->pathPosition, 0);
    EXPECT_FLOAT_EQ(i->m_x, 0);
    // The phase that ends a lap already puts the follower back at 0, so the next lap takes two
    // steps again and not three.
    EXPECT_EQ(Steps(2), 1);
    EXPECT_EQ(i->PathState()->pathIndex, line);
}

TEST_F(PathFollowTest, ContinueCarriesTheOriginOnEachLap)
{
    CInstance* i = Make(object, 0, 0);
    i->StartPath(line, 10, 1, 0, true, 2);
    float lastX = i->m_x;
    for (int k = 0; k < 35; ++k)
    {
        Steps(1);
        EXPECT_GT(i->m_x, lastX) << "step " << k;
        lastX = i->m_x;
    }
    // 35 steps of 10 pixels are three and a half laps: the origin has moved on by 100 for each
    // finished lap and the position adds 50. The tolerance covers rounding in the repeated sums.
    EXPECT_NEAR(i->m_x, 350, 0.01);
    EXPECT_NEAR(i->PathState()->pathOriginX, 300, 0.01);
}

TEST_F(PathFollowTest, ReverseTurnsAtTheEndAndRunsBack)
{
    CInstance* i = Make(object, 0, 0);
    i->StartPath(line, 50, 1, 0, true, 3);
    Steps(1);
    // The turn itself counts as a path end. The speed changes sign while the position holds at 1,
    // so the next step gives 0.5.
    EXPECT_EQ(Steps(1), 1);
    EXPECT_EQ(i->PathState()->pathSpeed, -50);
    EXPECT_EQ(i->PathState()->pathPosition, 1);
    EXPECT_FLOAT_EQ(i->m_x, 100);
    Steps(1);
    EXPECT_FLOAT_EQ(i->m_x, 50);
    EXPECT_EQ(i->Direction(), 180);
    EXPECT_EQ(Steps(1), 1); // at 0 running backwards: forwards again
    EXPECT_EQ(i->PathState()->pathSpeed, 50);
}

TEST_F(PathFollowTest, UnknownEndActionsStopAtTheEnd)
{
    CInstance* i = Make(object, 0, 0);
    i->StartPath(line, 100, 1, 0, true, 9);
    EXPECT_EQ(Steps(1), 1);
    EXPECT_EQ(i->PathState()->pathIndex, -1);
    EXPECT_EQ(i->PathState()->pathPosition, 1);
}

TEST_F(PathFollowTest, PointSpeedsScaleTheAdvance)
{
    int32_t p = Path_Add();
    Path_Get(p)->SetClosed(false);
    Path_Get(p)->AddPoint(0, 0, 50);
    Path_Get(p)->AddPoint(100, 0, 50);
    CInstance* i = Make(object, 0, 0);
    i->StartPath(p, 10, 1, 0, true, 0);
    Steps(1);
    EXPECT_FLOAT_EQ(i->m_x, 5);
}

// Each step starts from the point speed where the follower stands: after an edit of the path, a move along it or a
// change of path between two steps, the speed of the place as it is now.
TEST_F(PathFollowTest, AStepStartsFromThePointSpeedAsThePlaceIsNow)
{
    const auto slowing = [](CPath& path)
    {
        path.SetClosed(false);
        path.AddPoint(0, 0, 100);
        path.AddPoint(100, 0, 20);
    };
    const int32_t other = Path_Add();
    slowing(*Path_Get(other));
    Path_Get(other)->ChangePoint(0, 0, 0, 300);
    struct
    {
        const char* change;
        // A plain function pointer: the lambdas below capture nothing, so the other path's index
        // has to be passed in.
        void (*apply)(CInstance&, int32_t other);
    } cases[] = {
        {"a point's speed",
         [](CInstance& i, int32_t) { Path_Get(i.PathState()->pathIndex)->ChangePoint(1, 100, 0, 400); }},
        {"a point added",
         [](CInstance& i, int32_t) { Path_Get(i.PathState()->pathIndex)->InsertPoint(1, 10, 0, 400); }},
        {"the position", [](CInstance& i, int32_t) { i.SetPathPosition(0.75f); }},
        {"the path", [](CInstance& i, int32_t path) { i.SetPathIndex(path); }},
    };
    for (const auto& c : cases)
    {
        const int32_t p = Path_Add();
        slowing(*Path_Get(p));
        CInstance* i = Make(object, 0, 0);
        i->StartPath(p, 10, 1, 0, true, 0);
        // The first step goes from 0 to 0.1 at point speed 100; there the blend is 92, so the
        // second adds 0.092 and ends at 0.192. The change thus meets a follower between two
        // points.
        Steps(2);
        c.apply(*i, other);
        const InstancePathTimelineState& s = *i->PathState();
        // Worked out after the change but before the step, because s refers to the live state and
        // the step overwrites its position.
        const float expected = Path_Get(s.pathIndex)->AdvancePosition(s.pathPosition, 10, 1);
        Steps(1);
        EXPECT_EQ(s.pathPosition, expected) << c.change;
    }
}

TEST_F(PathFollowTest, DegenerateAndVanishedPathsLeaveTheInstanceDefined)
{
    // Scale 0 places a path without length: the position stays a number.
    CInstance* i = Make(object, 7, 7);
    i->StartPath(line, 10, 0, 0, true, 0);
    Steps(3);
    EXPECT_FALSE(std::isnan(i->PathState()->pathPosition));
    EXPECT_FALSE(std::isnan(i->m_x));
    EXPECT_EQ(i->m_x, 7);

    // A deleted path is no error: the advance does nothing.
    CInstance* j = Make(object, 0, 0);
    j->StartPath(line, 10, 1, 0, true, 0);
    Steps(1);
    Path_Delete(line);
    EXPECT_FALSE(j->AdvancePath());
    EXPECT_FLOAT_EQ(j->m_x, 10);
}

TEST_F(PathFollowTest, AScaleZeroPathEndsOnceInTheDirectionOfItsSpeed)
{
    struct Case
    {
        float speed;
        int ends;
        int32_t index; // the path index afterwards (-1: stopped)
        float position;
    };
    // At scale 0 a speed of 10 or -10 advances to plus or minus infinity, and the stored position
    // becomes the end itself, 1 or 0. Four phases show that the end is reported once and not
    // again.
    for (Case c : {Case{10, 1, -1, 1}, Case{-10, 1, -1, 0}, Case{0, 0, 0, 0}})
    {
        CInstance* i = Make(object, 7, 7);
        i->StartPath(line, c.speed, 0, 0, true, 0);
        EXPECT_EQ(Steps(4), c.ends) << "speed " << c.speed;
        EXPECT_EQ(i->PathState()->pathIndex, c.index < 0 ? -1 : line) << "speed " << c.speed;
        EXPECT_EQ(i->PathState()->pathPosition, c.position) << "speed " << c.speed;
        EXPECT_EQ(i->m_x, 7) << "the placed path has no size";
    }
}

TEST_F(PathFollowTest, PathEndLeavesTheOtherFields)
{
    CInstance* i = Make(object, 0, 0);
    i->StartPath(line, 10, 1.5f, 30, true, 2);
    Steps(2);
    // A copy, as EndPath changes the state in place; after is a reference and also sees what
    // Motion_StepStart writes later.
    const InstancePathTimelineState before = *i->PathState();
    i->EndPath();
    const InstancePathTimelineState& after = *i->PathState();
    EXPECT_EQ(after.pathIndex, -1);
    EXPECT_EQ(after.pathPosition, before.pathPosition);
    EXPECT_EQ(after.pathSpeed, 10);
    EXPECT_EQ(after.pathScale, 1.5f);
    EXPECT_EQ(after.pathOrientation, 30);
    EXPECT_EQ(after.pathEndAction, 2);
    Motion_StepStart(room);
    EXPECT_EQ(after.pathPositionPrevious, before.pathPosition);
}

TEST_F(PathFollowTest, InstancesMadeDuringThePhaseGetNoPathEndEvent)
{
    CInstance* old = Make(object, 0, 0);
    old->StartPath(line, 100, 1, 0, true, 1);
    CInstance* young = Make(object, 0, 0);
    // Same path and speed as old, so both reach the end in one phase and only the creation pass
    // tells them apart.
    young->StartPath(line, 100, 1, 0, true, 1);
    young->m_creationPass = g_InstanceEventPass + 1; // made after the phase took its number
    Instance_RecordedEvents().clear();
    Motion_Phase(room);
    ASSERT_EQ(Instance_RecordedEvents().size(), 1u);
    EXPECT_EQ(Instance_RecordedEvents()[0].self, old);
    EXPECT_EQ(Events()[0], "7:8@" + std::to_string(old->m_id));
}

} // namespace
