// Code objects as the code executor uses them: CCode with its kind, compiled-code table entry, buffer and statics.
#pragma once

#include "Value/RValue.h"

#include <cstdint>

class QoObjectBase;
class VMBuffer;

// Compiled event handler: (self, other).
using CompiledEventFunction = void (*)(QoObjectBase* self, QoObjectBase* other);

// One entry of the compiled-code table: entry i belongs to code index i. Scripts are called with the compiled script
// convention, event handlers and creation code with (self, other).
struct CodeTableEntry
{
    const char* name;
    void* function;
    const void* record;
};
static_assert(sizeof(CodeTableEntry) == 24);

// The compiled-code table of the loaded game (native mode); set by the loader.
extern CodeTableEntry* g_CodeTable;
extern int32_t g_CodeTableCount;
// The game has code to run (a CODE chunk or the compiled-code table).
extern bool g_GameHasCode;

// A piece of code the runner can run. The code-object owner completes construction for byte code (buffers, source,
// line tables); here a code object binds to its compiled-code table entry.
class CCode
{
  public:
    // Kind = 1 + kind argument; bit 31 of the index marks a constructor. In native mode the entry is entry i of the
    // compiled-code table; the code is a script when its name begins "pwl_Script" or "pwl_GlobalScript".
    CCode(int32_t index, int32_t kind);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* m_pNext = nullptr;
    int32_t m_kind = 1;
    const char* m_source = nullptr;
    RValue m_value;
    VMBuffer* m_pVM = nullptr;
    VMBuffer* m_pVMDebugInfo = nullptr;
    const char* m_name = nullptr;
    int32_t m_index = 0;
    CodeTableEntry* m_pEntry = nullptr;
    uint8_t m_notListed = 0;
    int32_t m_startOffsetOrIsScript = 0;
    int32_t m_localsCount = 0;
    int32_t m_argumentCount = 0;
    int32_t m_flags = 0;
    QoObjectBase* m_staticStruct = nullptr;

    // The struct of the code's static variables, made on first request.
    QoObjectBase* GetStaticStruct();
};

// The compiled event handler a code object runs (native mode, not a script), or null when Code_Execute has to decide
// how the code runs.
inline CompiledEventFunction Code_CompiledEventFunction(const CCode* code)
{
    if ((code->m_kind != 1 && code->m_kind != 2) || !code->m_pEntry || code->m_startOffsetOrIsScript == 1)
        return nullptr;
    return reinterpret_cast<CompiledEventFunction>(code->m_pEntry->function);
}

// The global code list (every constructed code object, newest first).
extern CCode* g_pFirstCode;
extern int32_t g_TotalCodeBlocks;
