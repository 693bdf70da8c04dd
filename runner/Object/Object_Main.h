// Object table: the "OBJT" reader, parents and inherited event maps, the internal object, lookups by index and name.
#pragma once

#include "Object/Object_Class.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCode;
class DataImage;
struct DataChunk;
struct DataError;

// Engine-wide notes the reader makes: some object is rollback-managed; some sprite word carried the top-bit flag.
extern bool g_ObjectSomeManaged;
extern bool g_ObjectSpriteNote;

// Empties the object table (count 0).
void Object_Init();

// Reads "OBJT" (`version`: the header's format version): every entry, then the resolution (parents, inherited
// events, collision widening), then the internal object at index = number of entries, named
// "__QoInternalObject__<n>". The object count becomes n + 1. False with the error naming the chunk, and the table
// left empty, when an entry lies outside the file or the parents form a loop.
bool ReadObjectChunk(const DataImage& image, const DataChunk& chunk, uint8_t version, DataError& error);

// Links parents, inherits events and widens collision events for the whole table; logs the time spent. False (with
// the reason in `problem`) when a parent chain loops, in which case no parents are linked.
bool Object_ResolveParentsAndEvents(std::string* problem = nullptr);

// Makes the code object of every event from its code index through `makeCode` (null: none); events that already
// have one keep it. The binding of the compiled game calls this once the code table is known.
void Object_BindEvents(CCode* (*makeCode)(int32_t codeIndex));

// Logs "Preparing %d objects:\n".
bool Object_Prepare();

int32_t Object_Count();
// Changes whenever an object is added, deleted or the table emptied (caches of object pointers compare it).
uint32_t Object_TableGeneration();
int32_t Object_InternalIndex();
// The object table by index (owned by Object_Main.cpp; read it through Object_Get). Inline: every dispatch and pass
// asks for an instance's object.
extern std::vector<std::unique_ptr<CObject>> g_ObjectTable;
inline CObject* Object_Get(int32_t index)
{
    if (index < 0 || size_t(index) >= g_ObjectTable.size()) return nullptr;
    return g_ObjectTable[size_t(index)].get();
}
bool Object_Exists(int32_t index);
// The name, or "<undefined>" when there is no such object.
const char* Object_GetName(int32_t index);
// The first object, by index, whose name equals `name` byte for byte; -1 when none.
int32_t Object_Find(const char* name);
// A new internal object at the next index, named after its index; returns the index.
int32_t Object_Add();
// Removes and deletes the record. Entries of other objects that pointed at its events are removed (they then
// inherit again) and its children lose their parent, so nothing is left pointing at the deleted record.
void Object_Delete(int32_t index);
// How Object_SetParent ended.
enum class ObjectParentChange : uint8_t
{
    Changed,
    Unchanged,     // the object is its own parent, or there is no such object
    MissingParent, // a parent index of 0 or more names no object
    Cycle,         // the object is the parent or one of the parent's ancestors
};
// Makes `parent` the object's parent (a negative index: none, stored as -1). The instances of the object and of its
// descendants move to the family lists of the new ancestors, every event map is made again from the objects' own
// events as the tree now stands (inheritance and collision widening), and the per-event lists are rebuilt. A
// refused change leaves everything as it was.
ObjectParentChange Object_SetParent(int32_t index, int32_t parent);
// Makes every event map again from the objects' own events: inheritance, parents first, then collision widening.
void Object_RebuildEventMaps();
// Whether an instance of the object, or of any of its descendants, exists, or another object names it as parent.
bool Object_InUse(int32_t index);
// Empties both instance lists of every object.
void Object_ClearAllInstanceLists();
// Deletes every record.
void Object_Shutdown();
