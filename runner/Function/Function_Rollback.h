// The rollback built-ins.
#pragma once

// The built-in functions and variables.
void InitRollbackFunctions();
void InitRollbackVariables();
