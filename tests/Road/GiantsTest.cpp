// The giants of the deep on a small fixture room (Keeper, Rod, Lure in the water, Camera), stepped by hand: the
// multi-part creatures' bodies (the Dragon's chain, the Abyssal's eye and tail, the Problematicus' lagging parts),
// the bout fight, the Dragon's lunge and bite, the Mamo's hold and fear, the Dunkan's mask and homes, the Magmer's
// heat and the Thermo school.
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Object/Object_Main.h"
#include "fish/FishObject.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace compat_test;

namespace giants
{

constexpr double fs_onpath = game::fish::fs_onpath, fs_lunging = game::fish::fs_lunging,
                 fs_returning = game::fish::fs_returning, fs_hooked = game::fish::fs_hooked,
                 fs_caught = game::fish::fs_caught, fs_nothungry = game::fish::fs_nothungry,
                 fs_special = game::fish::fs_special, fs_bombed = game::fish::fs_bombed,
                 fs_deadfloat = game::fish::fs_deadfloat;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}
CInstance* At(const pwl::Value& id)
{
    return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
}

class GiantsTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"Fish",
                              "FishSmall",
                              "FishMedium",
                              "FishLarge",
                              "FishHuge",
                              "Abyssal",
                              "Abyssal_Eye",
                              "Abyssal_Tail",
                              "Dragon",
                              "DragonNeck",
                              "DragonSegment",
                              "DragonTail",
                              "DragonArmSmall",
                              "DragonArmBig",
                              "DragonJaw",
                              "Problematicus",
                              "Problem_Body",
                              "Problem_Tail",
                              "Problem_Fin_Front",
                              "Problem_Fin_Back",
                              "Mamo",
                              "Hookable",
                              "Egg",
                              "Dunkan",
                              "DunkanTJ",
                              "DunkanBJ",
                              "Magmer",
                              "Glacier",
                              "Thermo",
                              "ThermoSchool",
                              "Pather",
                              "Crystalfish",
                              "Maskfish",
                              "Newk"});
        gamedata::PathDesc line{.name = "pth_line", .kind = 0, .closed = false};
        for (auto [px, py] : {std::pair{3000, 3000}, {4000, 3000}})
            line.points.push_back({float(px), float(py), 100});
        for (int32_t p : {6, 87, 110})
            m_world.Path(p, line);
        // The Dunkan's mask: four frames, masked to bare.
        gamedata::SpriteDesc mask{.name = "spr_test_mask", .width = 40, .height = 20};
        mask.frames = {-1, -1, -1, -1};
        m_world.ObjectSprite(m_world.Find("Dunkan"), m_world.Sprite(mask));
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        PlaceRod();
        PlaceLure();
        Set(m_lure, "touching_rock", false);
        Set(m_lure, "MAX_TENSION", 100);
        Set(m_lure, "tether_length", 500);
        Set(m_lure, "justFlicked", false);
        Set(m_lure, "modified_reel_speed", 4);
        Set(m_lure, "deep", false);
        PlaceCamera();
    }

    void EndStep(CInstance* i) { Builtin("event_perform", i, {3, 2}); }
    void Step(CInstance* i) { Builtin("event_perform", i, {3, 0}); }
    std::vector<CInstance*> All(const char* object)
    {
        std::vector<CInstance*> out;
        for (int32_t k = 0; k < Count(object); ++k)
            out.push_back(At(Builtin("instance_find", m_keeper, {Obj(object), k})));
        return out;
    }
    // The Dragon's links from the neck to the tail.
    std::vector<CInstance*> Chain(CInstance* dragon)
    {
        std::vector<CInstance*> links;
        for (CInstance* link = At(Get(dragon, "neck")); link; link = At(Get(link, "next")))
        {
            links.push_back(link);
            if (Get(link, "object_index").int32() == Obj("DragonTail")) break;
        }
        return links;
    }
};

// ---- The multi-part bodies ----

TEST_F(GiantsTest, ALoneDragonGrowsItsWholeChainAndASecondOneASingleSegment)
{
    CInstance* dragon = Fish("Dragon", 3000, 3000);
    EXPECT_EQ(Count("DragonNeck"), 1);
    EXPECT_EQ(Count("DragonSegment"), 10);
    EXPECT_EQ(Count("DragonTail"), 1);
    EXPECT_EQ(Count("DragonJaw"), 1);
    EXPECT_EQ(Count("DragonArmSmall") + Count("DragonArmBig"), 0) << "the arms come at the first End Step";
    const std::vector<CInstance*> chain = Chain(dragon);
    ASSERT_EQ(chain.size(), 12u) << "neck, ten segments, tail";
    const double n[] = {0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double rates[] = {0.2, 0.12, 0.08, 0.06, 0.04, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02};
    for (size_t k = 0; k < 11; ++k)
    {
        SCOPED_TRACE("link " + std::to_string(k));
        EXPECT_EQ(Real(chain[k], "n"), n[k]);
        EXPECT_NEAR(Real(chain[k], "turn_rate"), rates[k], 1e-9);
        EXPECT_EQ(Real(chain[k], "next_offset"), k == 0 ? 100 : k == 10 ? 1200 : 500);
        EXPECT_EQ(Get(chain[k + 1], "prev").int32(), Id(chain[k]));
    }
    Frames(1);
    EXPECT_EQ(Count("DragonArmSmall"), 2);
    EXPECT_EQ(Count("DragonArmBig"), 2);
    EXPECT_NEAR(Real(chain[1], "turn_rate"), 0.08, 1e-9) << "the neck sets segment 1's rate every End Step";
    // The flip alternates along the chain from the head's sign once every link has handed it on.
    Frames(12);
    const double head = Real(dragon, "image_yscale");
    for (size_t k = 1; k < chain.size(); ++k)
    {
        SCOPED_TRACE("link " + std::to_string(k));
        EXPECT_EQ(Real(chain[k], "image_yscale") * head < 0, k % 2 == 1) << Real(chain[k], "image_yscale");
    }

    // The segment count is global: a second Dragon gets one segment and then its tail.
    CInstance* second = Fish("Dragon", 9000, 3000);
    const std::vector<CInstance*> short_chain = Chain(second);
    ASSERT_EQ(short_chain.size(), 3u);
    EXPECT_EQ(Get(short_chain[2], "object_index").int32(), Obj("DragonTail"));
    EXPECT_EQ(Count("DragonSegment"), 11);
}

TEST_F(GiantsTest, TheDragonsSegmentsCurlWhenCaughtAndWiggleWhenFloatingDead)
{
    CInstance* dragon = Fish("Dragon", 3000, 3000);
    Frames(1);
    const std::vector<CInstance*> chain = Chain(dragon);
    ASSERT_EQ(chain.size(), 12u);
    // Caught: segment 4 (n 3) pulls segment 5 towards its own angle - 189 and hides its left arm only.
    Set(dragon, "state", fs_caught);
    for (CInstance* link : chain)
    {
        Set(link, "image_angle", 0);
        Set(link, "image_angle_speed", 0);
    }
    Step(chain[4]);
    // (-189 taken the short way: 171 the other side)
    EXPECT_NEAR(Real(chain[5], "image_angle_speed"), 0.8 * 171 * 0.04, 1e-4);
    EXPECT_FALSE(static_cast<bool>(Get(At(Get(chain[4], "arm_l")), "visible")));
    EXPECT_TRUE(static_cast<bool>(Get(At(Get(chain[4], "arm_r")), "visible")));
    const double tailAngle = Real(chain[11], "image_angle");
    Step(chain[10]);
    EXPECT_EQ(Real(chain[11], "image_angle"), tailAngle) << "segment 10 (n 9) poses nothing";
    for (CInstance* arm : All("DragonArmBig"))
    {
        Step(arm);
        EXPECT_FALSE(static_cast<bool>(Get(arm, "visible")));
    }

    // Floating dead: (10 - n)^2 x 0.025 x sin(t / 1000), odd n one way, even n the other.
    Set(dragon, "state", fs_deadfloat);
    for (size_t k : {1u, 3u, 10u})
    {
        SCOPED_TRACE("segment " + std::to_string(k));
        Set(chain[k], "image_angle", 0);
        Step(chain[k]);
        const double s = std::sin(std::floor(Builtin("get_timer", m_keeper).real() / 1000) / 1000);
        const double nk = Real(chain[k], "n"), sign = std::fmod(nk, 2) == 1 ? 1 : -1;
        EXPECT_NEAR(Real(chain[k], "image_angle"), (10 - nk) * (10 - nk) * 0.025 * s * sign, 0.01);
    }
    EXPECT_NEAR((10 - 1) * (10 - 1) * 0.025, 2.025, 1e-12);
}

TEST_F(GiantsTest, TheAbyssalPlacesItsEyeAheadAndItsTailLagsBehindATurn)
{
    CInstance* abyssal = Fish("Abyssal", 3000, 3800);
    CInstance* eye = At(Get(abyssal, "eye"));
    CInstance* tail = At(Get(abyssal, "tail"));
    ASSERT_TRUE(eye && tail);
    EXPECT_EQ(Get(eye, "body").int32(), Id(abyssal));
    EXPECT_EQ(Real(abyssal, "hspeed"), 30) << "a push at birth";
    // The eye 56 px from the mouth along image_angle, whichever way the head is flipped; the tail 288.
    for (double ys : {0.4, -0.4})
        for (double angle : {0.0, 30.0})
        {
            SCOPED_TRACE("yscale " + std::to_string(ys) + ", angle " + std::to_string(angle));
            Set(abyssal, "image_yscale", ys);
            Set(abyssal, "image_angle", angle);
            Set(abyssal, "state", 11);
            EndStep(abyssal);
            const double hx = Real(abyssal, "x"), hy = Real(abyssal, "y"), r = angle * M_PI / 180;
            EXPECT_NEAR(Real(eye, "x") - hx, 56 * std::cos(r), 1e-3);
            EXPECT_NEAR(Real(eye, "y") - hy, -56 * std::sin(r), 1e-3);
            EXPECT_NEAR(std::hypot(Real(tail, "x") - hx, Real(tail, "y") - hy), 288, 1e-3);
        }
    // A 90 degree turn leaves the tail 45 behind, the lag closing by a tenth a step.
    Set(abyssal, "image_angle", 0);
    Step(tail);
    Set(tail, "image_angle_offset", 0);
    Step(tail);
    EXPECT_NEAR(Real(tail, "image_angle"), 0, 1e-4);
    Set(abyssal, "image_angle", 90);
    const double expected[] = {45, 90 - 40.5, 90 - 36.45};
    for (double e : expected)
    {
        Step(tail);
        EXPECT_NEAR(Real(tail, "image_angle"), e, 1e-4);
    }
    // Destroying the head destroys its parts.
    Builtin("instance_destroy", abyssal, {});
    EXPECT_EQ(Count("Abyssal_Eye") + Count("Abyssal_Tail"), 0);
}

TEST_F(GiantsTest, TheProblematicusPartsLagTheShortWayAndHoldAtFortyFive)
{
    CInstance* head = Fish("Problematicus", 3000, 4000);
    CInstance* body = At(Get(head, "body"));
    CInstance* tail = At(Get(head, "tail"));
    CInstance* fin = At(Get(head, "fin1"));
    ASSERT_TRUE(body && tail && fin);
    EXPECT_EQ(Get(tail, "body").int32(), Id(body)) << "the tail follows the body";
    EXPECT_NEAR(Real(body, "depth") - Real(head, "depth"), 0.001, 1e-5);
    // First step: an anchor at 180 seen from 0 is held at -45.
    Set(head, "image_angle", 180);
    Step(body);
    EXPECT_NEAR(Real(body, "image_angle"), 135, 1e-4);
    // 350 to 10 is a turn of 20 the short way.
    Set(head, "image_angle", 350);
    Set(body, "body_angle_last", 350);
    Set(body, "image_angle_offset", 0);
    Set(head, "image_angle", 10);
    Step(body);
    EXPECT_NEAR(Real(body, "image_angle"), -10, 1e-4);
    EXPECT_NEAR(Real(body, "image_angle_offset"), -18, 1e-4);
    // A steady turn of 10 a step would settle at -100: held at -45.
    for (int32_t k = 0; k < 40; ++k)
    {
        Set(head, "image_angle", Real(head, "image_angle") + 10);
        Step(body);
    }
    EXPECT_NEAR(Real(body, "image_angle") - Real(head, "image_angle"), -45, 1e-3);
    // The fins mirror the head's flip; the body never.
    Set(head, "image_yscale", -0.4);
    Step(fin);
    Step(body);
    EXPECT_NEAR(Real(fin, "image_yscale"), -0.4, 1e-6);
    EXPECT_NEAR(Real(body, "image_yscale"), 0.4, 1e-6);
    // The body 240 behind a head heading right, turned by fix 15.
    Set(head, "image_yscale", 0.4);
    Set(head, "image_angle", 180);
    Set(head, "state", 11);
    EndStep(head);
    EXPECT_EQ(Real(head, "fix"), 15);
    const double a = 195 * M_PI / 180;
    EXPECT_NEAR(Real(body, "x") - Real(head, "x"), 240 * std::cos(a), 1e-3);
    EXPECT_NEAR(Real(body, "y") - Real(head, "y"), -240 * std::sin(a), 1e-3);
}

// The parts' angles against tests/Road/data/giants-angles.tsv (make_giants_angles.py works them out from the rules):
// the lagging part for a turn of 90, a first step towards 180, a turn across 0 and a steady turn; the Dragon's neck
// and the spring its link puts on segment 1.
TEST_F(GiantsTest, ThePartsAnglesFollowTheReference)
{
    std::ifstream in(std::string(PW_ROAD_DATA_DIR) + "/giants-angles.tsv");
    ASSERT_TRUE(in.good());
    struct Row
    {
        int32_t step;
        double anchor, angle;
    };
    std::map<std::string, std::vector<Row>> cases;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cells(line);
        std::string name;
        Row r{};
        cells >> name >> r.step >> r.anchor >> r.angle;
        cases[name].push_back(r);
    }
    ASSERT_EQ(cases.size(), 6u);
    CInstance* dragon = Fish("Dragon", 3000, 3000);
    Set(dragon, "state", 11);
    CInstance* neck = At(Get(dragon, "neck"));
    CInstance* segment = At(Get(neck, "next"));
    ASSERT_TRUE(neck && segment);
    for (const auto& [name, rows] : cases)
    {
        SCOPED_TRACE(name);
        CInstance* head = Fish("Abyssal", 5000, 3800);
        Set(head, "state", 11);
        CInstance* tail = At(Get(head, "tail"));
        Set(neck, "image_angle", 0);
        Set(segment, "image_angle", 0);
        Set(segment, "image_angle_speed", 0);
        for (const Row& r : rows)
        {
            SCOPED_TRACE(r.step);
            if (name.rfind("lag", 0) == 0)
            {
                Set(head, "image_angle", r.anchor);
                Step(tail);
                EXPECT_NEAR(Real(tail, "image_angle"), r.angle, 1e-3);
            }
            else if (name.rfind("neck", 0) == 0)
            {
                Set(dragon, "image_angle", r.anchor);
                EndStep(dragon);
                EXPECT_NEAR(Real(neck, "image_angle"), r.angle, 1e-3);
            }
            else
            {
                Set(neck, "image_angle", r.anchor);
                Builtin("script_execute", neck, {Builtin("asset_get_index", neck, {"dragon_endstep"}), 0, 0, 0, 0, 0});
                EXPECT_NEAR(Real(segment, "image_angle"), r.angle, 1e-3);
            }
        }
        Builtin("instance_destroy", head, {});
    }
}

// ---- The bout fight ----

TEST_F(GiantsTest, TheBoutFightRechargesOnThe51st71st91stRestingStepAndNotAfterTwenty)
{
    CInstance* abyssal = Fish("Abyssal", 3000, 3800);
    UserEvent(abyssal, 1); // a lunge arms the fight
    Set(abyssal, "state", fs_hooked);
    Set(m_lure, "fish", Id(abyssal));
    Set(m_lure, "hookedFishSize", 3);
    std::vector<int32_t> rests;
    int32_t resting = 0;
    for (int32_t step = 0; step < 40000 && rests.size() < 25; ++step)
    {
        Set(abyssal, "isDragging", false);
        Set(abyssal, "stamina", 0);
        UserEvent(abyssal, 3);
        ++resting;
        if (static_cast<bool>(Get(abyssal, "isDragging")))
        {
            rests.push_back(resting);
            resting = 0;
        }
        if (resting > 2000) break;
    }
    ASSERT_EQ(rests.size(), 20u);
    for (size_t k = 0; k < rests.size(); ++k)
        EXPECT_EQ(rests[k], 51 + 20 * static_cast<int32_t>(k));
    EXPECT_EQ(Real(abyssal, "stamina_recharge_uses"), 0);
}

// The Maskfish shares the huge fish's handlers: its return is at once, and it fights in the Tiger_Shark's bouts (a
// first rest of 61 steps).
TEST_F(GiantsTest, TheMaskfishReturnsAtOnceAndFightsInBouts)
{
    CInstance* mask = Fish("Maskfish", 3000, 3000);
    EXPECT_EQ(Real(mask, "recharge_length"), 60);
    Set(mask, "state", fs_returning);
    UserEvent(mask, 2);
    EXPECT_EQ(Real(mask, "state"), fs_onpath);
    Set(mask, "state", fs_hooked);
    Set(mask, "stamina_recharge", 0);
    int32_t rest = 0;
    do
    {
        Set(mask, "isDragging", false);
        Set(mask, "stamina", 0);
        UserEvent(mask, 3);
        ++rest;
    } while (!static_cast<bool>(Get(mask, "isDragging")) && rest < 1000);
    EXPECT_EQ(rest, 61);
    // Hidden by a Lightbulb while swimming; a lure within 50 of its strike point does not draw an unseen one.
    Make(Obj("Lightbulb"), 0, 0);
    Set(mask, "state", fs_onpath);
    Step(mask);
    EXPECT_FALSE(static_cast<bool>(Get(mask, "visible")));
}

// ---- The Dragon ----

TEST_F(GiantsTest, TheDragonsLungeFollowsTheLureAndOnlyAnEggHooksIt)
{
    CInstance* dragon = Fish("Dragon", 3000, 3000);
    Set(m_lure, "y", 2000);
    const struct
    {
        double lureX, lureY, speed;
    } rows[] = {{3000 + 3000, 3000, 112}, {3000 + 25000, 3000, 962}, {3500, 6000, 12}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.lureX);
        Set(m_lure, "x", r.lureX);
        Set(m_lure, "y", r.lureY);
        Set(dragon, "state", fs_lunging);
        Set(dragon, "x", 3000);
        Set(dragon, "y", r.lureY);
        UserEvent(dragon, 1);
        EXPECT_NEAR(Real(dragon, "LUNGE_SPEED"), r.speed, 1e-9);
    }
    // Near a lure at y 2294 the lunge speed is the reeling speed + 3.
    Set(m_lure, "x", 3100);
    Set(m_lure, "y", 2294);
    Set(dragon, "x", 3000);
    Set(dragon, "y", 2800);
    UserEvent(dragon, 1);
    EXPECT_NEAR(Real(dragon, "LUNGE_SPEED"), 7, 1e-9);

    // The bite: an egg on a bare hook hooks it; bait alone is taken.
    Set(m_lure, "hasEgg", true);
    Set(dragon, "state", fs_lunging);
    UserEvent(dragon, 7);
    EXPECT_EQ(Real(dragon, "state"), fs_hooked);
    EXPECT_EQ(Get(m_lure, "fish").int32(), Id(dragon));
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 3);
    Set(m_lure, "hasEgg", false);
    Set(m_lure, "fish", -1);
    Set(m_lure, "hookedFishSize", 0);
    Set(m_lure, "size", 2);
    Set(dragon, "state", fs_lunging);
    UserEvent(dragon, 7);
    EXPECT_EQ(Real(dragon, "state"), fs_nothungry);
    EXPECT_EQ(Real(m_lure, "size"), -1);
}

TEST_F(GiantsTest, TheKeyTHooksTheDragonWhateverTheDebugFlagAndTheLureNamesTheObject)
{
    CInstance* dragon = Fish("Dragon", 3000, 3000);
    for (bool debug : {false, true})
    {
        SCOPED_TRACE(debug ? "debug on" : "debug off");
        Builtin("variable_global_set", m_keeper, {"debug", debug});
        Set(dragon, "state", fs_onpath);
        Set(m_lure, "fish", -1);
        Builtin("event_perform", dragon, {9, 'T'});
        EXPECT_EQ(Real(dragon, "state"), fs_hooked);
        EXPECT_EQ(Get(m_lure, "fish").int32(), Obj("Dragon")) << "the object, not the instance";
    }
}

// ---- The Mamo ----

TEST_F(GiantsTest, TheMamoHoldsTheLureUntilTheLineSnapsAndFearsTheDragonWithHysteresis)
{
    CInstance* mamo = Fish("Mamo", 1000, 2000);
    CInstance* egg = Make(Obj("Egg"), 1000, 2500);
    Step(mamo);
    EXPECT_TRUE(static_cast<bool>(Get(mamo, "hasEgg")));
    EXPECT_EQ(Get(mamo, "egg").int32(), Id(egg));
    // The lure within 20 of a guarding Mamo: held, the tension (t + 10) x 1.5 each run, the line snapping only above
    // the maximum (100).
    Set(m_lure, "tether_tension", 0);
    double t = 0;
    for (int32_t k = 0; k < 3; ++k)
    {
        Set(mamo, "x", 1005);
        Set(mamo, "y", 2000);
        UserEvent(mamo, 0);
        t = (t + 10) * 1.5;
        EXPECT_NEAR(Real(m_lure, "tether_tension"), t, 1e-9);
        EXPECT_EQ(Real(m_lure, "size"), 2);
    }
    EXPECT_EQ(Real(mamo, "x"), 1000) << "it rides on the lure";
    UserEvent(mamo, 0); // (71.25 + 10) x 1.5 > 100
    EXPECT_EQ(Real(m_lure, "size"), -2);
    // A tension that comes to the maximum exactly holds.
    Set(m_lure, "size", 2);
    Set(m_lure, "tether_tension", 0);
    Set(m_lure, "MAX_TENSION", 15);
    Set(mamo, "x", 1005);
    UserEvent(mamo, 0);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 15);
    EXPECT_EQ(Real(m_lure, "size"), 2);

    // Fear: on below 150, kept between, off above 250.
    CInstance* dragon = Fish("Dragon", 0, 0);
    const struct
    {
        double distance;
        bool scared;
    } rows[] = {{149, true}, {200, true}, {251, false}, {200, false}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.distance);
        Set(dragon, "x", 1000 + r.distance);
        Set(dragon, "y", 2000);
        Set(mamo, "x", 1000);
        Set(mamo, "y", 2000);
        UserEvent(mamo, 0);
        EXPECT_EQ(static_cast<bool>(Get(mamo, "scared")), r.scared);
    }
}

// ---- The Dunkan ----

TEST_F(GiantsTest, EachBombCracksTheDunkansMaskByAHalfAndEverySecondMovesItsHome)
{
    std::vector<CInstance*> homes;
    for (int32_t k = 0; k < 4; ++k)
        homes.push_back(Make(Obj("DunkanHome"), 5000 + 1000 * k, 8000));
    CInstance* newk = Make(Obj("Newk"), 9000, 9000);
    CInstance* dunkan = Fish("Dunkan", 6000, 8000);
    EXPECT_EQ(Get(dunkan, "atom").int32(), Id(newk));
    EXPECT_EQ(Real(dunkan, "index"), 4);
    Step(dunkan);
    const double home0 = Real(dunkan, "start_x");
    const struct
    {
        double damage;
        int32_t frame;
        bool masked;
    } rows[] = {{0.5, 0, true}, {1, 1, true}, {1.5, 1, true}, {2, 2, true}, {2.5, 2, true}, {3, 3, false}};
    std::vector<double> homeX;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.damage);
        Set(dunkan, "state", fs_bombed);
        Builtin("script_execute", dunkan, {Builtin("asset_get_index", dunkan, {"fish_bombed_step"})});
        EXPECT_EQ(Real(dunkan, "mask_damage"), r.damage);
        EXPECT_EQ(Real(dunkan, "state"), fs_onpath) << "a masked Dunkan is never stunned";
        Step(dunkan);
        EXPECT_EQ(Real(dunkan, "image_index"), r.frame);
        EXPECT_EQ(static_cast<bool>(Get(dunkan, "hasMask")), r.masked);
        homeX.push_back(Real(dunkan, "start_x"));
    }
    EXPECT_EQ(homeX[0], home0) << "home 0 after the first bomb";
    EXPECT_NE(homeX[1], home0) << "home 1 after the second";
    EXPECT_EQ(Count("DunkanTJ"), 1);
    EXPECT_EQ(Count("DunkanBJ"), 1);
    // Bare, it is stunned like any fish; the jaws are made once.
    Set(dunkan, "state", fs_bombed);
    Builtin("script_execute", dunkan, {Builtin("asset_get_index", dunkan, {"fish_bombed_step"})});
    EXPECT_EQ(Real(dunkan, "mask_damage"), 3);
    EXPECT_EQ(Count("DunkanTJ") + Count("DunkanBJ"), 2);

    // The guard: a hooked Newk with the lure in the water calls it; within 50 it clamps on and strains the line.
    Set(dunkan, "state", fs_onpath);
    Set(newk, "state", fs_hooked);
    Set(m_lure, "x", 6000);
    Set(m_lure, "y", 8020);
    Set(m_lure, "tether_tension", 0);
    UserEvent(dunkan, 0);
    EXPECT_EQ(Real(dunkan, "state"), fs_special);
    Set(dunkan, "x", 6000);
    Set(dunkan, "y", 8000);
    UserEvent(dunkan, 8);
    EXPECT_TRUE(static_cast<bool>(Get(dunkan, "locked")));
    EXPECT_EQ(Real(m_lure, "tether_tension"), 35);
    Set(newk, "state", fs_onpath);
    UserEvent(dunkan, 8);
    EXPECT_EQ(Real(dunkan, "state"), fs_returning);
}

// ---- The Magmer and the Thermo ----

TEST_F(GiantsTest, TheMagmerCoolsByTheGlacierAndMeltsTheLineWhileHot)
{
    CInstance* magmer = Fish("Magmer", 3000, 11000);
    EXPECT_EQ(Real(magmer, "heat_level"), 1);
    CInstance* glacier = Fish("Glacier", 3100, 11000);
    Set(glacier, "life", 3);
    const struct
    {
        double distance, heat;
    } rows[] = {{100, 0.988}, {200, 0.999}, {500, 1}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.distance);
        Set(magmer, "heat_level", 1);
        Set(glacier, "x", 3000 + r.distance);
        Set(magmer, "x", 3000);
        Set(magmer, "y", 11000);
        Set(glacier, "y", 11000);
        Step(magmer);
        EXPECT_NEAR(Real(magmer, "heat_level"), r.heat, 1e-9) << "held at 1 at most";
    }
    // A hurt Glacier gives no cold.
    Set(glacier, "life", 2);
    Set(glacier, "x", 3100);
    Set(magmer, "heat_level", 0.5);
    Step(magmer);
    EXPECT_NEAR(Real(magmer, "heat_level"), 0.5001, 1e-9);

    // Hot, a flick snaps the line at any tension; put out, nothing does.
    Set(magmer, "state", fs_hooked);
    for (bool hot : {true, false})
    {
        SCOPED_TRACE(hot ? "hot" : "put out");
        Set(m_lure, "size", 2);
        Set(m_lure, "tether_tension", 0);
        Set(m_lure, "justFlicked", true);
        Set(magmer, "extinguished", !hot);
        UserEvent(magmer, 3);
        EXPECT_EQ(Real(m_lure, "size"), hot ? -2 : 2);
    }
    // Below 0 it is put out for good.
    Set(magmer, "extinguished", false);
    Set(glacier, "life", 3);
    Set(glacier, "x", 3050);
    Set(glacier, "y", 11000);
    Set(magmer, "x", 3000);
    Set(magmer, "y", 11000);
    Set(magmer, "heat_level", 0.0005);
    Step(magmer);
    EXPECT_TRUE(static_cast<bool>(Get(magmer, "extinguished")));
    EXPECT_EQ(Real(magmer, "heat_level"), 0);
}

TEST_F(GiantsTest, ThermoFishFollowTheSchoolAndWarmAMagmerByTheRestingSchool)
{
    CInstance* school = Make(Obj("ThermoSchool"), 3000, 3000);
    CInstance* thermo = Fish("Thermo", 3200, 3000);
    CInstance* magmer = Fish("Magmer", 3400, 3000);
    EXPECT_GE(Real(thermo, "light"), 0);
    Set(magmer, "heat_level", 0.5);
    Set(school, "stopped", 0);
    UserEvent(thermo, 0);
    EXPECT_EQ(Real(thermo, "target_x"), Real(school, "x")) << "a travelling school is followed";
    EXPECT_EQ(Real(magmer, "heat_level"), 0.5);
    Set(school, "stopped", 1);
    UserEvent(thermo, 0);
    EXPECT_EQ(Real(thermo, "target_x"), 3400) << "at a resting school the Magmer near it is warmed";
    EXPECT_NEAR(Real(magmer, "heat_level"), 0.5001, 1e-12);
    Set(magmer, "x", Real(school, "x") + 500);
    Set(magmer, "y", Real(school, "y"));
    UserEvent(thermo, 0);
    EXPECT_EQ(Real(thermo, "target_x"), Real(school, "x")) << "a Magmer exactly 500 from the school is not chosen";
}

} // namespace giants
