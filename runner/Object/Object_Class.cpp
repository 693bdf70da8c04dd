// Object records: loading an OBJT entry, own and inherited events, collision widening, instance lists.
#include "Object/Object_Class.h"

#include "VM/VM_CodeObject.h"
#include "Object/Object_Main.h"
#include "DataFile/DataImage.h"

#include <algorithm>

// ---- CEvent ----

CEvent::~CEvent()
{
    delete code;
}

// ---- CInstanceList ----

namespace
{

// Nodes of removed instances wait here for the next appends: instances deactivated and activated again every frame
// (the camera's region) move between the lists without going to the memory manager.
struct NodeCache
{
    static constexpr int32_t kKept = 1024;
    CInstanceNode* first = nullptr;
    int32_t count = 0;
};
NodeCache g_nodes;

CInstanceNode* TakeNode()
{
    CInstanceNode* node = g_nodes.first;
    if (!node) return new CInstanceNode;
    g_nodes.first = node->next;
    --g_nodes.count;
    *node = CInstanceNode{};
    return node;
}

void GiveNode(CInstanceNode* node)
{
    if (g_nodes.count >= NodeCache::kKept)
    {
        delete node;
        return;
    }
    node->next = g_nodes.first;
    g_nodes.first = node;
    ++g_nodes.count;
}

} // namespace

void CInstanceList::Append(CInstance* instance)
{
    CInstanceNode* node = TakeNode();
    node->instance = instance;
    node->previous = m_tail;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
    if (!m_index.m_elements) m_index.Init(16);
    m_index.Insert(instance, node);
}

CInstanceNode* CInstanceList::NodeOf(const CInstance* instance) const
{
    if (!m_index.m_elements) return nullptr;
    auto* entry = m_index.Find(instance);
    return entry ? entry->value : nullptr;
}

bool CInstanceList::Remove(CInstance* instance)
{
    auto* entry = m_index.Find(instance);
    if (!entry) return false;
    CInstanceNode* n = entry->value;
    m_index.Delete(instance);
    (n->previous ? n->previous->next : m_head) = n->next;
    (n->next ? n->next->previous : m_tail) = n->previous;
    GiveNode(n);
    --m_count;
    return true;
}

void CInstanceList::Clear()
{
    for (CInstanceNode* n = m_head; n;)
    {
        CInstanceNode* next = n->next;
        delete n;
        n = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
    m_index.FreeElements();
}

// ---- Loading ----

namespace
{

// Sprite words keep a flag in bit 31 when none of bits 28-30 is set (so -1 stays -1).
int32_t SpriteIndex(uint32_t word)
{
    if ((word & 0x70000000u) == 0 && (word & 0x80000000u))
    {
        g_ObjectSpriteNote = true;
        return int32_t(word & 0x7fffffffu);
    }
    return int32_t(word);
}

} // namespace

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
        if (version >= 9)
        {
            friction = c.F32();
            awake = c.U32() != 0;
            kinematic = c.U32() != 0;
        }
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
    return e && e->objectIndex == index ? e : nullptr;
}

CEvent* CObject::AddOwnEvent(uint32_t type, int32_t subtype, int32_t codeIndex)
{
    RemoveOwnEvent(type, subtype);
    m_ownEvents.push_back(std::make_unique<CEvent>(codeIndex, index));
    CEvent* e = m_ownEvents.back().get();
    e->key = EventKey(type, subtype);
    events.Put(e->key, e);
    return e;
}

bool CObject::RemoveOwnEvent(uint32_t type, int32_t subtype)
{
    CEvent* own = GetOwnEvent(type, subtype);
    if (!own) return false;
    events.Delete(ObjectEventKey{EventKey(type, subtype)});
    auto it = std::find_if(m_ownEvents.begin(), m_ownEvents.end(), [own](auto& p) { return p.get() == own; });
    m_ownEvents.erase(it);
    return true;
}

bool CObject::HasAncestor(int32_t ancestor) const
{
    for (const CObject* o = parent; o; o = o->parent)
        if (o->index == ancestor) return true;
    return false;
}

void CObject::InheritEvents()
{
    // The parent's map already holds its own ancestors' handlers, nearest first.
    if (!parent) return;
    parent->events.ForEach(
        [this](uint64_t key, CEvent* e)
        {
            if (!events.Has(key)) events.Put(key, e);
        });
}

void CObject::RemoveInheritedEvents()
{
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
                if (events.Has(key)) return;
                events.Put(key, event);
                pending.push_back(child);
            });
    }
}

} // namespace

void CObject::InheritCollisionEvents()
{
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
        if (o->flags & (OBJECT_FLAG_COLLISION | OBJECT_FLAG_KEPT_IN_TREE)) continue;
        o->flags |= OBJECT_FLAG_KEPT_IN_TREE;
        o->children.ForEach([&](CObject* child) { pending.push_back(child); });
    }
}

// ---- Instances ----

uint64_t g_ObjectListsGeneration = 0;

void CObject::AddInstance(CInstance* instance)
{
    ++g_ObjectListsGeneration;
    ownInstances.Append(instance);
    for (CObject* o = this; o; o = o->parent)
        o->familyInstances.Append(instance);
}

void CObject::RemoveInstance(CInstance* instance)
{
    ++g_ObjectListsGeneration;
    ownInstances.Remove(instance);
    for (CObject* o = this; o; o = o->parent)
        o->familyInstances.Remove(instance);
}
