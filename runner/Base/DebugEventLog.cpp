// The debugger's event log and the rules of what goes into it.
#include "Base/DebugEventLog.h"

#include "Base/GameOptions.h"
#include "DataFile/LoadedGame.h"

#include <cstdarg>
#include <cstdio>

namespace
{

struct EventLog
{
    std::vector<DebugEvent> entries;
    bool dropped = false;
};

EventLog& Log()
{
    // Built on the first call, so logging does not depend on the order in which globals are
    // initialised.
    static EventLog log;
    return log;
}

} // namespace

void Debug_AddEvent(uint16_t category, const char* format, ...)
{
    EventLog& log = Log();
    if (log.entries.size() >= DEBUG_EVENT_LOG_MAX)
    {
        log.dropped = true;
        return;
    }
    // The swap in Debug_TakeEvents leaves no capacity behind, so this runs again for the first
    // entry after each take.
    if (log.entries.capacity() == 0) log.entries.reserve(64);
    char text[512];
    va_list args;
    va_start(args, format);
    // Cuts and still terminates: a 600-character text is stored as its first 511.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log.entries.push_back({category, text});
}

std::vector<DebugEvent> Debug_TakeEvents(bool* dropped)
{
    EventLog& log = Log();
    if (dropped) *dropped = log.dropped;
    // Cleared even when the caller passed null, so a loss is reported at most once.
    log.dropped = false;
    std::vector<DebugEvent> taken;
    taken.swap(log.entries);
    return taken;
}

bool Debug_EventsLogged()
{
    return g_RoomLayersEnabled && !g_LoadedGame.firstPass.header.quiet;
}

bool Debug_MessagesLogged()
{
    return g_LoadedGame.firstPass.header.runtimeMajor > 1 && !g_LoadedGame.firstPass.header.quiet;
}
