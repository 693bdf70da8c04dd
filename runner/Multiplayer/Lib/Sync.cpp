// The frame synchroniser: saved frames, checksums, the prediction barrier, rollbacks and generations.
#include "Multiplayer/Lib/Sync.h"

#include "Multiplayer/Lib/Log.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Rollback
{

static const char kFile[] = "multiplayer/lib/sync";

uint32_t StateChecksum(const uint8_t* data, int32_t length)
{
    // 32-bit sums with wrap-around; the reductions shift arithmetically. Within a block of n words the running sums
    // close to a = a0 + sum(w[i]) and b = b0 + n * a0 + sum((n - i) * w[i]), exact modulo 2^32. The weighted sum is
    // built in 8 interleaved lanes, each with its own running sums (vector additions only): lane j over its m words
    // gives S[j] = sum(w) and T[j] = sum((m - k) * w[j + 8k]), and n - i = 8(m - k) - j + (n - 8m).
    using I16x8 = int16_t __attribute__((vector_size(16)));
    using I32x4 = int32_t __attribute__((vector_size(16)));
    using U32x4 = uint32_t __attribute__((vector_size(16)));
    static_assert(std::endian::native == std::endian::little, "the words are read as stored");
    uint32_t a = 0xffff, b = 0xffff;
    auto fold = [](uint32_t v) { return (v & 0xffffu) + uint32_t(int32_t(v) >> 16); };
    auto word = [](const uint8_t* at) { return uint32_t(int32_t(int16_t(uint16_t(at[0] | (at[1] << 8))))); };
    int32_t words = length / 2;
    const uint8_t* p = data;
    while (words > 0)
    {
        const int32_t block = words < 360 ? words : 360;
        words -= block;
        U32x4 laneLo = {}, laneHi = {}, runLo = {}, runHi = {};
        const int32_t rows = block / 8;
        for (int32_t k = 0; k < rows; ++k)
        {
            I16x8 v;
            std::memcpy(&v, p + 16 * k, 16);
            laneLo += __builtin_convertvector(__builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3), I32x4),
                                              U32x4);
            laneHi += __builtin_convertvector(__builtin_convertvector(__builtin_shufflevector(v, v, 4, 5, 6, 7), I32x4),
                                              U32x4);
            runLo += laneLo;
            runHi += laneHi;
        }
        uint32_t sum = 0, weighted = 0;
        for (uint32_t j = 0; j < 4; ++j)
        {
            sum += laneLo[j] + laneHi[j];
            weighted += 8 * runLo[j] - j * laneLo[j] + 8 * runHi[j] - (j + 4) * laneHi[j];
        }
        weighted += uint32_t(block - 8 * rows) * sum;
        for (int32_t i = 8 * rows; i < block; ++i)
        {
            const uint32_t w = word(p + 2 * i);
            sum += w;
            weighted += uint32_t(block - i) * w;
        }
        p += 2 * size_t(block);
        b += uint32_t(block) * a + weighted;
        a += sum;
        a = fold(a);
        b = fold(b);
    }
    if (length & 1)
    {
        a += data[length - 1];
        b += a;
    }
    return ((b & 0xffff0000u) + (b << 16)) | (uint32_t(int32_t(a) >> 16) + (a & 0xffffu));
}

Sync::~Sync()
{
    for (SavedFrame& slot : m_saved)
        FreeSlot(slot);
}

void Sync::FreeSlot(SavedFrame& slot)
{
    if (slot.state && m_config.listener) m_config.listener->FreeBuffer(slot.state);
    if (slot.second && m_config.listener) m_config.listener->FreeBuffer(slot.second);
    slot.state = nullptr;
    slot.second = nullptr;
    slot.stateSize = 0;
    slot.secondSize = 0;
}

void Sync::Init(const Config& config)
{
    m_config = config;
    m_frameCount = 0;
    m_rollingBack = false;
    m_rollbackFrames = 0;
    m_barrierRejections = 0;
    m_maxPredictionFrames = config.predictionFrames;
    m_queues.assign(size_t(config.playerCount > 0 ? config.playerCount : 0), InputQueue());
    for (size_t i = 0; i < m_queues.size(); ++i)
        m_queues[i].Init(int(i), config.inputSize);
}

int32_t Sync::MinConfirmedFrame(const std::vector<bool>& activePlayers)
{
    int32_t minimum = -1;
    for (size_t i = 0; i < m_queues.size(); ++i)
    {
        if (!activePlayers[i]) continue;
        const int32_t confirmed = m_queues[i].GetLastConfirmedFrame();
        Log("considering last confirmed frame %d reported by queue %d.\n", confirmed, int(i));
        if (confirmed == -1) continue;
        if (minimum == -1 || confirmed < minimum) minimum = confirmed;
    }
    return minimum;
}

int32_t Sync::AddLocalInput(int queue, GameInput& input, const std::vector<bool>& activePlayers,
                            std::vector<GameInput>* stored)
{
    RB_ASSERT(kFile, activePlayers.size() == size_t(m_config.playerCount));
    int32_t minConfirmed = MinConfirmedFrame(activePlayers);
    // An active queue that has confirmed nothing yet holds the barrier at its start, and one that has confirmed
    // nothing of the current generation holds it at the generation's start (its older frames were dropped when the
    // generation began): a peer whose first input is late must not let the simulation run further ahead than the
    // saved frames reach back.
    for (size_t i = 0; i < m_queues.size(); ++i)
    {
        if (!activePlayers[i]) continue;
        if (m_queues[i].LastAddedFrame() == -1)
            minConfirmed = -1;
        else if (m_queues[i].LastAddedGeneration() < m_generation && minConfirmed != -1)
            minConfirmed = std::min(minConfirmed, m_generation - 1);
    }
    if (m_frameCount >= m_maxPredictionFrames && m_frameCount - minConfirmed >= m_maxPredictionFrames)
    {
        ++m_barrierRejections;
        Log("Rejecting input from emulator: reached prediction barrier.\n");
        if (stored) stored->clear();
        return kPredictionThreshold;
    }
    if (m_frameCount == 0) SaveCurrentFrame();
    Log("Sending undelayed local frame (%d, %d) to queue %d.\n", m_generation, m_frameCount, queue);
    input.generation = m_generation;
    input.frame = m_frameCount;
    std::vector<GameInput> added = m_queues[size_t(queue)].AddInput(input);
    if (stored) *stored = std::move(added);
    return kOk;
}

bool Sync::AddRemoteInput(int queue, GameInput& input)
{
    if (queue < 0 || size_t(queue) >= m_queues.size()) return false;
    if (input.generation < m_generation)
    {
        Log("Dropping received input from old generation frame (%d, %d).\n", input.generation, input.frame);
        return true;
    }
    if (const char* why = m_queues[size_t(queue)].CheckInput(input))
    {
        Log("Refusing input (%d, %d) for queue %d: %s.\n", input.generation, input.frame, queue, why);
        return false;
    }
    m_queues[size_t(queue)].AddInput(input);
    return true;
}

int32_t Sync::GatherInputs(uint8_t* out, int32_t size, int32_t frame, bool confirmed)
{
    RB_ASSERT(kFile, size >= m_config.playerCount * m_config.inputSize);
    std::memset(out, 0, size_t(size));
    int32_t flags = 0;
    for (size_t i = 0; i < m_queues.size(); ++i)
    {
        GameInput input;
        input.Init(nullptr, m_config.inputSize > 0 ? m_config.inputSize : 1);
        if (m_connectStatus && m_connectStatus[i].Disconnected() && frame > m_connectStatus[i].lastFrame)
            flags |= 1 << i;
        else if (confirmed)
            m_queues[i].GetConfirmedInput(frame, &input);
        else
            m_queues[i].GetInput(m_generation, frame, &input);
        std::memcpy(out + i * size_t(m_config.inputSize), input.bits, size_t(m_config.inputSize));
    }
    return flags;
}

int32_t Sync::SynchronizeInputs(uint8_t* out, int32_t size)
{
    return GatherInputs(out, size, m_frameCount, false);
}

int32_t Sync::GetConfirmedInputs(uint8_t* out, int32_t size, int32_t frame)
{
    return GatherInputs(out, size, frame, true);
}

void Sync::IncrementFrame()
{
    ++m_frameCount;
    SaveCurrentFrame();
}

void Sync::SaveCurrentFrame()
{
    SavedFrame& slot = m_saved[m_frameCount % kSavedFrames];
    FreeSlot(slot);
    slot.frame = m_frameCount;
    if (m_config.listener)
        m_config.listener->SaveGameState(&slot.state, &slot.stateSize, &slot.second, &slot.secondSize);
    slot.checksum = StateChecksum(slot.state, slot.state ? slot.stateSize : 0);
    Log("=== Saved frame info %d (size: %d  checksum: %08x).\n", slot.frame, slot.stateSize, slot.checksum);
    m_lastSavedFrame = m_frameCount;
}

const Sync::SavedFrame& Sync::GetLastSavedFrame() const
{
    const int32_t frame = m_lastSavedFrame < 0 ? 0 : m_lastSavedFrame;
    return m_saved[frame % kSavedFrames];
}

bool Sync::GetFrameChecksum(int32_t frame, uint32_t* checksum) const
{
    if (frame < 0) return false;
    const SavedFrame& slot = m_saved[frame % kSavedFrames];
    if (slot.frame != frame) return false;
    *checksum = slot.checksum;
    return true;
}

void Sync::LoadFrame(int32_t frame)
{
    RB_ASSERT(kFile, frame >= 0);
    SavedFrame& slot = m_saved[frame % kSavedFrames];
    RB_ASSERT(kFile, slot.frame == frame);
    Log("=== Loading frame info %d (size: %d  checksum: %08x).\n", slot.frame, slot.stateSize, slot.checksum);
    RB_ASSERT(kFile, slot.state && slot.stateSize);
    m_config.listener->LoadGameState(slot.state, slot.stateSize, slot.second, slot.secondSize);
    m_frameCount = slot.frame;
    m_lastSavedFrame = slot.frame;
}

void Sync::CheckSimulation()
{
    int32_t firstIncorrect = GameInput::NullFrame;
    for (size_t i = 0; i < m_queues.size(); ++i)
    {
        const int32_t incorrect = m_queues[i].GetFirstIncorrectFrame();
        Log("considering incorrect frame %d reported by queue %d.\n", incorrect, int(i));
        if (incorrect != GameInput::NullFrame && (firstIncorrect == GameInput::NullFrame || incorrect < firstIncorrect))
            firstIncorrect = incorrect;
    }
    if (firstIncorrect == GameInput::NullFrame && m_rerunFrame == -1)
    {
        Log("prediction ok.  proceeding.\n");
        return;
    }
    Log("rerunning frame. first_incorrect: %d, _rerun_frame: %d.\n", firstIncorrect, m_rerunFrame);
    int32_t seekTo = firstIncorrect;
    if (seekTo == GameInput::NullFrame || (m_rerunFrame != -1 && m_rerunFrame < seekTo)) seekTo = m_rerunFrame;
    m_rerunFrame = -1;
    AdjustSimulation(seekTo);
}

void Sync::AdjustSimulation(int32_t seekTo)
{
    const int32_t frameCount = m_frameCount;
    // The frame to go back to comes of what peers sent (a disconnect, a frame their input shows wrong): the frames a
    // prediction got wrong are re-run too, and a frame beyond the current one, before the generation's start or older
    // than the saved frames reach back is none to go back to.
    for (const InputQueue& q : m_queues)
        if (const int32_t incorrect = q.GetFirstIncorrectFrame(); incorrect != GameInput::NullFrame)
            seekTo = std::min(seekTo, incorrect);
    const SavedFrame& saved = m_saved[(seekTo < 0 ? 0 : seekTo) % kSavedFrames];
    if (seekTo < m_generation || seekTo > m_frameCount || saved.frame != seekTo || !saved.state || !saved.stateSize)
    {
        Log("Not going back from %d to %d: that frame is not saved.\n", m_frameCount, seekTo);
        return;
    }
    Log("Reset from: %d, to: %d. Now catching up one frame at the time!\n", m_frameCount, seekTo);
    m_rollbackFrames += m_frameCount - seekTo;
    m_rollingBack = true;
    LoadFrame(seekTo);
    RB_ASSERT(kFile, m_frameCount == seekTo);
    for (InputQueue& q : m_queues)
        q.ResetPrediction(m_frameCount);
    m_resetOnFrame = -1;
    const int32_t count = frameCount - seekTo;
    for (int32_t i = 0; i < count; ++i)
    {
        m_config.listener->AdvanceFrame();
        if (m_resetOnFrame != -1)
        {
            RB_ASSERT(kFile, m_resetOnFrame == m_frameCount - 1);
            break;
        }
    }
    RB_ASSERT(kFile, m_frameCount <= frameCount);
    m_rollingBack = false;
    Log("---\n");
}

bool Sync::SyncOnFrame(bool newGeneration, const std::vector<bool>& activePlayers)
{
    const int32_t minConfirmed = MinConfirmedFrame(activePlayers);
    Log("SyncOnFrame _framecount: %d, min_confirmed_frame: %d.\n", m_frameCount, minConfirmed);
    if (minConfirmed != -1 && minConfirmed < m_frameCount)
    {
        if (m_rerunFrame == -1) m_rerunFrame = m_frameCount;
        return false;
    }
    Log("SyncOnFrame sync succeeded!.\n");
    if (!newGeneration) return true;
    // A sync that failed at a later frame belongs to the frames the new generation drops: none of them is re-run.
    m_rerunFrame = -1;
    m_resetOnFrame = m_frameCount;
    m_lastConfirmedFrame = m_frameCount;
    m_generation = m_frameCount + 1;
    for (InputQueue& q : m_queues)
    {
        q.DiscardFrames(m_generation, m_generation);
        q.ResetPrediction(m_frameCount);
    }
    return true;
}

} // namespace Rollback
