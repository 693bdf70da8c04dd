// The Piercer: a large fish with a long horn. It keeps its horn tip's place up to date for a Chaw to ride on (and
// places its rider there before every drawing), charges at the lure with momentum (faster the farther it has to go,
// slower the more it must turn, never under 18 at the start of a frame, for at most 300 frames and then a long
// rest), and pushes a Thistle it touches along its path.
#include "fish/Fish.h"
#include "species/Horn.h"
#include "species/SeaTables.h"

namespace game::species::horn
{
namespace
{
using namespace game::species;
pwl::Object Boat{"Boat", 303};
pwl::Var piercer_horn_angle{"piercer_horn_angle"}, piercer_horn_dist{"piercer_horn_dist"}, dsign{"dsign"},
    horn_x{"horn_x"}, horn_y{"horn_y"}, hasChaw{"hasChaw"}, chaw{"chaw"}, lunge_timer{"lunge_timer"},
    lunge_limit{"lunge_limit"}, angle_lock{"angle_lock"}, piercer{"piercer"};
pwl::Function point_distance_f{"point_distance"}, sign{"sign"}, clamp_f{"clamp"};

// The sprite's origin and horn tip, in image pixels (the horn points left at image_angle 0).
constexpr double kOriginX = 254, kOriginY = 235, kTipX = 63, kTipY = 118;

void HornGeometry(pwl::Instance& self)
{
    self[piercer_horn_angle] = point_direction(kOriginX, kOriginY, kTipX, kTipY) - 180;
    self[piercer_horn_dist] = self[image_xscale] * point_distance_f(kOriginX, kOriginY, kTipX, kTipY);
}

// The first instance's place now and a step ago, or none.
struct Motion
{
    pwl::Value dx, dy;
    bool exists = false;
};
Motion Moved(const pwl::Object& object)
{
    for (pwl::Instance& it : pwl::with(object))
        return {it[x] - it[xprevious], it[y] - it[yprevious], true};
    return {};
}
} // namespace

// Puts a rider on its Piercer's horn, turned and flipped with it (the Piercer's fields read beforehand).
void PlaceRider(pwl::Instance& rider, const Mount& mount)
{
    rider[angle_lock] = 0;
    rider[image_yscale] = sign(mount.yscale) * rider[image_xscale];
    rider[image_angle] = rider[angle_lock] + mount.angle;
    rider[x] = mount.hornX;
    rider[y] = mount.hornY;
}

Mount ReadMount(const pwl::Value& piercerId)
{
    for (pwl::Instance& m : pwl::with(piercerId))
        return {m[image_yscale], m[image_angle], m[horn_x], m[horn_y], true};
    return {};
}
} // namespace game::species::horn

PWL_EVENT(Piercer, Create, 0)
{
    using namespace game::species::horn;
    sea::CreateFromRow(self, "Piercer");
    HornGeometry(self);
    const pwl::Value turn = self[image_yscale] > 0 ? self[direction] + self[piercer_horn_angle]
                                                   : self[direction] - self[piercer_horn_angle];
    self[horn_x] = self[x] + lengthdir_x(self[piercer_horn_dist], turn);
    self[horn_y] = self[y] + lengthdir_y(self[piercer_horn_dist], turn);
    rows::Assign(self, {{hasChaw, false}, {lunge_timer, 0}, {lunge_limit, 300}});
}

PWL_EVENT(Piercer, Step, 0)
{
    using namespace game::species::horn;
    pwl::inherited();
    if (self[state] != game::fish::fs_lunging)
    {
        self[clumsiness_coefficient] = 0.1;
        self[LUNGE_SPEED] = 10;
    }
}

PWL_EVENT(Piercer, User, 0)
{
    using namespace game::species::horn;
    self[lunge_timer] = 0;
    pwl::inherited();
}

// The charge: thrust by the square of the distance (50 to 1000 pixels) times how straight it heads at the lure.
PWL_EVENT(Piercer, User, 1)
{
    using namespace game::species::horn;
    const game::fish::record::LurePlace lure = game::fish::record::ReadLure();
    if (lure.exists)
    {
        const pwl::Value d = clamp_f(point_distance_f(self[x], self[y], lure.x, lure.y), 50, 1000);
        const pwl::Value a = point_direction(self[x], self[y], lure.x, lure.y);
        const pwl::Value t = 1 - pwl::Library::abs(angle_difference(self[direction], a)) / 180;
        if (d < 1000)
            self[LUNGE_SPEED] = (d / 1000) * (d / 1000) * 100 * t;
        else
            self[LUNGE_SPEED] = t * 100;
        self[clumsiness_coefficient] = d < 100 ? 0.8 : 0.97;
    }
    if (self[speed] < 18) self[speed] = 18;
    if (self[LUNGE_SPEED] < 5) self[LUNGE_SPEED] = 5;
    self[lunge_timer] += 1;
    if (self[lunge_timer] > self[lunge_limit])
    {
        self[lungeCooldown] = 1800;
        self[state] = game::fish::fs_returning;
    }
    pwl::inherited();
}

PWL_EVENT(Piercer, Collision, Thistle)
{
    other[game::fish::record::path_position] += 0.001;
}

// The horn tip for this frame (after the line's and the boat's motion when hooked or landed), then the rider on it.
PWL_EVENT(Piercer, Draw, Begin)
{
    using namespace game::species::horn;
    using game::fish::fs_hooked, game::fish::fs_caught, game::fish::Lure;
    pwl::inherited();
    HornGeometry(self);
    self[dsign] = self[image_yscale] > 0 ? 1 : -1;
    const pwl::Value h = self[image_angle] + 180 + self[dsign] * self[piercer_horn_angle];
    self[horn_x] = self[x] + lengthdir_x(self[piercer_horn_dist], h);
    self[horn_y] = self[y] + lengthdir_y(self[piercer_horn_dist], h);
    if (self[state] == fs_hooked)
    {
        const Motion lure = Moved(Lure), boat = Moved(Boat);
        if (lure.exists)
        {
            self[horn_x] -= lure.dx / 2;
            self[horn_y] -= lure.dy / 2;
        }
        if (boat.exists) self[horn_x] += boat.dx;
    }
    else if (self[state] == fs_caught)
    {
        const Motion boat = Moved(Boat);
        if (boat.exists) self[horn_x] -= boat.dx / 3;
    }
    if (self[hasChaw])
    {
        pwl::Value mountId;
        for (pwl::Instance& rider : pwl::with(self[chaw].get()))
            mountId = rider[piercer];
        const Mount mount = ReadMount(mountId);
        if (mount.exists)
        {
            for (pwl::Instance& rider : pwl::with(self[chaw].get()))
                PlaceRider(rider, mount);
        }
    }
}
