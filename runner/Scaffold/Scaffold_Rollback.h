// Scaffold of rollback play (sessions, saved frames, player input): its built-in variables.
#pragma once

// Hands the read-only rollback_ built-ins to the built-in variable table (before Variable_InitBuiltins
// runs). Until rollback play exists they read what a game without a session sees (frames 0 and -1, event 0, no event
// parameter, not running, no server) and the first read says in the debug console that rollback play is missing.
// Rollback play replaces them by providing its own table.
void RollbackScaffold_ProvideVariables();
