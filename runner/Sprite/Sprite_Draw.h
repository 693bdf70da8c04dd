// Sprite drawing entries for compiled game code and the room, the owner instance of the draw in progress, the
// no-cull flag, and the draw_sprite* and sprite information built-ins.
#pragma once

#include "Resource/Sprite_Record.h"

#include <cstdint>

class CInstance;

// While 1, sprite draws skip view culling (saved and restored with each surface target).
extern uint8_t g_SpriteNoCull;

// The instance's own sprite with its image values; "Trying to draw non-existing sprite." when it has none.
void Draw_Self(CInstance* instance);
// A subimage below 0 takes the instance's image_index; "Unable to render sprite %d\n" for a missing sprite.
void Draw_Sprite(CInstance* instance, int32_t sprite, float subimage, float x, float y);
void Draw_SpriteExt(CInstance* instance, int32_t sprite, float subimage, float x, float y, float xscale, float yscale,
                    float angle, int32_t colour, float alpha);

// The drawing family's sprite members (draw_self, draw_sprite*, sprite_get_info, sprite_get_uvs,
// sprite_get_texture).
void Sprite_RegisterDrawBuiltins();
