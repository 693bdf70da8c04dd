// The missing-snapshot default: game saves and loads do nothing, and the first one says so once.
#include "IO/IO_SnapshotHooks.h"

#include "Platform/Console.h"

namespace
{

class MissingSnapshots final : public GameSnapshots
{
  public:
    void SaveFile(const char*) override { Tell(); }
    void LoadFile(const char*) override { Tell(); }
    void SaveBuffer(int32_t) override { Tell(); }
    void LoadBuffer(int32_t) override { Tell(); }

  private:
    void Tell()
    {
        if (m_told || !g_DebugConsole) return;
        m_told = true;
        g_DebugConsole->Output("Game snapshots are not built yet: game_save and game_load do nothing\n");
    }
    bool m_told = false;
};

MissingSnapshots g_Missing;
GameSnapshots* g_Current = &g_Missing;

} // namespace

GameSnapshots& GameSnapshot_Current()
{
    return *g_Current;
}

void GameSnapshot_Install(GameSnapshots* snapshots)
{
    g_Current = snapshots ? snapshots : &g_Missing;
}
