// The engine side of a rollback game: the one record of its settings and state, the session and the listener the
// rollback library calls back, the replacement step and the frame it runs (also for every re-simulated frame), the
// session events turned into console lines and Other 77/78 events, the state save and restore of managed instances,
// players and their objects, preference blobs, and the reset when the game ends.
//
// Physics worlds are not part of the state: a game whose managed instances move by physics bodies is outside what a
// rollback restores.
#pragma once

#include "Multiplayer/Lib/Session.h"
#include "Value/RValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct StepContext;
class QoObjectBase;

struct RollbackPlayerInfo
{
    std::string name;
    std::string avatarUrl;
    int32_t avatarSprite = -1;
    std::string status;
    bool guest = false;
    std::string userId;
};

struct PlayerPrefsBlob
{
    uint32_t count = 0;
    bool set = false;
    uint8_t bytes[Rollback::kMaxPrefsBytes] = {};
};

enum class RollbackSessionType : int32_t
{
    SinglePlayer = 0,
    SyncTest = 1,
    Online = 2,
    None = 3,
};

struct RollbackState
{
    bool created = false;
    bool endRequested = false;
    bool serverAssigned = false;
    bool running = false;
    int32_t playerCount = 0;
    std::map<int32_t, int32_t> playerObjects;
    std::map<int32_t, RollbackPlayerInfo> playerInfos;
    int32_t localPlayerId = -1;
    int32_t inputFrameDelay = -1;
    int32_t extraNetworkLatency = 0;
    int32_t gameSeed = 0;
    int32_t playerObjectIndex = -1;
    std::string playerLayerName;
    RollbackSessionType sessionType = RollbackSessionType::None;
    bool displayEvents = true;
    bool useRandomInput = true;
    bool manualStart = false;
    bool usePlayerPrefs = false;
    PlayerPrefsBlob localPrefs;
    std::map<int32_t, PlayerPrefsBlob> playerPrefs;
    int64_t currentFrame = 0;
    int64_t eventId = 0;
    QoObjectBase* eventParam = nullptr;
    // The random generator of the simulation (16 words, index, seed).
    uint32_t simulationRandom[18] = {};
    bool activeFlag = false;
    std::string apiHost = "api.plinthwork.invalid";
};
extern RollbackState g_Rollback;

// While set (a rollback game is running), scripts may not seed the random generator.
extern bool Rollback_SeedLocked;

// The current session (null when there is none) and the listener every session gets.
Rollback::RollbackSession* Rollback_Session();
Rollback::RollbackSession* Rollback_NewSession();
Rollback::SessionListener* Rollback_Listener();

void Rollback_Step(StepContext* context);
bool Rollback_RunFrame();
void Rollback_EndGame();
void Rollback_ShowNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Rollback_ResetGameState();

// The state of the current frame as the listener hands it out: the state buffer and the saved instance ids.
bool Rollback_SaveState(std::vector<uint8_t>* state, std::vector<uint8_t>* ids);
// Restores a state; false (the game unchanged, the reason in `why`) when its bytes cannot be read whole.
bool Rollback_LoadState(const uint8_t* state, size_t length, const uint8_t* ids, size_t idsLength, std::string* why);

void Rollback_AddLocalPlayerInfo(int32_t player, bool guest);
void Rollback_GetPlayerInfoStruct(RValue* out, int32_t player);
void Rollback_CreatePlayerObjects();
void Rollback_CheckPersistentReferences();
void Rollback_SetPlayerStatus(int32_t player, const char* status);
QoObjectBase* Rollback_NewEventParam();
// The event parameter the collector must keep (pushed with the engine's roots).
QoObjectBase* Rollback_EventParamRoot();

// Preference blobs: one value in the state encoding, without instance mapping; at most 800 bytes (false when the
// encoding is longer: the blob is left unchanged).
bool PlayerPrefs_Serialize(PlayerPrefsBlob* blob, const RValue& value);
void PlayerPrefs_Deserialize(const PlayerPrefsBlob& blob, RValue* out);

// Desync tools: the summary of a state and the difference of two states of one frame, on the output console.
void Rollback_LogStateSummary(const uint8_t* buffer, int32_t length);
void StateDiff_Compare(const uint8_t* base, int32_t baseLength, const uint8_t* rollback, int32_t rollbackLength);
