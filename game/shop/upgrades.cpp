// The rod upgrades: UpgradeData (the 19 upgrades, what sits in each of the six rods' eight slots, the icon grid of the
// equipped rod), the price and unlock scripts, the two menus that take turns (the slot menu and the upgrade menu) and
// their cards (UpgradeSlot: fill, or empty after a warning; UpgradeCard: buy within the limits).
#include "rod/Rod.h"
#include "shop/Gear.h"
#include "shop/Shop.h"

PWL_DECLARE_SCRIPT(calculate_upgrade_cost)

namespace game::shop
{
namespace
{
inline pwl::Object UpgradeData{"UpgradeData", 277}, UpgradeMenu{"UpgradeMenu", 332}, UpgradeSlot{"UpgradeSlot", 356},
    UpgradeCard{"UpgradeCard", 357}, Message_TooManyUpgrades{"Message_TooManyUpgrades", 390},
    Message_NoDullGlitter{"Message_NoDullGlitter", 392}, Message_NoFishOnRod{"Message_NoFishOnRod", 388},
    Message_AttractRepel{"Message_AttractRepel", 389}, Message_NewUpgrades{"Message_NewUpgrades", 419},
    Message_NewTool{"Message_NewTool", 420}, ExperienceBar{"ExperienceBar", 351};
inline pwl::Sprite spr_upgrade_icons{"spr_upgrade_icons", 433, 20}, spr_upgrade_backdrop{"spr_upgrade_backdrop", 434};
inline pwl::Sound snd_unlock{"snd_unlock", 18};

pwl::Var unlocks{"unlocks"}, desc2{"desc2"}, upg{"upg"}, slot_id{"slot_id"}, card_id{"card_id"},
    confirmDestroy{"confirmDestroy"}, str{"str"}, icon_scale{"icon_scale"}, icon_x{"icon_x"}, icon_y{"icon_y"},
    sprite{"sprite"}, width{"width"}, height{"height"}, scale{"scale"}, gap{"gap"}, ix{"ix"}, iy{"iy"},
    spawn_order{"spawn_order"}, spawns{"spawns"}, delay{"delay"}, scouts{"scouts"}, weights{"weights"},
    feathers{"feathers"}, attracts{"attracts"}, repels{"repels"}, allowUpgrades{"allowUpgrades"},
    gear_upgrade_scalar{"gear_upgrade_scalar"}, fish{"fish"}, object_id{"object_id"}, image_yscale{"image_yscale"},
    image_blend{"image_blend"};
pwl::Function object_get_sprite{"object_get_sprite"}, sprite_get_height{"sprite_get_height"},
    sprite_get_width{"sprite_get_width"}, draw_sprite_part_ext{"draw_sprite_part_ext"},
    audio_is_playing{"audio_is_playing"}, sprite_exists{"sprite_exists"};

constexpr int32_t kUpgrades = 19, kRods = 6, kSlots = 8;

// The upgrade table: name, price factor, long and short description.
struct UpgradeRow
{
    const char* name;
    double cost;
    const char* desc;
    const char* desc2;
};
constexpr UpgradeRow kUpgradeRows[kUpgrades] = {
    {"Scouting", 0.05,
     "Your line will NOT be automatically reeled in after a failed cast. You can still catch hats or discover new "
     "fish!",
     "You will continue sinking when you lose your bait."},
    {"Diving Lure", 0.15, "Increases lure sink speed. Slightly reduces reel speed. This stacks.",
     "Your line sinks faster."},
    {"Rising Lure", 0.2, "Reeling causes your lure to rise. This stacks up to 2 times.",
     "Reeling causes your lure to rise."},
    {"Improved Crank", 0.3, "Increases reel speed. This stacks.", "Your reel speed is increased."},
    {"Attract", 0.07,
     "Only available if there is a fish on your rod. This species will be more attracted to your lure. This stacks "
     "up to 3 times.",
     "This fish is more attracted to your lure."},
    {"Repel", 0.1,
     "Only available if there is a fish on your rod. This species will be more likely to ignore your lure. This "
     "stacks up to 3 times.",
     "This fish is less attracted to your lure."},
    {"Crankbait", 0.4,
     "Fish ignore small bait unless you reel. Fish are less attracted to medium bait unless you reel.",
     "Fish are less attracted to your lure unless reeling."},
    {"Bait Guard", 1.2, "Small fish are unable to eat large bait.", "Small fish are unable to eat large bait."},
    {"Gauge", 0.2, "Upgrade the strength of your line, making it harder to snap. This stacks.",
     "Your line is thicker."},
    {"Glitterbait", 0.6, "All fish are more attracted to your lure. This stacks up to 3 times.",
     "All fish are more attracted to your lure."},
    {"Stealthbait", 0.8, "All fish are less attracted to your lure. This stacks up to 3 times.",
     "All fish are less attracted to your lure."},
    {"Retract", 0.05, "Reel in your line more quickly after a failed cast. More effective at longer distances.",
     "Reel in quickly after a failed cast."},
    {"Cast Shield", 0.5,
     "Fish will ignore your lure for the first few seconds of each cast. Reeling disables cast shield.",
     "Your lure is protected at the start of a cast."},
    {"Detonator", 0.4, "Detonate bombs early by right clicking.", "Detonate bombs early by right clicking."},
    {"Bomb Stack", 0.4, "Allows you to stack up to 5 bombs.", "Bombs can stack up to 5 times."},
    {"Cast Finesse", 0.2, "Click to hold the line when casting, enabling shorter or more complex casts.",
     "You can hold the line when casting."},
    {"Sinker", 0.8, "The lure sinks at the bottom of your cast. Maximum depth increases with rod level.",
     "Your lure will sink."},
    {"Flick", 0.5, "Hit CTRL to flick the line towards the mouse if it is snagged. This may break the line.",
     "Flick the rod to free a snagged line."},
    {"Bulbguard", 0.8, "Makes lightbulb lure last longer, and prevents bulbeaters from snacking on it.",
     "Prevent bulbeaters from busting your bulb."},
};

// The order the upgrade menu deals its cards in.
constexpr int32_t kSpawnOrder[kUpgrades] = {0, 11, 1, 2, 3, 8, 4, 5, 9, 10, 12, 13, 14, 15, 6, 7, 16, 17, 18};

// Draws the top-left square of a fish's sprite under an icon frame, scaled to the frame's width. A species without a
// sprite, or with a sprite of no height, gets no clip (the scale would divide by zero).
void DrawSpeciesClip(pwl::Instance& self, const pwl::Value& species)
{
    self[sprite] = object_get_sprite(species);
    if (self[sprite] < 0 || !sprite_exists(self[sprite])) return;
    self[width] = sprite_get_height(self[sprite]);
    self[height] = self[width];
    if (self[width] <= 0) return;
    self[scale] = sprite_get_width(spr_upgrade_icons.index()) / self[width] * self[icon_scale];
    draw_sprite_part_ext(self[sprite], 0, 0, 0, self[width], self[height], self[icon_x], self[icon_y], self[scale],
                         self[scale], kWhite, 1);
}

// The refusal of the limits table for an upgrade on the rod as of its last recompute.
bool OverLimit(int32_t id)
{
    using game::rod::upg::bait_guard;
    const auto flag = [](int32_t entry) { return static_cast<bool>(Rod[upgrades][entry]); };
    switch (id)
    {
    case 0:
        return Rod[scouts] >= 1;
    case 1:
        return Rod[weights] >= 8;
    case 2:
        return Rod[feathers] >= 2;
    case 3:
        return false;
    case 4:
        return Rod[attracts] >= 3;
    case 5:
        return Rod[repels] >= 3;
    case 6:
        return flag(rod::upg::crankbait);
    case 7:
        return flag(bait_guard);
    case 8:
        return Rod[upgrades][rod::upg::gauge] >= 8;
    case 9:
        return Rod[upgrades][rod::upg::glitter] >= 3;
    case 10:
        return Rod[upgrades][rod::upg::stealth] >= 3;
    case 11:
        return flag(rod::upg::retract);
    case 12:
        return flag(rod::upg::cast_shield);
    case 13:
        return flag(rod::upg::detonator);
    case 14:
        return flag(rod::upg::bomb_stack);
    case 15:
        return flag(rod::upg::cast_finesse);
    case 16:
        return flag(rod::upg::sinker);
    case 17:
        return flag(rod::upg::flick);
    default:
        return flag(rod::upg::bulbguard);
    }
}

} // namespace
} // namespace game::shop

PWL_EVENT(UpgradeData, Create, 0)
{
    using namespace game::shop;
    act_like_singleton();
    // The rod and tool tables come up with the upgrade table (no controller list names them).
    for (const pwl::Object* table : {&RodData, &ToolData})
        if (!Exists(*table)) instance_create(0, 0, table->index());
    for (int32_t k = 0; k < kUpgrades; ++k)
        self[unlocks][k] = 0;
    self[unlocks][1] = 1;
    for (int32_t k = 0; k < kUpgrades; ++k)
        self[name][k] = kUpgradeRows[k].name;
    for (int32_t k = 0; k < kUpgrades; ++k)
        self[desc][k] = kUpgradeRows[k].desc;
    for (int32_t k = 0; k < kUpgrades; ++k)
        self[desc2][k] = kUpgradeRows[k].desc2;
    for (int32_t k = 0; k < kUpgrades; ++k)
        self[cost][k] = kUpgradeRows[k].cost;
    for (int32_t r = 0; r < kRods; ++r)
        for (int32_t s = 0; s < kSlots; ++s)
            self[upg][r][s] = s <= 2 + r ? -1 : -2;
    for (int32_t r = 0; r < kRods; ++r)
        for (int32_t s = 0; s < kSlots; ++s)
            self[object][r][s] = -1;
    self[nItems] = array_length_1d(self[unlocks]);
}

namespace game::shop
{
namespace
{
// Where the grid of the equipped rod's upgrade icons lies in view 0: its first icon's corner, the step between icons
// and an icon's side.
constexpr double kGridGap = 30, kGridScale = 0.5;
double GridLeft()
{
    return pwl::Library::round(__view_get(game::view_selector::x, 0) + 10).real();
}
double GridTop()
{
    return pwl::Library::round(__view_get(game::view_selector::y, 0) + __view_get(game::view_selector::height, 0) - 35)
        .real();
}

// The slot of the equipped rod whose icon lies under the pointer, -1 for none (or while the grid is not shown).
int32_t UpgradeIconAtPointer()
{
    if (!Exists(UpgradeData) || !Rod[allowUpgrades] || Keeper[game::hud::hide_ui]) return -1;
    const double mx = pwl::Value(pwl::builtin(mouse_x)).real(), my = pwl::Value(pwl::builtin(mouse_y)).real();
    const double side = pwl::Value(sprite_get_width(spr_upgrade_icons.index())).real() * kGridScale;
    const double bx = GridLeft(), by = GridTop();
    const pwl::Value rod = Rod[rod_id];
    for (int32_t k = 0; k < kSlots; ++k)
    {
        if (UpgradeData[upg][rod][k] < -1) break;
        const double left = bx + (k % 3) * kGridGap, top = by - (k / 3) * kGridGap;
        if (mx >= left && mx < left + side && my >= top && my < top + side) return k;
    }
    return -1;
}

// Where the tip's box ends at its foot: at the pointer, but never lower than a little above the level bar's tag (the
// bar and its "Lvl." label lie beside the grid's first row, at the foot of the view, and would be drawn over the box).
double TipFoot(double pointerY)
{
    if (!Exists(ExperienceBar)) return pointerY;
    const double tagTop =
        __view_get(game::view_selector::y, 0).real() + Read(ExperienceBar.index(), offset_y).real() - 1;
    return std::min(pointerY, tagTop - 3);
}

// The slot's own texts, as its slot card gives them (the empty slot's line, or the upgrade's name and short
// description), in a box that rises from the pointer (the grid sits at the foot of the view), clear of the level bar.
void UpgradeIconBox(pwl::Instance& self, int32_t k)
{
    namespace hud = game::hud;
    const pwl::Value rod = Rod[rod_id], u = self[upg][rod][k];
    pwl::Value text = "[Empty Upgrade Slot]";
    if (u != -1)
    {
        text = UpgradeData[name][u];
        const pwl::Value species = UpgradeData[object][rod][k];
        if (species >= 0) text = text + " " + fish_object_to_name(species);
        text = text + "#" + UpgradeData[desc2][u];
    }
    hud::draw_set_font(fnt_desc.index());
    hud::draw_set_halign(0);
    hud::draw_set_valign(0);
    const pwl::Value lines = hud::string_hash_to_newline(text);
    const double h = pwl::Value(string_height_ext(lines, 20, 280)).real() + 20;
    const double mx = pwl::Value(pwl::builtin(mouse_x)).real(),
                 my = TipFoot(pwl::Value(pwl::builtin(mouse_y)).real()) - h;
    hud::draw_set_colour(Colors[ui_dark]);
    draw_rectangle(mx + 1, my + 1, mx + 299, my + h - 1, false);
    hud::draw_set_colour(Colors[ui_light]);
    draw_rectangle(mx, my, mx + 300, my + h, true);
    draw_text_ext(mx + 10, my + 10, lines, 20, 280);
}
} // namespace

bool PointerOnUpgradeIcons()
{
    return UpgradeIconAtPointer() >= 0;
}
} // namespace game::shop

// The equipped rod's slots as icons in rows of three, bottom-left of view 0, the first row lowest.
PWL_EVENT(UpgradeData, Draw, 0)
{
    using namespace game::shop;
    if (!Rod[allowUpgrades] || !game::hud::InMainView() || Keeper[game::hud::hide_ui]) return;
    self[base_x] = GridLeft();
    self[base_y] = GridTop();
    self[gap] = kGridGap;
    self[icon_scale] = kGridScale;
    const pwl::Value rod = Rod[rod_id];
    for (int32_t k = 0; k < kSlots; ++k)
    {
        self[i] = k;
        const pwl::Value u = self[upg][rod][k];
        if (u < -1) break;
        self[ix] = k % 3;
        self[iy] = k / 3;
        self[icon_x] = self[base_x] + self[ix] * self[gap];
        self[icon_y] = self[base_y] - self[iy] * self[gap];
        if (self[object][rod][k] >= 0) DrawSpeciesClip(self, self[object][rod][k]);
        game::hud::draw_sprite_ext(spr_upgrade_icons.index(), u + 1, self[icon_x], self[icon_y], self[icon_scale],
                                   self[icon_scale], 0, kWhite, 1);
    }
    const int32_t k = UpgradeIconAtPointer();
    if (k >= 0) UpgradeIconBox(self, k);
}

// (upgrade, rod) The price: the rod's price times the upgrade's factor and the worn hat's scalar, divided by the rod
// number from rod 2 on, up to whole hundreds and at least 300.
PWL_SCRIPT(calculate_upgrade_cost)
{
    using namespace game::shop;
    const int32_t u = args[0].int32(), r = args[1].int32();
    const double f = pwl::Value(UpgradeData[cost][u]).real(), p = pwl::Value(RodData[cost][r]).real(),
                 s = pwl::Value(Keeper[gear_upgrade_scalar][u]).real();
    const double c = f * p * s / std::max(1.0, args[1].real());
    return std::max(300.0, std::ceil(c / 100) * 100);
}

// (upgrade) Offers the upgrade from now on and tells the player.
PWL_SCRIPT(UnlockUpgrade)
{
    using namespace game::shop;
    if (!audio_is_playing(snd_unlock.index())) game::hud::audio_play_sound(snd_unlock.index(), 0, false);
    Write(icon_Rods.index(), image_blend, make_colour_rgb(255, 128, 128));
    Say(Message_NewUpgrades);
    UpgradeData[unlocks][args[0]] = 1;
    return {};
}

// (tool) Puts the tool on sale and tells the player.
PWL_SCRIPT(UnlockTool)
{
    using namespace game::shop;
    if (!audio_is_playing(snd_unlock.index())) game::hud::audio_play_sound(snd_unlock.index(), 0, false);
    Write(icon_Tools.index(), image_blend, make_colour_rgb(255, 128, 128));
    Say(Message_NewTool);
    ToolData[unlocked][args[0]] = 0;
    return {};
}

// (weight) The rarity label of a hat's spawn weight (compared as the engine compares numbers).
PWL_SCRIPT(weight_to_rarity_string)
{
    static const pwl::Value common = pwl::Value::Literal("[Common]"), uncommon = pwl::Value::Literal("[Uncommon]"),
                            rare = pwl::Value::Literal("[Rare]"), legendary = pwl::Value::Literal("[Legendary]"),
                            discovered = pwl::Value::Literal("[Discovered]");
    const pwl::Value w = args[0];
    if (w.undefined()) return discovered;
    if (w >= 6) return common;
    if (w >= 4) return uncommon;
    if (w >= 2) return rare;
    if (w > 0) return legendary;
    return discovered;
}

// One slot card per slot of the equipped rod, two to a row.
PWL_EVENT(UpgradeSlotMenu, Alarm, 0)
{
    using namespace game::shop;
    self[r] = instance_create(self[x], self[y], UpgradeSlot.index());
    self[r][slot_id] = self[iCard];
    if ((self[iCard] + 1) % 2 == 0)
    {
        self[x] = self[game::hud::ORIGIN_X];
        self[y] += self[Y_GAP];
    }
    else
        self[x] += self[X_GAP];
    self[iCard] += 1;
    while (self[iCard] < kSlots && UpgradeData[upg][Rod[rod_id]][self[iCard]] == -2)
        self[iCard] += 1;
    if (self[iCard] < kSlots)
        self[game::hud::alarm][0] = self[DELAY];
    else
        self[game::hud::done_spawning] = true;
}

PWL_EVENT(UpgradeMenu, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    self[Y_GAP] = 40;
    for (int32_t k = 0; k < kUpgrades; ++k)
        self[spawn_order][k] = kSpawnOrder[k];
    self[spawns] = 0;
}

// One card per offered upgrade in the dealing order; rows count dealt cards, so upgrades not offered leave no gap.
PWL_EVENT(UpgradeMenu, Alarm, 0)
{
    using namespace game::shop;
    const pwl::Value id = self[spawn_order][self[iCard]];
    if (UpgradeData[unlocks][id])
    {
        self[delay] = self[DELAY];
        self[r] = instance_create(self[x], self[y], UpgradeCard.index());
        self[r][card_id] = id;
        self[spawns] += 1;
        if (self[spawns] % 2 == 0)
        {
            self[x] = self[game::hud::ORIGIN_X];
            self[y] += self[Y_GAP];
        }
        else
            self[x] += self[X_GAP];
    }
    else
        self[delay] = 1;
    self[iCard] += 1;
    if (self[iCard] <= kUpgrades - 1)
        self[game::hud::alarm][0] = self[delay];
    else
        self[game::hud::done_spawning] = true;
}

PWL_EVENT(UpgradeSlot, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    self[confirmDestroy] = false;
}

PWL_EVENT(UpgradeSlot, User, 1)
{
    using namespace game::shop;
    namespace hud = game::hud;
    const pwl::Value rod = Rod[rod_id];
    const pwl::Value u = UpgradeData[upg][rod][self[slot_id]];
    const pwl::Value w = self[hud::sprite_width], h = self[hud::sprite_height];
    hud::draw_self();
    if (u == -1)
    {
        hud::draw_set_font(fnt_ui.index());
        hud::draw_set_colour(Colors[ui_dark]);
        hud::draw_set_halign(1);
        hud::draw_set_valign(1);
        hud::draw_text(self[x] + w * 0.5, self[y] + h * 0.5, hud::string_hash_to_newline("[Empty Upgrade Slot]"));
        return;
    }
    hud::draw_set_font(fnt_ui.index());
    hud::draw_set_colour(Colors[ui_light2]);
    hud::draw_set_halign(0);
    hud::draw_set_valign(0);
    const pwl::Value species = UpgradeData[object][rod][self[slot_id]];
    self[str] = UpgradeData[name][u];
    if (species >= 0) self[str] = self[str] + " " + fish_object_to_name(species);
    draw_text_shadowed2(self[x] + 8, self[y] + 3, self[str]);
    hud::draw_set_font(fnt_desc.index());
    pwl::Value line;
    if (self[confirmDestroy])
    {
        hud::draw_set_colour(128);
        line = "Are you sure you wish to remove this upgrade? You will not receive a refund.";
    }
    else
    {
        hud::draw_set_colour(Colors[ui_dark]);
        self[str] = UpgradeData[desc2][u];
        line = self[str];
    }
    hud::draw_text_ext(self[x] + 12, self[y] + 33, hud::string_hash_to_newline(line), 20, 270);
    self[icon_scale] = 0.5;
    self[icon_x] = self[x] + w - 35;
    self[icon_y] = self[y] + h - 45;
    hud::draw_sprite_ext(spr_upgrade_backdrop.index(), 0, self[icon_x], self[icon_y], self[icon_scale],
                         self[icon_scale], 0, kWhite, 1);
    if (species >= 0) DrawSpeciesClip(self, species);
    hud::draw_sprite_ext(spr_upgrade_icons.index(), u + 1, self[icon_x], self[icon_y], self[icon_scale],
                         self[icon_scale], 0, kWhite, 1);
}

// A filled slot: the first click arms the warning (on this card only), the second empties it without refund. An
// empty slot: remember it on the rod and switch to the upgrade menu.
PWL_EVENT(UpgradeSlot, User, 0)
{
    using namespace game::shop;
    action_inherited();
    const pwl::Value rod = Rod[rod_id], slot = self[slot_id];
    if (UpgradeData[upg][rod][slot] != -1)
    {
        if (self[confirmDestroy])
        {
            UpgradeData[upg][rod][slot] = -1;
            UpgradeData[object][rod][slot] = -1;
            upgrade_was_destroyed();
        }
        else
        {
            Write(UpgradeSlot.index(), confirmDestroy, false);
            self[confirmDestroy] = true;
        }
        return;
    }
    Rod[slot_id] = slot;
    DestroyAll(UpgradeSlotMenu);
    instance_create(0, 0, UpgradeMenu.index());
}

PWL_EVENT(UpgradeCard, Create, 0)
{
    using namespace game::shop;
    self[image_yscale] = 0.45;
    action_inherited();
}

PWL_EVENT(UpgradeCard, User, 1)
{
    using namespace game::shop;
    namespace hud = game::hud;
    const pwl::Value id = self[card_id];
    self[cost] = calculate_upgrade_cost(id, Rod[rod_id]);
    hud::draw_self();
    hud::draw_set_font(fnt_ui.index());
    hud::draw_set_colour(Colors[ui_light2]);
    hud::draw_set_halign(0);
    hud::draw_set_valign(0);
    draw_text_shadowed2(self[x] + 40, self[y] + 3, UpgradeData[name][id]);
    hud::draw_set_halign(2);
    hud::draw_set_colour(Colors[ui_dark]);
    hud::draw_text(self[x] + self[hud::sprite_width] - 8, self[y] + 3,
                   hud::string_hash_to_newline(number_to_dollar_string(self[cost])));
    self[icon_scale] = 0.5;
    self[icon_x] = self[x] + 5;
    self[icon_y] = self[y] + 5;
    hud::draw_sprite_ext(spr_upgrade_backdrop.index(), 0, self[icon_x], self[icon_y], self[icon_scale],
                         self[icon_scale], 0, kWhite, 1);
    hud::draw_sprite_ext(spr_upgrade_icons.index(), id + 1, self[icon_x], self[icon_y], self[icon_scale],
                         self[icon_scale], 0, kWhite, 1);
    hud::draw_set_halign(0);
    hud::draw_set_font(fnt_desc.index());
    const pwl::Value text_ = hud::string_hash_to_newline(UpgradeData[desc][id]);
    self[box_height] = string_height_ext(text_, 20, 280) + 20;
    const pwl::Value mx = pwl::builtin(mouse_x), my = pwl::builtin(mouse_y);
    if (mx > self[x] && my > self[y] && mx < self[x] + self[hud::sprite_width] &&
        my < self[y] + self[hud::sprite_height])
        MouseBox(self, UpgradeData[desc][id]);
}

// A purchase into the rod's chosen slot: limit, then money, then the Glitterbait/Stealthbait pair, then the hook and
// the attract and repel lists; one message at most. Every click closes the upgrade menu; a purchase reopens the slots.
PWL_EVENT(UpgradeCard, User, 0)
{
    using namespace game::shop;
    action_inherited();
    const pwl::Value id = self[card_id];
    const int32_t kind = id.int32();
    self[cost] = calculate_upgrade_cost(id, Rod[rod_id]);
    self[allowPurchase] = true;
    if (OverLimit(kind)) self[allowPurchase] = false;
    if (!self[allowPurchase])
        Say(Message_TooManyUpgrades);
    else if (Keeper[dollars] < self[cost])
    {
        self[allowPurchase] = false;
        Say(Message_MoreMoney);
    }
    else
    {
        if ((kind == 9 && Rod[upgrades][game::rod::upg::stealth] > 0) ||
            (kind == 10 && Rod[upgrades][game::rod::upg::glitter] > 0))
        {
            Say(Message_NoDullGlitter);
            self[allowPurchase] = false;
        }
        if (kind == 4 || kind == 5)
        {
            if (Lure[fish] <= 0)
            {
                Say(Message_NoFishOnRod);
                self[allowPurchase] = false;
            }
            else
            {
                const pwl::Value species = pwl::at(Lure[fish], object_id);
                const int32_t first = kind == 5 ? game::rod::upg::attract0 : game::rod::upg::repel0;
                for (int32_t k = first; k < first + 3; ++k)
                    if (species == Rod[upgrades][k]) self[allowPurchase] = false;
                if (self[allowPurchase])
                    UpgradeData[object][Rod[rod_id]][Rod[slot_id]] = species;
                else
                    Say(Message_AttractRepel);
            }
        }
        if (self[allowPurchase])
        {
            Keeper[dollars] -= self[cost];
            UpgradeData[upg][Rod[rod_id]][Rod[slot_id]] = id;
            upgrade_was_purchased(id);
        }
    }
    const bool bought = static_cast<bool>(self[allowPurchase]);
    DestroyAll(UpgradeMenu);
    if (bought) instance_create(0, 0, UpgradeSlotMenu.index());
}

PWL_GLOBAL_SCRIPT(calculate_upgrade_cost)
{
    return {};
}
PWL_GLOBAL_SCRIPT(UnlockUpgrade)
{
    return {};
}
PWL_GLOBAL_SCRIPT(UnlockTool)
{
    return {};
}
PWL_GLOBAL_SCRIPT(weight_to_rarity_string)
{
    return {};
}
