// A small deterministic rollback game for the peer-to-peer tests and one peer of a session playing it: the game's
// state is a few counters moved by every player's input; the listener saves and loads it whole, re-runs frames and
// records every session event and the checksum of every saved frame (the last save of a frame wins, so once a frame
// is confirmed its entry is final). The reference run plays the same frames offline with the inputs every side adds.
#pragma once

#include "Multiplayer/Lib/Peer2PeerBackend.h"
#include "Multiplayer/Lib/Sync.h"

#include "Host/Socket/Socket.h"

#include "support/LoopbackNet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace p2ptest
{

constexpr int kInputSize = 2;

// The input side `side` adds for frame `frame`: changes every few frames, so that predictions fail now and then.
inline void InputOf(int side, int frame, uint8_t out[kInputSize])
{
    uint32_t h = uint32_t(frame / (4 + side)) * 2654435761u + uint32_t(side + 1) * 40503u;
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    out[0] = uint8_t(h);
    out[1] = uint8_t(h >> 8) & 0x0f;
}

struct GameState
{
    int32_t frame = 0;
    int32_t pos[4][2] = {};
    uint32_t mix = 0x9e3779b9u;
    uint32_t disconnectedFrames = 0;
};

// One frame of the game with every player's input.
inline void Step(GameState& s, const uint8_t* inputs, int players, int32_t disconnectFlags)
{
    for (int p = 0; p < players; ++p)
    {
        const uint8_t* in = inputs + p * kInputSize;
        s.pos[p][0] += (in[0] & 1 ? 3 : 0) - (in[0] & 2 ? 2 : 0) + (in[1] & 7);
        s.pos[p][1] += int8_t(in[0]) / 16;
        s.mix = (s.mix ^ (uint32_t(in[0]) << (8 * p)) ^ in[1]) * 16777619u + uint32_t(s.frame);
    }
    if (disconnectFlags) s.disconnectedFrames++;
    s.frame++;
}

class Peer final : public Rollback::SessionListener
{
  public:
    Peer(int players) : m_players(players) {}
    ~Peer() override { backend.reset(); }

    bool SaveGameState(uint8_t** buffer, int32_t* length, uint8_t** second, int32_t* secondLength) override
    {
        *buffer = static_cast<uint8_t*>(std::malloc(sizeof state));
        std::memcpy(*buffer, &state, sizeof state);
        *length = int32_t(sizeof state);
        *second = nullptr;
        *secondLength = 0;
        checksums[state.frame] = Rollback::StateChecksum(*buffer, *length);
        return true;
    }
    bool LoadGameState(const uint8_t* buffer, int32_t length, const uint8_t*, int32_t) override
    {
        if (length == int32_t(sizeof state)) std::memcpy(&state, buffer, sizeof state);
        return true;
    }
    bool LogGameState(const char*, const uint8_t*, int32_t) override { return true; }
    bool CompareGameStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override { return true; }
    void FreeBuffer(uint8_t* buffer) override { std::free(buffer); }
    bool AdvanceFrame() override
    {
        // Local input is refused while frames are re-run.
        uint8_t probe[kInputSize] = {};
        inputDuringRerun = backend->AddLocalInput(handle, probe, kInputSize);
        RunFrame();
        rerun++;
        return true;
    }
    bool OnEvent(const Rollback::SessionEvent& event) override
    {
        events.push_back(event);
        if (event.code == Rollback::kEventPlayerNumber) handle = event.u.playerNumber.localPlayer;
        if (event.code == Rollback::kEventTimeSync) waitFrames += event.u.timeSync.framesAhead;
        if (event.code == Rollback::kEventRunning) running = true;
        return true;
    }
    bool IsReady() override { return ready; }

    // One frame of the engine: poll, add this side's input, run the frame when the session allows it.
    void Frame(int side)
    {
        backend->Poll();
        if (!running) return;
        if (waitFrames > 0)
        {
            waitFrames--;
            return;
        }
        uint8_t input[kInputSize];
        InputOf(side, state.frame, input);
        if (backend->AddLocalInput(handle, input, kInputSize) != Rollback::kOk) return;
        RunFrame();
    }
    int Count(int32_t code) const
    {
        int n = 0;
        for (const Rollback::SessionEvent& e : events)
            n += e.code == code;
        return n;
    }

    std::unique_ptr<Rollback::Peer2PeerBackend> backend;
    GameState state;
    std::map<int32_t, uint32_t> checksums; // frame -> checksum of the state before it
    std::vector<Rollback::SessionEvent> events;
    int32_t handle = 0;
    bool running = false, ready = true;
    int waitFrames = 0;
    int rerun = 0;
    int32_t inputDuringRerun = -1;
    int32_t lastFlags = 0;
    std::vector<int32_t> roomChanges;        // frames after which the game changes rooms
    bool changeRoomsNow = false;             // the next frame run (re-run ones too) changes rooms
    std::vector<int32_t> syncOnFrameResults; // of every try

  private:
    void RunFrame()
    {
        uint8_t inputs[4 * kInputSize] = {};
        int32_t flags = 0;
        if (backend->SynchronizeInputs(inputs, int32_t(sizeof inputs), &flags) != Rollback::kOk) return;
        lastFlags = flags;
        Step(state, inputs, m_players, flags);
        // A room change starts a new generation; until every player's input up to here is confirmed the frame is
        // left unfinished and re-run later.
        for (int32_t f : roomChanges)
            if (state.frame - 1 == f)
            {
                const int32_t code = backend->SyncOnFrame(true);
                syncOnFrameResults.push_back(code);
                if (code != Rollback::kOk) return;
            }
        if (changeRoomsNow)
        {
            const int32_t code = backend->SyncOnFrame(true);
            syncOnFrameResults.push_back(code);
            if (code != Rollback::kOk) return;
            changeRoomsNow = false;
        }
        backend->AdvanceFrame();
    }
    int m_players;
};

using loopnet::NetworkOrder;

inline Rollback::SessionPlayer Remote(int number, const Rollback::NetAddress& at)
{
    Rollback::SessionPlayer p;
    p.type = Rollback::SessionPlayer::kRemote;
    p.playerNumber = number;
    p.address = NetworkOrder(at.address);
    p.port = at.port;
    return p;
}

inline Rollback::SessionPlayer Local(int number)
{
    Rollback::SessionPlayer p;
    p.type = Rollback::SessionPlayer::kLocal;
    p.playerNumber = number;
    return p;
}

inline Rollback::Peer2PeerOptions Options(Rollback::NetClock& clock)
{
    Rollback::Peer2PeerOptions o;
    o.clock = &clock;
    o.bindAddress = Host::kLoopbackAddress;
    o.networkDelayMs = 0;
    o.outOfOrderPercent = 0;
    return o;
}

// Checksums of the states before frames 0 to `frames` when every side adds InputOf(side, frame) for each frame.
inline std::vector<uint32_t> ReferenceChecksums(int players, int frames)
{
    std::vector<uint32_t> out;
    GameState s;
    for (int f = 0; f <= frames; ++f)
    {
        out.push_back(Rollback::StateChecksum(reinterpret_cast<const uint8_t*>(&s), int32_t(sizeof s)));
        uint8_t inputs[4 * kInputSize] = {};
        for (int p = 0; p < players; ++p)
            InputOf(p, f, inputs + p * kInputSize);
        Step(s, inputs, players, 0);
    }
    return out;
}

} // namespace p2ptest
