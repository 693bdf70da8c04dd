// The instance id map: 512 chained buckets from instance id to instance, and the lookups compiled code makes by id.
#include "Instance/Instance_Main.h"

#include "Collector/Object_Kinds.h"
#include "Room/Room_Class.h"

#include <vector>

namespace
{

struct IdNode
{
    IdNode* next;
    IdNode* prev;
    int32_t id;
    CInstance* instance;
};

struct Bucket
{
    IdNode* head = nullptr;
    IdNode* tail = nullptr;
};

constexpr int32_t kBuckets = 512;
Bucket g_Buckets[kBuckets];
int32_t g_Count = 0;
// Nodes of removed entries wait here for the next insertion: rooms fill and empty the map in bursts.
struct FreeNodes : std::vector<IdNode*>
{
    ~FreeNodes()
    {
        for (IdNode* n : *this)
            delete n;
        clear();
    }
};
FreeNodes g_FreeNodes;

IdNode* NewNode(IdNode* prev, int32_t id, CInstance* instance)
{
    IdNode* n;
    if (g_FreeNodes.empty())
        n = new IdNode;
    else
    {
        n = g_FreeNodes.back();
        g_FreeNodes.pop_back();
    }
    *n = IdNode{nullptr, prev, id, instance};
    return n;
}

Bucket& BucketOf(int32_t id)
{
    return g_Buckets[uint32_t(id) & uint32_t(kBuckets - 1)];
}

void Unlink(Bucket& b, IdNode* n)
{
    (n->prev ? n->prev->next : b.head) = n->next;
    (n->next ? n->next->prev : b.tail) = n->prev;
    g_FreeNodes.push_back(n);
    --g_Count;
}

} // namespace

void CInstance::AddToIdMap()
{
    Bucket& b = BucketOf(m_id);
    IdNode* n = NewNode(b.tail, m_id, this);
    (b.tail ? b.tail->next : b.head) = n;
    b.tail = n;
    ++g_Count;
}

void CInstance::RemoveFromIdMap()
{
    Bucket& b = BucketOf(m_id);
    for (IdNode* n = b.head; n; n = n->next)
        if (n->id == m_id)
        {
            Unlink(b, n);
            return;
        }
}

CInstance* Instance_Find(int32_t id)
{
    if (id < 0) return nullptr;
    for (IdNode* n = BucketOf(id).head; n; n = n->next)
        if (n->id == id) return n->instance;
    return nullptr;
}

int32_t Instance_IdMapCount()
{
    return g_Count;
}

void Instance_ForEachInIdMap(void (*visit)(CInstance* instance, void* user), void* user)
{
    // The next node is taken first: a visit may take its own instance out of the map.
    for (Bucket& b : g_Buckets)
        for (IdNode* n = b.head; n;)
        {
            IdNode* next = n->next;
            visit(n->instance, user);
            n = next;
        }
}

void Instance_IdMapClear()
{
    for (Bucket& b : g_Buckets)
    {
        while (b.head)
            Unlink(b, b.head);
    }
    g_Count = 0;
}

void InstanceMap_DeleteAll()
{
    for (Bucket& b : g_Buckets)
    {
        while (IdNode* n = b.head)
        {
            CInstance* instance = n->instance;
            Unlink(b, n);
            if (!instance) continue;
            // No list may keep a pointer to a deleted instance.
            RoomList_Unlink(instance);
            GC_RemoveFromCurrentContainer(instance);
            delete instance;
        }
    }
    g_Count = 0;
}

// ---- Lookups of the function registry and the method built-ins ----

QoObjectBase* Instance_FindFirstForTarget(int32_t id, QoObjectBase* self, QoObjectBase* other)
{
    if (id == -1) return self;
    if (id == -2) return other;
    struct First
    {
        CInstance* found = nullptr;
    } first;
    Instance_ForEachOfTarget(
        id, self, other,
        [](CInstance* instance, void* user)
        {
            auto* f = static_cast<First*>(user);
            if (!f->found) f->found = instance;
        },
        &first);
    return first.found;
}

double Instance_GetId(QoObjectBase* instance)
{
    if (!instance || instance->m_kind != ObjectKind::Instance) return -4;
    return static_cast<CInstance*>(instance)->m_id;
}
