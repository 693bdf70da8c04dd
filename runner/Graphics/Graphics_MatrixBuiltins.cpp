// The matrix, matrix-stack and light built-ins.
#include "Graphics/Graphics_Builtins.h"
#include "Graphics/Graphics_Gpu.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/StateManager.h"

#include <cmath>
#include <cstring>

namespace
{

// Gives scripts their access to the matrix table, a separate matrix stack and the lights. Each
// built-in reads its arguments, reports an error and returns early when a checked one is unusable,
// and otherwise writes to result or passes the values to the GR_ functions. The stack is only
// storage and arithmetic: nothing here sends its top to the device, so a script has to hand it to
// matrix_set itself. Light settings are kept twice, in g_LightSlots for reading back and on the
// device side for drawing. Matrix_RegisterBuiltins makes it all callable and resets the stack when
// it registers the stack built-ins.
constexpr double kPi = 3.141592653589793;
// Slot 0 is the base and is always present, so 51 slots allow 50 pushes. g_top is the index of the
// current top, not a count.
float g_stack[51][16];
int32_t g_top = 0;

void SetMatrix(RValue& result, const float* m)
{
    SetFloatArray(result, m, 16);
}

// The 16 elements of a matrix argument; false (nothing read) unless it is an array of exactly 16.
enum class MatrixArg
{
    Ok,
    NotArray,
    WrongSize
};
// Tells a non-array from a wrong length so that callers can report them differently. With atLeast
// a longer array passes too, and its first 16 elements are used. out is written only when the
// answer is Ok.
MatrixArg ReadMatrix(RValue* args, int argc, int n, float out[16], bool atLeast = false)
{
    double values[16];
    int32_t count = 0;
    if (!ReadRealArray(*(Builtin_ArgArray(args, argc, n) + n), values, 16, count)) return MatrixArg::NotArray;
    if (atLeast ? count < 16 : count != 16) return MatrixArg::WrongSize;
    for (int i = 0; i < 16; ++i)
        out[i] = float(values[i]);
    return MatrixArg::Ok;
}

PW_BUILTIN(matrix_get)
{
    int32_t type = ArgInt(args, argc, 0);
    // Only view, projection and world are open to scripts; the products at 3 and 4 are refused,
    // although GR_GetMatrix could deliver them.
    if (type < 0 || type > 2)
    {
        Error_Report("Illegal matrix type");
        return;
    }
    float m[16];
    GR_GetMatrix(type, m);
    SetMatrix(result, m);
}

PW_BUILTIN(matrix_set)
{
    int32_t type = ArgInt(args, argc, 0);
    if (type < 0 || type > 2)
    {
        Error_Report("Illegal matrix type");
        return;
    }
    // The matrix is read and checked in full before anything is set, so a bad argument leaves the
    // current matrices untouched.
    float m[16];
    MatrixArg read = ReadMatrix(args, argc, 1, m);
    if (read == MatrixArg::NotArray)
    {
        Error_Report("Illegal argument type, expecting matrix");
        return;
    }
    if (read == MatrixArg::WrongSize)
    {
        Error_Report("Illegal matrix");
        return;
    }
    if (type == MATRIX_VIEW)
    {
        GR_SetMatrix(MATRIX_VIEW, m);
        float flip[16], projection[16];
        Matrix_Identity(flip);
        // Multiplying by this on the right negates clip y. The default view's projection is built
        // with a negative height, and without the flip the height vector found from it would point
        // the other way and be read as a turn of 180 degrees. The element that marks a perspective
        // projection is not affected.
        flip[5] = -1.0f;
        Matrix_Multiply(projection, GR_MatrixPtr(MATRIX_PROJECTION), flip);
        GR_SetCullRectFromMatrices(m, projection, nullptr, nullptr);
    }
    else if (type == MATRIX_PROJECTION)
    {
        GR_SetMatrix(MATRIX_PROJECTION, m);
        GR_SetCullRectFromMatrices(GR_MatrixPtr(MATRIX_VIEW), m, nullptr, nullptr);
    }
    else
    {
        // The world matrix does not move the view's rectangle, only its bounds in world-matrix
        // space, so marking them stale is enough. They are computed later, which is why this may
        // come before the set.
        GR_MarkCullRectDirty();
        GR_SetMatrix(MATRIX_WORLD, m);
    }
}

PW_BUILTIN(matrix_build_identity)
{
    float m[16];
    Matrix_Identity(m);
    SetMatrix(result, m);
}

PW_BUILTIN(matrix_build)
{
    if (argc != 9)
    {
        Error_Report("Illegal argument count or type");
        return;
    }
    double x = ArgReal(args, argc, 0), y = ArgReal(args, argc, 1), z = ArgReal(args, argc, 2);
    // The angles arrive in degrees and are negated: a z angle of 90 with scales of 1 takes the x
    // axis to (0, -1, 0), which is up the screen where y grows downwards.
    double rx = -ArgReal(args, argc, 3) * kPi / 180, ry = -ArgReal(args, argc, 4) * kPi / 180,
           rz = -ArgReal(args, argc, 5) * kPi / 180;
    double xs = ArgReal(args, argc, 6), ys = ArgReal(args, argc, 7), zs = ArgReal(args, argc, 8);
    double sx = std::sin(rx), cx = std::cos(rx), sy = std::sin(ry), cy = std::cos(ry), sz = std::sin(rz),
           cz = std::cos(rz);
    // For row vectors this turns about y, then x, then z, then scales and finally moves. The
    // scales multiply whole columns, so they stretch along the fixed axes after the turn: with a z
    // angle of 90 and an x scale of 2, the point (0, 1, 0) goes to (2, 0, 0) before the move.
    const float m[16] = {float((cz * cy - sx * sz * sy) * xs),
                         float((sz * cy + sx * cz * sy) * ys),
                         float(-sy * cx * zs),
                         0,
                         float(-sz * cx * xs),
                         float(cz * cx * ys),
                         float(sx * zs),
                         0,
                         float((sx * sz * cy + cz * sy) * xs),
                         float((sz * sy - sx * cz * cy) * ys),
                         float(cy * cx * zs),
                         0,
                         float(x),
                         float(y),
                         float(z),
                         1};
    SetMatrix(result, m);
}

PW_BUILTIN(matrix_build_lookat)
{
    float eye[3], target[3], up[3], m[16];
    for (int i = 0; i < 3; ++i)
    {
        // The nine arguments are three triples in the order eye, target, up.
        eye[i] = ArgFloat(args, argc, i);
        target[i] = ArgFloat(args, argc, 3 + i);
        up[i] = ArgFloat(args, argc, 6 + i);
    }
    Matrix_BuildLookAt(m, eye, target, up);
    SetMatrix(result, m);
}

PW_BUILTIN(matrix_build_projection_ortho)
{
    float m[16];
    Matrix_BuildOrtho(m, ArgFloat(args, argc, 0), ArgFloat(args, argc, 1), ArgFloat(args, argc, 2),
                      ArgFloat(args, argc, 3));
    SetMatrix(result, m);
}

PW_BUILTIN(matrix_build_projection_perspective)
{
    float w = ArgFloat(args, argc, 0), h = ArgFloat(args, argc, 1);
    // Zero is refused up front because the scale factors of a perspective matrix divide by the
    // width and height.
    if (w == 0 || h == 0)
    {
        Error_Report("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    float m[16];
    Matrix_BuildPerspective(m, w, h, ArgFloat(args, argc, 2), ArgFloat(args, argc, 3));
    SetMatrix(result, m);
}

PW_BUILTIN(matrix_build_projection_perspective_fov)
{
    float fov = ArgFloat(args, argc, 0), aspect = ArgFloat(args, argc, 1);
    if (fov == 0 || aspect == 0)
    {
        Error_Report("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    float m[16];
    // The script gives the field of view in degrees; the builder is handed radians.
    Matrix_BuildPerspectiveFov(m, float(fov * kPi / 180), aspect, ArgFloat(args, argc, 2), ArgFloat(args, argc, 3));
    SetMatrix(result, m);
}

PW_BUILTIN(matrix_multiply)
{
    if (argc != 2)
    {
        Error_Report("Illegal argument count expected 2 got %d", argc);
        return;
    }
    float a[16], b[16], m[16];
    // Both are read before either is judged, so a non-array outranks a wrong length: 15 elements
    // on the left and a plain number on the right report the type error.
    MatrixArg ra = ReadMatrix(args, argc, 0, a), rb = ReadMatrix(args, argc, 1, b);
    if (ra == MatrixArg::NotArray || rb == MatrixArg::NotArray)
    {
        Error_Report("Illegal argument type expected array");
        return;
    }
    if (ra != MatrixArg::Ok || rb != MatrixArg::Ok)
    {
        Error_Report("Illegal matrix expected array with 16 elements");
        return;
    }
    // With row vectors the first argument is the transform that applies first.
    Matrix_Multiply(m, a, b);
    SetMatrix(result, m);
}

PW_BUILTIN(matrix_transform_vertex)
{
    float m[16];
    // Unlike the other built-ins that take a matrix, this one accepts arrays longer than 16.
    MatrixArg read = ReadMatrix(args, argc, 0, m, true);
    if (read == MatrixArg::NotArray)
    {
        Error_Report("Illegal argument type");
        return;
    }
    if (read == MatrixArg::WrongSize)
    {
        Error_Report("Illegal matrix");
        return;
    }
    double x = ArgReal(args, argc, 1), y = ArgReal(args, argc, 2), z = ArgReal(args, argc, 3);
    // The vertex is taken with w = 1, so elements 12 to 14 add the translation: a move by (10, 20,
    // 0) takes (1, 2, 3) to (11, 22, 3). The resulting w is neither computed nor divided by, so a
    // projection matrix gives undivided clip coordinates.
    const double out[3] = {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                           x * m[2] + y * m[6] + z * m[10] + m[14]};
    SetRealArray(result, out, 3);
}

PW_BUILTIN(matrix_stack_push)
{
    // The push writes to g_top + 1, so 50 is the last index that may be filled.
    if (g_top >= 50)
    {
        Error_Report("matrix_stack_push() - stack is full");
        return;
    }
    if (argc >= 1)
    {
        float m[16];
        MatrixArg read = ReadMatrix(args, argc, 0, m);
        if (read == MatrixArg::NotArray)
        {
            Error_Report("matrix_stack_push() - argument must be matrix");
            return;
        }
        if (read == MatrixArg::WrongSize)
        {
            Error_Report("matrix_stack_push() - matrix not valid");
            return;
        }
        // The new matrix goes on the left, so it applies first and the former top after it, as for
        // a child placed within its parent.
        Matrix_Multiply(g_stack[g_top + 1], m, g_stack[g_top]);
    }
    else
        std::memcpy(g_stack[g_top + 1], g_stack[g_top], 64);
    // Raised only after every check has passed; a failed push leaves the depth and the top as they
    // were.
    ++g_top;
}

PW_BUILTIN(matrix_stack_pop)
{
    // Popping at the base is no error: the depth stays 0 and the base becomes identity again,
    // dropping whatever matrix_stack_set had put there.
    if (--g_top < 0)
    {
        g_top = 0;
        Matrix_Identity(g_stack[0]);
    }
}

PW_BUILTIN(matrix_stack_set)
{
    float m[16];
    // A wrong number of arguments is treated like a non-array and gives the same message.
    MatrixArg read = argc == 1 ? ReadMatrix(args, argc, 0, m) : MatrixArg::NotArray;
    if (read == MatrixArg::NotArray)
    {
        Error_Report("matrix_stack_set() - expects matrix");
        return;
    }
    if (read == MatrixArg::WrongSize)
    {
        Error_Report("matrix_stack_set() - Illegal matrix");
        return;
    }
    // Replaces the top without combining it with the entry below, and the depth stays the same.
    std::memcpy(g_stack[g_top], m, 64);
}

PW_BUILTIN(matrix_stack_clear)
{
    g_top = 0;
    Matrix_Identity(g_stack[0]);
}

PW_BUILTIN(matrix_stack_top)
{
    SetMatrix(result, g_stack[g_top]);
}

PW_BUILTIN(matrix_stack_is_empty)
{
    // Tells the depth only: a base replaced by matrix_stack_set still counts as empty.
    SetBool(result, g_top == 0);
}

// ---- Lights ----

bool LightIndex(RValue* args, int argc, int32_t& index)
{
    // Reports the error itself, so callers just return when this is false.
    index = ArgInt(args, argc, 0);
    if (index >= 0 && index <= 7) return true;
    Error_Report("Light index out of range - must be between 0 and 7 (inclusive)");
    return false;
}

void SlotColour(LightSlot& slot, uint32_t colour)
{
    // Same byte order as the device side's conversion, lowest byte first, so both copies of a
    // light hold the same colour.
    for (int c = 0; c < 3; ++c)
        slot.colour[c] = float((colour >> (8 * c)) & 0xFF) / 255.0f;
    slot.colour[3] = 1.0f;
}

PW_BUILTIN(draw_light_define_ambient)
{
    // The whole word is kept for draw_light_get_ambient, while the device side uses only its lower
    // three bytes.
    g_AmbientWord = ArgInt(args, argc, 0);
    GR_D3D_SetAmbient(uint32_t(g_AmbientWord));
}

PW_BUILTIN(draw_light_get_ambient)
{
    SetReal(result, g_AmbientWord);
}

PW_BUILTIN(draw_light_define_direction)
{
    int32_t index;
    if (!LightIndex(args, argc, index)) return;
    float d[3] = {ArgFloat(args, argc, 1), ArgFloat(args, argc, 2), ArgFloat(args, argc, 3)};
    // The direction is scaled to unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& c : d)
        c /= length;
    uint32_t colour = ArgUint(args, argc, 4);
    LightSlot& slot = g_LightSlots[index];
    slot.type = 0;
    // The slot holds the reversed vector, pointing towards the light, here (0, -0.6, -0.8) with a
    // fourth element of 1. The device is given the unreversed one, so draw_light_get returns the
    // opposite sign to what was passed in.
    slot.direction[0] = -d[0], slot.direction[1] = -d[1], slot.direction[2] = -d[2], slot.direction[3] = 1;
    std::memset(slot.posRange, 0, sizeof slot.posRange);
    SlotColour(slot, colour);
    GR_D3D_SetDirectionalLight(index, d[0], d[1], d[2], colour);
}

PW_BUILTIN(draw_light_define_point)
{
    int32_t index;
    if (!LightIndex(args, argc, index)) return;
    float x = ArgFloat(args, argc, 1), y = ArgFloat(args, argc, 2), z = ArgFloat(args, argc, 3),
          range = ArgFloat(args, argc, 4);
    uint32_t colour = ArgUint(args, argc, 5);
    LightSlot& slot = g_LightSlots[index];
    slot.type = 1;
    // The vector of the other type is cleared, so a slot redefined from directional to point keeps
    // nothing of its old direction.
    std::memset(slot.direction, 0, sizeof slot.direction);
    slot.posRange[0] = x, slot.posRange[1] = y, slot.posRange[2] = z, slot.posRange[3] = range;
    SlotColour(slot, colour);
    GR_D3D_SetPointLight(index, x, y, z, range, colour);
}

PW_BUILTIN(draw_light_enable)
{
    int32_t index;
    if (!LightIndex(args, argc, index)) return;
    bool on = ArgBool(args, argc, 1);
    // The slot keeps a float because draw_light_get returns the flag as a number in its array.
    g_LightSlots[index].enabled = on ? 1.0f : 0.0f;
    GR_D3D_EnableLight(index, on);
}

PW_BUILTIN(draw_set_lighting)
{
    g_LightingOn = ArgBool(args, argc, 0);
    RenderStateManager::SetRenderState(RS_LIGHTING, g_LightingOn ? 1 : 0);
}

PW_BUILTIN(draw_get_lighting)
{
    SetBool(result, g_LightingOn);
}

PW_BUILTIN(draw_light_get)
{
    if (argc != 1)
    {
        Error_Report("draw_light_get() - wrong number of arguments - should take light index");
        return;
    }
    int32_t index = ArgInt(args, argc, 0);
    if (index < 0 || index > 7)
    {
        Error_Report("draw_light_get() - light index out of range");
        return;
    }
    const LightSlot& l = g_LightSlots[index];
    // The type decides which four numbers are returned: the reversed direction with 1, or the
    // position with its range.
    const float* v = l.type == 0 ? l.direction : l.posRange;
    double colour = 0;
    for (int c = 0; c < 4; ++c)
        colour += double(uint32_t(l.colour[c] * 255.0f)) * double(1u << (8 * c));
    const double out[7] = {l.enabled, double(l.type), v[0], v[1], v[2], v[3], colour};
    SetRealArray(result, out, 7);
}

} // namespace

void MatrixStack_Reset()
{
    g_top = 0;
    // Slots above the base need no clearing, since a push writes its slot before anything reads
    // it.
    Matrix_Identity(g_stack[0]);
}

void Matrix_RegisterBuiltins(bool newerDataFormat)
{
    Builtin_Register("matrix_get", F_matrix_get, 1);
    Builtin_Register("matrix_set", F_matrix_set, 2);
    Builtin_Register("matrix_build_identity", F_matrix_build_identity, 0);
    Builtin_Register("matrix_build", F_matrix_build, 9);
    Builtin_Register("matrix_build_lookat", F_matrix_build_lookat, 9);
    Builtin_Register("matrix_build_projection_ortho", F_matrix_build_projection_ortho, 4);
    Builtin_Register("matrix_build_projection_perspective", F_matrix_build_projection_perspective, 4);
    Builtin_Register("matrix_build_projection_perspective_fov", F_matrix_build_projection_perspective_fov, 4);
    Builtin_Register("matrix_multiply", F_matrix_multiply, 2);
    Builtin_Register("matrix_transform_vertex", F_matrix_transform_vertex, 4);
    GpuBuiltins_RegisterFlushes();
    // For the older format only the matrix functions and the flushes are registered; the stack,
    // state and light built-ins are left out and the stack is not reset.
    if (!newerDataFormat) return;
    GpuBuiltins_SetDrawColourWhite();
    Builtin_Register("matrix_stack_push", F_matrix_stack_push, 0);
    Builtin_Register("matrix_stack_pop", F_matrix_stack_pop, 0);
    Builtin_Register("matrix_stack_set", F_matrix_stack_set, 1);
    Builtin_Register("matrix_stack_clear", F_matrix_stack_clear, 0);
    Builtin_Register("matrix_stack_top", F_matrix_stack_top, 0);
    Builtin_Register("matrix_stack_is_empty", F_matrix_stack_is_empty, 0);
    GpuBuiltins_RegisterStates();
    Builtin_Register("draw_light_define_ambient", F_draw_light_define_ambient, 1);
    Builtin_Register("draw_light_define_direction", F_draw_light_define_direction, 5);
    Builtin_Register("draw_light_define_point", F_draw_light_define_point, 6);
    Builtin_Register("draw_light_enable", F_draw_light_enable, 2);
    Builtin_Register("draw_set_lighting", F_draw_set_lighting, 1);
    Builtin_Register("draw_light_get_ambient", F_draw_light_get_ambient, 0);
    Builtin_Register("draw_light_get", F_draw_light_get, 1);
    Builtin_Register("draw_get_lighting", F_draw_get_lighting, 0);
    MatrixStack_Reset();
}
