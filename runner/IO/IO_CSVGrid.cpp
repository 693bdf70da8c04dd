// CSV files loaded into a new grid: the sandboxed read around the CSV parser, cells stored as text.
#include "IO/IO_CSVGrid.h"

#include "Base/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Grid.h"
#include "Support/Support_CSV.h"

namespace
{

class GridSink : public CSVSink
{
  public:
    bool Begin(int width, int rows) override
    {
        m_grid = DsGrid_Create(width, rows);
        return DsGrid_Get(m_grid) != nullptr;
    }
    void Field(int column, int row, const char* text) override { Grid_SetCellText(m_grid, column, row, text); }

    int32_t m_grid = -1;
};

} // namespace

int32_t CSV_LoadGrid(const char* name)
{
    char* text = nullptr;
    if (LoadSave_SaveFileExists(name))
        text = LoadSave_ReadSaveFile(name, nullptr);
    else if (LoadSave_BundleFileExists(name))
        text = LoadSave_ReadBundleFile(name, nullptr);
    if (text == nullptr) return -1;
    GridSink sink;
    const bool loaded = CSV_Parse(text, sink);
    MemoryManager_Free(text);
    return loaded ? sink.m_grid : -1;
}
