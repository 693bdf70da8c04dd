// ds_grid container: cell layout, sizes, handle reuse, and the proxy that keeps stored script objects alive.
#include "Code/ObjectTestFixture.h"

#include "Support/DS_Common.h"
#include "Support/DS_Grid.h"

namespace
{

// Destroying the grids after each test lets the next one count handles from 0 again, which the
// handle test relies on.
class DSGridTest : public ObjectTest
{
  protected:
    void TearDown() override
    {
        DsGrid_DestroyAll();
        ObjectTest::TearDown();
    }
    static RValue ArrayValue(RefDynamicArrayOfRValue* array)
    {
        // The pointer and the kind are written directly, so building this value does not touch a
        // reference count.
        RValue v;
        v.pArray = array;
        v.kind = KindWord(ValueKind::Array);
        return v;
    }
};

} // namespace

TEST_F(DSGridTest, CellsAreStoredRowByRowAndStartAsZero)
{
    CDS_Grid grid(3, 2);
    // The index is y * width + x, here 1 * 3 + 2 = 5.
    EXPECT_EQ(grid.Cell(2, 1), &grid.m_cells[5]);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            ASSERT_TRUE(grid.Cell(x, y)->Is(ValueKind::Real));
            EXPECT_EQ(grid.Cell(x, y)->val, 0.0);
        }
    // One step over the left, right, top and bottom edge in turn. Reads give null and writes
    // report false.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}})
    {
        EXPECT_EQ(grid.Cell(x, y), nullptr);
        EXPECT_FALSE(grid.SetCell(x, y, RValue(1.0)));
    }
    RValue text;
    text.SetString("fish");
    ASSERT_TRUE(grid.SetCell(1, 1, text));
    RValue out;
    ASSERT_TRUE(grid.GetCell(1, 1, &out));
    EXPECT_STREQ(out.GetString(), "fish");
    EXPECT_FALSE(grid.GetCell(3, 1, &out));
    EXPECT_STREQ(out.GetString(), "fish"); // untouched outside the grid
    out.Free();
    text.Free();

    // Stored marks travel with the value.
    RValue marked(4.0);
    marked.kind |= KIND_FLAG_NESTED_MAP;
    grid.SetCell(0, 0, marked);
    // Real is kind 0, so a marked real has the flag as its whole kind word.
    EXPECT_EQ(grid.Cell(0, 0)->kind, KIND_FLAG_NESTED_MAP);
}

TEST_F(DSGridTest, ResizingReleasesTheCellsAndEmptySizesHaveNoStorage)
{
    CDS_Grid grid(2, 2);
    RValue text;
    text.SetString("a");
    grid.SetCell(1, 1, text);
    // Both sizes have four cells, and index 3 is (1,1) in the 2 by 2 grid and (3,0) in the 4 by 1
    // grid. The check below therefore looks at the index that held the text.
    grid.SetSize(4, 1);
    EXPECT_EQ(grid.Width(), 4);
    EXPECT_EQ(grid.Height(), 1);
    EXPECT_TRUE(grid.Cell(3, 0)->Is(ValueKind::Real));
    grid.SetSize(0, 5);
    EXPECT_EQ(grid.m_cells, nullptr);
    EXPECT_EQ(grid.Width(), 0);
    EXPECT_EQ(grid.Cell(0, 0), nullptr);
    grid.SetSize(-2, 3); // stored as given
    EXPECT_EQ(grid.Width(), -2);
    EXPECT_EQ(grid.Cell(0, 0), nullptr);
    text.Free();
}

TEST_F(DSGridTest, HandlesReuseTheLowestFreeSlotAndTheTableGrowsBySixteen)
{
    EXPECT_EQ(DsGrid_Create(1, 1), 0);
    EXPECT_EQ(DsGrid_Create(1, 1), 1);
    EXPECT_EQ(DsGrid_Create(1, 1), 2);
    // Slot 1 is now free below the used slot 2, so the next create must return 1 and not 3.
    // Destroying it a second time reports false.
    EXPECT_TRUE(DsGrid_Destroy(1));
    EXPECT_FALSE(DsGrid_Destroy(1));
    EXPECT_EQ(DsGrid_Get(1), nullptr);
    EXPECT_EQ(DsGrid_Create(2, 3), 1);
    ASSERT_NE(DsGrid_Get(1), nullptr);
    EXPECT_EQ(DsGrid_Get(1)->Height(), 3);
    int32_t count = 0;
    CDS_Grid** table = DS_GetGridTable(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(table[1], DsGrid_Get(1));
    // Fourteen more grids make 17, one more than a first block of sixteen can hold. The count
    // still tells the slots handed out, not the room in the table.
    for (int i = 3; i < 17; ++i)
        DsGrid_Create(1, 1);
    DS_GetGridTable(&count);
    EXPECT_EQ(count, 17);

    for (int32_t bad : {-1, 17, 1000})
        EXPECT_EQ(DsGrid_Get(bad), nullptr) << bad;
    Errors().clear();
    // Unlike DsGrid_Get, this lookup records an error as well as giving null. The list was cleared
    // just before, so it can be compared whole.
    EXPECT_EQ(DsGrid_GetChecked(-1), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Data structure with index does not exist."});
}

TEST_F(DSGridTest, GridSetCellTextStoresStringsOnlyInsideAnExistingGrid)
{
    const int32_t g = DsGrid_Create(2, 2);
    Grid_SetCellText(g, 1, 0, "12");
    Grid_SetCellText(g, 1, 0, "x\"y"); // replaces, releasing the old text
    Grid_SetCellText(g, 2, 0, "outside");
    Grid_SetCellText(g, 0, -1, "outside");
    // The table holds one grid, so g + 1 names none. This call and the two outside the edges must
    // leave the grid unchanged.
    Grid_SetCellText(g + 1, 0, 0, "no grid");
    CDS_Grid* grid = DsGrid_Get(g);
    ASSERT_TRUE(grid->Cell(1, 0)->Is(ValueKind::String));
    EXPECT_STREQ(grid->Cell(1, 0)->GetString(), "x\"y");
    EXPECT_TRUE(grid->Cell(0, 0)->Is(ValueKind::Real));
    EXPECT_EQ(grid->m_proxy, nullptr); // text needs no proxy
}

TEST_F(DSGridTest, AStoredArrayGetsAProxyThatKeepsItAliveUntilTheGridGoes)
{
    MakeWorld();
    const int32_t g = DsGrid_Create(2, 2);
    CDS_Grid* grid = DsGrid_Get(g);
    grid->SetCell(0, 0, RValue(3.0));
    EXPECT_EQ(grid->m_proxy, nullptr);

    RefDynamicArrayOfRValue* array = Array_Create();
    RValue value = ArrayValue(array);
    grid->SetCell(1, 1, value);
    // With the local value freed, the grid cell is what still refers to the array. The collector
    // has to reach it through the proxy, which was made when the array was stored.
    value.Free();
    DS_GCProxy* proxy = grid->m_proxy;
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->m_dsKind, int32_t(DsKind::Grid));
    EXPECT_EQ(proxy->Kind(), ObjectKind::Container);
    // Nothing refers to this struct. Its disappearance proves that the collection really ran, so
    // the survival of the array means something.
    QoObjectBase* garbage = Struct_New();
    GC_CollectAll();
    EXPECT_TRUE(IsLive(array));
    EXPECT_TRUE(IsLive(proxy));
    EXPECT_FALSE(IsLive(garbage));

    ASSERT_TRUE(DsGrid_Destroy(g));
    // The proxy outlives its grid until the next collection, so its kind is set to -1 to show that
    // there is no container behind it any more.
    EXPECT_EQ(proxy->m_dsKind, -1);
    GC_CollectAll();
    EXPECT_FALSE(IsLive(array));
    EXPECT_FALSE(IsLive(proxy));
}

TEST_F(DSGridTest, CollectorKindsAreArraysStructsAndAccessors)
{
    const struct
    {
        ValueKind kind;
        bool collector;
    } cases[] = {
        {ValueKind::Real, false},      {ValueKind::String, false}, {ValueKind::Array, true},  {ValueKind::Ptr, false},
        {ValueKind::Undefined, false}, {ValueKind::Object, true},  {ValueKind::Int32, false}, {ValueKind::Int64, false},
        {ValueKind::Accessor, true},   {ValueKind::Bool, false},   {ValueKind::Unset, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(DS_IsCollectorKind(KindWord(c.kind)), c.collector) << KindWord(c.kind);
        // A nesting flag in the kind word must not change the answer, so the flags have to be
        // masked off before the kind is compared.
        EXPECT_EQ(DS_IsCollectorKind(KindWord(c.kind) | KIND_FLAG_NESTED_LIST), c.collector);
    }
    // The sign is dropped. The precision is global, so the usual 1e-8 is put back before later
    // tests compare values.
    DS_SetPrecision(-0.001);
    EXPECT_EQ(DS_Precision, 0.001);
    DS_SetPrecision(1e-8);
}
