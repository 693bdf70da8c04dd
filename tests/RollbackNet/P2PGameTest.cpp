// Two runners play one rollback game online: this program is started twice more (as the peer test below, one
// process per player, each the runner headless with a fixture rollback game whose managed player objects move on
// their inputs and the simulation's random numbers) and every datagram between them goes through the seeded
// impairment proxy on 127.0.0.1 run here. Each peer writes a checksum of the players of every frame it has confirmed;
// both must agree frame by frame over 1,000 frames, and both must finish within a bounded time.
#include "ImpairmentProxy.h"
#include "P2PFixture.h"

#include "Run/FrameDriver.h"

#include "Input/IO_Input.h"
#include "Multiplayer/Lib/Peer2PeerBackend.h"
#include "Multiplayer/Rollback_Game.h"
#include "Multiplayer/Rollback_Input.h"
#include "Room/Room_Main.h"
#include "Room/Room_Class.h"
#include "Instance/Instance_Main.h"
#include "Support/Support_Random.h"
#include "Value/RValue.h"
#include "support/Builtins.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace frame_test;
using namespace Rollback;

namespace
{

constexpr int kGameFrames = 1000;
constexpr auto kPeerDeadline = std::chrono::seconds(90);

// Keys held by player `side` for frame `frame`: arrows and space change every few frames.
void HoldKeys(int side, int64_t frame)
{
    const int32_t keys[4] = {37, 38, 39, 32}; // left, up, right, space
    for (int k = 0; k < 4; ++k)
    {
        const bool down = ((frame / (3 + side + k)) + k) % 3 == 0;
        if (down)
            IO_OnKeyDown(keys[k], false);
        else
            IO_OnKeyUp(keys[k]);
    }
}

class P2PGamePeer : public FrameRun
{
};

// The players' positions after each simulated frame (a re-run replaces them), by frame and player. Player objects
// also carry variables that differ between the peers by design (player_local, the local name), so the saved states'
// own checksums differ too; the peers compare the checksum of the part of the game that must agree.
std::map<int32_t, std::map<int32_t, std::pair<float, float>>> g_positions;
Peer2PeerBackend* g_backend = nullptr;

uint32_t PositionsChecksum(const std::map<int32_t, std::pair<float, float>>& players)
{
    std::vector<uint8_t> bytes;
    for (const auto& [id, xy] : players)
    {
        const float values[2] = {xy.first, xy.second};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&id);
        bytes.insert(bytes.end(), p, p + sizeof id);
        p = reinterpret_cast<const uint8_t*>(values);
        bytes.insert(bytes.end(), p, p + sizeof values);
    }
    return StateChecksum(bytes.data(), int32_t(bytes.size()));
}

// One peer (run only when the test below starts this program as a peer).
TEST_F(P2PGamePeer, Run)
{
    const char* side = std::getenv("PW_RBNET_PEER");
    const char* peerPort = std::getenv("PW_RBNET_PEER_PORT");
    const char* dir = std::getenv("PW_RBNET_DIR");
    if (!side || !peerPort || !dir) GTEST_SKIP() << "started by P2PGame only";
    const int index = std::atoi(side);

    FixtureGame game;
    const int32_t walker = game.Object("Walker", {kCreate, kStep});
    game.Writer().objects[size_t(walker)]->managed = true;
    gamedata::RoomDesc room{.name = "arena", .creationCode = game.RoomCode(0)};
    gamedata::LayerDesc layer{.name = std::string("Instances"), .id = 7, .type = 2};
    room.layers.push_back(layer);
    game.Room(room);

    // The test-only entry: the game is created as a local session, then its session becomes a peer-to-peer one on
    // 127.0.0.1 towards the proxy.
    Peer2PeerBackend* backend = nullptr;
    game::OnRoomCode(0,
                     [&]
                     {
                         CallBuiltin("rollback_define_player", {walker});
                         CallBuiltin("rollback_create_game", {2});
                         g_Rollback.sessionType = RollbackSessionType::Online;
                         g_Rollback.localPlayerId = index;
                         RollbackSession* session = Rollback_NewSession();
                         Peer2PeerOptions o;
                         o.bindAddress = Host::kLoopbackAddress;
                         o.networkDelayMs = 0;
                         o.outOfOrderPercent = 0;
                         auto made = std::make_unique<Peer2PeerBackend>(Rollback_Listener(), "fixture", 0, 2,
                                                                        RollbackInput_Size(), 0, o);
                         backend = made.get();
                         g_backend = backend;
                         // Real time: a peer starved by a loaded machine is waited for, never cut off.
                         backend->SetDisconnectTimeout(0);
                         session->SetBackend(std::move(made));
                         for (int i = 0; i < 2; ++i)
                         {
                             Rollback_AddLocalPlayerInfo(i, i != index);
                             SessionPlayer p;
                             p.playerNumber = i + 1;
                             p.type = i == index ? SessionPlayer::kLocal : SessionPlayer::kRemote;
                             p.address = p2ptest::NetworkOrder(Host::kLoopbackAddress);
                             p.port = uint16_t(std::atoi(peerPort));
                             int32_t handle = 0;
                             session->AddPlayer(p, &handle);
                         }
                         std::ofstream(std::string(dir) + "/port" + side) << backend->LocalPort() << "\n";
                     });
    game::On("Walker", kStep,
             [](CInstance* self, const EventRecord&)
             {
                 if (!self->GetMemberByName("player_id")) return;
                 ScopedValue input = CallBuiltin("rollback_get_input", {}, self);
                 auto bit = [&](const char* name)
                 {
                     RValue* v = input.Is(ValueKind::Object) ? input.pObj->GetMemberByName(name) : nullptr;
                     return v && v->Is(ValueKind::Real) ? v->val : 0.0;
                 };
                 self->m_x += float(bit("right") - bit("left") + bit("space_pressed"));
                 self->m_y += float(bit("up"));
                 self->m_x += float(Random_Int(3)) - 1.0f;
                 g_positions[g_backend->GetSync().GetFrameCount()][int32_t(self->GetMemberByName("player_id")->val)] = {
                     self->m_x, self->m_y};
             });
    ASSERT_TRUE(Start(game));
    ASSERT_NE(backend, nullptr);

    std::ofstream out(std::string(dir) + "/checksums" + side);
    int32_t logged = -1;
    const auto deadline = std::chrono::steady_clock::now() + kPeerDeadline;
    while (logged < kGameFrames + 5 && std::chrono::steady_clock::now() < deadline)
    {
        HoldKeys(index, g_Rollback.currentFrame);
        Frames(1);
        const int32_t confirmed = backend->GetConfirmedFrame();
        for (; logged < confirmed; ++logged)
        {
            const auto it = g_positions.find(logged + 1);
            if (it != g_positions.end() && it->second.size() == 2)
                out << logged + 1 << " " << PositionsChecksum(it->second) << "\n";
            else
                out << logged + 1 << " missing\n";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    out << "end " << backend->GetSync().GetRollbackFrames() << "\n";
}

std::map<int, std::string> ReadChecksums(const std::string& path, int* rollbackFrames)
{
    std::map<int, std::string> out;
    std::ifstream in(path);
    std::string a, b;
    while (in >> a >> b)
    {
        if (a == "end")
            *rollbackFrames = std::atoi(b.c_str());
        else
            out[std::atoi(a.c_str())] = b;
    }
    return out;
}

} // namespace

TEST(P2PGame, TwoRunnersAgreeFrameByFrameBehindTheImpairingProxy)
{
    if (std::getenv("PW_RBNET_PEER")) GTEST_SKIP() << "a peer does not start peers";
    test_files::ScratchDir scratch;
    const std::string dir = scratch.Path().string();
    Impairments im;
    im.seed = 38;
    im.dropPercent = 5;
    im.duplicatePercent = 2;
    im.reorderPercent = 5;
    im.truncatePercent = 1;
    im.flipPercent = 1;
    im.delayMs = 10;
    im.jitterMs = 20;
    ImpairmentProxy proxy(im, SystemNetClock());
    ASSERT_TRUE(proxy.Open());

    pid_t pids[2] = {-1, -1};
    for (int side = 0; side < 2; ++side)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "GTEST_OUTPUT=", 13) != 0) env.emplace_back(*e); // the report is the parent's
        env.push_back("PW_RBNET_PEER=" + std::to_string(side));
        // Player 0 sends to face 0 (leaving towards player 1 through face 1), player 1 to face 1.
        env.push_back("PW_RBNET_PEER_PORT=" + std::to_string(proxy.Face(side).port));
        env.push_back("PW_RBNET_DIR=" + dir);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=P2PGamePeer.Run";
        char* argv[] = {self.data(), filter.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pids[side], self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    }
    // Each face sends towards the other player once its port is known.
    bool targeted[2] = {false, false};
    int status[2] = {0, 0};
    bool done[2] = {false, false};
    const auto deadline = std::chrono::steady_clock::now() + kPeerDeadline + std::chrono::seconds(30);
    // A peer that fails ends the wait at once: the other would wait for it until the deadline.
    const auto failed = [&](int side)
    { return done[side] && !(WIFEXITED(status[side]) && WEXITSTATUS(status[side]) == 0); };
    while (!(done[0] && done[1]) && !failed(0) && !failed(1) && std::chrono::steady_clock::now() < deadline)
    {
        for (int side = 0; side < 2; ++side)
        {
            if (!targeted[side])
            {
                std::ifstream in(dir + "/port" + std::to_string(side));
                int port = 0;
                if (in >> port && port > 0)
                {
                    // Face `side` leads to player `side`: what the other player sends to its own face leaves here.
                    proxy.SetTarget(side, {Host::kLoopbackAddress, uint16_t(port)});
                    targeted[side] = true;
                }
            }
            if (!done[side] && waitpid(pids[side], &status[side], WNOHANG) == pids[side]) done[side] = true;
        }
        proxy.Pump();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (int side = 0; side < 2; ++side)
        if (!done[side])
        {
            kill(pids[side], SIGKILL);
            waitpid(pids[side], &status[side], 0);
        }
    for (int side = 0; side < 2; ++side)
        ASSERT_FALSE(failed(side)) << "peer " << side << " failed (its output is above)";
    ASSERT_TRUE(done[0] && done[1]) << "the peers did not finish in time";
    for (int side = 0; side < 2; ++side)
        EXPECT_TRUE(WIFEXITED(status[side]) && WEXITSTATUS(status[side]) == 0) << "peer " << side;

    int rollbacks[2] = {-1, -1};
    const std::map<int, std::string> a = ReadChecksums(dir + "/checksums0", &rollbacks[0]);
    const std::map<int, std::string> b = ReadChecksums(dir + "/checksums1", &rollbacks[1]);
    for (int f = 1; f <= kGameFrames; ++f)
    {
        ASSERT_TRUE(a.count(f) && b.count(f)) << "frame " << f;
        ASSERT_NE(a.at(f), "missing") << "frame " << f;
        ASSERT_EQ(a.at(f), b.at(f)) << "frame " << f;
    }
    for (int r : rollbacks)
    {
        EXPECT_GE(r, 0) << "each peer ended its run";
        EXPECT_LE(r, kP2PPredictionFrames * kGameFrames);
    }
    EXPECT_GT(proxy.Counts().dropped, 0u);
    std::filesystem::remove_all(dir);
}
