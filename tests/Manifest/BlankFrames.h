// Sprite frames that are empty by design: the HUD icons' label images (each icon's own plate carries its pictogram,
// and the label image would land on the plate's corner or on the icon's label). Every other frame of the game's art
// draws something.
#pragma once

#include <cstddef>
#include <string>

inline bool BlankByDesign(const std::string& sprite, size_t frame)
{
    return sprite == "spr_labels" && frame <= 6;
}
