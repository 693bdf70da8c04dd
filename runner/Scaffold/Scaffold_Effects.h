// Scaffold of layer effects (the effects manager and effect instances): what the effect built-ins need of it.
#pragma once

#include "Function/Function_Builtin.h"

// The default: an effect built-in raises "<name>: not available"; the debug console says once that effects are
// missing.
void EffectsScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS);

// The default of the layer methods: no layer has an effect host; the debug console says once that effects are
// missing.
void EffectsScaffold_NoLayerMethod(const RValue& effect, const char* method, int32_t layerId);

struct EffectsScaffold
{
    // Effect_CallMethod on the host of a layer's effect value: the host's method ("layer_begin", "layer_end") with the
    // layer id as its one argument; nothing when the value holds no effect instance with a host or the host has no
    // such method.
    void (*callLayerMethod)(const RValue& effect, const char* method, int32_t layerId) = &EffectsScaffold_NoLayerMethod;
    // The built-ins that make or read effect instances (fx_create ... fx_set_single_layer), called with the
    // built-in's name and its arguments.
    void (*builtin)(const char* name, PW_BUILTIN_ARGS) = &EffectsScaffold_NotAvailable;
};
extern EffectsScaffold g_EffectsScaffold;

// Puts the default back into every null hook.
void EffectsScaffold_Install();
