// SmartPathAbsolute: a path marker that waits for its fish; it moves along its path only while the fish keeps close.
#include "compat/Compat.h"

namespace game::world::smart_path
{
namespace
{
pwl::Var x{"x"}, y{"y"}, started{"started"}, fish{"fish"}, path{"path"}, tolerance{"tolerance"},
    path_speed{"path_speed"}, object_index{"object_index"}, path_speed_min{"path_speed_min"},
    path_speed_max{"path_speed_max"};
pwl::Function path_start{"path_start"}, instance_exists{"instance_exists"}, object_get_name{"object_get_name"},
    show_message{"show_message"};

// The fish's place, when the fish is an active instance.
struct FishPlace
{
    pwl::Value x, y;
    bool found = false;
};
FishPlace Find(const pwl::Value& fishId)
{
    if (!(fishId >= 0)) return {};
    for (pwl::Instance& it : pwl::with(fishId))
        return {it[game::world::smart_path::x], it[game::world::smart_path::y], true};
    return {};
}
} // namespace
} // namespace game::world::smart_path

PWL_EVENT(SmartPathAbsolute, Create, 0)
{
    using namespace game::world::smart_path;
    self[started] = false;
    self[fish] = -1;
    self[path] = -1;
    self[tolerance] = 50;
    self[path_speed_min] = 0;
    self[path_speed_max] = 10;
}

// The first Begin Step starts the path from its first point (absolute); without a path it says so once.
PWL_EVENT(SmartPathAbsolute, Step, Begin)
{
    using namespace game::world::smart_path;
    if (self[started]) return;
    self[started] = true;
    if (self[path] >= 0)
    {
        path_start(self[path], 0, game::kPathContinue, true);
        return;
    }
    if (self[fish] >= 0 && instance_exists(self[fish]))
    {
        pwl::Value name;
        for (pwl::Instance& it : pwl::with(self[fish].get()))
            name = object_get_name(it[object_index]);
        show_message("SmartPathAbsolute for " + name + " has no path defined.");
    }
    else
        show_message("SmartPathAbsolute for unknown fish has no path defined.");
}

// Full speed while the fish is within `tolerance` (or there is no active fish), the slow speed otherwise.
PWL_EVENT(SmartPathAbsolute, Step, End)
{
    using namespace game::world::smart_path;
    const FishPlace f = Find(self[fish]);
    if (!f.found)
    {
        self[path_speed] = self[path_speed_max];
        return;
    }
    const pwl::Value dx = self[x] - f.x, dy = self[y] - f.y;
    const bool close = dx * dx + dy * dy < self[tolerance] * self[tolerance];
    self[path_speed] = close ? pwl::Value(self[path_speed_max]) : pwl::Value(self[path_speed_min]);
}
