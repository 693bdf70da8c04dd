// The rollback library without the engine: the state checksum against an independent Python version, inputs and
// their queues (delay, padding, prediction, generations), the synchroniser (barrier, rollback, sync on frame) against
// a reference model of the game, the session's forwarding, and the single-player and sync-test backends.
#include "Multiplayer/Lib/Backends.h"
#include "Multiplayer/Lib/GameInput.h"
#include "Multiplayer/Lib/InputQueue.h"
#include "Multiplayer/Lib/Session.h"
#include "Multiplayer/Lib/Sync.h"
#include "Multiplayer/Lib/Udp.h"
#include "Multiplayer/Lib/Log.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Rollback;

namespace
{

// The listed bytes set the input's size as well as its bits, so a list of the wrong length makes
// an input of the wrong size. The vector is taken by value so that Init gets a pointer it may
// write through.
GameInput Input(int32_t generation, int32_t frame, std::vector<uint8_t> bytes)
{
    GameInput in;
    in.Init(bytes.data(), int32_t(bytes.size()));
    in.generation = generation;
    in.frame = frame;
    return in;
}

// Reduces stored inputs to their frame numbers, so a test can compare in one step which frames an
// AddInput call filled, padding included.
std::vector<int32_t> Frames(const std::vector<GameInput>& list)
{
    std::vector<int32_t> out;
    for (const GameInput& in : list)
        out.push_back(in.frame);
    return out;
}

// ---- checksum ----

TEST(RollbackChecksum, Vectors)
{
    // The cases pin the value for no bytes at all, for an odd length, and for bytes with the top
    // bit set, where a mix-up of signed and unsigned would show.
    struct Case
    {
        std::vector<uint8_t> bytes;
        uint32_t sum;
    } cases[] = {{{}, 0xffffffffu}, {{0x01, 0x00}, 0x00010001u}, {{0x80}, 0x00800080u}, {{0xff, 0xff}, 0xfffefffeu}};
    for (const Case& c : cases)
        EXPECT_EQ(StateChecksum(c.bytes.data(), int32_t(c.bytes.size())), c.sum) << c.bytes.size();
}

// Writes each buffer as one line of hex, runs the Python script over the file and compares its
// answers line by line. The fixed seed makes the buffers the same on every run, so a failure names
// a buffer that can be rebuilt.
TEST(RollbackChecksum, MatchesIndependentVersion)
{
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> buffers;
    // Odd and even lengths are mixed, and several sit directly around 720 and just past twice
    // that, so an error that depends on the length or on a trailing odd byte has a chance to show.
    for (size_t length : {size_t(1), size_t(3), size_t(719), size_t(720), size_t(721), size_t(722), size_t(1441),
                          size_t(5000), size_t(20001)})
    {
        for (int fill = 0; fill < 3; ++fill)
        {
            std::vector<uint8_t> b(length);
            // Fill 0 is random, fill 1 is all 0xff, and fill 2 mixes 0xff and 0x80, so the last
            // two keep every byte's top bit set and push the sums towards their extremes.
            for (uint8_t& x : b)
                x = fill == 0 ? uint8_t(rng()) : fill == 1 ? 0xff : uint8_t(rng() & 1 ? 0xff : 0x80);
            buffers.push_back(b);
        }
    }
    test_files::ScratchDir scratch;
    const std::string path = scratch.File("rollback_checksum_input.txt");
    {
        // The stream lives in its own block so that it is flushed and closed before the script
        // opens the file. Without that the script could read a truncated last line.
        std::ofstream out(path);
        for (const auto& b : buffers)
        {
            for (uint8_t x : b)
            {
                // Two hex digits and the terminating zero.
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", x);
                out << hex;
            }
            out << "\n";
        }
    }
    const std::string command =
        std::string(PW_ROLLBACK_PYTHON) + " " + PW_ROLLBACK_SCRIPT_DIR + "/checksum.py < " + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64];
    size_t i = 0;
    while (std::fgets(line, sizeof line, pipe))
    {
        // Checked before the index is used: an extra line of output must stop the test rather than
        // read past the end of the buffers.
        ASSERT_LT(i, buffers.size());
        const uint32_t expected = uint32_t(std::strtoul(line, nullptr, 16));
        EXPECT_EQ(StateChecksum(buffers[i].data(), int32_t(buffers[i].size())), expected) << "buffer " << i;
        ++i;
    }
    // A script that fails part way could still have printed correct lines, so both its exit status
    // and the number of lines must match.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(i, buffers.size());
}

// ---- inputs and queues ----

TEST(RollbackInput, DescriptionAndEquality)
{
    // Bits are printed lowest first, so 0x01 reads 10000000 and 0x02 reads 01000000. The last
    // argument of Describe adds the generation and the frame.
    GameInput a = Input(3, 9, {0x01, 0x02});
    char text[128];
    a.Describe(text, sizeof text, false);
    EXPECT_STREQ(text, "(size:2, bits: 10000000 01000000)");
    a.Describe(text, sizeof text, true);
    EXPECT_STREQ(text, "(gen: 3, frame: 9, size: 2, bits: 10000000 01000000)");
    GameInput b = Input(4, 9, {0x01, 0x02});
    // With true, Equal passes although the generations are 3 and 4; with false that difference
    // counts. A change in the bits breaks equality even in the looser mode.
    EXPECT_TRUE(a.Equal(b, true));
    EXPECT_FALSE(a.Equal(b, false));
    b.bits[1] = 3;
    EXPECT_FALSE(a.Equal(b, true));
}

TEST(RollbackInputQueue, DelayPaddingAndDrops)
{
    // Delay 2 from the start: frames 0 and 1 are zero padding, the input lands on 2.
    InputQueue q;
    q.Init(0, 1);
    q.SetFrameDelay(2);
    std::vector<GameInput> stored = q.AddInput(Input(0, 0, {5}));
    EXPECT_EQ(Frames(stored), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(stored[0].bits[0], 0);
    EXPECT_EQ(stored[2].bits[0], 5);
    for (int f = 1; f <= 9; ++f)
        q.AddInput(Input(0, f, {uint8_t(f)}));
    // Input frame 9 with a delay of 2 lands on 9 + 2 = 11. The cases below start from this state.
    EXPECT_EQ(q.LastAddedFrame(), 11);

    struct Case
    {
        int delay;
        std::vector<int32_t> frame10, frame11; // frames stored by the inputs of frames 10 and 11
    } cases[] = {{1, {}, {12}}, {4, {12, 13, 14}, {15}}};
    // Each case changes the delay on its own copy of the queue. Lowered to 1, the input of frame
    // 10 would land on 11, which is already taken, so nothing is stored, and frame 11 lands on 12.
    // Raised to 4, frame 10 lands on 14 and leaves 12 and 13 to be padded.
    for (const Case& c : cases)
    {
        InputQueue copy = q;
        copy.SetFrameDelay(c.delay);
        EXPECT_EQ(Frames(copy.AddInput(Input(0, 10, {10}))), c.frame10) << c.delay;
        EXPECT_EQ(Frames(copy.AddInput(Input(0, 11, {11}))), c.frame11) << c.delay;
        GameInput in;
        if (c.delay == 4)
        {
            ASSERT_TRUE(copy.GetConfirmedInput(13, &in));
            EXPECT_EQ(in.bits[0], 9); // padding copies frame 11's input (input frame 9)
        }
    }

    // A new generation 50: frame 50 is zero padding, the input lands on 51.
    InputQueue g;
    g.Init(0, 1);
    for (int f = 0; f < 50; ++f)
        g.AddInput(Input(0, f, {1}));
    g.SetFrameDelay(1);
    // Padding at the start of a generation is zero, not a copy of the previous input as it is
    // within one: frame 49 held 1, yet frame 50 holds 0. The padding carries the new generation
    // too.
    stored = g.AddInput(Input(50, 50, {7}));
    EXPECT_EQ(Frames(stored), (std::vector<int32_t>{50, 51}));
    EXPECT_EQ(stored[0].generation, 50);
    EXPECT_EQ(stored[0].bits[0], 0);
}

TEST(RollbackInputQueue, FrameDelayMapping)
{
    // SetFrameDelay takes 7 as it is, turns -3 into 5 and caps 40 at 20. AdjustFrameDelay resists
    // increases: from 4, a value of 6 changes nothing and 12 gives only 9, while a drop to 1 takes
    // effect in full.
    struct Case
    {
        bool adjust;
        int from, value, expected;
    } cases[] = {{false, 0, -3, 5}, {false, 3, 0, 1}, {false, 0, 40, 20}, {false, 0, 7, 7},
                 {true, 4, 6, 4},   {true, 4, 12, 9}, {true, 4, 1, 1},    {true, 20, 40, 20}};
    for (const Case& c : cases)
    {
        InputQueue q;
        q.Init(0, 1);
        q.SetFrameDelay(c.from);
        if (c.adjust)
            q.AdjustFrameDelay(c.value);
        else
            q.SetFrameDelay(c.value);
        EXPECT_EQ(q.GetFrameDelay(), c.expected) << c.from << " " << c.value;
    }
}

TEST(RollbackInputQueue, Prediction)
{
    // GetInput answers true for an input the queue holds and false for a predicted one. A
    // prediction repeats the last input's bits under the requested frame number.
    InputQueue q;
    q.Init(1, 1);
    for (int f = 0; f < 7; ++f)
        q.AddInput(Input(0, f, {3}));
    GameInput out;
    EXPECT_TRUE(q.GetInput(0, 6, &out));
    EXPECT_FALSE(q.GetInput(0, 7, &out)); // predicted from frame 6
    EXPECT_EQ(out.bits[0], 3);
    EXPECT_EQ(out.frame, 7);
    EXPECT_FALSE(q.GetInput(0, 8, &out));
    q.AddInput(Input(0, 7, {3}));
    // The prediction stays open until real inputs have caught up with the last frame asked for.
    // Frame 7 arrived, but frame 8 was also handed out as a guess.
    EXPECT_EQ(q.Prediction().frame, 8); // still predicting frame 8
    q.AddInput(Input(0, 8, {3}));
    EXPECT_EQ(q.Prediction().frame, -1); // correct: out of prediction
    EXPECT_EQ(q.GetFirstIncorrectFrame(), -1);

    // Only frame 9 requested: its matching input ends the prediction at once.
    EXPECT_FALSE(q.GetInput(0, 9, &out));
    q.AddInput(Input(0, 9, {3}));
    EXPECT_EQ(q.Prediction().frame, -1);

    // Mispredictions: the first incorrect frame is recorded once.
    EXPECT_FALSE(q.GetInput(0, 10, &out));
    EXPECT_FALSE(q.GetInput(0, 11, &out));
    EXPECT_FALSE(q.GetInput(0, 12, &out));
    // All three frames were predicted as 3. Frame 10 agrees, 11 is the first to differ, and 12
    // differs too but must not replace 11, since a rollback has to start at the earliest wrong
    // frame.
    q.AddInput(Input(0, 10, {3}));
    q.AddInput(Input(0, 11, {4}));
    q.AddInput(Input(0, 12, {5}));
    EXPECT_EQ(q.GetFirstIncorrectFrame(), 11);
    // Clears both the recorded error and the prediction, so the frames read again from 11 get the
    // inputs that have since arrived.
    q.ResetPrediction(11);
    EXPECT_EQ(q.GetFirstIncorrectFrame(), -1);
    EXPECT_EQ(q.Prediction().frame, -1);
    EXPECT_TRUE(q.GetInput(0, 11, &out));
    EXPECT_EQ(out.bits[0], 4);

    // A new generation predicts from nothing.
    EXPECT_FALSE(q.GetInput(20, 20, &out));
    EXPECT_EQ(out.bits[0], 0);
    EXPECT_EQ(out.generation, 20);
}

TEST(RollbackInputQueue, HostileInputsAreRefusedWithoutChange)
{
    InputQueue q;
    q.Init(0, 2);
    for (int f = 0; f < 5; ++f)
        q.AddInput(Input(0, f, {1, 2}));
    GameInput out;
    // Asking for frame 5 puts the queue into prediction first, so the checks run in the state a
    // live session has while it waits for a peer.
    q.GetInput(0, 5, &out);
    struct Case
    {
        GameInput input;
        bool refused;
    } cases[] = {
        {Input(0, 5, {1}), true},     // wrong size
        {Input(0, 7, {1, 2}), true},  // gap
        {Input(-1, 5, {1, 2}), true}, // no generation
        {Input(0, -1, {1, 2}), true}, // no frame
        {Input(0, 0x7fffffff, {1, 2}), true},
        {Input(0, 3, {1, 2}), false}, // late: dropped by the queue
        {Input(0, 5, {1, 2}), false},
    };
    // CheckInput returns null for an input that may be passed on. The queue ends at frame 4, so 5
    // is the next one due and 7 would leave a hole. The repeat of frame 3 is no error, because the
    // queue drops it.
    for (const Case& c : cases)
        EXPECT_EQ(q.CheckInput(c.input) != nullptr, c.refused) << c.input.generation << "/" << c.input.frame;
}

// ---- synchroniser ----

// A tiny game: its state is the frame and a fold of every player's input; frames re-run through the synchroniser.
class FoldGame final : public SessionListener
{
  public:
    // One of these two must be set before RunFrame is called. It uses the synchroniser when there
    // is one and the backend otherwise.
    Sync* sync = nullptr;
    Backend* backend = nullptr;
    // Must match the player count of the session, as the fold reads one input byte per player. The
    // input buffer in RunFrame allows for at most 8.
    int players = 2;
    uint32_t acc = 1;
    int32_t frame = 0;
    // advances counts re-run frames only: the tests call RunFrame directly for ordinary frames,
    // and AdvanceFrame is the library's way in during a rollback.
    int advances = 0, loads = 0, frees = 0, saves = 0;
    bool noisy = false; // a value outside the state changes every run

    bool SaveGameState(uint8_t** buffer, int32_t* length, uint8_t** second, int32_t* secondLength) override
    {
        // The state is 8 bytes, the frame and then the fold. Both buffers come from new[] and are
        // given up to the caller, which hands each back through FreeBuffer, so one save is matched
        // by two frees.
        ++saves;
        *buffer = new uint8_t[8];
        std::memcpy(*buffer, &frame, 4);
        std::memcpy(*buffer + 4, &acc, 4);
        *length = 8;
        *second = new uint8_t[1]{0};
        *secondLength = 1;
        return true;
    }
    bool LoadGameState(const uint8_t* buffer, int32_t, const uint8_t*, int32_t) override
    {
        // Must mirror the layout written by SaveGameState. The second buffer carries no state and
        // is ignored.
        ++loads;
        std::memcpy(&frame, buffer, 4);
        std::memcpy(&acc, buffer + 4, 4);
        return true;
    }
    bool LogGameState(const char*, const uint8_t*, int32_t) override
    {
        ++logged;
        return false;
    }
    bool CompareGameStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override
    {
        ++compared;
        return true;
    }
    void FreeBuffer(uint8_t* buffer) override
    {
        ++frees;
        // Pairs with the new[] in SaveGameState for both buffers.
        delete[] buffer;
    }
    bool AdvanceFrame() override
    {
        ++advances;
        RunFrame();
        return true;
    }
    bool OnEvent(const SessionEvent& e) override
    {
        events.push_back(e.code);
        if (e.code == kEventPlayerPrefs) prefsLength = e.u.prefs.length;
        if (e.code == kEventChat) chat = e.u.chat.text;
        return true;
    }
    bool IsReady() override { return true; }

    void RunFrame()
    {
        // The order matters: the inputs are fetched for the current frame, the state is changed,
        // and only then is the library told that the frame is over. A state saved from that last
        // call must already hold the frame's result.
        uint8_t inputs[8] = {};
        int32_t flags = 0;
        if (sync)
            sync->SynchronizeInputs(inputs, sizeof inputs);
        else
            backend->SynchronizeInputs(inputs, sizeof inputs, &flags);
        // Multiplying by 31 makes the fold depend on the order of frames and players, so a frame
        // run with a wrong input changes the final value. From 1, inputs 1 and 0 give 1 * 31 + 7 +
        // 0 = 38 and then 38 * 31 + 0 + 1 = 1179. Unsigned overflow wraps by definition.
        for (int p = 0; p < players; ++p)
            acc = acc * 31u + inputs[p] * 7u + uint32_t(p);
        // noise is not part of the saved state and so is not rewound by a load: a re-run of the
        // same frame with the same inputs ends in another state.
        if (noisy) acc += uint32_t(++noise);
        ++frame;
        if (sync)
            sync->IncrementFrame();
        else
            backend->AdvanceFrame();
    }

    int logged = 0, compared = 0;
    // Stays -1 until a preferences event arrives.
    int32_t prefsLength = -1;
    std::string chat;
    std::vector<int32_t> events;
    uint32_t noise = 0;
};

uint8_t LocalBits(int32_t f)
{
    // A pure function of the frame, so the reference model can recompute it. It changes almost
    // every frame: 0, 4, 9, 13 for frames 0 to 3.
    return uint8_t((f * 37) >> 3);
}
uint8_t RemoteBits(int32_t f)
{
    // Holds each value for five frames (0 for frames 0 to 4, 1 for 5 to 9, 2 for 10 to 14, then 0
    // again). Repeating the last input is therefore often right, and wrong at each step, which
    // gives both outcomes of a prediction.
    return uint8_t((f / 5) % 3);
}

// Starts `sync` for `players` players of one-byte inputs, the fold game its listener.
void Start(Sync& sync, FoldGame& game, int players)
{
    // The two point at each other: the game steps frames through the synchroniser, which calls
    // back into the game as its listener.
    game.sync = &sync;
    Sync::Config config;
    config.listener = &game;
    config.playerCount = players;
    config.inputSize = 1;
    sync.Init(config);
}

TEST(RollbackSync, BarrierRollbackAndReferenceModel)
{
    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        std::mt19937 rng(seed);
        // The twelve seeds cover each delay from 0 to 3 three times.
        const int delay = int(seed % 4);
        // Declared before the synchroniser, and so destroyed after it, since the synchroniser
        // still hands its saved buffers back to the game when it goes.
        FoldGame game;
        Sync sync;
        Start(sync, game, 2);
        sync.SetFrameDelay(0, delay);
        const std::vector<bool> active{true, true};
        int32_t remoteNext = 0;
        int rejections = 0;
        while (sync.GetFrameCount() < 300)
        {
            // Remote inputs trickle in, up to 7 frames late (so that the barrier is reached at times).
            while (remoteNext <= sync.GetFrameCount() && (rng() % 3 != 0 || remoteNext + 7 < sync.GetFrameCount()))
            {
                GameInput in = Input(0, remoteNext, {RemoteBits(remoteNext)});
                ASSERT_TRUE(sync.AddRemoteInput(1, in));
                ++remoteNext;
            }
            // Rolls back for any wrong prediction the new inputs revealed, before the next frame
            // is built on top of it.
            sync.CheckSimulation();
            // The frame is left at 0 throughout: the synchroniser numbers local inputs itself from
            // its current frame and the delay.
            GameInput local = Input(0, 0, {LocalBits(sync.GetFrameCount())});
            const int32_t code = sync.AddLocalInput(0, local, active, nullptr);
            // A refusal leaves the frame count as it was, so the loop comes round with the same
            // local bits and another chance for remote inputs to arrive. The barrier cannot act
            // before frame 8.
            if (code == kPredictionThreshold)
            {
                ++rejections;
                EXPECT_GE(sync.GetFrameCount(), 8);
                continue;
            }
            ASSERT_EQ(code, kOk);
            game.RunFrame();
        }
        // The last frames may still rest on predictions. The missing inputs are delivered and
        // checked once more, otherwise the state could not be compared with the true one.
        while (remoteNext < sync.GetFrameCount())
        {
            GameInput in = Input(0, remoteNext, {RemoteBits(remoteNext)});
            ASSERT_TRUE(sync.AddRemoteInput(1, in));
            ++remoteNext;
        }
        sync.CheckSimulation();
        // The reference: every frame run once with the true inputs.
        uint32_t expected = 1;
        for (int32_t f = 0; f < sync.GetFrameCount(); ++f)
        {
            // The delay shifts the local input: with a delay of 2, frames 0 and 1 see zero and
            // frame 3 sees the bits made for frame 1, which are 4.
            const uint8_t local = f < delay ? 0 : LocalBits(f - delay);
            expected = expected * 31u + local * 7u;
            // The added 1 is the player number in the game's fold; for player 0 that term is zero
            // and is left out above.
            expected = expected * 31u + RemoteBits(f) * 7u + 1u;
        }
        EXPECT_EQ(game.acc, expected) << "seed " << seed;
        EXPECT_EQ(game.frame, sync.GetFrameCount());
        // Makes sure the run did roll back. Without it, equal results could also come from a run
        // that never mispredicted.
        EXPECT_GT(sync.GetRollbackFrames(), 0) << seed;
        EXPECT_EQ(sync.GetBarrierRejections(), rejections);
    }
}

TEST(RollbackSync, EdgeCases)
{
    FoldGame game;
    Sync sync;
    Start(sync, game, 2);
    const std::vector<bool> active{true, true};
    // Barrier: frame 7 is accepted, frame 8 refused while the (only active) remote queue confirmed nothing.
    const std::vector<bool> remoteOnly{false, true};
    for (int f = 0; f < 8; ++f)
    {
        GameInput in = Input(0, 0, {1});
        ASSERT_EQ(sync.AddLocalInput(0, in, remoteOnly, nullptr), kOk) << f;
        game.RunFrame();
    }
    GameInput refused = Input(0, 0, {1});
    EXPECT_EQ(sync.AddLocalInput(0, refused, remoteOnly, nullptr), kPredictionThreshold);
    EXPECT_EQ(sync.GetBarrierRejections(), 1);
    uint32_t sum = 0;
    // Frame 8 is the current frame, whose starting state is already saved; frame 9 has not been
    // reached and -1 is no frame.
    EXPECT_TRUE(sync.GetFrameChecksum(8, &sum));
    EXPECT_FALSE(sync.GetFrameChecksum(-1, &sum));
    EXPECT_FALSE(sync.GetFrameChecksum(9, &sum));

    // Remote inputs 0..4 (predicted zero, the same) then 5 differs: a rollback to 5 re-runs 3 frames.
    for (int f = 0; f < 5; ++f)
    {
        GameInput in = Input(0, f, {0});
        ASSERT_TRUE(sync.AddRemoteInput(1, in));
    }
    sync.CheckSimulation();
    EXPECT_EQ(game.advances, 0);
    GameInput wrong = Input(0, 5, {9});
    ASSERT_TRUE(sync.AddRemoteInput(1, wrong));
    // The error is noted as soon as the input arrives, but nothing is re-run until CheckSimulation
    // is called.
    EXPECT_EQ(sync.Queue(1).GetFirstIncorrectFrame(), 5);
    sync.CheckSimulation();
    // Frames 5, 6 and 7 are run again, which brings the count back to 8.
    EXPECT_EQ(game.advances, 3);
    EXPECT_EQ(sync.GetRollbackFrames(), 3);
    EXPECT_EQ(sync.GetFrameCount(), 8);

    // Sync on frame while the remote is behind: fails, and the next check re-runs from the frame.
    EXPECT_FALSE(sync.SyncOnFrame(true, active));
    EXPECT_EQ(sync.GetRerunFrame(), 8);
    const int before = game.loads;
    // The state of frame 8 is loaded although no prediction was wrong. As 8 is also the current
    // frame, no frame has to be run again.
    sync.CheckSimulation();
    EXPECT_EQ(game.loads, before + 1);
    EXPECT_EQ(sync.GetFrameCount(), 8);

    // Once everyone confirmed frame 8, a new generation starts at 9 and old-generation inputs are dropped.
    for (int f = 6; f <= 8; ++f)
    {
        // These match what was predicted from the 9 of frame 5, so the check after them has
        // nothing to correct.
        GameInput in = Input(0, f, {9});
        ASSERT_TRUE(sync.AddRemoteInput(1, in));
    }
    sync.CheckSimulation();
    // The local input for frame 8 is stored but the frame is not run. The count is still 8 when
    // SyncOnFrame is called, which makes the new generation 8 + 1 = 9.
    GameInput local = Input(0, 0, {1});
    ASSERT_EQ(sync.AddLocalInput(0, local, active, nullptr), kOk);
    EXPECT_TRUE(sync.SyncOnFrame(true, active));
    EXPECT_EQ(sync.GetGeneration(), 9);
    GameInput stale = Input(0, 9, {4});
    // True here means only that the input was no error. The queue's last generation staying at 0
    // shows that it was not stored.
    EXPECT_TRUE(sync.AddRemoteInput(1, stale));
    EXPECT_EQ(sync.Queue(1).LastAddedGeneration(), 0);
    GameInput fresh = Input(9, 9, {4});
    EXPECT_TRUE(sync.AddRemoteInput(1, fresh));
    EXPECT_EQ(sync.Queue(1).LastAddedGeneration(), 9);
    EXPECT_FALSE(sync.AddRemoteInput(5, fresh)); // no such queue
}

// The frame a disconnect goes back to comes of what a peer sent (its last input, or the frame another peer says it
// stopped at). Going back never skips a prediction proved wrong before it (the frames from there are re-run), and a
// frame beyond the current one or older than the saved frames reach back is refused: the session goes on, and never
// ends the process.
TEST(RollbackSync, GoingBackReRunsEveryWrongPredictionAndRefusesFramesItCannotLoad)
{
    // Every case starts at frame 12. With frame 5 proved wrong, going to 7 has to start from 5
    // instead and re-runs 12 - 5 = 7 frames; going to 3 already covers it and re-runs 12 - 3 = 9.
    const struct
    {
        const char* what;
        int32_t seekTo;
        bool wrongAt5; // a peer's input proves the prediction of frame 5 wrong first
        int advances;  // frames re-run
    } cases[] = {
        {"to a frame after a wrong prediction", 7, true, 7},
        {"to a frame before it", 3, true, 9},
        {"to a frame beyond the current one", 13, false, 0},
        {"to a frame older than the saved ones", 1, false, 0},
    };
    for (const auto& c : cases)
    {
        FoldGame game;
        Sync sync;
        Start(sync, game, 2);
        const std::vector<bool> active{true, true};
        // The peer's frames 0 to 4 as predicted; the game runs on to the prediction barrier (frame 12), the saved
        // frames reaching back to frame 3.
        for (int f = 0; f < 5; ++f)
        {
            GameInput in = Input(0, f, {0});
            ASSERT_TRUE(sync.AddRemoteInput(1, in)) << c.what;
        }
        // The condition itself adds the local input, so the loop ends at the first refusal: the
        // peer's last confirmed frame is 4, and 4 + 8 = 12.
        for (GameInput in = Input(0, 0, {1}); sync.AddLocalInput(0, in, active, nullptr) == kOk; in = Input(0, 0, {1}))
            game.RunFrame();
        ASSERT_EQ(sync.GetFrameCount(), 12) << c.what;
        if (c.wrongAt5)
        {
            GameInput wrong = Input(0, 5, {9});
            ASSERT_TRUE(sync.AddRemoteInput(1, wrong)) << c.what;
            ASSERT_EQ(sync.Queue(1).GetFirstIncorrectFrame(), 5) << c.what;
        }
        const int before = game.advances;
        sync.AdjustSimulation(c.seekTo);
        EXPECT_EQ(game.advances - before, c.advances) << c.what;
        // Whether it went back or was refused, the game must end on the frame it was on, with no
        // wrong prediction left pending.
        EXPECT_EQ(sync.GetFrameCount(), 12) << c.what;
        EXPECT_EQ(sync.Queue(1).GetFirstIncorrectFrame(), GameInput::NullFrame) << c.what;
    }
}

TEST(RollbackSync, SavedStatesAreFreed)
{
    FoldGame game;
    {
        // The inner block destroys the synchroniser while the game still exists to count the
        // frees. With 25 frames, more than the saved states reach back, both the states replaced
        // on the way and those left at the end have to be returned.
        Sync sync;
        Start(sync, game, 1);
        for (int f = 0; f < 25; ++f)
            sync.IncrementFrame();
    }
    EXPECT_EQ(game.frees, 2 * game.saves);
}

// ---- session and backends ----

TEST(RollbackSession, Forwarding)
{
    RollbackSession session;
    uint8_t bytes[4] = {};
    int32_t flags = 0, handle = 0;
    // Before a backend is started, calls answer with an error code and the confirmed frame is -1.
    EXPECT_EQ(session.GetConfirmedFrame(), -1);
    EXPECT_EQ(session.AddLocalInput(0, bytes, 1), kNoBackend);
    EXPECT_EQ(session.SynchronizeInputs(bytes, 1, &flags), kNoBackend);
    EXPECT_EQ(session.Poll(), kNoBackend);
    EXPECT_EQ(session.SyncOnFrame(true), kNoBackend);

    FoldGame game;
    EXPECT_EQ(session.StartSession(&game, "g", 1, 1, 4000, 0, false, false), kOk);
    EXPECT_EQ(session.SetRandomInput(true), kUnsupported);
    EXPECT_EQ(session.SetInputFrameDelay(2), kUnsupported);
    EXPECT_EQ(session.GetConfirmedFrame(), -1);
    // Starting again on the same session replaces the backend: random input, refused a moment ago,
    // is now accepted.
    EXPECT_EQ(session.StartSyncTest(&game, "g", 2, 1, false, false), kOk);
    EXPECT_EQ(session.SetRandomInput(true), kOk);
    EXPECT_EQ(session.GetConfirmedFrame(), 0);
    SessionPlayer player;
    // Player numbers count from 1 and handles from 0, so with two players number 3 is out of range
    // and number 2 gets handle 1.
    player.playerNumber = 3;
    EXPECT_EQ(session.AddPlayer(player, &handle), kPlayerOutOfRange);
    player.playerNumber = 2;
    EXPECT_EQ(session.AddPlayer(player, &handle), kOk);
    EXPECT_EQ(handle, 1);
}

TEST(RollbackBackends, SinglePlayer)
{
    // A plain session runs at the first poll. A manual one waits for StartGame, and one that wants
    // preferences refuses StartGame until they have been set.
    struct Case
    {
        bool manual, prefs;
        int32_t startBeforePrefs; // StartGame's answer before preferences
        bool runsAtFirstPoll;
    } cases[] = {{false, false, kUnsupported, true}, {true, false, kOk, false}, {false, true, kInvalidRequest, false}};
    for (const Case& c : cases)
    {
        FoldGame game;
        game.players = 1;
        RollbackSession session;
        session.StartSession(&game, "g", 1, 1, 0, 0, c.manual, c.prefs);
        game.backend = session.GetBackend();
        uint8_t one = 1;
        // Input is refused until the session is running.
        EXPECT_EQ(session.AddLocalInput(0, &one, 1), kNotSynchronized);
        session.Poll();
        const bool running = !game.events.empty() && game.events.back() == kEventRunning;
        EXPECT_EQ(running, c.runsAtFirstPoll) << c.manual << c.prefs;
        if (c.manual || c.prefs)
        {
            const int32_t start = session.StartGame();
            EXPECT_EQ(start, c.startBeforePrefs);
            if (c.prefs)
            {
                // The limit is 800 bytes inclusive. The refused call must not count as having set
                // the preferences; the one that fits is reported back through the listener.
                std::vector<uint8_t> big(801, 1);
                EXPECT_EQ(session.SetPlayerPrefs(big.data(), 801), kPrefsTooLong);
                EXPECT_EQ(session.SetPlayerPrefs(big.data(), 800), kOk);
                EXPECT_EQ(game.prefsLength, 800);
                EXPECT_EQ(session.StartGame(), kOk);
            }
            session.Poll();
            EXPECT_EQ(game.events.back(), kEventRunning);
            if (c.prefs)
            {
                // Once the session runs, preferences can no longer be changed.
                EXPECT_EQ(session.SetPlayerPrefs(&one, 1), kInvalidRequest);
            }
        }
        const uint8_t a = 1, b = 2;
        // Two inputs for the same frame are merged rather than the later one winning: 1 and 2 read
        // back as 3.
        EXPECT_EQ(session.AddLocalInput(0, &a, 1), kOk);
        EXPECT_EQ(session.AddLocalInput(0, &b, 1), kOk);
        uint8_t out[30] = {};
        // Starts at -1 so that the 0 expected below proves the call wrote it.
        int32_t flags = -1;
        EXPECT_EQ(session.SynchronizeInputs(out, 30, &flags), kOk);
        EXPECT_EQ(out[0], 3);
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(session.AdvanceFrame(), kOk);
        EXPECT_EQ(session.GetConfirmedFrame(), 0);
        // Advancing cleared the merged input, so the new frame reads 0 until something is added.
        session.SynchronizeInputs(out, 1, &flags);
        EXPECT_EQ(out[0], 0);
        // The length is given as -1 with a zero-terminated text, and the whole text arrives at the
        // session's own listener.
        EXPECT_EQ(session.SendChat("hello", -1), kOk);
        EXPECT_EQ(game.chat, "hello");
    }
}

// Returns void because the fatal ASSERT macros require it; a failure inside ends only this helper,
// not the test that called it.
void RunSyncTest(FoldGame& game, RollbackSession& session, int frames, bool randomInput)
{
    session.StartSyncTest(&game, "g", game.players, 1, false, false);
    session.SetRandomInput(randomInput);
    // Has to be set before any frame runs, since both the frames run here and the re-runs started
    // by the backend go through it.
    game.backend = session.GetBackend();
    session.Poll();
    for (int f = 0; f < frames; ++f)
    {
        session.Poll();
        const uint8_t bits = LocalBits(f);
        ASSERT_EQ(session.AddLocalInput(0, &bits, 1), kOk);
        game.RunFrame();
    }
}

TEST(RollbackBackends, SyncTest)
{
    {
        FoldGame game;
        game.players = 3;
        RollbackSession session;
        RunSyncTest(game, session, 200, true);
        const auto* backend = static_cast<SyncTestBackend*>(session.GetBackend());
        // Random inputs have to be the same on the re-run as on the first run, or the states would
        // differ.
        EXPECT_EQ(backend->Mismatches(), 0);
        EXPECT_EQ(game.advances, 199); // every frame re-run once but the first (after the initial marker)
        EXPECT_EQ(backend->LastVerifiedFrame(), 200);
        EXPECT_EQ(session.GetConfirmedFrame(), 199);
    }
    {
        FoldGame game;
        game.noisy = true;
        RollbackSession session;
        // Capturing starts before the run, because the mismatch reports go to the error stream
        // while the frames are running.
        testing::internal::CaptureStderr();
        RunSyncTest(game, session, 5, false);
        const std::string err = testing::internal::GetCapturedStderr();
        // Of 5 frames the first is not re-run, which leaves 4 mismatches. Each one logs two states
        // and compares them once, hence 8 and 4.
        EXPECT_EQ(static_cast<SyncTestBackend*>(session.GetBackend())->Mismatches(), 4);
        EXPECT_EQ(game.logged, 8);
        EXPECT_EQ(game.compared, 4);
        EXPECT_NE(err.find("Checksum for frame 2 does not match saved ("), std::string::npos) << err;
    }
    {
        // No comparison on the frame of a sync-on-frame call and the frame after it.
        FoldGame game;
        RollbackSession session;
        RunSyncTest(game, session, 3, false);
        session.SyncOnFrame(true);
        const int before = game.advances;
        for (int f = 0; f < 3; ++f)
        {
            const uint8_t bits = 1;
            session.AddLocalInput(0, &bits, 1);
            game.RunFrame();
        }
        // Three frames would normally add three re-runs; two are skipped, which leaves one.
        EXPECT_EQ(game.advances, before + 1);
    }
}

} // namespace

// ---- transport and settings ----

namespace
{

// Records which callback a datagram reached: plain messages are kept by content, relay messages
// only counted.
struct Received final : Udp::Callbacks
{
    std::vector<std::string> msgs;
    int relay = 0;
    void OnMsg(const NetAddress&, const uint8_t* data, size_t length) override
    {
        msgs.emplace_back(reinterpret_cast<const char*>(data), length);
    }
    void OnRelayMsg(const NetAddress&, const UdpRelayMsg&, size_t) override { ++relay; }
};

TEST(RollbackTransport, LoopbackDatagramsAreSorted)
{
    PollList poll;
    Received got;
    Udp a, b;
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real port is
    // read back from the socket below.
    a.Init(0, &poll, &got);
    // This side only sends, so it needs neither a poll list nor callbacks.
    b.Init(0, nullptr, nullptr);
    auto* socket = static_cast<UdpSocket*>(a.Socket());
    ASSERT_TRUE(socket->Valid());
    const NetAddress to{0x7F000001u, socket->BoundPort()};
    const std::string hello = "hello";
    b.SendDatagram(reinterpret_cast<const uint8_t*>(hello.data()), hello.size(), to);
    uint8_t relay[64] = {};
    UdpRelayMsg ping;
    const size_t relayLength = EncodeRelayMsg(ping, relay);
    ASSERT_GT(relayLength, 8u);
    b.SendDatagram(relay, relayLength, to);
    b.SendDatagram(relay, 9, to); // tagged but cut short: dropped
    // Delivery may take a moment even on loopback, so it polls up to 200 times with a millisecond
    // in between, and a lost datagram fails the test rather than hanging it.
    for (int i = 0; i < 200 && a.packetsReceived < 3; ++i)
    {
        poll.Poll();
        if (a.packetsReceived < 3) usleep(1000);
    }
    // The cut-short datagram counts as received as well as malformed: one plain, one relay and one
    // malformed make 3.
    EXPECT_EQ(a.packetsReceived, 3u);
    EXPECT_EQ(b.packetsSent, 3u);
    EXPECT_EQ(got.msgs, std::vector<std::string>{hello});
    EXPECT_EQ(got.relay, 1);
    EXPECT_EQ(a.malformedRelay, 1u);
}

TEST(RollbackSettings, EnvironmentFlags)
{
    // A flag is on for the word TRUE or for a leading number other than zero, so "50ms" is on and
    // reads as 50, while "yes" is off.
    struct Case
    {
        const char* value;
        bool flag;
        int32_t number;
    } cases[] = {{"TRUE", true, 0}, {"1", true, 1}, {"7", true, 7},     {"0", false, 0},  {"false", false, 0},
                 {"yes", false, 0}, {"", false, 0}, {"50ms", true, 50}, {"abc", false, 0}};
    for (const Case& c : cases)
    {
        // The final 1 makes setenv overwrite the value left by the case before.
        setenv("rollback_test_setting", c.value, 1);
        EXPECT_EQ(EnvFlag("rollback_test_setting"), c.flag) << c.value;
        EXPECT_EQ(EnvInt("rollback_test_setting"), c.number) << c.value;
    }
    unsetenv("rollback_test_setting");
    EXPECT_FALSE(EnvFlag("rollback_test_setting"));
    EXPECT_EQ(EnvInt("rollback_test_setting"), 0);
}

} // namespace

namespace
{

TEST(RollbackSettings, AssertionReportEndsTheProcessWithStatusOne)
{
    // The statement runs in a child process, so its exit does not end the test program. The
    // pattern is matched against the child's error output, with the process id left open because
    // it differs on every run.
    EXPECT_EXIT(Rollback::AssertionReport("frame >= 0", "multiplayer/lib/sync", 12), testing::ExitedWithCode(1),
                "Assertion: frame >= 0 @ multiplayer/lib/sync:12 \\(pid:[0-9]+\\)");
}

} // namespace
