// The Bombig: a large deep-water fish that, while hungry, never goes for the lure but preys on the small fish the
// player hooks. A lure within 300 pixels holding a size-1 fish starts an inhale (frame 1, its sound): half-way
// through it tears the fish off the hook and draws it in, a tenth of the way a step, until it swallows it. Ten fish,
// or one Boom_Puff, fill it for good; only then does it lunge, breaking off whenever the lure already holds a fish.
#include "species/Rows.h"
#include "compat/Compat.h"
#include "species/Species.h"

namespace game::species::bombig
{
namespace
{
pwl::Var inhaling{"inhaling"}, full{"full"}, inhale_timer{"inhale_timer"}, inhale_cooldown{"inhale_cooldown"},
    inhale_target{"inhale_target"}, inhale_sound{"inhale_sound"}, fish_eaten{"fish_eaten"},
    plucked_fish{"plucked_fish"}, target_x{"target_x"}, target_y{"target_y"};
pwl::Sound snd_inhale{"snd_inhale", 35}, snd_gulp{"snd_gulp", 36}, snd_boom_gulp{"snd_boom_gulp", 9};
pwl::Function audio_play_sound{"audio_play_sound"}, audio_sound_gain{"audio_sound_gain"};
constexpr double kReach = 300, kSwallow = 10;
const rows::Row kBombig{"Bombig", rows::Start::Still, rows::PathlessLunge(250, 260, 5) + rows::Worth(320000, 3000),
                        rows::SteadyFight() + rows::Steps{{inhaling, false},
                                                          {full, false},
                                                          {inhale_timer, 0},
                                                          {inhale_cooldown, 0},
                                                          {inhale_target, -1},
                                                          {inhale_sound, -1},
                                                          {fish_eaten, 0}}};
} // namespace
} // namespace game::species::bombig

PWL_EVENT(Bombig, Create, 0)
{
    game::species::rows::CreateFromRow(self, game::species::bombig::kBombig);
}

// Hovering home, or facing the lure while inhaling; the inhale, the pull and the swallow; the lunge once full.
PWL_EVENT(Bombig, User, 0)
{
    using namespace game::species;
    using namespace game::species::bombig;
    if (self[fish_eaten] > 9) self[full] = true;
    const LurePlace lure = ReadLure();
    if (self[inhaling] && lure.exists)
    {
        self[direction] = point_direction(self[x], self[y], lure.x, lure.y);
        self[speed] = 0.1;
        self[image_index] = 1;
    }
    else
    {
        self[target_x] = self[start_x];
        self[target_y] = self[start_y];
        fish_elast_towards_target(0.015, 0.98);
        self[image_index] = 0;
    }
    if (lure.exists && point_distance(self[x], self[y], lure.x, lure.y) < kReach && Lure[fish_on_hook] > 0 &&
        Lure[hookedFishSize] == 1 && !self[inhaling] && self[inhale_cooldown] < 0)
    {
        self[inhaling] = true;
        self[inhale_timer] = 90;
        self[inhale_target] = Lure[fish_on_hook];
        self[plucked_fish] = false;
        self[inhale_cooldown] = 120;
        self[inhale_sound] = audio_play_sound(snd_inhale.index(), 0, false);
    }
    if (self[inhale_target] > 0 && self[inhale_timer] < 45)
    {
        pwl::Instance prey = game::fish::behaviour::Resolve(self[inhale_target]);
        if (!prey)
        {
            // The fish is gone before it was swallowed: the inhale ends as with a swallow.
            self[inhale_target] = -1;
            self[inhale_timer] = 0;
        }
        else
        {
            prey[depth] = self[depth] + 0.01;
            if (!self[plucked_fish])
            {
                Write(Lure.index(), fish_on_hook, -1);
                Write(Lure.index(), hookedFishSize, 0);
                Write(Lure.index(), size, 1);
                prey[state] = fs_nullstate;
                self[plucked_fish] = true;
            }
            prey[x] = prey[x] + (self[x] - prey[x]) * 0.1;
            prey[y] = prey[y] + (self[y] - prey[y]) * 0.1;
            if (point_distance(self[x], self[y], prey[x], prey[y]) < kSwallow)
            {
                prey[state] = fs_dead;
                const bool puff = prey[object_index] == Boom_Puff.index();
                if (puff)
                    prey[life] = 0;
                else
                {
                    prey[x] = -10000;
                    prey[y] = 100000;
                }
                if (!puff)
                {
                    audio_play_sound(snd_gulp.index(), 0, false);
                    self[fish_eaten] += 1;
                }
                else
                {
                    audio_play_sound(snd_boom_gulp.index(), 0, false);
                    self[fish_eaten] += 10;
                    const pwl::Value corpse = instance_create(self[x], self[y], Boom_Puff.index());
                    for (pwl::Instance& c : pwl::with(corpse))
                    {
                        c[hollow] = true;
                        c[netherFish] = true;
                        c[life] = 0;
                        c[state] = fs_deadfloat;
                        c[direction] = prey[direction];
                        c[speed] = prey[speed];
                        c[image_angle] = prey[image_angle];
                        c[depth] = -10;
                        fish_kill_path();
                    }
                }
                self[inhale_target] = -1;
                self[inhale_timer] = 0;
            }
        }
    }
    self[inhale_timer] -= 1;
    if (self[inhale_timer] < 0)
    {
        self[inhale_cooldown] -= 1;
        self[inhaling] = false;
        if (self[inhale_sound] > 0) audio_sound_gain(self[inhale_sound], 0, 250);
    }
    if (self[full] && !self[inhaling]) fish_lunge();
}

// A lunge breaks off at a lure that already holds a fish.
PWL_EVENT(Bombig, User, 1)
{
    using namespace game::species;
    using namespace game::species::bombig;
    if (Lure[fish_on_hook] > 0)
    {
        self[state] = fs_returning;
        self[lungeCooldown] = 30;
    }
    pwl::inherited();
}

PWL_EVENT(Bombig, User, 3)
{
    using namespace game::species;
    using namespace game::species::bombig;
    self[isDragging] = false;
    pwl::inherited();
}

PWL_EVENT(Bombig, Draw, 0)
{
    pwl::inherited();
}
