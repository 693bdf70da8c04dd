// The boat table and the boat shop. BoatData holds the eight choices from "No Boat" to the Tech Boat (-1 hidden,
// 0 for sale, 1 owned); its Step offers the boat after an owned one and the Tech Boat once the two catalogue catches
// are made; its Draw shows the boat's catch out on the water. A BoatCard buys a boat on sale (offering the next two,
// never the Tech Boat) and switches to an owned one; no purchase or switch while fish are aboard or the net is out.
#include "shop/Shop.h"

namespace game::shop
{
namespace
{
pwl::Object Boat1{"Boat1", 635}, Boat2{"Boat2", 636}, Boat3{"Boat3", 637}, Boat4{"Boat4", 638}, Boat5{"Boat5", 639},
    Boat6{"Boat6", 640}, Boat7{"Boat7", 641};
pwl::Var atOrigin{"atOrigin"}, state{"state"};
pwl::Function panel_line_height{"string_height"};

struct Choice
{
    const char* name;
    const pwl::Object* boat;
    int32_t disp;
    double cost, code;
    const char* desc;
};
const Choice kBoats[] = {
    {"No Boat", nullptr, 445, 0, 1, "Fish from the shore!"},
    {"Basic Boat", &Boat1, 446, 35000, 0, "A slow moving boat#that can't travel far#from shore."},
    {"Good Boat", &Boat2, 447, 120000, 0, "An improved boat#that holds up to#eight fish."},
    {"Speed Boat", &Boat3, 448, 240000, -1, "Travels faster than#other boats but#holds fewer fish."},
    {"Dark Boat", &Boat4, 449, 360000, -1, "Decreases battery#drain on lightbulbs#by half!"},
    {"Luxury Boat", &Boat5, 450, 720000, -1, "Travels quite far#but isn't very fast."},
    {"Collier", &Boat6, 451, 1500000, -1, "Travels quickly and#holds many fish."},
    {"Tech Boat", &Boat7, 452, 5000000, -1, "Penetrates sonar#jammers."},
};
// The catalogue entries whose catches reveal the Tech Boat: the Abyssal and the Phase.
constexpr int32_t kAbyssal[2] = {3, 9}, kPhase[2] = {0, 41};
// Whether the boat of a choice is the one in use: its object's instance is out, or, for "No Boat", none is.
bool BoatInUse(const pwl::Value& id)
{
    const pwl::Value model = BoatData[object][id];
    if (!(model > 0)) return !Exists(Boat);
    for (pwl::Instance& boat : pwl::with(Boat))
        if (boat[game::fish::object_index] == model) return true;
    return false;
}
// The in-use tint: the rod shop's pale green at its palest.
const int32_t kInUseTint = 220 << 16 | 255 << 8 | 200;
} // namespace
} // namespace game::shop

PWL_EVENT(BoatData, Create, 0)
{
    using namespace game::shop;
    act_like_singleton();
    int32_t id = 0;
    for (const Choice& b : kBoats)
        self[unlocked][id++] = b.code;
    id = 0;
    for (const Choice& b : kBoats)
        self[cost][id++] = b.cost;
    id = 0;
    for (const Choice& b : kBoats)
    {
        self[name][id] = b.name;
        self[object][id] = b.boat ? b.boat->index() : -1;
        self[disp][id] = b.disp;
        self[desc][id] = b.desc;
        ++id;
    }
    self[nItems] = array_length_1d(self[unlocked]);
    self[game::fish::depth] = -21;
}

// The boat after an owned one is at least for sale; both catalogue catches reveal the Tech Boat, once.
PWL_EVENT(BoatData, Step, 0)
{
    using namespace game::shop;
    for (self[i] = 1; self[i] <= 6; self[i] += 1)
        if (self[unlocked][self[i] - 1] > 0) self[unlocked][self[i]] = max(0, self[unlocked][self[i]]);
    if (!Exists(CatalogData)) return;
    const pwl::Value caught = CatalogData[count];
    if (caught[kAbyssal[0]][kAbyssal[1]] > 0 && caught[kPhase[0]][kPhase[1]] > 0 && self[unlocked][7] < 0)
    {
        Say(Message_TechBoat);
        self[unlocked][7] = 0;
    }
}

// The boat's catch, top middle of the screen, while the player is out on the water with nothing else going on.
PWL_EVENT(BoatData, Draw, 0)
{
    using namespace game::shop;
    if (!game::hud::InMainView() || !Exists(Boat) || Exists(Handler)) return;
    if (Keeper[atOrigin] || !Camera[atOrigin] || Lure[state] != 0 || Rod[state] != 0 || Keeper[game::hud::hide_ui])
        return;
    self[base_x] = round(__view_get(game::view_selector::x, pwl::builtin(game::hud::view_current)) + 300);
    self[base_y] = round(__view_get(game::view_selector::y, pwl::builtin(game::hud::view_current)) + 8);
    game::hud::draw_set_font(fnt_panel.index());
    game::hud::draw_set_halign(0);
    game::hud::draw_set_valign(0);
    const pwl::Value fish = pwl::Value("Fish: ") + string(Boat[fish_count]) + "/" + string(Boat[fish_limit]);
    const pwl::Value worth = pwl::Value("Value: ") + number_to_dollar_string(Boat[fish_value] + Boat[trawler_value]);
    // The panel stands at the top of the view, over the day sky, which its light lines do not read on: they lie on
    // one dark tag of their own, as the messages do.
    const pwl::Value widest =
        max(game::hud::string_width("Boat") + 9, game::hud::string_width(fish), game::hud::string_width(worth));
    game::hud::DrawTextTag(self[base_x] + 6, self[base_y] + 2, self[base_x] + 6 + widest,
                           self[base_y] + 38 + panel_line_height(worth));
    game::hud::draw_set_colour(Colors[ui_light]);
    draw_text_shadowed(self[base_x] + 15, self[base_y] + 2, "Boat");
    draw_text_shadowed(self[base_x] + 6, self[base_y] + 20, fish);
    draw_text_shadowed(self[base_x] + 6, self[base_y] + 38, worth);
}

PWL_EVENT(BoatMenu, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    OpenShopMenu(self, BoatData, BoatCard);
    self[card_width] = 4;
}

PWL_EVENT(BoatMenu, Destroy, 0)
{
    game::shop::CloseShopMenu();
}

PWL_EVENT(BoatCard, User, 1)
{
    using namespace game::shop;
    const pwl::Value id = self[item_id];
    // The boat in use is tinted pale green, as the rod shop marks the equipped rod.
    self[game::fish::image_blend] = BoatInUse(id) ? kInUseTint : kWhite;
    game::hud::draw_self();
    DrawTitle(self, BoatData[name][id]);
    game::hud::draw_sprite_ext(BoatData[disp][id], 0, self[x] + 76, self[y] + 85, 1, 1, 0, kWhite, 1);
    if (BoatData[unlocked][id] == 0) DrawForSale(self, "Unlock for:", number_to_dollar_string(BoatData[cost][id]));
    DrawDescription(self, 15, BoatData[desc][id]);
}

// Buy (if not owned) and switch; every click closes the shop.
PWL_EVENT(BoatCard, User, 0)
{
    using namespace game::shop;
    action_inherited();
    const pwl::Value id = self[item_id];
    bool aboard = Exists(Net);
    for (pwl::Instance& boat : pwl::with(Boat))
        if (boat[fish_count] != 0) aboard = true;
    if (aboard)
        Say(Message_BoatHasFish);
    else
    {
        if (!BoatData[unlocked][id])
        {
            if (Keeper[dollars] < BoatData[cost][id])
                Say(Message_MoreMoney);
            else
            {
                BoatData[unlocked][id] = 1;
                for (self[i] = 1; self[i] <= 2; self[i] += 1)
                    if (id + self[i] < BoatData[nItems] - 1 && BoatData[unlocked][id + self[i]] == -1)
                        BoatData[unlocked][id + self[i]] = 0;
                Keeper[dollars] -= BoatData[cost][id];
                boat_was_unlocked(id);
            }
        }
        if (BoatData[unlocked][id])
        {
            DestroyAll(Boat);
            if (BoatData[object][id] > 0) instance_create(0, 0, BoatData[object][id]);
        }
    }
    DestroyAll(BoatMenu);
}
