// Base64 (RFC 4648 alphabet with "=" padding) for buffers and network texts.
#include "Support/Support_Base64.h"

#include "Value/Value_Error.h"

#include <cstring>

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

int Base64_CharValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int Base64_EncodedLength(int length)
{
    if (length <= 0) return 0;
    return static_cast<int>((static_cast<int64_t>(length) + 2) / 3 * 4);
}

int Base64_Encode(const void* bytes, int length, char* output, int outputSize)
{
    if (length < 0 || (bytes == nullptr && length > 0)) length = 0;
    const int64_t encoded = (static_cast<int64_t>(length) + 2) / 3 * 4;
    // The terminator must fit as well: the size check counts it so no byte lands past the output.
    if (output == nullptr || encoded + 1 > outputSize)
    {
        Error_Report("base64_encode:: error too small a buffer passed in to base64_encode, encoded size %d, "
                     "buffer size %d\n",
                     static_cast<int>(encoded), outputSize);
        if (output != nullptr && outputSize > 0) output[0] = '\0';
        return -1;
    }
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    char* out = output;
    int i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    if (length - i == 1)
    {
        const uint32_t v = in[i] << 16;
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = '=';
        *out++ = '=';
    }
    else if (length - i == 2)
    {
        const uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = '=';
    }
    *out = '\0';
    return static_cast<int>(out - output);
}

int Base64_Decode(const char* text, int outputSize, uint8_t* output, bool terminate)
{
    if (text == nullptr || output == nullptr || outputSize <= 0) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int written = 0;
    auto put = [&](uint32_t byte)
    {
        if (written < outputSize) output[written++] = static_cast<uint8_t>(byte);
    };
    for (;;)
    {
        int values[4];
        int k = 0;
        while (k < 4)
        {
            const int v = Base64_CharValue(p[k]);
            if (v < 0) break;
            values[k++] = v;
        }
        if (k < 4)
        {
            // A final partial group of k characters gives k - 1 bytes.
            const uint32_t v =
                (k > 0 ? values[0] << 18 : 0) | (k > 1 ? values[1] << 12 : 0) | (k > 2 ? values[2] << 6 : 0);
            if (k >= 2) put(v >> 16);
            if (k >= 3) put((v >> 8) & 0xFF);
            break;
        }
        const uint32_t v = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        put(v >> 16);
        put((v >> 8) & 0xFF);
        put(v & 0xFF);
        p += 4;
    }
    if (terminate && written < outputSize - 1) output[written] = 0;
    return written;
}

int Base64_DecodedLength(const char* text)
{
    if (text == nullptr) return 0;
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    if (length == 0) return 0;
    const int64_t rounded = (length + 3) / 4 * 4;
    const int64_t lastGroup = rounded - 4;
    int count = 0;
    // Characters of the last group from its second on, up to the first "=", invalid character or end.
    for (int64_t i = lastGroup + 1; i < lastGroup + 4 && i < length; ++i)
    {
        if (Base64_CharValue(static_cast<unsigned char>(text[i])) < 0) break;
        ++count;
    }
    return static_cast<int>(3 * (rounded / 4 - 1) + count);
}
