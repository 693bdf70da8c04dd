// The room's legacy colour background: the first background element of the "Compatibility_Colour" layer.
#pragma once

#include "compat/Compat.h"

namespace game::colour_layer
{

inline pwl::Function layer_get_id{"layer_get_id"}, layer_get_all_elements{"layer_get_all_elements"},
    layer_get_element_type{"layer_get_element_type"}, array_length{"array_length"};
inline constexpr int32_t kBackgroundElement = 1;

// The layer's id, -1 when the room has none.
inline pwl::Value Layer()
{
    return layer_get_id(kColourLayerName);
}

// The first background element of the layer, -1 when it has none.
inline pwl::Value Background(const pwl::Value& layer)
{
    const pwl::Value elements = layer_get_all_elements(layer);
    if (!elements.is(ValueKind::Array)) return -1;
    for (int32_t i = 0, n = array_length(elements).int32(); i < n; ++i)
        if (layer_get_element_type(elements[i]) == kBackgroundElement) return elements[i];
    return -1;
}

} // namespace game::colour_layer
