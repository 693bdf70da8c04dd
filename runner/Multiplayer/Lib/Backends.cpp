// The single-player and sync-test backends.
#include "Multiplayer/Lib/Backends.h"

#include "Host/Process/Process.h"
#include "Multiplayer/Lib/Log.h"

#include <cstdio>
#include <cstring>

namespace Rollback
{

namespace
{

// Both backends answer the session calls locally and report to the listener through these helpers,
// synchronously within the call. Poll starts the game, local input is gathered between frames,
// SynchronizeInputs hands it out and AdvanceFrame clears it. The sync test also keeps a checkpoint
// of each new frame, loads the last verified one and has the listener play the frame again. While
// m_rollingBack is set, the nested calls from that re-run get the checkpoint's inputs and return
// early from AdvanceFrame.
void RaiseSimple(SessionListener* listener, int32_t code)
{
    SessionEvent e;
    e.code = code;
    listener->OnEvent(e);
}

void RaiseChat(SessionListener* listener, const char* text, int32_t to)
{
    SessionEvent e;
    e.code = kEventChat;
    e.u.chat.from = 0;
    e.u.chat.to = to;
    std::snprintf(e.u.chat.text, sizeof e.u.chat.text, "%s", text ? text : "");
    listener->OnEvent(e);
}

// The length is not checked here: both callers refuse more than kMaxPrefsBytes before raising the
// event.
void RaisePrefs(SessionListener* listener, const uint8_t* bytes, uint32_t length, int32_t player)
{
    SessionEvent e;
    e.code = kEventPlayerPrefs;
    e.u.prefs.player = player;
    e.u.prefs.length = int32_t(length);
    if (length) std::memcpy(e.u.prefs.data, bytes, length);
    listener->OnEvent(e);
}

} // namespace

// ---- single player ----

SinglePlayerBackend::SinglePlayerBackend(SessionListener* listener, bool manualStart, bool playerPrefs)
    : m_listener(listener), m_manualStart(manualStart), m_playerPrefs(playerPrefs)
{
}

int32_t SinglePlayerBackend::Poll()
{
    // Without manual start and preferences the first Poll starts the game; with either of them it
    // waits for StartGame. m_running is set before the event, so a listener that calls back
    // already finds the game running and the event is raised once.
    if (!m_running && ((!m_manualStart && !m_playerPrefs) || m_startRequested))
    {
        m_running = true;
        RaiseSimple(m_listener, kEventRunning);
    }
    return kOk;
}

int32_t SinglePlayerBackend::AddPlayer(const SessionPlayer& player, int32_t* handle)
{
    if (player.playerNumber != 1) return kPlayerOutOfRange;
    if (handle) *handle = 0;
    return kOk;
}

int32_t SinglePlayerBackend::AddLocalInput(int32_t, const uint8_t* bytes, int32_t size)
{
    if (!m_running) return kNotSynchronized;
    if (size > kGameInputCapacity) size = kGameInputCapacity;
    // Inputs added within one frame are merged bit by bit: 0x01 and then 0x04 give 0x05.
    // AdvanceFrame clears them, so nothing carries over to the next frame.
    for (int32_t i = 0; i < size; ++i)
        m_input[i] = uint8_t(m_input[i] | bytes[i]);
    return kOk;
}

int32_t SinglePlayerBackend::SynchronizeInputs(uint8_t* bytes, int32_t size, int32_t* disconnectFlags)
{
    if (size > kGameInputCapacity) size = kGameInputCapacity;
    if (size > 0) std::memcpy(bytes, m_input, size_t(size));
    if (disconnectFlags) *disconnectFlags = 0;
    return kOk;
}

int32_t SinglePlayerBackend::AdvanceFrame()
{
    // Counts from -1, so the first advance makes frame 0 the confirmed one.
    ++m_frame;
    std::memset(m_input, 0, sizeof m_input);
    return kOk;
}

int32_t SinglePlayerBackend::StartGame()
{
    // When preferences are in use they must be set first; SetPlayerPrefs in turn is refused once
    // the game runs.
    if (m_playerPrefs && !m_prefsSet) return kInvalidRequest;
    m_startRequested = true;
    return kOk;
}

int32_t SinglePlayerBackend::SendChat(const char* text, int32_t to)
{
    RaiseChat(m_listener, text, to);
    return kOk;
}

int32_t SinglePlayerBackend::SetPlayerPrefs(const uint8_t* bytes, uint32_t length)
{
    if (!m_playerPrefs || m_running) return kInvalidRequest;
    if (length > uint32_t(kMaxPrefsBytes)) return kPrefsTooLong;
    RaisePrefs(m_listener, bytes, length, 0);
    m_prefsSet = true;
    return kOk;
}

// ---- sync test ----

SyncTestBackend::SyncTestBackend(SessionListener* listener, int32_t playerCount, int32_t inputSize, bool manualStart,
                                 bool playerPrefs)
    : m_listener(listener), m_playerCount(playerCount), m_inputSize(inputSize), m_manualStart(manualStart),
      m_playerPrefs(playerPrefs)
{
    Sync::Config config;
    config.listener = listener;
    config.predictionFrames = kMaxPredictionFrames;
    m_sync.Init(config);
    // Kept within 1 to kGameInputCapacity, the range GameInput::Init asserts. From here on
    // m_inputSize is this adjusted size, not the argument.
    const int32_t size = inputSize < 1 ? 1 : (inputSize > kGameInputCapacity ? kGameInputCapacity : inputSize);
    m_inputSize = size;
    const size_t players = size_t(playerCount > 0 ? playerCount : 0);
    m_currentInputs.resize(players);
    for (GameInput& in : m_currentInputs)
        in.Init(nullptr, size);
    m_lastInputs = m_currentInputs;
}

SyncTestBackend::~SyncTestBackend() = default;

// A xorshift generator with a fixed seed, so each run feeds the same sequence of inputs. Its state
// must never be 0, as it would stay 0.
uint8_t SyncTestBackend::NextRandom()
{
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return uint8_t(m_random);
}

int32_t SyncTestBackend::Poll()
{
    if (!m_running && ((!m_manualStart && !m_playerPrefs) || m_startRequested))
    {
        m_running = true;
        RaiseSimple(m_listener, kEventRunning);
    }
    return kOk;
}

int32_t SyncTestBackend::AddPlayer(const SessionPlayer& player, int32_t* handle)
{
    if (player.playerNumber < 1 || player.playerNumber > m_playerCount) return kPlayerOutOfRange;
    // Player numbers count from 1 and handles from 0, so player 1 gets handle 0.
    if (handle) *handle = player.playerNumber - 1;
    return kOk;
}

int32_t SyncTestBackend::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size)
{
    if (!m_running) return kNotSynchronized;
    if (handle < 0 || handle >= m_playerCount) return kPlayerOutOfRange;
    GameInput& in = m_currentInputs[size_t(handle)];
    if (size > m_inputSize) size = m_inputSize;
    for (int32_t i = 0; i < size; ++i)
        in.bits[i] = uint8_t(in.bits[i] | bytes[i]);
    return kOk;
}

int32_t SyncTestBackend::SynchronizeInputs(uint8_t* bytes, int32_t size, int32_t* disconnectFlags)
{
    // During a re-run the frame must see exactly the inputs it had the first time, otherwise a
    // differing checksum would say nothing about the game's determinism.
    const std::vector<GameInput>* source = &m_checkpoint.inputs;
    if (!m_rollingBack)
    {
        // The first re-run needs a saved state to go back to, so frame 0 is saved before it is
        // played.
        if (m_sync.GetFrameCount() == 0) m_sync.SaveCurrentFrame();
        // Overwrites whatever was added for the players after the first; player 0 keeps the real
        // input.
        if (m_randomInput && m_playerCount > 1)
            for (size_t p = 1; p < m_currentInputs.size(); ++p)
                for (int32_t i = 0; i < m_inputSize; ++i)
                    m_currentInputs[p].bits[i] = NextRandom();
        source = &m_currentInputs;
    }
    m_lastInputs = *source;
    for (size_t p = 0; p < m_lastInputs.size(); ++p)
    {
        const size_t at = p * size_t(m_inputSize);
        // Copies whole players only: with 8 bytes each and a buffer of 20, players 0 and 1 are
        // written and the third, ending at 24, is left out.
        if (at + size_t(m_inputSize) > size_t(size < 0 ? 0 : size)) break;
        std::memcpy(bytes + at, m_lastInputs[p].bits, size_t(m_inputSize));
    }
    if (disconnectFlags) *disconnectFlags = 0;
    return kOk;
}

int32_t SyncTestBackend::AdvanceFrame()
{
    const int32_t previous = m_sync.GetFrameCount();
    m_sync.IncrementFrame();
    for (GameInput& in : m_currentInputs)
        in.Erase();
    // This is the nested call from the re-run below. The outer call does the comparing, and going
    // on here would replace its checkpoint and start another re-run.
    if (m_rollingBack) return kOk;

    const Sync::SavedFrame& saved = m_sync.GetLastSavedFrame();
    m_checkpoint.frame = m_sync.GetFrameCount();
    m_checkpoint.inputs = m_lastInputs;
    // The state is copied, so that it can still be compared after the re-run has saved the same
    // frame again.
    m_checkpoint.state.assign(saved.state, saved.state + (saved.state ? saved.stateSize : 0));
    m_checkpoint.checksum = saved.checksum;
    const int32_t f = m_checkpoint.frame;

    // The marker starts at -1, so the advance from frame 0 is accepted without a re-run. After
    // SyncOnFrame at frame 10 the advances from 10 and 11 are accepted likewise, and comparing
    // resumes with the one from 12, which loads frame 12.
    if (previous == m_syncOnFrameMarker || previous == m_syncOnFrameMarker + 1)
    {
        m_lastVerifiedFrame = f;
        return kOk;
    }
    if (f <= m_lastVerifiedFrame) return kOk;

    m_sync.LoadFrame(m_lastVerifiedFrame);
    m_rollingBack = true;
    // The listener is expected to play one frame, calling SynchronizeInputs and AdvanceFrame
    // again. If it advances by any other number of frames, the frame count below no longer
    // matches.
    m_listener->AdvanceFrame();

    bool mismatch = false;
    if (m_sync.GetFrameCount() != m_checkpoint.frame)
    {
        std::fprintf(stderr, "Frame number %d does not match saved frame number %d\n", m_sync.GetFrameCount(),
                     m_checkpoint.frame);
        mismatch = true;
    }
    const Sync::SavedFrame& rerun = m_sync.GetLastSavedFrame();
    if (rerun.checksum != m_checkpoint.checksum)
    {
        const int32_t checkpointSize = int32_t(m_checkpoint.state.size());
        m_listener->LogGameState("state-original.log", m_checkpoint.state.data(), checkpointSize);
        m_listener->LogGameState("state-rollback.log", rerun.state, rerun.stateSize);
        m_listener->CompareGameStates(m_checkpoint.state.data(), checkpointSize, rerun.state, rerun.stateSize);
        std::fprintf(stderr, "Checksum for frame %d does not match saved (%u != %u)\n", f, rerun.checksum,
                     m_checkpoint.checksum);
        mismatch = true;
    }
    if (mismatch)
    {
        ++m_mismatches;
        Log("sync test mismatch at frame %d.\n", f);
        // Stops only in an attached debugger; otherwise the run goes on.
        if (Host::NativeDebuggerAttached()) Host::BreakIntoNativeDebugger();
    }
    // Moves on after a mismatch too, so the next re-run starts from this frame and does not repeat
    // the failed one.
    m_lastVerifiedFrame = f;
    m_rollingBack = false;
    return kOk;
}

int32_t SyncTestBackend::SyncOnFrame(bool)
{
    m_syncOnFrameMarker = m_sync.GetFrameCount();
    return kOk;
}

int32_t SyncTestBackend::SetRandomInput(bool on)
{
    m_randomInput = on;
    return kOk;
}

int32_t SyncTestBackend::StartGame()
{
    if (m_playerPrefs && !m_prefsSet) return kInvalidRequest;
    m_startRequested = true;
    return kOk;
}

int32_t SyncTestBackend::SendChat(const char* text, int32_t to)
{
    RaiseChat(m_listener, text, to);
    return kOk;
}

int32_t SyncTestBackend::SetPlayerPrefs(const uint8_t* bytes, uint32_t length)
{
    return SetPlayerPrefsFor(bytes, length, 0);
}

int32_t SyncTestBackend::SetPlayerPrefsFor(const uint8_t* bytes, uint32_t length, int32_t player)
{
    if (!m_playerPrefs || m_running) return kInvalidRequest;
    if (length > uint32_t(kMaxPrefsBytes)) return kPrefsTooLong;
    RaisePrefs(m_listener, bytes, length, player);
    m_prefsSet = true;
    return kOk;
}

int32_t SyncTestBackend::GetConfirmedFrame()
{
    // Normally the frame before the current one, in a re-run the current one itself: at count 5
    // this gives 4 or 5. It is never below 0.
    const int32_t frame = m_rollingBack ? m_sync.GetFrameCount() : m_sync.GetFrameCount() - 1;
    return frame < 0 ? 0 : frame;
}

} // namespace Rollback
