// The puffers: the Puff swells on the line and in flight (its `life` is its inflation, 1 flat to 4 fully puffed),
// stuns what its puffed body touches and goes flat in the cat's paws; the Boom_Puff swells on the line too, and a
// touch, or a chaser near the cat that carries it, lights its fuse: it blasts through a BombNoPal, throws the cat off
// and costs it breath, then parks for good.
#include "species/Rows.h"
#include "species/Tricksters.h"

namespace game::species::tricks
{
namespace
{
pwl::Var boomTimer{"boomTimer"}, exploded{"exploded"};
pwl::Path pth_puff{"pth_swooper", 2};

// The fish states a puffed body acts on: free swimmers.
bool SwimsFree(const pwl::Value& s)
{
    return s == fs_onpath || s == fs_lunging || s == fs_returning || s == fs_fleeing;
}

// The Puff's and the Boom_Puff's rows: the same path and tuning before and after the parent's Create; the Puff sits
// straight under Fish, whose Create reads the hook size, so the small class's constants come first; the Boom_Puff is
// out at night, with its fuse, a deep fish.
constexpr rows::Steps PufferBefore()
{
    return rows::Lunge(60, 65, 10.2) + rows::Path(0.5, pth_puff, 10, 0, 3) + rows::Worth(800, 100);
}
constexpr rows::Steps PufferAfter()
{
    return {{RESPAWN_DELAY, 900000}, {limp_frames, 30},  {thrall_frames, -1},
            {thrall_force, 8},       {MAX_STAMINA, 100}, {puffup, false}};
}
const rows::Row kPuffRow{"Puff", rows::Start::Still, PufferBefore() + rows::Class(kSmallClass), PufferAfter()};
const rows::Row kBoomPuffRow{
    "Boom_Puff", rows::Start::Still, PufferBefore(),
    PufferAfter() + rows::Steps{{stayOutAtNight, true}, {boomTimer, 30}, {exploded, false}, {deepfish, true}}};

// The hooked puffer's pull toward the nearest medium fish; with none about it keeps its pull direction.
void PullTowardMedium(pwl::Instance& self)
{
    self[tar] = instance_nearest(self[x], self[y], FishMedium.index());
    const pwl::Value near = self[tar];
    if (InPlay(near))
    {
        const Place at = ReadPlace(near);
        self[heading::target_angle] = point_direction(self[x], self[y], at.x, at.y);
    }
    for (pwl::Instance& lure : pwl::with(Lure))
        lure[canBite] = false;
    self[puffup] = true;
}

// The mouth circle, 14 px out along the facing, and the fish touching it (radius 28, precise), or noone.
pwl::Value MouthHit(pwl::Instance& self)
{
    self[image_index] = self[image_number] - self[life];
    self[cx2] = self[x] + lengthdir_x(14, self[image_angle]);
    self[cy2] = self[y] + lengthdir_y(14, self[image_angle]);
    self[hit] = collision_circle(self[cx2], self[cy2], 28, Fish.index(), true, true);
    return self[hit];
}

// The Puff's swelling: 0.05 a step up to 3.75 (within the engine's tolerance), then full.
void Inflate(pwl::Instance& self)
{
    if (self[life] < 3.75)
        self[life] += 0.05;
    else
        self[life] = 4;
}
} // namespace
} // namespace game::species::tricks

// ---- Puff ----

SPECIES_ROW_CREATE(Puff, game::species::tricks::kPuffRow)

// On the path it slowly goes flat again.
PWL_EVENT(Puff, User, 0)
{
    using namespace game::species::tricks;
    pwl::inherited();
    if (self[life] > 1)
        self[life] -= 0.035;
    else
        self[life] = 1;
    self[puffup] = false;
}

// On the line: pulls toward the nearest medium fish, forbids bigger fish to bite it off, swells and stuns the free
// fish its puffed body touches (a large one for 45 steps, a smaller one until the stun's own recovery).
PWL_EVENT(Puff, User, 3)
{
    using namespace game::species::tricks;
    pwl::inherited();
    PullTowardMedium(self);
    if (!(self[life] > 0)) return;
    Inflate(self);
    const pwl::Value struck = MouthHit(self);
    if (!(struck > 0)) return;
    // (Inside the visit `self` is the struck fish.)
    for (pwl::Instance& fish : pwl::with(struck))
    {
        // A stunned, hooked, dead or hiding fish, or another Puff, changes nothing.
        if (!SwimsFree(fish[state]) || fish[object_index] == Puff.index()) continue;
        other[puffup] = true;
        fish[speed] = fish[speed] * -2;
        fish[vspeed] -= 1;
        fish[hspeed] += random(2) - 1;
        fish[speed] = max(fish[speed], 20);
        fish[state] = fs_bombed;
        fish[pwl::Library::alarm][0] = fish[game::fish::size] >= 3 ? 45 : 54000;
    }
}

// Caught: in the swimming cat's paws it is flat.
PWL_EVENT(Puff, User, 4)
{
    using namespace game::species::tricks;
    pwl::inherited();
    self[beingHeld] = HeldByCat(self) && CatSwim[holding] > 0;
    if (self[beingHeld]) self[life] = min(self[life], 1);
}

// Fleeing, it puffs up.
PWL_EVENT(Puff, User, 13)
{
    using namespace game::species::tricks;
    pwl::inherited();
    self[puffup] = true;
    Inflate(self);
}

PWL_EVENT(Puff, Draw, 0)
{
    pwl::inherited();
}

// ---- Boom_Puff ----

PWL_EVENT(Boom_Puff, Create, 0)
{
    using namespace game::species::tricks;
    rows::CreateFromRow(self, kBoomPuffRow);
    fish_fix_sonar();
}

PWL_EVENT(Boom_Puff, Step, 0)
{
    using namespace game::species::tricks;
    pwl::inherited();
    if (self[exploded])
    {
        self[state] = fs_nullstate;
        self[x] = -100000;
        self[y] = -100000;
        self[life] = 0;
    }
}

// On the path: flat, its fuse long.
PWL_EVENT(Boom_Puff, User, 0)
{
    using namespace game::species::tricks;
    pwl::inherited();
    self[life] = 1;
    self[puffup] = false;
    self[boomTimer] = 10;
}

// On the line: pulls toward the nearest medium fish and swells; a touch of a free fish arms it to go off at once.
PWL_EVENT(Boom_Puff, User, 3)
{
    using namespace game::species::tricks;
    pwl::inherited();
    PullTowardMedium(self);
    if (!(self[life] > 0)) return;
    // The swell compares in plain double precision: after 55 steps of 0.05 from 1 it is still below 3.75, so it
    // swells once more (about 3.8) before it is full.
    if (pwl::Value(self[life]).real() < 3.75)
        self[life] += 0.05;
    else
        self[life] = 4;
    const pwl::Value struck = MouthHit(self);
    if (!(struck > 0)) return;
    if (SwimsFree(Read(struck, state)))
    {
        self[puffup] = true;
        self[state] = fs_special;
        self[boomTimer] = 0;
    }
}

// Carried by the swimming cat: a fish chasing the cat or lunging within 50 px arms it with a fuse of five steps.
PWL_EVENT(Boom_Puff, User, 4)
{
    using namespace game::species::tricks;
    pwl::inherited();
    if (!HeldByCat(self)) return;
    const pwl::Value a = instance_nearest(self[x], self[y], PuffThreatSecond.index());
    const pwl::Value b = instance_nearest(self[x], self[y], Bullfish.index());
    const bool hasA = InPlay(a), hasB = InPlay(b);
    if (!hasA && !hasB) return;
    pwl::Value threat = a;
    if (hasB)
    {
        const Place pa = ReadPlace(a), pb = ReadPlace(b);
        if (!hasA || point_distance(self[x], self[y], pb.x, pb.y) < point_distance(self[x], self[y], pa.x, pa.y))
            threat = b;
    }
    const pwl::Value s = Read(threat, state);
    if (s != fs_following && s != fs_lunging) return;
    const Place at = ReadPlace(threat);
    if (point_distance(self[x], self[y], at.x, at.y) < 50)
    {
        show_debug_message("Boom soon...");
        self[state] = fs_special;
        self[boomTimer] = 5;
    }
}

// Armed: the fuse burns down while the puffer swells; below 0 it blasts.
PWL_EVENT(Boom_Puff, User, 8)
{
    using namespace game::species::tricks;
    self[boomTimer] -= 1;
    if (self[life] > 0 && self[life] <= 5) self[life] += 1;
    if (!(self[boomTimer] < 0)) return;
    const pwl::Value bomb = instance_create(self[x], self[y], BombNoPal.index());
    pwl::with(bomb, [] { event_user(0); });
    if (instance_exists(CatSwim.index()))
    {
        const Place cat = ReadPlace(CatSwim.index());
        const pwl::Value d = point_distance(self[x], self[y], cat.x, cat.y);
        const pwl::Value dir = point_direction(self[x], self[y], cat.x, cat.y);
        if (d < 200)
        {
            const pwl::Value k = 1 - d / 200;
            for (pwl::Instance& bar : pwl::with(BreathBar))
                bar[breath] -= bar[MAX_BREATH] * 0.5 * k;
            for (pwl::Instance& cat : pwl::with(CatSwim))
            {
                cat[shove_x] = lengthdir_x(k * 50, dir);
                cat[shove_y] = lengthdir_y(k * 50, dir);
            }
        }
    }
    self[exploded] = true;
    for (pwl::Instance& lure : pwl::with(Lure))
        lure[canBite] = true;
}

PWL_EVENT(Boom_Puff, Draw, 0)
{
    pwl::inherited();
}
