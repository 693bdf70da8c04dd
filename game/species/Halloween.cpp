// The Halloween set. The Trick hovers at its start with a lantern (a TrickLight) that glows brighter the nearer it is
// to its Treat (the first Treat when it was made) and pulses; it fades in only on Halloween nights and decides on a
// lunge only while it shows. The Treat stays faded out until its nearest Trick lunges (or floats dead) within 200 of
// it; past 0.8 opaque, or once hooked, it is revealed for good. A Trick made with no Treat in the sea stays hidden.
// The Ember and the Kernel swim pulsing paths of their own (111, 112); overlapping Kernels spread out along theirs by
// id, and neither keeps a drag from an earlier step of the fight.
#include "species/RunOne.h"

namespace game::species::halloween
{
namespace
{
using namespace game::species::runone;

pwl::Object Treat{"Treat", 258}, Trick{"Trick", 259}, TrickLight{"TrickLight", 525};
pwl::Sprite spr_Trick{"spr_Trick", 336};
pwl::Path pth_ember{"pth_ember", 111}, pth_kernel{"pth_kernel", 112};
pwl::Var treat{"treat"}, xprev{"xprev"}, yprev{"yprev"}, closeness_coef{"closeness_coef"}, sin_pattern{"sin_pattern"},
    alpha{"alpha"}, diff{"diff"}, alpha_override{"alpha_override"}, nearest_trick{"nearest_trick"},
    trick_near{"trick_near"}, trick_tricking{"trick_tricking"}, revealed{"revealed"}, translucent{"translucent"};

constexpr double kReveal = 200, kRevealed = 0.8, kFade = 0.01;

using rows::Steps;

// The Trick and the Treat: no path, their worth, the steady fight; the Treat then starts hidden and drawn as a Trick.
const rows::Row kTrickRow{"Trick", rows::Start::Still, rows::PathlessLunge(300, 400, 8) + rows::Worth(130000, 1500),
                          rows::SteadyFight()};
const rows::Row kTreatRow{
    "Treat", rows::Start::Still, rows::PathlessLunge(50, 80, 15) + rows::Worth(310000, 1500),
    rows::SteadyFight() +
        Steps{{revealed, false}, {alpha_override, 0}, {translucent, true}, {sprite_index, spr_Trick}}};
// The Ember and the Kernel swim their own paths; the Ember fights as the pair do but keeps its parent's night and
// depth flags, the Kernel has only those.
const rows::Row kEmberRow{
    "Ember", rows::Start::Still,
    rows::Lunge(60, 65, 10.2) + rows::Path(2, pth_ember, 8, 0.9, 35) + rows::Worth(5500, 400),
    Steps{{RESPAWN_DELAY, 7200000}, {limp_frames, 60}, {thrall_frames, 60}, {thrall_force, 6}, {MAX_STAMINA, 50}}};
const rows::Row kKernelRow{
    "Kernel", rows::Start::Still,
    rows::Lunge(60, 90, 13.5) + rows::Path(0.1, pth_kernel, 8, 0.9, 20) + rows::Worth(3000, 350),
    Steps{{RESPAWN_DELAY, 210000}, {clumsiness_coefficient, 0.1}, {stayOutAtNight, true}, {deepfish, true}}};

// Hovering at the start point; a lunge decision only when `decides`, else none this step.
void Hover(pwl::Instance& self, bool decides)
{
    self[target_x] = self[start_x];
    self[target_y] = self[start_y];
    fish_elast_towards_target(0.01, 0.8);
    if (decides)
        fish_lunge();
    else
        self[lungeCooldown] = 1;
}

pwl::Value Fade(const pwl::Value& a, bool in)
{
    return pwl::Library::clamp(a + (in ? kFade : -kFade), 0, 1);
}
} // namespace
} // namespace game::species::halloween

PWL_EVENT(Trick, Create, 0)
{
    using namespace game::species::halloween;
    self[treat] = instance_exists(Treat.index()) ? Read(Treat.index(), id) : pwl::Value(-4);
    rows::Begin(self, kTrickRow);
    pwl::inherited();
    rows::Assign(self, kTrickRow.after);
    self[light] = instance_create(self[x], self[y], TrickLight.index());
    rows::Assign(self, {rows::Copy(xprev, x), rows::Copy(yprev, y), {alpha_override, 0}});
}

// The lantern follows the closeness to the Treat, pulses, and is pushed while the Trick lunges at it or away; the
// Trick fades in on Halloween nights only.
PWL_EVENT(Trick, Step, 0)
{
    using namespace game::species::halloween;
    pwl::inherited();
    const pwl::Value mine = self[treat];
    const bool paired = mine > 0 && static_cast<bool>(instance_exists(mine));
    const Place t = paired ? ReadPlace(mine) : Place{};
    self[closeness_coef] =
        paired ? pwl::Value(1 - clamp(point_distance(self[x], self[y], t.x, t.y) / 1000, 0, 1)) : pwl::Value(0);
    self[sin_pattern] = sin(pwl::builtin(current_time) / 100) / 2 + 0.5;
    self[alpha] = clamp(self[closeness_coef] + 0.25 * self[sin_pattern], 0, 1);
    self[diff] = paired && self[state] == fs_lunging ? pwl::Value(point_distance(self[xprev], self[yprev], t.x, t.y) -
                                                                  point_distance(self[x], self[y], t.x, t.y))
                                                     : pwl::Value(0);
    self[xprev] = self[x];
    self[yprev] = self[y];
    // The lantern eases to the glow and is pushed by the lunge (a lantern not in play is left alone).
    const pwl::Value lamp = self[light];
    if (lamp > 0 && instance_exists(lamp))
    {
        pwl::Value glow = Read(lamp, image_alpha);
        glow += (self[alpha] - glow) * 0.1;
        glow += clamp(self[diff] / 100, -0.1, 0.1);
        Write(lamp, image_alpha, clamp(glow, 0, 1));
    }
    const bool show = paired && is_it_halloween() && is_it_night();
    self[alpha_override] = Fade(self[alpha_override], show);
    self[visible] = self[alpha_override] > 0;
}

PWL_EVENT(Trick, User, 0)
{
    using namespace game::species::halloween;
    Hover(self, Flag(self[visible]));
}

PWL_EVENT(Trick, User, 3)
{
    using namespace game::species::halloween;
    self[isDragging] = false;
    pwl::inherited();
}

SPECIES_ROW_CREATE(Treat, game::species::halloween::kTreatRow)

// Revealed by a lunging (or dead-floating) Trick close by, and for good once past 0.8 or hooked.
PWL_EVENT(Treat, Step, 0)
{
    using namespace game::species::halloween;
    pwl::inherited();
    self[nearest_trick] = instance_nearest(self[x], self[y], Trick.index());
    const pwl::Value near = self[nearest_trick];
    if (near >= 0 && instance_exists(near))
    {
        const Place t = ReadPlace(near);
        self[trick_near] = point_distance(self[x], self[y], t.x, t.y) < kReveal;
        const pwl::Value s = Read(near, state);
        self[trick_tricking] = s == fs_lunging || s == fs_deadfloat;
    }
    else
    {
        self[trick_near] = false;
        self[trick_tricking] = false;
    }
    const bool in = (Flag(self[trick_near]) && Flag(self[trick_tricking])) || Flag(self[revealed]);
    self[alpha_override] = Fade(self[alpha_override], in);
    if (self[alpha_override] > kRevealed) self[revealed] = true;
    if (self[state] == fs_hooked) self[revealed] = true;
}

PWL_EVENT(Treat, User, 0)
{
    using namespace game::species::halloween;
    Hover(self, Flag(self[revealed]));
}

SPECIES_ROW_CREATE(Ember, game::species::halloween::kEmberRow)
SPECIES_ROW_CREATE(Kernel, game::species::halloween::kKernelRow)

// Of two overlapping Kernels the one with the higher id moves on along the path.
PWL_EVENT(Kernel, Collision, Kernel)
{
    using namespace game::species::halloween;
    if (self[id] > other[id]) self[path_position] += 0.0001;
}

PWL_EVENT(Kernel, User, 3)
{
    using namespace game::species::halloween;
    self[isDragging] = false;
    pwl::inherited();
}
