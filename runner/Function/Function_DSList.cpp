// ds_list built-ins: only create and clear take the data-structure lock; the rest run on the main thread.
#include "Value/Value_Error.h"
#include "Function/Function_DS.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_List.h"

// Exposes CDS_List to scripts: a handle becomes a list pointer, the list method does the work, and
// the answer goes into result. Elements can carry a map or list mark as bits in their kind word,
// next to the type itself. The mark functions set and test those bits, and the setter that returns
// a value from the list strips them first. Without a list the operation is skipped, and only some
// functions set a default result beforehand.
#define DS_LIST_BUILTIN(name) void name(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)

namespace
{

CDS_List* ListArg(const DsArgs& a)
{
    return DsList_GetChecked(a.Int(0));
}

// A missing list or element leaves result unset, which differs from false, the answer for an
// element without the mark.
void IsMarked(RValue& result, const DsArgs& a, uint32_t mark)
{
    CDS_List* list = ListArg(a);
    if (list == nullptr) return;
    if (const RValue* item = list->Get(a.Int(1))) result.SetBool((item->kind & mark) != 0);
}

void MarkAs(RValue& result, const DsArgs& a, uint32_t mark)
{
    // The failure value is set first, so both early returns give -1.
    result.SetReal(-1);
    CDS_List* list = ListArg(a);
    if (list == nullptr) return;
    RValue* item = list->Get(a.Int(1));
    if (item == nullptr) return;
    // Get returns a pointer into the list, so this changes the stored element itself. The bit is
    // added to those already there; an earlier mark of the other kind is not removed.
    item->kind |= mark;
    DS_CopyOut(&result, *item);
}

} // namespace

DS_LIST_BUILTIN(F_DsListCreate)
{
    result.SetReal(DsList_Create());
    (void)argc;
    (void)args;
}

DS_LIST_BUILTIN(F_DsListDestroy)
{
    const int32_t handle = DsArgs{args, argc}.Int(0);
    int32_t count = 0;
    // Called only for the table size, which bounds the valid handles: with a count of 3, handles 0
    // to 2 pass and 3 is reported.
    DsList_Table(&count);
    if (handle < 0 || handle >= count)
    {
        Error_ReportText(DS_MISSING_HANDLE_ERROR);
        return;
    }
    DsList_Destroy(handle); // a freed handle: nothing
    (void)result;
}

DS_LIST_BUILTIN(F_DsListClear)
{
    // Taken before the lookup and held to the return, so finding the list and clearing it are one
    // step for other users of the lock.
    DsMutexGuard lock;
    if (CDS_List* list = ListArg({args, argc})) list->Clear();
    (void)result;
}

DS_LIST_BUILTIN(F_DsListCopy)
{
    const DsArgs a{args, argc};
    CDS_List* destination = ListArg(a);
    if (destination == nullptr) return;
    // The source is resolved before the copy starts, so a bad source handle leaves the destination
    // as it was.
    CDS_List* source = DsList_GetChecked(a.Int(1));
    if (source == nullptr) return;
    destination->Copy(source);
    (void)result;
}

DS_LIST_BUILTIN(F_DsListSize)
{
    result.SetReal(0);
    if (CDS_List* list = ListArg({args, argc})) result.SetReal(list->Size());
}

DS_LIST_BUILTIN(F_DsListEmpty)
{
    // Unlike size, this has no default: a bad handle leaves result untouched.
    if (CDS_List* list = ListArg({args, argc})) result.SetReal(list->Empty() ? 1 : 0);
}

DS_LIST_BUILTIN(F_DsListAdd)
{
    // At least one value must follow the handle; otherwise the call ends before the lookup.
    if (argc < 2)
    {
        Error_ReportText(DS_MISSING_HANDLE_ERROR);
        return;
    }
    const DsArgs a{args, argc};
    CDS_List* list = ListArg(a);
    if (list == nullptr) return;
    // Values are added in call order: with a handle and three values argc is 4, and i runs from 1
    // to 3.
    for (int i = 1; i < argc; ++i)
        list->Add(args[i]);
    (void)result;
}

DS_LIST_BUILTIN(F_DsListInsert)
{
    const DsArgs a{args, argc};
    if (CDS_List* list = ListArg(a)) list->Insert(a.Int(1), a[2]);
    (void)result;
}

DS_LIST_BUILTIN(F_DsListReplace)
{
    const DsArgs a{args, argc};
    if (CDS_List* list = ListArg(a)) list->Replace(a.Int(1), a[2]);
    (void)result;
}

DS_LIST_BUILTIN(F_DsListDelete)
{
    const DsArgs a{args, argc};
    if (CDS_List* list = ListArg(a)) list->Delete(a.Int(1));
    (void)result;
}

DS_LIST_BUILTIN(F_DsListFindIndex)
{
    const DsArgs a{args, argc};
    if (CDS_List* list = ListArg(a)) result.SetReal(list->FindIndex(a[1]));
}

DS_LIST_BUILTIN(F_DsListFindValue)
{
    const DsArgs a{args, argc};
    CDS_List* list = ListArg(a);
    if (list == nullptr) return;
    // Get gives null when there is no such element, and result then stays as it was.
    if (const RValue* item = list->Get(a.Int(1))) DS_CopyOut(&result, *item);
}

DS_LIST_BUILTIN(F_DsListIsMap)
{
    IsMarked(result, {args, argc}, DS_MAP_MARK);
}

DS_LIST_BUILTIN(F_DsListIsList)
{
    IsMarked(result, {args, argc}, DS_LIST_MARK);
}

DS_LIST_BUILTIN(F_DsListMarkAsList)
{
    MarkAs(result, {args, argc}, DS_LIST_MARK);
}

DS_LIST_BUILTIN(F_DsListMarkAsMap)
{
    MarkAs(result, {args, argc}, DS_MAP_MARK);
}

DS_LIST_BUILTIN(F_DsListSort)
{
    const DsArgs a{args, argc};
    if (CDS_List* list = ListArg(a)) list->Sort(a.Bool(1));
    (void)result;
}

DS_LIST_BUILTIN(F_DsListShuffle)
{
    if (CDS_List* list = ListArg({args, argc})) list->Shuffle();
    (void)result;
}

DS_LIST_BUILTIN(F_DsListWrite)
{
    if (CDS_List* list = ListArg({args, argc}))
    {
        char* text = list->WriteToString();
        result.SetString(text ? text : "");
        MemoryManager_Free(text);
    }
}

DS_LIST_BUILTIN(F_DsListRead)
{
    const DsArgs a{args, argc};
    const bool legacy = argc == 3 && a.Int(2) > 0;
    CDS_List* list = ListArg(a);
    if (list == nullptr) return;
    // A null text skips the read, so the list keeps its contents.
    if (const char* text = a.Text(1)) list->ReadFromString(text, legacy);
    (void)result;
}

DS_LIST_BUILTIN(F_DsListSet)
{
    const DsArgs a{args, argc};
    const int32_t handle = a.Int(0);
    CDS_List* list = DsList_GetChecked(handle);
    if (list == nullptr) return;
    const int32_t index = a.Int(1);
    // Only a negative index is stopped here; one past the end goes on to Set.
    if (index < 0)
    {
        g_MainConsole->Output("LIST %d index is negative (%d)\n", handle, index);
        return;
    }
    list->Set(index, a[2], nullptr);
    (void)result;
}

DS_LIST_BUILTIN(F_DsListSetPost)
{
    const DsArgs a{args, argc};
    CDS_List* list = ListArg(a);
    if (list == nullptr) return;
    list->Set(a.Int(1), a[2], &result);
    // The value handed back by Set may still carry a map or list mark, which must not travel on
    // with the script's copy.
    result.kind &= ~DS_MARKS;
}

DS_LIST_BUILTIN(F_DsListSetPre)
{
    const DsArgs a{args, argc};
    CDS_List* list = ListArg(a);
    if (list == nullptr) return;
    list->Set(a.Int(1), a[2], nullptr);
    // Returns the argument itself, not a fresh read of the element.
    result = a[2];
}
