// Base64 (RFC 4648 alphabet with "=" padding) for buffers and network texts.
#pragma once

#include <cstdint>

// The value (0 to 63) of a character of the alphabet, -1 for any other (also "=" and the terminator).
int Base64_CharValue(unsigned char c);

// Number of characters (without terminator) that Base64_Encode writes for length bytes.
int Base64_EncodedLength(int length);

// Encodes length bytes into output followed by a zero byte and returns the encoded length. When the text
// and its terminator do not fit in outputSize bytes it reports, leaves an empty text (when outputSize > 0)
// and returns -1; nothing is ever written past outputSize.
int Base64_Encode(const void* bytes, int length, char* output, int outputSize);

// Decodes groups of four characters into three bytes, stopping at the first "=", at the first character
// outside the alphabet, or at the end of the text; a final group of k characters gives k - 1 bytes.
// Bytes are written only while they fit in output; with terminate a zero byte follows the data when at
// least one byte is left before the output's last byte. Returns the number of data bytes written.
int Base64_Decode(const char* text, int outputSize, uint8_t* output, bool terminate);

// Number of bytes Base64_Decode gives for the text (its stopping rules applied to the last group).
int Base64_DecodedLength(const char* text);
