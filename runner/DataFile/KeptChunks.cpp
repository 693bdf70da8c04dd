/*
 * Defines the one shared KeptChunks object, which starts with nothing kept.
 */
#include "DataFile/KeptChunks.h"

KeptChunks g_KeptChunks;
