// MD5, SHA-1 and Base64 built-ins, and the text forms of the digests.
#pragma once

#include "Function/Function_Family.h"

#include <span>
#include <string>
#include <string_view>

// The 16-bit form md5_string_unicode and sha1_string_unicode hash: each code point below 0x10000 as one
// little-endian unit, a larger one as its low 16 bits then the bits above them (not a surrogate pair).
std::string Hash_UnicodeBytes(std::string_view utf8);
// 32 and 40 lower-case hexadecimal digits.
std::string Hash_Md5Text(std::string_view bytes);
std::string Hash_Sha1Text(std::string_view bytes);

// md5_string_unicode ... base64_decode, in registration order.
std::span<const FamilyRow> Hash_Builtins();
