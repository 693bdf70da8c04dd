// Object records: CObject with its event map (CEventMap of CEvent), children, physics values and instance lists.
#pragma once

#include "Collector/MemberMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCode;
class CInstance;
class QoObjectBase;

// Event types.
enum class EventType : uint32_t
{
    Create = 0,
    Destroy = 1,
    Alarm = 2,
    Step = 3,
    Collision = 4,
    Keyboard = 5,
    Mouse = 6,
    Other = 7,
    Draw = 8,
    KeyPress = 9,
    KeyRelease = 10,
    CleanUp = 12,
    Gesture = 13,
    PreCreate = 14,
};
inline constexpr uint32_t EVENT_TYPE_COUNT = 15;

// Key of an event map entry: (type << 32) | subtype. Subtypes are taken as 32 unsigned bits, so a negative subtype
// (malformed data) can never reach into the type half of the key.
inline constexpr uint64_t EventKey(uint32_t type, int32_t subtype)
{
    return uint64_t(type) << 32 | uint32_t(subtype);
}
inline constexpr uint32_t EventKeyType(uint64_t key)
{
    return uint32_t(key >> 32);
}
inline constexpr int32_t EventKeySubtype(uint64_t key)
{
    return int32_t(uint32_t(key));
}

// The hash of a 64-bit key: ((key * 0x9E3779B97F4A7C55) >> 32) + 1, top bit cleared (1 for the one value that
// would give 0, which marks an empty slot).
inline uint32_t Hash_Int64(uint64_t key)
{
    uint32_t h = uint32_t(((key * 0x9E3779B97F4A7C55ull) >> 32) + 1) & 0x7fffffffu;
    return h ? h : 1u;
}

struct ObjectEventKey
{
    uint64_t key;
};
template <> struct CHashKey<ObjectEventKey>
{
    static uint32_t Hash(ObjectEventKey k) { return Hash_Int64(k.key); }
    static bool SameKey(ObjectEventKey a, ObjectEventKey b) { return a.key == b.key; }
};

// One handler: the code index of the compiled handler (or byte code) and the object that defined it. The code
// object is made when the game's code is bound to the data; until then it is null.
struct CEvent
{
    CEvent(int32_t codeIndex, int32_t objectIndex) : codeIndex(codeIndex), objectIndex(objectIndex) {}
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    CCode* code = nullptr; // owned; filled by the binding
    uint64_t key = 0;      // the (type, subtype) key the defining object files it under
    // The compiled function of `code`, worked out on the first dispatch of that code (null for byte code), so that a
    // dispatch reads it here instead of from the code object and its table entry.
    mutable const CCode* resolved = nullptr;
    mutable void (*compiled)(QoObjectBase* self, QoObjectBase* other) = nullptr;
    int32_t codeIndex = -1;
    int32_t objectIndex = -1;
};

// Moves on whenever an object gains its first own instance or loses its last, an object's handlers change, the event
// lists are rebuilt or the object table is replaced: what the event lists hold of the objects with instances is out
// of date then.
extern uint64_t g_ObjectPeopledGeneration;

// A map from (type, subtype) to the event; an inherited entry points at the ancestor's CEvent. The keys of subtypes
// below kMarkedSubtypes (every step, draw, alarm, user and other event) are also marked in a table of bits, so that
// the test for one of them (each drawable instance in each draw pass asks) is one load, and so is the answer "none";
// the step, user and draw handlers are also kept in a small table of their own, so that finding one is one load too.
class CEventMap : public CHashMap<ObjectEventKey, CEvent*>
{
  public:
    static constexpr uint32_t kMarkedSubtypes = 128;

    CEventMap() { Init(8); }
    ~CEventMap() { FreeElements(); }
    CEventMap(const CEventMap&) = delete;
    CEventMap& operator=(const CEventMap&) = delete;

    CEvent* Get(uint64_t key) const
    {
        if (const int32_t slot = DirectSlot(key); slot >= 0) return m_direct[slot];
        if (const uint64_t* word = MarkWord(key); word && !(*word >> (EventKeySubtype(key) & 63) & 1)) return nullptr;
        Element* e = Find(ObjectEventKey{key});
        return e ? e->value : nullptr;
    }
    bool Has(uint64_t key) const
    {
        if (const uint64_t* word = MarkWord(key)) return *word >> (EventKeySubtype(key) & 63) & 1;
        return Find(ObjectEventKey{key}) != nullptr;
    }
    void Put(uint64_t key, CEvent* event)
    {
        ++g_ObjectPeopledGeneration;
        Insert(ObjectEventKey{key}, event);
        Mark(key, true);
        KeepDirect(key);
    }
    // Removes the key's entry; false when there was none.
    bool Delete(ObjectEventKey key)
    {
        ++g_ObjectPeopledGeneration;
        const bool removed = CHashMap::Delete(key);
        Mark(key.key, Find(key) != nullptr);
        KeepDirect(key.key);
        return removed;
    }
    void ClearAll()
    {
        ++g_ObjectPeopledGeneration;
        CHashMap::ClearAll();
        for (auto& type : m_marks)
            type[0] = type[1] = 0;
        for (CEvent*& event : m_direct)
            event = nullptr;
    }
    // Every occupied slot in slot order: f(key, event).
    template <class F> void ForEach(F&& f) const
    {
        for (int32_t i = 0; i < m_curSize; ++i)
            if (m_elements[i].hash) f(m_elements[i].key.key, m_elements[i].value);
    }

  private:
    // The word of the table that marks this key, or null for a key the table leaves out.
    const uint64_t* MarkWord(uint64_t key) const
    {
        const uint32_t type = EventKeyType(key), subtype = uint32_t(EventKeySubtype(key));
        return type < EVENT_TYPE_COUNT && subtype < kMarkedSubtypes ? &m_marks[type][subtype >> 6] : nullptr;
    }
    void Mark(uint64_t key, bool present)
    {
        if (uint64_t* word = const_cast<uint64_t*>(MarkWord(key)))
        {
            const uint64_t bit = uint64_t(1) << (EventKeySubtype(key) & 63);
            *word = present ? *word | bit : *word & ~bit;
        }
    }

    // The place in m_direct of the handlers asked for once per instance or per listed object in every frame: the
    // step events (type 3, subtypes 0 to 2), the user events (type 7, subtypes 10 to 25) and the draw event (type 8,
    // subtype 0); -1 for every other key.
    static int32_t DirectSlot(uint64_t key)
    {
        const uint32_t type = EventKeyType(key), subtype = uint32_t(EventKeySubtype(key));
        if (type == 3 && subtype < 3) return int32_t(subtype);
        if (type == 7 && subtype - 10 < 16) return int32_t(subtype - 10 + 3);
        if (type == 8 && subtype == 0) return 19;
        return -1;
    }
    // Copies the map's entry for the key into its direct place, when it has one.
    void KeepDirect(uint64_t key)
    {
        if (const int32_t slot = DirectSlot(key); slot >= 0)
        {
            const Element* e = Find(ObjectEventKey{key});
            m_direct[slot] = e ? e->value : nullptr;
        }
    }

    uint64_t m_marks[EVENT_TYPE_COUNT][kMarkedSubtypes / 64] = {};
    CEvent* m_direct[20] = {}; // the map's entries of the keys DirectSlot places, null where it has none
};

// Direct children keyed by object index.
class CObject;
class CChildMap : public CHashMap<int, CObject*>
{
  public:
    CChildMap() { Init(4); }
    ~CChildMap() { FreeElements(); }
    CChildMap(const CChildMap&) = delete;
    CChildMap& operator=(const CChildMap&) = delete;

    template <class F> void ForEach(F&& f) const
    {
        for (int32_t i = 0; i < m_curSize; ++i)
            if (m_elements[i].hash) f(m_elements[i].value);
    }
};

// An object's instances in the order they joined, held in one array so that a walk reads them one after another.
// Each entry keeps the stamp the instance joined with (its list sequence, taken as it joins its object's lists, and
// the same for all of them): the entries stand in stamp order, so an instance's place is found by a binary search. A
// removed instance leaves a hole; holes are closed up when no walk of the list is open, so that a walk's place in the
// array never moves under it. A walk (Walk) visits the entries by place: instances appended during it are met at the
// end, removed ones are not met any more.
class CInstanceList
{
  public:
    struct Entry
    {
        CInstance* instance; // null: a hole left by a removal
        uint64_t stamp;
    };

    CInstanceList() = default;
    ~CInstanceList() = default;
    CInstanceList(const CInstanceList&) = delete;
    CInstanceList& operator=(const CInstanceList&) = delete;

    void Append(CInstance* instance, uint64_t stamp);
    // Takes the instance (which joined with `stamp`) out; false when it is not in the list.
    bool Remove(CInstance* instance, uint64_t stamp);
    bool Contains(const CInstance* instance, uint64_t stamp) const { return PlaceOf(instance, stamp) >= 0; }
    void Clear();
    int32_t Count() const { return m_count; }
    // The first and the last instance, null when the list is empty.
    CInstance* First() const;
    CInstance* Last() const;

    // While one is open the list's places stay where they are. Holes are closed as the first walk opens.
    class Walk
    {
      public:
        explicit Walk(const CInstanceList& list) : m_list(list) { m_list.OpenWalk(); }
        ~Walk() { --m_list.m_walks; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        struct End
        {
        };
        class Iterator
        {
          public:
            Iterator(const CInstanceList& list, int32_t at) : m_list(&list), m_at(list.NextPlace(at)) {}
            CInstance* operator*() const { return m_list->m_entries[size_t(m_at)].instance; }
            Iterator& operator++()
            {
                m_at = m_list->NextPlace(m_at + 1);
                return *this;
            }
            bool operator!=(End) const { return m_at < m_list->Places(); }
            int32_t Place() const { return m_at; }

          private:
            const CInstanceList* m_list;
            int32_t m_at;
        };
        Iterator begin() const { return Iterator(m_list, 0); }
        End end() const { return {}; }
        // The walk from the first instance whose stamp is above `stamp` (0: from the first).
        Iterator After(uint64_t stamp) const { return Iterator(m_list, m_list.PlaceAfter(stamp)); }

      private:
        const CInstanceList& m_list;
    };
    // for (CInstance* i : list.Instances()): every instance, appended ones included, removed ones left out.
    Walk Instances() const { return Walk(*this); }

    // The places of the array, holes included, and the entry at one (for a walk that is open).
    int32_t Places() const { return int32_t(m_entries.size()); }
    const Entry& At(int32_t place) const { return m_entries[size_t(place)]; }
    // The first place at or after `place` that holds an instance (Places() when none does).
    int32_t NextPlace(int32_t place) const
    {
        const int32_t n = Places();
        while (place < n && !m_entries[size_t(place)].instance)
            ++place;
        return place;
    }

  private:
    void OpenWalk() const;
    // Closes the holes, keeping the order.
    void Close() const;
    int32_t PlaceOf(const CInstance* instance, uint64_t stamp) const;
    int32_t PlaceAfter(uint64_t stamp) const;

    mutable std::vector<Entry> m_entries;
    mutable int32_t m_holes = 0;
    mutable int32_t m_walks = 0;
    int32_t m_count = 0;
    // False once an instance joined with a stamp below the last one's (an object that changes its parent hands its
    // instances to the new ancestors): places are then found by looking at every entry.
    bool m_ordered = true;
};

// Moves on whenever an object's instance lists gain or lose an instance or are cleared, the event lists are rebuilt,
// or the object table is replaced: a pass that works from its own copy of those lists knows the copy is out of date.
extern uint64_t g_ObjectListsGeneration;

// Object flags.
inline constexpr uint32_t OBJECT_FLAG_SOLID = 0x1;
inline constexpr uint32_t OBJECT_FLAG_VISIBLE = 0x2;
inline constexpr uint32_t OBJECT_FLAG_PERSISTENT = 0x4;
inline constexpr uint32_t OBJECT_FLAG_COLLISION = 0x8;     // has or is the target of a collision event
inline constexpr uint32_t OBJECT_FLAG_SPATIAL = 0x10;      // may enter the spatial index
inline constexpr uint32_t OBJECT_FLAG_KEPT_IN_TREE = 0x20; // instances kept in the spatial index
inline constexpr uint32_t OBJECT_FLAG_COLLISION_WIDENED = 0x40;
inline constexpr uint32_t OBJECT_FLAG_MANAGED = 0x80; // rollback-managed

class DataReader;

// The class of game instances.
class CObject
{
  public:
    explicit CObject(int32_t index) : index(index) {}
    ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    std::string name;
    CObject* parent = nullptr;
    CChildMap children;
    CEventMap events;
    std::vector<std::pair<float, float>> vertices; // physics shape points
    bool usesPhysics = false, sensor = false, awake = true, kinematic = false;
    int32_t shape = 0;
    int32_t group = 0;
    float density = 0, restitution = 0, linearDamping = 0, angularDamping = 0, friction = 0.2f;
    CInstanceList ownInstances;    // the object's own instances
    CInstanceList familyInstances; // instances of this object and every descendant
    uint32_t flags = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL;
    int32_t sprite = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t mask = -1;
    int32_t index;

    // Fills the record from its OBJT entry ("version": the header's format version). False on a read fault (the
    // reader holds the error).
    bool Load(DataReader& reader, uint32_t entryOffset, uint8_t version);
    void SetName(const char* text);

    bool IsSolid() const { return flags & OBJECT_FLAG_SOLID; }
    bool IsVisible() const { return flags & OBJECT_FLAG_VISIBLE; }
    bool IsPersistent() const { return flags & OBJECT_FLAG_PERSISTENT; }

    // The handler for (type, subtype), own or inherited; null when none.
    CEvent* GetEvent(uint32_t type, int32_t subtype) const { return events.Get(EventKey(type, subtype)); }
    bool HasEvent(uint32_t type, int32_t subtype) const { return events.Has(EventKey(type, subtype)); }
    // The handler only when this object defined it.
    CEvent* GetOwnEvent(uint32_t type, int32_t subtype) const;
    // Defines (or replaces) this object's own handler; the record is owned here.
    CEvent* AddOwnEvent(uint32_t type, int32_t subtype, int32_t codeIndex);
    // The events this object defined, in the order they were added.
    const std::vector<std::unique_ptr<CEvent>>& OwnEvents() const { return m_ownEvents; }
    // Deletes the handler this object defined for (type, subtype) and its entry; descendants must re-inherit.
    bool RemoveOwnEvent(uint32_t type, int32_t subtype);

    // True when `ancestor` is the parent's index or any further ancestor's (not the object's own).
    bool HasAncestor(int32_t ancestor) const;
    // Inserts every entry of the parent's map whose key is not in the map yet; with the parent's map complete (parents
    // inherit first) that is every ancestor's handler, nearest first.
    void InheritEvents();
    // Removes every entry whose event another object defined.
    void RemoveInheritedEvents();
    // Leaves only the object's own events in its map, each under its own key, and forgets the collision widening.
    void ResetToOwnEvents();
    // Widens collision events to the descendants of their targets and takes the parent's collision entries, once; the
    // parent must have been widened before.
    void InheritCollisionEvents();
    // Unless flags 0x8 or 0x20 are set: sets 0x20 here and in every descendant reached through such objects.
    void MarkKeptInTree();

    // Appends the instance to the own list and to the family list of this object and of each ancestor, under the
    // stamp it joins with (later than every stamp before it).
    void AddInstance(CInstance* instance, uint64_t stamp);
    void RemoveInstance(CInstance* instance, uint64_t stamp);

  private:
    std::vector<std::unique_ptr<CEvent>> m_ownEvents;
};
