// The Goldfish and its Conpas: the Goldfish lives at a GoldfishHome marker, sparkles with FlickerStars on its body and
// eats a Conpas hanging on the hook, taking its place; the Conpas hovers by its start point like a compass needle,
// drifting 0.5 px a step toward its Goldfish (or the ConpasFallback marker) and pulling that way on the line.
#include "species/Rows.h"
#include "environment/Environment.h"
#include "species/Tricksters.h"

namespace game::species::tricks
{
namespace
{
pwl::Var home{"home"}, cancelEvent{"cancelEvent"}, goldfish{"goldfish"}, returningToRoot{"returningToRoot"},
    WANDER_SPEED{"WANDER_SPEED"}, WANDER_RANGE{"WANDER_RANGE"}, RETURN_RATE{"RETURN_RATE"},
    RETURN_DEADZONE{"RETURN_DEADZONE"}, forceScalar{"forceScalar"}, fish_distance_cutoff{"fish_distance_cutoff"},
    fish_distance_min{"fish_distance_min"}, home_distance_max{"home_distance_max"},
    home_distance_cutoff{"home_distance_cutoff"}, decaying{"decaying"}, duration{"duration"},
    current_time{"current_time"}, isVisible{"isVisible"};
pwl::Path pth_run8{"pth_run8", 8};
pwl::Sound snd_trail{"snd_trail", 6};

// Where a Conpas points: its Goldfish while that swims its path, else the first ConpasFallback; with neither, its own
// start point (it holds its place).
Place ConpasTarget(pwl::Instance& self)
{
    const pwl::Value g = self[goldfish];
    if (InPlay(g) && Read(g, state) == fs_onpath)
    {
        self[target] = g;
        return ReadPlace(g);
    }
    self[target] = ConpasFallback.index();
    if (instance_exists(ConpasFallback.index())) return ReadPlace(ConpasFallback.index());
    return {self[start_x], self[start_y]};
}

// The schooling parameters of the Conpas' data object, read once per step.
struct Forces
{
    pwl::Value medium, large, home, least, cutoff, most, homeCutoff;
};

// The push of a threat on the fish: scalar / d^2 away from it, d taken as at least the minimum, within the cut-off.
void Repel(pwl::Instance& self, const Forces& f, const pwl::Value& threat, const pwl::Value& scalar)
{
    if (!InPlay(threat)) return;
    const auto& sqr = pwl::Library::sqr;
    const Place at = ReadPlace(threat);
    pwl::Value square = sqr(at.x - self[x]) + sqr(at.y - self[y]);
    if (square < f.least) square = f.least;
    if (!(square < f.cutoff)) return;
    const pwl::Value mag = scalar / square;
    const pwl::Value dir = point_direction(at.x, at.y, self[x], self[y]);
    self[hspeed] += lengthdir_x(mag, dir);
    self[vspeed] += lengthdir_y(mag, dir);
}

// Straight under Fish, whose Create reads the hook size: the medium class's constants last before it.
const rows::Row kGoldfishRow{
    "Goldfish", rows::Start::Still,
    rows::Lunge(100, 105, 13.5) + rows::Path(0.01, pth_run8, 5, 0.98, 2) + rows::Worth(450000, 150) +
        rows::Class(kMediumClass),
    rows::Steps{{RESPAWN_DELAY, 86400000}, {clumsiness_coefficient, 0.1}, {stayOutAtNight, true}, {deepfish, true}}};
} // namespace
} // namespace game::species::tricks

// ---- Goldfish ----

PWL_EVENT(Goldfish, Create, 0)
{
    using namespace game::species::tricks;
    // A room without a home marker leaves the Goldfish where it was made.
    const pwl::Value homes = instance_number(GoldfishHome.index());
    self[home] = homes > 0 ? instance_find(GoldfishHome.index(), irandom(homes - 1)) : pwl::Value(pwl::noone);
    if (InPlay(self[home]))
    {
        const Place at = ReadPlace(self[home]);
        self[x] = at.x;
        self[y] = at.y;
    }
    rows::CreateFromRow(self, kGoldfishRow);
}

// In about three steps of ten a sparkle at a random point within 200 px that lies on its own body.
PWL_EVENT(Goldfish, Step, 0)
{
    using namespace game::species::tricks;
    pwl::inherited();
    if (!(pwl::Value(random(1)) - 0.7 > 0)) return;
    const pwl::Value d = random(200), a = random(360);
    const pwl::Value px = self[x] + lengthdir_x(d, a), py = self[y] + lengthdir_y(d, a);
    if (collision_point(px, py, self[id], true, false) >= 0) instance_create(px, py, FlickerStar.index());
}

// The bite: a living Conpas on the hook is eaten and the Goldfish is hooked in its place; nothing while a save loads.
PWL_EVENT(Goldfish, User, 7)
{
    using namespace game::species::tricks;
    if (instance_exists(SaveManager.index()) && SaveManager[loadingFish]) return;
    self[cancelEvent] = false;
    if (instance_exists(Lure.index()) && Lure[hookedFishSize] > 0 && Lure[fish_on_hook] > 0)
    {
        const pwl::Value f = Lure[fish_on_hook];
        if (InPlay(f) && Read(f, object_index) == Conpas.index() && Read(f, life) > 0)
        {
            pwl::with(f, [] { fish_die(); });
            const pwl::Value me = self[id], mySize = self[game::fish::size];
            for (pwl::Instance& lure : pwl::with(Lure))
            {
                lure[fish_on_hook] = me;
                lure[hookedFishSize] = mySize;
            }
            self[state] = fs_hooked;
            blood_burst_at_xy(self[x], self[y]);
            audio_play_sound(snd_trail.index(), 0, false);
            self[cancelEvent] = true;
        }
    }
    if (!self[cancelEvent]) pwl::inherited();
}

// ---- FlickerStar ----

PWL_EVENT(FlickerStar, Create, 0)
{
    using namespace game::species::tricks;
    self[image_angle] += random(10) - 5;
    const pwl::Value s = random(0.15) + 0.03;
    self[image_xscale] = s;
    self[image_yscale] = s;
    self[decaying] = false;
    self[duration] = 20;
}

// It swells 20 steps, then shrinks by a tenth a step and is gone below 0.01; it turns gently all the while.
PWL_EVENT(FlickerStar, Step, 0)
{
    using namespace game::species::tricks;
    self[duration] -= 1;
    if (self[duration] < 0) self[decaying] = true;
    if (self[decaying])
    {
        self[image_xscale] *= 0.9;
        self[image_yscale] *= 0.9;
        if (self[image_xscale] < 0.01) instance_destroy();
    }
    else
    {
        self[image_xscale] += 0.008;
        self[image_yscale] += 0.008;
    }
    self[image_angle] += sin(pwl::builtin(current_time) / 1000) * 0.1;
}

// ---- Conpas ----

PWL_EVENT(Conpas, Create, 0)
{
    using namespace game::species::tricks;
    self[goldfish] = instance_exists(Goldfish.index()) ? instance_find(Goldfish.index(), 0) : pwl::Value(pwl::noone);
    randomize_color(80, 135, 10, 30, 10, 250);
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    rows::Assign(self, rows::FlyerBefore());
    // Straight under Fish, whose Create reads the hook size: the small class's constants first.
    rows::Assign(self, rows::Class(kSmallClass));
    pwl::inherited();
    rows::Assign(self, rows::FlyerAfter());
}

// Swimming: the lunge check; pushed off the nearest medium and large fish and pulled home; then either back to its
// start point, or a drift of 0.5 px a step straight at its target.
PWL_EVENT(Conpas, User, 0)
{
    using namespace game::species::tricks;
    fish_lunge(0, 0, 0, 0, 0);
    const pwl::Value dataId = instance_find(self[dataobject], 0);
    if (self[isVisible] && InPlay(dataId))
    {
        const auto& sqr = pwl::Library::sqr;
        const pwl::Value scalars = Read(dataId, forceScalar);
        const Forces f{scalars[0],
                       scalars[1],
                       scalars[2],
                       sqr(Read(dataId, fish_distance_min)),
                       sqr(Read(dataId, fish_distance_cutoff)),
                       sqr(Read(dataId, home_distance_max)),
                       sqr(Read(dataId, home_distance_cutoff))};
        Repel(self, f, instance_nearest(self[x], self[y], FishMedium.index()), f.medium);
        Repel(self, f, instance_nearest(self[x], self[y], FishLargeClass.index()), f.large);
        pwl::Value square = sqr(self[start_x] - self[x]) + sqr(self[start_y] - self[y]);
        if (square > f.most) square = f.most;
        if (square > f.homeCutoff)
        {
            const pwl::Value mag = f.home * square;
            const pwl::Value dir = point_direction(self[x], self[y], self[start_x], self[start_y]);
            self[hspeed] += lengthdir_x(mag, dir);
            self[vspeed] += lengthdir_y(mag, dir);
        }
    }
    self[hspeed] *= 0.99;
    self[vspeed] *= 0.99;
    if (self[speed] > 10) self[speed] = 10;
    if (self[speed] < 1) self[speed] += 0.1;
    if (self[y] < 1294) self[vspeed] += 1;
    if (self[x] < 1000) self[hspeed] += 1;
    if (self[returningToRoot])
    {
        self[hspeed] += (self[start_x] - self[x]) * self[RETURN_RATE];
        self[vspeed] += (self[start_y] - self[y]) * self[RETURN_RATE];
        if (point_distance(self[x], self[y], self[start_x], self[start_y]) < self[RETURN_DEADZONE])
            self[returningToRoot] = false;
    }
    else
    {
        self[speed] = self[WANDER_SPEED];
        const Place at = ConpasTarget(self);
        self[direction] = point_direction(self[x], self[y], at.x, at.y);
        if (point_distance(self[x], self[y], self[start_x], self[start_y]) > self[WANDER_RANGE])
            self[returningToRoot] = true;
    }
}

// Off the line it drifts again from where it is, unless the fish has to swim the whole way back.
PWL_EVENT(Conpas, User, 2)
{
    using namespace game::species::tricks;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

// On the line it pulls toward its target whenever the player stops reeling, harder the longer he waits.
PWL_EVENT(Conpas, User, 3)
{
    using namespace game::species::tricks;
    const Place at = ConpasTarget(self);
    self[heading::target_angle] = point_direction(self[x], self[y], at.x, at.y);
    DragUnlessReeling(self, instance_exists(Lure.index()) && Lure[wasJustReeling]);
    pwl::inherited();
}

PWL_EVENT(Conpas, User, 7)
{
    game::species::BiteDragging(self, 0);
}
