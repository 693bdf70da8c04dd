// The rollback library's front door: the session the engine holds, the interface of its backends (single player,
// sync test, peer to peer), the listener through which the library saves, loads, compares and re-runs game frames and
// reports events, and the records that cross between them.
//
// Result codes of the operations: 0 success, 1 no backend, 3 bad player number, 4 prediction barrier, 5 not
// supported, 6 not synchronized or not running, 7 during a rollback, 9 already disconnected, 10 too many spectators,
// 11 refused in this state, 12 sync on frame failed, 13 invalid user token, 14 preferences above 800 bytes.
#pragma once

#include <cstdint>
#include <memory>

namespace Rollback
{

enum ResultCode : int32_t
{
    kOk = 0,
    kNoBackend = 1,
    kPlayerOutOfRange = 3,
    kPredictionThreshold = 4,
    kUnsupported = 5,
    kNotSynchronized = 6,
    kInRollback = 7,
    kPlayerDisconnected = 9,
    kTooManySpectators = 10,
    kInvalidRequest = 11,
    kSyncOnFrameFailed = 12,
    kInvalidUserToken = 13,
    kPrefsTooLong = 14,
};

inline constexpr int32_t kMaxPrefsBytes = 800;
inline constexpr int32_t kSpectatorBase = 1000;

struct SessionPlayer
{
    enum Type : int32_t
    {
        kLocal = 0,
        kRemote = 1,
        kSpectator = 2,
    };
    int32_t type = kLocal;
    int32_t playerNumber = 0; // 1-based; not used for spectators
    uint32_t address = 0;     // network byte order
    uint16_t port = 0;        // host byte order
};

enum SessionEventCode : int32_t
{
    kEventConnected = 1000,
    kEventSynchronizing = 1001,
    kEventSynchronized = 1002,
    kEventRunning = 1003,
    kEventDisconnected = 1004,
    kEventTimeSync = 1005,
    kEventInterrupted = 1006,
    kEventResumed = 1007,
    kEventGameFull = 1008,
    kEventPlayerNumber = 1009,
    kEventRejected = 1010,
    kEventProtocolUnsupported = 1011,
    kEventGameEnded = 1012,
    kEventChat = 1013,
    kEventPlayerPrefs = 1014,
    kEventLatencyTooHigh = 1015,
};

// One session event: the code and its variant's fields. Texts are zero-terminated inside their fields.
struct SessionEvent
{
    int32_t code = 0;
    union
    {
        struct
        {
            int32_t player;
        } connected, synchronized, disconnected, resumed; // 1000, 1002, 1004, 1007
        struct
        {
            int32_t player, count, total;
        } synchronizing; // 1001
        struct
        {
            int32_t framesAhead;
        } timeSync; // 1005
        struct
        {
            int32_t player, disconnectTimeout;
        } interrupted; // 1006
        struct
        {
            int32_t localPlayer, playerCount;
        } playerNumber; // 1009
        struct
        {
            uint8_t reason;
            char text[256];
        } protocolUnsupported; // 1011
        struct
        {
            char text[256];
        } gameEnded; // 1012
        struct
        {
            int32_t from, to;
            char text[128];
        } chat; // 1013
        struct
        {
            int32_t player, length;
            uint8_t data[kMaxPrefsBytes];
        } prefs; // 1014
    } u{};
};

struct PlayerNetStats
{
    int32_t player = 0;
    int32_t localFrameAdvantage = 0;
    int32_t roundTripTime = 0;
    int32_t remoteFramesPerSecond = 0;
    int32_t remoteInputFrameDelay = 0;
};

struct SessionStats
{
    int32_t sendRate = 0;
    int32_t receiveRate = 0;
    int32_t packetsSent = 0;
    int32_t packetsReceived = 0;
    int32_t frameRate = 0;
    int32_t rollbackFrames = 0;
    int32_t inputFrameDelay = 0;
    int32_t timeSyncFrames = 0;
    int32_t barrierRejections = 0;
    int32_t relayLatency = 0;
    int32_t playerEntryCount = 0;
    std::unique_ptr<PlayerNetStats[]> players;
};

struct NetworkStats
{
    int32_t sendQueueLength = 0;
    int32_t receiveQueueLength = 0;
    int32_t ping = 0;
    int32_t kbpsSent = 0;
    int32_t localFrameAdvantage = 0;
};

// The engine's side of a session.
class SessionListener
{
  public:
    // Both buffers (the state and a second one) stay with the frame and come back through FreeBuffer.
    virtual bool SaveGameState(uint8_t** buffer, int32_t* length, uint8_t** second, int32_t* secondLength) = 0;
    virtual bool LoadGameState(const uint8_t* buffer, int32_t length, const uint8_t* second, int32_t secondLength) = 0;
    virtual bool LogGameState(const char* fileName, const uint8_t* buffer, int32_t length) = 0;
    virtual bool CompareGameStates(const uint8_t* a, int32_t lengthA, const uint8_t* b, int32_t lengthB) = 0;
    virtual void FreeBuffer(uint8_t* buffer) = 0;
    // Re-runs one frame: the engine calls SynchronizeInputs and AdvanceFrame of the session as in a normal frame.
    virtual bool AdvanceFrame() = 0;
    virtual bool OnEvent(const SessionEvent& event) = 0;
    virtual bool IsReady() = 0;
    virtual ~SessionListener() = default;
};

class Backend
{
  public:
    virtual ~Backend() = default;
    virtual int32_t Poll() { return kOk; }
    virtual int32_t AddPlayer(const SessionPlayer& player, int32_t* handle) = 0;
    virtual int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) = 0;
    virtual int32_t SynchronizeInputs(uint8_t* bytes, int32_t size, int32_t* disconnectFlags) = 0;
    virtual int32_t AdvanceFrame() { return kOk; }
    virtual int32_t DisconnectPlayer(int32_t) { return kOk; }
    virtual int32_t GetNetworkStats(NetworkStats*, int32_t) { return kOk; }
    virtual int32_t SetInputFrameDelay(int32_t) { return kUnsupported; }
    virtual int32_t SetDisconnectTimeout(int32_t) { return kUnsupported; }
    virtual int32_t SetDisconnectNotifyStart(int32_t) { return kUnsupported; }
    virtual int32_t SetChecksumReporting(bool) { return kUnsupported; }
    virtual int32_t SetRandomInput(bool) { return kUnsupported; }
    virtual int32_t SyncOnFrame(bool) { return kUnsupported; }
    virtual int32_t StartGame() { return kUnsupported; }
    virtual int32_t SendChat(const char*, int32_t) { return kUnsupported; }
    virtual int32_t SetPlayerPrefsFor(const uint8_t*, uint32_t, int32_t) { return kUnsupported; }
    virtual int32_t SetPlayerPrefs(const uint8_t*, uint32_t) { return kUnsupported; }
    virtual int32_t SetUserToken(const char*) { return kUnsupported; }
    virtual int32_t SetExtraNetworkLatency(int32_t) { return kUnsupported; }
    virtual int32_t GetConfirmedFrame() { return -1; }
    virtual void GetSessionStats(SessionStats*) {}
};

// The networked backend of a session of 2 to 4 players (Peer2PeerBackend.cpp); null when it cannot be made.
Backend* NewPeer2PeerBackend(SessionListener* listener, const char* gameName, uint16_t localPort, int32_t playerCount,
                             int32_t inputSize, uint64_t value);

// The session: every operation forwards to the backend and answers 1 (GetConfirmedFrame: -1) without one.
class RollbackSession
{
  public:
    // One player: a single-player backend; any other count: the peer-to-peer backend (5 when there is none).
    int32_t StartSession(SessionListener* listener, const char* gameName, int32_t playerCount, int32_t inputSize,
                         uint16_t localPort, uint64_t value, bool manualStart, bool playerPrefs);
    int32_t StartSyncTest(SessionListener* listener, const char* gameName, int32_t playerCount, int32_t inputSize,
                          bool manualStart, bool playerPrefs);
    int32_t AddPlayer(const SessionPlayer& player, int32_t* handle);
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size);
    int32_t SynchronizeInputs(uint8_t* bytes, int32_t size, int32_t* disconnectFlags);
    int32_t AdvanceFrame();
    int32_t Poll();
    int32_t GetConfirmedFrame();
    int32_t SetInputFrameDelay(int32_t frames);
    int32_t SetExtraNetworkLatency(int32_t ms);
    int32_t SetPlayerPrefs(const uint8_t* bytes, uint32_t length);
    int32_t SetPlayerPrefsFor(const uint8_t* bytes, uint32_t length, int32_t player);
    int32_t SyncOnFrame(bool newGeneration);
    int32_t SetRandomInput(bool on);
    int32_t StartGame();
    int32_t SendChat(const char* text, int32_t to);

    Backend* GetBackend() const { return m_backend.get(); }
    const SessionStats& Stats() const { return m_stats; }
    void Close() { m_backend.reset(); }
    // A backend made by the caller (tests start networked sessions on 127.0.0.1 so); the old one is deleted.
    void SetBackend(std::unique_ptr<Backend> backend) { m_backend = std::move(backend); }

  private:
    std::unique_ptr<Backend> m_backend;
    SessionStats m_stats;
};

} // namespace Rollback
