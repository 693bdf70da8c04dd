// The two backends that run without a network: single player (one local player whose input is handed back as it
// was added) and the sync test (every frame is saved, re-run from the last verified frame and compared by checksum).
// Both raise the running event themselves and echo chat and preferences as events.
#pragma once

#include "Multiplayer/Lib/GameInput.h"
#include "Multiplayer/Lib/Session.h"
#include "Multiplayer/Lib/Sync.h"

#include <vector>

namespace Rollback
{

class SinglePlayerBackend final : public Backend
{
  public:
    SinglePlayerBackend(SessionListener* listener, bool manualStart, bool playerPrefs);
    int32_t Poll() override;
    int32_t AddPlayer(const SessionPlayer& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t SynchronizeInputs(uint8_t* bytes, int32_t size, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SyncOnFrame(bool) override { return kOk; }
    int32_t StartGame() override;
    int32_t SendChat(const char* text, int32_t to) override;
    int32_t SetPlayerPrefs(const uint8_t* bytes, uint32_t length) override;
    int32_t GetConfirmedFrame() override { return m_frame; }

  private:
    SessionListener* m_listener;
    bool m_running = false;
    int32_t m_frame = -1;
    uint8_t m_input[kGameInputCapacity] = {};
    bool m_manualStart, m_playerPrefs;
    bool m_prefsSet = false, m_startRequested = false;
};

class SyncTestBackend final : public Backend
{
  public:
    SyncTestBackend(SessionListener* listener, int32_t playerCount, int32_t inputSize, bool manualStart,
                    bool playerPrefs);
    ~SyncTestBackend() override;
    int32_t Poll() override;
    int32_t AddPlayer(const SessionPlayer& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t SynchronizeInputs(uint8_t* bytes, int32_t size, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SyncOnFrame(bool) override;
    int32_t SetRandomInput(bool on) override;
    int32_t StartGame() override;
    int32_t SendChat(const char* text, int32_t to) override;
    int32_t SetPlayerPrefs(const uint8_t* bytes, uint32_t length) override;
    int32_t SetPlayerPrefsFor(const uint8_t* bytes, uint32_t length, int32_t player) override;
    int32_t GetConfirmedFrame() override;

    // Frames whose re-run did not give the saved checksum (or frame number).
    int32_t Mismatches() const { return m_mismatches; }
    int32_t LastVerifiedFrame() const { return m_lastVerifiedFrame; }
    const Sync& GetSync() const { return m_sync; }

  private:
    struct Checkpoint
    {
        int32_t frame = -1;
        uint32_t checksum = 0;
        std::vector<uint8_t> state;
        std::vector<GameInput> inputs;
    };
    uint8_t NextRandom();

    SessionListener* m_listener;
    Sync m_sync;
    int32_t m_playerCount, m_inputSize;
    int32_t m_lastVerifiedFrame = 0;
    int32_t m_syncOnFrameMarker = -1;
    bool m_rollingBack = false;
    bool m_running = false;
    bool m_randomInput = true;
    bool m_manualStart, m_playerPrefs;
    bool m_startRequested = false, m_prefsSet = false;
    std::vector<GameInput> m_currentInputs, m_lastInputs;
    Checkpoint m_checkpoint;
    int32_t m_mismatches = 0;
    uint32_t m_random = 0x2545f491u;
};

} // namespace Rollback
