// The sequence built-ins scaffold's default.
#include "Scaffold/Scaffold_Sequences.h"

#include "Scaffold/Scaffold.h"

// One hook serves the whole family of built-ins, so an implementation has to pick the operation by
// the name it is given.
SequencesScaffold g_SequencesScaffold;

void SequencesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable("Sequences", name);
}

void SequencesScaffold_Install()
{
    SequencesScaffold& h = g_SequencesScaffold;
    if (!h.builtin) h.builtin = &SequencesScaffold_NotAvailable;
}
