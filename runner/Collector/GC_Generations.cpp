// Collector state: generations and remembered sets, the write barrier, the current-owner stack, the gray list and
// the mark bitmap, and registration of objects.
#include "Collector/GC_Generations.h"

#include "Collector/GC_Collect.h"
#include "Value/RValue.h"
#include "Platform/MemoryManager.h"

#include <cstring>

// Holds the collector's shared state and the operations that keep remembered sets, root lists,
// gray list and mark bitmap usable while references change. A store that reaches the full barrier
// records an older owner's reference to a younger child in the generations' sets, and during a
// marking it may also put the child on the gray list. Flags and a cycle stamp on the objects stop
// repeated pushes. GC_ResetState has to run before unforced root pushes, because it gives the
// generations their numbers.
GCGeneration g_GCGenerations[GC_GENERATION_COUNT];
bool g_GCEnabled = true;
bool g_GCLoadingGameData = false;
uint32_t g_GCCycle = 1;
int32_t g_GCMarking = 0;
int32_t g_GCMarkGeneration = 0;
int32_t g_GCRangeStart = 0;
int32_t g_GCRangeEnd = 0;
int32_t g_GCPushThreshold = 5;
bool g_GCForce = false;
int32_t g_GCMarkedCount = 0;
GCGrayList g_GCGray;
uint32_t* g_GCMarkBitmap = nullptr;
uint32_t g_GCMarkBitmapWords = 0;
bool g_GCBarrierFullPath = false;
GC_WriteBarrierObserver g_GCBarrierObserver = nullptr;

namespace
{

constexpr const char* kFile = "Files/Code/GC_Generations";

void EnsureRememberedSet(GCGeneration& g)
{
    if (!g.m_remembered.m_elements) g.m_remembered.Init(16);
}

// The child is a candidate for the gray list during a marking: inside the range, unmarked, collected.
bool ChildNeedsMarking(QoObjectBase* child)
{
    // The range end is exclusive: with a range of 10 to 20, slot 20 is refused. The child is
    // dereferenced, so it must not be null.
    return GC_InMarkRange(child->m_slot) && child->m_markStamp != g_GCCycle &&
           child->m_generation <= g_GCMarkGeneration;
}

} // namespace

// ---- Generations ----

void GCGeneration::Remember(QoObjectBase* object)
{
    EnsureRememberedSet(*this);
    // One flag serves all generations: it tells that the object was put in some set, not in which
    // one.
    object->m_flags |= OBJECT_FLAG_REMEMBERED;
    if (!m_remembered.Find(object)) m_remembered.Insert(object, object);
}

void GCGeneration::RemoveRemembered(QoObjectBase* object)
{
    // The flag stays set, since the object can still be in another generation's set;
    // GC_ForgetObject clears it after visiting them.
    if (m_remembered.m_elements) m_remembered.Delete(object);
}

void GCGeneration::Reset()
{
    int32_t capacity = m_remembered.m_curSize ? m_remembered.m_curSize : 16;
    // Flags are cleared through the stored pointers, so the remembered objects must still exist
    // here. A zero hash marks an unused entry.
    for (int32_t i = 0; i < m_remembered.m_curSize; ++i)
        if (m_remembered.m_elements[i].hash) m_remembered.m_elements[i].value->m_flags &= ~OBJECT_FLAG_REMEMBERED;
    m_remembered.FreeElements();
    m_remembered.Init(capacity);
    m_rootCount = 0;
    EmptySlotRange();
    m_lastCollectionFrame = -1;
    m_baselineMarked = m_baselineFreed = 0;
    m_marked = m_freed = 0;
    m_growthRatio = 4096.0f;
    m_baselineAge = m_age = 0;
    m_baselineGeneration = 0;
    m_traversalTime = 0;
}

void GCGeneration::PushRoot(QoObjectBase* object, bool forced)
{
    if (!object) return;
    if (!forced && object->m_generation != m_number) return;
    if (m_rootCount == m_rootCapacity)
    {
        m_rootCapacity = m_rootCapacity ? m_rootCapacity * 2 : 1;
        m_roots = static_cast<QoObjectBase**>(
            MemoryManager_ReAlloc(m_roots, sizeof(QoObjectBase*) * size_t(m_rootCapacity), kFile, 120));
    }
    m_roots[m_rootCount++] = object;
}

int32_t GC_GetNewObjectGeneration()
{
    return g_GCLoadingGameData ? 4 : 0;
}

void GC_UpdateBarrierPath()
{
    g_GCBarrierFullPath = g_GCMarking != 0 || g_GCBarrierObserver != nullptr;
}

void GC_SetMarking(int32_t marking)
{
    g_GCMarking = marking;
    GC_UpdateBarrierPath();
}

void GC_ResetState()
{
    for (int g = 0; g < GC_GENERATION_COUNT; ++g)
    {
        g_GCGenerations[g].Reset();
        // Reset leaves the number alone, and PushRoot compares against it.
        g_GCGenerations[g].m_number = g;
    }
    GC_ClearGrayList();
    g_GCGray.readPosition = 0;
    GC_SetMarking(0);
    g_GCRangeStart = g_GCRangeEnd = 0;
    g_GCPushThreshold = 5;
    g_GCForce = false;
    // The cycle counter is not restarted: objects that live on keep their stamps, and a repeated
    // number would make them look marked.
    g_GCMarkedCount = 0;
}

// ---- Write barrier ----

void GC_WriteBarrierFull(QoObjectBase* owner, QoObjectBase* child)
{
    // Called before the enabled check, so an observer sees stores even while the collector is off.
    if (g_GCBarrierObserver) g_GCBarrierObserver(owner, child);
    if (!g_GCEnabled) return;
    bool pushed = false;
    // A marked owner, or one outside the range, cannot be relied on to lead this marking to its
    // new child, so the child is pushed directly.
    if (g_GCMarking && ChildNeedsMarking(child) && (owner->m_markStamp == g_GCCycle || !GC_InMarkRange(owner->m_slot)))
    {
        GC_PushGray(child, false);
        pushed = true;
    }
    int32_t c = child->m_generation;
    int32_t o = owner->m_generation;
    if (c >= o) return;
    // Example: an owner of generation 3 stores a child of generation 0. The child enters set 0 and
    // the owner enters sets 1 and 2; with equal generations, or an older child, nothing is
    // recorded.
    g_GCGenerations[c].Remember(child);
    // The child has just become a root of its generation, perhaps too late for the running marking
    // to pick it up from the set, so it is pushed even when its owner is still unmarked.
    if (g_GCMarking && !pushed && ChildNeedsMarking(child)) GC_PushGray(child, false);
    for (int32_t g = c + 1; g < o; ++g)
        g_GCGenerations[g].Remember(owner);
}

void GC_ForgetObject(QoObjectBase* object)
{
    if (!object) return;
    int32_t top = object->m_generation < GC_GENERATION_COUNT ? object->m_generation : GC_GENERATION_COUNT - 1;
    for (int32_t g = 0; g <= top; ++g)
        g_GCGenerations[g].RemoveRemembered(object);
    object->m_flags &= ~OBJECT_FLAG_REMEMBERED;
}

// ---- Gray list and bitmap ----

void GC_PushGray(QoObjectBase* object, bool forced)
{
    if (!object) return;
    // Forcing skips only the generation test below; an object already gray or marked is refused
    // either way, which keeps it from being queued twice.
    if ((object->m_flags & OBJECT_FLAG_GRAY) || object->m_markStamp == g_GCCycle) return;
    if (!forced && object->m_generation > g_GCPushThreshold) return;
    object->m_flags |= OBJECT_FLAG_GRAY;
    GCGrayList& gray = g_GCGray;
    if (gray.count == gray.capacity)
    {
        // Growing may move the array, so a pointer to an entry must not be kept across a push.
        gray.capacity = gray.capacity ? gray.capacity * 2 : 1;
        gray.entries = static_cast<GCGrayEntry*>(
            MemoryManager_ReAlloc(gray.entries, sizeof(GCGrayEntry) * size_t(gray.capacity), kFile, 300));
    }
    gray.entries[gray.count++] = GCGrayEntry{object, 0, static_cast<uint8_t>(forced)};
}

void GC_MarkValue(const RValue* value, QoObjectBase*)
{
    switch (value->kind & KIND_MASK)
    {
    case 2:
    case 6:
    case 11:
        // A null object pointer is harmless, as GC_PushGray returns on it.
        GC_PushGray(value->pObj, false);
        break;
    default:
        break;
    }
}

void GC_ClearGrayList()
{
    GCGrayList& gray = g_GCGray;
    for (int32_t i = gray.readPosition; i < gray.count; ++i)
    {
        GCGrayEntry& e = gray.entries[i];
        if (!e.isValue && e.pointer) static_cast<QoObjectBase*>(e.pointer)->m_flags &= ~OBJECT_FLAG_GRAY;
    }
    gray.count = 0;
    gray.readPosition = 0;
}

void GC_RemoveFromGrayList(QoObjectBase* object)
{
    GCGrayList& gray = g_GCGray;
    // The entry is blanked rather than removed, so the read position and the other entries'
    // indexes stay valid; readers must accept null pointers.
    for (int32_t i = gray.readPosition; i < gray.count; ++i)
        if (!gray.entries[i].isValue && gray.entries[i].pointer == object) gray.entries[i].pointer = nullptr;
    object->m_flags &= ~OBJECT_FLAG_GRAY;
}

void GC_SizeMarkBitmap(bool clear)
{
    // Rounds up to whole words: a capacity of 32 needs one word, 33 needs two. The bitmap never
    // shrinks.
    uint32_t words = (static_cast<uint32_t>(g_ObjectSlotTable.m_capacity) + 31u) / 32u;
    if (words > g_GCMarkBitmapWords)
    {
        g_GCMarkBitmap =
            static_cast<uint32_t*>(MemoryManager_ReAlloc(g_GCMarkBitmap, sizeof(uint32_t) * words, kFile, 400));
        // The added words are zeroed even without a clear request, otherwise new slots could read
        // as marked.
        std::memset(g_GCMarkBitmap + g_GCMarkBitmapWords, 0, sizeof(uint32_t) * (words - g_GCMarkBitmapWords));
        g_GCMarkBitmapWords = words;
    }
    if (clear && g_GCMarkBitmap) std::memset(g_GCMarkBitmap, 0, sizeof(uint32_t) * g_GCMarkBitmapWords);
}
