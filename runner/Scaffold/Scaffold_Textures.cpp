// The texture scaffold's default.
#include "Scaffold/Scaffold_Textures.h"

#include "Scaffold/Scaffold.h"

// The tile-set texture built-ins share one hook, whose default passes the built-in's name on to
// the report and writes nothing to result.
TexturesScaffold g_TexturesScaffold;

void TexturesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable("Textures", name);
}

void TexturesScaffold_Install()
{
    if (!g_TexturesScaffold.builtin) g_TexturesScaffold.builtin = &TexturesScaffold_NotAvailable;
}
