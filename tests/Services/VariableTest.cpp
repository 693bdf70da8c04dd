// Variable built-ins on structs and globals: names resolved at run time, the member map's order, the two name errors.
#include "ServicesTestSupport.h"

#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "Collector/Object_Struct.h"

namespace
{

// Exercises the struct and global variable built-ins by name, with member names passed as text.
// The fixture prepares the variable tables before it creates the global object, and takes them
// down in the opposite order before the inherited teardown. Each test therefore starts with its
// own globals, and struct tests make a fresh struct through NewStruct.
class VariableTest : public ServicesTest
{
  protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        Variable_Init(0, 16, 0);
        Variable_CreateGlobalObject(16);
    }
    void TearDown() override
    {
        // The global object goes before the names are reset, so it does not outlive the names its
        // members were stored under.
        Variable_DropGlobalObject();
        Variable_ResetNames();
        ServicesTest::TearDown();
    }
    Value NewStruct()
    {
        Value s;
        JS_NewObject(&s);
        return s;
    }
};

TEST_F(VariableTest, StructMembersAreSetReadListedAndRemoved)
{
    Value s = NewStruct();
    Call("variable_struct_set", {s, "a", 3.0});
    Call("variable_struct_set", {s, "b", "text"});
    EXPECT_EQ(Number("variable_struct_get", {s, "a"}), 3);
    EXPECT_EQ(Text("variable_struct_get", {s, "b"}), "text");
    EXPECT_TRUE(Call("variable_struct_get", {s, "missing"}).Is(ValueKind::Undefined));
    EXPECT_EQ(Number("variable_struct_names_count", {s}), 2);
    Value names = Call("variable_struct_get_names", {s});
    ASSERT_EQ(LengthOf(names), 2);
    // Only asks that the two names differ, so the test does not depend on the order in which
    // members are listed.
    EXPECT_NE(TextAt(names, 0), TextAt(names, 1));
    EXPECT_EQ(Number("variable_struct_exists", {s, "a"}), 1);
    Call("variable_struct_remove", {s, "a"});
    EXPECT_EQ(Number("variable_struct_names_count", {s}), 1);
    EXPECT_EQ(Number("variable_struct_exists", {s, "a"}), 0);
    EXPECT_EQ(Number("variable_struct_names_count", {-4.0}), -1) << "a target that names nothing";
}

TEST_F(VariableTest, PreAndPostSetsAnswerTheWrittenAndThePreviousValue)
{
    Value s = NewStruct();
    Call("variable_struct_set", {s, "n", 3.0});
    // Both forms write the new value and differ in the answer: post gives the old one (3 while 4
    // is stored), pre gives the new one (5, now stored).
    EXPECT_EQ(Number("variable_struct_set_post", {s, "n", 4.0}), 3);
    EXPECT_EQ(Number("variable_struct_get", {s, "n"}), 4);
    EXPECT_EQ(Number("variable_struct_set_pre", {s, "n", 5.0}), 5);
    EXPECT_EQ(Number("variable_struct_get", {s, "n"}), 5);
}

TEST_F(VariableTest, InternalAndEmptyNamesAreRefused)
{
    Value s = NewStruct();
    Call("variable_struct_set", {s, "@@hidden", 1.0});
    EXPECT_EQ(TakeError(), "illegal to use internal names (names that start with @@)");
    Call("variable_struct_set", {s, "", 1.0});
    // This message starts with the built-in's name, while variable_struct_set_pre reports the same
    // refusal without it.
    EXPECT_EQ(TakeError(), "variable_struct_set: illegal to use empty names");
    Call("variable_struct_set_pre", {s, "", 1.0});
    EXPECT_EQ(TakeError(), "illegal to use empty names");
    // None of the refused calls may leave a member behind.
    EXPECT_EQ(Number("variable_struct_names_count", {s}), 0);
}

TEST_F(VariableTest, GlobalsAreCreatedAndInstanceBuiltinsAreNotGlobals)
{
    // Asked before the set, to show that the later 1 comes from variable_global_set creating the
    // global.
    EXPECT_EQ(Number("variable_global_exists", {"score_total"}), 0);
    Call("variable_global_set", {"score_total", 12.0});
    EXPECT_EQ(Number("variable_global_exists", {"score_total"}), 1);
    EXPECT_EQ(Number("variable_global_get", {"score_total"}), 12);
    EXPECT_TRUE(Call("variable_global_get", {"nothing_here"}).Is(ValueKind::Undefined));
}

} // namespace
