// Variable access by target and object: every target kind, missing variables, built-ins on instances and structs,
// pending instance lists, the managed-object guard, array index forms and the failure reports.
#include "ObjectTestFixture.h"

#include "Instance/Instance.h"
#include "support/InstanceWorld.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Builtin.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_Exec.h"

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{

std::string Fmt(const char* format, ...)
{
    // Longer output is cut to 255 characters plus the terminator. The returned string owns its
    // copy of the buffer.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Backs the score built-in, not the x one, which lives in the instance's own m_x.
double g_x = 0;
// The cast is unchecked, so this getter and SetX may only be reached with an instance as self.
bool GetX(QoObjectBase* self, int32_t, RValue* out)
{
    out->SetReal(static_cast<CInstance*>(self)->m_x);
    return true;
}
bool SetX(QoObjectBase* self, int32_t, const RValue* value)
{
    // m_x is a float, so a double may be rounded on the way in. The values used here, 12 and 50,
    // are exact.
    static_cast<CInstance*>(self)->m_x = static_cast<float>(BuiltinValue_Real(value));
    return true;
}
bool GetConst(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(42);
    return true;
}
bool GetScore(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_x);
    return true;
}
bool SetScore(QoObjectBase*, int32_t, const RValue* value)
{
    g_x = BuiltinValue_Real(value);
    return true;
}

// Object indices; Shark is later added with Fish as its parent. kNoObject is never added and
// serves as the index without an object.
constexpr int32_t kFish = 3, kShark = 4, kBoat = 7, kNoObject = 99;

class VariableAccessTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The optional lets the world be built after the base set-up and destroyed before the base
        // tear-down.
        m_world.emplace();
        g_ManagedObjectGuard = ManagedObjectGuard();
        g_VariableNotFound = false;
        Array_ClearOutOfRange();
        g_x = 0;
        // Static, so the table outlives this function. The missing setter makes object_index
        // read-only, and the count passed below has to match the entries.
        static const BuiltinVariableDef defs[] = {
            {"x", GetX, SetX}, {"object_index", GetConst, nullptr}, {"score", GetScore, SetScore}};
        Variable_ProvideBuiltins(defs, 3);
        // Comes after the table is provided, so that the three names are known when the built-ins
        // are set up.
        Variable_InitBuiltins();
        m_world->AddObject(kFish, "Fish");
        // Names Fish as the parent, so Fish has been added just before.
        m_world->AddObject(kShark, "Shark", kFish);
        m_world->AddObject(kBoat, "Boat");
        MakeWorld();
        m_hp = Id("hp");
        m_sig = Id("sig");
    }
    void TearDown() override
    {
        // A test may leave this pointing at an interpreter state on its own stack, which no longer
        // exists here.
        g_pCurrentVMExec = nullptr;
        g_ManagedObjectGuard = ManagedObjectGuard();
        m_world.reset();
        Array_ClearOutOfRange();
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        ObjectTest::TearDown();
    }

    // An instance of the object in the room and in the object's lists (its parents' too), registered by id.
    CInstance* Spawn(int32_t object, int32_t id, bool inRoom = true) { return m_world->Spawn(object, id, inRoom); }
    // Writes through the general object path, so for an instance a built-in's id reaches its
    // setter and the managed-object guard applies.
    static void SetMember(QoObjectBase* o, int32_t id, double v)
    {
        RValue value(v);
        Variable_SetOnObject(o, id, ARRAY_INDEX_NONE, &value);
    }
    static double Member(QoObjectBase* o, int32_t id)
    {
        RValue* slot = o->FindMember(id);
        // Minus 12345 stands for a member that is missing or not a real; no test stores that
        // number.
        return slot && slot->Is(ValueKind::Real) ? slot->val : -12345;
    }
    static std::string TakeError()
    {
        // Takes the pending report and empties the list, so an empty answer means nothing was
        // reported since the last take. More than one pending report fails the test.
        std::string e = Errors().empty() ? std::string() : Errors().back();
        EXPECT_LE(Errors().size(), 1u);
        Errors().clear();
        return e;
    }

    std::optional<InstanceWorld> m_world;
    int32_t m_hp = 0, m_sig = 0;
};

TEST_F(VariableAccessTest, ReadsByTargetNumber)
{
    CInstance* a = Spawn(kFish, 100001);
    CInstance* b = Spawn(kBoat, 100002);
    CInstance* gone = Spawn(kBoat, 100003);
    // Flagged after the spawn, so the instance stays registered and listed and only its state
    // tells it apart.
    gone->m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    SetMember(a, m_hp, 1);
    SetMember(b, m_hp, 2);
    SetMember(gone, m_hp, 3);
    SetMember(g_pGlobalObject, m_hp, 9);

    // Success does not mean that something was read: a number that leads to no instance answers
    // true and leaves -1 in place. In the messages -2147483648 is ARRAY_INDEX_NONE printed as a
    // number, next to the variable's id.
    struct Case
    {
        int32_t target;
        bool ok;
        double value; // the prepared output is the real -1
        std::string error;
    } cases[] = {
        {TARGET_ALL, true, 2, ""}, // last live instance wins; the deactivated one is skipped
        {TARGET_GLOBAL, true, 9, ""},
        {TARGET_SELF, false, -1, Fmt("Variable Get -1 (%d, -2147483648)", m_hp)},
        {TARGET_OTHER, false, -1, Fmt("Variable Get -2 (%d, -2147483648)", m_hp)},
        {-7, false, -1, Fmt("Variable Get -7 (%d, -2147483648)", m_hp)},
        {kFish, true, 1, ""},
        {kBoat, true, 2, ""},
        {100002, true, 2, ""},
        {100003, true, 3, ""},     // a deactivated instance is still reached by its id
        {kShark, true, -1, ""},    // an object without instances leaves the output alone
        {kNoObject, true, -1, ""}, // so does an index no object has
        {100999, true, -1, ""},    // and an id no instance has
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        // No member holds -1, so finding it afterwards means the output was not written.
        RValue out(-1.0);
        EXPECT_EQ(Variable_GetOnTarget(c.target, m_hp, ARRAY_INDEX_NONE, &out, false, false), c.ok);
        EXPECT_EQ(out.val, c.value);
        EXPECT_EQ(TakeError(), c.error);
    }

    // Unlike a number without an instance, noone does write the output: the 5 is replaced by
    // undefined.
    RValue noone(5.0);
    EXPECT_TRUE(Variable_GetOnTarget(TARGET_NOONE, m_hp, ARRAY_INDEX_NONE, &noone, false, false));
    EXPECT_TRUE(noone.Is(ValueKind::Undefined));

    // A destroyed instance reads like a missing one.
    a->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
    RValue out(-1.0);
    EXPECT_TRUE(Variable_GetOnTarget(100001, m_hp, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, -1);

    // Without a room, all fails without a report; a variable nobody has fails with one.
    EXPECT_FALSE(Variable_GetOnTarget(TARGET_ALL, m_sig, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(TakeError(), Fmt("Variable Get -3 (%d, -2147483648)", m_sig));
    // The variable exists on a live instance here, so the missing room alone causes the failure.
    m_world->SetRoom(false);
    EXPECT_FALSE(Variable_GetOnTarget(TARGET_ALL, m_hp, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(TakeError(), "");
}

// Through an object, the first live instance of its family list is read, and only it: a later instance's member does
// not stand in for one the first lacks, and a text comes out shared as the general read shares it.
TEST_F(VariableAccessTest, AnObjectReadsItsFirstLiveInstanceOnly)
{
    // The spawn order matters: Fish's family list holds these three, and the values 1, 2 and 3
    // tell which one was read.
    CInstance* first = Spawn(kFish, 100001);
    CInstance* shark = Spawn(kShark, 100002);
    CInstance* last = Spawn(kFish, 100003);
    SetMember(first, m_hp, 1);
    SetMember(shark, m_hp, 2);
    SetMember(last, m_hp, 3);
    SetMember(last, m_sig, 7);
    RValue text;
    text.SetString("gill");
    Variable_SetOnObject(shark, Id("note"), ARRAY_INDEX_NONE, &text);
    // With the first instance destroyed, Fish reads the Shark's 2 and not the last Fish's 3. The
    // last case asks for a variable that only the last Fish has: the Shark comes first, lacks it,
    // and the read fails.
    struct Case
    {
        const char* what;
        bool firstGone;
        int32_t object, id;
        bool ok;
        double value;
        bool reported;
    } cases[] = {
        {"the first instance", false, kFish, m_hp, true, 1, false},
        {"the Shark among the Fish", true, kFish, m_hp, true, 2, false},
        {"the Shark's own object", false, kShark, m_hp, true, 2, false},
        {"a member the first live one lacks", true, kFish, m_sig, false, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases share this instance, so the flag is set or cleared each time; the third case
        // needs it live again.
        first->m_instanceFlags = c.firstGone ? first->m_instanceFlags | INSTANCE_FLAG_DESTROYED
                                             : first->m_instanceFlags & ~INSTANCE_FLAG_DESTROYED;
        // Primed with an instance, so that the null expected after a successful read shows that
        // the read itself cleared it.
        g_VariableSlotOwner = shark;
        RValue out(-1.0);
        EXPECT_EQ(c.ok, Variable_GetOnTarget(c.object, c.id, ARRAY_INDEX_NONE, &out, false, false));
        EXPECT_EQ(c.value, out.val);
        EXPECT_EQ(c.reported, !TakeError().empty());
        if (c.ok)
        {
            EXPECT_EQ(nullptr, g_VariableSlotOwner) << "no slot owner after a read that found its member";
        }
    }
    g_VariableSlotOwner = nullptr;
    RValue out(-1.0);
    // The last case left the first instance destroyed, so this read lands on the Shark, which
    // alone has the note.
    EXPECT_TRUE(Variable_GetOnTarget(kFish, Id("note"), ARRAY_INDEX_NONE, &out, false, false));
    ASSERT_TRUE(out.Is(ValueKind::String));
    EXPECT_STREQ(out.GetString(), "gill");
    EXPECT_EQ(3, out.pRefString->m_refCount) << "the text, the Shark's member and the copy read";
    out.Free();
    text.Free();
}

TEST_F(VariableAccessTest, MissingVariablesOnInstancesFailAndSelfIsNamedByTheInterpretersSelf)
{
    CInstance* a = Spawn(kFish, 100001);
    RValue out(0.0);
    EXPECT_FALSE(Variable_GetOnTarget(100001, m_sig, 4, &out, false, false));
    EXPECT_EQ(TakeError(), Fmt("Variable Get 100001 (%d, 4)", m_sig));
    // The interpreter runs with a as its self.
    VMExec exec;
    // Only the interpreter's self is set. The next read asks for self, and the report names that
    // instance's id 100001 instead of -1.
    exec.self = a;
    g_pCurrentVMExec = &exec;
    EXPECT_FALSE(Variable_GetOnTarget(TARGET_SELF, m_sig, 0, &out, false, false));
    EXPECT_EQ(TakeError(), Fmt("Variable Get 100001 (%d, 0)", m_sig));
    // forWrite creates the missing variable as an array and hands out its element for the nested write.
    EXPECT_TRUE(Variable_GetOnTarget(100001, m_sig, 2, &out, true, true));
    // The output is a pointer to the element, not its value. Index 2 of a variable that did not
    // exist makes an array of length 3, and the 8 written through the pointer lands in its last
    // element.
    ASSERT_TRUE(out.Is(ValueKind::Ptr));
    static_cast<RValue*>(out.ptr)->SetReal(8);
    RValue* sig = a->FindMember(m_sig);
    ASSERT_TRUE(sig && sig->Is(ValueKind::Array));
    EXPECT_EQ(sig->pArray->m_length, 3);
    EXPECT_EQ(sig->pArray->m_Array[2].val, 8);
}

TEST_F(VariableAccessTest, ObjectIndicesReachPendingInstancesOfTheObjectAndItsChildren)
{
    // A shark whose object change to Shark is pending: not yet in any object list, only on the change list.
    CInstance* changed = m_world->Spawn(kShark, 100010, false, false);
    g_PendingObjectChange.AddUnique(changed);
    CInstance* activated = m_world->Spawn(kBoat, 100011, false, false);
    g_PendingActivation.AddUnique(activated);
    SetMember(changed, m_hp, 5);
    SetMember(activated, m_hp, 6);

    RValue out(0.0);
    EXPECT_TRUE(Variable_GetOnTarget(kFish, m_hp, ARRAY_INDEX_NONE, &out, false, false)); // Shark derives from Fish
    EXPECT_EQ(out.val, 5);
    EXPECT_TRUE(Variable_GetOnTarget(kBoat, m_hp, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, 6);

    RValue seven(7.0);
    // The id m_sig exists on neither instance yet, so the 7 found afterwards was created through
    // the pending list.
    EXPECT_TRUE(Variable_SetOnTarget(kFish, m_sig, ARRAY_INDEX_NONE, &seven));
    EXPECT_EQ(Member(changed, m_sig), 7);
    // The member writes reach the object-change list but not the activation list.
    RValue eight(8.0);
    EXPECT_TRUE(Variable_SetMemberOnTarget(kShark, m_sig, ARRAY_INDEX_NONE, &eight));
    EXPECT_EQ(Member(changed, m_sig), 8);
    // Answers true although nothing was written, as the next line shows. The general write two
    // lines further down does reach the activation list.
    EXPECT_TRUE(Variable_SetMemberOnTarget(kBoat, m_sig, ARRAY_INDEX_NONE, &eight));
    EXPECT_EQ(Member(activated, m_sig), -12345);
    EXPECT_TRUE(Variable_SetOnTarget(kBoat, m_sig, ARRAY_INDEX_NONE, &eight));
    EXPECT_EQ(Member(activated, m_sig), 8);
    EXPECT_EQ(TakeError(), "");

    // A matching pending instance that is not live still counts as found, but is not written.
    changed->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
    RValue nine(9.0);
    // Fails without a report: finding the instance suppresses the message about no instance, and
    // its state suppresses the write. The member keeps its 8.
    EXPECT_FALSE(Variable_SetOnTarget(kShark, m_sig, ARRAY_INDEX_NONE, &nine));
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Member(changed, m_sig), 8);
}

TEST_F(VariableAccessTest, WritesByTargetNumberAndTheirReports)
{
    CInstance* a = Spawn(kFish, 100001);
    CInstance* b = Spawn(kShark, 100002);
    CInstance* gone = Spawn(kBoat, 100003);
    // Destroyed but still registered, so its id leads to an instance that must not be written.
    gone->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
    RValue v(4.0);

    EXPECT_TRUE(Variable_SetOnTarget(kFish, m_hp, ARRAY_INDEX_NONE, &v)); // both, through Shark's parent
    EXPECT_EQ(Member(a, m_hp), 4);
    EXPECT_EQ(Member(b, m_hp), 4);
    EXPECT_TRUE(Variable_SetOnTarget(TARGET_ALL, m_sig, ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(Member(b, m_sig), 4);
    EXPECT_EQ(Member(gone, m_sig), -12345);
    EXPECT_EQ(TakeError(), "");

    // All of these fail, but only a number that leads to no instance is reported. An object index
    // adds the object's name, or (null) when there is no such object; an instance id is given
    // alone.
    struct Case
    {
        int32_t target;
        const char* error;
    } failures[] = {
        {TARGET_SELF, ""},
        {TARGET_OTHER, ""},
        {TARGET_NOONE, ""},
        {TARGET_GLOBAL, ""},
        {100003, ""}, // destroyed: refused quietly
        {100777, "Unable to find any instance for object index '100777'"},
        {kBoat, "Unable to find any instance for object index '7' name 'Boat'"},
        {kNoObject, "Unable to find any instance for object index '99' name '(null)'"},
    };
    for (const Case& c : failures)
    {
        SCOPED_TRACE(c.target);
        EXPECT_FALSE(Variable_SetOnTarget(c.target, m_hp, ARRAY_INDEX_NONE, &v));
        EXPECT_EQ(TakeError(), c.error);
    }
    // Together with the destroyed Boat this leaves no live instance, so a write to all finds
    // nobody and is reported as -3.
    for (CInstance* i : {a, b})
        i->m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    EXPECT_FALSE(Variable_SetOnTarget(TARGET_ALL, m_hp, ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(TakeError(), "Unable to find any instance for object index '-3'");
    // A deactivated instance is still written through its id, by both write paths.
    RValue w(11.0);
    EXPECT_TRUE(Variable_SetOnTarget(100001, m_hp, ARRAY_INDEX_NONE, &w));
    EXPECT_EQ(Member(a, m_hp), 11);
    RValue z(12.0);
    EXPECT_TRUE(Variable_SetMemberOnTarget(100002, m_hp, ARRAY_INDEX_NONE, &z));
    EXPECT_EQ(Member(b, m_hp), 12);

    // Member writes never report and answer true for every target but the negative ones other than all.
    EXPECT_TRUE(Variable_SetMemberOnTarget(100777, m_hp, ARRAY_INDEX_NONE, &v));
    EXPECT_TRUE(Variable_SetMemberOnTarget(kNoObject, m_hp, ARRAY_INDEX_NONE, &v));
    EXPECT_TRUE(Variable_SetMemberOnTarget(TARGET_ALL, m_hp, ARRAY_INDEX_NONE, &v));
    EXPECT_FALSE(Variable_SetMemberOnTarget(TARGET_GLOBAL, m_hp, ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VariableAccessTest, BuiltinsServeInstancesOnlyThroughTheObjectPaths)
{
    CInstance* a = Spawn(kFish, 100001);
    // Set on the instance directly, which creates no member called x.
    a->m_x = 12;
    int32_t x = Variable_FindBuiltin("x");
    int32_t score = Variable_FindBuiltin("score");

    // The target read takes members only: an instance's x is no member.
    RValue out(0.0);
    EXPECT_FALSE(Variable_GetOnTarget(100001, x, ARRAY_INDEX_NONE, &out, false, false));
    // The 0 is the id of x, the first entry of the built-in table.
    EXPECT_EQ(TakeError(), "Variable Get 100001 (0, -2147483648)");
    // The quiet read goes through the object path and its getter.
    EXPECT_TRUE(Variable_GetOnTargetQuiet(100001, x, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, 12);
    RValue fifty(50.0);
    EXPECT_TRUE(Variable_SetOnObject(a, x, ARRAY_INDEX_NONE, &fifty));
    EXPECT_EQ(a->m_x, 50);
    // The value went through the setter into m_x. A member of the same id would now hide or
    // contradict it.
    EXPECT_EQ(a->FindMember(x), nullptr);

    // A read-only instance built-in refuses the write.
    EXPECT_FALSE(Variable_SetOnObject(a, Variable_FindBuiltin("object_index"), ARRAY_INDEX_NONE, &fifty));
    EXPECT_EQ(TakeError(), "unable to set built in variable object_index\n");

    // A global built-in's id on an instance is an instance member; its setter is not called.
    EXPECT_TRUE(Variable_SetOnObject(a, score, ARRAY_INDEX_NONE, &fifty));
    // SetScore would have made this 50.
    EXPECT_EQ(g_x, 0);
    EXPECT_EQ(Member(a, score), 50);

    // On a struct even an instance built-in's id is a plain member.
    QoObjectBase* s = Struct_New();
    RValue three(3.0);
    EXPECT_TRUE(Variable_SetOnObject(s, x, ARRAY_INDEX_NONE, &three));
    EXPECT_EQ(Member(s, x), 3);
    EXPECT_TRUE(Variable_GetOnObject(s, x, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, 3);
    // Neither the struct's write nor its read touched the instance, which still has the 50 set
    // above.
    EXPECT_EQ(a->m_x, 50);
}

TEST_F(VariableAccessTest, QuietReadsSetTheNotFoundFlag)
{
    CInstance* a = Spawn(kFish, 100001);
    SetMember(a, m_hp, 1);
    RValue out(0.0);
    // None of these leads to a live instance on this path, not even global, though a global object
    // exists. The flag reports that in place of a message.
    for (int32_t target : {TARGET_SELF, TARGET_NOONE, TARGET_GLOBAL, kBoat, 100999})
    {
        SCOPED_TRACE(target);
        EXPECT_FALSE(Variable_GetOnTargetQuiet(target, m_hp, ARRAY_INDEX_NONE, &out, false, false));
        EXPECT_TRUE(g_VariableNotFound);
    }
    // The loop above leaves the flag set, so finding it false here shows that a successful read
    // clears it.
    for (int32_t target : {TARGET_ALL, kFish, 100001})
    {
        SCOPED_TRACE(target);
        EXPECT_TRUE(Variable_GetOnTargetQuiet(target, m_hp, ARRAY_INDEX_NONE, &out, false, false));
        EXPECT_FALSE(g_VariableNotFound);
        EXPECT_EQ(out.val, 1);
    }
    // The instance exists but lacks the variable. The read fails with the flag clear and an unset
    // output, which is how a caller tells this from a missing target.
    EXPECT_FALSE(Variable_GetOnTargetQuiet(kFish, m_sig, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_FALSE(g_VariableNotFound);
    EXPECT_TRUE(out.Is(ValueKind::Unset));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VariableAccessTest, ArrayIndexForms)
{
    CInstance* a = Spawn(kFish, 100001);
    RValue list;
    list.pArray = Array_Create();
    list.kind = KindWord(ValueKind::Array);
    // The array has length 2 and element 1 is 30, so index 1 is the last valid one and index 5
    // lies outside.
    list.pArray->Resize(2);
    list.pArray->m_Array[1].SetReal(30);
    Variable_SetOnObject(a, m_hp, ARRAY_INDEX_NONE, &list);
    Variable_SetOnObject(g_pGlobalObject, m_hp, ARRAY_INDEX_NONE, &list);
    // The local reference is dropped here, and the reads below still find the array, so the
    // members hold references of their own.
    list.Free();

    RValue out(0.0);
    EXPECT_TRUE(Variable_GetOnTarget(100001, m_hp, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_TRUE(out.Is(ValueKind::Array));
    EXPECT_TRUE(Variable_GetOnTarget(100001, m_hp, 1, &out, false, false));
    EXPECT_EQ(out.val, 30);
    // Outside the array: the instance paths succeed with the real 0 ...
    out.SetReal(-1);
    EXPECT_TRUE(Variable_GetOnTarget(100001, m_hp, 5, &out, false, false));
    EXPECT_EQ(out.val, 0);
    // Called between the two reads so that the report below describes the global read alone.
    Array_ClearOutOfRange();
    // ... the global path passes the reader's failure on and reports it.
    EXPECT_FALSE(Variable_GetOnTarget(TARGET_GLOBAL, m_hp, 5, &out, false, false));
    // The text gives the index asked for, 5, and the length, 2, followed by the target and the
    // variable's id.
    EXPECT_EQ(TakeError(), Fmt("Variable Index [5] out of range [2] - -5.%d(%d,5)", m_hp, m_hp));

    // Writing an element through the object path grows the array.
    RValue v(4.0);
    // The array has length 2, and writing index 3 brings it to 4.
    EXPECT_TRUE(Variable_SetOnObject(a, m_hp, 3, &v));
    EXPECT_EQ(a->FindMember(m_hp)->pArray->m_length, 4);
    // The variable does not exist yet; writing it with an index, even 0, makes an array and not a
    // plain value.
    EXPECT_TRUE(Variable_SetOnTarget(100001, m_sig, 0, &v));
    EXPECT_TRUE(a->FindMember(m_sig)->Is(ValueKind::Array));
}

TEST_F(VariableAccessTest, MissingMembersAreLookedForInThePrototypeAndTheStaticStruct)
{
    QoObjectBase* proto = Struct_New();
    QoObjectBase* object = Struct_New();
    object->m_prototype = proto;
    // Only the prototype has the variable at this point, so the 7 read through the object comes
    // from there.
    SetMember(proto, m_hp, 7);
    RValue out;
    EXPECT_TRUE(Variable_GetOnObject(object, m_hp, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, 7);
    // A write makes the object's own member; the prototype keeps its value.
    SetMember(object, m_hp, 8);
    EXPECT_EQ(Member(proto, m_hp), 7);
    EXPECT_EQ(Member(object, m_hp), 8);

    QoObjectBase* statics = Struct_New();
    SetMember(statics, m_sig, 2);
    // No interpreter is running yet, so there is no static struct to ask: the read fails and
    // leaves the output unset.
    EXPECT_FALSE(Variable_GetOnObject(object, m_sig, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_TRUE(out.Is(ValueKind::Unset));
    // The interpreter runs a function with these statics.
    CCode code(0, 0);
    code.m_staticStruct = statics;
    VMExec exec;
    exec.code = &code;
    // The object still has no link to the statics. They are reached through the running
    // interpreter's code object, which is the one thing that changed since the failed read.
    g_pCurrentVMExec = &exec;
    EXPECT_TRUE(Variable_GetOnObject(object, m_sig, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, 2);
    // The interpreter state and the code object are locals, so the global must not keep pointing
    // at them.
    g_pCurrentVMExec = nullptr;
}

TEST_F(VariableAccessTest, ManagedInstancesRefuseWritesWhileReadOnly)
{
    // The object is flagged before its instance is spawned. Fish keeps no such flag, so the plain
    // instance counts as unmanaged.
    Object_Get(kBoat)->flags |= OBJECT_FLAG_MANAGED;
    CInstance* managed = Spawn(kBoat, 100001);
    CInstance* plain = Spawn(kFish, 100002);
    g_ManagedObjectGuard.active = true;
    // The counter decides about plain writes: at 1 they are refused, and at 0 further down only
    // references to unmanaged instances are.
    g_ManagedObjectGuard.readOnlyCounter = 1;
    g_ManagedObjectGuard.reason = "Inside a draw event.";
    RValue v(1.0);
    // Answers true although the write is refused. Only the report and the missing member show it,
    // so the return value alone proves nothing here.
    EXPECT_TRUE(Variable_SetOnObject(managed, m_hp, ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(TakeError(),
              "Writing to variable 'hp' in managed object 'Boat' which is read-only. Inside a draw event.");
    EXPECT_EQ(managed->FindMember(m_hp), nullptr);
    EXPECT_TRUE(Variable_SetOnObject(plain, m_hp, ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(TakeError(), "");

    g_ManagedObjectGuard.readOnlyCounter = 0;
    RValue reference;
    // The low 32 bits carry 100002, the id of the plain Fish instance, and that is how the report
    // comes to name Fish.
    reference.v64 = static_cast<int64_t>(0x7FF8000000000000ull | 100002u);
    reference.kind = KindWord(ValueKind::Ref);
    EXPECT_TRUE(Variable_SetOnObject(managed, m_sig, ARRAY_INDEX_NONE, &reference));
    EXPECT_EQ(TakeError(), "Writing reference to unmanaged object 'Fish' to variable 'sig' in managed object 'Boat'.");
    EXPECT_EQ(managed->FindMember(m_sig), nullptr);
    plain->m_instanceFlags |= 0x200000; // managed instances may be referenced
    // The same reference as before; only the flag on the instance it names has changed, and now
    // the member is stored.
    EXPECT_TRUE(Variable_SetOnObject(managed, m_sig, ARRAY_INDEX_NONE, &reference));
    EXPECT_EQ(TakeError(), "");
    EXPECT_NE(managed->FindMember(m_sig), nullptr);
}

TEST_F(VariableAccessTest, FindForObjectPrefersPendingListsOnlyWhenTheObjectHasALiveInstance)
{
    CInstance* listed = Spawn(kFish, 100001);
    // In neither the room nor the object lists. It matches Fish through Shark's parent.
    CInstance* pending = m_world->Spawn(kShark, 100002, false, false);
    g_PendingActivation.AddUnique(pending);
    EXPECT_EQ(Instance_FindForObject(kFish), pending);
    // Moves the instance from one pending list to the other, so each list is tried alone.
    g_PendingActivation.Clear();
    g_PendingObjectChange.AddUnique(pending);
    EXPECT_EQ(Instance_FindForObject(kFish), pending);

    // No live instance in the object's own list: the pending lists are not asked, the number is tried as an id.
    listed->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
    // The Shark is live and still on the object-change list, yet the answer is null: once Fish's
    // own list has no live instance, 3 is tried as an instance id and nothing has it.
    EXPECT_EQ(Instance_FindForObject(kFish), nullptr);
    EXPECT_EQ(TakeError(), "Unable to find any instance for object index '3' name 'Fish'");
    EXPECT_EQ(Instance_FindForObject(100001), listed); // by id, whatever its state
    EXPECT_EQ(Instance_FindForObject(kNoObject), nullptr);
    EXPECT_EQ(TakeError(), "Unable to find any instance for object index '99' name '(null)'");
}

TEST_F(VariableAccessTest, ValueTargets)
{
    CInstance* self = Spawn(kFish, 100001);
    CInstance* other = Spawn(kBoat, 100002);
    SetMember(self, m_hp, 1);
    SetMember(other, m_hp, 2);
    QoObjectBase* s = Struct_New();
    SetMember(s, m_hp, 3);

    // The members hold 1, 2 and 3, so the number read names the target that was reached, and the
    // initial 0 means nothing was read.
    auto read = [&](const RValue& target)
    {
        RValue out(0.0);
        Variable_GetOnValueTarget(&target, m_hp, ARRAY_INDEX_NONE, &out, self, other);
        return out.val;
    };
    // The real 7 is the index of Boat, whose only instance is the other object, so it reads 2 just
    // as -2 does.
    RValue minusOne(-1.0), minusTwo(-2.0), boatIndex(7.0), structValue;
    structValue.pObj = s;
    structValue.kind = KindWord(ValueKind::Object);
    RValue asInt32;
    asInt32.SetInt32(100002);
    // Self and other are passed in here, so -1 and -2 work without a running interpreter, unlike
    // in the read by target number.
    EXPECT_EQ(read(minusOne), 1);
    EXPECT_EQ(read(minusTwo), 2);
    EXPECT_EQ(read(boatIndex), 2);
    EXPECT_EQ(read(structValue), 3);
    EXPECT_EQ(read(asInt32), 2);
    EXPECT_EQ(TakeError(), "");
    RValue out(0.0);
    Variable_GetOnValueTarget(&boatIndex, m_sig, ARRAY_INDEX_NONE, &out, self, other);
    // A Boat instance was found but lacks the variable, hence the failed-read message. The 55
    // below leads to no instance at all and gets the other one.
    EXPECT_EQ(TakeError(), Fmt("Variable Get 7 (%d, -2147483648)", m_sig));
    RValue missing(55.0);
    Variable_GetOnValueTarget(&missing, m_hp, ARRAY_INDEX_NONE, &out, self, other);
    EXPECT_EQ(TakeError(), "Unable to find any instance for object index '55' name '<undefined>'");

    EXPECT_TRUE(Variable_GetOnValueTargetReported(&structValue, m_hp, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, 3);
    EXPECT_FALSE(Variable_GetOnValueTargetReported(&structValue, m_sig, ARRAY_INDEX_NONE, &out, false, false));
    char expected[128];
    // The text holds an address, so it can only be built at run time; %p takes a void pointer,
    // hence the cast.
    std::snprintf(expected, sizeof expected, "Unable to get variable sig from object %p\n", static_cast<void*>(s));
    EXPECT_EQ(TakeError(), expected);

    RValue five(5.0);
    EXPECT_TRUE(Variable_SetOnValueTarget(&structValue, m_sig, ARRAY_INDEX_NONE, &five));
    EXPECT_EQ(Member(s, m_sig), 5);
    EXPECT_FALSE(Variable_SetOnValueTarget(&minusOne, m_sig, ARRAY_INDEX_NONE, &five)); // -1 is not resolved here
    RValue text;
    text.SetString("x");
    // A text is no target. Like the -1 above, it is refused without a report, as the empty error
    // at the end confirms.
    EXPECT_FALSE(Variable_SetOnValueTarget(&text, m_sig, ARRAY_INDEX_NONE, &five));
    text.Free();
    // The member write does resolve an object index, so 7 leads to the Boat instance passed as
    // other.
    Variable_SetMemberOnValueTarget(&boatIndex, m_sig, ARRAY_INDEX_NONE, &five);
    EXPECT_EQ(Member(other, m_sig), 5);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VariableAccessTest, TargetNamesForMessages)
{
    CInstance* fish = Spawn(kFish, 100001);
    QoObjectBase* script = Struct_New();
    // The name found for this is reel_in, so the script prefix is cut off. For the numbered class
    // name below, the plain word struct is given.
    script->m_className = "pwl_Script_reel_in";
    QoObjectBase* anonymous = Struct_New();
    anonymous->m_className = "___struct___12";
    QoObjectBase* accessor = Accessor_Create(nullptr, nullptr);
    auto* method = new CScriptRef();
    QoObjectBase* unnamed = Struct_New();
    // Without a class name a struct has nothing to be called by and gets the placeholder, along
    // with the not-found flag.
    unnamed->m_className = nullptr;

    // A number is named through an instance: Fish works because one was spawned, while Boat, which
    // exists as an object but has no instance, gets the placeholder.
    struct Case
    {
        QoObjectBase* self;
        int32_t target;
        const char* name;
        bool notFound;
    } cases[] = {
        {fish, TARGET_SELF, "Fish", false},         {nullptr, kFish, "Fish", false},
        {nullptr, 100001, "Fish", false},           {script, TARGET_SELF, "reel_in", false},
        {anonymous, TARGET_SELF, "struct", false},  {accessor, TARGET_SELF, "accessor", false},
        {method, TARGET_SELF, "function", false},   {unnamed, TARGET_SELF, "<unknown_object>", true},
        {nullptr, kBoat, "<unknown_object>", true}, {nullptr, TARGET_NOONE, "<unknown_object>", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a flag found set afterwards was set by this very call.
        g_VariableNotFound = false;
        EXPECT_STREQ(Variable_GetTargetName(c.self, nullptr, c.target, m_hp), c.name);
        EXPECT_EQ(g_VariableNotFound, c.notFound);
    }
}

} // namespace
