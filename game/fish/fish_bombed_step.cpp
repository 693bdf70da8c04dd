// fish_bombed_step: the step of a fish stunned by a bomb (fs_bombed).
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Object Bonefish{"Bonefish", 63}, Pather{"Pather", 645}, Ancient_Kingfish{"Ancient_Kingfish", 239},
    Buffalofish{"Buffalofish", 197}, Boom_Puff{"Boom_Puff", 219}, Airy{"Airy", 179}, Dunkan{"Dunkan", 208},
    DunkanBJ{"DunkanBJ", 209}, DunkanTJ{"DunkanTJ", 210};
pwl::Var sleeping{"sleeping"}, escape{"escape"}, stunned{"stunned"}, previous_state{"previous_state"},
    imune_to_bombs_timer{"imune_to_bombs_timer"}, flight_timer{"flight_timer"}, hasMask{"hasMask"},
    mask_damage{"mask_damage"}, tj{"tj"}, bj{"bj"}, unbombed_delay{"unbombed_delay"},
    unbombed_datetime{"unbombed_datetime"}, bombed_angle{"bombed_angle"}, bombed_x{"bombed_x"}, bombed_y{"bombed_y"},
    bombed_settled{"bombed_settled"}, room_height{"room_height"};
pwl::Function path_start{"path_start"}, instance_create_depth{"instance_create_depth"}, place_free{"place_free"};

constexpr int32_t kEscapePath = 36;
constexpr double kEscapeSpeed = 10, kJawSpeed = 5, kStepsPerSecond = 30, kSinkPerStep = 100, kDriftSpeed = 3;

// A jaw part of a Dunkan that loses its mask: at the fish, turned and scaled like it, 0.01 nearer, moving off at 5.
pwl::Value Jaw(pwl::Instance& self, const pwl::Object& part, const pwl::Value& heading)
{
    const pwl::Value jaw = instance_create_depth(self[x], self[y], self[depth] - 0.01, part.index());
    Write(jaw, image_angle, self[image_angle]);
    Write(jaw, image_xscale, self[image_xscale]);
    Write(jaw, image_yscale, self[image_yscale]);
    Write(jaw, direction, heading);
    Write(jaw, speed, kJawSpeed);
    return jaw;
}

// The species that a bomb treats in their own way. True when the step is over for this fish.
bool Special(pwl::Instance& self, const pwl::Value& object)
{
    if (object == Bonefish.index() && self[sleeping])
    {
        self[state] = fs_onpath;
        self[sleeping] = false;
        self[escape] = instance_create(self[x], self[y], Pather.index());
        pwl::with(self[escape], [&] { path_start(kEscapePath, kEscapeSpeed, 0, true); });
        return true;
    }
    if (object == Ancient_Kingfish.index()) return true;
    if (object == Buffalofish.index())
    {
        self[state] = fs_special; // it charges instead of lying stunned
        self[stunned] = false;
        return true;
    }
    if (object == Airy.index() && self[previous_state] == fs_special)
    {
        self[state] = fs_onpath;
        self[imune_to_bombs_timer] = 30;
        self[flight_timer] = 900;
        self[hspeed] = 0;
        self[vspeed] = 0;
        return true;
    }
    if (object == Dunkan.index())
    {
        // A masked Dunkan is never stunned, also at the bombing that breaks the mask.
        const bool masked = static_cast<bool>(self[hasMask]);
        if (masked) self[state] = fs_onpath;
        const pwl::Value most = self[image_number] - 1;
        self[mask_damage] = pwl::Library::min(self[mask_damage] + 0.5, most);
        if (masked && self[mask_damage] >= most)
        {
            self[hasMask] = false;
            self[tj] = Jaw(self, DunkanTJ, self[image_angle] + 45);
            self[bj] = Jaw(self, DunkanBJ, self[image_angle] - 45);
        }
        if (masked) return true;
    }
    if (object == Boom_Puff.index()) self[state] = fs_special;
    return false;
}
} // namespace
} // namespace game::fish

// Run every step while a fish is stunned. The species a bomb treats in their own way come first (see Special above:
// a sleeping Bonefish wakes and sends an escape Pather along path 36, the Ancient Kingfish is left alone, a Buffalofish
// charges (fs_special, not stunned), an Airy fresh from its special state flies on, a Dunkan loses its mask by halves
// and goes on while it keeps it, a Boom_Puff turns special and is then stunned like any fish); those return -4.
// The ordinary stun: the path ends; while alarm 0 runs (the bomb set it in steps) the stun's end becomes
// unbombed_datetime = the Keeper's date-time + alarm 0 / 30 seconds (logged) and alarm 0 is cleared; once the
// Keeper's date-time is past a set unbombed_datetime the fish prints "<name> returning from bombed state." and returns
// (fs_returning, bombed_angle -10000). Until then it drifts to (bombed_x, bombed_y): the point sinks 100 a step
// (down to room_height + 1000) until the fish touches solid ground or lies below room_height + 200, where it settles:
// bombed_x, bombed_y become where it lies, bombed_angle its angle, bombed_settled true.
PWL_SCRIPT(fish_bombed_step)
{
    using namespace game::fish;
    if (Special(self, self[object_index])) return pwl::noone;

    path_end();
    const pwl::Value now = Now();
    if (self[alarm][0] > 0)
    {
        self[unbombed_delay] = self[alarm][0] / kStepsPerSecond;
        self[unbombed_datetime] = date_inc_second(now, self[unbombed_delay]);
        show_debug_message("<" + ObjectName(self) +
                           "> was bombed and will return at: " + date_datetime_string(self[unbombed_datetime]) +
                           ". (It is currently " + date_datetime_string(now) + ")");
        self[alarm][0] = -1;
    }
    const pwl::Value until = self[unbombed_datetime];
    if (!until.undefined() && until >= 0 && now > until)
    {
        show_debug_message(ObjectName(self) + " returning from bombed state.");
        self[state] = fs_returning;
        self[bombed_angle] = -10000;
        return {};
    }
    if (!self[bombed_settled])
    {
        const bool grounded = !place_free(self[x], self[y] + 1);
        if (grounded || self[y] > pwl::builtin(room_height) + 200)
        {
            self[bombed_x] = self[x];
            self[bombed_y] = self[y];
            self[bombed_angle] = self[image_angle];
            self[bombed_settled] = true;
        }
        else if (self[bombed_y] < pwl::builtin(room_height) + 1000)
            self[bombed_y] += kSinkPerStep;
    }
    const pwl::Value distance = point_distance(self[x], self[y], self[bombed_x], self[bombed_y]);
    self[direction] = point_direction(self[x], self[y], self[bombed_x], self[bombed_y]);
    self[speed] = min(kDriftSpeed, distance);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_bombed_step)
{
    return {};
}
