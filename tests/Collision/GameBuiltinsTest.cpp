// Tests of the "Game.." family: its 100 names in order through the real family registration, the geometry
// predicates, the direct entries against their built-ins, and the small built-ins of this family.
#include "Collision/CollisionTestFixture.h"

#include "VM/VM_FunctionTable.h"
#include "Collision/Collision_Queries.h"
#include "Function/Function_Game.h"
#include "Platform/Timing.h"
#include "Room/Room_Layers.h"
#include "Run/Run_Startup.h"
#include "Collector/Object_Method.h"

#include "Host/Clock/Clock.h"

namespace
{

// Wraps a double as an argument; the tables and calls below pass numbers this way.
RValue Num(double v)
{
    return RValue(v);
}

// Runs a built-in and reduces its result to a double. `self` is also passed as `other`, so a case
// in which the two differ has to call the built-in directly, as the instance_find test does. A
// result that is a reference keeps its id in v32, not in val, and must not be read through here.
double Call(BuiltinFunctionPtr f, QoObjectBase* self, std::vector<RValue> args)
{
    RValue result;
    f(result, self, self, int(args.size()), args.data());
    // Read before Free, which may clear the value.
    const double v = result.val; // numbers and bools both hold a double
    result.Free();
    return v;
}

} // namespace

TEST_F(CollisionTest, TheGameFamilyRegistersItsHundredBuiltinsInOrder)
{
    // One row per built-in, in registration order, with the argument count it registers; three
    // rows expect -1 instead of a fixed count. Moving a row breaks the test even if the names and
    // counts stay right, because row k is compared with entry k.
    static const struct
    {
        const char* name;
        int32_t count;
    } kExpected[] = {
        {"move_random", 2},
        {"place_free", 2},
        {"place_empty", -1},
        {"place_meeting", 3},
        {"place_snapped", 2},
        {"move_snap", 2},
        {"move_towards_point", 3},
        {"move_contact_solid", 2},
        {"move_contact_all", 2},
        {"move_outside_solid", 2},
        {"move_outside_all", 2},
        {"move_and_collide", 5},
        {"move_bounce_solid", 1},
        {"move_bounce_all", 1},
        {"move_wrap", 3},
        {"motion_set", 2},
        {"motion_add", 2},
        {"distance_to_point", 2},
        {"distance_to_object", 1},
        {"path_start", 4},
        {"path_end", 0},
        {"mp_linear_step", 4},
        {"mp_linear_path", 5},
        {"mp_linear_step_object", 4},
        {"mp_linear_path_object", 5},
        {"mp_potential_settings", 4},
        {"mp_potential_step", 4},
        {"mp_potential_path", 6},
        {"mp_potential_step_object", 4},
        {"mp_potential_path_object", 6},
        {"mp_grid_create", 6},
        {"mp_grid_destroy", 1},
        {"mp_grid_clear_all", 1},
        {"mp_grid_clear_cell", 3},
        {"mp_grid_clear_rectangle", 5},
        {"mp_grid_add_cell", 3},
        {"mp_grid_get_cell", 3},
        {"mp_grid_add_rectangle", 5},
        {"mp_grid_add_instances", 3},
        {"mp_grid_path", 7},
        {"mp_grid_draw", 1},
        {"mp_grid_to_ds_grid", 2},
        {"collision_point", 5},
        {"collision_point_list", 7},
        {"collision_rectangle", 7},
        {"collision_rectangle_list", 9},
        {"collision_circle", 6},
        {"collision_circle_list", 8},
        {"collision_ellipse", 7},
        {"collision_ellipse_list", 9},
        {"collision_line", 7},
        {"collision_line_list", 9},
        {"instance_find", 2},
        {"instance_exists", 1},
        {"instance_number", 1},
        {"instance_position", 3},
        {"instance_position_list", 5},
        {"instance_nearest", 3},
        {"instance_furthest", 3},
        {"instance_place", 3},
        {"instance_place_list", 5},
        {"instance_create_depth", 4},
        {"instance_create_layer", 4},
        {"instance_copy", 1},
        {"instance_change", 2},
        {"instance_destroy", -1},
        {"position_empty", 2},
        {"position_meeting", 3},
        {"position_destroy", 2},
        {"position_change", 4},
        {"instance_id_get", 1},
        {"instance_deactivate_all", 1},
        {"instance_deactivate_object", 1},
        {"instance_deactivate_region", 6},
        {"instance_activate_all", 0},
        {"instance_activate_object", 1},
        {"instance_activate_region", 5},
        {"room_goto", 1},
        {"room_goto_previous", 0},
        {"room_goto_next", 0},
        {"room_previous", 1},
        {"room_next", 1},
        {"room_restart", 0},
        {"game_end", -1},
        {"game_restart", 0},
        {"game_load", 1},
        {"game_save", 1},
        {"game_save_buffer", 1},
        {"game_load_buffer", 1},
        {"transition_define", 2},
        {"transition_exists", 1},
        {"sleep", 1},
        {"scheduler_resolution_set", 1},
        {"scheduler_resolution_get", 0},
        {"point_in_rectangle", 6},
        {"point_in_triangle", 8},
        {"point_in_circle", 5},
        {"rectangle_in_rectangle", 8},
        {"rectangle_in_triangle", 10},
        {"rectangle_in_circle", 7},
    };
    // Ties the table to the literal 100 used by the loop: a row added or dropped fails the build
    // instead of reading past the array or leaving an entry unchecked.
    static_assert(sizeof kExpected / sizeof kExpected[0] == 100);
    // Entries already in the table would shift the indexes and spoil the count, so the family is
    // registered into an empty one.
    Builtin_Clear();
    g_BuiltinFamilies[size_t(BuiltinFamilyId::Game)].registerFamily();
    // An ASSERT, not an EXPECT: with fewer entries the loop would go on to ask for ones that were
    // never registered.
    ASSERT_EQ(Builtin_Count(), 100);
    for (int32_t k = 0; k < 100; ++k)
    {
        const char* name = nullptr;
        // No row expects -2, so a count that GetEntry leaves unwritten shows up as a mismatch. The
        // name starts null for the same reason.
        int32_t count = -2;
        Builtin_GetEntry(k, &name, nullptr, &count);
        EXPECT_STREQ(name, kExpected[k].name) << k;
        EXPECT_EQ(count, kExpected[k].count) << kExpected[k].name;
    }
    // Leaves the table empty again, since it outlives this test.
    Builtin_Clear();
}

TEST_F(CollisionTest, GeometryPredicates)
{
    // Arguments come in the built-in's own order: the point or source rectangle first, then the
    // shape it is tested against. The rectangle forms answer 0 for no overlap, 1 for a source
    // wholly inside and 2 for a partial one. Worked rows: (3, 4.01) has a squared distance of
    // 25.0801 from the origin, just over 25; (6, 6) lies beyond the hypotenuse x + y = 10; the
    // rectangle from (6, 6) to (8, 8) has its nearest corner at squared distance 72, outside
    // radius 5.
    struct
    {
        BuiltinFunctionPtr f;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {F_PointInRectangle, {5, 5, 0, 0, 10, 10}, 1},
        {F_PointInRectangle, {5, 5, 10, 0, 0, 10}, 0}, // corners not reordered
        {F_PointInRectangle, {10, 10, 0, 0, 10, 10}, 1},
        {F_PointInCircle, {3, 4, 0, 0, 5}, 1},
        {F_PointInCircle, {3, 4.01, 0, 0, 5}, 0},
        {F_PointInTriangle, {1, 1, 0, 0, 10, 0, 0, 10}, 1},
        {F_PointInTriangle, {6, 6, 0, 0, 10, 0, 0, 10}, 0},
        {F_RectangleInRectangle, {0, 0, 10, 10, 0, 0, 10, 10}, 1},
        {F_RectangleInRectangle, {10, 10, 0, 0, 10, 10, 0, 0}, 1},   // either corner order
        {F_RectangleInRectangle, {0, 0, 10, 10, 2, 2, 5, 5}, 2},     // destination strictly inside
        {F_RectangleInRectangle, {0, 4, 10, 6, 4, 0, 6, 10}, 2},     // a cross: no corner inside either
        {F_RectangleInRectangle, {0, 0, 10, 10, 10, 10, 20, 20}, 2}, // touching corners
        {F_RectangleInRectangle, {0, 0, 10, 10, 11, 0, 20, 10}, 0},
        {F_RectangleInTriangle, {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {F_RectangleInTriangle, {-1, -1, 2, 2, 0, 0, 10, 0, 0, 10}, 2},
        {F_RectangleInTriangle, {5, 5, 8, 8, 0, 0, 10, 0, 0, 10}, 0},   // touches the hypotenuse only
        {F_RectangleInTriangle, {-5, 2, 15, 3, 0, 0, 10, 0, 0, 10}, 2}, // crosses without a corner inside
        {F_RectangleInCircle, {-1, -1, 1, 1, 0, 0, 5}, 1},
        {F_RectangleInCircle, {-10, -1, 10, 1, 0, 0, 5}, 2},
        {F_RectangleInCircle, {6, 6, 8, 8, 0, 0, 5}, 0},
    };
    for (const auto& c : cases)
    {
        std::vector<RValue> args;
        for (double a : c.args)
            args.push_back(Num(a));
        // The message prints three arguments to identify the row; the shortest row has five, so
        // the indexes are in range.
        EXPECT_EQ(Call(c.f, nullptr, args), c.expected) << c.args[0] << "," << c.args[1] << "," << c.args[2];
    }
}

// Compares each direct entry with the built-in of the same name, so most checks here demand
// agreement, not a particular value. The test after this one fixes the values for instance_exists.
TEST_F(CollisionTest, DirectEntriesMatchTheirBuiltins)
{
    // b is a child of a, so target a has to take in the two b instances as well as self.
    const int32_t a = BoxObject(4, 4), b = BoxObject(4, 4, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL, a);
    CInstance* self = Make(a, 0, 0);
    Make(b, 10, 0);
    Make(b, 20, 0);
    // The targets cover self (-1), all (-3), a parent object, a child object, one instance id, a
    // number this test gave to nothing, and noone (-4).
    for (int32_t target : {-1, -3, a, b, self->m_id, 999, -4})
    {
        EXPECT_EQ(double(instance_exists_direct(self, self, target)), Call(F_InstanceExists, self, {Num(target)}))
            << target;
        EXPECT_EQ(double(instance_number_direct(self, self, target)), Call(F_InstanceNumber, self, {Num(target)}))
            << target;
    }
    // The first b box starts at (10, 0) and is 4 wide and 4 high, so (11, 1) falls inside it.
    EXPECT_EQ(double(position_meeting_direct(self, self, 11, 1, b)),
              Call(F_PositionMeeting, self, {Num(11), Num(1), Num(b)}));
    // The second argument, 0, asks for destruction without the Destroy event; the last check of
    // this test depends on it.
    RValue args[2] = {Num(b), RValue(0.0)};
    instance_destroy_direct(self, self, 2, args);
    // Both b instances stop counting at once, within the same step, although nothing has swept
    // them up yet.
    EXPECT_EQ(instance_number_direct(self, self, b), 0);
    // back() needs an element, so emptiness is tested first. rfind with position 0 can match only
    // at the start of the string, which makes it a prefix test for "1:".
    EXPECT_TRUE(Instance_RecordedEvents().empty() || Events().back().rfind("1:", 0) != 0) << "no Destroy event";
}

// instance_exists and instance_find meet only live instances, in the order each target names them, whatever stands
// before them: a child's instances inside its parent's family, one destroyed this step and one deactivated between
// live ones, and targets naming one instance (self, other, an id) that is not live.
TEST_F(CollisionTest, ExistsAndFindMeetOnlyLiveInstancesInTheTargetsOrder)
{
    // Instances of child also belong to the family of parent, so a search for parent has to pass
    // over the dead children and still reach the live one between them.
    const int32_t parent = BoxObject(4, 4), child = BoxObject(4, 4, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL, parent);
    const int32_t alone = BoxObject(4, 4);
    CInstance* first = Make(parent, 0, 0);
    // Still used after it is destroyed below: its id, its IsLive state and the object itself as
    // `other`. The test relies on destruction ending its life without releasing its memory before
    // the test is over.
    CInstance* destroyed = Make(child, 10, 0);
    CInstance* asleep = Make(child, 20, 0);
    CInstance* live = Make(child, 30, 0);
    CInstance* last = Make(parent, 40, 0);
    CInstance* gone = Make(alone, 50, 0);
    // The argument is an instance id, not the object, so the other children stay alive.
    RValue destroyArgs[1] = {Num(destroyed->m_id)};
    instance_destroy_direct(first, first, 1, destroyArgs);
    RValue goneArgs[1] = {Num(gone->m_id)};
    instance_destroy_direct(first, first, 1, goneArgs);
    Call(F_InstanceDeactivateObject, first, {Num(asleep->m_id)});
    // Guards the setup: if either were still live, the expected lists below would be wrong for a
    // reason that has nothing to do with the search.
    ASSERT_FALSE(destroyed->IsLive());
    ASSERT_FALSE(asleep->IsLive());

    // What instance_find gives back once the index runs past the last live instance, and for a
    // negative index.
    const double noone = -4;
    // For parent, five instances were made in the order first, destroyed, asleep, live, last;
    // dropping the two that are not live leaves first, live, last at indexes 0, 1 and 2. Target -3
    // gives the same three, as the only instance of `alone` is destroyed too.
    struct
    {
        int32_t target;
        // Matters only to the two rows with target -2, which names this object: a destroyed one
        // yields nothing, a live one yields itself.
        QoObjectBase* other;
        std::vector<double> found; // instance_find(target, 0), (target, 1), ... then noone
    } cases[] = {
        {parent, first, {double(first->m_id), double(live->m_id), double(last->m_id)}},
        {child, first, {double(live->m_id)}},
        {alone, first, {}},
        {-3, first, {double(first->m_id), double(live->m_id), double(last->m_id)}},
        {live->m_id, first, {double(live->m_id)}},
        {destroyed->m_id, first, {}},
        {asleep->m_id, first, {}},
        {-1, first, {double(first->m_id)}},
        {-2, destroyed, {}},
        {-2, live, {double(live->m_id)}},
        {-4, first, {}},
    };
    for (const auto& c : cases)
    {
        RValue exists;
        RValue target = Num(c.target);
        // Called directly because Call would pass self as other.
        F_InstanceExists(exists, first, c.other, 1, &target);
        EXPECT_EQ(exists.val != 0, !c.found.empty()) << c.target;
        // Goes two indexes past the end, so with three instances n runs from 0 to 4 and both 3 and
        // 4 must give noone. An empty list is still asked for indexes 0 and 1.
        for (size_t n = 0; n <= c.found.size() + 1; ++n)
        {
            RValue found;
            RValue args[2] = {Num(c.target), Num(double(n))};
            F_InstanceFind(found, first, c.other, 2, args);
            // A found instance comes back as a reference with its id in v32, while noone is a
            // plain number in val, so the kind decides which field to read.
            EXPECT_EQ(found.Is(ValueKind::Ref) ? double(found.v32) : found.val, n < c.found.size() ? c.found[n] : noone)
                << c.target << " #" << n;
            found.Free();
        }
    }
    // A negative index must give noone even though parent has live instances.
    RValue args[2] = {Num(parent), Num(-1)};
    RValue found;
    F_InstanceFind(found, first, first, 2, args);
    EXPECT_EQ(found.val, noone);
}

TEST_F(CollisionTest, DistancesSnapsSleepAndTheSchedulerResolution)
{
    const int32_t object = BoxObject(10, 10);
    CInstance* self = Make(object, 0, 0);
    // The point lies inside the box, where the distance is 0.
    EXPECT_EQ(Call(F_DistanceToPoint, self, {Num(5), Num(5)}), 0);
    // The 10 x 10 box at the origin ends at 10 for this measure, not at its last pixel 9: the gaps
    // are 13 - 10 = 3 and 14 - 10 = 4, and the distance is 5.
    EXPECT_DOUBLE_EQ(Call(F_DistanceToPoint, self, {Num(13), Num(14)}), 5);
    // Self is the only instance of the object so far and does not count as its own target, which
    // leaves the value for "nothing found".
    EXPECT_EQ(Call(F_DistanceToObject, self, {Num(object)}), 1000000);
    Make(object, 13, 14); // gaps 3 and 4
    EXPECT_FLOAT_EQ(float(Call(F_DistanceToObject, self, {Num(object)})), 5);

    // Both 30 and 20 are multiples of 10, but 30 leaves 2 when divided by 7. A snap of 0 counts as
    // snapped on that axis.
    self->SetPosition(30, 20);
    EXPECT_EQ(Call(F_PlaceSnapped, self, {Num(10), Num(10)}), 1);
    EXPECT_EQ(Call(F_PlaceSnapped, self, {Num(7), Num(10)}), 0);
    EXPECT_EQ(Call(F_PlaceSnapped, self, {Num(0), Num(0)}), 1);

    // Records the requested sleep, so the test does not really wait.
    Host::FakeClock clock;
    Host::SetClock(&clock);
    Call(F_Sleep, nullptr, {Num(5000)});
    // The request for 5000 is cut to 3000, which the clock counts as 3000000. The same total after
    // -5 shows that a negative request adds nothing.
    EXPECT_EQ(clock.Slept(), 3000000);
    Call(F_Sleep, nullptr, {Num(-5)});
    EXPECT_EQ(clock.Slept(), 3000000);
    // The clock is a local of this test, so the host must not keep a pointer to it.
    Host::SetClock(nullptr);

    // The margin is a global. The checks up to its restoration are EXPECTs, which do not leave the
    // test when they fail, so it is put back either way.
    const int32_t margin = g_SleepMargin;
    // A known value to return to: a resolution of 2 pulls the margin down to 2, and ending the
    // period must bring back 10.
    g_SleepMargin = 10;
    Call(F_SchedulerResolutionSet, nullptr, {Num(5000)});
    // 5000 is limited to 1000.
    EXPECT_EQ(Call(F_SchedulerResolutionGet, nullptr, {}), 1000);
    Call(F_SchedulerResolutionSet, nullptr, {Num(2)});
    EXPECT_EQ(Call(F_SchedulerResolutionGet, nullptr, {}), 2);
    EXPECT_EQ(g_SleepMargin, 2);
    Call(F_SchedulerResolutionSet, nullptr, {Num(0)}); // only ends the period in force
    // With no period in force the getter answers -1, not 0.
    EXPECT_EQ(Call(F_SchedulerResolutionGet, nullptr, {}), -1);
    EXPECT_EQ(g_SleepMargin, 10);
    g_SleepMargin = margin;
    EXPECT_EQ(Call(F_TransitionExists, nullptr, {Num(1)}), -1);
}

namespace
{

// Receives the self of the latest RecordSelf call. It is cleared before the call under test, or
// the value of the previous round could pass for a new one.
QoObjectBase* g_CalledOn = nullptr;

// Native body given to the test methods: it makes the binding visible by noting which object it
// was run on.
void RecordSelf(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    g_CalledOn = self;
    result.SetReal(1);
}

// Builds an object value field by field. All 64 bits are cleared before the pointer goes in, so no
// stale upper bytes remain where pointers are narrower.
RValue ObjectValue(QoObjectBase* object)
{
    RValue v;
    v.v64 = 0;
    v.pObj = object;
    v.flags = 0;
    v.kind = KindWord(ValueKind::Object);
    return v;
}

// Makes a callable that runs RecordSelf. With a null `bound` the method keeps the binding its
// constructor gave it.
CScriptRef* NativeMethod(const char* name, QoObjectBase* bound)
{
    auto* method = new CScriptRef();
    method->m_native = &RecordSelf;
    method->m_name = name;
    if (bound) method->m_boundSelf = ObjectValue(bound);
    return method;
}

} // namespace

// The struct of initial values: plain values are copied, a method bound to the struct comes out as a new method bound
// to the instance (and the struct's own method is re-bound too), any other method is shared as it is.
TEST_F(CollisionTest, CreatingBuiltinsCopyTheStructOfInitialValuesAndRebindItsMethods)
{
    // The layer form looks its layer up by name, so layers must be on and "Fish" must exist before
    // the first instance is made.
    g_RoomLayersEnabled = true;
    Layer_Create(room, 10, "Fish");
    const int32_t object = BoxObject(4, 4);
    // Distinct member ids for the three cases: plain value, method bound to the struct, method
    // bound elsewhere.
    const int32_t kValue = 100001, kOwn = 100002, kForeign = 100003;
    const struct
    {
        const char* form;
        BuiltinFunctionPtr create;
    } kForms[] = {{"depth", &F_InstanceCreateDepth}, {"layer", &F_InstanceCreateLayer}};
    for (const auto& form : kForms)
    {
        RValue where = Num(5); // a depth, or the layer's name
        if (form.create == &F_InstanceCreateLayer) where.SetString("Fish");
        // Both structs are made anew for each form, because creation re-binds the struct's own
        // method and a second round would not start from a method bound to its struct.
        QoObjectBase* init = Struct_New();
        QoObjectBase* elsewhere = Struct_New();
        *init->FindOrCreateMember(kValue) = Num(7);
        CScriptRef* own = NativeMethod("own", init);
        CScriptRef* foreign = NativeMethod("foreign", elsewhere);
        *init->FindOrCreateMember(kOwn) = ObjectValue(own);
        *init->FindOrCreateMember(kForeign) = ObjectValue(foreign);

        RValue result;
        // The struct is the fifth argument, one more than the four these built-ins register with.
        RValue args[5] = {Num(3), Num(4), where, Num(object), ObjectValue(init)};
        form.create(result, nullptr, nullptr, 5, args);
        args[2].Free();
        where.Free();
        CInstance* made = Instance_Find(result.v32);
        // The lines below dereference the instance, so the test has to stop here if none was made.
        ASSERT_NE(made, nullptr) << form.form;

        EXPECT_EQ(made->FindMember(kValue)->val, 7) << form.form;
        const RValue* copied = made->FindMember(kOwn);
        // Makes sure the value is a callable object before it is cast to CScriptRef below.
        ASSERT_TRUE(copied && copied->Is(ValueKind::Object) && copied->pObj->IsCallable()) << form.form;
        EXPECT_NE(copied->pObj, own) << form.form;
        auto* copy = static_cast<CScriptRef*>(copied->pObj);
        EXPECT_EQ(copy->m_native, &RecordSelf);
        EXPECT_STREQ(copy->m_name, "own");
        EXPECT_EQ(copy->m_boundSelf.pObj, made) << form.form;
        // The struct's original method changes too: it now points at the instance, no longer at
        // init.
        EXPECT_EQ(own->m_boundSelf.pObj, made) << form.form;
        EXPECT_EQ(made->FindMember(kForeign)->pObj, foreign) << form.form;
        // Sharing must leave the foreign method's binding alone.
        EXPECT_EQ(foreign->m_boundSelf.pObj, elsewhere) << form.form;

        // Called through the instance's variable, the method runs on the instance.
        g_CalledOn = nullptr;
        RValue called;
        // No self is passed, so the instance can reach RecordSelf only through the method's own
        // binding.
        Method_CallValue(nullptr, &called, *copied, 0, nullptr);
        EXPECT_EQ(g_CalledOn, made) << form.form;
    }
}
