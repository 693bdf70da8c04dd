// The lighting controller: the world's daylight and overcast, the lightning state every flash reads, and the thunder
// scheduler that strikes during storms and plays each strike's thunder after its delay.
#include "environment/Environment.h"

namespace game::environment
{
namespace
{
pwl::Var width{"width"}, height{"height"}, light_surface{"light_surface"}, mini_surface{"mini_surface"},
    n_thunds{"n_thunds"}, thund_sound{"thund_sound"}, thund_weight{"thund_weight"}, thund_base{"thund_base"},
    thund_rand{"thund_rand"}, thund_delay{"thund_delay"}, delay_timer{"delay_timer"}, primed{"primed"},
    ghost_is_visible{"ghost_is_visible"}, chance{"chance"}, roll{"roll"}, total{"total"}, i{"i"},
    thund_index{"thund_index"}, magnitude{"magnitude"}, thunder_sound{"thunder_sound"};
pwl::Function surface_create{"surface_create"}, audio_play_sound{"audio_play_sound"},
    audio_sound_gain{"audio_sound_gain"};
pwl::Sound kThunderCrack{"snd_thunder_crack", 42}, kThunderCrack2{"snd_thunder_crack2", 43},
    kThunderRoll{"snd_thunder_roll", 44}, kThunderRoll2{"snd_thunder_roll2", 45}, kStrike{"snd_lightning", 46},
    kNoThunder{"snd_cast", 0};

// Fills entries 0, 1, ... of an array variable.
void Fill(pwl::Instance& self, const pwl::Var& v, std::initializer_list<pwl::Value> items)
{
    int32_t n = 0;
    for (const pwl::Value& item : items)
        self[v][n++] = item;
}
} // namespace
} // namespace game::environment

PWL_EVENT(LightingSystem, Create, 0)
{
    using namespace game::environment;
    self[width] = __view_get(game::view_selector::width, 0);
    self[height] = __view_get(game::view_selector::height, 0);
    self[light_surface] = surface_create(self[width], self[height]);
    self[mini_surface] = surface_create(100, 100);
    self[day_coefficient] = 1;
    self[overcast_coefficient] = 1;
    self[lightning] = 0;
    self[lightning_flash] = 0;
    self[lightning_color] = make_colour_rgb(230, 255, 255);
    self[n_thunds] = 4;
    Fill(self, thund_sound,
         {kThunderCrack.index(), kThunderCrack2.index(), kThunderRoll.index(), kThunderRoll2.index()});
    Fill(self, thund_weight, {0.15, 0.15, 0.3, 0.4});
    Fill(self, thund_base, {1.6, 1.6, 0.2, 0.2});
    Fill(self, thund_rand, {1, 1, 1, 1});
    Fill(self, thund_delay, {15, 15, 60, 60});
    self[delay_timer] = 0;
    self[primed] = false;
    self[ghost_is_visible] = false;
}

// In a storm each idle step may strike, the stronger the storm the likelier; the strike's kind sets the lightning and
// when its thunder plays. The pending thunder plays on time, storm or not; the flash follows the lightning, at most 1.
PWL_EVENT(LightingSystem, Step, 0)
{
    using namespace game::environment;
    if (Flag(is_it_storming()))
    {
        self[chance] = Flag(is_it_halloween()) ? 0.995 : 0.9982;
        self[chance] = power(self[chance], how_storming_is_it());
        if (!Flag(self[primed]) && random(1) > self[chance])
        {
            self[roll] = random(1);
            self[total] = 0;
            self[i] = 0;
            while (self[i] < self[n_thunds])
            {
                self[total] += self[thund_weight][self[i]];
                if (self[roll] < self[total]) break;
                self[i] += 1;
            }
            self[thund_index] = min(self[i], self[n_thunds] - 1);
            self[magnitude] = self[thund_rand][self[thund_index]] + self[thund_base][self[thund_index]];
            LightingSystem[lightning] = self[magnitude] * 0.75;
            self[delay_timer] = self[thund_delay][self[thund_index]];
            self[primed] = true;
        }
    }
    if (Flag(self[primed]))
    {
        self[delay_timer] -= 1;
        if (self[delay_timer] < 0)
        {
            self[thunder_sound] = audio_play_sound(self[thund_sound][self[thund_index]], 0, false);
            audio_sound_gain(self[thunder_sound], self[magnitude] / 3, 0);
            self[delay_timer] = 0;
            self[primed] = false;
        }
    }
    self[lightning_flash] = min(1, self[lightning_flash] * 0.8 + random(self[lightning]) * 0.5);
    self[lightning] -= 0.04;
}

// The keys the controller listens to do nothing.
PWL_EVENT(LightingSystem, Keyboard, 32) {}
PWL_EVENT(LightingSystem, Keyboard, 17) {}
PWL_EVENT(LightingSystem, KeyPress, 81) {}

// (strength, sound = true): one lightning strike now, with the strike's crack, or the plain cast swoosh when sound is
// false.
PWL_SCRIPT(call_lightning)
{
    using namespace game::environment;
    const pwl::Value sound = args[1].undefined() ? pwl::Value(true) : args[1];
    LightingSystem[lightning] = args[0] * 2;
    LightingSystem[lightning_flash] = args[0];
    audio_play_sound(Flag(sound) ? kStrike.index() : kNoThunder.index(), 0, false);
    return {};
}

PWL_GLOBAL_SCRIPT(call_lightning)
{
    return {};
}
