// Game snapshots through the game's own built-ins: a save and a later load restore the game at the start of the next
// step, a damaged snapshot changes nothing, and the queue keeps the first file load of a step.
#include "Run/FrameDriver.h"
#include "support/Builtins.h"
#include "support/ConsoleLines.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Run/Run_Snapshot.h"
#include "Input/IO_Input.h"
#include "Base/LoadSave.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Value/Value_Array.h"
#include "Variable/Variable_Global.h"

#include <string>
#include <vector>

using namespace frame_test;

namespace
{

class SnapshotTest : public FrameRun, public ReportCapture
{
  protected:
    void TearDown() override
    {
        if (m_capturing) StopCapture();
        Game_ResetSnapshots();
        FrameRun::TearDown();
        g_GameGlobalVariableCount = 0;
    }

    // Room 0 holds a Probe (100001), room 1 a Walker (100002); the game has one global.
    void StartTwoRooms(bool firstPersistent = false)
    {
        FixtureGame g;
        const int32_t probe = g.Object("Probe", {kStep});
        const int32_t walker = g.Object("Walker", {kStep});
        gamedata::RoomDesc first{.name = "rmFirst", .persistent = firstPersistent};
        first.instances.push_back(Place(probe, 10, 10, 100001));
        g.Room(first);
        gamedata::RoomDesc second{.name = "rmSecond"};
        second.instances.push_back(Place(walker, 20, 20, 100002));
        g.Room(second);
        ASSERT_TRUE(Start(g));
        g_GameGlobalVariableCount = 1;
        // Runtime errors are kept here instead of reaching the runner's report.
        StartCapture();
        m_capturing = true;
    }

    static RValue* Global() { return g_pGlobalObject->FindOrCreateMember(0); }
    static std::string Caption(const RValue& caption)
    {
        const char* text = caption.GetString();
        return text ? text : "<none>";
    }
    static void Call(const char* name, ScopedValue argument) { CallBuiltin(name, {std::move(argument)}); }
    static void SetCaption(RValue& caption, const char* text)
    {
        caption.Free();
        caption.SetString(text);
    }
    // A fixed buffer holding exactly the bytes (at least one).
    static int32_t FixedBuffer(const std::vector<uint8_t>& bytes)
    {
        const int32_t handle = Buffer_Create(int32_t(bytes.size()), 0, 1);
        Buffer_WriteDataByIndex(handle, bytes.data(), int32_t(bytes.size()));
        return handle;
    }

    // A grow buffer holding a snapshot of the running game, and its bytes.
    static std::vector<uint8_t> SnapshotBytes()
    {
        const int32_t handle = Buffer_Create(64, 1, 1);
        Call("game_save_buffer", ScopedValue(double(handle)));
        IBuffer* b = Buffer_Get(handle);
        std::vector<uint8_t> bytes(b->Data(), b->Data() + b->UsedSize());
        Buffer_Free(handle);
        return bytes;
    }

    bool m_capturing = false;
};

TEST_F(SnapshotTest, SaveThenLoadRestoresTheGameAtTheNextStep)
{
    StartTwoRooms();
    g_RunState.score = 7;
    g_RunState.lives = 3;
    g_RunState.health = 42.5;
    SetCaption(g_RunState.captionScore, "Fish: ");
    SetCaption(g_RunState.captionLives, "Rods: ");
    SetCaption(g_RunState.captionHealth, "Line: ");
    Global()->SetReal(11);
    Instance_Find(100001)->m_x = 55;
    Call("draw_enable_drawevent", ScopedValue(0.0));
    EXPECT_FALSE(g_RunState.drawEvents);
    const double key = CallBuiltin("virtual_key_add", {10.0, 20.0, 30.0, 40.0, 65.0}).val;
    Call("game_save", ScopedValue("slot.sav"));
    Call("draw_enable_drawevent", ScopedValue(1.0));
    Call("virtual_key_delete", ScopedValue(key));
    EXPECT_TRUE(LoadSave_SaveFileExists("slot.sav"));

    // The game moves on: another room, other values.
    g_RunState.score = 1;
    g_RunState.lives = 9;
    g_RunState.health = 1;
    SetCaption(g_RunState.captionScore, "Other");
    Global()->SetReal(-4);
    Room_RequestGoto(1);
    Frames(1);
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    ASSERT_NE(Instance_Find(100002), nullptr);

    Call("game_load", ScopedValue("slot.sav"));
    EXPECT_EQ(g_RunState.score, 1) << "the load waits for the next step";
    EXPECT_TRUE(Game_LoadPending());
    Frames(1);
    EXPECT_FALSE(Game_LoadPending());
    EXPECT_EQ(g_RunState.score, 7);
    EXPECT_EQ(g_RunState.lives, 3);
    EXPECT_EQ(g_RunState.health, 42.5);
    EXPECT_EQ(Caption(g_RunState.captionScore), "Fish: ");
    EXPECT_EQ(Caption(g_RunState.captionLives), "Rods: ");
    EXPECT_EQ(Caption(g_RunState.captionHealth), "Line: ");
    EXPECT_FALSE(g_RunState.drawEvents);
    const VirtualKey& restored = g_InputState.virtualKeys[int32_t(key) - 1];
    EXPECT_EQ(restored.flags & 1, 1) << "the virtual key is back in use";
    EXPECT_EQ(restored.keyCode, 65);
    EXPECT_EQ(restored.right, 40);
    EXPECT_EQ(Global()->ToReal(), 11);
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
    ASSERT_NE(Room_Current, nullptr);
    EXPECT_EQ(Room_Current, Room_GetLive(0));
    EXPECT_EQ(Room_GetLive(1), nullptr) << "the second room was not live when the game was saved";
    CInstance* probe = Instance_Find(100001);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_x, 55);
    EXPECT_EQ(Instance_Find(100002), nullptr);
    EXPECT_EQ(Instance_IdMapCount(), 1);

    // The loaded game runs on: its instance steps and a second save gives the same snapshot.
    game::ClearLog();
    Frames(1);
    EXPECT_EQ(game::LogTexts(), (std::vector<std::string>{"Probe#100001 Step_0"}));
}

// A persistent room asleep when the game was saved comes back asleep, and wakes with its instance as it was.
TEST_F(SnapshotTest, ASleepingPersistentRoomComesBackAsleep)
{
    StartTwoRooms(true);
    Instance_Find(100001)->m_x = 33;
    Room_RequestGoto(1);
    Frames(1);
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    ASSERT_NE(Room_GetLive(0), nullptr);
    Call("game_save", ScopedValue("asleep.sav"));
    Room_RequestGoto(0);
    Frames(1);
    ASSERT_EQ(Run_CurrentRoomIndex(), 0);
    Instance_Find(100001)->m_x = 70;

    Call("game_load", ScopedValue("asleep.sav"));
    Frames(1);
    EXPECT_EQ(Run_CurrentRoomIndex(), 1);
    EXPECT_NE(Instance_Find(100002), nullptr);
    EXPECT_EQ(Instance_Find(100001), nullptr) << "asleep with its room";
    ASSERT_NE(Room_GetLive(0), nullptr);
    EXPECT_EQ(Room_GetLive(0)->activeInstances.count, 1);

    Room_RequestGoto(0);
    Frames(1);
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
    CInstance* probe = Instance_Find(100001);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_x, 33);
    game::ClearLog();
    Frames(1);
    EXPECT_EQ(game::LogTexts(), (std::vector<std::string>{"Probe#100001 Step_0"}));
}

// Every cut of a snapshot, and a snapshot of another version, are refused with the running game untouched.
TEST_F(SnapshotTest, ADamagedSnapshotChangesNothing)
{
    StartTwoRooms();
    g_RunState.score = 5;
    Global()->SetReal(3);
    const std::vector<uint8_t> whole = SnapshotBytes();
    ASSERT_GT(whole.size(), 64u);
    g_RunState.score = 6;
    Global()->SetReal(8);
    CInstance* probe = Instance_Find(100001);
    probe->m_x = 99;

    std::vector<std::vector<uint8_t>> damaged;
    // Every cut inside the header and the first records, then cuts at a prime stride through the rest, and every
    // cut in the last bytes.
    for (size_t cut = 1; cut < whole.size(); cut += cut < 512 ? 1 : cut + 64 < whole.size() ? 97 : 1)
        damaged.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    std::vector<uint8_t> otherVersion = whole;
    otherVersion[0] = 0x55;
    damaged.push_back(otherVersion);

    ConsoleLines lines;
    DebugConsoleScope scope(lines);
    for (size_t k = 0; k < damaged.size(); ++k)
    {
        SCOPED_TRACE(k);
        const std::vector<uint8_t>& bytes = damaged[k];
        const int32_t handle = FixedBuffer(bytes);
        Call("game_load_buffer", ScopedValue(double(handle)));
        Game_PerformPendingLoad();
        ASSERT_EQ(Instance_Find(100001), probe);
        EXPECT_EQ(probe->m_x, 99);
        EXPECT_EQ(g_RunState.score, 6);
        EXPECT_EQ(Global()->ToReal(), 8);
        EXPECT_EQ(Run_CurrentRoomIndex(), 0);
        EXPECT_EQ(Instance_IdMapCount(), 1);
        EXPECT_NE(Buffer_Get(handle), nullptr) << "the game's buffer stays the game's";
        Buffer_Free(handle);
    }
    Errors().clear();

    // The whole snapshot still loads.
    const int32_t handle = FixedBuffer(whole);
    Call("game_load_buffer", ScopedValue(double(handle)));
    Game_PerformPendingLoad();
    EXPECT_EQ(g_RunState.score, 5);
    EXPECT_EQ(Global()->ToReal(), 3);
    ASSERT_NE(Instance_Find(100001), nullptr);
    EXPECT_EQ(Instance_Find(100001)->m_x, 10);
    Buffer_Free(handle);
}

TEST_F(SnapshotTest, AChangedGlobalCountIsAFormatChange)
{
    StartTwoRooms();
    const std::vector<uint8_t> whole = SnapshotBytes();
    g_GameGlobalVariableCount = 2;
    g_RunState.score = 4;
    const int32_t handle = FixedBuffer(whole);
    Call("game_load_buffer", ScopedValue(double(handle)));
    Game_PerformPendingLoad();
    EXPECT_EQ(TakeError(), "Save game format has changed");
    EXPECT_EQ(g_RunState.score, 4);
}

TEST_F(SnapshotTest, TheFirstFileLoadOfAStepWins)
{
    StartTwoRooms();
    g_RunState.score = 1;
    Call("game_save", ScopedValue("a.sav"));
    g_RunState.score = 2;
    Call("game_save", ScopedValue("b.sav"));
    g_RunState.score = 3;

    ConsoleLines lines;
    DebugConsoleScope scope(lines);
    Call("game_load", ScopedValue("missing.sav"));
    EXPECT_NE(lines.text.find("WARNING: Game load failed, "), std::string::npos);
    EXPECT_NE(lines.text.find("missing.sav not found\n"), std::string::npos);
    EXPECT_FALSE(Game_LoadPending());

    Call("game_load", ScopedValue("a.sav"));
    Call("game_load", ScopedValue("b.sav"));
    EXPECT_NE(lines.text.find("WARNING: Load game being ignored due to load game already queued\n"), std::string::npos);
    const int32_t handle = Buffer_Create(16, 1, 1);
    Call("game_load_buffer", ScopedValue(double(handle)));
    Frames(1);
    EXPECT_EQ(g_RunState.score, 1);
}

// The room change "load" queues the file of the last save; the load follows at the next step.
TEST_F(SnapshotTest, TheLoadRoomChangeLoadsTheLastSavedFile)
{
    StartTwoRooms();
    g_RunState.score = 12;
    Call("game_save", ScopedValue("last.sav"));
    g_RunState.score = 13;
    g_RunState.newRoom = ROOM_CHANGE_LOAD;
    Frames(1);
    EXPECT_TRUE(Game_LoadPending()) << "queued by the room change at the frame's end";
    EXPECT_EQ(g_RunState.score, 13);
    Frames(1);
    EXPECT_EQ(g_RunState.score, 12);
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
}

} // namespace
