// ds_map container: the CRC-32 keyed table with fixed buckets, its iteration order, handles and plain-form entries.
#pragma once

#include "Value/RValue.h"
#include "Support/DS_Common.h"

#include <cstdint>

// The key hash: CRC-32 (reflected, from 0xFFFFFFFF, no final inversion) over bytes chosen by the key's kind: a
// string's text, a number's 8 bytes, the raw payload of arrays, pointers, structs and vectors, nothing for undefined
// and unset (hash 0), and the 8 bytes of the real conversion for every other kind.
uint32_t DS_KeyHash(const RValue& key);

// One entry: owns both values.
struct DsMapEntry
{
    RValue key;
    RValue value;
};

// A node of a bucket chain. The entry comes first, so an entry pointer is its node's address.
struct DsMapNode
{
    DsMapEntry entry;
    DsMapNode* prev; // bucket chain, insertion order
    DsMapNode* next;
    DsMapNode* prevSame; // the nodes of the same full hash, in chain order
    DsMapNode* nextSame;
    uint32_t hash;
};

// The entries: n buckets (hash AND (n - 1) chooses one), each a chain in insertion order; the table never grows, so
// the bucket count shows only in the iteration order (bucket by bucket, each chain in order). Lookups go through a
// side index from the full hash to the nodes carrying it, so long chains are never walked.
class DsHashTable
{
  public:
    explicit DsHashTable(int32_t buckets);
    ~DsHashTable(); // frees the nodes; the caller has released their values
    DsHashTable(const DsHashTable&) = delete;
    DsHashTable& operator=(const DsHashTable&) = delete;

    // The first node of this hash in chain order, or null.
    DsMapNode* FirstWithHash(uint32_t hash) const;
    // Links a node at the end of its bucket.
    void Link(DsMapNode* node);
    // Unlinks a node (the caller frees it).
    void Unlink(DsMapNode* node);
    // Frees every node (values already released); the buckets stay.
    void FreeAllNodes();

    // Iteration order.
    DsMapNode* First() const;
    DsMapNode* Last() const;
    DsMapNode* Next(const DsMapNode* node) const;
    DsMapNode* Previous(const DsMapNode* node) const;

    int32_t Count() const { return m_count; }
    uint32_t Mask() const { return m_mask; }

  private:
    struct Bucket
    {
        DsMapNode* first;
        DsMapNode* last;
    };
    struct IndexSlot
    {
        uint32_t hash;
        DsMapNode* first; // null: the slot is free
        DsMapNode* last;
    };
    IndexSlot* FindSlot(uint32_t hash) const;
    void GrowIndex();
    void EraseSlot(IndexSlot* slot);
    uint32_t Home(uint32_t hash) const { return (hash * 0x9E3779B1u) >> m_indexShift; }

    Bucket* m_buckets;
    uint32_t m_mask;
    int32_t m_count = 0;
    IndexSlot* m_index = nullptr;
    uint32_t m_indexCapacity = 0; // a power of two, at least twice the number of distinct hashes
    uint32_t m_indexUsed = 0;
    uint32_t m_indexShift = 32;
};

// The map of the map built-ins, of async events and of the JSON decoder. Every operation runs with DsMutex held by
// its caller, except Clear, which takes it itself.
class CDS_Map
{
  public:
    // 256 buckets by default; a count below 1 means 1.
    explicit CDS_Map(int32_t buckets = 256);
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    // The first entry matching the key (equal hash, and equal by DS_Compare), or null.
    DsMapEntry* Find(const RValue& key) const;
    bool Exists(const RValue& key) const { return Find(key) != nullptr; }
    // Adds copies (marks kept) when the key is absent; false, nothing changed, when it is present.
    bool Add(const RValue& key, const RValue& value);
    // Add of a string key and a string value (text not null) or a number.
    bool AddEntry(const char* key, double number, const char* text);
    // Adds, or overwrites key and value of the entry present; `out` (optional) gets the earlier value, or the new
    // one when the key was absent. Refused key kinds report "Illegal key type for ds_map".
    void Set(const RValue& key, const RValue& value, RValue* out);
    // Overwrites the value of a present key (true), or adds the pair (false).
    bool Replace(const RValue& key, const RValue& value);
    // Removes the key's entry, releasing key and value; marks are not followed.
    void Delete(const RValue& key);
    int32_t Size() const { return m_table.Count(); }
    bool Empty() const { return m_table.Count() == 0; }

    DsMapEntry* FindFirst() const { return Entry(m_table.First()); }
    DsMapEntry* FindLast() const { return Entry(m_table.Last()); }
    // The entry after (before) the key's entry in iteration order; null when the key is absent or at the end.
    DsMapEntry* FindNext(const RValue& key) const;
    DsMapEntry* FindPrevious(const RValue& key) const;
    // Iteration from an entry.
    DsMapEntry* Next(const DsMapEntry* entry) const;

    // Replaces every entry with copies of the source's (marks kept; the marked structures are not followed).
    void Copy(const CDS_Map& source);
    // Destroys the nested structures the values mark, releases everything, detaches the proxy. Takes DsMutex.
    void Clear();

    // The text form (a new block the caller frees with MemoryManager_Free).
    char* WriteToString() const;
    // Empties the map, then reads a text form; false for a text it does not know.
    bool ReadFromString(const char* text);

    // The proxy's marking: key and value of every entry.
    void MarkValues(QoObjectBase* owner) const;

    DsNestState m_nest;
    DS_GCProxy* m_proxy = nullptr; // kind code 1

  private:
    static DsMapEntry* Entry(DsMapNode* node) { return node ? &node->entry : nullptr; }
    DsMapNode* FindNode(const RValue& key, uint32_t hash) const;
    // A node holding copies of key and value, linked at the end of its bucket.
    DsMapNode* Insert(uint32_t hash, const RValue& key, const RValue& value);
    void ReleaseEntries(bool followMarks);
    bool ReadCharacterForm(const char* text);

    DsHashTable m_table;
};

// ---- Handles ----

// The lowest free map handle (slot still empty; the caller stores the map with DsMap_Store). Takes DsMutex.
int32_t DsMap_NewSlot();
void DsMap_Store(int32_t handle, CDS_Map* map);
// The map of a valid handle, or null (no report).
CDS_Map* DsMap_Get(int32_t handle);
// The same, reporting "Data structure with index does not exist." for a handle that names no map.
CDS_Map* DsMap_GetChecked(int32_t handle);
// A new empty map (with `buckets` buckets) in the lowest free slot; its handle.
int32_t DsMap_CreateMap(int32_t buckets = 256);
// As ds_map_destroy: the map and the structures it marks are destroyed and its handle freed; false for a freed or
// unknown handle.
bool DsMap_Destroy(int32_t handle);
// Frees a handle without destroying its map (nested destruction has taken the map over).
void DsMap_ForgetSlot(int32_t handle);
// The slot array and, in count, the number of slots handed out.
CDS_Map** DsMap_Table(int32_t* count);

// ---- Plain-form entries for other engine parts ----

// One key with a string value (text not null) or a number.
struct DsMapTriple
{
    const char* key;
    double number;
    const char* text;
};
// A new map of 256 buckets holding the triples (the first triple of a key wins); its handle. Takes DsMutex.
int32_t DsMap_Create(int32_t count, const DsMapTriple* triples);
// Adds a string key with a number (bool) value; false for a null key or a handle naming no map.
bool DsMap_AddNumber(int32_t handle, const char* key, double number);
bool DsMap_AddBool(int32_t handle, const char* key, uint8_t flag);
// As ds_map_destroy.
void DsMap_DestroyByIndex(int32_t handle);
// ds_map_add for compiled code: "Data structure with index %d, does not exist" for a bad handle (false).
bool DsMap_Add(int32_t handle, const RValue& key, const RValue& value);
// Runner-interface adds of a string key; false for a handle that names no map.
bool DsMap_AddString(int32_t handle, const char* key, const char* value);
bool DsMap_AddDouble(int32_t handle, const char* key, double value);
bool DsMap_AddInt64(int32_t handle, const char* key, int64_t value);
// Adds the list handle under the list mark (a bad list handle: "Invalid list index for value").
void DsMap_AddList(int32_t handle, const char* key, int32_t list);
// Empties the map as ds_map_clear does (the handle is checked).
void DsMap_Clear(int32_t handle);
// Non-empty slots; `highest` the highest used handle (-1 when none), `tableCount` the count of slots handed out.
int32_t DS_CountMaps(int32_t* highest, int32_t* tableCount);
