/*
 * Defines the one shared pointer to the current room, initially null.
 */
#include "Base/CurrentRoom.h"

CRoom* Room_Current = nullptr;
