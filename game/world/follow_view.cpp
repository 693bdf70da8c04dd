// The developer's follow view on the fish activation controller, inert unless `debug` is on: a registered fish is
// found again by its species and index (C, and X with C held for the next one), the camera is held on it while C is
// held, Backspace clears the sea but for the worms, birds, Torby and the Elder Orwellian, and the GUI layer shows the
// uncapped frame-rate readout (for every player) and the developer overlay (the followed fish, the camera point).
#include "fish/FishObject.h"

#include <string>

namespace game::world::follow
{
namespace
{
using namespace game::fish::record;

pwl::Object FishActivationController{"FishActivationController", 423}, Torby{"Torby", 59}, Worm{"Worm", 175},
    Bird{"Bird", 262}, Quest{"Quest", 544}, Colors{"Colors", 275};
pwl::Var follow_species{"follow_species"}, follow_index{"follow_index"}, follow_fish{"follow_fish"},
    follow_count{"follow_count"}, follow_on{"follow_on"}, free_x{"free_x"}, free_y{"free_y"}, free_cam{"free_cam"},
    thin_protected_timer{"thin_protected_timer"}, room_speed_low{"room_speed_low"}, ui_light{"ui_light"},
    unbombed_datetime{"unbombed_datetime"}, datetime{"datetime"}, fps{"fps"}, room_speed{"room_speed"};
pwl::Global debug{"debug"};
pwl::Function instance_activate_object{"instance_activate_object"},
    instance_deactivate_object{"instance_deactivate_object"}, instance_number{"instance_number"},
    instance_find{"instance_find"}, draw_set_colour{"draw_set_colour"}, draw_set_font{"draw_set_font"},
    draw_set_halign{"draw_set_halign"}, draw_set_valign{"draw_set_valign"}, draw_text{"draw_text"},
    date_minute_span{"date_minute_span"}, keyboard_check{"keyboard_check"};
pwl::Font fnt_small{"fnt_small", 2};

const pwl::Function& string = pwl::Library::string;

constexpr int32_t kFollowKey = 'C';
// How long the culling leaves a followed fish alone, renewed every step it is followed.
constexpr double kProtect = 30;
constexpr int32_t kDeadFloat = 14, kDead = 6, kBombed = 8;
constexpr int32_t kLeft = 0, kRight = 2, kTop = 0, kBottom = 2;

// The time to a fish's respawn or recovery, in minutes below 90 and in hours from there.
pwl::Value Span(const char* words, const pwl::Value& when)
{
    const pwl::Value m = date_minute_span(Keeper[datetime], when);
    if (m < 90) return pwl::Value(words) + string(m) + " minutes.)";
    return pwl::Value(words) + string(m / 60) + " hours.)";
}
} // namespace
} // namespace game::world::follow

// Finds the followed fish again: its species activated and counted, the index wrapped into the count.
PWL_EVENT(FishActivationController, User, 14)
{
    using namespace game::world::follow;
    if (self[follow_species] < 0) return;
    instance_activate_object(self[follow_species]);
    self[follow_count] = instance_number(self[follow_species]);
    if (self[follow_count] <= 0) return;
    if (self[follow_index] < 0) self[follow_index] += self[follow_count];
    self[follow_index] = abs(self[follow_index]) % pwl::Value(self[follow_count]);
    self[follow_fish] = instance_find(self[follow_species], self[follow_index]);
    if (!instance_exists(self[follow_fish])) return;
    show_debug_message(pwl::Value("Activating follow mode on ") + object_get_name(self[follow_species]) + " " +
                       string(self[follow_index] + 1) + " of " + string(self[follow_count]) + ". (" +
                       object_get_name(Read(self[follow_fish], object_index)) + ")");
}

// Holds the camera on the followed fish while C is held. A followed fish that is gone leaves the camera where it is.
PWL_EVENT(FishActivationController, User, 15)
{
    using namespace game::world::follow;
    if (!keyboard_check(kFollowKey))
    {
        self[follow_on] = false;
        return;
    }
    const pwl::Value fish = self[follow_fish];
    if (fish >= 0 && instance_exists(fish) && instance_exists(Camera.index()))
    {
        Write(Camera.index(), x, Read(fish, x));
        Write(Camera.index(), y, Read(fish, y));
        Camera[free_x] = (Read(Camera.index(), x));
        Camera[free_y] = (Read(Camera.index(), y));
        Write(fish, thin_protected_timer, kProtect);
    }
    self[follow_on] = true;
}

PWL_EVENT(FishActivationController, KeyPress, 67)
{
    using namespace game::world::follow;
    if (debug) event_user(14);
}

PWL_EVENT(FishActivationController, KeyPress, 88)
{
    using namespace game::world::follow;
    if (!debug || !keyboard_check(kFollowKey)) return;
    self[follow_index] += 1;
    event_user(14);
}

PWL_EVENT(FishActivationController, KeyPress, 90) {}

// Backspace: every fish away but the worms, birds, Torby and the Elder Orwellian; the next End Step wakes those in
// the camera's square again.
PWL_EVENT(FishActivationController, KeyPress, 8)
{
    using namespace game::world::follow;
    if (!debug) return;
    instance_deactivate_object(Fish.index());
    for (const pwl::Object* kept : {&Worm, &Bird, &Torby, &Elder_Orwellian})
        instance_activate_object(kept->index());
}

PWL_EVENT(FishActivationController, Draw, GUI)
{
    using namespace game::world::follow;
    const bool keeper = static_cast<bool>(instance_exists(Keeper.index()));
    const pwl::Value light = instance_exists(Colors.index()) ? pwl::Value(Colors[ui_light]) : pwl::Value(0xFFFFFF);
    if (keeper && pwl::builtin(room_speed) > Keeper[room_speed_low])
    {
        draw_set_colour(light);
        draw_set_font(fnt_small.index());
        draw_set_halign(kRight);
        draw_set_valign(kBottom);
        const pwl::Value line = 440 - 20 * instance_number(Quest.index());
        draw_text(740, line, "Uncapped FPS:");
        draw_set_halign(kLeft);
        draw_text(750, line, string(pwl::builtin(fps)));
    }
    if (!debug) return;
    draw_set_colour(light);
    draw_set_font(fnt_small.index());
    draw_set_halign(kLeft);
    draw_set_valign(kTop);
    const pwl::Value f = self[follow_fish];
    if (self[follow_on] && f >= 0 && instance_exists(f))
    {
        pwl::Value suffix = "";
        pwl::Value s = Read(f, state);
        if (s == kDeadFloat || s == kDead)
        {
            if (Read(f, hollow))
                suffix = suffix + "(Hollow.)";
            else if (Read(f, respawn_datetime) < 0)
                suffix = suffix + "(No respawn time.)";
            else
                suffix = suffix + Span("(Respawns in ", Read(f, respawn_datetime));
        }
        s = Read(f, state);
        if (s == kBombed)
        {
            if (Read(f, unbombed_datetime) < 0)
                suffix = suffix + "(No respawn time.)";
            else
                suffix = suffix + Span("(Returns in ", Read(f, unbombed_datetime));
        }
        draw_text(10, 10,
                  pwl::Value("Following ") + object_get_name(self[follow_species]) + " " +
                      string(self[follow_index] + 1) + " of " + string(self[follow_count]));
        draw_text(10, 40,
                  pwl::Value("State: ") + state_to_string(Read(f, state)) + " (" + string(Read(f, state)) + ") " +
                      suffix);
        draw_text(10, 70, pwl::Value("Depth: ") + string(Read(f, depth)));
        draw_text(10, 100, pwl::Value("Life: ") + string(Read(f, life)) + "/" + string(Read(f, MAX_LIFE)));
    }
    const bool freeCam = instance_exists(Camera.index()) && Read(Camera.index(), free_cam);
    if (self[follow_on] || freeCam)
    {
        draw_set_halign(kLeft);
        draw_set_valign(kBottom);
        draw_text(10, 470,
                  pwl::Value("X:") + string(floor(Read(Camera.index(), x))) +
                      " Y:" + string(floor(Read(Camera.index(), y))));
    }
}
