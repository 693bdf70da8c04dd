// The effect scaffold's default.
#include "Scaffold/Scaffold_Effects.h"

#include "Scaffold/Scaffold.h"

EffectsScaffold g_EffectsScaffold;

void EffectsScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable("Effects", name);
}

void EffectsScaffold_Install()
{
    if (!g_EffectsScaffold.builtin) g_EffectsScaffold.builtin = &EffectsScaffold_NotAvailable;
}
