// The analytics object: it draws a new game's test group, applies the group's changes to the objects that own the
// values, and takes the report hooks of the level-up, the rod, lure and tool purchases and the sale. This build keeps
// every new game in the control group (which changes nothing), no save holds a group (a loaded game gets
// "DEFAULT_ERROR" and no change), and the hooks act only on an operating system this runner never reports, so none
// of it changes play.
#include "frontend/FrontEnd.h"

#include <array>

namespace game::frontend
{
namespace
{
pwl::Var paused{"paused"}, BUILD_NAME{"BUILD_NAME"}, nGroups{"nGroups"}, tfstring{"tfstring"}, ABGroup{"ABGroup"},
    ABGroupName{"ABGroupName"}, fish_sold{"fish_sold"}, action{"action"}, experienceToLevel{"experienceToLevel"},
    lunge_scale{"lunge_scale"}, forced_reel_enabled{"forced_reel_enabled"}, cost{"cost"}, os_type{"os_type"};

// Every new game lands in the control group.
constexpr bool kForceControl = true;
// The operating-system type the report hooks act on.
constexpr int32_t kReportingOs = 4;

// The groups in the order the draw tests them: taken below the bound, with the changes they switch on.
struct Group
{
    double below;
    const char* name;
    std::array<int32_t, 5> flags; // -1 past the group's last flag
};
constexpr std::array<Group, 7> kGroups{{
    {0.25, "CONTROL", {-1, -1, -1, -1, -1}},
    {0.35, "EXP_CURVE_1", {0, -1, -1, -1, -1}},
    {0.45, "LUNGE_DEC_1", {1, -1, -1, -1, -1}},
    {0.65, "POWERUP_COST_1", {2, -1, -1, -1, -1}},
    {0.85, "RADAR_COST_1", {3, -1, -1, -1, -1}},
    {0.95, "FORCED_REEL_DISABLED", {5, -1, -1, -1, -1}},
    {2.0, "ALL_CHANGES", {0, 1, 2, 3, 5}},
}};

// The early experience curve of the curve test.
constexpr std::array<double, 8> kTestCurve{0, 120, 300, 500, 600, 1600, 4000, 7000};

bool Reporting()
{
    return pwl::builtin(os_type) == kReportingOs;
}
} // namespace

double DrawGroupNumber()
{
    double r = pwl::Library::random(1).real();
    if (kForceControl) r = 0;
    return r;
}
double (*group_draw)() = DrawGroupNumber;

} // namespace game::frontend

PWL_EVENT(Analytics, Create, 0)
{
    self[game::frontend::paused] = false;
}

PWL_EVENT(Analytics, Step, 0) {}

// The build's constants, before the loader opens the slot.
PWL_EVENT(Analytics, User, 15)
{
    using namespace game::frontend;
    self[BUILD_NAME] = "EXTBETA_DISTRIBUTION_001";
    self[nGroups] = 6;
    self[tfstring][0] = "FALSE";
    self[tfstring][1] = "TRUE";
}

// A new game's group: all six flags off, then the first group whose bound lies above the drawn number.
PWL_EVENT(Analytics, User, 0)
{
    using namespace game::frontend;
    for (int32_t flag : {0, 1, 2, 3, 5, 4})
        self[ABGroup][flag] = false;
    self[ABGroupName] = "DEFAULT_ERROR2";
    const double r = group_draw();
    for (const Group& group : kGroups)
    {
        if (!(r < group.below)) continue;
        self[ABGroupName] = group.name;
        for (int32_t flag : group.flags)
            if (flag >= 0) self[ABGroup][flag] = true;
        break;
    }
    (void)Reporting();
}

// The group's changes, on every instance of each owner; a flag that is off writes nothing back.
PWL_EVENT(Analytics, User, 1)
{
    using namespace game::frontend;
    if (self[ABGroup][0])
        for (pwl::Instance& bar : pwl::with(ExperienceBar))
            for (int32_t i = 0; i < int32_t(kTestCurve.size()); ++i)
                bar[experienceToLevel][i] = kTestCurve[size_t(i)];
    if (self[ABGroup][1]) Write(Lure.index(), lunge_scale, 0.8);
    if (self[ABGroup][3])
        for (pwl::Instance& tools : pwl::with(ToolData))
            tools[cost][1] = 20000;
    if (self[ABGroup][5]) Write(Lure.index(), forced_reel_enabled, false);
    if (self[ABGroup][2])
        for (pwl::Instance& lures : pwl::with(LureData))
        {
            lures[cost][0] = 200;
            lures[cost][1] = 350;
        }
}

// The report hooks: nothing is sent from this runner.
PWL_EVENT(Analytics, User, 2)
{
    (void)game::frontend::Reporting();
}
PWL_EVENT(Analytics, User, 3)
{
    (void)game::frontend::Reporting();
}
PWL_EVENT(Analytics, User, 4)
{
    (void)game::frontend::Reporting();
}
PWL_EVENT(Analytics, User, 5)
{
    (void)game::frontend::Reporting();
}
PWL_EVENT(Analytics, User, 6)
{
    using namespace game::frontend;
    if (Reporting()) self[action] = self[fish_sold] == 1 ? "Single" : "Batch";
}
PWL_EVENT(Analytics, User, 7)
{
    (void)game::frontend::Reporting();
}
PWL_EVENT(Analytics, User, 9) {}
