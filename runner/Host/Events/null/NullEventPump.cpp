// The null event pump: a plain queue.
#include "Host/Events/null/NullEventPump.h"

namespace Host
{

bool NullEventPump::Poll(Event& out)
{
    if (m_queue.empty()) return false;
    out = m_queue.front();
    m_queue.pop_front();
    return true;
}

} // namespace Host
