// The `with` statement of compiled code: target rules, the collected instance lists and their visiting order.
#include "VM/VM_With.h"

#include "Value/Value_Error.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Walk.h"
#include "Object/Object_Main.h"
#include "Value/RValue.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <cstdint>
#include <vector>

namespace
{

constexpr const char* kFile = "Files/Code/Code_VMWith";

// Where each collected instance sits while pending instances are merged in: open addressing over storage kept from
// statement to statement, so that a merge in a steady frame does not go to the memory manager.
class Positions
{
  public:
    void Start(size_t expected)
    {
        size_t n = 16;
        while (n < expected * 2)
            n *= 2;
        m_keys.assign(n, nullptr);
        m_values.resize(n);
        m_count = 0;
    }
    // The position of a listed instance, or null.
    size_t* Find(CInstance* key)
    {
        const size_t i = Slot(key);
        return m_keys[i] == key ? &m_values[i] : nullptr;
    }
    void Set(CInstance* key, size_t value)
    {
        if ((m_count + 1) * 2 > m_keys.size()) Grow();
        const size_t i = Slot(key);
        if (!m_keys[i])
        {
            m_keys[i] = key;
            ++m_count;
        }
        m_values[i] = value;
    }

  private:
    // The key's slot, or the empty one where it would go.
    size_t Slot(const CInstance* key) const
    {
        const size_t mask = m_keys.size() - 1;
        size_t i = size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (m_keys[i] && m_keys[i] != key)
            i = (i + 1) & mask;
        return i;
    }
    void Grow()
    {
        std::vector<CInstance*> keys(m_keys);
        std::vector<size_t> values(m_values);
        Start(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i]) Set(keys[i], values[i]);
    }

    std::vector<CInstance*> m_keys;
    std::vector<size_t> m_values;
    size_t m_count = 0;
};

// The shared collection list: filled and emptied again inside one VM_WithBegin, so nested statements can share it.
struct Collection
{
    std::vector<CInstance*> items;
    Positions positions; // only used while pending instances are merged in
    int32_t objectIndex = -1;
    bool merging = false;
};
Collection g_collection;

// The lists of finished statements wait here for the next ones, so that the `with` statements of a steady frame do
// not go to the memory manager. A block keeps its capacity in the word before the list it holds.
struct ListCache
{
    static constexpr int kKept = 16;
    QoObjectBase** lists[kKept] = {};
    int count = 0;
};
ListCache g_lists;

size_t Capacity(QoObjectBase** list)
{
    size_t capacity;
    std::memcpy(&capacity, list - 1, sizeof capacity);
    return capacity;
}

// A list for `count` instances: a kept one that is large enough, else a new block.
QoObjectBase** TakeList(size_t count)
{
    for (int i = g_lists.count - 1; i >= 0; --i)
        if (Capacity(g_lists.lists[i]) >= count)
        {
            QoObjectBase** list = g_lists.lists[i];
            g_lists.lists[i] = g_lists.lists[--g_lists.count];
            return list;
        }
    size_t capacity = 4;
    while (capacity < count)
        capacity *= 2;
    auto** block = static_cast<QoObjectBase**>(
        MemoryManager_Alloc(sizeof(QoObjectBase*) * (capacity + 1), kFile, __LINE__, false));
    if (!block) return nullptr;
    std::memcpy(block, &capacity, sizeof capacity);
    return block + 1;
}

// Keeps a finished list; with the cache full the smaller of it and the smallest kept one is freed.
void GiveList(QoObjectBase** list)
{
    if (g_lists.count < ListCache::kKept)
    {
        g_lists.lists[g_lists.count++] = list;
        return;
    }
    int smallest = 0;
    for (int i = 1; i < g_lists.count; ++i)
        if (Capacity(g_lists.lists[i]) < Capacity(g_lists.lists[smallest])) smallest = i;
    if (Capacity(g_lists.lists[smallest]) < Capacity(list)) std::swap(list, g_lists.lists[smallest]);
    MemoryManager_Free(list - 1);
}

bool AddLiveInstance(CInstance* instance, void*)
{
    if (instance && instance->IsLive()) g_collection.items.push_back(instance);
    return true;
}

// A pending instance of the target object (or of an object derived from it) moves to the end when already listed.
bool AddPendingInstance(CInstance* instance, void*)
{
    if (!instance || !instance->IsLive() || !Instance_IsOfObject(instance, g_collection.objectIndex)) return true;
    if (!g_collection.merging)
    {
        g_collection.merging = true;
        g_collection.positions.Start(g_collection.items.size() + 16);
        for (size_t i = 0; i < g_collection.items.size(); ++i)
            g_collection.positions.Set(g_collection.items[i], i);
    }
    if (size_t* found = g_collection.positions.Find(instance)) g_collection.items[*found] = nullptr;
    g_collection.positions.Set(instance, g_collection.items.size());
    g_collection.items.push_back(instance);
    return true;
}

// Turns the collected instances into the iterator's list. Two instances run in collection order: self is the first,
// the list a null and the second. Three or more run backwards: the list is a null, then all but the last in
// collection order, and self is the last. Returns the count (0: no block).
int TakeCollection(WithIterator* iterator, QoObjectBase** self, QoObjectBase** other)
{
    std::vector<CInstance*>& items = g_collection.items;
    if (g_collection.merging)
    {
        size_t kept = 0;
        for (CInstance* instance : items)
            if (instance) items[kept++] = instance;
        items.resize(kept);
        g_collection.merging = false;
    }
    int count = static_cast<int>(items.size());
    if (count == 0) return 0;
    QoObjectBase** list = TakeList(size_t(count));
    if (!list)
    {
        items.clear();
        return 0;
    }
    list[0] = nullptr;
    if (count == 2)
    {
        list[1] = items[1];
        *self = items[0];
    }
    else
    {
        for (int i = 0; i + 1 < count; ++i)
            list[i + 1] = items[size_t(i)];
        *self = items[size_t(count) - 1];
    }
    iterator->list = list;
    iterator->cursor = list + count;
    *other = iterator->savedSelf;
    items.clear();
    return count;
}

// A block of one null pointer with the cursor after it: the body runs exactly once.
int SingleTarget(WithIterator* iterator, QoObjectBase** self, QoObjectBase** other, QoObjectBase* target)
{
    QoObjectBase** list = TakeList(1);
    if (!list) return 0;
    list[0] = nullptr;
    iterator->list = list;
    iterator->cursor = list + 1;
    *self = target;
    *other = iterator->savedSelf;
    return 1;
}

int BeginOnNumber(WithIterator* iterator, QoObjectBase** self, QoObjectBase** other, int32_t n)
{
    switch (n)
    {
    case -1:
    case -6:
        return SingleTarget(iterator, self, other, iterator->savedSelf);
    case -2:
        return SingleTarget(iterator, self, other, iterator->savedOther);
    case -3:
        Instance_ForEachInRoom(AddLiveInstance, nullptr);
        return TakeCollection(iterator, self, other);
    case -4:
    case -5:
    case -7:
        return -1;
    default:
        break;
    }
    if (n < 0) return 0;
    if (n < 100000) return With_CollectObjectInstances(iterator, self, other, n);
    CInstance* instance = Instance_Find(n);
    if (!instance || !instance->IsLive()) return 0;
    return SingleTarget(iterator, self, other, instance);
}

} // namespace

int With_CollectObjectInstances(WithIterator* iterator, QoObjectBase** self, QoObjectBase** other, int32_t objectIndex)
{
    // An object whose family is one live instance or none, with no instance waiting to join it: known without the
    // walks.
    CInstance* alone = nullptr;
    if (const int known = Instance_KnownOfObject(objectIndex, alone); known >= 0)
        return known ? SingleTarget(iterator, self, other, alone) : 0;
    if (!Object_Exists(objectIndex)) return 0;
    g_collection.items.clear();
    g_collection.objectIndex = objectIndex;
    Instance_ForEachOfObject(objectIndex, AddLiveInstance, nullptr);
    Instance_ForEachPendingObjectChange(AddPendingInstance, nullptr);
    Instance_ForEachPendingActivation(AddPendingInstance, nullptr);
    return TakeCollection(iterator, self, other);
}

int VM_WithBegin(WithIterator* iterator, QoObjectBase** self, QoObjectBase** other, const RValue* target)
{
    iterator->savedSelf = *self;
    iterator->savedOther = *other;
    iterator->list = nullptr;
    iterator->cursor = nullptr;
    switch (target->Kind())
    {
    case ValueKind::Real:
    case ValueKind::String:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool:
    case ValueKind::Ref:
        return BeginOnNumber(iterator, self, other, target->ToInt32());
    case ValueKind::Undefined:
        return -1;
    case ValueKind::Object:
        // A null struct has no object to run the body on.
        if (!target->pObj) return 0;
        return SingleTarget(iterator, self, other, target->pObj);
    default:
        Error_Report("invalid with reference");
        // Reached only while errors are suppressed: the body must not run on such a value.
        return -1;
    }
}

bool VM_WithNext(WithIterator* iterator, QoObjectBase** self)
{
    if (!iterator->list) return false;
    --iterator->cursor;
    QoObjectBase* next = *iterator->cursor;
    if (!next)
    {
        // Stay on the leading null, so a further call also ends.
        ++iterator->cursor;
        return false;
    }
    *self = next;
    return true;
}

void VM_WithEnd(WithIterator* iterator, QoObjectBase** self, QoObjectBase** other)
{
    if (iterator->list)
    {
        GiveList(iterator->list);
        iterator->list = nullptr;
        iterator->cursor = nullptr;
    }
    *self = iterator->savedSelf;
    *other = iterator->savedOther;
}

QoObjectBase* VM_GetTargetInstance(QoObjectBase* self, QoObjectBase* other, int32_t target)
{
    return Instance_FindFirstForTarget(target, self, other);
}
