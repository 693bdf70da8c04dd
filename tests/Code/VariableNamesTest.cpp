// Variable names and ids: built-in names, new names, holes in the name table, older formats, code locals.
#include "ObjectTestFixture.h"

#include "Collector/MemberMap.h"
#include "Variable/Variable_Builtin.h"

#include <cstring>
#include <vector>

namespace
{

bool GetZero(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(0);
    return true;
}

// Two instance built-ins (x, y) and one global (score), registered through the family provision.
class VariableNamesTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        static const BuiltinVariableDef defs[] = {
            {"x", GetZero, nullptr}, {"y", GetZero, nullptr}, {"score", GetZero, nullptr}};
        Variable_ProvideBuiltins(defs, 3);
        Variable_InitBuiltins();
    }
    void TearDown() override
    {
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        ObjectTest::TearDown();
    }
};

TEST_F(VariableNamesTest, MemberNamesOfBuiltinsTakeTheBuiltinIdOthersKeepTheirFirstId)
{
    int32_t x = Variable_FindBuiltin("x");
    ASSERT_GE(x, 0);
    EXPECT_EQ(Variable_FindOrAddMember(nullptr, "x"), x);
    EXPECT_EQ(Variable_FindOrAddMember(nullptr, "score"), Variable_FindBuiltin("score"));

    int32_t speed = Variable_FindOrAddMember(nullptr, "fish_speed");
    EXPECT_EQ(speed, VARIABLE_ID_BASE);
    EXPECT_EQ(Variable_FindOrAddMember(nullptr, "lure"), VARIABLE_ID_BASE + 1);
    EXPECT_EQ(Variable_FindOrAddMember(nullptr, "fish_speed"), speed);
    EXPECT_EQ(Variable_FindMember(nullptr, "fish_speed"), speed);
    EXPECT_STREQ(Variable_GetName(0, speed), "fish_speed");
    EXPECT_STREQ(Variable_GetName(0, x), "x");
    // Built-in names are not in the name map: only the built-in lookups know them.
    EXPECT_EQ(Variable_Find("x"), -1);
    EXPECT_EQ(Variable_Find("never_seen"), -1);
}

TEST_F(VariableNamesTest, ANameSharingABuiltinsHashIsNoBuiltin)
{
    const char* collider = "zz_xdn6_p"; // its 31-bit hash equals that of "x"
    ASSERT_EQ(Hash_NameKey(collider), Hash_NameKey("x"));
    EXPECT_EQ(Variable_FindBuiltin(collider), -1);
    int32_t id = Variable_FindOrAddMember(nullptr, collider);
    EXPECT_GE(id, VARIABLE_ID_BASE);
    EXPECT_STREQ(Variable_GetName(0, id), collider);
    EXPECT_EQ(Variable_FindOrAdd(collider), id);
    EXPECT_GE(Variable_FindOrAddOld(collider), VARIABLE_ID_BASE);
    EXPECT_EQ(Variable_FindByKind(collider, 3), -1);
    // And the built-in still answers for its own name.
    EXPECT_EQ(Variable_FindOrAddMember(nullptr, "x"), Variable_FindBuiltin("x"));
}

TEST_F(VariableNamesTest, NewMemberNamesFillTheHolesBeforeAPlacedName)
{
    Variable_PlaceName(5, "placed");
    EXPECT_EQ(Variable_Find("placed"), VARIABLE_ID_BASE + 5);
    EXPECT_EQ(Variable_InstanceNameCount(), 6);
    EXPECT_EQ(Variable_GetName(0, VARIABLE_ID_BASE + 2), nullptr); // an empty entry has no name

    std::vector<int32_t> ids;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        ids.push_back(Variable_FindOrAddMember(nullptr, name));
    const int32_t b = VARIABLE_ID_BASE;
    EXPECT_EQ(ids, (std::vector<int32_t>{b, b + 1, b + 2, b + 3, b + 4, b + 6}));
    EXPECT_STREQ(Variable_GetName(0, b + 5), "placed");
    EXPECT_STREQ(Variable_GetName(0, b + 7), "<unknown variable>");
    EXPECT_STREQ(Variable_GetName(0, -1), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_GetName(0, 400), "<unknown built-in variable>");
}

TEST_F(VariableNamesTest, FindOrAddAsksTheGlobalListTheMapTheBuiltinsThenAdds)
{
    Variable_Init(2, 2, 0);
    int32_t first = Variable_FindOrAdd("coins");
    EXPECT_EQ(first, VARIABLE_ID_BASE);
    EXPECT_EQ(Variable_AddGlobalName("coins"), 0);
    // A name held by the global-name list answers with its position there.
    EXPECT_EQ(Variable_FindOrAdd("coins"), 0);
    EXPECT_EQ(Variable_FindOrAdd("y"), Variable_FindBuiltin("y"));
    // The table was sized for two names; more still get their own ids rather than writing past its end.
    for (int i = 0; i < 20; ++i)
    {
        std::string name = "n" + std::to_string(i);
        EXPECT_EQ(Variable_FindOrAdd(name.c_str()), VARIABLE_ID_BASE + 1 + i);
    }
    EXPECT_GE(Variable_InstanceNameCapacity(), 21);
    EXPECT_STREQ(Variable_GetName(0, VARIABLE_ID_BASE + 20), "n19");

    // A new Variable_Init forgets the earlier names.
    Variable_Init(0, 4, 0);
    EXPECT_EQ(Variable_Find("n3"), -1);
    EXPECT_EQ(Variable_GlobalNameCount(), 0);
    EXPECT_EQ(Variable_FindOrAdd("n3"), VARIABLE_ID_BASE);
}

TEST_F(VariableNamesTest, OlderFormatsUseTheirOwnNameList)
{
    int32_t a = Variable_FindOrAddOld("old_a");
    int32_t again = Variable_FindOrAddOld("old_a");
    int32_t b = Variable_FindOrAddOld("old_b");
    EXPECT_EQ(a, VARIABLE_ID_BASE);
    EXPECT_EQ(again, a);
    EXPECT_EQ(b, VARIABLE_ID_BASE + 1);
    EXPECT_EQ(Variable_FindOrAddOld("x"), Variable_FindBuiltin("x"));
    // Older-format names are not in the name map; Variable_GetName reads the older list only under older formats.
    EXPECT_EQ(Variable_Find("old_a"), -1);
    EXPECT_STREQ(Variable_GetName(0, b), "<unknown variable>");
    Variable_SetFormat15(false);
    EXPECT_STREQ(Variable_GetName(0, b), "old_b");
    EXPECT_STREQ(Variable_GetName(0, VARIABLE_ID_BASE + 2), "<unknown variable>");
}

TEST_F(VariableNamesTest, FindByKindAnswersOnlyForItsKinds)
{
    int32_t id = Variable_FindOrAddMember(nullptr, "hat");
    for (int32_t kind : {0, 1, 2, 4})
        EXPECT_EQ(Variable_FindByKind("hat", kind), id) << kind;
    for (int32_t kind : {3, 5, -1})
        EXPECT_EQ(Variable_FindByKind("hat", kind), -1) << kind;
    EXPECT_EQ(Variable_FindByKind("y", 3), Variable_FindBuiltin("y"));
    EXPECT_EQ(Variable_FindByKind("nobody", 0), -1);
}

TEST_F(VariableNamesTest, AddNameMapsANameToAGivenId)
{
    Variable_AddName("loaded", 100042);
    EXPECT_EQ(Variable_Find("loaded"), 100042);
    Variable_AddName("loaded", 100043);
    EXPECT_EQ(Variable_Find("loaded"), 100043);
    EXPECT_EQ(Variable_FindOrAddMember(nullptr, "loaded"), 100043);
}

// A small image: the local-name section at offset 0, its texts after it.
struct ImageBuilder
{
    std::vector<uint8_t> bytes;
    void Int(int32_t v)
    {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void PatchInt(size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }
    int32_t Text(const char* s)
    {
        auto at = static_cast<int32_t>(bytes.size());
        bytes.insert(bytes.end(), s, s + std::strlen(s) + 1);
        return at;
    }
};

TEST_F(VariableNamesTest, CodeLocalsAreCopiedFromTheImage)
{
    ImageBuilder image;
    image.Int(2);
    image.Int(2); // record 0: two locals
    image.Int(0); // code name, patched below
    image.Int(0);
    image.Int(0);
    image.Int(1);
    image.Int(0);
    image.Int(0); // record 1: no locals, no name
    image.Int(0);
    image.PatchInt(8, image.Text("pwl_Script_cast"));
    image.PatchInt(16, image.Text("power"));
    image.PatchInt(24, image.Text("angle"));

    ASSERT_TRUE(Variable_LoadCodeLocals(image.bytes.data(), uint32_t(image.bytes.size()), 0));
    ASSERT_EQ(Variable_CodeLocalsCount(), 2);
    const CodeLocals* first = Variable_GetCodeLocals(0);
    EXPECT_STREQ(first->codeName, "pwl_Script_cast");
    ASSERT_EQ(first->count, 2);
    EXPECT_STREQ(first->names[0], "power");
    EXPECT_STREQ(first->names[1], "angle");
    EXPECT_EQ(Variable_GetCodeLocals(1)->codeName, nullptr);
    EXPECT_EQ(Variable_GetCodeLocals(1)->count, 0);
    EXPECT_EQ(Variable_GetCodeLocals(2), nullptr);
}

TEST_F(VariableNamesTest, MalformedCodeLocalsAreRefusedWithoutReadingOutside)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> words;
        bool textAtEnd; // an unterminated text at the image's last byte
    } cases[] = {
        {"count larger than the image", {1000000}, false},
        {"negative count", {-1}, false},
        {"record cut short", {1, 3, 0}, false},
        {"name offset outside", {1, 0, 9999}, false},
        {"negative local count", {1, -2, 0}, false},
        {"unterminated text", {1, 0, 12}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ImageBuilder image;
        for (int32_t w : c.words)
            image.Int(w);
        if (c.textAtEnd) image.bytes.push_back('z');
        EXPECT_FALSE(Variable_LoadCodeLocals(image.bytes.data(), uint32_t(image.bytes.size()), 0));
        EXPECT_EQ(Variable_CodeLocalsCount(), 0);
    }
    EXPECT_FALSE(Variable_LoadCodeLocals(nullptr, 0, 0));
    uint8_t four[4] = {};
    EXPECT_FALSE(Variable_LoadCodeLocals(four, 4, 2));
}

} // namespace
