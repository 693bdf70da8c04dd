// HTTP requests: transfers on worker threads (at most eight at once), completed through the pending list as event 62.
#pragma once

#include "IO/Async.h"

#include <cstdint>

// Starts a GET whose completion runs `process` (user data handed to it); the request id.
int32_t Http_Get(const char* url, AsyncProcessFn process, void* user);
// First in every async phase: records whose thread ended become complete (status 7), and waiting requests start,
// oldest first.
void Http_PollThreads();
// Transfers running now (tests).
int32_t Http_RunningCount();
// Stops every transfer and joins its thread (the end of a run).
void Http_Shutdown();
// Registers the six http_* built-ins (a step of the file family's registrar).
void Http_RegisterBuiltins();
