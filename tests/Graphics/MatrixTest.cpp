// Matrices against GLM (left-handed, depth 0..1; GLM stores columns, so its flat array is our row-by-row transpose),
// the matrix table with its products, culling rectangles and the matrix and light built-ins.
#include "GraphicsTestSupport.h"

#include "Graphics/Graphics_Matrix.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace
{

// Compares index for index without transposing. The tolerance is 1e-4 up to a magnitude of 1 and
// grows with the expected value beyond it, so an element of 320 may be off by 0.032.
void ExpectMatrix(const float* ours, const glm::mat4& theirs, const char* what)
{
    const float* t = glm::value_ptr(theirs);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ours[i], t[i], 1e-4f * std::max(1.0f, std::fabs(t[i]))) << what << " [" << i << "]";
}

TEST(MatrixArithmetic, AgreesWithGlm)
{
    float m[16];
    // GLM takes the edges where these builders take a width and height: 640 x 480 becomes
    // -320..320 and -240..240, and the 2 x 1.5 near plane below becomes -1..1 and -0.75..0.75.
    Matrix_BuildOrtho(m, 640, 480, 1, 32000);
    ExpectMatrix(m, glm::orthoLH_ZO(-320.0f, 320.0f, -240.0f, 240.0f, 1.0f, 32000.0f), "ortho");
    Matrix_BuildPerspective(m, 2, 1.5f, 1, 100);
    ExpectMatrix(m, glm::frustumLH_ZO(-1.0f, 1.0f, -0.75f, 0.75f, 1.0f, 100.0f), "perspective");
    // The field of view is in radians, as GLM expects.
    Matrix_BuildPerspectiveFov(m, 1.0f, 1.5f, 0.5f, 500);
    ExpectMatrix(m, glm::perspectiveLH_ZO(1.0f, 1.5f, 0.5f, 500.0f), "perspective fov");
    const float eye[3] = {1, 2, -30}, target[3] = {4, -1, 10}, up[3] = {0, 1, 0};
    Matrix_BuildLookAt(m, eye, target, up);
    ExpectMatrix(m, glm::lookAtLH(glm::vec3(1, 2, -30), glm::vec3(4, -1, 10), glm::vec3(0, 1, 0)), "look-at");

    glm::mat4 a = glm::rotate(glm::translate(glm::mat4(1), glm::vec3(3, 4, 5)), 0.7f, glm::vec3(0, 0, 1));
    glm::mat4 b = glm::scale(glm::mat4(1), glm::vec3(2, 3, 4));
    float product[16];
    // GLM multiplies column vectors, so the same order of effects is written the other way round
    // there, as b * a.
    Matrix_Multiply(product, glm::value_ptr(a), glm::value_ptr(b));
    ExpectMatrix(product, b * a, "row-vector product a x b applies a first");
    float inverse[16];
    // Matrix_Invert overwrites its argument, so it gets a copy of the 16 floats (64 bytes) and `a`
    // stays intact for GLM's own inverse.
    std::memcpy(inverse, glm::value_ptr(a), 64);
    ASSERT_TRUE(Matrix_Invert(inverse));
    ExpectMatrix(inverse, glm::inverse(a), "inverse");
    float singular[16] = {};
    EXPECT_FALSE(Matrix_Invert(singular));
}

// Separates the tests that need the back end running from the pure arithmetic above, which needs
// no device.
class MatrixTest : public GraphicsTest
{
};

TEST_F(MatrixTest, TableKeepsItsProductsAndDefaultViewMapsRoomPixels)
{
    GR_SetDefaultView(100, 50, 640, 480, 0);
    float wvp[16];
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    // Multiplies the row vector (x, y, 0, 1) by the matrix, so the translation sits at elements 12
    // and 13. There is no divide by w, which fits a projection that leaves w at 1.
    auto clip = [&](float x, float y) {
        return std::pair{x * wvp[0] + y * wvp[4] + wvp[12], x * wvp[1] + y * wvp[5] + wvp[13]};
    };
    auto [left, top] = clip(100, 50);
    EXPECT_NEAR(left, -1, 1e-5);
    EXPECT_NEAR(top, 1, 1e-5) << "room y grows downward: the view's top is clip +1";
    // The opposite corner of the view: 100 + 640 and 50 + 480.
    auto [right, bottom] = clip(740, 530);
    EXPECT_NEAR(right, 1, 1e-5);
    EXPECT_NEAR(bottom, -1, 1e-5);

    // A square of 100 turned by 45 degrees spans 100 x cos 45 + 100 x sin 45, about 141.42. The
    // margin of 0.999 on each side shows only in the unrotated case below, where left is 9.001 and
    // bottom 70.999.
    GR_SetCullRectFromView(0, 0, 100, 100, 45);
    EXPECT_NEAR(g_CullBounds.right - g_CullBounds.left, 100 * std::sqrt(2.0f), 1e-3) << "rotated view widens";
    GR_SetCullRectFromView(10, 20, 100, 50, 0);
    EXPECT_NEAR(g_CullBounds.left, 10 - 0.999f, 1e-5);
    EXPECT_NEAR(g_CullBounds.bottom, 70 + 0.999f, 1e-5);
}

TEST_F(MatrixTest, BuiltinsBuildTransformAndStack)
{
    auto identity = Numbers(Call("matrix_build_projection_ortho", {0, 100, 1, 10}));
    ASSERT_EQ(identity.size(), 16u);
    EXPECT_EQ(identity[0], 1);
    EXPECT_EQ(identity[5], 1);
    EXPECT_EQ(TakeError(), "") << "a zero width gives the identity without an error";

    ScopedValue translate = Call("matrix_build", {10, 20, 30, 0, 0, 0, 1, 1, 1});
    auto moved = Numbers(Call("matrix_transform_vertex", {translate, 1, 2, 3}));
    EXPECT_EQ(moved, (std::vector<double>{11, 22, 33}));
    Call("matrix_transform_vertex", {MakeArray({1, 2, 3}), 1, 2, 3});
    EXPECT_EQ(TakeError(), "Illegal matrix") << "fewer than 16 elements are refused";

    // Element 12 tells the order apart: moving by 10 and then scaling by 2 gives 20, while scaling
    // first would leave 10.
    ScopedValue scale = Call("matrix_build", {0, 0, 0, 0, 0, 0, 2, 2, 2});
    auto product = Numbers(Call("matrix_multiply", {translate, scale}));
    EXPECT_EQ(product[12], 20) << "the translation applies first and is scaled";

    Call("matrix_stack_clear");
    // The stack takes 50 pushes and refuses the 51st. Each push multiplies onto the top instead of
    // replacing it, so the x translation adds up to 50 x 10 = 500, and the refused push leaves
    // that unchanged.
    for (int i = 0; i < 50; ++i)
        Call("matrix_stack_push", {translate});
    EXPECT_EQ(TakeError(), "");
    Call("matrix_stack_push", {translate});
    EXPECT_EQ(TakeError(), "matrix_stack_push() - stack is full");
    EXPECT_EQ(Numbers(Call("matrix_stack_top"))[12], 500);
    // Two pops more than the 50 pushes that succeeded, to go past the bottom.
    for (int i = 0; i < 52; ++i)
        Call("matrix_stack_pop");
    EXPECT_TRUE(Call("matrix_stack_is_empty").val != 0);
    EXPECT_EQ(Numbers(Call("matrix_stack_top"))[12], 0) << "popping below the bottom leaves the identity";
}

TEST_F(MatrixTest, LightsAreKeptOnBothSides)
{
    // The direction (0, 0, 2) has length 2, so it is stored as (0, 0, -1). The colour reads back
    // with an alpha of 255 added as 255 x 2^24, compared as a double.
    Call("draw_light_define_direction", {0, 0, 0, 2, int(0x00FF8000)});
    auto light = Numbers(Call("draw_light_get", {0}));
    ASSERT_EQ(light.size(), 7u);
    EXPECT_EQ(light[1], 0);
    EXPECT_EQ(light[4], -1) << "the direction is stored negated and normalised";
    EXPECT_EQ(light[5], 1);
    EXPECT_EQ(light[6], double(0x00FF8000u) + 255.0 * 16777216.0);
    Call("draw_light_define_point", {8, 0, 0, 0, 10, 0});
    EXPECT_EQ(TakeError(), "Light index out of range - must be between 0 and 7 (inclusive)");

    Call("draw_light_define_point", {3, 1, 2, 3, 50, int(0x0000FF)});
    // Defining a light does not switch it on; without this call its entry in the block would hold
    // the disabled values.
    Call("draw_light_enable", {3, 1});
    uint8_t constants[528];
    GR_D3D_BuildLightConstants(constants);
    float entry[8];
    // The block is 16 bytes of ambient colour, eight directional entries of 32 bytes, then eight
    // point entries from 272, which makes 528. Point light 3 therefore starts at 272 + 96 = 368,
    // with its range in float 3 and its colour from float 4.
    std::memcpy(entry, constants + 272 + 3 * 32, 32);
    EXPECT_EQ(entry[0], 1);
    EXPECT_EQ(entry[3], 50);
    EXPECT_EQ(entry[4], 1) << "red";
    // Offset 16 is directional light 0, which was defined above but never enabled, so its own
    // direction and colour must not appear here.
    std::memcpy(entry, constants + 16, 32);
    EXPECT_EQ(entry[1], 1) << "a disabled light holds (0, 1, 0, 1, 0, ...)";
    EXPECT_EQ(entry[4], 0);
}

} // namespace
