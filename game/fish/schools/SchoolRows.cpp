// The rows of the small schooling fish (`species/Rows.h`) and their Creates: each Create is its row, around which the
// cuddlefish turns a plain abstract instance into a Cuddlefish and wears its Halloween look, the red skitter makes its
// school, and the patrollers (the Bullfish and the Tappy) take their speed floor and home depth.
#include "environment/Environment.h"
#include "fish/schools/Schools.h"
#include "species/Rows.h"

#include <array>

namespace game::fish::schools
{
namespace
{
namespace rows = game::species::rows;
using rows::Start;

pwl::Object CuddlefishAbstract{"CuddlefishAbstract", 269}, Cuddlefish{"Cuddlefish", 491};
pwl::Sprite spr_Cuddlefish_Halloween{"spr_Cuddlefish_Halloween", 340};
pwl::Function instance_change{"instance_change"};
pwl::Var questFail{"questFail"};
constexpr double kCuddlefishData = 279, kCardinoData = 281, kCardinaData = 282;

// Before the parent's Create: the lunge, no path, value and experience, the species data object.
constexpr rows::Steps Drifter(double start, double stop, double lungeSpeed, double value, double xp, double data)
{
    return rows::Lunge(start, stop, lungeSpeed) + rows::Steps{{hasPath, false}} + rows::Worth(value, xp) +
           rows::Steps{{dataobject, data}};
}
// After it: the fight and the stamina.
constexpr rows::Steps Fight(double limp, double thrall, double force, double maxStamina)
{
    return {{limp_frames, limp}, {thrall_frames, thrall}, {thrall_force, force}, {MAX_STAMINA, maxStamina}};
}

const std::array kRows = {
    rows::Row{"CuddlefishAbstract", Start::Tinted, Drifter(60, 65, 7.8, 50, 50, kCuddlefishData), Fight(30, -1, 5, 30)},
    // A skitter that no leader made follows nobody.
    rows::Row{"Skitter", Start::Tinted, Drifter(30, 35, 7.8, 1400, 100, kCardinoData) + rows::Steps{{parent, -4}},
              rows::Steps{{RESPAWN_DELAY, 900000}} + Fight(30, -1, 5, 9) + rows::Steps{rows::Add(depth, -0.001)}},
    rows::Row{"Red_Skitter", Start::Tinted, Drifter(30, 35, 7.75, 12000, 4000, kCardinaData),
              rows::Steps{{RESPAWN_DELAY, 900000}} + Fight(30, -1, 5, 90)},
    rows::Row{"Trillow", Start::Tinted,
              Drifter(45, 55, 7.8, 3200, 50, kCuddlefishData) +
                  rows::Steps{{loop_time, 12000}, {loop_radius, 1200}, rows::Draw(loop_offset, 0.5)},
              Fight(60, -1, 20, 200) + rows::Steps{{RESPAWN_DELAY, 86400000}}},
    rows::Row{"Tetra", Start::Drift,
              Drifter(30, 35, 5, 4800, 120, kCuddlefishData) +
                  rows::Steps{{loop_time, 80000}, {loop_radius, 4000}, rows::Draw(loop_offset, 0.1)},
              Fight(60, 60, 6, 100) + rows::Steps{{RESPAWN_DELAY, 86400000}, {sleepUnderChasm, false}}},
    // The Clownfish's home band follows its row.
    rows::Row{"Clownfish", Start::Tinted, Drifter(50, 55, 7.8, 40000, 300, kCardinaData),
              Fight(20, 45, 20, 60) + rows::Steps{{home_move_speed, 5}, {home_half_width, 2000}}},
    // The patrollers' rows after the parent's Create follow their speed floor.
    rows::Row{"Bullfish", Start::Drift, Drifter(60, 65, 7.8, 1600, 250, kCuddlefishData),
              Fight(30, -1, 7, 90) + rows::Steps{{stayOutAtNight, false}, {size, 2}, {display_size, 2}}},
    rows::Row{"Tappy", Start::Tinted, Drifter(60, 65, 7.8, 2800, 150, kCuddlefishData),
              Fight(30, -1, 9, 40) + rows::Steps{{stayOutAtNight, false}}},
};

const rows::Row& Row(std::string_view species)
{
    return rows::Find(kRows, species);
}

// A patroller's Create: its row with the speed floor drawn first after the parent's Create, then its home depth: a
// row of 80 px from where it was placed, jittered by the sum of five draws of 0 to 16 less 40.
void PatrollerCreate(pwl::Instance& self, std::string_view species)
{
    const rows::Row& row = Row(species);
    rows::Begin(self, row);
    pwl::inherited();
    const pwl::Value first = irandom(3);
    const pwl::Value second = irandom(3);
    const pwl::Value third = irandom(3);
    self[min_speed] = first + 4 + second + third;
    rows::Assign(self, row.after);
    self[following] = false;
    self[hspeed_sign] = 1;
    self[start_y] = pwl::Library::floor(self[start_y] / 80) * 80;
    pwl::Value jitter = irandom(16);
    jitter = jitter - 40;
    for (int n = 0; n < 4; ++n)
        jitter = jitter + irandom(16);
    self[start_y] = self[start_y] + jitter;
}
} // namespace
} // namespace game::fish::schools

PWL_EVENT(CuddlefishAbstract, Create, 0)
{
    using namespace game::fish::schools;
    if (self[object_index] == CuddlefishAbstract.index())
    {
        instance_change(Cuddlefish.index(), true);
        return;
    }
    rows::CreateFromRow(self, Row("CuddlefishAbstract"));
    if (is_it_halloween() && self[object_index] == Cuddlefish.index())
        self[sprite_index] = spr_Cuddlefish_Halloween.index();
}

// Its home starts anywhere along its band, sliding either way.
PWL_EVENT(Clownfish, Create, 0)
{
    using namespace game::fish::schools;
    rows::CreateFromRow(self, Row("Clownfish"));
    self[start_x] = self[TRUE_START_X] + 2 * random(self[home_half_width]) - self[home_half_width];
    self[home_hspeed] = self[home_move_speed] * (2 * irandom(1) - 1);
    self[RESPAWN_DELAY] = 31536000000.0;
    self[stayOutAtNight] = true;
}

SPECIES_ROW_CREATE(Skitter, game::fish::schools::Row("Skitter"))
SPECIES_ROW_CREATE(Trillow, game::fish::schools::Row("Trillow"))
SPECIES_ROW_CREATE(Tetra, game::fish::schools::Row("Tetra"))

// The school: ten skitters on a circle of 50 pixels, 360 / 11 degrees apart, all at home on the leader's place.
PWL_EVENT(Red_Skitter, Create, 0)
{
    using namespace game::fish::schools;
    rows::CreateFromRow(self, Row("Red_Skitter"));
    for (int n = 0; n < 10; ++n)
    {
        self[i] = n;
        self[k] = instance_create(self[x] + lengthdir_x(50, n * 360.0 / 11), self[y] + lengthdir_y(50, n * 360.0 / 11),
                                  Skitter.index());
        Write(self[k], parent, self[id]);
        Write(self[k], start_x, self[x]);
        Write(self[k], start_y, self[y]);
    }
}

PWL_EVENT(Bullfish, Create, 0)
{
    using namespace game::fish::schools;
    PatrollerCreate(self, "Bullfish");
    self[questFail] = false;
    self[sleepUnderChasm] = false;
}

PWL_EVENT(Tappy, Create, 0)
{
    game::fish::schools::PatrollerCreate(self, "Tappy");
}
