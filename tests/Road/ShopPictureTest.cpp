// The shop as a player sees it: the game's own data file in the offscreen window on OpenGL, the rod shop opened with
// the Good Rod equipped (its card pulsing pale green, the Quick Rod on sale); out on the water in the Basic Boat, the
// boat's catch panel ("Fish: 0/5"); and a lit Lightbulb's time left ("0:09"). Each picture is compared with the
// stored one inside the region it is about; PW_WRITE_GOLDENS=1 writes them into tests/Road/data/ instead (check them
// by eye before committing).
//
// The HUD's texts as a player sees them (HudPictures): the three text looks of the interface drawn into a surface
// over the sea's blue, and the label of a caught fish hanging at rest from the rod of a player out in a boat (the
// exotic tag, the name and its worth).
#include "Base/GamePaths.h"
#include "hud/Hud.h"
#include "Compat/CompatWorld.h"

#include "Graphics/Graphics_Install.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Blob.h"
#include "support/Files.h"
#include "support/PicturedFramesGpu.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace compat_test;

namespace
{

class ShopPictures : public Run
{
  protected:
    void SetUp() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Run::SetUp();
        RunTestDriver::Options options;
        options.folder = m_folder;
        options.windowed = true;
        options.ownDevice = true;
        std::string error;
        // Only the frames whose picture is read are drawn: the software rasteriser spent most of each test's time on
        // the start's frames, which nobody looks at.
        Graphics_SetDeviceWrap([](std::unique_ptr<Host::GpuDevice> opened) -> std::unique_ptr<Host::GpuDevice>
                               { return std::make_unique<road_gpu::PicturedFramesGpu>(std::move(opened)); });
        const bool started = Driver().Start(Bytes(PW_DATA_WIN), options, error);
        Graphics_SetDeviceWrap(nullptr);
        ASSERT_TRUE(started) << error;
        const int32_t road = Room_Find("NewWorld");
        for (int32_t n = 0; n < 600 && Run_CurrentRoomIndex() != road; ++n)
            Step();
        ASSERT_EQ(Run_CurrentRoomIndex(), road);
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
        for (int32_t n = 0; n < 60; ++n)
            Step();
    }

    static std::vector<uint8_t> Bytes(const std::string& path) { return test_files::ReadBytes(path); }
    static CInstance* The(const char* object) { return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0); }
    static void SetCode(const char* table, int32_t k, double v)
    {
        Builtin("array_set", nullptr, {Get(The(table), "unlocked"), k, v});
    }
    void Step()
    {
        Window_ProcessMessages();
        Frames(1);
    }

    // Saves the screen and compares the box (left, top, right, bottom, right and bottom exclusive) with the stored
    // picture (in the saved picture's pixels): no pixel may differ there.
    void Expect(const char* name, int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        const std::string file = std::string("shop-") + name + ".png";
        Builtin("screen_save", nullptr, {file.c_str()});
        Compare(file, left, top, right, bottom);
    }
    // Compares the box of the picture `file` in the save area with the stored one, as above.
    void Compare(const std::string& file, int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        const char* name = file.c_str();
        const std::vector<uint8_t> shot = Bytes(Run_GetSavePrePend() + file);
        ASSERT_FALSE(shot.empty());
        const std::string stored = std::string(PW_ROAD_DATA_DIR) + "/" + file;
        if (const char* w = std::getenv("PW_WRITE_GOLDENS"); w && std::strcmp(w, "1") == 0)
        {
            std::ofstream(stored, std::ios::binary)
                .write(reinterpret_cast<const char*>(shot.data()), std::streamsize(shot.size()));
            return;
        }
        const std::vector<uint8_t> golden = Bytes(stored);
        ASSERT_FALSE(golden.empty()) << stored << " is missing (PW_WRITE_GOLDENS=1 writes it)";
        int32_t w = 0, h = 0, sw = 0, sh = 0;
        uint32_t* got = Image_DecodePNG(shot.data(), shot.size(), w, h, false);
        uint32_t* want = Image_DecodePNG(golden.data(), golden.size(), sw, sh, false);
        ASSERT_TRUE(got && want && w == sw && h == sh);
        int32_t differ = 0, lit = 0;
        for (int32_t y = top; y < bottom && y < h; ++y)
            for (int32_t x = left; x < right && x < w; ++x)
            {
                const uint32_t a = got[y * w + x], b = want[y * w + x];
                lit += (a & 0xFFFFFF) != 0;
                for (int shift = 0; shift < 24; shift += 8)
                    if ((a >> shift & 255) != (b >> shift & 255))
                    {
                        ++differ;
                        break;
                    }
            }
        Image_FreePixels(got);
        Image_FreePixels(want);
        EXPECT_GT(lit, 0) << name;
        EXPECT_LE(differ, 0) << name << ": pixels that differ from " << stored;
        if (differ > 0)
            std::ofstream(stored.substr(0, stored.size() - 4) + "-actual.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(shot.data()), std::streamsize(shot.size()));
    }
};

// The rod shop with the Good Rod equipped: three owned-or-offered rods in the first row, the Quick Rod below, the
// equipped card tinted by its pulse, the prices on the overlays and the hint beside the cards.
TEST_F(ShopPictures, TheRodShopWithTheEquippedCardsPulse)
{
    for (int32_t k : {0, 1})
        SetCode("RodData", k, 1);
    SetCode("RodData", 3, 0);
    Set(The("Rod"), "rod_id", 1);
    Builtin("event_perform", The("Rod"), {7, 10});
    Make(Object_Find("RodMenu"));
    for (int32_t n = 0; n < 40; ++n)
        Step();
    ASSERT_EQ(Builtin("instance_number", nullptr, {Object_Find("RodCard")}).real(), 4);
    Expect("rods", 0, 0, 560, 520);
}

// Out on the water in an empty Basic Boat, at rest: the catch panel reads "Boat", "Fish: 0/5" and "Value: $0".
TEST_F(ShopPictures, TheBoatsCatchPanel)
{
    Make(Object_Find("Boat1"));
    CInstance* keeper = The("Keeper");
    Set(keeper, "x", Get(keeper, "ORIGIN_X").real() + 1);
    for (int32_t n = 0; n < 10; ++n)
        Step();
    ASSERT_FALSE(Get(keeper, "atOrigin").real() > 0.5);
    Expect("boat-panel", 200, 0, 400, 70);
}

// A lit Lightbulb with nine and a half seconds left: the display under the left of the screen reads 0:09.
TEST_F(ShopPictures, TheLightbulbsTimeLeft)
{
    CInstance* bulb = Make(Object_Find("Lightbulb"));
    // Lit (by its clock) long enough ago that nine and a half seconds are left.
    Set(bulb, "spawn_time", Get(bulb, "spawn_time").real() - (Get(bulb, "time_limit").real() - 9500));
    Step();
    EXPECT_EQ(Builtin("instance_number", nullptr, {Object_Find("Lightbulb")}).real(), 1);
    Expect("bulb", 150, 430, 250, 490);
}

using HudPictures = ShopPictures;

// The three looks, each in its own font: light text over a soft dark shadow, white text outlined in the second light
// colour over a drop shadow, and the same look wrapped at 150 pixels and broken at "#".
TEST_F(HudPictures, TheThreeTextLooks)
{
    CInstance* keeper = The("Keeper");
    const pwl::Value surface = Builtin("surface_create", nullptr, {360, 170});
    Builtin("surface_set_target", nullptr, {surface});
    Builtin("draw_clear", nullptr, {Builtin("make_colour_rgb", nullptr, {40, 110, 150})});
    Builtin("draw_set_halign", nullptr, {0});
    Builtin("draw_set_valign", nullptr, {0});
    Builtin("draw_set_font", nullptr, {0});
    Call(pwl_Script_draw_text_shadowed, keeper, {12, 10, "Sell your fish!"});
    Builtin("draw_set_font", nullptr, {1});
    Call(pwl_Script_draw_text_shadowed2, keeper, {12, 60, "Good Rod"});
    Builtin("draw_set_font", nullptr, {2});
    Call(pwl_Script_draw_text_ext_shadowed2, keeper, {12, 100, "Catches bigger fish,#and faster too.", -1, 150});
    Builtin("surface_reset_target", nullptr);
    Builtin("surface_save", nullptr, {surface, "hud-text-looks.png"});
    Builtin("surface_free", nullptr, {surface});
    Compare("hud-text-looks.png", 0, 0, 360, 170);
}

// A level-3 player out in the Basic Boat with an undamaged exotic Swooper at rest on the rod: "[Exotic Variety
// Bonus]", the species and "Worth" its value, centred on the camera.
TEST_F(HudPictures, TheCatchLabelOfAnExoticFish)
{
    CInstance* keeper = The("Keeper");
    Set(keeper, "level", 3);
    Make(Object_Find("Boat1"));
    Set(keeper, "x", Get(keeper, "ORIGIN_X").real() + 1);
    CInstance* lure = The("Lure");
    CInstance* fish = Make(Object_Find("Swooper"), Get(lure, "x").real(), Get(lure, "y").real());
    Set(fish, "state", 3);
    Set(lure, "fish", Get(fish, "id"));
    for (int32_t n = 0; n < 10; ++n)
        Step();
    Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    Set(fish, "exotic", true);
    Set(fish, "life", 3);
    Set(fish, "value", 1234);
    Step();
    ASSERT_EQ(Get(The("Lure"), "state").real(), 0);
    ASSERT_EQ(Get(The("Rod"), "state").real(), 0);
    ASSERT_GE(Get(fish, "catalog_index").real(), 0);
    Builtin("screen_save", nullptr, {"hud-catch-label.png"});
    Compare("hud-catch-label.png", 420, 240, 610, 395);
}

} // namespace
