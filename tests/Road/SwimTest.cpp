// The swimming cat in the game's own data file on the fake clock: jumping in, the swim step (falling, drag, the
// upward burst, caps, the shores, the bottom, walls), breath and the pull back, the poses, the grab, carrying,
// letting go and delivering, the collider's touches, the anchor, and the fish that chase and bite the catch.
#include "Compat/CompatWorld.h"

#include "Object/Object_Main.h"
#include "environment/Environment.h"
#include "fish/Fish.h"
#include "support/Files.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace compat_test;

// The handlers are declared here so that a test can call one event directly, without a whole frame
// around it. The calls below show the pattern: object, event and sub-event form the name, as in
// pwl_Object_CatSwim_Step_Normal, and the two arguments are the instance itself and the other one.
PWL_DECLARE_EVENT(CatSwim, Step, Normal);
PWL_DECLARE_EVENT(CatSwim, Step, End);
PWL_DECLARE_EVENT(CatSwim, User, 0);
PWL_DECLARE_EVENT(CatSwim, User, 1);
// The number is the key code: 17 is Ctrl, 81 is Q and 13 is Enter. Keyboard events stand for a
// frame in which the key is held, KeyPress events for the moment it goes down.
PWL_DECLARE_EVENT(CatSwim, Keyboard, 17);
PWL_DECLARE_EVENT(CatSwim, KeyPress, 81);
PWL_DECLARE_EVENT(CatSwim, Keyboard, 13);
PWL_DECLARE_EVENT(CatSwim, Other, OutsideRoom);
// In this event the two arguments differ: the collider is self and the touched fish is other.
PWL_DECLARE_EVENT(CatSwimCollider, Collision, Fish);
PWL_DECLARE_EVENT(CatAnchor, Step, Begin);
PWL_DECLARE_EVENT(DiveCat, Step, Normal);
PWL_DECLARE_EVENT(CatTracker, Step, Normal);
PWL_DECLARE_EVENT(Keeper, KeyPress, 81);
// Scripts run through Call with the acting instance as self. For the pick-up and the release that
// is the cat, for the lunge, follow and bite scripts it is the fish.
PWL_DECLARE_SCRIPT(catswim_pickup)
PWL_DECLARE_SCRIPT(catswim_release)
PWL_DECLARE_SCRIPT(check_lunge_catswim)
PWL_DECLARE_SCRIPT(fish_default_follow)
PWL_DECLARE_SCRIPT(fish_bite_catswim)
PWL_DECLARE_SCRIPT(fish_from_global_x)
PWL_DECLARE_SCRIPT(fish_from_global_y)

namespace swim_test
{

using game::fish::fs_bombed;
using game::fish::fs_caught;
using game::fish::fs_deadfloat;
using game::fish::fs_fleeing;
using game::fish::fs_following;
using game::fish::fs_hooked;
using game::fish::fs_nothungry;
using game::fish::fs_onpath;
using game::fish::fs_returning;
using game::fish::fs_special;

// SetUp calls this for each test, so every test starts its own world from the data file and
// nothing a test changes reaches the next one.
std::vector<uint8_t> ReadWin()
{
    return test_files::ReadBytes(PW_DATA_WIN);
}

// The world room with no fish, no messages and no lights; one cat swims in open water far right of the boat.
class SwimTest : public Run
{
  protected:
    // The order matters: the room must be entered before its instances can be cleared, and the
    // boat must be swapped before the pointers are read. A failed assertion here keeps the test
    // body from running on null pointers.
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(Start(ReadWin()));
        // In GameMaker a room change takes effect after the current event and not inside the call,
        // so the frame that follows is needed before anything in the new room can be found.
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(1);
        // Given an object index instead of an instance id, instance_destroy removes all instances
        // of that object and of its children. Emptying CatCollidable takes the walls away too, so
        // the wall tests place their own.
        for (const char* other : {"Fish", "Message", "Light", "CatCollidable"})
            Builtin("instance_destroy", nullptr, {Object_Find(other)});
        Frames(1);
        m_keeper = First("Keeper");
        Builtin("instance_destroy", nullptr, {Object_Find("Boat")});
        // The boat is made at 0, 0 but the tests read its position back after a frame instead of
        // relying on that. A new test should do the same and measure from the boat's x and y.
        m_boat = Make(Object_Find("Boat1"), 0, 0);
        Frames(1);
        m_lure = First("Lure");
        m_bar = First("BreathBar");
        ASSERT_TRUE(m_keeper && m_boat && m_lure && m_bar);
        // The time factor of one step. Expected values that grow with time are multiplied by it,
        // such as the fall of 0.5 T above the water and the collider's shove.
        m_t = Real(m_keeper, "DELTA_INSTANT") * Real(m_keeper, "time_scalar");
        // With a factor of zero, the expected fall and the expected shoves would all be 0 and
        // those rows would prove nothing.
        ASSERT_GT(m_t, 0);
    }

    static CInstance* First(const char* object, int32_t n = 0)
    {
        // instance_find answers with noone, which is -4, when there is no n-th instance. The test
        // for a positive id turns that into a null pointer, so a caller can assert on the result.
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static double Id(CInstance* i) { return Get(i, "id").real(); }
    // Turns an id stored in a variable, such as the cat's tracker or collider, into a pointer. The
    // id may be -1 or belong to an instance that is gone, so callers that depend on it assert
    // first.
    static CInstance* ById(const pwl::Value& id) { return Instance_Find(id.int32()); }

    // The cat's water line at x.
    static double Line(double x) { return Call(pwl_Script_x_pos_to_y_off, nullptr, {x}).real() + 1294 - 60; }

    // The bar is one shared instance, so it is filled again here or a row would start with the
    // breath the previous row left. A test that needs another amount must set it after this call,
    // or it is overwritten.
    CInstance* Cat(double x, double y)
    {
        CInstance* cat = Make(Object_Find("CatSwim"), x, y);
        Set(m_bar, "breath", Get(m_bar, "MAX_BREATH"));
        return cat;
    }
    // A fish of the object at (x, y): swimming its path, unhurt.
    CInstance* FishAt(const char* object, double x, double y, double sz = 1, double life = 3)
    {
        // Species whose Creates stand on their own are made as they are; the others are made as a placed species
        // and turned into the object without its Create (the collision searches still see the placed species).
        const std::string name = object;
        // These three are created as themselves. Any other name starts as a Mustardfish, whose
        // Create supplies the variables that the changed object then works with.
        const bool own = name == "Swooper" || name == "Mustardfish" || name == "Cowfish";
        CInstance* f = Make(Object_Find(own ? object : "Mustardfish"), x, y);
        if (!own) Builtin("instance_change", f, {Object_Find(object), false});
        // The state and sizes are written after the change of object, so they replace whatever the
        // Create chose. With MAX_LIFE at 3, the default life of 3 means unhurt and a life of 2
        // already means hurt.
        Set(f, "state", double(fs_onpath));
        Set(f, "size", sz);
        Set(f, "display_size", sz);
        Set(f, "life", life);
        Set(f, "MAX_LIFE", 3);
        return f;
    }
    // Runs the normal step alone. The End Step, the key events and the collisions do not follow by
    // themselves, so a test that needs one of them calls it too.
    static void Step(CInstance* cat) { pwl_Object_CatSwim_Step_Normal(cat, cat); }
    // Sets the speed and the two flags that the step reads. The drift, the shove and the cooldowns
    // keep their values, so a test that reuses a cat must reset those itself.
    static void Swim(CInstance* cat, double sx, double sy, bool swimming, bool drain = false)
    {
        Set(cat, "swim_x", sx);
        Set(cat, "swim_y", sy);
        Set(cat, "is_swimming", swimming);
        Set(cat, "drain_breath", drain);
    }
    // Puts a fish in the cat's paws through the pick-up.
    static void Carry(CInstance* cat, CInstance* fish) { Call(pwl_Script_catswim_pickup, cat, {Get(fish, "id")}); }

    // Open water out from the jetty, far enough for the boat to be more than 500 pixels away (at x 3500, where the
    // surface rows' cat sits on a wave that is not sinking under it in the step).
    double OpenX() const { return Real(m_boat, "x") + 2500; }

    // The game owns these instances and the fixture just points at them. SetUp finds them anew for
    // each test; a pointer to an instance that a test destroys must not be used afterwards.
    CInstance* m_keeper = nullptr;
    CInstance* m_boat = nullptr;
    CInstance* m_lure = nullptr;
    CInstance* m_bar = nullptr;
    double m_t = 0;
};

// Follows a swim through its whole life: the key makes the cat, destroying it cleans up, and then
// the cooldown and the lock are tried one at a time.
TEST_F(SwimTest, TheSwimKeyMakesOneCatWithItsCompanionsAndAFullBar)
{
    Set(m_keeper, "catswim_unlocked", true);
    // Any amount below the maximum will do. Starting from a full bar, the check after the key
    // press could not tell a refill from no change.
    Set(m_bar, "breath", 3);
    pwl_Object_Keeper_KeyPress_81(m_keeper, m_keeper);
    // The second press is the point of this line: with a cat already in the water, it must not add
    // another cat, collider, camera tracker or hint.
    pwl_Object_Keeper_KeyPress_81(m_keeper, m_keeper);
    EXPECT_EQ(Count("CatSwim"), 1);
    EXPECT_EQ(Count("CatSwimCollider"), 1);
    EXPECT_EQ(Count("CatSwimCamTracker"), 1);
    EXPECT_EQ(Count("Message_GrabFish"), 1) << "the grab hint comes with the cat";
    EXPECT_EQ(Real(m_bar, "breath"), Real(m_bar, "MAX_BREATH"));
    CInstance* cat = First("CatSwim");
    EXPECT_EQ(Real(cat, "x"), Real(m_keeper, "x"));
    // For both holding and anchor, -1 stands for none. The other tests read the same value to see
    // that the cat has let go.
    EXPECT_EQ(Real(cat, "holding"), -1);
    EXPECT_EQ(Real(cat, "anchor"), -1);
    EXPECT_TRUE(bool(Get(cat, "in_water")));
    // Drawn after the lighting pass, the cat keeps its colours in the deep and at night (under it, it went dark brown
    // on near black); its empty paws keep that depth.
    constexpr double kLightingPass = -10; // the LightingSystem's depth (game/data/objects.tsv)
    // GameMaker draws lower depths later, so a depth below -10 puts the cat on top of the lighting
    // pass.
    EXPECT_LT(Real(cat, "depth"), kLightingPass);
    EXPECT_EQ(Real(cat, "base_depth"), Real(cat, "depth"));

    // Destroyed, it takes its companions and refills the bar; the cooldown and the lock keep the next swim back.
    Set(m_bar, "breath", 1);
    Builtin("instance_destroy", nullptr, {Get(cat, "id")});
    // Counts are never negative, so a sum of 0 means that both companions are gone.
    EXPECT_EQ(Count("CatSwimCollider") + Count("CatSwimCamTracker"), 0);
    EXPECT_EQ(Real(m_bar, "breath"), Real(m_bar, "MAX_BREATH"));
    EXPECT_FALSE(bool(Get(m_keeper, "hide_ui_lock")));
    // The cat is still unlocked here, so the cooldown alone must refuse the swim. Further down the
    // cooldown is 0 and the lock is shut, which tests the other condition by itself.
    Set(m_keeper, "catswim_cooldown", 10);
    pwl_Object_Keeper_KeyPress_81(m_keeper, m_keeper);
    EXPECT_EQ(Count("CatSwim"), 0);
    EXPECT_EQ(Count("Message_SwimTired"), 1);
    Set(m_keeper, "catswim_cooldown", 0);
    Set(m_keeper, "catswim_unlocked", false);
    pwl_Object_Keeper_KeyPress_81(m_keeper, m_keeper);
    EXPECT_EQ(Count("CatSwim"), 0);
}

// Each row sets a speed, runs a single step and compares the result with the same arithmetic
// written out by hand. Buoyancy comes first, then the burst where it applies, then the damping.
TEST_F(SwimTest, TheStepFallsDragsBurstsAndCaps)
{
    const double x0 = OpenX(), t = m_t;
    const double w = Line(x0);
    // The deeper the cat, the weaker the drag. At the line it is 10 / 200 = 0.05, so a speed of 4
    // becomes 3.8; at a depth of 1000 it is 10 / 10200, about 0.001, and 4 stays near 3.996.
    const double drag0 = 10.0 / 200, drag1000 = 10.0 / (200 + 10 * 1000);
    // The vertical speed that buoyancy gives a cat at rest: 0.01 upward, then 1% off, which makes
    // -0.0099. A drifting cat in the water therefore never has a vertical speed of exactly 0 after
    // the step.
    const double b0 = (0 - 0.01) * 0.99;
    // A speed of (20, 20) is 28.3 long. Cut to a length of 10 with its direction kept, it has 7.07
    // on each axis, and buoyancy and drag act on that.
    const double c = 10 / std::sqrt(2.0);
    // For the upward stroke, -4 becomes -4.01 with buoyancy, -3.97 after the 1%, -5.95 after the
    // burst of 1.5 and -5.66 after the swim damping of 0.95. In the last row, -1 in both results
    // means that no exact speed is given.
    const struct
    {
        const char* what;
        double depth, sx, sy;
        bool swimming;
        double sx1, sy1;
        bool inWater;
    } rows[] = {
        {"above the line it falls by 0.5 T and is not damped", -200, 3, 0, true, 3, 0.5 * t, false},
        {"coasting at the surface loses 5%", 0, 4, 0, false, 4 * (1 - drag0), b0 * (1 - drag0), true},
        {"coasting deep loses less", 1000, 4, 0, false, 4 * (1 - drag1000), b0 * (1 - drag1000), true},
        {"an upward stroke at the surface bursts by 1.5, then the swim damping", 0, 0, -4, true, 0,
         (-4 - 0.01) * 0.99 * 1.5 * 0.95, true},
        {"over the overall limit the speed is cut to 10 first", 1000, 20, 20, false, c * (1 - drag1000),
         (c - 0.01) * 0.99 * (1 - drag1000), true},
        {"the water cap holds a fast swimmer at 10", 1000, 9.9, 0.5, true, -1, -1, true},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        CInstance* cat = Cat(x0, w + r.depth);
        Swim(cat, r.sx, r.sy, r.swimming);
        Step(cat);
        EXPECT_EQ(bool(Get(cat, "in_water")), r.inWater);
        // Upward results are negative too, but those rows have an x result of 0 or more. Only the
        // row with -1 in both falls through to the bound of 10 x 0.95 = 9.5.
        if (r.sx1 >= 0 || r.sy1 >= 0)
        {
            EXPECT_NEAR(Real(cat, "swim_x"), r.sx1, 1e-5);
            EXPECT_NEAR(Real(cat, "swim_y"), r.sy1, 1e-5);
        }
        else
            EXPECT_LE(std::hypot(Real(cat, "swim_x"), Real(cat, "swim_y")), 10 * 0.95 + 1e-6);
        Builtin("instance_destroy", nullptr, {Get(cat, "id")});
    }
}

// Checks the four edges of the world in turn. The cat variable is reused throughout, and each
// section destroys the previous cat before it makes its own.
TEST_F(SwimTest, TheShoresTheRightLimitAndTheBottomHoldTheCat)
{
    // The right limit is kept on the boat and not on the room, so it is read from the boat that
    // SetUp made.
    const double right = Real(m_boat, "MAX_X");
    const double bottom = 16000 - 100; // the world room's height
    // Left shore: the cat lets go of its fish and stops at 800.
    CInstance* cat = Cat(790, Line(790) + 300);
    // The height uses the cat's x of 790 and not the fish's own 830, which puts both at exactly
    // the same y whatever the wave does between them.
    CInstance* fish = FishAt("Swooper", 830, Line(790) + 300);
    Carry(cat, fish);
    Swim(cat, -5, 0, false);
    Step(cat);
    EXPECT_EQ(Real(cat, "x"), 800);
    EXPECT_EQ(Real(cat, "swim_x"), 0);
    EXPECT_EQ(Real(cat, "holding"), -1);
    EXPECT_NE(Real(fish, "state"), fs_caught);

    // Two conditions decide together: the height, with 1144 as the border, and the overshoot, with
    // 10 as the border. The first row meets both, and the other two each miss one.
    const struct
    {
        const char* what;
        double x, y;
        bool held;
    } limits[] = {
        {"below 1144 a small overshoot is held at the limit", right + 5, 2000, true},
        {"an overshoot of 10 or more passes", right + 12, 2000, false},
        {"above 1144 the cat passes freely", right + 5, 1100, false},
    };
    for (const auto& r : limits)
    {
        SCOPED_TRACE(r.what);
        Builtin("instance_destroy", nullptr, {Get(cat, "id")});
        cat = Cat(r.x, r.y);
        // At rest the cat has no sideways speed of its own, so a change of x can be put down to
        // the limit.
        Swim(cat, 0, 0, false);
        Step(cat);
        if (r.held)
        {
            EXPECT_EQ(Real(cat, "x"), right);
        }
        else
            EXPECT_GT(Real(cat, "x"), right);
    }
    // Beyond the limit the breath drains only while a key is held.
    const double full = Real(m_bar, "breath");
    Swim(cat, 0, 0, false, false);
    Step(cat);
    EXPECT_EQ(Real(m_bar, "breath"), full);
    Swim(cat, 0, 0, true, true);
    Step(cat);
    EXPECT_LT(Real(m_bar, "breath"), full);

    Builtin("instance_destroy", nullptr, {Get(cat, "id")});
    // Starting 50 pixels below the bottom with a downward speed shows both effects: y is set back
    // to 15900 and the speed is cleared, so the cat does not push on into the floor.
    cat = Cat(OpenX(), bottom + 50);
    Swim(cat, 0, 3, false);
    Step(cat);
    EXPECT_EQ(Real(cat, "y"), bottom);
    EXPECT_EQ(Real(cat, "swim_y"), 0);
}

// The first step in open water makes the tracker note a clear place. The test then moves the cat
// into a wall by hand and watches which of the two gives way.
TEST_F(SwimTest, AWallPutsTheCatBackTowardTheTrackerAndJamsACarriedFish)
{
    const double x0 = OpenX(), y0 = Line(x0) + 800;
    CInstance* cat = Cat(x0, y0);
    Swim(cat, 0, 0, false);
    Step(cat);
    CInstance* tracker = ById(Get(cat, "tracker"));
    ASSERT_TRUE(tracker);
    const double tx = Real(tracker, "x"), ty = Real(tracker, "y");
    // A wall under the cat: the tracker stays at the last clear place and the cat is eased a tenth of the way back.
    CInstance* wall = Make(Object_Find("Wall"), x0 + 40, y0);
    // The wall's centre is taken from its bounding box, because the origin of its sprite need not
    // be in the middle.
    const double wx = (Real(wall, "bbox_left") + Real(wall, "bbox_right")) / 2;
    const double wy = (Real(wall, "bbox_top") + Real(wall, "bbox_bottom")) / 2;
    // Makes sure that the point really lies in something the cat collides with. A miss gives
    // noone, which is below 0, and then the checks that follow would not be about a wall at all.
    ASSERT_GE(Builtin("collision_point", cat, {wx, wy, Object_Find("CatCollidable"), true, true}).real(), 0);
    Set(cat, "x", wx);
    Set(cat, "y", wy);
    // Cleared so that a wait left over from an earlier step cannot keep the wall from acting on
    // this one.
    Set(cat, "collision_cooldown", 0);
    Swim(cat, 0, 0, false);
    const double cx = Real(cat, "x");
    Step(cat);
    EXPECT_EQ(Real(tracker, "x"), tx);
    EXPECT_EQ(Real(tracker, "y"), ty);
    EXPECT_LT(Real(cat, "x"), cx);
    // The product is positive when the drift and the way back have the same sign. Here both point
    // left, so both factors are negative; a drift deeper into the wall would make the product
    // negative.
    EXPECT_GT(Real(cat, "drift_x") * (tx - cx), 0) << "the drift pulls toward the clear place";

    // A fish jammed ahead in the wall is let go and the grab key stays dead for 30 presses.
    // The point 150 pixels ahead (the cat points right) lies in a wall too.
    Make(Object_Find("Wall"), x0 + 40 + 150, y0);
    CInstance* fish = FishAt("Swooper", wx, wy);
    Carry(cat, fish);
    // The cooldown and both positions are set again, because the step above has moved the cat and
    // may have started a wait.
    Set(cat, "collision_cooldown", 0);
    Set(cat, "x", wx);
    Set(cat, "y", wy);
    Set(fish, "x", wx);
    Set(fish, "y", wy);
    Swim(cat, 0, 0, false);
    Step(cat);
    EXPECT_EQ(Real(cat, "holding"), -1);
    EXPECT_EQ(Real(cat, "ctrl_cooldown"), 30);
}

// Each row gives the breath spent in one step. The base drain is 5e-5 x (20 + 3 x depth) per frame
// length, and the rows then change one factor at a time.
TEST_F(SwimTest, BreathDrainsWithKeysDepthDistanceAndLight)
{
    const double x0 = OpenX(), t = m_t;
    const double df = Real(m_keeper, "delta_fixed");
    struct Row
    {
        const char* what;
        double depth, sx, sy;
        bool keys, light;
        double drain;
    };
    const double d = 1000;
    // At a depth of 1000 the bracket is 3020, which makes 0.151 per frame length. Swimming up
    // leaves half of that, 0.0755, and a light leaves a quarter, 0.03775.
    const double depthDrain = df * 5e-5 * 1 * 1 * (20 + 3 * d);
    // The strokes of 0.2 are small but still larger than buoyancy: 0.2 downward becomes 0.188 and
    // still counts as sinking, so the halving for a rising cat does not slip into that row. A
    // drain of -1 stands for half the depth drain.
    const Row rows[] = {
        {"no key, no drain", d, 0, 0, false, false, 0},
        {"a held key deep drains by depth", d, 0, 0.2, true, false, depthDrain},
        {"swimming up halves it", d, 0, -0.2, true, false, -1},
        {"a light within 200 pixels quarters it", d, 0, 0.2, true, true, depthDrain * 0.25},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        CInstance* cat = Cat(x0, Line(x0) + r.depth);
        if (r.light) Make(Object_Find("Light"), x0 + 50, Line(x0) + r.depth);
        // This must come after Cat, which fills the bar. All rows start from 20, so the amount
        // spent is a plain difference.
        Set(m_bar, "breath", 20);
        Swim(cat, r.sx, r.sy, r.keys, r.keys);
        Step(cat);
        const double spent = 20 - Real(m_bar, "breath");
        if (r.drain >= 0)
        {
            EXPECT_NEAR(spent, r.drain, 1e-6);
        }
        else
            EXPECT_NEAR(spent, depthDrain * 0.5, 1e-6);
        Builtin("instance_destroy", nullptr, {Get(cat, "id")});
        // A light left behind would still be within 200 pixels of the next cat and would cut its
        // drain to a quarter as well.
        Builtin("instance_destroy", nullptr, {Object_Find("Light")});
    }
    // Swimming away from the boat near the surface adds 0.2 x F per frame length (F halved while rising).
    CInstance* cat = Cat(x0, Line(x0));
    Set(m_bar, "breath", 20);
    // The boat lies to the left, so a speed of 1 to the right leads away from it.
    Swim(cat, 1, 0, true, true);
    Step(cat);
    // With no vertical stroke, buoyancy alone gives -0.0099, so the cat counts as rising and both
    // parts are halved. The depth part is 0.0005 per frame length and the distance part 0.1,
    // together 0.1005.
    const double buoy = (0 - 0.01) * 0.99;
    const double depthPart = df * 5e-5 * 1 * 1 * 20 * (buoy < 0 ? 0.5 : 1);
    EXPECT_NEAR(20 - Real(m_bar, "breath"), depthPart + 0.2 * 0.5 * df, 1e-6);
    (void)t;
}

// An exhausted cat has three outcomes here: it is drawn home, it reaches the boat and the swim
// ends, or it stays away too long and the credits start.
TEST_F(SwimTest, OutOfBreathTheCatIsPulledBackOrDrowns)
{
    const double bx = Real(m_boat, "x"), by = Real(m_boat, "y");
    CInstance* cat = Cat(bx + 900, Line(bx + 900) + 200);
    // Below zero and not just empty. The value has to be set again for each new cat, because Cat
    // fills the bar.
    Set(m_bar, "breath", -1);
    Swim(cat, 0, 0, false);
    Step(cat);
    EXPECT_LT(Real(cat, "swim_x"), 0) << "drawn toward the boat";
    EXPECT_EQ(Real(cat, "ctrl_cooldown"), 10) << "an empty-pawed exhausted cat cannot grab";
    EXPECT_FALSE(bool(Get(cat, "destroy_soon")));

    // Within 150 pixels of the boat the swim ends at the End Step with a cooldown of 300.
    Set(cat, "x", bx + 100);
    Set(cat, "y", by + 50);
    Step(cat);
    EXPECT_TRUE(bool(Get(cat, "destroy_soon")));
    // The ending takes two events: the normal step only marks the cat, and the End Step destroys
    // it and sets the cooldown. The old pointer is dead after this call, so a new cat is made
    // below.
    pwl_Object_CatSwim_Step_End(cat, cat);
    EXPECT_EQ(Count("CatSwim"), 0);
    EXPECT_EQ(Real(m_keeper, "catswim_cooldown"), 300);

    // Too long out of breath far away: the short credits roll once.
    cat = Cat(bx + 5000, Line(bx + 5000) + 2000);
    Set(m_bar, "breath", -1);
    // The cat is put back before every step, or the pull would carry it home and end the swim.
    // After the 600th step (i is 599) there is no roll yet; by the 650th there is exactly one, so
    // the steps in between do not start a second.
    for (int32_t i = 0; i < 650; ++i)
    {
        Set(cat, "x", bx + 5000);
        Set(cat, "y", Line(bx + 5000) + 200);
        Step(cat);
        if (i == 599)
        {
            EXPECT_EQ(Count("CreditsShort"), 0) << "not before 600 steps";
        }
    }
    EXPECT_EQ(Count("CreditsShort"), 1);
    EXPECT_TRUE(bool(Get(m_keeper, "bad_ending")));
    // Deeper than 1794 the cat lets go and is lifted a tenth of the way to the boat.
    Set(cat, "y", 3000);
    Swim(cat, 0, 0, false);
    Step(cat);
    // The margin of 20 leaves room for the other movement in the step. With a boat at y 1200, for
    // example, the lift is 180 and the cat must end above 2840.
    EXPECT_LT(Real(cat, "y"), 3000 - (3000 - by) * 0.1 + 20);
}

// Each row takes two steps: one in the known right-facing pose and one with the new heading. That
// makes visible both what changes at once and what follows a step later.
TEST_F(SwimTest, ThePoseFollowsTheHeadingWindowsAndTheReachLagsOneStep)
{
    const double x0 = OpenX(), y0 = Line(x0) + 1500;
    const int32_t side = Builtin("asset_get_index", nullptr, {"CatSwimSideSprite"}).int32();
    const int32_t up = Builtin("asset_get_index", nullptr, {"CatSwimUpSprite"}).int32();
    const int32_t down = Builtin("asset_get_index", nullptr, {"CatSwimDownSprite"}).int32();
    const int32_t downMask = Builtin("asset_get_index", nullptr, {"CatSwimDownMask"}).int32();
    // The angle is the heading less the middle of the pose's window: 230 - 270 = -40 for down, 100
    // - 90 = 10 for up, 200 - 180 = 20 for the left side. At 65 and 115 no window applies and the
    // earlier pose stays, which is why 115 still faces right.
    const struct
    {
        double heading;
        int32_t sprite;
        double angle, xscale;
    } rows[] = {
        {0, side, 0, 0.5},    {180, side, 0, -0.5}, {90, up, 0, 0.6},    {270, down, 0, 0.6}, {230, down, -40, 0.6},
        {300, down, 30, 0.6}, {65, side, 0, 0.5},   {115, side, 0, 0.5}, {100, up, 10, 0.6},  {200, side, 20, -0.5},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.heading);
        CInstance* cat = Cat(x0, y0);
        // The step before: the right-facing side pose.
        Swim(cat, 0, 0, false);
        Step(cat);
        const double rad = r.heading * M_PI / 180;
        // Headings run counterclockwise while y grows downward, so the sine is negated: a heading
        // of 90 gives a vertical speed of -4, which is up.
        Swim(cat, 4 * std::cos(rad), -4 * std::sin(rad), true);
        Step(cat);
        EXPECT_EQ(Real(cat, "sprite_index"), r.sprite);
        // The remainder compares angles around the circle, so 359.9 and 0 count as close. Half a
        // degree of slack covers buoyancy, which tilts a speed of 4 by about 0.14 degrees.
        EXPECT_NEAR(std::remainder(Real(cat, "image_angle") - r.angle, 360), 0, 0.5);
        EXPECT_NEAR(Real(cat, "image_xscale"), r.xscale, 1e-6);
        EXPECT_NEAR(Real(cat, "touch_x_unit"), 1, 1e-9) << "the reach still points where the last pose did";
        if (r.sprite == down)
        {
            EXPECT_EQ(Real(ById(Get(cat, "collider")), "sprite_index"), downMask);
        }
        Swim(cat, 0, 0, false);
        Step(cat);
        // Rows that end in the right-facing side pose keep a reach of 1, so there is no turn to
        // look for in them.
        if (r.sprite != side || r.xscale < 0)
        {
            EXPECT_GT(std::abs(Real(cat, "touch_x_unit") - 1), 0.1) << "a step later it points the new way";
        }
        Builtin("instance_destroy", nullptr, {Get(cat, "id")});
    }
}

// The rows vary the level, the length of the press and the distance, and tell apart two kinds of
// hold: carrying, which puts the fish in the caught state, and clinging, which sets holding_big
// and makes an anchor.
TEST_F(SwimTest, TheGrabTakesWhatLiesAheadInItsOrder)
{
    const double x0 = OpenX(), y0 = Line(x0) + 1500;
    struct Row
    {
        const char* what;
        double level, ctrlTimer;
        const char* object;
        double fishX;
        bool held, big;
    };
    const Row rows[] = {
        {"a small fish in the 1-pixel circle of a new press", 1, 0, "Swooper", x0 + 10, true, false},
        {"just outside the 1-pixel circle", 1, 0, "Swooper", x0 + 23, false, false},
        {"a held press widens the circle to 10", 1, 1, "Swooper", x0 + 23, true, false},
        {"a medium fish is taken from level 22", 22, 1, "Mustardfish", x0 + 10, true, false},
        {"below level 22 the cat clings to it instead", 21, 1, "Mustardfish", x0 + 10, true, true},
        {"a big fish 150 pixels ahead is clung to", 1, 1, "Cowfish", x0 + 150, true, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        Set(m_keeper, "level", r.level);
        CInstance* cat = Cat(x0, y0);
        Swim(cat, 0, 0, false);
        // The step sets the pose and the reach that the grab uses. It also moves the cat a little,
        // so the speed and position are put back afterwards and the distances in the rows hold
        // exactly.
        Step(cat);
        Swim(cat, 0, 0, false);
        Set(cat, "x", x0);
        Set(cat, "y", y0);
        // Zero stands for a press that has just begun, 1 for one that is already being held. The
        // same fish at 23 pixels is missed with 0 and taken with 1.
        Set(cat, "ctrl_timer", r.ctrlTimer);
        CInstance* fish = FishAt(r.object, r.fishX, y0, r.big ? 2 : 1);
        pwl_Object_CatSwim_User_0(cat, cat);
        // Comparing the two truths covers both directions: a fish that should be held must be the
        // one in holding, and one out of reach must not be.
        EXPECT_EQ(Real(cat, "holding") == Id(fish), r.held);
        EXPECT_EQ(bool(Get(cat, "holding_big")), r.held && r.big);
        if (r.held && r.big)
        {
            EXPECT_EQ(Count("CatAnchor"), 1);
        }
        if (r.held && !r.big)
        {
            EXPECT_EQ(Real(fish, "state"), fs_caught);
        }
        // Letting go must remove the anchor of a clung-to fish. In the other rows there is none
        // and the count stays at 0.
        pwl_Object_CatSwim_User_1(cat, cat);
        EXPECT_EQ(Count("CatAnchor"), 0);
        Builtin("instance_destroy", nullptr, {Get(cat, "id")});
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
    }

    // A small fish on the line hides a big one behind it; a superstunned dragon is never held.
    CInstance* cat = Cat(x0, y0);
    Swim(cat, 0, 0, false);
    Step(cat);
    Set(cat, "x", x0);
    Set(cat, "y", y0);
    // At 60 pixels the small fish is too far to be taken, yet it is met before the big one at 150,
    // so the grab ends with nothing.
    FishAt("Swooper", x0 + 60, y0);
    FishAt("Cowfish", x0 + 150, y0, 3);
    pwl_Object_CatSwim_User_0(cat, cat);
    EXPECT_EQ(Real(cat, "holding"), -1);
    Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
    CInstance* dragon = FishAt("Dragon", x0 + 100, y0, 4);
    Set(dragon, "superstunned", true);
    pwl_Object_CatSwim_User_0(cat, cat);
    EXPECT_EQ(Real(cat, "holding"), -1);
}

// A catch is booked, taken back and tried against a full boat. User 0 works out whether the cat is
// over the zone and User 1 lets go, so they have to run in that order.
TEST_F(SwimTest, OverTheDepositZoneALetGoBooksTheCatch)
{
    const double bx = Real(m_boat, "x"), by = Real(m_boat, "y");
    // The zone is given as two distances to the left of the boat's x, and this takes its middle.
    // Distances of 100 and 300, for example, would put the cat 200 pixels left of the boat.
    const double zoneX = bx - (Real(m_boat, "deposit_start") + Real(m_boat, "deposit_stop")) / 2;
    for (const bool bane : {false, true})
    {
        SCOPED_TRACE(bane ? "with the bane hat a small fish takes no place" : "without a hat");
        Set(m_keeper, "gear_bane", bane);
        // The boat and the keeper outlast the loop, so the tallies start from zero in both passes.
        Set(m_boat, "fish_count", 0);
        Set(m_boat, "fish_value", 0);
        Set(m_keeper, "nFishToSell", 0);
        CInstance* cat = Cat(zoneX, by + 60);
        CInstance* fish = FishAt("Swooper", zoneX + 40, by + 60);
        Carry(cat, fish);
        EXPECT_EQ(Real(fish, "cached_state"), -1);
        pwl_Object_CatSwim_User_0(cat, cat);
        ASSERT_TRUE(bool(Get(cat, "touching_boat")));
        // While the cat is over the zone the fish sticks to the boat and no longer to the cat;
        // letting go then leaves it on deck.
        EXPECT_EQ(Real(fish, "stick_target"), Id(m_boat));
        pwl_Object_CatSwim_User_1(cat, cat);
        EXPECT_TRUE(bool(Get(fish, "onBoat")));
        EXPECT_EQ(Real(fish, "state"), fs_caught);
        EXPECT_EQ(Real(m_boat, "fish_value"), Real(fish, "value")) << "its value as appraised at the catch";
        EXPECT_EQ(Real(m_keeper, "nFishToSell"), 1);
        EXPECT_EQ(Real(m_boat, "fish_count"), bane ? 0 : 1);

        // Taken back off the deck, the tallies drop again (the count never below 0).
        Carry(cat, fish);
        EXPECT_EQ(Real(m_boat, "fish_value"), 0);
        EXPECT_EQ(Real(m_keeper, "nFishToSell"), 0);
        // With the bane hat the fish never raised the count, so taking it back must leave 0 and
        // not -1. The value and the number to sell were booked in both passes and go down in both.
        EXPECT_EQ(Real(m_boat, "fish_count"), 0);
        Builtin("instance_destroy", nullptr, {Get(cat, "id")});
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
    }
    // A full boat keeps the fish stuck to the cat, and letting go releases it.
    Set(m_boat, "fish_count", Get(m_boat, "fish_limit"));
    CInstance* cat = Cat(zoneX, by + 60);
    CInstance* fish = FishAt("Swooper", zoneX + 40, by + 60);
    Carry(cat, fish);
    pwl_Object_CatSwim_User_0(cat, cat);
    EXPECT_FALSE(bool(Get(cat, "touching_boat")));
    EXPECT_EQ(Real(fish, "stick_target"), Id(cat));
    pwl_Object_CatSwim_User_1(cat, cat);
    EXPECT_EQ(Real(fish, "state"), fs_fleeing);
}

// The outcome depends on the size, the life, the state kept in cached_state, the superstun and the
// species. Neighbouring rows mostly differ in one of these, so a failure points at the rule that
// broke.
TEST_F(SwimTest, TheReleaseDecidesWhatTheFishDoesNext)
{
    const double x0 = OpenX(), y0 = Line(x0) + 800;
    struct Row
    {
        const char* what;
        const char* object;
        double display, life, cached;
        bool superstunned;
        double state;
    };
    const Row rows[] = {
        {"a medium fish swims home", "Mustardfish", 2, 3, -1, false, fs_returning},
        {"a small one flees", "Swooper", 1, 3, -1, false, fs_fleeing},
        {"a stunned medium fish settles again", "Mustardfish", 2, 3, fs_bombed, false, fs_bombed},
        {"a stunned small one flees", "Swooper", 1, 3, fs_bombed, false, fs_fleeing},
        {"a hurt one floats up dead", "Mustardfish", 2, 2, -1, false, fs_deadfloat},
        {"a superstunned one floats up dead", "Mustardfish", 2, 3, -1, true, fs_deadfloat},
        {"a hurt puff is spared", "Puff", 2, 1, -1, false, fs_returning},
        {"a puff with no life left is not", "Puff", 2, 0, -1, false, fs_deadfloat},
        {"a bulbfish slides off with its light", "Bulbfish", 1, 3, -1, false, fs_special},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        CInstance* cat = Cat(x0, y0);
        CInstance* fish = FishAt(r.object, x0 + 40, y0, r.display, r.life);
        Carry(cat, fish);
        // Set after the pick-up, which writes cached_state itself; before it, the value would be
        // lost.
        Set(fish, "cached_state", r.cached);
        Set(fish, "superstunned", r.superstunned);
        // The bulbfish takes over half of the cat's speed: 4 and -2 become a slide of 2 and -1.
        Set(cat, "swim_x", 4);
        Set(cat, "swim_y", -2);
        Call(pwl_Script_catswim_release, cat);
        EXPECT_EQ(Real(fish, "state"), r.state);
        EXPECT_EQ(Real(cat, "holding"), -1);
        // Both rows with a stunned fish come here, including the small one that flees: the stun's
        // angle and its settled mark are reset whatever state follows.
        if (r.cached == double(fs_bombed))
        {
            EXPECT_EQ(Real(fish, "bombed_angle"), -10000);
            EXPECT_FALSE(bool(Get(fish, "bombed_settled")));
        }
        if (r.state == double(fs_special))
        {
            EXPECT_EQ(Real(fish, "slide_x"), 2);
            EXPECT_EQ(Real(fish, "slide_y"), -1);
        }
        Builtin("instance_destroy", nullptr, {Get(cat, "id")});
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
    }
    // The unhurt placeholder that has paid its experience vanishes off the map.
    CInstance* cat = Cat(x0, y0);
    CInstance* hollow = FishAt("Hollow_Orwellian", x0 + 40, y0, 2);
    Carry(cat, hollow);
    // Marked after the pick-up so that the release finds the flag set. Its life is the full 3,
    // which keeps it out of the rule for hurt fish.
    Set(hollow, "hasGivenExperience", true);
    Call(pwl_Script_catswim_release, cat);
    EXPECT_EQ(Real(hollow, "state"), fs_special);
    EXPECT_EQ(Real(hollow, "x"), -100000);
    // The death of a carried fish makes the cat let go of it.
    CInstance* fish = FishAt("Mustardfish", x0 + 40, y0, 2);
    Carry(cat, fish);
    // The call goes to the fish and not to the cat, so this checks that the dying fish reaches the
    // cat that holds it.
    Call(pwl_Script_fish_die, fish);
    EXPECT_EQ(Real(cat, "holding"), -1);
}

// A yes or no question put to a fish near a cat with a catch. The cat and the catch stay for all
// the rows, while a new fish is made for each.
TEST_F(SwimTest, TheLungeCheckAtTheCat)
{
    const double x0 = OpenX(), y0 = Line(x0) + 800;
    CInstance* cat = Cat(x0, y0);
    Swim(cat, 0, 0, false);
    Step(cat);
    Set(cat, "x", x0);
    Set(cat, "y", y0);
    CInstance* caught = FishAt("Swooper", x0 + 40, y0, 1);
    Carry(cat, caught);
    // The scale is fixed at 1 so that the reaches of 100 and 110 set below are used as they stand.
    Set(m_lure, "lunge_scale", 1);
    struct Row
    {
        const char* what;
        double size, dist, offset, state;
        bool bumped;
        double caughtLife;
        bool expect;
    };
    // In the last row the reach is 100 - 1000 = -900. Even a fish at distance 0 is not within it,
    // so a negative reach must not be treated as its absolute size.
    const Row rows[] = {
        {"a medium fish in reach goes for a small catch", 2, 50, 0, fs_onpath, false, 3, true},
        {"out of its start reach it does not", 2, 200, 0, fs_onpath, false, 3, false},
        {"a chasing fish measures with its stop reach", 2, 50, 0, fs_following, false, 3, true},
        {"a fish of the catch's size never does", 1, 50, 0, fs_onpath, false, 3, false},
        {"a large fish ignores a small catch until bumped", 3, 50, 0, fs_onpath, false, 3, false},
        {"bumped, it goes for it", 3, 50, 0, fs_onpath, true, 3, true},
        {"a dead catch draws nothing", 2, 50, 0, fs_onpath, false, 0, false},
        {"a negative reach admits nothing", 2, 0, -1000, fs_onpath, false, 3, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        CInstance* f = FishAt("Mustardfish", x0 - r.dist, y0, r.size);
        // FishAt leaves the fish on its path, so the row's state has to be written afterwards. The
        // state picks the reach: the start reach for a fish on its path, the stop reach for a
        // chasing one.
        Set(f, "state", r.state);
        // The collider sets the same flag when the cat touches a fish.
        Set(f, "bumped", r.bumped);
        Set(f, "base_lunge_offset", r.offset);
        Set(f, "LUNGE_RANGE_START", 100);
        Set(f, "LUNGE_RANGE_STOP", 110);
        Set(caught, "life", r.caughtLife);
        EXPECT_EQ(bool(Call(pwl_Script_check_lunge_catswim, f)), r.expect);
        Builtin("instance_destroy", nullptr, {Get(f, "id")});
    }
    Set(caught, "life", 3);
    // Out of the water, or a wall between: no.
    CInstance* f = FishAt("Mustardfish", x0 - 50, y0, 2);
    Set(f, "LUNGE_RANGE_START", 100);
    Set(f, "base_lunge_offset", 0);
    // A yes is required first, so that each no below can come from nothing but the one thing
    // changed just before it.
    ASSERT_TRUE(bool(Call(pwl_Script_check_lunge_catswim, f)));
    Set(cat, "in_water", false);
    EXPECT_FALSE(bool(Call(pwl_Script_check_lunge_catswim, f)));
    // Back in the water before the wall is placed, or the next no could still come from the line
    // above.
    Set(cat, "in_water", true);
    Make(Object_Find("Wall"), x0 - 25, y0);
    EXPECT_FALSE(bool(Call(pwl_Script_check_lunge_catswim, f)));
}

// The chase mixes the fish's old speed with a straight course to the catch. The test compares the
// mix at three distances, then lets a fish reach its target, then takes the target away.
TEST_F(SwimTest, TheFollowBlendsItsCourseAndBites)
{
    const double x0 = OpenX(), y0 = Line(x0) + 800;
    CInstance* cat = Cat(x0, y0);
    CInstance* caught = FishAt("Swooper", x0, y0, 1);
    Carry(cat, caught);
    Set(m_lure, "lunge_scale", 1);
    const double lunge = 4, range = 100, clumsy = 0.3;
    // The share k of the old speed matches the cube of the ratio, held at the clumsiness of 0.3:
    // 0.5 gives 0.125, while 0.8 would give 0.512 and is held. The factor t is 1 plus the ratio.
    // At 0.5 the new hspeed is 0.875 x 1.5 x 4 = 5.25 and the vspeed 2 x 0.125 = 0.25.
    const struct
    {
        double ratio, k, t;
    } rows[] = {{0.5, 0.125, 1.5}, {0.8, 0.3, 1.8}, {1.0, 0.3, 2.0}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.ratio);
        Set(caught, "x", x0);
        Set(caught, "y", y0);
        // With its previous place equal to its present one the catch counts as still, so no
        // movement of its own can bend the course.
        Set(caught, "xprevious", x0);
        Set(caught, "yprevious", y0);
        CInstance* f = FishAt("Mustardfish", x0 - r.ratio * range, y0, 2);
        Set(f, "state", double(fs_following));
        Set(f, "LUNGE_RANGE_START", range);
        // The stop reach of 120 is larger than the farthest row's distance of 100, so that fish is
        // still chasing when its speed is compared.
        Set(f, "LUNGE_RANGE_STOP", range * 1.2);
        Set(f, "LUNGE_SPEED", lunge);
        Set(f, "clumsiness_coefficient", clumsy);
        Set(f, "base_lunge_offset", 0);
        Set(f, "hspeed", 0);
        // The old speed is purely vertical and the catch lies level to the right, so each axis
        // shows one part of the mix: hspeed the new course, vspeed what is left of the old one.
        Set(f, "vspeed", 2);
        Call(pwl_Script_fish_default_follow, f);
        EXPECT_NEAR(Real(f, "hspeed"), (1 - r.k) * r.t * lunge, 1e-6);
        EXPECT_NEAR(Real(f, "vspeed"), 2 * r.k, 1e-6);
        EXPECT_EQ(Real(f, "state"), fs_following);
        Builtin("instance_destroy", nullptr, {Get(f, "id")});
    }
    // On the catch it bites: one hit point, the experience mark cleared, the biter sated where it bit.
    Set(caught, "hasGivenExperience", true);
    Set(caught, "size", 1);
    CInstance* biter = FishAt("Mustardfish", x0 - 1, y0, 2);
    Set(biter, "state", double(fs_following));
    Set(biter, "LUNGE_RANGE_START", range);
    Set(biter, "LUNGE_SPEED", lunge);
    Set(biter, "base_lunge_offset", 0);
    Call(pwl_Script_fish_default_follow, biter);
    EXPECT_EQ(Real(caught, "life"), 2);
    EXPECT_FALSE(bool(Get(caught, "hasGivenExperience")));
    EXPECT_EQ(Real(biter, "state"), fs_nothungry);
    // Without a catch the chase ends.
    pwl_Object_CatSwim_User_1(cat, cat);
    // The bite has left the fish sated, so it is set chasing again. With the cat's paws empty, the
    // follow must then send it home.
    Set(biter, "state", double(fs_following));
    Call(pwl_Script_fish_default_follow, biter);
    EXPECT_EQ(Real(biter, "state"), fs_returning);
}

// Bites twice in one carry, so that the mark set by the first bite is already there for the
// second. The two cases after the loop end in something other than a plain loss of life.
TEST_F(SwimTest, BitesCountTheCatchOffOncePerCarry)
{
    const double x0 = OpenX(), y0 = Line(x0) + 800;
    CInstance* cat = Cat(x0, y0);
    struct Row
    {
        const char* what;
        const char* object;
        bool unbitable;
        double lifeAfterTwo;
    };
    const Row rows[] = {
        {"an unhurt medium fish", "Mustardfish", false, 1},
        {"an unbitable fish", "Mustardfish", true, 3},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        CInstance* caught = FishAt(r.object, x0 + 40, y0, 2);
        Set(caught, "unbitable", r.unbitable);
        Carry(cat, caught);
        CInstance* biter = FishAt("Cowfish", x0, y0, 3);
        // A bite that lands leaves the biter sated, so the chasing state is restored before the
        // second one.
        Set(biter, "state", double(fs_following));
        Call(pwl_Script_fish_bite_catswim, biter);
        EXPECT_TRUE(bool(Get(caught, "catswim_pop_counted")));
        Set(biter, "state", double(fs_following));
        const double flagBefore = Real(caught, "life");
        Call(pwl_Script_fish_bite_catswim, biter);
        // Two bites take an ordinary fish from 3 to 1. An unbitable one keeps all 3, and its biter
        // goes on chasing, though the mark for the carry is set for it as well.
        EXPECT_EQ(Real(caught, "life"), r.lifeAfterTwo);
        EXPECT_EQ(Real(biter, "state"), r.unbitable ? fs_following : fs_nothungry);
        (void)flagBefore;
        pwl_Object_CatSwim_User_1(cat, cat);
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
    }
    // A Chompy takes a Crayfin out of the cat's mouth.
    CInstance* cray = FishAt("Crayfin", x0 + 40, y0, 2);
    Carry(cat, cray);
    CInstance* chompy = FishAt("Chompy", x0, y0, 3);
    Call(pwl_Script_fish_bite_catswim, chompy);
    EXPECT_EQ(Real(chompy, "jaw_fish"), Id(cray));
    EXPECT_EQ(Real(chompy, "worry_timer"), 100);
    EXPECT_EQ(Real(chompy, "state"), fs_onpath);
    // The bite empties the cat's paws, which also leaves the cat free for the next catch in this
    // test. The grab cooldown of 10 starts with the loss.
    EXPECT_EQ(Real(cat, "holding"), -1);
    EXPECT_EQ(Real(cat, "grab_cooldown"), 10);
    // A fish that bites a Bo turns delirious.
    CInstance* bo = FishAt("Bo", x0 + 40, y0, 2);
    Carry(cat, bo);
    CInstance* biter = FishAt("Cowfish", x0, y0, 3);
    Call(pwl_Script_fish_bite_catswim, biter);
    EXPECT_TRUE(bool(Get(biter, "delirious")));
}

// What a touch does depends on the fish's size and state and on whether the cat is swimming. In
// each of these rows the bumped mark is set, even where nothing else happens.
TEST_F(SwimTest, TheColliderScaresPushesOrOnlyMarks)
{
    const double x0 = OpenX(), y0 = Line(x0) + 800;
    CInstance* cat = Cat(x0, y0);
    CInstance* collider = ById(Get(cat, "collider"));
    ASSERT_TRUE(collider);
    const double k = m_t;
    struct Row
    {
        const char* what;
        double size, state;
        bool swimming;
        double moved, swimX, shove;
        double stateAfter;
    };
    // The push grows with the cube of size / 3: a fish of size 3 pushes fully and one of size 1
    // with 1/27. For the large fish, the cat's own speed of 10 takes 1 off the 4 pixels moved,
    // which leaves 3 x 0.2 = 0.6 times the time factor.
    const Row rows[] = {
        {"a swimming cat frightens a small fish on its path", 1, fs_onpath, true, 4, 0, 0, fs_fleeing},
        {"but not a hooked one", 1, fs_hooked, true, 4, 0, 0, fs_hooked},
        {"a large fish on its path pushes a swimming cat", 3, fs_onpath, true, 4, 10, (4 - 1) * 0.2 * 1 * k, fs_onpath},
        {"a small fish pushes a drifting cat a little", 1, fs_onpath, false, 4, 0, 4 * 0.2 / 27 * k, fs_onpath},
        {"a returning large fish does not push", 3, fs_returning, false, 4, 0, 0, fs_returning},
        {"a fish of size 0 is only marked", 0, fs_onpath, true, 4, 0, 0, fs_onpath},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        CInstance* f = FishAt("Mustardfish", x0, y0, r.size);
        Set(f, "state", r.state);
        // The fish's movement is read as the difference between its present and previous place, so
        // a previous x that is 4 pixels lower makes it a fish moving right.
        Set(f, "xprevious", x0 - r.moved);
        Set(f, "yprevious", y0);
        Set(cat, "is_swimming", r.swimming);
        Set(cat, "swim_x", r.swimX);
        Set(cat, "swim_y", 0);
        // The shove is stored on the cat and would carry over from row to row, so it starts from
        // 0.
        Set(cat, "shove_x", 0);
        pwl_Object_CatSwimCollider_Collision_Fish(collider, f);
        EXPECT_TRUE(bool(Get(f, "bumped")));
        EXPECT_NEAR(Real(cat, "shove_x"), r.shove, 1e-9);
        EXPECT_EQ(Real(f, "state"), r.stateAfter);
        Builtin("instance_destroy", nullptr, {Get(f, "id")});
    }
    // While the cat carries anything a touch only marks the fish.
    CInstance* caught = FishAt("Swooper", x0 + 40, y0, 1);
    Carry(cat, caught);
    CInstance* f = FishAt("Swooper", x0, y0, 1);
    Set(cat, "is_swimming", true);
    // The first row frightened just such a small fish with a swimming cat. Here the catch in the
    // cat's paws is the difference, and the fish stays on its path.
    pwl_Object_CatSwimCollider_Collision_Fish(collider, f);
    EXPECT_EQ(Real(f, "state"), fs_onpath);
}

// Three small markers are checked one after another: the anchor on a fish, the diving cat and the
// tracker.
TEST_F(SwimTest, TheAnchorDiveAndTrackerMarkers)
{
    const double x0 = OpenX(), y0 = Line(x0) + 800;
    CInstance* fish = FishAt("Cowfish", x0, y0, 3);
    // Equal places mean that the fish has not moved, so the anchor's own walk is all that changes
    // its position.
    Set(fish, "xprevious", x0);
    Set(fish, "yprevious", y0);
    // An anchor on the fish stays; one off it walks toward the origin and stops on the first pixel of the body.
    CInstance* anchor = Make(Object_Find("CatAnchor"), x0 + 5, y0);
    Set(anchor, "fish", Get(fish, "id"));
    pwl_Object_CatAnchor_Step_Begin(anchor, anchor);
    EXPECT_EQ(Real(anchor, "x"), x0 + 5);
    Set(anchor, "x", x0 + 300);
    pwl_Object_CatAnchor_Step_Begin(anchor, anchor);
    const double stop = Real(anchor, "x");
    EXPECT_LT(stop, x0 + 300);
    EXPECT_GT(stop, x0);
    // The stopping point touches the body and the next pixel to the right does not. Coming from
    // the right, that makes it the first pixel of contact.
    EXPECT_GE(Builtin("collision_point", anchor, {stop, y0, Get(fish, "id"), true, false}).real(), 0);
    EXPECT_LT(Builtin("collision_point", anchor, {stop + 1, y0, Get(fish, "id"), true, false}).real(), 0);
    // Never meeting the body, it walks 999 pixels.
    Set(anchor, "x", x0 + 3000);
    Set(anchor, "y", y0 + 3000);
    // The fish is now 3000 across and 5000 down from the anchor, about 5831 pixels, so a walk of
    // 999 cannot reach it. The small tolerance is for rounding over so many steps.
    Set(fish, "x", x0 + 6000);
    Set(fish, "xprevious", x0 + 6000);
    Set(fish, "y", y0 + 3000 + 5000);
    Set(fish, "yprevious", y0 + 3000 + 5000);
    pwl_Object_CatAnchor_Step_Begin(anchor, anchor);
    EXPECT_NEAR(std::hypot(Real(anchor, "x") - (x0 + 3000), Real(anchor, "y") - (y0 + 3000)), 999, 0.1);

    // The two heights show the two rules: at 1000 the diver is in the air and gains 1 of falling
    // speed, at 1400 it is in the water, where a speed of 10 drops to 8.6 and it begins to rise by
    // 0.1.
    CInstance* dive = Make(Object_Find("DiveCat"), x0, 1000);
    pwl_Object_DiveCat_Step_Normal(dive, dive);
    EXPECT_EQ(Real(dive, "vspeed"), 1);
    Set(dive, "y", 1400);
    Set(dive, "vspeed", 0);
    Set(dive, "hspeed", 10);
    pwl_Object_DiveCat_Step_Normal(dive, dive);
    EXPECT_NEAR(Real(dive, "hspeed"), 8.6, 1e-5);
    EXPECT_NEAR(Real(dive, "vspeed"), -0.1, 1e-5);

    CInstance* tracker = Make(Object_Find("CatTracker"), 0, 0);
    pwl_Object_CatTracker_Step_Normal(tracker, tracker);
    EXPECT_EQ(Real(tracker, "x"), Real(m_lure, "x"));
    // The cat is made after the first check on purpose: without one the tracker goes to the lure,
    // and once there is a cat it goes to the cat.
    Cat(x0, y0);
    pwl_Object_CatTracker_Step_Normal(tracker, tracker);
    EXPECT_EQ(Real(tracker, "x"), x0);
}

// The fish disappears without telling the cat, whose holding still has the old id. The next step
// has to notice this and clear the hold and the anchor together.
TEST_F(SwimTest, AClingingCatLetsGoWhenItsFishIsGone)
{
    const double x0 = OpenX(), y0 = Line(x0) + 800;
    CInstance* cat = Cat(x0, y0);
    Swim(cat, 0, 0, false);
    Step(cat);
    Set(cat, "x", x0);
    Set(cat, "y", y0);
    Set(cat, "ctrl_timer", 1);
    CInstance* big = FishAt("Cowfish", x0 + 100, y0, 3);
    pwl_Object_CatSwim_User_0(cat, cat);
    // If the grab had failed, the checks after the step would hold anyway, so the clinging is
    // required first.
    ASSERT_TRUE(bool(Get(cat, "holding_big")));
    Builtin("instance_destroy", nullptr, {Get(big, "id")});
    Step(cat);
    EXPECT_FALSE(bool(Get(cat, "holding_big")));
    EXPECT_EQ(Real(cat, "holding"), -1);
    EXPECT_EQ(Count("CatAnchor"), 0);
}

// Covers three keys by calling their events directly, with no step in between: Ctrl arms the grab,
// Enter glides and Q climbs aboard.
TEST_F(SwimTest, TheKeysArmTheGrabGlideAndClimbAboard)
{
    const double x0 = OpenX(), y0 = Line(x0) + 800;
    CInstance* cat = Cat(x0, y0);
    // Ctrl with a cooldown of 3 arms the grab on the fourth frame it is held; with the lure pulled in, never.
    Set(cat, "ctrl_cooldown", 3);
    for (int32_t frame = 1; frame <= 4; ++frame)
    {
        pwl_Object_CatSwim_Keyboard_17(cat, cat);
        EXPECT_EQ(bool(Get(cat, "held_control")), frame == 4) << frame;
    }
    Set(cat, "held_control", false);
    Set(cat, "has_lure", true);
    pwl_Object_CatSwim_Keyboard_17(cat, cat);
    EXPECT_FALSE(bool(Get(cat, "held_control")));

    // Enter glides only above a speed sum of 1.
    for (const double sum : {1.0, 1.5})
    {
        Swim(cat, sum / 2, -sum / 2, false);
        pwl_Object_CatSwim_Keyboard_13(cat, cat);
        EXPECT_EQ(bool(Get(cat, "is_swimming")), sum > 1) << sum;
        EXPECT_FALSE(bool(Get(cat, "drain_breath")));
    }

    // Q: out of breath nothing; far from home only `closing` clears; near home the cat climbs aboard.
    Set(cat, "home_x", x0 + 50);
    Set(cat, "home_y", y0);
    Set(m_bar, "breath", 0);
    pwl_Object_CatSwim_KeyPress_81(cat, cat);
    EXPECT_EQ(Count("CatSwim"), 1);
    Set(m_bar, "breath", 5);
    Set(cat, "home_x", x0 + 150);
    Set(cat, "closing", true);
    pwl_Object_CatSwim_KeyPress_81(cat, cat);
    EXPECT_FALSE(bool(Get(cat, "closing")));
    EXPECT_EQ(Count("CatSwim"), 1);
    Set(cat, "home_x", x0 + 50);
    pwl_Object_CatSwim_KeyPress_81(cat, cat);
    EXPECT_EQ(Count("CatSwim"), 0);
    EXPECT_EQ(Real(m_bar, "breath"), Real(m_bar, "MAX_BREATH")) << "the bar fills again";
}

// The same escape is run with and without grabp, which chooses between the two rolls.
TEST_F(SwimTest, LeavingTheRoomRollsTheCredits)
{
    for (const bool pellow : {false, true})
    {
        SCOPED_TRACE(pellow ? "after clinging to a Pellow, the long roll" : "the short roll");
        // Both kinds are cleared because a roll left by the first pass would keep the second pass
        // from starting its own.
        Builtin("instance_destroy", nullptr, {Object_Find("Credits")});
        Builtin("instance_destroy", nullptr, {Object_Find("CreditsShort")});
        CInstance* cat = Cat(OpenX(), 2000);
        Set(cat, "grabp", pellow);
        // No fish is involved; any value other than -1 will do to show that leaving the room
        // empties the paws.
        Set(cat, "holding", 5);
        pwl_Object_CatSwim_Other_OutsideRoom(cat, cat);
        EXPECT_EQ(Count("CreditsShort"), pellow ? 0 : 1);
        EXPECT_EQ(Count("Credits"), pellow ? 1 : 0);
        // While a roll runs, another escape starts none.
        Set(cat, "grabp", !pellow);
        pwl_Object_CatSwim_Other_OutsideRoom(cat, cat);
        EXPECT_EQ(Count("Credits") + Count("CreditsShort"), 1);
        EXPECT_TRUE(bool(Get(cat, "off_map")));
        EXPECT_FALSE(bool(Get(cat, "visible")));
        EXPECT_EQ(Real(cat, "holding"), -1);
        const double ox = Real(cat, "x");
        // A cat at rest would stay in place anyway, so it is given a speed and set swimming before
        // the step.
        Swim(cat, 5, 5, true);
        Step(cat);
        EXPECT_EQ(Real(cat, "x"), ox) << "pinned off the map";
        Builtin("instance_destroy", nullptr, {Get(cat, "id")});
    }
}

// The expected points come from a table worked out apart from the scripts, so an error in the
// scripts is not repeated in the test. For a fish at 0, 0 turned by 90 degrees, a grab at (0, -10)
// gives s = 10 and the point (0, -10).
TEST_F(SwimTest, TheGrabPointLiesOnTheFishAxis)
{
    // Made with numpy: for a fish at (fx, fy) turned by a degrees, s = (gx - fx) cos a - (gy - fy) sin a and the
    // projection is (s cos a, -s sin a), its x negated for a flipped fish (tests/Road/data/grab-point.py).
    std::ifstream in(std::string(PW_ROAD_DATA_DIR) + "/grab-point.tsv");
    ASSERT_TRUE(in.good());
    std::string header;
    std::getline(in, header);
    const double x0 = OpenX(), y0 = Line(x0) + 800;
    CInstance* fish = FishAt("Mustardfish", x0, y0, 2);
    int32_t rows = 0;
    double fx, fy, angle, yscale, gx, gy, px, py;
    // The loop ends at the first row that does not yield all eight numbers. The row count is
    // traced, so a failure names its row in the table.
    while (in >> fx >> fy >> angle >> yscale >> gx >> gy >> px >> py)
    {
        SCOPED_TRACE(rows);
        Set(fish, "x", fx);
        Set(fish, "y", fy);
        Set(fish, "image_angle", angle);
        Set(fish, "image_yscale", yscale);
        EXPECT_NEAR(Call(pwl_Script_fish_from_global_x, fish, {gx, gy}).real(), px, 1e-3);
        EXPECT_NEAR(Call(pwl_Script_fish_from_global_y, fish, {gx, gy}).real(), py, 1e-3);
        ++rows;
    }
    // A table with a header and no rows would run no comparison at all and pass, so at least one
    // row is demanded.
    EXPECT_GT(rows, 0);
}

} // namespace swim_test
