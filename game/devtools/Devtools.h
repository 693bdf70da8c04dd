// The developer tools: the species data report (records, sorts, printers and their text functions), the scrambled
// store (its codecs, its sections and keys), the developer fish pluck and the self-test and timing scripts. None of
// it is reachable unless the global `debug` is on, or some developer code calls it.
#pragma once

#include "compat/Compat.h"

#include <string>

// The species data report (one script asset, debug_all_species_data).
PWL_DECLARE_SCRIPT(debug_all_species_data)
PWL_DECLARE_SCRIPT(sd_generate_species_data)
PWL_DECLARE_SCRIPT(sd_output_as_sentences)
PWL_DECLARE_SCRIPT(sd_output_as_csv)
PWL_DECLARE_SCRIPT(sd_output_as_text)
PWL_DECLARE_SCRIPT(sd_output_just_weird_scales)
PWL_DECLARE_SCRIPT(sd_output_as_table)
PWL_DECLARE_SCRIPT(add_commas_to_number)
PWL_DECLARE_SCRIPT(string_pad)
PWL_DECLARE_SCRIPT(sd_sort_by_name)
PWL_DECLARE_SCRIPT(string_compare)
PWL_DECLARE_SCRIPT(sd_sort_by_value)
PWL_DECLARE_SCRIPT(sd_sort_by_xp)
PWL_DECLARE_SCRIPT(sd_sort_by_respawn)
PWL_DECLARE_SCRIPT(___struct___0_sd_generate_species_data_pwl_GlobalScript_debug_all_species_data)

// The scrambled store.
PWL_DECLARE_SCRIPT(vkt_sini_b64_to_bytes)
PWL_DECLARE_SCRIPT(vkt_sini_bytes_to_b64)
PWL_DECLARE_SCRIPT(vkt_sini_vigenere_ascii)
PWL_DECLARE_SCRIPT(vkt_sini_open)
PWL_DECLARE_SCRIPT(vkt_sini_close)
PWL_DECLARE_SCRIPT(vkt_sini_read_string)
PWL_DECLARE_SCRIPT(vkt_sini_write_string)
PWL_DECLARE_SCRIPT(vkt_sini_read_real)
PWL_DECLARE_SCRIPT(vkt_sini_write_real)
PWL_DECLARE_SCRIPT(vkt_sini_key_exists)
PWL_DECLARE_SCRIPT(vkt_sini_key_delete)
PWL_DECLARE_SCRIPT(vkt_sini_section_exists)
PWL_DECLARE_SCRIPT(vkt_sini_section_delete)

// The developer fish pluck and the self-tests.
PWL_DECLARE_SCRIPT(fish_pluck)
PWL_DECLARE_SCRIPT(fish_do_plucked)
PWL_DECLARE_SCRIPT(fish_unpluck)
PWL_DECLARE_SCRIPT(test_fish_object_ids)
PWL_DECLARE_SCRIPT(debug_clock_time)
PWL_DECLARE_SCRIPT(macros)

namespace game::devtools
{

inline pwl::Function show_debug_message{"show_debug_message"}, show_message{"show_message"},
    string_length{"string_length"}, string_char_at{"string_char_at"}, string_pos{"string_pos"}, ord{"ord"}, chr{"chr"},
    ds_list_create{"ds_list_create"}, ds_list_destroy{"ds_list_destroy"}, ds_list_add{"ds_list_add"},
    ds_list_size{"ds_list_size"}, ds_list_find_value{"ds_list_find_value"}, ds_list_delete{"ds_list_delete"},
    ds_list_copy{"ds_list_copy"}, ds_list_clear{"ds_list_clear"}, ds_exists{"ds_exists"},
    variable_global_exists{"variable_global_exists"}, variable_global_set{"variable_global_set"};
inline pwl::Global debug{"debug"};
// For helpers outside script bodies (bodies find the same built-ins through pwl::Library).
inline pwl::Function string{"string"}, real{"real"};

// Binds a compiled function, as an unbound method value, to the global variable of its name (what a script asset's
// body does for each function it declares).
inline void BindGlobal(const char* name, CompiledScriptFunction function)
{
    variable_global_set(name, pwl::method(function));
}

// Whether the global `debug` is there and on.
inline bool DebugOn()
{
    return static_cast<bool>(variable_global_exists("debug")) && static_cast<bool>(debug);
}

// The text of a value that holds one (an empty text for any other kind).
inline std::string TextOf(const pwl::Value& v)
{
    return v.is(ValueKind::String) && v.text() ? std::string(v.text()) : std::string();
}

} // namespace game::devtools
