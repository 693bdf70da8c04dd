// What the layer family's source files share: argument lookups of layers and elements, count checks, results, and the
// built-ins each file defines for the registration table.
#pragma once

#include "Value/Value_Builtin.h"
#include "Room/Room_Layers.h"

#include <cstdint>
#include <vector>

class CRoom;

namespace LayerBuiltins
{

inline void SetNumber(RValue& result, double v)
{
    result.Free();
    result = RValue(v);
}
// A string result (copied).
void SetText(RValue& result, const char* text);
// A new array of numbers.
void SetNumbers(RValue& result, const std::vector<double>& values);
// Exactly n arguments, else the runtime error "<name>() - wrong number of arguments".
bool CountIs(int argc, int n, const char* name);
// The layer an argument names in the room: a string is a name (no regard to case), anything else an id.
CLayer* LayerArg(CRoom* room, RValue* args, int n);
// The element with the id the argument gives (any kind), or null.
CLayerElement* ElementArg(CRoom* room, RValue* args, int n);
// The same, null unless it is of the kind.
template <class T> T* ElementOf(CRoom* room, RValue* args, int n, LayerElementKind kind)
{
    CLayerElement* e = ElementArg(room, args, n);
    return e && e->kind == kind ? static_cast<T*>(e) : nullptr;
}
// Adds a new element to a layer with the next element id; its run-time state when the room is the current room.
int32_t AddNewElement(CRoom* room, CLayer* layer, CLayerElement* element);

} // namespace LayerBuiltins

// Built-ins of the tilemap and tile files, in the registration table of the family.
// clang-format off
#define PW_LAYER_FUNCTIONS_TILES(X) \
    X(tile_set_empty) \
    X(tile_set_index) \
    X(tile_set_flip) \
    X(tile_set_mirror) \
    X(tile_set_rotate) \
    X(tile_get_empty) \
    X(tile_get_index) \
    X(tile_get_flip) \
    X(tile_get_mirror) \
    X(tile_get_rotate) \
    X(layer_tilemap_create) \
    X(layer_tilemap_destroy) \
    X(layer_tilemap_exists) \
    X(layer_tilemap_get_id) \
    X(tilemap_set_mask) \
    X(tilemap_set_global_mask) \
    X(tilemap_get_global_mask) \
    X(tilemap_get_tile_width) \
    X(tilemap_get_tile_height) \
    X(tilemap_set_width) \
    X(tilemap_set_height) \
    X(tilemap_get) \
    X(tilemap_set) \
    X(tilemap_get_at_pixel) \
    X(tilemap_set_at_pixel) \
    X(tilemap_get_cell_x_at_pixel) \
    X(tilemap_get_cell_y_at_pixel) \
    X(tilemap_clear) \
    X(layer_tile_create) \
    X(layer_tile_destroy) \
    X(layer_tile_exists) \
    X(layer_tile_region) \
    X(layer_tile_get_region) \
    X(tilemap_tileset) \
    X(tilemap_x) \
    X(tilemap_y) \
    X(tilemap_get_tileset) \
    X(tilemap_get_width) \
    X(tilemap_get_height) \
    X(tilemap_get_x) \
    X(tilemap_get_y) \
    X(tilemap_get_frame) \
    X(tilemap_get_mask) \
    X(layer_tile_change) \
    X(layer_tile_x) \
    X(layer_tile_y) \
    X(layer_tile_xscale) \
    X(layer_tile_yscale) \
    X(layer_tile_blend) \
    X(layer_tile_alpha) \
    X(layer_tile_visible) \
    X(layer_tile_get_sprite) \
    X(layer_tile_get_x) \
    X(layer_tile_get_y) \
    X(layer_tile_get_xscale) \
    X(layer_tile_get_yscale) \
    X(layer_tile_get_blend) \
    X(layer_tile_get_alpha) \
    X(layer_tile_get_visible)

// Built-ins of the background, sprite and sequence element file.
#define PW_LAYER_FUNCTIONS_ELEMENTS(X) \
    X(layer_background_create) \
    X(layer_background_destroy) \
    X(layer_background_exists) \
    X(layer_background_get_id) \
    X(layer_sprite_create) \
    X(layer_sprite_destroy) \
    X(layer_sprite_exists) \
    X(layer_sprite_get_id) \
    X(layer_sprite_index) \
    X(layer_sequence_create) \
    X(layer_sequence_destroy) \
    X(layer_sequence_exists) \
    X(layer_sequence_x) \
    X(layer_sequence_y) \
    X(layer_sequence_xscale) \
    X(layer_sequence_yscale) \
    X(layer_sequence_angle) \
    X(layer_sequence_headpos) \
    X(layer_sequence_headdir) \
    X(layer_sequence_pause) \
    X(layer_sequence_play) \
    X(layer_sequence_speedscale) \
    X(layer_sequence_get_length) \
    X(layer_sequence_get_sequence) \
    X(layer_sequence_get_instance) \
    X(layer_background_visible) \
    X(layer_background_htiled) \
    X(layer_background_vtiled) \
    X(layer_background_stretch) \
    X(layer_background_xscale) \
    X(layer_background_yscale) \
    X(layer_background_blend) \
    X(layer_background_alpha) \
    X(layer_background_speed) \
    X(layer_background_sprite) \
    X(layer_background_index) \
    X(layer_background_get_visible) \
    X(layer_background_get_sprite) \
    X(layer_background_get_htiled) \
    X(layer_background_get_vtiled) \
    X(layer_background_get_xscale) \
    X(layer_background_get_yscale) \
    X(layer_background_get_stretch) \
    X(layer_background_get_blend) \
    X(layer_background_get_alpha) \
    X(layer_background_get_index) \
    X(layer_background_get_speed) \
    X(layer_sprite_change) \
    X(layer_sprite_speed) \
    X(layer_sprite_xscale) \
    X(layer_sprite_yscale) \
    X(layer_sprite_angle) \
    X(layer_sprite_blend) \
    X(layer_sprite_alpha) \
    X(layer_sprite_x) \
    X(layer_sprite_y) \
    X(layer_sprite_get_sprite) \
    X(layer_sprite_get_index) \
    X(layer_sprite_get_speed) \
    X(layer_sprite_get_xscale) \
    X(layer_sprite_get_yscale) \
    X(layer_sprite_get_angle) \
    X(layer_sprite_get_blend) \
    X(layer_sprite_get_alpha) \
    X(layer_sprite_get_x) \
    X(layer_sprite_get_y) \
    X(layer_sequence_get_x) \
    X(layer_sequence_get_y) \
    X(layer_sequence_get_angle) \
    X(layer_sequence_get_xscale) \
    X(layer_sequence_get_yscale) \
    X(layer_sequence_get_headpos) \
    X(layer_sequence_get_headdir) \
    X(layer_sequence_get_speedscale) \
    X(layer_sequence_is_paused) \
    X(layer_sequence_is_finished)
// clang-format on

#define PW_LAYER_DECLARE(name) void F_##name(PW_BUILTIN_ARGS);
PW_LAYER_FUNCTIONS_TILES(PW_LAYER_DECLARE)
PW_LAYER_FUNCTIONS_ELEMENTS(PW_LAYER_DECLARE)
#undef PW_LAYER_DECLARE
