// The room renderer scaffold's defaults.
#include "Scaffold/Scaffold_RoomRenderer.h"

#include "Scaffold/Scaffold.h"

// Script tile drawing goes through the two hooks of this table, which start at the reporting
// defaults; after a hook has been set to null, RoomRendererScaffold_Install must run before that
// hook is called again.
RoomRendererScaffold g_RoomRendererScaffold;

void RoomRendererScaffold_NoTile(int32_t, uint32_t, int32_t, float, float, float)
{
    Scaffold_Missing("Room renderer", "draw_tile draws nothing");
}

void RoomRendererScaffold_NoTilemap(const CLayerTilemapElement&, float, float, float)
{
    Scaffold_Missing("Room renderer", "draw_tilemap draws nothing");
}

void RoomRendererScaffold_Install()
{
    if (!g_RoomRendererScaffold.drawTile) g_RoomRendererScaffold.drawTile = &RoomRendererScaffold_NoTile;
    if (!g_RoomRendererScaffold.drawTilemap) g_RoomRendererScaffold.drawTilemap = &RoomRendererScaffold_NoTilemap;
}
