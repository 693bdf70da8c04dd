// Fixture for the runtime-interface tests: a fresh collector and built-in table, fake scripts, a small instance world.
#pragma once

#include "Value/Code_Array.h"
#include "VM/Code_Exception.h"
#include "VM/Code_Function.h"
#include "VM/Code_Struct.h"
#include "VM/Code_VM.h"
#include "VM/Code_VMWith.h"
#include "Instance/Instance.h"
#include "Value/RefString.h"
#include "Function/Function_Method.h"
#include "ObjectTestFixture.h"
#include "support/TestScripts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Rooms, objects and instances as `with` sees them: the room list, per-object lists (with derived objects' instances)
// and the two pending lists.
struct FakeWorld
{
    std::vector<CInstance*> room;
    std::vector<std::vector<CInstance*>> objectLists; // index = object index
    std::vector<int32_t> parents;                     // -1: none
    std::vector<CInstance*> pendingCreation;
    std::vector<CInstance*> pendingActivation;

    static FakeWorld*& Current()
    {
        static FakeWorld* world = nullptr;
        return world;
    }

    explicit FakeWorld(int objectCount) : objectLists(size_t(objectCount)), parents(size_t(objectCount), -1) {}

    bool IsA(int32_t object, int32_t ancestor) const
    {
        for (int32_t o = object; o >= 0 && o < int32_t(parents.size()); o = parents[size_t(o)])
            if (o == ancestor) return true;
        return false;
    }
    // A new instance of the object, listed in the room and in the lists of the object and of its ancestors.
    CInstance* Add(int32_t object, int32_t id)
    {
        CInstance* instance = new CInstance(0, 0, id, object, true);
        room.push_back(instance);
        for (int32_t o = object; o >= 0; o = parents[size_t(o)])
            objectLists[size_t(o)].push_back(instance);
        return instance;
    }
    // A pending instance not yet in the object lists or the room.
    CInstance* AddPending(int32_t object, int32_t id)
    {
        CInstance* instance = new CInstance(0, 0, id, object, true);
        pendingCreation.push_back(instance);
        return instance;
    }

    void Install()
    {
        Current() = this;
        WithInstanceSource& s = g_WithInstanceSource;
        s.forEachRoomInstance = [](WithInstanceVisitor visit, void* context)
        {
            for (CInstance* i : Current()->room)
                visit(i, context);
        };
        s.findById = [](int32_t id) -> CInstance*
        {
            for (CInstance* i : Current()->room)
                if (i->m_id == id) return i;
            return nullptr;
        };
        s.objectExists = [](int32_t o) { return o >= 0 && o < int32_t(Current()->objectLists.size()); };
        s.forEachObjectInstance = [](int32_t o, WithInstanceVisitor visit, void* context)
        {
            for (CInstance* i : Current()->objectLists[size_t(o)])
                visit(i, context);
        };
        s.forEachPendingCreation = [](WithInstanceVisitor visit, void* context)
        {
            for (CInstance* i : Current()->pendingCreation)
                visit(i, context);
        };
        s.forEachPendingActivation = [](WithInstanceVisitor visit, void* context)
        {
            for (CInstance* i : Current()->pendingActivation)
                visit(i, context);
        };
        s.objectIsA = [](int32_t o, int32_t a) { return Current()->IsA(o, a); };
    }
    static void Uninstall()
    {
        Current() = nullptr;
        g_WithInstanceSource = WithInstanceSource();
    }
};

class VMTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        MakeWorld();
        Builtin_Clear();
        g_ScriptFrameHead = nullptr;
        g_CurrentArrayOwner = nullptr;
        g_ErrorFlag = false;
        g_ErrorSuppressed = false;
        Scripts().Clear();
    }
    void TearDown() override
    {
        FakeWorld::Uninstall();
        Scripts().Clear();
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
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        RValue result;
        std::vector<RValue*> pointers;
        for (RValue& a : arguments)
            pointers.push_back(&a);
        if (id >= 0) VM_CallBuiltin(self, other, &result, int(pointers.size()), id, pointers.data());
        for (RValue& a : arguments)
            a.Free();
        return result;
    }
};
