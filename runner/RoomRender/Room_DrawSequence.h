// Sequences on layers: the evaluated tracks of a sequence element's playing instance drawn as sprites, instances,
// nested sequences, text and stencil clip masks.
#pragma once

#include "RoomRender/RoomRender_State.h"

#include <cstdint>
#include <functional>

class CLayer;
struct CLayerSequenceElement;

void Layer_DrawSequenceElement(const RoomViewRect& view, CLayer* layer, CLayerSequenceElement* element);

// A clip mask through the stencil buffer: the mask is drawn (invisibly) to raise the stencil where it covers, the
// subject is drawn only there, and the mask is drawn again to lower it back. Masks nest: a clip mask drawn inside a
// subject clips to both. The render states are pushed around the outermost one and the subject passes draw with the
// colour, depth and alpha states in force before it.
void Sequence_DrawClipMask(const std::function<void()>& drawMask, const std::function<void()>& drawSubject);
// The clip-mask nesting depth (0 outside any clip mask).
int32_t ClipMask_Depth();
