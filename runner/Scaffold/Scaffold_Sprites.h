// Scaffold of the sprite table: what the resource built-ins need of sprites beyond the fields instances read.
#pragma once

#include "Function/Function_Builtin.h"

#include <cstdint>

class CInstance;

// The defaults: no sprite is found or named, and a built-in that loads, edits, saves or uploads sprites raises
// "<name>: not available"; the debug console says once that sprites are missing.
int32_t SpritesScaffold_NoFind(const char* name);
const char* SpritesScaffold_NoName(int32_t index);
int32_t SpritesScaffold_NoBBoxMode(int32_t index);
void SpritesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS);
int32_t SpritesScaffold_NoTexture(int32_t sprite);
int32_t SpritesScaffold_NoAtlasPages(int32_t sprite);
int32_t SpritesScaffold_NoAtlasPage(int32_t sprite, int32_t page);
// The drawing defaults: nothing is drawn, and the debug console says once that sprites are missing.
void SpritesScaffold_NoDrawInstance(CInstance* instance, bool untransformed);
void SpritesScaffold_NoDraw(int32_t sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                            uint32_t colour, float alpha);
void SpritesScaffold_NoDrawPart(int32_t sprite, int32_t frame, float left, float top, float width, float height,
                                float x, float y, float xscale, float yscale, uint32_t colour, float alpha);
void SpritesScaffold_NoDrawTiled(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale,
                                 bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth,
                                 float viewHeight, uint32_t colour, float alpha);

struct SpritesScaffold
{
    // Sprite_Find: the first sprite with exactly this name; -1 when none.
    int32_t (*find)(const char* name) = &SpritesScaffold_NoFind;
    // Sprite_GetName: the name of an existing sprite; null when there is no such sprite.
    const char* (*getName)(int32_t index) = &SpritesScaffold_NoName;
    // The bounding-box mode of an existing sprite (0 automatic, 1 full image, 2 manual); -1 when missing.
    int32_t (*bboxMode)(int32_t index) = &SpritesScaffold_NoBBoxMode;
    // The sprite built-ins that make, change, save or upload sprites (sprite_add, sprite_set_offset, sprite_save,
    // sprite_prefetch, ...), called with the built-in's name and its arguments.
    void (*builtin)(const char* name, PW_BUILTIN_ARGS) = &SpritesScaffold_NotAvailable;
    // The texture table's fallback sprite: the texture id of the sprite's first frame (its first texture-page entry's
    // texture); -1 when none.
    int32_t (*firstFrameTexture)(int32_t sprite) = &SpritesScaffold_NoTexture;
    // Texture groups: the atlas pages of a skeleton sprite (0 without skeleton data) and the texture id of one.
    int32_t (*atlasPageCount)(int32_t sprite) = &SpritesScaffold_NoAtlasPages;
    int32_t (*atlasPageTexture)(int32_t sprite, int32_t page) = &SpritesScaffold_NoAtlasPage;
    // The room renderer's sprite drawing. CSprite::DrawInstance (DrawInstanceUntransformed when asked): the
    // instance's sprite at its frame, position, scales, angle, blend and alpha.
    void (*drawInstance)(CInstance* instance, bool untransformed) = &SpritesScaffold_NoDrawInstance;
    // CSprite::Draw: one frame at (x, y) about the sprite's origin, scaled, rotated (degrees), blended (0xBBGGRR).
    void (*draw)(int32_t sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                 uint32_t colour, float alpha) = &SpritesScaffold_NoDraw;
    // CSprite::DrawPart: a region (frame pixels) of one frame with its top-left at (x, y).
    void (*drawPart)(int32_t sprite, int32_t frame, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, uint32_t colour, float alpha) = &SpritesScaffold_NoDrawPart;
    // CSprite::DrawTiled with the origin taken as (0, 0): one frame from (x, y), repeated across and down the view
    // rectangle as asked.
    void (*drawTiled)(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, bool htiled,
                      bool vtiled, float viewLeft, float viewTop, float viewWidth, float viewHeight, uint32_t colour,
                      float alpha) = &SpritesScaffold_NoDrawTiled;
};
extern SpritesScaffold g_SpritesScaffold;

// Puts the default back into every null hook.
void SpritesScaffold_Install();
