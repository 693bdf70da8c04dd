// Object table: OBJT loading, parent links with loop refusal, event inheritance, the internal object, lookups.
#include "Object/Object_Main.h"

#include "Object/Object_EventLists.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "DataFile/DataFile.h"

#include <cstring>
#include <vector>

bool g_ObjectSomeManaged = false;
bool g_ObjectSpriteNote = false;

// Indexed by object index; a null slot has no object. Walking it in index order is the table order.
std::vector<std::unique_ptr<CObject>> g_ObjectTable;

namespace
{

// The next index to hand out. It covers empty slots as well, and deleting an object does not lower
// it.
int32_t g_count = 0;
int32_t g_internalIndex = -1;

std::string InternalName(int32_t index)
{
    return "__QoInternalObject__" + std::to_string(index);
}

// Goes up when the table is cleared or an object is put in or deleted, so a holder of object
// pointers can tell that they may have gone stale.
uint32_t g_tableGeneration = 0;

// Takes ownership and destroys whatever object stood at that index. Slots skipped by the resize
// stay null; g_count is left to the caller.
void Put(std::unique_ptr<CObject> object)
{
    ++g_tableGeneration;
    ++g_ObjectListsGeneration;
    ++g_ObjectPeopledGeneration;
    size_t i = size_t(object->index);
    if (g_ObjectTable.size() <= i) g_ObjectTable.resize(i + 1);
    g_ObjectTable[i] = std::move(object);
}

// The callback must not put objects into the table, as a resize would invalidate the loop's
// iterators.
template <class F> void ForEachObject(F&& f)
{
    for (auto& o : g_ObjectTable)
        if (o) f(*o);
}

// The objects with every parent before its children (one walk up per object, each object visited once), or, when a
// parent chain comes back to an object on it, that object in `looping` and no order.
std::vector<CObject*> ParentsFirst(const CObject** looping)
{
    enum : uint8_t
    {
        kNew,
        kOnPath,
        kPlaced
    };
    std::vector<uint8_t> state(g_ObjectTable.size(), kNew);
    std::vector<CObject*> order, path;
    order.reserve(g_ObjectTable.size());
    for (auto& o : g_ObjectTable)
    {
        if (!o || state[size_t(o->index)] != kNew) continue;
        path.clear();
        CObject* a = o.get();
        // The walk up ends at a root, at an ancestor placed by an earlier walk, or at an object
        // already on this path.
        for (; a && state[size_t(a->index)] == kNew; a = a->parent)
        {
            state[size_t(a->index)] = kOnPath;
            path.push_back(a);
        }
        // Still being on the path means the chain closed on itself: with 4 under 6 and 6 under 4,
        // the walk marks both and meets 4 again. An ancestor that is already placed is no loop.
        if (a && state[size_t(a->index)] == kOnPath)
        {
            *looping = a;
            return {};
        }
        // The path runs from child to root, so it is added backwards: 5, 3, 1 is placed as 1, 3,
        // 5.
        for (auto it = path.rbegin(); it != path.rend(); ++it)
        {
            state[size_t((*it)->index)] = kPlaced;
            order.push_back(*it);
        }
    }
    return order;
}

} // namespace

uint32_t Object_TableGeneration()
{
    return g_tableGeneration;
}

void Object_Init()
{
    ++g_tableGeneration;
    ++g_ObjectListsGeneration;
    ++g_ObjectPeopledGeneration;
    g_ObjectTable.clear();
    g_count = 0;
    g_internalIndex = -1;
}

bool ReadObjectChunk(const DataImage& image, const DataChunk& chunk, uint8_t version, DataError& error)
{
    // The old table goes first, so a failed read leaves an empty table rather than the previous
    // one.
    Object_Init();
    DataReader r = chunk.Reader(image);
    OffsetList entries = r.PayloadList();
    for (uint32_t i = 0; i < entries.Count() && r.Ok(); ++i)
    {
        // A zero offset leaves a hole, and later entries keep their own number as index, which
        // parent indices rely on.
        if (!entries[i]) continue;
        auto o = std::make_unique<CObject>(int32_t(i));
        if (o->Load(r, entries[i], version)) Put(std::move(o));
    }
    std::string problem;
    // A parent loop is handed to the reader as its error, so that it takes the same way out as a
    // read fault.
    if (r.Ok() && !Object_ResolveParentsAndEvents(&problem)) r.Fail(problem);
    if (!r.Ok())
    {
        error = r.Error();
        Object_Init();
        return false;
    }
    // The internal object takes the index after the last entry and is added after the links are
    // made. With 40 entries it gets index 40 and the count becomes 41.
    g_internalIndex = int32_t(entries.Count());
    auto internal = std::make_unique<CObject>(g_internalIndex);
    internal->SetName(InternalName(g_internalIndex).c_str());
    Put(std::move(internal));
    g_count = g_internalIndex + 1;
    return true;
}

bool Object_ResolveParentsAndEvents(std::string* problem)
{
    ForEachObject(
        [](CObject& o)
        {
            if (o.parentIndex < 0 || o.parentIndex > 99999) return;
            CObject* p = Object_Get(o.parentIndex);
            // The object keeps its parentIndex although no link is made; Object_InUse looks for
            // such names.
            if (!p) return;
            o.parent = p;
            p->children.Insert(o.index, &o);
        });
    // A loop would send every walk up the parents round for ever: refuse it before anything walks.
    const CObject* looping = nullptr;
    std::vector<CObject*> order = ParentsFirst(&looping);
    if (looping)
    {
        if (problem)
            *problem = "object " + looping->name + " (" + std::to_string(looping->index) +
                       ") is its own ancestor through its parents";
        // Takes back all the links, so that no later walk up the parents can run into the loop.
        ForEachObject(
            [](CObject& o)
            {
                o.parent = nullptr;
                o.children.ClearAll();
            });
        return false;
    }

    int64_t start = Timing_GetMicroseconds();
    // Parents first: each object takes its parent's complete map and widening, so deep chains cost one pass.
    for (CObject* o : order)
        o->InheritEvents();
    // A separate pass, so that widening starts once every object has its inherited handlers.
    for (CObject* o : order)
        o->InheritCollisionEvents();
    g_DebugConsole->Output("Collision Event time(microsecs)=%ld\n", long(Timing_GetMicroseconds() - start));
    return true;
}

void Object_BindEvents(CCode* (*makeCode)(int32_t codeIndex))
{
    if (!makeCode) return;
    ForEachObject(
        [makeCode](CObject& o)
        {
            // Binding the defining object's record is enough, as inherited entries point at the
            // same CEvent. Records that already have code are skipped, so a repeated call does not
            // replace it.
            for (auto& e : o.OwnEvents())
                if (!e->code && e->codeIndex != -1) e->code = makeCode(e->codeIndex);
        });
}

bool Object_Prepare()
{
    g_DebugConsole->Output("Preparing %d objects:\n", g_count);
    return true;
}

int32_t Object_Count()
{
    return g_count;
}

int32_t Object_InternalIndex()
{
    return g_internalIndex;
}

bool Object_Exists(int32_t index)
{
    return Object_Get(index) != nullptr;
}

const char* Object_GetName(int32_t index)
{
    CObject* o = Object_Get(index);
    return o ? o->name.c_str() : "<undefined>";
}

// Exact comparison in index order: when names repeat, the lowest index wins.
int32_t Object_Find(const char* name)
{
    if (!name) return -1;
    for (auto& o : g_ObjectTable)
        if (o && o->name == name) return o->index;
    return -1;
}

// Takes the index at the end of the table and does not reuse the slot of a deleted object.
int32_t Object_Add()
{
    int32_t index = g_count;
    auto o = std::make_unique<CObject>(index);
    o->SetName(InternalName(index).c_str());
    Put(std::move(o));
    g_count = index + 1;
    return index;
}

void Object_Delete(int32_t index)
{
    CObject* gone = Object_Get(index);
    if (!gone) return;
    if (gone->parent) gone->parent->children.Delete(index);
    std::vector<CObject*> affected;
    ForEachObject(
        [&](CObject& o)
        {
            if (&o == gone) return;
            if (o.parent == gone)
            {
                o.parent = nullptr;
                o.parentIndex = -1;
            }
            // Keys are gathered first and deleted afterwards, because deleting during ForEach
            // would change the slots it is walking.
            std::vector<uint64_t> keys;
            o.events.ForEach(
                [&](uint64_t key, CEvent* e)
                {
                    if (e->objectIndex == index) keys.push_back(key);
                });
            for (uint64_t key : keys)
                o.events.Delete(ObjectEventKey{key});
            if (!keys.empty()) affected.push_back(&o);
        });
    // The object owns its CEvent records, so they die here; the other maps must have dropped their
    // entries for them by now. The slot stays null and other indices do not move.
    g_ObjectTable[size_t(index)].reset();
    ++g_tableGeneration;
    ++g_ObjectListsGeneration;
    ++g_ObjectPeopledGeneration;
    // Asks the present parent for the keys just freed; entries that remain are kept, since
    // inheriting fills in missing keys alone.
    for (CObject* o : affected)
        o->InheritEvents();
}

ObjectParentChange Object_SetParent(int32_t index, int32_t parentIndex)
{
    CObject* o = Object_Get(index);
    if (index == parentIndex || !o) return ObjectParentChange::Unchanged;
    CObject* p = nullptr;
    if (parentIndex >= 0)
    {
        p = Object_Get(parentIndex);
        if (!p) return ObjectParentChange::MissingParent;
        // If object 8 descends from 5, making 8 the parent of 5 would close a loop. All refusals
        // come before the first change, so a refused call leaves everything as it was.
        if (p->HasAncestor(index)) return ObjectParentChange::Cycle;
    }
    // The family's instances leave the old ancestors' lists and join the new ones'.
    std::vector<CInstanceList::Entry> family;
    {
        // The entries are copied with their stamps, and the block ends the walk before any list is
        // changed.
        const CInstanceList::Walk walk(o->familyInstances);
        for (int32_t at = walk.begin().Place(); at < o->familyInstances.Places();
             at = o->familyInstances.NextPlace(at + 1))
            family.push_back(o->familyInstances.At(at));
    }
    // Must run before the parent link changes, as it follows the old chain. The object's own
    // family list stays as it is, because its descendants have not changed.
    for (CObject* a = o->parent; a; a = a->parent)
        for (const CInstanceList::Entry& e : family)
            a->familyInstances.Remove(e.instance, e.stamp);
    if (o->parent) o->parent->children.Delete(index);
    o->parent = p;
    o->parentIndex = p ? parentIndex : -1;
    if (p) p->children.Insert(index, o);
    // Instances keep their old stamps, so removal by stamp still finds them, even where they now
    // stand after later ones.
    for (CObject* a = p; a; a = a->parent)
        for (const CInstanceList::Entry& e : family)
            a->familyInstances.Append(e.instance, e.stamp);
    // Maps before lists: CreateEventLists reads its members from the rebuilt maps.
    Object_RebuildEventMaps();
    CreateEventLists();
    return ObjectParentChange::Changed;
}

void Object_RebuildEventMaps()
{
    // Inherited entries must all go first; InheritEvents skips keys that are present, so handlers
    // of a former ancestor would otherwise stay.
    ForEachObject([](CObject& o) { o.ResetToOwnEvents(); });
    const CObject* looping = nullptr;
    std::vector<CObject*> order = ParentsFirst(&looping);
    for (CObject* o : order)
        o->InheritEvents();
    for (CObject* o : order)
        o->InheritCollisionEvents();
}

// True while the object or a descendant has instances, or while another object is linked to it or
// names it as parent.
bool Object_InUse(int32_t index)
{
    CObject* o = Object_Get(index);
    if (!o) return false;
    if (o->familyInstances.Count() > 0 || o->children.m_numUsed > 0) return true;
    // Objects read from the file may name a parent whose link was never made (a parent index is all they keep).
    bool named = false;
    ForEachObject(
        [&](CObject& other)
        {
            if (&other != o && other.parentIndex == index) named = true;
        });
    return named;
}

// Own and family lists are cleared together, since an instance stands in both, and in its
// ancestors' family lists too.
void Object_ClearAllInstanceLists()
{
    ++g_ObjectListsGeneration;
    ++g_ObjectPeopledGeneration;
    ForEachObject(
        [](CObject& o)
        {
            o.ownInstances.Clear();
            o.familyInstances.Clear();
        });
}

void Object_Shutdown()
{
    Object_Init();
}
