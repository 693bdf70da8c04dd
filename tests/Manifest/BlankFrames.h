// Sprite frames that are empty by design: the label frame of the HUD icons that carry no label (the system icons,
// whose own pictures say what they do). Every other frame of the game's art draws something.
#pragma once

#include <cstddef>
#include <string>

inline bool BlankByDesign(const std::string& sprite, size_t frame)
{
    return sprite == "spr_labels" && frame == 6;
}
