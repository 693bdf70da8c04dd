// fish_predraw_switchcase: the drawing pose of a fish for its state.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Var done_predraw{"done_predraw"}, frames_since_last_flip{"frames_since_last_flip"}, canThrash{"canThrash"},
    tether_x{"tether_x"}, autoflip{"autoflip"}, set_angle{"set_angle"}, cheeky{"cheeky"}, angle{"angle"},
    bombed_angle{"bombed_angle"}, xprevious_{"xprevious_"}, yprevious_{"yprevious_"};

constexpr int32_t kFlipWait = 30;
constexpr double kBombedTurnRate = 0.02;

// The states in which a fish swims under its own steering and so is posed by its travel.
bool Swimming(const pwl::Value& s)
{
    for (int32_t st : {fs_onpath, fs_lunging, fs_returning, fs_nothungry, fs_special, fs_bombed, fs_fleeing,
                       fs_nighthide, fs_following, fs_netted})
        if (s == st) return true;
    return false;
}
} // namespace
} // namespace game::fish

// Run before a fish is drawn; once a frame (done_predraw, which the fish clears each frame, makes later calls in the
// same frame do nothing). Counts frames_since_last_flip, then by state:
//  - hooked: left of the Lure's tether while the Lure's state is 1, the fish turns (image_yscale = -image_xscale) and
//    stops thrashing (canThrash false);
//  - swimming states: with autoflip, `angle` is the direction of travel since the start of the step (a not-hungry
//    fish slower than 1 keeps its facing: 180 while image_yscale is above 0, else 0); a stunned fish (bombed_angle
//    above -1000) eases image_angle by 0.02 of the difference towards bombed_angle, any other fish with set_angle
//    takes image_angle = angle - 180; with autoflip and not cheeky, after more than 30 frames since the last flip it
//    faces right (image_yscale = image_xscale) for 90 <= angle <= 270 and left otherwise, restarting the count when
//    the side changes;
//  - every other state keeps its pose.
// Last, image_yscale becomes image_xscale with the sign of image_yscale (positive only when above 0).
PWL_SCRIPT(fish_predraw_switchcase)
{
    using namespace game::fish;
    if (self[done_predraw]) return {};
    self[done_predraw] = true;
    // Each field is read once; the pose is written back at the end.
    const pwl::Value flips = self[frames_since_last_flip] + pwl::Value(1);
    self[frames_since_last_flip] = flips;
    const pwl::Value s = self[state];
    const pwl::Value xscale = self[image_xscale];
    pwl::Value yscale = self[image_yscale];
    if (s == fs_hooked)
    {
        if (instance_exists(Lure.index()) && Lure[state] == 1 && self[x] < Lure[tether_x])
        {
            yscale = -xscale;
            self[canThrash] = false;
        }
    }
    else if (Swimming(s))
    {
        const bool flipping = static_cast<bool>(self[autoflip]);
        pwl::Value heading;
        if (flipping)
        {
            if (s == fs_nothungry && self[speed] < 1)
                heading = yscale > 0 ? 180 : 0;
            else
                heading = point_direction(self[xprevious_], self[yprevious_], self[x], self[y]);
            self[angle] = heading;
        }
        const pwl::Value bombed = self[bombed_angle];
        if (bombed > -1000)
            self[image_angle] += (bombed - self[image_angle]) * kBombedTurnRate;
        else if (self[set_angle])
            self[image_angle] = (flipping ? heading : pwl::Value(self[angle])) - 180;
        if (flipping && !self[cheeky] && flips > kFlipWait)
        {
            const bool right = heading >= 90 && heading <= 270;
            const bool wasRight = yscale > 0;
            yscale = right ? xscale : -xscale;
            if (right != wasRight) self[frames_since_last_flip] = 0;
        }
    }
    self[image_yscale] = yscale > 0 ? xscale : -xscale;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_predraw_switchcase)
{
    return {};
}
