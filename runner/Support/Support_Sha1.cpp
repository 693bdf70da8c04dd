// SHA-1 digests over OpenSSL's EVP interface.
#include "Support/Support_Sha1.h"

#include <openssl/evp.h>

namespace
{

EVP_MD_CTX* Context(Sha1Context* c)
{
    return static_cast<EVP_MD_CTX*>(c->state);
}

} // namespace

Sha1Context::~Sha1Context()
{
    EVP_MD_CTX_free(Context(this));
}

void Sha1_Reset(Sha1Context* context)
{
    // The digest bytes stay as they were; Sha1_Result overwrites them.
    for (uint32_t& word : context->hash)
        word = 0;
    // The library context is allocated once and reused by later resets; the destructor frees it. A
    // failed allocation leaves the context corrupted, so input and result both return false.
    if (context->state == nullptr) context->state = EVP_MD_CTX_new();
    context->corrupted = context->state == nullptr || EVP_DigestInit_ex(Context(context), EVP_sha1(), nullptr) != 1;
}

bool Sha1_Input(Sha1Context* context, const void* bytes, size_t length)
{
    if (context->corrupted || context->state == nullptr) return false;
    // An empty input succeeds without reaching the library, so bytes is not used when length is 0.
    if (length > 0 && EVP_DigestUpdate(Context(context), bytes, length) != 1) context->corrupted = true;
    return !context->corrupted;
}

bool Sha1_Result(Sha1Context* context)
{
    if (context->corrupted || context->state == nullptr) return false;
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(Context(context), context->digest, &n) != 1 || n != 20)
    {
        context->corrupted = true;
        return false;
    }
    // Each word takes four bytes, highest first: 01 02 03 04 becomes 0x01020304.
    for (int i = 0; i < 5; ++i)
        context->hash[i] = (uint32_t(context->digest[4 * i]) << 24) | (uint32_t(context->digest[4 * i + 1]) << 16) |
                           (uint32_t(context->digest[4 * i + 2]) << 8) | uint32_t(context->digest[4 * i + 3]);
    return true;
}
