// Small drawing objects of the scenery: the room's fill colour, the deep bulbfish's teal light, the two drawing bases
// of scenery kept out of the sonar view, one of them cross-fading its day picture into its night picture with the
// daylight, and the shore's jetty, drawn apart from its bank.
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
pwl::Function make_colour_rgb{"make_colour_rgb"}, draw_rectangle_colour{"draw_rectangle_colour"},
    layer_get_id{"layer_get_id"}, layer_set_visible{"layer_set_visible"};
pwl::Object LightingSystem{"LightingSystem", 511}, JettyFront{"JettyFront", 611};

constexpr double kWhite = 16777215;

// The sonar panel's view: scenery drawn through these bases stays out of it.
constexpr int32_t kSonarView = 3;

bool InSonarView()
{
    return pwl::builtin(view_current) == kSonarView;
}

// How far the rod swings back (degrees from its rest) before it reaches back over the cat: from there on, swung
// further, it comes down towards the planks behind the cat.
constexpr double kRodOverTheCat = 90;
// The jetty's depth while the cat's rod is swung back over it, a layer of its own (instances draw by whole layers of
// depth): in front of the cat and its rod (layer 0) and the lure with its line (-1.55, layer -1), behind the cat's
// hat (-4), the fish, the lighting pass and the HUD.
constexpr double kJettyInFront = -2;
// Otherwise the jetty goes into the bank's layer: behind a boat beside it and the boat's rear part, and behind what
// lies on its planks (a fish brought in on the lure lies just in front of the bank), the grass's end over its first
// planks whichever of the two is drawn first.
constexpr double kJettyBehindBank = 0.001;

// The jetty stands on the bank's place. While the cat's rod is swung back over it (no boat yet), the rod, with the
// lure and its line, passes behind its planks and posts; otherwise (the rod forward, at rest or out with the line),
// and once the cat fishes from a boat, it lies behind the rest as the bank does.
void PlaceJetty(pwl::Instance& self)
{
    self[x] = Read(Cliff.index(), x);
    self[y] = Read(Cliff.index(), y);
    const bool swungBack = !instance_exists(Boat.index()) && Read(Rod.index(), game::rod::angle) > kRodOverTheCat;
    self[depth] = swungBack ? pwl::Value(kJettyInFront) : Read(Cliff.index(), depth) + kJettyBehindBank;
}
} // namespace
} // namespace game::scenery::drawing

// The room's fill colour, which the sea rewrites from the daylight. It sits at the backdrop's depth and is drawn
// before it, so it lies behind the backdrop and everything in front of it. The room's sea and sky tiles lie under it
// in every view: they are hidden, so that no frame draws a window of pixels to cover them at once.
PWL_EVENT(BackgroundColor, Create, 0)
{
    using namespace game::scenery::drawing;
    act_like_singleton();
    self[color] = kWhite;
    self[depth] = 100;
    const pwl::Value tiles = layer_get_id("SeaAndSky");
    if (tiles != -1) layer_set_visible(tiles, false);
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

PWL_EVENT(JettyFront, Create, 0)
{
    using namespace game::scenery::drawing;
    action_inherited();
    PlaceJetty(self);
}

PWL_EVENT(JettyFront, Step, 0)
{
    using namespace game::scenery::drawing;
    PlaceJetty(self);
}
