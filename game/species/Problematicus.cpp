// Problematicus: a huge fish of the deep drawn as five sprites, its head (the fish) and four parts the head places
// behind itself every End Step: the body_, the tail hanging off the body_, and two fins. It wanders the deep band at 15
// to 30, lunges only at a hooked Worm, and its bite lays out a trail on path 110 that the hooked fish drags the line
// along, the trail waiting when it falls behind.
#include "species/Parts.h"

namespace game::species::parts
{
namespace
{
pwl::Object Problem_Body{"Problem_Body", 577}, Problem_Tail{"Problem_Tail", 580},
    Problem_Fin_Front{"Problem_Fin_Front", 579}, Problem_Fin_Back{"Problem_Fin_Back", 578}, Pather{"Pather", 645};
pwl::Var tail{"tail"}, fin1{"fin1"}, fin2{"fin2"}, fix{"fix"}, fix2{"fix2"}, fix3{"fix3"}, trail{"trail"},
    cheeky{"cheeky"}, requireMega{"requireMega"}, reachedEnd{"reachedEnd"}, path_speed_of{"path_speed"};
pwl::Path pth_problem{"pth_problem", 110};

pwl::Value MakePart(pwl::Instance& self, const pwl::Object& kind, double depthOffset, const pwl::Value& anchor)
{
    const pwl::Value part = instance_create(self[x], self[y], kind.index());
    Write(part, depth, self[depth] + depthOffset);
    Write(part, body_, anchor);
    return part;
}
} // namespace
} // namespace game::species::parts

PWL_EVENT(Problematicus, Create, 0)
{
    using namespace game::species::parts;
    static const rows::Row row{"Problematicus", rows::Start::Still,
                               rows::PathlessLunge(200, 2000, 12) + rows::Worth(990000, 40000), GiantFight(-18.4, 0.4)};
    rows::CreateFromRow(self, row);
    self[body_] = MakePart(self, Problem_Body, 0.001, self[id]);
    self[tail] = MakePart(self, Problem_Tail, 0.002, self[body_]);
    self[fin1] = MakePart(self, Problem_Fin_Front, -0.001, self[id]);
    self[fin2] = MakePart(self, Problem_Fin_Back, -0.001, self[id]);
    rows::Assign(self, {rows::Add(hspeed, 30),
                        {clumsiness_coefficient, 0.95},
                        {cheeky, false},
                        {requireMega, true},
                        {stamina_recharge, 0},
                        {stamina_recharge_uses, 5},
                        {recharge_length, 120},
                        {isDragging, true},
                        {trail, -1}});
}

PWL_EVENT(Problematicus, Destroy, 0)
{
    using namespace game::species::parts;
    pwl::inherited();
    for (const pwl::Var* part : {&body_, &tail, &fin1, &fin2})
        DestroyPart(self[*part]);
}

PWL_EVENT(Problematicus, Step, End)
{
    using namespace game::species::parts;
    pwl::inherited();
    const bool flipped = self[image_yscale] < 0;
    self[fix] = flipped ? -15 : 15;
    self[fix2] = flipped ? 30 : -30;
    self[fix3] = flipped ? 15 : -15;
    const pwl::Value me = self[id], d = self[depth];
    PlaceBehind(self[body_], me, 600, self[fix], d + 0.001);
    PlaceBehind(self[fin1], me, 240, self[fix2], d - 0.001);
    PlaceBehind(self[tail], self[body_], 740, 0, d + 0.002);
    PlaceBehind(self[fin2], self[body_], 400, self[fix3], d - 0.001);
}

PWL_EVENT(Problematicus, User, 0)
{
    using namespace game::species::parts;
    DeepWander(self, true);
    if (Flag(is_worm_hooked())) fish_lunge(0, 0, 0, 0, 0);
}

PWL_EVENT(Problematicus, User, 1)
{
    using namespace game::species::parts;
    pwl::inherited();
    self[stamina_recharge] = 0;
    self[stamina_recharge_uses] = 20;
    self[recharge_length] = 50;
    self[isDragging] = true;
    self[LUNGE_SPEED] = FarLungeSpeed(LureDistance(self));
}

// The bite (the huge fish's), then a new trail at the head on path 110 and the fight's four recharges.
PWL_EVENT(Problematicus, User, 7)
{
    using namespace game::species::parts;
    pwl::inherited();
    DestroyPart(self[trail]);
    self[trail] = instance_create(self[x], self[y], Pather.index());
    pwl::with(self[trail], [] { path_start(pth_problem.index(), 0, 0, true); });
    self[stamina_recharge] = 0;
    self[stamina_recharge_uses] = 4;
    self[recharge_length] = 120;
    self[stamina] = self[MAX_STAMINA];
}

PWL_EVENT(Problematicus, User, 3)
{
    using namespace game::species::parts;
    pwl::inherited();
    self[fatigue] = 0;
    const pwl::Value tr = self[trail];
    // Before the first bite the trail is the head itself: direction 0.
    const Place to = PartThere(tr) ? ReadPlace(tr) : Place{self[x], self[y]};
    self[target_angle] = point_direction(self[x], self[y], to.x, to.y);
    DragOrRest(self, 100, 20);
    TrailerPull(self, Flag(self[isDragging]), 60);
    if (tr > 0 && PartThere(tr))
    {
        pwl::Value speedOf = point_distance(self[x], self[y], to.x, to.y) <= 200 ? 50 : 5;
        if (Flag(Read(tr, reachedEnd))) speedOf = 0;
        if (Flag(Lure[fowled])) speedOf = 0;
        if (!Flag(self[isDragging])) speedOf = 0;
        Write(tr, path_speed_of, speedOf);
    }
    self[full_reset] = false;
}

PWL_EVENT(Problematicus, User, 14)
{
    game::species::parts::DrawHead(fish_problemdraw);
}

PWL_EVENT(Problematicus, Draw, 0)
{
    game::fish::event_user(14);
}

PWL_EVENT(Problem_Body, Create, 0)
{
    game::species::parts::LagCreate(self);
}
PWL_EVENT(Problem_Body, Step, 0)
{
    game::species::parts::Lag(self);
}
PWL_EVENT(Problem_Tail, Create, 0)
{
    game::species::parts::LagCreate(self);
}
PWL_EVENT(Problem_Tail, Step, 0)
{
    game::species::parts::Lag(self);
}
PWL_EVENT(Problem_Fin_Front, Create, 0)
{
    game::species::parts::LagCreate(self);
}
PWL_EVENT(Problem_Fin_Front, Step, 0)
{
    game::species::parts::Lag(self, true);
}
PWL_EVENT(Problem_Fin_Back, Create, 0)
{
    game::species::parts::LagCreate(self);
}
PWL_EVENT(Problem_Fin_Back, Step, 0)
{
    game::species::parts::Lag(self, true);
}
