// MD5 digests (OpenSSL libcrypto) behind the engine's context interface.
#pragma once

#include <cstddef>
#include <cstdint>

// One digest in progress; after Md5_Final, digest holds the 16 bytes.
struct Md5Context
{
    uint8_t digest[16] = {};
    void* state = nullptr; // the library's digest context while one is open
    bool failed = false;

    Md5Context() = default;
    ~Md5Context();
    Md5Context(const Md5Context&) = delete;
    Md5Context& operator=(const Md5Context&) = delete;
};

void Md5_Init(Md5Context* context);
void Md5_Update(Md5Context* context, const void* bytes, size_t length);
// Finishes the digest; false when the context failed.
bool Md5_Final(Md5Context* context);
