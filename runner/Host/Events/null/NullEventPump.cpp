// The null event pump: a plain queue.
#include "Host/Events/null/NullEventPump.h"

#include "Host/Events/Keys.h"

#include <cstring>

namespace Host
{

// Hands out queued events first in, first out, and leaves `out` untouched when none wait. Push
// records key state as it queues, before the event is polled; InjectKey queues without touching
// that state.
bool NullEventPump::Poll(Event& out)
{
    if (m_queue.empty()) return false;
    out = m_queue.front();
    m_queue.pop_front();
    return true;
}

void NullEventPump::Push(const Event& e)
{
    if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp)
    {
        const bool down = e.kind == EventKind::KeyDown;
        if (e.key.key) m_held[e.key.key] = down;
        if (e.key.sidedKey) m_held[e.key.sidedKey] = down;
    }
    m_queue.push_back(e);
}

void NullEventPump::InjectKey(uint8_t key, bool down)
{
    Event e;
    std::memset(&e, 0, sizeof e);
    e.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
    e.key.key = key;
    // Switched on the press only, so press and release together toggle once.
    if (down && key == Keys::VK_NUMLOCK) m_numLock = !m_numLock;
    m_queue.push_back(e);
}

} // namespace Host
