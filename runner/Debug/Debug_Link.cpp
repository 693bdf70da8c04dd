// The debugger link: server, connection, request dispatch, pause and step, the per-frame service, the debugger
// thread and the output capture.
#include "Debug/Debug_Link.h"

#include "Base/DebugEventLog.h"
#include "Debug/Debug_Lines.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Reply.h"
#include "Host/Socket/Socket.h"
#include "Input/IO_Input.h"
#include "Network/Network_Server.h"
#include "Network/Network_Socket.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "DataFile/LoadedGame.h"
#include "Base/Pacing.h"
#include "Room/Room_Main.h"
#include "Base/WindowAccess.h"
#include "Variable/Variable_RunState.h"
#include "Value/RValue.h"
#include "VM/VM_Debug.h"
#include "VM/VM_Exec.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// When set, Debug_WaitForResume calls this once in place of its loop over window and server.
void (*g_DebugHoldForTest)() = nullptr;

namespace
{

// Bytes of console text kept between two replies that collect it.
constexpr size_t kOutputLimit = 32766;
constexpr size_t kSampleLimit = 128;

// All state of the link, shared by the main thread and the debugger thread.
struct Link
{
    std::unique_ptr<qoServer> server;
    // Not owned here: set once a connection is accepted and cleared when it ends.
    qoSocket* client = nullptr;
    bool connected = false;
    bool paused = false;
    // True from the start of listening until a debugger has connected.
    bool waiting = false;
    // Set by the first breakpoint request, even an empty one; the wait at the start holds for it.
    bool breakpointsReceived = false;
    // Acted on in Debug_Update once the debugger has disconnected.
    bool quitRequested = false;
    int64_t lastService = 0;
    int32_t picked = -1;
    bool mouseWasDown = false;
    // Frame rates are kept in one of two forms, chosen by NewerData: the single samples here, or
    // the sum and count below.
    std::vector<float> samples;
    double fpsTotal = 0;
    int32_t fpsCount = 0;
    std::string output;
    std::string errorText;
    // Condition records of the breakpoints, by code address (the breakpoint table points into them).
    std::map<uint32_t*, std::vector<uint8_t>> conditions;
    std::thread thread;
    std::mutex termMutex;
    bool stop = false;
    // Requests are answered from one thread at a time (main, or the debugger thread while a dialog is open).
    std::recursive_mutex serviceLock;
};

Link& L()
{
    static Link link;
    return link;
}

bool NewerData()
{
    return g_LoadedGame.firstPass.header.Version2();
}

void SinkOutput(const char* text)
{
    Debug_CaptureOutput(text);
}

// Waits up to timeoutMs for the debugger or a new connection, then services them.
void PollServer(int timeoutMs)
{
    Link& l = L();
    if (!l.server) return;
    // Held through the wait as well, so the other thread may stand here for up to timeoutMs before
    // its own poll.
    std::lock_guard<std::recursive_mutex> lock(l.serviceLock);
    if (timeoutMs > 0) l.server->WaitReadable(timeoutMs);
    l.server->Poll();
}

void SendReply(qoSocket* client, Buffer_Standard& reply)
{
    // BeginReply left 0 at offset 4 because the size was not known yet. It counts the whole
    // packet: a DEBUG_PICKED reply is 12 bytes of head plus 4, so 16.
    Reply_PatchU32(&reply, 4, uint32_t(reply.UsedSize()));
    if (client) client->Send(reply.Data(), size_t(reply.UsedSize()));
}

void BeginReply(Buffer_Standard& reply, uint32_t command)
{
    // Both the position and the used size go back to zero, since Debug_ProcessPacket uses one
    // buffer for all its replies.
    reply.Seek(0, 0);
    reply.m_usedSize = 0;
    Reply_U32(&reply, DEBUG_PACKET_MAGIC);
    Reply_U32(&reply, 0);
    Reply_U32(&reply, command);
}

// Runs with the break words taken out of the code, which Handle sees to before it dispatches.
void SetBreakpoints(const DebugRequest& q)
{
    Link& l = L();
    l.breakpointsReceived = true;
    for (const DebugBreakpointChange& b : q.breakpoints)
    {
        auto* address = reinterpret_cast<uint32_t*>(uintptr_t(b.address));
        // Only instruction starts of prepared code take a breakpoint; anything else is ignored.
        if (!VM_IsInstructionStart(address)) continue;
        if (b.set)
        {
            // The condition is copied into the map first because the breakpoint table keeps a
            // pointer to its bytes, and the request is gone after this packet. Map nodes do not
            // move, so other breakpoints can come and go without disturbing it.
            auto& stored = l.conditions[address];
            stored = b.condition;
            if (!Debug_AddBreakpoint(address, int32_t(stored.size()), stored.empty() ? nullptr : stored.data()))
                l.conditions.erase(address);
        }
        else
        {
            // The table must let go of the address before the condition bytes it points to are
            // freed.
            Debug_RemoveBreakpoint(address);
            l.conditions.erase(address);
        }
    }
}

// Records where the step starts (source, line and call depth) before releasing the hold. Without a
// running function it records line -1 and depth 0.
void Step(int32_t mode)
{
    VMExec* e = g_pCurrentVMExec;
    if (e)
    {
        g_DebugStep.source = VM_RunSource(e);
        g_DebugStep.line = Code_SourceLineAt(VM_RunLineTable(e), e->current, VM_RunSource(e));
        g_DebugStep.depth = Debug_CallDepth(e);
    }
    else
    {
        g_DebugStep.source = nullptr;
        g_DebugStep.line = -1;
        g_DebugStep.depth = 0;
    }
    L().paused = false;
    g_RunState.debuggerWait = false;
    // A mode of 0 or more is what makes Debug_WaitForResume return 1.
    g_DebugStep.mode = mode;
}

// Builds the reply of a checked request into `reply`; false when the command sends nothing.
bool Dispatch(const DebugRequest& q, Buffer_Standard& reply)
{
    Link& l = L();
    switch (q.command)
    {
    case DEBUG_HELLO:
        BeginReply(reply, q.command);
        Debug_WriteHello(&reply);
        return true;
    case DEBUG_PAUSE:
        // Besides what Debug_SetPaused(true) does, this raises g_DebugStep.pause, which
        // Debug_SetPaused(false) lowers again.
        g_Profiler.SetSuspended(true);
        l.paused = true;
        g_RunState.debuggerWait = true;
        g_DebugStep.pause = true;
        g_DebugStep.line = -1;
        g_DebugStep.source = nullptr;
        return false;
    case DEBUG_RESUME:
        Debug_SetPaused(false);
        return false;
    case DEBUG_STEP:
        Step(q.stepMode);
        return false;
    case DEBUG_SET_BREAKPOINTS:
        SetBreakpoints(q);
        return false;
    case DEBUG_RESTART:
        // Breakpoints stay disabled until Debug_RearmAfterRestart clears this flag.
        g_DebugStep.breakpointsDisabled = true;
        Debug_DisarmBreakpoints();
        Game_RequestRestart();
        // A held game has to be let go, or it would not get as far as the restart.
        if (l.paused) Debug_SetPaused(false);
        return false;
    case DEBUG_PICKED:
        BeginReply(reply, q.command);
        Reply_U32(&reply, uint32_t(l.picked));
        return true;
    case DEBUG_QUIT:
        l.quitRequested = true;
        g_DebugConsole->Output("Got Debugger quit command\n");
        return false;
    case DEBUG_DEBUG_INFO:
        BeginReply(reply, q.command);
        Debug_WriteQoDebug(&reply);
        g_DebugConsole->Output("Debug_SendQoDebug: packet size %d\n", reply.UsedSize());
        return true;
    // One head for the whole batch, then the count, then each command's number followed by its
    // answer. DEBUG_PICKED is answered here because the picked instance is kept in the link.
    case DEBUG_BATCH:
        BeginReply(reply, q.command);
        Reply_U32(&reply, uint32_t(q.batch.size()));
        for (const DebugRequest& sub : q.batch)
        {
            Reply_U32(&reply, sub.command);
            if (sub.command == DEBUG_PICKED)
                Reply_U32(&reply, uint32_t(l.picked));
            else
                Debug_WriteCommand(&reply, sub);
        }
        return true;
    case DEBUG_STATUS:
    case DEBUG_INSTANCES:
    case DEBUG_STRUCTS:
    case DEBUG_WATCHES:
    case DEBUG_STATE:
    case DEBUG_ARRAYS:
    case DEBUG_DATA_STRUCTURES:
    case DEBUG_BUFFERS:
    case DEBUG_SET_ELEMENT:
    case DEBUG_PIXELS:
        BeginReply(reply, q.command);
        Debug_WriteCommand(&reply, q);
        return true;
    default:
        // An unknown command gets no reply, but Handle still reports success, so the connection
        // stays open.
        g_DebugConsole->Output("ProcessDebugPacket called with unknown command %d\n", int(q.command));
        return false;
    }
}

// Checks and answers one packet; false when the request was refused.
bool Handle(const uint8_t* data, size_t length, Buffer_Standard& reply, bool* replied)
{
    *replied = false;
    DebugRequest q;
    std::string why;
    // The whole packet is checked before any of it is carried out. On a refusal nothing has been
    // changed, and Debug_ProcessPacket marks the connection for closing.
    if (!Debug_ParseRequest(data, length, NewerData(), &q, &why))
    {
        g_MainConsole->Output("Debugger request refused (%s): closing the debugger link\n", why.c_str());
        return false;
    }
    // The table changes only while the code holds its own words; the break words go back only where they were (a
    // game held at a break keeps them out until the broken instruction has run).
    const bool armed = Debug_BreakpointsArmed();
    Debug_DisarmBreakpoints();
    *replied = Dispatch(q, reply);
    if (armed) Debug_ArmBreakpoints();
    return true;
}

void PickInstance()
{
    Link& l = L();
    // The game's steps are held: the window's own copy of the mouse is current.
    const bool down = g_WindowInput.mouseButton != 0;
    // Picks when the button goes down, not while it is held, so one click gives one pick.
    if (down && !l.mouseWasDown) l.picked = Debug_PickAt(g_WindowInput.mouseX, g_WindowInput.mouseY);
    l.mouseWasDown = down;
}

// Polls until told to stop. The flag is read in a scope of its own so that termMutex is free
// during the poll and Debug_StopThread can set it meanwhile.
void ThreadBody()
{
    Link& l = L();
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(l.termMutex);
            if (l.stop) return;
        }
        PollServer(16);
    }
}

} // namespace

// ---- Set-up and service ----

bool Debug_InitRemoteInterface(int port)
{
    Link& l = L();
    // No port asked for, or a server already there, counts as success.
    if (port < 0 || l.server) return true;
    auto server = std::make_unique<qoServer>(false);
    // One debugger at a time, on this machine only.
    if (server->Start(eSocketType_tcp, port, 1, true) != 0)
    {
        g_MainConsole->Output("Debugger: cannot listen on 127.0.0.1:%d\n", port);
        return false;
    }
    // Handed to the link after listening has succeeded, so a failed start leaves no server behind
    // and a later call can try again.
    l.server = std::move(server);
    l.waiting = true;
    g_MainConsole->Output("Debugger: listening on 127.0.0.1:%d\n", l.server->Listener()->port);
    return true;
}

int Debug_ServerPort()
{
    Link& l = L();
    return l.server ? l.server->Listener()->port : -1;
}

void Debug_WaitForDebuggerAtStart()
{
    Link& l = L();
    if (!l.server || !l.waiting) return;
    g_MainConsole->Output("Waiting for debugger to connect...\n");
    // A connection alone is not enough: the breakpoints must have arrived too, so that they are
    // known before the game goes on. Debug_Update can also end the wait by removing the server
    // after a quit request.
    while (l.server && (l.waiting || !l.breakpointsReceived) && !g_RunState.quit)
    {
        Window_ProcessMessages();
        // A request to end (the window closed, SIGTERM or SIGINT) ends the wait and the run.
        if (Window_QuitPosted())
        {
            g_MainConsole->Output("Stopped while waiting for the debugger\n");
            g_RunState.quit = true;
            g_RunState.running = false;
            break;
        }
        PollServer(50);
        Debug_Update();
    }
}

void Debug_WaitForDebugger(int timeoutMs)
{
    PollServer(timeoutMs);
}

// Break words are taken out before requests are served and put back afterwards, so requests are
// handled on unmodified code.
void Debug_Update()
{
    Link& l = L();
    if (!l.server) return;
    l.lastService = int64_t(Timing_GetMicroseconds());
    Debug_DisarmBreakpoints();
    PollServer(0);
    Debug_ArmBreakpoints();
    if (l.waiting && !l.paused && l.connected) l.waiting = false;
    if (l.paused)
        PickInstance();
    else if (l.connected)
    {
        const float fps = float(g_FrameLoop.fpsReal);
        if (NewerData())
        {
            // After 128 samples further ones are dropped until DebugLink_WriteFrameSamples empties
            // the list.
            if (l.samples.size() < kSampleLimit) l.samples.push_back(fps);
        }
        else
        {
            l.fpsTotal += fps;
            ++l.fpsCount;
        }
    }
    // Needs both the quit request and the disconnect. Dispatch just raises the flag, so the server
    // is not destroyed while a packet is being handled.
    if (!l.connected && l.quitRequested)
    {
        g_DebugConsole->Output("Killing debug server\n");
        l.quitRequested = false;
        std::lock_guard<std::recursive_mutex> lock(l.serviceLock);
        l.server.reset();
        l.client = nullptr;
    }
}

// Holds the game while still serving window and debugger. Returns 1 when a step was asked for, and
// 0 on a resume, a lost connection, a removed server or the end of the run.
int Debug_WaitForResume()
{
    Link& l = L();
    l.paused = true;
    if (g_DebugHoldForTest)
    {
        g_DebugHoldForTest();
        const int stepped = g_DebugStep.mode >= 0 ? 1 : 0;
        l.paused = false;
        return stepped;
    }
    do
    {
        PickInstance();
        l.lastService = int64_t(Timing_GetMicroseconds());
        Window_ProcessMessages();
        PollServer(20);
        // Step clears `paused` too, so the mode is tested first to tell a step from a plain
        // resume.
        if (g_DebugStep.mode >= 0) return 1;
    } while (l.paused && l.server && l.connected && !g_RunState.quit);
    return 0;
}

bool Debug_IsConnected()
{
    return L().connected;
}

void Debug_SetConnected(bool connected)
{
    Link& l = L();
    l.connected = connected;
    g_DebugConsole->Output(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    // Console text is captured only while a debugger is there to collect it.
    Console_SetDebuggerSink(connected ? &SinkOutput : nullptr);
    if (!connected)
    {
        // The debugger can switch the frame wait off through DebugLink_SetFrameWait, so its
        // leaving switches it on again.
        g_FrameLoop.frameWait = true;
        g_Profiler.SetEnabled(false);
    }
}

bool Debug_IsPaused()
{
    return L().paused;
}

void Debug_SetPaused(bool paused)
{
    Link& l = L();
    l.paused = paused;
    g_RunState.debuggerWait = paused;
    g_Profiler.SetSuspended(paused);
    // Forgets the line and source recorded for stepping, whichever way the state changes.
    g_DebugStep.line = -1;
    g_DebugStep.source = nullptr;
    if (!paused)
    {
        g_DebugStep.pause = false;
        Window_BringToFront();
    }
}

// Counterpart of the DEBUG_RESTART request, which disabled and removed the breakpoints.
void Debug_RearmAfterRestart()
{
    if (!L().server) return;
    g_DebugStep.breakpointsDisabled = false;
    Debug_ArmBreakpoints();
}

void Debug_HoldForError(const char* text)
{
    Link& l = L();
    l.errorText = text ? text : "";
    // A step mode left from before would end the hold on the first turn of the loop.
    g_DebugStep.mode = -1;
    Debug_WaitForResume();
}

void Debug_StartThread()
{
    Link& l = L();
    g_Profiler.SetSuspended(true);
    // A joinable thread is one already started, and a second is not made.
    if (!l.server || l.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(l.termMutex);
        // Cleared before the thread starts; a flag left from an earlier stop would end it at once.
        l.stop = false;
    }
    l.thread = std::thread(ThreadBody);
}

void Debug_StopThread()
{
    Link& l = L();
    g_Profiler.SetSuspended(false);
    if (!l.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(l.termMutex);
        l.stop = true;
    }
    // Joined after termMutex is released: ThreadBody needs that mutex to see the flag, so joining
    // under it would deadlock.
    l.thread.join();
}

void Debug_CaptureOutput(const char* text)
{
    Link& l = L();
    if (!text) return;
    const size_t n = std::strlen(text);
    // A text that does not fit is dropped whole, not cut: with 32760 bytes held, 10 more are
    // refused but 6 still fit.
    if (l.output.size() + n > kOutputLimit) return;
    l.output.append(text, n);
}

void Debug_RegisterInterpreterHooks()
{
    g_VMDebugger.isConnected = &Debug_IsConnected;
    g_VMDebugger.update = &Debug_Update;
    g_VMDebugger.waitForResume = &Debug_WaitForResume;
    g_VMDebugger.evaluateCondition = &Debug_EvaluateCondition;
    g_VMDebugger.sourceLineAt = &Code_SourceLineAt;
    g_VMDebugger.attachDebugInfo = &DebugInfo_Attach;
    g_VMDebugger.disassemble = &Code_Disassemble;
}

void Debug_Shutdown()
{
    // The thread goes first, so it is not polling the server when that is destroyed below.
    Debug_StopThread();
    Link& l = L();
    if (l.connected) Debug_SetConnected(false);
    l.server.reset();
    l.client = nullptr;
    l.conditions.clear();
    l.waiting = l.paused = l.breakpointsReceived = l.quitRequested = false;
    l.output.clear();
    l.errorText.clear();
    l.samples.clear();
}

// ---- The server's side ----

bool Debug_PeerAllowed(qoSocket* client)
{
    // A debugger on this machine must run as this game's user, told from the peer's own credentials on the accepted
    // socket: a connection whose other end is already closed tells no user and is refused.
    const int64_t uid = Host::SocketPeerUid(client->handle);
    if (uid == Host::ProcessUid()) return true;
    // A connection opened and closed at once (a port probe, a client that gave up) is no other user's.
    if (uid < 0)
        g_MainConsole->Output("Debugger connection closed before it could be checked; dropped\n");
    else
        g_MainConsole->Output("Debugger refused: its process belongs to another user\n");
    return false;
}

bool Debug_ClientConnected(qoSocket* client)
{
    Link& l = L();
    // A refused peer leaves the link's state untouched, and the start goes on waiting.
    if (!Debug_PeerAllowed(client)) return false;
    l.client = client;
    l.waiting = false;
    Debug_SetConnected(true);
    return true;
}

void Debug_ClientDisconnected(qoSocket* client)
{
    Link& l = L();
    // The end of any other connection must not release the game or clear the breakpoints of the
    // current debugger.
    if (client != l.client) return;
    l.client = nullptr;
    // The order matters: break words leave the code, the table is emptied, and then the condition
    // bytes it pointed to are freed.
    Debug_DisarmBreakpoints();
    Debug_ResetBreakpoints();
    l.conditions.clear();
    // Lets a held game run on, since no debugger is left to resume it.
    Debug_SetPaused(false);
    g_DebugStep.mode = -1;
    Debug_SetConnected(false);
}

void Debug_ProcessPacket(qoSocket* client, const uint8_t* data, size_t length)
{
    static Buffer_Standard reply;
    bool replied = false;
    if (!Handle(data, length, reply, &replied))
    {
        // The socket is marked, not closed here.
        client->closing = true;
        return;
    }
    if (replied) SendReply(client, reply);
}

// Takes the same path as a packet from the link but returns the finished reply, size filled in,
// instead of sending it. The result is empty when the command sends nothing.
std::string Debug_HandlePacketForTest(const uint8_t* data, size_t length, bool* refused)
{
    Buffer_Standard reply;
    bool replied = false;
    *refused = !Handle(data, length, reply, &replied);
    if (!replied) return {};
    Reply_PatchU32(&reply, 4, uint32_t(reply.UsedSize()));
    return std::string(reinterpret_cast<const char*>(reply.Data()), size_t(reply.UsedSize()));
}

// ---- What the views read ----

bool DebugLink_Paused()
{
    return L().paused;
}

int32_t DebugLink_PickedInstance()
{
    return L().picked;
}

// Reading empties the store, so each text is delivered once and there is room for new output.
void DebugLink_WriteOutputText(IBuffer* reply)
{
    Link& l = L();
    Reply_Text(reply, l.output.c_str());
    l.output.clear();
}

void DebugLink_WriteErrorText(IBuffer* reply)
{
    Link& l = L();
    Reply_Text(reply, l.errorText.c_str());
    l.errorText.clear();
}

void DebugLink_WriteFrameSamples(IBuffer* reply)
{
    Link& l = L();
    if (NewerData())
    {
        // The count goes first so that the reader knows how many floats follow; the frame loop's
        // own fps comes after them.
        Reply_U32(reply, uint32_t(l.samples.size()));
        for (float f : l.samples)
            Reply_F32(reply, f);
        Reply_S32(reply, g_FrameLoop.fps);
        l.samples.clear();
    }
    else
    {
        // The average since the last read, cut to a whole number: 59 and 62 give 121 / 2 = 60.
        // Without samples it is 0, which also avoids dividing by zero.
        Reply_S32(reply, l.fpsCount ? int32_t(l.fpsTotal / l.fpsCount) : 0);
        l.fpsTotal = 0;
        l.fpsCount = 0;
    }
}

void DebugLink_SetFrameWait(bool on)
{
    g_FrameLoop.frameWait = on;
}
