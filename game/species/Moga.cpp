// Moga: a huge fish that never tires, never hides at night and fears the light. With no path it steers to a target
// set by its spawn, the time of day and the player's place, within x 6000 to 16500; a Lightbulb within 400 scares it
// off until it is more than 800 away, with no lunge meanwhile. Hooked, it keeps full stamina and drags towards its
// target: while the player reels 3 less than the reel, otherwise a pull that fades to nothing 3000 from the tether.
#include "species/Huge.h"
#include "species/Rows.h"

namespace game::species::huge
{
namespace
{
pwl::Object Lightbulb{"Lightbulb", 313};
pwl::Var ys_previous{"ys_previous"}, scared{"scared"}, dist{"dist"}, flee_dir{"dir"},
    modified_reel_speed{"modified_reel_speed"};

constexpr double kBandLeft = 6000, kBandRight = 16500, kScare = 400, kSafe = 800, kPush = 10, kFlip = 100, kSlowest = 3,
                 kPullReach = 3000, kPull = 8;

// The light check of the swimming and lunging steps.
void FleeTheLight(pwl::Instance& self)
{
    const Place bulb = ReadPlace(Lightbulb.index());
    if (bulb.x.undefined())
    {
        self[scared] = false;
        return;
    }
    self[dist] = point_distance(self[x], self[y], bulb.x, bulb.y);
    if (!(self[dist] < kScare) && !Flag(self[scared])) return;
    self[scared] = true;
    self[flee_dir] = point_direction(bulb.x, bulb.y, self[x], self[y]);
    self[hspeed] += lengthdir_x(kPush, self[flee_dir]);
    self[vspeed] += lengthdir_y(kPush, self[flee_dir]);
    if (self[dist] > kSafe) self[scared] = false;
}
const rows::Row kMoga{"Moga", rows::Start::Still,
                      rows::PathlessLunge(400, 450, 5.5) + rows::Worth(180000, 9000) + rows::Steps{{ys_previous, 1}},
                      rows::Steps{{limp_frames, -1},
                                  {thrall_frames, -1},
                                  {thrall_force, 25},
                                  {thrall_ang_force, 0.014},
                                  {thrall_friction, 0.915},
                                  {display_size, 4},
                                  {RESPAWN_DELAY, 86400000},
                                  {MAX_STAMINA, 200},
                                  {stayOutAtNight, true},
                                  {scared, false},
                                  {image_xscale, 0.5},
                                  rows::Copy(target_x, x),
                                  rows::Copy(target_y, y)}};
} // namespace
} // namespace game::species::huge

SPECIES_ROW_CREATE(Moga, game::species::huge::kMoga)

PWL_EVENT(Moga, User, 0)
{
    using namespace game::species::huge;
    const pwl::Value keeperX = Read(Keeper.index(), x);
    if (Flag(is_it_night()))
    {
        self[target_y] = self[TRUE_START_Y];
        self[target_x] = max(self[TRUE_START_X] - 2000, keeperX + 400);
    }
    else
    {
        self[target_y] = self[TRUE_START_Y] + 1000;
        self[target_x] = max(self[TRUE_START_X] - 5000, keeperX + 400);
    }
    if (self[target_x] < kBandLeft) self[target_x] = kBandLeft;
    if (self[target_x] > kBandRight) self[target_x] = kBandRight;
    FleeTheLight(self);
    if (self[image_yscale] != self[ys_previous])
    {
        self[x] += lengthdir_x(kFlip, self[image_angle] + 180);
        self[y] += lengthdir_y(kFlip, self[image_angle] + 180);
    }
    self[ys_previous] = self[image_yscale];
    self[hspeed] += (self[target_x] - self[x]) * 0.005;
    self[vspeed] += (self[target_y] - self[y]) * 0.01;
    self[vspeed] *= 0.98;
    self[hspeed] *= 0.985;
    if (self[speed] < kSlowest) self[speed] = kSlowest;
    if (!Flag(self[scared])) fish_lunge(0, 0, 0, 0, 0);
}

PWL_EVENT(Moga, User, 1)
{
    using namespace game::species::huge;
    pwl::inherited();
    FleeTheLight(self);
    if (Flag(self[scared])) self[state] = fs_onpath;
}

PWL_EVENT(Moga, User, 2)
{
    game::species::OneTestReturn(self);
}

PWL_EVENT(Moga, User, 3)
{
    using namespace game::species::huge;
    self[stamina] = self[MAX_STAMINA];
    self[isDragging] = true;
    self[target_angle] = point_direction(self[x], self[y], self[target_x], self[target_y]);
    if (Flag(Lure[wasJustReeling]))
        self[thrall_force] = Lure[modified_reel_speed] - 3;
    else
    {
        self[dist] = point_distance(Lure[tether_x], Lure[tether_y], self[x], self[y]);
        self[thrall_force] = self[dist] < kPullReach ? kPull * (1 - self[dist] / kPullReach) : pwl::Value(0);
    }
    pwl::inherited();
}
