// The tool table and the tool shop: the minimap and the two sonar panels of the HUD. A tool is offered (0) once the
// game allows it, bought after enough completed quests and for its price, and from then on (1) its card switches it
// off and on; every click closes the shop.
#include "shop/Shop.h"

namespace game::shop
{
namespace
{
struct Tool
{
    const char* name;
    double cost, quests;
    const pwl::Object& item;
    const pwl::Object& message;
    const char* desc;
};
const Tool kTools[] = {
    {"Minimap", 5000, 10, Minimap, Message_Minimap, "See fish that#are swimming just#below the hook."},
    {"Sonar", 125000, 20, SonarPanel, Message_Radar, "Sonar panel that#reveals where fish#are swimming."},
    {"Deep Sonar", 1200000, 30, SonarPanelAdvanced, Message_DeepSonarEnabled, "Resolve images#at incredible#depth."},
};
// The Keeper's count of completed quests.
constexpr int32_t kQuestsDone = 5;
} // namespace
} // namespace game::shop

PWL_EVENT(ToolData, Create, 0)
{
    using namespace game::shop;
    act_like_singleton();
    self[nItems] = 3;
    const double codes[] = {0, 0, -1, -1, -1};
    for (int32_t id = 0; id < 5; ++id)
        self[unlocked][id] = codes[id];
    for (int32_t id = 0; id < 3; ++id)
        self[cost][id] = kTools[id].cost;
    for (int32_t id = 0; id < 3; ++id)
        self[quests][id] = kTools[id].quests;
    for (int32_t id = 0; id < 3; ++id)
    {
        self[name][id] = kTools[id].name;
        self[item][id] = kTools[id].item.index();
        self[message][id] = kTools[id].message.index();
        self[desc][id] = kTools[id].desc;
    }
}

PWL_EVENT(ToolMenu, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    self[data_object] = ToolData.index();
    self[card_type] = ToolCard.index();
}

PWL_EVENT(ToolCard, User, 1)
{
    using namespace game::shop;
    const pwl::Value id = self[item_id];
    game::hud::draw_self();
    DrawTitle(self, ToolData[name][id]);
    game::hud::draw_sprite_ext(spr_tool_pictures.index(), id, self[x] + 76, self[y] + 82, 1, 1, 0, kWhite, 1);
    if (ToolData[unlocked][id] == 0)
    {
        const pwl::Value done = Keeper[counter][kQuestsDone], needed = ToolData[quests][id];
        if (done < needed)
            DrawForSale(self, pwl::Value("Do ") + string(needed - done) + " more", "quests!");
        else
            DrawForSale(self, "Unlock for:", number_to_dollar_string(ToolData[cost][id]));
    }
    DrawDescription(self, 13, ToolData[desc][id]);
}

// Buy when not owned (quests first, then money); an owned tool (also one just bought) is switched and says so.
PWL_EVENT(ToolCard, User, 0)
{
    using namespace game::shop;
    action_inherited();
    const pwl::Value id = self[item_id];
    if (!ToolData[unlocked][id])
    {
        if (Keeper[counter][kQuestsDone] < ToolData[quests][id])
            Say(Message_MoreQuests);
        else if (Keeper[dollars] < ToolData[cost][id])
            Say(Message_MoreMoney);
        else
        {
            ToolData[unlocked][id] = 1;
            tool_was_purchased(id);
            Keeper[dollars] = Keeper[dollars] - ToolData[cost][id];
        }
    }
    if (ToolData[unlocked][id])
    {
        for (pwl::Instance& tool : pwl::with(ToolData[item][id]))
            tool[active] = !tool[active];
        instance_create(0, 0, ToolData[message][id]);
    }
    DestroyAll(ToolMenu);
}
