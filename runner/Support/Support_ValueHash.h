// The 32-bit hash of any value, offered to extensions through the runner interface table.
#pragma once

#include <cstdint>

struct RValue;

// number: truncated toward zero to 32 bits (NaN and reals outside the 32-bit range give 0x80000000);
// string: CRC32_ComputeString of its text (0 without a record); array: low 32 bits of the address of its
// element storage (0 without an array object); undefined: 1; unset: reports "HASH argument is unset" and
// gives the low 32 bits of the payload; every other kind: the low 32 bits of the payload.
uint32_t RValue_Hash(const RValue& value);
