// The catch bookkeeping of a landed fish: the landing test, the once-per-catch count, experience and catalogue
// record, the appraisal of its sale value and the exotic test. Every script runs as the fish.
#pragma once

#include "compat/Compat.h"

PWL_DECLARE_SCRIPT(fish_check_caught)
PWL_DECLARE_SCRIPT(fish_was_caught)
PWL_DECLARE_SCRIPT(fish_appraise)
PWL_DECLARE_SCRIPT(fish_check_exotic)
PWL_DECLARE_SCRIPT(fish_check_unique)
