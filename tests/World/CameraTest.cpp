// Cameras: the manager's slots and growth, the matrices, following with borders and speeds, and camera scripts.
#include "World/InstanceTestFixture.h"
#include "WorldFixture.h"

#include "Collector/Object_Method.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "Room/Room_Matrix.h"
#include "Graphics/Graphics_Matrix.h"
#include "Run/Run_Error.h"
#include "support/TestScripts.h"

#include <cmath>

namespace
{

using CameraManager = WorldTest;

// Slot choice, growth and lookup are checked on one table, so each step builds on the ids left by
// the step before.
TEST_F(CameraManager, NewCamerasTakeTheLowestFreeSlotAtOrAfterTheHint)
{
    CCameraManager m; // a table of its own: the global one keeps the capacity earlier tests grew it to
    for (int32_t expected = 0; expected < 4; ++expected)
        EXPECT_EQ(m.CreateCamera()->GetId(), expected);
    // Ids 0 to 3 fill the table exactly, so the next create is the one that has to grow it.
    EXPECT_EQ(m.GetCapacity(), 4);
    EXPECT_EQ(m.CreateCamera()->GetId(), 4); // full: capacity 4 becomes 8
    EXPECT_EQ(m.GetCapacity(), 8);
    EXPECT_EQ(m.GetLastIndex(), 4);

    // With 1 gone, ids 0, 2, 3 and 4 are taken. A search from hint 2 never looks back at the gap
    // at 1, so it passes 2, 3 and 4 and lands on 5.
    m.DestroyCamera(1);
    EXPECT_EQ(m.GetCamera(1), nullptr);
    m.SetFirstFreeHint(2);
    EXPECT_EQ(m.CreateCamera()->GetId(), 5);
    m.SetFirstFreeHint(-7); // a negative hint counts as 0
    // Searching from 0 finds the gap at 1 first, although 6 and 7 are free as well.
    EXPECT_EQ(m.CreateCamera()->GetId(), 1);

    CCamera* c = m.GetCamera(3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetId(), 3);
    EXPECT_EQ(m.FindIndex(3), 3);
    // Ids outside the table are answered with null or -1: -1 lies below it, and 77 lies beyond the
    // capacity of 8.
    EXPECT_EQ(m.GetCamera(-1), nullptr);
    EXPECT_EQ(m.FindIndex(-1), -1);
    EXPECT_EQ(m.GetCamera(77), nullptr);

    m.SetActive(3);
    EXPECT_EQ(m.GetActiveCamera(), c);
    // The first call makes the default camera and the second must return that same one. Its id is
    // saved now so that the slot can still be checked once the camera has left the table.
    CCamera* def = m.GetDefaultCamera();
    EXPECT_EQ(m.GetDefaultCamera(), def);
    const int32_t defId = def->GetId();
    // Camera 3 is the active one, so destroying it must also clear the active choice. From here on
    // c and def are no longer used.
    m.DestroyCamera(3);
    m.DestroyCamera(defId);
    EXPECT_EQ(m.GetActiveCamera(), nullptr);
    EXPECT_EQ(m.GetCamera(3), nullptr);
    EXPECT_EQ(m.GetCamera(defId), nullptr);
    m.DestroyCamera(3); // already gone
    m.DestroyCamera(-1);
    // The default camera is made again on demand, in the lowest free slot.
    EXPECT_EQ(m.GetDefaultCamera()->GetId(), 3);
    m.SetActive(-1);
    EXPECT_EQ(m.GetActiveCamera(), nullptr);
}

// Covers both ways the table grows for a chosen id, what happens to the camera that held the id,
// and which ids are refused.
TEST_F(CameraManager, PlacingUnderAnIdGrowsTheTableAndReplacesTheHolder)
{
    CCameraManager m; // a table of its own: the global one keeps the capacity earlier tests grew it to
    for (int i = 0; i < 8; ++i)
        m.CreateCamera();
    ASSERT_EQ(m.GetCapacity(), 8);
    auto* far = new CCamera();
    EXPECT_TRUE(m.AddCamera(far, 40));
    EXPECT_EQ(m.GetCapacity(), 56); // 40 is at least twice 8: 40 + 16
    EXPECT_EQ(far->GetId(), 40);
    EXPECT_EQ(m.GetCamera(40), far);

    // fresh is only a second name for m, so the 56 checked after Clear is the capacity that
    // placing id 40 gave.
    CCameraManager& fresh = m;
    fresh.Clear();
    EXPECT_EQ(fresh.GetCapacity(), 56); // the capacity stays
    EXPECT_EQ(fresh.GetCamera(40), nullptr);

    CCameraManager small;
    for (int i = 0; i < 8; ++i)
        small.CreateCamera();
    // Id 10 is past the end but less than twice the capacity of 8, so the table just doubles to
    // 16.
    auto* near = new CCamera();
    EXPECT_TRUE(small.AddCamera(near, 10));
    EXPECT_EQ(small.GetCapacity(), 16);

    // Slot 2 is made active before its camera is replaced. The newcomer does not inherit that
    // role: the active camera becomes null.
    small.SetActive(2);
    auto* replacement = new CCamera();
    EXPECT_TRUE(small.AddCamera(replacement, 2));
    EXPECT_EQ(small.GetCamera(2), replacement);
    EXPECT_EQ(small.GetActiveCamera(), nullptr);

    // A refused camera stays with the caller, which is why loose can be offered again and is
    // finally accepted. The refused id above kMaxId must not grow the table either.
    auto* loose = new CCamera();
    EXPECT_FALSE(small.AddCamera(loose, -5));
    EXPECT_FALSE(small.AddCamera(loose, CCameraManager::kMaxId + 1));
    EXPECT_EQ(small.GetCapacity(), 16);
    EXPECT_FALSE(small.AddCamera(nullptr, 3));
    EXPECT_TRUE(small.AddCamera(loose, -1)); // as a new camera
    // Ids 0 to 7 and 10 are taken, so the lowest free slot is 8.
    EXPECT_EQ(loose->GetId(), 8);
    small.Clear();
}

// Quick slot 0 holds the room camera and slot n + 1 the camera of view n, so views 0 and 3 show up
// in slots 1 and 4.
TEST_F(CameraManager, RoomSlotsFollowTheCurrentRoomAndRoomEndDropsItsClones)
{
    CCameraManager& m = g_CameraManager;
    CCamera* roomCamera = m.CreateCamera();
    RoomCameraId = roomCamera->GetId();
    CRoomView view;
    view.xview = 16;
    view.wview = 320;
    view.hview = 200;
    view.hborder = 8;
    view.followObject = 4;
    CCamera* resource = m.CreateCameraFromView(view);
    // Clones copy this flag, so both view cameras below start out as ones that outlive the room.
    resource->keepWithRoom = true;
    // Starts the search at the highest id in use, so the clones are placed after the resource's
    // camera.
    m.SetFirstFreeHint(m.GetLastIndex());

    CRoom live;
    live.views[0].cameraId = m.CloneCamera(resource->GetId())->GetId();
    live.views[3].cameraId = m.CloneCamera(resource->GetId())->GetId();
    EXPECT_EQ(m.CloneCamera(99), nullptr);

    m.RefreshSlots(); // no current room: nothing
    EXPECT_EQ(m.GetQuickSlot(0), nullptr);
    // live is a local, so Room_Current has to be reset before the test returns or it would point
    // at a dead room.
    Room_Current = &live;
    m.RoomStart();
    EXPECT_EQ(m.GetQuickSlot(0), roomCamera);
    CCamera* clone = m.GetQuickSlot(1);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetId(), live.views[0].cameraId);
    EXPECT_EQ(m.GetQuickSlot(2), nullptr);
    EXPECT_EQ(m.GetQuickSlot(4)->GetId(), live.views[3].cameraId);
    // This mark is set on the clone, while keepWithRoom and the view's position, border and target
    // come over from the resource's camera.
    EXPECT_TRUE(clone->madeForRoom);
    EXPECT_TRUE(clone->keepWithRoom);
    EXPECT_EQ(clone->viewX, 16.0f);
    EXPECT_EQ(clone->borderX, 8.0f);
    EXPECT_EQ(clone->target, 4);
    EXPECT_EQ(m.GetCamera(live.views[0].cameraId), clone);

    // A room that is not persistent lets its clones go; others and the resource's cameras stay.
    clone->keepWithRoom = false;
    // Both ids are copied out first, because clone must not be read once RoomEnd has dropped it.
    // The clone of view 3 still has keepWithRoom set and so survives.
    const int32_t dropped = clone->GetId(), kept = live.views[3].cameraId;
    m.RoomEnd();
    EXPECT_EQ(m.GetCamera(dropped), nullptr);
    EXPECT_NE(m.GetCamera(kept), nullptr);
    EXPECT_NE(m.GetCamera(resource->GetId()), nullptr);
    EXPECT_EQ(m.GetQuickSlot(0), nullptr);
    Room_Current = nullptr;
}

using CameraMatrices = WorldTest;

// A room point through view x the renderer's projection, divided by w.
void Project(const CCamera& c, float x, float y, float& nx, float& ny)
{
    float p[16], vp[16];
    c.GetRendererProjection(p);
    // The order matters: points are row vectors here, so the view matrix is applied first and
    // stands on the left.
    Matrix_Multiply(vp, c.view, p);
    const float in[4] = {x, y, 0, 1};
    float out[4] = {};
    // Each output component is the point times one column of the product, which puts the
    // translation in row 3.
    for (int col = 0; col < 4; ++col)
        for (int k = 0; k < 4; ++k)
            out[col] += in[k] * vp[MatrixAt(k, col)];
    // An orthographic product leaves w at 1, but a perspective one does not, and without the
    // division its results would not be screen positions.
    nx = out[0] / out[3];
    ny = out[1] / out[3];
}

TEST_F(CameraMatrices, TwoDimensionalCamerasMapTheViewRectangleOntoTheScreen)
{
    CCamera c;
    c.viewX = 100;
    c.viewY = 50;
    c.viewWidth = 400;
    c.viewHeight = 300;
    // The fields are written directly, so the camera is marked dirty by hand. BuildMatrices clears
    // the mark.
    c.dirty = true;
    c.BuildMatrices();
    EXPECT_FALSE(c.IsViewDirty());
    EXPECT_TRUE(c.Is2D());
    float x, y;
    // The rectangle runs from (100, 50) to (500, 350) with its centre at (300, 200). Room y grows
    // downward and screen y upward, so the top edge maps to +1.
    Project(c, 100, 50, x, y); // top left
    EXPECT_NEAR(x, -1.0f, 1e-4);
    EXPECT_NEAR(y, 1.0f, 1e-4);
    Project(c, 500, 350, x, y); // bottom right
    EXPECT_NEAR(x, 1.0f, 1e-4);
    EXPECT_NEAR(y, -1.0f, 1e-4);
    Project(c, 300, 200, x, y);
    EXPECT_NEAR(x, 0.0f, 1e-4);
    EXPECT_NEAR(y, 0.0f, 1e-4);

    // The stored inverse takes the product back to the identity.
    float vp[16], back[16];
    c.GetViewProjection(vp);
    Matrix_Multiply(back, vp, c.inverseViewProjection);
    // i % 5 == 0 picks the diagonal of a 4 x 4 matrix: elements 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-3) << i;

    // The view turns about its own centre, so (300, 200) is the point that must stay in the middle
    // whatever the angle.
    c.angle = 30;
    c.BuildMatrices();
    EXPECT_TRUE(c.Is2D());
    Project(c, 300, 200, x, y);
    EXPECT_NEAR(x, 0.0f, 1e-4);

    // A perspective projection is not 2D, and later rebuilds stay perspective.
    float persp[16];
    Matrix_BuildPerspective(persp, 1, -0.75f, 1, 32000);
    c.SetProjectionMatrix(persp);
    EXPECT_FALSE(c.Is2D());
    c.BuildMatrices();
    EXPECT_FALSE(c.Is2D());
    // With row vectors, this element feeds depth into w, which marks a perspective matrix. Had the
    // rebuild gone back to an orthographic one, it would be 0.
    EXPECT_EQ(c.projection[MatrixAt(2, 3)], 1.0f);
    Project(c, 300, 200, x, y);
    EXPECT_NEAR(x, 0.0f, 1e-3);
    EXPECT_NEAR(y, 0.0f, 1e-3);

    // No width: the perspective falls back to the identity instead of infinities.
    c.viewWidth = 0;
    c.BuildMatrices();
    for (float v : c.projection)
        EXPECT_TRUE(std::isfinite(v));
}

// A matrix of zeros has no inverse. The setter reports that with false, and the inverse field then
// holds the same zeros.
TEST_F(CameraMatrices, SingularMatricesStandInForTheirInverse)
{
    CCamera c;
    float zero[16] = {};
    EXPECT_FALSE(c.SetViewMatrix(zero));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(c.inverseView[i], 0.0f);
    float id[16];
    Matrix_Identity(id);
    EXPECT_TRUE(c.SetViewMatrix(id));
    EXPECT_TRUE(c.SetProjectionMatrix(id));

    // Scales by 2 and 4 and then moves by (3, 5). The inverse therefore scales by 1/2 and 1/4 and
    // moves by -3/2 = -1.5 and -5/4 = -1.25.
    float m[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 3, 5, 0, 1};
    float inv[16];
    // Matrix_Invert works in place, so it is given a copy.
    std::memcpy(inv, m, sizeof m);
    ASSERT_TRUE(Matrix_Invert(inv));
    EXPECT_FLOAT_EQ(inv[0], 0.5f);
    EXPECT_FLOAT_EQ(inv[MatrixAt(3, 0)], -1.5f);
    EXPECT_FLOAT_EQ(inv[MatrixAt(3, 1)], -1.25f);
    float o[16];
    // A width of 0 cannot be divided by, so the builder gives the identity, as the perspective
    // does above.
    Matrix_BuildOrtho(o, 0, 10, 0, 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(o[i], id[i]);
}

TEST_F(CameraMatrices, UpdateGivesTheRendererItsViewRectangle)
{
    CCamera c;
    c.viewX = 30;
    c.viewY = 40;
    c.viewWidth = 200;
    c.viewHeight = 100;
    c.dirty = true;
    c.Update();
    EXPECT_FALSE(c.IsViewDirty());
    float p[16];
    c.GetRendererProjection(p);
    // The renderer's copy differs from the stored projection in the sign of the vertical scale, so
    // code that needs one must not be handed the other.
    EXPECT_FLOAT_EQ(p[MatrixAt(1, 1)], -c.projection[MatrixAt(1, 1)]) << "room y grows downward";
    EXPECT_NEAR(g_ViewRect.x, 30, 1e-3);
    EXPECT_NEAR(g_ViewRect.y, 40, 1e-3);
    EXPECT_NEAR(g_ViewRect.w, 200, 1e-3);
    EXPECT_NEAR(g_ViewRect.h, 100, 1e-3);
}

// Following: the camera follows a real instance of the current room, by id or by object.
using CameraFollow = InstanceTest;

TEST_F(CameraFollow, FollowingKeepsTheTargetInsideTheBordersAtTheSpeedLimit)
{
    const int32_t object = AddObject();
    const int32_t empty = AddObject();
    CInstance* target = Make(object);
    // The clamped results in the table below are worked out from this room size, so another size
    // would make them meaningless.
    ASSERT_EQ(room->width, 640);
    ASSERT_EQ(room->height, 480);
    struct Case
    {
        const char* label;
        float viewX, viewWidth, border, speed;
        float target;
        bool inRoom;
        float expected;
    };
    // Right border: 290 + 32 - 300 = 22. Left border: 220 - 32 = 188. Room's right: 630 + 32 - 300
    // = 362, held to 640 - 300 = 340. Borders that meet: 300.7 loses its fraction and half the
    // width, giving 200. A view of 800 ends at 640 - 800 = -160, so the right clamp has the last
    // word over the left one. A negative speed means no limit.
    const Case cases[] = {
        {"borders meet: centred", 0, 200, 100, -1, 300.7f, true, 200},
        {"inside the borders: no move", 0, 300, 32, -1, 100, true, 0},
        {"near the right border", 0, 300, 32, -1, 290, true, 22},
        {"near the left border", 200, 300, 32, -1, 220, true, 188},
        {"clamped at the room's left", 40, 300, 32, -1, 10, true, 0},
        {"clamped at the room's right", 300, 300, 32, -1, 630, true, 340},
        {"wider than the room", 0, 800, 32, -1, 400, true, -160},
        {"no room: no right clamp", 300, 300, 32, -1, 630, false, 362},
        {"speed 0 holds", 0, 300, 32, 0, 290, true, 0},
        {"speed limits the move", 0, 300, 32, 5, 290, true, 5},
        {"speed limits backwards", 200, 300, 32, 5, 10, true, 195},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.label);
        // Without a room the instance is still found by its id, and only the clamp against the
        // room's width drops out.
        Room_Current = k.inRoom ? room : nullptr;
        CCamera c;
        c.viewX = k.viewX;
        c.viewY = 0;
        c.viewWidth = k.viewWidth;
        c.viewHeight = 100;
        c.borderX = k.border;
        c.borderY = 0;
        c.speedX = k.speed;
        c.speedY = -1;
        c.target = target->m_id;
        // Height 10 lies inside the view's 0 to 100, so only the horizontal position is under
        // test.
        target->SetPosition(k.target, 10);
        c.UpdateFollow();
        EXPECT_FLOAT_EQ(c.viewX, k.expected);
        // The matrices follow the new rectangle.
        float x, y;
        // The camera is not marked dirty here, so UpdateFollow itself has to bring the matrices up
        // to date.
        Project(c, c.viewX + c.viewWidth / 2, c.viewY + c.viewHeight / 2, x, y);
        EXPECT_NEAR(x, 0.0f, 1e-3);
    }
    Room_Current = room;

    // Vertical: with border 0 and a view 100 high, a target at 150 brings the view down to 50. An object index
    // follows its first live instance.
    CCamera c;
    c.viewWidth = 100;
    c.viewHeight = 100;
    c.speedX = c.speedY = -1;
    c.target = object;
    target->SetPosition(50, 150);
    c.UpdateFollow();
    EXPECT_EQ(c.viewY, 50.0f);

    // No target, or none found: nothing moves.
    c.target = -1;
    // A target at 900 would pull the view far down if it were followed, so an unchanged 50 shows
    // that nothing was.
    target->SetPosition(50, 900);
    c.UpdateFollow();
    EXPECT_EQ(c.viewY, 50.0f);
    c.target = empty;
    c.UpdateFollow();
    EXPECT_EQ(c.viewY, 50.0f);
    // A deactivated instance is not followed even when the camera names it by id.
    target->Deactivate();
    c.target = target->m_id;
    c.UpdateFollow();
    EXPECT_EQ(c.viewY, 50.0f);
}

// Camera scripts run from the real script table with the camera's stand-in instance as self.
class CameraScripts : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        // The list is static and would otherwise carry runs over from an earlier test.
        g_ScriptRuns.clear();
        // No camera has a negative id, so -4 makes it visible whether a script run puts the old
        // event object back.
        g_CurrentEvent.object = -4;
    }
    void TearDown() override
    {
        // RoomEnd lets go of the script instance, so it comes before the base class takes the
        // fixture's world down.
        g_CameraManager.RoomEnd();
        g_CurrentEvent = RunEventContext();
        InstanceTest::TearDown();
    }
    static RValue* RunA(QoObjectBase* self, QoObjectBase*, RValue* result, int, RValue**)
    {
        g_ScriptRuns.push_back({1, g_CurrentEvent.object});
        g_ScriptSelf = self;
        return result;
    }
    static RValue* RunB(QoObjectBase* self, QoObjectBase*, RValue* result, int, RValue**)
    {
        g_ScriptRuns.push_back({2, g_CurrentEvent.object});
        g_ScriptSelf = self;
        return result;
    }
    static inline std::vector<std::pair<int32_t, int32_t>> g_ScriptRuns; // {script, event_object while it ran}
    static inline QoObjectBase* g_ScriptSelf = nullptr;
    TestScripts m_scripts;
};

TEST_F(CameraScripts, AnUpdateScriptReplacesFollowingAndRunsAsTheCamera)
{
    // Scripts that record themselves (1 and 2) with event_object while they run.
    const int32_t update = m_scripts.Add("camera_update", &RunA);
    const int32_t begin = m_scripts.Add("camera_begin", &RunB);
    g_CameraManager.RoomStart();
    CInstance* stand = g_CameraManager.GetScriptInstance();
    ASSERT_NE(stand, nullptr);
    // The first camera only uses up id 0. The one under test then gets id 1, which is the
    // event_object expected below.
    CCamera* c = g_CameraManager.CreateCamera();
    c = g_CameraManager.CreateCamera();
    c->viewWidth = 100;
    c->viewHeight = 100;
    c->speedX = c->speedY = -1;
    CInstance* target = Make(AddObject(), 500, 50);
    c->target = target->m_id;

    c->UpdateFollow(); // update script -1: the built-in following runs
    EXPECT_TRUE(g_ScriptRuns.empty());
    // The target at 500 lies past the right edge of a view 100 wide, so the view moves to 500 -
    // 100 = 400.
    EXPECT_EQ(c->viewX, 400.0f);

    c->SetUpdateScript(RValue(double(update)));
    // Built-in following would now move the view further right, so a viewX still at 400 shows that
    // the script took its place.
    target->SetPosition(900, 50);
    c->UpdateFollow();
    ASSERT_EQ(g_ScriptRuns.size(), 1u);
    EXPECT_EQ(g_ScriptRuns[0], std::make_pair(1, 1)); // event_object is the camera id meanwhile
    EXPECT_EQ(g_ScriptSelf, stand);
    // The camera's id stands in event_object only while the script runs, and the earlier value
    // must be back afterwards.
    EXPECT_EQ(g_CurrentEvent.object, -4);
    EXPECT_EQ(c->viewX, 400.0f);

    // No begin script has been set yet, and that is the case in which the call returns false.
    EXPECT_FALSE(c->RunBeginScript());
    RValue beginValue;
    // A script index may come as a 64-bit integer as well as a double, as the update script did.
    beginValue.SetInt64(begin);
    c->SetBeginScript(beginValue);
    EXPECT_TRUE(c->RunBeginScript());
    EXPECT_EQ(g_ScriptRuns.back().first, 2);
    EXPECT_TRUE(Reports().empty());

    // Without the script instance (after room end) nothing runs, yet the script counts as run.
    g_CameraManager.RoomEnd();
    g_ScriptRuns.clear();
    EXPECT_TRUE(c->RunBeginScript());
    EXPECT_TRUE(g_ScriptRuns.empty());
}

// A bad value is reported but not refused: the setter stores it as it is, and the message names
// the function passed along.
TEST_F(CameraScripts, ScriptValuesOfOtherKindsAreReportedAndStoredAllTheSame)
{
    CCamera c;
    RValue text;
    text.SetString("not a script");
    c.SetEndScript(text);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "camera_set_end_script :: invalid script reference");
    EXPECT_TRUE(c.endScript.Is(ValueKind::String));
    EXPECT_STREQ(c.endScript.GetString(), "not a script");
    text.Free();

    RValue flag;
    // A bool passes as a number, while the undefined value and the reference below do not.
    flag.SetBool(true);
    EXPECT_TRUE(Script_CheckReference(flag, "layer_script_begin"));
    RValue undefined;
    EXPECT_FALSE(Script_CheckReference(undefined, "layer_script_begin"));
    EXPECT_EQ(Reports().back(), "layer_script_begin :: invalid script reference");
    // A reference is no number here.
    RValue reference;
    // The whole 64-bit payload is cleared before its 32-bit part is set, so no stray bits remain.
    reference.v64 = 0;
    reference.v32 = 2;
    reference.kind = KindWord(ValueKind::Ref);
    EXPECT_FALSE(Script_CheckReference(reference, "layer_script_end"));
    EXPECT_EQ(Reports().back(), "layer_script_end :: invalid script reference");
    // -1 stands for no script, and storing it also replaces the text held in endScript.
    c.SetBeginScript(RValue(-1.0));
    c.SetEndScript(RValue(-1.0));
}

int g_MethodCalls = 0;
int32_t g_MethodEventObject = 0;
void CameraMethod(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)
{
    // The call is recorded in globals because a plain native function has no object of its own to
    // keep state in.
    ++g_MethodCalls;
    g_MethodEventObject = g_CurrentEvent.object;
    result.SetReal(1);
}

TEST_F(CameraScripts, MethodScriptsAreCalledAndKeptAliveThroughTheCamerasStandIn)
{
    Variable_CreateGlobalObject(16);
    g_MethodCalls = 0;
    {
        auto* method = new CScriptRef();
        method->m_native = &CameraMethod;
        RValue value;
        // The value is put together by hand around the new method object, so its kind must be set
        // to match the pointer.
        value.kind = KindWord(ValueKind::Object);
        value.pObj = method;
        CCamera* c = g_CameraManager.CreateCamera();
        c->SetBeginScript(value);
        EXPECT_TRUE(Reports().empty());
        ASSERT_NE(c->proxy, nullptr);
        EXPECT_EQ(c->proxy->m_kind, ObjectKind::Container);
        EXPECT_TRUE(c->RunBeginScript());
        EXPECT_EQ(g_MethodCalls, 1);
        EXPECT_EQ(g_MethodEventObject, c->GetId());

        // A clone shares the method and makes a stand-in of its own.
        CCamera* clone = g_CameraManager.CloneCamera(c->GetId());
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone->proxy, nullptr);
        EXPECT_NE(clone->proxy, c->proxy);
        EXPECT_TRUE(clone->RunBeginScript());
        EXPECT_EQ(g_MethodCalls, 2);
        g_CameraManager.DestroyCamera(clone->GetId());
        g_CameraManager.Clear();
    }
    // The cameras are cleared in the block above, before the global object and the remaining
    // objects go, so no camera is left holding a released method.
    Variable_DropGlobalObject();
    GC_ReleaseAllObjects();
    Variable_ResetNames();
}

} // namespace
