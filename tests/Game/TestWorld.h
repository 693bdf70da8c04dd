// The test game's world: binds the compiled-game descriptor without a data file, keeps a room of instances of the two
// objects, and dispatches events to the compiled handlers (the parent's handler when an object has none).
#pragma once

#include "Value/Value_Array.h"
#include "VM/VM_Descriptor.h"
#include "VM/VM_Exception.h"
#include "Script/Script_Main.h"
#include "VM/VM_CodeObject.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_StructBuiltins.h"
#include "VM/VM_MethodObjects.h"
#include "Value/Value_Conversions.h"
#include "Instance/Instance.h"
#include "Collector/Object_Kinds.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "Function/Function_Family.h"
#include "Function/Function_Method.h"
#include "Function/Function_Misc.h"
#include "Function/Function_Type.h"
#include "Run/Run_Error.h"
#include "TestGame.h"
#include "support/InstanceWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TestWorld
{
  public:
    struct ObjectRecord
    {
        const char* name;
        int32_t parent;
    };

    static TestWorld*& Current()
    {
        static TestWorld* world = nullptr;
        return world;
    }

    // Registers the built-ins the game calls, binds every name handle and files the objects in the object table. False
    // with a test failure when the binding fails.
    bool Load()
    {
        Current() = this;
        Builtin_Clear();
        InitMathFunctions();
        Method_SetFunctionIndexMaker(&Method_FromFunctionIndex); // as the runner's start-up fills it
        Struct_RegisterBuiltins();
        Family_Register(Variable_Builtins()); // variable_instance_exists and its kin
        char error[256] = "";
        if (!CompiledGameDescriptor_Init(&m_descriptor, error, sizeof error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        g_CodeTable = m_descriptor.codeTable;
        g_CodeTableCount = m_descriptor.codeCount;
        InstallScriptTable();
        CompiledGame_BindGlobals(m_descriptor);
        Variable_CreateGlobalObject(m_descriptor.globalCount + 8);
        if (!CompiledGame_BindNames(m_descriptor, error, sizeof error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        if (const pwl::Object* missing = pwl::Object::BindAll(&FindObject))
        {
            ADD_FAILURE() << "unknown object " << missing->name();
            return false;
        }
        m_instances.emplace();
        for (int32_t i = 0; i < int32_t(std::size(kObjects)); ++i)
            m_instances->AddObject(i, kObjects[i].name, kObjects[i].parent);
        Exception_InstallReportThrower();
        RValue result;
        pwl_GlobalScript_init_globals(g_pGlobalObject, g_pGlobalObject, &result, 0, nullptr);
        result.Free();
        return true;
    }

    void Unload()
    {
        m_instances.reset();
        m_room.clear();
        Script_SetTable({});
        g_CodeTable = nullptr;
        g_CodeTableCount = 0;
        CompiledGameDescriptor_Free(&m_descriptor);
        Current() = nullptr;
    }

    // A new instance of the object, placed in the room, after its Create event.
    CInstance* Create(const pwl::Object& object)
    {
        CInstance* instance = m_instances->Spawn(object.index(), 100000 + int32_t(m_room.size()));
        m_room.push_back(instance);
        Perform(instance, "Create", 0);
        return instance;
    }

    // A new instance of the object as one made inside an event is until the next pending pass: in the room, waiting on
    // the object-change list, in no object's list yet.
    CInstance* CreatePending(const pwl::Object& object)
    {
        CInstance* instance = m_instances->Spawn(object.index(), 100000 + int32_t(m_room.size()), true, false);
        m_room.push_back(instance);
        g_PendingObjectChange.AddUnique(instance);
        return instance;
    }

    // Runs the handler of the instance's object for the event, or its nearest ancestor's.
    void Perform(CInstance* instance, const char* event, int number)
    {
        for (int32_t o = instance->m_objectIndex; o >= 0; o = kObjects[o].parent)
        {
            std::string name =
                std::string("pwl_Object_") + kObjects[o].name + "_" + event + "_" + std::to_string(number);
            int32_t code = CompiledGame_FindCode(m_descriptor, name.c_str());
            if (code < 0) continue;
            reinterpret_cast<CompiledEventFunction>(g_CodeTable[code].function)(instance, instance);
            return;
        }
    }
    void PerformAll(const char* event, int number)
    {
        for (CInstance* instance : std::vector<CInstance*>(m_room))
            Perform(instance, event, number);
    }

    const std::vector<CInstance*>& Room() const { return m_room; }
    const CompiledGameDescriptor& Descriptor() const { return m_descriptor; }

    static constexpr ObjectRecord kObjects[] = {{"Fish", -1}, {"Shark", 0}};

  private:
    static int32_t FindObject(const char* name)
    {
        for (int32_t i = 0; i < int32_t(std::size(kObjects)); ++i)
            if (std::strcmp(kObjects[i].name, name) == 0) return i;
        return -1;
    }

    // The compiled scripts as the script table: stored names are the code names.
    void InstallScriptTable()
    {
        std::vector<std::unique_ptr<CScript>> scripts;
        for (int32_t i = 0; i < m_descriptor.codeCount; ++i)
        {
            if (std::strncmp(m_descriptor.codeTable[i].name, "pwl_Script_", 11) != 0) continue;
            auto script = std::make_unique<CScript>();
            script->name = m_descriptor.codeTable[i].name;
            script->codeIndex = i;
            script->compiledEntry = &m_descriptor.codeTable[i];
            scripts.push_back(std::move(script));
        }
        Script_SetTable(std::move(scripts));
    }

    CompiledGameDescriptor m_descriptor;
    std::vector<CInstance*> m_room;
    std::optional<InstanceWorld> m_instances;
};

// A fixture with the test world loaded: a clean object layer and name tables before, everything released after.
class TestWorldFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GC_ReleaseAllObjects();
        Variable_ResetNames();
        Variable_InitBuiltins();
        Error_RegisterInterpreterHooks();
        ASSERT_TRUE(m_world.Load());
    }
    void TearDown() override
    {
        m_world.Unload();
        Error_SetHandler(nullptr);
        g_ScriptFrameHead = nullptr;
        g_CurrentArrayOwner = nullptr;
        GC_PopCurrentOwners(GC_CurrentOwnerDepth());
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
        Method_ForgetShared();
        Struct_ForgetShared();
        Variable_ResetNames();
        Builtin_Clear();
    }

    TestWorld m_world;
};
