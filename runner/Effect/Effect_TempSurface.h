// The pool of temporary surfaces filters draw through: surfaces are reused by size and freed once idle for two steps
// of the effects' frame counter.
#pragma once

#include <cstdint>

// The first idle entry of that size whose surface still exists (now in use); else a new surface, -1 when none can be
// made.
int32_t TempSurface_Acquire(int32_t width, int32_t height);
// Marks every entry of the surface idle at the current frame; an entry already idle writes one console line.
void TempSurface_Release(int32_t surface);
// The per-step sweep (entries idle for more than one frame, or whose surface is gone, are freed), then the frame
// counter goes up by one.
void TempSurface_Step();
// Frees every pooled surface and empties the pool (game end).
void TempSurface_FreeAll();
// Entries in the pool (tests).
int32_t TempSurface_Count();
