// Scaffold of what the sprite table does not do yet: the nine-slice settings as script objects. Beside
// them, the room renderer's sprite draws go through this table so that its tests can record them; their defaults draw
// with the sprite table's draw family.
#pragma once

#include "Function/Function_Builtin.h"

#include <cstdint>

class CInstance;

// The defaults: a nine-slice built-in raises "<name>: not available"; the debug console says once that sprites
// are missing.
void SpritesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS);
// The drawing defaults: the sprite's own draw members (a sprite that does not exist draws nothing).
void SpritesScaffold_DrawInstance(CInstance* instance, bool untransformed);
void SpritesScaffold_Draw(int32_t sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                          uint32_t colour, float alpha);
void SpritesScaffold_DrawPart(int32_t sprite, int32_t frame, float left, float top, float width, float height, float x,
                              float y, float xscale, float yscale, uint32_t colour, float alpha);
void SpritesScaffold_DrawTiled(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, bool htiled,
                               bool vtiled, float viewLeft, float viewTop, float viewWidth, float viewHeight,
                               uint32_t colour, float alpha);

struct SpritesScaffold
{
    // The nine-slice built-ins (sprite_get_nineslice, sprite_set_nineslice, sprite_nineslice_create), called with
    // the built-in's name and its arguments.
    void (*builtin)(const char* name, PW_BUILTIN_ARGS) = &SpritesScaffold_NotAvailable;
    // The room renderer's sprite drawing. CSprite::DrawInstance (DrawInstanceUntransformed when asked): the
    // instance's sprite at its frame, position, scales, angle, blend and alpha.
    void (*drawInstance)(CInstance* instance, bool untransformed) = &SpritesScaffold_DrawInstance;
    // CSprite::Draw: one frame at (x, y) about the sprite's origin, scaled, rotated (degrees), blended (0xBBGGRR).
    void (*draw)(int32_t sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                 uint32_t colour, float alpha) = &SpritesScaffold_Draw;
    // CSprite::DrawPart: a region (frame pixels) of one frame with its top-left at (x, y).
    void (*drawPart)(int32_t sprite, int32_t frame, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, uint32_t colour, float alpha) = &SpritesScaffold_DrawPart;
    // CSprite::DrawTiled with the origin taken as (0, 0): one frame from (x, y), repeated across and down the view
    // rectangle as asked.
    void (*drawTiled)(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, bool htiled,
                      bool vtiled, float viewLeft, float viewTop, float viewWidth, float viewHeight, uint32_t colour,
                      float alpha) = &SpritesScaffold_DrawTiled;
};
extern SpritesScaffold g_SpritesScaffold;

// Puts the default back into every null hook.
void SpritesScaffold_Install();
