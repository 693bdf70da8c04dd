// The two ends of every cast: the release books the hat roll and the cast statistic; the reeled line back at the rod
// settles what came back on the hook (catalogue weight, boat hint, per-size statistic, failed quests) and counts the
// cast on the Keeper and in every quest.
#include "lure/Lure.h"
#include "progression/Progression.h"

namespace game::lure
{
namespace
{
pwl::Var ctrl_cooldown{"ctrl_cooldown"}, weight{"weight"}, cast_count{"cast_count"};
constexpr int32_t kHurtSound = 10;

} // namespace
} // namespace game::lure

PWL_SCRIPT(cast_begin)
{
    using namespace game::lure;
    UserEvent(GearData, 0);
    steam_inc_stat("casts", 1);
    return {};
}

PWL_GLOBAL_SCRIPT(cast_begin)
{
    return {};
}

// Run on the Lure when the reeled line is back at the rod tip.
PWL_SCRIPT(cast_complete)
{
    using namespace game::lure;
    for (pwl::Instance& cat : pwl::with(CatSwim))
        cat[ctrl_cooldown] = 10;
    audio_stop_sound(kReelSound);
    if (!self[hasEquipment])
    {
        if (self[hookedFishSize] > 0)
        {
            const pwl::Value f = self[fish_on_hook];
            const pwl::Value fishLife = Read(f, life), shown = Read(f, display_size);
            const pwl::Value index = Read(f, catalog_index);
            if (index >= 0 && fishLife >= 3)
            {
                const pwl::Value w = CatalogData[weight][shown - 1][index];
                CatalogData[weight][shown - 1][index] = min(w, -5);
                if (shown > 3) CatalogData[weight][shown - 1][index] = min(w, -10);
            }
            if (!Keeper[atOrigin] && Keeper[boatMessageShown] == 1 && fishLife > 0)
            {
                Keeper[boatMessageShown] = 2;
                instance_create(0, 0, Message_HowToBoat2.index());
            }
            steam_inc_stat(pwl::Value("fc_") + string(shown), 1);
            if (fishLife < 3)
            {
                FailQuestsFor(Quest, f);
                audio_play_sound(kHurtSound, 0, false);
            }
        }
        Keeper[counter][0] += 1;
        Keeper[castsSinceLastLure] += 1;
    }
    for (pwl::Instance& q : pwl::with(Quest))
        q[cast_count] += 1;
    UserEvent(QuestEngine, 0);
    return {};
}

PWL_GLOBAL_SCRIPT(cast_complete)
{
    return {};
}
