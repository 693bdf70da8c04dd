// Scaffold of the sequence and animation-curve built-ins: the family's script views are not built yet.
#pragma once

#include "Function/Function_Builtin.h"

// The default: a sequence or curve built-in raises "<name>: not available".
void SequencesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS);

struct SequencesScaffold
{
    // The sequence and animation-curve built-ins (sequence_length ... sequence_instance_override_object), called
    // with the built-in's name and its arguments.
    void (*builtin)(const char* name, PW_BUILTIN_ARGS) = &SequencesScaffold_NotAvailable;
};
extern SequencesScaffold g_SequencesScaffold;

// Puts the default back into every null hook.
void SequencesScaffold_Install();
