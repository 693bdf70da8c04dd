// The Cavin: a fish that swims its route (path 16) by trailing a follower of its own that waits for it, shoving its
// schoolmates apart, fleeing large fish and keeping off walls; back from being set aside it jumps onto its follower.
// The follower goes with its fish.
#include "fish/Fish.h"
#include "fish/behaviour/Behaviour.h"
#include "species/SeaTables.h"

namespace game::species::cavin
{
namespace
{
pwl::Object SmartPathAbsolute{"SmartPathAbsolute", 548};
pwl::Path kRoute{"pth_cavin", 16};
pwl::Var smart_path{"smart_path"}, path{"path"}, fish{"fish"}, was_just_reactivated{"was_just_reactivated"};
} // namespace
} // namespace game::species::cavin

PWL_EVENT(Cavin, Create, 0)
{
    using namespace game::species;
    using namespace game::species::cavin;
    const sea::SpeciesRow& row = sea::Row("Cavin");
    // The lunge and the path flag, then the follower, then the value and experience.
    sea::Fields early = row.before;
    early.value = early.xp = sea::kNo;
    const sea::Fields late{.value = row.before.value, .xp = row.before.xp};
    sea::Assign(self, early);
    self[smart_path] = instance_create(self[x], self[y], SmartPathAbsolute.index());
    const pwl::Value me = self[id];
    for (pwl::Instance& follower : pwl::with(self[smart_path].get()))
    {
        follower[path] = kRoute.index();
        follower[fish] = me;
    }
    sea::Assign(self, late);
    pwl::inherited();
    sea::Assign(self, row.after);
}

PWL_EVENT(Cavin, Destroy, 0)
{
    using namespace game::species::cavin;
    const pwl::Value follower = self[smart_path];
    if (follower >= 0 && game::fish::instance_exists(follower))
    {
        for ([[maybe_unused]] pwl::Instance& it : pwl::with(follower))
            game::fish::instance_destroy();
    }
    pwl::inherited();
}

PWL_EVENT(Cavin, Step, End)
{
    using namespace game::species;
    using namespace game::species::cavin;
    pwl::inherited();
    if (self[was_just_reactivated])
    {
        const game::fish::Place follower = game::fish::ReadPlace(self[smart_path]);
        if (!follower.x.undefined())
        {
            self[x] = follower.x;
            self[y] = follower.y;
        }
    }
}

// Swimming: elastically after the follower, apart from the other Cavins, away from large fish and off the walls.
PWL_EVENT(Cavin, User, 0)
{
    using namespace game::species;
    using namespace game::species::cavin;
    using game::fish::behaviour::target_x, game::fish::behaviour::target_y;
    // The follower's place is read in its own visit, then set here (a visit makes the follower the current instance).
    // A Cavin whose follower is not in play (set aside, or never made, as one a save brought back) holds its place.
    const game::fish::Place follower = game::fish::ReadPlace(self[smart_path]);
    const bool found = !follower.x.undefined();
    self[target_x] = found ? follower.x : pwl::Value(self[x]);
    self[target_y] = found ? follower.y : pwl::Value(self[y]);
    fish_elast_towards_target(0.02, 0.85);
    fish_shove_schoolmates();
    fish_fleelarge();
    fish_avoid_wall(50);
}

// Never returns: it swims on at once.
PWL_EVENT(Cavin, User, 2)
{
    self[game::fish::record::state] = game::fish::fs_onpath;
}
