// Fuzz target: what a remote player sends to a running peer-to-peer session. A session of two players on 127.0.0.1 is
// synchronised with a hand-driven peer (its socket, its magic); then the input is a run of operations: the session
// makes a frame, the peer sends its next real inputs, a crafted input message (every field from the input, the stream
// as given), another message type with crafted fields, raw bytes, a relay-tagged datagram, a clock step, a room change
// (a new generation, inside a frame as the engine starts one) or a disconnect. Datagrams the peer crafts carry its
// magic, the next sequence number and a good check, so they reach the session's input handling. The session must never
// stop on one of its own invariants.
#include "Multiplayer/Lib/Network/InputStream.h"
#include "Multiplayer/Lib/Network/RelayMsg.h"
#include "Multiplayer/Lib/Network/UdpMsg.h"
#include "Multiplayer/Lib/Peer2PeerBackend.h"

#include "Host/Socket/Socket.h"

#include "support/LoopbackNet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Rollback;

namespace
{

constexpr int kInputSize = 2;

class Game final : public SessionListener
{
  public:
    bool SaveGameState(uint8_t** buffer, int32_t* length, uint8_t** second, int32_t* secondLength) override
    {
        *buffer = static_cast<uint8_t*>(std::malloc(sizeof state));
        std::memcpy(*buffer, state, sizeof state);
        *length = int32_t(sizeof state);
        *second = nullptr;
        *secondLength = 0;
        return true;
    }
    bool LoadGameState(const uint8_t* buffer, int32_t length, const uint8_t*, int32_t) override
    {
        if (length != int32_t(sizeof state)) std::abort();
        std::memcpy(state, buffer, sizeof state);
        return true;
    }
    bool LogGameState(const char*, const uint8_t*, int32_t) override { return true; }
    bool CompareGameStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override { return true; }
    void FreeBuffer(uint8_t* buffer) override { std::free(buffer); }
    bool AdvanceFrame() override
    {
        Run();
        return true;
    }
    bool OnEvent(const SessionEvent& e) override
    {
        if (e.code == kEventRunning) running = true;
        return true;
    }
    bool IsReady() override { return true; }
    void Frame(uint8_t bits)
    {
        session->Poll();
        const uint8_t input[kInputSize] = {bits, uint8_t(bits >> 4)};
        if (running && session->AddLocalInput(0, input, kInputSize) == kOk) Run();
    }
    void Run()
    {
        uint8_t inputs[2 * kInputSize];
        int32_t flags = 0;
        if (session->SynchronizeInputs(inputs, int32_t(sizeof inputs), &flags) != kOk) return;
        state[0]++;
        state[1] = state[1] * 31u + inputs[2] + (uint32_t(inputs[3]) << 8) + uint32_t(flags);
        // A room change, as the engine makes it: inside the frame, which stays unfinished when the sync fails.
        if (roomChange)
        {
            if (session->SyncOnFrame(true) != kOk) return;
            roomChange = false;
        }
        session->AdvanceFrame();
    }
    Peer2PeerBackend* session = nullptr;
    uint32_t state[2] = {};
    bool running = false;
    bool roomChange = false;
};

// The remote player, driven by hand over its own socket.
class Remote
{
  public:
    Remote() { m_socket = loopnet::OpenLoopbackSocket(self); }
    ~Remote() { Host::SocketClose(m_socket); }
    void SendRaw(const uint8_t* data, size_t length)
    {
        Host::SocketSendTo(m_socket, Host::kLoopbackAddress, sessionPort, data, length);
    }
    void Send(UdpMsg& m)
    {
        m.header.magic = kMagic;
        m.header.sequence = m_sequence++;
        uint8_t buf[kEndpointMaxDatagram];
        const size_t n = EncodeUdpMsg(m, buf);
        SendRaw(buf, n);
    }
    // Answers the session's sync requests.
    void Pump()
    {
        uint8_t buf[2048];
        uint32_t address = 0;
        int port = 0;
        for (long n; (n = Host::SocketRecvFrom(m_socket, buf, sizeof buf, &address, &port)) >= 0;)
        {
            UdpMsg m;
            if (DecodeUdpMsg(buf, size_t(n), &m) != UdpDecodeError::None) continue;
            if (m.header.type == UdpMsgType::SyncRequest)
            {
                UdpMsg reply;
                reply.header.type = UdpMsgType::SyncReply;
                reply.random = m.random;
                Send(reply);
            }
        }
    }
    // The next frames of real input, as a stream starting at `frame`.
    void SendInputs(int count, uint8_t seed)
    {
        UdpMsg m;
        m.header.type = UdpMsgType::Input;
        m.input.startGeneration = 0;
        m.input.startFrame = uint32_t(m_nextFrame);
        m.input.inputSize = kInputSize;
        m.input.ackGeneration = -1;
        m.input.ackFrame = -1;
        InputStreamWriter w(m.input.bits);
        uint8_t prev[kInputSize] = {}, cur[kInputSize] = {};
        std::memcpy(prev, m_last, sizeof prev);
        for (int i = 0; i < count; ++i)
        {
            cur[0] = uint8_t(seed * (i + 1));
            cur[1] = uint8_t(seed >> (i % 8));
            if (!w.WriteFrame(prev, cur, kInputSize)) break;
            std::memcpy(prev, cur, sizeof prev);
            m_nextFrame++;
        }
        std::memcpy(m_last, prev, sizeof m_last);
        m.input.numBits = uint16_t(w.BitCount());
        Send(m);
    }

    NetAddress self;
    uint16_t sessionPort = 0;
    static constexpr uint16_t kMagic = 0x5151;

  private:
    Host::SocketHandle m_socket = Host::kNoSocket;
    uint16_t m_sequence = 0;
    int m_nextFrame = 0;
    uint8_t m_last[kInputSize] = {};
};

// Reads fuzz bytes; zeros past the end.
struct Reader
{
    const uint8_t* data;
    size_t size, at = 0;
    uint8_t U8() { return at < size ? data[at++] : 0; }
    uint16_t U16() { return uint16_t(U8() | U8() << 8); }
    uint32_t U32() { return uint32_t(U16()) | uint32_t(U16()) << 16; }
    bool More() const { return at < size; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    loopnet::StepClock clock;
    Game game;
    Remote remote;
    Peer2PeerOptions options;
    options.clock = &clock;
    options.bindAddress = Host::kLoopbackAddress;
    options.networkDelayMs = 0;
    options.outOfOrderPercent = 0;
    Peer2PeerBackend session(&game, "fuzz", 0, 2, kInputSize, 0, options);
    game.session = &session;
    remote.sessionPort = session.LocalPort();
    SessionPlayer local;
    local.playerNumber = 1;
    int32_t handle = 0;
    session.AddPlayer(local, &handle);
    SessionPlayer peer;
    peer.type = SessionPlayer::kRemote;
    peer.playerNumber = 2;
    peer.address = loopnet::NetworkOrder(remote.self.address);
    peer.port = remote.self.port;
    session.AddPlayer(peer, &handle);
    for (int i = 0; i < 50 && !game.running; ++i)
    {
        session.Poll();
        remote.Pump();
        clock.now += 1;
    }
    if (!game.running) std::abort();

    Reader r{data, size};
    for (int ops = 0; r.More() && ops < 200; ++ops)
    {
        const uint8_t op = r.U8();
        switch (op % 10)
        {
        case 0:
        case 1:
            game.Frame(r.U8());
            clock.now += 16;
            break;
        case 2:
            remote.SendInputs(1 + r.U8() % 8, r.U8());
            break;
        case 3:
        {
            // An input message with every field crafted.
            UdpMsg m;
            m.header.type = UdpMsgType::Input;
            for (ConnectStatus& s : m.input.peerConnectStatus)
            {
                s.word = r.U32();
                s.lastFrame = int32_t(r.U32());
            }
            m.input.startGeneration = r.U32() % 4096;
            m.input.startFrame = r.U32() % 4096;
            m.input.ackGeneration = int32_t(r.U32() % 4096) - 1;
            m.input.ackFrame = int32_t(r.U32() % 4096) - 1;
            m.input.disconnectRequested = (op & 0x80) != 0;
            m.input.inputSize = uint8_t(op & 0x40 ? kInputSize : r.U8() % 31);
            m.input.numBits = uint16_t(r.U16() % kMaxCompressedBits);
            for (int i = 0; i < (m.input.numBits + 7) / 8; ++i)
                m.input.bits[i] = r.U8();
            remote.Send(m);
            break;
        }
        case 4:
        {
            // Another type, its fields crafted.
            UdpMsg m;
            m.header.type = UdpMsgType(1 + r.U8() % 7);
            if (m.header.type == UdpMsgType::Input) m.header.type = UdpMsgType::InputAck;
            m.random = r.U32();
            m.framesPerSecond = int8_t(r.U8());
            m.inputFrameDelay = int8_t(r.U8());
            m.ping = clock.now - r.U32() % 20000;
            m.ackGeneration = r.U32() % 4096;
            m.ackFrame = int32_t(r.U32() % 4096) - 1;
            remote.Send(m);
            break;
        }
        case 5:
        {
            uint8_t buf[256];
            const size_t n = r.U8();
            for (size_t i = 0; i < n; ++i)
                buf[i] = r.U8();
            remote.SendRaw(buf, n);
            break;
        }
        case 6:
        {
            uint8_t buf[kRelayHeaderSize + 40] = {};
            std::memcpy(buf, kRelayDatagramTag, sizeof kRelayDatagramTag);
            for (size_t i = sizeof kRelayDatagramTag; i < sizeof buf; ++i)
                buf[i] = r.U8();
            remote.SendRaw(buf, sizeof buf);
            break;
        }
        case 7:
            clock.now += r.U16();
            break;
        case 8:
            game.roomChange = true;
            break;
        case 9:
            session.DisconnectPlayer(int32_t(r.U8() % 4) - 1);
            break;
        }
        session.Poll();
        remote.Pump();
    }
    return 0;
}
