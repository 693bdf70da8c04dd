// The king's court: the Bishop, the Caval (the knight), Regina (the queen), Chook (the rook) and the Fumer. Every
// one of them waits in the king's cave while the king is dead or sealed in (fish_king_hide, fish_king_special) and
// leaves by the route once it is back (fish_king_return). Out of the cave each defends the king its own way: the
// Bishop escorts the king (the first one) or the queen and breaks the line near its hooked escort; the Caval follows
// a pather of its own and tears at a line that holds the king; Regina keeps to her box and strains the line; Chook
// tackles the hooked king off the hook; the Fumer keeps home and darts at a free lure in sight.
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
pwl::Object Ancient_Kingfish{"Ancient_Kingfish", 239}, Regina{"Regina", 240}, Queenfish{"Queenfish", 23},
    FishMinorPiece{"FishMinorPiece", 226};
pwl::Path pth_cave{"pth_king_cave", 93}, pth_knight{"pth_caval", 109}, pth_queen{"pth_queen", 92};
pwl::Var should_leave{"should_leave"}, return_state{"return_state"}, obj_king{"obj_king"}, hasGuard{"hasGuard"},
    escort_target{"escort_target"}, pather2{"pather2"}, jitter{"jitter"}, wing_yscale{"wing_yscale"},
    linebacking{"linebacking"}, approaching{"approaching"}, tether_tension{"tether_tension"},
    MAX_TENSION{"MAX_TENSION"}, current_time{"current_time"}, alarm{"alarm"}, target{"target"};
pwl::Sprite spr_Caval{"spr_Caval", 298}, spr_Caval_Head{"spr_Caval_Head", 299};
pwl::Function sin_{"sin"};
using game::fish::behaviour::instance_nearest;

constexpr double kBreakReach = 30, kDeepLure = 9000;

// The king the Keeper names, when it is in play.
pwl::Instance King()
{
    if (!instance_exists(Keeper.index())) return {};
    const pwl::Value king = Keeper[obj_king];
    if (king.undefined() || !(king >= 0)) return {};
    return game::fish::behaviour::Resolve(king);
}

// The fish on the hook, when there is one and it is in play.
pwl::Instance Hooked()
{
    const pwl::Value f = Read(Lure.index(), fish_on_hook);
    if (f.undefined() || !(f > 0)) return {};
    return game::fish::behaviour::Resolve(f);
}

// Whether the hooked fish is the king's kind.
bool KingOnHook(pwl::Instance king)
{
    pwl::Instance f = Hooked();
    return f && king && f[object_index] == king[object_index];
}

// A pather of the piece's own on a path, at a random point of it.
pwl::Value MakePather(pwl::Instance& self, const pwl::Path& path, double speed, bool absolute, bool randomStart)
{
    const pwl::Value p = instance_create(self[x], self[y], Pather.index());
    for (pwl::Instance& pather_ : pwl::with(p))
    {
        path_start(path.index(), speed, game::kPathRestart, absolute);
        if (randomStart) pather_[path_position] = pwl::Library::random(1);
    }
    return p;
}

void SteerAt(pwl::Instance& self, const pwl::Value& px, const pwl::Value& py, double pull, double damping)
{
    self[target_x] = px;
    self[target_y] = py;
    fish_elast_towards_target(pull, damping);
}

// Waiting in the cave: told to leave once the king is back; swims after its pather and may lunge meanwhile.
void InTheCave(pwl::Instance& self)
{
    fish_king_special();
    const Place p = ReadPlace(self[pather]);
    if (!p.x.undefined()) SteerAt(self, p.x, p.y, 0.1, 0.9);
    fish_lunge();
}

// The court's rows: a lunge (100 to 105 at 13.5 but for Chook's) with no path of its own and the piece's worth;
// after the parent's Create back in three and a half minutes, nimble, a deep fish, out at night.
constexpr rows::Steps CourtLunge(double value, double xp)
{
    return rows::PathlessLunge(100, 105, 13.5) + rows::Worth(value, xp);
}
constexpr rows::Steps kCourtFight{
    {RESPAWN_DELAY, 210000}, {clumsiness_coefficient, 0.1}, {deepfish, true}, {stayOutAtNight, true}};
const rows::Row kBishopRow{"Bishop", rows::Start::Still, CourtLunge(60000, 2000), kCourtFight};
// The Caval draws its wing beat's phase before its parent's Create.
const rows::Row kCavalRow{"Caval", rows::Start::Still, CourtLunge(60000, 2000) + rows::Steps{rows::Draw(jitter, 1000)},
                          kCourtFight};
const rows::Row kReginaRow{"Regina", rows::Start::Still, CourtLunge(700000, 10000), kCourtFight};
const rows::Row kChookRow{"Chook", rows::Start::Still, rows::PathlessLunge(400, 450, 13.5) + rows::Worth(100000, 5000),
                          kCourtFight};
const rows::Row kFumerRow{"Fumer", rows::Start::Still, CourtLunge(35000, 1500), kCourtFight};

// Adds to the line's tension on every lure; the line snaps once it is above the lure's maximum.
void Strain(double add)
{
    for (pwl::Instance& lure : pwl::with(Lure))
    {
        lure[tether_tension] += add;
        if (lure[tether_tension] > lure[MAX_TENSION]) line_snap();
    }
}
} // namespace
} // namespace game::fish::special

// ---- Bishop ----

PWL_EVENT(Bishop, Create, 0)
{
    using namespace game::fish::special;
    rows::CreateFromRow(self, kBishopRow);
    self[pather] = MakePather(self, pth_cave, 10, true, true);
    if (Flag(Read(Ancient_Kingfish.index(), hasGuard)))
    {
        self[escort_target] = Regina.index();
        Write(Regina.index(), hasGuard, true);
    }
    else
    {
        self[escort_target] = Ancient_Kingfish.index();
        Write(Ancient_Kingfish.index(), hasGuard, true);
    }
    fish_king_init();
}

// Guarding: by the escort, or at the lure of a hooked escort, where it breaks the line within 30 pixels.
PWL_EVENT(Bishop, User, 0)
{
    using namespace game::fish::special;
    fish_king_hide();
    pwl::Instance escort = game::fish::behaviour::Resolve(self[escort_target]);
    if (!escort) return;
    if (escort[state] == fs_hooked)
    {
        const LurePlace lure = ReadLure();
        if (!lure.exists) return;
        SteerAt(self, lure.x, lure.y, 0.1, 0.9);
        if (point_distance(self[x], self[y], lure.x, lure.y) < kBreakReach)
            for (pwl::Instance& l : pwl::with(Lure))
            {
                l[tether_tension] = l[MAX_TENSION] + 1;
                line_snap();
            }
        return;
    }
    self[target_x] = escort[x];
    self[target_y] = escort[y];
    if (point_distance(self[x], self[y], self[target_x], self[target_y]) > 200) fish_elast_towards_target(0.01, 0.985);
    fish_lunge();
}

// Told to leave, it steps out of the cave at once.
PWL_EVENT(Bishop, User, 2)
{
    using namespace game::fish::special;
    if (Flag(self[should_leave])) self[return_state] = 5;
    fish_king_return();
}

PWL_EVENT(Bishop, User, 8)
{
    game::fish::special::InTheCave(self);
}

// ---- Caval ----

PWL_EVENT(Caval, Create, 0)
{
    using namespace game::fish::special;
    rows::CreateFromRow(self, kCavalRow);
    self[pather] = MakePather(self, pth_cave, 10, true, true);
    self[pather2] = MakePather(self, pth_knight, 10, false, true);
    fish_king_init();
}

// Along its own pather; at a lure above 9000 that holds the king, tearing at the line; at the lure when the king
// lunges at it in clear sight within 2000 pixels.
PWL_EVENT(Caval, User, 0)
{
    using namespace game::fish::special;
    fish_king_hide();
    const Place p2 = ReadPlace(self[pather2]);
    self[target_x] = p2.x.undefined() ? pwl::Value(self[x]) : p2.x;
    self[target_y] = p2.y.undefined() ? pwl::Value(self[y]) : p2.y;
    pwl::Instance king = King();
    const LurePlace lure = ReadLure();
    if (lure.exists && KingOnHook(king) && lure.y < kDeepLure)
    {
        self[target_x] = lure.x;
        self[target_y] = lure.y;
        if (point_distance(self[x], self[y], lure.x, lure.y) < kBreakReach) Strain(25);
    }
    if (lure.exists && king && king[state] == fs_lunging)
    {
        const bool blocked = collision_line(self[x], self[y], lure.x, lure.y, CaveRock.index(), true, false) >= 0;
        if (!blocked && point_distance(self[x], self[y], lure.x, lure.y) < 2000)
        {
            self[target_x] = lure.x;
            self[target_y] = lure.y;
        }
    }
    fish_elast_towards_target(0.1, 0.9);
    fish_lunge();
}

// The whole route out of the cave.
PWL_EVENT(Caval, User, 2)
{
    fish_king_return();
}

PWL_EVENT(Caval, User, 8)
{
    game::fish::special::InTheCave(self);
}

// Body and slowly beating wings over it; a hurt knight is drawn as a plain fish.
PWL_EVENT(Caval, Draw, 0)
{
    using namespace game::fish::special;
    if (self[life] < 3)
    {
        pwl::inherited();
        return;
    }
    fish_predraw_switchcase();
    draw_sprite_ext(spr_Caval.index(), 0, self[x], self[y], self[image_xscale], self[image_yscale], self[image_angle],
                    self[image_blend], self[image_alpha]);
    self[wing_yscale] = (2 + sin_(pwl::builtin(current_time) / 1000 + self[jitter])) / 3;
    draw_sprite_ext(spr_Caval_Head.index(), 0, self[x], self[y], self[image_xscale],
                    self[image_yscale] * self[wing_yscale], self[image_angle], self[image_blend], self[image_alpha]);
}

// ---- Regina ----

PWL_EVENT(Regina, Create, 0)
{
    using namespace game::fish::special;
    rows::CreateFromRow(self, kReginaRow);
    self[pather] = MakePather(self, pth_queen, 10, true, false);
    self[hasGuard] = false;
    fish_king_init();
}

// In her box, after the king, at the lure of a hooked Queenfish, straining the line of a hooked king and going for
// the lure the king lunges at high in the water.
PWL_EVENT(Regina, User, 0)
{
    using namespace game::fish::special;
    fish_king_hide();
    if (self[speed] < 5) self[speed] = 5;
    if (self[speed] > 15) self[speed] = 15;
    if (self[y] < 1294) self[vspeed] += 1;
    if (self[x] < 45000) self[hspeed] += 1;
    if (self[x] > 60000) self[hspeed] -= 1;
    if (self[vspeed] > 10) self[vspeed] *= 0.95;
    if (self[y] > 9200) self[vspeed] -= 1;
    int32_t steering = -1;
    pwl::Instance king = King();
    const LurePlace lure = ReadLure();
    if (king && king[y] < 10000 && point_distance(self[x], self[y], king[x], king[y]) > 200)
    {
        self[target_x] = king[x];
        self[target_y] = king[y];
        steering = 1;
    }
    pwl::Instance hooked = Hooked();
    if (lure.exists && hooked && hooked[object_index] == Queenfish.index())
    {
        self[target_x] = lure.x;
        self[target_y] = lure.y;
        steering = 1;
        fish_lunge();
    }
    if (lure.exists && KingOnHook(king) && lure.y < kDeepLure)
    {
        self[target_x] = lure.x;
        self[target_y] = lure.y;
        steering = 2;
        if (point_distance(self[x], self[y], lure.x, lure.y) < kBreakReach) Strain(25);
    }
    if (lure.exists && king && king[state] == fs_lunging && king[y] < 4000)
    {
        self[target_x] = lure.x;
        self[target_y] = lure.y;
        steering = 2;
        fish_lunge();
    }
    self[target] = steering;
    if (steering == 1) fish_elast_towards_target(0.01, 0.93);
    if (steering == 2) fish_elast_towards_target(0.1, 0.9);
}

PWL_EVENT(Regina, User, 2)
{
    fish_king_return();
}

PWL_EVENT(Regina, User, 8)
{
    game::fish::special::InTheCave(self);
}

// ---- Chook ----

PWL_EVENT(Chook, Create, 0)
{
    using namespace game::fish::special;
    rows::CreateFromRow(self, kChookRow);
    self[pather] = MakePather(self, pth_cave, 3, true, true);
    rows::Assign(self, {{linebacking, false}});
    fish_king_init();
}

// Holding its start point; level with the hooked king it charges and, within 51 pixels, knocks it off the hook.
PWL_EVENT(Chook, User, 0)
{
    using namespace game::fish::special;
    fish_king_hide();
    pwl::Instance king = King();
    const bool kingHooked = king && king[state] == fs_hooked;
    if (kingHooked && abs(king[y] - self[y]) < 100 && !Flag(self[linebacking]))
    {
        self[linebacking] = true;
        self[approaching] = true;
    }
    if (!kingHooked) self[linebacking] = false;
    if (Flag(self[linebacking]) && Flag(self[approaching]))
    {
        self[y] = king[y];
        self[speed] = 50;
        self[direction] = point_direction(self[x], self[y], king[x], king[y]);
        if (point_distance(self[x], self[y], king[x], king[y]) <= 51)
        {
            king[state] = fs_nullstate;
            king[spd] = self[speed];
            king[direction] = self[direction];
            king[alarm][0] = 30;
            self[state] = fs_nullstate;
            self[alarm][0] = 30;
            Write(Lure.index(), fish_on_hook, -1);
            Write(Lure.index(), hookedFishSize, 0);
            Write(Lure.index(), size, 0);
            self[approaching] = false;
        }
    }
    if (!Flag(self[linebacking]))
    {
        SteerAt(self, self[start_x], self[start_y], 0.1, 0.9);
        fish_lunge();
    }
}

PWL_EVENT(Chook, User, 2)
{
    fish_king_return();
}

PWL_EVENT(Chook, User, 8)
{
    game::fish::special::InTheCave(self);
}

// ---- Fumer ----

PWL_EVENT(Fumer, Create, 0)
{
    using namespace game::fish::special;
    rows::CreateFromRow(self, kFumerRow);
    fish_king_init();
}

// Home, or at a free baited lure in clear sight within 2000 pixels.
PWL_EVENT(Fumer, User, 0)
{
    using namespace game::fish::special;
    fish_king_hide();
    self[target_x] = self[start_x];
    self[target_y] = self[start_y];
    const LurePlace lure = ReadLure();
    bool goes = false;
    if (lure.exists)
    {
        const bool clear = collision_line(self[x], self[y], lure.x, lure.y, CaveRock.index(), true, false) < 0;
        goes = clear && Lure[hookedFishSize] == 0 && Lure[size] > 0 &&
               point_distance(self[x], self[y], lure.x, lure.y) < 2000;
    }
    if (goes)
    {
        self[target_x] = lure.x;
        self[target_y] = lure.y;
        fish_shove_schoolmates();
    }
    else if (self[speed] < 5)
        self[speed] = 5;
    fish_elast_towards_target(0.005, 0.985);
    fish_lunge();
}

PWL_EVENT(Fumer, User, 2)
{
    fish_king_return();
}

// In the cave: huddled with the nearest minor piece.
PWL_EVENT(Fumer, User, 8)
{
    using namespace game::fish::special;
    fish_king_special();
    self[target] = instance_nearest(self[x], self[y], FishMinorPiece.index());
    const Place t = ReadPlace(self[target]);
    if (self[target] >= 0 && !t.x.undefined())
        SteerAt(self, t.x, t.y, 0.01, 0.985);
    else
        SteerAt(self, self[x], self[y], 0.01, 0.985);
    fish_shove_schoolmates();
}
