// Sequences on layers.
#include "RoomRender/Room_DrawSequence.h"

#include "Scaffold/Scaffold.h"

void Layer_DrawSequenceElement(const RoomViewRect&, CLayer*, CLayerSequenceElement*)
{
    Scaffold_Missing("Sequences", "sequence elements are not drawn");
}
