// The fixture games of the compatibility and fish script tests and the fixture that runs them.
#include "Compat/CompatWorld.h"

#include "Audio/Audio_Records.h"
#include "Audio/ReVovoDI/AL.h"
#include "Audio/ReVovoDI/ALInternal.h"
#include "Host/Audio/null/NullAudio.h"

#include "GameBuild.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "GameBuild.h"
#include "Manifest.h"
#include "Base/GamePaths.h"
#include "Host/Clock/Clock.h"
#include "VM/VM_Descriptor.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_Exception.h"
#include "VM/VM_FunctionTable.h"
#include "Variable/Variable_Access.h"
#include "Collector/MemberNames.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace compat_test
{

namespace
{

// The map is built on first use and shared by On, Handle and ClearBehaviours. It belongs to the
// process, not to one test, so it has to be emptied between tests.
std::map<std::string, Behaviour>& Behaviours()
{
    static std::map<std::string, Behaviour> behaviours;
    return behaviours;
}

// Looks the handler up by its compiled name and runs the test's behaviour on the instance. A
// handler without a behaviour does nothing. The stored function runs in place, so a behaviour must
// not clear the map or replace its own entry while it runs; adding entries for other handlers
// leaves it intact.
void Handle(const char* name, pwl::Instance& self)
{
    auto it = Behaviours().find(name);
    if (it != Behaviours().end()) it->second(self);
}

// The test objects' handlers: Create, Destroy, Step and user events 0, 3, 6 and 10 of TestA to TestF.
#define COMPAT_TEST_HANDLERS(X, object)                                                                                \
    X(object, Create, 0)                                                                                               \
    X(object, Destroy, 0)                                                                                              \
    X(object, Step, 0) X(object, User, 0) X(object, User, 3) X(object, User, 6) X(object, User, 10)
// The pasted name constant gives Handle its key, so a behaviour registered with On under
// "pwl_Object_TestA_Step_0" is reached from the Step handler of TestA.
#define COMPAT_TEST_HANDLER(object, kind, n)                                                                           \
    PWL_EVENT(object, kind, n)                                                                                         \
    {                                                                                                                  \
        Handle(pwl_Object_##object##_##kind##_##n##_name.data(), self);                                                \
    }
// Six objects with seven handlers each give 42 compiled handlers. They exist in every fixture
// game's code, but an object only receives the ones that World::Object is given for it.
COMPAT_TEST_HANDLERS(COMPAT_TEST_HANDLER, TestA)
COMPAT_TEST_HANDLERS(COMPAT_TEST_HANDLER, TestB)
COMPAT_TEST_HANDLERS(COMPAT_TEST_HANDLER, TestC)
COMPAT_TEST_HANDLERS(COMPAT_TEST_HANDLER, TestD)
COMPAT_TEST_HANDLERS(COMPAT_TEST_HANDLER, TestE)
COMPAT_TEST_HANDLERS(COMPAT_TEST_HANDLER, TestF)

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every compiled function's name, in code-index order.
std::vector<std::string> CompiledNames()
{
    std::vector<std::string> names;
    CompiledGameDescriptor descriptor;
    char error[512] = {};
    // A failed start marks the test as failed but does not stop it; the caller goes on with an
    // empty list.
    if (!CompiledGameDescriptor_Init(&descriptor, error, sizeof error))
    {
        ADD_FAILURE() << error;
        return names;
    }
    // The names are copied into strings, so they stay valid after the descriptor is freed below.
    for (int32_t i = 0; i < descriptor.codeCount; ++i)
        names.push_back(descriptor.codeTable[i].name);
    CompiledGameDescriptor_Free(&descriptor);
    return names;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    // Searching backwards from position 0 can only match at the start, so the rest of the string
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}

// The error struct's text. A handle is bound when a game loads: declared here, it is registered before the first run
// (a handle first met inside a run would stay unbound for the rest of that run).
const pwl::Var kMessage{"message"};

} // namespace

// A second call for the same handler replaces the first. The name is not checked: one that matches
// no handler is stored and never run.
void On(const std::string& handler, Behaviour behaviour)
{
    Behaviours()[handler] = std::move(behaviour);
}

// Run calls this both before and after a test, so that a behaviour holding references to one
// test's locals cannot run in the next.
void ClearBehaviours()
{
    Behaviours().clear();
}

// Fills the object table, the scripts and an empty room. The real objects start with names,
// parents and depths only; they get events through GameHandlers.
World::World() : m_writer(15)
{
    m_writer.header.gameName = "Compat Test";
    m_writer.header.gameSpeed = 60;
    m_writer.options = gamedata::OptionsDesc{};
    manifest::Manifest m;
    manifest::ParseObjects(ReadFile(std::string(PW_MANIFEST_DIR) + "/objects.tsv"), "objects.tsv", m);
    // The table takes its full size first, so each object keeps its manifest index. An index
    // without a row stays an empty slot instead of shifting the later ones down.
    m_writer.objects.resize(m.objects.size());
    for (size_t i = 0; i < m.objects.size(); ++i)
    {
        if (!m.objects[i]) continue;
        const manifest::ObjectRow& o = *m.objects[i];
        gamedata::ObjectDesc d{.name = o.name, .depth = o.depth};
        // The parent is looked up in the parsed manifest, not in the writer's table, which is only
        // filled up to this row: a parent may stand later than its child.
        d.parent = o.parent.empty() ? -1 : m.FindObject(o.parent);
        m_writer.objects[i] = std::move(d);
    }
    // Every script and script body of the game.
    std::vector<int32_t> bodies;
    for (const std::string& name : CompiledNames())
    {
        // The prefix has 11 characters, so pwl_Script_is_it_night is added as the script
        // is_it_night, bound to the code entry of the full name.
        if (StartsWith(name, "pwl_Script_"))
            m_writer.AddScript(name.substr(11), m_writer.AddCode(name));
        else if (StartsWith(name, "pwl_GlobalScript_"))
            bodies.push_back(m_writer.AddCode(name));
    }
    if (!bodies.empty()) m_writer.globalInit = bodies;
    m_room.name = "rmCompat";
    m_room.width = 4000;
    m_room.height = 3000;
    m_room.speed = 60;
}

// Takes each handler name apart to find its event. For TestA, "pwl_Object_TestA_User_10" leaves
// "User_10" after the prefix; the cut at the last underscore gives kind "User" and number 10,
// stored as type 7, number 10.
int32_t World::Object(const std::string& name, int32_t parent, int32_t depth, std::vector<std::string> handlers)
{
    gamedata::ObjectDesc d{.name = name, .depth = depth, .parent = parent};
    for (const std::string& h : handlers)
    {
        const std::string prefix = "pwl_Object_" + name + "_";
        EXPECT_TRUE(StartsWith(h, prefix.c_str())) << h;
        const std::string rest = h.substr(prefix.size());
        const size_t cut = rest.rfind('_');
        const std::string kind = rest.substr(0, cut);
        const int32_t number = std::stoi(rest.substr(cut + 1));
        // Every kind other than Create, Destroy and Step becomes type 7, so a handler of any
        // further kind needs its own case here.
        const uint32_t type = kind == "Create" ? 0 : kind == "Destroy" ? 1 : kind == "Step" ? 3 : 7;
        // A code entry that already exists is reused, so naming a handler twice does not add its
        // code twice.
        const int32_t code = m_writer.FindCode(h) >= 0 ? m_writer.FindCode(h) : m_writer.AddCode(h);
        d.events.push_back({type, number, code});
    }
    return m_writer.AddObject(std::move(d));
}

// A braced list of string literals chooses this overload, a vector of strings the other one. This
// one leaves out collision events (type 4), whose subtype must first be resolved to an object
// index.
void World::GameHandlers(std::initializer_list<const char*> objects)
{
    for (const std::string& code : CompiledNames())
    {
        const manifest::CodeBinding b = manifest::ParseCodeName(code);
        if (b.kind != manifest::CodeBinding::Kind::Event || b.eventType == 4) continue;
        for (const char* object : objects)
            if (b.owner == object)
            {
                const int32_t at = Find(object);
                // Find has already failed the test at this point; the check only keeps the
                // negative index away from the table.
                if (at < 0) continue;
                const int32_t index = m_writer.FindCode(code) >= 0 ? m_writer.FindCode(code) : m_writer.AddCode(code);
                m_writer.objects[size_t(at)]->events.push_back({b.eventType, b.subtype, index});
            }
    }
}

// The table grows only when needed: index 3 in an empty table makes four slots and fills the last.
// The index must not be negative, since it is converted to an unsigned size.
void World::Path(int32_t index, gamedata::PathDesc path)
{
    if (m_writer.paths.size() <= size_t(index)) m_writer.paths.resize(size_t(index) + 1);
    m_writer.paths[size_t(index)] = std::move(path);
}

int32_t World::Sprite(gamedata::SpriteDesc sprite)
{
    m_writer.sprites.push_back(std::move(sprite));
    return int32_t(m_writer.sprites.size()) - 1;
}

// The object must be a filled slot of the table, as the indices from Find and Object are; the slot
// is used without a check.
void World::ObjectSprite(int32_t object, int32_t sprite)
{
    m_writer.objects[size_t(object)]->sprite = sprite;
}

int32_t World::Find(const std::string& name) const
{
    // The expectation does not stop the test, so a missing name still returns a negative number to
    // the caller.
    const int32_t found = m_writer.FindObject(name);
    EXPECT_GE(found, 0) << name;
    return found;
}

void World::GameHandlers(const std::vector<std::string>& objects)
{
    for (const std::string& name : CompiledNames())
    {
        const manifest::CodeBinding b = manifest::ParseCodeName(name);
        if (b.kind != manifest::CodeBinding::Kind::Event) continue;
        if (std::find(objects.begin(), objects.end(), b.owner) == objects.end()) continue;
        // For a collision the subtype is the index of the other object, so that object must be in
        // the table as well. Other events keep the number from their name.
        const int32_t subtype = b.eventType == 4 ? Find(b.collisionWith) : b.subtype;
        const int32_t code = m_writer.FindCode(name) >= 0 ? m_writer.FindCode(name) : m_writer.AddCode(name);
        m_writer.objects[size_t(Find(b.owner))]->events.push_back({b.eventType, subtype, code});
    }
}

// Ids are handed out in call order, the first being 100001, so a test can tell an instance's id
// from the order of its Place calls.
void World::Place(int32_t object, int32_t x, int32_t y)
{
    m_room.instances.push_back(gamedata::RoomInstanceDesc{.x = x, .y = y, .objectIndex = object, .id = m_nextId++});
}

// Call this once, after the objects, assets and placements are complete: each call adds the room
// to the game again.
std::vector<uint8_t> World::Build()
{
    // This is one past the last id used: after two placements (100001 and 100002) it is 100003.
    m_writer.header.lastInstanceId = m_nextId;
    m_writer.header.roomOrder.push_back(m_writer.AddRoom(m_room));
    return m_writer.Build();
}

namespace
{
// 2026-03-10 12:00:00 UTC, a Tuesday.
constexpr int64_t kCalmNoon = 1773144000;
// The test's own mixing of the sound by the run's clock: the device it mixes for, the clock's time it started at and
// the frames mixed since. A test starts it afresh: a device of the next test may come at the address of the last one,
// whose start and count belong to another clock.
struct AudioMixing
{
    const void* device = nullptr;
    // The start is in microseconds of the run's clock, while the mixed count is in sample frames.
    int64_t start = 0, mixed = 0;
    std::vector<uint8_t> block;
};
AudioMixing g_mixing;
int64_t g_runUtc = kCalmNoon;
int64_t RunUtc()
{
    // The variable is read at each call, so SetCalendar takes effect without installing the clock
    // again.
    return g_runUtc;
}
} // namespace

// Call it after SetUp, which puts the calendar back to noon. It has no effect on a fixture that
// installs a wall clock of its own.
void Run::SetCalendar(int64_t seconds)
{
    g_runUtc = seconds;
}

int64_t Run::Calendar()
{
    return g_runUtc;
}

void Run::SetUp()
{
    g_runUtc = kCalmNoon;
    g_mixing = AudioMixing{};
    Host::SetWallClock(&RunUtc);
    // The game reads the calendar in local time: the run's noon is noon on whatever machine runs it.
    m_zone.emplace("UTC0");
    // mkdtemp writes the unique ending over the X characters, so the pattern has to be a
    // modifiable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "pw-compat-XXXXXX").string();
    m_folder = mkdtemp(pattern.data());
    if (const char* home = std::getenv("XDG_DATA_HOME"))
    {
        // The value is copied because setenv below may invalidate the pointer from getenv. The
        // flag tells a variable that was set but empty from one that was not set, which TearDown
        // restores differently.
        m_oldHome = home;
        m_hadHome = true;
    }
    setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
    // Sound plays on the null output, mixed after each frame by the run's clock (MixDueAudio), not by a thread on the
    // wall clock: a sound lasts the same frames however slowly a loaded machine runs them.
    static const char* const kNull[] = {"null"};
    AL_SetOutputOrder(kNull, 1);
    Host::SetNullAudioOnDemand(true);
    ClearBehaviours();
}

void Run::TearDown()
{
    // The run ends first, while its folder, behaviours, clock and sound settings are still in
    // place.
    m_driver.Finish();
    ClearBehaviours();
    if (m_hadHome)
        setenv("XDG_DATA_HOME", m_oldHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
    Host::SetWallClock(nullptr);
    Host::SetNullAudioOnDemand(false);
    AL_SetOutputOrder(nullptr, 0);
    m_zone.reset();
}

namespace
{

// Mixes the sound that is due by the run's clock (one run at a time: the state is the process's).
void MixDueAudio(RunTestClock& clock)
{
    AudioMixing& m = g_mixing;
    ALCdevice* device = g_Audio.device;
    const int64_t now = clock.NowMicroseconds();
    // A changed device, including one that has gone, starts the count at the present time, so a
    // new device is not owed sound for the time before it was seen.
    if (device != m.device)
    {
        m.device = device;
        m.start = now;
        m.mixed = 0;
    }
    // Besides a missing device this stops an update size of 0, with which the loop below would
    // never advance.
    if (!device || device->frequency <= 0 || device->updateSize <= 0) return;
    const int64_t frames = device->updateSize;
    // The block has room for four bytes per channel and frame, with at least two channels.
    m.block.resize(size_t(frames) * size_t(std::max(device->outputChannels, 2)) * 4);
    // Only whole blocks are mixed and the rest stays due. At 44100 Hz with blocks of 1024, 100000
    // microseconds make 4410 frames due: four blocks are mixed and 314 frames wait. Counting from
    // the start each time keeps rounding from adding up.
    for (const int64_t due = (now - m.start) * device->frequency / 1000000; due - m.mixed >= frames; m.mixed += frames)
    {
        aluMixData(device, m.block.data(), int32_t(frames));
        aluAdvanceSources(device, int32_t(frames));
    }
}

} // namespace

int32_t Run::Frames(int32_t n)
{
    int32_t frames = 0;
    for (; frames < n; ++frames)
    {
        // Running one frame at a time leaves room for the sound and the menu choice between
        // frames. The frame at which the game ends is not counted.
        if (m_driver.RunFrames(1) != 1) break;
        MixDueAudio(m_driver.Clock());
        if (!m_chooseClassic) continue;
        const int32_t classic = Object_Find("GM_Classic");
        if (classic < 0) continue;
        const pwl::Value button = Builtin("instance_find", nullptr, {classic, 0});
        // Only a positive id is a standing button. Type 7 is the type World::Object gives to user
        // events, and the button itself is self.
        if (button.real() > 0) Builtin("event_perform", Instance_Find(button.int32()), {7, 10});
    }
    return frames;
}

// This calls World::Build, so a World should be started only once and not changed afterwards.
bool Run::Start(World& world)
{
    return Start(world.Build());
}

bool Run::Start(const std::vector<uint8_t>& bytes)
{
    RunTestDriver::Options options;
    options.folder = m_folder;
    std::string error;
    const bool ok = m_driver.Start(bytes, options, error);
    // The failure is recorded with its reason but does not stop the caller, which needs
    // ASSERT_TRUE around Start if it cannot go on.
    EXPECT_TRUE(ok) << error;
    return ok;
}

pwl::Value Builtin(const char* name, CInstance* self, std::initializer_list<pwl::Value> args)
{
    return ResolvedBuiltin(name)(self, args);
}

ResolvedBuiltin::ResolvedBuiltin(const char* name) : m_name(name)
{
    // Ids from the script base upward belong to scripts, which have no built-in entry, so they
    // count as not found. The failure is reported when the object is called, not here. The name is
    // kept as a pointer and must outlive the object.
    if (!Builtin_Resolve(name, &m_id) || m_id >= FUNCTION_ID_SCRIPT_BASE) m_id = -1;
}

pwl::Value ResolvedBuiltin::operator()(CInstance* self, std::initializer_list<pwl::Value> args) const
{
    if (m_id < 0)
    {
        ADD_FAILURE() << "no built-in " << m_name;
        return {};
    }
    // The copies the call reads: on the stack for the few arguments of nearly every call, since a watch calls this
    // for every fish at every sample.
    constexpr size_t kOnStack = 8;
    // Up to eight arguments use this array; with nine or more the vector holds them all and the
    // array stays unused.
    RValue onStack[kOnStack];
    std::vector<RValue> many(args.size() > kOnStack ? args.size() : 0);
    RValue* values = args.size() > kOnStack ? many.data() : onStack;
    size_t n = 0;
    for (const pwl::Value& a : args)
        values[n++] = a.raw();
    pwl::Value result;
    try
    {
        Builtin_Entry(m_id)->function(result.raw(), self, self, int(n), values);
    }
    catch (const QoPWLException& e)
    {
        ADD_FAILURE() << m_name << ": " << pwl::Value(pwl::Value(e.Value())[kMessage]).text();
    }
    for (size_t k = 0; k < n; ++k)
        values[k].Free();
    return result;
}

pwl::Value Call(CompiledScriptFunction script, CInstance* self, std::initializer_list<pwl::Value> args)
{
    std::vector<RValue*> pointers;
    // The script gets pointers to the caller's own values, not copies as ResolvedBuiltin makes, so
    // there is nothing to free afterwards.
    for (const pwl::Value& a : args)
        pointers.push_back(const_cast<RValue*>(&a.raw()));
    pwl::Value result;
    try
    {
        script(self, self, &result.raw(), int(pointers.size()), pointers.data());
    }
    catch (const QoPWLException& e)
    {
        ADD_FAILURE() << "script error: " << pwl::Value(pwl::Value(e.Value())[kMessage]).text();
    }
    return result;
}

pwl::Value Array(std::initializer_list<pwl::Value> items, CInstance* any)
{
    // The array gets its full length first and is then filled from index 0 in list order.
    pwl::Value a = Builtin("array_create", any, {int32_t(items.size())});
    int32_t i = 0;
    for (const pwl::Value& v : items)
        Builtin("array_set", any, {a, i++, v});
    return a;
}

pwl::Value Get(CInstance* instance, const char* name)
{
    pwl::Value out;
    // The name is looked up on each call, and added if it is new. For frequent reads NamedVariable
    // does this step once.
    Variable_GetOnObject(instance, Variable_FindOrAddMember(instance, name), ARRAY_INDEX_NONE, &out.raw(), false,
                         false);
    return out;
}

NamedVariable::NamedVariable(const char* name) : m_id(Variable_FindOrAddMember(nullptr, name)) {}

pwl::Value NamedVariable::Of(CInstance* instance) const
{
    pwl::Value out;
    Variable_GetOnObject(instance, m_id, ARRAY_INDEX_NONE, &out.raw(), false, false);
    return out;
}

void Set(CInstance* instance, const char* name, const pwl::Value& value)
{
    Variable_SetOnObject(instance, Variable_FindOrAddMember(instance, name), ARRAY_INDEX_NONE, &value.raw());
}

CInstance* Make(int32_t object, double x, double y)
{
    return Instance_CreateDepth(object, float(x), float(y), 0, nullptr, nullptr);
}

bool Alive(int32_t id)
{
    CInstance* instance = Instance_Find(id);
    // Being found is not enough: the instance must also still be live.
    return instance && instance->IsLive();
}

} // namespace compat_test
