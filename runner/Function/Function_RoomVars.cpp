// The room, background and view built-in variables over the current room's record; all of them ignore the instance.
#include "Function/Function_RoomVars.h"

#include "Value/Value_Error.h"
#include "Value/RValue.h"
#include "Variable/Variable_Builtin.h"
#include "Instance/Instance.h"
#include "Platform/Console.h"
#include "Room/Room_Main.h"
#include "Graphics/Graphics_Matrix.h"
#include "Resource/Texture_Backgrounds.h"
#include "Base/Pacing.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <cmath>

int32_t Room_TransitionKind = 0;

namespace
{

// Number of background and view slots the index helpers below work with; the room's two arrays
// must have at least this many elements.
constexpr int32_t kSlots = 8;

// Narrowing to float keeps about seven significant digits: 16777217 is stored as 16777216, so a
// script may read back a slightly different number than it wrote.
float Float(const RValue* value)
{
    return static_cast<float>(BuiltinValue_Real(value));
}

// Converting a double outside the int32_t range is undefined in C++, so such values are clamped
// first: 3e9 gives INT32_MAX. NaN needs its own test because it fails both comparisons. Values in
// range drop their fraction towards zero, 59.9 to 59 and -59.9 to -59.
int32_t Truncated(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Returns true so that a getter can store its value and report success in one statement.
bool Out(RValue* out, double value)
{
    BuiltinOut_Real(out, value);
    return true;
}

void MarkCullRect()
{
    GR_MarkCullRectDirty();
}

// ---- Room ----

bool Get_room(QoObjectBase*, int32_t, RValue* out)
{
    return Out(out, Run_CurrentRoomIndex());
}
bool Set_room(QoObjectBase*, int32_t, const RValue* v)
{
    Room_RequestGoto(BuiltinValue_Rounded(v));
    return true;
}
bool Get_room_first(QoObjectBase*, int32_t, RValue* out)
{
    return Out(out, Room_First());
}
bool Get_room_last(QoObjectBase*, int32_t, RValue* out)
{
    return Out(out, Room_Last());
}

bool Get_room_width(QoObjectBase*, int32_t, RValue* out)
{
    // The pattern of most getters here: -1 stands for no current room. The matching setters then
    // drop the value but still return true, so a script is not stopped by it.
    return Out(out, Room_Current ? Room_Current->width : -1);
}
bool Set_room_width(QoObjectBase*, int32_t, const RValue* v)
{
    if (Room_Current) Room_Current->width = BuiltinValue_Rounded(v);
    return true;
}
bool Get_room_height(QoObjectBase*, int32_t, RValue* out)
{
    return Out(out, Room_Current ? Room_Current->height : -1);
}
bool Set_room_height(QoObjectBase*, int32_t, const RValue* v)
{
    if (Room_Current) Room_Current->height = BuiltinValue_Rounded(v);
    return true;
}

// Games with layers run at the frame-rate timer's rate; older games at the room's speed.
bool Get_room_speed(QoObjectBase*, int32_t, RValue* out)
{
    if (g_RoomLayersEnabled) return Out(out, Run_FrameRate());
    return Out(out, Room_Current ? Room_Current->speed : -1);
}
bool Set_room_speed(QoObjectBase*, int32_t, const RValue* v)
{
    const double value = BuiltinValue_Real(v);
    // The check uses the rounded value, but the value stored is not rounded: 29.97 passes, and the
    // timer receives 29.97 while an older game's room stores 29. Refusing the value is the one
    // case in which a setter here returns false.
    if (BuiltinValue_Rounded(v) <= 0)
    {
        Error_Report("Trying to set the room speed to a value <= 0.");
        return false;
    }
    // Must choose the same target as the getter above, or a script would not read back the speed
    // it set.
    if (g_RoomLayersEnabled)
        g_FrameRateTimer.SetFPS(value);
    else if (Room_Current)
        Room_Current->speed = Truncated(value);
    return true;
}

bool Get_room_persistent(QoObjectBase*, int32_t, RValue* out)
{
    return Out(out, Room_Current ? (Room_Current->persistent ? 1 : 0) : -1);
}
bool Set_room_persistent(QoObjectBase*, int32_t, const RValue* v)
{
    if (Room_Current) Room_Current->persistent = BuiltinValue_FlagAtLeastOne(v);
    return true;
}

bool Get_room_caption(QoObjectBase*, int32_t, RValue* out)
{
    out->SetString(Room_Current ? Room_Current->caption.c_str() : "");
    return true;
}
bool Set_room_caption(QoObjectBase*, int32_t, const RValue* v)
{
    if (!Room_Current) return true;
    // A value that is not a string clears the caption. The null test below is needed because
    // std::string cannot be assigned a null pointer.
    const char* text = v->Is(ValueKind::String) ? v->GetString() : nullptr;
    Room_Current->caption = text ? text : "";
    return true;
}

bool Get_transition_kind(QoObjectBase*, int32_t, RValue* out)
{
    return Out(out, Room_TransitionKind);
}
// SV_TransitionKind: transitions are not carried out, so the kind always ends at 0.
bool Set_transition_kind(QoObjectBase*, int32_t, const RValue* v)
{
    Room_TransitionKind = BuiltinValue_Rounded(v);
    g_DebugConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    Room_TransitionKind = 0;
    return true;
}
bool Get_transition_steps(QoObjectBase*, int32_t, RValue* out)
{
    return Out(out, 0);
}
bool Set_transition_steps(QoObjectBase*, int32_t, const RValue*)
{
    return true;
}

bool Get_instance_count(QoObjectBase*, int32_t, RValue* out)
{
    return Out(out, Room_Current ? Room_Current->activeInstances.count : -1);
}
bool Get_instance_id(QoObjectBase*, int32_t index, RValue* out)
{
    // An index outside the active list gives -4, not the -1 used for a missing room elsewhere; a
    // missing room gives -4 here too.
    if (!Room_Current || index < 0 || index >= Room_Current->activeInstances.count) return Out(out, -4);
    // The list is linked, so index 2 follows m_pNext twice and reading every id in a loop costs
    // quadratic time. The walk also ends on a null link, should the chain be shorter than its
    // count.
    CInstance* i = Room_Current->activeInstances.first;
    for (int32_t n = 0; i && n < index; ++n)
        i = i->m_pNext;
    return Out(out, i ? i->m_id : -4);
}

// ---- Backgrounds ----

bool Get_background_color(QoObjectBase*, int32_t, RValue* out)
{
    // The cast makes both branches double. Were the unsigned colour paired with a plain -1, the -1
    // would turn into 4294967295.
    return Out(out, Room_Current ? double(Room_Current->colour) : -1);
}
bool Set_background_color(QoObjectBase*, int32_t, const RValue* v)
{
    if (Room_Current) Room_Current->colour = uint32_t(BuiltinValue_Rounded(v));
    return true;
}
bool Get_background_showcolor(QoObjectBase*, int32_t, RValue* out)
{
    return Out(out, Room_Current ? (Room_Current->showColour ? 1 : 0) : -1);
}
bool Set_background_showcolor(QoObjectBase*, int32_t, const RValue* v)
{
    if (Room_Current) Room_Current->showColour = BuiltinValue_FlagAtLeastOne(v);
    return true;
}

// Null means there is no current room, which each caller tests. BuiltinIndex_Element turns the
// script's index into an element before the array is touched, so every access to a background
// should go through here.
CRoomBackground* Background(int32_t index)
{
    return Room_Current ? &Room_Current->backgrounds[size_t(BuiltinIndex_Element(index, kSlots))] : nullptr;
}

// The field is a template argument, so each variable gets its own plain function, as the table's
// entries require, with no field lookup at run time.
template <bool CRoomBackground::*Flag> bool GetBackgroundFlag(QoObjectBase*, int32_t index, RValue* out)
{
    const CRoomBackground* b = Background(index);
    return Out(out, b ? (b->*Flag ? 1 : 0) : -1);
}
template <bool CRoomBackground::*Flag> bool SetBackgroundFlag(QoObjectBase*, int32_t index, const RValue* v)
{
    if (CRoomBackground* b = Background(index)) b->*Flag = BuiltinValue_FlagAtLeastOne(v);
    return true;
}
template <float CRoomBackground::*Field> bool GetBackgroundFloat(QoObjectBase*, int32_t index, RValue* out)
{
    const CRoomBackground* b = Background(index);
    return Out(out, b ? b->*Field : -1);
}
template <float CRoomBackground::*Field> bool SetBackgroundFloat(QoObjectBase*, int32_t index, const RValue* v)
{
    if (CRoomBackground* b = Background(index)) b->*Field = Float(v);
    return true;
}
bool Get_background_index(QoObjectBase*, int32_t index, RValue* out)
{
    const CRoomBackground* b = Background(index);
    return Out(out, b ? b->index : -1);
}
bool Set_background_index(QoObjectBase*, int32_t index, const RValue* v)
{
    if (CRoomBackground* b = Background(index)) b->index = BuiltinValue_Rounded(v);
    return true;
}
bool Get_background_blend(QoObjectBase*, int32_t index, RValue* out)
{
    const CRoomBackground* b = Background(index);
    // Cast to double for the same reason as the background colour: the -1 must stay negative
    // beside an unsigned value.
    return Out(out, b ? double(b->blend) : -1);
}
bool Set_background_blend(QoObjectBase*, int32_t index, const RValue* v)
{
    if (CRoomBackground* b = Background(index)) b->blend = uint32_t(BuiltinValue_Rounded(v));
    return true;
}
// The size of the background resource the record names; 0 otherwise (also without a room).
template <bool Width> bool GetBackgroundSize(QoObjectBase*, int32_t index, RValue* out)
{
    const CRoomBackground* b = Background(index);
    const CBackground* resource = b ? Background_Get(b->index) : nullptr;
    // The size is read from the resource, so the record's xscale and yscale do not affect it. A
    // slot naming no existing background gives 0, unlike the -1 of the other background getters.
    return Out(out, resource ? (Width ? resource->width : resource->height) : 0);
}

// ---- Views ----

bool Get_view_enabled(QoObjectBase*, int32_t, RValue* out)
{
    return Out(out, Room_Current ? (Room_Current->viewsEnabled ? 1 : 0) : -1);
}
bool Set_view_enabled(QoObjectBase*, int32_t, const RValue* v)
{
    if (Room_Current) Room_Current->viewsEnabled = BuiltinValue_FlagAtLeastOne(v);
    return true;
}
bool Get_view_current(QoObjectBase*, int32_t, RValue* out)
{
    // The value belongs to the run state, not to the room; the room is tested only to give -1 when
    // there is none.
    return Out(out, Room_Current ? g_RunState.viewCurrent : -1);
}

// The counterpart of Background for views, with the same index handling and the same null when no
// room is current.
CRoomView* View(int32_t index)
{
    return Room_Current ? &Room_Current->views[size_t(BuiltinIndex_Element(index, kSlots))] : nullptr;
}

bool Get_view_visible(QoObjectBase*, int32_t index, RValue* out)
{
    const CRoomView* view = View(index);
    return Out(out, view ? (view->visible ? 1 : 0) : -1);
}
bool Set_view_visible(QoObjectBase*, int32_t index, const RValue* v)
{
    if (CRoomView* view = View(index)) view->visible = BuiltinValue_FlagAtLeastOne(v);
    return true;
}
// The view rectangle and angle; a write marks the cull rectangle out of date even without a room.
template <float CRoomView::*Field> bool GetViewFloat(QoObjectBase*, int32_t index, RValue* out)
{
    const CRoomView* view = View(index);
    return Out(out, view ? view->*Field : -1);
}
template <float CRoomView::*Field> bool SetViewFloat(QoObjectBase*, int32_t index, const RValue* v)
{
    if (CRoomView* view = View(index)) view->*Field = Float(v);
    MarkCullRect();
    return true;
}
// None is the value read without a room. The table passes -1 for each variable but view_camera,
// which reads 0.
template <int32_t CRoomView::*Field, int32_t None> bool GetViewInt(QoObjectBase*, int32_t index, RValue* out)
{
    const CRoomView* view = View(index);
    return Out(out, view ? view->*Field : None);
}
template <int32_t CRoomView::*Field, bool Port> bool SetViewInt(QoObjectBase*, int32_t index, const RValue* v)
{
    if (CRoomView* view = View(index)) view->*Field = BuiltinValue_Rounded(v);
    // Port is true only for the four viewport rectangle fields. Borders, speeds, the followed
    // object, the surface and the camera leave the cull rectangle as it is. Like the float setter,
    // this marks it even when no room took the value.
    if (Port) MarkCullRect();
    return true;
}

// A null setter makes a variable read-only. Both spellings of the colour names share one getter
// and setter pair, so they cannot drift apart. A view field that moves the visible area belongs
// with SetViewFloat or a Port setter of true, or culling would keep using the old rectangle.
const BuiltinVariableDef kRoomVars[] = {
    {"room", Get_room, Set_room},
    {"room_first", Get_room_first, nullptr},
    {"room_last", Get_room_last, nullptr},
    {"transition_kind", Get_transition_kind, Set_transition_kind},
    {"transition_steps", Get_transition_steps, Set_transition_steps},
    {"instance_count", Get_instance_count, nullptr},
    {"instance_id", Get_instance_id, nullptr},
    {"room_width", Get_room_width, Set_room_width},
    {"room_height", Get_room_height, Set_room_height},
    {"room_caption", Get_room_caption, Set_room_caption},
    {"room_speed", Get_room_speed, Set_room_speed},
    {"room_persistent", Get_room_persistent, Set_room_persistent},
    {"background_color", Get_background_color, Set_background_color},
    {"background_showcolor", Get_background_showcolor, Set_background_showcolor},
    {"background_colour", Get_background_color, Set_background_color},
    {"background_showcolour", Get_background_showcolor, Set_background_showcolor},
    {"background_visible", GetBackgroundFlag<&CRoomBackground::visible>, SetBackgroundFlag<&CRoomBackground::visible>},
    {"background_foreground", GetBackgroundFlag<&CRoomBackground::foreground>,
     SetBackgroundFlag<&CRoomBackground::foreground>},
    {"background_index", Get_background_index, Set_background_index},
    {"background_x", GetBackgroundFloat<&CRoomBackground::x>, SetBackgroundFloat<&CRoomBackground::x>},
    {"background_y", GetBackgroundFloat<&CRoomBackground::y>, SetBackgroundFloat<&CRoomBackground::y>},
    {"background_width", GetBackgroundSize<true>, nullptr},
    {"background_height", GetBackgroundSize<false>, nullptr},
    {"background_htiled", GetBackgroundFlag<&CRoomBackground::htiled>, SetBackgroundFlag<&CRoomBackground::htiled>},
    {"background_vtiled", GetBackgroundFlag<&CRoomBackground::vtiled>, SetBackgroundFlag<&CRoomBackground::vtiled>},
    {"background_xscale", GetBackgroundFloat<&CRoomBackground::xscale>, SetBackgroundFloat<&CRoomBackground::xscale>},
    {"background_yscale", GetBackgroundFloat<&CRoomBackground::yscale>, SetBackgroundFloat<&CRoomBackground::yscale>},
    {"background_hspeed", GetBackgroundFloat<&CRoomBackground::hspeed>, SetBackgroundFloat<&CRoomBackground::hspeed>},
    {"background_vspeed", GetBackgroundFloat<&CRoomBackground::vspeed>, SetBackgroundFloat<&CRoomBackground::vspeed>},
    {"background_blend", Get_background_blend, Set_background_blend},
    {"background_alpha", GetBackgroundFloat<&CRoomBackground::alpha>, SetBackgroundFloat<&CRoomBackground::alpha>},
    {"view_enabled", Get_view_enabled, Set_view_enabled},
    {"view_current", Get_view_current, nullptr},
    {"view_visible", Get_view_visible, Set_view_visible},
    {"view_xview", GetViewFloat<&CRoomView::xview>, SetViewFloat<&CRoomView::xview>},
    {"view_yview", GetViewFloat<&CRoomView::yview>, SetViewFloat<&CRoomView::yview>},
    {"view_wview", GetViewFloat<&CRoomView::wview>, SetViewFloat<&CRoomView::wview>},
    {"view_hview", GetViewFloat<&CRoomView::hview>, SetViewFloat<&CRoomView::hview>},
    {"view_xport", GetViewInt<&CRoomView::xport, -1>, SetViewInt<&CRoomView::xport, true>},
    {"view_yport", GetViewInt<&CRoomView::yport, -1>, SetViewInt<&CRoomView::yport, true>},
    {"view_wport", GetViewInt<&CRoomView::wport, -1>, SetViewInt<&CRoomView::wport, true>},
    {"view_hport", GetViewInt<&CRoomView::hport, -1>, SetViewInt<&CRoomView::hport, true>},
    {"view_angle", GetViewFloat<&CRoomView::angle>, SetViewFloat<&CRoomView::angle>},
    {"view_hborder", GetViewInt<&CRoomView::hborder, -1>, SetViewInt<&CRoomView::hborder, false>},
    {"view_vborder", GetViewInt<&CRoomView::vborder, -1>, SetViewInt<&CRoomView::vborder, false>},
    {"view_hspeed", GetViewInt<&CRoomView::hspeed, -1>, SetViewInt<&CRoomView::hspeed, false>},
    {"view_vspeed", GetViewInt<&CRoomView::vspeed, -1>, SetViewInt<&CRoomView::vspeed, false>},
    {"view_object", GetViewInt<&CRoomView::followObject, -1>, SetViewInt<&CRoomView::followObject, false>},
    {"view_surface_id", GetViewInt<&CRoomView::surfaceId, -1>, SetViewInt<&CRoomView::surfaceId, false>},
    {"view_camera", GetViewInt<&CRoomView::cameraId, 0>, SetViewInt<&CRoomView::cameraId, false>},
};
// Adding or removing a row stops the build until this number is changed too, so a variable cannot
// drop out unnoticed.
static_assert(sizeof kRoomVars / sizeof kRoomVars[0] == 50, "every room, background and view built-in is listed");

} // namespace

void RoomVars_Provide()
{
    // The count is derived from the table, so it follows the rows without an edit here.
    Variable_ProvideBuiltins(kRoomVars, static_cast<int32_t>(sizeof kRoomVars / sizeof kRoomVars[0]));
}
