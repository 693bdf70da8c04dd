// Byte code as the interpreter runs it: the instruction word, code buffers, the shared decoded tables, and the check
// every block passes before it runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCode;
struct VMExec;
struct DataChunk;

// ---- Instruction word ----

// bits 24-31 opcode (dispatch on bits 24-28), bit 30 an operand follows, bit 29 branch form, bits 16-19 first data
// type, bits 20-23 second data type, bits 0-15 a signed field.
enum VMType : uint32_t
{
    VM_DOUBLE = 0,
    VM_FLOAT = 1,
    VM_INT32 = 2,
    VM_INT64 = 3,
    VM_BOOL = 4,
    VM_VALUE = 5,
    VM_STRING = 6,
    VM_DEBUG_STRING = 7,
    VM_DELETE = 8,
    VM_UNDEFINED = 9,
    VM_SHORT = 15,
};

inline constexpr uint32_t VM_OPERAND_FLAG = 0x40000000u;
inline constexpr uint32_t VM_BRANCH_FLAG = 0x20000000u;

inline uint32_t VM_Slot(uint32_t word)
{
    return (word >> 24) & 0x1F;
}
inline uint8_t VM_Opcode(uint32_t word)
{
    return uint8_t(word >> 24);
}
inline uint32_t VM_Type1(uint32_t word)
{
    return (word >> 16) & 0xF;
}
inline uint32_t VM_Type2(uint32_t word)
{
    return (word >> 20) & 0xF;
}
inline int32_t VM_Field(uint32_t word)
{
    return int16_t(word & 0xFFFF);
}
// The branch distance in bytes (a signed 23-bit count of words).
inline int32_t VM_BranchBytes(uint32_t word)
{
    return (int32_t(word << 9) >> 9) * 4;
}
// Size of the operand that follows an instruction of this first type when bit 30 is set.
inline uint32_t VM_OperandSize(uint32_t type)
{
    // Bit pairs: 0 none, 1 four bytes, 2 eight bytes (types 0 to 7; the rest have none).
    return ((0x5596u >> (2 * (type & 15))) & 3) * 4;
}
// Size of an item of this type on the interpreter stack.
uint32_t VM_StackSize(uint32_t type);
// Length in bytes of the instruction that begins with this word.
inline uint32_t VM_InstructionSize(uint32_t word)
{
    return 4 + ((word & VM_OPERAND_FLAG) ? VM_OperandSize(VM_Type1(word)) : 0);
}

// Opcode bytes.
enum VMOpcode : uint8_t
{
    OP_POPV = 0x05,
    OP_CONV = 0x07,
    OP_MUL = 0x08,
    OP_DIV = 0x09,
    OP_REM = 0x0A,
    OP_MOD = 0x0B,
    OP_ADD = 0x0C,
    OP_SUB = 0x0D,
    OP_AND = 0x0E,
    OP_OR = 0x0F,
    OP_XOR = 0x10,
    OP_NEG = 0x11,
    OP_NOT = 0x12,
    OP_SHL = 0x13,
    OP_SHR = 0x14,
    OP_SET = 0x15,
    OP_POP = 0x45,
    OP_PUSHV = 0x80,
    OP_PUSHI = 0x84,
    OP_DUP = 0x86,
    OP_CALLV = 0x99,
    OP_RET = 0x9C,
    OP_EXIT = 0x9D,
    OP_POPZ = 0x9E,
    OP_B = 0xB6,
    OP_BT = 0xB7,
    OP_BF = 0xB8,
    OP_PUSHENV = 0xBA,
    OP_POPENV = 0xBB,
    OP_PUSH = 0xC0,
    OP_PUSHL = 0xC1,
    OP_PUSHG = 0xC2,
    OP_PUSHB = 0xC3,
    OP_CALL = 0xD9,
    OP_BREAK = 0xFF,
};

// Sub-operations of the break opcode (its signed field).
enum VMBreakCode : int32_t
{
    BREAK_DEBUG = 0,
    BREAK_CHKINDEX = -1,
    BREAK_PUSHAF = -2,
    BREAK_POPAF = -3,
    BREAK_PUSHAC = -4,
    BREAK_SETOWNER = -5,
    BREAK_ISSTATICOK = -6,
    BREAK_SETSTATIC = -7,
    BREAK_SAVEAREF = -8,
    BREAK_RESTOREAREF = -9,
    BREAK_ISNULLISH = -10,
};

// The field of the popenv that leaves a with body early (bits 16-23 of the word).
inline constexpr uint32_t VM_POPENV_EXIT_TYPES = 0xF0;
// Break word the debugger writes over an instruction.
inline constexpr uint32_t VM_BREAK_WORD = 0xFFFF0000u;

// Variable reference operand (push, pop of type value).
inline constexpr uint32_t VARREF_ID_MASK = 0x07FFFFFFu;
inline constexpr uint32_t VARREF_ARRAY_FLAG = 1u << 28;
inline constexpr uint32_t VARREF_KIND_IN_FIELD = 1u << 29;
inline constexpr uint32_t VARREF_INSTANCE_NUMBER = 1u << 30;
inline constexpr uint32_t VARREF_NO_INDEX = 1u << 31;
// True when the reference pops an array index from the stack.
inline bool VM_RefPopsIndex(uint32_t ref)
{
    return !(ref & VARREF_NO_INDEX) || (ref & VARREF_ARRAY_FLAG);
}

// Instance kinds of variable accesses.
enum VMInstanceKind : int32_t
{
    KIND_SELF = -1,
    KIND_OTHER = -2,
    KIND_ALL = -3,
    KIND_NOONE = -4,
    KIND_GLOBAL = -5,
    KIND_UNQUALIFIED = -6,
    KIND_LOCAL = -7,
    KIND_LOCAL_OR_SELF = -8,
    KIND_STACK_TARGET = -9,
    KIND_STACK_TARGET_KEY = -10,
    KIND_SCOPE = -11,
    KIND_SCOPE_CHAIN = -12,
    KIND_ARGUMENT_SCOPE = -13,
    KIND_UNSET = -14,
    KIND_ARGUMENT = -15,
    KIND_STATIC = -16,
};

// Function ids of call operands: built-ins below 100000, scripts from 100000, extension functions above 500000;
// this one takes the script id from the stack.
inline constexpr int32_t VM_CALL_SCRIPT_FROM_STACK = 499999;

// ---- Buffers ----

// One handler per instruction of a prepared block (Part of the run loop).
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* exec);
// The same as the run loop's step: the instruction's own position and handler number come in registers with its
// operand (its word is the one before), and how many steps may still run after it at once; a step goes on to the
// next one with them there, never through the run state. A step keeps the run state's position, next handler and
// current instruction as it finds them until it hands the run back to the loop or calls out (see VM_Ops.h); a plain
// handler's step writes them first.
using VMStep = uint8_t* (*)(uint8_t* sp, const uint32_t* operand, VMExec* exec, int32_t at, int32_t index,
                            int32_t chain);

// The decoded tables of one block of instruction words, shared by every buffer over it.
struct VMBlockTables
{
    const uint32_t* code = nullptr;
    int32_t size = 0;             // bytes of the block the tables cover
    VMStep* handlers = nullptr;   // one per instruction, plus an empty one at the end (fused forms included)
    VMHandler* plain = nullptr;   // the same without fused forms (the debug loop, an instruction budget)
    int32_t* positions = nullptr; // one per word, plus one: instruction number, -1 inside an operand
};

// Counts the times the registry was emptied: a buffer prepared under an earlier count prepares again.
extern uint32_t g_VMRegistryGeneration;
// Counts the changes that may move what a call instruction found of the script it names (see VMCallSite): the script
// table replaced, a script's code made or freed, a buffer's tables prepared or let go, the registry emptied.
extern uint32_t g_VMCallSiteGeneration;
inline void VM_ForgetCallSites()
{
    ++g_VMCallSiteGeneration;
}

// The instruction words of one code object (or of a debugger expression).
class VMBuffer
{
  public:
    VMBuffer() = default;
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t m_size = 0;      // length of the code in bytes
    int32_t m_locals = 0;    // the entry's locals word
    int32_t m_arguments = 0; // the entry's argument word, flag bits included
    uint32_t* m_code = nullptr;
    VMStep* m_handlers = nullptr;
    VMHandler* m_plainHandlers = nullptr;
    int32_t* m_positions = nullptr;
    int32_t m_blockSize = 0;   // bytes the decoded tables cover (the whole block); 0 until prepared
    uint32_t m_generation = 0; // the registry's count of emptyings when the tables were taken
    bool m_ownsWords = false;

    // Prepares the decoded tables (shared through the registry). A block that nobody checked yet is checked first:
    // refused code is a fatal error ("code <name> +<offset>: <reason>").
    void Register(const char* name = nullptr, int32_t startOffset = 0)
    {
        if (!m_handlers || m_generation != g_VMRegistryGeneration) Prepare(name, startOffset);
    }
    // Forgets this buffer's claim on the tables; the registry keeps them until the game's code is freed.
    void Unregister();

  private:
    void Prepare(const char* name, int32_t startOffset);
};

// ---- The code of the loaded game ----

// Where the loaded game keeps its byte code; set before the chunks are read (the words are patched in place later).
struct VMCodeImage
{
    uint8_t* base = nullptr;
    size_t size = 0;
    uint64_t chunkStart = 0, chunkEnd = 0; // payload of "CODE"
    std::vector<uint64_t> entries;         // file offset of each entry (0: none)
    bool format15 = false;
    std::vector<std::string_view> strings; // "STRG"
};
// Takes the game's code; null base forgets it (a compiled game, the end of a game). Either way the decoded tables
// of the previous code are freed.
void VM_SetCodeImage(const VMCodeImage& image);
bool VM_HasCodeImage();
const VMCodeImage& VM_CodeImage();
// Completes a code object of a byte-code game: name, buffer, locals, arguments, flags. Indices past the entries
// leave it without a buffer.
void VM_AttachCode(CCode* code);
// Size in bytes of a code object's byte code (0 when it has none).
int32_t VM_CodeSize(const CCode* code);

// Checks and prepares every block of the loaded code: false with "code <name> +<offset>: <reason>" for the first
// block refused.
bool VM_PrepareGameCode(std::string& error);
// Checks one block of words with the given entry offsets. Empty result when sound, else the reason and, in
// *offset, where.
std::string VM_CheckBlock(const uint32_t* code, int32_t size, const std::vector<int32_t>& starts, int32_t* offset);
// The decoded tables of a block (registered and checked), or null when refused (the reason in *error).
const VMBlockTables* VM_PrepareBlock(const uint32_t* code, int32_t size, const std::vector<int32_t>& starts,
                                     std::string* error, int32_t* offset);
// True when the address is the first word of an instruction of a prepared block (breakpoints may go there).
bool VM_IsInstructionStart(const uint32_t* address);
// True when the check found a constant try hook naming this handler offset in the block (-1: none, always true).
bool VM_IsTryTarget(const uint32_t* code, int32_t offset);
// True when, along every path the check walked, no 8- or 16-byte item of the block stands 4 bytes off an 8-byte
// boundary on the interpreter stack (the stack mixes 4-byte items with wider ones, which the processor reads anyway).
bool VM_BlockIsAligned(const uint32_t* code);
// What an item on the interpreter stack is, as the check tracks it.
enum VMStackItem : uint8_t
{
    VM_ITEM_4,      // float, int32, bool, short
    VM_ITEM_8,      // double, int64
    VM_ITEM_STRING, // a string record
    VM_ITEM_VALUE,  // a whole value
    VM_ITEM_WITH,   // a with record
};
// The items the check found on the stack before the instruction at `offset` of a prepared block, bottom first (at
// the block's size: what running off its end leaves). False where the check did not reach.
bool VM_StackItemsAt(const uint32_t* code, int32_t offset, std::vector<uint8_t>* items);
uint32_t VM_StackItemBytes(uint8_t item);
// The function id of "@@try_hook@@" (-2 when it is not registered).
int32_t VM_TryHookId();
// The code image of a loaded file: the CODE chunk's entries (none when the chunk is absent or its table is bad).
VMCodeImage VM_MakeCodeImage(uint8_t* base, size_t size, const DataChunk* code, bool format15,
                             const std::vector<std::string_view>& strings);
// Frees every decoded table (the game's code is freed; tests).
void VM_FreeRegistry();
int32_t VM_RegistryCount();

// Text of entry n of the game's string table, or null.
const char* VM_GameString(int32_t n, uint32_t* length);
// The local-variable count of the game data (slots of a new "Locals" struct).
int32_t VM_GameLocalsCount();
void VM_SetGameLocalsCount(int32_t count);
