// The Morvadek and its Flechettes: the darts circle their master and, once it is scared by a bare lure near it, hide
// inside it; it circles the lure on stations 800 px out, 30 degrees apart, and at each fires its nearest loaded dart
// at the place the lure will be 10 steps later. The line back at the rod makes every dart ready again.
#include "species/Rows.h"
#include "species/Tricksters.h"

namespace game::species::tricks
{
namespace
{
pwl::Var scared{"scared"}, previous_angle{"previous_angle"}, shotDelay{"shotDelay"}, flesh{"flesh"}, master{"master"},
    ready{"ready"}, loaded{"loaded"}, played_sound{"played_sound"};
pwl::Global verbose_errors{"verbose_errors"};
pwl::Path pth_morvadek{"pth_morvadek", 108};
pwl::Sound snd_deep{"snd_deep", 33}, snd_night{"snd_night", 34};

constexpr double kStationRadius = 800, kStationStep = 30, kAimSteps = 60, kLeadSteps = 10, kDartSpeed = 25;

// The Morvadek's on-path and returning steps: the inherited swim, its cooldown kept above 0 so that it never lunges
// there, and the turn to the hunt when a bare lure with small bait lies in the water within 1000 px.
void Patrol(pwl::Instance& self, double cooldown)
{
    pwl::inherited();
    self[lungeCooldown] = cooldown;
    if (instance_exists(Lure.index()) && Lure[fish_on_hook] < 0 && Lure[lure_size] > 0 && Lure[lure_size] < 3 &&
        Lure[state] == 2)
    {
        const Place lure = ReadPlace(Lure.index());
        if (point_distance(self[x], self[y], lure.x, lure.y) < 1000)
        {
            self[path_endaction] = 0;
            path_end();
            self[state] = fs_special;
        }
    }
    self[scared] = false;
}

// Straight under Fish, whose Create reads the hook size: the medium class's constants last before it.
const rows::Row kMorvadekRow{"Morvadek", rows::Start::Still,
                             rows::Lunge(1000, 1500, 13.5) + rows::Path(3, pth_morvadek, 5, 0.98, 8) +
                                 rows::Worth(450000, 5000) + rows::Class(kMediumClass),
                             rows::Steps{{RESPAWN_DELAY, 900000},
                                         {clumsiness_coefficient, 0.1},
                                         {stayOutAtNight, true},
                                         {deepfish, true},
                                         {scared, false},
                                         {target, -1},
                                         rows::Draw(previous_angle, 360)}};

// Straight under Fish, whose Create reads the hook size: the small class's constants last before it.
const rows::Row kFlechetteRow{"Flechette", rows::Start::Still,
                              rows::PathlessLunge(30, 40, 15) + rows::Worth(1000, 500) + rows::Class(kSmallClass),
                              rows::Steps{{RESPAWN_DELAY, 1200000},
                                          {limp_frames, 60},
                                          {thrall_frames, 60},
                                          {thrall_force, 6},
                                          {MAX_STAMINA, 50},
                                          {clumsiness_coefficient, 0},
                                          {image_yscale, 0.25},
                                          {image_xscale, 0.25},
                                          {stayOutAtNight, true},
                                          {deepfish, true},
                                          {ready, true}}};
} // namespace
} // namespace game::species::tricks

// ---- Morvadek ----

SPECIES_ROW_CREATE(Morvadek, game::species::tricks::kMorvadekRow)

PWL_EVENT(Morvadek, Step, 0)
{
    using namespace game::species::tricks;
    pwl::inherited();
    if (self[state] != fs_special) self[scared] = false;
}

PWL_EVENT(Morvadek, User, 0)
{
    using namespace game::species::tricks;
    Patrol(self, 1);
}

// A lunge at a lure that holds a Flechette is broken off.
PWL_EVENT(Morvadek, User, 1)
{
    using namespace game::species::tricks;
    pwl::inherited();
    if (instance_exists(Lure.index()) && Read(Lure[fish_on_hook], object_index) == Flechette.index())
    {
        self[state] = fs_returning;
        self[lungeCooldown] = 2;
    }
}

PWL_EVENT(Morvadek, User, 2)
{
    using namespace game::species::tricks;
    Patrol(self, 30);
}

// The hunt: scared (its darts hide in it), from station to station round the lure, aiming 60 steps at each and then
// firing its nearest loaded dart where the lure will be 10 steps later.
PWL_EVENT(Morvadek, User, 8)
{
    using namespace game::species::tricks;
    self[scared] = true;
    self[flesh] = instance_nearest(self[x], self[y], Flechette.index());
    if (!instance_exists(Lure.index()))
    {
        self[state] = fs_returning;
        return;
    }
    if (Lure[state] == 0) self[state] = fs_returning;
    const pwl::Value dart = self[flesh];
    if (InPlay(dart) && Lure[fish_on_hook] < 0)
    {
        const Place at = ReadPlace(dart);
        if (point_distance(self[x], self[y], at.x, at.y) > 500) fish_lunge();
    }
    const Place lure = ReadPlace(Lure.index());
    if (self[target] < 0)
    {
        self[previous_angle] += kStationStep;
        self[target_x] = lure.x + lengthdir_x(kStationRadius, self[previous_angle]);
        self[target_y] = lure.y + lengthdir_y(kStationRadius, self[previous_angle]);
        self[target] = 1;
        self[shotDelay] = kAimSteps;
    }
    if (self[target] == 1)
    {
        fish_elast_towards_target(0.35, 0.85);
        if (point_distance(self[x], self[y], self[target_x], self[target_y]) < 20) self[target] = 2;
    }
    if (self[target] == 2)
    {
        self[direction] = point_direction(self[x], self[y], lure.x, lure.y);
        self[speed] = 1;
        self[shotDelay] -= 1;
        if (self[shotDelay] <= 0 && InPlay(dart) && Read(dart, loaded))
        {
            audio_play_sound(snd_night.index(), 0, false);
            const pwl::Value dx = Read(Lure.index(), xprevious), dy = Read(Lure.index(), yprevious);
            const pwl::Value aimX = lure.x + kLeadSteps * (lure.x - dx), aimY = lure.y + kLeadSteps * (lure.y - dy);
            for (pwl::Instance& f : pwl::with(dart))
            {
                f[spd] = kDartSpeed;
                f[direction] = point_direction(f[x], f[y], aimX, aimY);
                f[ready] = false;
                f[state] = fs_onpath;
            }
            self[target] = -1;
        }
    }
}

// ---- Flechette ----

PWL_EVENT(Flechette, Create, 0)
{
    using namespace game::species::tricks;
    rows::CreateFromRow(self, kFlechetteRow);
    self[master] = instance_nearest(self[x], self[y], Morvadek.index());
    // Read by the hiding before the first line reset has set it.
    self[played_sound] = false;
    self[loaded] = false;
}

// The line reset, the master's fate, the scatter when the master is scared, and the dart visible unless hidden.
PWL_EVENT(Flechette, Step, 0)
{
    using namespace game::species::tricks;
    pwl::inherited();
    if (instance_exists(Lure.index()) && Lure[state] == 0 && self[state] != fs_hooked)
    {
        self[played_sound] = false;
        self[ready] = true;
        self[state] = fs_onpath;
    }
    const pwl::Value m = self[master];
    if (m > 0 && InPlay(m))
    {
        const pwl::Value ms = Read(m, state);
        if (ms == fs_dead || ms == fs_caught || ms == fs_deadfloat) self[ready] = false;
        if (self[state] == fs_onpath && self[ready] && Read(m, scared))
        {
            const pwl::Value d = random(360);
            self[hspeed] += lengthdir_x(10, d);
            self[vspeed] += lengthdir_y(10, d);
            self[state] = fs_special;
        }
    }
    if (self[state] != fs_special)
    {
        self[visible] = true;
        self[loaded] = false;
    }
}

// Swimming: keeps a master (or dies in place without one), the lunge check, and either hovers about the master at
// some 100 px or, fired, homes on the lure within 350 px; its life stays full.
PWL_EVENT(Flechette, User, 0)
{
    using namespace game::species::tricks;
    if (self[master] >= 0 && !instance_exists(self[master]))
    {
        instance_activate_object(self[master]);
        if (!instance_exists(self[master])) self[master] = -1;
    }
    if (self[master] < 0)
    {
        self[master] = instance_nearest(self[x], self[y], Morvadek.index());
        if (!InPlay(self[master]))
        {
            if (verbose_errors) show_message("Flechette died in place.");
            self[state] = fs_deadfloat;
        }
    }
    fish_lunge();
    const pwl::Value m = self[master];
    if (InPlay(m))
    {
        const Place at = ReadPlace(m);
        if (self[ready])
        {
            const pwl::Value ms = Read(m, state);
            if (ms != fs_onpath && ms != fs_special)
            {
                self[target_x] = self[start_x];
                self[target_y] = self[start_y];
            }
            else
            {
                self[target_x] = at.x;
                self[target_y] = at.y;
            }
            fish_elast_towards_target(0.1, 0.3);
            fish_shove_schoolmates();
            const pwl::Value d = point_distance(self[x], self[y], at.x, at.y);
            if (d < 100)
            {
                const pwl::Value a = point_direction(self[x], self[y], at.x, at.y);
                self[hspeed] += lengthdir_x(-d, a);
                self[vspeed] += lengthdir_y(-d, a);
            }
        }
        else if (instance_exists(Lure.index()))
        {
            const Place lure = ReadPlace(Lure.index());
            if (point_distance(self[x], self[y], lure.x, lure.y) < 350)
            {
                const pwl::Value a = point_direction(self[x], self[y], lure.x, lure.y);
                self[hspeed] += lengthdir_x(2, a);
                self[vspeed] += lengthdir_y(2, a);
            }
        }
    }
    self[life] = self[MAX_LIFE];
}

// Scattered: it flies back into its master and hides there, loaded (the hiding sound once per line reset). A master
// no longer in play sends it back to swimming, where it finds another.
PWL_EVENT(Flechette, User, 8)
{
    using namespace game::species::tricks;
    const pwl::Value m = self[master];
    if (!InPlay(m))
    {
        self[state] = fs_onpath;
        return;
    }
    const Place at = ReadPlace(m);
    if (point_distance(self[x], self[y], at.x, at.y) < 50)
    {
        if (!self[played_sound])
        {
            audio_play_sound(snd_deep.index(), 0, false);
            self[played_sound] = true;
        }
        self[visible] = false;
        self[loaded] = true;
        self[x] = at.x;
        self[y] = at.y;
    }
    else
    {
        fish_shove_schoolmates();
        self[visible] = true;
        self[loaded] = false;
        self[target_x] = at.x;
        self[target_y] = at.y;
        fish_elast_towards_target(0.01, 0.9);
    }
}
