// SHA-1 digests (OpenSSL libcrypto) with the hash words H0 to H4 that the secure saves print.
#pragma once

#include <cstddef>
#include <cstdint>

// One digest in progress. After Sha1_Result, hash[0..4] are the five 32-bit words of the digest (big-endian words of
// the 20-byte result) and digest holds the bytes.
struct Sha1Context
{
    uint32_t hash[5] = {};
    uint8_t digest[20] = {};
    void* state = nullptr; // the library's digest context while one is open
    bool corrupted = false;

    Sha1Context() = default;
    ~Sha1Context();
    Sha1Context(const Sha1Context&) = delete;
    Sha1Context& operator=(const Sha1Context&) = delete;
};

// Starts a new digest (the words cleared).
void Sha1_Reset(Sha1Context* context);
// Adds bytes; false once the context failed (it stays failed until the next reset).
bool Sha1_Input(Sha1Context* context, const void* bytes, size_t length);
// Finishes the digest into hash and digest; false when the context failed.
bool Sha1_Result(Sha1Context* context);
