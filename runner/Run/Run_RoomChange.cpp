// Room changes and the game's start and end: the request, ending and starting rooms, persistent instances and rooms.
#include "Debug/Debug_Link.h"
#include "Run/Run_RoomChange.h"

#include "Base/DebugEventLog.h"
#include "Font/Text.h"

#include "Audio/Audio_Main.h"
#include "Value/Value_Array.h"
#include "VM/VM_Exception.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "Collector/GC_Collect.h"
#include "Collector/GC_Generations.h"
#include "Collector/Object_Kinds.h"
#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Window.h"
#include "Function/Function_RoomVars.h"
#include "Collision/Collision_Main.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/StateManager.h"
#include "Instance/Instance_Main.h"
#include "Input/Gamepad.h"
#include "Input/IO_Input.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Effect/Effect_Instance.h"
#include "Particle/Particle_Effects.h"
#include "Particle/Particle_Layers.h"
#include "Multiplayer/Rollback_Game.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Async.h"
#include "Run/Run_Snapshot.h"
#include "IO/File_Handles.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_Draw.h"
#include "Run/Run_Chunks.h"
#include "Extension/Extension_Main.h"
#include "Run/Run_Error.h"
#include "Instance/Instance_Dispatch.h"
#include "Run/Run_FrameState.h"
#include "Run/Run_Main.h"
#include "Run/Run_Options.h"
#include "Base/Pacing.h"
#include "Run/Run_Shutdown.h"
#include "Run/Run_Startup.h"
#include "RoomRender/Room_Pending.h"
#include "Run/Run_Step.h"
#include "Run/Run_Window.h"
#include "Script/Script_Main.h"

#include <memory>

namespace
{

constexpr int32_t kOther = int32_t(EventType::Other);
// Live, not deactivated, and not waiting for a rollback destroy; with the persistent flag: kept for the next room.
constexpr uint32_t kKeptMask = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_PERSISTENT |
                               INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;

// Moves together with Room_Current: StartRoom, Run_SetCurrentRoom and FreeLiveRooms write both.
// EndRoom uses it to clear the ending room's live slot, so it has to name that room until EndRoom
// has returned.
int32_t g_currentRoomIndex = -1;
int32_t g_exitCode = 0;
bool g_gameEndCodesRunning = false;
// Set once the game-end codes have been started and cleared by Run_ResetGameState, so they run
// once per game however often the end is requested.
bool g_gameEndCodesDone = false;

// Gives the pending request by reference, so callers read it and assign to it through the same
// call. There is one slot and no queue: a later request overwrites an earlier one.
int32_t& Request()
{
    return g_RunState.newRoom;
}

// Runs between the stages of EndRoom and StartRoom, so that instances destroyed by the events of
// one stage are out of the room before the next stage walks it.
void ProcessAndRemove(bool roomEnding)
{
    Room_ProcessPending();
    if (Room_Current) Room_Current->RemoveDestroyedInstances(roomEnding);
}

void CallLayerEffects(CRoom* room, const char* method)
{
    Room_CallLayerEffectMethods(method, room, false);
}

void CreatePhysicsBody(CInstance* i, CRoom* room)
{
    CInstance::RecreatePhysicsBody(i, room);
}

// Null code is accepted because instances need not have pre-create or creation code. The instance
// is passed as both self and other, and the result is freed since nobody reads it.
void RunCode(CInstance* self, CCode* code)
{
    if (!code) return;
    RValue result;
    Code_ExecuteReported(self, self, code, &result, nullptr);
    result.Free();
}

// The kept instances leave the collector's container: nothing holds them any more.
void ReleaseKeptInstances()
{
    for (const PersistentInstanceEntry& e : PersistentInstanceList)
        if (e.instance) GC_RemoveFromCurrentContainer(e.instance);
    PersistentInstanceList.clear();
}

// ---- Ending a room ----

void KeepViewCameras(CRoom* room)
{
    // The flag is refreshed from the room on each change and written before RoomEnd runs, so the
    // camera manager sees the value that belongs to the ending room. Views with camera id -1 are
    // passed over.
    for (const CRoomView& v : room->views)
        if (v.cameraId != -1)
            if (CCamera* c = g_CameraManager.GetCamera(v.cameraId)) c->keepWithRoom = room->persistent;
    if (g_RoomLayersEnabled) g_CameraManager.RoomEnd();
}

// Every persistent live instance goes into the kept list with the name of its layer (none for a dynamic layer) and
// leaves the room, which keeps the collector's hold on it.
void KeepPersistentInstances(CRoom* room)
{
    PersistentInstanceList.clear();
    PersistentInstanceList.reserve(10);
    for (CInstance* i = room->activeInstances.first; i; i = i->m_pNext)
    {
        // Done before the filter, so each active instance loses its body, kept or not. Enter or
        // MergeInto makes a new one in the next room, and Wake does so for instances that stay
        // behind in a persistent room.
        Instance_DestroyPhysicsBody(i);
        // Comparing with the persistent bit alone tests all four flags at once: persistent only
        // passes, while persistent plus deactivated leaves two bits set, differs, and stays with
        // the room.
        if ((i->m_instanceFlags & kKeptMask) != INSTANCE_FLAG_PERSISTENT) continue;
        PersistentInstanceEntry e;
        e.instance = i;
        const CLayer* layer = Layer_FindById(room, i->m_layerId);
        if (layer && !layer->dynamic && layer->name)
        {
            e.layerName = layer->name;
            e.hasLayerName = true;
        }
        PersistentInstanceList.push_back(std::move(e));
    }
    // Detaching waits for a second pass because the loop above follows m_pNext through the very
    // list that detaching changes.
    for (const PersistentInstanceEntry& e : PersistentInstanceList)
        room->DetachInstance(e.instance);
}

// A persistent room falls asleep with its instances: they leave their objects' lists, their layers (remembering the
// layer id) and the id map until the room is entered again.
void PutToSleep(CRoom* room)
{
    for (CInstance* i = room->activeInstances.first; i; i = i->m_pNext)
    {
        if (i->m_instanceFlags & kKeptMask) continue;
        i->LeaveObjectLists();
        const int32_t layerId = i->m_layerId;
        room->RemoveInstanceFromLayer(i);
        i->m_layerId = layerId;
        i->RemoveFromIdMap();
    }
    Layer_ReleaseRoomElements(room);
    // The sleeping instances may still carry INSTANCE_FLAG_IN_TREE after this reset; Wake clears
    // the flag before it adds them again.
    Collision_ResetTree();
}

// ---- Starting a room ----

void Wake(CRoom* room)
{
    // Undoes PutToSleep: object lists, body and id map come back first, then the spatial index.
    for (CInstance* i = room->activeInstances.first; i; i = i->m_pNext)
    {
        i->JoinObjectLists(i->m_pObject);
        CreatePhysicsBody(i, room);
        i->AddToIdMap();
        // The flag can be left from before the room slept, when the tree was reset. Left set, it
        // would claim a place in the index that the instance no longer has.
        i->m_instanceFlags &= ~INSTANCE_FLAG_IN_TREE;
        Collision_AddInstance(i);
    }
    // Deactivated instances get a body and a cleared tree flag, but are not added to the object
    // lists, the id map or the spatial index here.
    for (CInstance* i = room->deactivatedInstances.first; i; i = i->m_pNext)
    {
        CreatePhysicsBody(i, room);
        i->m_instanceFlags &= ~INSTANCE_FLAG_IN_TREE;
    }
    Collision_RebuildTree(false);
}

// The new room is put in its live slot and made current before Assign fills it, so whatever Assign
// reaches through Room_Current already finds this room. Create events are left to
// CreateRoomInstances, which StartRoom calls once the kept instances are placed.
CRoom* Build(int32_t index)
{
    auto* room = new CRoom();
    Room_SetLive(index, room);
    Room_Current = room;
    room->Assign(Room_Get(index), false, true);
    return room;
}

// Matches layers between rooms by name, since the old room's layer id means nothing here. A
// missing layer is created at the instance's depth cut to an integer, and later kept instances
// with the same layer name then find that one. Null means the instance had no named layer to
// return to.
CLayer* KeptLayer(CRoom* room, const PersistentInstanceEntry& e)
{
    if (!e.hasLayerName) return nullptr;
    if (CLayer* layer = Layer_FindByName(room, e.layerName.c_str())) return layer;
    return Layer_Create(room, int32_t(e.instance->m_depth), e.layerName.c_str());
}

// The object keeps its instances in the spatial index when an ancestor takes part in collisions.
void InheritTreeFlag(CObject* object)
{
    // Nothing to do when the object already has either flag; otherwise the nearest ancestor with
    // one of them decides.
    if (!object || (object->flags & (OBJECT_FLAG_COLLISION | OBJECT_FLAG_KEPT_IN_TREE))) return;
    for (const CObject* a = object->parent; a; a = a->parent)
        if (a->flags & (OBJECT_FLAG_COLLISION | OBJECT_FLAG_KEPT_IN_TREE))
        {
            object->flags |= OBJECT_FLAG_KEPT_IN_TREE;
            return;
        }
}

// The on-layer flag and layer id still describe the room that was left, so both are replaced
// before Layer_PlaceInstance runs. Without a layer the id becomes -1.
void PlaceOnLayer(CRoom* room, CInstance* i, const CLayer* layer)
{
    i->m_instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
    i->m_layerId = layer ? layer->id : -1;
    Layer_PlaceInstance(room, i);
}

// The room already holds an instance with the kept one's id (a persistent room left with it): it takes the kept
// instance's state, and the kept record is let go.
void MergeInto(CRoom* room, CInstance* existing, CInstance* kept, const CLayer* layer)
{
    if (g_RoomLayersEnabled)
    {
        existing->m_depth = kept->m_depth;
        room->RemoveInstanceFromLayer(existing);
    }
    existing->CopyFrom(kept, true);
    // The body is remade after the copy so that it is built from the kept instance's state, not
    // from the state the room was left with.
    Instance_DestroyPhysicsBody(existing);
    CreatePhysicsBody(existing, room);
    existing->m_instanceFlags = (existing->m_instanceFlags & ~INSTANCE_FLAG_ON_LAYER) | INSTANCE_FLAG_CARRIED_OVER;
    PlaceOnLayer(room, existing, layer);
    existing->m_instanceFlags &= ~INSTANCE_FLAG_IN_TREE;
    // Only the existing instance stays in the room; the kept one was never inserted, so the
    // collector's hold on it ends here.
    GC_RemoveFromCurrentContainer(kept);
}

// Brings a kept instance into a room that has no active instance with its id. The bounding box is
// marked stale and the collision state dirty, so values from the previous room are not reused. The
// carried-over flag tells CreateRoomInstances not to run its Create events again.
void Enter(CRoom* room, CInstance* kept, const CLayer* layer)
{
    kept->JoinObjectLists(kept->m_pObject);
    kept->m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    kept->MarkCollisionDirty();
    CreatePhysicsBody(kept, room);
    room->InsertActiveByDepth(kept);
    kept->AddToIdMap();
    PlaceOnLayer(room, kept, layer);
    kept->m_instanceFlags = (kept->m_instanceFlags & ~INSTANCE_FLAG_IN_TREE) | INSTANCE_FLAG_CARRIED_OVER;
    InheritTreeFlag(kept->m_pObject);
}

void PlaceKeptInstances(CRoom* room)
{
    for (const PersistentInstanceEntry& e : PersistentInstanceList)
    {
        CInstance* kept = e.instance;
        if (!kept) continue;
        const CLayer* layer = KeptLayer(room, e);
        CInstance* existing = Instance_Find(kept->m_id);
        // The lookup may return the kept instance itself, or one that is not in this room's active
        // list. Both cases go to Enter; only a different, active instance of this room is merged.
        if (existing && existing != kept && existing->m_pRoomList == &room->activeInstances)
            MergeInto(room, existing, kept, layer);
        else
            Enter(room, kept, layer);
    }
    PersistentInstanceList.clear();
}

// Pre-Create, pre-create code, Create and creation code of every instance the room made, in the room's order.
void CreateRoomInstances(CRoom* room)
{
    for (int32_t id : room->createdInstanceIds)
    {
        // The list holds ids rather than pointers because the events of an earlier instance can
        // remove a later one; an id that is no longer found is skipped.
        CInstance* i = Instance_Find(id);
        if (!i) continue;
        // An instance carried over from the previous room had its Create events there. The flag is
        // used up here so that it does not affect a later room start.
        if (i->HasFlag(INSTANCE_FLAG_CARRIED_OVER))
        {
            i->m_instanceFlags &= ~INSTANCE_FLAG_CARRIED_OVER;
            continue;
        }
        // A Create event earlier in this loop may have destroyed this instance while it still
        // waits for removal.
        if (i->m_instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK)) continue;
        PerformEventForInstance(i, i, int32_t(EventType::PreCreate), 0);
        RunCode(i, i->m_pPreCreateCode);
        PerformEventForInstance(i, i, int32_t(EventType::Create), 0);
        RunCode(i, i->m_pCreationCode);
        i->m_instanceFlags |= INSTANCE_FLAG_CREATED;
    }
    // Swapping with an empty vector also gives back the memory, which clear() would keep.
    std::vector<int32_t>().swap(room->createdInstanceIds);
}

// Guards RunRoomCreationCode, which builds a code object from the index without checking it. An
// index counts only when it is 0 or more and the game has code; a code object held by the room is
// enough by itself.
bool HasCreationCode(const CRoom& room)
{
    return room.creationCode || (room.creationCodeIndex >= 0 && g_GameHasCode);
}

// The room's creation code on a temporary instance of the internal object, reported as room creation code. Games
// with byte code keep a code object in the room; a compiled game's code index names its compiled function.
void RunRoomCreationCode(CRoom* room, int32_t index)
{
    RunEventScope scope(ERROR_CONTEXT_ROOM_CODE, -1, -1);
    g_CurrentEvent.room = index;
    // Owns only the temporary code object made from an index. Code held by the room stays the
    // room's and is not deleted here.
    std::unique_ptr<CCode> compiled;
    if (!room->creationCode) compiled = std::make_unique<CCode>(room->creationCodeIndex, 0);
    auto* self = new CInstance(0.0f, 0.0f, 0, Object_InternalIndex(), false);
    RunCode(self, room->creationCode ? room->creationCode : compiled.get());
}

// Clears the slots of sleeping persistent rooms as well as the current one. Room_Current is nulled
// afterwards because it would otherwise point at a released room.
void FreeLiveRooms()
{
    for (int32_t i = 0; i < Room_Count(); ++i)
        Room_SetLive(i, nullptr);
    Room_Current = nullptr;
    g_currentRoomIndex = -1;
}

} // namespace

void Run_PushEngineRoots()
{
    if (!Room_Current) return;
    if (CInstance* i = Layer_GetScriptInstance()) GC_PushGray(i, true);
    if (CInstance* i = g_CameraManager.GetScriptInstance()) GC_PushGray(i, true);
    if (QoObjectBase* param = Rollback_EventParamRoot()) GC_PushGray(param, true);
}

bool Run_ApplyRoomChange()
{
    const int32_t request = Request();
    if (request >= 0 && !Room_Exists(request))
    {
        g_ErrorConsole->Output("Unexisting room number: %d\n", request);
        Request() = ROOM_CHANGE_END_NOW;
    }
    // Read again instead of using the copy, because the check above may have replaced it: a
    // request for room 99 in a game without that room arrives here as ROOM_CHANGE_END_NOW and
    // returns true.
    switch (Request())
    {
    case ROOM_CHANGE_NONE:
        return false;
    case ROOM_CHANGE_END_GAME:
    case ROOM_CHANGE_END_NOW:
        g_RunState.running = false;
        return true;
    case ROOM_CHANGE_RESTART:
        // EndRoom saves and restores the request, so it is still ROOM_CHANGE_RESTART when
        // Run_StartGame reads it and turns it into the first room.
        Run_EndGame();
        // Requests still pending are dropped undelivered (a transfer still running keeps its record until its thread
        // ends); open files are closed, written ones saved.
        Async_DropPending();
        FileHandles_Reset();
        Gamepad_RepostConnected();
        Run_StartGame();
        Debug_RearmAfterRestart();
        return false;
    case ROOM_CHANGE_LOAD:
        // Cleared before the load is queued, so the same request is not applied again on the next
        // call.
        Request() = ROOM_CHANGE_NONE;
        IO_Clear();
        Game_RequestLoadRemembered();
        return false;
    default:
        // StartRoom can leave a new request behind, which waits for the next call. Negative values
        // without a case of their own are dropped.
        if (Request() >= 0)
            SwitchRoom(Request());
        else
            Request() = ROOM_CHANGE_NONE;
        return false;
    }
}

void SwitchRoom(int32_t index)
{
    if (Debug_EventsLogged())
        Debug_AddEvent(DEBUG_EVENT_GAME_FLOW, "Room switch from %s to %s", Room_GetName(g_currentRoomIndex),
                       Room_GetName(index));
    MemoryManager_LogEvent("SwitchRoom to %s", Room_GetName(index));
    // The order matters: EndRoom finds the room to release through g_currentRoomIndex, which
    // StartRoom overwrites.
    EndRoom(false);
    StartRoom(index, false);
}

void EndRoom(bool gameEnding)
{
    CRoom* room = Room_Current;
    if (!room) return;
    KeepViewCameras(room);
    ProcessAndRemove(true);

    // The ending events run even though a room change is pending.
    const int32_t request = Request();
    Request() = ROOM_CHANGE_NONE;
    CallLayerEffects(room, "room_end");
    PerformEventForAll(kOther, EVENT_OTHER_ROOM_END);
    ProcessAndRemove(true);
    if (gameEnding)
    {
        PerformEventForAll(kOther, EVENT_OTHER_GAME_END);
        room->CleanUpPersistentInstances();
        ProcessAndRemove(true);
    }
    // Puts back the request that was pending on entry, so one made by a Room End or Game End
    // handler is discarded.
    Request() = request;

    ParticleSystem_OnRoomEnd();
    IO_VirtualKeyClearAll();
    // Queued activations are applied before the persistent instances are collected, because an
    // instance still marked deactivated fails the kKeptMask test and would stay behind.
    if (!g_PendingActivation.Empty()) room->ActivateInstances();
    g_PendingActivation.Clear();
    // Has to come before the room is released below; an instance still attached at that point
    // would go with it.
    KeepPersistentInstances(room);
    ProcessAndRemove(true);
    Instance_MarkCachedListsStale();
    if (room->persistent)
        PutToSleep(room);
    else
    {
        Layer_ReleaseRoomElements(room);
        Room_SetLive(g_currentRoomIndex, nullptr);
    }
    g_PendingActivation.Clear();
}

void StartRoom(int32_t index, bool firstRoom)
{
    Request() = ROOM_CHANGE_NONE;
    if (firstRoom) IO_Clear();
    Effect_ClearAll();
    g_currentRoomIndex = index;
    // A live slot means a persistent room was put to sleep here, since EndRoom clears the slot of
    // any other room. A woken room skips the Create events and the creation code.
    CRoom* room = Room_GetLive(index);
    const bool woken = room != nullptr;
    if (woken)
    {
        Room_Current = room;
        Wake(room);
    }
    else
        room = Build(index);

    if (g_RoomLayersEnabled) g_CameraManager.RoomStart();
    room->PrepareLayers();
    ParticleSystem_OnRoomStart();
    Room_ResizeApplicationSurface();
    // Placed before the room's own instances run Create, so those events can already find the
    // carried-over ones, and a merged instance is marked before CreateRoomInstances reaches it.
    PlaceKeptInstances(room);
    if (!woken) CreateRoomInstances(room);
    ProcessAndRemove(false);
    if (firstRoom)
    {
        PerformEventForAll(kOther, EVENT_OTHER_GAME_START);
        ProcessAndRemove(false);
    }
    if (!woken && HasCreationCode(*room)) RunRoomCreationCode(room, index);
    // Room Start runs even when the creation code already asked for the next room; a request made by a Room Start
    // handler replaces that one.
    const int32_t request = Request();
    Request() = ROOM_CHANGE_NONE;
    PerformEventForAll(kOther, EVENT_OTHER_ROOM_START);
    CallLayerEffects(room, "room_start");
    // If the creation code asked for room 3 and Room Start asks for nothing, 3 is restored; if a
    // Room Start handler asks for 5, then 5 stands.
    if (Request() == ROOM_CHANGE_NONE) Request() = request;
    ProcessAndRemove(false);
}

void Run_StartGame()
{
    EffectsManager_Init();
    RenderStateManager::PopStates(false);
    RenderStateManager::PushStates();
    CreateEventLists();
    if (!Extension_RunInitFunctions()) return;
    // Instances that the end of a previous game left in the kept list must not reach the first
    // room through PlaceKeptInstances.
    ReleaseKeptInstances();
    if (!g_RunState.debuggerWait)
    {
        // Only an empty or a restart request is replaced by the first room; a room index already
        // waiting is used as the starting room.
        if (Request() == ROOM_CHANGE_NONE || Request() == ROOM_CHANGE_RESTART) Request() = Room_First();
        if (Request() >= 0 && !Room_Exists(Request()))
        {
            // Nothing can run without a room: the first frame ends the game.
            g_MainConsole->Output("The game has no room %d to start\n", Request());
            Request() = ROOM_CHANGE_END_GAME;
        }
        else if (Request() >= 0)
        {
            StartRoom(Request(), true);
            // Follows one request at once. If the second room asks for yet another, that waits for
            // Run_ApplyRoomChange.
            if (Request() >= 0) SwitchRoom(Request());
        }
    }
    MemoryManager_ReportUsage(nullptr, nullptr, g_LoadedGame.firstPass.header.quiet != 0);
}

void Run_EndGame()
{
    // Room End and Game End handlers run game code that can throw. An exception is reported below,
    // and the steps after the one that threw are skipped.
    try
    {
        EndRoom(true);
        // EndRoom deals only with the current room; persistent rooms that are asleep still occupy
        // their slots until this call.
        FreeLiveRooms();
        if (!Extension_RunFinalFunctions()) return;
        Window_SetCursor(int32_t(0));
        Audio_StopAll(true);
        Text_Reset(); // and the draw colour and alpha
        RenderStateManager::Reset();
        Collision_ResetTree();
        EffectsManager_Reset();
        // Comes last, when the rooms and the engine state reset above no longer hold on to their
        // objects.
        GC_Collect(4);
    }
    catch (const QoPWLException& e)
    {
        VM_UnhandledException(e.Value());
    }
}

void Run_ResetGameState()
{
    if (g_RoomLayersEnabled)
    {
        Draw_PrepareGameColour();
        g_FrameRateTimer.SetFPS(g_GameSpeed);
    }
    g_RunState.lives = -1;
    g_RunState.score = 0;
    g_DrawnStepCount = 0;
    Room_TransitionKind = 0;
    g_RunState.cursorSprite = -1;
    // Allows the game-end codes to run again when this new game ends.
    g_gameEndCodesDone = false;
    g_exitCode = 0;
    Window_SetCursor(int32_t(g_GameOptions.Has(GameOptionBit::ShowCursor) ? 0 : -1));
    GR_SetTextureInterpolation(g_Graphics.textureInterpolation);
}

void Run_FreeKeptInstances()
{
    ReleaseKeptInstances();
    // ReleaseKeptInstances empties the list but leaves its capacity; the swap frees that too.
    std::vector<PersistentInstanceEntry>().swap(PersistentInstanceList);
}

int32_t Run_CurrentRoomIndex()
{
    return g_currentRoomIndex;
}

// The index is stored even when no live room exists there, in which case Room_Current becomes
// null.
void Run_SetCurrentRoom(int32_t index)
{
    g_currentRoomIndex = index;
    Room_Current = Room_GetLive(index);
}

// ---- Requests of game code ----

void Room_RequestGoto(int32_t room)
{
    // An end already requested wins: a later room change cannot cancel it.
    if (Request() == ROOM_CHANGE_END_NOW || Request() == ROOM_CHANGE_END_GAME)
    {
        g_MainConsole->Output("Unable to change room when exiting the game\n");
        return;
    }
    Room_TransitionKind = 0;
    Request() = room;
    if (Room_Exists(room)) return;
    // Replaced before the error is reported, so the request to end stands whether or not the
    // report returns.
    Request() = ROOM_CHANGE_END_NOW;
    Error_Report("Unexisting room number: %d", room);
}

void Room_RequestGotoNext()
{
    // Compares against the end of the room order, not the highest index, so Room_Next is not asked
    // for a room after the last one.
    if (g_currentRoomIndex == Room_Last())
    {
        Request() = ROOM_CHANGE_END_NOW;
        Error_Report("Moving to next room after the last room.");
        return;
    }
    Room_RequestGoto(Room_Next(g_currentRoomIndex));
}

void Room_RequestGotoPrevious()
{
    if (g_currentRoomIndex == Room_First())
    {
        Request() = ROOM_CHANGE_END_NOW;
        Error_Report("Moving to previous room before the first room.");
        return;
    }
    Room_RequestGoto(Room_Previous(g_currentRoomIndex));
}

void Game_RequestEnd()
{
    // A game-end code that itself asks to end the game returns here instead of starting the codes
    // again.
    if (g_gameEndCodesRunning) return;
    g_gameEndCodesRunning = true;
    // The destructor clears the running flag on every way out, including an exception thrown by
    // one of the codes.
    struct Done
    {
        ~Done() { g_gameEndCodesRunning = false; }
    } done;
    if (!g_gameEndCodesDone)
    {
        // Set before the loop, so a code that throws or requests the end again does not cause a
        // second run.
        g_gameEndCodesDone = true;
        for (int32_t codeIndex : Script_GameEndCodes())
        {
            CCode code(codeIndex, 0);
            RValue result;
            Code_ExecuteReported(g_pGlobalObject, g_pGlobalObject, &code, &result, nullptr);
            result.Free();
        }
    }
    // Assigned after the codes have run, so it overrides any room request they made.
    Request() = ROOM_CHANGE_END_GAME;
}

bool Game_EndCodesRunning()
{
    return g_gameEndCodesRunning;
}

void Game_SetEndExitCode(int32_t code)
{
    g_exitCode = code;
}

int32_t Game_EndExitCode()
{
    return g_exitCode;
}
