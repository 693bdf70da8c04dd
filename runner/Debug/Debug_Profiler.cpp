// The frame profiler: markers, the call tree, frame and step totals, the report file and the debugger's figures.
#include "Debug/Debug_Profiler.h"

#include "Buffer/IBuffer.h"
#include "Base/OsFacts.h"
#include "Host/Files/FileSystem.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "Base/CommandLine.h"
#include "DataFile/LoadedGame.h"
#include "Base/GamePaths.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_Code.h"
#include "VM/VM_CodeObject.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Builds a call tree from nested push and pop markers and adds up calls and microseconds per node,
// along with frame and step totals. BeginFrame opens the measuring and sets g_ProfilerOn,
// BeginStep and EndStep bracket the game step, and EndFrame adds the frame up. Times are
// differences of clock readings less m_overhead, the profiler's own time so far in the frame. The
// figures leave as a text report through DumpToFile, which keeps them, or through WriteToDebugger,
// which starts them again. Init has to run before a marker is pushed, because it makes the root
// node the tree hangs from.
CProfiler g_Profiler;

namespace
{

constexpr size_t kStackStep = 10;
constexpr size_t kFirstNodes = 128;
constexpr size_t kFirstSamples = 32768;

uint64_t SystemClock()
{
    return uint64_t(Timing_GetMicroseconds());
}

// The group takes the top four bits and the id the lower 28, so group 2 with id 7 gives
// 0x20000007.
constexpr uint32_t Key(uint32_t group, uint32_t id)
{
    return group << 28 | (id & 0x0FFFFFFFu);
}

// The debugger gets a decimal form of the key: group 2 with id 7 becomes 200007. Groups stay
// distinct as long as ids are below 100000.
uint32_t Folded(uint32_t key)
{
    return (key >> 28) * 100000u + (key & 0x0FFFFFFFu);
}

void PutU32(IBuffer* b, uint32_t v)
{
    b->WriteData(BufferType::U8, &v, 4);
}
void PutS32(IBuffer* b, int32_t v)
{
    b->WriteData(BufferType::U8, &v, 4);
}
void PutF32(IBuffer* b, float v)
{
    b->WriteData(BufferType::U8, &v, 4);
}

// One report line: at most 1,021 characters, then a newline.
void Line(std::string& out, const char* format, ...)
{
    char text[1022];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out += text;
    out += '\n';
}

// Indexed by OS_GetType in DumpToFile, whose range check of 0 to 18 has to change along with this
// table.
const char* const kPlatformNames[] = {
    "Win32", "MacOSX", "PSP",    "iOS",  "Android", "Symbian", "Linux", "WindowsPhone", "Tizen",       "Windows8Native",
    "WiiU",  "3DS",    "PSVita", "BB10", "PS4",     "XboxOne", "PS3",   "Xbox360",      "Windows UWP",
};
static_assert(sizeof kPlatformNames / sizeof kPlatformNames[0] == 19);

// The position is the marker id: BeginStep pushes 21 for DoAStep, and NameOf checks ids against
// 27. An entry added in the middle would shift the names of those after it.
const char* const kEngineMarkers[] = {
    "HandleCollision",
    "Collision_Instance",
    "Compute_BoundingBox",
    "PreciseCollision",
    "HandleStep",
    "HandleInstanceMovement",
    "PhysicsWorldUpdate",
    "UpdateActiveLists",
    "HandleAlarm",
    "HandleMouse",
    "HandleOther",
    "ParticleSystem_UpdateAll",
    "DrawRoom",
    "DrawTheRoom",
    "GraphicsFlush",
    "SpriteDraw",
    "SpriteDrawSimple",
    "SoundTick",
    "ProcessMessages",
    "Mainloop_Process",
    "RoomSpeedSync",
    "DoAStep",
    "RoundTrip",
    "ProfileCode",
    "TickDebugger",
    "Start_Frame",
    "End_Frame",
};
static_assert(sizeof kEngineMarkers / sizeof kEngineMarkers[0] == 27);

} // namespace

// The hooks always reach g_Profiler, even when Init is run on another CProfiler.
void Profiler_RegisterMarkers()
{
    g_ProfileMarkers.push = [](uint32_t group, uint32_t id) { g_Profiler.PushMarker(group, id); };
    g_ProfileMarkers.pop = [] { g_Profiler.PopMarker(); };
    g_ProfileMarkers.popIfEnabled = [] { g_Profiler.PopMarkerIfEnabled(); };
    g_ProfileMarkers.suspend = [](bool suspended) { g_Profiler.SetSuspended(suspended); };
}

void CProfiler::SetClock(Clock clock)
{
    m_clock = clock ? clock : &SystemClock;
    // What one read of the clock costs: the read that ends the profiler's own time is part of it.
    uint64_t cost = UINT64_MAX;
    // The smallest of eight back-to-back differences is kept, so an interruption between two reads
    // does not inflate the cost.
    for (int i = 0; i < 8; ++i)
    {
        const uint64_t a = Now();
        const uint64_t b = Now();
        cost = std::min(cost, b - a);
    }
    m_readCost = cost;
}

// Closes a stretch of the profiler's own work. Entered at 100 with a closing read of 104 and a
// read cost of 1, it adds 5 to the overhead.
void CProfiler::Leave(uint64_t entered)
{
    m_overhead += Now() - entered + m_readCost;
}

// Node 0 is the root and stands for no marker; an empty stack means the root is current. The stack
// goes together with the nodes because its entries hold node indices. Samples are left alone, so
// callers clear them themselves.
void CProfiler::Reset()
{
    m_frameCount = 0;
    m_frameTotal = m_stepTotal = m_frameToFrameTotal = 0;
    m_stack.clear();
    m_nodes.clear();
    m_nodes.push_back(ProfileNode{});
    m_currentNode = 0;
}

void CProfiler::Init(const char* dumpFile, int32_t intervalSeconds)
{
    Profiler_RegisterMarkers();
    // A clock set before Init is kept.
    if (!m_clock) SetClock(nullptr);
    m_initialised = true;
    m_dumping = dumpFile && *dumpFile;
    m_dumpFileName.clear();
    if (m_dumping)
    {
        m_dumpFileName = dumpFile;
        // A bare name goes to the save area.
        if (m_dumpFileName.find('/') == std::string::npos) m_dumpFileName = Run_GetSavePrePend() + m_dumpFileName;
    }
    // Samples of single frames are kept for the debugger only, never while dumping to a file.
    m_recording = !m_dumping && !g_LoadedGame.firstPass.header.Version2();
    m_dumpIntervalSeconds = intervalSeconds;
    m_dumpTimerStart = 0;
    m_overhead = m_previousOverhead = 0;
    m_frameStart = m_stepStart = m_lastStep = 0;
    m_stack.reserve(kStackStep);
    m_nodes.reserve(kFirstNodes);
    Reset();
    m_functionCount = uint32_t(std::max(0, Builtin_Count()));
    m_codeCount = uint32_t(std::max(0, g_TotalCodeBlocks));
    m_codeNames.clear();
    // The names are collected at the first dump, not here.
    m_codeNamesBuilt = false;
    m_samples.clear();
    if (m_recording) m_samples.reserve(kFirstSamples);
    m_suspended = m_inFrame = false;
    g_ProfilerOn = false;
    // Dumping enables the profiler now, but g_ProfilerOn stays false until BeginFrame.
    m_enabled = m_dumping;
}

void CProfiler::BeginFrame()
{
    if (!m_initialised || !m_enabled || m_suspended)
    {
        g_ProfilerOn = false;
        // Zero marks that no measured frame came before, so the time spent switched off is not
        // counted as a frame-to-frame gap.
        m_frameStart = 0;
        return;
    }
    // The calls the interpreter makes its quick way are not marked: it finds them anew once the profiler is on.
    if (!g_ProfilerOn) VM_ForgetCallSites();
    g_ProfilerOn = true;
    m_inFrame = true;
    // The finished frame's overhead is saved before the count restarts; PreviousOverhead hands it
    // out during the new frame.
    m_previousOverhead = m_overhead;
    m_overhead = 0;
    m_stack.clear();
    m_currentNode = 0;
    const uint64_t now = Now();
    // This is start to start on the raw clock, overhead included: starts at 1000 and 17000 add
    // 16000.
    if (m_frameStart) m_frameToFrameTotal += now - m_frameStart;
    m_frameStart = now;
    Leave(now);
}

// Children form a list through firstChild and nextSibling, in the order they were first seen. The
// same marker under two parents gets two nodes. The current node is not changed here; PushMarker
// does that.
int32_t CProfiler::FindOrAddNode(uint32_t group, uint32_t id)
{
    const uint32_t key = Key(group, id);
    int32_t last = -1;
    for (int32_t n = m_nodes[size_t(m_currentNode)].firstChild; n >= 0; n = m_nodes[size_t(n)].nextSibling)
    {
        if (m_nodes[size_t(n)].key == key) return n;
        last = n;
    }
    // Growing may move the nodes, so links and stack entries are indices and not pointers.
    if (m_nodes.capacity() - m_nodes.size() <= 1) m_nodes.reserve(m_nodes.capacity() * 2);
    const int32_t added = int32_t(m_nodes.size());
    ProfileNode node;
    node.key = key;
    m_nodes.push_back(node);
    if (last < 0)
        m_nodes[size_t(m_currentNode)].firstChild = added;
    else
        m_nodes[size_t(last)].nextSibling = added;
    return added;
}

void CProfiler::PushMarker(uint32_t group, uint32_t id)
{
    // The clock is read first so that the search for the node counts as overhead and not as time
    // of the enclosing marker.
    const uint64_t t0 = Now();
    const int32_t node = FindOrAddNode(group, id);
    m_currentNode = node;
    if (m_stack.size() == m_stack.capacity()) m_stack.reserve(m_stack.capacity() + kStackStep);
    // With the clock at 100 and an overhead of 10 the start is 90. If pushing then costs 5 and the
    // pop comes at 165, PopMarker gets 165 - 15 - 90 = 60: the 65 that passed less the 5.
    m_stack.push_back(Open{group, id, node, t0 - m_overhead});
    Leave(t0);
}

void CProfiler::PopMarker()
{
    const uint64_t t = Now();
    // A pop can arrive for a marker that BeginFrame dropped; then only the clock read is accounted
    // for.
    if (m_stack.empty())
    {
        m_overhead += m_readCost;
        return;
    }
    const Open top = m_stack.back();
    m_stack.pop_back();
    ProfileNode& node = m_nodes[size_t(top.node)];
    const uint64_t elapsed = t - m_overhead - top.start;
    ++node.calls;
    // The total includes the time of nested markers.
    node.total += elapsed;
    node.frameTime += uint32_t(elapsed);
    m_currentNode = m_stack.empty() ? 0 : m_stack.back().node;
    // One clock read, at the start: what follows it is counted as one read's cost.
    m_overhead += m_readCost;
}

void CProfiler::PopMarkerIfEnabled()
{
    if (g_ProfilerOn) PopMarker();
}

// The step start is taken before the DoAStep marker is pushed, and Leave books the work in between
// as overhead.
void CProfiler::BeginStep()
{
    if (!g_ProfilerOn) return;
    const uint64_t t0 = Now();
    m_stepStart = t0 - m_overhead;
    m_lastStep = 0;
    Leave(t0);
    PushMarker(PROFILE_ENGINE, 21);
}

void CProfiler::EndStep()
{
    if (!g_ProfilerOn) return;
    // This closes whatever marker is innermost, so markers opened during the step have to be
    // closed by now for it to be the step's own.
    PopMarker();
    const uint64_t t = Now();
    m_lastStep = t - (m_overhead + m_stepStart);
    m_stepTotal += m_lastStep;
    Leave(t);
}

void CProfiler::EndFrame()
{
    // Cleared even when profiling was switched off during the frame, since WriteToDebugger sends
    // no figures while it is set.
    m_inFrame = false;
    if (!g_ProfilerOn) return;
    ++m_frameCount;
    const uint64_t t = Now();
    const uint64_t frameTime = t - m_overhead - m_frameStart;
    m_frameTotal += frameTime;
    if (m_recording)
    {
        // A frame takes three values (frame time, step time, node count) and three more per node.
        // With the root alone the count is 1 and no node values follow.
        const size_t needed = 3 + 3 * m_nodes.size();
        if (m_samples.capacity() - m_samples.size() < needed)
            m_samples.reserve(std::max(m_samples.capacity() * 2, m_samples.size() + needed));
        m_samples.push_back(int32_t(frameTime));
        m_samples.push_back(int32_t(m_lastStep));
        m_samples.push_back(int32_t(m_nodes.size()));
        if (m_nodes.size() > 1)
            for (ProfileNode& n : m_nodes)
            {
                m_samples.push_back(int32_t(Folded(n.key)));
                m_samples.push_back(int32_t(n.frameTime));
                // Only the per-frame time restarts; calls and total go on adding up.
                n.frameTime = 0;
                // The sibling index goes in the upper 16 bits and the child index in the lower; -1
                // becomes 0xFFFF, so sibling 5 without a child gives 0x0005FFFF.
                m_samples.push_back(int32_t(uint32_t(n.nextSibling) << 16 | (uint32_t(n.firstChild) & 0xFFFFu)));
            }
    }
    if (m_dumping && m_dumpIntervalSeconds > 0)
    {
        // The interval starts at the first frame that ends here, not at Init.
        if (m_dumpTimerStart == 0) m_dumpTimerStart = t;
        if (t - m_dumpTimerStart > uint64_t(m_dumpIntervalSeconds) * 1000000u)
        {
            DumpToFile();
            // t was read before the report was written, so the writing time counts towards the
            // next interval.
            m_dumpTimerStart = t;
        }
    }
}

// Enabling has no effect before Init, and afterwards takes hold at the next BeginFrame.
void CProfiler::SetEnabled(bool enabled)
{
    m_enabled = enabled && m_initialised;
    if (!m_enabled) g_ProfilerOn = false;
}

// m_enabled is kept, so profiling comes back by itself at the first BeginFrame after the
// suspension is lifted.
void CProfiler::SetSuspended(bool suspended)
{
    m_suspended = suspended;
    if (suspended) g_ProfilerOn = false;
}

void CProfiler::BuildCodeNames()
{
    m_codeNames.assign(m_codeCount, std::string());
    for (const CCode* c = g_pFirstCode; c; c = c->m_pNext)
    {
        // The mask drops the sign bit, which keeps the index from being negative. Blocks beyond
        // the count taken in Init get no name.
        const int32_t i = c->m_index & 0x7FFFFFFF;
        if (i < int32_t(m_codeCount) && c->m_name) m_codeNames[size_t(i)] = c->m_name;
    }
    m_codeNamesBuilt = true;
}

// Code names are found only after BuildCodeNames, which DumpToFile runs first. Anything unknown
// prints as "<?>".
std::string CProfiler::NameOf(uint32_t key) const
{
    const uint32_t group = key >> 28, id = key & 0x0FFFFFFFu;
    switch (group)
    {
    case PROFILE_ENGINE:
        return id < 27 ? std::string("[") + kEngineMarkers[id] + "]" : "<?>";
    case PROFILE_CODE:
        return id < m_codeNames.size() && !m_codeNames[id].empty() ? m_codeNames[id] : "<?>";
    case PROFILE_BUILTIN:
    {
        const BuiltinFunction* f =
            id < m_functionCount && id < uint32_t(Builtin_Count()) ? Builtin_Entry(int32_t(id)) : nullptr;
        return f && f->name ? f->name : "<?>";
    }
    default:
        return "<?>";
    }
}

void CProfiler::DumpToFile()
{
    if (!m_initialised) return;
    Host::AtomicFile file;
    std::string error;
    g_MainConsole->Output("Dumping profile data to %s\n", m_dumpFileName.c_str());
    if (!file.Open(m_dumpFileName, error))
    {
        g_MainConsole->Output("...FAILED to open file\n");
        return;
    }
    if (!m_codeNamesBuilt) BuildCodeNames();

    // Every node but the root, merged by key, longest total first.
    struct Merged
    {
        uint32_t key;
        uint64_t calls, total;
    };
    std::vector<Merged> merged;
    for (size_t i = 1; i < m_nodes.size(); ++i)
    {
        const ProfileNode& n = m_nodes[i];
        // A marker reached through several parents becomes one row: 300 under one and 200 under
        // another give 500. As totals include nested markers, the rows can add up to more than the
        // frame total.
        auto at = std::find_if(merged.begin(), merged.end(), [&](const Merged& m) { return m.key == n.key; });
        if (at == merged.end())
            merged.push_back(Merged{n.key, n.calls, n.total});
        else
        {
            at->calls += n.calls;
            at->total += n.total;
        }
    }
    std::stable_sort(merged.begin(), merged.end(), [](const Merged& a, const Merged& b) { return a.total > b.total; });

    const int32_t os = int32_t(OS_GetType());
    const double frames = double(m_frameCount);
    // Whole milliseconds, cut off: 16,999 microseconds give 16. The average frame time is worked
    // out from this value, the step average from the microseconds.
    const int32_t totalMs = int32_t(m_frameTotal / 1000);
    std::string out;
    Line(out, "%s (%s)\n", g_CommandLine.gamePath.c_str(), os >= 0 && os <= 18 ? kPlatformNames[os] : "?");
    Line(out, "%-30s %d", "Frame Count:", m_frameCount);
    Line(out, "%-30s %d", "Frame total ms:", totalMs);
    // No frame counted yet: the averages are 0, not a division by zero.
    Line(out, "%-30s %.2f", "Average frame time(ms):", m_frameCount ? double(totalMs) / frames : 0.0);
    Line(out, "%-30s %.2f", "Average step time(ms):", m_frameCount ? double(m_stepTotal) / 1000.0 / frames : 0.0);
    Line(out, "%s", "");
    Line(out, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    // A total of 6000 microseconds in 3 calls over 2 frames prints 3.000 ms per frame, 2.000 ms
    // per call and 1.500 calls per frame.
    for (const Merged& m : merged)
        Line(out, "%-50s %-12.3f %-12.3f %.3f", NameOf(m.key).c_str(),
             m_frameCount ? double(m.total) / frames * 0.001 : 0.0,
             m.calls ? double(m.total) / double(m.calls) * 0.001 : 0.0, m_frameCount ? double(m.calls) / frames : 0.0);
    if (!file.Write(out.data(), out.size()) || !file.Commit(error))
        g_MainConsole->Output("...FAILED to write the profile: %s\n", error.c_str());
}

void CProfiler::DumpAtEnd()
{
    if (m_initialised && m_dumping && !m_dumpFileName.empty()) DumpToFile();
}

void CProfiler::WriteToDebugger(IBuffer* b)
{
    // During a frame the tree is still changing, so a lone zero is sent and the figures are kept
    // for a later request.
    if (m_inFrame || m_frameCount == 0)
    {
        PutS32(b, 0);
        return;
    }
    PutS32(b, m_frameCount);
    PutF32(b, float(double(m_frameTotal) / 1000.0));
    PutF32(b, float(double(m_stepTotal) / 1000.0));
    PutF32(b, float(double(m_frameToFrameTotal) / 1000.0));
    PutS32(b, int32_t(m_nodes.size()));
    if (m_nodes.size() > 1)
        for (const ProfileNode& n : m_nodes)
        {
            PutU32(b, Folded(n.key));
            PutU32(b, uint32_t(n.calls));
            PutU32(b, uint32_t(n.total));
            PutS32(b, n.firstChild);
            PutS32(b, n.nextSibling);
        }
    if (m_recording)
    {
        PutU32(b, 1);
        // No length is sent with the samples: the frame count above and the node count within each
        // frame tell where they end.
        if (!m_samples.empty()) b->WriteData(BufferType::U8, m_samples.data(), int32_t(m_samples.size() * 4));
        m_samples.clear();
    }
    else
        PutU32(b, 0);
    // Samples were cleared above, so they and the node indices they refer to start again together.
    Reset();
}

void CProfiler::Free()
{
    m_initialised = m_enabled = m_suspended = m_inFrame = false;
    m_recording = m_dumping = false;
    g_ProfilerOn = false;
    // Swapping with an empty vector gives the memory back, which clear would not. The root goes
    // too, so Init is needed before the next marker; the clock stays set.
    std::vector<Open>().swap(m_stack);
    std::vector<ProfileNode>().swap(m_nodes);
    std::vector<int32_t>().swap(m_samples);
    std::vector<std::string>().swap(m_codeNames);
    m_codeNamesBuilt = false;
    std::string().swap(m_dumpFileName);
    m_frameCount = 0;
    m_frameTotal = m_stepTotal = m_frameToFrameTotal = 0;
    m_overhead = m_previousOverhead = 0;
    m_currentNode = 0;
}
