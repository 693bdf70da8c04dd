// The frame bookkeeper of the rollback backends: counts frames, has the engine save the state after every frame into
// a ring of ten with a checksum, holds one input queue per player, refuses local input beyond the prediction barrier,
// rolls back and re-runs frames when a prediction failed, and starts new generations.
#pragma once

#include "Multiplayer/Lib/ConnectStatus.h"
#include "Multiplayer/Lib/InputQueue.h"
#include "Multiplayer/Lib/Session.h"

#include <vector>

namespace Rollback
{

inline constexpr int kSavedFrames = 10;
inline constexpr int kMaxPredictionFrames = 8;

// Fletcher-32 over signed 16-bit little-endian words, an odd last byte added unsigned.
uint32_t StateChecksum(const uint8_t* data, int32_t length);

class Sync
{
  public:
    struct Config
    {
        SessionListener* listener = nullptr;
        int32_t predictionFrames = kMaxPredictionFrames;
        int32_t playerCount = 0;
        int32_t inputSize = 0;
    };
    struct SavedFrame
    {
        uint8_t* state = nullptr;
        int32_t stateSize = 0;
        uint8_t* second = nullptr;
        int32_t secondSize = 0;
        int32_t frame = -1;
        uint32_t checksum = 0;
    };

    explicit Sync(const ConnectStatus* connectStatus = nullptr) : m_connectStatus(connectStatus) {}
    ~Sync();
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    void Init(const Config& config);

    // 0 with the inputs the queue stored, or 4 at the prediction barrier.
    int32_t AddLocalInput(int queue, GameInput& input, const std::vector<bool>& activePlayers,
                          std::vector<GameInput>* stored);
    // A peer's input: dropped when of an older generation, refused (false, nothing changed) when it breaks the
    // queue's rules.
    bool AddRemoteInput(int queue, GameInput& input);
    // The inputs of all players for the current frame (predicted where missing); answers the disconnect bit set.
    int32_t SynchronizeInputs(uint8_t* out, int32_t size);
    int32_t GetConfirmedInputs(uint8_t* out, int32_t size, int32_t frame);

    void IncrementFrame();
    void CheckSimulation();
    void AdjustSimulation(int32_t seekTo);
    void LoadFrame(int32_t frame);
    void SaveCurrentFrame();
    const SavedFrame& GetLastSavedFrame() const;
    bool GetFrameChecksum(int32_t frame, uint32_t* checksum) const;
    bool SyncOnFrame(bool newGeneration, const std::vector<bool>& activePlayers);

    void SetLastConfirmedFrame(int32_t frame) { m_lastConfirmedFrame = frame; }
    void SetFrameDelay(int queue, int frames) { m_queues[size_t(queue)].SetFrameDelay(frames); }
    void AdjustFrameDelay(int queue, int target) { m_queues[size_t(queue)].AdjustFrameDelay(target); }
    int GetFrameDelay(int queue) const { return m_queues[size_t(queue)].GetFrameDelay(); }

    int32_t GetFrameCount() const { return m_frameCount; }
    bool InRollback() const { return m_rollingBack; }
    int32_t GetGeneration() const { return m_generation; }
    int32_t GetLastSavedFrameNumber() const { return m_lastSavedFrame; }
    int32_t GetLastConfirmedFrame() const { return m_lastConfirmedFrame; }
    int32_t GetRollbackFrames() const { return m_rollbackFrames; }
    int32_t GetBarrierRejections() const { return m_barrierRejections; }
    int32_t GetRerunFrame() const { return m_rerunFrame; }
    int QueueCount() const { return int(m_queues.size()); }
    InputQueue& Queue(int i) { return m_queues[size_t(i)]; }

  private:
    int32_t MinConfirmedFrame(const std::vector<bool>& activePlayers);
    int32_t GatherInputs(uint8_t* out, int32_t size, int32_t frame, bool confirmed);
    void FreeSlot(SavedFrame& slot);

    Config m_config;
    SavedFrame m_saved[kSavedFrames];
    int32_t m_lastSavedFrame = -1;
    bool m_rollingBack = false;
    int32_t m_lastConfirmedFrame = -1;
    int32_t m_generation = 0;
    int32_t m_resetOnFrame = -1;
    int32_t m_rerunFrame = -1;
    int32_t m_frameCount = 0;
    int32_t m_maxPredictionFrames = kMaxPredictionFrames;
    int32_t m_rollbackFrames = 0;
    int32_t m_barrierRejections = 0;
    std::vector<InputQueue> m_queues;
    const ConnectStatus* m_connectStatus = nullptr;
};

} // namespace Rollback
