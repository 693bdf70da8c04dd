// The hat table and its timed spawner (GearData), and the hat base (Gear): sinking in the sea, the catch by the lure's
// point, the ride on the lure to the hat menu, the place on the cat, the ride on the swimming cat, and the sale of a
// hat that was caught or worn when it is destroyed. Gear's user event 5 is the neutral modifier set.
#include "shop/Gear.h"

namespace game::shop
{
namespace
{
pwl::Var true_weight{"true_weight"}, null_weight{"null_weight"}, spawn{"spawn"}, reduceRate{"reduceRate"}, sum{"sum"},
    roll{"roll"}, temp_weight{"temp_weight"}, val{"val"}, max_val{"max_val"}, max_id{"max_id"}, j{"j"},
    touching_unused{"touching_unused"};
pwl::Function random_{"random"}, sin_{"sin"}, object_get_name_{"object_get_name"}, array_create{"array_create"},
    array_copy{"array_copy"}, array_length{"array_length"}, lengthdir_x{"lengthdir_x"}, lengthdir_y{"lengthdir_y"};
pwl::Extension steam_set_achievement_{"steam_set_achievement"};

constexpr int32_t kHats = 30, kNightfall = 496, kBatteryPack = 19;

struct HatRow
{
    int32_t object;
    double value, weight, range_min, range_max, offset_y;
    bool mythic;
};
constexpr HatRow kHatTable[kHats] = {
    {479, 1200, 12, 0, 0.15, 4, false},   {485, 5000, 1, 0.1, 1, 20, true},     {484, 1500, 10, 0, 0.15, 9, false},
    {505, 2500, 10, 0, 0.15, 3, false},   {486, 2000, 10, 0, 0.15, 2, false},   {504, 4500, 5, 0, 0.15, 10, false},
    {487, 1500, 2, 0.1, 0.75, 4, false},  {501, 6000, 1, 0.1, 0.75, 4, false},  {478, 5000, 2, 0.1, 0.75, 4, false},
    {488, 3500, 2, 0, 0.75, 3, false},    {490, 1500, 2, 0, 0.75, 0, false},    {498, 18000, 1, 0.1, 1, 4, true},
    {482, 4500, 5, 0, 0.75, 0, false},    {495, 7500, 5, 0, 0.75, 8, false},    {481, 6500, 5, 0, 0.75, 8, false},
    {502, 12000, 1, 0.1, 1, 11, true},    {503, 8500, 1, 0.1, 1, 7, true},      {500, 9000, 1, 0.1, 0.75, 2, false},
    {483, 2500, 1, 0.12, 0.25, 4, false}, {480, 2500, 5, 0.12, 0.25, 8, false}, {494, 12000, 1, 0.1, 1, 11, true},
    {497, 18000, 1, 0.1, 1, -8, true},    {499, 64000, 1, 0.1, 1, 11, true},    {492, 80000, 1, 0.1, 1, 4, true},
    {496, 5000, 2, 0.1, 0.75, -2, false}, {506, 50000, 0, 100, 100, 4, false},  {493, 5000, 0, 0, 0.05, 10, false},
    {507, 18000, 1, 0.1, 1, -8, true},    {508, 50000, 0, 0, 0.05, 10, false},  {489, 100000, 0, 0, 0.05, 10, false},
};

// The four hats the spawner never places start exactly where they are made.
bool PlacedAsMade(const pwl::Value& object)
{
    return object == 506 || object == 489 || object == 508 || object == 493;
}

pwl::Value Now()
{
    return pwl::builtin(game::hud::current_time);
}
} // namespace
} // namespace game::shop

PWL_EVENT(GearData, Create, 0)
{
    using namespace game::shop;
    act_like_singleton();
    self[SPAWN_DELAY] = 180000;
    self[time_last_spawn] = -180000;
    for (pwl::Instance& keeper : pwl::with(Keeper))
        other[spawn_xstart] = keeper[x] + 600;
    self[spawn_ystart] = 1394;
    self[n_gear] = kHats;
    for (int32_t k = 0; k < kHats; ++k)
    {
        self[unlocked][k] = 0;
        self[offset_x][k] = 0;
        self[offset_y][k] = 0;
        self[mythic][k] = pwl::Value::Bool(false);
    }
    for (int32_t k = 0; k < kHats; ++k)
    {
        const HatRow& row = kHatTable[k];
        self[gear][k] = row.object;
        self[value][k] = row.value;
        self[weight][k] = row.weight;
        self[range_min][k] = row.range_min;
        self[range_max][k] = row.range_max;
        self[offset_y][k] = row.offset_y;
        self[mythic][k] = pwl::Value::Bool(row.mythic);
    }
    self[unlocked][0] = 1;
    // The display order: heaviest first, every mythic hat after every other, ties by table index.
    self[temp_weight] = array_create(array_length(self[weight]));
    array_copy(self[temp_weight], 0, self[weight], 0, array_length(self[weight]));
    for (int32_t k = 0; k < kHats; ++k)
    {
        self[max_id] = 0;
        self[max_val] = -99;
        for (int32_t m = 0; m < kHats; ++m)
        {
            self[j] = m;
            self[val] = self[temp_weight][m];
            if (self[mythic][m]) self[val] -= 10;
            if (self[val] > self[max_val])
            {
                self[max_val] = self[val];
                self[max_id] = m;
            }
        }
        self[temp_weight][self[max_id]] = -100;
        self[map][k] = self[max_id];
    }
}

PWL_EVENT(GearData, Step, 0) {}

PWL_EVENT(GearData, Draw, 0) {}

// The spawn draw of every cast: the effective weights (a hat present cannot come and widens the empty share by 0.2;
// a found hat comes a quarter as often; Nightfall by the clock and the level; the battery pack only with the bulb),
// then, at most once per SPAWN_DELAY, two rolls.
PWL_EVENT(GearData, User, 0)
{
    using namespace game::shop;
    self[null_weight] = 0;
    for (int32_t k = 0; k < kHats; ++k)
    {
        self[i] = k;
        self[spawn] = pwl::Value::Bool(true);
        self[reduceRate] = pwl::Value::Bool(static_cast<bool>(self[unlocked][k]));
        const pwl::Value object = self[gear][k];
        for (pwl::Instance& hat : pwl::with(Gear))
            if (hat[game::fish::object_index] == object) other[spawn] = pwl::Value::Bool(false);
        if (self[spawn])
        {
            if (object == kNightfall)
            {
                if (is_it_night())
                    self[true_weight][k] = 8;
                else if (Keeper[level] < 16)
                    self[true_weight][k] = 0;
                else
                    self[true_weight][k] = self[weight][k];
            }
            else
                self[true_weight][k] = self[weight][k];
        }
        else
        {
            self[null_weight] += 0.2;
            self[true_weight][k] = 0;
        }
        if (self[reduceRate]) self[true_weight][k] *= 0.25;
    }
    if (LureData[unlocked][2] <= 0) self[true_weight][kBatteryPack] = 0;
    if (!(self[time_last_spawn] + self[SPAWN_DELAY] < Now())) return;
    self[time_last_spawn] = Now();
    self[sum] = self[null_weight];
    for (int32_t k = 0; k < kHats; ++k)
        self[sum] += self[true_weight][k];
    if (!(self[sum] > 0)) return;
    for (int32_t n = 0; n < 2; ++n)
    {
        self[roll] = random_(self[sum]) + 0.00001;
        if (!(self[roll] > self[null_weight])) continue;
        // The running sum starts at 0, not at the empty share: a roll past the hats' total finds none.
        self[sum] = 0;
        int32_t k = 0;
        for (; k < kHats; ++k)
        {
            self[i] = k;
            self[sum] += self[true_weight][k];
            if (self[roll] < self[sum]) break;
        }
        if (k < kHats) gear_spawn(k);
    }
}

PWL_EVENT(Gear, Create, 0)
{
    using namespace game::shop;
    namespace f = game::fish;
    if (!PlacedAsMade(self[f::object_index])) self[y] += random_(200);
    self[light] = -1;
    self[f::vspeed] = 2;
    self[f::spd] = self[f::speed];
    self[f::state] = 0;
    self[EQUIP_OFFSET_X] = 14;
    self[EQUIP_OFFSET_Y] = -42;
    self[EQUIP_ANGLE] = 0;
    self[isEquipped] = pwl::Value::Bool(false);
    self[image_speed] = 0;
    self[f::image_index] = 1;
    self[f::image_xscale] = 0.25;
    self[f::image_yscale] = 0.25;
    self[gear_background] = instance_create(self[x], self[y], GearBackground.index());
    const pwl::Value back = self[gear_background];
    Write(back, f::sprite_index, self[f::sprite_index]);
    pwl::at(back, image_speed) = 0;
    Write(back, f::image_index, 0);
    Write(back, f::depth, -1);
    Write(back, f::image_xscale, self[f::image_xscale]);
    Write(back, f::image_yscale, self[f::image_yscale]);
    self[hide_ears] = pwl::Value::Bool(true);
    self[onBoat] = pwl::Value::Bool(false);
    self[dy] = 0;
    self[dx] = 0;
    self[f::size] = 1;
    self[f::display_size] = 1;
    self[catchable] = pwl::Value::Bool(true);
}

// The state's user event with unscaled speeds, the back layer beside the hat just behind the cat, then the speed
// scaled by the frame time.
PWL_EVENT(Gear, Step, End)
{
    using namespace game::shop;
    namespace f = game::fish;
    self[f::speed] = self[f::spd];
    f::UserOfState(self[f::state], {0, 1, 2, 4});
    const pwl::Value back = self[gear_background];
    if (back >= 0 && instance_exists(back))
    {
        for (const pwl::Var* v :
             {&x, &y, &f::image_angle, &f::hspeed, &f::vspeed, &f::image_xscale, &f::image_yscale, &f::visible})
            Write(back, *v, self[*v]);
        Write(back, f::depth, Read(Keeper.index(), f::depth) + 0.01);
    }
    self[f::spd] = self[f::speed];
    self[f::speed] = self[f::spd] * Keeper[DELTA_INSTANT] * Keeper[time_scalar];
}

// Free in the sea: a found special hat goes; falls, drifts, a second copy goes; bobs; the catch by the lure's point;
// the sinking slows; a rock stops it.
PWL_EVENT(Gear, User, 0)
{
    using namespace game::shop;
    namespace f = game::fish;
    const pwl::Value row = self[gear_id];
    if (GearData[weight][row] <= 0 && GearData[unlocked][row] > 0)
    {
        f::show_debug_message(pwl::Value("Despawned discovered hat: ") + object_get_name_(self[f::object_index]));
        instance_destroy();
        return;
    }
    if (self[y] < 1294)
        self[dy] += 1;
    else
    {
        self[dy] *= 0.65;
        self[dx] *= 0.85;
    }
    self[y] += self[dy];
    self[x] += self[dx];
    if (instance_number(self[f::object_index]) > 1 && !self[isEquipped])
    {
        instance_destroy();
        return;
    }
    self[f::image_angle] = sin_(Now() / 1000) * 20;
    // Caught by the lure's own point; read through the lure instance itself (there is none in the room's first steps).
    if (self[catchable] && self[f::visible])
        for (pwl::Instance& lure : pwl::with(Lure))
        {
            if (collision_point(lure[x], lure[y], other[f::id], true, false) != kNoone && !lure[hasEquipment] &&
                lure[hookedFishSize] == 0 && lure[f::size] > -2)
            {
                lure[hasEquipment] = pwl::Value::Bool(true);
                lure[gear] = other[f::id];
                other[f::state] = 1;
            }
            break;
        }
    if (self[f::vspeed] > 0.35) self[f::vspeed] -= 0.005 * Keeper[DELTA_INSTANT] * Keeper[time_scalar];
    if (collision_point(self[x], self[y], CaveRock.index(), true, true) != kNoone ||
        collision_point(self[x], self[y], Rock.index(), true, true) != kNoone)
    {
        self[x] = self[xprevious];
        self[y] = self[yprevious] - 0.1;
        self[f::speed] = 0;
    }
}

// On the lure: follows it along the line; at the rod, with no hat menu open, the catch completes.
PWL_EVENT(Gear, User, 1)
{
    using namespace game::shop;
    namespace f = game::fish;
    self[td] = f::point_direction(Read(Lure.index(), tether_x), Read(Lure.index(), tether_y), Read(Lure.index(), x),
                                  Read(Lure.index(), y));
    self[f::image_angle] = self[td];
    self[x] = Read(Lure.index(), x);
    self[y] = Read(Lure.index(), y);
    self[f::speed] = 0;
    if (Lure[f::state] == 0 && !Exists(GearMenu))
    {
        const pwl::Value row = self[gear_id];
        if (GearData[unlocked][row] == 0) GearData[unlocked][row] = 1;
        steam_inc_stat("hats", 1);
        steam_set_achievement_("hat_normal");
        if (GearData[weight][row] <= 1) steam_set_achievement_("hat_legendary");
        instance_create(0, 0, GearMenu.index());
    }
}

// Worn: in front of the cat at its offsets (lower and tilted while the cat swims); found if it was not.
PWL_EVENT(Gear, User, 2)
{
    using namespace game::shop;
    namespace f = game::fish;
    self[f::depth] = Read(Keeper.index(), f::depth) - 1;
    self[x] = Read(Keeper.index(), x) + self[EQUIP_OFFSET_X];
    self[y] = Read(Keeper.index(), y) + self[EQUIP_OFFSET_Y];
    self[f::image_angle] = self[EQUIP_ANGLE];
    if (instance_exists(f::CatSwim.index()))
    {
        self[x] -= 25;
        self[y] += 60;
        self[f::image_angle] += 15;
    }
    if (GearData[unlocked][self[gear_id]] == 0) GearData[unlocked][self[gear_id]] = 1;
    self[isEquipped] = pwl::Value::Bool(true);
}

// Carried by the swimming cat: at a fixed distance and angle from the carrier, turning with it.
PWL_EVENT(Gear, User, 4)
{
    using namespace game::shop;
    namespace f = game::fish;
    const pwl::Value carrier = self[stick_target];
    const pwl::Value a = self[stick_angle] + Read(carrier, f::image_angle);
    self[x] = Read(carrier, x) + lengthdir_x(self[stick_dist], a) + self[stick_x_offset];
    self[y] = Read(carrier, y) + lengthdir_y(self[stick_dist], a) + self[stick_y_offset];
}

// The neutral modifier set.
PWL_EVENT(Gear, User, 5)
{
    game::shop::NeutralModifiers(self);
}

// A hat given up from the lure or taken off is sold for its table value.
PWL_EVENT(Gear, Destroy, 0)
{
    using namespace game::shop;
    namespace f = game::fish;
    const pwl::Value s = self[f::state];
    if (s == 1)
    {
        Lure[hasEquipment] = pwl::Value::Bool(false);
        Lure[gear] = -1;
    }
    if (s == 1 || s == 2)
    {
        Keeper[dollars] += GearData[value][self[gear_id]];
        audio_play_sound(snd_sale.index(), 0, false);
    }
    if (self[gear_background] > 0) instance_destroy(self[gear_background]);
    if (self[light] >= 0 && instance_exists(self[light])) instance_destroy(self[light]);
}

PWL_EVENT(Gear, Other, OutsideRoom)
{
    if (self[game::fish::state] == 0) game::fish::instance_destroy();
}
