// The byte-code mnemonics: one table that the listing prints and the assembler of tools/gamedata reads (header only,
// so that the assembler needs nothing else of the engine).
#pragma once

#include <cstdint>

struct VMMnemonic
{
    const char* name;
    uint8_t opcode;
    int suffixes; // type suffixes the assembler reads after the name
};

// Where two opcodes share a name the first is the one the assembler writes (call: 0xD9 by function, 0x99 by value).
inline constexpr VMMnemonic kVMMnemonics[] = {
    {"popv", 0x05, 2},   {"conv", 0x07, 2},    {"mul", 0x08, 2},    {"div", 0x09, 2},    {"rem", 0x0A, 2},
    {"mod", 0x0B, 2},    {"add", 0x0C, 2},     {"sub", 0x0D, 2},    {"and", 0x0E, 2},    {"or", 0x0F, 2},
    {"xor", 0x10, 2},    {"neg", 0x11, 2},     {"not", 0x12, 2},    {"shl", 0x13, 2},    {"shr", 0x14, 2},
    {"set", 0x15, 2},    {"pop", 0x45, 2},     {"pushv", 0x80, 1},  {"push.i", 0x84, 1}, {"dup", 0x86, 1},
    {"ret", 0x9C, 1},    {"exit", 0x9D, 1},    {"popz", 0x9E, 1},   {"b", 0xB6, 0},      {"bt", 0xB7, 0},
    {"bf", 0xB8, 0},     {"pushenv", 0xBA, 0}, {"popenv", 0xBB, 0}, {"push", 0xC0, 1},   {"push.l", 0xC1, 1},
    {"push.g", 0xC2, 1}, {"push.b", 0xC3, 1},  {"call", 0xD9, 1},   {"call", 0x99, 1},
};

// The sub-operations of opcode 0xFF, by their signed immediate; any other immediate lists as "break".
struct VMBreakName
{
    const char* name;
    int16_t code;
};
inline constexpr VMBreakName kVMBreaks[] = {
    {"chkindex", -1},   {"pushaf", -2},    {"popaf", -3},    {"pushac", -4},      {"setowner", -5},
    {"isstaticok", -6}, {"setstatic", -7}, {"savearef", -8}, {"restorearef", -9},
};

// Data-type suffixes by type number ("" for the types without one).
inline constexpr const char* kVMTypeSuffixes[16] = {"d", "f", "i", "l", "b", "v", "s", "ds",
                                                    "~", "u", "",  "",  "",  "",  "",  "e"};

// The mnemonic of an opcode other than 0xFF, or "unknown".
constexpr const char* VM_MnemonicOf(uint8_t opcode)
{
    for (const VMMnemonic& m : kVMMnemonics)
        if (m.opcode == opcode) return m.name;
    return "unknown";
}

// The mnemonic of the 0xFF sub-operation with this immediate.
constexpr const char* VM_BreakNameOf(int16_t code)
{
    for (const VMBreakName& b : kVMBreaks)
        if (b.code == code) return b.name;
    return "break";
}
