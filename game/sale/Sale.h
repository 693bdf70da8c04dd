// Selling the whole catch at once.
#pragma once

#include "compat/Compat.h"

PWL_DECLARE_SCRIPT(sell_fish)
