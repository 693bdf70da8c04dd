// The species data report: one record per species object that has a live instance, read from the first instance of
// exactly that object, ordered by respawn delay, and the species whose drawing scale is not the usual 0.5 written to
// the debug output. The same list prints as sentences, comma-separated lines, sentences on delay and scale, or a
// table (report_printers.cpp), and sorts by name, value, experience or delay (report_sorts.cpp). The report keeps no
// state; the lists it makes are freed when it has written its lines.
#include "devtools/Devtools.h"
#include "text/Text.h"

namespace game::devtools
{
namespace
{
constexpr int32_t kFish = 7;
constexpr int32_t kObjectLimit = 10000;

pwl::Var name{"name"}, base_value{"base_value"}, xp_value{"xp_value"}, is_nighthider{"is_nighthider"},
    respawn_delay{"respawn_delay"}, scale{"scale"}, BASE_VALUE{"BASE_VALUE"}, XP_VALUE{"XP_VALUE"},
    stayOutAtNight{"stayOutAtNight"}, RESPAWN_DELAY{"RESPAWN_DELAY"}, image_xscale{"image_xscale"},
    object_index{"object_index"};
pwl::Global verbose_errors{"verbose_errors"};
pwl::Function instance_activate_object{"instance_activate_object"}, object_exists{"object_exists"},
    object_is_ancestor{"object_is_ancestor"}, object_get_name{"object_get_name"}, instance_number{"instance_number"};
} // namespace
} // namespace game::devtools

// The species data record: name, base value, experience, 1 when the species hides at night (else 0), respawn delay
// in milliseconds and horizontal scale, in that order; a missing argument leaves its field undefined.
PWL_SCRIPT(___struct___0_sd_generate_species_data_pwl_GlobalScript_debug_all_species_data)
{
    using namespace game::devtools;
    self[name] = args[0];
    self[base_value] = args[1];
    self[xp_value] = args[2];
    self[is_nighthider] = args[3];
    self[respawn_delay] = args[4];
    self[scale] = args[5];
    return {};
}

// ([inheritance check]): the report of the O key: every fish activated, the species list built, a separator line,
// the list ordered by respawn delay (shortest first) and the odd scales written. The list is freed afterwards.
PWL_SCRIPT(debug_all_species_data)
{
    using namespace game::devtools;
    const pwl::Value check = args[0].undefined() ? pwl::Value::Bool(false) : args[0];
    instance_activate_object(kFish);
    const pwl::Value list = sd_generate_species_data(check);
    show_debug_message("==========================================");
    sd_sort_by_respawn(list, true);
    sd_output_just_weird_scales(list);
    ds_list_destroy(list);
    return {};
}

// ([inheritance check]): a new list of species data records, one per object below Fish (not Fish itself) that has
// an instance of exactly that object, in object-index order (indices below 10000). With the check on, a species that
// descends from one recorded before it is warned about (also in a message box while `verbose_errors` is on).
PWL_SCRIPT(sd_generate_species_data)
{
    using namespace game::devtools;
    const bool check = pwl::Flag(args[0]);
    const bool verbose =
        static_cast<bool>(variable_global_exists("verbose_errors")) && static_cast<bool>(verbose_errors);
    const pwl::Value list = ds_list_create();
    const pwl::Value recorded = check ? ds_list_create() : pwl::Value(-1);
    for (int32_t i = 0; i < kObjectLimit; ++i)
    {
        // The game's object table has empty slots between its objects: they are passed over, not taken as its end.
        if (!object_exists(i)) continue;
        if (!object_is_ancestor(i, kFish)) continue;
        if (!(instance_number(i) > 0)) continue;
        for (pwl::Instance& fish : pwl::with(pwl::Value(i)))
        {
            if (fish[object_index] != i) continue;
            if (check)
            {
                const pwl::Value n = ds_list_size(recorded);
                for (pwl::Value k = 0; k < n; ++k)
                {
                    const pwl::Value parent = ds_list_find_value(recorded, k);
                    if (!object_is_ancestor(i, parent)) continue;
                    const pwl::Value warning =
                        pwl::Value("Warning: ") + object_get_name(i) + " is a child of " + object_get_name(parent);
                    show_debug_message(warning);
                    if (verbose) show_message(warning);
                }
            }
            const pwl::Value record = pwl::construct(
                pwl::method(pwl_Script____struct___0_sd_generate_species_data_pwl_GlobalScript_debug_all_species_data),
                fish_object_to_name(fish[object_index]), fish[BASE_VALUE], fish[XP_VALUE], fish[stayOutAtNight] ? 0 : 1,
                fish[RESPAWN_DELAY], fish[image_xscale]);
            ds_list_add(list, record);
            if (check) ds_list_add(recorded, i);
            break;
        }
    }
    if (check) ds_list_destroy(recorded);
    return list;
}

// (list): "<name> scale is <scale>." for every record whose scale is not 0.5, in list order.
PWL_SCRIPT(sd_output_just_weird_scales)
{
    using namespace game::devtools;
    for (pwl::Value k = 0; k < ds_list_size(args[0]); ++k)
    {
        const pwl::Value record = ds_list_find_value(args[0], k);
        if (record[scale] == 0.5) continue;
        show_debug_message(record[name] + " scale is " + string(record[scale]) + ".");
    }
    return {};
}

// (list): "<name> is worth $<value> and <xp> XP." for every record, the figures in comma groups.
PWL_SCRIPT(sd_output_as_sentences)
{
    using namespace game::devtools;
    for (pwl::Value k = 0; k < ds_list_size(args[0]); ++k)
    {
        const pwl::Value record = ds_list_find_value(args[0], k);
        show_debug_message(record[name] + " is worth $" + add_commas_to_number(record[base_value]) + " and " +
                           add_commas_to_number(record[xp_value]) + " XP.");
    }
    return {};
}

// The report's asset: its fourteen functions, bound as globals in the order they are declared.
PWL_GLOBAL_SCRIPT(debug_all_species_data)
{
    using game::devtools::BindGlobal;
    BindGlobal("debug_all_species_data", pwl_Script_debug_all_species_data);
    BindGlobal("sd_generate_species_data", pwl_Script_sd_generate_species_data);
    BindGlobal("sd_output_as_sentences", pwl_Script_sd_output_as_sentences);
    BindGlobal("sd_output_as_csv", pwl_Script_sd_output_as_csv);
    BindGlobal("sd_output_as_text", pwl_Script_sd_output_as_text);
    BindGlobal("sd_output_just_weird_scales", pwl_Script_sd_output_just_weird_scales);
    BindGlobal("sd_output_as_table", pwl_Script_sd_output_as_table);
    BindGlobal("add_commas_to_number", pwl_Script_add_commas_to_number);
    BindGlobal("string_pad", pwl_Script_string_pad);
    BindGlobal("sd_sort_by_name", pwl_Script_sd_sort_by_name);
    BindGlobal("string_compare", pwl_Script_string_compare);
    BindGlobal("sd_sort_by_value", pwl_Script_sd_sort_by_value);
    BindGlobal("sd_sort_by_xp", pwl_Script_sd_sort_by_xp);
    BindGlobal("sd_sort_by_respawn", pwl_Script_sd_sort_by_respawn);
    return {};
}
