// The scrambled store's codecs: Base64 over byte texts (each character's code point is a byte) and a shift cipher
// over printable ASCII (32 to 126) keyed by a text. They keep no state; only the store calls them.
//
// The decoder takes any text: a character outside the alphabet (padding included) counts as -1, which drops the
// group's second byte in third place and its third byte in fourth place, and elsewhere enters the arithmetic as a
// 64-bit value with all bits set. A text that is no Base64 therefore decodes to some text, never to an error.
#include "devtools/Devtools.h"

#include <cstdint>
#include <string>

namespace game::devtools
{
namespace
{
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 0-based place of a one-character text in the alphabet, -1 when it is not there.
int64_t Place(const pwl::Value& character)
{
    return static_cast<int64_t>(string_pos(character, kAlphabet).real()) - 1;
}

// The alphabet's character at a 0-based place (the empty text past its end).
pwl::Value Letter(int64_t place)
{
    return string_char_at(kAlphabet, static_cast<double>(place + 1));
}

int64_t Code(const pwl::Value& text, int64_t position)
{
    return static_cast<int64_t>(ord(string_char_at(text, static_cast<double>(position))).real());
}

// The shift of a character: its code clamped to 32..126, less 32.
int64_t Shift(const pwl::Value& text, int64_t position)
{
    return static_cast<int64_t>(
               pwl::Library::min(pwl::Library::max(ord(string_char_at(text, static_cast<double>(position))), 32), 126)
                   .real()) -
           32;
}
} // namespace
} // namespace game::devtools

// (text): the byte text a Base64 text stands for; every group is decoded, also after a "=".
PWL_SCRIPT(vkt_sini_b64_to_bytes)
{
    using namespace game::devtools;
    pwl::Value text = args[0];
    const int64_t length = static_cast<int64_t>(string_length(text).real());
    while (static_cast<int64_t>(string_length(text).real()) % 4 != 0)
        text = text + "=";
    std::string result;
    for (int64_t i = 0; i < length; i += 4)
    {
        int64_t v[4];
        for (int64_t j = 0; j < 4; ++j)
            v[j] = Place(string_char_at(text, static_cast<double>(i + j + 1)));
        result += TextOf(chr(static_cast<double>(((v[0] & 63) << 2) | (v[1] >> 4))));
        if (v[2] >= 0) result += TextOf(chr(static_cast<double>(((v[1] & 15) << 4) | (v[2] >> 2))));
        if (v[3] >= 0) result += TextOf(chr(static_cast<double>(((v[2] & 3) << 6) | v[3])));
    }
    return result.c_str();
}

// (text): the Base64 of a byte text, padded with "=" to four characters for every three bytes or part of three.
PWL_SCRIPT(vkt_sini_bytes_to_b64)
{
    using namespace game::devtools;
    const pwl::Value text = args[0];
    const int64_t length = static_cast<int64_t>(string_length(text).real());
    std::string result;
    for (int64_t i = 0; i < length; i += 3)
    {
        const int64_t b0 = Code(text, i + 1), b1 = Code(text, i + 2), b2 = Code(text, i + 3);
        result += TextOf(Letter(b0 >> 2));
        result += TextOf(Letter(((b0 << 4) & 0x30) | (b1 >> 4)));
        result += i + 1 < length ? TextOf(Letter(((b1 << 2) & 0x3C) | (b2 >> 6))) : "=";
        result += i + 2 < length ? TextOf(Letter(b2 & 0x3F)) : "=";
    }
    return result.c_str();
}

// (text, key, forward): each character shifted within 32..126 by the matching key character (the key repeats from
// its start), up when forward is true, back when it is false. Exact only on printable ASCII.
PWL_SCRIPT(vkt_sini_vigenere_ascii)
{
    using namespace game::devtools;
    const pwl::Value text = args[0], key = args[1];
    const bool forward = static_cast<bool>(args[2]);
    const int64_t n = static_cast<int64_t>(string_length(text).real());
    const pwl::Value m = string_length(key);
    std::string result;
    for (int64_t i = 0; i < n; ++i)
    {
        const int64_t c = Shift(text, i + 1);
        // The engine's modulo: a key of no characters is reported ("unable to mod by 0").
        pwl::Value place = static_cast<double>(i);
        place %= m;
        const int64_t k = Shift(key, static_cast<int64_t>(place.real()) + 1);
        const int64_t r = forward ? (c + k) % 95 + 32 : (95 + c - k) % 95 + 32;
        result += TextOf(chr(static_cast<double>(r)));
    }
    return result.c_str();
}

PWL_GLOBAL_SCRIPT(vkt_sini_b64_to_bytes)
{
    game::devtools::BindGlobal("vkt_sini_b64_to_bytes", pwl_Script_vkt_sini_b64_to_bytes);
    return {};
}

PWL_GLOBAL_SCRIPT(vkt_sini_bytes_to_b64)
{
    game::devtools::BindGlobal("vkt_sini_bytes_to_b64", pwl_Script_vkt_sini_bytes_to_b64);
    return {};
}

PWL_GLOBAL_SCRIPT(vkt_sini_vigenere_ascii)
{
    game::devtools::BindGlobal("vkt_sini_vigenere_ascii", pwl_Script_vkt_sini_vigenere_ascii);
    return {};
}
