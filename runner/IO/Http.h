// HTTP requests: transfers on worker threads (at most eight at once), completed through the pending list as event 62.
#pragma once

#include "Support/Async.h"

#include <cstdint>

// Starts a GET whose completion runs `process` (user data handed to it); the request id.
int32_t Http_Get(const char* url, AsyncProcessFn process, void* user);
// Starts a request for another subsystem (the extension interface): `headers` holds "Name: value" lines separated by
// line ends (null: none); `body` is null for none, a NUL-terminated text when bodySize is negative, else bodySize
// bytes. The completion runs `process`; `cleanup` (may be null) runs when the record is freed. The request id, or -1
// for a URL that is not http or https.
int32_t Http_Request(const char* url, const char* method, const char* headers, const void* body, int32_t bodySize,
                     AsyncProcessFn process, AsyncCleanupFn cleanup, void* user);
// First in every async phase: records whose thread ended become complete (status 7), and waiting requests start,
// oldest first.
void Http_PollThreads();
// Transfers running now (tests).
int32_t Http_RunningCount();
// Stops every transfer and joins its thread (the end of a run).
void Http_Shutdown();
// Registers the six http_* built-ins (a step of the file family's registrar).
void Http_RegisterBuiltins();
