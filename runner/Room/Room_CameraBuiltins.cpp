// The camera and view built-ins, and the colour of a bar between two colours.
#include "Value/Value_Builtin.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Builtins.h"
#include "Room/Room_Camera.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Array.h"
#include "Value/Value_NumberArray.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_Builtin.h"

#include <cmath>

// Blends two colours byte by byte and gives scripts access to cameras and views. Most camera
// built-ins go through CameraArg, which sets the result to -1, checks the argument count and looks
// the camera up, so a bad call ends there with -1. Changes to position, size or angle just mark
// the camera dirty; the built-ins that read or replace a matrix rebuild it first. The view
// built-ins hold no state and pass on to built-in variables. InitCameraFunctions registers them
// all from one table.
uint32_t Colour_Lerp(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        // Bytes 0 and 255 at t = 0.5 give 127.5, which rounds to 128; bytes 0 and 1 give 0.5,
        // which rounds to 0. A t outside 0 to 1 is not limited, so a result beyond 255 keeps just
        // its low eight bits.
        const float c = float((a >> shift) & 255u) * (1.0f - t) + float((b >> shift) & 255u) * t;
        // Rounded to the nearest, ties to even, then cut to eight bits.
        out |= (uint32_t(int64_t(std::nearbyintf(c))) & 255u) << shift;
    }
    return out;
}

namespace
{

bool CountIs(int argc, int n, const char* name)
{
    // The count must match exactly: extra arguments are refused as well as missing ones.
    if (argc == n) return true;
    Error_Report("%s() - wrong number of arguments", name);
    return false;
}

// The camera named by the first argument after the count check; null (nothing to do) when the count is wrong or
// no camera has that id.
CCamera* CameraArg(RValue& result, int argc, RValue* args, int count, const char* name)
{
    // Set before the checks, so a wrong count or an unknown id leaves -1 for the script. Setters
    // keep this value on success too, while getters overwrite it.
    result.Free();
    result = RValue(-1.0);
    if (!CountIs(argc, count, name)) return nullptr;
    // Read after the count check, which guarantees that a first argument exists.
    return g_CameraManager.GetCamera(QoGetInt32(args, 0));
}

void SetMatrixResult(RValue& result, const float* m)
{
    // The result becomes a new array, so a script that changes its entries does not change the
    // camera.
    RefDynamicArrayOfRValue* array = Value_SetNewArray(result, 16);
    if (!array) return;
    for (int i = 0; i < 16; ++i)
        array->m_Array[i] = RValue(double(m[i]));
}

// The 16 floats of the second argument; false (reported) when it is not an array of exactly 16 entries.
bool MatrixArg(RValue* args, float* m, const char* name)
{
    // The kind is tested before pArray is used as an array, and a null pointer is reported in the
    // same way.
    if (!args[1].Is(ValueKind::Array) || !args[1].pArray)
    {
        Error_Report("%s() - array invalid (has it been created properly?)", name);
        return false;
    }
    RefDynamicArrayOfRValue* array = args[1].pArray;
    if (Array_GetLength(array) != 16)
    {
        Error_Report("%s() - must be 16 entries in array", name);
        return false;
    }
    // Entry i goes to float i, the same row by row order that SetMatrixResult writes, so a matrix
    // read from one camera can be handed to another.
    for (int i = 0; i < 16; ++i)
        m[i] = QoGetFloat(array->m_Array, i);
    return true;
}

void F_camera_create(PW_BUILTIN_ARGS)
{
    result = RValue(-1.0);
    // No id is looked up here, so CameraArg does not fit; a call with arguments reports an error,
    // makes no camera and returns -1.
    if (argc != 0)
    {
        Error_Report("camera_create() - doesn't take any arguments");
        return;
    }
    result = RValue(double(g_CameraManager.CreateCamera()->GetId()));
}

void F_camera_create_view(PW_BUILTIN_ARGS)
{
    result = RValue(-1.0);
    // Checked before the camera is made, so a refused call leaves no unused camera in the table.
    if (argc < 4)
    {
        Error_Report("camera_create_view() - must have at least 4 arguments");
        return;
    }
    CCamera* c = g_CameraManager.CreateCamera();
    c->viewX = QoGetFloat(args, 0);
    c->viewY = QoGetFloat(args, 1);
    c->viewWidth = QoGetFloat(args, 2);
    c->viewHeight = QoGetFloat(args, 3);
    // Arguments five to ten are optional and filled from the left. A call with six sets angle and
    // target and leaves the speeds at -1, no limit, and the borders at 0. A camera from
    // camera_create has speed 0 instead and does not move after a target until a speed is set.
    c->angle = argc > 4 ? QoGetFloat(args, 4) : 0.0f;
    c->target = argc > 5 ? QoGetInt32(args, 5) : -1;
    c->speedX = argc > 6 ? QoGetFloat(args, 6) : -1.0f;
    c->speedY = argc > 7 ? QoGetFloat(args, 7) : -1.0f;
    c->borderX = argc > 8 ? QoGetFloat(args, 8) : 0.0f;
    c->borderY = argc > 9 ? QoGetFloat(args, 9) : 0.0f;
    // The new camera still has the identity projection, so this builds an orthographic one. It
    // needs the rectangle and angle set above.
    c->BuildMatrices();
    result = RValue(double(c->GetId()));
}

void F_camera_destroy(PW_BUILTIN_ARGS)
{
    if (CCamera* c = CameraArg(result, argc, args, 1, "camera_destroy"))
    {
        // The manager's active pointer is dropped while the camera still exists; -1 names no
        // camera, so the lookup gives null.
        if (g_CameraManager.GetActiveCamera() == c) g_CameraManager.SetActive(-1);
        g_CameraManager.DestroyCamera(c->GetId());
    }
}

void F_camera_apply(PW_BUILTIN_ARGS)
{
    // Update rebuilds a dirty camera before it hands over the matrices, so changes made by the
    // setters above take effect here at the latest.
    if (CCamera* c = CameraArg(result, argc, args, 1, "camera_apply")) c->Update();
}

void F_camera_get_active(PW_BUILTIN_ARGS)
{
    CCamera* c = g_CameraManager.GetActiveCamera();
    result = RValue(c ? double(c->GetId()) : -1.0);
}

void F_camera_get_default(PW_BUILTIN_ARGS)
{
    // The default for scripts is the camera named by RoomCameraId, not the one that the manager's
    // GetDefaultCamera makes on demand. The lookup turns an id whose camera is gone into -1.
    CCamera* c = g_CameraManager.GetCamera(RoomCameraId);
    result = RValue(c ? double(c->GetId()) : -1.0);
}

void F_camera_set_default(PW_BUILTIN_ARGS)
{
    const int32_t id = QoGetInt32(Builtin_ArgArray(args, argc, 0), 0);
    // An id that names no camera leaves the old default in place, without an error.
    if (g_CameraManager.GetCamera(id)) RoomCameraId = id;
}

void F_camera_set_view_mat(PW_BUILTIN_ARGS)
{
    if (CCamera* c = CameraArg(result, argc, args, 2, "camera_set_view_mat"))
    {
        float m[16];
        if (!MatrixArg(args, m, "camera_set_view_mat")) return;
        // Pending changes are built in first, which also clears the dirty mark. Otherwise the next
        // rebuild would overwrite the matrix stored here, and the projection would still belong to
        // the old rectangle. A later change of position, size or angle does mark the camera again,
        // and the rebuild then replaces this matrix.
        if (c->IsViewDirty()) c->BuildMatrices();
        c->SetViewMatrix(m);
    }
}

void F_camera_set_proj_mat(PW_BUILTIN_ARGS)
{
    if (CCamera* c = CameraArg(result, argc, args, 2, "camera_set_proj_mat"))
    {
        float m[16];
        if (!MatrixArg(args, m, "camera_set_proj_mat")) return;
        // As for the view matrix, pending changes go first. The matrix stored here also decides
        // whether later rebuilds are orthographic or perspective, through its (2,3) entry.
        if (c->IsViewDirty()) c->BuildMatrices();
        c->SetProjectionMatrix(m);
    }
}

// For built-ins that take the camera and one value. The body is a single expression under the if,
// so it runs just for a camera that was found, and the name after # also serves in error messages.
#define PW_CAMERA_SETTER(name, body)                                                                                   \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        if (CCamera* c = CameraArg(result, argc, args, 2, #name)) body;                                                \
    }
// The same with two values. A body of several assignments is joined by commas inside parentheses:
// without them the macro would see extra arguments.
#define PW_CAMERA_PAIR(name, body)                                                                                     \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        if (CCamera* c = CameraArg(result, argc, args, 3, #name)) body;                                                \
    }
// For numeric fields, read as they stand without a rebuild: the rectangle is current even while
// the matrices are not.
#define PW_CAMERA_GETTER(name, expr)                                                                                   \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        if (CCamera* c = CameraArg(result, argc, args, 1, #name)) result = RValue(double(expr));                       \
    }

// Position, size and angle set the dirty mark because the matrices depend on them. Speed, border
// and target leave it alone: they matter to the following alone, which reads them afresh on each
// update. The script setters report a value that is no script reference but store it.
PW_CAMERA_SETTER(camera_set_update_script, c->SetUpdateScript(args[1]))
PW_CAMERA_SETTER(camera_set_begin_script, c->SetBeginScript(args[1]))
PW_CAMERA_SETTER(camera_set_end_script, c->SetEndScript(args[1]))
PW_CAMERA_PAIR(camera_set_view_pos, (c->viewX = QoGetFloat(args, 1), c->viewY = QoGetFloat(args, 2), c->dirty = true))
PW_CAMERA_PAIR(camera_set_view_size,
               (c->viewWidth = QoGetFloat(args, 1), c->viewHeight = QoGetFloat(args, 2), c->dirty = true))
PW_CAMERA_PAIR(camera_set_view_speed, (c->speedX = QoGetFloat(args, 1), c->speedY = QoGetFloat(args, 2)))
PW_CAMERA_PAIR(camera_set_view_border, (c->borderX = QoGetFloat(args, 1), c->borderY = QoGetFloat(args, 2)))
PW_CAMERA_SETTER(camera_set_view_angle, (c->angle = QoGetFloat(args, 1), c->dirty = true))
PW_CAMERA_SETTER(camera_set_view_target, c->target = QoGetInt32(args, 1))

void F_camera_get_view_mat(PW_BUILTIN_ARGS)
{
    if (CCamera* c = CameraArg(result, argc, args, 1, "camera_get_view_mat"))
    {
        // Without this, a script that has just moved the camera would read the matrix of the old
        // position.
        if (c->IsViewDirty()) c->BuildMatrices();
        SetMatrixResult(result, c->view);
    }
}

void F_camera_get_proj_mat(PW_BUILTIN_ARGS)
{
    if (CCamera* c = CameraArg(result, argc, args, 1, "camera_get_proj_mat"))
    {
        if (c->IsViewDirty()) c->BuildMatrices();
        float p[16];
        // Reported through the renderer's form, so the second column has the opposite sign of the
        // stored projection. The flip is made in a local copy and the camera stays as it was.
        c->GetRendererProjection(p);
        SetMatrixResult(result, p);
    }
}

void F_camera_get_update_script(PW_BUILTIN_ARGS)
{
    // The script comes back as it was stored, a number or a method. A camera without one gives -1,
    // the same as an id that names no camera.
    if (CCamera* c = CameraArg(result, argc, args, 1, "camera_get_update_script"))
        Builtin_SetCopy(result, c->updateScript);
}
void F_camera_get_begin_script(PW_BUILTIN_ARGS)
{
    if (CCamera* c = CameraArg(result, argc, args, 1, "camera_get_begin_script"))
        Builtin_SetCopy(result, c->beginScript);
}
void F_camera_get_end_script(PW_BUILTIN_ARGS)
{
    if (CCamera* c = CameraArg(result, argc, args, 1, "camera_get_end_script")) Builtin_SetCopy(result, c->endScript);
}

PW_CAMERA_GETTER(camera_get_view_x, c->viewX)
PW_CAMERA_GETTER(camera_get_view_y, c->viewY)
PW_CAMERA_GETTER(camera_get_view_width, c->viewWidth)
PW_CAMERA_GETTER(camera_get_view_height, c->viewHeight)
PW_CAMERA_GETTER(camera_get_view_speed_x, c->speedX)
PW_CAMERA_GETTER(camera_get_view_speed_y, c->speedY)
PW_CAMERA_GETTER(camera_get_view_border_x, c->borderX)
PW_CAMERA_GETTER(camera_get_view_border_y, c->borderY)
PW_CAMERA_GETTER(camera_get_view_angle, c->angle)

void F_camera_get_view_target(PW_BUILTIN_ARGS)
{
    if (CCamera* c = CameraArg(result, argc, args, 1, "camera_get_view_target"))
    {
        // A negative target means none and is returned as a plain number; 0 and above name an
        // object or instance and become a reference.
        if (c->target < 0)
            result = RValue(double(c->target));
        else
            Instance_MakeReference(result, c->target);
    }
}

// The view built-ins go through the built-in variable of the same name (which keeps indices outside 0-7 to view 0).
int32_t ViewVariable(const char* name)
{
    // Looked up by name at each call, so no index is kept here that would have to match the
    // variable table.
    return Variable_FindBuiltin(name);
}

void GetView(RValue& result, QoObjectBase* self, int argc, RValue* args, int32_t variable)
{
    result.Free();
    result = RValue(-1.0);
    // The view number is the first argument and becomes the array index of the variable.
    Variable_GetBuiltin(self, variable, QoGetInt32(Builtin_ArgArray(args, argc, 0), 0), &result);
}

void SetView(QoObjectBase* self, int argc, RValue* args, int32_t variable)
{
    // The value is read as a real first, so the variable receives a number whichever kind the
    // script passed. It is the second argument, after the view number.
    const RValue value(QoGetReal(Builtin_ArgArray(args, argc, 1), 1));
    Variable_SetBuiltin(self, variable, QoGetInt32(Builtin_ArgArray(args, argc, 0), 0), &value);
}

// Makes a getter and a setter from one suffix: xport gives view_get_xport and view_set_xport, both
// on the variable view_xport. The suffix must therefore match a built-in variable's name. The
// setter returns -1 whatever the variable does with the value.
#define PW_VIEW_PAIR(suffix)                                                                                           \
    void F_view_get_##suffix(PW_BUILTIN_ARGS)                                                                          \
    {                                                                                                                  \
        const int32_t variable = ViewVariable("view_" #suffix);                                                        \
        GetView(result, self, argc, args, variable);                                                                   \
    }                                                                                                                  \
    void F_view_set_##suffix(PW_BUILTIN_ARGS)                                                                          \
    {                                                                                                                  \
        const int32_t variable = ViewVariable("view_" #suffix);                                                        \
        result = RValue(-1.0);                                                                                         \
        SetView(self, argc, args, variable);                                                                           \
    }

PW_VIEW_PAIR(camera)
PW_VIEW_PAIR(visible)
PW_VIEW_PAIR(xport)
PW_VIEW_PAIR(yport)
PW_VIEW_PAIR(wport)
PW_VIEW_PAIR(hport)
PW_VIEW_PAIR(surface_id)

struct CameraFunction
{
    const char* name;
    BuiltinFunctionPtr function;
    // The count handed to Builtin_Register. For camera_create_view it is the minimum of 4,
    // although the function reads up to ten; the functions still check argc themselves where they
    // need to.
    int32_t argumentCount;
};

// clang-format off
constexpr CameraFunction kCameraFunctions[] = {
    {"camera_create", &F_camera_create, 0},
    {"camera_create_view", &F_camera_create_view, 4},
    {"camera_destroy", &F_camera_destroy, 1},
    {"camera_apply", &F_camera_apply, 1},
    {"camera_get_active", &F_camera_get_active, 0},
    {"camera_get_default", &F_camera_get_default, 0},
    {"camera_set_default", &F_camera_set_default, 1},
    {"camera_set_view_mat", &F_camera_set_view_mat, 2},
    {"camera_set_proj_mat", &F_camera_set_proj_mat, 2},
    {"camera_set_update_script", &F_camera_set_update_script, 2},
    {"camera_set_begin_script", &F_camera_set_begin_script, 2},
    {"camera_set_end_script", &F_camera_set_end_script, 2},
    {"camera_set_view_pos", &F_camera_set_view_pos, 3},
    {"camera_set_view_size", &F_camera_set_view_size, 3},
    {"camera_set_view_speed", &F_camera_set_view_speed, 3},
    {"camera_set_view_border", &F_camera_set_view_border, 3},
    {"camera_set_view_angle", &F_camera_set_view_angle, 2},
    {"camera_set_view_target", &F_camera_set_view_target, 2},
    {"camera_get_view_mat", &F_camera_get_view_mat, 1},
    {"camera_get_proj_mat", &F_camera_get_proj_mat, 1},
    {"camera_get_update_script", &F_camera_get_update_script, 1},
    {"camera_get_begin_script", &F_camera_get_begin_script, 1},
    {"camera_get_end_script", &F_camera_get_end_script, 1},
    {"camera_get_view_x", &F_camera_get_view_x, 1},
    {"camera_get_view_y", &F_camera_get_view_y, 1},
    {"camera_get_view_width", &F_camera_get_view_width, 1},
    {"camera_get_view_height", &F_camera_get_view_height, 1},
    {"camera_get_view_speed_x", &F_camera_get_view_speed_x, 1},
    {"camera_get_view_speed_y", &F_camera_get_view_speed_y, 1},
    {"camera_get_view_border_x", &F_camera_get_view_border_x, 1},
    {"camera_get_view_border_y", &F_camera_get_view_border_y, 1},
    {"camera_get_view_angle", &F_camera_get_view_angle, 1},
    {"camera_get_view_target", &F_camera_get_view_target, 1},
    {"view_get_camera", &F_view_get_camera, 1},
    {"view_get_visible", &F_view_get_visible, 1},
    {"view_get_xport", &F_view_get_xport, 1},
    {"view_get_yport", &F_view_get_yport, 1},
    {"view_get_wport", &F_view_get_wport, 1},
    {"view_get_hport", &F_view_get_hport, 1},
    {"view_get_surface_id", &F_view_get_surface_id, 1},
    {"view_set_camera", &F_view_set_camera, 2},
    {"view_set_visible", &F_view_set_visible, 2},
    {"view_set_xport", &F_view_set_xport, 2},
    {"view_set_yport", &F_view_set_yport, 2},
    {"view_set_wport", &F_view_set_wport, 2},
    {"view_set_hport", &F_view_set_hport, 2},
    {"view_set_surface_id", &F_view_set_surface_id, 2},
};
// clang-format on
static_assert(sizeof kCameraFunctions / sizeof kCameraFunctions[0] == 47, "the camera family has 47 built-ins");

} // namespace

void InitCameraFunctions()
{
    // Registers in table order, so moving a row changes the order of registration. A new built-in
    // needs its row and a new number in the assertion above, which stops the build when the two
    // disagree.
    for (const CameraFunction& f : kCameraFunctions)
        Builtin_Register(f.name, f.function, f.argumentCount);
}
