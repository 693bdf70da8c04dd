// The tenth run's route followers with habits of their own (the Quob that bites only for a hooked Rare_Fruit and
// lingers over fossils, the Bramble drawn by a flick, the Tart that bites a flicked lure and snaps a hooked Tavfin's
// line, the Tavfin that bites only near a Fennec hat, the Noxius shadowing the lure by the silo, the shy lit Volteen),
// and the Mudback and Primal_Turgeon on thrust paths of their own.
#include "lure/Lure.h"
#include "species/Routes.h"
#include "species/Rows.h"

namespace game::species::run_ten
{
namespace
{
using namespace game::species::routes;
using game::fish::behaviour::CaveRock;
using game::fish::behaviour::instance_nearest;
using game::fish::behaviour::Resolve;
using game::fish::behaviour::target_x;
using game::fish::behaviour::target_y;
using game::lure::justFlicked;

pwl::Object Rare_Fruit{"Rare_Fruit", 216}, Tavfin{"Tavfin", 255}, Fennec{"Fennec", 489}, FossilA{"FossilA", 319},
    MissileSilo{"MissileSilo", 469}, VolteenLight{"VolteenLight", 524};
pwl::Sprite kNoxiusLook{"spr_Noxius", 329, 4};
pwl::Path kThrustPath{"pth_run8", 8};
pwl::Var eye_x{"eye_x"}, eye_y{"eye_y"}, eye_fossil{"eye_fossil"}, approach{"approach"},
    nearest_fennec{"nearest_fennec"}, dist{"dist"}, scared{"scared"}, scared_x{"scared_x"}, scared_y{"scared_y"},
    add_blend{"add_blend"}, sub_blend{"sub_blend"};

const Row &kQuob = RowOf("Quob"), &kBramble = RowOf("Bramble"), &kTart = RowOf("Tart"), &kTavfin = RowOf("Tavfin"),
          &kNoxius = RowOf("Noxius"), &kVolteen = RowOf("Volteen");

constexpr double kLit = 4210752, kDark = 0;

// The object of the fish on the lure (undefined with nothing hooked or no lure).
pwl::Value HookedObject()
{
    if (!instance_exists(Lure.index())) return {};
    const pwl::Value hooked = Lure[fish_on_hook];
    return hooked > 0 ? Read(hooked, object_index) : pwl::Value{};
}

void SetLight(pwl::Instance& self, double colour)
{
    Write(self[light], add_blend, colour);
    Write(self[light], sub_blend, colour);
}

// Mudback and Primal_Turgeon: the row both share but for the lunge speed and the value.
constexpr rows::Row ThrustSwimmer(std::string_view name, double lungeSpeed, double value)
{
    return {name, rows::Start::Still,
            rows::Lunge(250, 260, lungeSpeed) + rows::Path(0.01, kThrustPath, 5, 0.98, 2) + rows::Worth(value, 150),
            rows::Steps{{RESPAWN_DELAY, 43200000},
                        {limp_frames, 45},
                        {thrall_frames, 40},
                        {clumsiness_coefficient, 0.9},
                        {stayOutAtNight, true},
                        {deepfish, true}}};
}
const rows::Row kMudbackRow = ThrustSwimmer("Mudback", 7, 70000);
const rows::Row kPrimalTurgeonRow = ThrustSwimmer("Primal_Turgeon", 14, 40000);

// Back to the start point and, within 30 pixels of it, the path anew from there in the resting pose.
void ReturnToStart(pwl::Instance& self)
{
    self[target_x] = self[start_x];
    self[target_y] = self[start_y];
    fish_elast_towards_target(0.1, 0.9);
    self[dist] = point_distance(self[x], self[y], self[target_x], self[target_y]);
    if (self[dist] < 30) game::fish::record::BackOnThePath(self);
}
} // namespace
} // namespace game::species::run_ten

// Their pathers end with them.
PW_PATHER_GOES_WITH(Quob)
PW_PATHER_GOES_WITH(Bramble)
PW_PATHER_GOES_WITH(Tart)
PW_PATHER_GOES_WITH(Tavfin)
PW_PATHER_GOES_WITH(Noxius)
PW_PATHER_GOES_WITH(Volteen)

PWL_EVENT(Quob, Create, 0)
{
    game::species::routes::CreateFollower(self, game::species::run_ten::kQuob);
}

// A lunge decision only while a Rare_Fruit hangs on the hook; a fossil 200 pixels ahead nearly halts the pather.
PWL_EVENT(Quob, User, 0)
{
    using namespace game::species::run_ten;
    TargetPather(self);
    fish_elast_towards_target(0.01, 0.8);
    if (HookedObject() == Rare_Fruit.index()) fish_lunge();
    self[eye_x] = extended_x(200);
    self[eye_y] = extended_y(200);
    self[eye_fossil] = collision_point(self[eye_x], self[eye_y], FossilA.index(), true, false);
    pwl::Instance p = PatherOf(self);
    if (p) p[path_speed] = self[eye_fossil] > 0 ? 0.01 : 5;
}

PWL_EVENT(Bramble, Create, 0)
{
    using namespace game::species::run_ten;
    CreateFollower(self, kBramble);
    rows::Assign(self, {{approach, false}, {thin_protected_forever, true}});
}

// A flick within 500 pixels across draws it to the lure until the line is reset, the bait is gone or a fish is hooked.
PWL_EVENT(Bramble, User, 0)
{
    using namespace game::species::run_ten;
    const LurePlace lure = ReadLure();
    if (!lure.exists)
        self[approach] = false;
    else
    {
        if (Lure[justFlicked] && pwl::Library::abs(self[x] - lure.x) < 500) self[approach] = true;
        if (Lure[state] == 0) self[approach] = false;
        if (Lure[size] <= 0 || Lure[fish_on_hook] > 0) self[approach] = false;
    }
    if (self[approach])
    {
        self[target_x] = lure.x;
        self[target_y] = lure.y;
        fish_shove_schoolmates();
    }
    else
        TargetPather(self);
    fish_elast_towards_target(0.01, 0.8);
    fish_lunge();
}

PWL_EVENT(Tart, Create, 0)
{
    game::species::routes::CreateFollower(self, game::species::run_ten::kTart);
}

// A lunge decision only in a step with a flick; a hooked Tavfin sends it at the line.
PWL_EVENT(Tart, User, 0)
{
    using namespace game::species::run_ten;
    TargetPather(self);
    fish_elast_towards_target(0.015, 0.98);
    if (!instance_exists(Lure.index())) return;
    if (Lure[justFlicked]) fish_lunge();
    if (HookedObject() == Tavfin.index()) self[state] = fs_special;
}

// At the lure until no Tavfin hangs on it; within 30 pixels it snaps the line.
PWL_EVENT(Tart, User, 8)
{
    using namespace game::species::run_ten;
    const LurePlace lure = ReadLure();
    if (HookedObject() != Tavfin.index()) self[state] = fs_onpath;
    if (!lure.exists) return;
    self[target_x] = lure.x;
    self[target_y] = lure.y;
    fish_elast_towards_target(0.2, 0.8);
    if (point_distance(self[x], self[y], lure.x, lure.y) < 30)
    {
        for ([[maybe_unused]] pwl::Instance& it : pwl::with(Lure))
            line_snap();
    }
}

PWL_EVENT(Tavfin, Create, 0)
{
    game::species::routes::CreateFollower(self, game::species::run_ten::kTavfin);
}

// A lunge decision only while the Fennec nearest to it lies within 100 pixels of the lure.
PWL_EVENT(Tavfin, User, 0)
{
    using namespace game::species::run_ten;
    TargetPather(self);
    fish_elast_towards_target(0.01, 0.8);
    self[nearest_fennec] = instance_nearest(self[x], self[y], Fennec.index());
    const LurePlace lure = ReadLure();
    const Place hat = self[nearest_fennec] > 0 ? ReadPlace(self[nearest_fennec]) : Place{};
    if (!hat.x.undefined() && lure.exists)
        self[dist] = point_distance(lure.x, lure.y, hat.x, hat.y);
    else
    {
        pwl::Value far;
        far.raw().SetInt64(1000000000000);
        self[dist] = far;
    }
    if (self[dist] < 100) fish_lunge();
}

PWL_EVENT(Noxius, Create, 0)
{
    using namespace game::species::run_ten;
    CreateBefore(self, kNoxius);
    self[sprite_index] = kNoxiusLook.index();
    pwl::inherited();
    CreateAfter(self);
    self[translucent] = true;
}

// Far from the silo it patrols; within 2000 pixels it shadows the lure from below (to the right of it within 1500,
// off any cave rock), and it never lunges. With no silo or no lure in play it patrols.
PWL_EVENT(Noxius, User, 0)
{
    using namespace game::species::run_ten;
    const Place silo = ReadPlace(MissileSilo.index());
    const LurePlace lure = ReadLure();
    const pwl::Value d = silo.x.undefined() ? pwl::Value(1e12) : point_distance(self[x], self[y], silo.x, silo.y);
    if (d > 2000 || !lure.exists)
        TargetPather(self);
    else if (d < 1500)
    {
        self[target_x] = lure.x + 1000;
        self[target_y] = lure.y + 800;
        if (collision_point(self[target_x], self[target_y], CaveRock.index(), true, true) >= 0) self[target_x] += 500;
    }
    else
    {
        self[target_x] = lure.x;
        self[target_y] = lure.y + 2000;
    }
    if (point_distance(self[x], self[y], self[target_x], self[target_y]) > 50) fish_elast_towards_target(0.015, 0.98);
}

PWL_EVENT(Noxius, User, 2)
{
    self[game::fish::state] = game::fish::fs_onpath;
}

PWL_EVENT(Volteen, Create, 0)
{
    using namespace game::species::run_ten;
    CreateFollower(self, kVolteen);
    self[light] = instance_create(self[x], self[y], VolteenLight.index());
    self[scared] = false;
}

// Lit on its patrol, it never lunges there; the lure within 100 pixels scares it for good: dark, it goes back to
// where it started and lunges only there, braking to rest.
PWL_EVENT(Volteen, User, 0)
{
    using namespace game::species::run_ten;
    const bool wasScared = static_cast<bool>(self[scared]);
    if (wasScared)
    {
        self[target_x] = self[scared_x];
        self[target_y] = self[scared_y];
        SetLight(self, kDark);
    }
    else
    {
        TargetPather(self);
        SetLight(self, kLit);
    }
    fish_elast_towards_target(0.01, 0.8);
    if (!wasScared)
    {
        const LurePlace lure = ReadLure();
        if (lure.exists && point_distance(self[x], self[y], lure.x, lure.y) < 100)
        {
            self[scared] = true;
            self[scared_x] = self[start_x];
            self[scared_y] = self[start_y];
        }
    }
    if (self[scared] && point_distance(self[x], self[y], self[scared_x], self[scared_y]) < 10)
    {
        self[speed] *= 0.5;
        fish_lunge();
    }
}

PWL_EVENT(Volteen, User, 3)
{
    using namespace game::species::run_ten;
    pwl::inherited();
    SetLight(self, kLit);
}

SPECIES_LIGHT_DRAW_AFTER_PARENT(Volteen)

SPECIES_ROW_CREATE(Mudback, game::species::run_ten::kMudbackRow)

PWL_EVENT(Mudback, User, 2)
{
    game::species::run_ten::ReturnToStart(self);
}

PWL_EVENT(Mudback, User, 3)
{
    self[game::fish::isDragging] = false;
    pwl::inherited();
}

SPECIES_ROW_CREATE(Primal_Turgeon, game::species::run_ten::kPrimalTurgeonRow)

// It lunges only at a lure that already holds a fish: the cool-down is held while nothing is hooked.
PWL_EVENT(Primal_Turgeon, Step, 0)
{
    using namespace game::species::run_ten;
    if (!instance_exists(Lure.index()) || Lure[hookedFishSize] <= 0) self[lungeCooldown] = 1;
    pwl::inherited();
}

PWL_EVENT(Primal_Turgeon, User, 2)
{
    game::species::run_ten::ReturnToStart(self);
}

PWL_EVENT(Primal_Turgeon, User, 3)
{
    self[game::fish::isDragging] = false;
    pwl::inherited();
}
