// The cardinal: a red bird that dives in from the left while a cast is in flight, chases the flying lure, snatches it
// and carries it up and to the right for a while, then lets go and flies off. With a worm on the hook it becomes a
// hooked Bird there and then. The CardinalSpawner sends one now and then while the player carries a bird attractor.
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
pwl::Object Rod_{"Rod", 299};
pwl::Var wantsToGrab{"wantsToGrab"}, grabbed{"grabbed"}, timer{"timer"}, doTransformation{"doTransformation"},
    bird_attracts{"bird_attracts"}, gear{"gear"}, count{"count"}, spawnReady{"spawnReady"};
const pwl::Function& max_ = pwl::Library::max;

// Its dive in, after the camera's corner: falling fast, empty-clawed and after the lure; then (a second one is gone
// already) drawn small, with no Bird to become yet.
constexpr rows::Steps kDive{{vspeed, 20}, {grabbed, false}, {wantsToGrab, true}};
constexpr rows::Steps kLook{{image_xscale, 0.4}, {image_yscale, 0.4}, {doTransformation, false}};

// The lure's place and motion, read once.
struct LureMotion
{
    pwl::Value x, y, hspeed, vspeed, state;
};
LureMotion ReadLureMotion()
{
    for (pwl::Instance& lure : pwl::with(Lure))
        return {lure[game::fish::x], lure[game::fish::y], lure[game::fish::hspeed], lure[game::fish::vspeed],
                lure[game::fish::state]};
    return {};
}
} // namespace
} // namespace game::fish::special

PWL_EVENT(Cardinal, Create, 0)
{
    using namespace game::fish::special;
    const Place camera = ReadPlace(Camera.index());
    self[x] = camera.x - 800;
    self[y] = camera.y - 200;
    rows::Assign(self, kDive);
    if (instance_number(Cardinal.index()) >= 2) instance_destroy();
    rows::Assign(self, kLook);
}

PWL_EVENT(Cardinal, Step, 0)
{
    using namespace game::fish::special;
    LureMotion lure = ReadLureMotion();
    if (Flag(self[wantsToGrab]))
    {
        const pwl::Value A = max_(0, Read(Rod_.index(), bird_attracts) - 1);
        if (Flag(self[grabbed]))
        {
            self[timer] -= 1;
            Write(Lure.index(), x, self[x]);
            Write(Lure.index(), y, self[y]);
            self[vspeed] -= pwl::Value(0.5) / (A + 1);
            self[hspeed] += (A * 2 + 1) * 0.1;
            Write(Lure.index(), hspeed, self[hspeed]);
            Write(Lure.index(), vspeed, self[vspeed]);
            if (self[timer] <= 0)
            {
                self[wantsToGrab] = false;
                self[grabbed] = false;
            }
            lure = ReadLureMotion();
        }
        else
        {
            if (self[x] > lure.x + 10)
            {
                self[hspeed] += (lure.hspeed - self[hspeed]) * 0.4;
                self[vspeed] += (lure.vspeed - self[vspeed]) * 0.4;
                self[hspeed] += (lure.x - self[x]) * 0.01;
                self[vspeed] += (lure.y - self[y]) * 0.01;
                self[speed] = self[speed] * 0.965;
            }
            else
            {
                self[hspeed] += (lure.x + 80 - self[x]) * 0.18;
                self[vspeed] += (lure.y - 30 - self[y]) * 0.18;
                self[speed] = self[speed] * 0.685;
            }
            if (point_distance(self[x], self[y], lure.x, lure.y) < 30 && lure.x > Read(Keeper.index(), x))
            {
                if (Flag(is_worm_hooked())) self[doTransformation] = true;
                self[grabbed] = true;
                self[timer] = A * 50 + 28;
                self[hspeed] = lure.hspeed;
                self[vspeed] = lure.vspeed;
            }
        }
    }
    else
    {
        self[direction] += angle_difference(self[direction], 20) * 0.01;
        self[speed] += (50 - self[speed]) * 0.1;
        const Place camera = ReadPlace(Camera.index());
        if (point_distance(self[x], self[y], camera.x, camera.y) > 1200) instance_destroy();
    }
    if (self[hspeed] < 10) self[hspeed] = 10;
    if (lure.state == 2) self[wantsToGrab] = false;
    if (lure.x + 200 < self[x]) self[wantsToGrab] = false;
    if (self[y] > 1194) self[vspeed] = self[vspeed] * 0.5 - 1;
    self[image_angle] = self[direction];
}

// A snatch with a worm on the hook: the cardinal is gone, a hooked Bird hangs at the lure and the worm dies.
PWL_EVENT(Cardinal, Step, End)
{
    using namespace game::fish::special;
    if (!Flag(self[doTransformation])) return;
    instance_destroy();
    const LureMotion lure = ReadLureMotion();
    const pwl::Value bird = instance_create(lure.x, lure.y, Bird.index());
    for (pwl::Instance& b : pwl::with(bird))
        b[state] = fs_hooked;
    const pwl::Value worm = Read(Lure.index(), fish_on_hook);
    if (Names(worm)) pwl::with(worm, [&] { fish_die(); });
}

PWL_EVENT(CardinalSpawner, Create, 0)
{
    using namespace game::fish::special;
    self[count] = 1.5;
    self[spawnReady] = false;
}

// The charge grows by (1 + b^2) / 1800 a step while the lure is not cast (b the rod's bird attraction); each cast
// adds a random half at most once, and a bird comes when the charge passes 1.
PWL_EVENT(CardinalSpawner, Step, 0)
{
    using namespace game::fish::special;
    if (!(Read(Keeper.index(), frame_counter) > 5)) return;
    bool attract = false;
    const pwl::Value hat = Read(Keeper.index(), gear);
    if (!hat.undefined() && hat >= 0 && Read(hat, object_index) == Kardinal.index()) attract = true;
    pwl::Value b = Read(Rod_.index(), bird_attracts);
    if (b.undefined()) b = 0;
    if (b > 0) attract = true;
    if (!attract) return;
    const LureMotion lure = ReadLureMotion();
    if (lure.state != 1)
    {
        self[spawnReady] = true;
        self[count] += pwl::Value(1) / 1800;
        self[count] += b * b / 1800;
        return;
    }
    if (Flag(self[spawnReady]) && lure.hspeed > 2.2 && !static_cast<bool>(instance_exists(Cardinal.index())) &&
        !Flag(is_bird_hooked()))
    {
        self[count] += random(0.5);
        self[spawnReady] = false;
        if (self[count] > 1)
        {
            self[count] = 0;
            instance_create(0, 0, Cardinal.index());
        }
    }
}

// The P key does nothing.
PWL_EVENT(CardinalSpawner, KeyPress, 80) {}
