// Tests of the linear and potential-field planners against walls of solid instances.
#include "Collision/CollisionTestFixture.h"

#include "Motion/Motion_Planner.h"
#include "Path/Path_Class.h"

#include <cmath>

namespace
{

class PlannerTest : public CollisionTest
{
  protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        MP_PotentialSettings = MPPotentialSettings{};
        mover = BoxObject(4, 4);
        wall = BoxObject(10, 100, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID);
    }
    int32_t mover = -1, wall = -1;
};

} // namespace

TEST_F(PlannerTest, LinearStepStopsAtAWallButReportsAGoalWithinReach)
{
    CInstance* i = Make(mover, 0, 0);
    Make(wall, 20, -50);
    EXPECT_FALSE(MP_LinearStep(i, 100, 0, 5, -3, false));
    EXPECT_FLOAT_EQ(i->m_x, 5);
    i->SetPosition(14, 0);
    EXPECT_FALSE(MP_LinearStep(i, 100, 0, 5, -3, false)); // 19..22 would touch the wall at 20
    EXPECT_FLOAT_EQ(i->m_x, 14);
    // The goal within one step but inside the wall: reached, and nothing moves.
    EXPECT_TRUE(MP_LinearStep(i, 17, 0, 5, -3, false));
    EXPECT_FLOAT_EQ(i->m_x, 14);
    // Not solid for place_free, but met by check all and by the object form.
    const int32_t soft = BoxObject(10, 100);
    CInstance* j = Make(mover, 100, 0);
    Make(soft, 120, -50);
    EXPECT_FALSE(MP_LinearStep(j, 200, 0, 18, -3, true));
    EXPECT_FLOAT_EQ(j->m_x, 100);
    EXPECT_FALSE(MP_LinearStep(j, 200, 0, 18, soft, true));
    EXPECT_FLOAT_EQ(j->m_x, 100);
    EXPECT_FALSE(MP_LinearStep(j, 200, 0, 18, -3, false));
    EXPECT_FLOAT_EQ(j->m_x, 118);
}

TEST_F(PlannerTest, LinearPathEndsAtTheLastFreePlaceAndPutsTheInstanceBack)
{
    CInstance* i = Make(mover, 0, 0);
    i->SetDirection(45);
    Make(wall, 30, -50);
    CPath path;
    EXPECT_FALSE(MP_LinearPath(i, &path, 100, 0, 10, -3, false));
    EXPECT_FLOAT_EQ(i->m_x, 0);
    EXPECT_FLOAT_EQ(i->Direction(), 45);
    ASSERT_EQ(path.GetPointCount(), 3); // 0, 10, 20 (30 would touch the wall)
    EXPECT_FLOAT_EQ(path.GetPoint(2).x, 20);
    // A blocked last step still ends with the goal.
    EXPECT_TRUE(MP_LinearPath(i, &path, 35, 0, 40, -3, false));
    EXPECT_FLOAT_EQ(path.GetPoint(path.GetPointCount() - 1).x, 35);
    EXPECT_FALSE(MP_LinearPath(i, &path, 35, 0, 0, -3, false)); // step 0
}

TEST_F(PlannerTest, PotentialStepTurnsAwayFromAWallByAtMostTheMaximumRotation)
{
    CInstance* i = Make(mover, 0, 48);
    i->SetDirection(0);
    Make(wall, 12, 0); // wall 12..21 wide, 0..99 tall, straight ahead
    MP_PotentialStep(i, 100, 50, 4, -3, false);
    EXPECT_LE(std::fabs(i->Direction() > 180 ? i->Direction() - 360 : i->Direction()), 30.0f + 1e-3f);
    // Every direction blocked and no rotation on the spot: neither moves nor turns.
    MP_SetPotentialSettings(30, 10, 3, false);
    CInstance* boxed = Make(mover, 300, 300);
    boxed->SetDirection(0);
    Make(wall, 295, 250);
    Make(wall, 305, 250);
    Make(wall, 285, 250);
    const int32_t lid = BoxObject(40, 10, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID);
    Make(lid, 285, 292);
    Make(lid, 285, 306);
    const float x = boxed->m_x;
    EXPECT_FALSE(MP_PotentialStep(boxed, 400, 300, 2, -3, false));
    EXPECT_FLOAT_EQ(boxed->m_x, x);
    EXPECT_FLOAT_EQ(boxed->Direction(), 0);
}

TEST_F(PlannerTest, PotentialSettingsAndPathLimits)
{
    MP_SetPotentialSettings(0, 0, 0, false);
    EXPECT_EQ(MP_PotentialSettings.maxRotation, 1);
    EXPECT_EQ(MP_PotentialSettings.rotationStep, 1);
    EXPECT_EQ(MP_PotentialSettings.lookAhead, 1);
    EXPECT_FALSE(MP_PotentialSettings.rotateOnSpot);
    MP_PotentialSettings = MPPotentialSettings{};

    CInstance* i = Make(mover, 0, 48);
    CPath path;
    path.AddPoint(1, 2, 3);
    EXPECT_FALSE(MP_PotentialPath(i, &path, 100, 48, 4, 0.5f, -3, false));
    EXPECT_EQ(path.GetPointCount(), 1) << "a factor below 1 leaves the path alone";
    EXPECT_TRUE(MP_PotentialPath(i, &path, 100, 48, 4, 1, -3, false)); // open field: straight there
    EXPECT_FLOAT_EQ(i->m_x, 0);
    Make(wall, 40, 0);
    EXPECT_FALSE(MP_PotentialPath(i, &path, 100, 48, 4, 1, -3, false)); // any detour is longer than allowed
    EXPECT_TRUE(MP_PotentialPath(i, &path, 100, 48, 4, 4, -3, false));
    EXPECT_FLOAT_EQ(path.GetPoint(path.GetPointCount() - 1).x, 100);
}

// A goal that is no finite place: every form answers not reached, the instance stays put and a path is left as it was
// (the path forms would otherwise never end).
TEST_F(PlannerTest, NonFiniteGoalsAreRefused)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const float goals[][2] = {{nan, 0}, {0, nan}, {inf, 0}, {0, -inf}, {inf, inf}};
    CInstance* i = Make(mover, 10, 20);
    for (const auto& g : goals)
    {
        CPath path;
        path.AddPoint(1, 2, 100);
        EXPECT_FALSE(MP_LinearPath(i, &path, g[0], g[1], 5, -3, false)) << g[0] << "," << g[1];
        EXPECT_FALSE(MP_PotentialPath(i, &path, g[0], g[1], 5, 4, -3, false)) << g[0] << "," << g[1];
        EXPECT_EQ(path.GetPointCount(), 1);
        EXPECT_FALSE(MP_LinearStep(i, g[0], g[1], 5, -3, false));
        EXPECT_FALSE(MP_PotentialStep(i, g[0], g[1], 5, -3, false));
        EXPECT_FLOAT_EQ(i->m_x, 10);
        EXPECT_FLOAT_EQ(i->m_y, 20);
    }
}
