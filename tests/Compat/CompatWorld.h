// Test helper: fixture games that carry the game's real object table (names, parents and depths from
// game/data/objects.tsv, at their indices) with a few test objects after it, every compiled script and script body
// of the game, and test handlers whose behaviour each test chooses; and a fixture that runs them through the real
// start-up on the fake clock.
#pragma once

#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Platform/Console.h"
#include "Run/Run_TestDriver.h"
#include "lib/GameDataWriter.h"
#include "pwl/pwl.h"
#include "support/ZoneScope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace compat_test
{

// The test objects' handlers: "pwl_Object_<Object>_<Event>_<n>" for the objects and events of kTestEvents.
using Behaviour = std::function<void(pwl::Instance& self)>;
void On(const std::string& handler, Behaviour behaviour);
void ClearBehaviours();

// A fixture game: the real object table, then the test objects; one room.
class World
{
  public:
    World();
    // A test object after the real ones; `handlers` are the compiled handler names it has (of kTestEvents).
    int32_t Object(const std::string& name, int32_t parent = -1, int32_t depth = 0,
                   std::vector<std::string> handlers = {});
    // Gives the named real objects the game's own compiled handlers (pwl_Object_<name>_...), as the built game has
    // them; the other real objects stay without events.
    void GameHandlers(std::initializer_list<const char*> objects);
    // A path asset at its index (the slots before it stay empty).
    void Path(int32_t index, gamedata::PathDesc path);
    // A sprite asset after the others (its index), and the sprite an object's instances start with.
    int32_t Sprite(gamedata::SpriteDesc sprite);
    void ObjectSprite(int32_t object, int32_t sprite);
    // The index of a real object by name (fails the test when there is none).
    int32_t Find(const std::string& name) const;
    // Gives these real objects the game's compiled handlers, as the game data file does.
    void GameHandlers(const std::vector<std::string>& objects);
    // The room: size, views (view 0 shown with the given camera rectangle and port) and instances (object, x, y).
    gamedata::RoomDesc& Room() { return m_room; }
    void Place(int32_t object, int32_t x, int32_t y);
    std::vector<uint8_t> Build();

  private:
    gamedata::GameDataWriter m_writer;
    gamedata::RoomDesc m_room;
    int32_t m_nextId = 100001;
};

// Runs fixture games (or the built data.win) headless in this process, the save area in a temporary folder.
// The end of a run (Finish, TearDown) deletes every array, struct and method the run made: a pwl::Value holding one
// must go before then, or its release writes into freed memory under the next run.
class Run : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    bool Start(World& world);
    bool Start(const std::vector<uint8_t>& bytes);
    // Runs n frames (fewer when the game ends first). A new game opens the game-mode menu and waits there for the
    // player's choice: while m_chooseClassic holds, a frame that leaves the menu's Classic button standing chooses
    // Classic through the button's own action, so that every test but the front end's own plays on as before.
    int32_t Frames(int32_t n);
    RunTestDriver& Driver() { return m_driver; }
    // The calendar clock the game reads: a calm spring weekday noon (no storm, night or Halloween) unless a test moves
    // it, so what the game does and draws never depends on the day the tests run.
    static void SetCalendar(int64_t seconds);
    static int64_t Calendar();

    bool m_chooseClassic = true;
    std::string m_folder;
    std::string m_oldHome;
    bool m_hadHome = false;
    std::optional<ZoneScope> m_zone; // UTC while a test runs
    RunTestDriver m_driver;
};

// What the game writes to one of the consoles while it lives, as one text.
class ConsoleCapture : public tagIConsole
{
  public:
    explicit ConsoleCapture(tagIConsole*& console) : m_console(console), m_previous(console) { console = this; }
    ~ConsoleCapture() override { m_console = m_previous; }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        char line[1024];
        std::vsnprintf(line, sizeof line, format, args);
        text += line;
    }
    std::string text;

  private:
    tagIConsole*& m_console;
    tagIConsole* m_previous;
};

// The debug output (the main console).
class DebugOutput : public ConsoleCapture
{
  public:
    DebugOutput() : ConsoleCapture(g_MainConsole) {}
};

// The error console.
class ErrorOutput : public ConsoleCapture
{
  public:
    ErrorOutput() : ConsoleCapture(g_ErrorConsole) {}
};

// Calls a built-in by name as compiled code does, with self as self and other.
pwl::Value Builtin(const char* name, CInstance* self, std::initializer_list<pwl::Value> args = {});
// A built-in found by name once and called as Builtin calls it, for a check that calls it for every fish at every
// sample. A name is found among the game's scripts first: it holds for the game started.
class ResolvedBuiltin
{
  public:
    explicit ResolvedBuiltin(const char* name);
    pwl::Value operator()(CInstance* self, std::initializer_list<pwl::Value> args = {}) const;

  private:
    const char* m_name;
    int32_t m_id = -1;
};
// Calls a compiled script directly with self as self and other.
pwl::Value Call(CompiledScriptFunction script, CInstance* self, std::initializer_list<pwl::Value> args = {});
// A script array of the values (made and filled through the built-ins, with `any` as self).
pwl::Value Array(std::initializer_list<pwl::Value> items, CInstance* any = nullptr);
// A variable of an instance by name (instance or built-in).
pwl::Value Get(CInstance* instance, const char* name);
// A variable's name found (or added) once, read as Get reads it.
class NamedVariable
{
  public:
    explicit NamedVariable(const char* name);
    pwl::Value Of(CInstance* instance) const;

  private:
    int32_t m_id;
};
void Set(CInstance* instance, const char* name, const pwl::Value& value);
// A new instance of the object at (x, y), depth 0, after its Create.
CInstance* Make(int32_t object, double x = 0, double y = 0);
// Whether an instance with this id exists and is not destroyed.
bool Alive(int32_t id);

} // namespace compat_test
