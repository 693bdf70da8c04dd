// The player's progress: levels and the platform's statistics.
#pragma once

#include "compat/Compat.h"

PWL_DECLARE_SCRIPT(levelup)
PWL_DECLARE_SCRIPT(steam_inc_stat)
