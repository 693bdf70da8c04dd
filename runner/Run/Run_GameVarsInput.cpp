// Input, time and event built-in variables: mouse and keyboard state, frame timing, the calendar clock, the current
// event and the maps of asynchronous and event data.
#include "Value/RValue.h"
#include "Value/UTF8.h"
#include "Variable/Variable_Builtin.h"
#include "Function/Function_Date.h"
#include "Input/IO_Input.h"
#include "Platform/Timing.h"
#include "Run/Run_Error.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_GameVarsInternal.h"
#include "Base/Pacing.h"
#include "Run/Run_StepPhases.h"

#include <ctime>

namespace
{

// Input reads and writes go to mouse device 0.
constexpr int kMouseDevice = 0;

// ---- Mouse and keyboard ----

bool GetMouseX(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(Mouse_GetRoomX(kMouseDevice));
    return true;
}

bool GetMouseY(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(Mouse_GetRoomY(kMouseDevice));
    return true;
}

bool GetMouseButton(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(IO_GetMouseButton(kMouseDevice));
    return true;
}

bool SetMouseButton(QoObjectBase*, int32_t, const RValue* value)
{
    // The button is written as a whole number, so a fractional value from a script is rounded
    // before the input layer gets it.
    IO_SetMouseButton(BuiltinValue_Rounded(value), kMouseDevice);
    return true;
}

bool GetMouseLastButton(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(IO_GetMouseLastButton(kMouseDevice));
    return true;
}

bool SetMouseLastButton(QoObjectBase*, int32_t, const RValue* value)
{
    IO_SetMouseLastButton(BuiltinValue_Rounded(value), kMouseDevice);
    return true;
}

bool GetKeyboardKey(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(IO_GetKeyboardKey());
    return true;
}

bool SetKeyboardKey(QoObjectBase*, int32_t, const RValue* value)
{
    IO_SetKeyboardKey(BuiltinValue_Rounded(value));
    return true;
}

bool GetKeyboardLastKey(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(IO_GetLastKey());
    return true;
}

bool SetKeyboardLastKey(QoObjectBase*, int32_t, const RValue* value)
{
    IO_SetLastKey(BuiltinValue_Rounded(value));
    return true;
}

// Turns the stored character code back into UTF-8 text, the reverse of SetKeyboardLastChar: code
// 233 becomes the two bytes C3 A9. Code 0 encodes as a zero byte, which ends the text at once, so
// it reads as empty.
bool GetKeyboardLastChar(QoObjectBase*, int32_t, RValue* out)
{
    // A UTF-8 character takes at most four bytes, so eight leave room for the terminator written
    // at the cursor.
    char text[8] = {};
    char* cursor = text;
    // Moves the cursor past the bytes it writes, which is why the terminator goes to the cursor
    // and not to a fixed place.
    UTF8_PutChar(&cursor, IO_GetLastChar());
    *cursor = '\0';
    out->SetString(text);
    return true;
}

// A string's first character becomes the last character (decoded from UTF-8, so a character outside ASCII keeps its
// code instead of a byte read as a negative number); other kinds are ignored.
bool SetKeyboardLastChar(QoObjectBase*, int32_t, const RValue* value)
{
    // Returns true, so a write of another kind passes without an error and the last character
    // stays as it was.
    if (!value->Is(ValueKind::String)) return true;
    const char* text = value->GetString();
    // A string value may have no text; it is then handled like the empty one.
    if (!text) text = "";
    // The end of the text is tested before decoding, so an empty string stores 0. Of a longer text
    // the first character alone counts: "été" stores 233.
    IO_SetLastChar(*text ? UTF8_GetChar(&text) : 0);
    return true;
}

bool GetKeyboardString(QoObjectBase*, int32_t, RValue* out)
{
    out->SetString(IO_GetKeyboardString().c_str());
    return true;
}

bool SetKeyboardString(QoObjectBase*, int32_t, const RValue* value)
{
    // Values other than strings are not turned into text here, unlike in the error_last setter:
    // the number 12 arrives as a null pointer, not as "12".
    IO_SetKeyboardString(value->Is(ValueKind::String) ? value->GetString() : nullptr);
    return true;
}

// ---- Frames and clock ----

bool GetFps(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_FrameLoop.fps);
    return true;
}

bool GetFpsReal(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_FrameLoop.fpsReal);
    return true;
}

bool GetDeltaTime(QoObjectBase*, int32_t, RValue* out)
{
    // Converted explicitly because script reals are doubles, which hold whole numbers exactly up
    // to 2^53.
    out->SetReal(static_cast<double>(g_FrameLoop.deltaTime));
    return true;
}

bool GetCurrentTime(QoObjectBase*, int32_t, RValue* out)
{
    // The division by 1000 is done before the conversion to a real, so the part of a millisecond
    // is dropped: 1234567 microseconds read as 1234.
    out->SetReal(static_cast<double>(Timing_GetMicroseconds() / 1000));
    return true;
}

using TmField = int (*)(const std::tm& tm);

// One getter for all the calendar parts, with the function that picks the part as template
// argument. Every read asks for the calendar time anew, so two parts read one after the other come
// from separate calls. The result goes out unchanged, so Field must itself deal with std::tm
// counting months from 0 and years from 1900.
template <TmField Field> bool GetDatePart(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(Field(Date_CurrentTm()));
    return true;
}

// ---- The current event ----

template <int32_t RunEventContext::*Field> bool GetEventField(QoObjectBase*, int32_t, RValue* out)
{
    // The member pointer picks the field at compile time; the value is that of the event context
    // at the moment of the read.
    out->SetReal(g_CurrentEvent.*Field);
    return true;
}

bool GetAsyncLoad(QoObjectBase*, int32_t, RValue* out)
{
    // Gives the index held at the moment of the read; the map itself is not looked up or tested
    // here.
    out->SetReal(g_AsyncMapIndex);
    return true;
}

bool GetEventData(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_EventData);
    return true;
}

// Setters exist for the mouse buttons and the keyboard state; the position, timing, calendar and
// event rows have none. The names must be spelled as scripts write them, since they are what is
// handed over with the functions.
constexpr BuiltinVariableDef kInputAndTimeVars[] = {
    {"async_load", GetAsyncLoad, nullptr},
    {"event_data", GetEventData, nullptr},
    {"delta_time", GetDeltaTime, nullptr},
    {"mouse_x", GetMouseX, nullptr},
    {"mouse_y", GetMouseY, nullptr},
    {"mouse_button", GetMouseButton, SetMouseButton},
    {"mouse_lastbutton", GetMouseLastButton, SetMouseLastButton},
    {"keyboard_key", GetKeyboardKey, SetKeyboardKey},
    {"keyboard_lastkey", GetKeyboardLastKey, SetKeyboardLastKey},
    {"keyboard_lastchar", GetKeyboardLastChar, SetKeyboardLastChar},
    {"keyboard_string", GetKeyboardString, SetKeyboardString},
    {"fps", GetFps, nullptr},
    {"fps_real", GetFpsReal, nullptr},
    {"current_time", GetCurrentTime, nullptr},
    {"current_year", GetDatePart<Date_Year>, nullptr},
    {"current_month", GetDatePart<Date_Month>, nullptr},
    {"current_day", GetDatePart<Date_Day>, nullptr},
    {"current_weekday", GetDatePart<Date_Weekday>, nullptr},
    {"current_hour", GetDatePart<Date_Hour>, nullptr},
    {"current_minute", GetDatePart<Date_Minute>, nullptr},
    {"current_second", GetDatePart<Date_Second>, nullptr},
    {"event_type", GetEventField<&RunEventContext::type>, nullptr},
    {"event_number", GetEventField<&RunEventContext::number>, nullptr},
    {"event_object", GetEventField<&RunEventContext::object>, nullptr},
    {"event_action", GetEventField<&RunEventContext::action>, nullptr},
};
// Has to be raised or lowered together with the rows above, or the build stops.
static_assert(sizeof kInputAndTimeVars / sizeof kInputAndTimeVars[0] == 25, "every built-in of this file is listed");

} // namespace

// Called from GameVars_Provide after its own table, so a caller needs that one function for both
// tables. The rows have static storage and outlive this call.
void GameVars_ProvideInputAndTime()
{
    Variable_ProvideBuiltins(kInputAndTimeVars,
                             static_cast<int32_t>(sizeof kInputAndTimeVars / sizeof kInputAndTimeVars[0]));
}
