// The draw phase through the real main loop on the null device: the order of the draw-type events, the layer walk
// (layer depth and age, element order, the stop at a deactivated instance), layer scripts and effect methods with
// their event globals, and the single-instance shortcut against the full walk.
#include "Run/FrameDriver.h"

#include "Drawing/Draw_State.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_DrawLayers.h"
#include "Run/Run_Error.h"
#include "Run/Run_Step.h"
#include "Input/IO_Input.h"
#include "Graphics/Graphics_Device.h"
#include "Run/Run_RoomChange.h"
#include "Graphics/VertexBuilder.h"
#include "support/Builtins.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "lib/TextureAssets.h"
#include "Run/Run_Window.h"
#include "Drawing/Draw_Surface.h"
#include "Collector/Object_Kinds.h"
#include "Effect/Effect_Instance.h"
#include "Collector/Object_Struct.h"
#include "Collector/MemberNames.h"
#include "support/Values.h"
#include "VM/VM_FunctionTable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace frame_test;
using Texts = std::vector<std::string>;

namespace
{

constexpr game::Event kDraw{8, 0}, kDrawGui{8, 64}, kDrawBegin{8, 72}, kDrawEnd{8, 73}, kGuiBegin{8, 74},
    kGuiEnd{8, 75}, kPreDraw{8, 76}, kPostDraw{8, 77};

gamedata::LayerDesc InstanceLayer(const char* name, int32_t id, int32_t depth, std::vector<int32_t> ids)
{
    return {.name = name, .id = id, .type = 2, .depth = depth, .instanceIds = std::move(ids)};
}

// What the layer scripts and effect methods saw: "<what> <event_object> <event_type> <event_number>".
std::vector<std::string>& Seen()
{
    static std::vector<std::string> seen;
    return seen;
}
void See(const std::string& what)
{
    Seen().push_back(what + " " + std::to_string(g_CurrentEvent.object) + " " + std::to_string(g_CurrentEvent.type) +
                     " " + std::to_string(g_CurrentEvent.number));
}

// An effect whose host records its "layer_begin" and "layer_end" calls with their layer argument.
void RecordLayerBegin(RValue&, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    See("layer_begin@" + std::to_string(argc > 0 ? QoGetInt32(args, 0) : -1));
}
void RecordLayerEnd(RValue&, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    See("layer_end@" + std::to_string(argc > 0 ? QoGetInt32(args, 0) : -1));
}
ScopedValue RecordingEffect()
{
    QoObjectBase* host = Struct_New();
    for (auto [name, function] : {std::pair{"layer_begin", &RecordLayerBegin}, std::pair{"layer_end", &RecordLayerEnd}})
    {
        RValue* slot = host->FindOrCreateMember(Variable_FindOrAddMember(host, name));
        slot->pObj = JS_NewBuiltinFunction(function, 1, false);
        slot->flags = 0;
        slot->kind = KindWord(ValueKind::Object);
    }
    return ObjectValue(new EffectInstance(host, nullptr));
}

class DrawPhaseTest : public FrameRun
{
  protected:
    void SetUp() override
    {
        FrameRun::SetUp();
        Seen().clear();
    }
    void TearDown() override
    {
        game::ClearBehaviours();
        FrameRun::TearDown();
    }
    // The log of one frame: the draw-type events only.
    Texts OneFrame()
    {
        game::ClearLog();
        Seen().clear();
        EXPECT_EQ(Frames(1), 1);
        return game::LogTexts(8);
    }
};

TEST_F(DrawPhaseTest, TheDrawTypeEventsRunInTheirOrderOncePerVisibleView)
{
    FixtureGame g;
    g.Object("Probe", {kDraw, kDrawGui, kDrawBegin, kDrawEnd, kGuiBegin, kGuiEnd, kPreDraw, kPostDraw});
    gamedata::RoomDesc room{.name = "rmViews", .viewsEnabled = true};
    room.views = {{.visible = true, .wview = 320, .wport = 320},
                  {.visible = false},
                  {.visible = true, .xview = 320, .wview = 320, .xport = 320, .wport = 320}};
    room.instances.push_back(Place(0, 10, 10, 100001));
    room.layers.push_back(InstanceLayer("Instances", 1, 0, {100001}));
    g.Room(room);
    static std::vector<int32_t> views;
    views.clear();
    game::On("Probe", kDraw, [](CInstance*, const EventRecord&) { views.push_back(g_RunState.viewCurrent); });
    ASSERT_TRUE(Start(g));
    const Texts frame = OneFrame();
    const std::string p = "Probe#100001 Draw_";
    EXPECT_EQ(frame, (Texts{p + "76", p + "72", p + "0", p + "73", p + "72", p + "0", p + "73", p + "77", p + "74",
                            p + "64", p + "75"}));
    EXPECT_EQ(views, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(g_RunState.viewCurrent, 0);
}

TEST_F(DrawPhaseTest, LayersDrawDeepestFirstAndTheLaterOfEqualDepthsFirst)
{
    FixtureGame g;
    g.Object("Probe", {kDraw});
    gamedata::RoomDesc room{.name = "rmLayers"};
    for (int32_t i = 1; i <= 6; ++i)
        room.instances.push_back(Place(0, 10 * i, 10, 100000 + i));
    room.layers = {InstanceLayer("Front", 1, -100, {100004}), InstanceLayer("Mid", 2, 0, {100002, 100003, 100006}),
                   InstanceLayer("Back", 3, 100, {100001}), InstanceLayer("MidLater", 4, 0, {100005})};
    g.Room(room);
    ASSERT_TRUE(Start(g));
    const std::string p = "Probe#";
    EXPECT_EQ(OneFrame(), (Texts{p + "100001 Draw_0", p + "100005 Draw_0", p + "100002 Draw_0", p + "100003 Draw_0",
                                 p + "100006 Draw_0", p + "100004 Draw_0"}));

    // A deactivated instance ends its layer's walk (left in place here, so the instances after it show it); an
    // invisible instance is passed over.
    Instance_Find(100003)->m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    Instance_Find(100004)->m_instanceFlags &= ~INSTANCE_FLAG_VISIBLE;
    EXPECT_EQ(OneFrame(), (Texts{p + "100001 Draw_0", p + "100005 Draw_0", p + "100002 Draw_0"}));
    Instance_Find(100003)->m_instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;

    // An invisible layer draws nothing; a forced depth is every layer's draw depth.
    Layer_FindByName(Room_Current, "Back")->visible = 0;
    static std::vector<float> depths;
    depths.clear();
    game::On("Probe", kDraw, [](CInstance*, const EventRecord&) { depths.push_back(g_DrawState.depth); });
    EXPECT_EQ(OneFrame().size(), 4u);
    EXPECT_EQ(depths, (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(DrawPhaseTest, LayerScriptsAndEffectsSeeTheLayerAndThePhase)
{
    FixtureGame g;
    g.Object("Probe", {kDraw, kDrawGui});
    const int32_t script = g.Script();
    gamedata::RoomDesc room{.name = "rmScripts"};
    room.instances.push_back(Place(0, 10, 10, 100001));
    room.layers = {InstanceLayer("Lit", 7, 0, {100001}), InstanceLayer("Empty", 8, 50, {})};
    g.Room(room);
    game::OnScript([] { See("script"); });
    game::On("Probe", kDraw, [](CInstance*, const EventRecord&) { See("draw"); });
    game::On("Probe", kDrawGui, [](CInstance*, const EventRecord&) { See("gui"); });
    ASSERT_TRUE(Start(g));
    CLayer* lit = Layer_FindById(Room_Current, 7);
    ASSERT_NE(lit, nullptr);
    RValue number;
    number.SetReal(script);
    lit->SetBeginScript(number);
    lit->SetEffect(RecordingEffect());
    OneFrame();
    // The Draw event's walk opens the layer (effect, script), draws, and closes it (no end script here); the
    // handler sees its own event globals. Pre-Draw and Draw Begin ran before the script instance existed and took
    // the shortcut, with no handler listed: nothing. From then on every walk is the full one, so the layer opens
    // and closes for each later event whether or not anything handles it.
    auto open = [](const char* n) {
        return Texts{std::string("layer_begin@7 7 8 ") + n, std::string("script 7 8 ") + n};
    };
    Texts expected = open("0");
    expected.insert(expected.end(), {"draw 0 8 0", "layer_end@7 7 8 0"});
    for (const char* n : {"73", "77", "74", "64", "75"})
    {
        for (const std::string& t : open(n))
            expected.push_back(t);
        if (std::string(n) == "64") expected.push_back("gui 0 8 64");
        expected.push_back(std::string("layer_end@7 7 8 ") + n);
    }
    EXPECT_EQ(Seen(), expected);
    ASSERT_NE(Layer_GetScriptInstance(), nullptr);
    EXPECT_EQ(Layer_GetScriptInstance()->m_layerId, -1);
    EXPECT_FALSE(Layer_GetScriptInstance()->HasFlag(INSTANCE_FLAG_ON_LAYER));
}

TEST_F(DrawPhaseTest, TheSingleInstanceShortcutGivesTheFullWalksLog)
{
    FixtureGame g;
    g.Object("Probe", {kDrawGui, kPreDraw});
    g.Object("Walker", {});
    gamedata::RoomDesc room{.name = "rmShortcut"};
    room.instances = {Place(0, 10, 10, 100001), Place(1, 20, 10, 100002)};
    room.layers = {InstanceLayer("A", 1, 0, {100001}), InstanceLayer("B", 2, 10, {100002})};
    g.Room(room);
    ASSERT_TRUE(Start(g));
    ASSERT_EQ(Layer_GetScriptInstance(), nullptr);
    const Texts shortcut = OneFrame();
    Layer_EnsureScriptInstance(); // from now on every walk is the full one
    EXPECT_EQ(OneFrame(), shortcut);
    EXPECT_EQ(shortcut, (Texts{"Probe#100001 Draw_76", "Probe#100001 Draw_64"}));
}

// A full walk finds each object's handler for its own event once per pass: inherited (Walker's), only in some of
// the passes (Keeper's), and another object's for the instance whose object changed before the frame.
TEST_F(DrawPhaseTest, EachWalkRunsEveryInstanceWithItsObjectsHandlerForThatEvent)
{
    FixtureGame g;
    g.Object("Probe", {kDrawBegin, kDrawGui});
    g.Object("Walker", {}, 0);
    g.Object("Keeper", {kDrawGui});
    gamedata::RoomDesc room{.name = "rmWalks"};
    room.instances = {Place(0, 10, 10, 100001), Place(1, 20, 10, 100002), Place(2, 30, 10, 100003),
                      Place(1, 40, 10, 100004)};
    room.layers = {InstanceLayer("Front", 1, -10, {100002, 100001}), InstanceLayer("Back", 2, 10, {100003, 100004})};
    g.Room(room);
    ASSERT_TRUE(Start(g));
    const Texts walks = {"Keeper#100003 Draw_64", "Walker#100004 Draw_64", "Walker#100002 Draw_64",
                         "Probe#100001 Draw_64"};
    Texts expected = {"Walker#100004 Draw_72", "Walker#100002 Draw_72", "Probe#100001 Draw_72"};
    expected.insert(expected.end(), walks.begin(), walks.end());
    EXPECT_EQ(OneFrame(), expected);
    // Keeper's instance becomes a Walker: it runs Walker's handlers from the next frame on.
    Instance_Find(100003)->SetObject(1, true);
    expected = {"Walker#100003 Draw_72", "Walker#100004 Draw_72", "Walker#100002 Draw_72", "Probe#100001 Draw_72",
                "Walker#100003 Draw_64", "Walker#100004 Draw_64", "Walker#100002 Draw_64", "Probe#100001 Draw_64"};
    EXPECT_EQ(OneFrame(), expected);
}

// A walk passes over the layers where no instance has a handler for its event; what a handler or a layer script
// changes there meets the rest of the same walk: an instance made on a later layer, one moved to a later layer, one
// whose object changed to one with a handler, and one made by a layer's begin script on its own layer before any
// handler ran.
TEST_F(DrawPhaseTest, WhatAHandlerOrALayerScriptPutsOnALaterLayerRunsInTheSameWalk)
{
    FixtureGame g;
    g.Object("Probe", {kDrawBegin});
    g.Object("Plain", {});
    const int32_t script = g.Script();
    gamedata::RoomDesc room{.name = "rmLater"};
    room.instances = {Place(0, 10, 10, 100001), Place(0, 20, 10, 100002), Place(1, 30, 10, 100003),
                      Place(1, 40, 10, 100004)};
    room.layers = {InstanceLayer("Back", 1, 100, {100001, 100002}),
                   InstanceLayer("Made", 2, 50, {100004}),
                   InstanceLayer("Moved", 3, 0, {}),
                   InstanceLayer("Changed", 4, -50, {100003}),
                   InstanceLayer("Scripted", 5, 200, {}),
                   InstanceLayer("First", 6, 300, {})};
    g.Room(room);
    static bool act = false;
    static int32_t made = 0, scripted = 0;
    act = false;
    game::On("Probe", kDrawBegin,
             [](CInstance* self, const EventRecord&)
             {
                 if (!act || self->m_id != 100001) return;
                 act = false;
                 made = Instance_CreateLayer(0, 50, 10, 2, nullptr, nullptr)->m_id;
                 CInstance* moved = Instance_Find(100002);
                 Room_Current->RemoveInstanceFromLayer(moved);
                 Layer_AddInstance(Room_Current, Layer_FindById(Room_Current, 3), moved);
                 Instance_Find(100003)->SetObject(0, true);
             });
    game::OnScript(
        []
        {
            if (g_CurrentEvent.type == 8 && g_CurrentEvent.number == 72 && !scripted)
                scripted = Instance_CreateLayer(0, 60, 10, 5, nullptr, nullptr)->m_id;
        });
    ASSERT_TRUE(Start(g));
    const Texts before = OneFrame();
    EXPECT_EQ(before, (Texts{"Probe#100001 Draw_72", "Probe#100002 Draw_72"}));
    RValue number;
    number.SetReal(script);
    Layer_FindById(Room_Current, 5)->SetBeginScript(number);
    act = true;
    scripted = 0;
    const Texts frame = OneFrame();
    const std::string p = "Probe#";
    EXPECT_EQ(frame, (Texts{p + std::to_string(scripted) + " Draw_72", p + "100001 Draw_72",
                            p + std::to_string(made) + " Draw_72", p + "100002 Draw_72", p + "100003 Draw_72"}));
}

TEST_F(DrawPhaseTest, RoomsWithoutLayersDrawTheirInstancesDeepestFirst)
{
    FixtureGame g(1);
    const int32_t probe = g.Object("Probe", {kDraw});
    g.Object("Walker", {kDraw});
    g.Writer().objects[size_t(probe)]->depth = 10;
    gamedata::RoomDesc room{.name = "rmFlat"};
    room.instances = {Place(0, 0, 0, 100001), Place(1, 0, 0, 100002), Place(0, 0, 0, 100003)};
    g.Room(room);
    ASSERT_TRUE(Start(g));
    ASSERT_EQ(Room_Current->layersHead, nullptr);
    // Equal depths: the instance filed last is drawn first.
    EXPECT_EQ(OneFrame(), (Texts{"Probe#100003 Draw_0", "Probe#100001 Draw_0", "Walker#100002 Draw_0"}));
}

TEST_F(DrawPhaseTest, OldStyleViewsFollowTheirTargetWithinTheBorderAndTheSpeed)
{
    FixtureGame g(1);
    g.Object("Probe", {});
    gamedata::RoomDesc room{.name = "rmFollow", .width = 1000, .height = 700, .viewsEnabled = true};
    room.views = {{.visible = true, .wview = 320, .hview = 240, .wport = 320, .hport = 240, .followObject = 0}};
    room.instances = {Place(0, 500, 650, 100001)};
    g.Room(room);
    ASSERT_TRUE(Start(g));
    CRoomView& view = Room_Current->views[0];
    struct Case
    {
        float fromX, fromY;
        int32_t speed;
        float x, y;
    };
    // The target at (500, 650) with borders of 32: the view moves until the target is 32 inside its far edges, but
    // never past the room (700 - 240, so a view already at 460 stays); a speed limits each step's move.
    for (Case c :
         {Case{0, 0, -1, 212, 442}, Case{0, 0, 50, 50, 50}, Case{600, 100, -1, 468, 442}, Case{300, 460, -1, 300, 460}})
    {
        view.xview = c.fromX, view.yview = c.fromY;
        view.hspeed = view.vspeed = c.speed;
        OneFrame();
        EXPECT_EQ(view.xview, c.x) << c.fromX << "," << c.fromY << " speed " << c.speed;
        EXPECT_EQ(view.yview, c.y) << c.fromX << "," << c.fromY << " speed " << c.speed;
    }
}

TEST_F(DrawPhaseTest, TheApplicationSurfaceIsFreedWhenSwitchedOffAndComesBackAtItsSize)
{
    FixtureGame g;
    g.Object("Probe", {});
    g.Room({.name = "rmSurface", .width = 200, .height = 100});
    ASSERT_TRUE(Start(g));
    OneFrame();
    const uint32_t first = g_RunState.applicationSurface;
    ASSERT_TRUE(Surface_Exists(int32_t(first)));
    EXPECT_EQ(Surface_GetWidth(int32_t(first)), 200);
    EXPECT_EQ(Surface_GetHeight(int32_t(first)), 100);
    auto enable = [](double on)
    {
        int32_t id = -1;
        ASSERT_TRUE(Builtin_Resolve("application_surface_enable", &id));
        RValue result, arg;
        arg.SetReal(on);
        Builtin_Entry(id)->function(result, nullptr, nullptr, 1, &arg);
    };
    enable(0);
    OneFrame();
    EXPECT_FALSE(Surface_Exists(int32_t(first)));
    EXPECT_EQ(g_RunState.applicationSurface, 0xfeeedeadu);
    enable(1);
    OneFrame();
    const int32_t again = int32_t(g_RunState.applicationSurface);
    ASSERT_TRUE(Surface_Exists(again));
    EXPECT_NE(uint32_t(again), first);
    EXPECT_EQ(Surface_GetWidth(again), 200);
    EXPECT_EQ(Surface_GetHeight(again), 100);
}

// With the aspect ratio kept, application_get_position gives the window rectangle the surface is drawn into:
// letterboxed for a wide room, pillarboxed for a tall one, the whole window once the surface is switched off.
TEST_F(DrawPhaseTest, TheApplicationPositionIsTheLetterboxedRectangleInTheWindow)
{
    FixtureGame g;
    g.Writer().header.windowFlags = WINDOW_FLAG_KEEP_ASPECT;
    g.Object("Probe", {});
    g.Room({.name = "rmWide", .width = 200, .height = 100});
    g.Room({.name = "rmTall", .width = 100, .height = 200});
    ASSERT_TRUE(Start(g));
    auto position = []
    {
        const ScopedValue r = CallBuiltin("application_get_position");
        std::vector<double> corners;
        if (r.kind != KindWord(ValueKind::Array) || !r.pArray) return corners;
        for (int32_t i = 0; i < Array_GetLength(r.pArray); ++i)
            corners.push_back(r.pArray->m_Array[i].ToReal());
        return corners;
    };
    OneFrame();
    ASSERT_EQ(g_Graphics.windowWidth, 640);
    ASSERT_EQ(g_Graphics.windowHeight, 480);
    EXPECT_EQ(position(), (std::vector<double>{0, 80, 640, 400})) << "a 2:1 surface in a 4:3 window";
    Room_RequestGoto(1);
    Frames(2); // the room changes at the end of the step; the surface takes its size when it is next drawn
    EXPECT_EQ(position(), (std::vector<double>{200, 0, 440, 480})) << "a 1:2 surface";
    CallBuiltin("application_surface_enable", {ScopedValue(0.0)});
    OneFrame();
    EXPECT_EQ(position(), (std::vector<double>{0, 0, 640, 480})) << "no surface: the whole window";
}

// The cursor sprite is drawn last, at the mouse's window position with the frame of the step counter; a surface
// target left set after Post-Draw reports the unbalanced stack and skips the rest of the frame (the application
// surface, the GUI events and the cursor) until it is reset.
TEST_F(DrawPhaseTest, TheCursorDrawsLastAtTheMouseAndAnUnbalancedStackSkipsTheRestOfTheFrame)
{
    FixtureGame g;
    g.Object("Probe", {kDrawGui, kPostDraw});
    // Sprite 0: two 8 x 8 frames side by side on a 16 x 8 page.
    gamedata::GameDataWriter& w = g.Writer();
    w.texturePages = {{.blob = gamedata::EncodeRaw({16, 8, std::vector<uint32_t>(16 * 8, 0xFFFFFFFFu)})}};
    for (int16_t f = 0; f < 2; ++f)
    {
        gamedata::TexturePageEntryDesc e;
        e.x = int16_t(8 * f);
        e.width = e.cropWidth = e.frameWidth = 8;
        e.height = e.cropHeight = e.frameHeight = 8;
        w.pageEntries.push_back(e);
    }
    gamedata::SpriteDesc cursor{.name = "spr_cursor", .width = 8, .height = 8};
    cursor.frames = {0, 1};
    w.sprites = {cursor};
    gamedata::RoomDesc room{.name = "rmCursor"};
    room.instances.push_back(Place(0, 10, 10, 100001));
    room.layers.push_back(InstanceLayer("Instances", 1, 0, {100001}));
    g.Room(room);
    ASSERT_TRUE(Start(g));
    g_RunState.cursorSprite = 0;
    // The quad of the last draw of a frame: its left, top and page column.
    Host::NullGpu& gpu = Driver().Gpu();
    gpu.SetRecording(true);
    auto lastQuad = [&](float& x, float& y, float& u)
    {
        x = y = u = -1;
        for (const Host::NullGpu::Call& c : gpu.Calls())
        {
            if (c.op != Host::NullGpu::Op::Draw || c.d != 6) continue;
            const Host::NullGpu::Buffer* b = gpu.FindBuffer(c.id);
            if (!b || size_t(c.c) + 6 * sizeof(TexturedVertex) > b->bytes.size()) continue;
            TexturedVertex v[6];
            std::memcpy(v, b->bytes.data() + c.c, sizeof v);
            x = y = u = 1e9f;
            for (const TexturedVertex& t : v)
                x = std::min(x, t.x), y = std::min(y, t.y), u = std::min(u, t.u);
        }
        gpu.ClearCalls();
    };
    float x, y, u, firstU = -1;
    for (int frame = 0; frame < 2; ++frame)
    {
        g_WindowInput.mouseX = 100 + 20 * frame; // the window's mouse, taken by the step's input
        g_WindowInput.mouseY = 50;
        gpu.ClearCalls();
        OneFrame();
        lastQuad(x, y, u);
        EXPECT_FLOAT_EQ(x, float(100 + 20 * frame));
        EXPECT_FLOAT_EQ(y, 50);
        if (frame == 0)
            firstU = u;
        else
            EXPECT_FLOAT_EQ(std::fabs(u - firstU), 0.5f) << "the next step shows the other frame";
    }

    static int32_t surface = -1;
    surface = Surface_Create(16, 16);
    game::On("Probe", kPostDraw, [](CInstance*, const EventRecord&) { Surface_SetTarget(0, surface); });
    static std::vector<std::string> errors;
    errors.clear();
    const ErrorHandler previous = Error_SetHandler([](const char* text) { errors.emplace_back(text); });
    const std::string p = "Probe#100001 Draw_";
    gpu.ClearCalls();
    EXPECT_EQ(OneFrame(), (Texts{p + "77"})) << "no GUI events";
    lastQuad(x, y, u);
    EXPECT_NE(y, 50) << "no cursor";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
    game::ClearBehaviours();
    while (Surface_StackDepth() > 0)
        Surface_ResetTarget();
    EXPECT_EQ(OneFrame(), (Texts{p + "77", p + "64"}));
    Error_SetHandler(previous);
    EXPECT_EQ(errors.size(), 1u);
}

// In a room without layers the legacy tiles (by depth) and the instances (by depth) are drawn merged into one order.
TEST_F(DrawPhaseTest, RoomsWithoutLayersMergeLegacyTilesWithTheInstancesByDepth)
{
    FixtureGame g(1);
    const int32_t deep = g.Object("Probe", {});
    const int32_t shallow = g.Object("Walker", {});
    gamedata::GameDataWriter& w = g.Writer();
    w.objects[size_t(deep)]->depth = 10;
    w.objects[size_t(shallow)]->depth = 0;
    w.objects[size_t(deep)]->sprite = w.objects[size_t(shallow)]->sprite = 0;
    // One 16 x 8 page: the sprite's frame on the left, the tile background on the right.
    w.texturePages = {{.blob = gamedata::EncodeRaw({16, 8, std::vector<uint32_t>(16 * 8, 0xFFFFFFFFu)})}};
    for (int16_t f = 0; f < 2; ++f)
    {
        gamedata::TexturePageEntryDesc e;
        e.x = int16_t(8 * f);
        e.width = e.cropWidth = e.frameWidth = 8;
        e.height = e.cropHeight = e.frameHeight = 8;
        if (f == 1) e.label = w.Raw().NewLabel();
        w.pageEntries.push_back(e);
    }
    gamedata::SpriteDesc sprite{.name = "spr_box", .width = 8, .height = 8};
    sprite.frames = {0};
    w.sprites = {sprite};
    gamedata::BackgroundDesc b{.name = "bg_tiles"};
    b.texturePage = w.pageEntries[1].label;
    w.AddBackground(b);
    gamedata::RoomDesc room{.name = "rmMerged"};
    // Tiles at depths 20, 5 and -5 at x 0, 200, 400; instances of depth 10 and 0 at x 100 and 300.
    for (const auto& [x, depth] : {std::pair{200, 5}, {0, 20}, {400, -5}})
        room.tiles.push_back({.x = x, .y = 8, .background = 0, .width = 8, .height = 8, .depth = depth, .id = x + 1});
    room.instances = {Place(shallow, 300, 8, 100001), Place(deep, 100, 8, 100002)};
    g.Room(room);
    ASSERT_TRUE(Start(g));
    ASSERT_EQ(Room_Current->layersHead, nullptr);
    Host::NullGpu& gpu = Driver().Gpu();
    gpu.SetRecording(true);
    gpu.ClearCalls();
    OneFrame();
    std::vector<float> order;
    for (const Host::NullGpu::Call& c : gpu.Calls())
    {
        if (c.op != Host::NullGpu::Op::Draw) continue;
        const Host::NullGpu::Buffer* buffer = gpu.FindBuffer(c.id);
        if (!buffer || c.d % 6 != 0 || size_t(c.c) + size_t(c.d) * sizeof(TexturedVertex) > buffer->bytes.size())
            continue;
        for (int64_t q = 0; q < c.d; q += 6)
        {
            TexturedVertex v[6];
            std::memcpy(v, buffer->bytes.data() + c.c + q * int64_t(sizeof(TexturedVertex)), sizeof v);
            float left = v[0].x;
            for (const TexturedVertex& t : v)
                left = std::min(left, t.x);
            if (v[0].y >= 8) order.push_back(left);
        }
    }
    EXPECT_EQ(order, (std::vector<float>{0, 100, 200, 300, 400}));
}

// A loaded game sizes the render size for the room it lands in, as a room start does.
TEST_F(DrawPhaseTest, AGameLoadSizesTheApplicationSurfaceForItsRoom)
{
    FixtureGame g;
    g.Object("Probe", {});
    g.Room({.name = "rmSmall", .width = 300, .height = 200});
    g.Room({.name = "rmLarge", .width = 500, .height = 400});
    ASSERT_TRUE(Start(g));
    int32_t w = 0, h = 0;
    GR_GetSize(w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    CallBuiltin("game_save", {"size.sav"});
    Room_RequestGoto(1);
    Frames(1);
    GR_GetSize(w, h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 400);
    CallBuiltin("game_load", {"size.sav"});
    Frames(1);
    GR_GetSize(w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
}

} // namespace
