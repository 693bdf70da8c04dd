// fish_avoid_fish: separation from every instance of an object within a radius, pushed away with the inverse square
// of the distance; only near the camera.
#include "fish/behaviour/Behaviour.h"

namespace game::fish::behaviour
{
namespace
{
constexpr double kCameraReachSquared = 25000000; // 5000 pixels
constexpr double kPushScale = 100000;
} // namespace
} // namespace game::fish::behaviour

// (avoid_object, radius, strength): every other instance closer than the radius pushes the fish by
// 100000 x strength / squared distance, from the neighbour towards the fish. A neighbour on the fish's own point counts
// as 1 pixel away (no unbounded push). `sdist` ends as the squared distance to the neighbour looked at last, `dir` as
// the direction from the last pushing neighbour.
PWL_SCRIPT(fish_avoid_fish)
{
    using namespace game::fish::behaviour;
    const pwl::Instance me = self;
    const double fx = me[x].get().real(), fy = me[y].get().real();
    const Place camera = ReadPlace(Camera.index());
    if (!camera.x.undefined())
    {
        const double cx = camera.x.real() - fx, cy = camera.y.real() - fy;
        if (cx * cx + cy * cy > kCameraReachSquared) return {};
    }
    const double radius = args[1].real(), reach = radius * radius;
    const double strength = args[2].real();
    double lastSquared = 0, pushH = 0, pushV = 0;
    bool looked = false, pushed = false;
    pwl::Value lastDir;
    for (pwl::Instance& n : pwl::with(args[0]))
    {
        if (n.object == me.object) continue;
        const double nx = n[x].get().real(), ny = n[y].get().real();
        const double squared = (nx - fx) * (nx - fx) + (ny - fy) * (ny - fy);
        lastSquared = squared;
        looked = true;
        if (squared < reach)
        {
            lastDir = point_direction(nx, ny, fx, fy);
            const double push = kPushScale * strength / (squared < 1 ? 1 : squared);
            pushH += lengthdir_x(push, lastDir).real();
            pushV += lengthdir_y(push, lastDir).real();
            pushed = true;
        }
    }
    if (looked) me[sdist] = lastSquared;
    if (pushed)
    {
        me[dir] = lastDir;
        me[hspeed] += pushH;
        me[vspeed] += pushV;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(fish_avoid_fish)
{
    return {};
}
