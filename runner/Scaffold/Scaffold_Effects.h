// Scaffold of layer effects (the effects manager and effect instances): what the effect built-ins need of it.
#pragma once

#include "Function/Function_Builtin.h"

// The default: an effect built-in raises "<name>: not available"; the debug console says once that effects are
// missing.
void EffectsScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS);

struct EffectsScaffold
{
    // The built-ins that make or read effect instances (fx_create ... fx_set_single_layer), called with the
    // built-in's name and its arguments.
    void (*builtin)(const char* name, PW_BUILTIN_ARGS) = &EffectsScaffold_NotAvailable;
};
extern EffectsScaffold g_EffectsScaffold;

// Puts the default back into every null hook.
void EffectsScaffold_Install();
