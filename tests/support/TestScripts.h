// Scripts of a test in the real script table: each script a compiled entry that the test owns.
#pragma once

#include "Script/Script_Main.h"
#include "VM/VM_CodeObject.h"

#include <deque>
#include <memory>

class TestScripts
{
  public:
    TestScripts() { Script_SetTable({}); }
    ~TestScripts() { Script_SetTable({}); }
    TestScripts(const TestScripts&) = delete;
    TestScripts& operator=(const TestScripts&) = delete;

    // Adds a compiled script and returns its function id (100000 + its index). `withCode` gives it a code object
    // too, whose static struct slot the struct runtime then fills as well.
    int32_t Add(const char* name, CompiledScriptFunction compiled, bool constructor = false, bool withCode = false)
    {
        m_entries.push_back(CodeTableEntry{name, reinterpret_cast<void*>(compiled), nullptr});
        auto script = std::make_unique<CScript>();
        script->name = name;
        script->compiledEntry = &m_entries.back();
        script->codeIndex = constructor ? int32_t(0x80000000u) : 0;
        if (withCode) script->code = new CCode(0, 0);
        return 100000 + Script_Append(std::move(script));
    }
    CScript& operator[](int32_t index) { return *Script_Get(index); }
    // Empties the script table.
    void Clear()
    {
        Script_SetTable({});
        m_entries.clear();
    }

  private:
    std::deque<CodeTableEntry> m_entries;
};
