// The engine side of rollback games: listener, step, frame, events, state save and restore, players and reset.
#include "Multiplayer/Rollback_Game.h"

#include "Collector/MemberMap.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collision/Collision_Main.h"
#include "Drawing/Draw_State.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Events.h"
#include "Instance/Instance_Main.h"
#include "Multiplayer/Lib/Log.h"
#include "Multiplayer/Rollback_Input.h"
#include "Multiplayer/Rollback_Serialize.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Instance/Instance_Dispatch.h"
#include "Base/Pacing.h"
#include "Run/Run_Step.h"
#include "Variable/Variable_RunState.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Support/Support_Random.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_Access.h"
#include "Collector/MemberNames.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <set>
#include <unordered_set>

// Runs a rollback game on top of the engine's step. Rollback_Step polls the session, adds the
// local input and runs Rollback_RunFrame, which the session can also reach through the listener;
// the listener also saves and loads states and turns session events into game events. g_Rollback
// and g_session are shared by all of this. Managed instances, inputs and the simulation's random
// generator make up the saved state, so simulation code runs inside a SimulationRandom. Ending a
// game only raises a flag, and the next Rollback_Step tears it down.
RollbackState g_Rollback;
// SimulationRandom raises this on construction and lowers it on destruction. It is a plain flag
// and not a counter, so two overlapping objects would lower it too early.
bool Rollback_SeedLocked = false;

namespace
{

// The one owner of the session; Rollback_Session and Rollback_NewSession hand out plain pointers
// that die with it.
std::unique_ptr<Rollback::RollbackSession> g_session;
// A time in microseconds on the Timing_GetMicroseconds clock until which Rollback_Step runs no
// frames; 0 means no wait.
int64_t g_timeSyncDeadline = 0;

// Subtypes of EVENT_OTHER: the first announces a start, the second carries a session event.
const int32_t kOtherRollbackStart = 77;
const int32_t kOtherRollbackEvent = 78;

// simulationRandom holds 18 words: 16 of state, then the index, then the seed.
// StoreSimulationRandom writes the same layout, and the two must change together.
void LoadSimulationRandom()
{
    RandomState state;
    std::memcpy(state.words, g_Rollback.simulationRandom, 64);
    state.index = g_Rollback.simulationRandom[16];
    state.seed = int32_t(g_Rollback.simulationRandom[17]);
    Random_SetState(&state);
}

void StoreSimulationRandom()
{
    RandomState state;
    Random_GetState(&state);
    std::memcpy(g_Rollback.simulationRandom, state.words, 64);
    g_Rollback.simulationRandom[16] = state.index;
    g_Rollback.simulationRandom[17] = uint32_t(state.seed);
}

// Swaps the simulation's random generator in for the outer one (and back).
class SimulationRandom
{
  public:
    // The outer generator has to be saved before the simulation's is loaded over it.
    SimulationRandom()
    {
        Random_GetState(&m_outer);
        LoadSimulationRandom();
        Rollback_SeedLocked = true;
    }
    // Runs the constructor's steps backwards. The simulation's generator is stored before the
    // outer one replaces it; otherwise the numbers drawn in this scope would be forgotten and
    // drawn again next time.
    ~SimulationRandom()
    {
        Rollback_SeedLocked = false;
        StoreSimulationRandom();
        Random_SetState(&m_outer);
    }
    // A copy would run the destructor twice and store the outer generator as the simulation's.
    SimulationRandom(const SimulationRandom&) = delete;
    SimulationRandom& operator=(const SimulationRandom&) = delete;

  private:
    RandomState m_outer;
};

// Raises the read-only guard on managed objects for one scope, early returns included. Nested
// guards add up in the counter, while reason keeps the text of the latest one.
class GuardRaised
{
  public:
    explicit GuardRaised(const char* reason)
    {
        g_ManagedObjectGuard.reason = reason;
        ++g_ManagedObjectGuard.readOnlyCounter;
    }
    ~GuardRaised() { --g_ManagedObjectGuard.readOnlyCounter; }
    GuardRaised(const GuardRaised&) = delete;
    GuardRaised& operator=(const GuardRaised&) = delete;
};

void SetParamReal(QoObjectBase* param, const char* name, double value)
{
    param->SetMemberReal(name, value, VALUE_FLAGS_NEW_VARIABLE);
}

// The id and the parameter are put in g_Rollback before the event runs, so handlers can get at
// them. They stay there until the next delivery or a reset.
void Deliver(int64_t id, QoObjectBase* param, int32_t subtype)
{
    g_Rollback.eventId = id;
    g_Rollback.eventParam = param;
    PerformEventForAll(EVENT_OTHER, subtype);
}

// first_start is true when the game begins and false when Rollback_RunFrame has entered another
// room.
void DeliverStart(bool firstStart)
{
    QoObjectBase* param = Rollback_NewEventParam();
    SetParamReal(param, "num_players", g_Rollback.playerCount);
    SetParamReal(param, "player_id", g_Rollback.localPlayerId);
    param->SetMemberBool("first_start", firstStart ? 1 : 0, VALUE_FLAGS_NEW_VARIABLE);
    Deliver(0, param, kOtherRollbackStart);
}

// The one test for what belongs to a saved state: managed, and neither destroyed nor waiting for a
// deferred destroy. Saving and the reference check share it, so the check covers the same
// instances as the save.
bool Saveable(const CInstance* i)
{
    return (i->m_instanceFlags & INSTANCE_FLAG_MANAGED) &&
           !(i->m_instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK));
}

// Used when a load fails. The game is only marked as ending here, because the session is still in
// the middle of its call to the listener.
void EndWithError(const std::string& why)
{
    Error_Report("A rollback state could not be read (%s); the game ends.", why.c_str());
    Rollback_EndGame();
}

// The session's way into the engine. It has no fields of its own; the work is done by the free
// functions of the rollback game on g_Rollback and the room.
class PWSessionListener final : public Rollback::SessionListener
{
  public:
    // The buffers handed out are new arrays, which the receiver gives back through FreeBuffer.
    // They are copies because the static vectors are overwritten by the next save.
    bool SaveGameState(uint8_t** buffer, int32_t* length, uint8_t** second, int32_t* secondLength) override
    {
        static std::vector<uint8_t> state, ids; // their storage serves every save
        const bool ok = Rollback_SaveState(&state, &ids);
        *buffer = new uint8_t[state.size()];
        std::memcpy(*buffer, state.data(), state.size());
        *length = int32_t(state.size());
        *second = new uint8_t[ids.size()];
        std::memcpy(*second, ids.data(), ids.size());
        *secondLength = int32_t(ids.size());
        return ok;
    }
    // False means the state did not parse; by then the game has been marked as ending.
    bool LoadGameState(const uint8_t* buffer, int32_t length, const uint8_t* second, int32_t secondLength) override
    {
        std::string why;
        if (Rollback_LoadState(buffer, size_t(length), second, size_t(secondLength), &why)) return true;
        EndWithError(why);
        return false;
    }
    bool LogGameState(const char*, const uint8_t* buffer, int32_t length) override
    {
        g_MainConsole->Output("--------------------------\n");
        Rollback_LogStateSummary(buffer, length);
        g_MainConsole->Output("\n");
        for (int32_t i = 0; i < length; ++i)
        {
            g_MainConsole->Output("%02x ", buffer[i]);
            // Breaks the dump after every 32 bytes: i = 31 is the first index to end a line.
            if ((i + 1) % 32 == 0) g_MainConsole->Output("\n");
        }
        g_MainConsole->Output("\n--------------------------\n");
        return false;
    }
    bool CompareGameStates(const uint8_t* a, int32_t lengthA, const uint8_t* b, int32_t lengthB) override
    {
        StateDiff_Compare(a, lengthA, b, lengthB);
        return true;
    }
    void FreeBuffer(uint8_t* buffer) override { delete[] buffer; }
    // The session runs a frame through the same function as Rollback_Step, so both ways treat
    // input, room changes and the frame count alike.
    bool AdvanceFrame() override { return Rollback_RunFrame(); }
    bool OnEvent(const Rollback::SessionEvent& event) override;
    // Ready means that each player in playerObjects has an info entry and a loaded avatar. With no
    // players the loop does not run and the answer is true.
    bool IsReady() override
    {
        for (const auto& [player, instance] : g_Rollback.playerObjects)
        {
            auto info = g_Rollback.playerInfos.find(player);
            if (info == g_Rollback.playerInfos.end()) return false;
            CSprite* sprite = Sprite_Get(info->second.avatarSprite);
            // A sprite of 1 by 1 counts as not loaded yet. The ring from MakeAvatarPlaceholder is
            // 64 by 64 and passes.
            if (!sprite || (sprite->m_width == 1 && sprite->m_height == 1)) return false;
        }
        return true;
    }
};

PWSessionListener g_listener;

// Brings the game to its common starting point. The player list, input size, frame number and
// random seed are set before the player objects are created, since their create events already run
// game code that may depend on them.
void StartSequence()
{
    // -1 marks a player who has no instance yet; Rollback_CreatePlayerObjects fills in the id.
    g_Rollback.playerObjects[g_Rollback.localPlayerId] = -1;
    // In a sync test there are no remote players to announce themselves, so every player is
    // entered here.
    if (g_Rollback.sessionType == RollbackSessionType::SyncTest)
        for (int32_t i = 0; i < g_Rollback.playerCount; ++i)
            g_Rollback.playerObjects[i] = -1;
    g_Rollback.running = true;
    RollbackInput_Resize(g_Rollback.playerCount);
    g_Rollback.currentFrame = 0;
    Run_SetRollbackFrame(0);
    // An event from the session's poll in Rollback_Step arrives while SimulationRandom is alive,
    // so this seeds the simulation's generator and leaves the outer one alone.
    Random_SetSeed(g_Rollback.gameSeed);
    Rollback_CheckPersistentReferences();
    Rollback_CreatePlayerObjects();
    // Rooms keep updating before the game runs, for a time that can differ between machines.
    // Animation is put back to its first image so that saved instances start alike.
    if (Room_Current)
        for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
            if (Saveable(i)) i->m_imageIndex = 0;
    DeliverStart(true);
}

// Only sets flags. The session may be on the call stack here, and destroying it would pull the
// object out from under its own method; Rollback_Step does the reset on its next call.
void EndRequested()
{
    g_Rollback.endRequested = true;
    g_Rollback.running = false;
}

// A session event's fixed 256-byte text, which need not end inside the field.
std::string EventText(const char (&field)[256])
{
    // strnlen stops at the end of the field when there is no terminator.
    return std::string(field, strnlen(field, sizeof field));
}

// Each case prints a line, updates g_Rollback and fills param; the delivery after the switch then
// passes param to the game. Running and time sync return early, so they reach the game by another
// way or not at all.
bool PWSessionListener::OnEvent(const Rollback::SessionEvent& e)
{
    using namespace Rollback;
    QoObjectBase* param = Rollback_NewEventParam();
    tagIConsole* out = g_MainConsole;
    switch (e.code)
    {
    case kEventConnected:
        out->Output("Connected to player %d.\n", e.u.connected.player);
        SetParamReal(param, "player_id", e.u.connected.player);
        // Only the player is noted here; the instance is made when the game starts or a new room
        // is entered.
        g_Rollback.playerObjects[e.u.connected.player] = -1;
        break;
    case kEventSynchronizing:
        // Printed for the first step only. A total of 5 shows 20%, and a total of 0 shows 0
        // instead of dividing by zero.
        if (e.u.synchronizing.count == 1)
            out->Output("Synchronizing with player %d, progress: %d%%\n", e.u.synchronizing.player,
                        e.u.synchronizing.total ? 100 / e.u.synchronizing.total : 0);
        SetParamReal(param, "player_id", e.u.synchronizing.player);
        SetParamReal(param, "count", e.u.synchronizing.count);
        SetParamReal(param, "total", e.u.synchronizing.total);
        break;
    case kEventSynchronized:
        out->Output("Synchronized with player %d.\n", e.u.synchronized.player);
        SetParamReal(param, "player_id", e.u.synchronized.player);
        break;
    case kEventRunning:
        out->Output("Game is running! You are player %u.\n", unsigned(g_Rollback.localPlayerId));
        // StartSequence delivers the start event itself, so the general delivery below is skipped.
        StartSequence();
        return true;
    case kEventDisconnected:
    {
        const int32_t player = e.u.disconnected.player;
        out->Output("Disconnected from player %u.\n", unsigned(player));
        SetParamReal(param, "player_id", player);
        auto it = g_Rollback.playerObjects.find(player);
        if (it != g_Rollback.playerObjects.end())
        {
            // The player may have no instance yet, or one that is already gone, so both are
            // checked before destroying.
            if (it->second != -1)
                if (CInstance* instance = Instance_Find(it->second))
                    Instance_DestroyTarget(instance, instance, TARGET_SELF, true, false);
            // Without this the next room change would create an object for the departed player
            // again.
            g_Rollback.playerObjects.erase(it);
        }
        Rollback_SetPlayerStatus(player, "DISCONNECTED");
        break;
    }
    case kEventTimeSync:
    {
        const double fps = Run_FrameRate() > 0 ? Run_FrameRate() : 60.0;
        // Turns a lead in frames into a waiting time: 3 frames at 60 per second give 50000
        // microseconds. The frame rate falls back to 60 so that the division is never by zero.
        g_timeSyncDeadline = Timing_GetMicroseconds() + int64_t(e.u.timeSync.framesAhead * 1000000.0 / fps);
        return true;
    }
    case kEventInterrupted:
        out->Output("Connection to player %u interrupted, timeout: %d\n", unsigned(e.u.interrupted.player),
                    e.u.interrupted.disconnectTimeout);
        SetParamReal(param, "player_id", e.u.interrupted.player);
        SetParamReal(param, "timeout", e.u.interrupted.disconnectTimeout);
        Rollback_SetPlayerStatus(e.u.interrupted.player, "INTERRUPTED");
        break;
    case kEventResumed:
        out->Output("Connection to player %u resumed.\n", unsigned(e.u.resumed.player));
        SetParamReal(param, "player_id", e.u.resumed.player);
        Rollback_SetPlayerStatus(e.u.resumed.player, "RESUMED");
        break;
    case kEventGameFull:
        out->Output("Game is full!\n");
        EndRequested();
        break;
    case kEventPlayerNumber:
        out->Output("Server says you are player %d of total %d players.\n", e.u.playerNumber.localPlayer,
                    e.u.playerNumber.playerCount);
        SetParamReal(param, "player_id", e.u.playerNumber.localPlayer);
        SetParamReal(param, "num_players", e.u.playerNumber.playerCount);
        Random_SetSeed(g_Rollback.gameSeed);
        // The player number and count are needed by the start sequence, which sizes the inputs and
        // marks the local player with them.
        g_Rollback.localPlayerId = e.u.playerNumber.localPlayer;
        g_Rollback.playerCount = e.u.playerNumber.playerCount;
        g_Rollback.serverAssigned = true;
        // The stored delay, latency and preferences are handed to the session once the player
        // number is known.
        if (g_session)
        {
            g_session->SetInputFrameDelay(g_Rollback.inputFrameDelay);
            g_session->SetExtraNetworkLatency(g_Rollback.extraNetworkLatency);
            if (g_Rollback.usePlayerPrefs && g_Rollback.localPrefs.set)
                g_session->SetPlayerPrefs(g_Rollback.localPrefs.bytes, g_Rollback.localPrefs.count);
        }
        break;
    case kEventRejected:
        out->Output("Client version unsupported\n");
        EndRequested();
        break;
    case kEventProtocolUnsupported:
    {
        const std::string text = EventText(e.u.protocolUnsupported.text);
        out->Output("Unsupported protocol version. Error: %s\n", text.c_str());
        Rollback_ShowNotice("%s", text.c_str());
        EndRequested();
        break;
    }
    case kEventGameEnded:
    {
        const std::string text = EventText(e.u.gameEnded.text);
        out->Output("The game has ended. Error: %s\n", text.c_str());
        Rollback_ShowNotice("%s", text.c_str());
        g_Rollback.activeFlag = false;
        Collision_IncludeManagedInstances();
        EndRequested();
        break;
    }
    case kEventChat:
    {
        // The copy has one byte more than the 128 of the message, so it ends in a zero even when
        // the message fills its field.
        char text[129];
        std::memcpy(text, e.u.chat.text, 128);
        text[128] = 0;
        // Recipient -1 stands for everyone.
        if (e.u.chat.to == -1)
        {
            out->Output("Received chat message from player %d to everyone: \"%s\".\n", e.u.chat.from, text);
            if (g_Rollback.displayEvents)
                Rollback_ShowNotice("Received chat message from player %d to everyone: \"%s\".", e.u.chat.from, text);
        }
        else
        {
            out->Output("Received chat message from player %d to %d: \"%s\".\n", e.u.chat.from, e.u.chat.to, text);
            if (g_Rollback.displayEvents)
                Rollback_ShowNotice("Received chat message from player %d to %d: \"%s\".", e.u.chat.from, e.u.chat.to,
                                    text);
        }
        param->SetMemberString("message", text, VALUE_FLAGS_NEW_VARIABLE);
        SetParamReal(param, "from", e.u.chat.from);
        SetParamReal(param, "to", e.u.chat.to);
        break;
    }
    case kEventPlayerPrefs:
    {
        const int32_t player = e.u.prefs.player;
        out->Output("Preferences set for player %d.\n", player);
        PlayerPrefsBlob blob;
        const int32_t length = e.u.prefs.length;
        // A length outside 0 to kMaxPrefsBytes copies nothing, so the copy cannot run past the
        // blob.
        if (length >= 0 && length <= kMaxPrefsBytes)
        {
            blob.count = uint32_t(length);
            blob.set = true;
            std::memcpy(blob.bytes, e.u.prefs.data, size_t(length));
        }
        g_Rollback.playerPrefs[player] = blob;
        RValue decoded;
        PlayerPrefs_Deserialize(blob, &decoded);
        param->SetMemberValue("preferences", &decoded, VALUE_FLAGS_NEW_VARIABLE);
        decoded.Free();
        SetParamReal(param, "player_id", player);
        break;
    }
    case kEventLatencyTooHigh:
        out->Output("Latency too high, not allowed to join game.\n");
        EndRequested();
        break;
    // An unlisted code still goes to the game, with its number as the event id and an empty
    // parameter.
    default:
        break;
    }
    Deliver(int64_t(e.code), param, kOtherRollbackEvent);
    return true;
}

void RestoreCaches(CInstance* instance)
{
    // The collision structures follow the restored box (the flags came back as saved).
    instance->MarkCollisionDirty();
}

} // namespace

Rollback::RollbackSession* Rollback_Session()
{
    return g_session.get();
}

// Replaces a session that is still there: the new one is built first, then the old one is
// destroyed, and pointers to it become invalid.
Rollback::RollbackSession* Rollback_NewSession()
{
    g_session = std::make_unique<Rollback::RollbackSession>();
    return g_session.get();
}

Rollback::SessionListener* Rollback_Listener()
{
    return &g_listener;
}

QoObjectBase* Rollback_NewEventParam()
{
    return Struct_New();
}

QoObjectBase* Rollback_EventParamRoot()
{
    return g_Rollback.eventParam;
}

void Rollback_ShowNotice(const char*, ...)
{
    // This platform has no on-screen notices.
}

// Returns at once with the session still in place; the next Rollback_Step resets the game.
void Rollback_EndGame()
{
    EndRequested();
}

// ---- step and frame ----

void Rollback_Step(StepContext*)
{
    // The teardown happens at the start of a step, before this function has called into the
    // session.
    if (g_Rollback.endRequested)
    {
        Rollback_ResetGameState();
        return;
    }
    if (!g_session) return;
    {
        // Covers polling, input and update, and ends before drawing. Random numbers drawn while
        // drawing thus come from the outer generator and leave the simulation's sequence
        // untouched.
        SimulationRandom random;
        Run_StepGC();
        // The poll can deliver events, so running, localPlayerId and the time sync deadline may
        // change here and count for this same step.
        g_session->Poll();
        if (g_timeSyncDeadline > 0)
        {
            // While waiting, the step runs no frame and draws nothing, but it still polls and
            // collects. That lets the other players catch up without the connection going quiet.
            if (Timing_GetMicroseconds() < g_timeSyncDeadline)
            {
                Run_StepCollect();
                return;
            }
            g_timeSyncDeadline = 0;
        }
        Run_StepIO();
        // Before the game starts the room updates as usual, but under the guard, because changes
        // to managed objects would not be part of any synchronised frame.
        if (!g_Rollback.running)
        {
            GuardRaised guard("Managed object can't be changed before the game has started");
            Run_StepUpdate();
        }
        else if (g_Rollback.localPlayerId == -1)
        {
            Rollback_RunFrame();
        }
        else
        {
            // The frame runs only if the session accepts the local input. After a refusal the
            // simulation stands still for this step, while drawing goes on.
            const std::vector<uint8_t>& local = RollbackInput_PackLocal();
            if (g_session->AddLocalInput(g_Rollback.localPlayerId, local.data(), int32_t(local.size())) ==
                Rollback::kOk)
                Rollback_RunFrame();
        }
    }
    // The update runs game code, so the session is checked again before drawing.
    if (!g_session) return;
    {
        // A change to a managed object while drawing would fall outside the simulated frame, so
        // the guard is up for all of it.
        GuardRaised guard("Managed object can't be changed during the draw event");
        Run_StepDraw();
    }
    // Collection runs with the simulation's generator swapped in again, as it does on the waiting
    // path above.
    SimulationRandom random;
    Run_StepCollect();
}

// Simulates one frame: synchronised inputs, update, a possible room change, then the report to the
// session. False means the session was not told of a finished frame.
bool Rollback_RunFrame()
{
    if (!g_session || g_Rollback.endRequested) return false;
    std::vector<uint8_t>& all = RollbackInput_AllCurrent();
    int32_t flags[8] = {};
    // Fills the buffer with the inputs of all players for this frame. If they cannot be had, the
    // frame must not run at all.
    if (g_session->SynchronizeInputs(all.data(), int32_t(all.size()), flags) != Rollback::kOk) return false;
    RollbackInput_CommitFrame();
    Run_StepUpdate();
    // Game code in the update may have ended the game; the frame is then not counted.
    if (g_Rollback.endRequested) return false;
    // A room change needs the session's consent for this frame. Without it the request is dropped
    // and the function returns before the frame count moves.
    if (g_RunState.RoomChangePending())
    {
        if (g_session->SyncOnFrame(true) != Rollback::kOk)
        {
            g_MainConsole->Output("Failed sync_on_frame: %ld, skip changing rooms to %d and rerun the frame.\n",
                                  long(g_Rollback.currentFrame), g_RunState.newRoom);
            g_RunState.newRoom = ROOM_CHANGE_NONE;
            return false;
        }
        g_MainConsole->Output("Success sync_on_frame: %ld, change room to %d.\n", long(g_Rollback.currentFrame),
                              g_RunState.newRoom);
    }
    // Counted before the room is entered, so a change asked for in frame 41 has its create and
    // start events run as frame 42.
    ++g_Rollback.currentFrame;
    Run_SetRollbackFrame(g_Rollback.currentFrame);
    Run_SetConfirmedFrame(int64_t(g_session->GetConfirmedFrame()));
    if (g_RunState.RoomChangePending())
    {
        if (Run_StepRoomChange()) return false;
        // The same order as in StartSequence: check references, create the players, announce the
        // start. The new room needs its own player instances.
        Rollback_CheckPersistentReferences();
        Rollback_CreatePlayerObjects();
        DeliverStart(false);
    }
    // Comes last, so the session counts the frame only when the room change and the new player
    // objects are in place.
    g_session->AdvanceFrame();
    return true;
}

// ---- save and restore ----

bool Rollback_SaveState(std::vector<uint8_t>* state, std::vector<uint8_t>* idBytes)
{
    // The order of this list fixes the format: record n, id n and a reference to position n all
    // mean the same instance.
    std::vector<CInstance*> saved;
    if (Room_Current)
        for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
            if (Saveable(i)) saved.push_back(i);
    std::vector<int32_t> ids;
    ids.reserve(saved.size());
    for (CInstance* i : saved)
        ids.push_back(i->m_id);

    // Takes over the caller's storage and hands it back at the end, so repeated saves can reuse
    // one allocation.
    Rollback::ByteWriter w(std::move(*state));
    // A guess at the size to save regrowth; 10 instances reserve 256 + 5120 = 5376 bytes.
    w.Reserve(256 + saved.size() * 512);
    // The frame at offset 0 and the count at offset 8 are read straight from the bytes by the
    // state diff and summary, so these two must stay first.
    w.U64(uint64_t(g_Rollback.currentFrame));
    w.I32(int32_t(saved.size()));
    Rollback::StateSerializer s(w, &ids);
    for (CInstance* i : saved)
        s.WriteInstance(i);
    const std::vector<uint8_t>& previous = RollbackInput_AllPrevious();
    // Written without a length: a reader must know the input size from RollbackInput_AllPrevious.
    w.Raw(previous.data(), previous.size());
    RandomState random;
    // Reads the generator that is live now, not the copy in g_Rollback, so a save has to happen
    // while SimulationRandom is alive.
    Random_GetState(&random);
    w.Raw(random.words, 64);
    w.U32(random.index);
    w.U32(uint32_t(random.seed));
    *state = std::move(w.Bytes());

    // A count followed by the ids, 4 bytes each: three instances take 16 bytes.
    idBytes->resize(4 + ids.size() * 4);
    const int32_t n = int32_t(ids.size());
    std::memcpy(idBytes->data(), &n, 4);
    if (n) std::memcpy(idBytes->data() + 4, ids.data(), ids.size() * 4);
    return true;
}

// Both buffers are parsed in full before the game is touched, so a false answer leaves frame,
// instances, inputs and generator as they were. After that it removes instances the state does not
// know, restores the others, then sets variables, inputs and the generator.
bool Rollback_LoadState(const uint8_t* state, size_t length, const uint8_t* idBytes, size_t idsLength, std::string* why)
{
    // The lists below are kept from one rollback to the next.
    static std::vector<int32_t> ids;
    if (!Rollback::State_ParseIdList(idBytes, idsLength, &ids))
    {
        if (why) *why = "the instance list does not read";
        return false;
    }
    static Rollback::ParsedState parsed; // its storage serves every rollback
    std::string reason;
    if (!Rollback::State_Parse(state, length, RollbackInput_AllPrevious().size(), ids, &parsed, &reason))
    {
        if (why) *why = reason;
        return false;
    }
    g_Rollback.currentFrame = int64_t(parsed.frame);
    Run_SetRollbackFrame(g_Rollback.currentFrame);

    CRoom* room = Room_Current;
    static std::vector<int32_t> wanted;
    // A sorted copy for the binary search. ids keeps its own order because it runs parallel to
    // parsed.instances: ids 9, 4, 7 stay so while wanted becomes 4, 7, 9.
    wanted.assign(ids.begin(), ids.end());
    if (!std::is_sorted(wanted.begin(), wanted.end())) std::sort(wanted.begin(), wanted.end());
    static std::vector<CInstance*> instances;
    instances.assign(ids.size(), nullptr);
    if (room)
    {
        // Instances are collected first and destroyed afterwards, so that the room's list is not
        // changed while it is walked.
        std::vector<CInstance*> gone;
        for (CInstance* i = room->activeInstances.first; i; i = i->m_pNext)
        {
            if (!(i->m_instanceFlags & INSTANCE_FLAG_MANAGED)) continue;
            if (std::binary_search(wanted.begin(), wanted.end(), i->m_id)) continue;
            // An instance whose deferred destroy began at or before the restored frame was already
            // left out of that save, so it keeps waiting. With a destroy in frame 40, a return to
            // 42 leaves it alone.
            const bool deferredBefore = (i->m_instanceFlags & INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK) &&
                                        i->m_rollbackDestroyFrame <= g_Rollback.currentFrame;
            if (!deferredBefore && !(i->m_instanceFlags & INSTANCE_FLAG_DESTROYED)) gone.push_back(i);
        }
        for (CInstance* i : gone)
            Instance_DestroyTarget(i, i, TARGET_SELF, false, true);
    }
    for (size_t n = 0; n < ids.size(); ++n)
    {
        const Rollback::ParsedInstance& r = parsed.instances[n];
        CInstance* instance = Instance_Find(ids[n]);
        if (instance && !(instance->m_instanceFlags & INSTANCE_FLAG_DESTROYED) && instance->m_pRoomList)
        {
            // Remembered because applying the saved fields can change the layer id.
            const int32_t layerBefore = instance->m_layerId;
            Rollback::State_ApplyInstanceFields(instance, r, false);
            if (room && r.layerId != -1 && r.layerId != layerBefore)
                if (CLayer* layer = Layer_FindById(room, r.layerId))
                {
                    // The old layer id is put back first, so Layer_AddInstance sees the layer the
                    // instance still sits in when it moves it.
                    instance->m_layerId = layerBefore;
                    Layer_AddInstance(room, layer, instance);
                }
        }
        else
        {
            Error_Report("Trying to resurrect an instance which has been deleted!");
            if (!room) continue;
            // The instance is made again under its saved id, so references by id still find it.
            // Without a room its slot stays null and the variable pass skips it.
            instance = new (InstanceMemberRoom{r.objectIndex}) CInstance(0.0f, 0.0f, ids[n], r.objectIndex, false);
            Rollback::State_ApplyInstanceFields(instance, r, true);
            room->AddInstance(instance);
        }
        RestoreCaches(instance);
        instances[n] = instance;
    }
    static std::vector<QoObjectBase*> made;
    // One slot for each parsed object, shared by all instances, so an object that several
    // variables point to is made once. Variables wait for this second pass because they may refer
    // to instances restored late in the first.
    made.assign(parsed.objects.size(), nullptr);
    for (size_t n = 0; n < ids.size(); ++n)
        if (instances[n])
            Rollback::State_ApplyVariables(parsed.instances[n].vars, parsed.objects, instances[n], instances[n], &made,
                                           true);
    // The static lists keep their storage but not their pointers, which could outlive the objects
    // they point to.
    made.clear();
    instances.clear();
    std::vector<uint8_t>& previous = RollbackInput_AllPrevious();
    previous = parsed.inputs;
    RandomState random;
    std::memcpy(random.words, parsed.random, 64);
    // Keeps the index inside the 16 state words: 16 becomes 0 and 17 becomes 1.
    random.index = parsed.random[16] & 15u;
    random.seed = int32_t(parsed.random[17]);
    // Sets the live generator; an enclosing SimulationRandom then stores it as the simulation's
    // when it ends.
    Random_SetState(&random);
    return true;
}

// ---- players ----

namespace
{

// Draws a ring one pixel wide in the current draw colour on a transparent square of 64 by 64.
void MakeAvatarPlaceholder(int32_t sprite)
{
    CSprite* record = Sprite_Get(sprite);
    if (!record) return;
    std::vector<uint32_t> pixels(64 * 64, 0);
    const uint32_t colour = Draw_GetColour() & 0xFFFFFFu;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
        {
            // Distance from the pixel's centre to the middle of the square. In row 32, x = 0 gives
            // about 31.5 and is painted, while x = 1 gives about 30.5 and stays clear.
            const double d = std::hypot(x + 0.5 - 32.0, y + 0.5 - 32.0);
            if (d <= 32.0 && d >= 31.0) pixels[size_t(y * 64 + x)] = 0xFF000000u | colour;
        }
    record->LoadFromPixels(pixels.data(), 64, 64, 1, false, false, false, 32, 32, true);
}

// Uses the stored name if there is one, then a made-up name for a single player or a sync test.
// Otherwise the name is empty, with an error if report is set.
std::string PlayerName(int32_t player, bool report)
{
    auto info = g_Rollback.playerInfos.find(player);
    if (info != g_Rollback.playerInfos.end()) return info->second.name;
    if (g_Rollback.playerCount == 1 || g_Rollback.sessionType == RollbackSessionType::SyncTest)
        return "local player " + std::to_string(player);
    if (report) Error_Report("Failed to get user info for player_id %d.", player);
    return "";
}

void SetInfoMembers(QoObjectBase* object, int32_t player)
{
    // Supplies default values for an unknown player, so the object gets the same members either
    // way.
    RollbackPlayerInfo none;
    auto it = g_Rollback.playerInfos.find(player);
    const RollbackPlayerInfo& info = it != g_Rollback.playerInfos.end() ? it->second : none;
    object->SetMemberString("player_avatar_url", info.avatarUrl.c_str(), VALUE_FLAGS_NEW_VARIABLE);
    object->SetMemberReal("player_avatar_sprite", info.avatarSprite, VALUE_FLAGS_NEW_VARIABLE);
    object->SetMemberString("player_type", info.guest ? "Guest" : "User", VALUE_FLAGS_NEW_VARIABLE);
    object->SetMemberString("player_user_id", info.userId.c_str(), VALUE_FLAGS_NEW_VARIABLE);
}

} // namespace

// Gives a local player a complete entry with a drawn avatar, so that IsReady need not wait for one
// to load.
void Rollback_AddLocalPlayerInfo(int32_t player, bool guest)
{
    RollbackPlayerInfo& info = g_Rollback.playerInfos[player];
    info.name = "player " + std::to_string(player);
    info.avatarUrl.clear();
    info.status = "JOINED";
    info.guest = guest;
    info.userId.clear();
    info.avatarSprite = Sprite_AddNew();
    MakeAvatarPlaceholder(info.avatarSprite);
}

void Rollback_GetPlayerInfoStruct(RValue* out, int32_t player)
{
    QoObjectBase* object = Struct_New();
    // out receives the struct before the range check, so the caller gets an empty struct, and not
    // an old value, for a bad player number.
    out->Free();
    out->v64 = 0;
    out->pObj = object;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Object);
    if (player < 0 || player >= g_Rollback.playerCount)
    {
        Error_Report("Info player_id %d is out of range.", player);
        return;
    }
    object->SetMemberString("player_name", PlayerName(player, true).c_str(), VALUE_FLAGS_NEW_VARIABLE);
    SetInfoMembers(object, player);
}

void Rollback_SetPlayerStatus(int32_t player, const char* status)
{
    // find is used instead of [] so that a status for an unknown player does not create an entry.
    auto it = g_Rollback.playerInfos.find(player);
    if (it != g_Rollback.playerInfos.end()) it->second.status = status;
}

void Rollback_CreatePlayerObjects()
{
    g_MainConsole->Output("Creating %d player objects in room.\n", int(g_Rollback.playerObjects.size()));
    // -1 means no player object was defined, which is allowed: the game then creates its own.
    if (g_Rollback.playerObjectIndex == -1)
    {
        g_MainConsole->Output("If player objects are created manually, make sure they are managed or multiplayer may "
                              "not work correctly.\n");
        return;
    }
    if (!Object_Exists(g_Rollback.playerObjectIndex))
    {
        g_MainConsole->Output("Could not find the provided player object: %d.\n", g_Rollback.playerObjectIndex);
        return;
    }
    CRoom* room = Room_Current;
    const char* layerName = g_Rollback.playerLayerName.empty() ? "Instances" : g_Rollback.playerLayerName.c_str();
    CLayer* layer = room ? Layer_FindByName(room, layerName) : nullptr;
    if (!layer)
    {
        Error_Report("Could not get the layer to create players. You should pass layer name to the "
                     "rollback_define_player function or create Instances layer.");
        return;
    }
    // instanceId refers to the map's entry, so assigning it below records the new instance and
    // replaces the id from an earlier room.
    for (auto& [player, instanceId] : g_Rollback.playerObjects)
    {
        CInstance* instance = room->CreateInstanceOnLayer(0.0f, 0.0f, layer, g_Rollback.playerObjectIndex);
        if (!instance) continue;
        // Reported but not refused: the instance is still set up, though Saveable leaves it out of
        // saved states.
        if (!(instance->m_instanceFlags & INSTANCE_FLAG_MANAGED))
            Error_Report("Player objects must be managed when running multiplayer games.");
        instanceId = instance->m_id;
        // The player members are set before the create events below, so event code can already
        // read them.
        instance->SetMemberString("player_name", PlayerName(player, true).c_str(), VALUE_FLAGS_NEW_VARIABLE);
        instance->SetMemberReal("player_id", player, VALUE_FLAGS_NEW_VARIABLE);
        instance->SetMemberBool("player_local", player == g_Rollback.localPlayerId ? 1 : 0, VALUE_FLAGS_NEW_VARIABLE);
        SetInfoMembers(instance, player);
        RValue prefs;
        auto blob = g_Rollback.playerPrefs.find(player);
        if (blob != g_Rollback.playerPrefs.end()) PlayerPrefs_Deserialize(blob->second, &prefs);
        instance->SetMemberValue("player_prefs", &prefs, VALUE_FLAGS_NEW_VARIABLE);
        prefs.Free();
        PerformEventForInstance(instance, instance, EVENT_PRE_CREATE, 0);
        PerformEventForInstance(instance, instance, EVENT_CREATE, 0);
        instance->m_instanceFlags |= INSTANCE_FLAG_CREATED;
    }
}

namespace
{

// Declared ahead because CheckValue and CheckMembers call each other to follow nested structs.
void CheckMembers(QoObjectBase* object, QoObjectBase* self, const std::unordered_set<int32_t>& live,
                  std::unordered_set<const void*>& visited, const char* holder);

// Looks for references to instances that are not saved, going into arrays and structs. It only
// warns and changes nothing. Array elements are reported under the name of the variable that holds
// the array.
void CheckValue(const RValue& v, QoObjectBase* self, const std::unordered_set<int32_t>& live,
                std::unordered_set<const void*>& visited, const char* name)
{
    switch (v.Kind())
    {
    case ValueKind::Array:
        // visited stops cycles and repeated walks: insert answers false in second for an array
        // already seen.
        if (!v.pArray || static_cast<const void*>(v.pArray) == self || !visited.insert(v.pArray).second) return;
        for (int32_t i = 0; i < Array_GetLength(v.pArray); ++i)
            CheckValue(*Array_GetElement(v.pArray, i), self, live, visited, name);
        return;
    case ValueKind::Object:
        // Other instances are not entered; Rollback_CheckPersistentReferences starts a check of
        // its own for each persistent managed one.
        if (!v.pObj || v.pObj->Kind() == ObjectKind::Instance || v.pObj == self || !visited.insert(v.pObj).second)
            return;
        CheckMembers(v.pObj, self, live, visited, nullptr);
        return;
    case ValueKind::Ref:
        // live holds only saveable instances, so a reference to an existing but unmanaged instance
        // also gives the warning.
        if (!live.count(v.v32))
            g_MainConsole->Output("Warning! Object referenced in variable '%s' does not exist in the current room. "
                                  "Likely caused by creating the object in a different room. This reference will be "
                                  "replaced with 'undefined' in Rollback state.\n",
                                  name);
        return;
    default:
        return;
    }
}

void CheckMembers(QoObjectBase* object, QoObjectBase* self, const std::unordered_set<int32_t>& live,
                  std::unordered_set<const void*>& visited, const char*)
{
    Rollback_ForEachMember(object, [&](const char* name, const RValue& value)
                           { CheckValue(value, self, live, visited, name); });
}

} // namespace

void Rollback_CheckPersistentReferences()
{
    if (!Room_Current) return;
    std::vector<CInstance*> managed;
    std::unordered_set<int32_t> live;
    // All ids are gathered before any check, since an instance may refer to one later in the list.
    for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
        if (Saveable(i))
        {
            managed.push_back(i);
            live.insert(i->m_id);
        }
    for (CInstance* i : managed)
    {
        // Only persistent instances can carry references over from an earlier room.
        if (!(i->m_instanceFlags & INSTANCE_FLAG_PERSISTENT)) continue;
        // Fresh for each instance, so a struct shared by two of them is checked for both.
        std::unordered_set<const void*> visited;
        CheckMembers(i, i, live, visited, nullptr);
    }
}

// Clears what belongs to one game. Definitions such as playerObjectIndex and playerLayerName are
// kept. It destroys the session, so code that the session itself has called should use
// Rollback_EndGame.
void Rollback_ResetGameState()
{
    g_MainConsole->Output("Resetting the game state\n");
    g_session.reset();
    RollbackState& r = g_Rollback;
    r.created = r.endRequested = r.serverAssigned = r.running = false;
    r.playerCount = 0;
    r.playerObjects.clear();
    r.playerInfos.clear();
    r.localPlayerId = -1;
    r.gameSeed = 0;
    r.sessionType = RollbackSessionType::None;
    r.currentFrame = 0;
    r.eventId = 0;
    r.eventParam = nullptr;
    r.usePlayerPrefs = false;
    r.localPrefs = PlayerPrefsBlob();
    r.playerPrefs.clear();
    g_timeSyncDeadline = 0;
    Run_SetStepCallback(nullptr);
    Run_SetRollbackMode(false);
    RollbackInput_Clear();
}

// ---- preference blobs ----

bool PlayerPrefs_Serialize(PlayerPrefsBlob* blob, const RValue& value)
{
    Rollback::ByteWriter w;
    // No instance id list is given, as preferences are saved outside any game state.
    Rollback::StateSerializer s(w, nullptr);
    s.WriteValue(value, nullptr);
    // The size is checked before the blob is touched, so a value that is too large leaves the old
    // preferences in place.
    if (w.Size() > size_t(Rollback::kMaxPrefsBytes))
    {
        Error_Report("Player preferences take %d bytes, more than the %d a game can carry.", int(w.Size()),
                     Rollback::kMaxPrefsBytes);
        return false;
    }
    *blob = PlayerPrefsBlob();
    blob->count = uint32_t(w.Size());
    blob->set = true;
    std::memcpy(blob->bytes, w.Bytes().data(), w.Size());
    return true;
}

void PlayerPrefs_Deserialize(const PlayerPrefsBlob& blob, RValue* out)
{
    // The result is made undefined first, so every early return below leaves a valid value.
    out->Free();
    out->v64 = 0;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Undefined);
    if (!blob.set || blob.count > uint32_t(Rollback::kMaxPrefsBytes)) return;
    Rollback::ParsedValue value;
    std::vector<Rollback::ParsedObject> objects;
    std::string why;
    if (!Rollback::State_ParseValue(blob.bytes, blob.count, &value, &objects, &why))
    {
        Error_Report("Player preferences could not be read (%s).", why.c_str());
        return;
    }
    Rollback::State_MakeValue(value, objects, out, nullptr, nullptr, nullptr, false);
}
