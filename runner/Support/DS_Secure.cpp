// Secure saves of maps: the machine key, sealing and opening a save, and the file forms.
#include "Support/DS_Secure.h"

#include "Buffer/IBuffer.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Json.h"
#include "Support/Support_Base64.h"
#include "Support/Support_MachineId.h"
#include "Support/Support_Sha1.h"

#include <json-c/json.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// The fixed values of the machine key: the character index that chooses the insertion position, and the two
// constants combined with the character found there (odd position, even position).
constexpr size_t kKeyIndex = 5;
constexpr unsigned kOddConstant = 0x5A, kEvenConstant = 0xA5;

// The length of a SHA-256 digest; DsSecure_Open uses it to find where the JSON text ends.
constexpr size_t kMacLength = 32;
// Part of the code's key material, so a changed label makes existing saves fail to open as
// damaged.
constexpr const char* kMacLabel = "Brinemoor secure map save v1";

// Alternates the words of the two digests, eight hex digits from each. Five rounds append 80
// characters, the length DS_SECURE_KEY_LENGTH has to agree with.
void AppendWords(std::string& out, const Sha1Context& a, const Sha1Context& b)
{
    char text[17];
    for (int i = 0; i < 5; ++i)
    {
        std::snprintf(text, sizeof text, "%08x%08x", a.hash[i], b.hash[i]);
        out += text;
    }
}

void Sha1Of(Sha1Context& context, const std::string& text)
{
    // Callers pass a context that has not been set up, so the reset has to come first.
    Sha1_Reset(&context);
    Sha1_Input(&context, text.c_str(), text.size() + 1); // the terminating zero byte is hashed too
    Sha1_Result(&context);
}

// HMAC-SHA-256 of the JSON text, keyed by the SHA-256 of a label and the machine identifier.
std::string Mac(const std::string& json)
{
    const std::string id = OS_GetMachineId();
    // The zero byte marks where the label ends and the identifier begins.
    const std::string keyMaterial = std::string(kMacLabel) + '\0' + id;
    unsigned char key[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(keyMaterial.data()), keyMaterial.size(), key);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    HMAC(EVP_sha256(), key, sizeof key, reinterpret_cast<const unsigned char*>(json.data()), json.size(), mac,
         &macLength);
    // The digest may contain zero bytes, so the string is built from its length.
    return std::string(reinterpret_cast<const char*>(mac), macLength);
}

// Standard Base64 to its very end: whole groups of four, padding only in the last group.
bool WellFormedBase64(const char* text, size_t length)
{
    if (length == 0 || length % 4 != 0) return false;
    size_t padding = 0;
    // At most two padding signs are taken off. "QQ==" leaves two characters to check, while a
    // third sign would be checked as an ordinary character.
    while (padding < 2 && text[length - 1 - padding] == '=')
        ++padding;
    for (size_t i = 0; i < length - padding; ++i)
        if (Base64_CharValue(static_cast<unsigned char>(text[i])) < 0) return false;
    return true;
}

} // namespace

// Depends only on the machine identifier, so one machine gets the same key each time. For
// "abcdefgh", character 5 is 'f' (102) and 102 % 8 gives position 6; 'g' (0x67) with the even
// constant gives 0xC2, or 194, and "abcdef194gh" is hashed along with "194".
std::string DsSecure_MakeKey()
{
    std::string id = OS_GetMachineId();
    // An empty identifier would also make the remainders below divide by zero.
    if (id.empty()) id = "NOT SUPPORTED";
    const size_t length = id.size();
    const size_t p = static_cast<unsigned char>(id[kKeyIndex % length]) % length;
    const unsigned code = (static_cast<unsigned char>(id[p]) ^ (p % 2 ? kOddConstant : kEvenConstant)) & 0xFF;
    char digits[8];
    // Padded to three digits, so 7 is inserted as "007".
    std::snprintf(digits, sizeof digits, "%03u", code);
    const std::string inserted = id.substr(0, p) + digits + id.substr(p);
    Sha1Context h1, h2;
    Sha1Of(h1, inserted);
    Sha1Of(h2, digits);
    std::string key;
    AppendWords(key, h1, h2);
    return key;
}

bool DsSecure_KeyMatches(const char* bytes, size_t length)
{
    if (bytes == nullptr || length < DS_SECURE_KEY_LENGTH) return false;
    return DsSecure_MakeKey().compare(0, DS_SECURE_KEY_LENGTH, bytes, DS_SECURE_KEY_LENGTH) == 0;
}

// The result is the machine key followed by the Base64 of the JSON text, a zero byte and the
// 32-byte code. For "{ }" that is 3 + 1 + 32 = 36 bytes, or 48 characters after the key.
std::string DsSecure_Seal(const std::string& json)
{
    std::string body = json;
    body += '\0';
    body += Mac(json);
    std::vector<char> encoded(static_cast<size_t>(Base64_EncodedLength(static_cast<int>(body.size()))) + 1);
    Base64_Encode(body.data(), static_cast<int>(body.size()), encoded.data(), static_cast<int>(encoded.size()));
    return DsSecure_MakeKey() + encoded.data();
}

// Checks go from the key to the Base64 form, the layout and then the code. The JSON text is handed
// out only when all of them pass, and a failure after the key check leaves the refusal at Damage.
bool DsSecure_Open(const char* bytes, size_t length, std::string* json, DsSecureRefusal* refusal)
{
    *refusal = DsSecureRefusal::Damage;
    if (bytes == nullptr || length < DS_SECURE_KEY_LENGTH) return false;
    if (!DsSecure_KeyMatches(bytes, length))
    {
        *refusal = DsSecureRefusal::Key;
        return false;
    }
    const char* body = bytes + DS_SECURE_KEY_LENGTH;
    const size_t bodyLength = length - DS_SECURE_KEY_LENGTH;
    // The size limit keeps the conversions to int below from overflowing.
    if (bodyLength > 0x7FFFFFF0u || !WellFormedBase64(body, bodyLength)) return false;
    const std::string text(body, bodyLength);
    std::vector<uint8_t> decoded(bodyLength / 4 * 3 + 1);
    const size_t n =
        static_cast<size_t>(Base64_Decode(text.c_str(), static_cast<int>(decoded.size()), decoded.data(), false));
    if (n < kMacLength + 1) return false;
    // Counted from the end: 36 decoded bytes leave 3 for the JSON text, the zero at index 3 and
    // the code from index 4.
    const size_t jsonLength = n - kMacLength - 1;
    if (decoded[jsonLength] != 0 || std::memchr(decoded.data(), 0, jsonLength) != nullptr) return false;
    const std::string candidate(reinterpret_cast<const char*>(decoded.data()), jsonLength);
    const std::string mac = Mac(candidate);
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    if (CRYPTO_memcmp(mac.data(), decoded.data() + jsonLength + 1, kMacLength) != 0) return false;
    *json = candidate;
    *refusal = DsSecureRefusal::None;
    return true;
}

int32_t DsSecure_MapFromJson(const std::string& json)
{
    bool ok = false;
    json_object* tree = Json_Parse(json.data(), json.size(), true, &ok);
    int32_t handle = -1;
    // Other JSON, such as an array or a number, gives no map and the handle stays -1.
    if (ok && tree != nullptr && json_object_get_type(tree) == json_type_object) handle = DsMap_FromJson(tree);
    json_object_put(tree);
    return handle;
}

int32_t DsSecure_SaveFile(int32_t map, const char* name)
{
    std::string json;
    // A map that yields no text is saved as an object without members, so the file can still be
    // opened later.
    if (!DsMap_ToJsonText(map, &json)) json = "{ }";
    const std::string sealed = DsSecure_Seal(json);
    if (name == nullptr || !LoadSave_WriteSaveFile(name, sealed.data(), sealed.size()))
    {
        g_MainConsole->Output("ds_map_secure_save: could not write \"%s\"; the previous file is kept\n",
                              name ? name : "");
        return -1;
    }
    return 0;
}

int32_t DsSecure_LoadFile(const char* name)
{
    if (name == nullptr) return -1;
    int32_t size = 0;
    char* data = LoadSave_ReadSaveFile(name, &size);
    if (data == nullptr) return -1;
    std::string json;
    DsSecureRefusal refusal;
    int32_t handle = -1;
    if (DsSecure_Open(data, static_cast<size_t>(size), &json, &refusal))
    {
        handle = DsSecure_MapFromJson(json);
    }
    else if (refusal == DsSecureRefusal::Key)
    {
        // Another machine identifier: keep the player's save beside before anything overwrites it.
        const std::string kept = std::string(name) + ".unreadable";
        // A copy kept earlier is not overwritten, so the first unreadable save is the one that
        // survives.
        if (!LoadSave_SaveFileExists(kept.c_str())) LoadSave_WriteSaveFile(kept.c_str(), data, size_t(size));
    }
    MemoryManager_Free(data);
    return handle;
}

int32_t DsSecure_SaveBuffer(int32_t map, IBuffer* buffer)
{
    std::string json;
    if (!DsMap_ToJsonText(map, &json)) json = "{ }";
    RValue text;
    // The sealed text is hex digits and Base64, with no zero byte inside, so passing it as a C
    // string loses nothing.
    text.SetString(DsSecure_Seal(json).c_str());
    const int32_t written = buffer->Write(BufferType::Text, &text);
    text.Free();
    return written;
}

int32_t DsSecure_LoadBuffer(IBuffer* buffer)
{
    const int32_t start = buffer->Tell();
    if (buffer->Data() == nullptr || start < 0 || start >= buffer->Capacity()) return -1;
    const char* bytes = reinterpret_cast<const char*>(buffer->Data()) + start;
    const size_t available = static_cast<size_t>(buffer->Capacity() - start);
    // The key's length is taken whole, then the Base64 run extends it up to the first other byte,
    // such as a terminating zero.
    size_t length = std::min(available, DS_SECURE_KEY_LENGTH);
    while (length < available &&
           (Base64_CharValue(static_cast<unsigned char>(bytes[length])) >= 0 || bytes[length] == '='))
        ++length;
    // The position moves past the text before it is opened, so a refused save is skipped as well.
    // From 10, an 80-character key and 48 characters of body lead to 138.
    buffer->Seek(0, start + static_cast<int32_t>(length));
    std::string json;
    DsSecureRefusal refusal;
    return DsSecure_Open(bytes, length, &json, &refusal) ? DsSecure_MapFromJson(json) : -1;
}
