// Abyssal: a huge fish of the deep band (3294 to 4400) made of a head and two parts, an eye and a tail, that the head
// places every End Step. It wanders at 15 to 30 about its spawn column, lunges faster the farther the lure is, and
// from anywhere at a Crystalfish hooked above 4000 (the long lunge). Only the Mega Hook holds it; on the line it
// fights in bouts (the Dragon's too).
#include "species/Parts.h"

namespace game::species::parts
{
namespace
{
pwl::Object Abyssal_Eye{"Abyssal_Eye", 0}, Abyssal_Tail{"Abyssal_Tail", 2}, Crystalfish{"Crystalfish", 129};
pwl::Var tail{"tail"}, eye{"eye"}, requireMega{"requireMega"};

// Whether the Lure holds a Crystalfish.
bool CrystalOnHook()
{
    const pwl::Value f = Lure[fish_on_hook];
    return f > 0 && instance_exists(f) && Read(f, object_index) == Crystalfish.index();
}
} // namespace
} // namespace game::species::parts

PWL_EVENT(Abyssal, Create, 0)
{
    using namespace game::species::parts;
    static const rows::Row row{"Abyssal", rows::Start::Still,
                               rows::PathlessLunge(200, 2000, 12) + rows::Worth(800000, 40000) +
                                   rows::Steps{{target, -1}, {long_lunge, false}},
                               GiantFight(-19, 0.4)};
    rows::CreateFromRow(self, row);
    self[tail] = instance_create(self[x], self[y], Abyssal_Tail.index());
    Write(self[tail], body_, self[id]);
    self[eye] = instance_create(self[x], self[y], Abyssal_Eye.index());
    Write(self[eye], body_, self[id]);
    rows::Assign(self, {rows::Add(hspeed, 30),
                        {clumsiness_coefficient, 0.95},
                        {requireMega, true},
                        {stamina_recharge, 0},
                        {stamina_recharge_uses, kAbyssal.recharges},
                        {recharge_length, kAbyssal.firstRest},
                        {isDragging, true}});
}

PWL_EVENT(Abyssal, Destroy, 0)
{
    using namespace game::species::parts;
    pwl::inherited();
    DestroyPart(self[tail]);
    DestroyPart(self[eye]);
}

PWL_EVENT(Abyssal, Step, End)
{
    using namespace game::species::parts;
    pwl::inherited();
    const pwl::Value xs = self[image_xscale], ys = self[image_yscale], a = self[image_angle];
    if (PartThere(self[tail]))
    {
        Write(self[tail], x, self[x] + lengthdir_x(-720 * xs, a + 180));
        Write(self[tail], y, self[y] + lengthdir_y(-720 * xs, a + 180));
    }
    if (PartThere(self[eye]))
    {
        const pwl::Value dir = ys > 0 ? pwl::Value(180 + a) : pwl::Value(180 - a);
        Write(self[eye], x, self[x] + lengthdir_x(-140 * xs, dir));
        Write(self[eye], y, self[y] + lengthdir_y(-140 * ys, dir));
    }
    const pwl::Value lureY = Read(Lure.index(), y);
    if (CrystalOnHook() && lureY < 4000 && self[state] == fs_onpath)
    {
        self[long_lunge] = true;
        self[lunge_range_saved] = self[LUNGE_RANGE_STOP];
        self[LUNGE_RANGE_STOP] = 50000;
        self[state] = fs_lunging;
    }
    if (lureY > 4000 && self[state] == fs_lunging && Flag(self[long_lunge]))
    {
        self[long_lunge] = false;
        self[LUNGE_RANGE_STOP] = self[lunge_range_saved];
        self[state] = fs_onpath;
    }
}

PWL_EVENT(Abyssal, User, 0)
{
    using namespace game::species::parts;
    DeepWander(self, false);
    fish_lunge(0, 0, 0, 0, 0);
}

PWL_EVENT(Abyssal, User, 1)
{
    using namespace game::species::parts;
    pwl::inherited();
    ArmFight(self, kAbyssal);
    self[LUNGE_SPEED] = FarLungeSpeed(LureDistance(self));
}

PWL_EVENT(Abyssal, User, 3)
{
    game::species::parts::Bout(self, game::species::parts::kAbyssal);
}

PWL_EVENT(Abyssal, User, 14)
{
    game::species::parts::DrawHead(fish_abyssaldraw);
}

PWL_EVENT(Abyssal, Draw, 0)
{
    game::fish::event_user(14);
}

PWL_EVENT(Abyssal_Eye, Create, 0)
{
    using namespace game::species::parts;
    self[image_xscale] = 0.4;
    self[image_yscale] = 0.4;
}

// The eye looks at the target while the head swims, at the Lure while it lunges, and rolls while it floats dead.
PWL_EVENT(Abyssal_Eye, Step, 0)
{
    using namespace game::species::parts;
    const pwl::Value head = self[body_];
    if (!PartThere(head)) return;
    const pwl::Value s = Read(head, state);
    if (s == fs_onpath)
        self[image_angle] = point_direction(self[x], self[y], Read(head, target_x), Read(head, target_y)) + 180;
    else if (s == fs_lunging)
    {
        const Place lure = ReadPlace(Lure.index());
        self[image_angle] = point_direction(self[x], self[y], lure.x, lure.y) + 180;
    }
    else if (s == fs_deadfloat)
        self[image_angle] += 10 * pwl::Library::sin(pwl::builtin(current_time) / 1000);
    self[depth] = Read(head, depth) - 1;
}

PWL_EVENT(Abyssal_Tail, Create, 0)
{
    using namespace game::species::parts;
    LagCreate(self);
    self[depth] = -18;
}

PWL_EVENT(Abyssal_Tail, Step, 0)
{
    game::species::parts::Lag(self);
}
