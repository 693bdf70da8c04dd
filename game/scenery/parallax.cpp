// The decor that slides with the camera: `SceneItem` moves each piece from its rest position by a factor its depth
// gives, and draws it in every view but the sonar's; the decor kinds set their depth, rest position and look once.
#include "scenery/Scenery.h"

namespace game::scenery
{
namespace
{
// The rest position at the placed spot.
void Home(pwl::Instance& self)
{
    self[home_x] = self[x];
    self[home_y] = self[y];
}

// The inherited Create, then the decor's own depth (and its rest position at the placed spot).
void InheritedAtDepth(pwl::Instance& self, double d, bool home = false)
{
    action_inherited();
    self[depth] = d;
    if (home) Home(self);
}

// A still rock: its frame does not run.
void Still(pwl::Instance& self)
{
    self[image_speed] = 0;
}

// A coral's extra depth: from 1.3 up to 3.3, most of them near 1.3.
void CoralDepth(pwl::Instance& self)
{
    action_inherited();
    const pwl::Value first = random(1);
    const pwl::Value second = random(1);
    self[depth] += first * second * 2 + 1.3;
}
} // namespace
} // namespace game::scenery

PWL_EVENT(SceneItem, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    self[para_scale] = 1.0;
    self[para_yscale] = 0.1;
}

// The parallax factor from the depth; the camera's position of this frame (its step ran before this end step). The
// camera above the room counts as at its top. Every piece runs this each frame: each of its fields is read once.
PWL_EVENT(SceneItem, Step, End)
{
    using namespace game::scenery;
    const double d = self[depth].get().real();
    double f = d + 18;
    if (d < -18)
    {
        const pwl::Value kind = self[object_index];
        if (kind == Weed.index() || kind == Dangler.index()) f += 1;
    }
    if (f > 18) f -= 18;
    f = f > 0 ? f * 0.1 : f * 0.5;
    self[scene_depth] = f;
    const Place camera = ReadPlace(Camera.index());
    const double hx = self[home_x].get().real(), hy = self[home_y].get().real(), scale = self[para_scale].get().real();
    self[x] = hx + (camera.x.real() - hx) * f * scale;
    self[y] = hy + (std::max(0.0, camera.y.real()) - hy) * f * scale * self[para_yscale].get().real();
}

// Decor in front of the lighting pass takes the night's dark itself.
PWL_EVENT(SceneItem, Draw, 0)
{
    using namespace game::scenery;
    if (pwl::builtin(view_current) == 3) return;
    const double light = DecorLight(self[depth].get().real());
    if (light >= 1)
        draw_self();
    else
        draw_sprite_ext(self[sprite_index], self[image_index], self[x], self[y], self[image_xscale], self[image_yscale],
                        self[image_angle], Dimmed(self[image_blend], light), self[image_alpha]);
}

PWL_EVENT(CoralFG, Create, 0)
{
    game::scenery::InheritedAtDepth(self, 1.52, true);
}

PWL_EVENT(Rock, Create, 0)
{
    using namespace game::scenery;
    self[depth] = -18.81;
    self[image_speed] = 0;
    Home(self);
    self[para_scale] = 1.0;
    action_inherited();
}

// A rock stays where it was placed: this empty end step takes the parallax's place.
PWL_EVENT(Rock, Step, End) {}

PWL_EVENT(CaveRock, Create, 0)
{
    game::scenery::Still(self);
}

PWL_EVENT(CaveRockNoCollider, Create, 0)
{
    game::scenery::Still(self);
}

PWL_EVENT(CaveRockBigNoCollider, Create, 0)
{
    using namespace game::scenery;
    self[image_blend] = 0xFFFFFF;
    action_inherited();
}

// The vent's glow stands where the vent was made; the light is not kept.
PWL_EVENT(MagmaVent, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    instance_create(self[x], self[y], MagmaLight.index());
}

PWL_EVENT(Meteor, Create, 0)
{
    game::scenery::InheritedAtDepth(self, 3.5);
}

PWL_EVENT(Coral, Create, 0)
{
    game::scenery::CoralDepth(self);
}

PWL_EVENT(CoralDark, Create, 0)
{
    game::scenery::CoralDepth(self);
}

PWL_EVENT(Coral2, Create, 0)
{
    game::scenery::InheritedAtDepth(self, 3.5);
}

PWL_EVENT(RockFG, Create, 0)
{
    game::scenery::InheritedAtDepth(self, -19.01, true);
}

PWL_EVENT(CaveFG, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    Home(self);
}

// From 0 up to 3 deeper than placed, most of them near the placed depth.
PWL_EVENT(RockSpike, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    const pwl::Value first = random(1);
    const pwl::Value second = random(1);
    self[depth] += first * second * 3;
}

PWL_EVENT(CoralAlien, Create, 0)
{
    game::scenery::InheritedAtDepth(self, -18.1, true);
}

PWL_EVENT(CoralFG3, Create, 0)
{
    game::scenery::InheritedAtDepth(self, 1.51);
}

// Its depth comes before the inherited create, so an ancestor that sets a depth has the last word.
PWL_EVENT(CoralFG4, Create, 0)
{
    using namespace game::scenery;
    self[depth] = 1.5;
    action_inherited();
}

PWL_EVENT(CoralFG5, Create, 0)
{
    game::scenery::InheritedAtDepth(self, 1.68);
}
