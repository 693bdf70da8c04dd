// The backdrop in the real game. On the recording null device: the tiles each layer lays for a row of view positions
// (the strips scroll at 1/12 to 1/2 of the view, the far ones end after one tile, the nearest after six, and a strip
// scrolled past its end lays nothing), and how far each layer sinks or rises with the view's height (drawn only under
// the water line, where the sea floor they show stands). In the offscreen
// window on OpenGL: the sea at the shore in full daylight, at half light, at night and under a lightning flash of 0.5,
// and two bulbfish in the dark deep, one facing each way, each with its lamp. Pictures are compared with the stored
// ones; PW_WRITE_GOLDENS=1 writes them anew (look at them before committing).
//
// The expected tiles come from a small Python model of the main pass (tile width W = 1536, end tile 512, layer
// divisors 12, 8, 6, 4, 2, repeats 1, 1, 1, 1, 6, heights 70, 40, 10, -20, -30, base line 1324, view base 822):
//   s = vx / divisor; n = floor(s / W); left = vx - fmod(s, W)
//   n < repeats: body at left, then (n < repeats - 1 ? body : end) at left + W; n == repeats: end at left
//   top = 1324 + height - max((vy - 822) * -0.25 * (4.5 - layer), -400), drawn from the water line (1294) down
#include "Road/DrawnQuads.h"
#include "Road/RealGame.h"
#include "compat/Compat.h"

#include "Drawing/Draw_State.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Sprite/Sprite_Draw.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

PWL_DECLARE_EVENT(ParallaxBackground, User, 15);

using namespace compat_test;
using road_game::ReadBytes;

namespace backdrop_test
{

constexpr double kW = 1536, kEnd = 512, kTileHeight = 256;
// No pixel of the bulbfish picture may differ from the stored one.
constexpr int32_t kBulbfishTolerance = road_game::kPictureTolerance;

CInstance* First(const char* object)
{
    return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0);
}

// The world room reached from the title, a few frames in.
bool ReachWorld(Run& run, const std::function<int32_t(int32_t)>& frames)
{
    const int32_t world = Room_Find("NewWorld");
    for (int32_t k = 0; k < 600 && Run_CurrentRoomIndex() != world; ++k)
        frames(1);
    frames(30);
    return Run_CurrentRoomIndex() == world;
}

class BackdropTiles : public Run
{
  protected:
    struct Tile
    {
        double left, top, width, bottom;
    };

    bool StartWorld()
    {
        RunTestDriver::Options options;
        options.folder = m_folder;
        std::string error;
        // The passes read the calls from the start on (the vertex layouts are made there).
        Driver().Gpu().SetRecording(true);
        const bool started = Driver().Start(ReadBytes(PW_DATA_WIN), options, error);
        EXPECT_TRUE(started) << error;
        return started && ReachWorld(*this, [this](int32_t n) { return Frames(n); });
    }

    // The main pass at view (vx, vy) in full daylight: the backdrop-sized sprites it draws, in order.
    std::vector<Tile> Pass(double vx, double vy)
    {
        CInstance* keeper = First("Keeper");
        Call(pwl_Script___view_set, keeper, {game::view_selector::x, 0, vx});
        Call(pwl_Script___view_set, keeper, {game::view_selector::y, 0, vy});
        CInstance* lighting = First("LightingSystem");
        Set(lighting, "day_coefficient", 1);
        Set(lighting, "lightning_flash", 0);
        Host::NullGpu& gpu = Driver().Gpu();
        VertexBuilder_Flush();
        road_game::DrawnTexturedQuads(gpu, m_textured); // the layouts made so far; what was drawn before is passed over
        CInstance* backdrop = First("ParallaxBackground");
        // Every tile the pass lays, also those outside the view (the sprite drawing passes over them).
        const uint8_t culling = g_SpriteNoCull;
        g_SpriteNoCull = 1;
        pwl_Object_ParallaxBackground_User_15(backdrop, backdrop);
        g_SpriteNoCull = culling;
        VertexBuilder_Flush();
        // A tile is drawn in pieces, one after another: those whose texture points map to the target alike (the
        // point where the page's corner would land) are one tile, and the tiles are those of a backdrop tile's size (a
        // body tile drawn to its edges, an end tile to where its texels end).
        std::vector<Tile> tiles;
        double atX = 0, atY = 0;
        float l = 0, r = 0, t = 0, btm = 0;
        bool open = false;
        const auto close = [&]
        {
            // An end tile's pieces stop where its texels do, short of its right edge.
            if (open && btm - t > 0 && btm - t <= kTileHeight && (r - l == kW || (r - l > kEnd / 2 && r - l <= kEnd)))
                tiles.push_back({l, t, r - l == kW ? kW : kEnd, btm});
            open = false;
        };
        for (const road_game::DrawnQuad& q : road_game::DrawnTexturedQuads(gpu, m_textured))
        {
            const double x0 = q.uRight > q.uLeft ? q.left - double(q.uLeft) * (q.right - q.left) / (q.uRight - q.uLeft)
                                                 : q.left,
                         y0 = q.vBottom > q.vTop ? q.top - double(q.vTop) * (q.bottom - q.top) / (q.vBottom - q.vTop)
                                                 : q.top;
            if (open && std::abs(x0 - atX) < 0.01 && std::abs(y0 - atY) < 0.01)
            {
                l = std::min(l, q.left), r = std::max(r, q.right), t = std::min(t, q.top),
                btm = std::max(btm, q.bottom);
                continue;
            }
            close();
            open = true, atX = x0, atY = y0, l = q.left, r = q.right, t = q.top, btm = q.bottom;
        }
        close();
        return tiles;
    }

    std::set<Host::GpuId> m_textured;
};

TEST_F(BackdropTiles, EachLayerLaysItsTilesForTheViewAndEndsWhereItsStripEnds)
{
    ASSERT_TRUE(StartWorld());
    struct Expected
    {
        int32_t layer;
        double left, width;
    };
    const struct
    {
        double vx;
        std::vector<Expected> tiles;
    } columns[] = {
        {0,
         {{0, 0, kW},
          {0, kW, kEnd},
          {1, 0, kW},
          {1, kW, kEnd},
          {2, 0, kW},
          {2, kW, kEnd},
          {3, 0, kW},
          {3, kW, kEnd},
          {4, 0, kW},
          {4, kW, kW}}},
        // 10 W: the far strip still has its body; layers 1 and 2 show their ends; layer 3 has run out; the near strip
        // is on its last body tile.
        {10 * kW,
         {{0, 14080, kW}, {0, 15616, kEnd}, {1, 14976, kEnd}, {2, 14336, kEnd}, {4, 15360, kW}, {4, 16896, kEnd}}},
        {12.5 * kW, {{0, 19136, kEnd}, {1, 18336, kEnd}, {4, 18816, kEnd}}},
        {13 * kW, {{0, 19840, kEnd}, {1, 19008, kEnd}, {4, 19200, kEnd}}},
        {14 * kW, {{0, 21248, kEnd}, {1, 20352, kEnd}}},
    };
    // The top of each layer's tiles by the view's height: above the base the layers sink, the far ones most; below it
    // they rise; deep down each is held 400 up. The strips are the sea floor: a tile lifted over the water line (y
    // 1294) shows only its part under the water, and one lifted wholly over it is not drawn (high in the sky, the far
    // layers that keep up with the view).
    constexpr double kWaterLine = 1294;
    const struct
    {
        double vy;
        double top[5];
    } rows[] = {
        {922, {1506.5, 1451.5, 1396.5, 1341.5, 1306.5}},
        {622, {1169, 1189, 1209, 1229, 1269}},
        {5000, {1794, 1764, 1734, 1704, 1694}},
        {-200, {244.25, 469.75, 695.25, 920.75, 1166.25}},
    };
    for (const auto& row : rows)
        for (const auto& column : columns)
        {
            SCOPED_TRACE("view " + std::to_string(column.vx) + ", " + std::to_string(row.vy));
            std::vector<Expected> shown;
            for (const Expected& t : column.tiles)
                if (row.top[t.layer] + kTileHeight > kWaterLine) shown.push_back(t);
            const std::vector<Tile> got = Pass(column.vx, row.vy);
            ASSERT_EQ(got.size(), shown.size());
            for (size_t k = 0; k < got.size(); ++k)
            {
                const Expected& want = shown[k];
                EXPECT_EQ(got[k].left, want.left) << "tile " << k;
                EXPECT_EQ(got[k].width, want.width) << "tile " << k;
                EXPECT_EQ(got[k].bottom, row.top[want.layer] + kTileHeight)
                    << "tile " << k << " of layer " << want.layer;
                // Drawn from its top, or from the water line down when that cuts it; a piece cropped to its texels
                // may begin below either, never above.
                EXPECT_GE(got[k].top, std::max(row.top[want.layer], kWaterLine))
                    << "tile " << k << " of layer " << want.layer;
                if (row.top[want.layer] >= kWaterLine)
                {
                    EXPECT_EQ(got[k].top, row.top[want.layer]) << "tile " << k << " of layer " << want.layer;
                }
            }
        }
}

// The sea at the shore in the offscreen window, the ambiance controller taken out so that the test sets the light.
class BackdropPictures : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        if (m_beforeFrame) m_beforeFrame();
        Window_ProcessMessages();
        Frames(1);
    }
    bool StartWorld()
    {
        if (!StartGame()) return false;
        if (!ReachWorld(*this, [this](int32_t n) { return Frames(n); })) return false;
        if (CInstance* ambiance = First("AmbianceController")) Builtin("instance_destroy", ambiance, {});
        return true;
    }
    // Daylight `d` and a flash of `flash` on the frame drawn (the lighting step leaves 0.8 of it), then the picture.
    int32_t Picture(const std::string& name, double d, double flash)
    {
        CInstance* lighting = First("LightingSystem");
        for (int32_t k = 0; k < 3; ++k)
        {
            Set(lighting, "day_coefficient", d);
            Set(lighting, "lightning", 0);
            Set(lighting, "lightning_flash", k == 2 ? flash / 0.8 : 0);
            Frame();
        }
        Builtin("screen_save", nullptr, {name.c_str()});
        return road_game::CompareWithStored(name);
    }
    // The camera held at a room position (the free camera; its drift from the unmoved mouse measured and taken off).
    void Hold(double x, double y, int32_t frames)
    {
        CInstance* camera = First("Camera");
        ASSERT_NE(camera, nullptr);
        auto frame = [&](double fx, double fy)
        {
            Set(camera, "free_cam", true);
            Set(camera, "free_x", fx);
            Set(camera, "free_y", fy);
            Frame();
        };
        frame(x, y);
        const double driftX = Get(camera, "x").real() - x, driftY = Get(camera, "y").real() - y;
        for (int32_t i = 0; i < frames; ++i)
            frame(x - driftX, y - driftY);
    }

    std::function<void()> m_beforeFrame; // run before each frame
};

// The mean brightness of a stored picture (0 to 255 over the three colour channels).
double Brightness(const std::string& name)
{
    const std::vector<uint8_t> png = ReadBytes(Run_GetSavePrePend() + name);
    int32_t w = 0, h = 0;
    uint32_t* px = png.empty() ? nullptr : Image_DecodePNG(png.data(), png.size(), w, h, false);
    if (!px || w * h == 0) return -1;
    double sum = 0;
    for (int32_t k = 0; k < w * h; ++k)
        sum += ((px[k] & 0xFF) + ((px[k] >> 8) & 0xFF) + ((px[k] >> 16) & 0xFF)) / 3.0;
    Image_FreePixels(px);
    return sum / (w * h);
}

TEST_F(BackdropPictures, TheShoreByDaylightHalfLightNightAndUnderAFlash)
{
    ASSERT_TRUE(StartWorld());
    const struct
    {
        const char* name;
        double daylight, flash;
    } shots[] = {{"backdrop-day.png", 1, 0},
                 {"backdrop-half.png", 0.5, 0},
                 {"backdrop-night.png", 0, 0},
                 {"backdrop-flash.png", 0, 0.5}};
    for (const auto& shot : shots)
    {
        SCOPED_TRACE(shot.name);
        const int32_t differ = Picture(shot.name, shot.daylight, shot.flash);
        EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
    }
    EXPECT_GT(Brightness("backdrop-day.png"), Brightness("backdrop-half.png") + 10);
    EXPECT_GT(Brightness("backdrop-half.png"), Brightness("backdrop-night.png") + 10);
    EXPECT_GT(Brightness("backdrop-flash.png"), Brightness("backdrop-night.png") + 10) << "the flash lights the night";
}

// The main view's backdrop is drawn once into a surface and copied while the view and the light stay as they are.
// Everything but the backdrop, its fill, the light and what the backdrop draws in its layers is put out of the room,
// so that a still frame shows the same picture frame after frame: the first frame after the view moved draws the
// backdrop directly, the frames after copy it.
class KeptBackdrop : public BackdropPictures
{
  protected:
    bool StartAlone()
    {
        if (!StartWorld()) return false;
        m_backdrop = First("ParallaxBackground");
        if (!m_backdrop) return false;
        Builtin("instance_deactivate_all", m_backdrop, {true});
        for (const char* kept : {"BackgroundColor", "LightingSystem", "Arcade", "LaunchPlatform", "EOH"})
            Builtin("instance_activate_object", m_backdrop, {Object_Find(kept)});
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        m_viewX = Builtin("camera_get_view_x", nullptr, {camera}).real();
        m_viewY = Builtin("camera_get_view_y", nullptr, {camera}).real();
        m_beforeFrame = [this]
        {
            CInstance* lighting = First("LightingSystem");
            Set(lighting, "day_coefficient", m_day);
            Set(lighting, "lightning", 0);
            Set(lighting, "lightning_flash", m_flash / 0.8); // the lighting step leaves 0.8 of it
            Call(pwl_Script___view_set, m_backdrop, {game::view_selector::x, 0, m_viewX});
            Call(pwl_Script___view_set, m_backdrop, {game::view_selector::y, 0, m_viewY});
        };
        return true;
    }
    // The frame's picture.
    std::vector<uint8_t> Shot()
    {
        Frame();
        Builtin("screen_save", nullptr, {"kept.png"});
        return ReadBytes(Run_GetSavePrePend() + "kept.png");
    }
    bool SurfaceKept() { return Builtin("surface_exists", nullptr, {Get(m_backdrop, "backdrop_surface")}).real() > 0; }

    CInstance* m_backdrop = nullptr;
    double m_day = 1, m_flash = 0, m_viewX = 0, m_viewY = 0;
};

TEST_F(KeptBackdrop, ACopiedFrameShowsWhatTheDirectDrawShowsAndAChangeShowsInTheNextFrame)
{
    ASSERT_TRUE(StartAlone());
    const double x = m_viewX;
    std::vector<uint8_t> before = Shot();
    const struct
    {
        double day, flash;
    } lights[] = {{0.5, 0}, {0.25, 0}, {0, 0}, {0, 0.5}, {0.75, 0}, {1, 0}};
    for (const auto& light : lights)
    {
        SCOPED_TRACE("daylight " + std::to_string(light.day) + ", flash " + std::to_string(light.flash));
        // Held still, then the light changes alone: the next frame shows it.
        Shot();
        Shot();
        m_day = light.day, m_flash = light.flash;
        const std::vector<uint8_t> changed = Shot();
        EXPECT_GT(road_game::DifferingPixels(changed, before), 0) << "the new light shows";
        // The frames after copy the surface.
        Shot();
        const std::vector<uint8_t> copied = Shot();
        EXPECT_TRUE(SurfaceKept());
        // The backdrop drawn directly: the view moved away for a frame and back.
        m_viewX = x + 64;
        Shot();
        m_viewX = x;
        const std::vector<uint8_t> direct = Shot();
        EXPECT_EQ(road_game::DifferingPixels(changed, direct), 0) << "the frame after the light changed";
        EXPECT_EQ(road_game::DifferingPixels(copied, direct), 0) << "the copied frame";
        before = direct;
    }
    // The view moves: the strips scroll in the next frame, and the copy after shows the same.
    m_viewX = x + 300;
    const std::vector<uint8_t> moved = Shot();
    EXPECT_GT(road_game::DifferingPixels(moved, before), 0);
    Shot();
    EXPECT_EQ(road_game::DifferingPixels(Shot(), moved), 0);
    // A surface lost (as a new display loses them all) is made again and drawn anew.
    Builtin("surface_free", nullptr, {Get(m_backdrop, "backdrop_surface")});
    EXPECT_EQ(road_game::DifferingPixels(Shot(), moved), 0);
    EXPECT_EQ(road_game::DifferingPixels(Shot(), moved), 0);
    EXPECT_TRUE(SurfaceKept());
}

TEST_F(BackdropPictures, TwoBulbfishInTheDarkDeepEachWithItsLampOneMirrored)
{
    ASSERT_TRUE(StartWorld());
    CInstance* lighting = First("LightingSystem");
    const double cx = 9000, cy = 3000;
    std::vector<CInstance*> fish;
    for (const double side : {-1.0, 1.0})
    {
        CInstance* f = nullptr;
        const pwl::Value id =
            Builtin("instance_create_depth", nullptr, {cx + 160 * side, cy, -17, Object_Find("Bulbfish")});
        f = Instance_Find(id.int32());
        ASSERT_NE(f, nullptr);
        Set(f, "light2", Builtin("instance_create_depth", nullptr, {cx, cy, -17, Object_Find("Light")}));
        fish.push_back(f);
    }
    // Held still and posed before every frame, in the dark: the left one faces left, the right one is mirrored
    // (turned round and flipped upright to face right).
    m_beforeFrame = [&]
    {
        for (size_t k = 0; k < fish.size(); ++k)
        {
            Set(fish[k], "state", 11);
            Set(fish[k], "x", cx + (k == 0 ? -160 : 160));
            Set(fish[k], "y", cy);
            Set(fish[k], "speed", 0);
            Set(fish[k], "image_angle", k == 0 ? 0 : 180);
            Set(fish[k], "image_index", 0);
            Set(fish[k], "image_yscale", k == 0 ? 0.5 : -0.5);
        }
        Set(lighting, "day_coefficient", 0);
    };
    Hold(cx, cy, 20);
    Builtin("screen_save", nullptr, {"backdrop-bulbfish.png"});
    const int32_t differ = road_game::CompareWithStored("backdrop-bulbfish.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kBulbfishTolerance) << "pixels that differ from the stored picture";
    // Each lamp stands on its fish, turned with it (its own draw puts its scale back after the fish mirrored it).
    for (size_t k = 0; k < fish.size(); ++k)
    {
        CInstance* lamp = Instance_Find(Get(fish[k], "light2").int32());
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(Get(lamp, "x").real(), Get(fish[k], "x").real());
        EXPECT_EQ(Get(lamp, "image_angle").real(), Get(fish[k], "image_angle").real());
    }
}

} // namespace backdrop_test
