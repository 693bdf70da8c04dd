// What the "Game.." family's files share: reading an argument (undefined when the caller passed fewer) and the
// calling instance.
#pragma once

#include "Value/Value_Builtin.h"

#include "Collector/Object_Kinds.h"
#include "Instance/Instance.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"

#include <cstdint>

namespace GameArgs
{

inline constexpr auto& F = ArgFloat;
inline constexpr auto& I = ArgInt;
inline constexpr auto& B = ArgBool;

inline CInstance* AsInstance(QoObjectBase* object)
{
    return object && object->m_kind == ObjectKind::Instance ? static_cast<CInstance*>(object) : nullptr;
}

// The calling instance; "current self is not an instance" when self is something else.
inline CInstance* SelfOrReport(QoObjectBase* self)
{
    CInstance* i = AsInstance(self);
    if (!i) Error_Report("current self is not an instance");
    return i;
}

} // namespace GameArgs
