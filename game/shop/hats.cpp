// The thirty hats. One table gives each hat's name, description, place on the cat and modifier values: its Create and
// user event 5 run the base's first and then apply the row. Nine hats add behaviour of their own below the table:
// the fox ears shy of the Tavfin, the digging lamp, the lens's lunge circles, the two music hats, the sun hat, the
// explorer's depth and the witch's potions.
#include "shop/Gear.h"

namespace game::shop
{
namespace
{
// The names from bait_size to finicky are the modifiers a hat can change. NeutralModifiers writes
// each of them, so a modifier added here also needs a neutral value there, or hats whose row
// leaves it out would never set it.
pwl::Var bait_size{"bait_size"}, lightbulb_scalar{"lightbulb_scalar"}, lens{"lens"}, seer{"seer"}, bane{"bane"},
    hook_casts{"hook_casts"}, bomb_radius_scalar{"bomb_radius_scalar"}, quest_max{"quest_max"},
    quest_scalar{"quest_scalar"}, value_scalar{"value_scalar"}, respawn_scalar{"respawn_scalar"},
    lunge_scalar{"lunge_scalar"}, target_fish{"target_fish"}, target_value_scalar{"target_value_scalar"},
    target_respawn_scalar{"target_respawn_scalar"}, target_lunge_scalar{"target_lunge_scalar"},
    upgrade_scalar{"upgrade_scalar"}, lure_scalar{"lure_scalar"}, boat_speed_mod{"boat_speed_mod"},
    boat_size_mod{"boat_size_mod"}, lock_boat{"lock_boat"}, bone_enchant{"bone_enchant"},
    boat_travel_mod{"boat_travel_mod"}, attract_scalar{"attract_scalar"}, repel_scalar{"repel_scalar"},
    nightfall{"nightfall"}, nightwait{"nightwait"}, no_upgrades{"no_upgrades"}, sinker_mod{"sinker_mod"},
    finicky{"finicky"}, nearest_tav{"nearest_tav"}, touched_cliff{"touched_cliff"}, lunge_scale{"lunge_scale"},
    set{"set"}, dist_sqr{"dist_sqr"}, circle_radius{"circle_radius"}, color{"color"},
    LUNGE_RANGE_START{"LUNGE_RANGE_START"}, LUNGE_RANGE_STOP{"LUNGE_RANGE_STOP"}, base_lunge_mod{"base_lunge_mod"},
    base_lunge_offset{"base_lunge_offset"}, background_music{"background_music"}, lockDay{"lockDay"},
    day_coefficient{"day_coefficient"}, overcast_coefficient{"overcast_coefficient"};
pwl::Function instance_nearest{"instance_nearest"}, draw_set_circle_precision{"draw_set_circle_precision"},
    draw_circle{"draw_circle"};

// The music of the two music hats and the ordinary background music.
pwl::Sound snd_music{"mus_sea", 38}, snd_music_trucker{"mus_trucker", 39}, snd_music_pernicus{"mus_pernicus", 40};

// Object indices of fish: the three sizes select instances in the lens's Draw, and the grumper is
// what a row puts in target_fish.
constexpr int32_t kFishSmall = 8, kFishMedium = 19, kFishLarge = 31, kGrumper = 21;
// States of a fish, not of a hat; a hat's own state 2 means worn.
constexpr int32_t fs_onpath = 0, fs_lunging = 1, fs_returning = 2, fs_fleeing = 9;

void Flag(pwl::Instance& self, const pwl::Var& v, bool on)
{
    self[v] = pwl::Value::Bool(on);
}

// What a hat's Create sets after the base's: texts, its place on the cat, the ears and, for the hats placed with the
// world, its own row. `ears` -1 leaves the base's choice.
struct HatRow
{
    // Matched by text against the name given to the macros below, so the two spellings must agree
    // exactly.
    const char* object;
    const char* name;
    const char* desc;
    double equip_x, equip_y;
    // An ears value of 0 sets hide_ears false and 1 sets it true. A row of 0 or more is written to
    // gear_id and indexes GearData's arrays; -1 leaves gear_id alone here.
    int32_t ears, row;
    // Runs after the neutral set, so it writes only what differs. An empty lambda means neutral
    // values throughout; nullptr is allowed only for a hat declared with BRINEMOOR_HAT_CREATE,
    // because HatModifiers calls this without a null test.
    void (*modifiers)(pwl::Instance&);
};

// Looked up by name, so the order is free and is not the order of GearData's table. The link
// between the two is the row number: the lens cap's 20 picks the entry worth 12000 with weight 1,
// which also counts as legendary when caught.
constexpr HatRow kHats[] = {
    {"BaitHat", "Bait Hat", "Start with a medium bait every cast.", 14, -33, -1, -1,
     [](pwl::Instance& s) { s[bait_size] = 2; }},
    {"Ballcap", "Ballcap", "Increases max active quests by one.", 14, -35, 1, -1,
     [](pwl::Instance& s) { s[quest_max] = 1; }},
    {"BatteryPack", "Battery Pack", "Battery life of the lightbulb is greatly increased.", 15, -34, -1, -1,
     [](pwl::Instance& s) { s[lightbulb_scalar] = 10; }},
    {"Boater", "The Boater", "Your boat holds 8 extra fish, but it is sluggish.", 15, -38, -1, -1,
     [](pwl::Instance& s)
     {
         s[boat_speed_mod] = -2;
         s[boat_size_mod] = 8;
         s[boat_travel_mod] = 2;
     }},
    {"Bones", "Bones", "Clean fish bones are worth twice as much as a live fish.", 9, -35, -1, -1,
     [](pwl::Instance& s) { s[bone_enchant] = 2; }},
    {"CaptainsHat", "Captain's Hat", "Giant hooks last two casts. The shark follows the boat.", 16, -39, -1, -1,
     [](pwl::Instance& s) { s[hook_casts] = 1; }},
    {"CowboyHat", "Cowboy Hat", "Cowboy cats get 75% off on all rocket purchases!", 13, -39, -1, -1,
     [](pwl::Instance& s) { s[lure_scalar][0] = 0.25; }},
    {"Cuddlebane", "Cuddlebane", "Small fish don't take up space in your boat.", 18, -37, -1, -1,
     [](pwl::Instance& s) { Flag(s, bane, true); }},
    {"Dainty", "Dainty", "Small and medium fish are worth 30% more. Repels grumpers.", 13, -32, -1, -1,
     [](pwl::Instance& s)
     {
         // Slots 0 and 1 are the small and medium fish; the other two keep the neutral 1.
         s[value_scalar][0] = 1.3;
         s[value_scalar][1] = 1.3;
         s[target_fish] = kGrumper;
         s[target_lunge_scalar] = 0.5;
     }},
    {"Demolition", "Demolition", "Bomb explosions are larger and bombs are 90% off.", 17, -34, -1, -1,
     [](pwl::Instance& s)
     {
         s[bomb_radius_scalar] = 1.5;
         // The scalar is the share of the price still paid, so 90% off is 0.1 and the cowboy hat's
         // 75% off is 0.25.
         s[lure_scalar][1] = 0.1;
     }},
    {"Fez", "Fez", "Attract and repel are super effective; your boat is sluggish.", 15, -52, 0, -1,
     [](pwl::Instance& s)
     {
         s[attract_scalar] = 2.3;
         s[repel_scalar] = 2.8;
         s[boat_speed_mod] = -2;
         s[boat_travel_mod] = 2;
     }},
    {"Fennec", "Fennec", "Flick further, but always loose fish.", 14, -35, 1, 29,
     [](pwl::Instance& s) { Flag(s, finicky, true); }},
    {"Grindhard", "Grind", "Boat coasts faster and you can wait when away from shore.", 8, -35, -1, -1,
     [](pwl::Instance& s)
     {
         s[boat_travel_mod] = 5;
         // Equal to the neutral value: this hat changes the boat's travel and leaves its speed as
         // it was.
         s[boat_speed_mod] = 0;
         Flag(s, nightwait, true);
     }},
    {"Kardinal", "Kardinal", "Occasionally cast your line further than usual!", 14, -35, 1, 23, [](pwl::Instance&) {}},
    {"Dig", "Dig", "Cast on dirt to find a delicious worm.", 14, -35, 1, 26, nullptr},
    {"LensCap", "Lens Cap", "You can see the lunge range of fish.", 16, -41, -1, 20,
     [](pwl::Instance& s) { Flag(s, lens, true); }},
    {"Mechanic", "Mechanic", "All upgrades and attachments are 25% off!", 14, -36, -1, -1,
     [](pwl::Instance& s)
     {
         for (int32_t k = 0; k <= 17; ++k)
             s[upgrade_scalar][k] = 0.75;
         for (int32_t k = 0; k <= 4; ++k)
             s[lure_scalar][k] = 0.75;
     }},
    {"Nightfall", "Nightfall", "The sun never rises, and storms are more frequent.", 14, -35, 1, -1,
     [](pwl::Instance& s) { Flag(s, nightfall, true); }},
    {"Pernicus", "Pernicus", "Listen to alternate background music!", 20, -39, 0, -1, nullptr},
    {"QuestersBeret", "Quester's Beret", "+2 max active quests and double quest rewards.", 14, -37, -1, -1,
     [](pwl::Instance& s)
     {
         s[quest_max] = 2;
         s[quest_scalar] = 2;
     }},
    {"Seer", "Seer", "Quest fish are colored red on the radar.", 13, -40, -1, -1,
     [](pwl::Instance& s) { Flag(s, seer, true); }},
    {"Sneaky", "Sneaky", "you can sneak past aggressive fish, but some are harder to hook.", 11, -38, -1, -1,
     [](pwl::Instance& s)
     {
         s[lunge_scalar][0] = 0.48;
         s[lunge_scalar][1] = 0.41;
         s[lunge_scalar][2] = 0.38;
         s[lunge_scalar][3] = 0.28;
         s[target_fish] = kGrumper;
         s[target_lunge_scalar] = 0.6;
     }},
    {"Surgeon", "Surgeon", "Fish are much less aggressive and bomb explosions are smaller.", 14, -35, -1, -1,
     [](pwl::Instance& s)
     {
         s[lunge_scalar][0] = 0.8;
         s[lunge_scalar][1] = 0.8;
         s[lunge_scalar][2] = 0.7;
         s[lunge_scalar][3] = 0.7;
         s[target_fish] = kGrumper;
         s[target_lunge_scalar] = 0.8;
         s[bomb_radius_scalar] = 0.6;
     }},
    {"Tinkerer", "The Tinkerer", "Stackable rod upgrades are practically free. Tinker away!", 14, -42, -1, -1,
     [](pwl::Instance& s)
     {
         // The upgrades whose descriptions say "This stacks" are free.
         for (int32_t k = 0; k <= 15; ++k)
             s[upgrade_scalar][k] = (k >= 1 && k <= 5) || (k >= 8 && k <= 10) ? 0 : 1;
     }},
    {"Tophat", "Tophat", "Fish are worth double, but rod upgrades are disabled.", 14, -42, -1, -1,
     [](pwl::Instance& s)
     {
         for (int32_t k = 0; k <= 3; ++k)
             s[value_scalar][k] = 2;
         // Set before the loop below, so the flag is already in place when the rod's event runs.
         Flag(s, no_upgrades, true);
         // The rod forbids its upgrades at once while this hat is worn.
         for (pwl::Instance& rod : pwl::with(Rod))
         {
             (void)rod;
             // The loop makes each rod the current instance, so this is the rod's user event 0.
             // Outside the loop it would be the hat's own, which is its step in the sea.
             event_user(0);
         }
     }},
    {"Trilby", "Trilby", "Your boat moves faster. Medium fish are more aggressive.", 17, -37, -1, -1,
     [](pwl::Instance& s)
     {
         s[lunge_scalar][1] = 1.3;
         s[boat_travel_mod] = 1;
         s[boat_speed_mod] = 1;
     }},
    {"Sunhat", "Sunhat", "Small fish worth 40% more and the sun never sets.", 15, -40, -1, -1,
     [](pwl::Instance& s) { s[value_scalar][0] = 1.4; }},
    {"Explorer", "Explorer", "Your sinker will sink a little deeper.", 15, -40, -1, 25,
     [](pwl::Instance& s) { s[sinker_mod] = 3500; }},
    {"Trucker", "Trucker", "Listen to alternate background music!", 15, -40, 0, 27, nullptr},
    {"Witchy", "Witchy", "Occasionally sip a potion for a special effect.", 15, -40, -1, 28, [](pwl::Instance&) {}},
};

// Finds a hat's row by comparing names while compiling; the reference stays valid because the
// table has static storage.
consteval const HatRow& FindHat(std::string_view object)
{
    for (const HatRow& row : kHats)
        if (std::string_view(row.object) == object) return row;
    // Reached only during constant evaluation, where a throw is an error, so a hat name without a
    // row stops the build instead of failing in play.
    throw "no such hat";
}

// Sets up one hat from its row. Steps that only a few hats need are chosen by object name here, so
// renaming such a hat means changing these tests too.
void HatCreate(pwl::Instance& self, const HatRow& row)
{
    // Must come first: the base sets the offsets to 14 and -42, hide_ears to true and light to -1,
    // and would otherwise overwrite what follows.
    action_inherited();
    self[name] = row.name;
    self[desc] = row.desc;
    const std::string_view object = row.object;
    // Added to the height the base has already settled, including its random drop. As y grows
    // downwards, these two hats start 1000 px deeper.
    if (object == "BatteryPack" || object == "CaptainsHat") self[y] += 1000;
    self[EQUIP_OFFSET_X] = row.equip_x;
    self[EQUIP_OFFSET_Y] = row.equip_y;
    // StartMusic reads this flag on the first worn step, so it has to exist before then.
    if (object == "Pernicus" || object == "Trucker") Flag(self, hasBeenEquipped, false);
    if (row.ears >= 0) Flag(self, hide_ears, row.ears == 1);
    if (object == "Dig")
    {
        // Replaces the base's -1, which also hands the light to the base's Destroy: it removes
        // whatever instance is stored here. The light stays hidden until the hat's End Step finds
        // that it is night.
        self[light] = instance_create(self[x], self[y], Light.index());
        Write(self[light], fish::visible, pwl::Value::Bool(false));
    }
    if (row.row >= 0) self[gear_id] = row.row;
    if (object == "Witchy")
    {
        self[potion_spawn_delay] = 3;
        // The 55 in place of 60 shortens the first wait. The stamp is -(3 * 55 * 1000) = -165000,
        // and the Step adds 3 * 60 * 1000 = 180000, so the first potion is possible once the clock
        // passes 15000 ms.
        self[last_potion_spawn] = -(self[potion_spawn_delay] * 55 * 1000);
    }
}

// Rebuilds the whole set: the base writes every neutral value, then the row overrides its own.
// Reversing the two calls would wipe out the row.
void HatModifiers(pwl::Instance& self, const HatRow& row)
{
    action_inherited();
    row.modifiers(self);
}

// A music hat: its music once it is first worn; the ordinary music again when it is taken off.
void StartMusic(pwl::Instance& self, const pwl::Sound& music)
{
    // The base's worn event still has to run on every step, since it keeps the hat on the cat;
    // only the music below happens once.
    action_inherited();
    // Without this test the track would start over on each step the hat is worn.
    if (self[hasBeenEquipped]) return;
    Flag(self, hasBeenEquipped, true);
    // Stopped before the next line overwrites the handle, which is the only means used here to
    // reach the playing sound.
    audio_stop_sound(Keeper[background_music]);
    // The last argument loops the track; the returned handle is kept so that StopMusic can end it.
    Keeper[background_music] = audio_play_sound(music.index(), 0, true);
}

// Runs the base's Destroy first, which pays for the hat and leaves its state unchanged, so the
// state can still be tested afterwards.
void StopMusic(pwl::Instance& self)
{
    action_inherited();
    // Only a worn hat has started its music; one destroyed in the sea or on the lure must leave
    // the current track playing.
    if (self[fish::state] != 2) return;
    audio_stop_sound(Keeper[background_music]);
    Keeper[background_music] = audio_play_sound(snd_music.index(), 0, true);
}
} // namespace

// The starting point for every hat's modifiers, reached through the base's user event 5. Scalars
// start at 1, flags at false and most additions at 0, so a row has to name only its own effects.
void NeutralModifiers(pwl::Instance& self)
{
    self[bait_size] = 1;
    self[lightbulb_scalar] = 1;
    Flag(self, lens, false);
    Flag(self, seer, false);
    Flag(self, bane, false);
    // Counts extra casts: the captain's hat sets 1 for hooks that last two.
    self[hook_casts] = 0;
    self[bomb_radius_scalar] = 1;
    self[quest_max] = 0;
    self[quest_scalar] = 1;
    // One slot per size class of fish, beginning with small and medium.
    for (int32_t k = 0; k < 4; ++k)
    {
        self[value_scalar][k] = 1;
        self[respawn_scalar][k] = 1;
        self[lunge_scalar][k] = 1;
    }
    // No kind of fish is singled out; a hat that does so puts its object index here and changes
    // the target scalars with it.
    self[target_fish] = -1;
    self[target_value_scalar] = 1;
    self[target_respawn_scalar] = 1;
    self[target_lunge_scalar] = 1;
    // Slots that a row skips keep this 1: the Tinkerer writes 0 to 15, so 16 to 18 stay at full
    // price.
    for (int32_t k = 0; k < 19; ++k)
        self[upgrade_scalar][k] = 1;
    for (int32_t k = 0; k < 5; ++k)
        self[lure_scalar][k] = 1;
    self[boat_speed_mod] = 0;
    self[boat_size_mod] = 0;
    Flag(self, lock_boat, false);
    self[bone_enchant] = 0;
    // Neutral is 1 here, not 0 as for speed and size. The Trilby's 1 therefore changes nothing,
    // while the Boater's 2 and the Grind's 5 raise it.
    self[boat_travel_mod] = 1;
    self[attract_scalar] = 1;
    self[repel_scalar] = 1;
    Flag(self, nightfall, false);
    Flag(self, nightwait, false);
    Flag(self, no_upgrades, false);
    self[sinker_mod] = 0;
    Flag(self, finicky, false);
}

} // namespace game::shop

// Turns the object's name into the text FindHat looks for, so the event and its row share one
// spelling. The row is bound while compiling and costs no search in play.
#define BRINEMOOR_HAT_CREATE(object)                                                                                   \
    PWL_EVENT(object, Create, 0)                                                                                       \
    {                                                                                                                  \
        static constexpr const game::shop::HatRow& row = game::shop::FindHat(#object);                                 \
        game::shop::HatCreate(self, row);                                                                              \
    }
// Adds user event 5 to the Create, and so needs a row whose modifiers are not nullptr.
#define BRINEMOOR_HAT(object)                                                                                          \
    BRINEMOOR_HAT_CREATE(object)                                                                                       \
    PWL_EVENT(object, User, 5)                                                                                         \
    {                                                                                                                  \
        static constexpr const game::shop::HatRow& row = game::shop::FindHat(#object);                                 \
        game::shop::HatModifiers(self, row);                                                                           \
    }

// A new hat needs both a row in the table and a line here; a line without its row does not
// compile.
BRINEMOOR_HAT(BaitHat)
BRINEMOOR_HAT(Ballcap)
BRINEMOOR_HAT(BatteryPack)
BRINEMOOR_HAT(Boater)
BRINEMOOR_HAT(Bones)
BRINEMOOR_HAT(CaptainsHat)
BRINEMOOR_HAT(CowboyHat)
BRINEMOOR_HAT(Cuddlebane)
BRINEMOOR_HAT(Dainty)
BRINEMOOR_HAT(Demolition)
BRINEMOOR_HAT(Fez)
BRINEMOOR_HAT(Fennec)
BRINEMOOR_HAT(Grindhard)
BRINEMOOR_HAT(Kardinal)
BRINEMOOR_HAT_CREATE(Dig)
BRINEMOOR_HAT(LensCap)
BRINEMOOR_HAT(Mechanic)
BRINEMOOR_HAT(Nightfall)
BRINEMOOR_HAT_CREATE(Pernicus)
BRINEMOOR_HAT(QuestersBeret)
BRINEMOOR_HAT(Seer)
BRINEMOOR_HAT(Sneaky)
BRINEMOOR_HAT(Surgeon)
BRINEMOOR_HAT(Tinkerer)
BRINEMOOR_HAT(Tophat)
BRINEMOOR_HAT(Trilby)
BRINEMOOR_HAT(Sunhat)
BRINEMOOR_HAT(Explorer)
BRINEMOOR_HAT_CREATE(Trucker)
BRINEMOOR_HAT(Witchy)

// Not caught while a Tavfin swims within 1000 px.
PWL_EVENT(Fennec, User, 0)
{
    using namespace game::shop;
    self[nearest_tav] = instance_nearest(self[x], self[y], Tavfin.index());
    // With no Tavfin about, the nearest is not a positive id and catchable keeps its value, which
    // the base's Create starts as true. At exactly 1000 px the hat can be caught, at 999 it
    // cannot.
    if (self[nearest_tav] > 0)
        self[catchable] = pwl::Value::Bool(game::fish::point_distance(self[x], self[y], Read(self[nearest_tav], x),
                                                                      Read(self[nearest_tav], y)) >= 1000);
    // Comes last because the base's event tests catchable against the lure; run earlier, it would
    // use the previous step's answer.
    action_inherited();
}

PWL_EVENT(Kardinal, User, 2)
{
    // The worn step is the base's alone.
    action_inherited();
}

// The lamp frame and its light by night; the light follows the hat.
PWL_EVENT(Dig, Step, End)
{
    using namespace game::shop;
    // Moves the hat first, so that the light below is placed from this step's position and does
    // not trail behind.
    action_inherited();
    const bool night = static_cast<bool>(is_it_night());
    self[game::fish::image_index] = night ? 1 : 0;
    const pwl::Value lamp = self[light];
    // The light is a separate instance and may already be gone, so it is checked before each use.
    if (lamp >= 0 && instance_exists(lamp))
    {
        Write(lamp, game::fish::visible, pwl::Value::Bool(night));
        Write(lamp, x, self[x] + 15);
        Write(lamp, y, self[y]);
    }
    self[catchable] = pwl::Value::Bool(true);
}

// Worn: a lure that touched the cliff digs up a worm.
PWL_EVENT(Dig, User, 2)
{
    using namespace game::shop;
    action_inherited();
    // Checked on every step the hat is worn, as the base runs this event from its End Step.
    if (Lure[touched_cliff]) dig_up_worm();
}

// Itself, then while worn the lunge range of every small, medium and large fish near the camera: grey while it
// swims, red while it lunges.
PWL_EVENT(LensCap, Draw, 0)
{
    using namespace game::shop;
    namespace f = game::fish;
    // A Draw event replaces the default drawing, so the hat has to draw itself before anything
    // else.
    game::hud::draw_self();
    if (self[f::state] != 2) return;
    self[set][0] = kFishSmall;
    self[set][1] = kFishMedium;
    self[set][2] = kFishLarge;
    for (int32_t k = 0; k < 3; ++k)
    {
        self[i] = k;
        self[dist_sqr] = 0;
        // Larger kinds get smoother circles: precision 12, 16 and 20 for small, medium and large.
        draw_set_circle_precision(12 + 4 * k);
        const pwl::Value lens_scale = Lure[lunge_scale];
        const pwl::Value cx = Read(f::Camera.index(), x), cy = Read(f::Camera.index(), y);
        for (pwl::Instance& fish : pwl::with(self[set][k]))
        {
            // Cleared for each fish, so one in a state not handled below keeps 0 and is skipped
            // instead of taking over the last fish's circle.
            self[circle_radius] = 0;
            self[dist_sqr] = (fish[x] - cx) * (fish[x] - cx) + (fish[y] - cy) * (fish[y] - cy);
            const pwl::Value s = fish[f::state];
            if (s == fs_onpath || s == fs_returning || s == fs_fleeing)
            {
                // The lure's scale widens only the range at which a lunge starts. With a scale of
                // 2, a start range of 100, a modifier of 1.5 and an offset of 10, the radius is
                // 310.
                self[circle_radius] =
                    lens_scale * fish[LUNGE_RANGE_START] * fish[base_lunge_mod] + fish[base_lunge_offset];
                self[color] = 8421504;
            }
            else if (s == fs_lunging)
            {
                // During a lunge the range that matters is where the fish gives up, and the lure's
                // scale plays no part in it.
                self[circle_radius] = fish[LUNGE_RANGE_STOP] * fish[base_lunge_mod] + fish[base_lunge_offset];
                // Colours hold red in the lowest byte, so 255 is pure red.
                self[color] = 255;
            }
            const pwl::Value radius = self[circle_radius];
            // Compares squares to avoid a root. A radius of 200 is drawn while the fish is less
            // than 800 px from the camera's position, so a circle can show although its fish is
            // out of sight.
            if (!(radius > 0) || !(self[dist_sqr] < (radius + 600) * (radius + 600))) continue;
            if (radius > 500) draw_set_circle_precision(32);
            game::hud::draw_set_colour(self[color]);
            // The last argument draws the outline only, leaving the fish visible inside.
            draw_circle(fish[x], fish[y], radius, true);
            // Precision is shared drawing state, so it is put back for the smaller circles that
            // follow.
            if (radius > 500) draw_set_circle_precision(12 + 4 * k);
        }
    }
}

PWL_EVENT(Pernicus, User, 2)
{
    game::shop::StartMusic(self, game::shop::snd_music_pernicus);
}

PWL_EVENT(Pernicus, Destroy, 0)
{
    game::shop::StopMusic(self);
}

PWL_EVENT(Trucker, User, 2)
{
    game::shop::StartMusic(self, game::shop::snd_music_trucker);
}

PWL_EVENT(Trucker, Destroy, 0)
{
    game::shop::StopMusic(self);
}

// Worn: the day is held and the lighting stays at full day.
PWL_EVENT(Sunhat, User, 2)
{
    using namespace game::shop;
    action_inherited();
    Write(AmbianceController.index(), lockDay, pwl::Value::Bool(true));
    // Written again on each worn step, so a value set by other code in between does not last.
    Write(LightingSystem.index(), day_coefficient, 1);
    Write(LightingSystem.index(), overcast_coefficient, 1);
}

// Drawn deep among the scenery while in the sea.
PWL_EVENT(Explorer, Step, 0)
{
    using namespace game::shop;
    action_inherited();
    // In the worn state the -4 holds only until the End Step, where the base puts the hat one in
    // front of the cat; on the lure and on the swimming cat it stays.
    self[game::fish::depth] = self[game::fish::state] == 0 ? -18.1 : -4;
}

// Worn, away from the camera: a potion at most every potion_spawn_delay minutes.
PWL_EVENT(Witchy, Step, 0)
{
    using namespace game::shop;
    // Read once, so the test and the stamp below use the same moment.
    const pwl::Value now = pwl::builtin(game::hud::current_time);
    if (self[game::fish::state] == 2 &&
        game::fish::point_distance(Read(game::fish::Camera.index(), x), Read(game::fish::Camera.index(), y), self[x],
                                   self[y]) > 1000 &&
        now > self[last_potion_spawn] + self[potion_spawn_delay] * 60 * 1000)
    {
        // Counts from this potion: one made at 200000 ms allows the next only after 380000 ms.
        self[last_potion_spawn] = now;
        instance_create(0, 0, Potion.index());
    }
}

// In the sea it shows itself, and so can be caught, only at Halloween.
PWL_EVENT(Witchy, User, 0)
{
    using namespace game::shop;
    // Set before the base's event, whose catch test requires a visible hat. The base's End Step
    // copies the value to the hat's back layer, so both parts hide together.
    self[game::fish::visible] = pwl::Value::Bool(static_cast<bool>(is_it_halloween()));
    action_inherited();
}
