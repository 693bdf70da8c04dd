// The built-in function table: growth, resolution order, entry reads, replacement, release mode, core registration.
#include "Extension/Extension_Main.h"
#include "Extension/Extension_Package.h"
#include "Script/Script_Main.h"
#include "Support/DS_Common.h"
#include "support/TestScripts.h"
#include "FunctionTestSupport.h"

#include <algorithm>
#include <string>

namespace
{

void BuiltinA(PW_BUILTIN_ARGS)
{
    result.SetReal(1);
}
void BuiltinB(PW_BUILTIN_ARGS)
{
    result.SetReal(2);
}
void Validating(PW_BUILTIN_ARGS)
{
    result.SetReal(10);
}
void Fast(PW_BUILTIN_ARGS)
{
    result.SetReal(20);
}

// Names that stand for registrations of later families: they must live as long as the table.
std::vector<std::string>& GeneratedNames()
{
    static std::vector<std::string> names;
    return names;
}

class FunctionTableTest : public BuiltinTest
{
  protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        Builtin_Clear();
        Extension_ClearPackages();
    }
    void TearDown() override
    {
        Extension_ClearPackages();
        Builtin_SetReleaseMode(true);
        BuiltinTest::TearDown();
    }
};

TEST_F(FunctionTableTest, GrowsInSteps)
{
    auto& names = GeneratedNames();
    names.clear();
    names.reserve(1001);
    for (int i = 0; i < 1001; ++i)
        names.push_back("f" + std::to_string(i));
    for (int i = 0; i < 500; ++i)
        Builtin_Register(names[static_cast<size_t>(i)].c_str(), BuiltinA, 0);
    EXPECT_EQ(500, Builtin_Capacity());
    Builtin_Register(names[500].c_str(), BuiltinB, 3);
    EXPECT_EQ(1000, Builtin_Capacity());
    EXPECT_EQ(501, Builtin_Count());
    int32_t id = -2;
    ASSERT_TRUE(Builtin_Resolve("f500", &id));
    EXPECT_EQ(500, id);
    // Entries written before the growth are still there.
    ASSERT_TRUE(Builtin_Resolve("f0", &id));
    EXPECT_EQ(0, id);
    Builtin_Clear();
    EXPECT_EQ(0, Builtin_Count());
    EXPECT_EQ(0, Builtin_Capacity());
}

TEST_F(FunctionTableTest, ResolvesScriptsThenExtensionsThenBuiltins)
{
    Builtin_Register("alpha", BuiltinA, 1);
    Builtin_Register("beta", BuiltinB, 1);
    Builtin_Register("alpha", BuiltinB, 1); // a duplicate is never found by name
    TestScripts scripts;                    // script 7 is "alpha"
    for (int i = 0; i < 7; ++i)
        scripts.Add("pwl_Script_other", nullptr);
    scripts.Add("alpha", nullptr);
    // One package declaring "alpha" and "beta" as extension function 3.
    auto package = std::make_unique<CExtensionPackage>();
    package->files.push_back(std::make_unique<CExtensionFile>());
    for (const char* name : {"alpha", "beta"})
    {
        auto f = std::make_unique<CExtensionFunction>();
        f->name = name;
        f->id = 3;
        package->files[0]->functions.push_back(std::move(f));
    }
    Extension_Packages().push_back(std::move(package));
    Extension_RegisterInterpreterCalls(); // as the runner's start-up fills it
    struct Case
    {
        const char* name;
        bool found;
        int32_t id;
    } cases[] = {
        {"alpha", true, 100007}, // a script hides the extension and the built-in
        {"beta", true, 500003},  // an extension hides the built-in
        {"gamma", false, -1},    {"", false, -1}, {nullptr, false, -1},
    };
    for (const Case& c : cases)
    {
        int32_t id = 42;
        EXPECT_EQ(c.found, Builtin_Resolve(c.name, &id)) << (c.name ? c.name : "null");
        EXPECT_EQ(c.id, id) << (c.name ? c.name : "null");
    }
    Extension_ClearPackages();
    scripts.Clear();
    int32_t id = -1;
    ASSERT_TRUE(Builtin_Resolve("alpha", &id));
    EXPECT_EQ(0, id) << "the first of two equal names";
}

// Names are found by the table they are in now: one registered after a lookup, and after a clear only the new
// table's entries, at their new places.
TEST_F(FunctionTableTest, ResolvesTheNamesOfTheTableAsItIsNow)
{
    int32_t id = -2;
    EXPECT_FALSE(Builtin_Resolve("alpha", &id));
    Builtin_Register("alpha", BuiltinA, 1);
    ASSERT_TRUE(Builtin_Resolve("alpha", &id));
    EXPECT_EQ(0, id);
    Builtin_Register("beta", BuiltinB, 1);
    ASSERT_TRUE(Builtin_Resolve("beta", &id));
    EXPECT_EQ(1, id);
    Builtin_Clear();
    EXPECT_FALSE(Builtin_Resolve("alpha", &id));
    EXPECT_EQ(-1, id);
    Builtin_Register("beta", BuiltinA, 1);
    Builtin_Register("alpha", BuiltinB, 1);
    ASSERT_TRUE(Builtin_Resolve("alpha", &id));
    EXPECT_EQ(1, id);
    ASSERT_TRUE(Builtin_Resolve("beta", &id));
    EXPECT_EQ(0, id);
}

TEST_F(FunctionTableTest, GetEntryLeavesOutputsAloneOutsideTheTable)
{
    Builtin_Register("alpha", BuiltinA, 4);
    const char* name = "untouched";
    BuiltinFunctionPtr function = Fast;
    int32_t count = 99;
    for (int32_t index : {-1, 1, 500})
    {
        Builtin_GetEntry(index, &name, &function, &count);
        EXPECT_STREQ("untouched", name);
        EXPECT_EQ(Fast, function);
        EXPECT_EQ(99, count);
    }
    Builtin_GetEntry(0, &name, &function, &count);
    EXPECT_STREQ("alpha", name);
    EXPECT_EQ(BuiltinA, function);
    EXPECT_EQ(4, count);
}

TEST_F(FunctionTableTest, ReplaceKeepsIds)
{
    Builtin_Register("alpha", BuiltinA, 1);
    Builtin_Register("beta", BuiltinA, 1);
    EXPECT_EQ(1, Builtin_Replace("beta", BuiltinB));
    EXPECT_EQ(-1, Builtin_Replace("missing", BuiltinB));
    BuiltinFunctionPtr function = nullptr;
    Builtin_GetEntry(1, nullptr, &function, nullptr);
    EXPECT_EQ(BuiltinB, function);
    Builtin_GetEntry(0, nullptr, &function, nullptr);
    EXPECT_EQ(BuiltinA, function);
}

TEST_F(FunctionTableTest, ReleaseModeSwapsSwitchableBuiltins)
{
    Builtin_Register("ds_grid_set", Validating, 4);
    Builtin_Register("vertex_colour", Validating, 3);
    Builtin_Register("vertex_color", Validating, 3);
    EXPECT_TRUE(Builtin_SetReleaseVariants("ds_grid_set", Validating, Fast));
    EXPECT_TRUE(Builtin_SetReleaseVariants("vertex_colour", Validating, Fast));
    EXPECT_TRUE(Builtin_SetReleaseVariants("vertex_color", Validating, Fast));
    EXPECT_FALSE(Builtin_SetReleaseVariants("ds_list_add", Validating, Fast));

    int32_t id = -1;
    ASSERT_TRUE(Builtin_Resolve("ds_grid_set", &id));
    Builtin_SetReleaseMode(false);
    EXPECT_FALSE(g_BuiltinChecks);
    int32_t after = -1;
    ASSERT_TRUE(Builtin_Resolve("ds_grid_set", &after));
    EXPECT_EQ(id, after);
    for (int32_t i = 0; i < 3; ++i)
    {
        BuiltinFunctionPtr function = nullptr;
        Builtin_GetEntry(i, nullptr, &function, nullptr);
        EXPECT_EQ(Fast, function) << i;
    }
    Builtin_SetReleaseMode(true);
    EXPECT_TRUE(g_BuiltinChecks);
    for (int32_t i = 0; i < 3; ++i)
    {
        BuiltinFunctionPtr function = nullptr;
        Builtin_GetEntry(i, nullptr, &function, nullptr);
        EXPECT_EQ(Validating, function) << i;
    }
}

// The core family's names in their registration order: each name's table index follows from it.
const char* const kCoreNames[] = {
    "is_bool",
    "is_real",
    "is_numeric",
    "is_string",
    "is_array",
    "is_undefined",
    "is_int32",
    "is_int64",
    "is_ptr",
    "is_vec3",
    "is_vec4",
    "is_matrix",
    "is_struct",
    "qoAsm",
    "method",
    "method_get_index",
    "method_get_self",
    "is_method",
    "is_nan",
    "is_infinity",
    "typeof",
    "instanceof",
    "array_length",
    "array_length_1d",
    "array_length_2d",
    "array_height_2d",
    "array_get",
    "array_set",
    "array_set_pre",
    "array_set_post",
    "array_get_2D",
    "array_set_2D",
    "array_set_2D_pre",
    "array_set_2D_post",
    "array_equals",
    "array_create",
    "array_copy",
    "array_resize",
    "array_push",
    "array_pop",
    "array_insert",
    "array_delete",
    "array_sort",
    "@@array_set_owner@@",
    "random",
    "random_range",
    "irandom",
    "irandom_range",
    "random_set_seed",
    "random_get_seed",
    "randomize",
    "randomise",
    "abs",
    "round",
    "floor",
    "ceil",
    "sign",
    "frac",
    "sqrt",
    "sqr",
    "exp",
    "ln",
    "log2",
    "log10",
    "sin",
    "cos",
    "tan",
    "arcsin",
    "arccos",
    "arctan",
    "arctan2",
    "dsin",
    "dcos",
    "dtan",
    "darcsin",
    "darccos",
    "darctan",
    "darctan2",
    "degtorad",
    "radtodeg",
    "power",
    "logn",
    "min",
    "max",
    "mean",
    "median",
    "choose",
    "clamp",
    "lerp",
    "real",
    "bool",
    "string",
    "int64",
    "ptr",
    "string_format",
    "chr",
    "ansi_char",
    "ord",
    "string_length",
    "string_pos",
    "string_pos_ext",
    "string_last_pos",
    "string_last_pos_ext",
    "string_copy",
    "string_char_at",
    "string_ord_at",
    "string_byte_length",
    "string_byte_at",
    "string_set_byte_at",
    "string_delete",
    "string_insert",
    "string_lower",
    "string_upper",
    "string_repeat",
    "string_letters",
    "string_digits",
    "string_lettersdigits",
    "string_replace",
    "string_replace_all",
    "string_count",
    "string_hash_to_newline",
    "string_ext",
    "string_trim_start",
    "string_trim_end",
    "string_trim",
    "string_starts_with",
    "string_ends_with",
    "string_split",
    "string_split_ext",
    "string_join",
    "string_join_ext",
    "string_concat",
    "string_concat_ext",
    "string_foreach",
    "point_distance",
    "point_direction",
    "lengthdir_x",
    "lengthdir_y",
    "point_distance_3d",
    "dot_product",
    "dot_product_normalised",
    "dot_product_normalized",
    "dot_product_3d",
    "dot_product_3d_normalised",
    "dot_product_3d_normalized",
    "math_set_epsilon",
    "math_get_epsilon",
    "angle_difference",
    "weak_ref_create",
    "weak_ref_alive",
    "weak_ref_any_alive",
};

TEST_F(FunctionTableTest, CoreFamilyRegistersItsNamesInOrder)
{
    Builtin_Register("earlier_family", BuiltinA, 0);
    InitMathFunctions();
    ASSERT_EQ(1 + 151, Builtin_Count());
    ASSERT_EQ(151u, sizeof kCoreNames / sizeof kCoreNames[0]);
    std::vector<BuiltinFunctionPtr> distinct;
    for (int32_t i = 0; i < 151; ++i)
    {
        const char* name = nullptr;
        BuiltinFunctionPtr function = nullptr;
        Builtin_GetEntry(i + 1, &name, &function, nullptr);
        ASSERT_NE(nullptr, name);
        EXPECT_STREQ(kCoreNames[i], name) << "entry " << i + 1;
        EXPECT_NE(nullptr, function) << name;
        if (std::find(distinct.begin(), distinct.end(), function) == distinct.end()) distinct.push_back(function);
    }
    EXPECT_EQ(147u, distinct.size()) << "four pairs of aliases share a function";
}

TEST_F(FunctionTableTest, CoreFamilyDeclaredArgumentCounts)
{
    InitMathFunctions();
    struct Case
    {
        const char* name;
        int32_t count;
    } cases[] = {{"method", 2},           {"array_create", -1},
                 {"array_copy", 5},       {"random_get_seed", 0},
                 {"randomise", 0},        {"string", -1},
                 {"string_format", 3},    {"point_distance_3d", 6},
                 {"math_get_epsilon", 0}, {"weak_ref_any_alive", -1},
                 {"is_bool", 1},          {"clamp", 3}};
    for (const Case& c : cases)
    {
        int32_t id = -1;
        ASSERT_TRUE(Builtin_Resolve(c.name, &id)) << c.name;
        int32_t count = -99;
        Builtin_GetEntry(id, nullptr, nullptr, &count);
        EXPECT_EQ(c.count, count) << c.name;
    }
}

} // namespace
