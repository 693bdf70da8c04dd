// Test helper: a small compiled game (handlers written through the game-code façade) that records every event it
// runs, fixture games built with the data-file writer around it, and a fixture that runs them frame by frame on the
// fake clock and the null GPU device.
#pragma once

#include "Instance/Instance.h"
#include "Run/Run_TestDriver.h"
#include "Run/StartupRunFixture.h"
#include "lib/GameDataWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace frame_test
{

// One handler run: the instance (its id and its object), the object that defined the handler (event_object), the
// event, and the room it ran in.
struct EventRecord
{
    int32_t id;
    std::string object;      // self's object
    std::string eventObject; // the object whose handler ran
    int32_t type;
    int32_t subtype;
    int32_t room;

    // "Probe#100001 Step_1": instance, event type name and subtype.
    std::string Text() const;
};

// The compiled test game. Its handlers exist for the objects "Probe", "Walker" and "Keeper", for the events of
// kGameEvents; each records itself, then runs what the test asked for that object and event.
namespace game
{

struct Event
{
    int32_t type;
    int32_t subtype;
};

using Behaviour = std::function<void(CInstance* self, const EventRecord& record)>;

// Forgets every other compiled code and registers the test game's handlers and room codes (before a run starts).
void Register();
void Unregister();
std::vector<EventRecord>& Log();
// The texts of the log, optionally only the events of one type.
std::vector<std::string> LogTexts(int32_t type = -1);
void ClearLog();
// What a handler does after it has recorded itself (one behaviour per object and event; later calls replace it).
void On(const std::string& object, Event event, Behaviour behaviour);
// Room creation code "pwl_Room_<n>_Create" for n 0 to 2: runs this.
void OnRoomCode(int32_t n, std::function<void()> behaviour);
// The script "Probe" (FixtureGame::Script) runs this.
void OnScript(std::function<void()> behaviour);
void ClearBehaviours();

// "pwl_Object_<object>_<Event>_<subtype>".
std::string HandlerName(const std::string& object, Event event);

} // namespace game

// Event identifiers the tests use.
inline constexpr game::Event kCreate{0, 0}, kDestroy{1, 0}, kBeginStep{3, 1}, kStep{3, 0}, kEndStep{3, 2},
    kPreCreate{14, 0}, kCleanUp{12, 0}, kGameStart{7, 2}, kGameEnd{7, 3}, kRoomStart{7, 4}, kRoomEnd{7, 5},
    kOutsideRoom{7, 0}, kBoundary{7, 1}, kAnimationEnd{7, 7}, kPathEnd{7, 8}, kNoMoreLives{7, 6}, kNoMoreHealth{7, 9},
    kUser0{7, 10}, kOutsideView0{7, 40}, kBoundaryView0{7, 50}, kAsyncHttp{7, 62};
inline constexpr game::Event Alarm(int32_t n)
{
    return {2, n};
}

// A game for the frame tests: header, objects with the handlers they are given, rooms. Every handler given is a code
// entry of the file named after its compiled function.
class FixtureGame
{
  public:
    explicit FixtureGame(int32_t runtimeMajor = 2);

    // An object named "Probe", "Walker" or "Keeper" (the names the compiled game has handlers for) with the events
    // it handles; returns its index.
    int32_t Object(const std::string& name, std::vector<game::Event> events, int32_t parent = -1,
                   bool persistent = false);
    // The script "Probe" (whose compiled function runs game::OnScript's behaviour); returns its index.
    int32_t Script();
    // A room with its instances (object index, x, y); returns its index and appends it to the room order.
    int32_t Room(gamedata::RoomDesc room);
    // The creation code of a room: room code n (0 to 2).
    static int32_t NoCode() { return -1; }
    int32_t RoomCode(int32_t n);
    gamedata::GameDataWriter& Writer() { return m_writer; }
    std::vector<uint8_t> Build() { return m_writer.Build(); }

  private:
    int32_t Code(const std::string& name);
    gamedata::GameDataWriter m_writer;
};

// An instance placed in a room.
gamedata::RoomInstanceDesc Place(int32_t object, int32_t x, int32_t y, int32_t id);

// Runs fixture games in this process: the save area in a temporary folder, the test game registered, the driver
// finished and everything put back at the end.
class FrameRun : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the game (the first room starts here); fails the test when it does not.
    bool Start(FixtureGame& game, RunTestDriver::Options options = {});
    int32_t Frames(int32_t n) { return m_driver.RunFrames(n); }
    RunTestDriver& Driver() { return m_driver; }
    std::string Folder() const { return m_dir.Path().string(); }

    startup_test::TempDir m_dir;
    RunTestDriver m_driver;
    std::string m_oldHome;
    bool m_hadHome = false;
};

} // namespace frame_test
