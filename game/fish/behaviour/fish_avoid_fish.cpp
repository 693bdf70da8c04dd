// fish_avoid_fish: separation from every instance of an object within a radius, pushed away with the inverse square
// of the distance; only near the camera.
#include "fish/behaviour/Behaviour.h"
#include "fish/schools/Nearest.h"

#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"

#include <cmath>
#include <vector>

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
    double pushH = 0, pushV = 0, awayX = 0, awayY = 0;
    bool pushed = false;
    pwl::Instance last;
    const auto consider = [&](double nx, double ny)
    {
        // A neighbour as far off across as the radius is out of reach whatever its height.
        const double dx = fx - nx;
        if (dx * dx >= reach) return;
        const double dy = fy - ny;
        const double squared = dx * dx + dy * dy;
        if (squared < reach)
        {
            // The push along the direction from the neighbour to the fish (rightwards from the same point).
            const double push = kPushScale * strength / (squared < 1 ? 1 : squared);
            const double d = std::sqrt(squared);
            pushH += d > 0 ? push * dx / d : push;
            pushV += d > 0 ? push * dy / d : 0;
            awayX = dx;
            awayY = dy;
            pushed = true;
        }
    };
    // A crowded class is searched through its grid of the step's places (1 pixel of slack for the single-precision
    // table), each neighbour's place read from its instance record as `x` and `y` give it; a few instances are
    // visited all.
    thread_local std::vector<int32_t> near;
    int32_t lastId = -1;
    const int32_t myId = me[id].get().int32();
    if (!args[0].undefined() && args[0] >= 0 && args[0] < 100000 &&
        game::fish::schools::WithinOf(args[0].int32(), float(fx), float(fy), float(radius + 1), myId, near, lastId))
    {
        for (int32_t id : near)
            if (id != myId)
                if (const CInstance* n = Instance_Find(id)) consider(double(n->m_x), double(n->m_y));
        if (lastId >= 0)
            if (CInstance* n = Instance_Find(lastId)) last = pwl::Instance{n};
    }
    else
        for (pwl::Instance& n : pwl::with(args[0]))
        {
            if (n.object == me.object) continue;
            last = n;
            consider(n[x].get().real(), n[y].get().real());
        }
    if (last)
    {
        const double dx = fx - last[x].get().real(), dy = fy - last[y].get().real();
        me[sdist] = dx * dx + dy * dy;
    }
    if (pushed)
    {
        me[dir] = point_direction(0, 0, awayX, awayY);
        me[hspeed] += pushH;
        me[vspeed] += pushV;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(fish_avoid_fish)
{
    game::fish::behaviour::BindScript("fish_avoid_fish", pwl_Script_fish_avoid_fish);
    return {};
}
