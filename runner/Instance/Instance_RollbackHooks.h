// What instances and rooms read of rollback multiplayer play: the managed-object guard (shared with the variable
// access, Code/Variable_Access.h) and the rollback frames; the rollback code writes these.
#pragma once

#include "Variable/Variable_Access.h"

#include <cstdint>

// The guard: `active` while a rollback multiplayer game runs (destroys of managed instances then wait for their
// frame); `readOnlyCounter` raised around the rollback step's phases in which managed instances must not be created,
// changed or destroyed; `reason` tells why (appended to the creation message).
inline bool Rollback_Mode()
{
    return g_ManagedObjectGuard.active;
}
inline bool Rollback_GuardRaised()
{
    return g_ManagedObjectGuard.readOnlyCounter != 0;
}
inline const char* Rollback_GuardReason()
{
    return g_ManagedObjectGuard.reason ? g_ManagedObjectGuard.reason : "";
}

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
