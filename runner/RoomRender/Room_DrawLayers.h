// Layer and element drawing: the layer walk of the Draw event, the walks of the other draw-type events (with the
// single-instance shortcut), layer scripts, effect methods and shaders around each layer, and the per-kind drawing of
// backgrounds, instances, legacy tiles, sprites, tilemaps, particle systems and sequences.
#pragma once

#include "RoomRender/RoomRender_State.h"

#include <cstdint>

class CInstance;
class CLayer;
struct CLayerBackgroundElement;
struct RValue;

// Draw-type events: type 8 and these subtypes.
inline constexpr int32_t EVENT_TYPE_DRAW = 8;
inline constexpr int32_t EVENT_DRAW = 0, EVENT_DRAW_GUI = 64, EVENT_DRAW_BEGIN = 72, EVENT_DRAW_END = 73,
                         EVENT_DRAW_GUI_BEGIN = 74, EVENT_DRAW_GUI_END = 75, EVENT_DRAW_PRE = 76, EVENT_DRAW_POST = 77;

// Not destroyed, deactivated or pending destruction, and visible.
bool Instance_IsDrawable(const CInstance* instance);
// The instance's Draw event when its object has one (with CurrentDrawInstance set), else its sprite.
void Room_DrawInstance(CInstance* instance);

// Every visible layer of the current room, deepest first, for the Draw event; flushes the batch at the end.
void Room_DrawLayers(const RoomViewRect& view);
// A draw-type event on the drawable instances in layer order (or by depth in rooms without layers).
void Room_PerformDrawEvent(const RoomViewRect& view, int32_t type, int32_t subtype);
// The same without setting the draw depth; with `clear` the bound target is cleared with the window colour just
// before the first handler runs. True when it cleared.
bool Room_PerformPreDrawEvent(const RoomViewRect& view, int32_t type, int32_t subtype, bool clear);

// A layer's begin or end script (a script index or a method; -1 or undefined for none) with event_object,
// event_type and event_number set to (layer id, type, subtype) while it runs.
void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype);
// "layer_begin" or "layer_end" on the host of the layer's effect, when it has one.
void Layer_CallEffectMethod(CLayer* layer, const char* method, int32_t type, int32_t subtype);
// shader_set and shader_reset for a layer's shader (nothing for -1).
void Layer_SetShader(int32_t shader);
void Layer_ResetShader(int32_t shader);
void Layer_DrawBackgroundElement(const RoomViewRect& view, CLayer* layer, CLayerBackgroundElement* element);
