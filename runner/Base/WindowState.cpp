/*
 * Defines the shared window globals; the pointer table starts zeroed, all records free.
 */
#include "Base/WindowState.h"

WindowSetup g_WindowSetup;
WindowState g_WindowState;
PointerRecord g_PointerTable[POINTER_TABLE_SIZE];
