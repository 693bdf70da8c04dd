// What instances and rooms read of rollback multiplayer play; the rollback code writes these.
#pragma once

#include <cstdint>

// True while a rollback multiplayer game runs (destroys of managed instances wait for their frame).
extern bool Rollback_Mode;
// Raised around the rollback step's phases in which managed instances must not be created, changed or destroyed.
extern int32_t Rollback_ManagedGuard;
// Why the guard is raised now (appended to the creation message); never null.
extern const char* Rollback_GuardReason;
// The current rollback frame, and the frame up to which pending rollback destroys are due.
extern int64_t Rollback_CurrentFrame;
extern int64_t Rollback_SyncFrame;

inline int64_t Rollback_GetFrame()
{
    return Rollback_CurrentFrame;
}
inline int64_t Rollback_GetSyncFrame()
{
    return Rollback_SyncFrame;
}
