// Animated GIF recording from surfaces (gif_open, gif_add_surface, gif_save, gif_save_buffer).
#pragma once

#include "Function/Function_Family.h"

#include <cstdint>
#include <span>

// The family's rows in their registered order; registered for games of the second generation only.
std::span<const FamilyRow> Gif_Builtins();

// The learnt palette of a frame of `count` pixels (4 bytes each, red first; at least one): 256 entries of red,
// green and blue into `palette` (768 bytes), and each pixel's index into it.
void Gif_Quantise(const uint8_t* rgba, int32_t count, uint8_t* palette, uint8_t* indices);
