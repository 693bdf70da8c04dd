// What game_save, game_load and their buffer forms use of game snapshots. Scaffolding until snapshots are built:
// the default saves and loads nothing and says once that snapshots are missing.
#pragma once

#include <cstdint>

class GameSnapshots
{
  public:
    virtual ~GameSnapshots() = default;
    virtual void SaveFile(const char* name) = 0;
    virtual void LoadFile(const char* name) = 0; // queues the load
    virtual void SaveBuffer(int32_t buffer) = 0; // nothing when there is no such buffer
    virtual void LoadBuffer(int32_t buffer) = 0; // queues the load
};

// The implementation in force; null restores the missing-snapshot default.
GameSnapshots& GameSnapshot_Current();
void GameSnapshot_Install(GameSnapshots* snapshots);
