// PNG writing of RGBA images (8 bits per channel, no interlace) for screen, surface and sprite saves.
#pragma once

#include <cstddef>

// Receives each run of encoded bytes; returns false when they could not be stored (the write then fails).
using PNG_WriteFunc = bool (*)(void* user, const void* bytes, size_t size);

// Encodes width x height RGBA pixels (row 0 first, each row width x 4 bytes) through write.
// Returns 1 on success, 0 on failure; each failing stage prints its "[write_png_file] ..." line on the
// debug console. The file wrapper of the save area (write_png_file) opens the file, passes a write
// function that appends to it, and closes it in every case.
int PNG_WriteRGBA(PNG_WriteFunc write, void* user, const void* pixels, int width, int height);
