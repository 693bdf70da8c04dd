// The compiled test game of the frame tests, its fixture games and the fixture that runs them.
#include "Run/FrameDriver.h"

#include "VM/VM_Descriptor.h"
#include "Object/Object_Main.h"
#include "Run/Run_Error.h"
#include "Run/Run_RoomChange.h"
#include "pwl/pwl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

namespace frame_test
{

namespace
{

// Indexed by event type number, so the order must follow the type column of FRAME_GAME_EVENTS:
// type 7 reads "Other", type 12 "CleanUp". Type 11 has no row there and holds an empty name to
// keep the later ones in place. The spelling matters too, because HandlerName builds code names
// from it that have to equal the names the handler macros paste together.
const char* const kTypeNames[] = {"Create",     "Destroy", "Alarm",   "Step",    "Collision",
                                  "Keyboard",   "Mouse",   "Other",   "Draw",    "KeyPress",
                                  "KeyRelease", "",        "CleanUp", "Gesture", "PreCreate"};

// The compiled handlers are free functions with no captures, so whatever a test wants them to do
// or remember has to be reached through this one shared object.
struct GameState
{
    // One record per handler entered, in the order the handlers started.
    std::vector<EventRecord> log;
    // The key is the object the handler was compiled for, then event type and subtype. A child
    // that inherits the handler therefore runs its parent's behaviour.
    std::map<std::tuple<std::string, int32_t, int32_t>, game::Behaviour> behaviours;
    // Indexed by the n of PWL_ROOM_CODE, so 0 to 2. Another room code needs a larger array as well
    // as its own definition and entry in kRegistrations.
    std::function<void()> roomCodes[3];
    std::function<void()> script;
};
// The function-local static is built on first use, so it does not depend on the order in which the
// program's globals are initialised.
GameState& State()
{
    static GameState state;
    return state;
}

// Every generated event handler ends up here. The object argument is the name compiled into the
// handler, while the record's own object name comes from the instance. When a Walker inherits
// Probe's step, the record reads Walker as object and Probe as eventObject.
void Handle(const char* object, int32_t type, int32_t subtype, pwl::Instance& self)
{
    // The cast is unchecked and relies on self being an instance whenever it is not null. A null
    // self is still recorded, with id -1 and an empty object name.
    auto* instance = static_cast<CInstance*>(self.object);
    EventRecord r{
        instance ? instance->m_id : -1, instance ? Object_GetName(instance->m_objectIndex) : "", object, type, subtype,
        Run_CurrentRoomIndex()};
    // Logged before the behaviour runs, so an event performed from inside it comes later in the
    // log: a step that calls event_user(3) gives Step_0, then Other_13. The log gets a copy of r,
    // which lets the behaviour clear or grow the log while its own record stays valid.
    State().log.push_back(r);
    // The lookup happens at each call, so a test may set or change behaviours after the game has
    // started. An event without one is simply logged.
    auto it = State().behaviours.find({std::string(r.eventObject), type, subtype});
    if (it != State().behaviours.end()) it->second(instance, r);
}

void RoomCode(int32_t n)
{
    // An empty std::function would throw when called, so a room code the test left unset does
    // nothing.
    if (State().roomCodes[n]) State().roomCodes[n]();
}

// Every handler the compiled test game has, per object: (event name, type, subtype).
#define FRAME_GAME_EVENTS(X, object)                                                                                   \
    X(object, Create, 0, 0)                                                                                            \
    X(object, Destroy, 1, 0)                                                                                           \
    X(object, Alarm, 2, 0)                                                                                             \
    X(object, Alarm, 2, 1)                                                                                             \
    X(object, Alarm, 2, 11)                                                                                            \
    X(object, Step, 3, 0)                                                                                              \
    X(object, Step, 3, 1)                                                                                              \
    X(object, Step, 3, 2)                                                                                              \
    X(object, Collision, 4, 0)                                                                                         \
    X(object, Collision, 4, 1)                                                                                         \
    X(object, Keyboard, 5, 0)                                                                                          \
    X(object, Keyboard, 5, 1)                                                                                          \
    X(object, Keyboard, 5, 65)                                                                                         \
    X(object, Keyboard, 5, 160)                                                                                        \
    X(object, Keyboard, 5, 200)                                                                                        \
    X(object, Mouse, 6, 0)                                                                                             \
    X(object, Mouse, 6, 3)                                                                                             \
    X(object, Mouse, 6, 4)                                                                                             \
    X(object, Mouse, 6, 7)                                                                                             \
    X(object, Mouse, 6, 10)                                                                                            \
    X(object, Mouse, 6, 11)                                                                                            \
    X(object, Mouse, 6, 12)                                                                                            \
    X(object, Mouse, 6, 13)                                                                                            \
    X(object, Mouse, 6, 16)                                                                                            \
    X(object, Mouse, 6, 21)                                                                                            \
    X(object, Mouse, 6, 23)                                                                                            \
    X(object, Mouse, 6, 34)                                                                                            \
    X(object, Mouse, 6, 50)                                                                                            \
    X(object, Mouse, 6, 53)                                                                                            \
    X(object, Mouse, 6, 56)                                                                                            \
    X(object, Mouse, 6, 60)                                                                                            \
    X(object, Mouse, 6, 61)                                                                                            \
    X(object, Other, 7, 0)                                                                                             \
    X(object, Other, 7, 1)                                                                                             \
    X(object, Other, 7, 2)                                                                                             \
    X(object, Other, 7, 3)                                                                                             \
    X(object, Other, 7, 4)                                                                                             \
    X(object, Other, 7, 5)                                                                                             \
    X(object, Other, 7, 6)                                                                                             \
    X(object, Other, 7, 7)                                                                                             \
    X(object, Other, 7, 8)                                                                                             \
    X(object, Other, 7, 9)                                                                                             \
    X(object, Other, 7, 10)                                                                                            \
    X(object, Other, 7, 13)                                                                                            \
    X(object, Other, 7, 40)                                                                                            \
    X(object, Other, 7, 50)                                                                                            \
    X(object, Other, 7, 58)                                                                                            \
    X(object, Other, 7, 59)                                                                                            \
    X(object, Other, 7, 62)                                                                                            \
    X(object, Other, 7, 77)                                                                                            \
    X(object, Other, 7, 78)                                                                                            \
    X(object, Draw, 8, 0)                                                                                              \
    X(object, Draw, 8, 64)                                                                                             \
    X(object, Draw, 8, 72)                                                                                             \
    X(object, Draw, 8, 73)                                                                                             \
    X(object, Draw, 8, 74)                                                                                             \
    X(object, Draw, 8, 75)                                                                                             \
    X(object, Draw, 8, 76)                                                                                             \
    X(object, Draw, 8, 77)                                                                                             \
    X(object, KeyPress, 9, 0)                                                                                          \
    X(object, KeyPress, 9, 1)                                                                                          \
    X(object, KeyPress, 9, 65)                                                                                         \
    X(object, KeyPress, 9, 160)                                                                                        \
    X(object, KeyPress, 9, 200)                                                                                        \
    X(object, KeyRelease, 10, 0)                                                                                       \
    X(object, KeyRelease, 10, 1)                                                                                       \
    X(object, KeyRelease, 10, 65)                                                                                      \
    X(object, CleanUp, 12, 0)                                                                                          \
    X(object, Gesture, 13, 0)                                                                                          \
    X(object, Gesture, 13, 1)                                                                                          \
    X(object, Gesture, 13, 2)                                                                                          \
    X(object, Gesture, 13, 3)                                                                                          \
    X(object, Gesture, 13, 4)                                                                                          \
    X(object, Gesture, 13, 5)                                                                                          \
    X(object, Gesture, 13, 6)                                                                                          \
    X(object, Gesture, 13, 7)                                                                                          \
    X(object, Gesture, 13, 8)                                                                                          \
    X(object, Gesture, 13, 9)                                                                                          \
    X(object, Gesture, 13, 64)                                                                                         \
    X(object, Gesture, 13, 74)                                                                                         \
    X(object, Gesture, 13, 75)                                                                                         \
    X(object, Gesture, 13, 76)                                                                                         \
    X(object, PreCreate, 14, 0)

// A handler written with the façade's macro: it records itself, then runs the test's behaviour. Registered only by
// Register().
#define FRAME_GAME_HANDLER(object, event, type, n)                                                                     \
    PWL_EVENT(object, event, n)                                                                                        \
    {                                                                                                                  \
        Handle(#object, type, n, self);                                                                                \
    }
// The comma is part of the entry, which lets kRegistrations place the expansions for several
// objects side by side with no separator. The type parameter goes unused but must stay, since the
// event table passes four arguments to whichever macro it is given.
#define FRAME_GAME_ENTRY(object, event, type, n) PWL_REGISTRATION(pwl_Object_##object##_##event##_##n),

// Defines one handler per table row for each object. The row (Other, 7, 13) for Probe becomes a
// handler that calls Handle("Probe", 7, 13, self) and is registered under
// pwl_Object_Probe_Other_13. A further object needs a line here and another in kRegistrations.
FRAME_GAME_EVENTS(FRAME_GAME_HANDLER, Probe)
FRAME_GAME_EVENTS(FRAME_GAME_HANDLER, Walker)
FRAME_GAME_EVENTS(FRAME_GAME_HANDLER, Keeper)

// The room creation codes "pwl_Room_<n>_Create".
PWL_ROOM_CODE(0)
{
    RoomCode(0);
}
PWL_ROOM_CODE(1)
{
    RoomCode(1);
}
PWL_ROOM_CODE(2)
{
    RoomCode(2);
}

// The script "Probe": runs what the test asked (game::OnScript).
PWL_SCRIPT(Probe)
{
    // Whatever the test's function does, the script's result is 0.
    if (State().script) State().script();
    return 0;
}

// The list Register() walks. It has to follow the definitions above because it refers to the
// registration each of them declares. The pointers are constant but what they point to is not, as
// Register() rewrites the next links.
CompiledCodeRegistration* const kRegistrations[] = {
    FRAME_GAME_EVENTS(FRAME_GAME_ENTRY, Probe) FRAME_GAME_EVENTS(FRAME_GAME_ENTRY, Walker)
        FRAME_GAME_EVENTS(FRAME_GAME_ENTRY, Keeper) PWL_REGISTRATION(pwl_Room_0_Create),
    PWL_REGISTRATION(pwl_Room_1_Create),
    PWL_REGISTRATION(pwl_Room_2_Create),
    PWL_REGISTRATION(pwl_Script_Probe),
};

// The handlers above register themselves when the program starts; every frame run registers them again. Every
// other test of this program starts with no compiled code, whichever tests ran before it.
class NoCompiledCodeAtStart final : public ::testing::Environment
{
  public:
    // GoogleTest runs this from RUN_ALL_TESTS, after the static registrations are made and before
    // the first test.
    void SetUp() override { CompiledGame_ClearRegistrations(); }
};
::testing::Environment* const g_noCompiledCodeAtStart = ::testing::AddGlobalTestEnvironment(new NoCompiledCodeAtStart);

} // namespace

// Produces the form the tests compare against, such as "Probe#100001 Other_13". The name is that
// of the instance's object, not of the object that owns the handler, so an inherited event shows
// the child.
std::string EventRecord::Text() const
{
    // A negative type or one past the table gives "?" instead of reading outside the array.
    const char* typeName = type >= 0 && type < int32_t(std::size(kTypeNames)) ? kTypeNames[type] : "?";
    return object + "#" + std::to_string(id) + " " + typeName + "_" + std::to_string(subtype);
}

namespace game
{

// Leaves just this game's code registered, with an empty log and no behaviours. Since it discards
// behaviours, a test must set its own after the fixture's SetUp has run.
void Register()
{
    // The list is emptied first so that no entry is registered a second time on top of an earlier
    // run.
    CompiledGame_ClearRegistrations();
    for (CompiledCodeRegistration* r : kRegistrations)
    {
        // The registration objects live as long as the program and can still hold a link from an
        // earlier registration, so it is reset before the object is registered again.
        r->next = nullptr;
        CompiledGame_RegisterCode(r);
    }
    ClearLog();
    ClearBehaviours();
}

// Behaviours are dropped along with the code because tests often capture their locals by
// reference. The log is kept until the next Register() or ClearLog().
void Unregister()
{
    CompiledGame_ClearRegistrations();
    ClearBehaviours();
}

// This is the live log, not a copy. A further event can reallocate it, so references to its
// entries should not be held across one.
std::vector<EventRecord>& Log()
{
    return State().log;
}

// A negative type keeps all records. Otherwise the records of that type remain in log order, so 3
// gives the steps of any subtype.
std::vector<std::string> LogTexts(int32_t type)
{
    std::vector<std::string> texts;
    for (const EventRecord& r : State().log)
        if (type < 0 || r.type == type) texts.push_back(r.Text());
    return texts;
}

// Tests call this after starting the game to leave the start-up events out of what they compare.
// Behaviours stay set.
void ClearLog()
{
    State().log.clear();
}

// Setting the same object and event again replaces the earlier behaviour. It takes effect through
// a handler that the game data must refer to: the fixture object has to list the event, or nothing
// calls it.
void On(const std::string& object, Event event, Behaviour behaviour)
{
    State().behaviours[{object, event.type, event.subtype}] = std::move(behaviour);
}

// n must be 0 to 2. The function runs when the room code of that number does, whichever room the
// fixture attached it to.
void OnRoomCode(int32_t n, std::function<void()> behaviour)
{
    State().roomCodes[n] = std::move(behaviour);
}

// An empty function makes the script do nothing again.
void OnScript(std::function<void()> behaviour)
{
    State().script = std::move(behaviour);
}

// Resets event, script and room code behaviours together, so none carries over into the next test.
// The log is left alone.
void ClearBehaviours()
{
    State().behaviours.clear();
    State().script = nullptr;
    for (auto& code : State().roomCodes)
        code = nullptr;
}

// Gives the name under which the game data and the compiled handler meet: "Probe" with {7, 13}
// becomes "pwl_Object_Probe_Other_13". The type must be an index of kTypeNames, as it is not
// checked here.
std::string HandlerName(const std::string& object, Event event)
{
    return "pwl_Object_" + object + "_" + kTypeNames[event.type] + "_" + std::to_string(event.subtype);
}

} // namespace game

// Fills in the header and options that the tests share. Objects, rooms and codes are then added
// through the other methods before Build() is called.
FixtureGame::FixtureGame(int32_t runtimeMajor) : m_writer(15)
{
    m_writer.header.gameName = "Frame Test";
    m_writer.header.runtimeMajor = runtimeMajor;
    m_writer.header.gameSpeed = 60;
    m_writer.options = gamedata::OptionsDesc{};
}

// Returns the index of the code with this name, adding it on first use, so asking twice yields one
// entry and the same index.
int32_t FixtureGame::Code(const std::string& name)
{
    const int32_t found = m_writer.FindCode(name);
    return found >= 0 ? found : m_writer.AddCode(name);
}

// Safe to repeat: an existing "Probe" script is found by name and its index returned instead of a
// second one being added.
int32_t FixtureGame::Script()
{
    // Slots can be empty and are skipped, yet they still count, because the result is the position
    // in the script list.
    for (size_t i = 0; i < m_writer.scripts.size(); ++i)
        if (m_writer.scripts[i] && m_writer.scripts[i]->name == "Probe") return int32_t(i);
    // The code name must equal that of the registered script for the two to be joined.
    return m_writer.AddScript("Probe", Code("pwl_Script_Probe"));
}

// Returns the new object's index, which a child passes as its parent: Walker names 0 for Probe,
// Keeper names 1 for Walker.
int32_t FixtureGame::Object(const std::string& name, std::vector<game::Event> events, int32_t parent, bool persistent)
{
    gamedata::ObjectDesc o{.name = name, .persistent = persistent, .parent = parent};
    // For the code to have a compiled handler, the event must be a row of FRAME_GAME_EVENTS and
    // the object one of Probe, Walker and Keeper. An object with no events may have any name.
    for (const game::Event& e : events)
        o.events.push_back({uint32_t(e.type), e.subtype, Code(game::HandlerName(name, e))});
    return m_writer.AddObject(std::move(o));
}

// Returns the room's index. Rooms enter the room order in the order of these calls, so the first
// one added comes first.
int32_t FixtureGame::Room(gamedata::RoomDesc room)
{
    // Instances made at run time take ids after the last one the file places.
    for (const gamedata::RoomInstanceDesc& i : room.instances)
        m_writer.header.lastInstanceId = std::max(m_writer.header.lastInstanceId, i.id);
    // The room is moved from here, so its instances have to be read before this line.
    const int32_t index = m_writer.AddRoom(std::move(room));
    m_writer.header.roomOrder.push_back(index);
    return index;
}

// The code index for a room's creation code. n selects the function set with game::OnRoomCode, and
// compiled code exists for 0 to 2.
int32_t FixtureGame::RoomCode(int32_t n)
{
    return Code("pwl_Room_" + std::to_string(n) + "_Create");
}

// The caller picks the id so that the test can look the instance up later, as with
// Instance_Find(100001).
gamedata::RoomInstanceDesc Place(int32_t object, int32_t x, int32_t y, int32_t id)
{
    return gamedata::RoomInstanceDesc{.x = x, .y = y, .objectIndex = object, .id = id};
}

// Points XDG_DATA_HOME at the fixture's own directory before anything runs, so files kept under it
// do not land in the user's data folder.
void FrameRun::SetUp()
{
    if (const char* home = std::getenv("XDG_DATA_HOME"))
    {
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned. The flag tells a variable that was unset from one that was set but empty.
        m_oldHome = home;
        m_hadHome = true;
    }
    setenv("XDG_DATA_HOME", m_dir.Path().c_str(), 1);
    game::Register();
}

// Undoes SetUp in reverse. The driver finishes first, while the compiled code is still registered
// and the data folder still redirected.
void FrameRun::TearDown()
{
    m_driver.Finish();
    game::Unregister();
    // A variable that was absent is removed again rather than left as an empty string, which other
    // code could read differently.
    if (m_hadHome)
        setenv("XDG_DATA_HOME", m_oldHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// Builds the fixture and starts it. Behaviours meant for events that run during the start must be
// set before this call.
bool FrameRun::Start(FixtureGame& fixture, RunTestDriver::Options options)
{
    // The options are a copy, so filling in the fixture's folder does not affect the caller's.
    if (options.folder.empty()) options.folder = Folder();
    std::string error;
    const bool ok = m_driver.Start(fixture.Build(), options, error);
    // An ASSERT macro needs a function returning void, so this reports the driver's message and
    // the caller decides whether to stop, usually with ASSERT_TRUE(Start(g)).
    EXPECT_TRUE(ok) << error;
    return ok;
}

} // namespace frame_test
