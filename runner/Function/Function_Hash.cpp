// Digest and Base64 built-ins: strings in their UTF-8 and 16-bit forms, files through the sandbox.
#include "Function/Function_Hash.h"

#include "Base/LoadSave.h"
#include "Support/Support_Base64.h"
#include "Support/Support_Md5.h"
#include "Support/Support_Sha1.h"
#include "Value/UTF8.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Turns script strings and files into MD5 or SHA-1 digests, and strings to and from Base64. The
// string built-ins treat a null text as empty and pass its bytes, or their 16-bit form, to
// Hash_Md5Text or Hash_Sha1Text. The file built-ins push pieces through FeedFile into a context of
// their own. Both ways keep the order start, feed, finish, and read the digest only once the
// finish has succeeded, printing it through Hex.
std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Feeds a file to `feed` in pieces of 2048 bytes: the save area's copy first, else the program side's. False when
// it exists in neither place or cannot be read.
template <class Feed> bool FeedFile(const char* name, Feed feed)
{
    std::string path;
    if (LoadSave_SaveFileExists(name))
        path = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name))
        path = LoadSave_BundlePath(name);
    else
        return false;
    FILE* file = LoadSave_FOpenUtf8(path.c_str(), "rb");
    if (!file) return false;
    char piece[2048];
    size_t n;
    // A short last piece is passed with its real length, and an empty file feeds nothing yet still
    // returns true, so it gets the digest of empty input.
    while ((n = std::fread(piece, 1, sizeof piece, file)) > 0)
        feed(piece, n);
    std::fclose(file);
    return true;
}

void F_Md5Utf8(PW_BUILTIN_ARGS)
{
    const char* text = QoGetString(args, 0);
    result.SetString(Hash_Md5Text(text ? text : "").c_str());
}

void F_Md5Unicode(PW_BUILTIN_ARGS)
{
    const char* text = QoGetString(args, 0);
    result.SetString(Hash_Md5Text(Hash_UnicodeBytes(text ? text : "")).c_str());
}

void F_Md5File(PW_BUILTIN_ARGS)
{
    const char* name = QoGetString(args, 0);
    Md5Context context;
    Md5_Init(&context);
    // The order of the tests matters: the context is finished only after the whole file has been
    // fed, and any failure gives an empty string instead of a digest.
    if (!name || !FeedFile(name, [&](const char* p, size_t n) { Md5_Update(&context, p, n); }) || !Md5_Final(&context))
    {
        result.SetString("");
        return;
    }
    result.SetString(Hex(context.digest, 16).c_str());
}

void F_Sha1Utf8(PW_BUILTIN_ARGS)
{
    const char* text = QoGetString(args, 0);
    result.SetString(Hash_Sha1Text(text ? text : "").c_str());
}

void F_Sha1Unicode(PW_BUILTIN_ARGS)
{
    const char* text = QoGetString(args, 0);
    result.SetString(Hash_Sha1Text(Hash_UnicodeBytes(text ? text : "")).c_str());
}

void F_Sha1File(PW_BUILTIN_ARGS)
{
    const char* name = QoGetString(args, 0);
    Sha1Context context;
    Sha1_Reset(&context);
    if (!name || !FeedFile(name, [&](const char* p, size_t n) { Sha1_Input(&context, p, n); }) ||
        !Sha1_Result(&context))
    {
        result.SetString("");
        return;
    }
    result.SetString(Hex(context.digest, 20).c_str());
}

void F_Base64Encode(PW_BUILTIN_ARGS)
{
    const char* text = QoGetString(args, 0);
    if (!text) text = "";
    const int length = int(std::strlen(text));
    // One byte more than the encoded length leaves room for the terminating zero that SetString
    // needs.
    std::vector<char> out(size_t(Base64_EncodedLength(length)) + 1);
    Base64_Encode(text, length, out.data(), int(out.size()));
    result.SetString(out.data());
}

void F_Base64Decode(PW_BUILTIN_ARGS)
{
    const char* text = QoGetString(args, 0);
    if (!text) text = "";
    // Four characters carry three bytes, so 8 characters give 6 + 4 = 10 bytes; the extra four
    // cover the rounding down and the final zero.
    std::vector<uint8_t> out(std::strlen(text) * 3 / 4 + 4);
    Base64_Decode(text, int(out.size()), out.data(), true);
    out.back() = 0;
    result.SetString(reinterpret_cast<const char*>(out.data())); // up to the first zero byte
}

constexpr FamilyRow kHashBuiltins[] = {
    {"md5_string_unicode", F_Md5Unicode, 1},   {"md5_string_utf8", F_Md5Utf8, 1},    {"md5_file", F_Md5File, 1},
    {"sha1_string_unicode", F_Sha1Unicode, 1}, {"sha1_string_utf8", F_Sha1Utf8, 1},  {"sha1_file", F_Sha1File, 1},
    {"base64_encode", F_Base64Encode, 1},      {"base64_decode", F_Base64Decode, 1},
};

} // namespace

std::string Hash_UnicodeBytes(std::string_view utf8)
{
    std::string bytes;
    // The view need not end in a zero byte, while the loop below relies on one, hence the copy.
    std::string text(utf8);
    const char* p = text.c_str();
    while (*p)
    {
        const uint32_t c = UTF8_GetChar(&p);
        if (c == 0) break;
        // "A" becomes 41 00, U+20AC becomes AC 20 and U+1F600 becomes 00 F6 01 00.
        bytes += char(c & 0xFF);
        bytes += char((c >> 8) & 0xFF);
        if (c >= 0x10000)
        {
            bytes += char((c >> 16) & 0xFF);
            bytes += char((c >> 24) & 0xFF);
        }
    }
    return bytes;
}

std::string Hash_Md5Text(std::string_view bytes)
{
    Md5Context context;
    Md5_Init(&context);
    // The length goes along with the pointer because the 16-bit form is full of zero bytes, which
    // must be hashed too.
    Md5_Update(&context, bytes.data(), bytes.size());
    return Md5_Final(&context) ? Hex(context.digest, 16) : std::string();
}

std::string Hash_Sha1Text(std::string_view bytes)
{
    Sha1Context context;
    Sha1_Reset(&context);
    Sha1_Input(&context, bytes.data(), bytes.size());
    return Sha1_Result(&context) ? Hex(context.digest, 20) : std::string();
}

std::span<const FamilyRow> Hash_Builtins()
{
    return kHashBuiltins;
}
