// The shore as a player sees it: the game's own data file in the offscreen window on OpenGL, the world room reached
// from the title, the camera held on the rock under the bank. Two frames of the same moment are compared, one drawn
// with the backdrop and one without it: whatever of the rock differs between them is the backdrop showing through.
#include "Road/PosedPictures.h"

#include "Texture/Texture_Blob.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace compat_test;

namespace shore_test
{

// A saved frame's pixels (0xAABBGGRR), rows from the top.
struct Picture
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Picture Saved(const std::string& name)
{
    Picture p;
    const std::vector<uint8_t> bytes = road_game::ReadBytes(Run_GetSavePrePend() + name);
    uint32_t* decoded = bytes.empty() ? nullptr : Image_DecodePNG(bytes.data(), bytes.size(), p.width, p.height, false);
    if (decoded) p.pixels.assign(decoded, decoded + size_t(p.width) * size_t(p.height));
    if (decoded) Image_FreePixels(decoded);
    return p;
}
int32_t Channel(uint32_t p, int32_t c)
{
    return int32_t((p >> (8 * c)) & 0xFF);
}
int32_t Brightness(uint32_t p)
{
    return Channel(p, 0) + Channel(p, 1) + Channel(p, 2);
}

class Shore : public road_game::PosedPictures
{
  protected:
    // The room place at a window pixel of the held camera (view 0 fills the window).
    static double ViewX()
    {
        return Builtin("camera_get_view_x", nullptr, {Builtin("view_get_camera", nullptr, {0})}).real();
    }
    static double ViewY()
    {
        return Builtin("camera_get_view_y", nullptr, {Builtin("view_get_camera", nullptr, {0})}).real();
    }

    // The camera held on a room place: the free camera there, less the pull of the pointer's distance from the middle
    // of the window, which the free camera adds twice over in its step.
    void HoldAt(double x, double y, int32_t frames)
    {
        m_hold = [x, y]
        {
            CInstance* camera = First("Camera");
            const double mx = Builtin("window_mouse_get_x", nullptr, {}).real() -
                              Builtin("window_get_width", nullptr, {}).real() / 2,
                         my = Builtin("window_mouse_get_y", nullptr, {}).real() -
                              Builtin("window_get_height", nullptr, {}).real() / 2;
            Set(camera, "free_cam", true);
            Set(camera, "free_x", x - 2 * mx);
            Set(camera, "free_y", y - 2 * my);
        };
        for (int32_t n = 0; n < frames; ++n)
            Frame();
    }
    void Frame() override
    {
        if (m_hold) m_hold();
        PosedPictures::Frame();
    }
    std::function<void()> m_hold;

    // The frame now, saved and read back; the backdrop drawn or not.
    Picture FrameWithBackdrop(bool backdrop, const std::string& name)
    {
        for (int32_t n = 0; CInstance* b = Instance_FindNth(nullptr, nullptr, Object_Find("ParallaxBackground"), n);
             ++n)
            Set(b, "visible", backdrop);
        Frame();
        Builtin("screen_save", nullptr, {name.c_str()});
        return Saved(name);
    }
};

// At dusk the day and the night pictures of the rock cross-fade; the rock stays solid while they do. By day the water
// beside its face is water: no seam runs down beside the face.
TEST_F(Shore, TheRockUnderTheBankIsSolidAtEveryHour)
{
    ASSERT_TRUE(StartWorld());
    CInstance* rock = First("CliffBottom");
    ASSERT_NE(rock, nullptr);
    const double face = Get(rock, "x").real() + 20, top = Get(rock, "y").real();
    struct Light
    {
        const char* name;
        double daylight;
    };
    for (const Light& light : {Light{"day", 1}, Light{"dusk", 0.5}, Light{"night", 0}})
    {
        SCOPED_TRACE(light.name);
        m_beforeFrame = [&] { Set(First("LightingSystem"), "day_coefficient", light.daylight); };
        HoldAt(face - 300, top + 300, 20);
        const Picture with = FrameWithBackdrop(true, "shore-with.png"),
                      without = FrameWithBackdrop(false, "shore-without.png");
        ASSERT_GT(with.width, 0);
        ASSERT_EQ(with.width, without.width);
        const double sx = with.width / 1280.0, sy = with.height / 720.0, vx = ViewX(), vy = ViewY();
        // Deep inside the rock: from the left edge of the screen to 300 short of the face, 100 to 500 below its top.
        int32_t through = 0, inside = 0;
        for (int32_t y = int32_t((top + 100 - vy) * sy); y < int32_t((top + 500 - vy) * sy); y += 3)
            for (int32_t x = 0; x < int32_t((face - 300 - vx) * sx); x += 3, ++inside)
                for (int32_t c = 0; c < 3; ++c)
                    if (std::abs(Channel(with.At(x, y), c) - Channel(without.At(x, y), c)) > 2)
                    {
                        ++through;
                        break;
                    }
        EXPECT_GT(inside, 1000);
        EXPECT_EQ(through, 0) << "of " << inside << " pixels of the rock";

        if (light.daylight < 1) continue;
        // Beside the face, where the day picture's frame ends (24 right of the rock's origin), against the open water
        // 60 further out on the same row.
        int32_t dark = 0, rows = 0;
        const int32_t edge = int32_t(std::floor((face + 4 - vx) * sx)), open = int32_t((face + 64 - vx) * sx);
        for (int32_t y = int32_t((top + 40 - vy) * sy); y < int32_t((top + 400 - vy) * sy); ++y, ++rows)
            for (int32_t x = edge - 2; x <= edge + 2; ++x)
                if (Brightness(with.At(x, y)) + 60 < Brightness(with.At(open, y)))
                {
                    ++dark;
                    break;
                }
        EXPECT_LT(dark, rows / 10) << "a dark seam beside the rock's face, " << dark << " of " << rows << " rows";
    }
}

// A swing cut short: the lure lands on the deck while the rod swings back, and the landing puts the rod at rest. The
// rod swings on to its rest angle, up over the water, instead of staying pointed back through the hull.
TEST_F(Shore, ARodWhoseSwingIsCutShortComesBackToRest)
{
    ASSERT_TRUE(StartWorld());
    CInstance* rod = First("Rod");
    ASSERT_NE(rod, nullptr);
    for (const double cut : {40.0, 120.0, 160.0})
    {
        SCOPED_TRACE(cut);
        Set(rod, "state", 1);
        for (int32_t n = 0; n < 60 && Get(rod, "angle").real() < cut; ++n)
            Frame();
        ASSERT_GE(Get(rod, "angle").real(), cut) << "the backswing";
        Set(rod, "state", 0);
        for (int32_t n = 0; n < 60; ++n)
            Frame();
        EXPECT_EQ(Get(rod, "state").real(), 0);
        EXPECT_NEAR(Get(rod, "angle").real(), 0, 1e-6);
        EXPECT_NEAR(Get(rod, "image_angle").real(), 0, 1e-6);
    }
}

// The rod swung back from the jetty: at the far end of the backswing the rod reaches down past the planks towards the
// water. The planks stay whole in front of it (it passes behind the jetty), though it shows under them. Each frame of
// the backswing is drawn twice, with the rod and without it; what moves of itself between the two (the fish, which
// may take the lure as it swings, and the lure with its line) is left out of both.
TEST_F(Shore, TheRodSwungBackFromTheJettyPassesBehindItsPlanks)
{
    ASSERT_TRUE(StartWorld());
    CInstance *rod = First("Rod"), *lure = First("Lure"), *bank = First("Cliff");
    ASSERT_NE(rod, nullptr);
    ASSERT_NE(lure, nullptr);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(First("Boat"), nullptr) << "a new game fishes from the jetty";
    // The planks in room places, a pixel in from their edges (the bank's frame: its origin 8 px above the planks' foot
    // row, the planks 1 to 19 down), where the rod swings back over them: from 200 px behind the cat to the cat (fish
    // leap past the jetty's end).
    const double cat = Get(First("Keeper"), "x").real(), left = cat - 200, right = cat,
                 top = Get(bank, "y").real() - 8 + 3, bottom = Get(bank, "y").real() - 8 + 17,
                 water = Get(bank, "y").real() + 39;
    m_beforeFrame = [&]
    {
        Set(lure, "visible", false);
        for (int32_t n = 0; CInstance* fish = Instance_FindNth(nullptr, nullptr, Object_Find("Fish"), n); ++n)
            Set(fish, "visible", false);
    };
    road_game::PushButton(true, 700, 200);
    int32_t overPlanks = 0, underPlanks = 0, frames = 0;
    for (; frames < 120 && Get(rod, "state").real() != 2; ++frames)
    {
        Set(rod, "visible", true);
        const Picture with = FrameWithBackdrop(true, "rod-with.png");
        Set(rod, "visible", false);
        const Picture without = FrameWithBackdrop(true, "rod-without.png");
        ASSERT_GT(with.width, 0);
        const double sx = with.width / 1280.0, sy = with.height / 720.0, vx = ViewX(), vy = ViewY();
        auto differs = [&](int32_t x, int32_t y)
        {
            for (int32_t c = 0; c < 3; ++c)
                if (std::abs(Channel(with.At(x, y), c) - Channel(without.At(x, y), c)) > 8) return true;
            return false;
        };
        for (int32_t x = int32_t((left - vx) * sx); x < int32_t((right - vx) * sx); ++x)
        {
            for (int32_t y = int32_t((top - vy) * sy); y < int32_t((bottom - vy) * sy); ++y)
                overPlanks += differs(x, y);
            for (int32_t y = int32_t((bottom + 4 - vy) * sy); y < int32_t((water - vy) * sy); ++y)
                underPlanks += differs(x, y);
        }
    }
    road_game::PushButton(false, 700, 200);
    m_beforeFrame = nullptr;
    Set(rod, "visible", true);
    EXPECT_LT(frames, 120) << "the forward swing never came";
    EXPECT_GT(underPlanks, 50) << "the rod swung back reaches down under the planks";
    EXPECT_EQ(overPlanks, 0) << "pixels of the rod drawn over the planks";
}

} // namespace shore_test
