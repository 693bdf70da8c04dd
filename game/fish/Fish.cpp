// Fish: the base object of every creature that bites, is hooked, caught, dies and respawns. Its Create gives the
// whole fish record; its End Step is the state machine that dispatches each state to a user event or a script; its
// user events are the operations species replace (swimming, lunging, returning, the fight, the dead wait, the bite,
// the pose and sonar drawing).
#include "fish/FishObject.h"
#include "fish/behaviour/Behaviour.h"

#include "catalog/Catalog.h"
#include "catch/Catch.h"
#include "fish/schools/Nearest.h"

PWL_DECLARE_SCRIPT(is_it_night)
PWL_DECLARE_SCRIPT(is_worm_hooked)
PWL_DECLARE_SCRIPT(fish_check_trawler)
PWL_DECLARE_SCRIPT(fish_in_net)
PWL_DECLARE_SCRIPT(fish_pluck)
PWL_DECLARE_SCRIPT(fish_do_plucked)
PWL_DECLARE_SCRIPT(fish_register_follow)
PWL_DECLARE_SCRIPT(fish_default_follow)
PWL_DECLARE_SCRIPT(blood_burst_at_xy)
PWL_DECLARE_SCRIPT(boat_deposit_depth_at_x)
PWL_DECLARE_SCRIPT(fish_stick_catswim)

namespace game::fish::record
{
namespace
{
// Member names handed to variable_*_exists, made once.
const pwl::Name rodDataLoaded_name{"rodDataLoaded"};
using game::fish::behaviour::CaveRockBig;
pwl::Object Mizifin{"Mizifin", 108}, Bulbfish{"Bulbfish", 38}, SaveManager{"SaveManager", 265},
    Message_SmallBait{"Message_SmallBait", 408}, BigHook{"BigHook", 311}, BigHook2{"BigHook2", 312},
    Skrimp{"Skrimp", 79}, Bo{"Bo", 122}, Powerfin{"Powerfin", 236},
    FishActivationController{"FishActivationController", 423};
pwl::Sound snd_bite{"snd_trail", 6};
pwl::Global all_fish{"all_fish"}, verbose_errors{"verbose_errors"}, nighthide_jump{"nighthide_jump"},
    calculate_lunge_mod_as_needed{"calculate_lunge_mod_as_needed"};
pwl::Var thin_protected_forever{"thin_protected_forever"}, thrall_target_timer{"thrall_target_timer"},
    frames_since_last_flip{"frames_since_last_flip"}, deactivated{"deactivated"}, cheeky{"cheeky"},
    bone_index{"bone_index"}, set_angle{"set_angle"}, translucent{"translucent"}, collided{"collided"},
    playdead{"playdead"}, autoflip{"autoflip"}, sleepUnderChasm{"sleepUnderChasm"}, safe_x{"safe_x"}, safe_y{"safe_y"},
    safe_dir{"safe_dir"}, bombed_x{"bombed_x"}, bombed_y{"bombed_y"}, bombed_angle{"bombed_angle"},
    nothungry_x{"nothungry_x"}, nothungry_y{"nothungry_y"}, hasGivenExperience{"hasGivenExperience"},
    angle_velocity{"angle_velocity"}, target_angle{"target_angle"}, canThrash{"canThrash"}, isVisible{"isVisible"},
    flee_force{"flee_force"}, scrape{"scrape"}, exotic{"exotic"}, image_scale{"image_scale"},
    requireMega{"requireMega"}, speed_decay{"speed_decay"}, nearest_big{"nearest_big"}, onBoat{"onBoat"},
    always_zoned{"always_zoned"}, stick_x_offset{"stick_x_offset"}, stick_y_offset{"stick_y_offset"},
    alpha_override{"alpha_override"}, done_predraw{"done_predraw"}, fish_made_hollow{"fish_made_hollow"},
    thin_protected_timer{"thin_protected_timer"}, xprevious_{"xprevious_"}, yprevious_{"yprevious_"},
    was_just_reactivated{"was_just_reactivated"}, bombed_settled{"bombed_settled"},
    unbombed_datetime{"unbombed_datetime"}, associated{"associated"}, attract_count{"attract_count"},
    repel_count{"repel_count"}, dead_float_stuck{"dead_float_stuck"}, lure_distance_squared{"lure_distance_squared"},
    nightlight{"nightlight"}, nightlight_angle{"nightlight_angle"}, thrall_force{"thrall_force"},
    thrall_ang_force{"thrall_ang_force"}, thrall_friction{"thrall_friction"}, thrall_frames{"thrall_frames"},
    limp_frames{"limp_frames"}, loadingFish{"loadingFish"}, free_cam{"free_cam"}, stuck{"stuck"},
    stick_target{"stick_target"}, stick_dist{"stick_dist"}, stick_angle{"stick_angle"},
    lunge_range_due{"lunge_range_due"}, rodDataLoaded{"rodDataLoaded"};
pwl::Function sprite_prefetch{"sprite_prefetch"}, ds_list_add{"ds_list_add"}, ds_list_find_index{"ds_list_find_index"},
    ds_list_delete{"ds_list_delete"}, show_message{"show_message"}, audio_play_sound{"audio_play_sound"};
pwl::Var room_width{"room_width"}, room_height{"room_height"}, view_current{"view_current"};

// The frame below which a night-hiding fish makes the start-up jump into the chasm.
constexpr double kNightJumpFrames = 10;
// The rock turn-back applies to shallow fish below this depth; the catalogue sighting within this squared distance.
constexpr double kDeepRockDepth = 5000, kSightingDistanceSquared = 22500;
// A fish created below this depth is a deep fish.
constexpr double kDeepFishDepth = 4400;
// Where a dead fish is held while it waits.
constexpr double kDeadWaitX = -10000000, kDeadWaitY = -10000000;
// A fish nearer the camera than this is drawn every frame; others one frame in this many.
constexpr double kNearCamera = 1000;
constexpr int32_t kFarDrawCycle = 30, kSonarView = 3;

// Runs a user event of the calling fish.
void User(int32_t n)
{
    event_user(n);
}

} // namespace

bool EatHooked(pwl::Instance& self, const pwl::Value& hooked, const pwl::Value& hookedObject)
{
    const bool eats = hookedObject == Skrimp.index() || is_worm_hooked() ||
                      (instance_exists(BigHook.index()) && Lure[hookedFishSize] == self[size] - 1);
    if (!eats) return false;
    pwl::with(hooked, [&] { fish_die(); });
    Lure[fish_on_hook] = self[id];
    Lure[hookedFishSize] = self[size];
    self[state] = fs_hooked;
    return true;
}
} // namespace game::fish::record

// ---- Create, Destroy, Alarm 0, Draw ----

// The whole fish record with its defaults (every field is assigned, whatever a child set before), the path start and
// the fish's entry in all_fish. A child sets size, hasPath (PATH, PATH_MIN_SPEED) and its sprite before this runs.
PWL_EVENT(Fish, Create, 0)
{
    using namespace game::fish::record;
    sprite_prefetch(self[sprite_index]);
    // First among the fish's own fields, so that the sonar's flag (written on every fish in every sonar picture)
    // keeps a place in the instance's member block.
    self[on_sonar] = false;
    self[thin_protected_forever] = false;
    self[thrall_target_timer] = 0;
    self[hollow] = false;
    self[netherFish] = false;
    self[frames_since_last_flip] = 0;
    self[deactivated] = false;
    self[cheeky] = false;
    self[bone_index] = self[image_number] - 1;
    self[set_angle] = true;
    self[translucent] = false;
    self[collided] = false;
    self[stunned] = false;
    self[foreground] = false;
    self[full_reset] = false;
    self[playdead] = false;
    self[deepfish] = false;
    self[catalog_index] = -1;
    self[autoflip] = true;
    self[stayOutAtNight] = false;
    self[sleepUnderChasm] = true;
    self[base_lunge_offset] = 0;
    self[superstunned] = false;

    self[object_id] = self[object_index];

    self[depth] = 2 * self[size] - 18;
    if (self[size] >= 3) self[depth] += 1;
    self[old_depth] = self[depth];
    self[display_size] = self[size];

    self[image_speed] = 0;
    self[image_angle] = 180;
    self[image_yscale] = -1;

    self[start_x] = self[x];
    self[start_y] = self[y];
    self[safe_x] = self[x];
    self[safe_y] = self[y];
    self[safe_dir] = -90;
    self[TRUE_START_X] = self[start_x];
    self[TRUE_START_Y] = self[start_y];
    self[start_point_distance_deadzone] = 2;

    self[bombed_x] = self[start_x];
    self[bombed_y] = pwl::builtin(room_height) + 1000;
    self[bombed_angle] = -10000;

    self[NOTHUNGRY_TIMER] = 60;
    self[nothungry_x] = self[start_x];
    self[nothungry_y] = self[start_y];

    self[MAX_LIFE] = 3;
    self[life] = self[MAX_LIFE];
    self[respawn_time] = 0;

    self[hasGivenExperience] = false;
    self[isDragging] = false;
    self[angle_velocity] = 0;
    self[target_angle] = 0;
    self[canThrash] = true;
    self[MAX_STAMINA] = 100;
    self[stamina] = 100;
    self[fatigue] = 0;
    self[clumsiness_coefficient] = 0.3;
    self[isVisible] = true;
    self[flee_force] = 3;
    self[image_xscale] = 0.5;
    self[scrape] = 0;
    self[exotic] = false;
    self[spd] = self[speed];
    self[light] = -1;
    self[image_scale] = 1;
    self[requireMega] = false;
    self[maxSpeed] = 30;
    self[speed_decay] = 0.9;
    self[nearest_big] = -1;
    self[onBoat] = false;
    self[bumped] = false;
    self[lungeCooldown] = 0;
    self[always_zoned] = false;
    self[thrall_override] = 0;
    self[stick_x_offset] = 0;
    self[stick_y_offset] = 3;
    self[alpha_override] = 1;
    self[nullify_bite] = false;
    self[done_predraw] = false;
    self[fish_made_hollow] = false;
    self[thin_protected_timer] = 0;

    path_init(0, 0, 0, 0, 0);

    self[unbitable] = false;
    self[base_lunge_mod] = 0;
    self[yprevious_] = self[y];
    self[xprevious_] = self[x];
    self[was_just_reactivated] = false;
    self[bombed_settled] = false;
    self[unbombed_datetime] = -1;
    self[respawn_datetime] = -1;
    self[associated] = false;

    ds_list_add(all_fish, self[id]);

    self[easily_repelled] = true;
    self[attract_count] = 0;
    self[repel_count] = 0;
    self[dead_float_stuck] = false;
    self[stuck_frames] = 0;

    self[frame_offset] = floor(self[TRUE_START_X] / pwl::builtin(room_width) * 500);

    if (self[y] > kDeepFishDepth) self[deepfish] = true;
    // The reach factors come in the fish's first step, once its species has set its size classes.
    self[lunge_range_due] = true;
}

// The fish leaves the list of deactivated fish and all_fish (an entry not found is left alone).
PWL_EVENT(Fish, Destroy, 0)
{
    using namespace game::fish::record;
    if (verbose_errors) show_message(ObjectName(self) + " was destroyed!");
    fish_remove_from_deactivated_list();
    const pwl::Value at = ds_list_find_index(all_fish, self[id]);
    if (at >= 0) ds_list_delete(all_fish, at);
}

// A timed state has run out: whatever it was, the fish swims home.
PWL_EVENT(Fish, Alarm, 0)
{
    using namespace game::fish::record;
    self[state] = fs_returning;
    if (self[object_index] == Elder_Orwellian.index()) show_debug_message("Elder Orwellian alarm[0] triggered.");
}

// Nothing in the first frames of the game; then the pose and sonar drawing.
PWL_EVENT(Fish, Draw, 0)
{
    using namespace game::fish::record;
    if (Keeper[frame_counter] > 2) User(14);
}

// ---- The state machine ----

PWL_EVENT(Fish, Step, Begin)
{
    using namespace game::fish::record;
    self[done_predraw] = false;
    self[xprevious_] = self[xprevious];
    self[yprevious_] = self[yprevious];
    self[was_just_reactivated] = false;
    // The schools' searches take the fish's places anew after this step's motion.
    game::fish::schools::NewSearchStep();
    // A fish made after the rod worked out every fish's reach factors (its first step) gets its own here: with the
    // start factor 0 it would not go for the lure until the rod's next recompute, which only new gear brings. The
    // fish made before are the rod's.
    if (self[lunge_range_due])
    {
        self[lunge_range_due] = false;
        const pwl::Value fish = self[id];
        for (pwl::Instance& rod : pwl::with(Rod))
            if (variable_instance_exists(rod[id], rodDataLoaded_name) && rod[rodDataLoaded])
                update_fish_lunge_range(fish);
    }
    if (Keeper[frame_counter] > 1 && self[deactivated])
    {
        self[deactivated] = false;
        fish_remove_from_deactivated_list();
        self[was_just_reactivated] = true;
        if (calculate_lunge_mod_as_needed) update_fish_lunge_range(self[id]);
    }
}

// One step of the fish: the logical speed back, the state's handler, then the rules every fish follows, and the
// speed scaled by the frame time for the next motion update.
PWL_EVENT(Fish, Step, End)
{
    using namespace game::fish::record;
    // The state as this step leaves it, kept in step with every write below; the handler may change anything, so it
    // is read again after the dispatch.
    pwl::Value s = self[state];
    self[speed] = self[spd];
    if (s != fs_bombed && self[bombed_settled]) self[bombed_settled] = false;
    const pwl::Value timer = self[thin_protected_timer];
    if (timer > 0) self[thin_protected_timer] = timer - 1;
    const pwl::Value object = self[object_index];
    if (s == fs_onpath && object != Puff.index() && object != Boom_Puff.index()) self[life] = self[MAX_LIFE];

    if (s == fs_onpath)
        User(0);
    else if (s == fs_lunging)
        User(1);
    else if (s == fs_following)
        User(5);
    else if (s == fs_returning)
        User(2);
    else if (s == fs_hooked)
        User(3);
    else if (s == fs_caught)
        User(4);
    else if (s == fs_nothungry)
        fish_not_hungry();
    else if (s == fs_dead)
        User(6);
    else if (s == fs_special)
        User(8);
    else if (s == fs_bombed)
        fish_bombed_step();
    else if (s == fs_fleeing)
        User(13);
    else if (s == fs_nighthide)
        User(15);
    else if (s == fs_disabled)
        fish_disabled();
    else if (s == fs_deadfloat)
        fish_dead_float();
    else if (s == fs_netted)
        fish_in_net();
    else if (s == kPlucked)
        fish_do_plucked();
    s = self[state];

    const pwl::Value limit = self[maxSpeed];
    if (self[speed] > limit) self[speed] = limit;

    // Going into hiding at night.
    if ((s == fs_onpath || s == fs_returning) && !self[stayOutAtNight] && is_it_night())
    {
        self[path_endaction] = 0;
        path_end();
        self[hspeed] = self[x] - self[xprevious];
        self[vspeed] = self[y] - self[yprevious];
        self[depth] = self[old_depth];
        self[state] = s = fs_nighthide;
    }
    if (s == fs_nighthide)
    {
        if (is_it_night())
        {
            if (Keeper[frame_counter] < kNightJumpFrames && nighthide_jump)
            {
                if (object == Mizifin.index() && self[nightlight] < 0)
                {
                    const pwl::Value lamp = instance_create(self[x], self[y], Bulbfish.index());
                    self[nightlight] = lamp;
                    pwl::at(lamp, hollow) = true;
                    pwl::at(lamp, netherFish) = true;
                    self[nightlight_angle] = random(360);
                }
                if (self[y] < 13000)
                {
                    self[x] = 15500 + random_range(-1000, 1000);
                    self[y] = 13100 + random(1000);
                }
            }
        }
        else if (random(1) <= 1.0 / 300)
        {
            self[state] = s = fs_returning;
            self[full_reset] = true;
        }
    }

    // Shallow fish turn back before the deep rocks.
    const pwl::Value fy = self[y];
    if (fy > kDeepRockDepth && !self[deepfish] &&
        (s == fs_onpath || s == fs_lunging || s == fs_fleeing || s == fs_nothungry))
    {
        const pwl::Value ahead = 30 * self[size] - 10;
        const pwl::Value heading = self[direction];
        const pwl::Value px = self[x] + lengthdir_x(ahead, heading);
        const pwl::Value py = fy + lengthdir_y(ahead, heading);
        if (collision_point(px, py, CaveRockBig.index(), true, false))
        {
            self[full_reset] = true;
            self[state] = s = fs_returning;
            self[vspeed] = min(-self[vspeed], -5);
        }
    }

    // The catalogue sighting near an empty lure in the water.
    const LurePlace lure = ReadLure();
    if (lure.exists)
    {
        const pwl::Value dx = self[x] - lure.x, dy = self[y] - lure.y;
        const pwl::Value squared = dx * dx + dy * dy;
        self[lure_distance_squared] = squared;
        if (squared < kSightingDistanceSquared && Lure[state] == 2 && Lure[hookedFishSize] <= 0)
            unhide_entry_for_values(self[display_size] - 1, self[catalog_index]);
    }

    if (s == fs_nullstate) self[speed] = 0;
    self[frames_since_last_flip] += 1;
    fish_check_trawler();

    const pwl::Value lamp = self[light];
    if (lamp > 0 && !self[visible] && Read(lamp, visible)) Write(lamp, visible, false);

    const pwl::Value logical = self[speed];
    self[spd] = logical;
    self[speed] = logical * FrameFactor();
}

// Left button over the fish with the developer free camera on: the pluck.
PWL_EVENT(Fish, Mouse, 4)
{
    using namespace game::fish::record;
    if (self[state] != fs_hooked && self[state] != fs_caught && Read(Camera.index(), free_cam)) fish_pluck();
}

// Right button over the fish: the developer follow camera (only while debug is on).
PWL_EVENT(Fish, Mouse, 5)
{
    fish_register_follow();
}

// ---- The operations (user events) ----

// Swimming on the path: heading and speed follow the way the fish went this frame, full life, the lunge decision.
PWL_EVENT(Fish, User, 0)
{
    using namespace game::fish::record;
    path_thrust_update();
    self[visible] = true;
    const pwl::Value x0 = self[xprevious], y0 = self[yprevious], x1 = self[x], y1 = self[y];
    self[direction] = point_direction(x0, y0, x1, y1);
    self[speed] = point_distance(x0, y0, x1, y1);
    self[full_reset] = false;
    const pwl::Value object = self[object_index];
    if (object != Puff.index() && object != Boom_Puff.index()) self[life] = self[MAX_LIFE];
    fish_lunge();
}

// Lunging at the lure, at full life.
PWL_EVENT(Fish, User, 1)
{
    using namespace game::fish::record;
    fish_default_lunge();
    self[life] = self[MAX_LIFE];
}

// Returning home: it may still lunge on the way.
PWL_EVENT(Fish, User, 2)
{
    using namespace game::fish::record;
    fish_lunge();
    fish_standard_step2();
    self[life] = self[MAX_LIFE];
}

// The fight on the line: rest and pull phases, stamina, turning, the pull on the lure; pinned to the hook point; the
// catch booked once the rod is at rest. Only in the realism mode, or as a Powerfin or the Elder Orwellian, does the
// fish fight; otherwise it hangs from the line.
PWL_EVENT(Fish, User, 3)
{
    using namespace game::fish::record;
    const pwl::Value f = FrameFactor();
    LurePlace lure = ReadLure();
    const pwl::Value lureState = Lure[state], rodState = Rod[state];
    const pwl::Value tx = Lure[tether_x], ty = Lure[tether_y];
    const bool snagged = static_cast<bool>(Lure[fowled]);

    if (self[image_xscale] != abs(self[image_yscale]))
        self[image_yscale] = abs(self[image_xscale]) * sign(self[image_yscale]);
    if (lureState == 0)
    {
        self[thrall_override] = 0;
        self[thrall_override_angle] = 0;
    }
    self[stick_x_offset] = 0;
    self[stick_y_offset] = 0;
    self[onBoat] = false;
    if (snagged) self[target_angle] = Lure[fowl_angle];
    if (self[thrall_override] > 0)
    {
        self[target_angle] = self[thrall_override_angle];
        self[thrall_override] -= 1;
        self[isDragging] = true;
    }
    if (self[isDragging] && self[x] < 850) self[target_angle] = -80;
    if (self[isDragging] && lureState == 0 && self[size] >= 3) self[isDragging] = false;
    if (self[isDragging] && (lureState == 1 || rodState == 1 || rodState == 2)) self[isDragging] = false;
    if (lureState == 2 && point_distance(lure.x, lure.y, tx, ty) < 100)
    {
        self[thrall_force] = 0;
        self[isDragging] = false;
    }
    if (self[isDragging] && self[superstunned]) self[isDragging] = false;

    const pwl::Value object = self[object_index];
    const bool fights = !self[superstunned] && !self[playdead] && self[life] == 3 && self[canThrash] &&
                        lureState != 1 && rodState != 2 &&
                        (Keeper[RealismMode] || object == Powerfin.index() || object == Elder_Orwellian.index());
    if (fights)
    {
        if (!self[isDragging] && !snagged)
        {
            // Rest: aim back along the line and gather stamina; a pull may start.
            self[target_angle] = point_direction(tx, ty, lure.x, lure.y) + 180;
            self[stamina] += 0.222 * f;
            if (self[stamina] > self[MAX_STAMINA] - self[fatigue]) self[stamina] = self[MAX_STAMINA] - self[fatigue];
            if (self[stamina] > 20 && random(1) > 1 - f / self[limp_frames]) self[isDragging] = true;
            if (lureState == 0 && self[size] < 3)
            {
                if (random(1) < f / 90)
                {
                    self[isDragging] = true;
                    self[angle_velocity] += 36 * (irandom(1) * 2 - 1);
                }
                else
                    self[isDragging] = false;
            }
            if (self[isDragging]) self[target_angle] += random(180) + 90;
        }
        else
        {
            // Pull: stamina drains (faster, with fatigue, against the reel); the pull may end; the lure is dragged.
            if (Lure[wasJustReeling])
            {
                self[stamina] -= f;
                self[fatigue] += 0.5 * f;
            }
            else
                self[stamina] -= 0.1 * f;
            if (lureState == 0)
            {
                if (self[size] < 3)
                    self[stamina] = min(self[stamina], 1.3);
                else
                    self[isDragging] = false;
            }
            if (self[stamina] <= 0 || random(1) > 1 - f / self[thrall_frames]) self[isDragging] = false;
            const pwl::Value pull = self[thrall_force] * f, heading = self[image_angle] + 180;
            lure.x = lure.x + lengthdir_x(pull, heading);
            lure.y = lure.y + lengthdir_y(pull, heading);
            Write(Lure.index(), x, lure.x);
            Write(Lure.index(), y, lure.y);
        }
        self[angle_velocity] += angle_difference(self[image_angle], self[target_angle]) * self[thrall_ang_force] * f;
        self[image_angle] += self[angle_velocity] * f;
        self[angle_velocity] *= power(self[thrall_friction], f);
    }
    else if (snagged)
        self[image_angle] += 0.25 * angle_difference(self[target_angle], self[image_angle]);
    else
        self[image_angle] = point_direction(tx, ty, lure.x, lure.y);

    self[x] = HookX(lure);
    self[y] = HookY(lure);
    fish_check_caught();
    if (self[superstunned]) self[isDragging] = false;
}

// Caught: carried at a fixed offset from its stick target (the swimming cat or the boat), turning with it; a fish the
// cat has dropped on the boat sinks a fifth of the way to the deposit floor each frame, and is fixed to the boat once
// it is within a pixel of it.
PWL_EVENT(Fish, User, 4)
{
    using namespace game::fish::record;
    if (abs(self[image_yscale]) != self[image_xscale])
        self[image_yscale] = sign(self[image_yscale]) * abs(self[image_xscale]);
    const pwl::Value target = self[stick_target];
    const Place at = ReadPlace(target);
    const pwl::Value heading = self[stick_angle] + Read(target, image_angle);
    self[x] = at.x + lengthdir_x(self[stick_dist], heading) + self[stick_x_offset];
    self[y] = at.y + lengthdir_y(self[stick_dist], heading) + self[stick_y_offset];
    self[depth] = 0;
    if (self[stuck] || !self[onBoat]) return;
    const pwl::Value gap = boat_deposit_depth_at_x(self[x]) - self[stick_y_offset];
    self[stick_y_offset] += 0.2 * gap;
    if (gap < 1) fish_stick_catswim();
}

// Following and biting the swimming cat.
PWL_EVENT(Fish, User, 5)
{
    fish_default_follow();
}

// Dead: waits far outside the map until its respawn date-time on the game's clock has passed (a dead fish without
// one gets one), then respawns.
PWL_EVENT(Fish, User, 6)
{
    using namespace game::fish::record;
    const bool bulb = self[object_index] == Bulbfish.index();
    if (self[respawn_datetime] > 0)
    {
        if (Keeper[datetime] > self[respawn_datetime] && !self[hollow])
        {
            if (!bulb) show_debug_message(ObjectName(self) + " respawned.");
            fish_respawn();
        }
    }
    else
    {
        show_debug_message(ObjectName(self) + " is dead with no respawn time.");
        const pwl::Value scalars = Keeper[gear_respawn_scalar];
        self[respawn_delay] = self[RESPAWN_DELAY] * scalars[self[display_size] - 1];
        self[respawn_datetime] = date_inc_second(date_current_datetime(), self[respawn_delay] / 1000);
        show_debug_message(ObjectName(self) +
                           " assigned a respawn time: " + date_datetime_string(self[respawn_datetime]));
    }
    if (self[state] == fs_dead)
    {
        self[hspeed] = 0;
        self[vspeed] = 0;
        self[x] = kDeadWaitX;
        self[y] = kDeadWaitY;
    }
}

// The bite: a lunging fish reaches the lure. On an empty hook it steals bait that is too small, or is hooked; on a
// hooked smaller fish it bites, and eats it (taking its place) when the catch is a Skrimp or a worm or a huge hook
// holds a catch one class smaller.
PWL_EVENT(Fish, User, 7)
{
    using namespace game::fish::record;
    if (self[nullify_bite])
    {
        self[state] = fs_returning;
        return;
    }
    self[thrall_override] = 0;
    self[thrall_override_angle] = 0;
    if (SaveManager[loadingFish]) return;

    if (Lure[hookedFishSize] == 0)
    {
        if (Lure[size] < self[size] && self[object_index] != Bombat.index() && !instance_exists(BigHook2.index()))
        {
            if (Keeper[level] < 10) instance_create(0, 0, Message_SmallBait.index());
            Lure[canBite] = false;
            Lure[size] = -1;
            Lure[stolenBy] = self[id];
            self[state] = fs_nothungry;
            self[alarm][0] = self[NOTHUNGRY_TIMER];
        }
        else
        {
            Lure[fish_on_hook] = self[id];
            Lure[hookedFishSize] = self[size];
            self[state] = fs_hooked;
        }
        return;
    }

    const pwl::Value hooked = Lure[fish_on_hook];
    if (!(hooked > 0) || !instance_exists(hooked)) return;
    const pwl::Value hookedSize = pwl::at(hooked, size), hookedLife = pwl::at(hooked, life);
    if (!(hookedSize < self[size]) || !(hookedLife > 0) || !Lure[canBite] || pwl::at(hooked, unbitable)) return;

    const pwl::Value hookedObject = Read(hooked, object_index);
    if (hookedObject == Bo.index()) self[delirious] = true;
    if (hookedLife >= pwl::at(hooked, MAX_LIFE)) pwl::with(hooked, [&] { fish_depop(); });
    pwl::at(hooked, life) -= 1;

    if (!EatHooked(self, hooked, hookedObject))
    {
        self[state] = fs_nothungry;
        self[alarm][0] = self[NOTHUNGRY_TIMER];
    }
    blood_burst_at_xy(self[x], self[y]);
    audio_play_sound(snd_bite.index(), 0, false);
}

// The species' special state, the catch hook and the lunge-start hook: empty here, for species to fill.
PWL_EVENT(Fish, User, 8) {}
PWL_EVENT(Fish, User, 9) {}
PWL_EVENT(Fish, User, 11) {}
PWL_EVENT(Fish, User, 12) {}

// Fleeing: a fleeing fish may still go for the lure or the swimming cat, then its flight runs down. The flight steers
// off walls only: from the solid rocks that are none (the seabed's, the reef's, the breakable rocks, the bank and the
// rock under it) and from the night chasm's walls the fish turns back, or it fled into them (a Young Cusper into the
// seabed's rock, a Dragon Fish into a breakable rock, a Spallow on its way home over the shaft's right wall into its
// top, a Wombler off its lap beside the left wall into that one).
PWL_EVENT(Fish, User, 13)
{
    using namespace game::fish::behaviour;
    fish_lunge();
    fish_standard_step13();
    if (self[state] != fs_fleeing) return;
    BackOutOfRocks(self, {&SeabedRock, &ReefRock, &BreakableRock, &BankRock, &Bank, &ChasmWall});
}

// The pose and sonar drawing: never in the sonar's own view; a fish on the sonar or near the camera every frame, any
// other one frame in 30, in a turn set by its start position.
PWL_EVENT(Fish, User, 14)
{
    using namespace game::fish::record;
    if (pwl::builtin(view_current) == kSonarView) return;
    const Place camera = ReadPlace(Camera.index());
    const bool near = !camera.x.undefined() && point_distance(self[x], self[y], camera.x, camera.y) < kNearCamera;
    const bool drawn = (self[on_sonar] && !Keeper[performance_mode]) || near ||
                       (Keeper[frame_counter] + self[frame_offset]) % kFarDrawCycle == 0;
    if (!drawn) return;
    fish_predraw_switchcase();
    fish_basicdraw();
}
