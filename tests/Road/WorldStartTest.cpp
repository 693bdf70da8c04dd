// What a player sees as the world opens from a slot, started as a player starts it (the game's own data file in the
// offscreen window on OpenGL): the wallet of a slot saved after a sale.
#include "RealGame.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using compat_test::Builtin;
using compat_test::Get;

namespace
{
constexpr int32_t kSeaX = 700, kSeaY = 560;
constexpr const char* kNoon = "2026-03-10T12:20:00Z";

// A slot of level 8 with money, saved after a sale (every save after the first sale holds the wallet unlocked).
std::string SoldSlot()
{
    return "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"8.000000\"\nexperience=\"0.000000\"\n"
           "dollars=\"9925.000000\"\n[Unlocks]\nWallet=\"1.000000\"\nicon_Sell=\"1.000000\"\nicon_NewQuest=\"1."
           "000000\"\n"
           "icon_Rods=\"1.000000\"\nicon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
           "rod0=\"1.000000\"\n";
}

class WorldStart : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        for (const std::string& t : road_game::TextsBy(road_game::FrameTexts(), "Wallet"))
            m_walletTexts.insert(t);
    }
    std::set<std::string> m_walletTexts;
};

// The wallet's own amount starts at $0 at every start and rolls up to the balance: a slot saved after a sale shows no
// amount but the balance from the load on, neither over the sea nor in the first shop opened.
TEST_F(WorldStart, AWalletSavedAfterASaleShowsNoAmountButTheBalance)
{
    ASSERT_TRUE(EnterTheWorldAt(kNoon, SoldSlot(), kSeaX, kSeaY));
    ReachTheRoad(kSeaX, kSeaY);
    RunUntil([] { return false; }, 240);
    EXPECT_TRUE(m_walletTexts.empty() || m_walletTexts == std::set<std::string>{"$9,925"})
        << "the wallet counted up from less after the load: " << *m_walletTexts.begin();
    m_walletTexts.clear();
    OpenShop("icon_Rods", "RodMenu", kSeaX, kSeaY);
    EXPECT_EQ(m_walletTexts, std::set<std::string>{"$9,925"}) << "the rod shop shows the balance";
}
} // namespace
