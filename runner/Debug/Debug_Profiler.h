// The frame profiler: timed markers (group, id) kept as a call tree with calls and microseconds per node, its own
// time measured and left out of every figure; a text report every few seconds ("-profiledump <file> <seconds>") or
// the figures handed to the remote debugger.
#pragma once

#include "Base/ProfileMarkers.h"

#include <cstdint>
#include <string>
#include <vector>

class IBuffer;

struct ProfileNode
{
    uint32_t key = 0; // group << 28 | id
    uint64_t calls = 0;
    uint64_t total = 0; // microseconds
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    uint32_t frameTime = 0; // microseconds in the current frame (the samples)
};

class CProfiler
{
  public:
    // Set-up at the start of the main loop: with a file the profiler dumps (and is on at once), every `interval`
    // seconds when that is positive; without one it waits for the debugger to enable it.
    void Init(const char* dumpFile, int32_t intervalSeconds);
    void BeginFrame();
    void EndFrame();
    void BeginStep();
    void EndStep();
    void PushMarker(uint32_t group, uint32_t id);
    // Closes the innermost marker; nothing when none is open (a marker left open in an earlier frame was dropped).
    void PopMarker();
    // Closes the innermost marker when profiling is on (a marker's scope left by an exception).
    void PopMarkerIfEnabled();
    // The child of the current node with that key, added when absent.
    int32_t FindOrAddNode(uint32_t group, uint32_t id);
    // From the debugger's status request; clearing turns profiling off at once.
    void SetEnabled(bool enabled);
    // While the game waits for the debugger, a dialog or a break; setting turns profiling off at once.
    void SetSuspended(bool suspended);
    // Writes the report (replacing the file whole); figures are cumulative since the start.
    void DumpToFile();
    // At game end, when dumping to a file, the report once more.
    void DumpAtEnd();
    // The profiler's part of the debugger's status reply; the counted figures then start again.
    void WriteToDebugger(IBuffer* reply);
    // Shutdown: back to not set up, every array freed.
    void Free();

    // Microseconds the profiler spent inside itself during the previous frame (the frame pacing leaves them out).
    uint64_t PreviousOverhead() const { return m_previousOverhead; }
    bool Initialised() const { return m_initialised; }
    bool Enabled() const { return m_enabled; }
    bool Recording() const { return m_recording; }
    const std::vector<ProfileNode>& Nodes() const { return m_nodes; }
    int32_t FrameCount() const { return m_frameCount; }
    const std::string& DumpFileName() const { return m_dumpFileName; }

    // The microsecond clock (tests give their own).
    using Clock = uint64_t (*)();
    void SetClock(Clock clock);

  private:
    struct Open
    {
        uint32_t group;
        uint32_t id;
        int32_t node;
        uint64_t start; // open time less the overhead at that moment
    };

    uint64_t Now() const { return m_clock(); }
    // Adds the profiler's own time since `entered` (and one clock read, the one that ends it).
    void Leave(uint64_t entered);
    void Reset();
    void BuildCodeNames();
    std::string NameOf(uint32_t key) const;

    Clock m_clock = nullptr;
    uint64_t m_readCost = 0;
    uint64_t m_overhead = 0;
    uint64_t m_previousOverhead = 0;
    std::vector<Open> m_stack;
    std::vector<ProfileNode> m_nodes;
    bool m_initialised = false, m_enabled = false, m_suspended = false, m_inFrame = false;
    bool m_recording = false, m_dumping = false;
    std::string m_dumpFileName;
    uint64_t m_dumpTimerStart = 0;
    std::vector<std::string> m_codeNames;
    bool m_codeNamesBuilt = false;
    int32_t m_dumpIntervalSeconds = 0;
    int32_t m_frameCount = 0;
    uint32_t m_functionCount = 0, m_codeCount = 0;
    uint64_t m_frameStart = 0;
    uint64_t m_frameTotal = 0;
    uint64_t m_frameToFrameTotal = 0;
    uint64_t m_stepStart = 0;
    uint64_t m_stepTotal = 0;
    uint64_t m_lastStep = 0;
    int32_t m_currentNode = 0;
    std::vector<int32_t> m_samples;
};

extern CProfiler g_Profiler;

// Fills the markers' hooks (Base/ProfileMarkers.h) with g_Profiler's.
void Profiler_RegisterMarkers();
