// The texts the game writes from numbers and fish objects: money, species names, a countdown clock and a duration
// in words. Other files include this header and call the scripts by their own names.
#pragma once

#include "compat/Compat.h"

PWL_DECLARE_SCRIPT(number_to_dollar_string)
PWL_DECLARE_SCRIPT(fish_object_to_safename)
PWL_DECLARE_SCRIPT(fish_object_to_name)
PWL_DECLARE_SCRIPT(millis_to_time_string)
PWL_DECLARE_SCRIPT(millis_to_string_time)
