// Source lines of byte code: the line table of a code object maps byte-code offsets to character positions in its
// source text; the text's line index (built once per text, honouring "#line <file> <n>" directives) turns a position
// into a line number. Also the size of an instruction's extra operand and the byte-code listing.
#pragma once

#include "VM/VM_DebuggerHooks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CCode;
class VMBuffer;

// One line-table entry: {byte-code offset, character index in the source text}.
struct CodeLineEntry
{
    int32_t offset;
    int32_t position;
};

// The last entry whose offset is not after the position; null without a table or before its first entry.
const CodeLineEntry* Code_FindLineEntry(const VMBuffer* table, int32_t position);
// The line number (from 1) of the entry's character in the text; -1 without an entry or text, or outside every line.
// The file named by a "#line" region goes to *file when asked (empty outside such regions).
int32_t Code_GetSourceLine(const CodeLineEntry* entry, const char* text, std::string* file = nullptr);
// The text of the entry's line cut to size - 1 bytes, into the caller's area; "<unknown source line>" without an
// entry. Safe from the debugger thread and the main thread at once.
void Code_GetSourceLineText(const CodeLineEntry* entry, const char* text, char* out, size_t size);
// Table lookup and line in one: -1 when unknown.
int32_t Code_SourceLineAt(const VMBuffer* table, int32_t position, const char* text);
// Forgets every line index (the texts they were built from are going away).
void Code_ForgetLineIndexes();

// Bytes of the extra operand of a data type: 8 for types 0 and 3, 4 for 1, 2, 4, 5 and 6, else 0.
int32_t Code_GetOperandSize(int32_t type);

// One instruction of the block as a listing line (newline included); *next gets the offset after it.
std::string Code_DisassembleInstruction(const uint32_t* words, int32_t size, int32_t offset, int32_t* next);
// Every instruction of the block, on the debug console after a "<name>" line.
void Code_Disassemble(const char* name, const uint32_t* words, int32_t size);

// ---- The debug-information file's tables ----

// The debug-information file the loader read whole (when it exists and its container is sound; empty otherwise).
// Byte-code code objects take their line tables and sources from it.
extern std::vector<uint8_t> g_DebugInfoImage;

// Gives a byte-code code object its source text and line table from the loaded debug-information file (nothing when
// none was loaded or its tables do not cover the code index). Every offset is checked against the file.
void DebugInfo_Attach(CCode* code);
// The debug-information file's tables are gone (the line tables made from them are freed).
void DebugInfo_Free();
