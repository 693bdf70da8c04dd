// Endpoint and relay datagrams on the wire: sizes, layouts built byte by byte, refusals of malformed datagrams, and
// the input stream against an independent coder in Python.
#include "Multiplayer/Lib/Network/InputStream.h"
#include "Multiplayer/Lib/Network/RelayMsg.h"
#include "Multiplayer/Lib/Network/UdpMsg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Rollback;

namespace
{

// Checks the coders by holding their output against bytes, sizes and bit counts worked out here,
// and by decoding it again. Endpoint messages start from Message, so their header bytes are known;
// single fields are then damaged to see which error comes back. The input stream is also compared
// with a Python coder: the cases are written as JSON by List and Hex, RunPython passes them
// through a temporary file, and the answer lines are matched by position. No socket or clock is
// used, and the random cases come from a fixed seed.
std::string Hex(const uint8_t* p, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
    {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Writes the bytes as a JSON array of decimal numbers, [] when empty, which is the form the Python
// request needs.
std::string List(const std::vector<uint8_t>& v)
{
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? "," : "") + std::to_string(v[i]);
    return s + "]";
}

// Runs the Python coder over a request; its answer lines.
std::vector<std::string> RunPython(const std::string& request)
{
    // mkstemp replaces the X's in place and creates the file, so path must be a writable array.
    // The request goes through a file because popen in read mode gives only the answering side of
    // the pipe.
    char path[] = "/tmp/rbnet-stream-XXXXXX";
    const int fd = mkstemp(path);
    // An empty result stands for failure: the caller asserts the number of lines before it uses
    // them, so the test fails and does not read past the end.
    if (fd < 0) return {};
    if (write(fd, request.data(), request.size()) != ssize_t(request.size())) return {};
    close(fd);
    const std::string command = std::string(PW_RBNET_PYTHON) + " " + PW_RBNET_SCRIPT_DIR + "/input_stream.py < " + path;
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    if (pipe)
    {
        // fgets would split a longer line into two entries. The longest answer here is far below
        // that: 40 frames of 30 bytes give 1 + 40 * 61 = 2441 characters.
        char line[65536];
        while (std::fgets(line, sizeof line, pipe))
        {
            std::string l(line);
            while (!l.empty() && l.back() == '\n')
                l.pop_back();
            lines.push_back(l);
        }
        pclose(pipe);
    }
    unlink(path);
    return lines;
}

// The bytes of each wider field differ from one another, so a field written in the wrong byte
// order or place shows up in a comparison.
UdpMsg Message(UdpMsgType type)
{
    UdpMsg m;
    m.header.type = type;
    m.header.connectionId = 0x01020304;
    m.header.queue = 2;
    m.header.magic = 0xBEEF;
    m.header.sequence = 0x1234;
    return m;
}

} // namespace

TEST(RollbackWire, EveryEndpointTypeHasItsSizeAndReadsBack)
{
    uint8_t buf[kEndpointMaxDatagram];
    const struct
    {
        UdpMsgType type;
        // The whole datagram: 12 bytes of header and the body. A keep-alive is the header alone,
        // and a sync reply adds the 4 bytes of random.
        size_t size;
    } rows[] = {{UdpMsgType::SyncRequest, 19},  {UdpMsgType::SyncReply, 16}, {UdpMsgType::QualityReport, 18},
                {UdpMsgType::QualityReply, 16}, {UdpMsgType::KeepAlive, 12}, {UdpMsgType::InputAck, 20}};
    for (const auto& row : rows)
    {
        UdpMsg m = Message(row.type);
        // All fields are filled whatever the type, and the size check shows that only the type's
        // own are written. The values -3 and -1 show that signs survive the trip.
        m.random = 0xCAFEF00D;
        m.ping = 0x11223344;
        m.framesPerSecond = -3;
        m.inputFrameDelay = 7;
        m.ackGeneration = 9;
        m.ackFrame = -1;
        ASSERT_EQ(EncodeUdpMsg(m, buf), row.size) << int(row.type);
        // The header, byte by byte.
        const uint8_t header[10] = {4, 3, 2, 1, 2, 0xEF, 0xBE, 0x34, 0x12, uint8_t(row.type)};
        // Ten bytes and not twelve: bytes 10 and 11 hold the check, which depends on the rest and
        // has its own test. Numbers are little-endian, so 0x01020304 starts with 4.
        EXPECT_EQ(0, std::memcmp(buf, header, 10)) << int(row.type);
        UdpMsg back;
        ASSERT_EQ(DecodeUdpMsg(buf, row.size, &back), UdpDecodeError::None) << int(row.type);
        EXPECT_EQ(back.header.magic, 0xBEEF);
        EXPECT_EQ(back.header.sequence, 0x1234);
        EXPECT_EQ(back.header.queue, 2);
        if (row.type == UdpMsgType::QualityReport)
        {
            EXPECT_TRUE(back.framesPerSecond == -3 && back.inputFrameDelay == 7 && back.ping == 0x11223344);
        }
        if (row.type == UdpMsgType::InputAck)
        {
            EXPECT_TRUE(back.ackGeneration == 9 && back.ackFrame == -1);
        }
        if (row.type == UdpMsgType::SyncReply)
        {
            EXPECT_EQ(back.random, 0xCAFEF00Du);
        }
    }
}

TEST(RollbackWire, AnInputMessageCarriesItsFieldsAtTheirOffsets)
{
    UdpMsg m = Message(UdpMsgType::Input);
    UdpInputPayload& in = m.input;
    // The generation sits above the disconnect bit: 10 * 2 + 1 = 21 = 0x15.
    in.peerConnectStatus[1] = {0x00000015u, 77}; // disconnected, generation 10
    in.startGeneration = 40;
    in.startFrame = 41;
    in.ackGeneration = 40;
    in.ackFrame = -1;
    in.disconnectRequested = true;
    // The writer fills the message's own bit array, so nothing is copied afterwards, but numBits
    // must be set from BitCount before encoding.
    InputStreamWriter w(in.bits);
    // The value 2 in byte 1 is bit 1 of that byte, so the changed bit has index 8 + 1 = 9.
    const uint8_t a[2] = {0, 0}, b[2] = {0, 2};
    ASSERT_TRUE(w.WriteFrame(a, a, 2));
    ASSERT_TRUE(w.WriteFrame(a, b, 2));
    EXPECT_EQ(w.BitCount(), 1 + 11) << "an unchanged frame costs 1 bit; bit 9 of a 2-byte input 1 + 1 + 8 + 1";
    in.numBits = uint16_t(w.BitCount());
    in.inputSize = 2;
    uint8_t buf[kEndpointMaxDatagram];
    // The stream starts at byte 63, and its 12 bits round up to 2 bytes.
    ASSERT_EQ(EncodeUdpMsg(m, buf), 63u + 2);
    // The peer entries start after the 12-byte header and take 8 bytes each: entry 1 is at 20, its
    // last frame at 24. Four entries end at 44, where the start generation begins.
    EXPECT_EQ(buf[12 + 8], 0x15);
    EXPECT_EQ(buf[12 + 12], 77);
    EXPECT_EQ(buf[44], 40);
    EXPECT_EQ(buf[48], 41);
    // -1 shifted up by one with the disconnect bit set is 0xFFFFFFFF, so both the first and the
    // last byte of the field are 0xFF.
    EXPECT_EQ(buf[56], 0xFF) << "ack frame -1 in bits 1-31, disconnect in bit 0";
    EXPECT_EQ(buf[59], 0xFF);
    EXPECT_EQ(buf[60], 12);
    EXPECT_EQ(buf[62], 2);
    UdpMsg back;
    ASSERT_EQ(DecodeUdpMsg(buf, 65, &back), UdpDecodeError::None);
    EXPECT_EQ(back.input.ackFrame, -1);
    EXPECT_TRUE(back.input.disconnectRequested);
    EXPECT_EQ(back.input.peerConnectStatus[1].lastFrame, 77);
    EXPECT_EQ(CountStreamFrames(back.input.bits, back.input.numBits, 2), 2);
}

// One bad field per row: the datagram is refused before any of it is read into state.
TEST(RollbackWire, MalformedEndpointDatagramsAreRefused)
{
    uint8_t good[kEndpointMaxDatagram];
    UdpMsg m = Message(UdpMsgType::Input);
    // The smallest input message with a stream: one bit, one byte of stream, so n is 63 + 1 = 64.
    m.input.inputSize = 1;
    m.input.numBits = 1;
    const size_t n = EncodeUdpMsg(m, good);
    const struct
    {
        const char* what;
        size_t length;
        // The offset of the byte to overwrite. 0 means none, so those rows test the length alone.
        // Offset 9 is the type, 60 and 61 the bit count, 62 the input size.
        size_t at;
        uint8_t value;
        UdpDecodeError error;
    } rows[] = {
        {"nothing", 0, 0, 0, UdpDecodeError::Short},
        {"half a header", 11, 0, 0, UdpDecodeError::Short},
        {"type 0", n, 9, 0, UdpDecodeError::BadType},
        {"type 8", n, 9, 8, UdpDecodeError::BadType},
        {"cut input", n - 1, 0, 0, UdpDecodeError::BadLength},
        {"input longer than its bits", n + 1, 0, 0, UdpDecodeError::BadLength},
        {"bit count past the datagram", n, 60, 9, UdpDecodeError::BadLength},
        {"bit count 4096", n, 61, 0x10, UdpDecodeError::BadBitCount},
        {"input size 0 with a stream", n, 62, 0, UdpDecodeError::BadInputSize},
        {"input size 31", n, 62, 31, UdpDecodeError::BadInputSize},
        {"keep alive of 13 bytes", 13, 9, 6, UdpDecodeError::BadLength},
        {"sync request of 18 bytes", 18, 9, 1, UdpDecodeError::BadLength},
    };
    for (const auto& row : rows)
    {
        uint8_t d[kEndpointMaxDatagram];
        std::memcpy(d, good, sizeof d);
        // The check is not stamped again after the change. The expected errors still name the
        // field, so the decoder must test type, length, bit count and input size before it
        // compares the check.
        if (row.length > 0 && row.at != 0) d[row.at] = row.value;
        UdpMsg out;
        // A value the datagram does not hold (its magic is 0xBEEF), so a decoder that wrote the
        // header before refusing would be noticed.
        out.header.magic = 0x5555;
        EXPECT_EQ(DecodeUdpMsg(d, row.length, &out), row.error) << row.what;
        EXPECT_EQ(out.header.magic, 0x5555) << row.what << ": nothing written";
    }
}

// The check covers every byte but its own: a datagram damaged anywhere is refused, and the check is a CRC-16
// (0x1021, start 0xffff) as an independent bitwise computation finds it.
TEST(RollbackWire, DamagedDatagramsFailTheirCheck)
{
    UdpMsg m = Message(UdpMsgType::QualityReport);
    m.ping = 0xA5A5A5A5;
    uint8_t buf[kEndpointMaxDatagram];
    const size_t n = EncodeUdpMsg(m, buf);
    // Worked out one bit at a time, highest bit first, with no table and none of the coder's own
    // code, so a mistake there is not repeated here.
    uint32_t crc = 0xffff;
    for (size_t i = 0; i < n; ++i)
    {
        // The two bytes of the check itself are left out of the sum; they are compared below, low
        // byte first.
        if (i == 10 || i == 11) continue;
        for (int b = 7; b >= 0; --b)
        {
            // The bit leaving the register, combined with the next data bit, decides whether the
            // polynomial is applied.
            const uint32_t top = ((crc >> 15) ^ (buf[i] >> b)) & 1;
            crc = ((crc << 1) & 0xffff) ^ (top ? 0x1021 : 0);
        }
    }
    EXPECT_EQ(buf[10] | (buf[11] << 8), int(crc));
    // All 18 * 8 = 144 single-bit errors are tried, the check's own bits included. The error is
    // not named, since a damaged type byte may be refused before the check is reached.
    for (size_t bit = 0; bit < n * 8; ++bit)
    {
        uint8_t d[kEndpointMaxDatagram];
        std::memcpy(d, buf, n);
        d[bit / 8] ^= uint8_t(1u << (bit % 8));
        UdpMsg out;
        EXPECT_NE(DecodeUdpMsg(d, n, &out), UdpDecodeError::None) << "bit " << bit;
    }
}

TEST(RollbackWire, BrokenStreamsAreCaughtBeforeAnyWrite)
{
    // A change naming bit 16 of a 2-byte input, a frame cut inside its index, and a stream without its closing 0.
    const struct
    {
        const char* what;
        // In stream order: a leading 1, a second bit, eight index bits lowest first, and a closing
        // 0. In the first row only index bit 4 is set, which makes 16, while a 2-byte input has
        // bits 0 to 15. The second row stops after three index bits.
        std::vector<int> bits;
        int size;
    } rows[] = {
        {"index past the input", {1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 2},
        {"cut inside an index", {1, 1, 0, 0, 0}, 2},
        {"no closing bit", {1, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 1},
    };
    for (const auto& row : rows)
    {
        uint8_t stream[kStreamBytes] = {};
        // Bits fill each byte from its lowest upward, as the reader takes them: stream bit 9 is
        // bit 1 of byte 1.
        for (size_t p = 0; p < row.bits.size(); ++p)
            stream[p / 8] |= uint8_t(row.bits[p] << (p % 8));
        EXPECT_EQ(CountStreamFrames(stream, int(row.bits.size()), row.size), -1) << row.what;
        uint8_t input[kMaxInputBytes + 1] = {};
        // Index 16 would fall in byte 16 / 8 = 2, just this one, so a write past a 2-byte input
        // changes the mark. The array has one byte more than the largest input to leave room for
        // it.
        input[row.size] = 0xAA; // the byte after the input
        // The reader has to refuse the stream by itself too, not only when the frames were counted
        // first.
        InputStreamReader r(stream, int(row.bits.size()), row.size);
        EXPECT_NE(r.NextFrame(input, true), StreamStatus::Ok) << row.what;
        EXPECT_EQ(input[row.size], 0xAA) << row.what;
    }
}

TEST(RollbackWire, TheInputStreamMatchesAnIndependentCoder)
{
    // A fixed seed gives the same cases on each run, so a failing case number can be looked at
    // again.
    std::mt19937 random(2026);
    struct Case
    {
        int size;
        std::vector<uint8_t> first;
        std::vector<std::vector<uint8_t>> frames;
        int bits = 0;
        std::string stream;
    };
    std::vector<Case> cases;
    const int sizes[] = {1, 2, 3, 8, 16, 30};
    for (int k = 0; k < 24; ++k)
    {
        Case c;
        c.size = sizes[k % 6];
        c.first.resize(size_t(c.size));
        for (uint8_t& b : c.first)
            b = uint8_t(random());
        uint8_t stream[kStreamBytes] = {};
        InputStreamWriter w(stream);
        std::vector<uint8_t> prev = c.first;
        // The limit is drawn anew on each pass, so the number of frames varies from case to case:
        // at least one is tried and at most 40.
        for (int f = 0; f < 1 + int(random() % 40); ++f)
        {
            std::vector<uint8_t> cur = prev;
            // Each fourth case flips as many bits as the input has, up to 240 for 30 bytes, to
            // fill the stream quickly. Bits are drawn with repeats and two flips of one bit
            // cancel. The other cases change at most three bits, and a frame may be unchanged.
            const int changes = k % 4 == 3 ? c.size * 8 : int(random() % 4);
            for (int i = 0; i < changes; ++i)
            {
                const int bit = int(random() % uint32_t(c.size * 8));
                cur[size_t(bit / 8)] ^= uint8_t(1 << (bit % 8));
            }
            // A frame that is refused is not recorded and ends the case. BitCount must then cover
            // just the frames before it, because those are all the Python coder is given.
            if (!w.WriteFrame(prev.data(), cur.data(), c.size)) break;
            c.frames.push_back(cur);
            prev = cur;
        }
        c.bits = w.BitCount();
        // Rounds up to whole bytes: 12 bits make (12 + 7) / 8 = 2.
        c.stream = Hex(stream, size_t(c.bits + 7) / 8);
        cases.push_back(c);
    }
    std::ostringstream req;
    // One JSON object holds both jobs: frames for Python to encode, and this coder's streams for
    // it to decode. A mistake shared by the writer and the reader here would still show.
    req << "{\"encode\":[";
    for (size_t i = 0; i < cases.size(); ++i)
    {
        req << (i ? "," : "") << "{\"size\":" << cases[i].size << ",\"first\":" << List(cases[i].first)
            << ",\"frames\":[";
        for (size_t f = 0; f < cases[i].frames.size(); ++f)
            req << (f ? "," : "") << List(cases[i].frames[f]);
        req << "]}";
    }
    req << "],\"decode\":[";
    for (size_t i = 0; i < cases.size(); ++i)
        req << (i ? "," : "") << "{\"size\":" << cases[i].size << ",\"first\":" << List(cases[i].first)
            << ",\"bits\":" << cases[i].bits << ",\"stream\":\"" << cases[i].stream << "\"}";
    req << "]}";
    const std::vector<std::string> lines = RunPython(req.str());
    // One line per case for encoding, then one per case for decoding: 24 + 24. It must hold before
    // the lines are indexed below.
    ASSERT_EQ(lines.size(), cases.size() * 2);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        // The bit count is compared as well as the bytes, since zero padding in the last byte
        // would hide a difference in length.
        EXPECT_EQ(lines[i], "E " + std::to_string(c.bits) + " " + (c.stream.empty() ? "-" : c.stream)) << i;
        std::string frames = "D";
        for (const auto& f : c.frames)
            frames += " " + Hex(f.data(), f.size());
        // The decode answers follow all the encode answers, so case i is at cases.size() + i.
        EXPECT_EQ(lines[cases.size() + i], frames) << i;
        // Our reader walks Python's stream back to the same frames.
        std::vector<uint8_t> stream(kStreamBytes);
        for (size_t b = 0; b < c.stream.size() / 2; ++b)
            stream[b] = uint8_t(std::stoi(c.stream.substr(2 * b, 2), nullptr, 16));
        InputStreamReader r(stream.data(), c.bits, c.size);
        // NextFrame changes the input in place, so cur starts from the first input and carries
        // each frame over to the next.
        std::vector<uint8_t> cur = c.first;
        for (const auto& f : c.frames)
        {
            ASSERT_EQ(r.NextFrame(cur.data(), true), StreamStatus::Ok) << i;
            EXPECT_EQ(cur, f) << i;
        }
        // The reader must stop at the bit count, not at the end of the last byte. An unchanged
        // frame is a single 0 bit, so 4 padding bits after a 12-bit stream would otherwise read as
        // four more frames.
        EXPECT_EQ(r.NextFrame(cur.data(), true), StreamStatus::End) << i;
    }
}

TEST(RollbackWire, ARelayChatIsLaidOutFieldByField)
{
    UdpRelayMsg m;
    m.type = RelayMsgType::ChatMsg;
    m.messageId = 0x0A0B0C0D;
    m.source = -1;
    m.destination = 2;
    m.sequence = 5;
    std::strcpy(m.text, "hi");
    uint8_t buf[kRelayMaxDatagram];
    ASSERT_EQ(EncodeRelayMsg(m, buf), 156u);
    // The type is byte 11, the id starts at 12, the source at 16, the destination at 20, the
    // sequence at 24 and the text at 28. The numbers after the type are little-endian, so source
    // -1 is four 0xFF bytes.
    std::vector<uint8_t> expected = {'P',  'W',  'R',  'E',  'L',  'A', 'Y', '1', 1, 7, 0, 11, 0x0D, 0x0C, 0x0B,
                                     0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 2,   0,   0,   0, 5, 0, 0,  0,    'h',  'i'};
    // The text field has a fixed 128 bytes, 28 + 128 = 156. After "hi" the remaining 126 must be
    // zero, not whatever the buffer held.
    expected.resize(156, 0);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 156), expected);
    UdpRelayMsg back;
    ASSERT_EQ(DecodeRelayMsg(buf, 156, &back), RelayDecodeError::None);
    EXPECT_STREQ(back.text, "hi");
    EXPECT_EQ(back.source, -1);
    EXPECT_EQ(back.messageId, 0x0A0B0C0Du);
}

TEST(RollbackWire, RelayDatagramsAreRefusedWhenCutAndTheirTextsEndInside)
{
    const struct
    {
        RelayMsgType type;
        size_t size;
    } sizes[] = {{RelayMsgType::RequestInfo, 49},
                 {RelayMsgType::ConnectionRejected, 273},
                 {RelayMsgType::ResponseInfo, 18},
                 {RelayMsgType::Ping, 24},
                 {RelayMsgType::Pong, 24},
                 {RelayMsgType::MsgAck, 20},
                 {RelayMsgType::StartGameRequest, 24},
                 {RelayMsgType::StartGame, 24},
                 {RelayMsgType::EndGame, 272},
                 {RelayMsgType::ChecksumReport, 24},
                 {RelayMsgType::ChatMsg, 156}};
    // Preferences are missing from the table because their size depends on their length; they are
    // tested below.
    uint8_t buf[kRelayMaxDatagram];
    for (const auto& row : sizes)
    {
        UdpRelayMsg m;
        m.type = row.type;
        ASSERT_EQ(EncodeRelayMsg(m, buf), row.size) << int(row.type);
        UdpRelayMsg out;
        // One byte less than the full size must be refused for each of these types, so a decoder
        // cannot read past a cut datagram.
        EXPECT_EQ(DecodeRelayMsg(buf, row.size - 1, &out), RelayDecodeError::Short) << int(row.type);
        EXPECT_EQ(DecodeRelayMsg(buf, row.size, &out), RelayDecodeError::None) << int(row.type);
    }
    // A text field filled to its end reads back terminated inside it.
    UdpRelayMsg end;
    end.type = RelayMsgType::EndGame;
    ASSERT_EQ(EncodeRelayMsg(end, buf), 272u);
    // The text takes the last 256 of the 272 bytes, from byte 16 on. Filled with 'x' it has no
    // terminator on the wire, so the decoder must put one in the last place, leaving 255
    // characters.
    std::memset(buf + 16, 'x', 256);
    UdpRelayMsg out;
    ASSERT_EQ(DecodeRelayMsg(buf, 272, &out), RelayDecodeError::None);
    EXPECT_EQ(std::strlen(out.text), 255u);
    // Preferences: the length says how much follows, capped at 800.
    UdpRelayMsg prefs;
    prefs.type = RelayMsgType::PlayerPrefs;
    // 900 is over the cap, so 800 bytes are written after 28 bytes of fields, 828 in all, and the
    // length read back is 800 and not 900.
    prefs.length = 900;
    std::memset(prefs.data, 7, sizeof prefs.data);
    ASSERT_EQ(EncodeRelayMsg(prefs, buf), 828u);
    EXPECT_EQ(DecodeRelayMsg(buf, 827, &out), RelayDecodeError::Short);
    ASSERT_EQ(DecodeRelayMsg(buf, 828, &out), RelayDecodeError::None);
    EXPECT_EQ(out.length, 800u);
    buf[24] = 10; // length 10 + 256 * 3: still capped
    buf[11] = 13;
    EXPECT_EQ(DecodeRelayMsg(buf, 828, &out), RelayDecodeError::BadType);
    // Seven bytes cannot hold the eight-byte mark at the start, so the answer is NotRelay and not
    // Short: a datagram counts as cut only once it is known to be a relay one.
    EXPECT_EQ(DecodeRelayMsg(buf, 7, &out), RelayDecodeError::NotRelay);
}
