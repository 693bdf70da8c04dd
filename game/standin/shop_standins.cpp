// Stand-ins for the HUD objects the shop talks to until the HUD's own land: the pop-up messages a purchase or a
// refusal shows (text only), the tools' `active` flags (false at creation) and the Back icon (a click or Backspace
// closes every menu; shown only while one is open).
#include "hud/Hud.h"
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var text{"text"}, active{"active"}, DISPLAY_DURATION{"DISPLAY_DURATION"};
pwl::Object Minimap{"Minimap", 447}, SonarPanel{"SonarPanel", 449}, SonarPanelAdvanced{"SonarPanelAdvanced", 448},
    GearMenu{"GearMenu", 333};
pwl::Function keyboard_check_pressed{"keyboard_check_pressed"};

// A toggled tool's message: which way it went, read from the tool at the message's creation.
void Toggled(pwl::Instance& self, const pwl::Object& tool, const char* on, const char* off)
{
    action_inherited();
    const bool now =
        game::fish::instance_exists(tool.index()) && static_cast<bool>(game::fish::Read(tool.index(), active));
    self[text] = now ? on : off;
    self[DISPLAY_DURATION] = 30;
}

void Text(pwl::Instance& self, const char* line)
{
    action_inherited();
    self[text] = line;
}

// Whether a menu is open.
bool MenuOpen()
{
    return static_cast<bool>(game::fish::instance_exists(game::hud::Handler.index()));
}

void CloseMenus()
{
    for (pwl::Instance& menu : pwl::with(game::hud::Handler))
    {
        (void)menu;
        game::fish::instance_destroy();
    }
}
} // namespace
} // namespace game::standin

PWL_EVENT(Message_MoreMoney, Create, 0)
{
    game::standin::Text(self, "Not enough money!");
}
PWL_EVENT(Message_SellBigfish, Create, 0)
{
    game::standin::Text(self, "This fish is big! Sell it!");
}
PWL_EVENT(Message_BoatHasFish, Create, 0)
{
    game::standin::Text(self, "Sell your fish first!");
}
PWL_EVENT(Message_HowToMove, Create, 0)
{
    game::standin::Text(self, "Use the arrow keys or [A] and [D]#to move your boat.");
}
PWL_EVENT(Message_TechBoat, Create, 0)
{
    game::standin::Text(self, "Tech Boat can now be purchased!");
}
PWL_EVENT(Message_DeepSonar, Create, 0)
{
    game::standin::Text(self, "Deep Sonar Unlocked");
}
PWL_EVENT(Message_MoreQuests, Create, 0)
{
    game::standin::Text(self, "Complete more quests!");
}
PWL_EVENT(Message_Minimap, Create, 0)
{
    using namespace game::standin;
    Toggled(self, Minimap, "Minimap enabled!", "Minimap disabled!");
}
PWL_EVENT(Message_Radar, Create, 0)
{
    using namespace game::standin;
    Toggled(self, SonarPanel, "Sonar enabled!", "Sonar disabled!");
}
PWL_EVENT(Message_DeepSonarEnabled, Create, 0)
{
    using namespace game::standin;
    Toggled(self, SonarPanelAdvanced, "Deep sonar enabled!", "Deep sonar disabled!");
}

PWL_EVENT(Minimap, Create, 0)
{
    using namespace game::standin;
    SayOnce("The minimap is a stand-in: it keeps its switch and draws nothing yet.");
    self[active] = false;
}

PWL_EVENT(icon_Cancel, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[unlocked] = true;
}

// Shown only while a menu other than the worn hat's is open.
PWL_EVENT(icon_Cancel, User, 1)
{
    using namespace game::hud;
    using namespace game::standin;
    action_inherited();
    self[hidden] = !MenuOpen() || game::fish::instance_exists(GearMenu.index()) || game::fish::Keeper[hide_ui];
}

PWL_EVENT(icon_Cancel, Step, 0)
{
    using namespace game::standin;
    if (MenuOpen() && keyboard_check_pressed(8)) CloseMenus();
}

PWL_EVENT(icon_Cancel, User, 0)
{
    using namespace game::standin;
    action_inherited();
    CloseMenus();
}
