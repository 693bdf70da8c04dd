// Garump and Trumble: path swimmers that line up before they pull. A pulling Garump pulls weakly while it turns and
// hard once lined up, and turns with a middle gain while it rests; a Trumble never pulls of its own accord and only
// turns. The Trumble wears pumpkin colours when made at Halloween.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_garump{"pth_garump", 0}, pth_trumble{"pth_trumble", 9};
pwl::Sprite spr_Trumble_Halloween{"spr_Trumble_Halloween", 157};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Garump, Create, 0)
{
    using namespace game::species::runone;
    SetLunge(self, 80, 85, 9);
    SetPath(self, 3, pth_garump.index(), 5, 0.5, 2);
    SetValue(self, 5000, 150);
    pwl::inherited();
    self[RESPAWN_DELAY] = 43200000;
    self[limp_frames] = 45;
    self[thrall_frames] = 40;
}

PWL_EVENT(Garump, User, 3)
{
    using namespace game::species::runone;
    if (self[isDragging])
        self[thrall_force] = AlignHeading(self) ? 8 : 15;
    else
    {
        self[thrall_ang_force] = 0.04;
        self[thrall_friction] = 0.6;
    }
    pwl::inherited();
}

PWL_EVENT(Trumble, Create, 0)
{
    using namespace game::species::runone;
    SetLunge(self, 100, 110, 10);
    SetPath(self, 1, pth_trumble.index(), 6, 0.9, 2);
    SetValue(self, 9400, 500);
    pwl::inherited();
    self[limp_frames] = -1;
    self[thrall_frames] = 1;
    self[thrall_force] = 2.5;
    self[RESPAWN_DELAY] = 14400000;
    self[MAX_STAMINA] = 200;
    if (is_it_halloween()) self[sprite_index] = spr_Trumble_Halloween.index();
}

PWL_EVENT(Trumble, User, 3)
{
    using namespace game::species::runone;
    self[isDragging] = false;
    AlignHeading(self);
    pwl::inherited();
}
