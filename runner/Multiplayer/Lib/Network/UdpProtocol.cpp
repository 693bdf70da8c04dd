// One remote peer's protocol state.
#include "Multiplayer/Lib/Network/UdpProtocol.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Rollback
{
namespace
{

// Runs the connection with one remote peer: a handshake of several round trips, exchange of
// inputs, acknowledgements, timing measurements and timeouts. Datagrams enter through OnMsg, are
// decoded and filtered in Process, and change state or queue events that the owner collects with
// GetEvent. Local inputs wait in m_pendingOutput and are sent again, delta-coded from the oldest,
// until the peer acknowledges them. Init must come before Synchronize, and OnLoopPoll must be
// called regularly, since it drives retries, delayed datagrams, timeouts and the final shutdown.
void LogMsg(const char* prefix, const UdpMsg& m)
{
    if (!NetLogEnabled()) return;
    switch (m.header.type)
    {
    case UdpMsgType::SyncRequest:
        NetLog("%s sync-request (%d).\n", prefix, int(m.random));
        break;
    case UdpMsgType::SyncReply:
        NetLog("%s sync-reply (%d).\n", prefix, int(m.random));
        break;
    case UdpMsgType::Input:
        NetLog("%s game-compressed-input (%d, %d) (+ %d bits).\n", prefix, int(m.input.startGeneration),
               int(m.input.startFrame), int(m.input.numBits));
        break;
    case UdpMsgType::QualityReport:
        NetLog("%s quality report.\n", prefix);
        break;
    case UdpMsgType::QualityReply:
        NetLog("%s quality reply.\n", prefix);
        break;
    case UdpMsgType::KeepAlive:
        NetLog("%s keep alive.\n", prefix);
        break;
    case UdpMsgType::InputAck:
        NetLog("%s input ack.\n", prefix);
        break;
    }
}

int32_t GenerationOf(uint32_t word)
{
    // The arithmetic shift drops the disconnected flag in bit 0 and keeps the sign: word 7 is
    // generation 3, word 0xfffffffe is -1.
    return int32_t(word) >> 1;
}

} // namespace

UdpProtocol::UdpProtocol(NetClock& clock) : m_clock(clock) {}

uint32_t UdpProtocol::Jitter()
{
    const uint32_t l = m_sendLatency;
    // Spreads the configured latency from two thirds to just under four thirds of its value: 90
    // gives 60 to 119. Zero returns early, which also avoids a modulo by zero.
    return l == 0 ? 0 : (l + m_clock.Random() % l) * 2 / 3;
}

void UdpProtocol::Init(DatagramSender* transport, int queue, const NetAddress& peer,
                       const WireConnectStatus* localStatus, uint32_t connectionId, int inputSize)
{
    m_transport = transport;
    m_queue = queue;
    m_peer = peer;
    // The pointer is kept and the array read again for each input message, so it must stay valid
    // and hold kUdpMaxPlayers entries while this endpoint sends.
    m_localStatus = localStatus;
    m_connectionId = connectionId;
    m_inputSize = inputSize;
    // Zero is drawn again because OnSyncRequest reads a remote magic of 0 as "peer not known yet".
    do
        m_magic = uint16_t(m_clock.Random());
    while (m_magic == 0);
    for (WireConnectStatus& s : m_peerStatus)
        s = WireConnectStatus{};
}

void UdpProtocol::Synchronize()
{
    if (!m_transport) return;
    m_state = kSyncing;
    m_roundTripsRemaining = kSyncRoundTrips;
    m_sawSyncRequest = false;
    SendSyncRequest();
}

void UdpProtocol::Disconnect()
{
    m_connected = false;
    m_state = kDisconnected;
    // The transport is kept for a grace period, in which SendInput can still tell the peer about
    // the disconnect; OnLoopPoll drops it once this time has passed.
    m_shutdownTime = m_clock.NowMs() + kShutdownMs;
    m_shutdownSet = true;
}

void UdpProtocol::SendSyncRequest()
{
    // A fresh number for each request ties a reply to one round trip: after a new request, a reply
    // to an earlier one no longer matches unless the same 16 bits were drawn again.
    m_random = m_clock.Random() & 0xffff;
    UdpMsg msg;
    msg.header.type = UdpMsgType::SyncRequest;
    msg.random = m_random;
    m_syncRequestTime = m_clock.NowMs();
    m_syncRequestTimeSet = true;
    Send(msg);
}

void UdpProtocol::Send(UdpMsg& msg)
{
    LogMsg("send", msg);
    const uint32_t now = m_clock.NowMs();
    m_packetsSent++;
    m_bytesSent += uint32_t(UdpMsgSize(msg.header.type, msg.input.numBits));
    m_lastSendTime = now;
    m_sentAny = true;
    // Identity and sequence are filled in here, so callers set just the type and the payload. The
    // 16-bit sequence grows by one per message and wraps, which Process allows for.
    msg.header.magic = m_magic;
    msg.header.sequence = m_nextSendSequence++;
    msg.header.connectionId = m_connectionId;
    msg.header.queue = uint8_t(m_queue);
    Queued q;
    q.time = now;
    q.bytes.resize(kEndpointMaxDatagram);
    // The buffer is first given the full size the encoder may need, then cut to the length
    // written. A message that could not be encoded leaves it empty, and Transmit skips it.
    q.bytes.resize(EncodeUdpMsg(msg, q.bytes.data()));
    m_sendQueue.push_back(std::move(q));
    // Without simulated latency this hands the datagram on at once; otherwise it stays queued for
    // a later Pump.
    Pump();
}

void UdpProtocol::Transmit(std::vector<uint8_t>& bytes)
{
    if (m_transport && !bytes.empty()) m_transport->SendDatagram(bytes.data(), bytes.size(), m_peer);
}

void UdpProtocol::Pump()
{
    const uint32_t now = m_clock.NowMs();
    while (!m_sendQueue.empty())
    {
        Queued& entry = m_sendQueue.front();
        // Stops at the first entry not yet due, so later ones cannot overtake it. The signed
        // difference still orders times correctly when the millisecond clock wraps.
        if (m_sendLatency > 0 && int32_t(now - (entry.time + Jitter())) < 0) break;
        // Simulates reordering: one datagram at a time is set aside while those behind it go
        // ahead. With a latency of 50 it is held for 0 to 1499 ms.
        if (m_oopPercent > 0 && !m_haveOop && m_clock.Random() % 100 < m_oopPercent)
        {
            const uint32_t delay = m_clock.Random() % (m_sendLatency * 10 + 1000);
            NetLog("creating rogue oop (seq: %d  delay: %d)\n", int(entry.bytes.size() > 8 ? entry.bytes[7] : 0),
                   int(delay));
            m_oop = std::move(entry);
            m_oopDue = now + delay;
            m_haveOop = true;
        }
        else
            Transmit(entry.bytes);
        // Runs for both branches, as the entry has by now been either sent or moved to m_oop.
        m_sendQueue.pop_front();
    }
    if (m_haveOop && int32_t(now - m_oopDue) >= 0)
    {
        NetLog("sending rogue oop!");
        Transmit(m_oop.bytes);
        m_haveOop = false;
    }
}

bool UdpProtocol::HandlesMsg(const NetAddress& from, const uint8_t* data, size_t length) const
{
    if (!m_transport || from != m_peer) return false;
    // With connection id 0 the address alone selects the endpoint. Otherwise id and queue must
    // match too, which lets several endpoints share one remote address.
    if (m_connectionId == 0) return true;
    UdpMsgHeader h;
    return DecodeUdpHeader(data, length, &h) && h.connectionId == m_connectionId && h.queue == uint8_t(m_queue);
}

void UdpProtocol::OnMsg(const uint8_t* data, size_t length)
{
    if (m_sendLatency > 0)
    {
        Queued q;
        // Here time is the moment the datagram falls due, jitter included, whereas in the send
        // queue it is the moment of sending. OnLoopPoll depends on this.
        q.time = m_clock.NowMs() + Jitter();
        // The bytes are copied because they are processed only in a later poll.
        q.bytes.assign(data, data + std::min(length, kEndpointMaxDatagram));
        m_receiveQueue.push_back(std::move(q));
        return;
    }
    Process(data, length);
}

void UdpProtocol::Dropped(uint32_t* counter, const char* why, const UdpMsgHeader& h)
{
    ++*counter;
    NetLog("Dropping message from queue %d (type %d, seq %d): %s.\n", m_queue, int(h.type), int(h.sequence), why);
}

void UdpProtocol::Process(const uint8_t* data, size_t length)
{
    UdpMsg msg;
    const UdpDecodeError error = DecodeUdpMsg(data, length, &msg);
    if (error != UdpDecodeError::None)
    {
        // The header is filled in only by a successful decode, so this drop is logged with the
        // default type and sequence.
        Dropped(&m_drops.malformed, UdpDecodeErrorText(error), msg.header);
        return;
    }
    const UdpMsgType type = msg.header.type;
    // Handshake messages skip these filters, since the peer's magic is not known until the
    // handshake ends.
    if (type != UdpMsgType::SyncRequest && type != UdpMsgType::SyncReply)
    {
        if (msg.header.magic != m_remoteMagic)
        {
            LogMsg("recv rejecting", msg);
            Dropped(&m_drops.foreign, "wrong magic", msg.header);
            return;
        }
        // Despite its name, m_nextReceiveSequence holds the sequence last let through. The 16-bit
        // difference handles wrapping: 2 after 65535 gives 3 and passes, 3 after 5 gives 65534 and
        // is stale. A repeat gives 0 and passes.
        const uint16_t skipped = uint16_t(msg.header.sequence - m_nextReceiveSequence);
        if (skipped > 0x8000)
        {
            NetLog("dropping out of order packet (seq: %d, last seq:%d)\n", int(msg.header.sequence),
                   int(m_nextReceiveSequence));
            m_drops.stale++;
            return;
        }
        // Tested before the sequence is stored, so a refused input changes neither the sequence
        // nor the input state.
        if (type == UdpMsgType::Input && !InputAcceptable(msg))
        {
            Dropped(&m_drops.badStream, "input breaks the session's stream", msg.header);
            return;
        }
    }
    m_nextReceiveSequence = msg.header.sequence;
    LogMsg("recv", msg);
    bool handled = false;
    const uint32_t now = m_clock.NowMs();
    switch (type)
    {
    case UdpMsgType::SyncRequest:
        handled = OnSyncRequest(msg);
        break;
    case UdpMsgType::SyncReply:
        handled = OnSyncReply(msg);
        break;
    case UdpMsgType::Input:
        handled = OnInput(msg);
        break;
    case UdpMsgType::QualityReport:
    {
        UdpMsg reply;
        reply.header.type = UdpMsgType::QualityReply;
        // Echoes the sender's own clock value, so round trips can be measured without the two
        // clocks agreeing.
        reply.ping = msg.ping;
        Send(reply);
        m_remoteFps = msg.framesPerSecond;
        m_remoteInputFrameDelay = msg.inputFrameDelay;
        handled = true;
        break;
    }
    case UdpMsgType::QualityReply:
    {
        const int64_t limit = m_disconnectTimeout ? m_disconnectTimeout : kShutdownMs;
        // The pong is our own earlier time: sent at 1000 and back at 1080 gives 80 ms. Clamping
        // keeps an absurd echo from producing a negative or huge ping.
        m_roundTripTime = int(std::clamp<int64_t>(int32_t(now - msg.ping), 0, limit));
        handled = true;
        break;
    }
    case UdpMsgType::KeepAlive:
        handled = true;
        break;
    case UdpMsgType::InputAck:
        DropAcked(int32_t(msg.ackGeneration), msg.ackFrame);
        handled = true;
        break;
    }
    // Messages that were ignored do not count as a sign of life, so they cannot hold off the
    // timeouts in OnLoopPoll.
    if (!handled) return;
    m_lastReceiveTime = now;
    // Pairs with the interruption notice of OnLoopPoll: one resume event per notice, and clearing
    // the flag lets a later silence be reported again.
    if (m_disconnectNotifySent && m_state == kRunning)
    {
        EndpointEvent e;
        e.type = EndpointEvent::kNetworkResumed;
        QueueEvent(e);
        m_disconnectNotifySent = false;
    }
}

bool UdpProtocol::OnSyncRequest(const UdpMsg& msg)
{
    if (m_state == kDisconnected)
    {
        NetLog("Ignoring sync request as current_state is Disconnected.\n");
        return false;
    }
    // Until the handshake has fixed the remote magic, a request with any magic is answered; after
    // that only the known peer gets a reply.
    if (m_remoteMagic != 0 && msg.header.magic != m_remoteMagic)
    {
        NetLog("Ignoring sync request from unknown endpoint (%d != %d).\n", int(msg.header.magic), int(m_remoteMagic));
        m_drops.foreign++;
        return false;
    }
    UdpMsg reply;
    reply.header.type = UdpMsgType::SyncReply;
    reply.random = msg.random;
    Send(reply);
    if (!m_sawSyncRequest)
    {
        m_sawSyncRequest = true;
        // The peer has just shown it is reachable, so the next poll sends our own request at once
        // instead of waiting out the retry interval.
        m_syncRequestTimeSet = false;
    }
    return true;
}

bool UdpProtocol::OnSyncReply(const UdpMsg& msg)
{
    if (m_state != kSyncing)
    {
        NetLog("Ignoring SyncReply while not synching.\n");
        // A late reply from the known peer still counts as a sign of life, though it has no other
        // effect.
        return msg.header.magic == m_remoteMagic;
    }
    if (msg.random != m_random)
    {
        NetLog("sync reply %d != %d.  Keep looking...\n", int(msg.random), int(m_random));
        return false;
    }
    // Reported on the first matching reply only; later round trips find the flag set.
    if (!m_connected)
    {
        EndpointEvent e;
        e.type = EndpointEvent::kConnected;
        QueueEvent(e);
        m_connected = true;
    }
    NetLog("Checking sync state (%d round trips remaining).\n", m_roundTripsRemaining);
    if (--m_roundTripsRemaining == 0)
    {
        NetLog("Synchronized!\n");
        EndpointEvent e;
        e.type = EndpointEvent::kSynchronized;
        QueueEvent(e);
        m_state = kRunning;
        m_lastReceivedInput.frame = -1;
        // From here on Process accepts messages other than the handshake's, as their magic can now
        // be compared with this one.
        m_remoteMagic = msg.header.magic;
    }
    else
    {
        EndpointEvent e;
        e.type = EndpointEvent::kSynchronizing;
        e.total = kSyncRoundTrips;
        // Counts completed round trips, so the first matching reply reports 1.
        e.count = kSyncRoundTrips - m_roundTripsRemaining;
        QueueEvent(e);
        SendSyncRequest();
    }
    return true;
}

bool UdpProtocol::InputAcceptable(const UdpMsg& msg)
{
    const UdpInputPayload& in = msg.input;
    // A message without a stream still delivers acks and connection status, so its start fields
    // are not examined.
    if (in.numBits == 0) return true;
    if (m_inputSize == 0 || in.inputSize != m_inputSize) return false;
    // Both values become signed below. The frame limit also leaves kMaxCompressedBits of headroom
    // for the counter that OnInput increments.
    if (in.startGeneration > uint32_t(INT32_MAX) || in.startFrame > uint32_t(INT32_MAX - kMaxCompressedBits))
        return false;
    const int32_t generation = int32_t(in.startGeneration);
    const int32_t start = int32_t(in.startFrame);
    if (generation < m_lastReceivedInput.generation) return false;
    // A stream may overlap what is already held but not leave a gap, since each frame is coded
    // against the one before. With frame 10 received, a start of 8 or 11 is fine and 12 is
    // refused.
    if (generation == m_lastReceivedInput.generation && start > m_lastReceivedInput.frame + 1) return false;
    // Generations are compared with frame numbers: a stream opening generation 100 may not start
    // before frame 100.
    if (generation != m_lastReceivedInput.generation && start < generation) return false;
    return CountStreamFrames(in.bits, in.numBits, in.inputSize) > 0;
}

bool UdpProtocol::OnInput(const UdpMsg& msg)
{
    const UdpInputPayload& in = msg.input;
    if (in.disconnectRequested)
    {
        // The flag is shared with the timeout in OnLoopPoll, so the owner gets one disconnect
        // event whichever cause comes first.
        if (m_state != kDisconnected && !m_disconnectEventSent)
        {
            NetLog("Disconnecting endpoint on remote request.\n");
            EndpointEvent e;
            e.type = EndpointEvent::kDisconnected;
            QueueEvent(e);
            m_disconnectEventSent = true;
        }
    }
    else
    {
        for (int i = 0; i < kUdpMaxPlayers; ++i)
        {
            WireConnectStatus& mine = m_peerStatus[i];
            const WireConnectStatus& theirs = in.peerConnectStatus[i];
            // The flag is sticky: once either side has seen the player disconnected it stays set,
            // even when a newer generation replaces the rest of the word.
            const uint32_t disconnected = (mine.word | theirs.word) & 1u;
            // A newer generation replaces the last frame even if that lowers it; otherwise the
            // frame only rises. Holding word 4 and receiving word 7 moves generation 2 to 3 and
            // ends with word 7.
            if (GenerationOf(theirs.word & ~1u) > GenerationOf(mine.word & ~1u))
            {
                mine.word = theirs.word & ~1u;
                mine.lastFrame = theirs.lastFrame;
            }
            else
                mine.lastFrame = std::max(mine.lastFrame, theirs.lastFrame);
            mine.word = (mine.word & ~1u) | disconnected;
        }
    }
    if (in.numBits > 0)
    {
        NetInput& last = m_lastReceivedInput;
        last.size = in.inputSize;
        const int32_t generation = int32_t(in.startGeneration);
        if (last.generation != generation)
        {
            last.generation = generation;
            // Makes the stream's first frame the next one expected. The zeroed bits match the
            // reference SendPendingOutput uses when the last acknowledged input belongs to another
            // generation; both sides must agree or the deltas decode wrongly.
            last.frame = int32_t(in.startFrame) - 1;
            std::memset(last.bits, 0, sizeof last.bits);
        }
        InputStreamReader reader(in.bits, in.numBits, in.inputSize);
        bool used = false;
        for (int32_t frame = int32_t(in.startFrame);; ++frame)
        {
            // Frames already held are read past without being applied, because last.bits already
            // includes them. With frame 10 held and a start of 8, frames 8 to 10 are skipped and
            // 11 is applied.
            const bool next = frame == last.frame + 1;
            if (reader.NextFrame(last.bits, next) != StreamStatus::Ok) break;
            if (next)
            {
                last.frame = frame;
                used = true;
                // Fresh input also postpones the periodic resend, which is meant for a quiet line.
                m_lastResend = m_clock.NowMs();
                m_resendSet = true;
                NetLog("Sending frame (%d, %d) to queue %d.\n", int(last.generation), int(last.frame), m_queue);
                EndpointEvent e;
                e.type = EndpointEvent::kInput;
                // The event takes its own copy, as last is overwritten by the next frame of the
                // same stream.
                e.input = last;
                QueueEvent(e);
            }
            else
                NetLog("Skipping past frame:(%d, %d) current is (%d, %d).\n", int(in.startGeneration), int(frame),
                       int(last.generation), int(last.frame));
        }
        // A stream of nothing but repeats leaves the input time and the pending ack alone.
        if (used)
        {
            m_lastInputTime = m_clock.NowMs();
            m_receivedAny = true;
            m_ackPending = true;
        }
    }
    DropAcked(in.ackGeneration, in.ackFrame);
    return true;
}

void UdpProtocol::DropAcked(int32_t generation, int32_t frame)
{
    if (!m_sentAny) return;
    // Only what went out in a stream can have been received.
    const int32_t sentGeneration = m_lastSentInput.generation, sentFrame = m_lastSentInput.frame;
    while (!m_pendingOutput.empty())
    {
        const NetInput& in = m_pendingOutput.front();
        // Order is by generation first, then frame: an ack of (3, 20) covers (2, 50) and (3, 20)
        // but not (3, 21).
        const bool acked = in.generation < generation || (in.generation == generation && in.frame <= frame);
        const bool sent = in.generation < sentGeneration || (in.generation == sentGeneration && in.frame <= sentFrame);
        if (!acked || !sent) break;
        NetLog("Throwing away acked pending output frame (%d, %d)\n", int(in.generation), int(in.frame));
        // Copied before the pop destroys it. It becomes the reference for the next stream, since
        // the peer is now known to hold these bits.
        m_lastAckedInput = in;
        m_pendingOutput.pop_front();
    }
}

void UdpProtocol::OnNewGeneration(int generation)
{
    NetLog("OnNewGeneration generation: %d.\n", generation);
    // Discards older-generation inputs at or past the frame where the new generation begins and
    // keeps those before it, which the peer may still need. For generation 100, frames 98 and 99
    // stay while 100 and 101 go; the scan ends at the first input of the new generation.
    for (auto it = m_pendingOutput.begin(); it != m_pendingOutput.end();)
    {
        if (it->generation == generation) break;
        if (it->frame < generation)
        {
            ++it;
            continue;
        }
        NetLog("Throwing away old generation pending output frame (%d, %d)\n", int(it->generation), int(it->frame));
        it = m_pendingOutput.erase(it);
    }
}

void UdpProtocol::SendInput(const NetInput& input)
{
    if (!m_transport) return;
    if (m_state == kRunning)
    {
        // Keeps the advantage for the last 40 frame numbers, for RecommendFrameDelay. The guard
        // prevents a negative index.
        if (input.frame >= 0) m_advantages[input.frame % 40] = m_localFrameAdvantage;
        m_pendingOutput.push_back(input);
    }
    // Sent in the other states too: no input is queued there, but after Disconnect this message
    // carries the disconnect request.
    SendPendingOutput();
}

void UdpProtocol::SendPendingOutput()
{
    UdpMsg msg;
    msg.header.type = UdpMsgType::Input;
    UdpInputPayload& in = msg.input;
    if (!m_pendingOutput.empty())
    {
        const NetInput& first = m_pendingOutput.front();
        // Each send starts again at the oldest unacknowledged input, so a lost datagram is made
        // good by the next. Its deltas begin from the last acknowledged input, or from zeros when
        // that belongs to another generation.
        uint8_t reference[kMaxInputBytes] = {};
        if (m_lastAckedInput.generation == first.generation)
            std::memcpy(reference, m_lastAckedInput.bits, sizeof reference);
        in.startGeneration = uint32_t(first.generation);
        in.startFrame = uint32_t(first.frame);
        in.inputSize = uint8_t(first.size);
        InputStreamWriter writer(in.bits);
        for (const NetInput& pending : m_pendingOutput)
        {
            // A stream has one start generation and one input size, so inputs that differ wait
            // until those before them are acknowledged.
            if (pending.generation != first.generation || pending.size != first.size) break;
            // A window too long for one stream goes out in part; the rest follows once the peer acknowledges it.
            if (!writer.WriteFrame(reference, pending.bits, pending.size)) break;
            std::memcpy(reference, pending.bits, sizeof reference);
            // Advances only over frames really written; DropAcked uses it to limit what an ack may
            // remove.
            m_lastSentInput = pending;
        }
        in.numBits = uint16_t(writer.BitCount());
    }
    in.ackGeneration = m_lastReceivedInput.generation;
    in.ackFrame = m_lastReceivedInput.frame;
    // The two ack fields above travel in each input message, so no separate ack is needed.
    m_ackPending = false;
    in.disconnectRequested = m_state == kDisconnected;
    if (m_localStatus)
        std::copy(m_localStatus, m_localStatus + kUdpMaxPlayers, in.peerConnectStatus);
    else
        for (WireConnectStatus& s : in.peerConnectStatus)
            s = {0, 0};
    Send(msg);
}

void UdpProtocol::QueueEvent(const EndpointEvent& e)
{
    if (e.type == EndpointEvent::kSynchronized) NetLog("%s (event: Synchronized).\n", "Queuing event");
    m_events.push_back(e);
}

bool UdpProtocol::GetEvent(EndpointEvent* out)
{
    // Events come out in the order they were queued; when there is none, out is left unchanged.
    if (m_events.empty()) return false;
    *out = m_events.front();
    m_events.pop_front();
    return true;
}

bool UdpProtocol::GetPeerConnectStatus(int queue, int* lastFrame) const
{
    if (queue < 0 || queue >= kUdpMaxPlayers)
    {
        *lastFrame = -1;
        return false;
    }
    *lastFrame = m_peerStatus[queue].lastFrame;
    // True means the peer reports this player as still connected; an index out of range gives
    // false and frame -1.
    return (m_peerStatus[queue].word & 1u) == 0;
}

void UdpProtocol::UpdateNetworkStats(uint32_t now)
{
    if (!m_statsStarted)
    {
        m_statsStarted = true;
        m_statsStart = now;
    }
    const uint32_t elapsed = now - m_statsStart;
    const uint32_t seconds = elapsed / 1000;
    const uint32_t totalBytes = m_bytesSent + m_packetsSent * kUdpHeaderOverhead;
    // An average since the first call, in units of 1024 bytes per second and headers included:
    // 20480 bytes over 5 seconds give 4. The first full second must pass before there is a figure,
    // which also avoids dividing by zero.
    if (seconds > 0) m_kbpsSent = int(totalBytes / seconds / 1024);
    if (NetLogEnabled() && elapsed > 0 && m_bytesSent > 0)
        NetLog("Network Stats -- Bandwidth: %.2f KBps   Packets Sent: %5d (%.2f pps)   KB Sent: %.2f    UDP Overhead: "
               "%.2f %%.\n",
               double(m_kbpsSent), int(m_packetsSent), double(m_packetsSent) * 1000.0 / elapsed, totalBytes / 1024.0,
               100.0 * (m_packetsSent * kUdpHeaderOverhead) / m_bytesSent);
}

void UdpProtocol::GetNetworkStats(EndpointStats* out) const
{
    // Counts inputs the peer has not acknowledged, not the datagrams waiting in m_sendQueue.
    out->sendQueueLength = int32_t(m_pendingOutput.size());
    out->ping = m_roundTripTime;
    out->kbpsSent = m_kbpsSent;
    out->localFrameAdvantage = m_localFrameAdvantage;
}

void UdpProtocol::SetLocalFrameNumber(int frame, int inputFrameDelay)
{
    m_localInputFrameDelay = inputFrameDelay;
    // Without a received input there is nothing to extrapolate from, so the advantage keeps its
    // value.
    if (!m_receivedAny) return;
    const uint32_t now = m_clock.NowMs();
    const int h = m_roundTripTime / 2;
    // Estimates how far the peer has run on since its last new input. With a ping of 100, input 30
    // ms old and 60 fps, ran is 80 ms, or 4 frames; local frame 120 against received 110 gives 120
    // + 3 - 110 - 4 = 9.
    const uint32_t ran = uint32_t(h) + (now - m_lastInputTime);
    const uint32_t remoteFrames = ran * uint32_t(m_remoteFps) / 1000;
    m_localFrameAdvantage = int(int64_t(frame) + (int64_t(h) * 60) / 1000 - m_lastReceivedInput.frame - remoteFrames);
}

int UdpProtocol::RecommendFrameDelay() const
{
    int64_t sum = 0;
    for (int32_t a : m_advantages)
        sum += a;
    // The divisor is fixed, so all 40 slots count, filled or not. A sum of 100 averages 2.5,
    // rounds to 3 and is returned; below 3 the answer is 0, and above 9 it is capped.
    const int average = int(std::lround(double(sum) / 40.0));
    if (average < 3) return 0;
    return std::min(average, 9);
}

void UdpProtocol::OnLoopPoll()
{
    if (!m_transport) return;
    const uint32_t now = m_clock.NowMs();
    while (!m_receiveQueue.empty() && int32_t(now - m_receiveQueue.front().time) >= 0)
    {
        // Taken off the queue before processing, so the bytes belong to this scope while Process
        // runs.
        Queued q = std::move(m_receiveQueue.front());
        m_receiveQueue.pop_front();
        Process(q.bytes.data(), q.bytes.size());
    }
    Pump();
    switch (m_state)
    {
    case kSyncing:
        // Repeats until the handshake ends or the owner disconnects; no limit on attempts is
        // applied here.
        if (!m_syncRequestTimeSet || now - m_syncRequestTime > kSyncRetryMs)
        {
            NetLog("No luck syncing after %d ms... Re-queueing sync packet.\n", int(kSyncRetryMs));
            SendSyncRequest();
        }
        break;
    case kSynchronized:
        NetLog("Synchronized.\n");
        break;
    case kRunning:
        // The unset flag makes the first poll after the handshake send at once. Later this fires
        // when neither new input has arrived nor a resend gone out for the interval.
        if (!m_resendSet || now - m_lastResend > kInputResendMs)
        {
            NetLog("Haven't exchanged packets in a while (last received:%d  last sent:%d).  Resending.\n",
                   int(m_lastReceivedInput.frame), int(m_lastSentInput.frame));
            SendPendingOutput();
            m_lastResend = now;
            m_resendSet = true;
        }
        // Sent only with no input waiting, because pending input carries the ack itself; a resend
        // just above has already cleared the flag.
        if (m_ackPending && m_pendingOutput.empty())
        {
            UdpMsg ack;
            ack.header.type = UdpMsgType::InputAck;
            ack.ackGeneration = uint32_t(m_lastReceivedInput.generation);
            ack.ackFrame = m_lastReceivedInput.frame;
            Send(ack);
            m_ackPending = false;
        }
        if (!m_qualitySent || now - m_lastQualityReport > kQualityReportMs)
        {
            UdpMsg msg;
            msg.header.type = UdpMsgType::QualityReport;
            msg.framesPerSecond = int8_t(m_localFps);
            msg.inputFrameDelay = int8_t(m_localInputFrameDelay);
            msg.ping = now;
            Send(msg);
            m_lastQualityReport = now;
            m_qualitySent = true;
        }
        if (!m_statsComputed || now - m_lastNetworkStats > kNetworkStatsMs)
        {
            UpdateNetworkStats(now);
            m_lastNetworkStats = now;
            m_statsComputed = true;
        }
        if (m_sentAny && now - m_lastSendTime > kKeepAliveMs)
        {
            NetLog("Sending keep alive packet\n");
            UdpMsg msg;
            msg.header.type = UdpMsgType::KeepAlive;
            Send(msg);
        }
        // Either setting at 0 turns the notice off. The event tells how long is left: a timeout of
        // 5000 with notice after 750 reports 4250.
        if (m_disconnectTimeout && m_disconnectNotifyStart && !m_disconnectNotifySent &&
            now - m_lastReceiveTime > m_disconnectNotifyStart)
        {
            NetLog("Endpoint has stopped receiving packets for %d ms.  Sending notification.\n",
                   int(m_disconnectNotifyStart));
            EndpointEvent e;
            e.type = EndpointEvent::kNetworkInterrupted;
            e.disconnectTimeout = int32_t(m_disconnectTimeout - m_disconnectNotifyStart);
            QueueEvent(e);
            m_disconnectNotifySent = true;
        }
        if (m_disconnectTimeout && now - m_lastReceiveTime > m_disconnectTimeout && !m_disconnectEventSent)
        {
            NetLog("Endpoint has stopped receiving packets for %d ms.  Disconnecting.\n", int(m_disconnectTimeout));
            EndpointEvent e;
            e.type = EndpointEvent::kDisconnected;
            QueueEvent(e);
            // Only the event is raised here; the state stays kRunning until Disconnect is called,
            // and the flag stops later polls from repeating it.
            m_disconnectEventSent = true;
        }
        break;
    case kDisconnected:
        if (m_shutdownSet && int32_t(now - m_shutdownTime) >= 0)
        {
            NetLog("Shutting down udp connection.\n");
            // Without a transport the endpoint is inert: HandlesMsg refuses datagrams, and
            // SendInput, Synchronize and this poll return at once until Init supplies a new one.
            m_transport = nullptr;
            m_shutdownSet = false;
        }
        break;
    }
}

} // namespace Rollback
