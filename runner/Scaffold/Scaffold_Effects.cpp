// The effect scaffold's default.
#include "Scaffold/Scaffold_Effects.h"

#include "Scaffold/Scaffold.h"

// Holds the two effect hooks, whose defaults apply nothing and report under the one name
// "Effects". Installing again refills a null hook and leaves a set one alone.
EffectsScaffold g_EffectsScaffold;

void EffectsScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable("Effects", name);
}

void EffectsScaffold_NoLayerMethod(const RValue&, const char*, int32_t)
{
    // The layer is left as it is, and the method name is not looked at.
    Scaffold_Missing("Effects", "layer effects are not applied");
}

void EffectsScaffold_Install()
{
    if (!g_EffectsScaffold.callLayerMethod) g_EffectsScaffold.callLayerMethod = &EffectsScaffold_NoLayerMethod;
    if (!g_EffectsScaffold.builtin) g_EffectsScaffold.builtin = &EffectsScaffold_NotAvailable;
}
