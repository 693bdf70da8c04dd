// The Keeper's keyboard shortcuts: Q to go swimming, Escape for the pause menu (after leaving the free camera), M for
// the music volume, R, B, L and H for quick purchases of lure items, and the developer keys F (the cat and the lure
// to the camera) and O (the species data report while `debug` is on, and in every mode a test line of the duration
// text in the debug output). T and E test `debug` and do nothing; W, G, Space, Ctrl and Enter do nothing here.
#include "devtools/Devtools.h"
#include "rod/Rod.h"
#include "text/Text.h"

PWL_DECLARE_SCRIPT(buy_lure)

namespace game::controller
{
namespace
{
using namespace game::rod;

pwl::Global debug{"debug"};
pwl::Var catswim_cooldown{"catswim_cooldown"}, catswim_unlocked{"catswim_unlocked"},
    background_music_volume{"background_music_volume"}, allowPurchase{"allowPurchase"}, breath{"breath"},
    MAX_BREATH{"MAX_BREATH"}, free_cam{"free_cam"}, follow_on{"follow_on"}, spawn_time{"spawn_time"};
pwl::Var current_time{"current_time"};
pwl::Object SaveMenu{"SaveMenu", 330}, Lightbulb{"Lightbulb", 313}, Message_SwimBoat{"Message_SwimBoat", 427},
    Message_SwimTired{"Message_SwimTired", 434};

// Lure items by their row of the item table.
constexpr int32_t kRocket = 0, kBomb = 1, kLightbulb = 2, kHugeHook = 3;
// A Lightbulb bought less than this many milliseconds ago blocks the next one.
constexpr double kLightbulbPause = 1000;

bool Exists(const pwl::Object& object)
{
    return static_cast<bool>(instance_exists(object.index()));
}
// The developer's free camera or the follow view holds the camera away from the boat.
bool CameraAway()
{
    return (Exists(Camera) && Read(Camera.index(), free_cam)) ||
           (Exists(FishActivationController) && Read(FishActivationController.index(), follow_on));
}
} // namespace
} // namespace game::controller

// Q: a swim from the boat, when the cat is rested and swimming is unlocked, with a full breath.
PWL_EVENT(Keeper, KeyPress, 81)
{
    using namespace game::controller;
    if (debug || !Exists(Handler))
    {
        if (!Exists(Boat))
            instance_create(0, 0, Message_SwimBoat.index());
        else if (self[catswim_cooldown] <= 0)
        {
            if (!Exists(CatSwim) && self[catswim_unlocked])
            {
                BreathBar[breath] = pwl::Value(BreathBar[MAX_BREATH]);
                instance_create(self[x], self[y], CatSwim.index());
            }
        }
        else
            instance_create(0, 0, Message_SwimTired.index());
    }
    if (debug && Exists(CatSwim) && CameraAway())
    {
        Write(CatSwim.index(), x, (Read(Camera.index(), x)));
        Write(CatSwim.index(), y, (Read(Camera.index(), y)));
    }
}

// Escape: the pause menu while nothing else is going on; the free camera is left in any case (so with it on, the
// first press only leaves it).
PWL_EVENT(Keeper, KeyPress, 27)
{
    using namespace game::controller;
    const bool freeCam = Exists(Camera) && Read(Camera.index(), free_cam);
    const bool follow = Exists(FishActivationController) && Read(FishActivationController.index(), follow_on);
    if (Lure[game::fish::state] == lure_on_rod && !Exists(CatSwim) && !freeCam && !follow && !Exists(Handler))
        instance_create(0, 0, SaveMenu.index());
    if (freeCam) Camera[free_cam] = false;
}

// M: the music volume steps 0.8, 0, 0.25, 0.5, 0.8, ...
PWL_EVENT(Keeper, KeyPress, 77)
{
    using namespace game::controller;
    self[background_music_volume] += 0.25;
    if (self[background_music_volume] > 1.01) self[background_music_volume] = 0;
    if (self[background_music_volume] > 0.74) self[background_music_volume] = 0.8;
}

// R: a Rocket, not while the cat swims or a menu is open.
PWL_EVENT(Keeper, KeyPress, 82)
{
    using namespace game::controller;
    if (!Exists(CatSwim) && !Exists(Handler)) buy_lure(kRocket);
}

// B: a Bomb.
PWL_EVENT(Keeper, KeyPress, 66)
{
    using namespace game::controller;
    buy_lure(kBomb);
}

// L: a Lightbulb, unless one was bought within the last second.
PWL_EVENT(Keeper, KeyPress, 76)
{
    using namespace game::controller;
    self[allowPurchase] = true;
    for (pwl::Instance& bulb : pwl::with(Lightbulb))
        if (bulb[spawn_time] + kLightbulbPause > pwl::builtin(current_time)) other[allowPurchase] = false;
    if (self[allowPurchase]) buy_lure(kLightbulb);
}

// H: a Huge Hook.
PWL_EVENT(Keeper, KeyPress, 72)
{
    using namespace game::controller;
    buy_lure(kHugeHook);
}

// F, developer: the cat (with its line's reach) and the lure to the camera while the camera is away from the boat.
PWL_EVENT(Keeper, KeyPress, 70)
{
    using namespace game::controller;
    if (!debug) return;
    const pwl::Value reach = Lure[tether_x] - Read(Keeper.index(), x);
    if (CameraAway())
    {
        Write(Keeper.index(), x, Read(Camera.index(), x) - reach);
        Write(Lure.index(), x, (Read(Camera.index(), x)));
        Write(Lure.index(), y, (Read(Camera.index(), y)));
    }
}

PWL_EVENT(Keeper, KeyPress, 79)
{
    using namespace game::controller;
    if (debug) debug_all_species_data(pwl::Value());
    game::devtools::show_debug_message(millis_to_string_time(9.545849589835984e25));
}

// T and E look at developer mode and do nothing either way.
PWL_EVENT(Keeper, KeyPress, 84)
{
    using namespace game::controller;
    if (debug) return;
}
PWL_EVENT(Keeper, KeyPress, 69)
{
    using namespace game::controller;
    if (debug) return;
}
PWL_EVENT(Keeper, KeyPress, 87) {}
PWL_EVENT(Keeper, KeyPress, 71) {}
PWL_EVENT(Keeper, KeyPress, 32) {}
PWL_EVENT(Keeper, KeyPress, 17) {}
PWL_EVENT(Keeper, KeyPress, 13) {}
