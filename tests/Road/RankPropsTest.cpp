// The rank props in the game's own data file: the manager's layout, the rank windows over a table of ranks, the
// 5000-pixel rule that keeps a prop from switching in the camera's sight, and the scenery drawing bases (the background
// fill and the day-night cross-fade, kept out of the sonar view).
#include "Compat/CompatWorld.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Road/RealGame.h"

#include <string>
#include <vector>

using namespace compat_test;

namespace rank_props_test
{

constexpr int32_t kStep = 3, kOther = 7, kDraw = 8;

class RankPropsTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(Start(road_game::ReadBytes(PW_DATA_WIN)));
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(1);
        for (const char* other : {"Fish", "Icons"})
            Builtin("instance_destroy", nullptr, {Object_Find(other)});
        Frames(1);
        m_keeper = Nth("Keeper");
        m_camera = Nth("Camera");
        ASSERT_TRUE(m_keeper && m_camera);
    }

    static CInstance* Nth(const char* object, int32_t n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static std::vector<CInstance*> All(const char* object)
    {
        std::vector<CInstance*> all;
        for (int32_t n = 0; CInstance* i = Nth(object, n); ++n)
            all.push_back(i);
        return all;
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static bool Visible(CInstance* i) { return Get(i, "visible").real() > 0.5; }
    static void User(CInstance* i, int32_t n) { Builtin("event_perform", i, {kOther, 10 + n}); }
    static void Step(CInstance* i) { Builtin("event_perform", i, {kStep, 0}); }

    // Every prop refreshed at the rank, then stepped with the camera far away from all of them.
    void RefreshFarAway(double rank)
    {
        Set(m_keeper, "orwell_rank", rank);
        for (CInstance* prop : All("EOH"))
            User(prop, 3);
        Set(m_camera, "x", 200000);
        for (CInstance* prop : All("EOH"))
            Step(prop);
    }

    CInstance* m_keeper = nullptr;
    CInstance* m_camera = nullptr;
};

TEST_F(RankPropsTest, ManagerPlacesElevenHiddenPropsWithTheirWindows)
{
    const struct
    {
        const char* kind;
        double x, y, angle, frame, xscale, from, to;
    } rows[] = {
        {"EOHBox", 4345, 1077, -7.25, 0, 0.5, 2, 325},     {"EOHBox", 13377, 1069, 1.5, 1, 0.5, 3, 525},
        {"EOHBox", 15344, 1094, -0.25, 2, 0.5, 4, 475},    {"EOHBox", 11224, 1075, -7.5, 3, 0.5, 5, 425},
        {"EOHBox", 23323, 1095, -2.75, 4, 0.5, 6, 375},    {"EOHBoard", 639, 1186, 9.75, 0, 0.5, 20, 350},
        {"EOHBoard", 1949, 1176, -2.75, 0, -0.5, 12, 280}, {"EOHBoard", 3912, 1173, 0, 0, 0.5, 20, 210},
        {"EOHSign", 27362, 1337, 9.75, 1, 0.5, 14, 900},   {"EOHSign", 24989, 1172, 0.25, 2, 0.5, 25, 1001},
        {"EOHSign", 26762, 1221, -18.75, 0, 0.5, 7, 800},
    };
    ASSERT_EQ(All("EOH").size(), 11u);
    EXPECT_EQ(All("EOHBox").size(), 5u);
    EXPECT_EQ(All("EOHBoard").size(), 3u);
    EXPECT_EQ(All("EOHSign").size(), 3u);
    EXPECT_EQ(Real(Nth("EOHManager"), "plucked"), -1);
    for (const auto& r : rows)
    {
        CInstance* found = nullptr;
        for (CInstance* p : All(r.kind))
            if (Real(p, "x") == r.x && Real(p, "y") == r.y) found = p;
        ASSERT_TRUE(found) << r.kind << " at " << r.x;
        EXPECT_FALSE(Visible(found)) << r.x;
        EXPECT_NEAR(Real(found, "image_angle"), r.angle, 1e-9) << r.x;
        EXPECT_EQ(Real(found, "image_index"), r.frame) << r.x;
        EXPECT_EQ(Real(found, "image_xscale"), r.xscale) << r.x;
        EXPECT_EQ(Real(found, "image_yscale"), 0.5) << r.x;
        EXPECT_EQ(Real(found, "image_speed"), 0) << r.x;
        EXPECT_EQ(Real(found, "display_after_rank"), r.from) << r.x;
        EXPECT_EQ(Real(found, "hide_after_rank"), r.to) << r.x;
    }
    // Alone, each kind keeps its own hiding rank.
    EXPECT_EQ(Real(Make(Object_Find("EOHBox"), 0, 0), "hide_after_rank"), 20);
    EXPECT_EQ(Real(Make(Object_Find("EOHBoard"), 0, 0), "hide_after_rank"), 999);
    EXPECT_EQ(Real(Make(Object_Find("EOHSign"), 0, 0), "hide_after_rank"), 1001);
}

TEST_F(RankPropsTest, RanksShowTheirPropsOnceTheCameraIsFarAway)
{
    // Before any refresh nothing shows, however far the camera.
    Set(m_camera, "x", 200000);
    for (CInstance* prop : All("EOH"))
        Step(prop);
    for (CInstance* prop : All("EOH"))
        EXPECT_FALSE(Visible(prop));

    const struct
    {
        double rank;
        size_t boxes, boards, signs;
        double signX; // the one sign shown, 0 for none
    } rows[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {6, 5, 0, 0, 0}, {7, 5, 0, 1, 26762}, {1001, 0, 0, 0, 0}};
    for (const auto& r : rows)
    {
        RefreshFarAway(r.rank);
        size_t shown[3] = {0, 0, 0};
        const char* kinds[] = {"EOHBox", "EOHBoard", "EOHSign"};
        for (int32_t k = 0; k < 3; ++k)
            for (CInstance* p : All(kinds[k]))
            {
                if (!Visible(p)) continue;
                ++shown[k];
                if (k == 2)
                {
                    EXPECT_EQ(Real(p, "x"), r.signX) << r.rank;
                }
            }
        EXPECT_EQ(shown[0], r.boxes) << r.rank;
        EXPECT_EQ(shown[1], r.boards) << r.rank;
        EXPECT_EQ(shown[2], r.signs) << r.rank;
    }
}

TEST_F(RankPropsTest, PropSwitchesOnlyMoreThan5000PixelsFromTheCameraHorizontally)
{
    CInstance* prop = Make(Object_Find("EOHSign"), 10000, 1200);
    Set(prop, "display_after_rank", 3);
    Set(prop, "hide_after_rank", 3); // an empty window never shows
    Set(m_keeper, "orwell_rank", 3);
    User(prop, 3);
    EXPECT_FALSE(Get(prop, "should_be_visible").real() > 0.5);
    Set(prop, "hide_after_rank", 4);
    User(prop, 3);
    EXPECT_TRUE(Get(prop, "should_be_visible").real() > 0.5);
    // Exactly 5000 away, and far away only vertically: no change.
    Set(m_camera, "x", 15000);
    Set(m_camera, "y", 90000);
    Step(prop);
    EXPECT_FALSE(Visible(prop));
    Set(m_camera, "x", 15000.5);
    Step(prop);
    EXPECT_TRUE(Visible(prop));
    // The rank leaves the window (a rank equal to hide_after_rank hides): nothing changes in sight.
    Set(m_keeper, "orwell_rank", 4);
    User(prop, 3);
    Set(m_camera, "x", 9000);
    for (int32_t n = 0; n < 5; ++n)
        Step(prop);
    EXPECT_TRUE(Visible(prop));
    // A refresh back into the window cancels the pending change.
    Set(m_keeper, "orwell_rank", 3);
    User(prop, 3);
    Set(m_camera, "x", 4999);
    Step(prop);
    EXPECT_TRUE(Visible(prop));
    Set(m_keeper, "orwell_rank", 4);
    User(prop, 3);
    Step(prop);
    EXPECT_FALSE(Visible(prop));
    // A forced change happens in sight, once.
    Set(m_keeper, "orwell_rank", 3);
    User(prop, 3);
    Set(prop, "force_visibility_change", true);
    Step(prop);
    EXPECT_TRUE(Visible(prop));
    EXPECT_FALSE(Get(prop, "force_visibility_change").real() > 0.5);
}

} // namespace rank_props_test
