// The remote debugger link: a debug server on 127.0.0.1 (made only when the runner is started with
// "-remotedebug <port>"), one debugger at a time that must pass the engine's handshake and run as the same user,
// its requests (each read and checked whole before anything acts on it; a bad one closes the link), the pause and
// step machinery, the per-frame service, the debugger thread around modal dialogs and the output capture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RValue;
class qoSocket;

// "Debug Init Remote Interface": with a port (0 picks a free one) the debug server is made and the runner waits for a
// debugger at start; negative leaves the link idle. False when the server could not be started.
bool Debug_InitRemoteInterface(int port);
// The port the debug server listens on, or -1 without a server.
int Debug_ServerPort();
// The start-up wait: services the link until a debugger has connected and sent its breakpoints (or the window asks
// the game to quit). Nothing without a server.
void Debug_WaitForDebuggerAtStart();
// Waits up to timeoutMs for the debugger (a request or a connection) and answers what came.
void Debug_WaitForDebugger(int timeoutMs);
// The per-frame service (also from the interpreter now and then).
void Debug_Update();
// Holds the game while the debugger keeps it stopped: 1 when a step was asked for, 0 when resumed or quitting.
int Debug_WaitForResume();
bool Debug_IsConnected();
void Debug_SetConnected(bool connected);
bool Debug_IsPaused();
void Debug_SetPaused(bool paused);
// A game restart is done: breakpoints are written again.
void Debug_RearmAfterRestart();
// A runtime error while a debugger is connected: kept for the state view, and the game is held.
void Debug_HoldForError(const char* text);
// Around a modal dialog while a debugger is connected: a thread keeps answering the debugger.
void Debug_StartThread();
void Debug_StopThread();
// Every console line while a debugger is connected (at most 32,766 characters are kept until the next reply).
void Debug_CaptureOutput(const char* text);
// Evaluates a breakpoint condition record; false when it could not be evaluated.
bool Debug_EvaluateCondition(const void* condition, int32_t size, RValue* result);
// Fills the interpreter's debugger hooks (VM/VM_DebuggerHooks.h): the link, breakpoint conditions, the debug
// information's line tables and the listing.
void Debug_RegisterInterpreterHooks();
// Shutdown: the thread is joined, the server and its client freed.
void Debug_Shutdown();

// The server's side of the link (main thread, or the debugger thread while a dialog is open).
// Whether a connection to the debug server comes from a process of this game's user (checked when it is accepted,
// before any greeting); says so when it does not.
bool Debug_PeerAllowed(qoSocket* client);
// A debugger client passed the handshake; false refuses it (another user's process).
bool Debug_ClientConnected(qoSocket* client);
void Debug_ClientDisconnected(qoSocket* client);
// One packet from the debugger. A request that fails its checks closes the client.
void Debug_ProcessPacket(qoSocket* client, const uint8_t* data, size_t length);

// Builds the reply of one checked request without a socket (the fuzz target and tests): the bytes that would be
// sent, empty when the request has no reply; *refused tells a request the link would close on.
std::string Debug_HandlePacketForTest(const uint8_t* data, size_t length, bool* refused);
// Tests only: while set, a break calls this instead of servicing the socket (it decides when to resume).
extern void (*g_DebugHoldForTest)();
