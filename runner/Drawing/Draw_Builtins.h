// Registration of the drawing built-ins and the few drawing entries other areas call.
#pragma once

#include <cstdint>

class CPath;

// The draw-state, colour and primitive built-ins (the "Graphic" family's first part).
void Draw_RegisterBuiltins();
// The path as one line strip in the draw colour, relative to its first point moved to (x, y) unless absolute.
void Draw_Path(const CPath& path, float x, float y, bool absolute);

// The texture built-ins of the drawing family: sizes and coordinates of texture values, preloading and the global
// texture scale.
void Texture_RegisterDrawingBuiltins();
