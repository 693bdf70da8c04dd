// Scaffold of drawing (primitives, sprites, text and the vertex batch): what the built areas need drawn.
#pragma once

class CPath;

// The default: nothing is drawn, and the debug console says once that drawing is missing.
void DrawingScaffold_NoPath(const CPath& path, float x, float y, bool absolute);

struct DrawingScaffold
{
    // CPath::Draw: the path as one line strip in the draw colour, relative to its start moved to (x, y) unless
    // absolute.
    void (*drawPath)(const CPath& path, float x, float y, bool absolute) = &DrawingScaffold_NoPath;
};
extern DrawingScaffold g_DrawingScaffold;

// Puts the default back into every null hook.
void DrawingScaffold_Install();
