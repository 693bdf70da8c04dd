// The impairment proxy.
#include "ImpairmentProxy.h"

#include <algorithm>

ImpairmentProxy::ImpairmentProxy(const Impairments& impairments, Rollback::NetClock& clock)
    : m_impairments(impairments), m_clock(clock), m_random(impairments.seed)
{
}

ImpairmentProxy::~ImpairmentProxy()
{
    // Open may have failed after the first face, so a socket still at kNoSocket is skipped.
    for (Host::SocketHandle s : m_socket)
        if (s != Host::kNoSocket) Host::SocketClose(s);
}

bool ImpairmentProxy::Open()
{
    for (int face = 0; face < 2; ++face)
    {
        m_socket[face] = Host::SocketOpen(true);
        if (m_socket[face] == Host::kNoSocket) return false;
        // Port 0 lets the system pick a free port; SocketLocalName reads it back below, so Face
        // gives a usable address only after Open succeeds.
        if (Host::SocketBind(m_socket[face], Host::kLoopbackAddress, 0) != 0) return false;
        // Pump reads until nothing is waiting; a blocking socket would hang it there.
        Host::SocketSetNonBlocking(m_socket[face], true);
        uint32_t address = 0;
        int port = 0;
        if (!Host::SocketLocalName(m_socket[face], &address, &port)) return false;
        m_port[face] = uint16_t(port);
    }
    return true;
}

void ImpairmentProxy::Schedule(int outFace, std::vector<uint8_t> bytes)
{
    const Impairments& im = m_impairments;
    // The + 1 includes the upper bound: delayMs 50 with jitterMs 10 gives 50 to 60.
    uint32_t delay = im.delayMs + (im.jitterMs ? m_random() % (im.jitterMs + 1) : 0);
    if (Chance(im.reorderPercent))
    {
        // Adds 1 to 2 x delayMs + 20 ms, so 1 to 120 for a delay of 50. The count rises even if no
        // later datagram overtakes this one.
        delay += 1 + m_random() % (2 * im.delayMs + 20);
        m_counts.reordered++;
    }
    m_held.push_back({m_clock.NowMs() + delay, outFace, std::move(bytes)});
}

void ImpairmentProxy::Pump()
{
    uint8_t buffer[2048];
    for (int face = 0; face < 2; ++face)
        for (;;)
        {
            uint32_t address = 0;
            int port = 0;
            const long n = Host::SocketRecvFrom(m_socket[face], buffer, sizeof buffer, &address, &port);
            // An empty datagram returns 0 and is still forwarded; only a negative result ends this
            // face's loop.
            if (n < 0) break;
            m_counts.received++;
            if (Chance(m_impairments.dropPercent))
            {
                m_counts.dropped++;
                continue;
            }
            std::vector<uint8_t> bytes(buffer, buffer + n);
            if (Chance(m_impairments.truncatePercent) && !bytes.empty())
            {
                // Keeps 0 to size - 1 bytes, so the result is always shorter; if nothing is left,
                // the flip below is skipped.
                bytes.resize(m_random() % bytes.size());
                m_counts.truncated++;
            }
            if (Chance(m_impairments.flipPercent) && !bytes.empty())
            {
                // Bit 19, for example, is in byte 2 with mask 1 << 3.
                const size_t bit = m_random() % (bytes.size() * 8);
                bytes[bit / 8] ^= uint8_t(1u << (bit % 8));
                m_counts.flipped++;
            }
            // Comes after the damage, so both copies carry the same bytes, but each draws its own
            // delay in Schedule.
            if (Chance(m_impairments.duplicatePercent))
            {
                Schedule(1 - face, bytes);
                m_counts.duplicated++;
            }
            Schedule(1 - face, std::move(bytes));
        }
    const uint32_t now = m_clock.NowMs();
    // Due datagrams leave in the order of their due times.
    std::stable_sort(m_held.begin(), m_held.end(),
                     [](const Held& a, const Held& b) { return int32_t(a.due - b.due) < 0; });
    size_t sent = 0;
    // The signed difference stays right when the clock wraps: now 0xFFFFFFFE and due 5 give -7,
    // not yet due. The list is sorted, so the first such entry ends the loop.
    for (; sent < m_held.size() && int32_t(now - m_held[sent].due) >= 0; ++sent)
    {
        const Held& h = m_held[sent];
        const Rollback::NetAddress& to = m_target[h.face];
        Host::SocketSendTo(m_socket[h.face], to.address, to.port, h.bytes.data(), h.bytes.size());
        m_counts.forwarded++;
    }
    // Erasing waits until the loop is done, because h refers into m_held.
    m_held.erase(m_held.begin(), m_held.begin() + ptrdiff_t(sent));
}

int ImpairmentProxy::NextDueMs() const
{
    if (m_held.empty()) return -1;
    const uint32_t now = m_clock.NowMs();
    // Overdue datagrams count as 0, which keeps -1 free to mean that none is held.
    int best = INT32_MAX;
    for (const Held& h : m_held)
        best = std::min(best, std::max(0, int(int32_t(h.due - now))));
    return best;
}
