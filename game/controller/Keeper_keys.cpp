// The Keeper's developer key O: the species data report while `debug` is on, and in every mode a test line of the
// duration text in the debug output.
#include "devtools/Devtools.h"
#include "text/Text.h"

namespace game::controller
{
namespace
{
pwl::Global debug{"debug"};
} // namespace
} // namespace game::controller

PWL_EVENT(Keeper, KeyPress, 79)
{
    using namespace game::controller;
    if (debug) debug_all_species_data(pwl::Value());
    game::devtools::show_debug_message(millis_to_string_time(9.545849589835984e25));
}
