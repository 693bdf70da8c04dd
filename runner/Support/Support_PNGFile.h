// PNG files in the save area: screen, surface and sprite saves as RGBA images.
#pragma once

// Writes width x height RGBA pixels (row 0 first, width x 4 bytes per row) as a PNG file under the save-area path
// of the name, creating the missing folders. 1 on success; 0 when the name is refused, the file cannot be created
// or written, or encoding fails (each failing stage prints its "[write_png_file] ..." line on the debug console).
// The file appears only once it is complete: a failed write leaves any earlier file of that name as it was.
int write_png_file(const char* name, const void* pixels, int width, int height);
