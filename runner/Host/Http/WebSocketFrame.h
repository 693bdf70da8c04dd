// WebSocket frames (RFC 6455): the frame writer, and a reader that turns received bytes into whole messages and
// control frames with the protocol's checks (masking as the side expects, control frames of at most 125 bytes and
// never fragmented, known opcodes, length limits). Both the engine's WebSocket server and the client use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Host
{

enum WsOpcode : uint8_t
{
    WS_CONTINUATION = 0,
    WS_TEXT = 1,
    WS_BINARY = 2,
    WS_CLOSE = 8,
    WS_PING = 9,
    WS_PONG = 10,
};

// Close codes the reader gives.
inline constexpr uint16_t WS_CLOSE_NORMAL = 1000;
inline constexpr uint16_t WS_CLOSE_PROTOCOL_ERROR = 1002;
inline constexpr uint16_t WS_CLOSE_TOO_BIG = 1009;
inline constexpr uint16_t WS_CLOSE_NO_STATUS = 1005;

// Size of the header of a frame of this payload length.
size_t WsHeaderSize(uint64_t length, bool masked);
// Appends one frame; masked with the 4-byte key when maskKey is not null.
void WsAppendFrame(std::vector<uint8_t>& out, uint8_t opcode, bool final, const uint8_t* payload, size_t length,
                   const uint8_t* maskKey);

class WsReader
{
  public:
    enum class Event
    {
        None,    // more bytes are needed
        Message, // a whole text or binary message (all its fragments)
        Ping,    // answer with a pong of the same payload
        Pong,
        Close, // the peer closes: code (1005 when it sent none)
        Error, // a protocol fault: close with code; the reader stays failed
    };

    // expectMasked: frames from a client (a server's reader) must be masked, frames from a server must not.
    WsReader(bool expectMasked, size_t maxMessage) : m_expectMasked(expectMasked), m_maxMessage(maxMessage) {}

    void Append(const uint8_t* data, size_t size) { m_input.insert(m_input.end(), data, data + size); }
    // The next event. payload holds the message, the ping or pong payload, or the close reason.
    Event Next(std::vector<uint8_t>& payload, bool* isText, uint16_t* code);
    // Bytes received and not yet taken into an event.
    size_t Buffered() const { return m_input.size() - m_read; }
    const uint8_t* BufferedData() const { return m_input.data() + m_read; }
    void Reset();

  private:
    Event Fail(uint16_t code, uint16_t* out);

    bool m_expectMasked;
    size_t m_maxMessage;
    std::vector<uint8_t> m_input;
    size_t m_read = 0;
    std::vector<uint8_t> m_message;
    bool m_inMessage = false;
    bool m_messageText = false;
    bool m_failed = false;
};

} // namespace Host
