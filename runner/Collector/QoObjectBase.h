// Script object base: the collectable object record, its member map and member operations, free lists, slot table.
#pragma once

#include "Collector/MemberLayout.h"
#include "Collector/MemberMap.h"
#include "Value/RValue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class QoObjectBase;
class CWeakRef;
struct GCDeferredList;
struct BuiltinClassProperty;

// Object kinds (the object kind field). Kinds from 8 up belong to engine objects of other subsystems.
enum class ObjectKind : int32_t
{
    Struct = 0,
    Instance = 1,
    Accessor = 2,
    Method = 3,
    Property = 4,
    Array = 5,
    WeakRef = 6,
    Container = 7,
};
// The per-kind free lists have this many heads (kinds 0 to 25).
inline constexpr int OBJECT_KIND_COUNT = 26;

// Class hooks of the object runtime (get-own, delete and define by name).
using GetOwnPropertyHook = void (*)(QoObjectBase* object, RValue* out, const char* name);
using DeletePropertyHook = void (*)(QoObjectBase* object, RValue* out, const char* name, bool strict);
using DefineOwnPropertyHook = int (*)(QoObjectBase* object, const char* name, RValue* value, bool throwFlag);

// Object flags.
inline constexpr uint32_t OBJECT_FLAG_ACCEPTS_MEMBERS = 0x1;
inline constexpr uint32_t OBJECT_FLAG_DISPOSED = 0x2;
inline constexpr uint32_t OBJECT_FLAG_CONSTRUCTOR = 0x4;
inline constexpr uint32_t OBJECT_FLAG_CLASS_NAME_SET = 0x8;
inline constexpr uint32_t OBJECT_FLAG_GRAY = 0x10;
inline constexpr uint32_t OBJECT_FLAG_REMEMBERED = 0x20;

// The value kind "unset" that objects give members created without a value.
inline constexpr uint32_t MEMBER_KIND_UNSET = 0xFFFFFF;

// Instances of game objects keep their first member block inside their own allocation, this many bytes from the start
// of the instance record (the instance record checks that it fits before it). A member whose entry is known is then
// one load from the instance.
inline constexpr size_t kInstanceMemberBlockOffset = 640;

// Where an instance's members live, side by side, each record beside the id of its member. The member map still
// holds every member (and decides their order); the blocks only say where the records live, so code that remembers
// the entry a member took (a compiled variable handle) finds it again with one load and a check of the id.
// An instance of a game object places its members by its object's layout (MemberLayout: the same member takes the
// same entry in every instance of the object's family, and a handle that misses finds the entry in the shared layout);
// a laid-out block holds them at the object's slots for those entries, so an instance's members sit side by side
// whatever the rest of the family uses. The first block is sized by the layout when the instance is made (it lives in
// the instance's own allocation) or, for an instance made without that room, when it makes its first member; entries
// past it go to further blocks made when needed. A record in a block never moves; a member its Create event made in the
// pool moves once, into its entry (PlaceMember). An entry not in use holds the id -1.
struct MemberBlock
{
    struct Entry
    {
        RValue value;
        int32_t id;
        int32_t spare;
    };
    // No entry beyond this one: members past it take records from the pool.
    static constexpr int32_t kMaxEntries = 1024;
    // Without a layout: the first block's capacity, entries handed out in order.
    static constexpr int32_t kUnlaidCapacity = 48;
    // A struct's block: its first members in the order it makes them, so structs of one shape (made by the same
    // code) hold each member at the same entry; members past it take records from the pool.
    static constexpr int32_t kStructCapacity = 8;

    const MemberLayout* layout; // null: entries in the order the members were made (`used` of the first block)
    MemberBlock* next;          // the block of the positions from first + capacity on, or null
    int32_t first;              // the position of entries()[0] (the layout's slot; without a layout, the entry)
    int32_t capacity;
    int32_t used;
    int32_t owned; // 0: a block of its own allocation; 1: the instance's own block, before its first member; 2: after

    Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
    const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }
    // Where this chain keeps the member of entry `entry`: its layout's slot for it (-1: none), or the entry itself
    // without a layout.
    int32_t SlotOf(int32_t entry) const { return layout ? layout->SlotOf(entry) : entry; }
    // The record at this position (SlotOf) in this chain, or null.
    Entry* At(int32_t slot)
    {
        for (MemberBlock* b = this; b; b = b->next)
            if (static_cast<uint32_t>(slot - b->first) < static_cast<uint32_t>(b->capacity))
                return &b->entries()[slot - b->first];
        return nullptr;
    }
};
static_assert(sizeof(MemberBlock) % alignof(MemberBlock::Entry) == 0);
static_assert(offsetof(MemberBlock::Entry, id) == offsetof(MemberBlock::Entry, value) + offsetof(RValue, kind) + 4,
              "a member's id follows its value's kind word");

// The root of script-visible objects: the optional fixed variable array and the two member lookups.
class CInstanceBase
{
  public:
    CInstanceBase() = default;
    CInstanceBase(const CInstanceBase&) = delete;
    CInstanceBase& operator=(const CInstanceBase&) = delete;
    virtual ~CInstanceBase() = default;
    virtual RValue* GetMemberForRead(int32_t id) = 0;
    virtual RValue* GetMemberForWrite(int32_t id) = 0;

    RValue* m_yyvars = nullptr; // fixed variable array indexed by variable id; no object of this runtime makes one
};

// Every object the collector owns. Members live in the member map (made on first use), keyed by variable id; the map
// owns their 16-byte value records, which come from MemberValuePool. Objects are made, read and written on the main
// thread; the collector thread only runs FreeDeferred and deleting destructors of objects already unlinked.
class QoObjectBase : public CInstanceBase
{
  public:
    explicit QoObjectBase(int32_t fixedCount = 0, uint32_t defaultMemberKind = MEMBER_KIND_UNSET);
    // Releases every member and fixed variable (records go back to the pool), frees the map and the weak array.
    ~QoObjectBase() override;

    // The member with this id: own map, else the prototype's own map (one level, nothing copied); a missing member
    // is created in the own map. A member holding a property object reads as the property's value (in scratch memory).
    RValue* GetMemberForRead(int32_t id) override;
    // The own member for a write; a new one starts as a copy of the prototype's member of that id when it has one.
    RValue* GetMemberForWrite(int32_t id) override;
    // The collector's marking rule (see GC_Generations.h); false when the object was not marked now.
    virtual bool Mark(uint32_t* bitmap, uint32_t bits);
    // Stamps and sets the bitmap bit without visiting children; false when already marked this cycle.
    virtual bool MarkOnly(uint32_t* bitmap, uint32_t bits);
    // MarkOnly on the prototype and on every member or fixed variable holding a struct or accessor.
    virtual void MarkChildren(uint32_t* bitmap, uint32_t bits);
    // PreFree, then FreeVariables without a deferred list; objects of kinds that are not recycled delete themselves.
    virtual void Free(bool keepMap);
    // FreeVariables with the deferred list (collector thread); kinds that are not recycled delete themselves, arrays
    // are queued for deletion after the main thread has released their elements.
    virtual void FreeDeferred(bool keepMap, GCDeferredList* deferred);
    // Clears every weak reference that points here and frees the weak-reference array.
    virtual void PreFree();
    // While the game runs: the member "@@Dispose@@" when it holds a struct value; else null.
    virtual RValue* GetDisposeMethod();
    // The own member with this id or null; never creates one (virtual so that test stand-ins can supply members).
    virtual RValue* FindMember(int32_t id);

    // Own member, created (default member kind, null payload) when missing; the map is made on demand.
    RValue* FindOrCreateMember(int32_t id);
    // The fixed array element when the object has one (id below the fixed count), else FindOrCreateMember.
    RValue* GetOrCreateSlot(int32_t id);
    RValue* GetOrCreateMemberByName(const char* name);
    // Null when the name has no variable id.
    RValue* GetMemberByName(const char* name);
    // The name has an id and the object has that member with a kind other than unset.
    bool HasMember(const char* name);

    // Setters by name: nothing unless flag bit 0 is set; the old value is released, then the new one stored with
    // the given value flags.
    void SetMemberString(const char* name, const char* text, uint32_t flags);
    void SetMemberValue(const char* name, const RValue* value, uint32_t flags);
    void SetMemberInt(const char* name, int64_t value, uint32_t flags);
    void SetMemberReal(const char* name, double value, uint32_t flags);
    void SetMemberObject(const char* name, QoObjectBase* object, uint32_t flags);
    void SetMemberPtr(const char* name, void* pointer, uint32_t flags);
    void SetMemberInt64(const char* name, int64_t value, uint32_t flags);
    void SetMemberBool(const char* name, int32_t value, uint32_t flags);

    // The own member with this id when its record is entry `hint` of the member blocks, else null (then look it up).
    RValue* BlockMember(int32_t id, int32_t hint) const
    {
        MemberBlock* block = m_memberBlock;
        if (!block) return nullptr;
        const int32_t slot = block->SlotOf(hint);
        if (static_cast<uint32_t>(slot) < static_cast<uint32_t>(block->capacity))
        {
            MemberBlock::Entry& e = block->entries()[slot];
            return e.id == id ? &e.value : nullptr;
        }
        return slot >= 0 ? ChainedBlockMember(id, slot) : nullptr;
    }
    // The own member with this id when its record is entry `entry` of the member blocks, else null (no block, another
    // member there, an entry past the blocks made). For an instance whose block lives in its own storage the
    // address is the instance's plus a constant, so the record is one load away; a struct's block is one more.
    RValue* PlacedMember(int32_t id, int32_t entry) const
    {
        MemberBlock* own = OwnBlock();
        if (m_memberBlock == own) return EntryMember(own, id, entry);
        return m_memberBlock ? EntryMember(m_memberBlock, id, entry) : nullptr;
    }
    // The own member with this id when its record sits at `place` of the first member block (an entry's index there,
    // as FirstBlockPlaceOf gives it), else null. One check of the id beside the record confirms it (EntryAtPlace).
    RValue* MemberAtPlace(int32_t id, int32_t place) const
    {
        const MemberBlock::Entry* e = EntryAtPlace(place);
        return e && e->id == id ? const_cast<RValue*>(&e->value) : nullptr;
    }
    // The place in the first member block (see MemberAtPlace) of the own member with this id when its record is entry
    // `entry` there, else -1 (no block, another member there, an entry that lies further on or nowhere).
    int32_t FirstBlockPlaceOfEntry(int32_t id, int32_t entry) const
    {
        const MemberBlock* block = m_memberBlock;
        if (!block) return -1;
        const int32_t slot = block->SlotOf(entry);
        return static_cast<uint32_t>(slot) < static_cast<uint32_t>(block->capacity) && block->entries()[slot].id == id
                   ? slot
                   : -1;
    }
    // The place of this member record in the first member block (see MemberAtPlace), or -1 when it lies elsewhere.
    int32_t FirstBlockPlaceOf(const RValue* record) const
    {
        const MemberBlock* block = m_memberBlock;
        if (!block) return -1;
        const auto* first = reinterpret_cast<const char*>(block->entries());
        const auto* at = reinterpret_cast<const char*>(record);
        if (at < first || at >= first + sizeof(MemberBlock::Entry) * static_cast<size_t>(block->capacity)) return -1;
        return static_cast<int32_t>(static_cast<size_t>(at - first) / sizeof(MemberBlock::Entry));
    }
    static RValue* EntryMember(MemberBlock* block, int32_t id, int32_t entry)
    {
        const int32_t slot = block->SlotOf(entry);
        MemberBlock::Entry* e = static_cast<uint32_t>(slot) < static_cast<uint32_t>(block->capacity)
                                    ? &block->entries()[slot]
                                    : (block->next && slot >= 0 ? block->next->At(slot) : nullptr);
        return e && e->id == id ? &e->value : nullptr;
    }
    // The entry the object's layout gives member `id`, or -1 (no layout, or the layout has no entry for it).
    int32_t LayoutEntry(int32_t id) const
    {
        const MemberBlock* block = m_memberBlock;
        return block && block->layout ? block->layout->EntryOf(id) : -1;
    }
    // The entry of the member blocks that holds this member record, or -1 (the record came from the pool).
    int32_t BlockEntryOf(const RValue* record) const;
    // The position in the member blocks (MemberBlock::At) of this member record, or -1 (the record came from the pool).
    int32_t BlockSlotOf(const RValue* record) const;
    // The record lies in the block inside the object's own storage.
    bool InOwnBlock(const RValue* record) const;
    // The capacity a first member block takes under this layout (null: none), and the bytes an instance allocation
    // needs beyond kInstanceMemberBlockOffset for a block of that capacity.
    static int32_t FirstBlockCapacity(const MemberLayout* layout);
    static size_t OwnBlockBytes(int32_t capacity);
    // Makes the block at kInstanceMemberBlockOffset from this object (inside its allocation) its first member block,
    // every entry unused; its layout is chosen when the first member is made.
    void AdoptOwnMemberBlock(int32_t capacity);
    // A member of an instance of a game object whose record came from the pool (made in a Create event) moves to the
    // entry its layout gives it (given now when new), its value as it is; nothing while placement is held, for other
    // objects, or when the entry is taken. Returns the member's entry, or -1 when it stays where it is. Nothing may
    // hold the record's address across it.
    int32_t PlaceMember(int32_t id);
    // Gives back the record of a member just deleted from the map (its value already released).
    void ReleaseMemberRecord(RValue* record);

    // Appends a weak reference that targets this object (and applies the write barrier to it).
    void AddWeakReference(CWeakRef* weak);
    // Removes a weak reference from the array: the last entry takes its place.
    void RemoveWeakReference(CWeakRef* weak);

    // Prepares an engine-backed object: flag bit 0, the default class hooks, the class name. With a holder, the
    // class's prototype (made once into the holder: a struct with one property object per table entry, kept by the
    // current container) becomes the object's prototype.
    void SetupBuiltinClass(QoObjectBase** prototypeHolder, const char* className, const char* prototypeClassName,
                           const BuiltinClassProperty* table, int count);

    // A recycled object of the kind when its free list has one, else a new plain object; registered with a slot,
    // the generation for new objects, the current cycle and flags 1.
    static QoObjectBase* Alloc(int32_t fixedCount, uint32_t defaultMemberKind, int32_t kind);
    // Explicit release outside a collection (temporaries): methods are deleted at once, plain structs may run their
    // "dispose" method first, structs, accessors and property objects go back to their free list.
    void FreeToPool(bool keepMap);
    // Deletes every object on every free list (after the full collection that ends a game).
    static void FreeAllPooled();
    // Releases the fixed variables and the members (strings, arrays and owning pointers are queued on the deferred
    // list when one is given), frees the map unless it is kept (capacity 8 only), clears the prototype.
    void FreeVariables(bool keepMap, GCDeferredList* deferred);

    ObjectKind Kind() const { return m_kind; }
    int32_t KindIndex() const { return static_cast<int32_t>(m_kind); }
    bool IsCallable() const { return m_kind == ObjectKind::Method; }
    // Members are iterated in slot order of the member map (the order scripts see).
    MemberMap* Members() const { return m_yyvarsMap; }
    uint32_t MemberCount() const { return m_yyvarsMap ? static_cast<uint32_t>(m_yyvarsMap->m_numUsed) : 0; }

    QoObjectBase* m_nextFree = nullptr;
    QoObjectBase* m_prevFree = nullptr;
    QoObjectBase* m_prototype = nullptr;
    const char* m_className = nullptr;
    GetOwnPropertyHook m_getOwnProperty = nullptr;
    DeletePropertyHook m_deleteProperty = nullptr;
    DefineOwnPropertyHook m_defineOwnProperty = nullptr;
    MemberMap* m_yyvarsMap = nullptr;
    CWeakRef** m_weakRefs = nullptr;
    uint32_t m_weakRefCount = 0;
    int32_t m_fixedCount = 0;
    uint32_t m_flags = OBJECT_FLAG_ACCEPTS_MEMBERS;
    int32_t m_fixedCapacity = 0;
    uint32_t m_markStamp = 0;
    int32_t m_generation = 0;
    uint32_t m_creationCycle = 0;
    int32_t m_slot = -1;
    ObjectKind m_kind = ObjectKind::Struct;
    uint32_t m_defaultMemberKind = MEMBER_KIND_UNSET;
    MemberBlock* m_memberBlock = nullptr; // instances only, made with their first member
    // The capacity of the first member block (0 without one), beside the pointer to it: a read at a known place of
    // that block needs nothing of the block's own header.
    int32_t m_firstBlockCapacity = 0;
    // The same when the first member block is the one in the object's own storage (OwnBlock), else 0.
    int32_t m_ownBlockCapacity = 0;

  protected:
    // The entry at `place` of the first member block, or null past it. When that block lies in the object's own
    // storage (an instance's), the entry's address is the object's plus a constant and the place: its load waits for
    // nothing but the object's pointer, beside the check of the place against the block's capacity in the object's
    // line; elsewhere (a struct's block) the block's pointer comes first.
    const MemberBlock::Entry* EntryAtPlace(int32_t place) const
    {
        if (static_cast<uint32_t>(place) < static_cast<uint32_t>(m_ownBlockCapacity)) [[likely]]
            return &OwnBlock()->entries()[place];
        if (static_cast<uint32_t>(place) < static_cast<uint32_t>(m_firstBlockCapacity))
            return &m_memberBlock->entries()[place];
        return nullptr;
    }
    // Where an instance's own member block lies (kInstanceMemberBlockOffset); only an object made with that room has
    // one there.
    MemberBlock* OwnBlock() const
    {
        return reinterpret_cast<MemberBlock*>(const_cast<char*>(reinterpret_cast<const char*>(this)) +
                                              kInstanceMemberBlockOffset);
    }
    // The layout a new member block follows (instances of game objects: their object's); null places in order.
    virtual MemberLayout* NewBlockLayout() { return nullptr; }

  private:
    RValue* NewMemberRecord(int32_t id);
    // The unused record for this entry in the blocks, a block added for it when it lies past them; null when it is
    // taken or lies past the last entry there can be.
    MemberBlock::Entry* FreeEntry(int32_t entry);
    RValue* ChainedBlockMember(int32_t id, int32_t slot) const;
    void FreeMemberBlocks(GCDeferredList* deferred, bool queue, bool keepFirst = false);
    MemberMap* EnsureMap();
};

// One property of an engine-backed class: a script-visible name read and written through native functions with the
// compiled-function convention.
struct BuiltinClassProperty
{
    const char* name;
    RValue* (*getter)(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);
    RValue* (*setter)(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);
};

// Plain structs, accessors and property objects are recycled; every other kind is deleted when freed.
inline bool Object_IsRecycledKind(int32_t kind)
{
    return kind == 0 || kind == 2 || kind == 4;
}

// Heads of the per-kind free lists of the main thread (linked through m_nextFree / m_prevFree).
extern QoObjectBase* g_ObjectFreeLists[OBJECT_KIND_COUNT];

// Set by the runner when it starts the first room; until then no dispose method is looked for.
extern bool g_RunnerGameStarted;
// Explicit releases of plain structs call their "dispose" method first (on by default).
extern bool g_DisposeOnFree;
// Variable id of "@@Dispose@@" (looked up once, when first needed); -1 when the name has none.
int32_t Object_DisposeVariableId();
// Forgets the remembered id (a new game's names are loading).
void Object_ResetCachedIds();

// The global table of live objects, indexed by slot; the collector's mark bitmap is indexed the same way.
struct ObjectSlotTable
{
    QoObjectBase** m_entries = nullptr;
    int32_t m_capacity = 0;
    int32_t m_liveCount = 0;
    int32_t m_lowestFreeHint = 0;
    int32_t* m_freeStack = nullptr;
    int32_t m_freeCount = 0;

    // Start-up state: 128 empty entries, the free-index stack holding 127 down to 0 (slot 0 is taken first).
    void Init(int32_t capacity = 128);
    void Destroy();
    // Slot for a new object; never one inside the slot range of a collection in progress.
    int32_t AllocSlot(QoObjectBase* object);
    // Entry null, index pushed on the free stack, live count - 1, hint lowered.
    void ReleaseSlot(int32_t index);
    QoObjectBase* At(int32_t index) const { return index >= 0 && index < m_capacity ? m_entries[index] : nullptr; }
};
extern ObjectSlotTable g_ObjectSlotTable;

// Registration of a new object: a slot, the generation for new objects, the current cycle, and (with the collector
// on) that generation's slot range widened to the slot.
void Object_Register(QoObjectBase* object);
// Gives up an object's slot (nothing when it has none); the object forgets it.
void Object_ReleaseSlot(QoObjectBase* object);
