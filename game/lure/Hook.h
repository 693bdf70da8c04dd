// The lure's hook slot: pinning a landed fish to the boat or the shore, and the ways the slot is emptied.
#pragma once

#include "compat/Compat.h"

PWL_DECLARE_SCRIPT(fish_stick)
PWL_DECLARE_SCRIPT(fish_release)
PWL_DECLARE_SCRIPT(fish_release_safe)
PWL_DECLARE_SCRIPT(lure_unhook)
PWL_DECLARE_SCRIPT(lure_fish_go_free)
PWL_DECLARE_SCRIPT(lure_clean)
