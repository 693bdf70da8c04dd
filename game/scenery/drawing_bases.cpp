// Small drawing objects of the scenery: the room's fill colour, the deep bulbfish's teal light, and the two
// drawing bases of scenery kept out of the sonar view, one of them cross-fading its day picture into its night
// picture with the daylight.
#include "scenery/Scenery.h"

namespace game::scenery::drawing
{
using namespace game::scenery;
using namespace game::fish;
namespace
{
pwl::Var color{"color"}, add_blend{"add_blend"}, sub_blend{"sub_blend"}, hideBackLayer{"hideBackLayer"},
    image_alpha_scale{"image_alpha_scale"}, alpha_override_coefficient{"alpha_override_coefficient"},
    day_coefficient{"day_coefficient"}, room_width{"room_width"};
pwl::Function make_colour_rgb{"make_colour_rgb"}, draw_rectangle_colour{"draw_rectangle_colour"};
pwl::Object LightingSystem{"LightingSystem", 511};

constexpr double kWhite = 16777215;

// The sonar panel's view: scenery drawn through these bases stays out of it.
constexpr int32_t kSonarView = 3;

bool InSonarView()
{
    return pwl::builtin(view_current) == kSonarView;
}
} // namespace
} // namespace game::scenery::drawing

// The room's fill colour, which the sea rewrites from the daylight. It sits at the backdrop's depth and is drawn
// before it, so it lies behind the backdrop and everything in front of it.
PWL_EVENT(BackgroundColor, Create, 0)
{
    using namespace game::scenery::drawing;
    act_like_singleton();
    self[color] = kWhite;
    self[depth] = 100;
}

// One rectangle over the whole room in its colour, in every view.
PWL_EVENT(BackgroundColor, Draw, 0)
{
    using namespace game::scenery::drawing;
    const pwl::Value c = self[color];
    draw_rectangle_colour(0, 0, pwl::builtin(room_width), pwl::builtin(room_height), c, c, c, c, false);
}

PWL_EVENT(DeepBulbfishLight, Create, 0)
{
    using namespace game::scenery::drawing;
    action_inherited();
    self[add_blend] = make_colour_rgb(50, 150, 150);
    self[sub_blend] = kWhite;
    self[image_scale] = 1;
}

PWL_EVENT(NoDrawCode, Draw, 0)
{
    using namespace game::scenery::drawing;
    if (!InSonarView()) draw_self();
}

// Frame 0 (or the placed frame) is the day picture, frame 1 the night picture.
PWL_EVENT(NoDrawCodeLit, Create, 0)
{
    using namespace game::scenery::drawing;
    self[image_speed] = 0;
    self[hideBackLayer] = true;
    self[image_alpha_scale] = 1;
    self[alpha_override_coefficient] = 1;
}

// By the daylight d (1 full day, 0 full night): the day picture at d (or opaque when the back layer stays), the
// night picture over it at 1 - d, both times the two alpha factors.
PWL_EVENT(NoDrawCodeLit, Draw, 0)
{
    using namespace game::scenery::drawing;
    if (InSonarView()) return;
    const pwl::Value d = game::fish::Read(LightingSystem.index(), day_coefficient);
    const pwl::Value factor = self[image_alpha_scale] * self[alpha_override_coefficient];
    // A sprite of one frame has its only frame for the night picture as well (frame 1 wraps round to it).
    if (d > 0)
    {
        self[image_alpha] = (self[hideBackLayer] ? d : pwl::Value(1)) * factor;
        draw_self();
    }
    if (d < 1)
        draw_sprite_ext(self[sprite_index], 1, self[x], self[y], self[image_xscale], self[image_yscale],
                        self[image_angle], self[image_blend], (1 - d) * factor);
}
