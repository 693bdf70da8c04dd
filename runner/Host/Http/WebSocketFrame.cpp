// WebSocket frame writer and reader.
#include "Host/Http/WebSocketFrame.h"

#include <cstring>

namespace Host
{

// Sends by laying a header and payload onto the end of a byte vector, and receives by collecting
// bytes until a whole frame stands in the buffer. Append adds to m_input and Next parses from
// m_read on, so after an Append the caller repeats Next until it gives None. Fragments gather in
// m_message across calls, while control frames between them come out at once. After an Error or a
// Close the reader gives only Error until Reset. Nothing here locks, so calls on one reader must
// not overlap.
size_t WsHeaderSize(uint64_t length, bool masked)
{
    // The 7-bit length field holds up to 125 itself; 126 and 127 announce 2 or 8 further length
    // bytes. A masked payload of 300 bytes so needs 4 + 4 = 8 header bytes.
    const size_t base = length <= 125 ? 2 : length <= 0xFFFF ? 4 : 10;
    return base + (masked ? 4 : 0);
}

void WsAppendFrame(std::vector<uint8_t>& out, uint8_t opcode, bool final, const uint8_t* payload, size_t length,
                   const uint8_t* maskKey)
{
    const size_t start = out.size();
    // Grown once to the final size, so the pointer taken next stays valid while the frame is
    // written.
    out.resize(start + WsHeaderSize(length, maskKey != nullptr) + length);
    uint8_t* p = out.data() + start;
    *p++ = uint8_t((final ? 0x80 : 0) | (opcode & 0x0F));
    const uint8_t maskBit = maskKey ? 0x80 : 0;
    if (length <= 125)
        *p++ = uint8_t(maskBit | length);
    else if (length <= 0xFFFF)
    {
        *p++ = uint8_t(maskBit | 126);
        *p++ = uint8_t(length >> 8);
        *p++ = uint8_t(length);
    }
    else
    {
        *p++ = uint8_t(maskBit | 127);
        // Highest byte first, the network order that Next reads back.
        for (int i = 7; i >= 0; --i)
            *p++ = uint8_t(uint64_t(length) >> (8 * i));
    }
    if (maskKey)
    {
        std::memcpy(p, maskKey, 4);
        p += 4;
        for (size_t i = 0; i < length; ++i)
            p[i] = payload[i] ^ maskKey[i & 3];
    }
    else if (length)
        std::memcpy(p, payload, length);
}

void WsReader::Reset()
{
    m_input.clear();
    m_read = 0;
    m_message.clear();
    m_inMessage = false;
    m_failed = false;
}

WsReader::Event WsReader::Fail(uint16_t code, uint16_t* out)
{
    m_failed = true;
    if (out) *out = code;
    return Event::Error;
}

WsReader::Event WsReader::Next(std::vector<uint8_t>& payload, bool* isText, uint16_t* code)
{
    payload.clear();
    // A failed reader reports a protocol error again, whatever code it failed with first.
    if (m_failed) return Fail(WS_CLOSE_PROTOCOL_ERROR, code);
    for (;;)
    {
        // Drop what earlier events consumed once it is most of the buffer.
        if (m_read > 0 && m_read * 2 >= m_input.size())
        {
            m_input.erase(m_input.begin(), m_input.begin() + std::ptrdiff_t(m_read));
            m_read = 0;
        }
        // Taken afresh on each pass, since the erase above moves the bytes.
        const uint8_t* p = m_input.data() + m_read;
        const size_t size = m_input.size() - m_read;
        if (size < 2) return Event::None;
        const bool final = (p[0] & 0x80) != 0;
        const uint8_t opcode = p[0] & 0x0F;
        const bool masked = (p[1] & 0x80) != 0;
        const uint8_t code7 = p[1] & 0x7F;
        // No extension is negotiated: the reserved bits must be clear.
        if (p[0] & 0x70) return Fail(WS_CLOSE_PROTOCOL_ERROR, code);
        const bool control = (opcode & 0x08) != 0;
        if (opcode != WS_CONTINUATION && opcode != WS_TEXT && opcode != WS_BINARY && opcode != WS_CLOSE &&
            opcode != WS_PING && opcode != WS_PONG)
            return Fail(WS_CLOSE_PROTOCOL_ERROR, code);
        if (masked != m_expectMasked) return Fail(WS_CLOSE_PROTOCOL_ERROR, code);
        if (control && (!final || code7 > 125)) return Fail(WS_CLOSE_PROTOCOL_ERROR, code);
        size_t header = 2;
        uint64_t length = code7;
        if (code7 == 126)
        {
            if (size < 4) return Event::None;
            length = uint64_t(p[2]) << 8 | p[3];
            header = 4;
        }
        else if (code7 == 127)
        {
            if (size < 10) return Event::None;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = length << 8 | p[2 + i];
            header = 10;
            if (length >> 63) return Fail(WS_CLOSE_PROTOCOL_ERROR, code);
        }
        // Judged from the header alone, so an oversized frame is refused before its payload is
        // buffered.
        if (length > m_maxMessage) return Fail(WS_CLOSE_TOO_BIG, code);
        const size_t keyAt = header;
        if (masked) header += 4;
        // Nothing has been consumed yet: the next call parses this header again with more bytes.
        // Subtracting, not adding, keeps a huge length from overflowing.
        if (size < header || size - header < length) return Event::None;
        // The whole frame is here: unmask in place and take it.
        uint8_t* data = m_input.data() + m_read + header;
        if (masked)
        {
            uint8_t key[4];
            std::memcpy(key, m_input.data() + m_read + keyAt, 4);
            for (size_t i = 0; i < length; ++i)
                data[i] ^= key[i & 3];
        }
        m_read += header + size_t(length);
        if (control)
        {
            payload.assign(data, data + length);
            if (opcode == WS_PING) return Event::Ping;
            if (opcode == WS_PONG) return Event::Pong;
            // A close frame carries nothing, or a two-byte code and a reason; one byte is malformed.
            if (length == 1) return Fail(WS_CLOSE_PROTOCOL_ERROR, code);
            // The code comes high byte first: 0x03 0xE8 gives 1000.
            if (code) *code = length >= 2 ? uint16_t(data[0] << 8 | data[1]) : WS_CLOSE_NO_STATUS;
            payload.erase(payload.begin(), payload.begin() + (length >= 2 ? 2 : 0));
            m_failed = true; // nothing is read after a close
            return Event::Close;
        }
        if (opcode == WS_CONTINUATION)
        {
            if (!m_inMessage) return Fail(WS_CLOSE_PROTOCOL_ERROR, code);
        }
        else
        {
            if (m_inMessage) return Fail(WS_CLOSE_PROTOCOL_ERROR, code);
            m_inMessage = true;
            m_messageText = opcode == WS_TEXT;
            m_message.clear();
        }
        // The limit holds for the sum of the fragments too: with a limit of 100, fragments of 60
        // and 50 bytes fail at the second.
        if (m_message.size() + length > m_maxMessage) return Fail(WS_CLOSE_TOO_BIG, code);
        m_message.insert(m_message.end(), data, data + length);
        if (!final) continue;
        m_inMessage = false;
        payload.swap(m_message);
        m_message.clear();
        if (isText) *isText = m_messageText;
        return Event::Message;
    }
}

} // namespace Host
