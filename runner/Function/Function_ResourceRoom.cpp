// The room members of the "Resource.." family: they change room resources, which the next start of the room uses.
#include "Function/Function_Resource.h"

#include "Function/Function_ResourceArgs.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Main.h"
#include "Value/Value_Error.h"

using namespace resource_args;

namespace
{

CRoom* Arg(RValue* args, int argc)
{
    return Room_Get(Int(args, argc, 0));
}

// The view slot n of the room, or null for a missing room or a view outside 0 to 7.
CRoomView* View(CRoom* room, int32_t n)
{
    // The sign of n is tested before the cast to size_t, so -1 is refused instead of wrapping to a
    // huge index. The pointer leads into the room's own storage, so use it at once and do not keep
    // it.
    return room && n >= 0 && n < int32_t(room->views.size()) ? &room->views[size_t(n)] : nullptr;
}

} // namespace

void F_RoomExists(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(Arg(args, argc) ? 1.0 : 0.0);
}

void F_RoomGetName(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // The index goes on without a lookup through Arg, so the text for a missing room is left to
    // Room_GetName.
    result.SetString(Room_GetName(Int(args, argc, 0)));
}

void F_RoomSetWidth(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CRoom* r = Arg(args, argc);
    int32_t width = Int(args, argc, 1);
    if (r) r->width = width;
}

void F_RoomSetHeight(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CRoom* r = Arg(args, argc);
    int32_t height = Int(args, argc, 1);
    if (r) r->height = height;
}

void F_RoomSetCaption(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CRoom* r = Arg(args, argc);
    const char* text = Text(args, argc, 1);
    // A null text is stored as an empty caption.
    if (r) r->caption = text ? text : "";
}

void F_RoomSetPersistent(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CRoom* r = Arg(args, argc);
    bool persistent = Bool(args, argc, 1);
    if (r) r->persistent = persistent;
}

void F_RoomSetBackgroundColour(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CRoom* r = Arg(args, argc);
    int32_t colour = Int(args, argc, 1);
    bool show = Bool(args, argc, 2);
    if (!r) return;
    // The bits are kept as they are: an argument of -1 is stored as 0xFFFFFFFF.
    r->colour = uint32_t(colour);
    r->showColour = show;
}

void F_RoomSetViewport(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CRoomView* v = View(Arg(args, argc), Int(args, argc, 1));
    bool visible = Bool(args, argc, 2);
    int32_t x = Int(args, argc, 3), y = Int(args, argc, 4), w = Int(args, argc, 5), h = Int(args, argc, 6);
    if (!v) return;
    v->visible = visible;
    v->xport = x;
    v->yport = y;
    v->wport = w;
    v->hport = h;
}

void F_RoomGetViewport(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CRoomView* v = View(Arg(args, argc), Int(args, argc, 1));
    // The script gets five numbers in a fixed order: visible, x, y, width, height. A missing view
    // gives five zeros, which looks the same as a hidden view at the origin without a size.
    int32_t values[5] = {0, 0, 0, 0, 0};
    if (v)
    {
        values[0] = v->visible ? 1 : 0;
        values[1] = v->xport;
        values[2] = v->yport;
        values[3] = v->wport;
        values[4] = v->hport;
    }
    SetNumberArray(result, values, 5);
}

void F_RoomSetViewEnabled(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CRoom* r = Arg(args, argc);
    bool enabled = Bool(args, argc, 1);
    if (r) r->viewsEnabled = enabled;
}

void F_RoomAdd(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(Room_Add());
}

void F_RoomDuplicate(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // A missing source makes no room and gives -1, which is also what the script receives.
    int32_t index = Room_Exists(Int(args, argc, 0)) ? Room_Duplicate(Int(args, argc, 0)) : -1;
    // The copy's cameras belong to the copy for good: the camera manager must not take them back with room copies.
    if (CRoom* copy = Room_Get(index))
        for (const CRoomView& v : copy->views)
            if (v.cameraId != -1)
                if (CCamera* c = g_CameraManager.GetCamera(v.cameraId)) c->madeForRoom = false;
    result.SetReal(index);
}

void F_RoomAssign(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    int32_t destination = Int(args, argc, 0);
    int32_t source = Int(args, argc, 1);
    if (!Room_Assign(destination, source)) Error_Report("Error assigning a room.");
}

void F_RoomInstanceAdd(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CRoom* r = Arg(args, argc);
    float x = Float(args, argc, 1), y = Float(args, argc, 2);
    int32_t object = Int(args, argc, 3);
    int32_t id = r ? r->AddInstanceEntry(x, y, object) : -1;
    // A reference to the id (sign-extended, so a missing room gives every bit set).
    result.Free();
    // The raw fields are overwritten here, which is why the old value has to be released first.
    // The high bits mark the reference and the low 32 bits carry the id: id 100001 (0x186A1)
    // becomes 0x7FF80000000186A1.
    result.v64 = int64_t(id) | int64_t(0x7FF8000000000000ll);
    result.flags = 0;
    result.kind = KindWord(ValueKind::Ref);
}

void F_RoomInstanceClear(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    // The room's instance entries are kept: clearing them is an empty step.
    (void)Arg(args, argc);
}

void F_RoomGetCamera(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CRoomView* v = View(Arg(args, argc), Int(args, argc, 1));
    // -1 stands for a missing view and also for a view without a camera, so the result does not
    // tell the two apart.
    result.SetReal(v ? v->cameraId : -1);
}

void F_RoomSetCamera(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CRoomView* v = View(Arg(args, argc), Int(args, argc, 1));
    int32_t camera = Int(args, argc, 2);
    // The id is stored as given; -1 is the value that F_RoomDuplicate takes as no camera.
    if (v) v->cameraId = camera;
}
