// Script object base: member map operations, marking of an object, release paths, free lists and the slot table.
#include "Collector/QoObjectBase.h"

#include "Value/Value_Array.h"
#include "Collector/Object_Protocol.h"
#include "Collector/Object_Method.h"
#include "Collector/GC_Collect.h"
#include "Collector/GC_Generations.h"
#include "Collector/Object_Kinds.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "Collector/MemberLayout.h"
#include "Collector/MemberNames.h"
#include "Platform/Bucket.h"
#include "Platform/MemoryManager.h"

#include <cstring>

// Stores the members of script objects and manages those objects from allocation to reuse. A hash
// map leads from member id to a value record, which lives in a member block placed by a shared
// layout or, when no entry fits, in a value pool; the release paths have to tell the two apart.
// Alloc takes an object from a free list or the heap and registers it in the slot table, whose
// index is also its bit in the collector's mark bitmap. FreeToPool undoes this: it leaves the
// collector's lists, gives up the slot, runs the dispose script, empties the object and links it
// for reuse.
QoObjectBase* g_ObjectFreeLists[OBJECT_KIND_COUNT] = {};
// While false, GetDisposeMethod reports no method, whatever the object holds.
bool g_RunnerGameStarted = false;
// When false, FreeToPool releases structs without running their dispose script.
bool g_DisposeOnFree = true;
// While true, instances give no new layout entries to new members, and PlaceMember moves nothing.
bool g_MemberPlacementHeld = false;
ObjectSlotTable g_ObjectSlotTable;

namespace
{

constexpr const char* kFile = "Files/Code/QoObjectBase";
int32_t g_disposeId = -2; // -2: not looked up yet

void ReleaseValueInPlace(RValue* value)
{
    // While everything is torn down, arrays may already be gone: only strings and owned pointers are released.
    if (!(GC_IsTearingDown() && value->Is(ValueKind::Array))) value->Free();
    // The cleared value makes a second release of the same record find nothing to drop.
    value->v64 = 0;
    value->flags = 0;
    value->kind = KindWord(ValueKind::Undefined);
}

void ReleaseFixedVariables(QoObjectBase* object)
{
    if (object->m_yyvars)
    {
        // Goes by capacity rather than count, as marking and FreeVariables do, so storage beyond
        // the current count is covered too.
        for (int32_t i = 0; i < object->m_fixedCapacity; ++i)
            ReleaseValueInPlace(&object->m_yyvars[i]);
        MemoryManager_Free(object->m_yyvars);
        object->m_yyvars = nullptr;
    }
}

} // namespace

// Creates an unregistered object: it has no slot and is unknown to the collector until Alloc calls
// Object_Register.
QoObjectBase::QoObjectBase(int32_t fixedCount, uint32_t defaultMemberKind)
    : m_fixedCount(fixedCount), m_fixedCapacity(fixedCount), m_creationCycle(g_GCCycle),
      m_defaultMemberKind(defaultMemberKind)
{
}

// Also runs on objects that FreeVariables has already emptied; each part then finds a null pointer
// and is skipped or has nothing to free.
QoObjectBase::~QoObjectBase()
{
    if (m_yyvarsMap)
    {
        MemberMap* map = m_yyvarsMap;
        for (int32_t i = 0; i < map->m_curSize; ++i)
        {
            MemberMap::Element& e = map->m_elements[i];
            if (!e.hash) continue;
            ReleaseValueInPlace(e.value);
            // A record inside a block is part of that block's memory and must not be handed to the
            // pool.
            if (BlockSlotOf(e.value) < 0) MemberValuePool_Release(e.value, nullptr);
        }
        map->FreeElements();
        delete map;
        m_yyvarsMap = nullptr;
    }
    // The blocks go after the loop, because the records just released may lie inside them.
    FreeMemberBlocks(nullptr, false);
    ReleaseFixedVariables(this);
    // Frees the list alone. Clearing the targets of the weak references is PreFree's work and has
    // to happen before this.
    MemoryManager_Free(m_weakRefs);
    m_weakRefs = nullptr;
    m_weakRefCount = 0;
}

namespace
{

// A block of `capacity` entries from entry `first` on, every entry unused.
MemberBlock* NewBlock(const MemberLayout* layout, int32_t first, int32_t capacity)
{
    // Header and entries share one allocation. Only the ids are initialised, with -1 for a free
    // entry; a value is undefined memory until NewMemberRecord hands it out.
    auto* block = static_cast<MemberBlock*>(MemoryManager_Alloc(
        sizeof(MemberBlock) + sizeof(MemberBlock::Entry) * static_cast<size_t>(capacity), kFile, __LINE__, false));
    block->layout = layout;
    block->next = nullptr;
    block->first = first;
    block->capacity = capacity;
    block->used = 0;
    block->owned = 0;
    for (int32_t i = 0; i < capacity; ++i)
        block->entries()[i].id = -1;
    return block;
}

// The block inside an instance's own storage, every entry unused and no layout chosen yet.
void ResetOwnBlock(MemberBlock* block)
{
    block->layout = nullptr;
    block->next = nullptr;
    block->used = 0;
    // 1 means the block is part of the object's storage and still waits for a layout;
    // NewMemberRecord raises it to 2 once it has chosen one.
    block->owned = 1;
    for (int32_t i = 0; i < block->capacity; ++i)
        block->entries()[i].id = -1;
}

// Room for what the layout holds now and a quarter more (members an object's instances make later in their lives
// fit in the first block of the next instances). The first instance of an object, which the layout learns from,
// starts with as much room as an instance without a layout and grows its chain by half of what it has.
int32_t BlockCapacityFor(const MemberLayout* layout, int32_t first)
{
    if (!layout) return MemberBlock::kUnlaidCapacity;
    const int32_t left = layout->Count() - first;
    // A layout of 40 members asks for 40 + 10 = 50 entries, rounded up to 52; one of 10 members
    // asks for 12 and gets the minimum of 16.
    int32_t wanted = left + left / 4;
    if (first == 0 && layout->Count() == 0) wanted = MemberBlock::kUnlaidCapacity;
    // Sizes the later blocks when the layout has little or nothing left to place: after 64 entries
    // the next block has at least 32. It also replaces a negative count.
    if (wanted < first / 2) wanted = first / 2;
    const int32_t capacity = wanted < 16 ? 16 : (wanted + 3) & ~3;
    // Cuts the last block short so that the chain does not pass kMaxEntries.
    return first + capacity > MemberBlock::kMaxEntries ? MemberBlock::kMaxEntries - first : capacity;
}

} // namespace

// Returns a record holding the default kind that is not yet in the map. The caller has to insert
// it, or neither lookups nor the release paths will find it.
RValue* QoObjectBase::NewMemberRecord(int32_t id)
{
    RValue* r = nullptr;
    // Other kinds skip the blocks and take their records from the pool.
    if (m_kind == ObjectKind::Instance || m_kind == ObjectKind::Struct)
    {
        if (!m_memberBlock)
        {
            const MemberLayout* layout = NewBlockLayout();
            m_memberBlock = NewBlock(
                layout, 0, m_kind == ObjectKind::Struct ? MemberBlock::kStructCapacity : BlockCapacityFor(layout, 0));
            m_firstBlockCapacity = m_memberBlock->capacity;
            m_ownBlockCapacity = 0;
        }
        else if (m_memberBlock->owned == 1)
        {
            // The instance's own block takes the layout of the object the instance has now.
            m_memberBlock->layout = NewBlockLayout();
            // Keeps later members from choosing the layout again, which would give entries already
            // handed out a different meaning.
            m_memberBlock->owned = 2;
        }
        MemberBlock* head = m_memberBlock;
        // The entry the member takes: the layout's (given now when new, unless placement is held for an instance),
        // else the next in order.
        int32_t entry = -1;
        // The block holds the layout as const, but adding a member teaches the shared layout, so
        // the const is cast away here.
        if (auto* layout = const_cast<MemberLayout*>(head->layout))
        {
            // Passes the member count as it will be once this member is inserted; the map does not
            // contain it yet.
            layout->Reach(m_yyvarsMap ? m_yyvarsMap->m_numUsed + 1 : 1);
            entry = layout->Assign(id, !(g_MemberPlacementHeld && m_kind == ObjectKind::Instance));
        }
        else if (head->used < head->capacity)
            entry = head->used++;
        // A negative entry, one out of reach or one held by another member all end in the pool
        // fallback below.
        if (MemberBlock::Entry* at = entry >= 0 ? FreeEntry(entry) : nullptr)
        {
            at->id = id;
            at->spare = 0;
            r = &at->value;
        }
    }
    // Pool records lie outside every block, so BlockSlotOf gives -1 for them, and that is how the
    // rest of the code recognises them.
    if (!r) r = static_cast<RValue*>(MemberValuePool_Alloc());
    r->v64 = 0;
    r->flags = 0;
    // The default kind decides what a member reads as before its first assignment, such as Unset
    // for plain structs.
    r->kind = m_defaultMemberKind;
    return r;
}

// Turns a layout entry into a storage entry that nobody uses, or null. Blocks are added to the
// chain and not resized, so record pointers already stored in the map stay valid.
MemberBlock::Entry* QoObjectBase::FreeEntry(int32_t entry)
{
    MemberBlock* head = m_memberBlock;
    const int32_t slot = head->SlotOf(entry);
    if (slot < 0) return nullptr;
    MemberBlock::Entry* at = head->At(slot);
    // Without a layout the chain does not grow, and further members go to the pool.
    if (!at && head->layout)
    {
        // Past the blocks made so far: one more block, from the end of the last one.
        MemberBlock* last = head;
        while (last->next)
            last = last->next;
        const int32_t first = last->first + last->capacity;
        // Adds one block at most. If the slot lies beyond that one too, the second lookup finds
        // nothing and the member goes to the pool.
        if (slot >= first && first < MemberBlock::kMaxEntries)
        {
            last->next = NewBlock(head->layout, first, BlockCapacityFor(head->layout, first));
            at = head->At(slot);
        }
    }
    // An entry another member holds (the object changed after the block was made) is left to it.
    return at && at->id == -1 ? at : nullptr;
}

// Moves a pooled member of an instance into the entry its layout gives it and returns that entry,
// or -1 when nothing moved, which includes a member already in a block. Pointers to the old record
// are invalid after a move.
int32_t QoObjectBase::PlaceMember(int32_t id)
{
    MemberBlock* head = m_memberBlock;
    if (g_MemberPlacementHeld || m_kind != ObjectKind::Instance || !head || !head->layout || !m_yyvarsMap) return -1;
    MemberMap::Element* e = m_yyvarsMap->Find(id);
    if (!e || BlockSlotOf(e->value) >= 0) return -1;
    const int32_t entry = const_cast<MemberLayout*>(head->layout)->Assign(id);
    MemberBlock::Entry* at = entry >= 0 ? FreeEntry(entry) : nullptr;
    if (!at) return -1;
    RValue* pooled = e->value;
    at->id = id;
    at->spare = 0;
    // The bits are moved, so a reference in the value changes place without its count changing,
    // and the old record is returned without freeing the value.
    at->value.v64 = pooled->v64;
    at->value.flags = pooled->flags;
    at->value.kind = pooled->kind;
    // The map has to lead to the new record before the pooled one is given back.
    e->value = &at->value;
    MemberValuePool_Release(pooled, nullptr);
    return entry;
}

RValue* QoObjectBase::ChainedBlockMember(int32_t id, int32_t slot) const
{
    MemberBlock::Entry* at = m_memberBlock->At(slot);
    // The slot alone proves nothing, since another member may hold it; the stored id decides.
    return at && at->id == id ? &at->value : nullptr;
}

// Slots count storage positions and entries count layout positions. Without a layout the two are
// the same number.
int32_t QoObjectBase::BlockEntryOf(const RValue* record) const
{
    const int32_t slot = BlockSlotOf(record);
    if (slot < 0) return -1;
    const MemberLayout* layout = m_memberBlock->layout;
    return layout ? layout->EntryAt(slot) : slot;
}

// Finds the slot by address, walking the chain. In a block that begins at slot 16, the value of
// its fourth entry gives 16 + 3 = 19; a pooled record gives -1.
int32_t QoObjectBase::BlockSlotOf(const RValue* record) const
{
    const char* at = reinterpret_cast<const char*>(record);
    for (const MemberBlock* b = m_memberBlock; b; b = b->next)
    {
        // Measures from the first entry's value, not from the entry itself, because records point
        // at values. The distance is then a whole number of entries.
        const char* first = reinterpret_cast<const char*>(&b->entries()[0].value);
        if (at >= first && at < first + sizeof(MemberBlock::Entry) * static_cast<size_t>(b->capacity))
            return b->first + static_cast<int32_t>((at - first) / static_cast<ptrdiff_t>(sizeof(MemberBlock::Entry)));
    }
    return -1;
}

// Checking the head is enough: the block in the object's own storage is the first of the chain,
// and others are appended after it.
bool QoObjectBase::InOwnBlock(const RValue* record) const
{
    const MemberBlock* own = m_memberBlock;
    if (!own || !own->owned) return false;
    const char* at = reinterpret_cast<const char*>(record);
    const char* first = reinterpret_cast<const char*>(&own->entries()[0].value);
    return at >= first && at < first + sizeof(MemberBlock::Entry) * static_cast<size_t>(own->capacity);
}

int32_t QoObjectBase::FirstBlockCapacity(const MemberLayout* layout)
{
    return BlockCapacityFor(layout, 0);
}

// Has to match the layout NewBlock uses, a header followed directly by the entries.
size_t QoObjectBase::OwnBlockBytes(int32_t capacity)
{
    return sizeof(MemberBlock) + sizeof(MemberBlock::Entry) * static_cast<size_t>(capacity);
}

// The storage behind OwnBlock needs room for OwnBlockBytes(capacity). A block the object already
// had is not freed, so call this while it has none.
void QoObjectBase::AdoptOwnMemberBlock(int32_t capacity)
{
    MemberBlock* block = OwnBlock();
    block->first = 0;
    // Set before ResetOwnBlock, which reads the capacity to clear the entries.
    block->capacity = capacity;
    ResetOwnBlock(block);
    m_memberBlock = block;
    m_firstBlockCapacity = capacity;
    m_ownBlockCapacity = capacity;
}

// Frees memory, not values: what the records hold has to be released or queued before. With
// `queue` set, `deferred` must not be null.
void QoObjectBase::FreeMemberBlocks(GCDeferredList* deferred, bool queue, bool keepFirst)
{
    // The block inside the object's own storage stays (emptied), and so does a recycled struct's first block when no
    // queued value lives in it; the blocks chained after it go.
    MemberBlock* own = m_memberBlock && (m_memberBlock->owned || (keepFirst && !queue)) ? m_memberBlock : nullptr;
    for (MemberBlock* b = own ? own->next : m_memberBlock; b;)
    {
        // Read first, because the block may be gone once it has been freed or handed over.
        MemberBlock* next = b->next;
        if (queue)
            deferred->QueueBlock(b);
        else
            MemoryManager_Free(b);
        b = next;
    }
    if (own && own->owned)
        ResetOwnBlock(own);
    else if (own)
    {
        // The chained blocks are gone. Unlike the object's own block, a struct's kept block
        // retains its layout for the next life.
        own->next = nullptr;
        own->used = 0;
        for (int32_t i = 0; i < own->capacity; ++i)
            own->entries()[i].id = -1;
    }
    m_memberBlock = own;
    m_firstBlockCapacity = own ? own->capacity : 0;
    m_ownBlockCapacity = own && own->owned ? own->capacity : 0;
}

MemberMap* QoObjectBase::EnsureMap()
{
    if (!m_yyvarsMap)
    {
        m_yyvarsMap = new MemberMap;
        m_yyvarsMap->Init(8);
    }
    return m_yyvarsMap;
}

// Looks at the object's own members, creates nothing and ignores the prototype. Every member is in
// the map, so without a map there is nothing to find, whatever the block holds.
RValue* QoObjectBase::FindMember(int32_t id)
{
    if (!m_yyvarsMap) return nullptr;
    // A member placed by the layout is found without the map.
    if (const MemberBlock* block = m_memberBlock; block && block->layout)
        if (RValue* placed = BlockMember(id, block->layout->EntryOf(id))) return placed;
    // Reached for pooled members too, which the layout may know without this object having them in
    // that entry.
    MemberMap::Element* e = m_yyvarsMap->Find(id);
    return e ? e->value : nullptr;
}

// A read can add a member: an id found neither here nor on the prototype gets a new record of the
// default kind. An inherited member is returned as the prototype's own record, so writing through
// the result would change it for all objects sharing the prototype.
RValue* QoObjectBase::GetMemberForRead(int32_t id)
{
    MemberMap* map = EnsureMap();
    MemberMap::Element* e = map->Find(id);
    if (!e && m_prototype && m_prototype->m_yyvarsMap) e = m_prototype->m_yyvarsMap->Find(id);
    RValue* r;
    if (e)
        r = e->value;
    else
    {
        r = NewMemberRecord(id);
        map->Insert(id, r);
    }
    if (r->Is(ValueKind::Object) && r->pObj && r->pObj->m_kind == ObjectKind::Property)
    {
        // A property is evaluated into scratch memory. The result is a temporary value, not the
        // member's record, so do not keep it or write to it.
        RValue* scratch = static_cast<RValue*>(ScratchMemory_Alloc(sizeof(RValue)));
        scratch->v64 = 0;
        scratch->flags = 0;
        scratch->kind = KindWord(ValueKind::Undefined);
        Variable_ReadSlot(scratch, r, this, ARRAY_INDEX_NONE, false, false);
        return scratch;
    }
    return r;
}

// Gives the object its own copy of an inherited member before the write. If the prototype holds 5,
// adding 1 through the returned record leaves 6 here and 5 on the prototype.
RValue* QoObjectBase::GetMemberForWrite(int32_t id)
{
    MemberMap* map = EnsureMap();
    if (MemberMap::Element* e = map->Find(id)) return e->value;
    RValue* r = NewMemberRecord(id);
    if (m_prototype && m_prototype->m_yyvarsMap)
    {
        if (MemberMap::Element* inherited = m_prototype->m_yyvarsMap->Find(id))
        {
            const RValue* source = inherited->value;
            r->kind = source->kind;
            r->flags = source->flags;
            // Strings, arrays and the like have to go through CopyReference so that both records
            // count as holders; other values are copied as bits.
            if (source->HoldsReference())
                r->CopyReference(*source);
            else
                r->v64 = source->v64;
        }
    }
    map->Insert(id, r);
    return r;
}

// Ignores the prototype, so a new record has the default kind even where a member of the same id
// is inherited.
RValue* QoObjectBase::FindOrCreateMember(int32_t id)
{
    MemberMap* map = EnsureMap();
    if (MemberMap::Element* e = map->Find(id)) return e->value;
    RValue* r = NewMemberRecord(id);
    map->Insert(id, r);
    return r;
}

// Gives back the storage alone. The caller releases the value and removes the map element, which
// would otherwise lead to a record that may be reused.
void QoObjectBase::ReleaseMemberRecord(RValue* record)
{
    const int32_t slot = BlockSlotOf(record);
    if (slot >= 0)
        m_memberBlock->At(slot)->id = -1;
    else
        MemberValuePool_Release(record, nullptr);
}

// With fixed variables, the id is used directly as an index and is not checked, so it has to be
// below the fixed capacity.
RValue* QoObjectBase::GetOrCreateSlot(int32_t id)
{
    if (m_yyvars) return &m_yyvars[id];
    return FindOrCreateMember(id);
}

RValue* QoObjectBase::GetOrCreateMemberByName(const char* name)
{
    return FindOrCreateMember(Variable_FindOrAddMember(this, name));
}

// Null means the name has no id at all. A known name that this object lacks gets a new member, so
// use HasMember to test for presence.
RValue* QoObjectBase::GetMemberByName(const char* name)
{
    int32_t id = Variable_FindMember(this, name);
    if (id < 0) return nullptr;
    return FindOrCreateMember(id);
}

// Creates nothing, and counts an unset member as absent.
bool QoObjectBase::HasMember(const char* name)
{
    if (!m_yyvarsMap) return false;
    int32_t id = Variable_FindMember(this, name);
    if (id < 0) return false;
    RValue* r = FindMember(id);
    return r && !r->Is(ValueKind::Unset);
}

// ---- Setters by name ----

namespace
{

// The member record for a setter, its old value released; null when the object takes no members.
RValue* SetterTarget(QoObjectBase* object, const char* name)
{
    if (!(object->m_flags & OBJECT_FLAG_ACCEPTS_MEMBERS)) return nullptr;
    RValue* r = object->GetOrCreateMemberByName(name);
    r->Free();
    // Clears all 64 bits so that a narrower write leaves none of the old value. The kind is still
    // the old one, and each setter has to set it.
    r->v64 = 0;
    return r;
}

} // namespace

void QoObjectBase::SetMemberString(const char* name, const char* text, uint32_t flags)
{
    RValue* r = SetterTarget(this, name);
    if (!r) return;
    r->InitString(text);
    r->flags = flags;
}

// The old value is released before the copy, so `value` must not be the member's own record.
void QoObjectBase::SetMemberValue(const char* name, const RValue* value, uint32_t flags)
{
    RValue* r = SetterTarget(this, name);
    if (!r) return;
    // The object is the current owner during the copy, because the copied value will belong to it.
    GC_PushCurrentOwner(this);
    RValue::CopyConstruct(r, *value);
    GC_PopCurrentOwners(1);
    r->flags = flags;
}

// Stores a Real, which is exact up to 2^53: 9007199254740993 becomes 9007199254740992.
// SetMemberInt64 keeps all the bits.
void QoObjectBase::SetMemberInt(const char* name, int64_t value, uint32_t flags)
{
    RValue* r = SetterTarget(this, name);
    if (!r) return;
    r->val = static_cast<double>(value);
    r->kind = KindWord(ValueKind::Real);
    r->flags = flags;
}

void QoObjectBase::SetMemberReal(const char* name, double value, uint32_t flags)
{
    RValue* r = SetterTarget(this, name);
    if (!r) return;
    r->val = value;
    r->kind = KindWord(ValueKind::Real);
    r->flags = flags;
}

void QoObjectBase::SetMemberObject(const char* name, QoObjectBase* object, uint32_t flags)
{
    RValue* r = SetterTarget(this, name);
    if (!r) return;
    r->pObj = object;
    r->kind = KindWord(ValueKind::Object);
    r->flags = flags;
    // Tells the collector of the new reference, which it might otherwise miss if this object was
    // marked earlier or is in an older generation.
    GC_WriteBarrier(this, object);
}

void QoObjectBase::SetMemberPtr(const char* name, void* pointer, uint32_t flags)
{
    RValue* r = SetterTarget(this, name);
    if (!r) return;
    r->ptr = pointer;
    r->kind = KindWord(ValueKind::Ptr);
    r->flags = flags;
}

void QoObjectBase::SetMemberInt64(const char* name, int64_t value, uint32_t flags)
{
    RValue* r = SetterTarget(this, name);
    if (!r) return;
    r->v64 = value;
    r->kind = KindWord(ValueKind::Int64);
    r->flags = flags;
}

void QoObjectBase::SetMemberBool(const char* name, int32_t value, uint32_t flags)
{
    RValue* r = SetterTarget(this, name);
    if (!r) return;
    // Only the low byte counts: 256 is stored as false, 257 as true.
    r->val = (value & 0xff) ? 1.0 : 0.0;
    r->kind = KindWord(ValueKind::Bool);
    r->flags = flags;
}

// ---- Weak references ----

void QoObjectBase::AddWeakReference(CWeakRef* weak)
{
    m_weakRefs = static_cast<CWeakRef**>(
        MemoryManager_ReAlloc(m_weakRefs, sizeof(CWeakRef*) * (m_weakRefCount + 1), kFile, 300));
    m_weakRefs[m_weakRefCount++] = weak;
    // Mark treats the weak references of an object as its children, so adding one is a store the
    // collector has to know of.
    GC_WriteBarrier(this, weak);
}

void QoObjectBase::RemoveWeakReference(CWeakRef* weak)
{
    for (uint32_t i = 0; i < m_weakRefCount; ++i)
    {
        if (m_weakRefs[i] != weak) continue;
        // The last entry fills the gap, so the order changes: removing a from a, b, c leaves c, b.
        // A reference that is not listed changes nothing.
        m_weakRefs[i] = m_weakRefs[m_weakRefCount - 1];
        --m_weakRefCount;
        return;
    }
}

// Has to run before the object is deleted or recycled, or a weak reference would lead to freed
// memory or to the next object living here. A second call finds an empty list.
void QoObjectBase::PreFree()
{
    for (uint32_t i = 0; i < m_weakRefCount; ++i)
        if (m_weakRefs[i]) m_weakRefs[i]->m_target = nullptr;
    MemoryManager_Free(m_weakRefs);
    m_weakRefs = nullptr;
    m_weakRefCount = 0;
}

// ---- Marking ----

bool QoObjectBase::Mark(uint32_t* bitmap, uint32_t bits)
{
    // Objects of generations above the threshold are skipped unless g_GCForce is set. The next
    // line clears it, so it covers a single call.
    if (!g_GCForce && m_generation > g_GCPushThreshold) return false;
    g_GCForce = false;
    // The stamp makes shared objects and cycles cost one visit for each collection. True is
    // returned just for the visit that marks.
    if (m_markStamp == g_GCCycle) return false;
    m_markStamp = g_GCCycle;
    ++g_GCMarkedCount;
    m_flags &= ~OBJECT_FLAG_DISPOSED;
    if (m_kind == ObjectKind::Method)
    {
        auto* method = static_cast<CScriptRef*>(this);
        GC_MarkValue(&method->m_captured, this);
        GC_MarkValue(&method->m_boundSelf, this);
        GC_PushGray(method->m_staticStruct, false);
    }
    // Slot 37 sets bit 5 of word 1. A slot past the bitmap, as when the table has grown since, is
    // left out.
    if (m_slot >= 0 && static_cast<uint32_t>(m_slot) < bits) bitmap[m_slot >> 5] |= 1u << (m_slot & 31);
    // Children go on the gray list instead of being marked by recursion, so a long chain of
    // objects does not exhaust the stack.
    GC_PushGray(m_prototype, false);
    if (m_yyvarsMap)
    {
        MemberMap::Element* e = m_yyvarsMap->m_elements;
        for (int32_t i = 0, n = m_yyvarsMap->m_curSize; i < n; ++i)
            if (e[i].hash) GC_MarkValue(e[i].value, this);
    }
    if (m_yyvars)
        for (int32_t i = 0; i < m_fixedCapacity; ++i)
            GC_MarkValue(&m_yyvars[i], this);
    for (uint32_t i = 0; i < m_weakRefCount; ++i)
        GC_PushGray(m_weakRefs[i], false);
    // An array's elements are its children.
    if (m_kind == ObjectKind::Array)
    {
        auto* array = static_cast<RefDynamicArrayOfRValue*>(this);
        for (int32_t i = 0; i < array->m_length; ++i)
            GC_MarkValue(&array->m_Array[i], this);
    }
    return true;
}

// Marks the object without its children, ignores generations and does not raise the marked count.
bool QoObjectBase::MarkOnly(uint32_t* bitmap, uint32_t bits)
{
    if (m_markStamp == g_GCCycle) return false;
    m_markStamp = g_GCCycle;
    if (m_slot >= 0 && static_cast<uint32_t>(m_slot) < bits) bitmap[m_slot >> 5] |= 1u << (m_slot & 31);
    return true;
}

// Goes one level deep: the direct children are marked, but what they refer to is not. Array values
// are not followed.
void QoObjectBase::MarkChildren(uint32_t* bitmap, uint32_t bits)
{
    auto markIfObject = [&](const RValue* v)
    {
        if ((v->Is(ValueKind::Object) || v->Is(ValueKind::Accessor)) && v->pObj) v->pObj->MarkOnly(bitmap, bits);
    };
    if (m_prototype) m_prototype->MarkOnly(bitmap, bits);
    if (m_yyvarsMap)
        for (int32_t i = 0; i < m_yyvarsMap->m_curSize; ++i)
            if (m_yyvarsMap->m_elements[i].hash) markIfObject(m_yyvarsMap->m_elements[i].value);
    if (m_yyvars)
        for (int32_t i = 0; i < m_fixedCapacity; ++i)
            markIfObject(&m_yyvars[i]);
}

// ---- Release ----

void QoObjectBase::FreeVariables(bool keepMap, GCDeferredList* deferred)
{
    // Set when a value waiting for the main thread still lies in a chained block; the blocks then
    // have to be queued instead of freed.
    bool blockHasQueued = false;
    if (m_yyvars)
    {
        for (int32_t i = 0; i < m_fixedCapacity; ++i)
        {
            RValue* v = &m_yyvars[i];
            if (v->HoldsReference() || v->Is(ValueKind::Ptr)) v->Free();
        }
        MemoryManager_Free(m_yyvars);
        m_yyvars = nullptr;
        m_fixedCount = 0;
        m_fixedCapacity = 0;
    }
    if (m_yyvarsMap)
    {
        MemberMap* map = m_yyvarsMap;
        for (int32_t i = 0; i < map->m_curSize; ++i)
        {
            MemberMap::Element& e = map->m_elements[i];
            if (!e.hash) continue;
            RValue* r = e.value;
            // The place of the record and the thread its value may be released on decide its path:
            // values in the object's own storage are moved out, other main-thread values are
            // queued with their record, and the rest are freed here.
            const bool inBlock = BlockEntryOf(r) >= 0;
            if (deferred && GC_ReleaseIsMainThreadOnly(*r) && inBlock && InOwnBlock(r))
            {
                // The instance's own storage goes with the instance: the value is handed over by itself.
                deferred->QueueMovedValue(*r);
                // The value now belongs to the deferred list, so the record is emptied to keep it
                // from being released twice.
                r->v64 = 0;
                r->flags = 0;
                r->kind = KindWord(ValueKind::Unset);
            }
            else if (deferred && GC_ReleaseIsMainThreadOnly(*r))
            {
                // A record of the block is released with the block, after the main thread has dropped the value.
                deferred->QueueValue(r, !inBlock);
                if (inBlock) blockHasQueued = true;
            }
            else
            {
                r->Free();
                if (inBlock)
                    r->kind = KindWord(ValueKind::Unset);
                else if (deferred)
                    deferred->ChainRecord(r);
                else
                    MemberValuePool_Release(r, nullptr);
            }
        }
        // A map of at most 8 slots, the size EnsureMap starts with, can be kept for the next life;
        // one that has grown is freed even when keepMap is set.
        if (!keepMap || map->m_curSize >= 9)
        {
            map->FreeElements();
            delete map;
            m_yyvarsMap = nullptr;
        }
        else
            map->ClearAll();
    }
    // A struct that keeps its map for its next life keeps its block too.
    FreeMemberBlocks(deferred, blockHasQueued, m_kind == ObjectKind::Struct && m_yyvarsMap != nullptr);
    m_prototype = nullptr;
}

// Deletes the object unless its kind is recycled. A recycled object survives, emptied, for the
// caller to link into a free list.
void QoObjectBase::Free(bool keepMap)
{
    PreFree();
    FreeVariables(keepMap, nullptr);
    if (!Object_IsRecycledKind(KindIndex())) delete this;
}

void QoObjectBase::FreeDeferred(bool keepMap, GCDeferredList* deferred)
{
    // Weak references are not cleared on this path, so PreFree has to have run before.
    FreeVariables(keepMap, deferred);
    if (m_kind == ObjectKind::Array)
    {
        auto* array = static_cast<RefDynamicArrayOfRValue*>(this);
        for (int32_t i = 0; i < array->m_length; ++i)
        {
            RValue* element = &array->m_Array[i];
            // The element's record is part of the array's storage, so the list is told not to give
            // it to the pool.
            if (deferred && GC_ReleaseIsMainThreadOnly(*element))
                deferred->QueueValue(element, false);
            else
            {
                element->Free();
                element->v64 = 0;
                element->flags = 0;
                element->kind = KindWord(ValueKind::Undefined);
            }
        }
        // The elements are dealt with, and a zero length keeps the array's own release from going
        // over them again. The array is queued after its elements because their records lie inside
        // it.
        array->m_length = 0;
        if (deferred)
            deferred->QueueArray(array);
        else
            delete array;
        return;
    }
    if (!Object_IsRecycledKind(KindIndex())) delete this;
}

// Looks at the object and then at its direct prototype. The result is some object value; whether
// it can be called is not checked.
RValue* QoObjectBase::GetDisposeMethod()
{
    if (!g_RunnerGameStarted) return nullptr;
    int32_t id = Object_DisposeVariableId();
    if (id < 0) return nullptr;
    RValue* r = FindMember(id);
    if (!r && m_prototype) r = m_prototype->FindMember(id);
    return r && r->Is(ValueKind::Object) ? r : nullptr;
}

int32_t Object_DisposeVariableId()
{
    // A failed lookup is remembered as well, so a name added later is not seen until
    // Object_ResetCachedIds is called.
    if (g_disposeId == -2) g_disposeId = Variable_FindMember(nullptr, "@@Dispose@@");
    return g_disposeId;
}

void Object_ResetCachedIds()
{
    g_disposeId = -2;
}

// ---- Allocation and recycling ----

QoObjectBase* QoObjectBase::Alloc(int32_t fixedCount, uint32_t defaultMemberKind, int32_t kind)
{
    // A kind outside the table has no free list and gets a new object.
    QoObjectBase* object = (kind >= 0 && kind < OBJECT_KIND_COUNT) ? g_ObjectFreeLists[kind] : nullptr;
    if (object)
    {
        // Unlinks the head of the list. A map kept from the object's former life was emptied by
        // FreeVariables, so no old member shows.
        g_ObjectFreeLists[kind] = object->m_nextFree;
        if (object->m_nextFree) object->m_nextFree->m_prevFree = nullptr;
        if (object->m_fixedCapacity < fixedCount) object->m_fixedCapacity = fixedCount;
        object->m_fixedCount = fixedCount;
        object->m_defaultMemberKind = defaultMemberKind;
        object->m_kind = static_cast<ObjectKind>(kind);
        object->m_nextFree = nullptr;
        object->m_prevFree = nullptr;
        object->m_prototype = nullptr;
        if (object->m_yyvars && defaultMemberKind != KindWord(ValueKind::Undefined))
            for (int32_t i = 0; i < object->m_fixedCapacity; ++i)
                object->m_yyvars[i].kind = defaultMemberKind;
    }
    else
    {
        object = new QoObjectBase(fixedCount, defaultMemberKind);
        object->m_kind = static_cast<ObjectKind>(kind);
    }
    // The old slot number means nothing in the new life; Object_Register assigns the real one.
    object->m_slot = -1;
    Object_Register(object);
    object->m_flags = OBJECT_FLAG_ACCEPTS_MEMBERS;
    return object;
}

void QoObjectBase::FreeToPool(bool keepMap)
{
    // Nothing the collector holds may keep pointing here.
    if (m_flags & OBJECT_FLAG_REMEMBERED) GC_ForgetObject(this);
    // The gray list holds plain pointers, so an object left on it would be scanned after its
    // release.
    if (m_flags & OBJECT_FLAG_GRAY) GC_RemoveFromGrayList(this);
    // Method objects are deleted, not pooled, and no dispose script runs for them.
    if (m_kind == ObjectKind::Method)
    {
        Object_ReleaseSlot(this);
        PreFree();
        delete this;
        return;
    }
    if (m_slot >= 0)
    {
        Object_ReleaseSlot(this);
        m_generation = 0;
    }
    // Runs while the members and the prototype are still in place, since the script may use them
    // and the lookup itself needs them.
    if (m_kind == ObjectKind::Struct && !m_yyvars && g_DisposeOnFree)
    {
        RValue dispose;
        JS_GetProperty(this, &dispose, "dispose");
        if (JS_IsCallable(dispose))
        {
            RValue result;
            Method_CallValue(this, &result, dispose, 0, nullptr);
            result.Free();
        }
        dispose.Free();
    }
    m_className = nullptr;
    m_prototype = nullptr;
    m_flags = OBJECT_FLAG_ACCEPTS_MEMBERS;
    // Read before Free, which deletes objects of kinds that are not recycled.
    int32_t kind = KindIndex();
    if (!Object_IsRecycledKind(kind))
    {
        Free(keepMap);
        return;
    }
    // For a recycled kind this empties the object but leaves it allocated, so linking it below is
    // valid.
    Free(keepMap);
    m_prevFree = nullptr;
    m_nextFree = g_ObjectFreeLists[kind];
    if (m_nextFree) m_nextFree->m_prevFree = this;
    g_ObjectFreeLists[kind] = this;
}

void QoObjectBase::FreeAllPooled()
{
    // The list head is cleared before the deletions, so the list does not lead to freed objects in
    // the meantime.
    for (int kind = 0; kind < OBJECT_KIND_COUNT; ++kind)
    {
        QoObjectBase* object = g_ObjectFreeLists[kind];
        g_ObjectFreeLists[kind] = nullptr;
        while (object)
        {
            QoObjectBase* next = object->m_nextFree;
            delete object;
            object = next;
        }
    }
}

// ---- Registration ----

void Object_Register(QoObjectBase* object)
{
    int32_t slot = g_ObjectSlotTable.AllocSlot(object);
    object->m_slot = slot;
    object->m_generation = GC_GetNewObjectGeneration();
    object->m_creationCycle = g_GCCycle;
    // Widens the slot range of the object's generation to include the new slot.
    if (g_GCEnabled) g_GCGenerations[object->m_generation].ExtendSlotRange(slot);
}

void Object_ReleaseSlot(QoObjectBase* object)
{
    int32_t slot = object->m_slot;
    if (slot < 0) return;
    // The entry has to name this object; otherwise an outdated slot number would free a slot that
    // now belongs to another one.
    if (slot < g_ObjectSlotTable.m_capacity && g_ObjectSlotTable.m_entries[slot] == object)
        g_ObjectSlotTable.ReleaseSlot(slot);
    object->m_slot = -1;
}

// ---- Slot table ----

void ObjectSlotTable::Init(int32_t capacity)
{
    m_capacity = capacity;
    m_entries =
        static_cast<QoObjectBase**>(MemoryManager_Alloc(sizeof(QoObjectBase*) * size_t(capacity), kFile, 700, true));
    m_freeStack = static_cast<int32_t*>(MemoryManager_Alloc(sizeof(int32_t) * size_t(capacity), kFile, 701, true));
    for (int32_t i = 0; i < capacity; ++i)
        m_freeStack[i] = capacity - 1 - i;
    m_freeCount = capacity;
    m_liveCount = 0;
    m_lowestFreeHint = 0;
}

void ObjectSlotTable::Destroy()
{
    MemoryManager_Free(m_entries);
    MemoryManager_Free(m_freeStack);
    m_entries = nullptr;
    m_freeStack = nullptr;
    // A capacity of zero makes the next AllocSlot set up the table again.
    m_capacity = m_liveCount = m_lowestFreeHint = m_freeCount = 0;
}

// During marking, the slots from g_GCRangeStart up to g_GCRangeEnd are not handed out. The free
// stack answers most requests quickly, and the scans after it find free slots the stack no longer
// lists.
int32_t ObjectSlotTable::AllocSlot(QoObjectBase* object)
{
    if (m_capacity == 0) Init();
    int32_t s = 0, e = 0;
    if (g_GCMarking)
    {
        s = g_GCRangeStart;
        e = g_GCRangeEnd;
    }
    int32_t r = e - s;
    // Slots of the range count as taken. With a capacity of 1000 and a range of 400, the table
    // grows at 600 live objects, to (1000 + 400) * 3 / 2 = 2100.
    if (m_liveCount >= m_capacity - r)
    {
        int32_t old = m_capacity;
        int32_t grown = (old + r) * 3 / 2;
        m_entries = static_cast<QoObjectBase**>(
            MemoryManager_ReAlloc(m_entries, sizeof(QoObjectBase*) * size_t(grown), kFile, 760));
        // A null entry means a free slot, so the added part has to be cleared.
        std::memset(static_cast<void*>(m_entries + old), 0, sizeof(QoObjectBase*) * size_t(grown - old));
        m_freeStack =
            static_cast<int32_t*>(MemoryManager_ReAlloc(m_freeStack, sizeof(int32_t) * size_t(grown), kFile, 762));
        for (int32_t i = grown - 1; i >= old; --i)
            m_freeStack[m_freeCount++] = i;
        m_capacity = grown;
    }
    int32_t index = -1;
    while (m_freeCount > 0)
    {
        // A candidate inside the range is dropped from the stack, not put back. The slot stays
        // free and is found again by the scans below.
        int32_t candidate = m_freeStack[--m_freeCount];
        if ((candidate < s || candidate >= e) && !m_entries[candidate])
        {
            index = candidate;
            break;
        }
    }
    // Three scans cover the slots outside the range: from the hint up to the range, from the hint
    // or the range's end around to the range's start, and from the range's end up to the hint.
    if (index < 0)
    {
        int32_t hint = m_lowestFreeHint;
        int32_t end1 = s < m_capacity ? s : m_capacity;
        for (int32_t i = hint; i < end1; ++i)
            if (!m_entries[i])
            {
                index = i;
                m_lowestFreeHint = i + 1;
                break;
            }
        if (index < 0)
        {
            int32_t from = hint > e ? hint : e;
            // With a capacity of 100, a range of 20 to 40 and a hint of 50, the count is 100 - 50
            // + 40 - 20 = 70: slots 50 to 99, then 0 to 19.
            int32_t count = m_capacity - from + e - r;
            int32_t i = from;
            for (int32_t n = 0; n < count; ++n)
            {
                if (i >= m_capacity) i = 0;
                if (!m_entries[i])
                {
                    index = i;
                    m_lowestFreeHint = i + 1;
                    break;
                }
                ++i;
            }
        }
        if (index < 0)
        {
            int32_t end3 = hint < m_capacity ? hint : m_capacity;
            for (int32_t i = e; i < end3; ++i)
                if (!m_entries[i])
                {
                    index = i;
                    break;
                }
        }
    }
    if (index < 0)
    {
        // Growth leaves a free slot outside the range, so this is never reached; should the table be inconsistent, a
        // slot past the old end is still better than a write before the table.
        int32_t old = m_capacity;
        int32_t grown = old + old / 2 + 1;
        m_entries = static_cast<QoObjectBase**>(
            MemoryManager_ReAlloc(m_entries, sizeof(QoObjectBase*) * size_t(grown), kFile, 690));
        std::memset(static_cast<void*>(m_entries + old), 0, sizeof(QoObjectBase*) * size_t(grown - old));
        // The new slots are not pushed, so later scans find them. The stack still has to match the
        // capacity, because ReleaseSlot fills it up to that.
        m_freeStack =
            static_cast<int32_t*>(MemoryManager_ReAlloc(m_freeStack, sizeof(int32_t) * size_t(grown), kFile, 692));
        m_capacity = grown;
        index = old;
    }
    m_entries[index] = object;
    ++m_liveCount;
    // The hint is a starting point for the scans and not a promise that all lower slots are taken.
    m_lowestFreeHint = index;
    return index;
}

// The index has to be inside the table and occupied, or the live count goes wrong.
// Object_ReleaseSlot checks this before it calls.
void ObjectSlotTable::ReleaseSlot(int32_t index)
{
    m_entries[index] = nullptr;
    // A set mark bit always names an occupied slot (the sweep counts live objects by them).
    if (static_cast<uint32_t>(index) < g_GCMarkBitmapWords * 32u) g_GCMarkBitmap[index >> 5] &= ~(1u << (index & 31));
    if (m_freeCount < m_capacity) m_freeStack[m_freeCount++] = index;
    --m_liveCount;
    if (index < m_lowestFreeHint) m_lowestFreeHint = index;
}
