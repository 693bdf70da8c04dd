// The filters' temporary-surface pool on the recording null device: reuse by size, the sweep of idle entries and of
// surfaces freed behind the pool's back, and the message of a second release.
#include "Graphics/GraphicsTestSupport.h"

#include "Drawing/Draw_Surface.h"
#include "Effect/Effect_TempSurface.h"

namespace
{

class TempSurfaceTest : public GraphicsTest
{
  protected:
    void TearDown() override
    {
        TempSurface_FreeAll();
        Surface_FreeAll();
        GraphicsTest::TearDown();
    }
};

TEST_F(TempSurfaceTest, SurfacesAreReusedBySizeAndFreedWhenIdle)
{
    const int32_t a = TempSurface_Acquire(32, 16);
    ASSERT_GE(a, 0);
    const int32_t b = TempSurface_Acquire(32, 16);
    EXPECT_NE(a, b) << "an entry in use is not handed out again";
    TempSurface_Release(a);
    EXPECT_EQ(TempSurface_Acquire(16, 16) == a, false) << "another size makes a new surface";
    EXPECT_EQ(TempSurface_Acquire(32, 16), a) << "an idle entry of the size is reused";
    EXPECT_EQ(TempSurface_Count(), 3);

    TempSurface_Release(b);
    TempSurface_Step(); // released this frame: kept
    TempSurface_Step(); // one frame idle: kept
    EXPECT_TRUE(Surface_Exists(b));
    TempSurface_Step(); // two frames idle: freed
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_TRUE(Surface_Exists(a)) << "entries in use stay";

    Surface_Free(a);
    TempSurface_Step();
    EXPECT_EQ(TempSurface_Count(), 1) << "an entry whose surface is gone leaves the pool";

    console.Take();
    const int32_t c = TempSurface_Acquire(8, 8);
    TempSurface_Release(c);
    TempSurface_Release(c);
    EXPECT_EQ(console.Take(), "Trying to release temp surface " + std::to_string(c) + " which isn't in use\n");
}

} // namespace
