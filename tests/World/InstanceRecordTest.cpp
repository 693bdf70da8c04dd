// Tests of the instance record: defaults, object binding, the two velocity forms with their snap, drawing state,
// sprite changes, alarms, the bounding box and the path and timeline state.
#include "World/InstanceTestFixture.h"

#include "Buffer/IBuffer.h"
#include "Motion/Motion_Main.h"
#include "Path/Path_Main.h"

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{

class InstanceRecordTest : public InstanceTest
{
  protected:
    void SetUp() override { InstanceTest::SetUp(); }
    // A bare instance of a plain object at (x, y), in no list.
    CInstance* Bare(float x = 0, float y = 0, int32_t object = -2)
    {
        if (object == -2) object = AddObject();
        return new CInstance(x, y, 100001, object, false);
    }
};

TEST_F(InstanceRecordTest, ConstructionTakesTheObjectsSettingsAndTheRecordDefaults)
{
    AddSprite(3, 0, 0, 15, 15, 0, 0, 4);
    int32_t parent = AddObject();
    int32_t object = AddObject(3, 40, OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT | OBJECT_FLAG_MANAGED, parent);
    Object_Get(object)->mask = 7;
    auto* i = new CInstance(12, 34, 100007, object, true);

    EXPECT_EQ(i->m_x, 12);
    EXPECT_EQ(i->m_ystart, 34);
    EXPECT_EQ(i->m_yprevious, 34);
    EXPECT_EQ(i->m_id, 100007);
    EXPECT_EQ(i->m_spriteIndex, 3);
    EXPECT_EQ(i->m_maskIndex, 7);
    EXPECT_EQ(i->m_depth, 40);
    EXPECT_EQ(i->m_imageIndex, 0);
    EXPECT_EQ(i->m_gravityDirection, 270);
    EXPECT_EQ(i->m_imageBlend, 0xFFFFFFu);
    EXPECT_EQ(i->GetAlarm(11), -1);
    EXPECT_EQ(i->PathState(), nullptr);
    const uint32_t expected = INSTANCE_FLAG_DRAWN_BY_SEQUENCE | INSTANCE_FLAG_SOLID | INSTANCE_FLAG_PERSISTENT |
                              INSTANCE_FLAG_MANAGED | INSTANCE_FLAG_BBOX_STALE;
    EXPECT_EQ(i->m_instanceFlags, expected);
    // Registered with the object: its own list and every ancestor's family list.
    EXPECT_EQ(Object_Get(object)->ownInstances.Count(), 1);
    EXPECT_EQ(Object_Get(parent)->familyInstances.Count(), 1);
}

TEST_F(InstanceRecordTest, ObjectBindingEdgeCases)
{
    int32_t object = AddObject(-1, 5);
    auto* unknown = new CInstance(0, 0, 100001, 999, true);
    EXPECT_EQ(unknown->m_pObject, nullptr);
    EXPECT_EQ(unknown->m_objectIndex, 999);
    EXPECT_EQ(unknown->m_depth, 0);

    // -1 is stored as object 0.
    auto* minusOne = new CInstance(0, 0, 100002, -1, false);
    EXPECT_EQ(minusOne->m_objectIndex, 0);
    EXPECT_EQ(minusOne->m_pObject, Object_Get(0));

    // Binding another object leaves the first object's lists.
    auto* moved = new CInstance(0, 0, 100003, object, true);
    int32_t other = AddObject(-1, 9);
    moved->SetObject(other, true);
    EXPECT_EQ(Object_Get(object)->ownInstances.Count(), 0);
    EXPECT_EQ(Object_Get(other)->ownInstances.Count(), 1);
    EXPECT_EQ(moved->m_depth, 9);
}

struct ComponentCase
{
    float hspeed, vspeed;
    float direction, speed;
};

TEST_F(InstanceRecordTest, DirectionAndSpeedFollowTheComponents)
{
    const ComponentCase cases[] = {
        {0, 3, 270, 3}, {3, -3, 45, std::sqrt(18.0f)}, {-2, 0, 180, 2}, {0, -4, 90, 4}, {0, 0, 0, 0},
        {1, 0, 0, 1},   {3, 4, 360 - 53.130100f, 5},
    };
    for (const ComponentCase& c : cases)
    {
        CInstance* i = Bare();
        i->m_hspeed = c.hspeed;
        i->m_vspeed = c.vspeed;
        i->UpdateDirectionSpeed();
        SCOPED_TRACE(testing::Message() << c.hspeed << ", " << c.vspeed);
        EXPECT_FLOAT_EQ(i->Direction(), c.direction);
        EXPECT_FLOAT_EQ(i->m_speed, c.speed);
        EXPECT_FALSE(std::signbit(i->Direction()));
        EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_BBOX_STALE));
    }
}

struct PolarCase
{
    float direction, speed;
    float hspeed, vspeed;
};

TEST_F(InstanceRecordTest, ComponentsFollowDirectionAndSpeedSnappedToWholeNumbers)
{
    const PolarCase cases[] = {
        {90, 5, 0, -5}, {180, 5, -5, 0}, {270, 2, 0, 2}, {0, 3, 3, 0}, {45, 2, std::sqrt(2.0f), -std::sqrt(2.0f)},
    };
    for (const PolarCase& c : cases)
    {
        CInstance* i = Bare();
        i->SetDirection(c.direction);
        i->SetSpeed(c.speed);
        SCOPED_TRACE(testing::Message() << c.direction << " @ " << c.speed);
        EXPECT_FLOAT_EQ(i->m_hspeed, c.hspeed);
        EXPECT_FLOAT_EQ(i->m_vspeed, c.vspeed);
    }
    // The snap leaves exact whole numbers, not cosine residue.
    CInstance* up = Bare();
    up->SetDirection(90);
    up->SetSpeed(5);
    EXPECT_EQ(up->m_hspeed, 0.0f);
    EXPECT_FALSE(std::signbit(up->m_hspeed));
    EXPECT_EQ(up->m_vspeed, -5.0f);
}

TEST_F(InstanceRecordTest, SettersRecomputeOnlyWhenTheyMust)
{
    CInstance* i = Bare();
    i->SetHSpeed(3);
    i->StoreDirection(123); // a value the components do not give
    i->SetHSpeed(3);        // unchanged: direction and speed stay
    EXPECT_EQ(i->Direction(), 123);
    i->SetSpeed(i->m_speed);
    EXPECT_EQ(i->Direction(), 123);

    // The direction setter recomputes even for the same value.
    i->m_hspeed = 77;
    i->SetDirection(i->Direction());
    EXPECT_NE(i->m_hspeed, 77);

    struct
    {
        float in, stored;
    } wraps[] = {{-90, 270}, {720, 0}, {370, 10}, {-360, 0}, {359.5f, 359.5f}};
    for (auto w : wraps)
    {
        i->SetDirection(w.in);
        EXPECT_FLOAT_EQ(i->Direction(), w.stored) << w.in;
        EXPECT_FALSE(std::signbit(i->Direction())) << w.in;
    }
}

// A speed written after any road that turned the instance gives the components an instance that only ever had that
// direction gives, to the bit: no road may leave them to an earlier direction. Each road starts from direction 30 at
// speed 4 (its components worked out), turns (or keeps) the direction, and then the speed is written.
TEST_F(InstanceRecordTest, ASpeedWrittenAfterEveryRoadThatTurnsUsesTheNewDirection)
{
    const int32_t object = AddObject();
    const int32_t line = Path_Add();
    Path_Get(line)->SetClosed(false);
    Path_Get(line)->AddPoint(0, 0, 100);
    Path_Get(line)->AddPoint(-60, 80, 100);
    CInstance* turned = Make(object);
    turned->SetDirection(200);
    turned->SetSpeed(3);
    const struct
    {
        const char* road;
        std::function<void(CInstance*)> turn;
        bool turns;
    } roads[] = {
        {"direction", [](CInstance* i) { i->SetDirection(200); }, true},
        {"hspeed", [](CInstance* i) { i->SetHSpeed(-3); }, true},
        {"vspeed", [](CInstance* i) { i->SetVSpeed(2.5f); }, true},
        {"motion_add", [](CInstance* i) { i->AddMotion(135, 6); }, true},
        {"motion_set", [](CInstance* i) { Motion_Set(i, 250, 2); }, true},
        {"towards a point", [](CInstance* i) { i->MoveTowardsPoint(-40, 70, 5); }, true},
        {"gravity",
         [](CInstance* i)
         {
             i->m_gravity = 3;
             i->ApplyFrictionGravity();
         },
         true},
        {"friction",
         [](CInstance* i)
         {
             i->m_friction = 0.5f;
             i->ApplyFrictionGravity();
         },
         false},
        {"path",
         [line](CInstance* i)
         {
             i->StartPath(line, 10, 1, 0, true, 0);
             i->AdvancePath();
         },
         true},
        {"a copy", [turned](CInstance* i) { i->CopyFrom(turned, false); }, true},
        {"a saved record read back", [turned](CInstance* i) { ASSERT_TRUE(ReadBackRecord(turned, i)); }, true},
        {"the field written as it is", [](CInstance* i) { i->StoreDirection(75); }, true},
        {"instance_change", [](CInstance* i) { Instance_Change(i, AddObject(), false); }, false},
    };
    for (const auto& r : roads)
    {
        SCOPED_TRACE(r.road);
        CInstance* i = Make(object);
        i->SetDirection(30);
        i->SetSpeed(4);
        r.turn(i);
        EXPECT_EQ(i->Direction() != 30, r.turns) << i->Direction();
        i->SetSpeed(i->m_speed + 7.5f);

        CInstance* fresh = Bare();
        fresh->StoreDirection(i->Direction());
        fresh->m_speed = i->m_speed;
        fresh->UpdateHVSpeed();
        EXPECT_EQ(std::bit_cast<uint32_t>(i->m_hspeed), std::bit_cast<uint32_t>(fresh->m_hspeed))
            << i->Direction() << " @ " << i->m_speed << ": " << i->m_hspeed << " / " << fresh->m_hspeed;
        EXPECT_EQ(std::bit_cast<uint32_t>(i->m_vspeed), std::bit_cast<uint32_t>(fresh->m_vspeed))
            << i->Direction() << " @ " << i->m_speed << ": " << i->m_vspeed << " / " << fresh->m_vspeed;
    }
}

// Both components written at once (as path following writes them) leave the record as the two setters one after the
// other leave it, to the bit: a component that does not change keeps its bits (a -0 over a 0 stays 0) and nothing is
// worked out or marked when neither changes.
TEST_F(InstanceRecordTest, BothComponentsWrittenAtOnceLeaveWhatTheTwoSettersLeave)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float h0, v0, h, v;
    } cases[] = {{0, 0, 3, -4},    {3, 0, 3, -4},  {0, -4, 3, -4}, {3, -4, 3, -4},       {0, 2, -0.0f, 5},
                 {2, 0, 7, -0.0f}, {1, 1, nan, 1}, {1, 1, 1, nan}, {-2, 5, -2.00001f, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.h0 << ", " << c.v0 << " -> " << c.h << ", " << c.v);
        CInstance* apart = Bare();
        CInstance* together = Bare();
        for (CInstance* i : {apart, together})
        {
            i->SetHSpeed(c.h0);
            i->SetVSpeed(c.v0);
            i->StoreDirection(123); // not what the components give: shows whether they were worked out again
            i->m_instanceFlags &= ~INSTANCE_FLAG_BBOX_STALE;
        }
        apart->SetHSpeed(c.h);
        apart->SetVSpeed(c.v);
        together->SetHVSpeed(c.h, c.v);
        EXPECT_EQ(std::bit_cast<uint32_t>(apart->Direction()), std::bit_cast<uint32_t>(together->Direction()));
        for (auto field : {&CInstance::m_hspeed, &CInstance::m_vspeed, &CInstance::m_speed})
            EXPECT_EQ(std::bit_cast<uint32_t>(apart->*field), std::bit_cast<uint32_t>(together->*field))
                << apart->*field << " / " << together->*field;
        EXPECT_EQ(apart->HasFlag(INSTANCE_FLAG_BBOX_STALE), together->HasFlag(INSTANCE_FLAG_BBOX_STALE));
    }
}

// At no speed the components are what the speed times the cosine and sine of the direction, snapped, give: 0 at every
// direction that has a cosine, and not a number where the direction has none (a direction kept as it was written,
// as a loaded record may hold it).
TEST_F(InstanceRecordTest, NoSpeedGivesTheComponentsTheProductsGiveAtEveryDirection)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float speed : {0.0f, -0.0f})
        for (const float direction :
             {0.0f, -0.0f, 90.0f, 180.0f, 359.5f, 360.0f, -360.0f, 400.0f, 1e38f, -1e38f, inf, std::nanf("")})
        {
            SCOPED_TRACE(testing::Message() << direction << " @ " << speed);
            CInstance* i = Bare();
            i->StoreDirection(direction);
            i->m_speed = speed;
            i->UpdateHVSpeed();
            const float r = direction * INSTANCE_PI / 180.0f;
            EXPECT_EQ(std::bit_cast<uint32_t>(i->m_hspeed), std::bit_cast<uint32_t>(Instance_Snap(speed * std::cos(r))))
                << i->m_hspeed;
            EXPECT_EQ(std::bit_cast<uint32_t>(i->m_vspeed),
                      std::bit_cast<uint32_t>(Instance_Snap(-speed * std::sin(r))))
                << i->m_vspeed;
        }
}

// The snap gives what a snap to the library's nearest whole number (ties to even) gives, to the bit: for values near
// whole numbers and halves on both sides of the 0.0001 reach, at the edge where floats stop having fractions, for
// zeros, tiny values, infinities and a NaN, and for a sweep over the whole range of float bit patterns.
TEST_F(InstanceRecordTest, TheSnapIsTheSnapToTheNearestWholeNumberTiesToEven)
{
    const auto reference = [](float v)
    {
        const float r = std::nearbyintf(v);
        return std::fabs(v - r) < 0.0001f ? r + 0.0f : v;
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> values = {0.0f,       -0.0f,       0.3f,       -0.3f,       0.5f,        -0.5f,
                                 1.5f,       -1.5f,       2.5f,       -2.5f,       0.49999997f, -0.49999997f,
                                 4194304.5f, -4194304.5f, 8388607.5f, -8388607.5f, 8388608.0f,  -8388608.0f,
                                 8388609.0f, 1e-45f,      -1e-45f,    1e30f,       -1e30f,      3.4641016f,
                                 inf,        -inf,        nan};
    for (const float n : {0.0f, 1.0f, -1.0f, 5.0f, -7.0f, 359.0f, 360.0f, 1000.0f})
        for (const float d : {0.00005f, 0.0001f, 0.00011f, 0.4999f, 0.49995f, 0.50005f})
        {
            values.push_back(n + d);
            values.push_back(n - d);
        }
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 4099)
        values.push_back(std::bit_cast<float>(uint32_t(bits)));
    int wrong = 0;
    for (const float v : values)
        if (std::bit_cast<uint32_t>(Instance_Snap(v)) != std::bit_cast<uint32_t>(reference(v)) && ++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << v << " snaps to " << Instance_Snap(v) << ", not " << reference(v);
    EXPECT_EQ(wrong, 0);
}

TEST_F(InstanceRecordTest, PositionMarksTheBoxAndTheCollisionEntryOnlyOnChange)
{
    const int32_t tracked = AddObject();
    Object_Get(tracked)->flags |= OBJECT_FLAG_KEPT_IN_TREE; // its instances are tracked for collisions
    CInstance* i = Bare(5, 6, tracked);
    i->m_instanceFlags &= ~INSTANCE_FLAG_BBOX_STALE;
    Collision_DirtyList.Clear();
    i->SetPosition(5, 6);
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_BBOX_STALE));
    EXPECT_EQ(Collision_DirtyList.Front(), nullptr);
    i->SetPosition(5, 7);
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_BBOX_STALE));
    EXPECT_EQ(Collision_DirtyList.Front(), i);
    EXPECT_EQ(i->m_y, 7);

    // The scale and angle setters do nothing for an unchanged value.
    i->m_instanceFlags &= ~INSTANCE_FLAG_BBOX_STALE;
    i->SetImageXScale(1);
    i->SetImageAngle(0);
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_BBOX_STALE));
    i->SetImageAngle(30);
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_BBOX_STALE));
}

TEST_F(InstanceRecordTest, UntransformedFlagNeedsEveryDrawingFieldAtItsDefault)
{
    CInstance* i = Bare();
    i->UpdateUntransformedFlag();
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_UNTRANSFORMED));
    struct
    {
        void (*change)(CInstance*);
    } changes[] = {
        {[](CInstance* c) { c->SetImageXScale(2); }},   {[](CInstance* c) { c->SetImageYScale(-1); }},
        {[](CInstance* c) { c->SetImageAngle(1); }},    {[](CInstance* c) { c->m_imageBlend = 0xFF; }},
        {[](CInstance* c) { c->m_imageAlpha = 0.5f; }},
    };
    for (auto& ch : changes)
    {
        CInstance* c = Bare();
        c->UpdateUntransformedFlag();
        ch.change(c);
        c->UpdateUntransformedFlag();
        EXPECT_FALSE(c->HasFlag(INSTANCE_FLAG_UNTRANSFORMED));
    }
}

TEST_F(InstanceRecordTest, SpriteChangeKeepsOrResetsTheImageIndex)
{
    AddSprite(1, 0, 0, 7, 7, 0, 0, 10);
    AddSprite(2, 0, 0, 7, 7, 0, 0, 3);
    CInstance* i = Bare(0, 0, AddObject(1));
    i->m_imageIndex = 5;
    i->SetSpriteIndex(1); // same sprite: nothing
    EXPECT_EQ(i->m_imageIndex, 5);
    i->m_rememberedFrameCount = 9;
    i->SetSpriteIndex(2); // 5 is not below 3 frames
    EXPECT_EQ(i->m_imageIndex, 0);
    EXPECT_EQ(i->m_rememberedFrameCount, -1);
    i->m_imageIndex = 2.5f;
    i->SetSpriteIndex(1);
    EXPECT_EQ(i->m_imageIndex, 2.5f);
    // No sprite has no frames.
    i->SetSpriteIndex(-1);
    EXPECT_EQ(i->m_imageIndex, 0);
    EXPECT_EQ(i->GetImageNumber(), 0);
}

TEST_F(InstanceRecordTest, SpriteChangeToASequenceSpriteTakesItsFirstKeyframe)
{
    AddSprite(4, 0, 0, 7, 7, 0, 0, 2);
    TestSprite_Sequence(TestSprite(4));
    EmbedFrameSequence(4, {{6.5f, 1, 0}, {7.5f, 1, 1}}, 9);
    CInstance* i = Bare();
    i->m_imageIndex = 3;
    i->SetSpriteIndex(4);
    EXPECT_EQ(i->m_sequencePosition, 6.5f);
    EXPECT_EQ(i->m_imageIndex, 0);
}

TEST_F(InstanceRecordTest, AlarmsOutsideTheRangeAreIgnored)
{
    CInstance* i = Bare();
    i->SetAlarm(3, 20);
    i->SetAlarm(12, 5);
    i->SetAlarm(-1, 5);
    EXPECT_EQ(i->GetAlarm(3), 20);
    EXPECT_EQ(i->GetAlarm(0), -1);
    EXPECT_EQ(i->GetAlarm(12), -1);
    EXPECT_EQ(i->GetAlarm(-1), -1);
}

struct BoxCase
{
    const char* name;
    float xscale, yscale, angle;
    bool whole;
    float left, top, right, bottom;
};

TEST_F(InstanceRecordTest, BoundingBoxFromTheSpriteBoxOriginScalesAndAngle)
{
    AddSprite(1, 0, 0, 31, 31, 16, 16);
    AddSprite(2, 0, 0, 63, 31, 0, 0);
    const BoxCase cases[] = {
        {"plain", 1, 1, 0, false, 84, 84, 116, 116},         {"whole pixels", 1, 1, 0, true, 84, 84, 115, 115},
        {"mirrored", -1, 1, 0, false, 84, 84, 116, 116},     {"scaled", 2, 0.5f, 0, false, 68, 92, 132, 108},
        {"flipped whole", 1, -1, 0, true, 84, 84, 115, 115},
    };
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_GameOptions.Set(GameOptionBit::InclusiveCollisionEdges, c.whole);
        CInstance* i = Bare(100, 100, AddObject(1));
        i->SetImageXScale(c.xscale);
        i->SetImageYScale(c.yscale);
        i->SetImageAngle(c.angle);
        i->ComputeBoundingBox(false);
        EXPECT_FLOAT_EQ(i->m_bboxLeft, c.left);
        EXPECT_FLOAT_EQ(i->m_bboxTop, c.top);
        EXPECT_FLOAT_EQ(i->m_bboxRight, c.right);
        EXPECT_FLOAT_EQ(i->m_bboxBottom, c.bottom);
        EXPECT_LE(i->m_bboxLeft, i->m_bboxRight);
        EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_BBOX_STALE));
    }
    g_GameOptions.Set(GameOptionBit::InclusiveCollisionEdges, false);
    // A 64 x 32 sprite turned a quarter counter-clockwise stands upward from its origin.
    CInstance* r = Bare(100, 100, AddObject(2));
    r->SetImageAngle(90);
    r->ComputeBoundingBox(false);
    EXPECT_NEAR(r->m_bboxLeft, 100, 1e-3);
    EXPECT_NEAR(r->m_bboxRight, 132, 1e-3);
    EXPECT_NEAR(r->m_bboxTop, 36, 1e-3);
    EXPECT_NEAR(r->m_bboxBottom, 100, 1e-3);
}

TEST_F(InstanceRecordTest, BoundingBoxSourceIndexUpdateAndPreciseFlag)
{
    AddSprite(1, 0, 0, 31, 31, 0, 0);
    AddSprite(2, 0, 0, 9, 9, 0, 0);
    TestSprite(2).m_precise = true;
    // A solid instance's tree entry follows its box: the entries found over a region tell where it stands.
    auto entriesAt = [](float l, float t, float r, float b)
    {
        const float min[2] = {l, t}, max[2] = {r, b};
        return Collision_Tree ? Collision_Tree->Search(min, max, nullptr, nullptr) : 0;
    };
    CInstance* i = Bare(10, 20, AddObject(1, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID));
    i->ComputeBoundingBox(true);
    EXPECT_EQ(entriesAt(41, 51, 42, 52), 1);
    EXPECT_EQ(i->m_bboxRight, 42);
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_PRECISE));

    // The mask sprite wins over the sprite.
    i->SetMaskIndex(2);
    i->RefreshBoundingBox();
    EXPECT_EQ(entriesAt(41, 51, 42, 52), 0); // moved away from the old box
    EXPECT_EQ(entriesAt(19, 29, 20, 30), 1);
    EXPECT_EQ(i->m_bboxRight, 20);
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_PRECISE));
    i->RefreshBoundingBox(); // fresh: nothing
    EXPECT_EQ(entriesAt(19, 29, 20, 30), 1);

    // Without a sprite the box is the point and the index is left alone.
    i->SetMaskIndex(-1);
    i->SetSpriteIndex(-1);
    i->ComputeBoundingBox(true);
    EXPECT_EQ(entriesAt(19, 29, 20, 30), 1);
    EXPECT_EQ(i->m_bboxLeft, 10);
    EXPECT_EQ(i->m_bboxBottom, 20);
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_PRECISE | INSTANCE_FLAG_BBOX_STALE));
}

TEST_F(InstanceRecordTest, NineSliceBoxesComeFromTheSprite)
{
    AddSprite(1, 0, 0, 31, 31, 16, 16);
    TestSprite_NineSlice(TestSprite(1));
    CInstance* i = Bare(100, 50, AddObject(1));
    i->SetImageXScale(3);
    i->ComputeBoundingBox(false);
    EXPECT_EQ(i->m_bboxLeft, 52);
    EXPECT_EQ(i->m_bboxRight, 148);
    EXPECT_EQ(i->m_bboxTop, 34);
    EXPECT_EQ(i->m_bboxBottom, 66);
}

TEST_F(InstanceRecordTest, PathAndTimelineStateIsMadeOnFirstWrite)
{
    CInstance* i = Bare();
    EXPECT_EQ(i->PathState(), nullptr);
    i->SetPathPosition(1.5f);
    ASSERT_NE(i->PathState(), nullptr);
    EXPECT_EQ(i->PathState()->pathPosition, 1);
    EXPECT_EQ(i->PathState()->pathIndex, -1);
    EXPECT_EQ(i->PathState()->timeline.index, -1);
    EXPECT_EQ(i->PathState()->timeline.speed, 1);
    i->SetPathPositionPrevious(-3);
    EXPECT_EQ(i->PathState()->pathPositionPrevious, 0);
}

} // namespace
