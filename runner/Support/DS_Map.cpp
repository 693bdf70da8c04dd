// ds_map container: key hash, bucket chains with their side index, entries, copies, clears, handles and entries.
#include "Support/DS_Map.h"

#include "Value/Value_Error.h"
#include "Collector/GC_Generations.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_List.h"
#include "Support/Support_Hash.h"

#include <cstring>

namespace
{

// Keeps key and value pairs in a hash table and hands maps out under integer handles held in one
// shared table. A key's hash picks a bucket, whose chain gives the iteration order, and a slot of
// a side index, which gives a lookup the few nodes worth comparing. CDS_Map looks after what the
// entries hold: it releases keys and values before the table frees their nodes, and it settles the
// collector proxy before copying anything in, because the copies are made against that proxy. The
// functions taking a handle resolve it through the shared table and pass the work on.
DsHandleTable g_mapTable;

uint32_t HashDouble(double d)
{
    return CRC32_Compute(&d, sizeof d);
}

// Kinds that ds_map_set refuses as keys: vec3, vec4, vec44, accessor, null, iterator, unset and above 15.
bool IsRefusedKey(uint32_t kindWord)
{
    const uint32_t kind = kindWord & KIND_MASK;
    // Leaving here for kinds above 15 also keeps the shift below 32 bits, beyond which its result
    // is undefined.
    if (kind > 15) return true;
    return (0x5B10u >> kind) & 1u; // bits 4, 8, 9, 11, 12, 14
}

} // namespace

// Keys that DS_Compare treats as equal have to hash equal here, because FindNode compares only the
// nodes filed under the same full hash.
uint32_t DS_KeyHash(const RValue& key)
{
    switch (key.Kind())
    {
    case ValueKind::String:
        return CRC32_ComputeString(key.GetString());
    case ValueKind::Real:
        return HashDouble(key.val);
    case ValueKind::Array:
    case ValueKind::Ptr:
    case ValueKind::Vec3:
    case ValueKind::Object:
    case ValueKind::Vec4:
    case ValueKind::Vec44:
    case ValueKind::Accessor:
        return CRC32_Compute(&key.v64, sizeof key.v64);
    case ValueKind::Undefined:
    case ValueKind::Unset:
        return 0;
    case ValueKind::Int32:
        // Widened to a double first, so int32 5 hashes the same eight bytes as real 5.0 and the
        // two can meet in one lookup.
        return HashDouble(static_cast<double>(key.v32));
    case ValueKind::Int64:
        // Above 2^53 the conversion rounds: 9007199254740993 and 9007199254740992 share a hash,
        // and FindNode then tells them apart by comparing the keys.
        return HashDouble(static_cast<double>(key.v64));
    case ValueKind::Bool:
        return HashDouble(key.val);
    default:
    {
        // Hashing must yield a number, not a report, so errors of the conversion are suppressed.
        // The marks are stripped from a copy, which leaves the caller's key as it was.
        ErrorSuppressScope quiet;
        RValue plain = key;
        plain.kind &= ~DS_MARKS;
        const double d = plain.ToReal();
        plain.Free();
        return HashDouble(d);
    }
    }
}

// ---- DsHashTable ----

DsHashTable::DsHashTable(int32_t buckets)
{
    const uint32_t n = buckets < 1 ? 1u : static_cast<uint32_t>(buckets);
    // The mask selects evenly only for powers of two: 256 buckets give mask 255, while 3 buckets
    // give mask 2, so only buckets 0 and 2 ever fill.
    m_mask = n - 1;
    // Link reads a bucket's last pointer before anything has written it, so the block has to start
    // out zeroed.
    m_buckets = static_cast<Bucket*>(MemoryManager_Alloc(sizeof(Bucket) * n, __FILE__, __LINE__, true));
}

DsHashTable::~DsHashTable()
{
    FreeAllNodes();
    MemoryManager_Free(m_buckets);
    MemoryManager_Free(m_index);
}

// Probes linearly from the hash's home slot. The loop has no other end than a match or a free
// slot, so it relies on Link keeping the index at most half full.
DsHashTable::IndexSlot* DsHashTable::FindSlot(uint32_t hash) const
{
    // Before the first Link the shift is still 32, and Home must not run with it.
    if (m_indexCapacity == 0) return nullptr;
    const uint32_t mask = m_indexCapacity - 1;
    for (uint32_t i = Home(hash);; i = (i + 1) & mask)
    {
        IndexSlot* slot = &m_index[i];
        if (slot->first == nullptr) return nullptr;
        if (slot->hash == hash) return slot;
    }
}

DsMapNode* DsHashTable::FirstWithHash(uint32_t hash) const
{
    const IndexSlot* slot = FindSlot(hash);
    return slot ? slot->first : nullptr;
}

// Starts at 16 slots and doubles. Home takes the top bits of the product, so the shift follows the
// capacity: 28 for 16 slots, 27 for 32. Slot pointers taken earlier are dead afterwards.
void DsHashTable::GrowIndex()
{
    IndexSlot* old = m_index;
    const uint32_t oldCapacity = m_indexCapacity;
    m_indexCapacity = oldCapacity ? oldCapacity * 2 : 16;
    m_indexShift = 32 - static_cast<uint32_t>(__builtin_ctz(m_indexCapacity));
    m_index =
        static_cast<IndexSlot*>(MemoryManager_Alloc(sizeof(IndexSlot) * m_indexCapacity, __FILE__, __LINE__, true));
    const uint32_t mask = m_indexCapacity - 1;
    for (uint32_t i = 0; i < oldCapacity; ++i)
    {
        if (old[i].first == nullptr) continue;
        // Old slots hold distinct hashes, so each one only needs the next free place and no hash
        // is compared.
        uint32_t j = Home(old[i].hash);
        while (m_index[j].first != nullptr)
            j = (j + 1) & mask;
        m_index[j] = old[i];
    }
    MemoryManager_Free(old);
}

// Empties the slot and closes the gap behind it, since FindSlot stops at the first free slot and
// would miss entries that had probed past this one.
void DsHashTable::EraseSlot(IndexSlot* slot)
{
    // Backward-shift deletion keeps every probe run unbroken.
    const uint32_t mask = m_indexCapacity - 1;
    uint32_t i = static_cast<uint32_t>(slot - m_index);
    for (uint32_t j = (i + 1) & mask; m_index[j].first != nullptr; j = (j + 1) & mask)
    {
        const uint32_t k = Home(m_index[j].hash);
        // An entry stays when its home lies after the hole and up to its own place, counted around
        // the end. With the hole at 3 and an entry at 4, home 4 stays and home 3 moves back. With
        // the hole at 15 and an entry at 0, home 0 stays and home 15 moves.
        const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (stays) continue;
        m_index[i] = m_index[j];
        i = j;
    }
    m_index[i].first = nullptr;
    m_index[i].last = nullptr;
    --m_indexUsed;
}

// Expects node->hash to be set already and sets all four links itself. It does not look for an
// equal key; the caller has done that.
void DsHashTable::Link(DsMapNode* node)
{
    Bucket& bucket = m_buckets[node->hash & m_mask];
    node->next = nullptr;
    node->prev = bucket.last;
    if (bucket.last)
        bucket.last->next = node;
    else
        bucket.first = node;
    bucket.last = node;
    ++m_count;

    node->nextSame = nullptr;
    if (IndexSlot* slot = FindSlot(node->hash))
    {
        // Same hash means same bucket, and both lists append: the group stays in chain order.
        node->prevSame = slot->last;
        slot->last->nextSame = node;
        slot->last = node;
        return;
    }
    node->prevSame = nullptr;
    // Growth comes before Home, both to give the first node an index and because the capacity
    // decides the home slot. With 16 slots the ninth distinct hash triggers it: 9 * 2 is more than
    // 16.
    if ((m_indexUsed + 1) * 2 > m_indexCapacity) GrowIndex();
    const uint32_t mask = m_indexCapacity - 1;
    uint32_t i = Home(node->hash);
    while (m_index[i].first != nullptr)
        i = (i + 1) & mask;
    m_index[i] = IndexSlot{node->hash, node, node};
    ++m_indexUsed;
}

// The node must be linked and its hash unchanged since then, as the hash is what leads back to its
// bucket and its index slot. The slot is erased only when the last node of that hash leaves.
void DsHashTable::Unlink(DsMapNode* node)
{
    Bucket& bucket = m_buckets[node->hash & m_mask];
    (node->prev ? node->prev->next : bucket.first) = node->next;
    (node->next ? node->next->prev : bucket.last) = node->prev;
    --m_count;

    IndexSlot* slot = FindSlot(node->hash);
    (node->prevSame ? node->prevSame->nextSame : slot->first) = node->nextSame;
    (node->nextSame ? node->nextSame->prevSame : slot->last) = node->prevSame;
    if (slot->first == nullptr) EraseSlot(slot);
}

void DsHashTable::FreeAllNodes()
{
    if (m_count > 0)
    {
        for (uint32_t b = 0; b <= m_mask; ++b)
        {
            for (DsMapNode* n = m_buckets[b].first; n;)
            {
                DsMapNode* next = n->next;
                delete n;
                n = next;
            }
            m_buckets[b] = Bucket{nullptr, nullptr};
        }
    }
    m_count = 0;
    // The index keeps its capacity for the next fill, but its slots must be cleared because they
    // still point to freed nodes.
    if (m_index) std::memset(static_cast<void*>(m_index), 0, sizeof(IndexSlot) * m_indexCapacity);
    m_indexUsed = 0;
}

DsMapNode* DsHashTable::First() const
{
    if (m_count == 0) return nullptr;
    for (uint32_t b = 0; b <= m_mask; ++b)
        if (m_buckets[b].first) return m_buckets[b].first;
    return nullptr;
}

DsMapNode* DsHashTable::Last() const
{
    if (m_count == 0) return nullptr;
    // The unsigned counter is tested before it is lowered, so bucket 0 is visited and the loop
    // ends without wrapping.
    for (uint32_t b = m_mask + 1; b-- > 0;)
        if (m_buckets[b].last) return m_buckets[b].last;
    return nullptr;
}

DsMapNode* DsHashTable::Next(const DsMapNode* node) const
{
    if (node->next) return node->next;
    // The end of a chain leads to the next bucket that has nodes. With 256 buckets and hash 0x1FF
    // the node sits in bucket 255, so nothing follows it.
    for (uint32_t b = (node->hash & m_mask) + 1; b <= m_mask && b != 0; ++b)
        if (m_buckets[b].first) return m_buckets[b].first;
    return nullptr;
}

DsMapNode* DsHashTable::Previous(const DsMapNode* node) const
{
    if (node->prev) return node->prev;
    for (uint32_t b = node->hash & m_mask; b-- > 0;)
        if (m_buckets[b].last) return m_buckets[b].last;
    return nullptr;
}

// ---- CDS_Map ----

CDS_Map::CDS_Map(int32_t buckets) : m_table(buckets) {}

CDS_Map::~CDS_Map()
{
    Clear();
    DS_DetachProxy(&m_proxy);
}

// Different keys can share a CRC, so an equal hash only nominates a node and DS_Compare decides.
DsMapNode* CDS_Map::FindNode(const RValue& key, uint32_t hash) const
{
    for (DsMapNode* n = m_table.FirstWithHash(hash); n; n = n->nextSame)
        if (DS_Compare(n->entry.key, key) == 0) return n;
    return nullptr;
}

DsMapEntry* CDS_Map::Find(const RValue& key) const
{
    return Entry(FindNode(key, DS_KeyHash(key)));
}

// Adds without looking for the key, so callers search first or know that it is absent. The proxy
// must be settled by then, because both copies are made with it.
DsMapNode* CDS_Map::Insert(uint32_t hash, const RValue& key, const RValue& value)
{
    DsMapNode* node = new DsMapNode();
    node->hash = hash;
    DS_CopyIntoSlot(&node->entry.key, key, m_proxy);
    DS_CopyIntoSlot(&node->entry.value, value, m_proxy);
    m_table.Link(node);
    return node;
}

bool CDS_Map::Add(const RValue& key, const RValue& value)
{
    const uint32_t hash = DS_KeyHash(key);
    if (FindNode(key, hash)) return false;
    // Runs only after the lookup, so a refused duplicate leaves the proxy alone too.
    DS_ProxyFor(&m_proxy, DsKind::Map, this, key, &value);
    Insert(hash, key, value);
    return true;
}

bool CDS_Map::AddEntry(const char* key, double number, const char* text)
{
    RValue k, v(number);
    k.SetString(key);
    // A non-null text replaces the number, even when the text is empty.
    if (text) v.SetString(text);
    const bool added = Add(k, v);
    k.Free();
    v.Free();
    return added;
}

void CDS_Map::Set(const RValue& key, const RValue& value, RValue* out)
{
    if (IsRefusedKey(key.kind)) Error_ReportText("Illegal key type for ds_map");
    DS_ProxyFor(&m_proxy, DsKind::Map, this, key, &value);
    const uint32_t hash = DS_KeyHash(key);
    DsMapNode* node = FindNode(key, hash);
    if (node)
    {
        // Must come before the release below, which gives up the earlier value.
        if (out) *out = node->entry.value;
        // The arguments may share storage with the entry: hold copies while the entry lets go.
        RValue k = key, v = value;
        DS_ReleaseSlot(&node->entry.key);
        // The new key has the hash the node was found by, so the node needs no relinking and keeps
        // its place in the iteration order.
        DS_CopyIntoSlot(&node->entry.key, k, m_proxy);
        DS_ReleaseSlot(&node->entry.value);
        DS_CopyIntoSlot(&node->entry.value, v, m_proxy);
        k.Free();
        v.Free();
        return;
    }
    if (out) *out = value;
    Insert(hash, key, value);
}

// Unlike Set, this leaves the stored key alone and does not check the key's kind.
bool CDS_Map::Replace(const RValue& key, const RValue& value)
{
    const uint32_t hash = DS_KeyHash(key);
    DsMapNode* node = FindNode(key, hash);
    if (node == nullptr)
    {
        DS_ProxyFor(&m_proxy, DsKind::Map, this, key, &value);
        Insert(hash, key, value);
        return false;
    }
    DS_ProxyFor(&m_proxy, DsKind::Map, this, value);
    // The argument may be the stored value itself, so a copy holds it across the release.
    RValue v = value;
    DS_ReleaseSlot(&node->entry.value);
    DS_CopyIntoSlot(&node->entry.value, v, m_proxy);
    v.Free();
    return true;
}

void CDS_Map::Delete(const RValue& key)
{
    DsMapNode* node = FindNode(key, DS_KeyHash(key));
    if (node == nullptr) return;
    // The node leaves the chain and the index first, so the table no longer reaches the slots
    // while they are released.
    m_table.Unlink(node);
    DS_ReleaseSlot(&node->entry.key);
    DS_ReleaseSlot(&node->entry.value);
    delete node;
}

DsMapEntry* CDS_Map::FindNext(const RValue& key) const
{
    const DsMapNode* node = FindNode(key, DS_KeyHash(key));
    return node ? Entry(m_table.Next(node)) : nullptr;
}

DsMapEntry* CDS_Map::FindPrevious(const RValue& key) const
{
    const DsMapNode* node = FindNode(key, DS_KeyHash(key));
    return node ? Entry(m_table.Previous(node)) : nullptr;
}

DsMapEntry* CDS_Map::Next(const DsMapEntry* entry) const
{
    // The cast works because the entry is the node's first member; the entry must still be linked
    // in this map.
    return entry ? Entry(m_table.Next(reinterpret_cast<const DsMapNode*>(entry))) : nullptr;
}

// With followMarks the structures that values mark go too; without it they survive. Nodes are
// freed in a second pass, since the walk still needs their links and hashes.
void CDS_Map::ReleaseEntries(bool followMarks)
{
    for (DsMapNode* n = m_table.First(); n; n = m_table.Next(n))
    {
        if (followMarks)
            DsNested_ReleaseValue(&n->entry.value);
        else
            DS_ReleaseSlot(&n->entry.value);
        DS_ReleaseSlot(&n->entry.key);
    }
    m_table.FreeAllNodes();
}

void CDS_Map::Copy(const CDS_Map& source)
{
    if (&source == this) return; // a map copied onto itself keeps its entries
    ReleaseEntries(false);
    if (m_proxy == nullptr && source.m_proxy != nullptr) m_proxy = new DS_GCProxy(DsKind::Map, this);
    GC_PushCurrentOwner(m_proxy);
    // Source keys are already distinct and carry their hashes, so no lookup is needed. This map
    // keeps its own bucket count, so its order can differ from the source's.
    for (DsMapNode* n = source.m_table.First(); n; n = source.m_table.Next(n))
        Insert(n->hash, n->entry.key, n->entry.value);
    GC_PopCurrentOwners(1);
}

void CDS_Map::Clear()
{
    DsNestedScope scope(m_nest);
    ReleaseEntries(true);
    DS_DetachProxy(&m_proxy);
}

void CDS_Map::MarkValues(QoObjectBase* owner) const
{
    for (DsMapNode* n = m_table.First(); n; n = m_table.Next(n))
    {
        GC_MarkValue(&n->entry.key, owner);
        GC_MarkValue(&n->entry.value, owner);
    }
}

// ---- Handles ----

int32_t DsMap_NewSlot()
{
    DsMutexGuard lock;
    return g_mapTable.NewSlot();
}

void DsMap_Store(int32_t handle, CDS_Map* map)
{
    DsMutexGuard lock;
    // Neither checks the range nor deletes a map already there, so the handle must come from
    // DsMap_NewSlot.
    g_mapTable.slots[handle] = map;
}

// Takes no lock; a caller that goes on using the map holds DsMutex so that it is not destroyed
// meanwhile.
CDS_Map* DsMap_Get(int32_t handle)
{
    return static_cast<CDS_Map*>(g_mapTable.At(handle));
}

CDS_Map* DsMap_GetChecked(int32_t handle)
{
    CDS_Map* map = DsMap_Get(handle);
    if (map == nullptr) Error_ReportText(DS_MISSING_HANDLE_ERROR);
    return map;
}

int32_t DsMap_CreateMap(int32_t buckets)
{
    DsMutexGuard lock;
    const int32_t handle = g_mapTable.NewSlot();
    g_mapTable.slots[handle] = new CDS_Map(buckets);
    return handle;
}

bool DsMap_Destroy(int32_t handle)
{
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Get(handle);
    if (map == nullptr) return false;
    map->m_nest.inProgress = true; // values that mark this map leave it alone
    // The handle goes before the map, so nested destruction can no longer find the map through it.
    g_mapTable.Free(handle);
    delete map;
    return true;
}

void DsMap_ForgetSlot(int32_t handle)
{
    g_mapTable.Free(handle);
}

CDS_Map** DsMap_Table(int32_t* count)
{
    if (count) *count = g_mapTable.count;
    return reinterpret_cast<CDS_Map**>(g_mapTable.slots);
}

// ---- Plain-form entries ----

int32_t DsMap_Create(int32_t count, const DsMapTriple* triples)
{
    DsMutexGuard lock;
    CDS_Map* map = new CDS_Map();
    for (int32_t i = 0; i < count; ++i)
        map->AddEntry(triples[i].key, triples[i].number, triples[i].text);
    const int32_t handle = g_mapTable.NewSlot();
    g_mapTable.slots[handle] = map;
    return handle;
}

namespace
{

// False can mean a null key, an unknown handle or a key already present. The value stays the
// caller's, since Add stores copies.
bool AddKeyed(int32_t handle, const char* key, const RValue& value)
{
    if (key == nullptr) return false;
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Get(handle);
    if (map == nullptr) return false;
    RValue k;
    k.SetString(key);
    const bool added = map->Add(k, value);
    k.Free();
    return added;
}

} // namespace

bool DsMap_AddNumber(int32_t handle, const char* key, double number)
{
    if (key == nullptr || DsMap_Get(handle) == nullptr) return false;
    // The result of the add is dropped: a key already present keeps its value and the answer is
    // still true, whereas DsMap_AddDouble answers false.
    AddKeyed(handle, key, RValue(number));
    return true;
}

bool DsMap_AddBool(int32_t handle, const char* key, uint8_t flag)
{
    if (key == nullptr || DsMap_Get(handle) == nullptr) return false;
    RValue v;
    v.SetBool(flag != 0);
    // Keeps the flag's own number under the bool kind: flag 2 is stored as 2.0, not 1.0.
    v.val = static_cast<double>(flag);
    AddKeyed(handle, key, v);
    return true;
}

void DsMap_DestroyByIndex(int32_t handle)
{
    DsMap_Destroy(handle);
}

bool DsMap_Add(int32_t handle, const RValue& key, const RValue& value)
{
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Get(handle);
    if (map == nullptr)
    {
        Error_Report("Data structure with index %d, does not exist", handle);
        return false;
    }
    return map->Add(key, value);
}

bool DsMap_AddString(int32_t handle, const char* key, const char* value)
{
    RValue v;
    v.SetString(value);
    const bool added = AddKeyed(handle, key, v);
    v.Free();
    return added;
}

bool DsMap_AddDouble(int32_t handle, const char* key, double value)
{
    return AddKeyed(handle, key, RValue(value));
}

bool DsMap_AddInt64(int32_t handle, const char* key, int64_t value)
{
    RValue v;
    // Kept as an integer, because a double would round values beyond 2^53.
    v.SetInt64(value);
    return AddKeyed(handle, key, v);
}

void DsMap_AddList(int32_t handle, const char* key, int32_t list)
{
    DsMutexGuard lock;
    CDS_Map* map = DsMap_GetChecked(handle);
    if (map == nullptr || key == nullptr) return;
    if (DsList_Get(list) == nullptr)
    {
        Error_ReportText("Invalid list index for value");
        return;
    }
    RValue k, v(static_cast<double>(list));
    // The mark makes this number a nested list, which clearing or destroying the map then takes
    // along.
    v.kind |= DS_LIST_MARK;
    k.SetString(key);
    map->Add(k, v);
    k.Free();
}

void DsMap_Clear(int32_t handle)
{
    DsMutexGuard lock;
    // Clear takes DsMutex again on this thread, so the mutex has to allow nested locking.
    if (CDS_Map* map = DsMap_GetChecked(handle)) map->Clear();
}

int32_t DS_CountMaps(int32_t* highest, int32_t* tableCount)
{
    if (tableCount) *tableCount = g_mapTable.count;
    return g_mapTable.CountUsed(highest);
}
