// 4 x 4 matrix arithmetic: products, inverse, look-at and the projections.
#include "Room/Room_Matrix.h"

#include <cmath>
#include <cstring>

namespace
{

// Builds and combines 4 x 4 matrices held as 16 floats, row after row. Vectors are rows multiplied
// from the left, so translation sits in row 3 and a product a x b applies a first. The projections
// map depth to 0 at the near plane and 1 at the far plane, and they start from the identity, which
// is what remains when their arguments would divide by zero. The look-at matrix is put together
// from the vector helpers.
void Normalise(float* v)
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) return;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

void Cross(float* out, const float* a, const float* b)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Determinant of the 3 x 3 minor left when row r and column c are struck out.
float Minor(const float* m, int r, int c)
{
    // Collects the nine remaining values in row order, so s[0] to s[2] are the top row along which
    // the determinant is expanded.
    float s[9];
    int k = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != r && j != c) s[k++] = m[MatrixAt(i, j)];
    return s[0] * (s[4] * s[8] - s[5] * s[7]) - s[1] * (s[3] * s[8] - s[5] * s[6]) + s[2] * (s[3] * s[7] - s[4] * s[6]);
}

} // namespace

void Matrix_Identity(float* out)
{
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

// The output must not overlap either input: its cells are written while later sums still read from
// a and b.
void Matrix_Multiply(float* out, const float* a, const float* b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[MatrixAt(r, k)] * b[MatrixAt(k, c)];
            out[MatrixAt(r, c)] = s;
        }
}

// Here out may be the same array as a, because each row is copied before it is overwritten. It
// must not be b, whose rows are all needed again for the next row of a.
void Matrix_MultiplyInPlace(float* out, const float* a, const float* b)
{
    for (int r = 0; r < 4; ++r)
    {
        float row[4];
        std::memcpy(row, a + 4 * r, sizeof row);
        for (int c = 0; c < 4; ++c)
        {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += row[k] * b[MatrixAt(k, c)];
            out[MatrixAt(r, c)] = s;
        }
    }
}

// Inverts m in place. All cofactors are computed before the first write, since each needs the
// original values. A zero determinant returns false and leaves m unchanged. For twice the identity
// the determinant is 16, each diagonal cofactor is 8, and the result has 0.5 on the diagonal.
bool Matrix_Invert(float* m)
{
    float cof[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            cof[MatrixAt(r, c)] = ((r + c) & 1 ? -1.0f : 1.0f) * Minor(m, r, c);
    float det = 0.0f;
    for (int c = 0; c < 4; ++c)
        det += m[MatrixAt(0, c)] * cof[MatrixAt(0, c)];
    if (det == 0.0f) return false;
    // The inverse is the adjugate (the transposed cofactors) over the determinant.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[MatrixAt(r, c)] = cof[MatrixAt(c, r)] / det;
    return true;
}

// The up vector need not be at right angles to the view: x is taken from up and z, then y is
// rebuilt from z and x. If up is parallel to the view, the cross product is zero, Normalise leaves
// it so, and the x and y axes vanish.
void Matrix_BuildLookAt(float* out, const float* eye, const float* target, const float* up)
{
    float z[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Normalise(z);
    float u[3] = {up[0], up[1], up[2]};
    Normalise(u);
    float x[3];
    Cross(x, u, z);
    Normalise(x);
    float y[3];
    Cross(y, z, x);
    Normalise(y);
    // The axes stand in the columns, which is the inverse of the camera's rotation, and the last
    // row moves the eye to the origin. With the eye at (0, 0, -10) looking along +z, the world
    // origin lands at depth 10.
    const float rows[16] = {x[0], y[0], z[0], 0.0f, x[1],         y[1],         z[1],         0.0f,
                            x[2], y[2], z[2], 0.0f, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1.0f};
    std::memcpy(out, rows, sizeof rows);
}

// The view is centred on zero: with a width of 640, x = 320 maps to 1 and x = -320 to -1.
void Matrix_BuildOrtho(float* out, float width, float height, float znear, float zfar)
{
    Matrix_Identity(out);
    if (width == 0.0f || height == 0.0f || znear == zfar) return;
    out[MatrixAt(0, 0)] = 2.0f / width;
    out[MatrixAt(1, 1)] = 2.0f / height;
    out[MatrixAt(2, 2)] = 1.0f / (zfar - znear);
    out[MatrixAt(3, 2)] = znear / (znear - zfar);
    out[MatrixAt(3, 3)] = 1.0f;
}

// Width and height are measured at the near plane. The 1 in row 2, column 3 copies z into w for
// the perspective divide. With near 1 and far 101, z = 1 gives 0 / 1 = 0 and z = 101 gives 101 /
// 101 = 1.
void Matrix_BuildPerspective(float* out, float width, float height, float znear, float zfar)
{
    Matrix_Identity(out);
    if (width == 0.0f || height == 0.0f || znear == zfar) return;
    out[MatrixAt(0, 0)] = 2.0f * znear / width;
    out[MatrixAt(1, 1)] = 2.0f * znear / height;
    out[MatrixAt(2, 2)] = zfar / (zfar - znear);
    out[MatrixAt(2, 3)] = 1.0f;
    out[MatrixAt(3, 2)] = -znear * zfar / (zfar - znear);
    out[MatrixAt(3, 3)] = 0.0f;
}

void Matrix_BuildPerspectiveFov(float* out, float fov, float aspect, float znear, float zfar)
{
    Matrix_Identity(out);
    if (fov == 0.0f || aspect == 0.0f || znear == zfar) return;
    // The angle is the full vertical field of view in radians. A quarter turn gives t = 1 and a y
    // scale of 1; an aspect of 2 then makes the x scale 0.5.
    const float t = std::tan(fov / 2.0f);
    out[MatrixAt(1, 1)] = 1.0f / t;
    out[MatrixAt(0, 0)] = out[MatrixAt(1, 1)] / aspect;
    out[MatrixAt(2, 2)] = zfar / (zfar - znear);
    out[MatrixAt(2, 3)] = 1.0f;
    out[MatrixAt(3, 2)] = -znear * zfar / (zfar - znear);
    out[MatrixAt(3, 3)] = 0.0f;
}

// Takes degrees. At 90 the point (1, 0) goes to (0, -1), which is counter-clockwise on a screen
// whose y axis points down.
void Matrix_BuildRotationZ(float* out, float angle)
{
    Matrix_Identity(out);
    const double a = double(angle) * M_PI / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    out[MatrixAt(0, 0)] = c;
    out[MatrixAt(1, 1)] = c;
    out[MatrixAt(0, 1)] = -s;
    out[MatrixAt(1, 0)] = s;
}
