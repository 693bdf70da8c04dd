/*
 * Defines the single run-state record, which starts from its in-class defaults.
 */
#include "Variable/Variable_RunState.h"

RunState g_RunState;
