// Thermo and ThermoSchool: the Thermo fish swim with one school leader, the ThermoSchool, which travels back and forth
// along path 87 and rests at each end. While it moves they follow it closely; while it rests they gather loosely
// about it, or swim to a Magmer within 500 of the resting school and warm it. Each Thermo carries a light.
#include "species/Rows.h"
#include "species/Huge.h"
#include "species/Routes.h"

namespace game::species::huge
{
namespace
{
pwl::Object ThermoSchool{"ThermoSchool", 214}, Magmer{"Magmer", 205}, ThermoLight{"ThermoLight", 518};
pwl::Var ps{"ps"}, stopped{"stopped"}, three_minutes{"three_minutes"}, path_positionprevious{"path_positionprevious"},
    nearby_magmer{"nearby_magmer"}, heat_level{"heat_level"}, previous{"previous"};
pwl::Path pth_thermo{"pth_thermo", 87};

constexpr double kSchoolSpeed = 5, kFirstTurn = 1800, kLaterTurns = 10800, kMagmerReach = 500;

const rows::Row kThermoRow{"Thermo", rows::Start::Still, rows::PathlessLunge(50, 80, 15) + rows::Worth(40000, 1500),
                           rows::SteadyFight()};

} // namespace
} // namespace game::species::huge

PWL_EVENT(Thermo, Create, 0)
{
    using namespace game::species::huge;
    rows::CreateFromRow(self, kThermoRow);
    game::species::routes::ChainCenty(self);
    self[light] = instance_create(self[x], self[y], ThermoLight.index());
}

// Following the school; at a resting school with a Magmer near it, warming the Magmer. With no school in the sea
// the fish gather loosely at their start.
PWL_EVENT(Thermo, User, 0)
{
    using namespace game::species::huge;
    self[nearby_magmer] = instance_nearest(self[x], self[y], Magmer.index());
    const Place school = ReadPlace(ThermoSchool.index());
    const bool hasSchool = !school.x.undefined();
    const Place at = hasSchool ? school : Place{self[start_x], self[start_y]};
    const bool resting = !hasSchool || Flag(Read(ThermoSchool.index(), stopped));
    const pwl::Value m = self[nearby_magmer];
    if (hasSchool && m != pwl::noone && instance_exists(m) &&
        point_distance(school.x, school.y, Read(m, x), Read(m, y)) < kMagmerReach && resting)
    {
        self[target_x] = Read(m, x);
        self[target_y] = Read(m, y);
        if (Read(m, heat_level) < 1) Write(m, heat_level, Read(m, heat_level) + 0.0001);
    }
    else
    {
        self[target_x] = at.x;
        self[target_y] = at.y;
    }
    if (resting)
        fish_elast_towards_target(0.01, 0.99);
    else
        fish_elast_towards_target(0.1, 0.8);
    fish_shove_schoolmates(0, 0, 0, 0, 0);
    fish_lunge(0, 0, 0, 0, 0);
}

SPECIES_LIGHT_DRAW_AFTER_PARENT(Thermo)

PWL_EVENT(ThermoSchool, Create, 0)
{
    using namespace game::species::huge;
    self[ps] = kSchoolSpeed;
    path_start(pth_thermo.index(), self[ps], 0, true);
    if (pwl::Library::random(1) > 0.5)
    {
        self[path_position] = 1;
        self[ps] = -self[ps];
        self[path_speed] = self[ps];
    }
    self[pwl::Library::alarm][0] = kFirstTurn;
    self[stopped] = false;
}

// The school turns back: from the end it now heads away from (0 forwards, 0.99 backwards).
PWL_EVENT(ThermoSchool, Alarm, 0)
{
    using namespace game::species::huge;
    self[ps] = -self[ps];
    self[path_speed] = self[ps];
    path_start(pth_thermo.index(), self[ps], 0, true);
    if (self[ps] < 0)
    {
        self[path_position] = 0.99;
        self[path_speed] = self[ps];
    }
    self[three_minutes] = kLaterTurns;
    self[pwl::Library::alarm][0] = self[three_minutes];
}

PWL_EVENT(ThermoSchool, Step, 0)
{
    using namespace game::species::huge;
    self[stopped] = self[path_position] == self[path_positionprevious] ? 1 : 0;
}
