// The profiler's markers as every area opens them: timed scopes (group, id) around phases, code and built-ins. The
// profiler itself (Debug/Debug_Profiler.h) keeps the call tree and the reports; it fills these hooks when the runner
// starts (Runner_RegisterInterfaces) and whenever it is set up.
#pragma once

#include <cstdint>

// Marker groups.
inline constexpr uint32_t PROFILE_BUILTIN = 0; // id: the built-in's index in the built-in table
inline constexpr uint32_t PROFILE_CODE = 1;    // id: the code object's index
inline constexpr uint32_t PROFILE_ENGINE = 6;  // id: an engine phase (the names of the report)

// True between the start and the end of a frame while the profiler is enabled and not suspended: every marker call
// site tests it before opening or closing a marker.
extern bool g_ProfilerOn;

// What the markers call (push and pop only while g_ProfilerOn is set); each does nothing until the profiler fills it.
struct ProfileMarkerHooks
{
    void (*push)(uint32_t group, uint32_t id);
    // Closes the innermost marker; nothing when none is open.
    void (*pop)();
    // Closes the innermost marker when profiling is still on (a marker's scope left by an exception).
    void (*popIfEnabled)();
    // While the game waits for the debugger, a dialog or a break; setting turns profiling off at once.
    void (*suspend)(bool suspended);
};
extern ProfileMarkerHooks g_ProfileMarkers;
// Puts the do-nothing hooks back.
void Profile_ResetMarkerHooks();

// A marker around a scope, taken only while profiling is on (closed also when an exception leaves the scope).
class ProfileMarker
{
  public:
    ProfileMarker(uint32_t group, uint32_t id) : m_on(g_ProfilerOn)
    {
        if (m_on) g_ProfileMarkers.push(group, id);
    }
    ~ProfileMarker()
    {
        if (m_on) g_ProfileMarkers.popIfEnabled();
    }
    ProfileMarker(const ProfileMarker&) = delete;
    ProfileMarker& operator=(const ProfileMarker&) = delete;

  private:
    bool m_on;
};
