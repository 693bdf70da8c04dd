// The deep's rock and the daylight on the decor drawn in front of the lighting pass. The night chasm is where the fish
// go down to hide at night (the shaft from x 14600 to 15200, the pocket from 15500 to 15800 at the bottom): a wall on
// each side, rock at its place in the play, and a floor with a crevice over the pocket. The walls draw themselves in
// front of the fish, dimmed by the daylight; the floor, the seabed's rocks, their bed and the corals standing on it the
// lighting pass draws just after its darkness (which leaves the deep black by day and by night), dimmed alike, so that
// a swimmer over the chasm sees its walls going down into the dark and the reef's corals show on the seabed as its
// rocks do.
#include "scenery/Scenery.h"

#include <algorithm>

namespace game::scenery
{
using namespace game::environment;
namespace
{
pwl::Var day_coefficient{"day_coefficient"}, image_blend{"image_blend"};
pwl::Function colour_get_red{"colour_get_red"}, colour_get_green{"colour_get_green"},
    colour_get_blue{"colour_get_blue"};
pwl::Object ChasmRock{"ChasmRock", 620}, ChasmFloor{"ChasmFloor", 621}, SeabedRock{"SeabedRock", 598},
    SeabedBed{"SeabedBed", 625};

constexpr int32_t kSonarView = 3;
// The wall's frames: the lip at its top and the foot of a wall that ends above the floor (the floor's top).
constexpr int32_t kLip = 1, kFoot = 2;
constexpr double kFloorTop = 15400;
// The share of its colours the deep's rock (the chasm and the seabed) keeps by day and at night, and the share the
// decor in front of the lighting pass keeps at night: the deep stays dark, and its rock a dim shape in it.
constexpr double kDeepRockByDay = 0.75, kDeepRockAtNight = 0.45, kDecorAtNight = 0.3;
// The lighting pass's depth: decor drawn in front of it is not darkened by it.
constexpr double kLightingDepth = -10;
// The chasm's walls are rock in the play, drawn where their collisions are (the shaft between their faces is where the
// hiders sink). The night hide draws every hider in from either side at any depth, straight through them: the walls
// draw in front of the fish (and behind the decor in front of the play), so that a fish on that way is behind the rock
// and never shows inside it. They lie in the deep's haze: a bluish tint, and less of the deep rock's light.
constexpr double kWallDepth = -17.5, kWallLight = 0.6;
constexpr int32_t kHazeRed = 170, kHazeGreen = 200, kHazeBlue = 255;

// The daylight (1 by day, 0 at night); full day without the lighting system.
double Daylight()
{
    const pwl::Value d = Read(LightingSystem.index(), day_coefficient);
    return d.undefined() ? 1.0 : std::clamp(d.real(), 0.0, 1.0);
}

// The deep rock's light, by the daylight.
double DeepRockLight()
{
    return kDeepRockAtNight + (kDeepRockByDay - kDeepRockAtNight) * Daylight();
}

} // namespace

// Draws the instance's own picture at the deep rock's light.
void DrawDeepRock(pwl::Instance& self)
{
    if (pwl::builtin(view_current) == kSonarView) return;
    draw_sprite_ext(self[sprite_index], self[image_index], self[x], self[y], self[image_xscale], self[image_yscale],
                    self[image_angle], Dimmed(0xFFFFFF, DeepRockLight()), 1);
}

pwl::Value Dimmed(const pwl::Value& colour, double light)
{
    const auto channel = [&](const pwl::Function& get)
    { return pwl::Value(std::floor(pwl::Value(get(colour)).real() * light)); };
    return make_colour_rgb(channel(colour_get_red), channel(colour_get_green), channel(colour_get_blue));
}

double DecorLight(double depth)
{
    if (depth >= kLightingDepth) return 1;
    return kDecorAtNight + (1 - kDecorAtNight) * Daylight();
}
} // namespace game::scenery

// A still piece of a wall: the topmost (no piece of its wall right above it) shows the lip, the lowest of a wall that
// ends above the floor its foot, the others the wall.
PWL_EVENT(ChasmRock, Create, 0)
{
    using namespace game::scenery;
    self[game::scenery::image_speed] = 0;
    self[image_index] = 0;
    self[depth] = kWallDepth;
    bool above = false, below = false;
    const pwl::Value px = self[x], py = self[y], h = self[sprite_height];
    for (pwl::Instance& other : pwl::with(ChasmRock))
    {
        if (other[x] != px) continue;
        if (other[y] == py - h) above = true;
        if (other[y] == py + h) below = true;
    }
    if (!above)
        self[image_index] = kLip;
    else if (!below && py + h < kFloorTop)
        self[image_index] = kFoot;
}

// A wall draws itself at its place, in the haze, in every view but the sonar's. The floor and the bed draw nothing
// themselves: in their own layer the lighting pass's darkness would cover them (it leaves the deep black), and an
// instance of the pass's own layer may draw before it as well as after it (instances move in their layer as they are
// put to sleep and woken); the pass draws them right after laying its darkness.
PWL_EVENT(ChasmRock, Draw, 0)
{
    using namespace game::scenery;
    if (pwl::builtin(view_current) == kSonarView) return;
    draw_sprite_ext(self[sprite_index], self[image_index], self[x], self[y], self[image_xscale], self[image_yscale],
                    self[image_angle],
                    Dimmed(make_colour_rgb(kHazeRed, kHazeGreen, kHazeBlue), DeepRockLight() * kWallLight), 1);
}

PWL_EVENT(SeabedRock, Draw, 0) {}

// The chasm's floor and the seabed's bed: still pictures the pass draws.
PWL_EVENT(ChasmFloor, Create, 0)
{
    self[game::scenery::image_speed] = 0;
}
PWL_EVENT(ChasmFloor, Draw, 0) {}
PWL_EVENT(SeabedBed, Create, 0)
{
    self[game::scenery::image_speed] = 0;
}
PWL_EVENT(SeabedBed, Draw, 0) {}

// The corals of the reef stand on the seabed's bed in the deep: the pass draws them with it (they still slide with the
// camera by their depth, behind the play).
PWL_EVENT(Coral, Draw, 0) {}
PWL_EVENT(CoralDark, Draw, 0) {}
PWL_EVENT(Coral2, Draw, 0) {}
PWL_EVENT(CoralFG, Draw, 0) {}
PWL_EVENT(CoralFG3, Draw, 0) {}

// The reef's rock lies on the seabed beside the seabed's rocks, in front of the lighting pass (its depth): it draws
// itself at the deep rock's light, so that it shows as dim as they do, by day and at night.
PWL_EVENT(Rock, Draw, 0)
{
    game::scenery::DrawDeepRock(self);
}

// Draws the deep's rock in view (the chasm's floor, the seabed's bed, the corals on it and the seabed's rocks in front
// of them), after the lighting pass's darkness.
PWL_SCRIPT(deep_rock_draw)
{
    using namespace game::scenery;
    for (const pwl::Object* bed : {&ChasmFloor, &SeabedBed})
        for (pwl::Instance& rock : pwl::with(*bed))
            DrawDeepRock(rock);
    for (const pwl::Object* coral : {&Coral, &CoralDark, &Coral2, &CoralFG, &CoralFG3})
        for (pwl::Instance& piece : pwl::with(*coral))
            DrawDeepRock(piece);
    for (pwl::Instance& rock : pwl::with(SeabedRock))
        DrawDeepRock(rock);
    return {};
}

PWL_GLOBAL_SCRIPT(deep_rock_draw)
{
    return {};
}
