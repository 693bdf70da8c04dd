// Sequences on layers: the evaluated tracks of a sequence element's playing instance drawn as sprites, instances,
// nested sequences, text and stencil clip masks.
#pragma once

#include "RoomRender/RoomRender_State.h"

class CLayer;
struct CLayerSequenceElement;

void Layer_DrawSequenceElement(const RoomViewRect& view, CLayer* layer, CLayerSequenceElement* element);
