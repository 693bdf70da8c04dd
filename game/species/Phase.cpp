// The Phase: a valuable path swimmer that shows itself as two half-transparent ghosts, red and cyan, mirrored about
// its start x whenever it is 5 px or more away from it; only in focus (within 5 px, or on the line) can its lunge
// end in a bite.
#include "species/Rows.h"
#include "species/Tricksters.h"

namespace game::species::tricks
{
namespace
{
pwl::Var color_red{"color_red"}, color_cyan{"color_cyan"}, color_real{"color_real"}, color_fake{"color_fake"},
    inFocus{"inFocus"}, root_x{"root_x"}, offset_distance{"offset_distance"}, dist{"dist"},
    view_current{"view_current"};
pwl::Path pth_run30{"pth_run30", 30};

constexpr int32_t kRed = 255, kCyan = 16776960, kSonarView = 3;
constexpr double kFocus = 5;

// Straight under Fish, whose Create reads the hook size: the small class's constants last before it.
const rows::Row kPhaseRow{"Phase", rows::Start::Still,
                          rows::Lunge(500, 1000, 8) +
                              rows::Steps{{hasPath, true},
                                          {PATH, pth_run30},
                                          {PATH_MIN_SPEED, 2.5},
                                          {PATH_THRUST_SPEED, 7.5},
                                          {PATH_THRUST_PHASE, 0},
                                          {PATH_THRUSTS, 8}} +
                              rows::Worth(50000, 12000) + rows::Class(kSmallClass),
                          rows::Steps{{limp_frames, 120},
                                      {thrall_frames, 45},
                                      {thrall_force, 8},
                                      {MAX_STAMINA, 50},
                                      {clumsiness_coefficient, 0.992},
                                      {color_red, kRed},
                                      {color_cyan, kCyan}}};
} // namespace
} // namespace game::species::tricks

PWL_EVENT(Phase, Create, 0)
{
    using namespace game::species::tricks;
    rows::CreateFromRow(self, kPhaseRow);
    // The two tints, dealt out at random.
    const bool redIsReal = pwl::Value(random(1)) > 0.5;
    rows::Assign(self, {rows::Copy(color_real, redIsReal ? color_red : color_cyan),
                        rows::Copy(color_fake, redIsReal ? color_cyan : color_red),
                        {inFocus, false},
                        {image_yscale, 0.4},
                        {image_xscale, 0.4},
                        {stayOutAtNight, true}});
}

// The lunge chases the lure, but takes it only in focus.
PWL_EVENT(Phase, User, 1)
{
    using namespace game::species::tricks;
    fish_lunge_a();
    fish_lunge_b();
    if (self[inFocus]) fish_lunge_c();
}

// Back to its start point on a spring, then its path again.
PWL_EVENT(Phase, User, 2)
{
    using namespace game::species::tricks;
    self[target_x] = self[start_x];
    self[target_y] = self[start_y];
    fish_elast_towards_target(0.2, 0.8);
    self[dist] = point_distance(self[x], self[y], self[target_x], self[target_y]);
    if (self[dist] < 10) game::fish::record::BackOnThePath(self);
}

// In focus it is drawn as any fish; out of focus as two ghosts, the true one tinted `color_fake` at its place and the
// mirrored one `color_real` as far on the other side of its start x.
PWL_EVENT(Phase, Draw, 0)
{
    using namespace game::species::tricks;
    if (pwl::builtin(view_current) == kSonarView) return;
    fish_predraw_switchcase();
    self[root_x] = self[start_x];
    self[offset_distance] = self[x] - self[root_x];
    self[inFocus] = abs(self[offset_distance]) < kFocus;
    if (self[state] == fs_hooked) self[inFocus] = true;
    if (self[state] == fs_caught) self[inFocus] = true;
    if (self[inFocus])
    {
        pwl::inherited();
        return;
    }
    const pwl::Value sprite = self[sprite_index], fy = self[y], xs = self[image_xscale], ys = self[image_yscale],
                     ang = self[image_angle], root = self[root_x], off = self[offset_distance];
    draw_set_blend_mode(1);
    draw_sprite_ext(sprite, 0, root - off, fy, xs, ys, ang, self[color_real], 0.5);
    draw_sprite_ext(sprite, 0, root + off, fy, xs, ys, ang, self[color_fake], 0.5);
    draw_set_blend_mode(0);
}
