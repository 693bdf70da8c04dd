// The lure's hook slot and the sale of the catch on one small world with the game's object table: landing a fish from
// the lure, shaking it off, dropping a large fish, and selling the boat's load, a netted fish and a fish at the rod.
#include "Compat/CompatWorld.h"

#include "Object/Object_Main.h"
#include "fish/Fish.h"
#include "lure/Hook.h"
#include "sale/Sale.h"

using namespace compat_test;

namespace
{

using namespace game::fish;

// Each test gets a freshly built fixture, so changes to the money, the tallies or the hook never
// carry over. The objects get just the fields set here, and the expected numbers below are worked
// out from those starting values.
class SaleTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        // A failed start ends SetUp here, and the test framework then skips the test body, so no
        // test runs with null instances.
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Obj("Keeper"), 1000, 0);
        const struct
        {
            const char* name;
            double v;
        } keeper[] = {{"dollars", 100}, {"dollarsLifetime", 100}, {"fishCaught", 3},       {"nFishToSell", 3},
                      {"gear_bane", 0}, {"gear_bait_size", 2},    {"gear_target_fish", -1}};
        for (const auto& field : keeper)
            Set(m_keeper, field.name, field.v);
        Set(m_keeper, "datetime", Builtin("date_create_datetime", m_keeper, {2026, 3, 1, 12, 0, 0}));
        Set(m_keeper, "gear_respawn_scalar", 1);
        m_rod = Make(Obj("Rod"));
        Set(m_rod, "state", 0);
        m_lure = Make(Obj("Lure"));
        // An id of -1 marks the empty hook slot; the tests compare against it after a release or
        // an unhook.
        Set(m_lure, "fish", -1);
        Set(m_lure, "hookedFishSize", 0);
        Set(m_lure, "size", 1);
        m_boat = Make(Obj("Boat"));
        Set(m_boat, "fish_count", 3);
        // Equals the three caught fish of the sale test, 40 + 60 + 100, so the tally agrees with
        // the fish themselves.
        Set(m_boat, "fish_value", 200);
        m_cliff = Make(Obj("Cliff"));
        Set(m_cliff, "fish_count", 1);
        // These 10 are in no expected total: the sale resets them to 0 without paying them out.
        Set(m_cliff, "fish_value", 10);
        m_analytics = Make(Obj("Analytics"));
        m_wallet = Make(Obj("Wallet"));
        Set(m_wallet, "unlocked", false);
    }

    int32_t Obj(const char* name) { return Object_Find(name); }

    // The default life equals MAX_LIFE, an unhurt fish. BASE_VALUE stays 30 whatever value is
    // passed, so a test can tell which of the two was paid.
    CInstance* NewFish(FishState s, double value, double life = 3)
    {
        CInstance* f = Make(Obj("Cowfish"), 500, 2000);
        const struct
        {
            const char* name;
            double v;
        } fields[] = {{"state", double(s)},    {"life", life},      {"MAX_LIFE", 3},     {"size", 2},
                      {"display_size", 2},     {"value", value},    {"BASE_VALUE", 30},  {"netherFish", 0},
                      {"RESPAWN_DELAY", 1000}, {"TRUE_START_X", 0}, {"TRUE_START_Y", 0}, {"speed", 4}};
        for (const auto& field : fields)
            Set(f, field.name, field.v);
        Set(f, "object_id", double(Obj("Cowfish")));
        return f;
    }

    // Fills only the lure's side of the link, by instance id. The fish must already have been made
    // as fs_hooked.
    void Hook(CInstance* f)
    {
        Set(m_lure, "fish", Get(f, "id"));
        Set(m_lure, "hookedFishSize", 2);
        Set(m_lure, "size", 2);
    }

    double Num(CInstance* i, const char* name) { return Get(i, name).real(); }

    World m_world;
    CInstance *m_keeper = nullptr, *m_rod = nullptr, *m_lure = nullptr, *m_boat = nullptr, *m_cliff = nullptr,
              *m_analytics = nullptr, *m_wallet = nullptr;
};

TEST_F(SaleTest, TheHookEmptiesInEachOfItsWays)
{
    CInstance* landed = NewFish(fs_hooked, 50);
    Hook(landed);
    Call(pwl_Script_fish_release, m_lure);
    EXPECT_EQ(Num(landed, "state"), fs_caught);
    EXPECT_EQ(Num(landed, "speed"), 0);
    EXPECT_EQ(Num(m_lure, "fish"), -1);
    EXPECT_EQ(Num(m_lure, "hookedFishSize"), 0);
    EXPECT_EQ(Num(m_lure, "size"), 1);
    EXPECT_EQ(Num(m_keeper, "nFishToSell"), 4);
    Call(pwl_Script_fish_release, m_lure);
    EXPECT_EQ(Num(m_keeper, "nFishToSell"), 4) << "an empty hook releases nothing";

    // Full life (3 of 3) sends the shaken fish back; one point less and it dies.
    const struct
    {
        double life;
        FishState after;
    } unhooks[] = {{3, fs_returning}, {2, fs_dead}};
    for (const auto& c : unhooks)
    {
        CInstance* shaken = NewFish(fs_hooked, 50, c.life);
        Hook(shaken);
        // Replaces the 2 set by Hook with a size above the cap, so the expected 3 can only come
        // from the limit.
        Set(m_lure, "hookedFishSize", 5);
        Call(pwl_Script_lure_unhook, m_lure);
        EXPECT_EQ(Num(shaken, "state"), c.after) << "life " << c.life;
        EXPECT_EQ(Num(m_lure, "size"), 3) << "bait of the fish's class, at most 3";
        EXPECT_EQ(Num(m_lure, "fish"), -1);
    }

    CInstance* large = NewFish(fs_hooked, 50);
    Hook(large);
    // Runs with the keeper as the calling instance, unlike the two calls above, which run on the
    // lure itself.
    Call(pwl_Script_lure_fish_go_free, m_keeper);
    EXPECT_EQ(Num(large, "state"), fs_bombed);
    EXPECT_EQ(Builtin("alarm_get", large, {0}).real(), 60);
    EXPECT_EQ(Num(m_lure, "size"), 0) << "no bait left";

    // The bait is 0 at this point, so the 2 read next must have been written by this call; it
    // matches the keeper's gear_bait_size.
    Call(pwl_Script_lure_clean, m_keeper);
    EXPECT_EQ(Num(m_lure, "size"), 2) << "the hat's bait";
}

TEST_F(SaleTest, TheSalePaysTheCatchAndClearsTheTallies)
{
    CInstance* a = NewFish(fs_caught, 40);
    CInstance* b = NewFish(fs_caught, 60);
    CInstance* c = NewFish(fs_caught, 100);
    // The value 999 is far from the base value 30, so paying the wrong one would show at once in
    // the total.
    CInstance* netted = NewFish(fs_netted, 999);
    // The rod's state is still 0 from SetUp, which is what lets this hooked fish be sold along
    // with the catch.
    CInstance* atRod = NewFish(fs_hooked, 25);
    Hook(atRod);
    CInstance* swimming = NewFish(fs_onpath, 70);

    Call(pwl_Script_sell_fish, m_keeper);
    EXPECT_EQ(Num(m_keeper, "dollars"), 100 + 200 + 30 + 25) << "values, the net's base value and the fish at the rod";
    // The earnings alone, without the 100 dollars the keeper started with: 355 - 100 = 255.
    EXPECT_EQ(Num(m_analytics, "cash_earned"), 255);
    EXPECT_EQ(Num(m_analytics, "fish_caught"), 3);
    EXPECT_EQ(Num(m_analytics, "fish_sold"), 5) << "the fish at the rod counts twice";
    for (CInstance* f : {a, b, c, netted, atRod})
        EXPECT_EQ(Num(f, "state"), fs_dead);
    EXPECT_EQ(Num(swimming, "state"), fs_onpath);
    for (CInstance* place : {m_boat, m_cliff})
    {
        EXPECT_EQ(Num(place, "fish_count"), 0);
        EXPECT_EQ(Num(place, "fish_value"), 0);
    }
    EXPECT_EQ(Num(m_keeper, "fishCaught"), 0);
    EXPECT_EQ(Num(m_keeper, "nFishToSell"), 0);
    EXPECT_TRUE(Num(m_wallet, "unlocked"));

    // The sold fish are now fs_dead and the tallies are 0, so nothing is left to pay for and the
    // total stays at 355.
    Call(pwl_Script_sell_fish, m_keeper);
    EXPECT_EQ(Num(m_keeper, "dollars"), 355) << "a second sale pays nothing";
}

TEST_F(SaleTest, AFishOnALineStillOutIsNotSold)
{
    CInstance* out = NewFish(fs_hooked, 25);
    Hook(out);
    // The one difference from the hooked fish that is sold in the test above, where this state is
    // 0.
    Set(m_rod, "state", 2);
    Call(pwl_Script_sell_fish, m_keeper);
    EXPECT_EQ(Num(out, "state"), fs_hooked);
    // The boat's tally still says 200 here, yet no fish is in the caught state and nothing is
    // paid: the money comes from the fish, not from the tallies.
    EXPECT_EQ(Num(m_keeper, "dollars"), 100);
    EXPECT_EQ(Num(m_lure, "fish"), Num(out, "id"));
}

} // namespace
