// 4 x 4 matrix arithmetic of the renderer: 16 floats row by row, row vectors multiplied on the left, left-handed.
#pragma once

// Element index of row r, column c.
constexpr int MatrixAt(int r, int c)
{
    return r * 4 + c;
}

void Matrix_Identity(float* out);
// out = a x b (a applies first); out must not be a or b.
void Matrix_Multiply(float* out, const float* a, const float* b);
// The same product, allowed to write into a.
void Matrix_MultiplyInPlace(float* out, const float* a, const float* b);
// In place by cofactor expansion; false and m unchanged when the determinant is exactly 0.
bool Matrix_Invert(float* m);
// Look-at from eye to target (+z into the screen).
void Matrix_BuildLookAt(float* out, const float* eye, const float* target, const float* up);
// Orthographic projection to depth 0..1; the identity when width or height is 0 or znear equals zfar.
void Matrix_BuildOrtho(float* out, float width, float height, float znear, float zfar);
// Perspective projection to depth 0..1; the identity under the same conditions.
void Matrix_BuildPerspective(float* out, float width, float height, float znear, float zfar);
// Perspective from a vertical field of view in radians; the identity when fov or aspect is 0 or znear equals zfar.
void Matrix_BuildPerspectiveFov(float* out, float fov, float aspect, float znear, float zfar);
// Rotation about z by angle degrees.
void Matrix_BuildRotationZ(float* out, float angle);
