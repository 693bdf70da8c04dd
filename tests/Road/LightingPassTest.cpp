// The environment in the real game on OpenGL in the offscreen window: the view taken down into the deep, where the
// darkness by depth covers it, with two lights cutting holes into it, and the same view under a lightning flash of
// 0.6 and of 1 (which erases the darkness and adds the flash colour at half strength); the night falling at minute 51
// on a set calendar clock; subtractive blending pixel by pixel; a level-up's star burst from a fixed seed. Pictures
// are compared with stored ones; PW_WRITE_GOLDENS=1 writes them anew (look at them before committing).
#include "Compat/CompatWorld.h"

#include "Graphics/Graphics_Install.h"
#include "Host/Clock/Clock.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Blob.h"
#include "compat/Compat.h"
#include "support/Files.h"
#include "support/PicturedFramesGpu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace compat_test;

namespace
{

// The calendar clock the tests set, in whole seconds.
int64_t g_passUtc = 0;
// The device of a run, which draws only the frames whose picture is read (StartWorld), until that run ends.
road_gpu::PicturedFramesGpu* g_pictured = nullptr;

std::vector<uint8_t> LoadFile(const std::string& path)
{
    return test_files::ReadBytes(path);
}

void SaveFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class LightingPass : public Run
{
  protected:
    void SetUp() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // A calm spring noon: no storm, no night, no Halloween.
        g_passUtc = Run_ParseUtcInstant("2026-03-10T12:00:00Z").value_or(0);
        Run::SetUp();
        Host::SetWallClock([] { return g_passUtc; });
    }
    void TearDown() override
    {
        Run::TearDown();
        Host::SetWallClock(nullptr);
        g_pictured = nullptr;
    }

    static CInstance* First(const char* object) { return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0); }

    // The camera object held at a room position: the free camera, its drift from the window's mouse (which the
    // offscreen window does not move) measured on a first frame and taken off the position it starts each frame from.
    void Hold(double x, double y, int32_t frames)
    {
        CInstance* camera = First("Camera");
        ASSERT_NE(camera, nullptr);
        auto frame = [&](double fx, double fy)
        {
            Set(camera, "free_cam", true);
            Set(camera, "free_x", fx);
            Set(camera, "free_y", fy);
            Window_ProcessMessages();
            Frames(1);
        };
        frame(x, y);
        const double driftX = Get(camera, "x").real() - x, driftY = Get(camera, "y").real() - y;
        for (int32_t i = 0; i < frames; ++i)
            frame(x - driftX, y - driftY);
        EXPECT_NEAR(Get(camera, "y").real(), y, 0.5);
    }

    // Saves the screen and compares it with the stored picture: no pixel may differ.
    void Picture(const char* name)
    {
        SCOPED_TRACE(name);
        const std::string file = std::string("lighting-") + name + ".png";
        Builtin("screen_save", nullptr, {file.c_str()});
        const std::vector<uint8_t> got = LoadFile(Run_GetSavePrePend() + file);
        const std::string stored = std::string(PW_ROAD_DATA_DIR) + "/" + file;
        if (const char* v = std::getenv("PW_WRITE_GOLDENS"); v && std::strcmp(v, "1") == 0) SaveFile(stored, got);
        const std::vector<uint8_t> golden = LoadFile(stored);
        ASSERT_FALSE(got.empty());
        ASSERT_FALSE(golden.empty()) << stored;
        int32_t w = 0, h = 0, sw = 0, sh = 0;
        uint32_t* a = Image_DecodePNG(got.data(), got.size(), w, h, false);
        uint32_t* b = Image_DecodePNG(golden.data(), golden.size(), sw, sh, false);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(w, sw);
        ASSERT_EQ(h, sh);
        int32_t differ = 0;
        for (int32_t i = 0; i < w * h; ++i)
            for (int32_t c = 0; c < 3; ++c)
                if (((a[i] >> (8 * c)) & 255) != ((b[i] >> (8 * c)) & 255))
                {
                    ++differ;
                    break;
                }
        EXPECT_LE(differ, 0) << "pixels that differ (written beside it as -actual)";
        if (differ > 0) SaveFile(stored.substr(0, stored.size() - 4) + "-actual.png", got);
        Image_FreePixels(a);
        Image_FreePixels(b);
    }

    // The centre pixel's colour of the last picture taken, for the flash checks.
    uint32_t Pixel(const char* name, int32_t x, int32_t y)
    {
        const std::vector<uint8_t> png = LoadFile(std::string(PW_ROAD_DATA_DIR) + "/lighting-" + name + ".png");
        int32_t w = 0, h = 0;
        uint32_t* p = Image_DecodePNG(png.data(), png.size(), w, h, false);
        const uint32_t v = p && x < w && y < h ? p[y * w + x] & 0xFFFFFF : 0;
        Image_FreePixels(p);
        return v;
    }

    // The game from its data file, 30 frames into the world room, on a device that draws only the frames whose
    // picture is read until g_pictured->DrawEveryFrame() (support/PicturedFramesGpu.h): the pictures are those of the
    // device alone, and the software rasteriser spent most of each test's time on frames nobody looks at.
    bool StartWorld()
    {
        RunTestDriver::Options options;
        options.folder = m_folder;
        options.windowed = true;
        options.ownDevice = true;
        std::string error;
        Graphics_SetDeviceWrap(
            [](std::unique_ptr<Host::GpuDevice> opened) -> std::unique_ptr<Host::GpuDevice>
            {
                auto device = std::make_unique<road_gpu::PicturedFramesGpu>(std::move(opened));
                g_pictured = device.get();
                return device;
            });
        const bool started = Driver().Start(LoadFile(PW_DATA_WIN), options, error);
        Graphics_SetDeviceWrap(nullptr);
        EXPECT_TRUE(started) << error;
        EXPECT_NE(g_pictured, nullptr) << "the run's device";
        if (!started) return false;
        const int32_t road = Room_Find("NewWorld");
        for (int32_t i = 0; i < 600 && Run_CurrentRoomIndex() != road; ++i)
            Frames(1);
        EXPECT_EQ(Run_CurrentRoomIndex(), road);
        Frames(30);
        return Run_CurrentRoomIndex() == road;
    }

    // The next frame's flash: with no lightning the step leaves 0.8 of the flash.
    void FlashNext(double flash)
    {
        CInstance* lighting = First("LightingSystem");
        Set(lighting, "lightning", 0);
        Set(lighting, "lightning_flash", flash / 0.8);
    }
};

TEST_F(LightingPass, TheDeepDarkensAroundTwoLightsAndFlashesLightIt)
{
    RunTestDriver::Options options;
    options.folder = m_folder;
    options.windowed = true;
    options.ownDevice = true;
    std::string error;
    ASSERT_TRUE(Driver().Start(LoadFile(PW_DATA_WIN), options, error)) << error;
    const int32_t road = Room_Find("NewWorld");
    for (int32_t i = 0; i < 600 && Run_CurrentRoomIndex() != road; ++i)
        Frames(1);
    ASSERT_EQ(Run_CurrentRoomIndex(), road);
    Frames(30);

    // Two lamps in the deep, 3000 pixels down at the view's centre height, left and right of the middle.
    const double cx = 9000, cy = 3000;
    for (const double dx : {-260.0, 220.0})
    {
        Builtin("instance_create_depth", nullptr, {cx + dx, cy + (dx < 0 ? -60 : 80), -5, Object_Find("Light")});
    }
    Hold(cx, cy, 20);
    Picture("deep");
    FlashNext(0.6);
    Hold(cx, cy, 1);
    Picture("flash-06");
    FlashNext(1);
    Hold(cx, cy, 1);
    Picture("flash-1");

    // Far from the lamps the deep is dark; a lamp's heart is brighter; a full flash lights the water again.
    const auto lum = [](uint32_t c) { return int32_t(c & 255) + int32_t((c >> 8) & 255) + int32_t((c >> 16) & 255); };
    EXPECT_LT(lum(Pixel("deep", 640, 700)), lum(Pixel("flash-1", 640, 700))) << "the flash lightens the darkness";
    EXPECT_LT(lum(Pixel("deep", 100, 360)), lum(Pixel("deep", 640 - 260, 360 - 60))) << "a lamp cuts a hole";
}

} // namespace

namespace
{

// From level 16 the world's night comes at minute 51 of the UTC hour and goes at minute 0; below it, never.
// No picture is read: the frames are stepped without drawing on OpenGL.
TEST_F(LightingPass, NightFallsAtMinute51FromLevel16AndLiftsAtTheHour)
{
    ASSERT_TRUE(StartWorld());
    CInstance* keeper = First("Keeper");
    ASSERT_NE(keeper, nullptr);
    const int64_t start = Run_ParseUtcInstant("2026-03-10T23:50:58Z").value_or(0);
    // Sixty frames a second of the calendar clock; the frame on which the Keeper's night first holds.
    auto runUntilNight = [&](int32_t most)
    {
        for (int32_t f = 0; f < most; ++f)
        {
            g_passUtc = start + f / 60;
            Frames(1);
            if (Get(keeper, "night").real() != 0) return f;
        }
        return -1;
    };
    Set(keeper, "level", 15);
    EXPECT_EQ(runUntilNight(60 * 4), -1) << "below level 16 the day is locked";
    Set(keeper, "level", 16);
    const int32_t frame = runUntilNight(60 * 4);
    ASSERT_GE(frame, 0) << "night came";
    EXPECT_EQ(start + frame / 60, Run_ParseUtcInstant("2026-03-10T23:51:00Z").value_or(0))
        << "within the first second of minute 51 (one step after the clock's minute is read)";
    g_passUtc = Run_ParseUtcInstant("2026-03-11T00:00:00Z").value_or(0);
    Frames(2);
    EXPECT_EQ(Get(keeper, "night").real(), 0) << "day at minute 0";
}

// A steady frame of the night at the shore (the Wait button shown, the HUD drawing every icon's label) allocates
// nothing, as a steady day does: a frame that makes a text anew each time would feed the memory manager 60 times a
// second all night. The start and the day are stepped without drawing on OpenGL; the night's second second is drawn,
// so the measured frames draw on a device that has drawn the night at the shore before (with only five frames of it
// drawn, they allocated 701 times).
TEST_F(LightingPass, ASteadyNightFrameAtTheShoreAllocatesNothing)
{
    ASSERT_TRUE(StartWorld());
    ASSERT_NE(g_pictured, nullptr);
    CInstance* keeper = First("Keeper");
    ASSERT_NE(keeper, nullptr);
    Set(keeper, "level", 16);
    g_passUtc = Run_ParseUtcInstant("2026-03-10T23:51:30Z").value_or(0);
    for (int32_t f = 0; f < 240 && Get(keeper, "night").real() == 0; ++f)
        Frames(1);
    ASSERT_NE(Get(keeper, "night").real(), 0) << "night came";
    Frames(60);
    g_pictured->DrawEveryFrame();
    Frames(60);
    // The driver's own frames: the fixture's Frames asks for the mode menu's button through built-ins each frame.
    const int64_t before = MemoryManager_GetAllocationCount();
    ASSERT_EQ(Driver().RunFrames(60), 60);
    EXPECT_EQ(MemoryManager_GetAllocationCount() - before, 0) << "allocations in 60 steady night frames";
    EXPECT_NE(Get(keeper, "night").real(), 0) << "still night";
}

// At dawn the fish that hid for the night come out one by one (1 in 300 a step). A steady frame of the first seconds
// of the day, with a Mizifin still in its hide, allocates nothing either: its hide tells its lines once. The first
// dawn of a game also makes what each fish keeps for its way home, once; the second dawn is measured. The first night
// and the hour of day after it are stepped without drawing on OpenGL (the software rasteriser took most of the test's
// time); the last second of the second night and its dawn draw every frame, so the measured frames draw on a device
// that has drawn their scenes before (its first draws of a scene allocate: with only the night's last ten frames drawn,
// the measured ones allocated 106 times). Drawn through the whole night, the test took two and a half times as long.
TEST_F(LightingPass, ASteadyFrameAtDawnAllocatesNothing)
{
    ASSERT_TRUE(StartWorld());
    ASSERT_NE(g_pictured, nullptr);
    CInstance* keeper = First("Keeper");
    ASSERT_NE(keeper, nullptr);
    Set(keeper, "level", 16);
    const int32_t mizifin = Object_Find("Mizifin"), bulbfish = Object_Find("Bulbfish");
    auto any = [](int32_t object, auto test)
    {
        for (int32_t n = 0; CInstance* i = Instance_FindNth(nullptr, nullptr, object, n); ++n)
            if (test(i)) return true;
        return false;
    };
    // Fifteen seconds of night, then the dawn at the hour. From `drawnAtTheEnd` frames before the night's end every
    // frame is drawn on OpenGL.
    auto nightAndDawn = [&](const char* dusk, int32_t dayFrames, int32_t drawnAtTheEnd)
    {
        const int64_t start = Run_ParseUtcInstant(dusk).value_or(0);
        for (int32_t f = 0; f < 15 * 60; ++f)
        {
            if (f == 15 * 60 - drawnAtTheEnd) g_pictured->DrawEveryFrame();
            g_passUtc = start + f / 60;
            Frames(1);
        }
        ASSERT_NE(Get(keeper, "night").real(), 0) << "night came";
        g_passUtc = start + 15;
        Frames(2);
        ASSERT_EQ(Get(keeper, "night").real(), 0) << "dawn came";
        // A light still carried dies at daybreak: a death is no steady frame.
        for (int32_t f = 0;
             f < dayFrames || (f < 600 && any(bulbfish, [](CInstance* b) { return Get(b, "state").real() == 11; }));
             ++f)
            Frames(1);
    };
    nightAndDawn("2026-03-10T23:59:45Z", 60 * 60, 0);
    nightAndDawn("2026-03-11T00:59:45Z", 10, 60);
    ASSERT_TRUE(any(mizifin, [](CInstance* m) { return Get(m, "state").real() == 10; })) << "a Mizifin still hides";
    const int64_t before = MemoryManager_GetAllocationCount();
    ASSERT_EQ(Driver().RunFrames(60), 60);
    EXPECT_EQ(MemoryManager_GetAllocationCount() - before, 0) << "allocations in 60 steady frames at dawn";
}

} // namespace

namespace
{

// Subtractive blending leaves each channel of what it draws on multiplied by (1 - the colour drawn), pixel by pixel.
TEST_F(LightingPass, SubtractiveBlendingMultipliesByOneMinusTheColour)
{
    ASSERT_TRUE(StartWorld());
    CInstance* self = First("Keeper");
    const pwl::Value surface = Builtin("surface_create", self, {4, 4});
    Builtin("surface_set_target", self, {surface});
    Builtin("draw_clear", self, {200 + 100 * 256 + 50 * 65536});
    Call(pwl_Script_draw_set_blend_mode, self, {3});
    const double c = 64 + 128 * 256 + 255 * 65536;
    Builtin("draw_rectangle_colour", self, {0, 0, 4, 4, c, c, c, c, false});
    Call(pwl_Script_draw_set_blend_mode, self, {0});
    Builtin("surface_reset_target", self);
    const int32_t want[3] = {200 * (255 - 64) / 255, 100 * (255 - 128) / 255, 0};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const int32_t got = int32_t(Builtin("surface_getpixel", self, {surface, x, y}).real());
            for (int32_t ch = 0; ch < 3; ++ch)
                EXPECT_NEAR((got >> (8 * ch)) & 255, want[ch], 1) << x << "," << y << " channel " << ch;
        }
    Builtin("surface_free", self, {surface});
}

} // namespace

namespace
{

// The HUD draws after the darkness: with the sky overcast to black the sea at the surface loses most of its light, and
// under a full lightning flash it turns white, while the wallet and the level bar keep their colours.
TEST_F(LightingPass, TheHudKeepsItsColoursOverTheDarknessAndTheFlash)
{
    ASSERT_TRUE(StartWorld());
    CInstance* lighting = First("LightingSystem");
    ASSERT_NE(lighting, nullptr);
    // The screen as saved: its pixels, row by row, and its width (the window scales view 0's 1280 x 720 into it).
    int32_t sw = 0, sh = 0;
    const auto shot = [&](const char* name)
    {
        const std::string file = std::string("lighting-hud-") + name + ".png";
        Builtin("screen_save", nullptr, {file.c_str()});
        const std::vector<uint8_t> png = LoadFile(Run_GetSavePrePend() + file);
        uint32_t* p = Image_DecodePNG(png.data(), png.size(), sw, sh, false);
        std::vector<uint32_t> pixels;
        if (p) pixels.assign(p, p + sw * sh);
        Image_FreePixels(p);
        return pixels;
    };
    const auto channel = [](uint32_t c, int32_t ch) { return int32_t((c >> (8 * ch)) & 255); };
    const auto lum = [&](uint32_t c) { return channel(c, 0) + channel(c, 1) + channel(c, 2); };
    // The wallet comes in once unlocked.
    Set(First("Wallet"), "unlocked", true);
    Set(lighting, "overcast_coefficient", 1);
    Frames(60);
    const std::vector<uint32_t> day = shot("day");
    Set(lighting, "overcast_coefficient", 0);
    Frames(2);
    const std::vector<uint32_t> dark = shot("dark");
    FlashNext(1);
    Frames(1);
    const std::vector<uint32_t> flash = shot("flash");
    ASSERT_FALSE(day.empty());
    ASSERT_FALSE(dark.empty());
    ASSERT_FALSE(flash.empty());
    ASSERT_EQ(day.size(), flash.size());

    const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
    const double vx = Builtin("camera_get_view_x", nullptr, {camera}).real();
    const double vy = Builtin("camera_get_view_y", nullptr, {camera}).real();
    // The lit pixels of a HUD object's box in daylight (its drawing and the sky around it), and how many of them the
    // dark and the flash leave as they are: the darkness takes nearly 90 % off every pixel it covers.
    for (const char* object : {"Wallet", "ExperienceBar"})
    {
        SCOPED_TRACE(object);
        CInstance* hud = First(object);
        ASSERT_NE(hud, nullptr);
        const double kx = sw / 1280.0, ky = sh / 720.0;
        const int32_t left = std::max(0, int32_t((Get(hud, "bbox_left").real() - vx) * kx));
        const int32_t top = std::max(0, int32_t((Get(hud, "bbox_top").real() - vy) * ky));
        const int32_t right = std::min(sw, int32_t((Get(hud, "bbox_right").real() - vx) * kx));
        const int32_t bottom = std::min(sh, int32_t((Get(hud, "bbox_bottom").real() - vy) * ky));
        int32_t lit = 0, keptDark = 0, keptFlash = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
            {
                const int32_t i = y * sw + x;
                if (lum(day[i]) < 150) continue;
                ++lit;
                const auto same = [&](uint32_t c)
                {
                    for (int32_t ch = 0; ch < 3; ++ch)
                        if (std::abs(channel(c, ch) - channel(day[i], ch)) > 6) return false;
                    return true;
                };
                keptDark += same(dark[i]);
                keptFlash += same(flash[i]);
            }
        ASSERT_GT(lit, 100) << "the object is on the screen";
        EXPECT_GT(keptDark, lit / 10) << "lit pixels kept in the dark, of " << lit;
        EXPECT_GT(keptFlash, lit / 10) << "lit pixels kept under the flash, of " << lit;
    }
    // The open water in the middle of the screen is what the darkness and the flash do change.
    const int32_t water = sh * 2 / 3 * sw + sw / 2;
    EXPECT_LT(lum(dark[water]), lum(day[water]) / 2) << "the dark sky darkens the sea";
}

} // namespace

PWL_DECLARE_SCRIPT(stream_levelup)

namespace
{

// A level-up streams stars from around the cat for ten steps, each leaving sparks; from a fixed seed the burst looks
// the same every time.
TEST_F(LightingPass, ALevelUpStreamsStarsAroundTheCat)
{
    ASSERT_TRUE(StartWorld());
    CInstance* keeper = First("Keeper");
    CInstance* systems = First("ParticleSystems");
    ASSERT_NE(systems, nullptr);
    // The stream's particles alone: the sleeping Bonefish gives off its zeds into the same system.
    Builtin("instance_destroy", nullptr, {Object_Find("Bonefish")});
    Builtin("part_particles_clear", keeper, {Get(systems, "foreground")});
    Builtin("random_set_seed", keeper, {20261031});
    Call(pwl_Script_stream_levelup, keeper);
    Frames(6);
    const pwl::Value foreground = Get(systems, "foreground");
    EXPECT_GT(Builtin("part_particles_count", keeper, {foreground}).real(), 10) << "stars and their sparks";
    Picture("levelup");
    Frames(40);
    EXPECT_EQ(Builtin("part_particles_count", keeper, {foreground}).real(), 0) << "the stream ended after ten steps";
}

} // namespace
