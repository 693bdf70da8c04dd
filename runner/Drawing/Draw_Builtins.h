// Registration of the drawing built-ins and the few drawing entries other areas call.
#pragma once

#include <cstdint>

class CPath;

// The draw-state, colour and primitive built-ins (the "Graphic" family's first part).
void Draw_RegisterBuiltins();
// The path as one line strip in the draw colour, relative to its first point moved to (x, y) unless absolute.
void Draw_Path(const CPath& path, float x, float y, bool absolute);

// The global texture scale: pages decoded from now on are halved while the scale, halved each time, is 2 or more.
extern int32_t g_TextureGlobalScale;
// The texture built-ins of the drawing family that need no texture records.
void Texture_RegisterDrawingBuiltins();
