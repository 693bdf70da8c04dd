// Fixture for object and collector tests: a fresh collector and name table, captured reports, small object makers.
#pragma once

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Collector/Object_Method.h"
#include "Collector/GC_Collect.h"
#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "Host/Clock/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

// Collector, objects and names are global, so they are torn down both before and after each test;
// otherwise slot numbers, free lists and member ids would depend on test order. Tests that need
// the global object call MakeWorld themselves.
class ObjectTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GC_Shutdown();
        GC_ReleaseAllObjects();
        Variable_ResetNames();
        ResetCollectorSettings();
        Errors().clear();
        // The old handler is kept for TearDown. Until then reports land in Errors(), where a test
        // can compare their text.
        m_previousHandler = Error_SetHandler(&Capture);
    }
    void TearDown() override
    {
        // A test may have installed its own clock, which must not outlive it.
        Host::SetClock(nullptr);
        GC_Shutdown();
        // Pops whatever is still pushed, for instance after a failed ASSERT left a test early, so
        // the next test starts at depth 0.
        GC_PopCurrentOwners(GC_CurrentOwnerDepth());
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
        Variable_ResetNames();
        ScratchMemory_Reset();
        ResetCollectorSettings();
        Error_SetHandler(m_previousHandler);
    }
    static void ResetCollectorSettings()
    {
        g_GCCollectionEnabled = true;
        g_GCCollectionRequested = false;
        g_GCScheduledGeneration = 0;
        g_GCLastCollectedGeneration = 0;
        g_GCFrame = 0;
        g_GCTimeBudget = 100;
        g_GCThreadedFreeing = true;
        g_GCLoadingGameData = false;
        g_RunnerGameStarted = false;
        g_DisposeOnFree = true;
        // An id cached from the old name table could stand for another member once the names have
        // been reset.
        g_VariableId_toString = -1;
        g_GameInstanceVariableCount = 2;
    }

  public:
    // The loader's roots: the global object (generation 4, remembered there) holding the current container.
    void MakeWorld(int32_t variableCount = 16) { Variable_CreateGlobalObject(variableCount); }

    // Adds the name when it is new, so the id is valid even for a member that no object has yet.
    static int32_t Id(const char* name) { return Variable_FindOrAddMember(nullptr, name); }

    // Stores a struct or array reference into a member, as compiled code does (owner pushed around the copy).
    static void SetRef(QoObjectBase* owner, const char* name, QoObjectBase* child)
    {
        GC_PushCurrentOwner(owner);
        // Asking for write puts the reference in the owner's own map, never in a slot of its
        // prototype.
        RValue* slot = owner->GetMemberForWrite(Id(name));
        RValue value = RefValue(child);
        *slot = value;
        GC_PopCurrentOwners(1);
    }
    static void ClearMember(QoObjectBase* owner, const char* name)
    {
        RValue* slot = owner->GetMemberForWrite(Id(name));
        // The member stays in the map with an undefined value; only the reference it held is
        // dropped.
        slot->SetUndefined();
    }
    static RValue RefValue(QoObjectBase* object)
    {
        RValue v;
        // Arrays are objects too, but a value refers to them through another kind and pointer. A
        // null object skips the kind test and becomes an Object value holding null.
        if (object && object->m_kind == ObjectKind::Array)
        {
            v.pArray = static_cast<RefDynamicArrayOfRValue*>(object);
            v.kind = KindWord(ValueKind::Array);
        }
        else
        {
            v.pObj = object;
            v.kind = KindWord(ValueKind::Object);
        }
        return v;
    }
    // Compares addresses without touching the object, so it may be asked about one that is already
    // deleted. A pooled object has given up its slot and counts as not live; an address that was
    // reused counts as live again.
    static bool IsLive(QoObjectBase* object)
    {
        const ObjectSlotTable& t = g_ObjectSlotTable;
        for (int32_t i = 0; i < t.m_capacity; ++i)
            if (t.m_entries[i] == object) return true;
        return false;
    }
    static std::unordered_set<QoObjectBase*> LiveSet()
    {
        std::unordered_set<QoObjectBase*> live;
        const ObjectSlotTable& t = g_ObjectSlotTable;
        for (int32_t i = 0; i < t.m_capacity; ++i)
            if (t.m_entries[i]) live.insert(t.m_entries[i]);
        return live;
    }

    // A static inside the function gives all test sources that include this header one shared list
    // with no separate definition.
    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> errors;
        return errors;
    }
    static void Capture(const char* text) { Errors().push_back(text); }

  private:
    ErrorHandler m_previousHandler = nullptr;
};
