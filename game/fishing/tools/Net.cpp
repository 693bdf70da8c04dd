// The trawler net: the Net owns two NetWeights, whose segment is the net's mouth, and a NetCenter beside it that
// netted fish drift about. Each weight is a damped spring on the Keeper's x (the upper one stiffer); the lower one
// sinks while the Keeper moves towards larger x and rises while it moves back. The Net draws the tow line, the
// centre the mesh. NetNode is a rope link with distance constraints and an optional pin on the lure, for whatever
// places one.
#include "fishing/tools/Tools.h"

namespace game::tools
{
namespace
{
// Below the Keeper: where the rig hangs from, how deep the lower weight may sink, where the tow line starts.
constexpr double kRigDrop = 180, kMaxBotDepth = 670, kTowLineDrop = 50;
// How far beside the mouth the centre lies.
constexpr double kCentreOffset = 50;
// The mesh: strings from the centre to each weight, and the points along each.
constexpr int32_t kStrings = 5, kPoints = 7;

// Pulls this node towards a neighbour when their link is longer than the net's spacing.
void Relax(pwl::Instance& self, const pwl::Value& neighbour, const pwl::Value& rest)
{
    const Place n = ReadPlace(neighbour);
    self[dist] = point_distance(self[x], self[y], n.x, n.y);
    if (!(self[dist] > rest)) return;
    self[dir] = point_direction(self[x], self[y], n.x, n.y);
    self[x] += lengthdir_x((self[dist] - rest) * 0.5, self[dir]);
    self[y] += lengthdir_y((self[dist] - rest) * 0.5, self[dir]);
}
} // namespace
} // namespace game::tools

PWL_EVENT(Net, Create, 0)
{
    using namespace game::tools;
    action_inherited();
    self[ATTACH_DISTANCE] = -16;
    self[ATTACH_DISTANCE_VERT] = 2;
    self[angle] = -90;
    self[spacing] = 3;
    const Place k = ReadPlace(Keeper.index());
    self[top] = instance_create(k.x, k.y + kRigDrop, NetWeight.index());
    self[bot] = instance_create(k.x, k.y + kRigDrop, NetWeight.index());
    self[center] = instance_create(k.x, k.y + kRigDrop, NetCenter.index());
    self[bot_y_pos] = 0;
    self[net_distance] = 0;
    Keeper[noFishInNet] = true;
}

PWL_EVENT(Net, Step, 0)
{
    using namespace game::tools;
    action_inherited();
    self[depth] = 0;
    const pwl::Value t = self[top], b = self[bot];
    Place tp = ReadPlace(t), bp = ReadPlace(b);
    self[dir] = point_direction(bp.x, bp.y, tp.x, tp.y) + 90;
    Write(self[center], x, (tp.x + bp.x) / 2 + lengthdir_x(kCentreOffset, self[dir]));
    Write(self[center], y, (tp.y + bp.y) / 2 + lengthdir_y(kCentreOffset, self[dir]));
    const pwl::Value kx = Read(Keeper.index(), x);
    Write(t, hspeed, (Read(t, hspeed) + (kx - tp.x) * 0.015) * 0.92);
    Write(b, hspeed, (Read(b, hspeed) + (kx - bp.x) * 0.0055) * 0.92);
    const pwl::Value moved = kx - Read(Keeper.index(), xprevious);
    if (moved < 0)
        self[bot_y_pos] *= 0.95;
    else if (moved > 0)
        self[bot_y_pos] += 5;
    self[bot_y_pos] = clamp(self[bot_y_pos], 0, kMaxBotDepth);
    Write(b, y, Read(Keeper.index(), y) + kRigDrop + self[bot_y_pos]);
    bp = ReadPlace(b);
    self[net_distance] = point_distance(tp.x, tp.y, bp.x, bp.y);
}

PWL_EVENT(Net, Destroy, 0)
{
    using namespace game::tools;
    instance_destroy(NetCenter.index());
    instance_destroy(NetWeight.index());
}

// A right press does nothing to the net (the bomb's detonator is the bomb's own).
PWL_EVENT(Net, Mouse, 54) {}

// The tow line from under the Keeper to the upper weight.
PWL_EVENT(Net, Draw, 0)
{
    using namespace game::tools;
    draw_set_colour(kWhite);
    const Place k = ReadPlace(Keeper.index()), t = ReadPlace(self[top]);
    draw_line(k.x, k.y + kTowLineDrop, t.x, t.y);
}

PWL_EVENT(NetWeight, Create, 0)
{
    using namespace game::tools;
    self[image_index] = 7;
    self[image_xscale] = 0.5;
    self[image_yscale] = 0.5;
    self[image_speed] = 0;
}

// The mesh: from the centre five strings to each weight, each bowing out in its own direction before it is drawn in,
// with three rings of cross strings. The points stay on the weights until the next draw.
PWL_EVENT(NetCenter, Draw, 0)
{
    using namespace game::tools;
    draw_set_colour(kWhite);
    self[n_lines] = kStrings;
    const pwl::Value cx = self[x], cy = self[y];
    for (pwl::Instance& w : pwl::with(NetWeight))
    {
        const pwl::Value wx = w[x], wy = w[y];
        for (int32_t s = 0; s < kStrings; ++s)
        {
            w[dx][s][0] = cx;
            w[dy][s][0] = cy;
            w[dir] = 360.0 / kStrings * s;
            const double step = 20.0 * s;
            for (int32_t p = 1; p < kPoints; ++p)
            {
                const pwl::Value px = w[dx][s][p - 1], py = w[dy][s][p - 1];
                pwl::Value nx = px + lengthdir_x(step, w[dir]), ny = py + lengthdir_y(step, w[dir]);
                if (p < 5)
                {
                    const double pull = 0.8 * (1 - 1.0 / p);
                    nx = nx + (wx - nx) * pull;
                    ny = ny + (wy - ny) * pull;
                }
                else
                {
                    nx = wx;
                    ny = wy;
                }
                draw_line(px, py, nx, ny);
                w[dx][s][p] = nx;
                w[dy][s][p] = ny;
            }
        }
        for (int32_t p = 2; p < kPoints; p += 2)
            for (int32_t s = 0; s < kStrings; ++s)
            {
                const int32_t n = (s + 1) % kStrings;
                draw_line(w[dx][s][p], w[dy][s][p], w[dx][n][p], w[dy][n][p]);
            }
    }
}

PWL_EVENT(NetNode, Create, 0)
{
    using namespace game::tools;
    self[next] = -1;
    self[prev] = -1;
    self[anchored] = false;
    const Place net = ReadPlace(Net.index());
    self[anchor_dis] = point_distance(net.x, net.y, self[x], self[y]);
    self[anchor_dir] = point_direction(net.x, net.y, self[x], self[y]);
}

PWL_EVENT(NetNode, Step, 2)
{
    using namespace game::tools;
    const pwl::Value rest = Net[spacing];
    if (self[next] > 0) Relax(self, self[next], rest);
    if (self[prev] > 0) Relax(self, self[prev], rest);
    if (self[anchored])
    {
        const Place lure = ReadPlace(Lure.index());
        const pwl::Value turn = self[anchor_dir] + Read(Lure.index(), image_angle);
        self[x] = lure.x + lengthdir_x(self[anchor_dis], turn);
        self[y] = lure.y + lengthdir_y(self[anchor_dis], turn);
    }
    if (Lure[state] == lure_in_water && self[anchor_dis] > 0) self[anchor_dis] = 200;
}

PWL_EVENT(NetNode, Draw, 0)
{
    using namespace game::tools;
    draw_set_colour(kWhite);
    draw_circle(self[x], self[y], 2, false);
    draw_set_colour(kWhite);
    const pwl::Value mx = self[x], my = self[y];
    for (pwl::Instance& n : pwl::with(NetNode))
        draw_line(n[x], n[y], mx, my);
}
