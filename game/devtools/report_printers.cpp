// The species list's printers: comma-separated lines, sentences on respawn delay and scale, and a table with an
// optional Rank column. Each writes one debug line per record, in list order, and changes nothing.
#include "devtools/Devtools.h"
#include "text/Text.h"

namespace game::devtools
{
namespace
{
pwl::Var name{"name"}, base_value{"base_value"}, xp_value{"xp_value"}, is_nighthider{"is_nighthider"},
    respawn_delay{"respawn_delay"}, scale{"scale"};
} // namespace
} // namespace game::devtools

// (list): "<name>,<base value>,<xp>,<night hider>,<respawn delay>,<scale>" per record, nothing quoted.
PWL_SCRIPT(sd_output_as_csv)
{
    using namespace game::devtools;
    for (pwl::Value i = 0; i < ds_list_size(args[0]); ++i)
    {
        const pwl::Value r = ds_list_find_value(args[0], i);
        show_debug_message(r[name] + "," + string(r[base_value]) + "," + string(r[xp_value]) + "," +
                           string(r[is_nighthider]) + "," + string(r[respawn_delay]) + "," + string(r[scale]));
    }
    return {};
}

// (list): "<name> has a respawn delay of <delay in words> and its scale is <scale>." per record.
PWL_SCRIPT(sd_output_as_text)
{
    using namespace game::devtools;
    for (pwl::Value i = 0; i < ds_list_size(args[0]); ++i)
    {
        const pwl::Value r = ds_list_find_value(args[0], i);
        show_debug_message(r[name] + " has a respawn delay of " + millis_to_string_time(r[respawn_delay]) +
                           " and its scale is " + string(r[scale]) + ".");
    }
    return {};
}

// (list, [rank]): a header, then per record the name padded to 20, "$" and the value in comma groups padded to 15,
// and the experience in comma groups with " XP"; with the rank, a first column "#<n>" padded to 5.
PWL_SCRIPT(sd_output_as_table)
{
    using namespace game::devtools;
    const bool rank = static_cast<bool>(args[1]);
    pwl::Value header = rank ? string_pad("Rank", 5) : pwl::Value("");
    header = header + string_pad("Name", 20) + string_pad("Base Value", 15) + "XP Value";
    show_debug_message(header);
    for (pwl::Value i = 0; i < ds_list_size(args[0]); ++i)
    {
        const pwl::Value r = ds_list_find_value(args[0], i);
        pwl::Value line = rank ? string_pad(pwl::Value("#") + string(i + 1), 5) : pwl::Value("");
        line = line + string_pad(r[name], 20) + string_pad(pwl::Value("$") + add_commas_to_number(r[base_value]), 15) +
               add_commas_to_number(r[xp_value]) + " XP";
        show_debug_message(line);
    }
    return {};
}
