// FishLargePather: the large fish that, once hooked, flee along a path of their own and drag the lure after them. A
// bite lays a trail (a Pather waiting at the start of the fish's FLEE_PATH); in the fight the fish turns towards the
// trail and, while it has the strength, drags the line behind it as the trail runs on ahead; eight recharges give a
// worn-out fish new strength. Free again, the fish is led home along the flee path before the usual return.
#include "species/Rows.h"
#include "compat/Compat.h"
#include "species/Species.h"

namespace game::species::large_pather
{
namespace
{
pwl::Object Pather{"Pather", 645};
pwl::Var FLEE_PATH{"FLEE_PATH"}, trail{"trail"}, stamina_recharge{"stamina_recharge"},
    stamina_recharge_uses{"stamina_recharge_uses"}, recharge_length{"recharge_length"}, reachedEnd{"reachedEnd"},
    target_angle{"target_angle"};

constexpr double kDeepRefill = 7000, kDragAbove = 100, kNear = 200;

// The trail a bite laid, when it is still in play.
bool HasTrail(pwl::Instance& self)
{
    const pwl::Value t = self[trail];
    return !t.undefined() && t >= 0 && static_cast<bool>(instance_exists(t));
}

const rows::Row kFishLargePatherRow{"FishLargePather", rows::Start::Still, rows::Steps{{FLEE_PATH, -1}},
                                    rows::Steps{{limp_frames, -1},
                                                {thrall_frames, -1},
                                                {thrall_force, 25},
                                                {RESPAWN_DELAY, 7200000},
                                                {MAX_STAMINA, 200},
                                                {stayOutAtNight, true},
                                                {trail, -1},
                                                {deepfish, true}}};
} // namespace
} // namespace game::species::large_pather

SPECIES_ROW_CREATE(FishLargePather, game::species::large_pather::kFishLargePatherRow)

PWL_EVENT(FishLargePather, User, 1)
{
    pwl::inherited();
}

// Home behind the trail, which runs the flee path backwards; the usual return once it is near the path's start.
PWL_EVENT(FishLargePather, User, 2)
{
    using namespace game::species;
    using namespace game::species::large_pather;
    if (self[trail] > 0 && !self[full_reset] && HasTrail(self))
    {
        const pwl::Value t = self[trail];
        Write(t, path_speed, -40);
        const Place tp = ReadPlace(t);
        self[direction] = point_direction(self[x], self[y], tp.x, tp.y);
        self[speed] = point_distance(self[x], self[y], tp.x, tp.y) * 0.2;
        if (Read(t, path_position) < 0.05) self[full_reset] = true;
        return;
    }
    pwl::inherited();
}

// The fight: towards the trail, dragging while strong, recharged after long rests, the pull tuned by the heading.
// A fish hooked without a bite has no trail: it steers and pulls as before and moves no trail.
PWL_EVENT(FishLargePather, User, 3)
{
    using namespace game::species;
    using namespace game::species::large_pather;
    pwl::inherited();
    const bool hasTrail = HasTrail(self);
    const Place tp = hasTrail ? ReadPlace(self[trail]) : Place{};
    if (hasTrail) self[target_angle] = point_direction(self[x], self[y], tp.x, tp.y);
    if (self[y] > kDeepRefill) self[stamina] = self[MAX_STAMINA];
    DragOrRest(self, kDragAbove, 20);
    TrailerPull(self, static_cast<bool>(self[isDragging]), 30);
    if (static_cast<bool>(Read(Lure.index(), wasJustReeling))) self[thrall_force] = 15;
    if (hasTrail)
    {
        const bool far = point_distance(self[x], self[y], tp.x, tp.y) > kNear;
        const bool fouled = static_cast<bool>(Read(Lure.index(), fowled));
        const bool dragging = static_cast<bool>(self[isDragging]);
        for (pwl::Instance& t : pwl::with(self[trail]))
        {
            t[path_speed] = far ? 5 : 25;
            if (t[reachedEnd] || fouled || !dragging) t[path_speed] = 0;
        }
    }
    self[full_reset] = false;
}

// The bite: a new trail waiting at the start of the flee path (or where the fish bit, without one), a fresh budget.
PWL_EVENT(FishLargePather, User, 7)
{
    using namespace game::species;
    using namespace game::species::large_pather;
    pwl::inherited();
    if (self[trail] >= 0 && instance_exists(self[trail])) instance_destroy(self[trail]);
    self[trail] = instance_create(self[x], self[y], Pather.index());
    const pwl::Value flee = self[FLEE_PATH];
    if (flee >= 0) pwl::with(self[trail], [&] { path_start(flee, 0, game::kPathReverse, true); });
    self[stamina_recharge] = 0;
    self[stamina_recharge_uses] = 8;
    self[recharge_length] = 120;
    self[stamina] = self[MAX_STAMINA];
}
