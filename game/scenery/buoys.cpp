// Buoys: a buoy floats at the end of the boat's range riding the waves, with a net hanging below it to beyond the
// room's bottom. The net is a chain of nodes that the swimming cat pushes aside and springs pull back; it is drawn
// while the cat swims and moves only while the cat swims and the camera is near. The lit buoy's lamp shines at night.
#include "scenery/Scenery.h"

#include <algorithm>
#include <cmath>
#include <vector>

PWL_DECLARE_EVENT(BuoyAbstract, Create, 0);
PWL_DECLARE_EVENT(BuoyAbstract, Step, 0);

namespace game::scenery
{
namespace
{
pwl::Var i{"i"};
constexpr double kFloat = 1234;

// The net's nodes as numbers, read once for a pass over all of them.
std::vector<double> Nodes(const pwl::Value& list, int32_t n)
{
    std::vector<double> out(size_t(std::max(n, 0)));
    for (int32_t k = 0; k < n; ++k)
        out[size_t(k)] = list[k].real();
    return out;
}

// The net's passes for one step: pins, springs, return to rest, the cat's push, motion. The nodes are worked on as
// numbers and written back once; the loop counter is left where the last pass leaves it.
void MoveNet(pwl::Instance& self, const pwl::Value& catX, const pwl::Value& catY)
{
    const pwl::Value segments = self[net_segments];
    self[net][segments] = 0;
    self[net_v][segments] = 0;
    self[net][0] = 0;
    self[net_v][0] = 0;
    // The loops run while the counter is below the count, which need not be whole.
    const int32_t n = static_cast<int32_t>(std::ceil(std::max(0.0, segments.real())));
    std::vector<double> pos = Nodes(self[net], n), vel = Nodes(self[net_v], n);
    for (int32_t k = 1; k < segments.real() - 1; ++k)
    {
        vel[size_t(k)] += (pos[size_t(k - 1)] - pos[size_t(k)]) * 0.001;
        vel[size_t(k)] += (pos[size_t(k + 1)] - pos[size_t(k)]) * 0.001;
    }
    for (int32_t k = 0; k < n; ++k)
        vel[size_t(k)] += (0 - pos[size_t(k)]) * 0.01;
    const double bx = self[x].get().real(), by = self[y].get().real(), length = self[net_length].get().real();
    const double cx = catX.real(), cy = catY.real();
    for (int32_t k = 0; k < n; ++k)
    {
        const double nx = bx + pos[size_t(k)], ny = by + k * length;
        // Only a node the cat may be within reach of is measured as the game measures it.
        if (std::abs(nx - cx) < 31 && std::abs(ny - cy) < 31 && point_distance(nx, ny, catX, catY) < 30)
            vel[size_t(k)] += 0.1;
    }
    for (int32_t k = 0; k < n; ++k)
    {
        pos[size_t(k)] += vel[size_t(k)];
        vel[size_t(k)] *= 0.98;
        self[net][k] = pos[size_t(k)];
        self[net_v][k] = vel[size_t(k)];
    }
    self[i] = n;
}
} // namespace
} // namespace game::scenery

PWL_EVENT(BuoyAbstract, Create, 0)
{
    using namespace game::scenery;
    self[net_length] = 30;
    self[net_segments] = (100 + pwl::builtin(room_height) - self[y]) / self[net_length];
    for (self[i] = 0; self[i] < self[net_segments]; self[i] += 1)
    {
        self[net][self[i]] = 0;
        self[net_v][self[i]] = 0;
    }
}

PWL_EVENT(BuoyAbstract, Step, 0)
{
    using namespace game::scenery;
    if (instance_exists(Boat.index())) self[x] = Read(Boat.index(), MAX_X);
    self[y] = kFloat + 0.5 * x_pos_to_y_off(self[x]);
    const pwl::Value lx = self[x] - 100, rx = self[x] + 100;
    self[image_angle] = point_direction(lx, kFloat + x_pos_to_y_off(lx), rx, kFloat + x_pos_to_y_off(rx));
    self[image_xscale] = 0.5;
    self[image_yscale] = 0.5;
    if (!instance_exists(CatSwim.index())) return;
    if (!(abs(Read(Camera.index(), x) - self[x]) < 1000)) return;
    const Place cat = ReadPlace(CatSwim.index());
    MoveNet(self, cat.x, cat.y);
}

PWL_EVENT(BuoyAbstract, Draw, 0)
{
    using namespace game::scenery;
    if (instance_exists(CatSwim.index()))
    {
        draw_set_colour(0xFFFFFF);
        draw_set_alpha(0.25);
        const pwl::Value segments = self[net_segments];
        const int32_t n = static_cast<int32_t>(std::ceil(std::max(0.0, segments.real())));
        const std::vector<double> pos = Nodes(self[net], n);
        const double bx = self[x].get().real(), by = self[y].get().real(), length = self[net_length].get().real();
        for (int32_t k = 1; k < n; ++k)
            draw_line(bx + pos[size_t(k - 1)], by + (k - 1) * length, bx + pos[size_t(k)], by + k * length);
        self[i] = std::max(n, 1);
        draw_set_alpha(1);
    }
    draw_self();
}

// Z kinks the net at its sixth node.
PWL_EVENT(BuoyAbstract, KeyPress, Z)
{
    using namespace game::scenery;
    self[net][5] = 10;
}

PWL_EVENT(Buoy, Create, 0)
{
    using namespace game::scenery;
    pwl::inherited(pwl_Object_BuoyAbstract_Create_0);
    self[image_speed] = 0;
    self[light] = instance_create(self[x], self[y], Light.index());
    Write(self[light], visible, true);
}

// The lit frame and the lamp at night; the lamp 120 pixels out along the buoy's tilted mast.
PWL_EVENT(Buoy, Step, 0)
{
    using namespace game::scenery;
    pwl::inherited(pwl_Object_BuoyAbstract_Step_0);
    const bool night = static_cast<bool>(is_it_night());
    self[image_index] = night ? 1 : 0;
    Write(self[light], visible, night);
    Write(self[light], x, self[x] + lengthdir_x(120, self[image_angle] + 90));
    Write(self[light], y, self[y] + lengthdir_y(120, self[image_angle] + 90));
}
