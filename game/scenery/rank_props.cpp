// The rank props: boxes, boards and signs that come and go with the Keeper's orwell_rank. Each shows while the rank
// lies in its window [display_after_rank, hide_after_rank) and switches only while the camera is more than 5000
// pixels away horizontally, so the player never sees one pop in or out. The parallax background draws them in its
// layer pass through user event 14; their own Draw is empty. The EOHManager places the world's eleven.
#include "scenery/Scenery.h"

namespace game::scenery::rank
{
using namespace game::scenery;
using namespace game::fish;
namespace
{
pwl::Object EOH{"EOH", 559}, EOHBox{"EOHBox", 4}, EOHBoard{"EOHBoard", 161}, EOHSign{"EOHSign", 622};
pwl::Var display_after_rank{"display_after_rank"}, hide_after_rank{"hide_after_rank"},
    should_be_visible{"should_be_visible"}, plucked{"plucked"}, force_visibility_change{"force_visibility_change"};

// A prop switches only while the camera is farther than this from it horizontally.
constexpr double kSwitchDistance = 5000;

// The world's props in creation order: the kind, its place, tilt, picture, horizontal scale (negative: mirrored) and
// its rank window.
struct Placement
{
    const pwl::Object& kind;
    double x, y, angle, frame, xscale, displayAfter, hideAfter;
};
const Placement kLayout[] = {
    {EOHBox, 4345, 1077, -7.25, 0, 0.5, 2, 325},     {EOHBox, 13377, 1069, 1.5, 1, 0.5, 3, 525},
    {EOHBox, 15344, 1094, -0.25, 2, 0.5, 4, 475},    {EOHBox, 11224, 1075, -7.5, 3, 0.5, 5, 425},
    {EOHBox, 23323, 1095, -2.75, 4, 0.5, 6, 375},    {EOHBoard, 639, 1186, 9.75, 0, 0.5, 20, 350},
    {EOHBoard, 1949, 1176, -2.75, 0, -0.5, 12, 280}, {EOHBoard, 3912, 1173, 0, 0, 0.5, 20, 210},
    {EOHSign, 27362, 1337, 9.75, 1, 0.5, 14, 900},   {EOHSign, 24989, 1172, 0.25, 2, 0.5, 25, 1001},
    {EOHSign, 26762, 1221, -18.75, 0, 0.5, 7, 800},
};
} // namespace
} // namespace game::scenery::rank

// Hidden until the first refresh, half size, a still picture, shown at every rank.
PWL_EVENT(EOH, Create, 0)
{
    using namespace game::scenery::rank;
    self[image_xscale] = 0.5;
    self[image_yscale] = 0.5;
    self[visible] = false;
    self[should_be_visible] = false;
    self[force_visibility_change] = false;
    self[image_speed] = 0;
    self[display_after_rank] = -1;
    self[hide_after_rank] = 1001;
}

// The wanted visibility takes effect only out of the camera's sight (horizontal distance alone counts), or at once when
// a change is forced (the flag is then cleared; nothing in the game sets it).
PWL_EVENT(EOH, Step, 0)
{
    using namespace game::scenery::rank;
    if (pwl::Flag(self[force_visibility_change]))
    {
        self[visible] = self[should_be_visible];
        self[force_visibility_change] = false;
        return;
    }
    if (self[visible] == self[should_be_visible]) return;
    if (abs(self[x] - Read(Camera.index(), x)) > kSwitchDistance) self[visible] = self[should_be_visible];
}

// The refresh after the rank may have changed.
PWL_EVENT(EOH, User, 3)
{
    using namespace game::scenery::rank;
    const pwl::Value r = game::fish::Keeper[orwell_rank];
    self[should_be_visible] = r >= self[display_after_rank] && r < self[hide_after_rank];
}

// Drawn by the parallax pass, which has moved the prop to its drawing place.
PWL_EVENT(EOH, User, 14)
{
    using namespace game::scenery::rank;
    draw_self();
}

// The engine's own drawing is not wanted: the parallax pass draws the props.
PWL_EVENT(EOH, Draw, 0) {}

PWL_EVENT(EOHBox, Create, 0)
{
    using namespace game::scenery::rank;
    pwl::inherited();
    self[hide_after_rank] = 20;
}

PWL_EVENT(EOHBoard, Create, 0)
{
    using namespace game::scenery::rank;
    pwl::inherited();
    self[hide_after_rank] = 999;
}

// Places the world's props; nothing is ever held (`plucked` stays -1). A second manager places them again.
PWL_EVENT(EOHManager, Create, 0)
{
    using namespace game::scenery::rank;
    self[plucked] = -1;
    for (const Placement& p : kLayout)
    {
        const pwl::Value prop = instance_create(p.x, p.y, p.kind.index());
        for (pwl::Instance& it : pwl::with(prop))
        {
            it[image_angle] = p.angle;
            it[image_index] = p.frame;
            it[image_xscale] = p.xscale;
            it[hide_after_rank] = p.hideAfter;
            it[display_after_rank] = p.displayAfter;
        }
    }
}
