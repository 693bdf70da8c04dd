// A small real world for tests of code that reaches instances by target: objects in the object table (named, with
// parents), a current room, and instances filed in the room's active list, their objects' lists, the id map and the
// runner's pending lists. Everything it made is taken out again by Release (or the destructor); the instances
// themselves are the collector's.
#pragma once

#include "Instance/Instance_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"

#include <string>
#include <vector>

class InstanceWorld
{
  public:
    InstanceWorld()
    {
        Object_Init();
        ClearLists();
        m_room = new CRoom();
        Room_Current = m_room;
    }
    ~InstanceWorld() { Release(); }
    InstanceWorld(const InstanceWorld&) = delete;
    InstanceWorld& operator=(const InstanceWorld&) = delete;

    // Objects up to `index` exist (unnamed ones fill the gap); object `index` gets the name and the parent.
    void AddObject(int32_t index, const char* name, int32_t parent = -1)
    {
        while (Object_Count() <= index)
            Object_Add();
        CObject* o = Object_Get(index);
        o->name = name;
        if (CObject* p = Object_Get(parent))
        {
            o->parent = p;
            o->parentIndex = parent;
            p->children.Insert(index, o);
        }
    }

    // An instance of the object with the id, in the id map; in the room's active list (filing order) when inRoom, in
    // its object's lists when listed (an instance whose object change is pending is in none).
    CInstance* Spawn(int32_t object, int32_t id, bool inRoom = true, bool listed = true)
    {
        auto* i = new (InstanceMemberRoom{object}) CInstance(0, 0, id, object, listed);
        i->AddToIdMap();
        if (inRoom && m_room) m_room->InsertActiveByDepth(i);
        m_instances.push_back(i);
        return i;
    }

    // Without a room, accesses on all find nothing; with it back, the room is empty again.
    void SetRoom(bool present) { Room_Current = present ? m_room : nullptr; }

    void Release()
    {
        if (!m_room) return;
        Room_Current = nullptr;
        for (CInstance* i : m_instances)
            i->LeaveObjectLists();
        delete m_room;
        m_room = nullptr;
        ClearLists();
        Object_Init();
        m_instances.clear();
    }

  private:
    static void ClearLists()
    {
        Instance_IdMapClear();
        g_PendingActivation.Clear();
        g_PendingObjectChange.Clear();
        g_PendingDepthChange.Clear();
    }

    CRoom* m_room = nullptr;
    std::vector<CInstance*> m_instances;
};
