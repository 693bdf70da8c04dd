// The boat and the sell hut out at sea as a player meets them, on the game's own data file in the offscreen window on
// OpenGL: a boat the player leaves with the hut over its deck (its slot saved there, or cast from while it glides on
// past the hut) never rests with the hut's stilts through its deck.
#include "Road/RealGame.h"

#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cmath>
#include <string>

using namespace compat_test;
using road_game::PushButton;
using road_game::PushKey;
using road_game::PushPointer;

namespace sellhut_playthrough
{

// A point of the window over the open sea, right of the boat: the pointer rests there, casts aim at it.
constexpr int32_t kSeaX = 700, kSeaY = 560;

// A slot of level 20 with the given boat, saved at `xPos`.
std::string SlotAt(double xPos, int32_t boat)
{
    const std::string b = std::to_string(boat) + ".000000";
    return "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"20.000000\"\nxPos=\"" + std::to_string(xPos) +
           "\"\nboat=\"" + b +
           "\"\nactiverod=\"0.000000\"\n[Unlocks]\nicon_Boats=\"1.000000\"\n"
           "rod0=\"1.000000\"\nboat" +
           std::to_string(boat) + "=\"1.000000\"\n";
}

class SellHutPlayThrough : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }
    void Wait(int32_t frames)
    {
        RunUntil([] { return false; }, frames);
    }
    // Starts the game (ending the one running) on `slot` and waits for the world (the pointer over the sea).
    bool EnterTheWorld(const std::string& slot) { return EnterTheWorldAt("2026-03-10T12:20:00Z", slot, kSeaX, kSeaY); }

    static double Num(const char* object, const char* name) { return Get(First(object), name).real(); }
    static double KeeperX() { return Num("Keeper", "x"); }
    static double HutX() { return Num("SellHut", "x"); }
    // How far the hut's drawn box and the boat's hull overlap along the sea (0 when they are apart).
    static double HutOverTheDeck()
    {
        return std::max(0.0, std::min(Num("Boat", "bbox_right"), Num("SellHut", "bbox_right")) -
                                 std::max(Num("Boat", "bbox_left"), Num("SellHut", "bbox_left")));
    }
    static bool AtRest() { return std::abs(Num("Keeper", "hspeed")) < 0.01; }
};

// Slots saved at rest with the hut over the deck: the hut over the short boat's middle, near its bow (the boat moors
// at the hut, where the catch may be sold), and over the long boat's stern (the boat sails on the few pixels that
// clear it rather than back the whole deck to the hut).
TEST_F(SellHutPlayThrough, ASlotSavedWithTheHutOverTheDeckStartsClearOfIt)
{
    double hut = 0, unused = 0;
    ASSERT_TRUE(road_game::WorldPlacement("SellHut", hut, unused));
    const struct
    {
        const char* what;
        int32_t boat;
        double at;
        bool moored;
    } slots[] = {
        {"the short boat with the hut over its middle", 1, hut + 150, true},
        {"the long boat with the hut over its stern", 6, hut + 980, false},
    };
    for (const auto& s : slots)
    {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(EnterTheWorld(SlotAt(s.at, s.boat))) << "the game did not start in the world";
        ASSERT_EQ(HutX(), hut);
        Wait(240);
        EXPECT_TRUE(AtRest());
        EXPECT_EQ(HutOverTheDeck(), 0) << "the boat rests at " << KeeperX() - hut << " from the hut";
        if (s.moored)
        {
            EXPECT_LT(std::abs(KeeperX() - hut), 1) << "moored at the hut";
            EXPECT_TRUE(bool(Get(First("SellHut"), "canSell")));
        }
        else
            EXPECT_LT(std::abs(KeeperX() - s.at), 150) << "the boat moves the short way clear of the hut";
        const double rest = KeeperX();
        Wait(60);
        EXPECT_LT(std::abs(KeeperX() - rest), 0.5) << "and stays there";
    }
}

// D held towards the hut and let go as the cat passes it: the boat glides on past the hut; a cast as it glides puts
// the lure in the water with the hut over the deck. While the line is out the boat clears the hut; once the line is
// back it is drawn in to the hut, where the catch may be sold.
TEST_F(SellHutPlayThrough, ACastWhileGlidingPastTheHutLeavesTheBoatClearOfIt)
{
    double hut = 0, unused = 0;
    ASSERT_TRUE(road_game::WorldPlacement("SellHut", hut, unused));
    ASSERT_TRUE(EnterTheWorld(SlotAt(hut - 500, 4))) << "the game did not start in the world";
    Wait(60);
    ASSERT_EQ(HutOverTheDeck(), 0);
    PushKey(true, SDLK_d);
    RunUntil([&] { return KeeperX() > hut; }, 600);
    PushKey(false, SDLK_d);
    PushButton(true, kSeaX, kSeaY);
    RunUntil([] { return Num("Rod", "state") == 2 && Num("Lure", "hspeed") > 1.5; }, 200);
    PushButton(false, kSeaX, kSeaY);
    RunUntil([] { return Num("Lure", "state") == 2; }, 300);
    ASSERT_EQ(Num("Lure", "state"), 2) << "the lure is in the water";
    RunUntil([] { return AtRest(); }, 600);
    Wait(120);
    ASSERT_EQ(Num("Lure", "state"), 2) << "the line is still out";
    EXPECT_TRUE(AtRest());
    EXPECT_EQ(HutOverTheDeck(), 0) << "with the line out the boat rests at " << KeeperX() - hut << " from the hut";

    // The line reeled back: the boat is drawn in to the hut.
    PushButton(true, kSeaX, kSeaY);
    RunUntil([] { return Num("Rod", "state") == 0 && Num("Lure", "state") == 0; }, 1500);
    PushButton(false, kSeaX, kSeaY);
    RunUntil([&] { return std::abs(KeeperX() - hut) < 1; }, 600);
    EXPECT_LT(std::abs(KeeperX() - hut), 1) << "moored at the hut";
    EXPECT_TRUE(bool(Get(First("SellHut"), "canSell")));
    EXPECT_EQ(HutOverTheDeck(), 0);
}

} // namespace sellhut_playthrough
