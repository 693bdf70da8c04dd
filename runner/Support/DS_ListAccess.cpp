// The missing-ds_list default of the list access: no list exists, and the first question says so once.
#include "Support/DS_ListAccess.h"

#include "Platform/Console.h"

namespace
{

class MissingDsList final : public DsListAccess
{
  public:
    bool Exists(int32_t) override
    {
        if (!m_told && g_DebugConsole)
        {
            m_told = true;
            g_DebugConsole->Output("ds_list is not built yet: no list exists\n");
        }
        return false;
    }
    void Append(int32_t, const RValue&) override {}

  private:
    bool m_told = false;
};

MissingDsList g_Missing;
DsListAccess* g_Current = &g_Missing;

} // namespace

DsListAccess& DsList_Access()
{
    return *g_Current;
}

void DsList_InstallAccess(DsListAccess* access)
{
    g_Current = access ? access : &g_Missing;
}
