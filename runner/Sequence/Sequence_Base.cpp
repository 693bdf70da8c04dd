// Sequence model base: change stamps and the evaluation path.
#include "Sequence/Sequence_Base.h"

#include "Collector/GC_Generations.h"
#include "Platform/MemoryManager.h"

#include <cstring>

int32_t SequenceChangeCounter = 0;
SequencePathStack SequencePath;

CSequenceBaseClass::CSequenceBaseClass(int32_t kind) : QoObjectBase(0, MEMBER_KIND_UNSET)
{
    Object_Register(this);
    m_kind = static_cast<ObjectKind>(kind);
    // With the counter at 5 the object gets stamp 5 and the counter becomes 6, so
    // HasChangedSince(4) is true and HasChangedSince(5) stays false until the object or a part
    // changes.
    lastRefreshStamp = changeStamp = SequenceChangeCounter++;
}

CSequenceBaseClass::~CSequenceBaseClass()
{
    Object_ReleaseSlot(this);
}

bool CSequenceBaseClass::HasChangedSince(int32_t stamp)
{
    // Construction and MarkChanged both advance the counter, so a counter that has not moved means
    // no part can be newer and the refresh is skipped.
    if (lastRefreshStamp < SequenceChangeCounter)
    {
        RefreshChangeStamp();
        lastRefreshStamp = SequenceChangeCounter;
    }
    return stamp < changeStamp;
}

void CSequenceBaseClass::MarkChanged()
{
    changeStamp = SequenceChangeCounter++;
}

void CSequenceBaseClass::TakeStampFrom(CSequenceBaseClass* part, int32_t since)
{
    // HasChangedSince must run before the stamps are compared, because it brings part->changeStamp
    // up to date from the part's own parts.
    if (part && part->HasChangedSince(since) && part->changeStamp > changeStamp) changeStamp = part->changeStamp;
}

void Sequence_PushGray(QoObjectBase* child)
{
    if (child) GC_PushGray(child, false);
}

// ---- SequencePath ----

void SequencePath_Push(void* object)
{
    SequencePathStack& s = SequencePath;
    if (s.count == s.capacity)
    {
        // Capacity grows 0, 1, 2, 4, 8; the old entries are copied before their array is freed.
        int32_t capacity = s.capacity ? s.capacity * 2 : 1;
        void** items = static_cast<void**>(MemoryManager_Alloc_Here(sizeof(void*) * size_t(capacity), false));
        if (s.count) std::memcpy(items, s.items, sizeof(void*) * size_t(s.count));
        MemoryManager_Free(s.items);
        s.items = items;
        s.capacity = capacity;
    }
    s.items[s.count++] = object;
}

void SequencePath_Pop()
{
    // The guard covers a SequencePathScope that ends after SequencePath_Reset has emptied the
    // stack.
    if (SequencePath.count > 0) --SequencePath.count;
}

bool SequencePath_Contains(const void* object)
{
    for (int32_t i = 0; i < SequencePath.count; ++i)
        if (SequencePath.items[i] == object) return true;
    return false;
}

// The caller owns the array and gives it back through SequencePath_FreeCopy; an empty path yields
// null items and count 0.
SequencePathCopy SequencePath_Copy()
{
    SequencePathCopy copy;
    copy.count = SequencePath.count;
    if (copy.count > 0)
    {
        copy.items = static_cast<void**>(MemoryManager_Alloc_Here(sizeof(void*) * size_t(copy.count), false));
        std::memcpy(copy.items, SequencePath.items, sizeof(void*) * size_t(copy.count));
    }
    return copy;
}

void SequencePath_AssignCopy(SequencePathCopy& target, const SequencePathCopy& source)
{
    // Without this test a self-assignment would free the entries before they could be copied.
    if (&target == &source) return;
    MemoryManager_Free(target.items);
    target.items = nullptr;
    target.count = source.count;
    if (source.count > 0)
    {
        target.items = static_cast<void**>(MemoryManager_Alloc_Here(sizeof(void*) * size_t(source.count), false));
        std::memcpy(target.items, source.items, sizeof(void*) * size_t(source.count));
    }
}

void SequencePath_FreeCopy(SequencePathCopy& path)
{
    MemoryManager_Free(path.items);
    path.items = nullptr;
    path.count = 0;
}

void SequencePath_Reset()
{
    // The array and its capacity stay, so later pushes reuse them.
    SequencePath.count = 0;
}
