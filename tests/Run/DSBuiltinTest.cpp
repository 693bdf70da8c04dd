// Data-structure built-ins as the real start-up registers them: the 136 names in order, handles, errors, results
// and console lines.
#include "Code/ObjectTestFixture.h"

#include "VM/VM_FunctionTable.h"
#include "Function/Function_DS.h"
#include "Platform/Console.h"
#include "Run/Run_Startup.h"
#include "Support/DS_Common.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "support/Builtins.h"
#include "support/Values.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

// Calls the data-structure built-ins by name through the registered function table and checks the
// three ways they answer: the returned value, the error list and the console text. LineConsole
// collects that text while the fixture has it installed as the main console. SetUp fills the table
// with the start-up's own registration, and TearDown destroys all structures again, so the handles
// a test expects, such as grid 0, start from the lowest number. Errors and console lines pile up
// within a test, so the tests clear them before checking the same message again.
class LineConsole : public tagIConsole
{
  public:
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        lines += text;
    }
    std::string lines;
};

class DSBuiltinTest : public ObjectTest, public KeptBuiltinCalls
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The table is emptied first, so it holds just what InitPWLFunctions registers.
        Builtin_Clear();
        InitPWLFunctions(); // the real start-up's registration of every family
        m_previousMain = g_MainConsole;
        g_MainConsole = &m_console;
    }
    void TearDown() override
    {
        // m_console dies with the fixture, so the global must stop pointing at it first.
        g_MainConsole = m_previousMain;
        // True is the state in which grid accesses are checked and reported. A test that turned it
        // off and stopped early must not leave it off for the next one.
        Builtin_SetReleaseMode(true);
        ClearKept();
        DS_DestroyAll();
        Builtin_Clear();
        ObjectTest::TearDown();
    }
    // Gives an empty string when nothing was reported, so a missing error shows up as a failed
    // comparison.
    std::string LastError() const { return Errors().empty() ? "" : Errors().back(); }

    LineConsole m_console;
    tagIConsole* m_previousMain = nullptr;
};

} // namespace

TEST_F(DSBuiltinTest, TheStartUpRegistersAll136InTheirOrder)
{
    int count = 0;
    const char* const* names = DS_BuiltinNames(&count);
    // An assert and not an expect, because the checks below index up to names[135].
    ASSERT_EQ(count, 136);
    int32_t first = -1;
    ASSERT_TRUE(Builtin_Resolve(names[0], &first));
    EXPECT_STREQ(names[0], "ds_set_precision");
    EXPECT_STREQ(names[135], "ds_grid_sort");
    for (int i = 0; i < count; ++i)
    {
        int32_t id = -1;
        ASSERT_TRUE(Builtin_Resolve(names[i], &id)) << names[i];
        // The ids must be consecutive: the last name, ds_grid_sort, has the id first + 135. A
        // family registered in the middle of this block would break that.
        EXPECT_EQ(id, first + i) << names[i];
    }
    // A count of -1 goes with functions that take varying numbers of arguments: ds_stack_push is
    // called below with one and with four.
    const struct
    {
        const char* name;
        int32_t count;
    } counts[] = {{"ds_stack_push", -1},
                  {"ds_map_keys_to_array", -1},
                  {"ds_grid_set_grid_region", 8},
                  {"ds_map_create", 0},
                  {"ds_exists", 2}};
    for (const auto& c : counts)
    {
        int32_t id = -1, n = 0;
        Builtin_Resolve(c.name, &id);
        Builtin_GetEntry(id, nullptr, nullptr, &n);
        EXPECT_EQ(n, c.count) << c.name;
    }
}

TEST_F(DSBuiltinTest, HandlesAreReusedLowestFirstAndCheckedPerKind)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Call("ds_list_create").val, i);
    // Handles 0, 1 and 2 are in use; freeing 1 makes it the lowest free handle, so the next list
    // gets 1 and not 3.
    Call("ds_list_destroy", {1});
    EXPECT_EQ(Call("ds_list_create").val, 1);
    // Maps number their handles separately, so the first map is 0 although list 0 exists.
    EXPECT_EQ(Call("ds_map_create").val, 0);
    EXPECT_EQ(Call("ds_exists", {0, 1}).val, 1);
    EXPECT_EQ(Call("ds_exists", {0, 2}).val, 1);
    // A negative handle, a kind that does not exist and a handle never given out all answer 0,
    // without an error.
    for (auto [handle, kind] : {std::pair{-1, 1}, {0, 7}, {5, 2}})
        EXPECT_EQ(Call("ds_exists", {handle, kind}).val, 0);
    EXPECT_TRUE(Errors().empty());

    // Destroying twice: lists and maps stay quiet, the other kinds report.
    Call("ds_list_destroy", {2});
    Call("ds_list_destroy", {2});
    EXPECT_TRUE(Errors().empty());
    // The kinds differ in what a missing handle returns: the list size is 0, the stack size
    // further down is undefined, and both report the same error.
    EXPECT_EQ(Call("ds_list_size", {2}).val, 0);
    EXPECT_EQ(LastError(), DS_MISSING_HANDLE_ERROR);
    Errors().clear();
    const ScopedValue stack = Call("ds_stack_create");
    Call("ds_stack_destroy", {stack});
    Call("ds_stack_destroy", {stack});
    EXPECT_EQ(LastError(), DS_MISSING_HANDLE_ERROR);
    Errors().clear();
    EXPECT_TRUE(Call("ds_stack_size", {stack}).Is(ValueKind::Undefined));
    EXPECT_EQ(LastError(), DS_MISSING_HANDLE_ERROR);

    // The sign is dropped, so -0.001 is stored as 0.001.
    Call("ds_set_precision", {-0.001});
    EXPECT_EQ(DS_Precision, 0.001);
}

TEST_F(DSBuiltinTest, MapResultsAndErrors)
{
    const ScopedValue m = Call("ds_map_create");
    EXPECT_EQ(Call("ds_map_add", {m, "k", 1}).val, 1);
    // Adding never overwrites: the second add returns 0 and the key keeps 1. Replacing returns 1
    // for a key that was there and 0 for one that was not.
    EXPECT_EQ(Call("ds_map_add", {m, "k", 2}).val, 0);
    EXPECT_EQ(Call("ds_map_replace", {m, "k", 3}).val, 1);
    EXPECT_EQ(Call("ds_map_replace", {m, "new", 4}).val, 0);
    // The post form returns the old value, here 3 from the replace above. A key that was absent
    // has no old value, so the new one comes back.
    EXPECT_EQ(Call("ds_map_set_post", {m, "k", 5}).val, 3);
    EXPECT_EQ(Call("ds_map_set_post", {m, "absent", 6}).val, 6);
    EXPECT_EQ(Call("ds_map_find_value", {m, "k"}).val, 5);
    EXPECT_TRUE(Call("ds_map_find_value", {m, "zz"}).Is(ValueKind::Undefined));

    // A destroyed map: the handle error, and set_pre still gives its value.
    const ScopedValue gone = Call("ds_map_create");
    Call("ds_map_destroy", {gone});
    EXPECT_EQ(Call("ds_map_set_pre", {gone, "k", 9}).val, 9);
    EXPECT_EQ(LastError(), DS_MISSING_HANDLE_ERROR);

    // Nesting: the value must name a structure; finds give the plain number.
    const ScopedValue list = Call("ds_list_create");
    Errors().clear();
    // This test's first list has handle 0, so the string "0" and the 32-bit integer 0 name it by
    // value and are still refused for their kind. The plain number 50 has the right kind but no
    // list behind it.
    for (ScopedValue bad : {ScopedValue("0"), I32(0), ScopedValue(50)})
    {
        EXPECT_EQ(Call("ds_map_add_list", {m, "l", bad}).val, 0);
        EXPECT_EQ(LastError(), "Invalid list index for value");
    }
    EXPECT_EQ(Call("ds_map_add_list", {m, "l", list}).val, 1);
    EXPECT_TRUE(Call("ds_map_is_list", {m, "l"}).ToBool());
    // The list mark is kept apart from the value, so a find returns kind 0, a plain number.
    EXPECT_EQ(Call("ds_map_find_value", {m, "l"}).kind, 0u);
    EXPECT_EQ(Call("ds_map_replace_list", {m, "l2", I32(int32_t(list.val))}).val, 0);
    EXPECT_EQ(Call("ds_map_replace_map", {m, "self", m}).val, 0);
    EXPECT_EQ(LastError(), "Unable to use same map for replace");

    // Keys into an array: appended after what the array holds; a number is refused.
    const ScopedValue small = Call("ds_map_create");
    // The map is still empty here, and the answer is undefined, not an empty array.
    EXPECT_TRUE(Call("ds_map_keys_to_array", {small}).Is(ValueKind::Undefined));
    for (const char* k : {"a", "b", "c"})
        Call("ds_map_add", {small, k, 0});
    ScopedValue& keys = Call("ds_map_keys_to_array", {small, MakeArray({1, 2})});
    ASSERT_TRUE(keys.Is(ValueKind::Array));
    ASSERT_EQ(keys.pArray->m_length, 5);
    // Slots 0 and 1 hold the numbers passed in, so slot 2 is the first appended key. It is "b"
    // although "a" was added first: keys come in the map's own order.
    EXPECT_STREQ(keys.pArray->m_Array[2].GetString(), "b");
    Errors().clear();
    EXPECT_TRUE(Call("ds_map_keys_to_array", {small, 3}).Is(ValueKind::Undefined));
    EXPECT_EQ(LastError(), "expected array got number\n");
}

TEST_F(DSBuiltinTest, ListsStacksQueuesAndPriorities)
{
    const ScopedValue l = Call("ds_list_create");
    // A handle without any value is reported with the missing-handle error, even though the list
    // exists.
    Call("ds_list_add", {l});
    EXPECT_EQ(LastError(), DS_MISSING_HANDLE_ERROR);
    Call("ds_list_add", {l, 7, 8, 9});
    // The list goes from 7, 8, 9 to 1, 8, 9 and then 1, 2, 9: post returns the old 7, pre the new
    // 2.
    EXPECT_EQ(Call("ds_list_set_post", {l, 0, 1}).val, 7);
    EXPECT_EQ(Call("ds_list_set_pre", {l, 1, 2}).val, 2);
    // A negative index is reported as a console line, not through the error list.
    Call("ds_list_set", {l, -1, 0});
    EXPECT_EQ(m_console.lines, "LIST " + std::to_string(int(l.val)) + " index is negative (-1)\n");
    // Marking returns the element's value, 9 at index 2. Index 3 is one past the end and gives -1,
    // and the list does not grow.
    EXPECT_EQ(Call("ds_list_mark_as_map", {l, 2}).val, 9);
    EXPECT_TRUE(Call("ds_list_is_map", {l, 2}).ToBool());
    EXPECT_FALSE(Call("ds_list_is_list", {l, 2}).ToBool());
    EXPECT_EQ(Call("ds_list_mark_as_list", {l, 3}).val, -1);
    EXPECT_TRUE(Call("ds_list_find_value", {l, 3}).Is(ValueKind::Undefined));

    const ScopedValue s = Call("ds_stack_create");
    Errors().clear();
    Call("ds_stack_push", {s});
    EXPECT_EQ(LastError(), DS_MISSING_HANDLE_ERROR);
    Call("ds_stack_push", {s, 1, 2, 3});
    for (double expected : {3.0, 2.0, 1.0})
        EXPECT_EQ(Call("ds_stack_pop", {s}).val, expected);
    EXPECT_TRUE(Call("ds_stack_pop", {s}).Is(ValueKind::Undefined));

    const ScopedValue q = Call("ds_queue_create");
    Errors().clear();
    // Unlike the list and the stack, a queue accepts a call without values quietly.
    Call("ds_queue_enqueue", {q});
    EXPECT_TRUE(Errors().empty());
    Call("ds_queue_enqueue", {q, 1, 2, 3});
    EXPECT_EQ(Call("ds_queue_head", {q}).val, 1);
    EXPECT_EQ(Call("ds_queue_tail", {q}).val, 3);
    EXPECT_EQ(Call("ds_queue_dequeue", {q}).val, 1);
    EXPECT_EQ(Call("ds_queue_size", {q}).val, 2);

    const ScopedValue p = Call("ds_priority_create");
    // On an empty priority queue deleting returns 0, while the two finds return undefined.
    EXPECT_EQ(Call("ds_priority_delete_min", {p}).val, 0);
    EXPECT_TRUE(Call("ds_priority_find_min", {p}).Is(ValueKind::Undefined));
    EXPECT_TRUE(Call("ds_priority_find_priority", {p, "x"}).Is(ValueKind::Undefined));
}

TEST_F(DSBuiltinTest, GridCellsBoundsAndReleaseMode)
{
    const ScopedValue g = Call("ds_grid_create", {3, 2});
    // Valid cells run from 0 to 2 across and 0 to 1 down, so column 3 is the first one outside.
    Call("ds_grid_set", {g, 3, 0, 1});
    EXPECT_EQ(m_console.lines, "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n");
    m_console.lines.clear();
    // Reading outside the grid prints the same line as writing, including the word "writing".
    EXPECT_TRUE(Call("ds_grid_get", {g, 0, 2}).Is(ValueKind::Undefined));
    EXPECT_EQ(m_console.lines, "Grid 0, index out of bounds writing [0,2] - size is [3,2]\n");
    Call("ds_grid_set", {g, 1, 1, 4});
    EXPECT_EQ(Call("ds_grid_set_post", {g, 1, 1, 9}).val, 4);
    EXPECT_EQ(Call("ds_grid_set_pre", {g, 1, 1, 8}).val, 8);

    // Release mode: no tests and no lines; cells outside the grid or unknown handles touch nothing.
    Builtin_SetReleaseMode(false);
    m_console.lines.clear();
    Call("ds_grid_set", {g, 2, 0, "fast"});
    EXPECT_STREQ(Call("ds_grid_get", {g, 2, 0}).GetString(), "fast");
    Call("ds_grid_set", {g, 300, -7, 1});
    Call("ds_grid_set", {42, 0, 0, 1});
    EXPECT_TRUE(Call("ds_grid_get", {g, -1, 99}).Is(ValueKind::Undefined));
    EXPECT_TRUE(Call("ds_grid_get", {-3, 0, 0}).Is(ValueKind::Undefined));
    EXPECT_EQ(m_console.lines, "");
    Builtin_SetReleaseMode(true);
    // The same write as at the start prints again, which shows that the checks are back on.
    Call("ds_grid_set", {g, 3, 0, 1});
    EXPECT_NE(m_console.lines, "");

    Call("ds_grid_destroy", {g});
    Errors().clear();
    // A destroyed grid answers width 0 and reports the error.
    EXPECT_EQ(Call("ds_grid_width", {g}).val, 0);
    EXPECT_EQ(LastError(), DS_MISSING_HANDLE_ERROR);
}
