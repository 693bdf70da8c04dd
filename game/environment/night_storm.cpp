// The night and storm rules: the Keeper's night flag, computed once per step from the real clock's minute, the
// day lock and a worn Nightfall-kind hat; the storm flag from the clock rules and the Elder Orwellian; the storm
// strength the lightning and the sky follow.
#include "environment/Environment.h"

namespace game::environment
{
namespace
{
pwl::Var state{"state"}, y{"y"}, x{"x"}, room_height{"room_height"}, loaded{"loaded"};
pwl::Object SaveManager{"SaveManager", 265};
pwl::Function date_current_datetime{"date_current_datetime"}, show_debug_message{"show_debug_message"};
constexpr int32_t kWorn = 2;
constexpr double kHatFloor = 2000; // a hat at this y or lower is not on the cat
constexpr double kNightAfterMinute = 50;
constexpr int32_t kNullState = 11; // fs_nullstate: the Elder Orwellian parked out of the world

// One debug line per kind of missing instance, however often the strength is asked for.
void SayMissingOnce(bool& said, const char* text)
{
    if (said) return;
    said = true;
    show_debug_message(text);
}
} // namespace
} // namespace game::environment

// () -> the Keeper's night flag of this step (false when the Keeper has none yet).
PWL_SCRIPT(is_it_night)
{
    using namespace game::environment;
    return Flag(Read(game::fish::Keeper.index(), night));
}

PWL_GLOBAL_SCRIPT(is_it_night)
{
    return {};
}

// Recomputes the Keeper's night flag: a worn hat that forces night makes it night; otherwise the minutes after 50 are
// night unless the day is locked, and the first minute of 50 or less lifts the lock. Once the slot is read, below
// level 16 the day is locked here before the minute is judged, as the Keeper's Step locks it every step: that Step
// comes after the load's end, which judged the night with the ambiance's lock still off (its Create clears it), and
// that first frame's night sent every hider of a game started past minute 50 down to the pocket under the chasm. Before
// the slot is read the Keeper's level is not the player's yet (0 for every player).
PWL_SCRIPT(set_night)
{
    using namespace game::environment;
    for (pwl::Instance& hat : pwl::with(Gear))
    {
        if (hat[y] < kHatFloor && hat[state] == kWorn && Flag(hat[nightfall]))
        {
            game::fish::Keeper[night] = true;
            return {};
        }
    }
    const pwl::Value now = Read(AmbianceController.index(), minute);
    if (!now.undefined() && now > kNightAfterMinute)
    {
        const pwl::Value slotRead = Read(SaveManager.index(), loaded);
        const pwl::Value playerLevel = Read(game::fish::Keeper.index(), level);
        if ((slotRead.undefined() || Flag(slotRead)) && !playerLevel.undefined() && playerLevel < kNightLevel)
            AmbianceController[lockDay] = true;
        if (!Flag(Read(AmbianceController.index(), lockDay)))
        {
            game::fish::Keeper[night] = true;
            return {};
        }
    }
    else
    {
        AmbianceController[lockDay] = false;
    }
    game::fish::Keeper[night] = false;
    return {};
}

PWL_GLOBAL_SCRIPT(set_night)
{
    return {};
}

// Sets the Keeper's night flag from the real clock's minute alone (before the hats and the ambiance exist).
PWL_SCRIPT(set_night_safe)
{
    using namespace game::environment;
    game::fish::Keeper[night] = date_get_minute(date_current_datetime()) > kNightAfterMinute;
    return {};
}

PWL_GLOBAL_SCRIPT(set_night_safe)
{
    return {};
}

// () -> whether a storm rages: by the clock rules or at any strength from the Elder Orwellian.
PWL_SCRIPT(is_it_storming)
{
    using namespace game::environment;
    if (Flag(is_it_storming_old())) return true;
    return how_storming_is_it() > 0;
}

PWL_GLOBAL_SCRIPT(is_it_storming)
{
    return {};
}

// () -> the storm strength, 0 to 1.5: 1 under the clock rules, else the Elder Orwellian's, falling off with its depth
// in the lower half of the room and with its distance from the camera beyond 2000 pixels. With no Elder Orwellian or
// no camera in the room the strength is 0 (said once in the debug output).
PWL_SCRIPT(how_storming_is_it)
{
    using namespace game::environment;
    static bool saidNoElder = false, saidNoCamera = false;
    if (Flag(is_it_storming_old())) return 1;
    const pwl::Value elderState = Read(Elder_Orwellian.index(), state);
    if (elderState.undefined())
    {
        SayMissingOnce(saidNoElder, "how_storming_is_it: no Elder_Orwellian in the room, storm strength 0.");
        return 0;
    }
    if (elderState == kNullState) return 0;
    const pwl::Value cameraX = Read(game::fish::Camera.index(), x);
    if (cameraX.undefined())
    {
        SayMissingOnce(saidNoCamera, "how_storming_is_it: no Camera in the room, storm strength 0.");
        return 0;
    }
    const game::fish::Place elder = game::fish::ReadPlace(Elder_Orwellian.index());
    const pwl::Value h = pwl::builtin(room_height) * 0.5;
    const pwl::Value depthFactor = 1 - clamp((elder.y - h) / h, 0, 1);
    const pwl::Value nearFactor = 1 - clamp((abs(elder.x - cameraX) - 2000) / 10000, 0, 1);
    return 1.5 * depthFactor * nearFactor;
}

PWL_GLOBAL_SCRIPT(how_storming_is_it)
{
    return {};
}

// () -> the storm of the clock rules: a worn Nightfall storms after minute 45; even hours at night storm beyond level
// 20; the Halloween window storms in minutes 0-19 and 30-49. Stores the clock's minute and hour on the ambiance.
PWL_SCRIPT(is_it_storming_old)
{
    using namespace game::environment;
    AmbianceController[minute] = date_get_minute(date_current_datetime());
    AmbianceController[hour] = date_get_hour(date_current_datetime());
    // Read back as the rules do: the stored values (the clock's own when there is no ambiance controller).
    pwl::Value m = Read(AmbianceController.index(), minute), h = Read(AmbianceController.index(), hour);
    if (m.undefined()) m = date_get_minute(date_current_datetime());
    if (h.undefined()) h = date_get_hour(date_current_datetime());
    const pwl::Value hatState = Read(Nightfall.index(), state);
    if (!hatState.undefined() && hatState == kWorn) return m > 45;
    if (h % 2 == 0 && Flag(is_it_night()) && Read(game::fish::Keeper.index(), level) > 20) return true;
    if (Flag(is_it_halloween())) return m % 30 < 20;
    return false;
}

PWL_GLOBAL_SCRIPT(is_it_storming_old)
{
    return {};
}

// Marks a place for a light in the level editor: does nothing.
PWL_SCRIPT(light_anchor)
{
    return {};
}

PWL_GLOBAL_SCRIPT(light_anchor)
{
    return {};
}
