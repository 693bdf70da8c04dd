// Tests of the instance built-in variables through the built-in variable table: conversions, truth tests, the
// setters' side effects, array indices, read-only entries and the lazily made path and timeline state.
#include "World/InstanceTestFixture.h"

#include "Variable/Variable_Builtin.h"
#include "Function/Function_InstanceVars.h"
#include "Buffer/IBuffer.h"
#include "Instance/Instance_Main.h"
#include "Motion/Motion_Main.h"
#include "Path/Path_Main.h"
#include "VM/VM_Debug.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{

// Runs each test against a freshly built built-in variable table. The helpers look variables up by
// name and go through the table's getters and setters, so a test sees the same conversions and
// side effects as a caller that uses the table.
class InstanceVarsTest : public InstanceTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first because AddObject below needs the object system and the
        // event recorder in their reset state.
        InstanceTest::SetUp();
        // The table and the provided entries are dropped before being filled again, so nothing
        // left by an earlier user of the table can shift the indices that the tests check.
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        InstanceVars_Provide();
        Variable_InitBuiltins();
        object = AddObject();
    }
    void TearDown() override
    {
        // The table goes before the base tear-down, the reverse of the order in SetUp.
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        InstanceTest::TearDown();
    }
    // A failed lookup is reported with the name but does not stop the test, so the negative index
    // is still handed to the caller.
    static int32_t Index(const char* name)
    {
        int32_t index = Variable_FindBuiltin(name);
        EXPECT_GE(index, 0) << name;
        return index;
    }
    static RValue Get(QoObjectBase* self, const char* name, int32_t element = ARRAY_INDEX_NONE)
    {
        RValue out;
        EXPECT_TRUE(Variable_GetBuiltin(self, Index(name), element, &out)) << name;
        return out;
    }
    // Checks the kind before reading val, so every comparison made through Real also asserts that
    // the getter gave a real. Values of another kind, such as an instance's id, have to be read
    // with Get.
    static double Real(QoObjectBase* self, const char* name, int32_t element = ARRAY_INDEX_NONE)
    {
        RValue v = Get(self, name, element);
        EXPECT_TRUE(v.Is(ValueKind::Real)) << name;
        return v.val;
    }
    // The value is always passed as a real, which leaves rounding, truncation and truth tests to
    // the setter. The result tells whether the write was accepted.
    static bool Set(QoObjectBase* self, const char* name, double value, int32_t element = ARRAY_INDEX_NONE)
    {
        RValue v(value);
        return Variable_SetBuiltin(self, Index(name), element, &v);
    }
    // Index of a plain object made anew in SetUp: no sprite, depth 0, visible.
    int32_t object = -1;
};

TEST_F(InstanceVarsTest, EveryInstanceBuiltinIsRegisteredWithItsSetterOrReadOnly)
{
    const char* readOnly[] = {
        "in_collision_tree", "object_index", "id",           "managed",          "bbox_left",     "bbox_right",
        "bbox_top",          "bbox_bottom",  "image_number", "sprite_width",     "sprite_height", "sprite_xoffset",
        "sprite_yoffset",    "path_index",   "in_sequence",  "sequence_instance"};
    for (const char* name : readOnly)
        EXPECT_FALSE(Variable_GetBuiltinEntry(Index(name))->settable) << name;
    // Only a sample of the writable names, whereas the loop above goes through a longer list of
    // read-only ones.
    const char* writable[] = {"x", "depth", "alarm", "layer", "image_single", "timeline_loop", "drawn_by_sequence"};
    for (const char* name : writable)
        EXPECT_TRUE(Variable_GetBuiltinEntry(Index(name))->settable) << name;
    // Instance built-ins come first, in the fixed order.
    EXPECT_EQ(Index("x"), 0);
    EXPECT_LT(Index("drawn_by_sequence"), InstanceBuiltinCount);
}

TEST_F(InstanceVarsTest, MotionSettersKeepTheOtherFormInStep)
{
    CInstance* i = Make(object, 10, 20);
    ASSERT_TRUE(Set(i, "x", 15));
    EXPECT_EQ(i->m_x, 15);
    EXPECT_EQ(i->m_y, 20);
    // Writing x only marks the box as stale; it is worked out again when a bbox variable is read.
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_BBOX_STALE));
    // y grows downwards, so a vspeed of 3 with no hspeed points to 270 degrees, at speed 3.
    Set(i, "vspeed", 3);
    EXPECT_EQ(Real(i, "direction"), 270);
    EXPECT_EQ(Real(i, "speed"), 3);
    // Directions are brought into the range from 0 up to 360: -90 + 360 = 270.
    Set(i, "direction", -90);
    EXPECT_EQ(Real(i, "direction"), 270);
    // Speed is laid out along the current direction, so 5 at 270 degrees becomes a vspeed of +5.
    Set(i, "speed", 5);
    EXPECT_EQ(Real(i, "vspeed"), 5);
    Set(i, "gravity_direction", 90);
    EXPECT_EQ(i->m_gravityDirection, 90);
    EXPECT_EQ(Real(i, "object_index"), object);
}

// After a component is written, every road that reads the direction (or works from it) sees the direction those
// components gave when they were written, to the bit: each write below is made on an instance moving at 30 degrees
// and speed 4, and each reader's outputs must equal its outputs on an instance that holds that direction as a stored
// value. The direction itself is checked against its value first (a path step leaves no components to give it).
TEST_F(InstanceVarsTest, EveryReaderOfTheDirectionSeesWhatTheLastComponentWriteGave)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An open path with one straight leg from (0,0) to (-60,80). With y pointing down that leg
    // runs at 180 + 53.1301 = 233.1301 degrees, the value expected of the path step below.
    const int32_t line = Path_Add();
    Path_Get(line)->SetClosed(false);
    Path_Get(line)->AddPoint(0, 0, 100);
    Path_Get(line)->AddPoint(-60, 80, 100);
    // Every row starts from direction 30 and speed 4, which is hspeed 3.4641 and vspeed -2.
    // Writing hspeed -2 therefore gives (-2,-2), up and to the left, or 135 degrees. motion_add
    // adds (-4.2426,-4.2426) and gives about (-0.7785,-6.2426), or 97.1088 degrees.
    const struct
    {
        const char* write;
        std::function<void(CInstance*)> make;
        float direction; // NaN: not a number
    } writes[] = {
        {"hspeed", [](CInstance* i) { Set(i, "hspeed", -2); }, 135},
        {"hspeed then vspeed",
         [](CInstance* i)
         {
             // The components pass through (-2,-2) and end at (-2,5), so the result is 180 +
             // 68.19859 degrees. The 135 degrees of the first write must not survive the second.
             Set(i, "hspeed", -2);
             Set(i, "vspeed", 5);
         },
         248.19859f},
        {"both at once", [](CInstance* i) { i->SetHVSpeed(1, -1); }, 45},
        {"motion_add", [](CInstance* i) { i->AddMotion(135, 6); }, 97.1088f},
        {"gravity",
         [](CInstance* i)
         {
             // Gravity pulls along its default direction, downwards: vspeed goes from -2 to 1 and
             // (3.4641,1) lies at 360 - 16.1021 degrees.
             i->m_gravity = 3;
             i->ApplyFrictionGravity();
             // Cleared so that readers which call ApplyFrictionGravity themselves do not apply
             // this pull a second time.
             i->m_gravity = 0;
         },
         343.8979f},
        {"a path step, its components then zeroed",
         [line](CInstance* i)
         {
             i->StartPath(line, 10, 1, 0, true, 0);
             i->AdvancePath();
         },
         233.1301f},
        {"a NaN hspeed", [nan](CInstance* i) { Set(i, "hspeed", nan); }, nan},
    };
    const int32_t changed = AddObject();
    // A reader may change the instance it is given, so each call gets one of its own. Readers that
    // return components show the direction indirectly, through the values computed from it.
    const struct
    {
        const char* reader;
        std::function<std::vector<float>(CInstance*)> read;
    } readers[] = {
        {"the record", [](CInstance* i) { return std::vector<float>{i->Direction()}; }},
        {"the getter", [](CInstance* i) { return std::vector<float>{float(Real(i, "direction"))}; }},
        {"the read in place",
         [](CInstance* i)
         {
             RValue out;
             EXPECT_TRUE(Variable_GetInstanceBuiltin(i, Index("direction"), &out));
             return std::vector<float>{float(out.val)};
         }},
        {"the read by name",
         [](CInstance* i)
         {
             RValue out;
             EXPECT_TRUE(Variable_GetOnObject(i, Index("direction"), ARRAY_INDEX_NONE, &out, false, false));
             return std::vector<float>{float(out.val)};
         }},
        {"a speed written",
         [](CInstance* i)
         {
             // The new components are computed from the direction: at 135 degrees a speed of 7.5
             // gives about (-5.303,-5.303).
             Set(i, "speed", 7.5);
             return std::vector<float>{i->m_hspeed, i->m_vspeed};
         }},
        {"no speed written",
         [](CInstance* i)
         {
             // Both components become zero, but a zero can still carry a sign, and the comparison
             // by bits tells -0 from +0.
             Set(i, "speed", 0);
             return std::vector<float>{i->m_hspeed, i->m_vspeed};
         }},
        {"friction",
         [](CInstance* i)
         {
             i->m_friction = 0.5f;
             i->ApplyFrictionGravity();
             return std::vector<float>{i->m_hspeed, i->m_vspeed, i->m_speed};
         }},
        {"gravity",
         [](CInstance* i)
         {
             i->m_gravity = 1;
             i->ApplyFrictionGravity();
             return std::vector<float>{i->Direction(), i->m_hspeed, i->m_vspeed};
         }},
        {"a direction written",
         [](CInstance* i)
         {
             // The old direction is replaced, so what counts here is that the speed carried over
             // to 300 degrees is the same on both instances.
             Set(i, "direction", 300);
             return std::vector<float>{i->Direction(), i->m_hspeed, i->m_vspeed};
         }},
        {"a copy",
         [this](CInstance* i)
         {
             // The target is a new instance, so a direction that was not carried over would show
             // up as the target's own.
             CInstance* copy = Make(object);
             copy->CopyFrom(i, false);
             return std::vector<float>{copy->Direction(), float(Real(copy, "direction"))};
         }},
        {"a saved record read back",
         [this](CInstance* i)
         {
             CInstance* back = Make(object);
             EXPECT_TRUE(ReadBackRecord(i, back));
             return std::vector<float>{back->Direction(), float(Real(back, "direction"))};
         }},
        {"instance_change",
         [changed](CInstance* i)
         {
             Instance_Change(i, changed, false);
             return std::vector<float>{float(Real(i, "direction"))};
         }},
        {"the debugger's view",
         [](CInstance* i)
         {
             IBuffer out;
             Debug_WriteInstance(&out, i);
             // Eleven floats are the 44 bytes copied below, so the two numbers must change
             // together. The first 8 bytes are left out because the two compared instances have
             // different ids.
             std::vector<float> fields(11);
             EXPECT_GE(out.Tell(), 8 + 44);
             std::memcpy(fields.data(), out.Data() + 8, 44); // id and object, then x, y, direction, ...
             return fields;
         }},
    };
    // Comparing bit patterns lets a NaN equal an identical NaN, which a float comparison never
    // does, and separates values that differ only in the last bit or in the sign of zero.
    const auto bits = [](const std::vector<float>& v)
    {
        std::vector<uint32_t> b;
        for (float f : v)
            b.push_back(std::bit_cast<uint32_t>(f));
        return b;
    };
    for (const auto& w : writes)
    {
        SCOPED_TRACE(w.write);
        // Builds a new instance and replays the write on it, so no reader sees what another reader
        // changed. The direction is set while the speed is still 0 and has to be kept for the
        // speed of 4 to follow it.
        const auto made = [&]
        {
            CInstance* i = Make(object);
            Set(i, "direction", 30);
            Set(i, "speed", 4);
            w.make(i);
            return i;
        };
        // Never passed to a reader, so its direction stays a steady reference for all of them.
        CInstance* first = made();
        const float direction = first->Direction();
        // NaN needs its own branch because EXPECT_NEAR fails whenever one side is NaN.
        if (std::isnan(w.direction))
            EXPECT_TRUE(std::isnan(direction)) << direction;
        else
            EXPECT_NEAR(direction, w.direction, 1e-3f);
        for (const auto& r : readers)
        {
            SCOPED_TRACE(r.reader);
            CInstance* stored = made();
            // Same history as the other instance, but with the direction held as a stored value
            // instead of being left to the components.
            stored->StoreDirection(first->Direction());
            EXPECT_EQ(bits(r.read(made())), bits(r.read(stored)));
        }
    }
}

TEST_F(InstanceVarsTest, FlagsUseTheirTruthTests)
{
    CInstance* i = Make(object);
    // The truth tests differ by variable: -1 turns visible on but timeline_running off, and 0.5 is
    // not enough for timeline_running. All rows run in order on one instance, so the -1 row for
    // timeline_running also shows a set flag being cleared.
    struct
    {
        const char* name;
        double value;
        uint32_t flag;
        bool on;
    } cases[] = {
        {"visible", -1, INSTANCE_FLAG_VISIBLE, true},
        {"visible", 0.4, INSTANCE_FLAG_VISIBLE, false},
        {"persistent", 0.6, INSTANCE_FLAG_PERSISTENT, true},
        {"timeline_running", 0.5, INSTANCE_FLAG_TIMELINE_RUNNING, false},
        {"timeline_running", 1, INSTANCE_FLAG_TIMELINE_RUNNING, true},
        {"timeline_running", -1, INSTANCE_FLAG_TIMELINE_RUNNING, false},
        {"timeline_loop", 1.6, INSTANCE_FLAG_TIMELINE_LOOPS, true},
        {"solid", 2, INSTANCE_FLAG_SOLID, true},
        {"solid", 0, INSTANCE_FLAG_SOLID, false},
        {"drawn_by_sequence", 0, INSTANCE_FLAG_DRAWN_BY_SEQUENCE, false},
    };
    for (auto c : cases)
    {
        Set(i, c.name, c.value);
        EXPECT_EQ(i->HasFlag(c.flag), c.on) << c.name << " = " << c.value;
        // The getter gives 1 or 0 and not the number written, so visible reads 1 after -1.
        EXPECT_EQ(Real(i, c.name), c.on ? 1 : 0) << c.name;
    }
    // managed and in_sequence are read-only in the table, so the flags are set on the instance
    // directly.
    i->m_instanceFlags |= INSTANCE_FLAG_MANAGED | INSTANCE_FLAG_IN_SEQUENCE;
    EXPECT_EQ(Real(i, "managed"), 1);
    EXPECT_EQ(Real(i, "in_sequence"), 1);
    EXPECT_EQ(Real(i, "in_collision_tree"), 0);
}

TEST_F(InstanceVarsTest, DepthIsQueuedOnlyWhenItChanges)
{
    CInstance* i = Make(object, 0, 0, 7);
    Set(i, "depth", 7);
    EXPECT_TRUE(g_PendingDepthChange.Empty());
    Set(i, "depth", -3.5);
    EXPECT_EQ(Real(i, "depth"), -3.5);
    EXPECT_TRUE(g_PendingDepthChange.Contains(i));
    // Emptied so that the last check can only be met by the NaN write.
    g_PendingDepthChange.Clear();
    // NaN is unequal to itself, so writing NaN over NaN still counts as a change and is queued.
    i->m_depth = std::nanf("");
    Set(i, "depth", std::nan(""));
    EXPECT_TRUE(g_PendingDepthChange.Contains(i));
}

TEST_F(InstanceVarsTest, ImageSingleAndImageIndex)
{
    CInstance* i = Make(object);
    i->m_imageIndex = 4;
    EXPECT_EQ(Real(i, "image_single"), -1); // image_speed is 1
    // A negative value lets the animation run: the speed is 1 and the current frame stays at 4.
    // The write of 2 below picks that frame and stops the animation.
    Set(i, "image_single", -3);
    EXPECT_EQ(i->m_imageSpeed, 1);
    EXPECT_EQ(i->m_imageIndex, 4);
    Set(i, "image_single", 2);
    EXPECT_EQ(i->m_imageIndex, 2);
    EXPECT_EQ(i->m_imageSpeed, 0);
    EXPECT_EQ(Real(i, "image_single"), 2);
    Set(i, "image_index", 1.5);
    EXPECT_EQ(Real(i, "image_index"), 1.5);
    // A script object that is not an instance reads 0.
    EXPECT_EQ(Real(Struct_New(), "image_index"), 0);
}

TEST_F(InstanceVarsTest, AlarmIndicesOutsideTheRangeMeanAlarmZero)
{
    CInstance* i = Make(object);
    // Two rules at once: element 12 falls back to alarm 0, and 9.7 is cut to 9. The next write
    // shows that the cut is towards zero, as -2.9 becomes -2.
    Set(i, "alarm", 9.7, 12);
    EXPECT_EQ(i->GetAlarm(0), 9);
    Set(i, "alarm", -2.9, 3);
    EXPECT_EQ(i->GetAlarm(3), -2);
    EXPECT_EQ(Real(i, "alarm", -1), 9);
    EXPECT_EQ(Real(i, "alarm", ARRAY_INDEX_NONE), 9);
    // An alarm that was never set reads -1.
    EXPECT_EQ(Real(i, "alarm", 5), -1);
}

TEST_F(InstanceVarsTest, TheBoxIsRecomputedBeforeItIsRead)
{
    // The box covers pixels 0 to 31 with the origin at 16. At x = 100 the left edge is 100 - 16 =
    // 84, and the right edge is one past the last pixel, 100 - 16 + 32 = 116. The fixture turns
    // inclusive edges off, which this relies on.
    AddSprite(1, 0, 0, 31, 31, 16, 16);
    CInstance* i = Make(AddObject(1), 100, 100);
    EXPECT_EQ(Real(i, "bbox_left"), 84);
    // Written after a first read, so a box kept from that read would still give 84 instead of 184.
    Set(i, "x", 200);
    EXPECT_EQ(Real(i, "bbox_left"), 184);
    EXPECT_EQ(Real(i, "bbox_right"), 216);
    EXPECT_EQ(Real(i, "bbox_top"), 84);
    EXPECT_EQ(Real(i, "bbox_bottom"), 116);
}

TEST_F(InstanceVarsTest, SpriteSizesScaleAndAreZeroWithoutASprite)
{
    CInstance* none = Make(object);
    EXPECT_EQ(Real(none, "sprite_width"), 0);
    EXPECT_EQ(Real(none, "sprite_xoffset"), 0);
    // 32 by 16 pixels, origin (4,8), three frames. An image_xscale of -2 makes the width -64 and
    // the x offset -8, sign included, while the vertical values keep their scale of 1.
    AddSprite(1, 0, 0, 31, 15, 4, 8, 3);
    CInstance* i = Make(AddObject(1));
    Set(i, "image_xscale", -2);
    EXPECT_EQ(Real(i, "sprite_width"), -64);
    EXPECT_EQ(Real(i, "sprite_height"), 16);
    EXPECT_EQ(Real(i, "sprite_xoffset"), -8);
    EXPECT_EQ(Real(i, "sprite_yoffset"), 8);
    EXPECT_EQ(Real(i, "image_number"), 3);
    Set(i, "sprite_index", -1);
    EXPECT_EQ(i->m_spriteIndex, -1);
    Set(i, "mask_index", 2.5); // rounded to even
    EXPECT_EQ(i->m_maskIndex, 2);
}

TEST_F(InstanceVarsTest, DrawingSettersRefreshTheUntransformedFlag)
{
    CInstance* i = Make(object);
    Set(i, "image_blend", 0xFF);
    EXPECT_EQ(i->m_imageBlend, 0xFFu);
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_UNTRANSFORMED));
    // White has to be restored before the alpha check; otherwise the flag would already be off and
    // the alpha write would prove nothing.
    Set(i, "image_blend", 0xFFFFFF);
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_UNTRANSFORMED));
    EXPECT_EQ(Real(i, "image_blend"), 0xFFFFFF);
    Set(i, "image_alpha", 0.5);
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_UNTRANSFORMED));
}

TEST_F(InstanceVarsTest, PathAndTimelineValuesAreReadWithoutMakingTheState)
{
    CInstance* i = Make(object);
    EXPECT_EQ(Real(i, "path_speed"), 0);
    EXPECT_EQ(Real(i, "path_index"), -1);
    EXPECT_EQ(Real(i, "timeline_speed"), -1);
    EXPECT_EQ(Real(i, "timeline_index"), -1);
    // The four reads above answered with defaults and created nothing.
    EXPECT_EQ(i->PathState(), nullptr);
    // The first write creates the state, and the timeline defaults come with it: timeline_speed
    // reads -1 before this line and 1 after it.
    Set(i, "path_speed", 4);
    ASSERT_NE(i->PathState(), nullptr);
    EXPECT_EQ(Real(i, "path_index"), -1);
    EXPECT_EQ(Real(i, "path_speed"), 4);
    EXPECT_EQ(Real(i, "timeline_speed"), 1);
    // Positions are limited to 1, the end of the path.
    Set(i, "path_position", 3);
    EXPECT_EQ(Real(i, "path_position"), 1);
    Set(i, "path_endaction", 2.5);
    EXPECT_EQ(Real(i, "path_endaction"), 2);
    // The index is rounded, 4.6 to 5, while timeline_position keeps its fraction.
    Set(i, "timeline_index", 4.6);
    EXPECT_EQ(Real(i, "timeline_index"), 5);
    Set(i, "timeline_position", 12.5);
    EXPECT_EQ(Real(i, "timeline_position"), 12.5);
}

TEST_F(InstanceVarsTest, IdAndSequenceInstance)
{
    CInstance* i = Make(object);
    // Read with Get because an instance's id is a reference: the id sits in the low half and a
    // fixed tag in the high half. A struct has no instance id and gives a plain real, -1.
    RValue id = Get(i, "id");
    ASSERT_TRUE(id.Is(ValueKind::Ref));
    EXPECT_EQ(id.v32, i->m_id);
    EXPECT_EQ(uint64_t(id.v64) >> 32, 0x7FF80000u);
    EXPECT_EQ(Real(Struct_New(), "id"), -1);

    EXPECT_TRUE(Get(i, "sequence_instance").Is(ValueKind::Undefined));
    QoObjectBase* owner = Struct_New();
    // sequence_instance is read-only in the table, so the field is set directly. While it is null
    // the variable reads as undefined.
    i->m_pSequenceInstance = owner;
    RValue s = Get(i, "sequence_instance");
    ASSERT_TRUE(s.Is(ValueKind::Object));
    EXPECT_EQ(s.pObj, owner);
}

TEST_F(InstanceVarsTest, LayerReadsRoomLayersAndMovesInstances)
{
    // The fixture resets this to false for each test, so it is switched on here before any layer
    // is created.
    g_RoomLayersEnabled = true;
    CLayer* named = Layer_Create(room, 10, "Named");
    CLayer* other = Layer_Create(room, 20, "Other");
    CInstance* onDepth = Instance_CreateDepth(object, 0, 0, 5, nullptr, nullptr);
    EXPECT_EQ(Real(onDepth, "layer"), -1); // a layer made for a depth
    CInstance* i = Instance_CreateLayer(object, 0, 0, named->id, nullptr, nullptr);
    EXPECT_EQ(Real(i, "layer"), named->id);
    // Moving to another layer also takes over that layer's depth, 20, and the element counts show
    // that the instance left the old layer and is on the new one once.
    Set(i, "layer", other->id);
    EXPECT_EQ(Real(i, "layer"), other->id);
    EXPECT_EQ(i->m_depth, 20);
    EXPECT_EQ(named->elementCount, 0);
    EXPECT_EQ(other->elementCount, 1);
    Set(i, "layer", 999); // no such layer: off every layer
    EXPECT_EQ(Real(i, "layer"), -1);
    EXPECT_EQ(other->elementCount, 0);
}

} // namespace
