// One frame of a peer-to-peer session of three players and a spectator on 127.0.0.1: the host's poll, local input,
// inputs and frame advance, with its sends to two remote players and the spectator (time per frame; the other two
// players' frames and the spectator's side are not counted). Every
// session runs on one clock that moves 16 ms per frame.
#include "Multiplayer/Lib/Peer2PeerBackend.h"

#include "Host/Socket/Socket.h"
#include "support/LoopbackNet.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Rollback;
using loopnet::NetworkOrder;

namespace
{

// Three Game sessions and one spectator endpoint run in a single thread, and each Game answers the
// callbacks of the backend it owns. Saving, loading and stepping work on one small counter array,
// so the game adds little to the cost of the network code. A warm-up loop steps everyone until the
// sessions run, then the timed loop counts game 0 alone and pauses for the rest. The shared clock
// moves only after all sides have had their turn, so everyone sees the same time within a frame.
constexpr int kInputSize = 2;

// A game of a few counters, saved whole.
class Game final : public SessionListener
{
  public:
    // The copy comes from malloc and passes to the caller, to be given back through FreeBuffer, so
    // the two must keep matching allocators. Only state is saved: handle and running are not part
    // of a snapshot and survive a load unchanged.
    bool SaveGameState(uint8_t** buffer, int32_t* length, uint8_t** second, int32_t* secondLength) override
    {
        *buffer = static_cast<uint8_t*>(std::malloc(sizeof state));
        std::memcpy(*buffer, state, sizeof state);
        *length = int32_t(sizeof state);
        *second = nullptr;
        *secondLength = 0;
        return true;
    }
    bool LoadGameState(const uint8_t* buffer, int32_t, const uint8_t*, int32_t) override
    {
        std::memcpy(state, buffer, sizeof state);
        return true;
    }
    bool LogGameState(const char*, const uint8_t*, int32_t) override { return true; }
    bool CompareGameStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override { return true; }
    void FreeBuffer(uint8_t* buffer) override { std::free(buffer); }
    // The callback goes through the same Run as a live frame, so a frame stepped again changes
    // state by the same rules.
    bool AdvanceFrame() override
    {
        Run();
        return true;
    }
    bool OnEvent(const SessionEvent& e) override
    {
        if (e.code == kEventRunning) running = true;
        return true;
    }
    bool IsReady() override { return true; }

    // Poll comes first, and OnEvent must have set running before any input is offered. When the
    // backend refuses the input, Run is skipped and the state stays where it was.
    void Frame(int side)
    {
        backend->Poll();
        if (!running) return;
        // state[0] counts the frames run, and each side divides it by its own number so that the
        // inputs change at different times. At frame 20 the sides send 4, 3 and 2.
        const uint8_t input[kInputSize] = {uint8_t(state[0] / (5 + side)), uint8_t(side)};
        if (backend->AddLocalInput(handle, input, kInputSize) == kOk) Run();
    }
    void Run()
    {
        uint8_t inputs[3 * kInputSize];
        int32_t flags = 0;
        if (backend->SynchronizeInputs(inputs, int32_t(sizeof inputs), &flags) != kOk) return;
        state[0]++;
        // The six input bytes go to state[1] to state[6], one each, and state[7] is not touched. A
        // counter of 2 with an input byte of 3 becomes 65.
        for (int i = 0; i < 3 * kInputSize; ++i)
            state[1 + i % 7] = state[1 + i % 7] * 31 + inputs[i];
        backend->AdvanceFrame();
    }

    // The backend is constructed with the address of its Game, so a Game must not move while it
    // has one.
    std::unique_ptr<Peer2PeerBackend> backend;
    int32_t state[8] = {};
    int32_t handle = 0;
    bool running = false;
};

void BM_P2PFrameThreePlayersAndASpectator(benchmark::State& state)
{
    // Declared before the games and the watcher, so it is destroyed after everything that was
    // given its address.
    loopnet::StepClock clock;
    Peer2PeerOptions o;
    o.clock = &clock;
    o.bindAddress = Host::kLoopbackAddress;
    o.networkDelayMs = 0;
    o.outOfOrderPercent = 0;
    Game games[3];
    for (Game& g : games)
        g.backend = std::make_unique<Peer2PeerBackend>(&g, "bench", 0, 3, kInputSize, 0, o);
    // The spectator: one endpoint on a socket of its own, taking the host's frames.
    loopnet::SocketEndpoint watcher(clock);
    int spectatorFrames = 0;
    auto pumpWatcher = [&]
    { watcher.Pump([&](const EndpointEvent& e) { spectatorFrames += e.type == EndpointEvent::kInput; }); };
    SessionPlayer spectator;
    spectator.type = SessionPlayer::kSpectator;
    spectator.address = NetworkOrder(watcher.self.address);
    spectator.port = watcher.self.port;
    games[0].backend->AddPlayer(spectator, nullptr);
    ConnectStatus none[kUdpMaxPlayers];
    watcher.endpoint.Init(&watcher, uint8_t(kSpectatorBase), {Host::kLoopbackAddress, games[0].backend->LocalPort()},
                          none, 0, 3 * kInputSize);
    watcher.endpoint.Synchronize();
    // All backends exist by now, because each remote player needs the peer's LocalPort. Player
    // numbers count from 1, and only the local player's handle is kept, as Frame passes it with
    // every input.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            SessionPlayer p;
            p.playerNumber = j + 1;
            if (i == j)
            {
                p.type = SessionPlayer::kLocal;
                games[i].backend->AddPlayer(p, &games[i].handle);
            }
            else
            {
                p.type = SessionPlayer::kRemote;
                p.address = NetworkOrder(Host::kLoopbackAddress);
                p.port = games[j].backend->LocalPort();
                int32_t handle = 0;
                games[i].backend->AddPlayer(p, &handle);
            }
        }
    // At most 2000 steps of 16 ms, or 32 seconds of session time, however fast the steps run.
    for (int f = 0; f < 2000 && !(games[0].running && games[1].running && games[2].running); ++f)
    {
        for (int i = 0; i < 3; ++i)
            games[i].Frame(i);
        pumpWatcher();
        clock.now += 16;
    }
    if (!games[0].running)
    {
        state.SkipWithError("the session did not start");
        return;
    }
    for (auto _ : state)
    {
        games[0].Frame(0);
        state.PauseTiming();
        games[1].Frame(1);
        games[2].Frame(2);
        pumpWatcher();
        clock.now += 16;
        state.ResumeTiming();
    }
    // The counters are read once after the loop; spectatorFrames also includes frames received
    // during warm-up.
    state.counters["rollback frames"] = double(games[0].backend->GetSync().GetRollbackFrames());
    state.counters["confirmed"] = double(games[0].backend->GetConfirmedFrame());
    state.counters["spectator frames"] = double(spectatorFrames);
}
BENCHMARK(BM_P2PFrameThreePlayersAndASpectator)->Unit(benchmark::kMicrosecond);

} // namespace
