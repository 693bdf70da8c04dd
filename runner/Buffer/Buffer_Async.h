// Asynchronous buffer saves and loads, alone or gathered into a named group; each request completes at the next async
// phase with event 72.
#pragma once

#include "Value/Value_Builtin.h"

void F_BufferSaveAsync(PW_BUILTIN_ARGS);
void F_BufferLoadAsync(PW_BUILTIN_ARGS);
void F_BufferAsyncGroupBegin(PW_BUILTIN_ARGS);
void F_BufferAsyncGroupEnd(PW_BUILTIN_ARGS);
void F_BufferAsyncGroupOption(PW_BUILTIN_ARGS);

// Forgets the open group and its pending entries (teardown, tests).
void BufferAsync_Reset();
