// The rollback frames that instances read (rollback play writes them).
#include "Instance/Instance_RollbackHooks.h"

int64_t Rollback_CurrentFrame = 0;
int64_t Rollback_SyncFrame = 0;
