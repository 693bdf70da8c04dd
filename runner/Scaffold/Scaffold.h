// Scaffolding for subsystems that are not built yet. Each missing subsystem has one header in this folder with the
// hooks its future owner fills (and deletes once it is built). Every hook starts as a default that says once in the
// debug console which subsystem is missing, so nothing is skipped silently and no call site tests for null.
#pragma once

// Writes "<subsystem> is not available: <what>" to the debug console the first time the subsystem is named; later
// calls for the same subsystem say nothing.
void Scaffold_Missing(const char* subsystem, const char* what);
// Whether Scaffold_Missing has named the subsystem since the last reset.
bool Scaffold_Reported(const char* subsystem);
// Forgets which subsystems have been named (tests, and the runner's reset between runs).
void Scaffold_ResetReports();

// The one start-up place of the scaffolding: every scaffold hook that is still null gets its loud default.
// Runner_Init calls it before anything can reach a hook.
void Scaffold_Install();
