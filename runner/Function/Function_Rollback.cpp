// The rollback_ built-in functions and read-only variables.
#include "Function/Function_Rollback.h"
#include "Multiplayer/Rollback_Game.h"
#include "Multiplayer/Rollback_Input.h"

#include "Collision/Collision_Main.h"
#include "Value/Value_Builtin.h"
#include "Instance/Instance.h"
#include "Platform/Console.h"
#include "Multiplayer/Lib/Log.h"
#include "Base/CommandLine.h"
#include "Base/GamePaths.h"
#include "Run/Run_Step.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_Builtin.h"

#include <cstring>
#include <string>

namespace
{

using Rollback::kOk;

// True means the call comes too late and has been reported, and the caller returns at once. The
// created flag it tests is set by MarkCreated, so both creating and joining a game close the setup
// calls. The text goes through "%s", so a percent sign in a message would not be taken as a
// format.
bool Refused(const char* message)
{
    if (!g_Rollback.created) return false;
    Error_Report("%s", message);
    return true;
}

// Covers the gap in an online session before the server has assigned this client. During it chat
// is refused, and preferences are written to and read from localPrefs instead of the session.
bool OnlineBeforeAssigned()
{
    return g_Rollback.sessionType == RollbackSessionType::Online && !g_Rollback.serverAssigned;
}

// The two collision calls undo each other, so the flag and the exclusion of managed instances must
// change together. Go through this function instead of setting activeFlag directly.
void SetActive(bool on)
{
    g_Rollback.activeFlag = on;
    if (on)
        Collision_ExcludeManagedInstances();
    else
        Collision_IncludeManagedInstances();
}

// The api_env=<host> parameter of the command line ("" when not given).
std::string ApiEnvParameter()
{
    static const char kKey[] = "api_env=";
    // The first matching parameter wins. The key is 8 characters long, sizeof less the terminating
    // zero, so "api_env=host1" gives "host1"; a parameter shorter than the key cannot compare
    // equal.
    for (const std::string& p : g_CommandLine.parameters)
        if (p.compare(0, sizeof kKey - 1, kKey) == 0) return p.substr(sizeof kKey - 1);
    return "";
}

void F_UseManualStart(PW_BUILTIN_ARGS)
{
    if (Refused("rollback_use_manual_start must be called before rollback_create_game and rollback_join_game.")) return;
    g_Rollback.manualStart = true;
}

void F_Chat(PW_BUILTIN_ARGS)
{
    if (OnlineBeforeAssigned())
    {
        Error_Report("Could not call rollback_chat before fully connected to the game. Try waiting for the "
                     "rollback_game_info event.");
        return;
    }
    if (argc > 0) QoGetString(args, 0);
    if (argc > 1) QoGetInt32(args, 1);
}

void F_UsePlayerPrefs(PW_BUILTIN_ARGS)
{
    if (Refused("rollback_use_player_prefs must be called before rollback_create_game and rollback_join_game.")) return;
    g_Rollback.usePlayerPrefs = true;
    // The preferences wait in localPrefs until rollback_create_game hands them to the session it
    // makes. The switch above is set even when no preferences are passed.
    if (argc > 0) PlayerPrefs_Serialize(&g_Rollback.localPrefs, args[0]);
}

void F_SetPlayerPrefs(PW_BUILTIN_ARGS)
{
    if (!g_Rollback.usePlayerPrefs)
        Error_Report("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
    if (g_Rollback.running)
    {
        Error_Report("rollback_set_player_prefs has to be called before rollback_start_game.");
        return;
    }
    if (argc < 1) return;
    // Serializing into a local blob first means that a value that cannot be serialized leaves both
    // localPrefs and the session as they were.
    PlayerPrefsBlob blob;
    if (!PlayerPrefs_Serialize(&blob, args[0])) return;
    Rollback::RollbackSession* session = Rollback_Session();
    // With no session to take them yet, the preferences are parked in localPrefs, replacing those
    // stored earlier.
    if (!session || OnlineBeforeAssigned())
    {
        g_Rollback.localPrefs = blob;
        return;
    }
    if (session->SetPlayerPrefs(blob.bytes, blob.count) != kOk)
        Error_Report("rollback_set_player_prefs failed to set the preferences.");
}

void F_GetPlayerPrefs(PW_BUILTIN_ARGS)
{
    if (!g_Rollback.usePlayerPrefs)
        Error_Report("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
    const int32_t player = argc > 0 ? QoGetInt32(args, 0) : g_Rollback.localPlayerId;
    // Before the server assignment the local player's own preferences come from localPrefs. Other
    // players, and this one later on, are looked up in playerPrefs, and a player without a stored
    // entry leaves result untouched.
    if (OnlineBeforeAssigned() && player == g_Rollback.localPlayerId && g_Rollback.localPrefs.set)
    {
        PlayerPrefs_Deserialize(g_Rollback.localPrefs, &result);
        return;
    }
    auto it = g_Rollback.playerPrefs.find(player);
    if (it == g_Rollback.playerPrefs.end() || !it->second.set) return;
    PlayerPrefs_Deserialize(it->second, &result);
}

void F_DefinePlayer(PW_BUILTIN_ARGS)
{
    const int32_t object = argc > 0 ? QoGetInt32(args, 0) : -1;
    // Repeating the same object after creation is accepted. With object 5 defined, another call
    // with 5 passes and may still change the layer name, while a call with 7 is reported and
    // changes nothing.
    if (g_Rollback.created && object != g_Rollback.playerObjectIndex)
    {
        Error_Report("rollback_define_player must be called before rollback_create_game and rollback_join_game.");
        return;
    }
    // A null string becomes "", because assigning a null char pointer to std::string is undefined.
    if (argc > 1 && args[1].Is(ValueKind::String))
        g_Rollback.playerLayerName = args[1].GetString() ? args[1].GetString() : "";
    g_Rollback.playerObjectIndex = object;
}

void F_DefineInput(PW_BUILTIN_ARGS)
{
    if (Refused("rollback_define_input must be called before rollback_create_game and rollback_join_game.")) return;
    // The kind and the pointer are both tested before Kind() is called on the object, since a
    // value can be of object kind and still hold null. Anything but a struct is ignored without a
    // message.
    if (argc > 0 && args[0].Is(ValueKind::Object) && args[0].pObj && args[0].pObj->Kind() == ObjectKind::Struct)
        RollbackInput_DefineFromStruct(args[0].pObj);
}

void F_DefineMockInput(PW_BUILTIN_ARGS)
{
    if (Refused("rollback_define_mock_input must be called before rollback_create_game and rollback_join_game."))
        return;
    if (argc > 1 && args[1].Is(ValueKind::Object) && args[1].pObj && args[1].pObj->Kind() == ObjectKind::Struct)
        RollbackInput_DefineMock(int32_t(args[0].ToReal()), args[1].pObj);
}

void F_DefineInputFrameDelay(PW_BUILTIN_ARGS)
{
    g_Rollback.inputFrameDelay = argc > 0 ? QoGetInt32(args, 0) : 0;
    // The setting can be given before or during a session. It is kept in g_Rollback either way and
    // forwarded at once when a session exists; a missing argument means 0. The extra latency below
    // works alike.
    if (Rollback_Session()) Rollback_Session()->SetInputFrameDelay(g_Rollback.inputFrameDelay);
}

void F_DefineExtraNetworkLatency(PW_BUILTIN_ARGS)
{
    g_Rollback.extraNetworkLatency = argc > 0 ? QoGetInt32(args, 0) : 0;
    if (Rollback_Session()) Rollback_Session()->SetExtraNetworkLatency(g_Rollback.extraNetworkLatency);
}

// Common first step of creating and joining. Once created is set, the setup functions guarded by
// Refused report an error instead of changing the configuration.
void MarkCreated()
{
    Rollback::SetLogFolder(Run_GetSavePrePend().c_str());
    SetActive(true);
    g_Rollback.created = true;
    Rollback_SeedLocked = true;
}

void F_CreateGame(PW_BUILTIN_ARGS)
{
    if (Rollback_Session())
    {
        // The session may be running the very frame that calls this: it is never replaced under itself.
        Error_Report("rollback_create_game was called while a rollback game exists.");
        return;
    }
    MarkCreated();
    // The caller can be null or an object that is no instance, so the kind is checked before the
    // cast. An unmanaged caller only gets a warning and the game is still created.
    auto* instance = self && self->Kind() == ObjectKind::Instance ? static_cast<CInstance*>(self) : nullptr;
    if (!instance || !(instance->m_instanceFlags & INSTANCE_FLAG_MANAGED))
        g_MainConsole->Output("Warning: Function rollback_create_game is called from an unmanaged instance.\n");
    const std::string api = ApiEnvParameter();
    // A host given on the command line takes precedence over the stored one.
    if (!api.empty()) g_Rollback.apiHost = api;
    // Every per-player record (input records, player infos, the sync test's inputs) is sized by the count, so a count
    // outside the range is reported and the game goes on with it.
    const int32_t players = argc > 0 ? QoGetInt32(args, 0) : 0;
    if (players < 1 || players > 4)
        Error_Report("rollback_create_game, number of players set to %d but must be in the range 1 to 4.", players);
    // Sync test is the default, so rollback_create_game(2) starts a local test with two players,
    // and a normal game needs an explicit false.
    const bool syncTest = argc < 2 || QoGetBool(args, 1);
    if (argc > 2) QoGetString(args, 2);
    // The defaults go in before RollbackInput_Size is read below, so the size given to the session
    // is that of the finished input definition.
    RollbackInput_SetDefaults();
    // Outside the sync test only one player is accepted here. Two players with false as the second
    // argument end at this error, before a session is made or a step callback installed.
    if (!syncTest && players > 1)
    {
        Error_Report("Multiplayer rollback is only supported in the velmora target.");
        return;
    }
    g_Rollback.playerCount = players;
    g_Rollback.localPlayerId = 0;
    Rollback::RollbackSession* session = Rollback_NewSession();
    const int32_t size = RollbackInput_Size();
    if (syncTest)
    {
        g_MainConsole->Output("Starting in local synctest mode, all events will fire twice.\n");
        if (g_Rollback.displayEvents)
            Rollback_ShowNotice("Starting in local synctest mode, all events will fire twice.");
        g_Rollback.sessionType = RollbackSessionType::SyncTest;
        session->StartSyncTest(Rollback_Listener(), "plinthwork", players, size, g_Rollback.manualStart,
                               g_Rollback.usePlayerPrefs);
        // Hands over a choice made before the session existed; rollback_use_random_input forwards
        // later changes itself.
        session->SetRandomInput(g_Rollback.useRandomInput);
        // From here the game's steps go through Rollback_Step. The single player branch installs
        // the same callback but does not switch on rollback mode.
        Run_SetStepCallback(&Rollback_Step);
        Run_SetRollbackMode(true);
        // Player infos and preferences count from 0, session player numbers from 1. With three
        // players, i = 0 is number 1 and local, while i = 1 and i = 2 are numbers 2 and 3 and are
        // added as remote, though all of them run on this machine.
        for (int32_t i = 0; i < players; ++i)
        {
            Rollback_AddLocalPlayerInfo(i, i != 0);
            Rollback::SessionPlayer player;
            player.type = i == 0 ? Rollback::SessionPlayer::kLocal : Rollback::SessionPlayer::kRemote;
            player.playerNumber = i + 1;
            int32_t handle = 0;
            session->AddPlayer(player, &handle);
            // Every simulated player receives the same local preferences. The call is made only
            // when some are set, and a failure is reported without stopping the loop.
            if (g_Rollback.localPrefs.set &&
                session->SetPlayerPrefsFor(g_Rollback.localPrefs.bytes, g_Rollback.localPrefs.count, i) != kOk)
                Error_Report("rollback_create_game failed to set the default player preferences.");
        }
        return;
    }
    g_MainConsole->Output("Starting in single player mode.\n");
    if (g_Rollback.displayEvents) Rollback_ShowNotice("Starting in single player mode.");
    g_Rollback.sessionType = RollbackSessionType::SinglePlayer;
    // The session is started for one player, matching the single local player added below as
    // number 1 with player info 0.
    session->StartSession(Rollback_Listener(), "plinthwork", 1, size, 0, 0, g_Rollback.manualStart,
                          g_Rollback.usePlayerPrefs);
    Run_SetStepCallback(&Rollback_Step);
    Rollback_AddLocalPlayerInfo(0, false);
    Rollback::SessionPlayer player;
    player.type = Rollback::SessionPlayer::kLocal;
    player.playerNumber = 1;
    int32_t handle = 0;
    session->AddPlayer(player, &handle);
    if (g_Rollback.localPrefs.set &&
        session->SetPlayerPrefs(g_Rollback.localPrefs.bytes, g_Rollback.localPrefs.count) != kOk)
        Error_Report("rollback_create_game failed to set the default player preferences.");
}

void F_JoinGame(PW_BUILTIN_ARGS)
{
    // Joining is not possible here and the result is false in every case, yet the game is marked
    // as created, with the same effects as in rollback_create_game.
    MarkCreated();
    g_MainConsole->Output("Warning: You can only join multiplayer games in the velmora target.\n");
    result.SetBool(false);
}

void F_StartGame(PW_BUILTIN_ARGS)
{
    // Without a session, or with the game already running, the call does nothing and reports
    // nothing.
    if (Rollback_Session() && !g_Rollback.running) Rollback_Session()->StartGame();
}

void F_LeaveGame(PW_BUILTIN_ARGS)
{
    // Managed instances return to ordinary collision handling before the game is ended.
    SetActive(false);
    Rollback_EndGame();
}

// The player of rollback_get_input and rollback_get_info: the argument, else the calling instance's player_id.
bool PlayerArgument(QoObjectBase* self, int argc, RValue* args, const char* notRunning, const char* noPlayer,
                    int32_t* player)
{
    // False is returned only when the game is not running, and the callers then answer with a null
    // struct. A missing player_id is reported too, but yields player 0 and true, so the caller
    // carries on with that player.
    if (!g_Rollback.running)
    {
        Error_Report("%s", notRunning);
        return false;
    }
    if (argc > 0)
    {
        *player = QoGetInt32(args, 0);
        return true;
    }
    RValue* member = self && self->Members() ? self->GetMemberByName("player_id") : nullptr;
    // A member can exist without having been given a value; the unset kind is treated like a
    // missing one. The kind is masked first so that other bits in the word do not spoil the
    // comparison.
    if (!member || (member->kind & KIND_MASK) == MEMBER_KIND_UNSET)
    {
        Error_Report("%s", noPlayer);
        *player = 0;
        return true;
    }
    *player = int32_t(member->ToReal());
    return true;
}

// Gives scripts an object value with a null pointer. Free has to come first, because overwriting
// the fields would lose whatever the result still held.
void NullStruct(RValue& result)
{
    result.Free();
    result.v64 = 0;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Object);
}

void F_GetInput(PW_BUILTIN_ARGS)
{
    int32_t player = 0;
    if (!PlayerArgument(
            self, argc, args, "Do not read player input before the game has started. Call to rollback_get_input().",
            "Could not find player_id on this instance, you need to pass it in to rollback_get_input().", &player))
    {
        NullStruct(result);
        return;
    }
    RollbackInput_BuildStruct(&result, player, g_Rollback.sessionType == RollbackSessionType::SyncTest);
}

void F_GetInfo(PW_BUILTIN_ARGS)
{
    int32_t player = 0;
    if (!PlayerArgument(
            self, argc, args, "Do not read player info before the game has started. Call to rollback_get_info().",
            "Could not find player_id on this instance, you need to pass it in to rollback_get_info().", &player))
    {
        NullStruct(result);
        return;
    }
    Rollback_GetPlayerInfoStruct(&result, player);
}

void F_UseRandomInput(PW_BUILTIN_ARGS)
{
    // Without an argument random input is switched off, whereas rollback_display_events without
    // one switches the notices on.
    g_Rollback.useRandomInput = argc > 0 && QoGetBool(args, 0);
    if (Rollback_Session()) Rollback_Session()->SetRandomInput(g_Rollback.useRandomInput);
}

void F_DisplayEvents(PW_BUILTIN_ARGS)
{
    g_Rollback.displayEvents = argc < 1 || QoGetBool(args, 0);
}

void F_SyncOnFrame(PW_BUILTIN_ARGS)
{
    // With no session the && stops before the call and the script gets false.
    result.SetBool(Rollback_Session() && Rollback_Session()->SyncOnFrame(false) == kOk);
}

// ---- variables ----

bool GetCurrentFrame(QoObjectBase*, int32_t, RValue* out)
{
    out->SetInt64(g_Rollback.currentFrame);
    return true;
}

bool GetConfirmedFrame(QoObjectBase*, int32_t, RValue* out)
{
    // The cast widens the frame number as a signed value, so it shares a type with the -1 that
    // stands for no session.
    out->SetInt64(Rollback_Session() ? int64_t(Rollback_Session()->GetConfirmedFrame()) : -1);
    return true;
}

bool GetEventId(QoObjectBase*, int32_t, RValue* out)
{
    out->SetInt64(g_Rollback.eventId);
    return true;
}

bool GetEventParam(QoObjectBase*, int32_t, RValue* out)
{
    // Outside an event with a parameter the script reads undefined, not a null object.
    if (!g_Rollback.eventParam)
    {
        out->SetUndefined();
        return true;
    }
    out->Free();
    // Clearing all 64 bits before storing the pointer leaves no old bits behind where pointers are
    // narrower.
    out->v64 = 0;
    out->pObj = g_Rollback.eventParam;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Object);
    return true;
}

bool GetGameRunning(QoObjectBase*, int32_t, RValue* out)
{
    out->SetBool(g_Rollback.running);
    return true;
}

bool GetApiServer(QoObjectBase*, int32_t, RValue* out)
{
    const std::string api = ApiEnvParameter();
    out->SetString(("https://" + (api.empty() ? g_Rollback.apiHost : api)).c_str());
    return true;
}

// The null third field of every row means there is no setter, which is what makes these variables
// read-only.
constexpr BuiltinVariableDef kRollbackVars[] = {
    {"rollback_current_frame", GetCurrentFrame, nullptr}, {"rollback_confirmed_frame", GetConfirmedFrame, nullptr},
    {"rollback_event_id", GetEventId, nullptr},           {"rollback_event_param", GetEventParam, nullptr},
    {"rollback_game_running", GetGameRunning, nullptr},   {"rollback_api_server", GetApiServer, nullptr},
};

} // namespace

void InitRollbackFunctions()
{
    Builtin_Register("rollback_use_manual_start", F_UseManualStart, 0);
    Builtin_Register("rollback_chat", F_Chat, 2);
    Builtin_Register("rollback_use_player_prefs", F_UsePlayerPrefs, 1);
    Builtin_Register("rollback_set_player_prefs", F_SetPlayerPrefs, 1);
    Builtin_Register("rollback_get_player_prefs", F_GetPlayerPrefs, 1);
    Builtin_Register("rollback_define_player", F_DefinePlayer, 1);
    Builtin_Register("rollback_define_input", F_DefineInput, 1);
    Builtin_Register("rollback_define_mock_input", F_DefineMockInput, 1);
    Builtin_Register("rollback_define_input_frame_delay", F_DefineInputFrameDelay, 1);
    Builtin_Register("rollback_define_extra_network_latency", F_DefineExtraNetworkLatency, 1);
    Builtin_Register("rollback_create_game", F_CreateGame, 1);
    Builtin_Register("rollback_join_game", F_JoinGame, 1);
    Builtin_Register("rollback_start_game", F_StartGame, 1);
    Builtin_Register("rollback_leave_game", F_LeaveGame, 1);
    Builtin_Register("rollback_get_input", F_GetInput, 1);
    Builtin_Register("rollback_get_info", F_GetInfo, 1);
    Builtin_Register("rollback_use_random_input", F_UseRandomInput, 1);
    Builtin_Register("rollback_display_events", F_DisplayEvents, 1);
    Builtin_Register("rollback_sync_on_frame", F_SyncOnFrame, 1);
}

void InitRollbackVariables()
{
    // The count comes from the table itself, so a new row is registered without a change here.
    Variable_ProvideBuiltins(kRollbackVars, int32_t(sizeof kRollbackVars / sizeof kRollbackVars[0]));
}
