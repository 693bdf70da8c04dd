// The drawing scaffold's defaults.
#include "Scaffold/Scaffold_Drawing.h"

#include "Scaffold/Scaffold.h"

// Holds the path-drawing hook, which starts as a default that draws nothing and reports it;
// installing refills it only when null.
DrawingScaffold g_DrawingScaffold;

void DrawingScaffold_NoPath(const CPath&, float, float, bool)
{
    Scaffold_Missing("Drawing", "paths, sprites and primitives are not drawn");
}

void DrawingScaffold_Install()
{
    if (!g_DrawingScaffold.drawPath) g_DrawingScaffold.drawPath = &DrawingScaffold_NoPath;
}
