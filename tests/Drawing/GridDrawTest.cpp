// Drawing a motion-planning grid: one filled rectangle per cell, columns outer and rows inner, red where blocked and
// green where free.
#include "DrawingTestSupport.h"
#include "Motion/Motion_Grid.h"

TEST_F(DrawingTest, MotionGridsDrawOneColouredRectanglePerCell)
{
    // Three columns of two rows of 10 x 8 cells from (5, 3); only cell (2, 0) is blocked.
    const int32_t handle = MPGrid_Create(5, 3, 3, 2, 10, 8);
    MPGrid_SetCell(handle, 2, 0, -1);
    MPGrid_Draw(handle);
    const auto drawn = Drawn<TexturedVertex>();
    MPGrid_Destroy(handle);

    constexpr int32_t kRed = 0xFF, kGreen = 0x8000;
    for (int32_t cx = 0; cx < 3; ++cx)
        for (int32_t cy = 0; cy < 2; ++cy)
        {
            const int32_t c = cx == 2 && cy == 0 ? kRed : kGreen;
            Draw_RectangleColour(float(5 + cx * 10), float(3 + cy * 8), float(5 + (cx + 1) * 10),
                                 float(3 + (cy + 1) * 8), c, c, c, c, false);
        }
    const auto expected = Drawn<TexturedVertex>();
    ASSERT_EQ(drawn.size(), expected.size());
    ASSERT_EQ(drawn.size(), 6u * 6u);
    for (size_t k = 0; k < drawn.size(); ++k)
    {
        EXPECT_EQ(drawn[k].x, expected[k].x) << k;
        EXPECT_EQ(drawn[k].y, expected[k].y) << k;
        EXPECT_EQ(drawn[k].colour, expected[k].colour) << k;
    }
    // The fifth rectangle is cell (2, 0): red with full alpha.
    EXPECT_EQ(drawn[4 * 6].colour, 0xFF0000FFu);
    EXPECT_EQ(drawn[0].colour, 0xFF008000u);
}
