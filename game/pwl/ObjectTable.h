// What the game data's object table says of an object, read by index: the definition as the data file gives it.
#pragma once

#include "Object/Object_Main.h"

#include <cstdint>

namespace pwl
{

// The default depth of the object at `index` in the data file's object table; 0 for an index that holds no object.
inline int32_t object_default_depth(int32_t index)
{
    const CObject* object = index < Object_InternalIndex() ? Object_Get(index) : nullptr;
    return object ? object->depth : 0;
}

} // namespace pwl
