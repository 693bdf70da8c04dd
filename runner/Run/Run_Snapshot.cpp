// Game snapshots: writing, queuing and loading the whole running game.
#include "Run/Run_Snapshot.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Collision/Collision_Main.h"
#include "Base/DebugEventLog.h"
#include "Function/Function_RoomVars.h"
#include "Base/LoadSave.h"
#include "Input/IO_Input.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Room/Room_SaveRecords.h"
#include "RoomRender/Room_Draw.h"
#include "Run/Run_GameVars.h"
#include "DataFile/LoadedGame.h"
#include "Run/Run_RoomChange.h"
#include "Base/FrameState.h"
#include "Variable/Variable_RunState.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_Global.h"

#include <memory>
#include <string>

namespace
{

// Saves the running game as one fixed sequence of items (header values, globals, cameras, rooms,
// input state) and restores it from the same sequence. Nothing marks where an item belongs, so the
// writer, the checking pass and the loading pass must agree on order and type. Loads are only
// queued when requested: g_ownedLoad holds a file's buffer, g_pendingHandle names a game buffer,
// and Game_PerformPendingLoad takes whichever is set. PerformLoad then reads the snapshot twice,
// first through CheckSnapshot without changing the game, then again from the start to apply it.
constexpr int32_t kSaveCapacity = 131072;

// The queued load: a buffer read from a file (owned here) or a buffer of the game, named by its handle so that one
// freed before the next step is simply not found.
std::unique_ptr<IBuffer> g_ownedLoad;
// -1 means that no handle is queued; any value from 0 up counts as a pending load.
int32_t g_pendingHandle = -1;
// The file of the last game_save or game_load, for the room change "load".
std::string g_rememberedFile;

// ---- Writing ----

class SnapshotWriter
{
  public:
    // The buffer is borrowed and must outlive the writer. One RValue is reused for every item, so
    // each setter frees it first to release a text left by the previous item.
    explicit SnapshotWriter(IBuffer* buffer) : m_buffer(buffer) {}
    ~SnapshotWriter() { m_item.Free(); }
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Narrows to 32 bits before storing, so 4294967301 is written as 5. The detour through double
    // loses nothing, since a double holds every int32_t exactly.
    void S32(int64_t v)
    {
        m_item.Free();
        m_item.SetReal(double(int32_t(v)));
        Put(BufferType::S32);
    }
    void Flag(bool v) { S32(v ? 1 : 0); }
    void F64(double v)
    {
        m_item.Free();
        m_item.SetReal(v);
        Put(BufferType::F64);
    }
    void Text(const RValue& caption)
    {
        // A caption that is not a string is written as empty text, not skipped: the reader expects
        // a text at this place, and leaving it out would shift every later item.
        const char* text = caption.Is(ValueKind::String) ? caption.GetString() : nullptr;
        m_item.Free();
        m_item.SetString(text ? text : "");
        Put(BufferType::String);
    }
    // Brings in the result of a part that writes to the buffer by itself. One failure keeps Ok()
    // false for good.
    void Track(bool written) { m_ok = m_ok && written; }
    bool Ok() const { return m_ok; }

  private:
    // Write stands before m_ok in the condition, so items are still written after an earlier
    // failure; only the verdict stays false.
    void Put(BufferType type) { m_ok = m_buffer->Write(type, &m_item) == 0 && m_ok; }
    IBuffer* m_buffer;
    RValue m_item;
    bool m_ok = true;
};

// ---- Reading ----

// Items 1 to 18.
struct SnapshotHeader
{
    int32_t version = 0, gameId = 0, room = -1, newRoom = ROOM_CHANGE_NONE, transitionKind = 0, score = 0;
    bool showScore = false, scoreDisplaySet = false;
    std::string captionScore;
    int32_t lives = 0;
    bool showLives = false;
    std::string captionLives;
    double health = 0;
    bool showHealth = false;
    std::string captionHealth;
    int32_t cursorSprite = -1, cursorFrame = 0;
    bool drawEvents = true;
};

// Reads past the record reader, straight from the buffer both share, so the two must stand at the
// same position. A failure is handed to the reader, which lets ReadHeader test once at its end.
bool ReadF64(SaveRecordReader& r, IBuffer* buffer, double& out)
{
    if (!r.Ok()) return false;
    RValue item;
    const bool read = buffer->Read(BufferType::F64, &item) == 0;
    out = read ? item.ToReal() : 0.0;
    item.Free();
    return read || r.Fail("the record ends early");
}

bool ReadHeader(SaveRecordReader& r, IBuffer* buffer, SnapshotHeader& h)
{
    // The version comes first because the layout of everything behind it is known only for
    // SNAPSHOT_VERSION.
    if (!r.S32(h.version)) return false;
    if (h.version != SNAPSHOT_VERSION) return r.Fail("not a snapshot of this version");
    // The results of these reads are not tested one by one; a failure stays in the reader and
    // shows in the final Ok(). The order must mirror the header part of Game_WriteSnapshot.
    r.S32(h.gameId);
    r.S32(h.room);
    r.S32(h.newRoom);
    r.S32(h.transitionKind);
    r.S32(h.score);
    r.Bool(h.showScore);
    r.Bool(h.scoreDisplaySet);
    r.Text(h.captionScore);
    r.S32(h.lives);
    r.Bool(h.showLives);
    r.Text(h.captionLives);
    ReadF64(r, buffer, h.health);
    r.Bool(h.showHealth);
    r.Text(h.captionHealth);
    r.S32(h.cursorSprite);
    r.S32(h.cursorFrame);
    r.Bool(h.drawEvents);
    return r.Ok();
}

// Item 19 read and dropped; a count other than the game's is the format change the globals loader reports.
bool CheckGlobals(SaveRecordReader& r)
{
    int32_t count = 0;
    if (!r.S32(count)) return false;
    if (count != g_GameGlobalVariableCount)
    {
        Error_Report("Save game format has changed");
        return r.Fail("the game's global variables have changed");
    }
    for (int32_t i = 0; i < count; ++i)
    {
        RValue value;
        const bool read = r.Value(value);
        // Freed before the result is tested, so the early return does not leak what was read.
        value.Free();
        if (!read) return false;
    }
    int32_t flags = 0;
    // The 4 matches the size of a flag, each being read below as a 32-bit number.
    if (!r.Count(flags, 4, SAVE_MAX_COUNT, "global flags")) return false;
    for (int32_t i = 0; i < flags; ++i)
    {
        int32_t flag = 0;
        if (!r.S32(flag)) return false;
    }
    return true;
}

// Item 25 read and dropped.
bool CheckInputState(SaveRecordReader& r, IBuffer* buffer)
{
    int32_t tag = 0, count = 0;
    if (!r.S32(tag)) return false;
    if (tag != IO_SAVE_TAG) return r.Fail("the input state is not tagged");
    if (!r.S32(count)) return false;
    // Bounds the loop below before any key is read; a count of 0 is valid and reads nothing more.
    if (count < 0 || count > IO_VIRTUAL_KEY_SLOTS) return r.Fail("more virtual keys than the input layer holds");
    RValue item;
    bool read = true;
    for (int32_t n = 0; n < count && read; ++n)
    {
        // One key is two 16-bit and ten 32-bit values, 44 bytes of data, so three keys take 132.
        // The first failed read ends both loops.
        read = buffer->Read(BufferType::S16, &item) == 0 && buffer->Read(BufferType::S16, &item) == 0;
        for (int32_t k = 0; k < 10 && read; ++k)
            read = buffer->Read(BufferType::S32, &item) == 0;
    }
    item.Free();
    return read || r.Fail("the record ends early");
}

// The whole snapshot from the buffer's start, nothing live touched. True when every part would load.
bool CheckSnapshot(IBuffer* buffer)
{
    // Reading starts at offset 0, wherever the buffer's position stood when the load was queued.
    buffer->Seek(0, 0);
    SaveRecordReader r(buffer);
    SnapshotHeader header;
    if (!ReadHeader(r, buffer, header) || !CheckGlobals(r))
    {
        // Another version is abandoned without a word.
        if (header.version != SNAPSHOT_VERSION) return false;
        g_DebugConsole->Output("Game load refused: %s\n", r.Why().c_str());
        return false;
    }
    if (!SaveRecords_CheckCameraList(buffer)) return false;
    int32_t rooms = 0, lastInstance = 0, nextElement = 0;
    r.S32(rooms);
    r.S32(lastInstance);
    r.S32(nextElement);
    // Fewer rooms than the game has is accepted: with 5 rooms in the game, a count of 3 passes and
    // 6 is refused. A count of 0 passes here but fails below, as the current room is then absent.
    if (r.Ok() && (rooms < 0 || rooms > Room_Count())) r.Fail("it names more rooms than the game has");
    bool currentPresent = false;
    for (int32_t i = 0; i < rooms && r.Ok(); ++i)
    {
        int32_t present = 0;
        if (!r.S32(present)) break;
        if (present == 0) continue;
        // LoadRooms skips a room for any flag but 1 without reading a record, so another value
        // would put it out of step with the data.
        if (present != 1)
        {
            r.Fail("a room's present flag is neither 0 nor 1");
            break;
        }
        // Has to leave the buffer just behind the room's record, where the next present flag is
        // read.
        if (!SaveRecords_CheckRoom(buffer)) return false;
        if (i == header.room) currentPresent = true;
    }
    if (r.Ok() && !currentPresent) r.Fail("the current room is not in it");
    if (r.Ok()) CheckInputState(r, buffer);
    if (!r.Ok())
    {
        g_DebugConsole->Output("Game load refused: %s\n", r.Why().c_str());
        return false;
    }
    return true;
}

void SetCaption(RValue& caption, const std::string& text)
{
    caption.Free();
    caption.SetString(text.c_str());
}

// The room index is not applied here; PerformLoad passes it to LoadRooms, which switches rooms
// once they exist. The version has served its purpose in the check.
void ApplyHeader(const SnapshotHeader& h)
{
    RunState& s = g_RunState;
    s.gameId = h.gameId;
    s.newRoom = h.newRoom;
    Room_TransitionKind = h.transitionKind;
    s.score = h.score;
    s.showScore = h.showScore;
    g_ScoreDisplaySet = h.scoreDisplaySet;
    SetCaption(s.captionScore, h.captionScore);
    s.lives = h.lives;
    s.showLives = h.showLives;
    SetCaption(s.captionLives, h.captionLives);
    s.health = h.health;
    s.showHealth = h.showHealth;
    SetCaption(s.captionHealth, h.captionHealth);
    s.cursorSprite = h.cursorSprite;
    g_DrawnStepCount = h.cursorFrame;
    s.drawEvents = h.drawEvents;
}

// Every instance of the running game goes: the current room's (off their layers and out of the id map), then any
// other the id map still holds.
void ReleaseInstances()
{
    if (Room_Current) Room_ReleaseInstances(Room_Current);
    Object_ClearAllInstanceLists();
    InstanceMap_DeleteAll();
}

void FreeLiveRoom(int32_t index)
{
    CRoom* room = Room_GetLive(index);
    if (!room) return;
    // The camera manager has already been loaded from the snapshot when this runs, so the ids in
    // the outgoing room's views may now number restored cameras. Clearing them cuts that tie
    // before the room goes.
    if (g_RoomLayersEnabled)
        for (CRoomView& view : room->views)
            view.cameraId = -1;
    Room_SetLive(index, nullptr);
}

// Items 21 to 24 into the live rooms; the snapshot has been checked whole.
void LoadRooms(IBuffer* buffer, int32_t currentIndex)
{
    // Needs Room_Current and its instances, so it comes before the live rooms are taken away.
    ReleaseInstances();
    SaveRecordReader r(buffer);
    int32_t rooms = 0, lastInstance = 0, nextElement = 0;
    r.S32(rooms);
    r.S32(lastInstance);
    r.S32(nextElement);
    // Both counters continue from the saved game, so that numbering after the load carries on from
    // there.
    Instance_LastId = lastInstance;
    Layer_NextElementId = nextElement;
    // Rooms beyond the snapshot's count have no record and are emptied: with 3 saved and 5 in the
    // game, 3 and 4 go here and 0 to 2 in the next loop.
    for (int32_t i = rooms; i < Room_Count(); ++i)
        FreeLiveRoom(i);
    for (int32_t i = 0; i < rooms; ++i)
    {
        FreeLiveRoom(i);
        int32_t present = 0;
        r.S32(present);
        if (present != 1) continue;
        auto* room = new CRoom();
        Room_SetLive(i, room);
        const bool current = i == currentIndex;
        // Each room is current while it reads itself, and only the saved current room stays so.
        // With currentIndex 1, room 2 is current during its own Deserialize, then Room_Current
        // returns to room 1.
        CRoom* previous = Room_Current;
        Room_Current = room;
        room->Deserialize(buffer, current);
        Room_Current = current ? room : previous;
    }
    // Waits until the loop has settled Room_Current and filled every room.
    Run_SetCurrentRoom(currentIndex);
    Room_ResizeApplicationSurface();
    Collision_RebuildTree(true);
}

void PerformLoad(IBuffer* buffer)
{
    // Must precede ApplyHeader, which starts overwriting live state that nothing here can put
    // back.
    if (!CheckSnapshot(buffer)) return;
    buffer->Seek(0, 0);
    SaveRecordReader r(buffer);
    SnapshotHeader header;
    ReadHeader(r, buffer, header);
    ApplyHeader(header);
    // From here each part reads on from where the one before it stopped, so these calls keep the
    // order of writing.
    if (!Variable_LoadGlobals(buffer)) return;
    if (!g_CameraManager.Deserialize(buffer)) return;
    LoadRooms(buffer, header.room);
    IO_LoadState(*buffer);
}

} // namespace

bool Game_WriteSnapshot(IBuffer* buffer)
{
    const RunState& s = g_RunState;
    bool ok = true;
    {
        // The inner scope ends the writer, and frees its last item, before the input state is
        // written.
        SnapshotWriter w(buffer);
        w.S32(SNAPSHOT_VERSION);
        w.S32(g_LoadedGame.firstPass.header.gameId);
        w.S32(Run_CurrentRoomIndex());
        w.S32(s.newRoom);
        w.S32(Room_TransitionKind);
        w.S32(int64_t(s.score));
        w.Flag(s.showScore);
        w.Flag(g_ScoreDisplaySet);
        w.Text(s.captionScore);
        w.S32(int64_t(s.lives));
        w.Flag(s.showLives);
        w.Text(s.captionLives);
        w.F64(s.health);
        w.Flag(s.showHealth);
        w.Text(s.captionHealth);
        w.S32(s.cursorSprite);
        w.S32(g_DrawnStepCount);
        w.Flag(s.drawEvents);
        w.Track(Variable_SaveGlobals(buffer));
        w.Track(g_CameraManager.Serialize(buffer));
        const int32_t rooms = Room_Count();
        w.S32(rooms);
        w.S32(Instance_LastId);
        w.S32(Layer_NextElementId);
        for (int32_t i = 0; i < rooms; ++i)
        {
            CRoom* room = Room_GetLive(i);
            // The flag tells the reader whether a record follows: with rooms 0 and 2 live out of
            // 3, the sequence is 1, record, 0, 1, record.
            w.Flag(room != nullptr);
            if (room) w.Track(room->Serialize(buffer));
        }
        ok = w.Ok();
    }
    IO_SaveState(*buffer);
    if (Debug_EventsLogged()) Debug_AddEvent(DEBUG_EVENT_GAME_FLOW, "Save game");
    return ok;
}

void Game_SaveFile(const char* name)
{
    if (!name) return;
    // Remembered before anything is written, so a failed save also changes which file
    // Game_RequestLoadRemembered asks for.
    g_rememberedFile = name;
    IBuffer buffer(kSaveCapacity, BufferKind::Grow, 1);
    if (!Game_WriteSnapshot(&buffer))
    {
        // A snapshot that could not be written whole never replaces a good file.
        g_DebugConsole->Output("game_save: the game could not be written whole, \"%s\" is left as it was\n", name);
        return;
    }
    // Only the used bytes go to the file, not the buffer's whole capacity.
    LoadSave_WriteSaveFile(name, buffer.Data(), size_t(buffer.UsedSize()));
}

void Game_SaveBuffer(int32_t handle)
{
    if (IBuffer* buffer = Buffer_Get(handle)) Game_WriteSnapshot(buffer);
}

void Game_RequestLoad(const char* name)
{
    if (!name)
    {
        g_DebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    g_rememberedFile = name;
    const bool inSaveArea = LoadSave_SaveFileExists(name);
    // The path serves only the warning below. A file found in neither place is reported with its
    // save-area path.
    const std::string path = inSaveArea                        ? LoadSave_SavePath(name)
                             : LoadSave_BundleFileExists(name) ? LoadSave_BundlePath(name)
                                                               : LoadSave_SavePath(name);
    int32_t size = 0;
    char* data = inSaveArea ? LoadSave_ReadSaveFile(name, &size) : LoadSave_ReadBundleFile(name, &size);
    if (!data)
    {
        g_DebugConsole->Output("WARNING: Game load failed, %s not found\n", path.c_str());
        return;
    }
    // Wrapped before the queue test, so the early return below also releases the buffer.
    auto buffer = std::make_unique<IBuffer>(data, size, BufferKind::Grow, 1, true);
    if (g_ownedLoad)
    {
        g_DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return;
    }
    g_ownedLoad = std::move(buffer);
    // A file load displaces a queued handle, whereas a queued file load turns away both kinds of
    // later request.
    g_pendingHandle = -1;
    if (Debug_EventsLogged()) Debug_AddEvent(DEBUG_EVENT_GAME_FLOW, "Load game");
}

void Game_RequestLoadRemembered()
{
    if (g_rememberedFile.empty())
    {
        g_DebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    // A copy, because Game_RequestLoad assigns g_rememberedFile from the pointer it is given,
    // which should not point into that same string.
    const std::string name = g_rememberedFile;
    Game_RequestLoad(name.c_str());
}

void Game_LoadBuffer(int32_t handle)
{
    if (g_ownedLoad)
    {
        g_DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return;
    }
    // Tests the handle only for now; it is looked up again when the load is performed, as the
    // buffer may be gone by then.
    if (!Buffer_Get(handle))
    {
        g_DebugConsole->Output("WARNING: No buffer available for %d\n", handle);
        return;
    }
    g_pendingHandle = handle;
    if (Debug_EventsLogged()) Debug_AddEvent(DEBUG_EVENT_GAME_FLOW, "Load game");
}

bool Game_LoadPending()
{
    return g_ownedLoad || g_pendingHandle >= 0;
}

void Game_PerformPendingLoad()
{
    if (!Game_LoadPending()) return;
    // Whatever happens (a runtime error may throw out of the load), the queue is empty afterwards and a buffer read
    // from a file is freed.
    std::unique_ptr<IBuffer> owned = std::move(g_ownedLoad);
    // With the queue emptied before the load starts, a request made while it runs is kept for the
    // next call.
    const int32_t handle = g_pendingHandle;
    g_pendingHandle = -1;
    IBuffer* buffer = owned ? owned.get() : Buffer_Get(handle);
    if (buffer) PerformLoad(buffer);
}

void Game_ResetSnapshots()
{
    g_ownedLoad.reset();
    g_pendingHandle = -1;
    g_rememberedFile.clear();
}
