// The compatibility and utility scripts every object of the game calls: inherited handlers, creation at an object's
// default depth, the singleton guard, the view, background and blend-mode forms of older code, small geometry helpers
// and the error log. Other files include this header and call the scripts by their own names.
#pragma once

#include "pwl/pwl.h"

PWL_DECLARE_SCRIPT(action_inherited)
PWL_DECLARE_SCRIPT(instance_create)
PWL_DECLARE_SCRIPT(object_get_depth)
PWL_DECLARE_SCRIPT(act_like_singleton)
PWL_DECLARE_SCRIPT(__view_get)
PWL_DECLARE_SCRIPT(__view_set)
PWL_DECLARE_SCRIPT(draw_set_blend_mode)
PWL_DECLARE_SCRIPT(__background_get_colour)
PWL_DECLARE_SCRIPT(__background_set_colour)
PWL_DECLARE_SCRIPT(action_kill_object)
PWL_DECLARE_SCRIPT(action_if)
PWL_DECLARE_SCRIPT(action_bounce)
PWL_DECLARE_SCRIPT(extended_x)
PWL_DECLARE_SCRIPT(extended_y)
PWL_DECLARE_SCRIPT(distance_squared)
PWL_DECLARE_SCRIPT(vector_project_x)
PWL_DECLARE_SCRIPT(vector_project_y)
PWL_DECLARE_SCRIPT(number_to_comma_string)
PWL_DECLARE_SCRIPT(square_distance_benchmark)
PWL_DECLARE_SCRIPT(error_log)

namespace game
{

// The global array of the legacy object numbering (filled when the game starts).
inline pwl::Global __objectNames{"__objectNames"};
// Its length: positions 0 to 666.
inline constexpr int32_t kLegacyObjectCount = 667;

// The layer that holds the room's legacy colour background.
inline constexpr const char* kColourLayerName = "Compatibility_Colour";
// Its depth when the scripts create it: behind everything the game draws.
inline constexpr int32_t kColourLayerDepth = 1000000;

// path_start's end actions: start the path again from its start, go on from its end (the path laid out again from
// there), or turn back along it.
inline constexpr int32_t kPathRestart = 1, kPathContinue = 2, kPathReverse = 3;

// The selectors of the legacy view variables.
namespace view_selector
{
inline constexpr int32_t x = 0, y = 1, width = 2, height = 3, visible = 10, port_x = 11, port_y = 12;
}

} // namespace game
