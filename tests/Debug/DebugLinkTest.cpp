// The debugger link through a real socket: a Python client written from the protocol's tables drives a fixture game
// of assembled byte code that the test runs in-process frame by frame; hostile requests close the link and leave the
// game running; another user's debugger is refused.
#include "VMProgram.h"

#include "DebugClient.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Collector/GC_Collect.h"
#include "Collector/Object_Kinds.h"
#include "Base/DebugEventLog.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Profiler.h"
#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_Device.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Host/Socket/Socket.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Network/Network_Socket.h"
#include "Platform/Console.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Run/Run_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Support/DS_Common.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Value/Value_Array.h"
#include "VM/VM_Debug.h"

#include <cstdio>
#include <filesystem>
#include <list>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string s;
    char two[3];
    for (uint8_t b : bytes)
    {
        std::snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

// A condition or watch record: code length, the words, then no fix-ups, strings or string pushes.
std::vector<uint8_t> Record(const std::string& text, bool withTail = true)
{
    std::vector<uint32_t> words = gamedata::Assemble(text, [](const std::string&) { return 0u; }).words;
    std::vector<uint8_t> out(4 + words.size() * 4);
    const uint32_t length = uint32_t(words.size() * 4);
    std::memcpy(out.data(), &length, 4);
    std::memcpy(out.data() + 4, words.data(), length);
    if (withTail) out.resize(out.size() + 16, 0);
    return out;
}

class DebugLinkTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        Debug_RegisterInterpreterHooks();
        m_savedHeader = g_LoadedGame.firstPass.header;
        g_LoadedGame.firstPass.header.runtimeMajor = 2; // newer game data: breakpoints carry conditions
        m_probeScript = 0;
        Script("probe", "push.d 1\nconv.d.v\npopz.v\npush.d 2\nconv.d.v\npopz.v\npush.d 3\nconv.d.v\nret.v");
        m_main = Code("main", "push.v global.frames\npush.d 1\nconv.d.v\nadd.v.v\npop.v.v global.frames\n"
                              "call.i probe 0\npopz.v\nexit.i");
        m_init = Code("init", "push.d 0\nconv.d.v\npop.v.v global.frames\nexit.i");
    }
    void TearDown() override
    {
        Debug_Shutdown();
        g_Profiler.Free();
        Debug_ResetBreakpoints();
        g_DebugStep = DebugStepState{};
        g_RunState = RunState{};
        g_LoadedGame.firstPass.header = m_savedHeader;
        g_DebugInfoImage.clear();
        Instance_IdMapClear();
        Surface_FreeAll();
        Texture_ClearGameData();
        GR_ResetForTests();
        ProgramTest::TearDown();
    }
    void Start()
    {
        ASSERT_EQ(Load(), "");
        // Probe's second line starts at byte 20.
        CCode* probe = Script_Get(m_probeScript)->GetCode();
        m_table = {0, 0, 20, 9};
        m_lines.m_code = reinterpret_cast<uint32_t*>(m_table.data());
        m_lines.m_size = int32_t(m_table.size() * 4);
        probe->m_pVMDebugInfo = &m_lines;
        probe->m_source = "line one\nline two\nline three";
        // Main's lines: the count, the call of probe (byte 36) and what follows it (byte 44).
        CCode* main = CodeObject(m_main);
        m_mainTable = {0, 0, 36, 13, 44, 22};
        m_mainLines.m_code = reinterpret_cast<uint32_t*>(m_mainTable.data());
        m_mainLines.m_size = int32_t(m_mainTable.size() * 4);
        main->m_pVMDebugInfo = &m_mainLines;
        main->m_source = "frames += 1;\nprobe();\nexit;";
        Run(m_init);
        g_Profiler.Init(nullptr, 0);
        ASSERT_TRUE(Debug_InitRemoteInterface(0));
        m_port = Debug_ServerPort();
        ASSERT_GT(m_port, 0);
    }
    // Frames until the client has its verdict: each runs main unless the debugger holds the game, then waits for the
    // debugger up to a few milliseconds.
    std::string Drive(DebugClient& client)
    {
        for (int frame = 0; frame < 200000 && !client.Finished(); ++frame)
        {
            g_Profiler.BeginFrame();
            if (!g_RunState.debuggerWait) Run(m_main).Free();
            g_Profiler.EndFrame();
            Debug_WaitForDebugger(5);
            Debug_Update();
        }
        std::string verdict = client.Result();
        // The client has gone: the link notices on its next reads.
        for (int i = 0; i < 1000 && Debug_IsConnected(); ++i)
        {
            Debug_WaitForDebugger(5);
            Debug_Update();
        }
        return verdict;
    }

    GameHeader m_savedHeader;
    int32_t m_probeScript = 0, m_main = 0, m_init = 0, m_port = 0;
    std::vector<int32_t> m_table, m_mainTable;
    VMBuffer m_lines, m_mainLines;
    Host::NullGpu m_gpu{{640, 480}, 60.0f};
};

TEST_F(DebugLinkTest, ClientDrivesTheGameThroughEveryCommand)
{
    Start();
    const int32_t list = DsList_Create();
    for (int i = 0; i < 120; ++i)
        DsList_Get(list)->Add(RValue(double(i)));
    const int32_t grid = DsGrid_Create(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            DsGrid_Get(grid)->SetCell(x, y, RValue(double(x + 100 * y)));
    const int32_t map = DsMap_CreateMap();
    DsMap_AddNumber(map, "bait", 3);
    DsMap_AddString(map, "line", "braided");
    const int32_t buffer = Buffer_Create(2500, 0, 1);
    for (int i = 0; i < 2500; ++i)
        Buffer_Get(buffer)->m_data[i] = uint8_t(i);
    QoObjectBase* tackle = Struct_New();
    tackle->SetMemberReal("hooks", 4, 0);
    g_pGlobalObject->SetMemberObject("tackle", tackle, 0);
    RefDynamicArrayOfRValue* array = Array_Create();
    array->Resize(3);
    for (int i = 0; i < 3; ++i)
        array->m_Array[i] = RValue(double(i + 1));
    RValue arrayValue;
    arrayValue.pArray = array;
    arrayValue.kind = KindWord(ValueKind::Array);
    g_pGlobalObject->SetMemberValue("catches", &arrayValue, 0);
    g_DebugInfoImage = {'D', 'B', 'G', '!', 1, 2, 3, 4};
    // An instance the instances view finds by id (kept alive by a global).
    auto* fish = new CInstance(48, 96, 100777, -1, false);
    fish->AddToIdMap();
    g_pGlobalObject->SetMemberObject("fish", fish, 0);
    // A texture and a surface on the recording device, whose read-back gives zeros.
    GR_ResetForTests();
    Texture_ClearGameData();
    ASSERT_TRUE(GR_D3D_Init(&m_gpu, 640, 480, GR_FLAG_VSYNC));
    const int32_t texture = Texture_CreateFromGRTexture(GR_Texture_Create(8, 4, 0, 0, GRFMT_RGBA8), 8, 4);
    const int32_t surface = Surface_Create(16, 8);
    ASSERT_GE(texture, 0);
    ASSERT_GE(surface, 0);

    // The watch reads global.frames; its fix-up names the variable at the instruction.
    std::vector<uint8_t> watch = Record("push.v global.frames\nret.v", false);
    watch.erase(watch.begin(), watch.begin() + 4);
    char address[2][32];
    std::snprintf(address[0], sizeof address[0], "%llx", (unsigned long long)(uintptr_t)tackle);
    std::snprintf(address[1], sizeof address[1], "%llx", (unsigned long long)(uintptr_t)array);
    const std::string fixture =
        std::string("{") + "\"probeScript\": " + std::to_string(m_probeScript) +
        ", \"secondLine\": 20, \"mainAfterCall\": 44" + ", \"watch\": \"" + Hex(watch) + "\", \"watchOffset\": 0" +
        ", \"trueCondition\": \"" + Hex(Record("push.d 0.75\nconv.d.v\nret.v")) + "\", \"falseCondition\": \"" +
        Hex(Record("push.d 0.5\nconv.d.v\nret.v")) + "\", \"brokenCondition\": \"" +
        Hex(Record("push.v global.nosuch\nret.v")) + "\", \"list\": " + std::to_string(list) +
        ", \"grid\": " + std::to_string(grid) + ", \"map\": " + std::to_string(map) +
        ", \"buffer\": " + std::to_string(buffer) + ", \"struct\": \"" + address[0] + "\", \"array\": \"" + address[1] +
        "\", \"qodebug\": \"" + Hex(g_DebugInfoImage) + "\", \"texture\": " + std::to_string(texture) +
        ", \"surface\": " + std::to_string(surface) +
        ", \"surfaceTexture\": " + std::to_string(Surface_GetTexture(surface)) +
        ", \"fishObject\": " + std::to_string(fish->m_objectIndex) + "}";
    DebugClient client({PW_DEBUG_PYTHON, PW_DEBUG_CLIENT, "session", std::to_string(m_port), fixture});
    EXPECT_EQ(Drive(client), "ok") << client.Output();
    // The restart was asked for with breakpoints disabled; the debugger's quit and leaving removed the server.
    EXPECT_TRUE(g_DebugStep.breakpointsDisabled);
    for (int i = 0; i < 1000 && Debug_ServerPort() >= 0; ++i)
    {
        Debug_WaitForDebugger(5);
        Debug_Update();
    }
    EXPECT_EQ(Debug_ServerPort(), -1);
    EXPECT_FALSE(Debug_IsConnected());
}

TEST_F(DebugLinkTest, HostileRequestsCloseTheLinkAndTheGameGoesOn)
{
    Start();
    DebugClient client({PW_DEBUG_PYTHON, PW_DEBUG_CLIENT, "hostile", std::to_string(m_port)});
    EXPECT_EQ(Drive(client), "ok") << client.Output();
    // The game still runs its code.
    RValue frames = Run(m_main);
    frames.Free();
    EXPECT_FALSE(Debug_IsConnected());
}

TEST_F(DebugLinkTest, TheDebuggerThreadAnswersWhileADialogHoldsTheMainThread)
{
    Start();
    DebugClient client({PW_DEBUG_PYTHON, PW_DEBUG_CLIENT, "dialog", std::to_string(m_port)});
    for (int i = 0; i < 4000 && !Debug_IsConnected() && !client.Failed(); ++i)
        Debug_WaitForDebugger(5);
    ASSERT_TRUE(Debug_IsConnected()) << client.Output();
    Debug_AddEvent(DEBUG_EVENT_MESSAGES, "fishing dialog");
    TConsole console(true);
    console.Output("line from the game\n");
    // The main thread waits for the client's verdict without servicing the link: only the thread answers.
    Debug_StartThread();
    const std::string verdict = client.Result();
    Debug_StopThread();
    EXPECT_EQ(verdict, "ok") << client.Output();
}

// Struct and array requests name objects by address: a freed struct, an address inside a live one and an object of
// the other kind all answer "not found", and nothing is read through them.
TEST_F(DebugLinkTest, FreedInnerOrWrongKindAddressesAnswerNotFound)
{
    ASSERT_EQ(Load(), "");
    QoObjectBase* kept = Struct_New();
    g_pGlobalObject->SetMemberObject("kept", kept, 0);
    QoObjectBase* gone = Struct_New();
    const uint64_t goneAt = uint64_t(reinterpret_cast<uintptr_t>(gone));
    GC_CollectAll();
    ASSERT_FALSE(IsLive(gone));
    ASSERT_TRUE(IsLive(kept));
    const uint64_t keptAt = uint64_t(reinterpret_cast<uintptr_t>(kept));
    auto ask = [](uint32_t command, const std::vector<uint64_t>& addresses)
    {
        std::vector<uint8_t> packet(16);
        auto put = [&](const void* p, size_t n)
        { packet.insert(packet.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
        const uint32_t count = uint32_t(addresses.size());
        put(&count, 4);
        for (uint64_t a : addresses)
        {
            put(&a, 8);
            if (command == 12)
            {
                const int32_t entry = 0;
                put(&entry, 4);
            }
        }
        const uint32_t head[4] = {0xBE11C0DE, 44, uint32_t(packet.size()), command};
        std::memcpy(packet.data(), head, 16);
        bool refused = true;
        std::string reply = Debug_HandlePacketForTest(packet.data(), packet.size(), &refused);
        EXPECT_FALSE(refused);
        return reply;
    };
    // Per entry: the address, then u32 0 (structs) or three u32 0 (arrays) when not found.
    auto found = [](const std::string& reply, size_t entry, size_t stride)
    {
        uint32_t flag = 0;
        std::memcpy(&flag, reply.data() + 16 + entry * stride + 8, 4);
        return flag;
    };
    const std::string structs = ask(8, {goneAt, keptAt + 8, keptAt});
    ASSERT_GE(structs.size(), 16u + 3 * 12);
    EXPECT_EQ(found(structs, 0, 12), 0u) << "freed";
    EXPECT_EQ(found(structs, 1, 12), 0u) << "inside an object";
    EXPECT_EQ(found(structs, 2, 12), 1u) << "live";
    const std::string arrays = ask(12, {keptAt, goneAt});
    ASSERT_EQ(arrays.size(), 16u + 2 * 20);
    EXPECT_EQ(found(arrays, 0, 20), 0u) << "a struct is no array";
    EXPECT_EQ(found(arrays, 1, 20), 0u) << "freed";
}

// Another user's debugger is closed before it is answered. That user runs a copy of the client in a temporary folder
// it can read, wherever the checkout lies.
TEST_F(DebugLinkTest, AnotherUsersDebuggerIsRefused)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the client as another user";
    std::string pattern = (fs::temp_directory_path() / "pw-debug-client-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path script = folder / "debug_client.py";
    fs::copy_file(PW_DEBUG_CLIENT, script);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(script,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    Start();
    {
        DebugClient client({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", PW_DEBUG_PYTHON,
                            script.string(), "refused", std::to_string(m_port)});
        EXPECT_EQ(Drive(client), "ok") << client.Output();
    }
    fs::remove_all(folder);
    EXPECT_FALSE(Debug_IsConnected());
}

// The peer check reads the user of the socket at the other end: this process's own user for an open connection, and
// no user at all once the other end has closed (the kernel then shows user 0 for the connection, whoever opened it, so
// a game run as root would otherwise take another user's closed connection for its own debugger).
TEST_F(DebugLinkTest, APeerThatHasClosedItsEndTellsNoUser)
{
    const Host::SocketHandle listener = Host::SocketOpen(false);
    ASSERT_EQ(Host::SocketBind(listener, Host::kLoopbackAddress, 0), 0);
    ASSERT_EQ(Host::SocketListen(listener, 4), 0);
    int port = 0;
    ASSERT_TRUE(Host::SocketLocalName(listener, nullptr, &port));
    auto accept = [&](bool closeFirst)
    {
        const Host::SocketHandle peer = Host::SocketOpen(false);
        EXPECT_EQ(Host::SocketConnect(peer, Host::kLoopbackAddress, port), 0);
        if (closeFirst) Host::SocketClose(peer);
        EXPECT_TRUE(Host::SocketReadable(listener, 2000));
        const Host::SocketHandle accepted = Host::SocketAccept(listener, nullptr, nullptr);
        const int64_t uid = Host::SocketPeerUid(accepted);
        Host::SocketClose(accepted);
        if (!closeFirst) Host::SocketClose(peer);
        return uid;
    };
    EXPECT_EQ(accept(false), Host::ProcessUid()) << "an open connection of this user";
    EXPECT_EQ(accept(true), -1) << "a connection closed at once";
    Host::SocketClose(listener);
}

// This user's own connect-and-close bursts (a port probe, a client that gives up at once) are dropped without being
// taken for another user's debugger; the real debugger then still gets in.
TEST_F(DebugLinkTest, ABurstOfClosedConnectionsIsNoOtherUser)
{
    TErrStreamConsole main;
    tagIConsole* const previous = g_MainConsole;
    g_MainConsole = &main;
    Start();
    for (int i = 0; i < 20; ++i)
    {
        const Host::SocketHandle peer = Host::SocketOpen(false);
        ASSERT_EQ(Host::SocketConnect(peer, Host::kLoopbackAddress, m_port), 0);
        Host::SocketClose(peer);
        for (int n = 0; n < 4; ++n)
            Debug_WaitForDebugger(5);
    }
    g_MainConsole = previous;
    const std::string text = main.Text() ? main.Text() : "";
    EXPECT_EQ(text.find("another user"), std::string::npos) << text;
    EXPECT_FALSE(Debug_IsConnected());
}

// A connection that never answers the greeting does not hold the debugger's only place: it is dropped once the
// handshake limit passes, and the real debugger then gets in.
TEST_F(DebugLinkTest, ASilentConnectionDoesNotHoldTheDebuggersPlace)
{
    const NetworkSettings saved = g_NetworkSettings;
    g_NetworkSettings.handshakeLimitMs = 300;
    Start();
    const Host::SocketHandle silent = Host::SocketOpen(false);
    ASSERT_EQ(Host::SocketConnect(silent, Host::kLoopbackAddress, m_port), 0);
    bool closed = false;
    char buf[64];
    for (int i = 0; i < 2000 && !closed; ++i)
    {
        Debug_WaitForDebugger(5);
        Debug_Update();
        if (Host::SocketReadable(silent, 0)) closed = Host::SocketRecv(silent, buf, sizeof buf) <= 0;
    }
    Host::SocketClose(silent);
    g_NetworkSettings = saved;
    ASSERT_TRUE(closed) << "the silent connection still holds the debugger's place";
    DebugClient client({PW_DEBUG_PYTHON, PW_DEBUG_CLIENT, "hostile", std::to_string(m_port)});
    EXPECT_EQ(Drive(client), "ok") << client.Output();
}

// A client that ends at once (here one that cannot open its script) ends the wait for it, and what it said on its
// standard error is there to read.
TEST_F(DebugLinkTest, AClientThatEndsAtOnceEndsTheWait)
{
    Start();
    DebugClient client({"/bin/sh", "-c", "echo \"can't open file: Permission denied\" >&2; exit 2"});
    EXPECT_EQ(Drive(client), "");
    EXPECT_NE(client.Output().find("can't open file: Permission denied"), std::string::npos) << client.Output();
}

} // namespace
