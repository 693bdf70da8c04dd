// Effect instances over a whole run of the runner: the effects rooms declare on their layers (by room data and by
// layer name) made at game start and again after a restart, the fx_* built-ins, and the hosts' step and room methods
// called by the main loop (a constructed effect's methods recorded by its constructor script).
#include "Effect/Effect_Filter.h"
#include "Effect/Effect_Instance.h"

#include "Collector/Object_Kinds.h"
#include "Drawing/Draw_Arrays.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_TestDriver.h"
#include "VM/VM_Descriptor.h"
#include "Collector/Object_Struct.h"
#include "Value/Value_Array.h"
#include "Collector/MemberNames.h"
#include "lib/GameDataWriter.h"
#include "support/Builtins.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// Builds a small game in memory, runs it with RunTestDriver, and looks at the effects on its
// layers through the built-ins and the live room. Calls() is the log shared by the methods that
// GlowConstructor puts on the constructed host, so the order of its strings is the order in which
// the main loop called them. SetUp registers the compiled constructor before Start loads the game,
// since the script in the data is matched to it by code name. Values kept by a test have to be
// released before the game ends.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Methods of the constructed effect: each records its name.
#define RECORDING_METHOD(fn, text)                                                                                     \
    void fn(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)                                                \
    {                                                                                                                  \
        result.SetUndefined();                                                                                         \
        Calls().push_back(text);                                                                                       \
    }
// Each function records the same text GlowConstructor uses as its member name, so the log reads as
// a list of host methods.
RECORDING_METHOD(GlowStep, "step")
RECORDING_METHOD(GlowRoomStart, "room_start")
RECORDING_METHOD(GlowRoomEnd, "room_end")
RECORDING_METHOD(GlowCleanup, "cleanup")
#undef RECORDING_METHOD

void AddMethod(QoObjectBase* self, const char* name, BuiltinFunctionPtr function)
{
    RValue* slot = self->FindOrCreateMember(Variable_FindOrAddMember(self, name));
    // Releases what a member of that name held before the fields are overwritten by hand; the slot
    // may be an existing member, not a new one.
    slot->Free();
    slot->pObj = JS_NewBuiltinFunction(function, 0, false);
    slot->flags = 0;
    slot->kind = KindWord(ValueKind::Object);
}

// The constructor script "_effect_glow" as compiled code: the host gets its methods and a parameter of its own.
RValue* GlowConstructor(QoObjectBase* self, QoObjectBase*, RValue* result, int, RValue**)
{
    // The outcome of the constructor is the members it adds to self, so the return value stays
    // undefined.
    result->SetUndefined();
    AddMethod(self, "step", GlowStep);
    AddMethod(self, "room_start", GlowRoomStart);
    AddMethod(self, "room_end", GlowRoomEnd);
    AddMethod(self, "cleanup", GlowCleanup);
    return result;
}

// The name has to equal the code entry that Start writes, which the "_effect_glow" script refers
// to.
CompiledCodeRegistration g_glowCode{"pwl_Script__effect_glow", reinterpret_cast<void*>(&GlowConstructor)};

// The last parameter has an unknown type on purpose: it is listed among the names but gets no
// value on the host.
constexpr const char* kWaveInfo = R"({"name":"_filter_wave","type":"filter","parameters":[
    {"name":"g_Speed","type":"float","elements":1,"default":0.5},
    {"name":"g_Tint","type":"float","elements":3,"defaults":[1,0.5,0.25]},
    {"name":"g_Steps","type":"int","elements":1,"default":4},
    {"name":"g_Odd","type":"texture","elements":1,"default":1}]})";

// No test here looks at pixels; what counts is that a shader called "_filter_wave_shader" exists
// for the filter to find.
constexpr const char* kVertex = "attribute vec3 in_Position;\nvoid main() { gl_Position = vec4(in_Position, 1.0); }\n";
constexpr const char* kFragment = "uniform float g_Speed;\nvoid main() { gl_FragColor = vec4(g_Speed); }\n";

class EffectRun : public ::testing::Test, public ReportCapture, public KeptBuiltinCalls
{
  protected:
    void SetUp() override
    {
        // The process id and the test name keep the folder apart from those of other tests, also
        // when several processes run at once.
        m_dir =
            std::filesystem::temp_directory_path() / ("pw-effect-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // Set before the driver starts, so that a game looking up the user's data folder lands in
        // the test's own.
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
        CompiledGame_ClearRegistrations();
        // One static registration serves every test, so the link left from the previous list is
        // cut before it is registered again.
        g_glowCode.next = nullptr;
        CompiledGame_RegisterCode(&g_glowCode);
        Calls().clear();
    }
    void TearDown() override
    {
        StopCapture();
        // Kept values go first, while the runner that owns their objects still exists. The
        // registrations and the folder go only after the run has finished with them.
        ClearKept();
        m_driver.Finish();
        CompiledGame_ClearRegistrations();
        std::filesystem::remove_all(m_dir);
    }

    // "rm_sea": "filter_wave" (effect by its name), "Sea" (an instance layer with room-data settings), "Mist" (an
    // effect layer with settings), "effect_glow" (the constructed effect by its name), "filter_none" (no such
    // shader), "Plain". "rm_dock": "Dock" only.
    bool Start()
    {
        gamedata::GameDataWriter w;
        w.header.runtimeMajor = 2;
        w.options = gamedata::OptionsDesc{};
        w.filterEffects = std::vector<gamedata::FilterEffectDesc>{{"_filter_wave", kWaveInfo}};
        w.shaders.push_back(
            gamedata::ShaderDesc{.name = "_filter_wave_shader", .vertex = kVertex, .fragment = kFragment});
        const int32_t code = w.AddCode("pwl_Script__effect_glow");
        const int32_t script = w.AddScript("_effect_glow", code);
        // The data must mark the script as a constructor, as the effect is made by constructing
        // with it and not by a plain call.
        w.scripts[size_t(script)]->constructor = true;
        gamedata::RoomDesc sea{.name = "rm_sea"};
        gamedata::LayerDesc seaLayer{.name = "Sea", .id = 2, .depth = 200, .effectType = "_filter_wave"};
        // Covers three outcomes: a number over the info's default, a colour that replaces three
        // numbers by four, and g_Extra, which the info does not declare.
        seaLayer.properties = {{0, "g_Speed", "2"}, {1, "g_Tint", "#FF0080FF"}, {0, "g_Extra", "7"}};
        gamedata::LayerDesc mist{.name = "Mist", .id = 3, .type = 6, .depth = 300, .effectType = "_filter_wave"};
        sea.layers = {gamedata::LayerDesc{.name = "filter_wave", .id = 1, .depth = 100},
                      seaLayer,
                      mist,
                      gamedata::LayerDesc{.name = "effect_glow", .id = 4, .depth = 400},
                      gamedata::LayerDesc{.name = "filter_none", .id = 5, .depth = 500},
                      gamedata::LayerDesc{.name = "Plain", .id = 6, .depth = 600}};
        gamedata::RoomDesc dock{.name = "rm_dock"};
        dock.layers = {gamedata::LayerDesc{.name = "Dock", .id = 7, .depth = 100}};
        w.AddRoom(sea);
        w.AddRoom(dock);
        // rm_sea comes first and is therefore the room the game starts in; rm_dock is index 1, the
        // target of the later room_goto.
        w.header.roomOrder = {0, 1};
        RunTestDriver::Options o;
        o.folder = m_dir.string();
        std::string error;
        // The failure is reported here with its text, and the result is returned so that the
        // caller's ASSERT_TRUE can stop the test.
        const bool ok = m_driver.Start(w.Build(), o, error);
        EXPECT_TRUE(ok) << error;
        StartCapture();
        return ok;
    }

    // Looks the layer up in the current room on each call, because a restart makes the effects
    // anew and a pointer from before it can't be relied on. Gives null when there is no room, no
    // such layer or no effect.
    static EffectInstance* EffectOn(int32_t layerId)
    {
        CLayer* layer = Room_Current ? Layer_FindById(Room_Current, layerId) : nullptr;
        return layer ? EffectInstance_From(layer->effect) : nullptr;
    }
    // Anything but an array gives an empty list, so a call that returned -1 shows up as a plain
    // mismatch.
    static std::vector<double> Numbers(const RValue& v)
    {
        std::vector<double> out;
        if (v.Is(ValueKind::Array) && v.pArray)
            for (int32_t i = 0; i < v.pArray->m_length; ++i)
                out.push_back(v.pArray->m_Array[i].ToReal());
        return out;
    }

    std::filesystem::path m_dir;
    RunTestDriver m_driver;
};

TEST_F(EffectRun, RoomsGetTheirDeclaredEffectsAtStartAndAgainAfterARestart)
{
    ASSERT_TRUE(Start());
    // Run once after the start and once after the restart, so nothing in it may depend on state
    // from the first run. A failed ASSERT leaves the lambda only, not the test.
    auto check = [&](const char* when)
    {
        SCOPED_TRACE(when);
        EffectInstance* byName = EffectOn(1);
        ASSERT_NE(byName, nullptr) << "a filter_ layer takes the _filter_<suffix>_shader filter";
        ASSERT_EQ(byName->host->KindIndex(), FILTER_HOST_KIND);
        EXPECT_STREQ(byName->host->m_className, "FilterHost");
        EXPECT_EQ(byName->info->name, "_filter_wave");
        EXPECT_EQ(Num("fx_get_single_layer", {ObjectValue(byName)}), 0);
        EXPECT_EQ(Num("fx_get_parameter", {ObjectValue(byName), "g_Speed"}), 0.5) << "the info's default";
        EXPECT_EQ(Numbers(Call("fx_get_parameter", {ObjectValue(byName), "g_Tint"})),
                  (std::vector<double>{1, 0.5, 0.25}));

        EffectInstance* sea = EffectOn(2);
        ASSERT_NE(sea, nullptr);
        // Both layers use the same info but need instances of their own, as the parameter values
        // live on the host.
        EXPECT_NE(sea, byName);
        EXPECT_EQ(Num("fx_get_parameter", {ObjectValue(sea), "g_Speed"}), 2) << "room data over the default";
        // "#FF0080FF" read from its lowest byte gives FF, 80, 00, FF, that is 1, 128 / 255, 0 and
        // 1. The division is done in float to match the stored value exactly.
        EXPECT_EQ(Numbers(Call("fx_get_parameter", {ObjectValue(sea), "g_Tint"})),
                  (std::vector<double>{1, 128.0f / 255.0f, 0, 1}))
            << "a colour property is four channels from the lowest byte";
        // The room data does not mention g_Steps, so the default has to survive the other two
        // settings.
        EXPECT_EQ(Num("fx_get_parameter", {ObjectValue(sea), "g_Steps"}), 4);
        EXPECT_EQ(Num("fx_get_single_layer", {ObjectValue(sea)}), 1) << "an effect on an ordinary layer";
        ASSERT_NE(EffectOn(3), nullptr);
        EXPECT_EQ(Num("fx_get_single_layer", {ObjectValue(EffectOn(3))}), 0) << "an effect layer filters everything";

        EffectInstance* glow = EffectOn(4);
        ASSERT_NE(glow, nullptr) << "an effect_ layer is made by the _effect_<suffix> constructor";
        EXPECT_NE(glow->host->KindIndex(), FILTER_HOST_KIND);
        EXPECT_EQ(EffectOn(5), nullptr) << "no shader of that name";
        EXPECT_EQ(EffectOn(6), nullptr);
        // Layers 1 to 4 have an effect; the one without a shader and the plain one are not listed.
        EXPECT_EQ(Room_Current->effectLayerIds.size(), 4u);
        // Results kept by the test are no roots of the collector: none may outlive the game.
        ClearKept();
    };
    check("at game start");
    // The host's step reads the game clock for its elapsed time.
    m_driver.RunFrames(2);
    auto* host = static_cast<FilterHost*>(EffectOn(1)->host);
    EXPECT_GE(host->startTime, 0);

    // The call only asks for the restart, which is carried out while the next frame runs, so the
    // check has to wait for that frame.
    Call("game_restart");
    m_driver.RunFrames(1);
    check("after game_restart");
}

// Works on an effect that sits on no layer, so what is read back comes from the calls made here
// and not from room data.
TEST_F(EffectRun, FxBuiltinsReadAndWriteTheHostsParameters)
{
    ASSERT_TRUE(Start());
    ScopedValue fx = Call("fx_create", {"_filter_wave"});
    ASSERT_TRUE(EffectInstance_IsValid(fx));
    EXPECT_STREQ(Call("fx_get_name", {fx}).GetString(), "_filter_wave");
    ScopedValue names = Call("fx_get_parameter_names", {fx});
    ASSERT_EQ(Array_LengthOf(names), 4);
    EXPECT_STREQ(names.pArray->m_Array[3].GetString(), "g_Odd") << "a parameter of unknown type is listed";
    EXPECT_EQ(Num("fx_get_parameter", {fx, "g_Odd"}), -1) << "it has no value";
    EXPECT_EQ(Num("fx_get_parameter", {fx, "pwAffectsSingleLayerOnly"}), -1) << "no parameter of the info";
    EXPECT_EQ(Num("fx_get_parameter", {fx, "G_SPEED"}), -1) << "names compare exactly";

    // The elements are passed as separate arguments and read back as one array. The exact match on
    // 0.1 shows that they are kept as doubles and not rounded to float.
    Call("fx_set_parameter", {fx, "g_Tint", 0.1, 0.2, 0.3});
    EXPECT_EQ(Numbers(Call("fx_get_parameter", {fx, "g_Tint"})), (std::vector<double>{0.1, 0.2, 0.3}));
    Call("fx_set_parameter", {fx, "g_Speed", 9});
    // A name the host lacks is ignored without an error; the struct read next must not contain it.
    Call("fx_set_parameter", {fx, "g_Unknown", 9});
    ScopedValue params = Call("fx_get_parameters", {fx});
    ASSERT_TRUE(params.Is(ValueKind::Object) && params.pObj);
    EXPECT_STREQ(params.pObj->m_className, "EffectParameterObject");
    ASSERT_NE(params.pObj->m_prototype, nullptr);
    EXPECT_STREQ(params.pObj->m_prototype->m_className, "[[EffectParameterObject]]");
    EXPECT_EQ(params.pObj->GetMemberByName("g_Speed")->ToReal(), 9);
    EXPECT_FALSE(params.pObj->HasMember("g_Unknown"));
    EXPECT_FALSE(params.pObj->HasMember("g_Odd")) << "only parameters the host has";

    // One known and one unknown member: fx_set_parameters takes over the first and must not add
    // the second to the host.
    params.pObj->SetMemberReal("g_Speed", 3, VALUE_FLAGS_NEW_VARIABLE);
    params.pObj->SetMemberReal("g_Other", 3, VALUE_FLAGS_NEW_VARIABLE);
    Call("fx_set_parameters", {fx, params});
    EXPECT_EQ(Num("fx_get_parameter", {fx, "g_Speed"}), 3);
    EXPECT_FALSE(EffectInstance_From(fx)->host->HasMember("g_Other"));

    Call("fx_set_single_layer", {fx, true});
    EXPECT_EQ(Num("fx_get_single_layer", {fx}), 1);
    EXPECT_EQ(Num("fx_create", {"_filter_nothing"}), -1) << "the naming rule's shader does not exist";
    EXPECT_EQ(Num("fx_create", {"effect_nothing"}), -1) << "nor its constructor script";
    // Covers all calls so far: unknown names and effects that can't be made are answered by -1 or
    // by nothing at all, and only wrong arguments are reported as errors.
    EXPECT_TRUE(Errors().empty());

    struct Case
    {
        const char* name;
        std::vector<ScopedValue> args;
        const char* error;
    };
    std::vector<Case> cases;
    cases.push_back({"fx_create", {}, "fx_create() - wrong number of arguments"});
    cases.push_back({"fx_get_name", {3}, "fx_get_name() - parameter should be an FX object"});
    cases.push_back(
        {"fx_get_parameter", {3, "g_Speed"}, "fx_get_parameter() - first parameter should be an FX object"});
    cases.push_back({"fx_set_parameter", {fx, "g_Speed"}, "fx_set_parameter() - wrong number of arguments"});
    cases.push_back(
        {"fx_set_parameters", {fx, 4}, "fx_set_parameters() - second parameter should be a parameter struct"});
    cases.push_back(
        {"fx_set_single_layer", {"x", true}, "fx_set_single_layer() - first parameter should be an FX object"});
    // Not const, because the arguments are moved into the call; each case can run only once.
    for (Case& c : cases)
    {
        // Emptied first, so that TakeError finds the message of this call alone. The call also has
        // to return -1, so a script that goes on after the error gets a usable value.
        Errors().clear();
        EXPECT_EQ(Call(c.name, std::move(c.args)).ToReal(), -1) << c.name;
        EXPECT_EQ(TakeError(), c.error);
    }
}

TEST_F(EffectRun, HostsStepOncePerFrameWhileEnabledAndHearTheRoomChanges)
{
    ASSERT_TRUE(Start());
    // The call was made while Start was running, before the test asked for any frame.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"room_start"})) << "after the first room's Room Start";
    // Keeps the effect reachable after its layers let go of it and the room is left, which the
    // disposal at the end needs.
    ScopedValue glow = ObjectValue(EffectOn(4));
    // Shared by a second layer: still one step per frame.
    Call("layer_set_fx", {"Plain", glow});
    Calls().clear();
    m_driver.RunFrames(2);
    // Two frames with the effect on two layers give two steps, not four.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"step", "step"}));

    Call("layer_enable_fx", {"effect_glow", false});
    // Both layers have to be switched off, since a shared effect keeps stepping while one enabled
    // layer holds it.
    Call("layer_enable_fx", {"Plain", false});
    // Already 0 before a frame has run, so the built-in answers with the requested flag; the flag
    // in use changes at the step.
    EXPECT_EQ(Num("layer_fx_is_enabled", {"Plain"}), 0);
    Calls().clear();
    m_driver.RunFrames(1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Layer_FindById(Room_Current, 4)->effectEnabledNow, 0) << "the pending flag applied at the step";
    Call("layer_enable_fx", {"Plain", true});
    // From here the effect hangs on "Plain" alone, and the single step recorded next comes through
    // that layer.
    Call("layer_clear_fx", {"effect_glow"});
    EXPECT_EQ(Num("layer_get_fx", {"effect_glow"}), -1);
    m_driver.RunFrames(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"step"}));

    Calls().clear();
    // Like the restart, the change of room is carried out in the next frame. That frame records
    // room_end and no step, although the effect is enabled on "Plain".
    Call("room_goto", {1});
    m_driver.RunFrames(1);
    ASSERT_EQ(Room_Current, Room_GetLive(1));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"room_end"})) << "the dock has no effects";

    // Disposing the host runs its cleanup.
    Calls().clear();
    // The room change recorded no cleanup, so the host was still undisposed, and the single entry
    // comes from this call.
    Effect_CallMethod(EffectInstance_GetHost(glow), "@@Dispose@@", 0, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cleanup"}));
    // GoogleTest evaluates the streamed part only when the check fails, so Errors()[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

} // namespace
