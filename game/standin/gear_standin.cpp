// Stand-in for the hat base: a new hat lies free in the sea, and its user event 5 completes the modifier set with the
// neutral value of every modifier the hat does not set itself (a hat with no modifiers of its own changes nothing); the
// thirty hats, their looks, their catching and their music come later.
#include "standin/Standin.h"

namespace game::standin::gear
{
namespace
{
pwl::Function variable_instance_exists{"variable_instance_exists"}, variable_instance_set{"variable_instance_set"},
    array_create{"array_create"};
pwl::Var id{"id"}, state{"state"}, no_upgrades{"no_upgrades"}, name{"name"};

const struct
{
    const char* name;
    double neutral;
    bool flag;
} kScalars[] = {
    {"hide_ears", 0, true},
    {"bait_size", 1, false},
    {"lightbulb_scalar", 1, false},
    {"quest_max", 0, false},
    {"quest_scalar", 1, false},
    {"hook_casts", 0, false},
    {"bomb_radius_scalar", 1, false},
    {"target_fish", -1, false},
    {"target_value_scalar", 1, false},
    {"target_respawn_scalar", 1, false},
    {"target_lunge_scalar", 1, false},
    {"sinker_mod", 0, false},
    {"boat_speed_mod", 0, false},
    {"boat_size_mod", 0, false},
    {"seer", 0, true},
    {"bane", 0, true},
    {"lock_boat", 0, true},
    {"bone_enchant", 0, false},
    {"boat_travel_mod", 1, false},
    {"attract_scalar", 1, false},
    {"repel_scalar", 1, false},
    {"finicky", 0, true},
    {"no_upgrades", 0, true},
    {"nightfall", 0, true},
    {"nightwait", 0, true},
};
const struct
{
    const char* name;
    int32_t length;
} kArrays[] = {
    {"value_scalar", 4}, {"respawn_scalar", 4}, {"lunge_scalar", 4}, {"upgrade_scalar", 19}, {"lure_scalar", 5}};
} // namespace
} // namespace game::standin::gear

PWL_EVENT(Gear, User, 5)
{
    using namespace game::standin::gear;
    game::standin::SayOnce("Gear is a stand-in: a hat has only the modifiers given to it.");
    for (const auto& s : kScalars)
        if (!variable_instance_exists(self[id], s.name))
            variable_instance_set(self[id], s.name, s.flag ? pwl::Value::Bool(false) : pwl::Value(s.neutral));
    for (const auto& a : kArrays)
        if (!variable_instance_exists(self[id], a.name))
            variable_instance_set(self[id], a.name, array_create(a.length, 1));
}

// A new hat lies free in the sea (state 0) until it is worn; its name is what the save records of a worn hat.
PWL_EVENT(Gear, Create, 0)
{
    using namespace game::standin::gear;
    self[state] = 0;
    self[no_upgrades] = false;
    self[name] = "Hat";
}
