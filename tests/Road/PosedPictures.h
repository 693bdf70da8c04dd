// Pictures of fish posed in the real game: the game's own data file in the offscreen window on OpenGL, the world
// room reached from the title, the camera held still at a room position and the test's own poses set before every
// frame. The pictures are compared with the stored ones (tests/Road/data/); PW_WRITE_GOLDENS=1 writes them anew.
#pragma once

#include "Road/RealGame.h"

#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace road_game
{

class PosedPictures : public RealGame
{
  protected:
    void Frame() override
    {
        if (m_beforeFrame) m_beforeFrame();
        Window_ProcessMessages();
        Frames(1);
    }
    // The world room a few frames in; `slot` (when not empty) is the [Main] of the save slot the world reads.
    bool StartWorld(const std::string& slot = {})
    {
        if (!StartGame()) return false;
        if (!slot.empty())
        {
            const std::string area = Run_GetSavePrePend();
            std::filesystem::create_directories(area);
            std::ofstream(area + "sdata7n_beta.ini", std::ios::binary) << "[Main]\n" << slot;
        }
        const int32_t world = Room_Find("NewWorld");
        for (int32_t k = 0; k < 600 && Run_CurrentRoomIndex() != world; ++k)
            Frame();
        for (int32_t k = 0; k < 30; ++k)
            Frame();
        return Run_CurrentRoomIndex() == world;
    }
    static CInstance* Make(const char* object, double x, double y)
    {
        const pwl::Value id = compat_test::Builtin("instance_create_depth", nullptr, {x, y, -17, Object_Find(object)});
        return Instance_Find(id.int32());
    }
    // The camera held at a room position (the free camera; its drift from the unmoved mouse measured and taken off).
    void Hold(double x, double y, int32_t frames)
    {
        CInstance* camera = First("Camera");
        ASSERT_NE(camera, nullptr);
        auto frame = [&](double fx, double fy)
        {
            compat_test::Set(camera, "free_cam", true);
            compat_test::Set(camera, "free_x", fx);
            compat_test::Set(camera, "free_y", fy);
            Frame();
        };
        frame(x, y);
        const double driftX = compat_test::Get(camera, "x").real() - x,
                     driftY = compat_test::Get(camera, "y").real() - y;
        for (int32_t i = 0; i < frames; ++i)
            frame(x - driftX, y - driftY);
    }
    // The room position at the middle of view 0.
    static std::pair<double, double> Centre()
    {
        const pwl::Value camera = compat_test::Builtin("view_get_camera", nullptr, {0});
        const double x = compat_test::Builtin("camera_get_view_x", nullptr, {camera}).real(),
                     y = compat_test::Builtin("camera_get_view_y", nullptr, {camera}).real(),
                     w = compat_test::Builtin("camera_get_view_width", nullptr, {camera}).real(),
                     h = compat_test::Builtin("camera_get_view_height", nullptr, {camera}).real();
        return {std::round(x + w / 2), std::round(y + h / 2)};
    }
    // The picture saved now under `name` against the stored one: the pixels that differ, -1 when not comparable.
    static int32_t Shot(const char* name)
    {
        compat_test::Builtin("screen_save", nullptr, {name});
        return CompareWithStored(name);
    }

    std::function<void()> m_beforeFrame; // run before each frame
};

} // namespace road_game
