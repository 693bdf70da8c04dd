// Reference-counted strings, growable text buffers, per-frame scratch memory and small text services.
#pragma once

#include <cstddef>
#include <cstdint>

// The shared record behind string values. Its text never changes once a value holds it.
struct RefString
{
    const char* m_thing; // zero-terminated bytes, or null for no text
    int32_t m_refCount;  // values that hold the record
    int32_t m_size;      // byte length; bit 31 marks a literal whose text is not owned

    // A record with a new, uncleared text buffer of length + 1 bytes for the caller to fill; count 1.
    explicit RefString(int32_t length);
    // A record holding a copy of the text (null: no text, length 0); count 1.
    explicit RefString(const char* text);
    // A record over a literal text, not copied and never freed (null: no text, not marked literal); count 1.
    static RefString* MakeLiteral(const char* text);

    const char* Get() const { return m_thing; }
    char* Buffer() { return const_cast<char*>(m_thing); }
    int32_t Length() const { return m_size & 0x7fffffff; }
    bool IsLiteral() const { return m_size < 0; }
    // Additions are made without the string mutex (main thread only).
    void AddRef() { ++m_refCount; }
    // Takes the string mutex; the release that brings the count to 0 frees the text (unless literal) and the record.
    void Release();

  private:
    RefString() = default;
    ~RefString() = default;
};

static_assert(sizeof(RefString) == 16, "string record layout");

// Allocation of the value layer's texts.
void* Code_Alloc(size_t size);
void Code_Free(void* block);
void* Code_ReAlloc(void* block, size_t size);

// Growable zero-terminated text used to build messages and text forms of values.
struct TextBuilder
{
    char* m_bytes = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;

    TextBuilder() = default;
    // Starts with capacity cleared bytes already allocated.
    explicit TextBuilder(uint32_t capacity);
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;
    ~TextBuilder();

    // The text so far (the empty text when nothing was appended).
    const char* Text() const { return m_bytes ? m_bytes : ""; }
    uint32_t Length() const { return m_used; }
    void Clear();
};

// Appends a zero-terminated text (null appends nothing).
void TextBuilder_Append(TextBuilder* buffer, const char* text);
// Appends n bytes of text.
void TextBuilder_AppendBytes(TextBuilder* buffer, const char* text, size_t n);
// Appends formatted text.
void TextBuilder_Printf(TextBuilder* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Temporary memory valid until the next ScratchMemory_Reset (once per frame). Requests are rounded up to
// 8 bytes so that values placed there are aligned.
void* ScratchMemory_Alloc(size_t n);
void ScratchMemory_Reset();
// Size of the main block (grows to the largest chunk a frame needed).
size_t ScratchMemory_MainBlockSize();

// Index of the first zero byte within the first bound bytes, or bound.
size_t String_BoundedLength(const char* bytes, size_t bound);
// The shared empty text.
const char* String_Empty();
// Writes value in the radix (2 to 36) into buffer and returns it; negative values get "-" in radix 10 and
// are taken as unsigned in other radices. The buffer must hold 34 bytes.
char* String_IntToText(int32_t value, char* buffer, int radix);
// Formats into a 1,024-byte buffer (cut to 1,023) and writes the text to the debug console.
void Debug_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where Debug_Printf writes (the runner's debug console unless a test installs another; null restores it).
using DebugOutput = void (*)(const char* text);
void Debug_SetOutput(DebugOutput output);
// A new cleared block holding the low byte of each 16-bit unit of a zero-terminated wide text.
char* String_WideToNarrow(const char16_t* wide);
// A copy from the memory manager; null stays null.
char* VM_StrDup(const char* text);
// A new text a+b from the memory manager; both null: null; one null: a copy of the other.
char* VM_StrConcat(const char* a, const char* b);
void VM_Free(void* block);
