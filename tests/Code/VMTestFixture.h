// Fixture for the runtime-interface tests: a fresh collector and built-in table, fake scripts.
#pragma once

#include "Value/Value_Array.h"
#include "VM/VM_Exception.h"
#include "VM/VM_FunctionTable.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_Exec.h"
#include "VM/VM_InstanceIds.h"
#include "Instance/Instance_Main.h"
#include "VM/VM_Runtime.h"
#include "VM/VM_StructBuiltins.h"
#include "Instance/Instance.h"
#include "Value/RefString.h"
#include "Function/Function_Method.h"
#include "ObjectTestFixture.h"
#include "support/TestScripts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Gives each test an empty script list, an empty built-in table and neutral interpreter globals.
// The globals are put back on both sides of a test, so a test that stops halfway leaves nothing
// for the next one.
class VMTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Method_SetInterpretedRunner(&VM_RunMethod); // as the runner's start-up fills these
        VM_SetInstanceIdOf(&Instance_GetId);
        MakeWorld();
        // Built-in indices start at 0 again, which tests that name a built-in by number rely on.
        Builtin_Clear();
        g_ScriptFrameHead = nullptr;
        g_CurrentArrayOwner = nullptr;
        g_ErrorFlag = false;
        g_ErrorSuppressed = false;
        // Script ids likewise start at 100000 again.
        Scripts().Clear();
    }
    void TearDown() override
    {
        Scripts().Clear();
        // Frames are locals of the test body, which has returned by now, so a head left behind
        // would dangle.
        g_ScriptFrameHead = nullptr;
        g_CurrentArrayOwner = nullptr;
        g_ErrorSuppressed = false;
        g_UnhandledExceptionFunction.kind = KindWord(ValueKind::Unset);
        g_UnhandledExceptionFunction.v64 = 0;
        g_PendingException = RValue();
        g_ExceptionPending = false;
        g_pCurrentBuiltin = nullptr;
        ObjectTest::TearDown();
        Method_ForgetShared();
        Struct_ForgetShared();
        Builtin_Clear();
    }

  public:
    static TestScripts& Scripts()
    {
        // One list serves all tests of the process. It is built on first use, hence the clearing
        // in SetUp and TearDown.
        static TestScripts scripts;
        return scripts;
    }
    // Adds a script and returns its function id (100000 + its index).
    static int32_t AddScript(const char* name, CompiledScriptFunction compiled, bool constructor = false)
    {
        return Scripts().Add(name, compiled, constructor);
    }
    // Registers a built-in and returns its index.
    static int32_t AddBuiltin(const char* name, BuiltinFunctionPtr function, int32_t argc = -1)
    {
        Builtin_Register(name, function, argc);
        // Takes the last entry's index as the new one, which presumes that registering appended an
        // entry.
        return Builtin_Count() - 1;
    }
    static RValue ObjectValue(QoObjectBase* object)
    {
        RValue v;
        v.pObj = object;
        v.kind = KindWord(ValueKind::Object);
        return v;
    }
    static std::string Text(const RValue& v)
    {
        const char* t = v.GetString();
        return t ? t : "<not a string>";
    }
    static std::string MemberText(QoObjectBase* object, const char* name)
    {
        RValue* m = object->GetMemberByName(name);
        return m ? Text(*m) : "<missing>";
    }
    // Calls a built-in by name with borrowed copies of the arguments, as VM_CallBuiltin does.
    RValue CallBuiltin(const char* name, std::vector<RValue> arguments, QoObjectBase* self = nullptr,
                       QoObjectBase* other = nullptr)
    {
        // Stays negative when the name is unknown; the call is then skipped and a default result
        // returned.
        int32_t id = -1;
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns one.
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        RValue result;
        // The pointers aim into the argument vector, which must not grow between here and the
        // call.
        std::vector<RValue*> pointers;
        for (RValue& a : arguments)
            pointers.push_back(&a);
        if (id >= 0) VM_CallBuiltin(self, other, &result, int(pointers.size()), id, pointers.data());
        for (RValue& a : arguments)
            a.Free();
        // The arguments have been released by now, but the result has not: whatever it holds is
        // left to the caller.
        return result;
    }
};
