// MD5 digests over OpenSSL's EVP interface.
#include "Support/Support_Md5.h"

#include <openssl/evp.h>

namespace
{

EVP_MD_CTX* Context(Md5Context* c)
{
    return static_cast<EVP_MD_CTX*>(c->state);
}

} // namespace

Md5Context::~Md5Context()
{
    EVP_MD_CTX_free(Context(this));
}

void Md5_Init(Md5Context* context)
{
    if (context->state == nullptr) context->state = EVP_MD_CTX_new();
    context->failed = context->state == nullptr || EVP_DigestInit_ex(Context(context), EVP_md5(), nullptr) != 1;
}

void Md5_Update(Md5Context* context, const void* bytes, size_t length)
{
    if (context->failed || length == 0) return;
    if (EVP_DigestUpdate(Context(context), bytes, length) != 1) context->failed = true;
}

bool Md5_Final(Md5Context* context)
{
    unsigned int n = 0;
    if (context->failed || EVP_DigestFinal_ex(Context(context), context->digest, &n) != 1 || n != 16)
    {
        context->failed = true;
        return false;
    }
    return true;
}
