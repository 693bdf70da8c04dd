// ds_map built-ins: every one holds the data-structure lock from its first argument read to its return.
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Function/Function_DS.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"

// Exposes CDS_Map to scripts under one shared lock, taken either in the built-in or in the helper
// it forwards to. A handle is resolved to a map, the map method runs, and its answer is copied
// into result while the lock is still held, since entry pointers refer to the map's own storage.
// Nested maps and lists are stored as plain handles with a mark bit in the kind word. The add and
// replace functions return 1 or 0, while many lookups leave result untouched when nothing is
// found.
#define DS_MAP_BUILTIN(name) void name(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)

namespace
{

// The map named by argument 0, or null after the missing-handle error.
CDS_Map* MapArg(const DsArgs& a)
{
    // Takes no lock itself; the caller must already hold it and keep it for as long as the pointer
    // is used.
    return DsMap_GetChecked(a.Int(0));
}

// A null entry, meaning no match or no further key, leaves result unchanged. The flag selects the
// key or the value.
void SetEntryPart(RValue& result, const DsMapEntry* entry, bool key)
{
    if (entry) DS_CopyOut(&result, key ? entry->key : entry->value);
}

// The handle of argument 2 for the add_list and add_map family: a plain number naming a structure of the kind.
bool NestedHandle(const RValue& v, bool map)
{
    // Compares the whole kind word, so a real that already carries a mark is refused, as is a
    // number of another kind.
    if (v.kind != KindWord(ValueKind::Real)) return false;
    // The fraction is dropped: 3.7 names structure 3.
    const int32_t h = Real_TruncateToInt32(v.val);
    return map ? DsMap_Get(h) != nullptr : DsList_Get(h) != nullptr;
}

void AddNested(RValue& result, const DsArgs& a, bool map)
{
    // Every early return below reports 0, as does a refusal by Add.
    result.SetReal(0);
    DsMutexGuard lock;
    CDS_Map* target = MapArg(a);
    if (target == nullptr) return;
    if (!NestedHandle(a[2], map))
    {
        Error_ReportText(map ? "Invalid map index for value" : "Invalid list index for value");
        return;
    }
    // A new value is built from the number, so the mark lands on this copy and not on the script's
    // argument.
    RValue v(a[2].val);
    v.kind |= map ? DS_MAP_MARK : DS_LIST_MARK;
    result.SetReal(target->Add(a[1], v) ? 1 : 0);
}

// Looser than AddNested about the value: argument 2 is converted by a.Int instead of having to be
// a plain real.
void ReplaceNested(RValue& result, const DsArgs& a, bool map)
{
    result.SetReal(0);
    DsMutexGuard lock;
    const int32_t self = a.Int(0);
    CDS_Map* target = DsMap_GetChecked(self);
    if (target == nullptr) return;
    const int32_t h = a.Int(2);
    // Stops a map from becoming its own value. The test applies to maps only, because maps and
    // lists have separate tables: list 3 may be stored in map 3.
    if (map && h == self)
    {
        Error_ReportText("Unable to use same map for replace");
        return;
    }
    if (map ? DsMap_Get(h) == nullptr : DsList_Get(h) == nullptr)
    {
        Error_ReportText(map ? "Invalid map index for value" : "Invalid list index for value");
        return;
    }
    RValue v = a[2];
    // Keeps the low 28 bits of the kind word and clears the top four before setting the mark;
    // 0x80000005, for example, becomes 5 first.
    v.kind = (v.kind & 0x0FFFFFFFu) | (map ? DS_MAP_MARK : DS_LIST_MARK);
    result.SetReal(target->Replace(a[1], v) ? 1 : 0);
    // The copy came from an argument of unrestricted kind, so it is released here. AddNested
    // builds its value from a bare number and has nothing to release.
    v.Free();
}

void ToArray(RValue& result, const DsArgs& a, bool keys)
{
    // Remains the answer for a bad handle or a second argument that is not an array. It also
    // remains for an empty map without a second argument, as the loop then writes no element.
    result.SetUndefined();
    DsMutexGuard lock;
    CDS_Map* map = MapArg(a);
    if (map == nullptr) return;
    int32_t position = 0;
    if (a.argc >= 2)
    {
        if (!a[1].Is(ValueKind::Array))
        {
            Error_Report("expected array got %s\n", a[1].KindName());
            return;
        }
        result = a[1];
        result.kind &= ~DS_MARKS;
        // Entries are appended after the existing elements: an array of length 2 and a map of
        // three entries fill positions 2, 3 and 4.
        position = result.pArray ? result.pArray->m_length : 0;
    }
    // Keys and values use the same walk, so for an unchanged map the two arrays line up by
    // position.
    for (DsMapEntry* e = map->FindFirst(); e; e = map->Next(e))
    {
        RValue* slot = Array_GetElementForWrite(&result, position++);
        DS_CopyOut(slot, keys ? e->key : e->value);
    }
}

} // namespace

DS_MAP_BUILTIN(F_DsMapCreate)
{
    DsMutexGuard lock;
    // The bucket count is read only when exactly one argument is passed; otherwise it is 256.
    const int32_t buckets = argc == 1 ? DsArgs{args, argc}.Int(0) : 256;
    result.SetReal(DsMap_CreateMap(buckets));
}

DS_MAP_BUILTIN(F_DsMapDestroy)
{
    DsMutexGuard lock;
    const int32_t handle = DsArgs{args, argc}.Int(0);
    int32_t count = 0;
    DsMap_Table(&count);
    // Handles from 0 to count - 1 pass. The lock spans this test and the destroy, so the table
    // size cannot change in between through another holder.
    if (handle < 0 || handle >= count)
    {
        Error_ReportText(DS_MISSING_HANDLE_ERROR);
        return;
    }
    DsMap_Destroy(handle); // a freed handle: nothing
    (void)result;
}

DS_MAP_BUILTIN(F_DsMapClear)
{
    DsMutexGuard lock;
    if (CDS_Map* map = MapArg({args, argc})) map->Clear();
    (void)result;
}

DS_MAP_BUILTIN(F_DsMapCopy)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    CDS_Map* destination = MapArg(a);
    if (destination == nullptr) return;
    // Both maps are resolved under the same lock before the destination is changed.
    CDS_Map* source = DsMap_GetChecked(a.Int(1));
    if (source == nullptr) return;
    destination->Copy(*source);
    (void)result;
}

DS_MAP_BUILTIN(F_DsMapSize)
{
    DsMutexGuard lock;
    if (CDS_Map* map = MapArg({args, argc})) result.SetReal(map->Size());
}

DS_MAP_BUILTIN(F_DsMapEmpty)
{
    DsMutexGuard lock;
    if (CDS_Map* map = MapArg({args, argc})) result.SetReal(map->Empty() ? 1 : 0);
}

DS_MAP_BUILTIN(F_DsMapAdd)
{
    result.SetReal(0);
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    // Gives 1 when Add accepts the pair and 0 when it does not, or when there is no map.
    if (CDS_Map* map = MapArg(a)) result.SetReal(map->Add(a[1], a[2]) ? 1 : 0);
}

DS_MAP_BUILTIN(F_DsMapSet)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    // The null third argument means that the earlier value is not wanted.
    if (CDS_Map* map = MapArg(a)) map->Set(a[1], a[2], nullptr);
    (void)result;
}

DS_MAP_BUILTIN(F_DsMapSetPre)
{
    const DsArgs a{args, argc};
    // Assigned before the lookup, so the new value is returned even if the handle names no map.
    // The list counterpart assigns it only after finding its list.
    result = a[2];
    DsMutexGuard lock;
    if (CDS_Map* map = MapArg(a)) map->Set(a[1], a[2], nullptr);
}

DS_MAP_BUILTIN(F_DsMapSetPost)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    if (CDS_Map* map = MapArg(a))
    {
        map->Set(a[1], a[2], &result);
        // Removes the map and list marks from the returned value. It sits inside the branch
        // because result is written only when the map exists.
        result.kind &= ~DS_MARKS;
    }
}

DS_MAP_BUILTIN(F_DsMapAddList)
{
    AddNested(result, {args, argc}, false);
}

DS_MAP_BUILTIN(F_DsMapAddMap)
{
    AddNested(result, {args, argc}, true);
}

DS_MAP_BUILTIN(F_DsMapReplace)
{
    result.SetReal(0);
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    if (CDS_Map* map = MapArg(a)) result.SetReal(map->Replace(a[1], a[2]) ? 1 : 0);
}

DS_MAP_BUILTIN(F_DsMapReplaceList)
{
    ReplaceNested(result, {args, argc}, false);
}

DS_MAP_BUILTIN(F_DsMapReplaceMap)
{
    ReplaceNested(result, {args, argc}, true);
}

DS_MAP_BUILTIN(F_DsMapDelete)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    if (CDS_Map* map = MapArg(a)) map->Delete(a[1]);
    (void)result;
}

DS_MAP_BUILTIN(F_DsMapExists)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    if (CDS_Map* map = MapArg(a)) result.SetReal(map->Exists(a[1]) ? 1 : 0);
}

DS_MAP_BUILTIN(F_DsMapKeysToArray)
{
    ToArray(result, {args, argc}, true);
}

DS_MAP_BUILTIN(F_DsMapValuesToArray)
{
    ToArray(result, {args, argc}, false);
}

DS_MAP_BUILTIN(F_DsMapFindValue)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    if (CDS_Map* map = MapArg(a)) SetEntryPart(result, map->Find(a[1]), false);
}

DS_MAP_BUILTIN(F_DsMapIsMap)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    // The answer is set only if both the map and the key exist; a missing key therefore differs
    // from false.
    if (CDS_Map* map = MapArg(a))
        if (const DsMapEntry* e = map->Find(a[1])) result.SetBool((e->value.kind & DS_MAP_MARK) != 0);
}

DS_MAP_BUILTIN(F_DsMapIsList)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    if (CDS_Map* map = MapArg(a))
        if (const DsMapEntry* e = map->Find(a[1])) result.SetBool((e->value.kind & DS_LIST_MARK) != 0);
}

// Returns the neighbouring key, not its value, so a script can feed the result into the next call
// and walk the map.
DS_MAP_BUILTIN(F_DsMapFindPrevious)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    if (CDS_Map* map = MapArg(a)) SetEntryPart(result, map->FindPrevious(a[1]), true);
}

DS_MAP_BUILTIN(F_DsMapFindNext)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    if (CDS_Map* map = MapArg(a)) SetEntryPart(result, map->FindNext(a[1]), true);
}

DS_MAP_BUILTIN(F_DsMapFindFirst)
{
    DsMutexGuard lock;
    if (CDS_Map* map = MapArg({args, argc})) SetEntryPart(result, map->FindFirst(), true);
}

DS_MAP_BUILTIN(F_DsMapFindLast)
{
    DsMutexGuard lock;
    if (CDS_Map* map = MapArg({args, argc})) SetEntryPart(result, map->FindLast(), true);
}

DS_MAP_BUILTIN(F_DsMapWrite)
{
    DsMutexGuard lock;
    if (CDS_Map* map = MapArg({args, argc}))
    {
        // The text is owned here and must outlive the SetString call, hence the free at the end.
        char* text = map->WriteToString();
        result.SetString(text ? text : "");
        MemoryManager_Free(text);
    }
}

DS_MAP_BUILTIN(F_DsMapRead)
{
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    if (argc == 3) (void)a.Int(2); // the legacy flag of the other readers: the map form has no legacy values
    if (CDS_Map* map = MapArg(a)) map->ReadFromString(a.Text(1));
    (void)result;
}
