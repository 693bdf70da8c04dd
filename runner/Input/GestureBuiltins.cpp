// The gesture settings built-ins.
#include "Input/Gesture.h"

#include "Value/Value_Builtin.h"
#include "VM/VM_FunctionTable.h"

namespace
{

// The member pointer is a template argument, so each time setting gets its own function with the
// plain built-in signature the table needs. Scripts give seconds and the field holds microseconds:
// 0.16 is stored as 160000, and any part below one microsecond is cut off.
template <int64_t GestureSettings::*Field> void F_SetTime(PW_BUILTIN_ARGS)
{
    g_GestureSettings.*Field = int64_t(QoGetReal(args, 0) * 1000000.0);
}

template <int64_t GestureSettings::*Field> void F_GetTime(PW_BUILTIN_ARGS)
{
    // Dividing as double keeps the fraction, so 160000 reads back as 0.16; an integer division
    // would give 0.
    result.SetReal(double(g_GestureSettings.*Field) / 1000000.0);
}

template <float GestureSettings::*Field> void F_SetFloat(PW_BUILTIN_ARGS)
{
    // Stored without scaling, in the field's own unit (inches, inches per second or degrees).
    g_GestureSettings.*Field = QoGetFloat(args, 0);
}

template <float GestureSettings::*Field> void F_GetFloat(PW_BUILTIN_ARGS)
{
    // The value has float precision, so a script that set 0.1 reads back the nearest float, not
    // exactly 0.1.
    result.SetReal(g_GestureSettings.*Field);
}

void F_SetTapCount(PW_BUILTIN_ARGS)
{
    g_GestureSettings.tapCount = QoGetBool(args, 0);
}

void F_GetTapCount(PW_BUILTIN_ARGS)
{
    result.SetReal(g_GestureSettings.tapCount ? 1 : 0);
}

struct BuiltinRow
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount;
};

using S = GestureSettings;
// Setters take one argument and getters none. The field's type must fit the template, so a time
// field in F_SetFloat does not compile, but two swapped float fields do.
constexpr BuiltinRow kGestureBuiltins[] = {
    {"gesture_drag_time", F_SetTime<&S::dragTime>, 1},
    {"gesture_double_tap_time", F_SetTime<&S::doubleTapTime>, 1},
    {"gesture_rotate_time", F_SetTime<&S::rotateTime>, 1},
    {"gesture_drag_distance", F_SetFloat<&S::dragDistance>, 1},
    {"gesture_flick_speed", F_SetFloat<&S::flickSpeed>, 1},
    {"gesture_double_tap_distance", F_SetFloat<&S::doubleTapDistance>, 1},
    {"gesture_pinch_distance", F_SetFloat<&S::pinchDistance>, 1},
    {"gesture_pinch_angle_towards", F_SetFloat<&S::pinchAngleTowards>, 1},
    {"gesture_pinch_angle_away", F_SetFloat<&S::pinchAngleAway>, 1},
    {"gesture_rotate_angle", F_SetFloat<&S::rotateAngle>, 1},
    {"gesture_tap_count", F_SetTapCount, 1},
    {"gesture_get_drag_time", F_GetTime<&S::dragTime>, 0},
    {"gesture_get_double_tap_time", F_GetTime<&S::doubleTapTime>, 0},
    {"gesture_get_rotate_time", F_GetTime<&S::rotateTime>, 0},
    {"gesture_get_drag_distance", F_GetFloat<&S::dragDistance>, 0},
    {"gesture_get_flick_speed", F_GetFloat<&S::flickSpeed>, 0},
    {"gesture_get_double_tap_distance", F_GetFloat<&S::doubleTapDistance>, 0},
    {"gesture_get_pinch_distance", F_GetFloat<&S::pinchDistance>, 0},
    {"gesture_get_pinch_angle_towards", F_GetFloat<&S::pinchAngleTowards>, 0},
    {"gesture_get_pinch_angle_away", F_GetFloat<&S::pinchAngleAway>, 0},
    {"gesture_get_rotate_angle", F_GetFloat<&S::rotateAngle>, 0},
    {"gesture_get_tap_count", F_GetTapCount, 0},
};
// Eleven settings with a setter and a getter each; a new setting adds two rows and raises the
// count to 24.
static_assert(sizeof kGestureBuiltins / sizeof kGestureBuiltins[0] == 22, "every gesture built-in is listed");

} // namespace

void Gesture_RegisterBuiltins()
{
    for (const BuiltinRow& row : kGestureBuiltins)
        Builtin_Register(row.name, row.function, row.argumentCount);
}
