// The compiled-game descriptor: the code table in name order, reference lists and counts, and the binding of
// variable and function names at load, with the unresolved-name error.
#include "ObjectTestFixture.h"

#include "VM/VM_Descriptor.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "Variable/Variable_Builtin.h"

#include <cstring>
#include <string>

namespace
{

// A compiled script hands back its result cell, while an event like EventB returns nothing. Both
// are registered as plain void pointers, so the table carries the address and not the signature.
RValue* ScriptA(QoObjectBase*, QoObjectBase*, RValue* r, int, RValue**)
{
    return r;
}
void EventB(QoObjectBase*, QoObjectBase*) {}
void BuiltinNoop(RValue&, QoObjectBase*, QoObjectBase*, int, RValue*) {}
bool GetZero(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(0);
    return true;
}

class DescriptorTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Registrations, built-in functions and built-in variables are process-wide, so leftovers
        // are dropped before as well as after each test. x is provided for the test that binds a
        // reference to a built-in variable.
        CompiledGame_ClearRegistrations();
        Builtin_Clear();
        static const BuiltinVariableDef defs[] = {{"x", GetZero, nullptr}};
        Variable_ProvideBuiltins(defs, 1);
        Variable_InitBuiltins();
    }
    void TearDown() override
    {
        CompiledGameDescriptor_Free(&m_d);
        // The registered objects are locals of the test body and already gone, so the list has to
        // be emptied before the next build walks it.
        CompiledGame_ClearRegistrations();
        Builtin_Clear();
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        ObjectTest::TearDown();
    }
    // Empties the message first, so text seen after a failure comes from this build.
    bool Build()
    {
        m_error[0] = '\0';
        return CompiledGameDescriptor_Init(&m_d, m_error, sizeof m_error);
    }
    CompiledGameDescriptor m_d;
    char m_error[256] = {};
};

// Registered as script, Fish, Boat, the entries come out as Boat 0, Fish 1, script 2: an index
// depends on the set of names and not on the order of registration.
TEST_F(DescriptorTest, CodeIndicesFollowNameOrderWhateverTheRegistrationOrder)
{
    CompiledCodeRegistration c{"pwl_Script_cast", reinterpret_cast<void*>(&ScriptA)};
    CompiledCodeRegistration a{"pwl_Object_Fish_Create_0", reinterpret_cast<void*>(&EventB)};
    CompiledCodeRegistration b{"pwl_Object_Boat_Step_0", reinterpret_cast<void*>(&EventB)};
    for (CompiledCodeRegistration* r : {&c, &a, &b})
        CompiledGame_RegisterCode(r);
    ScriptFrame* head = nullptr;
    CompiledGame_SetCallStackHead(&head);
    ASSERT_TRUE(Build()) << m_error;

    ASSERT_EQ(m_d.codeCount, 3);
    EXPECT_STREQ(m_d.codeTable[0].name, "pwl_Object_Boat_Step_0");
    EXPECT_STREQ(m_d.codeTable[1].name, "pwl_Object_Fish_Create_0");
    EXPECT_STREQ(m_d.codeTable[2].name, "pwl_Script_cast");
    EXPECT_EQ(m_d.codeTable[2].function, reinterpret_cast<void*>(&ScriptA));
    // The table points at the record inside the registration, so a registration has to outlive the
    // descriptor's use.
    EXPECT_EQ(m_d.codeTable[2].record, &c.record);
    EXPECT_EQ(CompiledGame_FindCode(m_d, "pwl_Object_Fish_Create_0"), 1);
    // A lookup needs the whole name; a prefix or a null name gives -1.
    EXPECT_EQ(CompiledGame_FindCode(m_d, "pwl_Object_Fish_Create"), -1);
    EXPECT_EQ(CompiledGame_FindCode(m_d, nullptr), -1);
    EXPECT_EQ(m_d.callStackHead, &head);
    EXPECT_EQ(m_d.image, nullptr);
}

// Each fault fails the build with its own message and, as the first one shows, leaves no half-made
// table. The registrations are cleared in between, or the earlier fault would still be there for
// the next build.
TEST_F(DescriptorTest, BrokenCodeRegistrationsFailTheBuildWithTheirName)
{
    CompiledCodeRegistration one{"pwl_Script_reel", reinterpret_cast<void*>(&ScriptA)};
    CompiledCodeRegistration two{"pwl_Script_reel", reinterpret_cast<void*>(&ScriptA)};
    CompiledGame_RegisterCode(&one);
    CompiledGame_RegisterCode(&two);
    EXPECT_FALSE(Build());
    EXPECT_STREQ(m_error, "Compiled code pwl_Script_reel is registered twice");
    EXPECT_EQ(m_d.codeTable, nullptr);
    EXPECT_EQ(m_d.codeCount, 0);

    CompiledGame_ClearRegistrations();
    CompiledCodeRegistration empty{"pwl_Script_empty", nullptr};
    CompiledGame_RegisterCode(&empty);
    EXPECT_FALSE(Build());
    EXPECT_STREQ(m_error, "Compiled code pwl_Script_empty has no name or no function");

    CompiledGame_ClearRegistrations();
    VariableReference nameless;
    CompiledGame_RegisterVariable(&nameless);
    EXPECT_FALSE(Build());
    EXPECT_STREQ(m_error, "A variable reference of the compiled code has no name");
}

TEST_F(DescriptorTest, VariableReferencesGetTheIdOfTheirNameGlobalsFirst)
{
    VariableReference speed1{"spd"}, speed2{"spd"}, state{"state"}, x{"x"};
    VariableReference coins{"coins", -1, true}, coinsAgain{"coins", -1, true}, limit{"fish_limit", -1, true};
    VariableReference limitMember{"fish_limit"}; // also used as an instance variable
    for (VariableReference* r : {&speed1, &state, &coins, &x, &speed2, &limit, &coinsAgain, &limitMember})
        CompiledGame_RegisterVariable(r);
    ASSERT_TRUE(Build()) << m_error;
    EXPECT_EQ(m_d.globalCount, 2);
    // Counts the distinct names of all references, globals included: eight references make five
    // names.
    EXPECT_EQ(m_d.instanceCount, 5); // coins, fish_limit, spd, state, x
    std::string order;
    for (int i = 0; m_d.variableReferences[i]; ++i)
        order += std::string(m_d.variableReferences[i]->name) + (m_d.variableReferences[i]->global ? "* " : " ");
    // Sorted by name, and within a name the global reference comes before the instance one; a null
    // entry ends the list.
    EXPECT_EQ(order, "coins* coins* fish_limit* fish_limit spd spd state x ");

    // Globals are bound first and take ids in name order from VARIABLE_ID_BASE, so coins gets the
    // base and fish_limit the next one. BindNames later gives the instance use of fish_limit that
    // same id.
    CompiledGame_BindGlobals(m_d);
    EXPECT_EQ(coins.slot, VARIABLE_ID_BASE);
    EXPECT_EQ(coinsAgain.slot, VARIABLE_ID_BASE);
    EXPECT_EQ(limit.slot, VARIABLE_ID_BASE + 1);
    EXPECT_EQ(Variable_GlobalNameCount(), 2);
    EXPECT_STREQ(Variable_GetGlobalName(1), "fish_limit");
    EXPECT_EQ(speed1.slot, -1); // the others wait for the names of the chunks

    // Names met while the chunks load keep their ids; the compiled references share them.
    int32_t stateId = Variable_FindOrAddMember(nullptr, "state");
    ASSERT_TRUE(CompiledGame_BindNames(m_d, m_error, sizeof m_error)) << m_error;
    EXPECT_EQ(state.slot, stateId);
    EXPECT_GE(speed1.slot, VARIABLE_ID_BASE);
    EXPECT_EQ(speed2.slot, speed1.slot);
    EXPECT_EQ(x.slot, Variable_FindBuiltin("x"));
    EXPECT_EQ(limitMember.slot, limit.slot);
    EXPECT_STREQ(Variable_GetName(0, speed1.slot), "spd");
    // A member made by name at run time reaches the same variable as the compiled handle.
    EXPECT_EQ(Variable_FindOrAddMember(nullptr, "spd"), speed1.slot);
}

TEST_F(DescriptorTest, FunctionReferencesBindToTheirIdsAndAnUnresolvedOneFailsNamingIt)
{
    // Ids are registration positions: irandom is 1, the Create event 2 and, further down,
    // draw_fish_bones 3.
    Builtin_Register("pwl_Script_cast", BuiltinNoop, 0); // index 0: never written into a code record
    Builtin_Register("irandom", BuiltinNoop, 1);
    Builtin_Register("pwl_Object_Fish_Create_0", BuiltinNoop, 0);
    FunctionReference random{"irandom"}, randomAgain{"irandom"}, missing{"draw_fish_bones"};
    CompiledGame_RegisterFunction(&random);
    CompiledGame_RegisterFunction(&missing);
    CompiledGame_RegisterFunction(&randomAgain);
    CompiledCodeRegistration cast{"pwl_Script_cast", reinterpret_cast<void*>(&ScriptA)};
    CompiledCodeRegistration create{"pwl_Object_Fish_Create_0", reinterpret_cast<void*>(&EventB)};
    CompiledCodeRegistration step{"pwl_Object_Fish_Step_0", reinterpret_cast<void*>(&EventB)};
    for (CompiledCodeRegistration* r : {&cast, &create, &step})
        CompiledGame_RegisterCode(r);
    ASSERT_TRUE(Build()) << m_error;
    CompiledGame_BindGlobals(m_d);

    // One missing name fails the call, but the other references are still bound, as the ids below
    // show.
    EXPECT_FALSE(CompiledGame_BindNames(m_d, m_error, sizeof m_error));
    EXPECT_STREQ(m_error, "Error on load\nUnable to find function draw_fish_bones\n");
    EXPECT_EQ(random.id, 1);
    EXPECT_EQ(randomAgain.id, 1);
    EXPECT_EQ(missing.id, -1);
    // Code records receive the id their entry's name resolves to, when above 0.
    EXPECT_EQ(create.record.functionId, 2);
    EXPECT_EQ(cast.record.functionId, -1);
    EXPECT_EQ(step.record.functionId, -1);
    EXPECT_STREQ(create.record.name, "pwl_Object_Fish_Create_0");

    // The message is cut to the buffer it is given, never written past it.
    char small[20];
    std::memset(small, 'Z', sizeof small);
    // A size of 16 leaves room for 15 characters and the terminator; the Z after them shows that
    // nothing went past.
    EXPECT_FALSE(CompiledGame_BindNames(m_d, small, 16));
    EXPECT_STREQ(small, "Error on load\nU");
    EXPECT_EQ(small[16], 'Z');
    EXPECT_FALSE(CompiledGame_BindNames(m_d, nullptr, 0));

    // Once the function exists, the binding succeeds.
    Builtin_Register("draw_fish_bones", BuiltinNoop, 0);
    // Binding can be run again after a failure.
    EXPECT_TRUE(CompiledGame_BindNames(m_d, m_error, sizeof m_error));
    EXPECT_EQ(missing.id, 3);
}

TEST_F(DescriptorTest, AnEmptyGameBuildsAnEmptyDescriptor)
{
    ASSERT_TRUE(Build());
    EXPECT_EQ(m_d.codeCount, 0);
    EXPECT_EQ(m_d.globalCount, 0);
    EXPECT_EQ(m_d.instanceCount, 0);
    // Even with no references the array exists and holds the closing null, so a loop up to it
    // needs no other check.
    ASSERT_NE(m_d.variableReferences, nullptr);
    EXPECT_EQ(m_d.variableReferences[0], nullptr);
    CompiledGame_BindGlobals(m_d);
    EXPECT_TRUE(CompiledGame_BindNames(m_d, m_error, sizeof m_error));
    // TearDown frees the same descriptor again, so the call has to work on an already emptied one.
    CompiledGameDescriptor_Free(&m_d);
    EXPECT_EQ(m_d.codeTable, nullptr);
}

} // namespace
