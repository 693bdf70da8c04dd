// The room's fill colour in the real game: the game's own data file in the offscreen window on OpenGL, started as a
// player starts it. By day a new game (the title, then Classic in the mode menu); by night a level-20 slot at minute 55
// of an hour (the title, then the slot's own sea). In the world the sea writes the fill's colour from the daylight, and
// the fill covers the whole view in that colour wherever nothing else is drawn over it; a second fill object goes at
// once and leaves the first as it was. Under the fill the frame draws nothing.
#include "Road/RealGame.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Targets.h"
#include "Run/Run_TestClock.h"
#include "Texture/Texture_Draw.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace compat_test;

namespace background_fill
{

struct Rgb
{
    int32_t r, g, b;
};

struct Instant
{
    const char* name;
    const char* utc;
    bool night;
    Rgb fill; // the sea's colour at this daylight
};
void PrintTo(const Instant& i, std::ostream* out)
{
    *out << i.name;
}

// A calm spring noon of a new game; minute 55 of the night with a slot past level 16, whose light follows the clock.
const Instant kDay{"Day", "2026-03-10T12:20:00Z", false, {60, 74, 97}};
const Instant kNight{"Night", "2026-03-10T22:55:00Z", true, {44, 46, 50}};

const std::string kSlot = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"20.000000\"\n"
                          "dollars=\"40000.000000\"\ngear=\"0.000000\"\n";

class BackgroundFill : public road_game::RealGame, public ::testing::WithParamInterface<Instant>
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double ViewX()
    {
        return Builtin("camera_get_view_x", nullptr, {Builtin("view_get_camera", nullptr, {0})}).real();
    }
    static double ViewY()
    {
        return Builtin("camera_get_view_y", nullptr, {Builtin("view_get_camera", nullptr, {0})}).real();
    }

    // A new game: a click on Classic in the mode menu, pointed at through the window (which may scale the view).
    bool ChooseClassic()
    {
        const int32_t sea = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == sea && Count("GM_Classic") > 0; }, 900);
        if (Count("GM_Classic") == 0) return false;
        RunUntil([] { return false; }, 40);
        road_game::PushPointer(100, 100);
        RunUntil([] { return false; }, 2);
        const double sx = (Builtin("device_mouse_x", nullptr, {0}).real() - ViewX()) / 100;
        const double sy = (Builtin("device_mouse_y", nullptr, {0}).real() - ViewY()) / 100;
        CInstance* classic = First("GM_Classic");
        const auto at = [&](const char* low, const char* high, double view, double scale)
        { return int32_t(std::lround(((Get(classic, low).real() + Get(classic, high).real()) / 2 - view) / scale)); };
        const int32_t wx = at("bbox_left", "bbox_right", ViewX(), sx), wy = at("bbox_top", "bbox_bottom", ViewY(), sy);
        road_game::PushPointer(wx, wy);
        RunUntil([] { return false; }, 2);
        road_game::PushButton(true, wx, wy);
        RunUntil([] { return false; }, 3);
        road_game::PushButton(false, wx, wy);
        RunUntil([] { return Count("GameModeMenu") == 0; }, 10);
        return Count("GameModeMenu") == 0;
    }

    // The title, then the world as a player reaches it at the instant; the light settled.
    bool EnterTheWorld(const Instant& at)
    {
        m_chooseClassic = false;
        SetCalendar(Run_ParseUtcInstant(at.utc).value_or(0));
        if (!StartGame()) return false;
        if (at.night)
        {
            const std::string area = Run_GetSavePrePend();
            std::filesystem::create_directories(area);
            std::ofstream(area + "sdata7n_beta.ini", std::ios::binary) << kSlot;
            RunUntil([] { return Run_CurrentRoomIndex() == Room_Find("NewWorld"); }, 600);
        }
        else if (!ChooseClassic())
            return false;
        RunUntil([] { return false; }, 120);
        return Run_CurrentRoomIndex() == Room_Find("NewWorld");
    }

    // The finished frame's pixel at (x, y) of the screen.
    static Rgb Pixel(int32_t x, int32_t y)
    {
        GRTexture* screen = GR_ScreenTexture();
        if (!screen || x >= screen->width || y >= screen->height) return {-1, -1, -1};
        std::unique_ptr<uint8_t[]> p(GR_ReadScreenPixels(x, y, 1, 1));
        if (!p) return {-1, -1, -1};
        return {p[0], p[1], p[2]};
    }
};

TEST_P(BackgroundFill, TheFillCoversTheViewInTheSeasColour)
{
    const Instant& at = GetParam();
    ASSERT_TRUE(EnterTheWorld(at));
    ASSERT_EQ(Get(First("Keeper"), "night").real() > 0.5, at.night) << "the world plays at the clock's hour";
    CInstance* fill = First("BackgroundColor");
    ASSERT_NE(fill, nullptr);
    ASSERT_EQ(Count("BackgroundColor"), 1);
    EXPECT_EQ(Get(fill, "depth").real(), 100);
    EXPECT_EQ(Get(fill, "color").real(), at.fill.r + at.fill.g * 256 + at.fill.b * 65536) << "the sea's colour";

    // Everything else hidden for a frame: the fill alone lies over the room's own tiles, in every part of the view.
    const int32_t all = Builtin("instance_number", nullptr, {-3}).int32();
    for (int32_t n = 0; n < all; ++n)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {-3, n});
        CInstance* i = Instance_Find(id.int32());
        if (i && i != fill) Set(i, "visible", false);
    }
    // Nothing else lies in the view, and whatever were drawn under the fill would be lost: the frame draws the screen's
    // picture onto the window and a little beside it, not the room's own tiles under the fill (a whole view of them),
    // and the fill itself is a clear of the view.
    Host::GpuDevice* device = g_Graphics.device;
    ASSERT_NE(device, nullptr);
    device->CountPixels(true);
    device->ResetWorkCounts();
    Frame();
    device->CountPixels(false);
    const Host::Size window = device->BackBufferSize();
    EXPECT_LT(device->WorkCounts().pixels, int64_t(window.width) * window.height * 3 / 2)
        << "pixels drawn under the fill";
    GRTexture* screen = GR_ScreenTexture();
    ASSERT_NE(screen, nullptr);
    const int32_t w = screen->width, h = screen->height;
    // The corners and the open sea of the start (the middle holds the game's name, which its own object draws).
    for (auto [x, y] : {std::pair{10, 10}, {w - 10, 10}, {w - 10, h - 10}, {w * 3 / 4, h * 3 / 4}})
    {
        const Rgb p = Pixel(x, y);
        EXPECT_TRUE(std::abs(p.r - at.fill.r) <= 1 && std::abs(p.g - at.fill.g) <= 1 && std::abs(p.b - at.fill.b) <= 1)
            << "at " << x << " " << y << ": " << p.r << " " << p.g << " " << p.b;
    }
}

TEST_F(BackgroundFill, ASecondFillGoesAndTheFirstKeepsItsColour)
{
    ASSERT_TRUE(EnterTheWorld(kDay));
    CInstance* fill = First("BackgroundColor");
    ASSERT_NE(fill, nullptr);
    const int32_t firstId = fill->m_id;
    const pwl::Value colour = Get(fill, "color");
    testing::internal::CaptureStderr();
    Builtin("instance_create_depth", nullptr, {0, 0, 0, Object_Find("BackgroundColor")});
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("More than one BackgroundColor, so one is getting destroyed."), std::string::npos) << shown;
    EXPECT_EQ(Count("BackgroundColor"), 1);
    ASSERT_EQ(First("BackgroundColor"), Instance_Find(firstId)) << "the first stays";
    EXPECT_EQ(Get(fill, "color").real(), colour.real());
    EXPECT_EQ(Get(fill, "depth").real(), 100);
}

INSTANTIATE_TEST_SUITE_P(DayAndNight, BackgroundFill, ::testing::Values(kDay, kNight),
                         [](const ::testing::TestParamInfo<Instant>& i) { return i.param.name; });

} // namespace background_fill
