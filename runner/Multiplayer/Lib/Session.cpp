// The session's operations: each forwards to the current backend.
#include "Multiplayer/Lib/Session.h"

#include "Multiplayer/Lib/Backends.h"

namespace Rollback
{

// Picks and owns the one backend behind a session, then passes each later operation to it. A start
// call has to come first, or the operations find a null pointer and answer with an error code. The
// statistics are a separate copy that only Poll refreshes, so between polls they show the state
// after the last one.
int32_t RollbackSession::StartSession(SessionListener* listener, const char* gameName, int32_t playerCount,
                                      int32_t inputSize, uint16_t localPort, uint64_t value, bool manualStart,
                                      bool playerPrefs)
{
    if (playerCount == 1)
    {
        // Destroys the old backend before the next is constructed; the assignment alone would
        // build the new one first, and both would exist for a while.
        m_backend.reset();
        m_backend = std::make_unique<SinglePlayerBackend>(listener, manualStart, playerPrefs);
        return kOk;
    }
    Backend* peer = NewPeer2PeerBackend(listener, gameName, localPort, playerCount, inputSize, value);
    // On failure the previous backend stays in place, since nothing has been reset yet.
    if (!peer) return kUnsupported;
    m_backend.reset();
    m_backend.reset(peer);
    return kOk;
}

int32_t RollbackSession::StartSyncTest(SessionListener* listener, const char*, int32_t playerCount, int32_t inputSize,
                                       bool manualStart, bool playerPrefs)
{
    m_backend.reset();
    m_backend = std::make_unique<SyncTestBackend>(listener, playerCount, inputSize, manualStart, playerPrefs);
    return kOk;
}

int32_t RollbackSession::AddPlayer(const SessionPlayer& player, int32_t* handle)
{
    return m_backend ? m_backend->AddPlayer(player, handle) : kNoBackend;
}

int32_t RollbackSession::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size)
{
    return m_backend ? m_backend->AddLocalInput(handle, bytes, size) : kNoBackend;
}

// Without a backend neither output is written, so check the result before reading the bytes or
// flags.
int32_t RollbackSession::SynchronizeInputs(uint8_t* bytes, int32_t size, int32_t* disconnectFlags)
{
    return m_backend ? m_backend->SynchronizeInputs(bytes, size, disconnectFlags) : kNoBackend;
}

// During a rollback this runs nested inside a backend call, through SessionListener::AdvanceFrame,
// so the backend must not be replaced or closed there.
int32_t RollbackSession::AdvanceFrame()
{
    return m_backend ? m_backend->AdvanceFrame() : kNoBackend;
}

int32_t RollbackSession::Poll()
{
    if (!m_backend) return kNoBackend;
    const int32_t result = m_backend->Poll();
    // Read after polling, whatever the result, so the figures include this poll's work.
    m_backend->GetSessionStats(&m_stats);
    return result;
}

int32_t RollbackSession::GetConfirmedFrame()
{
    // The answer is a frame number, so kNoBackend (1) would read as frame 1.
    return m_backend ? m_backend->GetConfirmedFrame() : -1;
}

int32_t RollbackSession::SetInputFrameDelay(int32_t frames)
{
    return m_backend ? m_backend->SetInputFrameDelay(frames) : kNoBackend;
}

int32_t RollbackSession::SetExtraNetworkLatency(int32_t ms)
{
    return m_backend ? m_backend->SetExtraNetworkLatency(ms) : kNoBackend;
}

int32_t RollbackSession::SetPlayerPrefs(const uint8_t* bytes, uint32_t length)
{
    return m_backend ? m_backend->SetPlayerPrefs(bytes, length) : kNoBackend;
}

int32_t RollbackSession::SetPlayerPrefsFor(const uint8_t* bytes, uint32_t length, int32_t player)
{
    return m_backend ? m_backend->SetPlayerPrefsFor(bytes, length, player) : kNoBackend;
}

int32_t RollbackSession::SyncOnFrame(bool newGeneration)
{
    return m_backend ? m_backend->SyncOnFrame(newGeneration) : kNoBackend;
}

int32_t RollbackSession::SetRandomInput(bool on)
{
    return m_backend ? m_backend->SetRandomInput(on) : kNoBackend;
}

int32_t RollbackSession::StartGame()
{
    return m_backend ? m_backend->StartGame() : kNoBackend;
}

int32_t RollbackSession::SendChat(const char* text, int32_t to)
{
    return m_backend ? m_backend->SendChat(text, to) : kNoBackend;
}

} // namespace Rollback
