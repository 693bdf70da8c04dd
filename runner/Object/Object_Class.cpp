// Object records: loading an OBJT entry, own and inherited events, collision widening, instance lists.
#include "Object/Object_Class.h"

#include "VM/VM_CodeObject.h"
#include "Object/Object_Main.h"
#include "DataFile/DataImage.h"

#include <algorithm>

// ---- CEvent ----

CEvent::~CEvent()
{
    // The event owns its code object, so deleting the event ends the code as well.
    delete code;
}

// ---- CInstanceList ----

void CInstanceList::Append(CInstance* instance, uint64_t stamp)
{
    // Removals during a walk leave their holes behind, so the clean-up is made up for here once no
    // walk is open: 3 holes in 6 places are enough.
    if (m_walks == 0 && m_holes > 0 && m_holes * 2 >= Places()) Close();
    // One stamp that is not above the last ends the binary searches, and the list stays unordered
    // until Clear.
    if (!m_entries.empty() && m_entries.back().stamp >= stamp) m_ordered = false;
    m_entries.push_back({instance, stamp});
    ++m_count;
}

int32_t CInstanceList::PlaceOf(const CInstance* instance, uint64_t stamp) const
{
    if (!instance) return -1;
    if (m_ordered)
    {
        auto at = std::lower_bound(m_entries.begin(), m_entries.end(), stamp,
                                   [](const Entry& e, uint64_t s) { return e.stamp < s; });
        // Holes keep their stamps, so the search lands on the instance's own entry, whichever one holds it.
        for (; at != m_entries.end() && at->stamp == stamp; ++at)
            if (at->instance == instance) return int32_t(at - m_entries.begin());
        return -1;
    }
    // Without order the stamp is no help, so the instance alone is looked for from the front.
    for (size_t k = 0; k < m_entries.size(); ++k)
        if (m_entries[k].instance == instance) return int32_t(k);
    return -1;
}

int32_t CInstanceList::PlaceAfter(uint64_t stamp) const
{
    if (stamp == 0) return 0;
    // With stamps 3, 5 and 9, both 5 and 6 give place 2, so a walk can go on even if the entry it
    // stopped at is gone.
    if (m_ordered)
        return int32_t(std::upper_bound(m_entries.begin(), m_entries.end(), stamp,
                                        [](uint64_t s, const Entry& e) { return s < e.stamp; }) -
                       m_entries.begin());
    // Only an exact match has a place after it here; an unknown stamp gives the end of the list.
    for (size_t k = 0; k < m_entries.size(); ++k)
        if (m_entries[k].stamp == stamp) return int32_t(k + 1);
    return Places();
}

bool CInstanceList::Remove(CInstance* instance, uint64_t stamp)
{
    const int32_t at = PlaceOf(instance, stamp);
    if (at < 0) return false;
    m_entries[size_t(at)].instance = nullptr;
    --m_count;
    ++m_holes;
    // An open walk counts on places staying where they are, so the entry only becomes a hole.
    if (m_walks > 0) return true;
    // The holes at the end go at once; the others once they are half the array or a walk opens.
    while (!m_entries.empty() && !m_entries.back().instance)
    {
        m_entries.pop_back();
        --m_holes;
    }
    if (m_holes > 0 && m_holes * 2 >= Places()) Close();
    return true;
}

void CInstanceList::OpenWalk() const
{
    // Only the outermost walk closes the holes; doing so for a nested one would move entries under
    // the walk already running.
    if (m_walks++ == 0 && m_holes > 0) Close();
}

void CInstanceList::Close() const
{
    size_t kept = 0;
    // Entries are packed in place and keep their order; kept never passes the entry being read, so
    // nothing unread is overwritten.
    for (const Entry& e : m_entries)
        if (e.instance) m_entries[kept++] = e;
    m_entries.resize(kept);
    m_holes = 0;
}

void CInstanceList::Clear()
{
    // During a walk the array keeps its storage; otherwise the swap with an empty vector gives the
    // memory back. The count of walks is left alone, since they are still open.
    if (m_walks > 0)
        m_entries.clear();
    else
        std::vector<Entry>().swap(m_entries);
    m_holes = 0;
    m_count = 0;
    m_ordered = true;
}

CInstance* CInstanceList::First() const
{
    // The first place may be a hole, so the search starts with NextPlace; a list without live
    // entries gives null.
    const int32_t at = NextPlace(0);
    return at < Places() ? m_entries[size_t(at)].instance : nullptr;
}

CInstance* CInstanceList::Last() const
{
    for (size_t k = m_entries.size(); k-- > 0;)
        if (m_entries[k].instance) return m_entries[k].instance;
    return nullptr;
}

// ---- Loading ----

namespace
{

// Sprite words keep a flag in bit 31 when none of bits 28-30 is set (so -1 stays -1).
int32_t SpriteIndex(uint32_t word)
{
    if ((word & 0x70000000u) == 0 && (word & 0x80000000u))
    {
        // 0x80000005, for example, gives sprite 5 and sets the global note.
        g_ObjectSpriteNote = true;
        return int32_t(word & 0x7fffffffu);
    }
    return int32_t(word);
}

} // namespace

// The reads follow the record's layout, each moving the cursor on, so their order must not change.
// On failure the fields read so far stay changed, while the name is set only at the end.
bool CObject::Load(DataReader& r, uint32_t entryOffset, uint8_t version)
{
    DataCursor c = r.Cursor(entryOffset);
    const char* text = c.Text();
    sprite = SpriteIndex(c.U32());
    flags = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL;
    if (!c.U32()) flags &= ~OBJECT_FLAG_VISIBLE;
    if (c.U32())
    {
        flags |= OBJECT_FLAG_MANAGED;
        g_ObjectSomeManaged = true;
    }
    if (c.U32()) flags |= OBJECT_FLAG_SOLID;
    depth = c.I32();
    if (c.U32()) flags |= OBJECT_FLAG_PERSISTENT;
    parentIndex = c.I32();
    mask = c.I32();
    // Records below version 6 hold no physics part, and those below 9 lack friction, awake and
    // kinematic, so these values stand for them.
    usesPhysics = sensor = kinematic = false;
    awake = true;
    shape = group = 0;
    density = restitution = linearDamping = angularDamping = 0;
    friction = 0.2f;
    vertices.clear();
    if (version >= 6)
    {
        usesPhysics = c.U32() != 0;
        sensor = c.U32() != 0;
        shape = c.I32();
        density = c.F32();
        restitution = c.F32();
        group = c.I32();
        linearDamping = c.F32();
        angularDamping = c.F32();
        uint32_t count = c.U32();
        // These three words lie between the vertex count and the vertices, so they must be read
        // before the loop.
        if (version >= 9)
        {
            friction = c.F32();
            awake = c.U32() != 0;
            kinematic = c.U32() != 0;
        }
        // Checked before memory is reserved. Each vertex takes 8 bytes, and the product is made in
        // 64 bits: a count of 0x20000000 would wrap to 0 in 32.
        if (uint64_t(count) * 8 > c.Remaining())
            return r.Fail("object " + std::string(text ? text : "") + " claims " + std::to_string(count) +
                          " physics vertices, more than the file holds");
        vertices.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            float x = c.F32();
            float y = c.F32();
            vertices.emplace_back(x, y);
        }
    }

    OffsetList types = c.List();
    // The position in the outer list is the event type; the subtype comes from each entry.
    for (uint32_t type = 0; type < types.Count() && r.Ok(); ++type)
    {
        OffsetList entries = r.List(types[type]);
        for (uint32_t i = 0; i < entries.Count() && r.Ok(); ++i)
        {
            DataCursor e = r.Cursor(entries[i]);
            int32_t subtype = e.I32();
            OffsetList actions = e.List();
            // Only the first action record counts; its ninth word is the handler's code index.
            int32_t codeIndex = actions.Count() ? r.I32(uint64_t(actions[0]) + 32) : -1;
            if (r.Ok()) AddOwnEvent(type, subtype, codeIndex);
        }
    }
    if (!r.Ok()) return false;
    SetName(text);
    return true;
}

void CObject::SetName(const char* text)
{
    if (text)
        name = text;
    else
        name.clear();
}

// ---- Events ----

CEvent* CObject::GetOwnEvent(uint32_t type, int32_t subtype) const
{
    CEvent* e = GetEvent(type, subtype);
    // The map mixes own and inherited handlers; the object index stored in the event tells them
    // apart.
    return e && e->objectIndex == index ? e : nullptr;
}

CEvent* CObject::AddOwnEvent(uint32_t type, int32_t subtype, int32_t codeIndex)
{
    RemoveOwnEvent(type, subtype);
    m_ownEvents.push_back(std::make_unique<CEvent>(codeIndex, index));
    CEvent* e = m_ownEvents.back().get();
    e->key = EventKey(type, subtype);
    // The map holds a bare pointer, while m_ownEvents owns the event and keeps it alive.
    events.Put(e->key, e);
    return e;
}

bool CObject::RemoveOwnEvent(uint32_t type, int32_t subtype)
{
    CEvent* own = GetOwnEvent(type, subtype);
    if (!own) return false;
    // The map entry goes before the event is destroyed, or it would be left pointing at freed
    // memory. A parent's handler for the same key does not come back by itself; InheritEvents has
    // to run again.
    events.Delete(ObjectEventKey{EventKey(type, subtype)});
    auto it = std::find_if(m_ownEvents.begin(), m_ownEvents.end(), [own](auto& p) { return p.get() == own; });
    m_ownEvents.erase(it);
    return true;
}

bool CObject::HasAncestor(int32_t ancestor) const
{
    // The walk starts at the parent, so an object is not its own ancestor.
    for (const CObject* o = parent; o; o = o->parent)
        if (o->index == ancestor) return true;
    return false;
}

void CObject::InheritEvents()
{
    // The parent's map already holds its own ancestors' handlers, nearest first.
    if (!parent) return;
    // Only what the parent's map holds now is taken over, so parents must be completed before
    // their children.
    parent->events.ForEach(
        [this](uint64_t key, CEvent* e)
        {
            if (!events.Has(key)) events.Put(key, e);
        });
}

void CObject::RemoveInheritedEvents()
{
    // The keys are collected first so that the map is not changed while ForEach walks it.
    std::vector<uint64_t> inherited;
    events.ForEach(
        [&](uint64_t key, CEvent* e)
        {
            if (e->objectIndex != index) inherited.push_back(key);
        });
    for (uint64_t key : inherited)
        events.Delete(ObjectEventKey{key});
}

void CObject::ResetToOwnEvents()
{
    events.ClearAll();
    for (auto& e : m_ownEvents)
        events.Put(e->key, e.get());
    // With the flag cleared, InheritCollisionEvents can widen again from the rebuilt map.
    flags &= ~OBJECT_FLAG_COLLISION_WIDENED;
}

namespace
{

// Gives every descendant of `target` that has no entry of its own the event, stopping below those that do (a walk
// with its own stack: object trees may be as deep as there are objects).
void WidenTo(CEventMap& events, const CObject& target, CEvent* event)
{
    std::vector<const CObject*> pending{&target};
    while (!pending.empty())
    {
        const CObject* at = pending.back();
        pending.pop_back();
        at->children.ForEach(
            [&](CObject* child)
            {
                uint64_t key = EventKey(uint32_t(EventType::Collision), child->index);
                // If object 3 has children 7 and 8 and there is already an entry for 8, only 7
                // gets the event, and the children of 8 are left to the entry for 8.
                if (events.Has(key)) return;
                events.Put(key, event);
                pending.push_back(child);
            });
    }
}

} // namespace

void CObject::InheritCollisionEvents()
{
    // The flag makes a second call do nothing until ResetToOwnEvents clears it.
    if (flags & OBJECT_FLAG_COLLISION_WIDENED) return;
    flags |= OBJECT_FLAG_COLLISION_WIDENED;

    // Entries added below are themselves reached through their target's children, so the walk uses the entries
    // as they stand now.
    std::vector<std::pair<int32_t, CEvent*>> collisions;
    events.ForEach(
        [&](uint64_t key, CEvent* e)
        {
            if (EventKeyType(key) == uint32_t(EventType::Collision)) collisions.emplace_back(EventKeySubtype(key), e);
        });
    for (auto [target, event] : collisions)
        if (CObject* x = Object_Get(target); x && x->children.m_numUsed > 0) WidenTo(events, *x, event);

    if (!parent) return;
    // The parent's entries come after this object's own widening, so they fill only the targets
    // still open; those naming an object that does not exist are left out.
    parent->events.ForEach(
        [this](uint64_t key, CEvent* e)
        {
            if (EventKeyType(key) != uint32_t(EventType::Collision)) return;
            if (Object_Exists(EventKeySubtype(key)) && !events.Has(key)) events.Put(key, e);
        });
}

void CObject::MarkKeptInTree()
{
    std::vector<CObject*> pending{this};
    while (!pending.empty())
    {
        CObject* o = pending.back();
        pending.pop_back();
        // An object with either flag stops the descent, so a branch marked earlier is not walked
        // again.
        if (o->flags & (OBJECT_FLAG_COLLISION | OBJECT_FLAG_KEPT_IN_TREE)) continue;
        o->flags |= OBJECT_FLAG_KEPT_IN_TREE;
        o->children.ForEach([&](CObject* child) { pending.push_back(child); });
    }
}

// ---- Instances ----

uint64_t g_ObjectListsGeneration = 0;
// Moves on when some object gets its first own instance or loses its last one, while
// g_ObjectListsGeneration moves with every call that adds or removes.
uint64_t g_ObjectPeopledGeneration = 0;

void CObject::AddInstance(CInstance* instance, uint64_t stamp)
{
    ++g_ObjectListsGeneration;
    // Tested before the append, because only the step from 0 to 1 counts; RemoveInstance tests
    // after its removal for the step back to 0.
    if (ownInstances.Count() == 0) ++g_ObjectPeopledGeneration;
    ownInstances.Append(instance, stamp);
    // The loop starts at the object itself, so its family list holds its own instances and those
    // of all its descendants. RemoveInstance must follow the same chain, so the parent may not
    // change in between.
    for (CObject* o = this; o; o = o->parent)
        o->familyInstances.Append(instance, stamp);
}

void CObject::RemoveInstance(CInstance* instance, uint64_t stamp)
{
    ++g_ObjectListsGeneration;
    if (ownInstances.Remove(instance, stamp) && ownInstances.Count() == 0) ++g_ObjectPeopledGeneration;
    for (CObject* o = this; o; o = o->parent)
        o->familyInstances.Remove(instance, stamp);
}
