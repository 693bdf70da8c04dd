// [EO]: the Elder Orwellian's ascent. While an Orwellian ascends, the Elder stands in for it until its descend time;
// a save during the ascent keeps it, and a load before that time puts the Elder back in play under a darkened sky.
#include "save/Save.h"

namespace game::save
{
namespace
{
using namespace game::fish;
pwl::Object Orwellian{"Orwellian", 218}, Elder_Orwellian{"Elder_Orwellian", 667}, LightingSystem{"LightingSystem", 511},
    AmbianceController{"AmbianceController", 644};
pwl::Var descend_time{"descend_time"}, overcast_coefficient{"overcast_coefficient"}, maximumOvercast{"maximumOvercast"};
pwl::Function instance_activate_object{"instance_activate_object"};
// The overcast an ascent brings, and the scale the Elder is drawn at by default.
constexpr double kAscentOvercast = 0.7, kElderScale = 0.5;

// A number of the Elder's for the file: -1 for one it has not set.
pwl::Value OrNone(const pwl::Value& v)
{
    return v.undefined() ? pwl::Value(-1) : v;
}
} // namespace

void WriteElderOrwellian()
{
    for (pwl::Instance& elder : pwl::with(Elder_Orwellian))
    {
        ini_write_real("EO", "active", InState(elder[state], fs_nullstate) ? 0 : 1);
        ini_write_real("EO", "cached", OrNone(elder[cached_orwell]));
        ini_write_real("EO", "detime", OrNone(elder[descend_time]));
        WriteNumber("EO", "x", elder[x], 0);
        WriteNumber("EO", "y", elder[y], 0);
        WriteNumber("EO", "ys", elder[image_yscale], 0.5);
        return;
    }
    ini_write_real("EO", "active", 0);
}

bool LoadElderOrwellian()
{
    const bool active = static_cast<bool>(ReadNumber("EO", "active", false));
    if (!active) return false;
    for (pwl::Instance& elder : pwl::with(Elder_Orwellian))
    {
        elder[descend_time] = ReadNumber("EO", "detime", OrNone(elder[descend_time]));
        pwl::Value cached = ReadNumber("EO", "cached", -1);
        // Only an instance id is woken: a small number would name a whole object.
        if (cached >= kFirstInstanceId) instance_activate_object(cached);
        if (!InstanceOf(cached, Orwellian.index())) cached = -1;
        elder[cached_orwell] = cached;
        if (cached >= 0 && elder[descend_time] > 0 && SaveManager[current_datetime] < elder[descend_time])
        {
            show_debug_message("Elder Orwellian is still active.");
            LightingSystem[overcast_coefficient] = kAscentOvercast;
            AmbianceController[maximumOvercast] = kAscentOvercast;
            elder[state] = fs_returning;
            elder[x] = ReadNumber("EO", "x", elder[x]);
            elder[y] = ReadNumber("EO", "y", elder[y]);
            elder[image_yscale] = ReadNumber("EO", "ys", kElderScale);
        }
    }
    return true;
}

} // namespace game::save
