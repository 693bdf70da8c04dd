// The debugger and the profiler: a marker's push and pop with profiling on and off, the per-frame service of the
// debug link with a connected idle debugger and 256 breakpoints, and a line lookup in an indexed 10,000-line text.
#include "Debug/Debug_Lines.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Profiler.h"
#include "Platform/Timing.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_Startup.h"
#include "VM/VM_Code.h"
#include "VM/VM_Debug.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "lib/Assembler.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// Shares its loop with BM_MarkerOff; the one difference is the SetEnabled call, so subtracting the
// two results gives the cost of recording a marker.
void BM_MarkerOn(benchmark::State& state)
{
    g_Profiler.Init(nullptr, 0);
    g_Profiler.SetEnabled(true);
    // One profiler frame spans the whole run, so the timed loop holds no frame bookkeeping.
    g_Profiler.BeginFrame();
    uint32_t id = 0;
    for (auto _ : state)
    {
        // A few keys under one parent, as the built-ins a script calls.
        ProfileMarker marker(PROFILE_BUILTIN, id++ & 7);
        // The marker is still open here and pops as the loop body ends, so each iteration times
        // one push and one pop.
        benchmark::ClobberMemory();
    }
    g_Profiler.EndFrame();
    g_Profiler.Free();
}
BENCHMARK(BM_MarkerOn);

void BM_MarkerOff(benchmark::State& state)
{
    g_Profiler.Init(nullptr, 0);
    g_Profiler.BeginFrame();
    uint32_t id = 0;
    for (auto _ : state)
    {
        ProfileMarker marker(PROFILE_BUILTIN, id++ & 7);
        benchmark::ClobberMemory();
    }
    g_Profiler.EndFrame();
    g_Profiler.Free();
}
BENCHMARK(BM_MarkerOff);

// What the profiler pays per clock read (a marker's push reads twice, its pop once).
void BM_ClockRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Timing_GetMicroseconds());
}
BENCHMARK(BM_ClockRead);

// A stream socket may deliver fewer bytes than asked for, so this loops until n have arrived. A
// closed connection (0) or an error (-1) returns false, with out perhaps partly filled.
bool ReadExact(int fd, void* out, size_t n)
{
    auto* p = static_cast<uint8_t*>(out);
    while (n > 0)
    {
        const ssize_t got = recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

// Both ends of the link run on this one thread. The blocking reads therefore come only after
// Debug_WaitForDebugger has given the server its turns; a read placed earlier could wait forever.
void BM_DebugUpdateIdleDebugger256Breakpoints(benchmark::State& state)
{
    GameVars_Provide();
    Variable_InitBuiltins();
    Variable_CreateGlobalObject(64);
    InitPWLFunctions();
    std::string program;
    // 150 pairs and the exit make 301 instructions of at least one word each, enough for
    // breakpoints on words 0 to 255.
    for (int i = 0; i < 150; ++i)
        program += "push.e 1\npopz.i\n";
    program += "exit.i\n";
    std::vector<uint32_t> words = gamedata::Assemble(program, [](const std::string&) { return 0u; }).words;
    std::string reason;
    int32_t at = 0;
    if (!VM_PrepareBlock(words.data(), int32_t(words.size() * 4), {0}, &reason, &at))
    {
        state.SkipWithError(("code refused: " + reason).c_str());
        return;
    }
    if (!Debug_InitRemoteInterface(0))
    {
        state.SkipWithError("no debug server");
        return;
    }
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(Debug_ServerPort()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // From here ok carries the first failure forward: each later step tests it first and is
    // skipped once it is false.
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    for (int i = 0; i < 100 && ok; ++i)
        Debug_WaitForDebugger(5);
    // The engine's handshake: its greeting, our answer, its acknowledgement.
    char greeting[18];
    const uint32_t answer[4] = {0x504C4E31, 0x544E4C43, 16, 0};
    uint32_t ack[3] = {};
    ok = ok && ReadExact(fd, greeting, sizeof greeting) && send(fd, answer, sizeof answer, 0) == sizeof answer;
    for (int i = 0; i < 200 && ok && !Debug_IsConnected(); ++i)
        Debug_WaitForDebugger(5);
    ok = ok && ReadExact(fd, ack, sizeof ack) && Debug_IsConnected();
    for (int i = 0; i < 256 && ok; ++i)
        ok = Debug_AddBreakpoint(&words[size_t(i)], 0, nullptr);
    if (!ok)
    {
        state.SkipWithError("no connected debugger with 256 breakpoints");
    }
    else
    {
        // Nothing is sent after the handshake, so each timed update serves a connected peer that
        // stays silent.
        Debug_ArmBreakpoints();
        for (auto _ : state)
            Debug_Update();
    }
    // Reached on success and on a failed handshake alike. The breakpoints were given addresses
    // inside words, so they are cleared before that vector is destroyed on return.
    close(fd);
    Debug_DisarmBreakpoints();
    Debug_ResetBreakpoints();
    Debug_Shutdown();
    VM_FreeRegistry();
}
BENCHMARK(BM_DebugUpdateIdleDebugger256Breakpoints)->Unit(benchmark::kMicrosecond);

void BM_LineLookupIndexed10000Lines(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 10000; ++i)
    {
        // The directive is an extra line ahead of statement 5000, so roughly half of the random
        // offsets lie beyond it.
        if (i == 5000) text += "#line scr_reel 1\n";
        text += "    catch_value = catch_value + " + std::to_string(i) + ";\n";
    }
    std::mt19937 random(7);
    std::vector<CodeLineEntry> entries(1024);
    for (CodeLineEntry& e : entries)
        e = CodeLineEntry{0, int32_t(random() % text.size())};
    // An untimed first lookup keeps one-time work on this text out of the loop.
    benchmark::DoNotOptimize(Code_GetSourceLine(&entries[0], text.c_str()));
    size_t i = 0;
    // The mask wraps the index because 1024 is a power of two: after entry 1023 comes entry 0.
    for (auto _ : state)
        benchmark::DoNotOptimize(Code_GetSourceLine(&entries[i++ & 1023], text.c_str()));
    Code_ForgetLineIndexes();
}
BENCHMARK(BM_LineLookupIndexed10000Lines);

} // namespace
