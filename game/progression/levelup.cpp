// The level-up: one level up, the step's experience spent, stars and the unlock sound, then the level's unlock (a HUD
// icon announced and its message) and the swimming notices. The experience bar runs it in its own context.
#include "hud/Hud.h"
#include "progression/Progression.h"

PWL_DECLARE_SCRIPT(stream_levelup)

namespace game::progression
{
namespace
{
using fish::Keeper;
using fish::x;
using fish::y;
pwl::Object ExperienceBar{"ExperienceBar", 351}, Analytics{"Analytics", 264}, icon_Rods{"icon_Rods", 337},
    icon_Lures{"icon_Lures", 338}, icon_Tools{"icon_Tools", 339}, icon_Boats{"icon_Boats", 340},
    icon_HatsNew{"icon_HatsNew", 341}, icon_NewQuest{"icon_NewQuest", 543}, icon_Catalog{"icon_Catalog", 562},
    Message_QuestUnlock{"Message_QuestUnlock", 421}, Message_RodShop{"Message_RodShop", 418},
    Message_CatalogUnlock{"Message_CatalogUnlock", 377}, Message_LureShop{"Message_LureShop", 398},
    Message_BoatShop{"Message_BoatShop", 375}, Message_ToolShop{"Message_ToolShop", 435},
    Message_HatalogUnlock{"Message_HatalogUnlock", 396}, Message_Trawler{"Message_Trawler", 437},
    Message_QuestMaxUp{"Message_QuestMaxUp", 409}, Message_MythicBuy{"Message_MythicBuy", 399},
    Message_SwimBreathUp{"Message_SwimBreathUp", 432}, Message_SwimStronger{"Message_SwimStronger", 433},
    MessageTwoSize{"MessageTwoSize", 438};
pwl::Sound snd_unlock{"snd_unlock", 18};
pwl::Var level{"level"}, experience{"experience"}, experienceToLevel{"experienceToLevel"}, m{"m"}, text{"text"},
    text2{"text2"};
pwl::Global swim_unlock_level{"swim_unlock_level"};

// An announced icon is available and tinted until it is clicked.
void Announce(const pwl::Object& icon)
{
    fish::Write(icon.index(), fish::image_blend, hud::kHighlight);
    fish::Write(icon.index(), hud::unlocked, true);
}

bool Unlocked(const pwl::Object& icon)
{
    return pwl::Flag(fish::Read(icon.index(), hud::unlocked));
}

void Say(const pwl::Object& message)
{
    instance_create(0, 0, message.index());
}

// The unlock of the level just reached: the first row that matches, else the boat shop for a player who passed level
// 8 without it.
void Unlock(pwl::Instance& self, const pwl::Value& reached)
{
    if (reached == 1)
    {
        Announce(icon_NewQuest);
        Say(Message_QuestUnlock);
    }
    else if (reached == 2)
    {
        Announce(icon_Rods);
        Say(Message_RodShop);
    }
    else if (reached == 3)
    {
        fish::Write(icon_Catalog.index(), hud::unlocked, true);
        Say(Message_CatalogUnlock);
    }
    else if (reached == 5)
    {
        Announce(icon_Lures);
        Say(Message_LureShop);
    }
    else if (reached == 8)
    {
        Announce(icon_Boats);
        Say(Message_BoatShop);
    }
    else if (reached == 14)
    {
        Announce(icon_Tools);
        Say(Message_ToolShop);
    }
    else if (reached == 20)
    {
        if (!Unlocked(icon_HatsNew))
        {
            Announce(icon_HatsNew);
            Say(Message_HatalogUnlock);
        }
    }
    else if (reached == swim_unlock_level)
    {
        self[m] = instance_create(0, 0, MessageTwoSize.index());
        pwl::at(self[m], text) = "Swimming Unlocked";
        pwl::at(self[m], text2) = "Press ESC to check Controls.";
    }
    else if (reached == 27)
        Say(Message_Trawler);
    else if (reached == 15 || reached == 30)
    {
        fish::Write(icon_NewQuest.index(), fish::image_blend, hud::kHighlight);
        Say(Message_QuestMaxUp);
    }
    else if (reached == 45)
        Say(Message_MythicBuy);
    else if (reached != 50 && reached > 8 && !Unlocked(icon_Boats)) // level 50 has a row of its own that does nothing
    {
        Announce(icon_Boats);
        Say(Message_BoatShop);
    }
}
} // namespace
} // namespace game::progression

PWL_SCRIPT(levelup)
{
    using namespace game::progression;
    Keeper[level] = Keeper[level] + 1;
    Keeper[experience] = Keeper[experience] - ExperienceBar[experienceToLevel][Keeper[level]];
    ExperienceBar[experience] = 0;
    stream_levelup();
    game::hud::audio_play_sound(snd_unlock.index(), 0, false);
    const pwl::Value reached = Keeper[level];
    Unlock(self, reached);
    if (reached > 25 && (reached - 25) % 3 == 0) instance_create(self[x], self[y], Message_SwimBreathUp.index());
    if (reached == 42) instance_create(self[x], self[y], Message_SwimStronger.index());
    pwl::with(Analytics, [&] { game::fish::event_user(2); });
    return {};
}

PWL_GLOBAL_SCRIPT(levelup)
{
    return {};
}
