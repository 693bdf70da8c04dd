// Magmer: a superheated path swimmer whose heat melts the line. Hot, every hooked step adds 25 to the line's tension,
// a flick snaps the line at once and the line snaps as soon as the tension passes its maximum. Heavy ice cools it:
// near the nearest Glacier (unless that one is hurt) its heat falls, and biting a lure with a Glacier on the hook
// takes a third of it (all outside realism mode). Below 0 it is put out for good. Its heat is held at 1 at most: the
// cool overlay and the light fade by it, and the Thermo warm it only below 1.
#include "species/Rows.h"
#include "species/Huge.h"

namespace game::species::huge
{
namespace
{
pwl::Object Glacier{"Glacier", 137}, MagmerLight{"MagmerLight", 523};
pwl::Var nearest_glacier{"nearest_glacier"}, heat_level{"heat_level"}, extinguished{"extinguished"}, sizzle{"sizzle"},
    justFlicked{"justFlicked"}, MAX_TENSION{"MAX_TENSION"};
pwl::Sprite spr_Magmer_Cooled{"spr_Magmer_Cooled", 273, 1};
pwl::Sound snd_sizzle{"snd_sizzle", 30}, snd_quench{"snd_quench", 32};
pwl::Path pth_deep_lap{"pth_deep_lap", 6};

void Snap()
{
    line_snap();
}

// The Fish Create works out the drawing depth and the catalogue size from the hook size, which no class sets.
const rows::Row kMagmerRow{"Magmer", rows::Start::Still,
                           rows::Lunge(250, 600, 10) + rows::DrawnPath(1, pth_deep_lap, 10, 1, 3) +
                               rows::Worth(600000, 20000) + rows::Steps{{game::fish::size, 3}},
                           rows::Steps{{limp_frames, -1},
                                       {thrall_frames, 1},
                                       {thrall_force, 2.5},
                                       {RESPAWN_DELAY, 14400000},
                                       {image_xscale, 0.5},
                                       {MAX_STAMINA, 100},
                                       {clumsiness_coefficient, 0.98},
                                       {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::huge

PWL_EVENT(Magmer, Create, 0)
{
    using namespace game::species::huge;
    rows::CreateFromRow(self, kMagmerRow);
    self[light] = instance_create(self[x], self[y], MagmerLight.index());
    self[deepfish] = true;
    self[sizzle] = audio_play_sound(snd_sizzle.index(), 5, true);
    audio_sound_gain(self[sizzle], 0, 0);
    self[extinguished] = false;
    self[heat_level] = 1;
}

PWL_EVENT(Magmer, Step, 0)
{
    using namespace game::species::huge;
    pwl::inherited();
    self[nearest_glacier] = instance_nearest(self[x], self[y], Glacier.index());
    const pwl::Value g = self[nearest_glacier];
    if (g > 0 && Read(g, life) < 3) self[nearest_glacier] = -1;
    pwl::Value chill = 0;
    if (self[nearest_glacier] > 0)
    {
        const Place at = ReadPlace(self[nearest_glacier]);
        chill = pwl::Library::clamp(1 - point_distance(self[x], self[y], at.x, at.y) / 400, 0, 1);
    }
    if (chill > 0.6) self[heat_level] = self[heat_level] * 0.99 - 0.001;
    if (chill > 0.1) self[heat_level] -= 0.001;
    if (chill == 0 && !Flag(self[extinguished])) self[heat_level] += 0.0001;
    // Held at full heat: the drawing and the Thermo read it between 0 and 1.
    if (self[heat_level] > 1) self[heat_level] = 1;
    if (self[heat_level] > 0) audio_sound_gain(self[sizzle], chill * chill, 0);
    if (self[heat_level] < 0 && !Flag(self[extinguished]))
    {
        self[extinguished] = true;
        audio_play_sound(snd_quench.index(), 0, false);
        audio_sound_gain(self[sizzle], 0, 500);
    }
    if (Flag(self[extinguished])) self[heat_level] = 0;
}

PWL_EVENT(Magmer, User, 7)
{
    using namespace game::species::huge;
    const pwl::Value f = Lure[fish_on_hook];
    if (f > 0 && instance_exists(f) && Read(f, object_index) == Glacier.index())
    {
        self[heat_level] -= 0.33;
        if (!Flag(Keeper[RealismMode])) self[heat_level] = 0;
    }
    pwl::inherited();
}

PWL_EVENT(Magmer, User, 3)
{
    using namespace game::species::huge;
    self[isDragging] = false;
    AlignHeading(self);
    if (!Flag(self[extinguished]))
    {
        Lure[game::rod::tether_tension] += 25;
        if (Flag(Lure[justFlicked]))
            pwl::with(Lure, [] { Snap(); });
        else
            for (pwl::Instance& l : pwl::with(Lure))
                if (l[game::rod::tether_tension] > l[MAX_TENSION]) Snap();
    }
    pwl::inherited();
}

PWL_EVENT(Magmer, User, 1)
{
    using namespace game::species::huge;
    if (self[y] < 10000) self[state] = fs_returning;
    pwl::inherited();
}

SPECIES_LIGHT_DRAW_AFTER_PARENT(Magmer)

// The cool crust fades in as the heat goes, and the glow fades out.
PWL_EVENT(Magmer, Draw, 0)
{
    using namespace game::species::huge;
    pwl::inherited();
    const pwl::Value heat = self[heat_level];
    draw_sprite_ext(spr_Magmer_Cooled.index(), 0, self[x], self[y], self[image_xscale], self[image_yscale],
                    self[image_angle], self[image_blend], 1 - heat);
    const pwl::Value lamp = self[light];
    if (lamp >= 0 && instance_exists(lamp)) Write(lamp, image_alpha, 1 - pwl::Library::power(1 - heat, 2));
}
