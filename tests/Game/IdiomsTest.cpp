// The idioms game handlers are written in, each doing what the script does: nested and value indices, truth tests,
// increments, comparisons with numbers, arrays of structs, global arrays, built-ins named like C library functions,
// named event kinds, room creation code, and the line of a failing call in the stack trace without PWL_LINE.
#include "TestWorld.h"

#include <string>

using namespace game;

namespace
{

// Each idiom script below exercises one way of writing handler code and folds its outcomes into a
// single number, which the tests at the end compare with a sum worked out by hand. The tests call
// scripts directly through Run and reach events through the test world. These handles name
// variables that only this file uses, and loading the world binds them before any script runs.
pwl::Var grid{"grid"}, alive{"alive"}, ready{"ready"}, count{"count"}, list{"list"}, fishes{"fishes"};
pwl::Global table{"table"};
// Written by the failing script while it runs and read afterwards by the last test.
int g_failLine = 0;

} // namespace

PWL_SCRIPT(idiom_grid)
{
    self[grid][1][2] = 7;             // one level down, not element 2 of the first dimension
    self[grid][args[0]][args[1]] = 9; // indices that are values
    // Element 0 of row 1 was never assigned; it came into being when element 2 was written. It
    // counts as 0 here, so the result is 1.
    self[grid][1][0] += 1;            // compound assignment on a nested element
    return self[grid][1][2] * 100 + self[grid][args[0]][args[1]] * 10 + self[grid][1][0];
}

// Each test that goes the right way sets its own bit, so a wrong total tells which one failed. All
// six together give 1 + 2 + 4 + 8 + 16 + 32 = 63.
PWL_SCRIPT(idiom_truth)
{
    self[alive] = 1;
    self[ready] = 0;
    int bits = 0;
    if (self[alive]) bits |= 1;
    if (!self[ready]) bits |= 2;
    if (self[alive] && !self[ready]) bits |= 4;
    if (self[ready] || self[alive]) bits |= 8;
    self[alive] = 0.4; // true is above one half
    if (!self[alive]) bits |= 16;
    // A stored bool has to compare equal to the number 1, which the next test checks.
    self[alive] = true;
    if (self[alive] == 1) bits |= 32;
    return bits;
}

PWL_SCRIPT(idiom_increments)
{
    self[count] = 5;
    // The postfix form must hand back the value from before the change. If old followed the
    // variable instead, it would end as 6 and the script would return 662. After this line count
    // runs 6, 7, 6, 5, 6.
    pwl::Value old = self[count]++;
    ++self[count];
    self[count]--;
    --self[count];
    ++self[count];
    self[list][2] = 1;
    self[list][2]++;
    return old * 100 + self[count] * 10 + self[list][2]; // 5, 6, 2
}

// Seven bits, 127 when all comparisons hold. They cover a number on either side, slots on both
// sides, and unsigned and long literals next to a slot.
PWL_SCRIPT(idiom_comparisons)
{
    self[count] = 3;
    self[ready] = 4;
    int bits = 0;
    if (self[count] > 2) bits |= 1;
    if (self[count] <= 3) bits |= 2;
    if (self[count] == 3.000001) bits |= 4; // within the engine's tolerance
    if (2 < self[count]) bits |= 8;
    if (self[count] != self[ready]) bits |= 16;
    if (self[count] >= 3u && self[count] < 10L) bits |= 32;
    if (self[count] < self[ready]) bits |= 64;
    return bits;
}

PWL_SCRIPT(idiom_value_indices)
{
    // The counter is itself a script value, so its comparison, increment and use as an index all
    // go through the value operators. The list becomes 0, 10, 20, 30.
    for (pwl::Value i = 0; i < 4; ++i)
        self[list][i] = i * 10;
    self[count] = 2;
    // With count at 2 and an argument of 3 this reads 20 + 30 + 10 = 60, the last index being a
    // real number.
    return self[list][self[count]] + self[list][args[0]] + self[list][1.0];
}

PWL_SCRIPT(idiom_struct_array)
{
    self[fishes][0] = args[0];
    self[fishes][1] = args[1];
    // The member is reached through the array element, without a local in between. The struct
    // passed as args[1] ends with 5 + 2 = 7, and the return statement reads it back through the
    // argument.
    self[fishes][1][hp] = 5;
    self[fishes][1][hp] += 2;
    pwl::Value first = self[fishes][0];
    first[hp] = 3; // structs are shared: the element sees it
    return self[fishes][0][hp] * 10 + args[1][hp];
}

PWL_SCRIPT(idiom_global_grid)
{
    table[2][1] = 4;
    table[2][1] += 1;
    // table[2][0] is never assigned and adds 0, so the result is 5 * 10 + 0 = 50.
    return table[2][1] * 10 + table[2][0];
}

PWL_SCRIPT(idiom_library_names)
{
    // The names are written without qualification, although the C library has functions called
    // abs, round, floor and sqrt. For -5 the terms are 5, 3, 1, 4, 1, 9, -1 and 4, which add up to
    // 26.
    return abs(args[0]) + round(2.6) + floor(1.7) + sqrt(16) + min(3, 1, 2) + max(4, 9) + sign(-3) + sqr(2);
}

PWL_SCRIPT(idiom_fails_on_its_line)
{
    self[count] = 1;
    // The failing call must stay on the very next line. A blank line or a comment put between the
    // two would make the recorded number wrong and break the stack trace test.
    g_failLine = __LINE__ + 1;
    return abs(args[0]) + 1; // undefined: abs reports
}

// Named event kinds and subtypes, and room codes: each registered under the engine's handler name.
PWL_EVENT(Fish, User, 3)
{
    // The marker value lets the test see that this body ran when subtype 13 was dispatched, that
    // is 10 + 3.
    self[count] = 13;
}
PWL_EVENT(Fish, Step, End)
{
    self[count] = 2;
}
// From here on the bodies are empty, because the test only looks up the names under which they are
// registered.
PWL_EVENT(Fish, Draw, GUI) {}
PWL_EVENT(Fish, KeyPress, Space) {}
PWL_EVENT(Fish, Alarm, 4) {}
PWL_EVENT(Fish, Collision, Shark) {}
PWL_EVENT(Fish, Other, RoomStart) {}
PWL_EVENT(Fish, Async, Http) {}
PWL_EVENT(Fish, Mouse, WheelUp) {}
PWL_ROOM_CODE(Lake) {}
PWL_INSTANCE_CODE(Lake, 0) {}

namespace
{

class IdiomsTest : public TestWorldFixture
{
  protected:
    // Calls a script with the same object as self and other. The pointers are taken once the
    // argument vector is complete, since growing it would move the values they point to. The
    // arguments are freed after the call, and the result passes to the returned Value, so it is
    // not freed here.
    static pwl::Value Run(CompiledScriptFunction script, QoObjectBase* self, std::vector<RValue> args = {})
    {
        std::vector<RValue*> pointers;
        for (RValue& a : args)
            pointers.push_back(&a);
        RValue result;
        script(self, self, &result, int(pointers.size()), pointers.data());
        for (RValue& a : args)
            a.Free();
        return pwl::Value::Adopt(result);
    }
    static RValue StructValue(QoObjectBase* s)
    {
        RValue v;
        v.pObj = s;
        v.kind = KindWord(ValueKind::Object);
        return v;
    }
    // Element i of the array a value holds, or null.
    static const RValue* Element(const RValue* array, int32_t i)
    {
        // Null input gives null again, so a lookup in a missing row can be passed on and asserted
        // once.
        if (!array || !array->Is(ValueKind::Array) || !array->pArray || i >= array->pArray->m_length) return nullptr;
        return &array->pArray->m_Array[i];
    }
};

} // namespace

TEST_F(IdiomsTest, NestedIndicesGoOneLevelDown)
{
    CInstance* fish = m_world.Create(Fish);
    // The arguments 0 and 3 pick row 0, element 3 for the 9, so the two assignments land in
    // different rows.
    EXPECT_EQ(700 + 90 + 1, Run(pwl_Script_idiom_grid, fish, {RValue(0.0), RValue(3.0)}).real());
    const RValue* g = fish->FindMember(grid.id());
    ASSERT_TRUE(g && g->Is(ValueKind::Array));
    // Had [1][2] been taken as element 2 of the outer array, its length would be at least 3.
    EXPECT_EQ(2, g->pArray->m_length) << "the first dimension has rows 0 and 1 only";
    const RValue* row1 = Element(g, 1);
    ASSERT_TRUE(row1 && row1->Is(ValueKind::Array));
    EXPECT_EQ(3, row1->pArray->m_length);
    EXPECT_EQ(7, Element(row1, 2)->val);
    EXPECT_EQ(1, Element(row1, 0)->val);
    const RValue* row0 = Element(g, 0);
    ASSERT_TRUE(row0 && row0->Is(ValueKind::Array));
    EXPECT_EQ(9, Element(row0, 3)->val);
}

TEST_F(IdiomsTest, SlotsReadLikeValuesInEveryExpression)
{
    CInstance* fish = m_world.Create(Fish);
    struct Case
    {
        const char* idiom;
        CompiledScriptFunction script;
        double expected;
    };
    // The cases share one fish but do not depend on their order, because each script assigns the
    // instance variables it uses before reading them.
    const Case cases[] = {
        {"truth tests, ! and && || between slots", pwl_Script_idiom_truth, 63},
        {"++ and -- before and after, on elements too", pwl_Script_idiom_increments, 562},
        {"comparisons of slots with numbers and slots", pwl_Script_idiom_comparisons, 127},
        {"indices that are values and slots", pwl_Script_idiom_value_indices, 20 + 30 + 10},
        {"2-D global arrays", pwl_Script_idiom_global_grid, 50},
    };
    // Every script receives the argument 3, though only the value indices idiom reads it.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Run(c.script, fish, {RValue(3.0)}).real()) << c.idiom;
}

TEST_F(IdiomsTest, ArraysOfStructsReachTheMembersOfTheirElements)
{
    CInstance* fish = m_world.Create(Fish);
    QoObjectBase* a = Struct_New();
    QoObjectBase* b = Struct_New();
    EXPECT_EQ(30 + 7, Run(pwl_Script_idiom_struct_array, fish, {StructValue(a), StructValue(b)}).real());
    // Looked up on the struct itself and not through the array, which shows that the script
    // changed the caller's struct and not a copy.
    RValue* bhp = b->FindMember(hp.id());
    ASSERT_NE(nullptr, bhp);
    EXPECT_EQ(7, bhp->val);
}

TEST_F(IdiomsTest, BuiltinsNamedLikeCLibraryFunctionsNeedNoQualification)
{
    CInstance* fish = m_world.Create(Fish);
    EXPECT_EQ(5 + 3 + 1 + 4 + 1 + 9 - 1 + 4, Run(pwl_Script_idiom_library_names, fish, {RValue(-5.0)}).real());
}

TEST_F(IdiomsTest, NamedEventsAndRoomCodesRegisterUnderTheEngineNames)
{
    // Named subtypes become numbers in the handler name, such as End to 2 and Space to 32, while a
    // collision keeps the name of the other object.
    for (const char* name : {"pwl_Object_Fish_Other_13", "pwl_Object_Fish_Step_2", "pwl_Object_Fish_Draw_64",
                             "pwl_Object_Fish_KeyPress_32", "pwl_Object_Fish_Alarm_4",
                             "pwl_Object_Fish_Collision_Shark", "pwl_Object_Fish_Other_4", "pwl_Object_Fish_Other_62",
                             "pwl_Object_Fish_Mouse_60", "pwl_Room_Lake_Create", "pwl_RoomCC_Lake_0_Create"})
        EXPECT_GE(CompiledGame_FindCode(m_world.Descriptor(), name), 0) << name;

    CInstance* fish = m_world.Create(Fish);
    // Dispatch builds the handler name from the number, so a user event has to be performed as
    // Other with its subtype.
    m_world.Perform(fish, "Other", 13);
    RValue* c = fish->FindMember(count.id());
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(13, c->val) << "user event 3 is other-events subtype 13";
    m_world.Perform(fish, "Step", 2);
    EXPECT_EQ(2, fish->FindMember(count.id())->val);
}

TEST_F(IdiomsTest, AFailingCallIsReportedAtItsLineWithoutPwlLine)
{
    CInstance* fish = m_world.Create(Fish);
    std::string first;
    try
    {
        // With no arguments args[0] reads as undefined, which abs rejects.
        Run(pwl_Script_idiom_fails_on_its_line, fish, {});
        ADD_FAILURE() << "abs(undefined) is an error";
    }
    catch (const QoPWLException& e)
    {
        RValue* stack = e.Value().pObj->GetMemberByName("stacktrace");
        ASSERT_TRUE(stack && stack->Is(ValueKind::Array) && stack->pArray->m_length > 0);
        first = stack->pArray->m_Array[0].GetString();
    }
    // Compared exactly, number included. The script stored g_failLine just before it failed, so
    // the expected text follows the script wherever it moves in the file.
    EXPECT_EQ("pwl_Script_idiom_fails_on_its_line (line " + std::to_string(g_failLine) + ")", first);
}
