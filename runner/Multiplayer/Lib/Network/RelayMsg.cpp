// Relay-server datagrams: sizes, checked decoding and encoding.
#include "Multiplayer/Lib/Network/RelayMsg.h"

#include <algorithm>
#include <cstring>

namespace Rollback
{
namespace
{

// Little-endian field readers and writers; callers size the buffer first, so they never pass its end.
class Reader
{
  public:
    explicit Reader(const uint8_t* p) : m_p(p) {}
    template <typename T> void Get(T* v)
    {
        // Built byte by byte, so the host's byte order does not matter: 01 02 00 00 reads as 513.
        // The cast then restores signed fields, four FF bytes giving -1 for an int32_t.
        uint64_t x = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            x |= uint64_t(m_p[m_at + i]) << (8 * i);
        *v = T(x);
        m_at += sizeof(T);
    }
    void GetBytes(void* dst, size_t n)
    {
        std::memcpy(dst, m_p + m_at, n);
        m_at += n;
    }

  private:
    const uint8_t* m_p;
    size_t m_at = 0;
};

class Writer
{
  public:
    explicit Writer(uint8_t* p) : m_p(p) {}
    template <typename T> void Put(T v)
    {
        // Widening a negative value repeats its sign bit, and only the low sizeof(T) bytes are
        // kept, so an int32_t of -1 goes out as four FF bytes.
        for (size_t i = 0; i < sizeof(T); ++i)
            m_p[m_at + i] = uint8_t(uint64_t(v) >> (8 * i));
        m_at += sizeof(T);
    }
    void PutBytes(const void* src, size_t n)
    {
        std::memcpy(m_p + m_at, src, n);
        m_at += n;
    }

  private:
    uint8_t* m_p;
    size_t m_at = 0;
};

// Received text may fill its whole field without a terminator. The last byte is overwritten, so
// such a text loses its final character.
void TerminateText(char* text, size_t size)
{
    text[size - 1] = 0;
}

} // namespace

bool IsRelayDatagram(const uint8_t* data, size_t length)
{
    // The length test comes first so that the comparison never reads past a shorter datagram.
    return length >= sizeof kRelayDatagramTag && std::memcmp(data, kRelayDatagramTag, sizeof kRelayDatagramTag) == 0;
}

// Sizes include the 16-byte header: request-info is 16 + 4 + 8 + 16 + 1 + 4 = 49. DecodeRelayMsg
// and EncodeRelayMsg both rely on these numbers for their bounds, so a changed field has to be
// changed here too.
size_t RelayMsgSize(RelayMsgType type, uint32_t prefsLength)
{
    switch (type)
    {
    case RelayMsgType::RequestInfo:
        return 49;
    case RelayMsgType::ConnectionRejected:
        return 273;
    case RelayMsgType::ResponseInfo:
        return 18;
    case RelayMsgType::Ping:
    case RelayMsgType::Pong:
        return 24;
    case RelayMsgType::MsgAck:
        return 20;
    case RelayMsgType::StartGameRequest:
    case RelayMsgType::StartGame:
        return 24;
    case RelayMsgType::EndGame:
        return 272;
    case RelayMsgType::ChecksumReport:
        return 24;
    case RelayMsgType::ChatMsg:
        return 156;
    case RelayMsgType::PlayerPrefs:
        // The cap makes 828 bytes the largest message of all, well inside kRelayMaxDatagram.
        return 28 + std::min(prefsLength, kRelayMaxPrefs);
    }
    return 0;
}

// Checks run in the order tag, header, type, full size. The first two failures leave `out`
// untouched; the later ones leave it reset, with no fields beyond the type filled in.
RelayDecodeError DecodeRelayMsg(const uint8_t* data, size_t length, UdpRelayMsg* out)
{
    if (!IsRelayDatagram(data, length)) return RelayDecodeError::NotRelay;
    if (length < kRelayHeaderSize) return RelayDecodeError::Short;
    *out = UdpRelayMsg{};
    // The type follows 8 tag bytes and 3 protocol bytes; the header check above makes it readable.
    const uint8_t type = data[11];
    if (type < 1 || type > 12) return RelayDecodeError::BadType;
    out->type = RelayMsgType(type);
    length = std::min(length, kRelayMaxDatagram);
    uint32_t prefsLength = 0;
    // The length field sits at bytes 24 to 27. A datagram too short to hold it keeps prefsLength
    // at 0 and is then refused below, since even empty prefs need 28 bytes.
    if (out->type == RelayMsgType::PlayerPrefs && length >= 28)
        prefsLength =
            uint32_t(data[24]) | (uint32_t(data[25]) << 8) | (uint32_t(data[26]) << 16) | (uint32_t(data[27]) << 24);
    // This one test covers every read below, as Reader has no bounds of its own. Extra bytes after
    // the fields are ignored.
    if (length < RelayMsgSize(out->type, prefsLength)) return RelayDecodeError::Short;
    Reader c(data);
    uint8_t tag[8];
    c.GetBytes(tag, 8);
    // The protocol bytes are handed on without being compared, so decoding succeeds whatever their
    // value.
    c.GetBytes(out->protocol, 3);
    // The type was already read above; this only moves the reader on to the message id.
    uint8_t skip = 0;
    c.Get(&skip);
    c.Get(&out->messageId);
    switch (out->type)
    {
    case RelayMsgType::RequestInfo:
        c.Get(&out->roomId);
        c.Get(&out->gameKey);
        c.GetBytes(out->userToken, 16);
        c.Get(&out->roomSize);
        c.Get(&out->clientClock);
        break;
    case RelayMsgType::ConnectionRejected:
        c.Get(&out->reason);
        c.GetBytes(out->text, kRelayTextSize);
        TerminateText(out->text, kRelayTextSize);
        break;
    case RelayMsgType::ResponseInfo:
        c.Get(&out->roomSize);
        c.Get(&out->you);
        break;
    case RelayMsgType::Ping:
    case RelayMsgType::Pong:
        c.Get(&out->pingValue);
        break;
    case RelayMsgType::MsgAck:
        c.Get(&out->ackId);
        break;
    case RelayMsgType::StartGameRequest:
    case RelayMsgType::StartGame:
        c.Get(&out->peers);
        c.Get(&out->sequence);
        break;
    case RelayMsgType::EndGame:
        c.GetBytes(out->text, kRelayTextSize);
        TerminateText(out->text, kRelayTextSize);
        break;
    case RelayMsgType::ChecksumReport:
        c.Get(&out->frame);
        c.Get(&out->checksum);
        break;
    case RelayMsgType::ChatMsg:
        c.Get(&out->source);
        c.Get(&out->destination);
        c.Get(&out->sequence);
        c.GetBytes(out->text, kRelayChatSize);
        TerminateText(out->text, kRelayChatSize);
        break;
    case RelayMsgType::PlayerPrefs:
        c.Get(&out->player);
        c.Get(&out->sequence);
        c.Get(&out->length);
        // Must come before the copy, since the sender chooses the length. A claimed 5000 becomes
        // 800, which matches the 828 bytes the size test required, and callers see 800.
        out->length = std::min(out->length, kRelayMaxPrefs);
        c.GetBytes(out->data, out->length);
        break;
    }
    return RelayDecodeError::None;
}

// Fields must be put in the same order as DecodeRelayMsg gets them, and their sum must match
// RelayMsgSize.
size_t EncodeRelayMsg(const UdpRelayMsg& msg, uint8_t* out)
{
    // The capped length serves for the size, the length field and the copy, so the three always
    // agree.
    const uint32_t prefs = std::min(msg.length, kRelayMaxPrefs);
    const size_t size = RelayMsgSize(msg.type, prefs);
    if (size == 0) return 0;
    // Clearing first supplies the terminator of text fields: only size - 1 characters are copied
    // below, and the last byte stays 0.
    std::memset(out, 0, size);
    Writer c(out);
    c.PutBytes(kRelayDatagramTag, 8);
    c.PutBytes(msg.protocol, 3);
    c.Put(uint8_t(msg.type));
    c.Put(msg.messageId);
    switch (msg.type)
    {
    case RelayMsgType::RequestInfo:
        c.Put(msg.roomId);
        c.Put(msg.gameKey);
        c.PutBytes(msg.userToken, 16);
        c.Put(msg.roomSize);
        c.Put(msg.clientClock);
        break;
    case RelayMsgType::ConnectionRejected:
        c.Put(msg.reason);
        c.PutBytes(msg.text, kRelayTextSize - 1);
        break;
    case RelayMsgType::ResponseInfo:
        c.Put(msg.roomSize);
        c.Put(msg.you);
        break;
    case RelayMsgType::Ping:
    case RelayMsgType::Pong:
        c.Put(msg.pingValue);
        break;
    case RelayMsgType::MsgAck:
        c.Put(msg.ackId);
        break;
    case RelayMsgType::StartGameRequest:
    case RelayMsgType::StartGame:
        c.Put(msg.peers);
        c.Put(msg.sequence);
        break;
    case RelayMsgType::EndGame:
        c.PutBytes(msg.text, kRelayTextSize - 1);
        break;
    case RelayMsgType::ChecksumReport:
        c.Put(msg.frame);
        c.Put(msg.checksum);
        break;
    case RelayMsgType::ChatMsg:
        c.Put(msg.source);
        c.Put(msg.destination);
        c.Put(msg.sequence);
        c.PutBytes(msg.text, kRelayChatSize - 1);
        break;
    case RelayMsgType::PlayerPrefs:
        c.Put(msg.player);
        c.Put(msg.sequence);
        c.Put(prefs);
        c.PutBytes(msg.data, prefs);
        break;
    }
    return size;
}

// Returns string literals, so the pointer stays valid and must not be freed.
const char* RelayMsgName(RelayMsgType type)
{
    switch (type)
    {
    case RelayMsgType::RequestInfo:
        return "request-info";
    case RelayMsgType::ConnectionRejected:
        return "connection-rejected";
    case RelayMsgType::ResponseInfo:
        return "response-info";
    case RelayMsgType::Ping:
        return "ping";
    case RelayMsgType::Pong:
        return "pong";
    case RelayMsgType::MsgAck:
        return "msg-ack";
    case RelayMsgType::StartGameRequest:
        return "start-game-request";
    case RelayMsgType::StartGame:
        return "start-game";
    case RelayMsgType::EndGame:
        return "end-game";
    case RelayMsgType::ChecksumReport:
        return "checksum report";
    case RelayMsgType::ChatMsg:
        return "chat-msg";
    case RelayMsgType::PlayerPrefs:
        return "player-prefs";
    }
    return "unknown";
}

} // namespace Rollback
