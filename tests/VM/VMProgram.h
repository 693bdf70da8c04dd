// Test helper: assembled programs in a game data file, read by the loader's own code steps (strings, variables,
// scripts, functions, the code check), then run on the interpreter.
#pragma once

#include "Code/ObjectTestFixture.h"

#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "DataFile/DataFile.h"
#include "Run/Run_Chunks.h"
#include "Run/Run_GameVars.h"
#include "Collector/Object_Protocol.h"
#include "Collector/Object_Struct.h"
#include "Run/Run_Load.h"
#include "Run/Run_Startup.h"
#include "Script/Script_Main.h"
#include "VM/VM_Code.h"
#include "VM/VM_Exec.h"
#include "VM/VM_InstanceIds.h"
#include "Instance/Instance_Main.h"
#include "VM/VM_Ops.h"
#include "Variable/Variable_Builtin.h"
#include "lib/Assembler.h"
#include "lib/GameDataWriter.h"

#include <memory>
#include <string>
#include <vector>

class ProgramTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Method_SetInterpretedRunner(&VM_RunMethod); // as the runner's start-up fills these
        VM_SetInstanceIdOf(&Instance_GetId);
        // The built-in variables and object runtime as the start-up provides them.
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        GameVars_Provide();
        Variable_InitBuiltins();
        MakeWorld(64);
        Builtin_Clear();
        InitPWLFunctions();
        m_writer = std::make_unique<gamedata::GameDataWriter>(15);
        m_writer->header.gameName = "VM Test";
        m_asm = std::make_unique<gamedata::Assembler>(*m_writer);
    }
    void TearDown() override
    {
        VM_SetInstructionBudget(0);
        VM_ForgetArrays();
        for (CCode* c : m_codes)
            delete c;
        m_codes.clear();
        Script_Free();
        VM_FreeRegistry();
        VM_SetCodeImage(VMCodeImage{});
        g_GameHasCode = false;
        ObjectTest::TearDown();
        Builtin_Clear();
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        Struct_ForgetShared();
    }

    // A script (code entry and SCPT entry); returns its code index.
    int32_t Script(const std::string& name, const std::string& text, uint16_t arguments = 0, uint16_t locals = 0)
    {
        int32_t code = m_asm->AddCode("pwl_Script_" + name, text, locals, arguments);
        m_writer->AddScript(name, code);
        return code;
    }
    // Code that is not a script (an event's, a room's).
    int32_t Code(const std::string& name, const std::string& text, uint16_t arguments = 0)
    {
        return m_asm->AddCode(name, text, 0, arguments);
    }

    // Builds the file and reads its code; "" when it loads, else the reason.
    std::string Load()
    {
        m_asm->Finish();
        m_bytes = m_writer->Build();
        uint8_t* base = m_bytes.data();
        DataImage image(base, m_bytes.size());
        DataError error;
        if (!DataFile_ReadFirstPass(image, m_first, error)) return error.Text();
        if (const DataChunk* vari = m_first.container.Find(DataTag("VARI")))
            if (!VARI_Load(base, m_bytes.size(), *vari, 15, error)) return error.Text();
        g_GameHasCode = true;
        if (const DataChunk* scpt = m_first.container.Find(DataTag("SCPT")))
            if (!ReadScriptChunk(image, *scpt, true, error)) return error.Text();
        VM_SetCodeImage(
            VM_MakeCodeImage(base, m_bytes.size(), m_first.container.Find(DataTag("CODE")), true, m_first.strings));
        if (const DataChunk* func = m_first.container.Find(DataTag("FUNC")))
            if (!FUNC_Load(base, m_bytes.size(), *func, 15, error)) return error.Text();
        for (int32_t i = 0; i < Script_Count(); ++i)
            if (CScript* s = Script_Get(i)) s->Bind();
        std::string refused;
        if (!VM_PrepareGameCode(refused)) return refused;
        return "";
    }

    CCode* CodeObject(int32_t index)
    {
        for (CCode* c : m_codes)
            if (c->m_index == index) return c;
        m_codes.push_back(new CCode(index, 0));
        return m_codes.back();
    }

    // Runs a code entry with self and arguments; returns what it left.
    RValue Run(int32_t code, QoObjectBase* self = nullptr, std::vector<RValue*> args = {})
    {
        RValue result;
        VM_ExecCode(CodeObject(code), self, self, &result, nullptr, int(args.size()), args.data());
        return result;
    }

    std::unique_ptr<gamedata::GameDataWriter> m_writer;
    std::unique_ptr<gamedata::Assembler> m_asm;
    std::vector<uint8_t> m_bytes;
    DataFirstPass m_first;
    std::vector<CCode*> m_codes;
};
