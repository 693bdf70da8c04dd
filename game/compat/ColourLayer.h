// The room's legacy colour background: the first background element of the "Compatibility_Colour" layer.
#pragma once

#include "compat/Compat.h"

namespace game::colour_layer
{

inline pwl::Function layer_get_id{"layer_get_id"}, layer_get_all_elements{"layer_get_all_elements"},
    layer_get_element_type{"layer_get_element_type"}, array_length{"array_length"},
    layer_background_exists{"layer_background_exists"};
inline constexpr int32_t kBackgroundElement = 1;

// The layer's id, -1 when the room has none.
inline pwl::Value Layer()
{
    static const pwl::Value name = kColourLayerName; // made once: the room's frames ask for the layer every step
    return layer_get_id(name);
}

// The first background element of the layer, -1 when it has none. The element found last is asked about first: while
// the layer still holds it as a background element it is the one (the scripts make one per layer), and the room's
// steps and draws find it without building the layer's element list every time.
inline pwl::Value Background(const pwl::Value& layer)
{
    static pwl::Value lastLayer = -1, last = -1;
    if (last != -1 && layer == lastLayer && layer_background_exists(layer, last)) return last;
    const pwl::Value elements = layer_get_all_elements(layer);
    if (!elements.is(ValueKind::Array)) return -1;
    for (int32_t i = 0, n = array_length(elements).int32(); i < n; ++i)
        if (layer_get_element_type(elements[i]) == kBackgroundElement)
        {
            lastLayer = layer;
            last = elements[i];
            return last;
        }
    return -1;
}

} // namespace game::colour_layer
