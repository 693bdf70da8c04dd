// CHashMap: the engine's open-addressing hash map with Robin Hood probing (member maps, name tables, pointer sets).
#pragma once

#include "Platform/MemoryManager.h"

#include <cstdint>
#include <cstring>

class QoObjectBase;
struct RValue;

// Hash of an integer key: (1 - id * 0x61C8864F) mod 2^32 with the top bit cleared. It is one-to-one on the low
// 31 bits of the id, so lookups of integer keys may compare hashes only. The single id whose hash is 0 (which
// would read as an empty slot) is 1903481007, far beyond any variable id.
inline uint32_t Hash_Int32(int32_t id)
{
    return (1u - static_cast<uint32_t>(id) * 0x61C8864Fu) & 0x7fffffffu;
}

// Hash of an object address in the collector's pointer sets: ((p >> 6) * 7 + 1) with the top bit cleared. Distinct
// addresses can share a hash, so pointer sets compare keys too; a hash of 0 (rare) is stored as 1.
inline uint32_t Hash_Pointer(const void* p)
{
    uint32_t h = static_cast<uint32_t>(((reinterpret_cast<uintptr_t>(p) >> 6) * 7 + 1) & 0x7fffffffu);
    return h ? h : 1u;
}

// Text keys: MurmurHash3 (seed 0) of the bytes with the top bit cleared; defined with the name tables.
uint32_t Hash_NameKey(const char* text);

// How a key kind hashes and compares. Integer keys: the hash alone decides (see Hash_Int32).
template <class K> struct CHashKey;

template <> struct CHashKey<int>
{
    static uint32_t Hash(int key) { return Hash_Int32(key); }
    static bool SameKey(int, int) { return true; }
};

template <> struct CHashKey<const char*>
{
    static uint32_t Hash(const char* key) { return Hash_NameKey(key); }
    static bool SameKey(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }
};

template <> struct CHashKey<QoObjectBase*>
{
    static uint32_t Hash(QoObjectBase* key) { return Hash_Pointer(key); }
    static bool SameKey(QoObjectBase* a, QoObjectBase* b) { return a == b; }
};
// Addresses of other objects (an object type's index of its instances) hash and compare as the pointer sets do.
template <class T> struct CHashKey<T*>
{
    static uint32_t Hash(const T* key) { return Hash_Pointer(key); }
    static bool SameKey(const T* a, const T* b) { return a == b; }
};

// Capacity is a power of two; the table doubles before an insertion finds the count above 0.6 of the capacity.
// Slots are {value, key, hash} with hash 0 marking an empty slot. The iteration order (slot order) is the member
// order scripts see, so every operation here follows the engine's exact probing and displacement rules.
template <class K, class V> struct CHashMap
{
    struct Element
    {
        V value;
        K key;
        uint32_t hash;
    };
    using ReleaseFn = void (*)(Element* replaced);

    int32_t m_curSize = 0;       // capacity
    int32_t m_numUsed = 0;       // count
    int32_t m_curMask = 0;       // capacity - 1
    int32_t m_growThreshold = 0; // int(capacity * 0.6f)
    Element* m_elements = nullptr;
    ReleaseFn m_release = nullptr;

    static int32_t ThresholdFor(int32_t capacity) { return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f); }

    // Allocates capacity zeroed slots (any earlier slots are forgotten, not freed).
    void Init(int32_t capacity)
    {
        m_curSize = capacity;
        m_curMask = capacity - 1;
        m_numUsed = 0;
        m_growThreshold = ThresholdFor(capacity);
        m_elements = static_cast<Element*>(
            MemoryManager_Alloc(sizeof(Element) * static_cast<size_t>(capacity), "Files/Code/CHashMap", 1, true));
    }
    void FreeElements()
    {
        MemoryManager_Free(m_elements);
        m_elements = nullptr;
        m_curSize = m_numUsed = m_curMask = m_growThreshold = 0;
    }
    // Empties every slot, keeping the capacity.
    void ClearAll()
    {
        if (m_elements)
            std::memset(static_cast<void*>(m_elements), 0, sizeof(Element) * static_cast<size_t>(m_curSize));
        m_numUsed = 0;
    }

    int32_t Distance(int32_t index, uint32_t hash) const
    {
        return (m_curSize + index - static_cast<int32_t>(hash & static_cast<uint32_t>(m_curMask))) & m_curMask;
    }

    Element* Find(K key) const
    {
        if (!m_elements) return nullptr;
        uint32_t h = CHashKey<K>::Hash(key);
        int32_t i = static_cast<int32_t>(h & static_cast<uint32_t>(m_curMask));
        for (int32_t n = 0;; ++n)
        {
            Element* e = &m_elements[i];
            if (e->hash == 0) return nullptr;
            if (e->hash == h && CHashKey<K>::SameKey(e->key, key)) return e;
            if (n > Distance(i, e->hash)) return nullptr;
            i = (i + 1) & m_curMask;
        }
    }

    void Insert(K key, V value)
    {
        if (m_growThreshold < m_numUsed) Grow();
        ++m_numUsed;
        InsertHashed(key, value, CHashKey<K>::Hash(key));
    }

    // Removes a key (backward-shift deletion: the rest of the cluster moves back one slot). False when absent.
    bool Delete(K key)
    {
        Element* e = Find(key);
        if (!e) return false;
        int32_t i = static_cast<int32_t>(e - m_elements);
        for (;;)
        {
            int32_t next = (i + 1) & m_curMask;
            Element* n = &m_elements[next];
            if (n->hash == 0 || Distance(next, n->hash) == 0) break;
            m_elements[i] = *n;
            i = next;
        }
        std::memset(static_cast<void*>(&m_elements[i]), 0, sizeof(Element));
        --m_numUsed;
        return true;
    }

    // Re-inserts every entry into a new table of the given capacity (order of the old slots).
    void Rebuild(int32_t capacity)
    {
        Element* old = m_elements;
        int32_t oldSize = m_curSize;
        int32_t count = m_numUsed;
        Init(capacity);
        for (int32_t i = 0; i < oldSize; ++i)
            if (old[i].hash != 0) InsertHashed(old[i].key, old[i].value, old[i].hash);
        m_numUsed = count;
        MemoryManager_Free(old);
    }

    void Grow() { Rebuild(m_curSize * 2); }

  private:
    void InsertHashed(K key, V value, uint32_t h)
    {
        int32_t i = static_cast<int32_t>(h & static_cast<uint32_t>(m_curMask));
        int32_t d = 0;
        for (;;)
        {
            Element* e = &m_elements[i];
            if (e->hash == 0) break;
            int32_t ed = Distance(i, e->hash);
            if (ed < d)
            {
                Element carried{value, key, h};
                value = e->value;
                key = e->key;
                h = e->hash;
                *e = carried;
                d = ed;
            }
            else if (ed == d && e->hash == h && CHashKey<K>::SameKey(e->key, key))
            {
                if (m_release) m_release(e);
                e->value = value;
                --m_numUsed;
                return;
            }
            i = (i + 1) & m_curMask;
            ++d;
        }
        m_elements[i].value = value;
        m_elements[i].key = key;
        m_elements[i].hash = h;
    }
};

// An object's member map: variable id to the member's value record.
using MemberMap = CHashMap<int, RValue*>;
static_assert(sizeof(MemberMap::Element) == 16, "member map slots are 16 bytes");
// The collector's pointer sets (containers, remembered sets): the object is both key and value.
using ObjectPointerSet = CHashMap<QoObjectBase*, QoObjectBase*>;
static_assert(sizeof(ObjectPointerSet::Element) == 24, "pointer set slots are 24 bytes");
