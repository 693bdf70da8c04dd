// The "DS.." built-in family: ds_exists, ds_set_precision and the registration of all 136 data-structure built-ins.
#include "VM/VM_FunctionTable.h"
#include "Function/Function_DS.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Sequence.h"

void F_DsSetPrecision(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    // The argument is read as a real, so fractional precisions are kept. Nothing is stored in
    // result.
    DS_SetPrecision(DsArgs{args, argc}.Real(0));
    (void)result;
}

// Answers whether a handle is live for one particular kind of structure. The kind selects which
// lookup is used, so the same number can exist as a list and not as a map.
void F_DsExists(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    // Taken before the first lookup and held until the function returns, so the check runs under
    // the data-structure lock. The answer describes that moment only: once the lock is gone, the
    // structure may be destroyed.
    DsMutexGuard lock;
    const DsArgs a{args, argc};
    // The handle is converted once, before the kind is known, and the same value serves whichever
    // lookup is chosen.
    const int32_t handle = a.Int(0);
    // Starting from false means a branch has to prove the handle exists.
    bool exists = false;
    // The second argument is a plain number from the script, so the DsKind values are cast to
    // int32 for the comparison. Passing handle 3 with the number of DsKind::List asks
    // DsList_Get(3) and no other lookup.
    switch (a.Int(1))
    {
    // Each case only compares the lookup with null. The pointer is not kept, so nothing refers to
    // the structure after the lock is released.
    case int32_t(DsKind::Map):
        exists = DsMap_Get(handle) != nullptr;
        break;
    case int32_t(DsKind::List):
        exists = DsList_Get(handle) != nullptr;
        break;
    case int32_t(DsKind::Stack):
        exists = DsStack_Get(handle) != nullptr;
        break;
    case int32_t(DsKind::Queue):
        exists = DsQueue_Get(handle) != nullptr;
        break;
    case int32_t(DsKind::Grid):
        exists = DsGrid_Get(handle) != nullptr;
        break;
    case int32_t(DsKind::Priority):
        exists = DsPriority_Get(handle) != nullptr;
        break;
    // A number that matches no kind is not an error: exists stays false and the script receives 0.
    default:
        break;
    }
    // The answer is a real 1 or 0, whereas buffer_exists returns a bool.
    result.SetReal(exists ? 1 : 0);
}

namespace
{

// One row of the family's table. Both the registration loop and the name list read these rows, so
// a built-in is added in one place, and its position there decides its index.
struct DsBuiltin
{
    const char* name;
    // Each function must have the common built-in signature, since all of them are called through
    // this one pointer type.
    BuiltinFunctionPtr function;
    // The value -1 is used by ds_stack_push, ds_queue_enqueue, ds_list_add, ds_map_keys_to_array
    // and ds_map_values_to_array. Those functions have to rely on argc to learn how many values
    // came in.
    int32_t argumentCount; // -1: any number
};

// The registration order gives each built-in its index in the built-in table.
// clang-format off
constexpr DsBuiltin kBuiltins[] = {
    {"ds_set_precision", F_DsSetPrecision, 1},
    {"ds_exists", F_DsExists, 2},
    {"ds_stack_create", F_DsStackCreate, 0},
    {"ds_stack_destroy", F_DsStackDestroy, 1},
    {"ds_stack_clear", F_DsStackClear, 1},
    {"ds_stack_copy", F_DsStackCopy, 2},
    {"ds_stack_size", F_DsStackSize, 1},
    {"ds_stack_empty", F_DsStackEmpty, 1},
    {"ds_stack_push", F_DsStackPush, -1},
    {"ds_stack_pop", F_DsStackPop, 1},
    {"ds_stack_top", F_DsStackTop, 1},
    {"ds_stack_write", F_DsStackWrite, 1},
    {"ds_stack_read", F_DsStackRead, 2},
    {"ds_queue_create", F_DsQueueCreate, 0},
    {"ds_queue_destroy", F_DsQueueDestroy, 1},
    {"ds_queue_clear", F_DsQueueClear, 1},
    {"ds_queue_copy", F_DsQueueCopy, 2},
    {"ds_queue_size", F_DsQueueSize, 1},
    {"ds_queue_empty", F_DsQueueEmpty, 1},
    {"ds_queue_enqueue", F_DsQueueEnqueue, -1},
    {"ds_queue_dequeue", F_DsQueueDequeue, 1},
    {"ds_queue_head", F_DsQueueHead, 1},
    {"ds_queue_tail", F_DsQueueTail, 1},
    {"ds_queue_write", F_DsQueueWrite, 1},
    {"ds_queue_read", F_DsQueueRead, 2},
    {"ds_list_create", F_DsListCreate, 0},
    {"ds_list_destroy", F_DsListDestroy, 1},
    {"ds_list_clear", F_DsListClear, 1},
    {"ds_list_copy", F_DsListCopy, 2},
    {"ds_list_size", F_DsListSize, 1},
    {"ds_list_empty", F_DsListEmpty, 1},
    {"ds_list_add", F_DsListAdd, -1},
    {"ds_list_insert", F_DsListInsert, 3},
    {"ds_list_replace", F_DsListReplace, 3},
    {"ds_list_delete", F_DsListDelete, 2},
    {"ds_list_find_index", F_DsListFindIndex, 2},
    {"ds_list_find_value", F_DsListFindValue, 2},
    {"ds_list_is_map", F_DsListIsMap, 2},
    {"ds_list_is_list", F_DsListIsList, 2},
    {"ds_list_mark_as_list", F_DsListMarkAsList, 2},
    {"ds_list_mark_as_map", F_DsListMarkAsMap, 2},
    {"ds_list_sort", F_DsListSort, 2},
    {"ds_list_shuffle", F_DsListShuffle, 1},
    {"ds_list_write", F_DsListWrite, 1},
    {"ds_list_read", F_DsListRead, 2},
    {"ds_list_set", F_DsListSet, 3},
    {"ds_list_set_post", F_DsListSetPost, 3},
    {"ds_list_set_pre", F_DsListSetPre, 3},
    {"ds_map_create", F_DsMapCreate, 0},
    {"ds_map_destroy", F_DsMapDestroy, 1},
    {"ds_map_clear", F_DsMapClear, 1},
    {"ds_map_copy", F_DsMapCopy, 2},
    {"ds_map_size", F_DsMapSize, 1},
    {"ds_map_empty", F_DsMapEmpty, 1},
    {"ds_map_add", F_DsMapAdd, 3},
    {"ds_map_set", F_DsMapSet, 3},
    {"ds_map_set_pre", F_DsMapSetPre, 3},
    {"ds_map_set_post", F_DsMapSetPost, 3},
    {"ds_map_add_list", F_DsMapAddList, 3},
    {"ds_map_add_map", F_DsMapAddMap, 3},
    {"ds_map_replace", F_DsMapReplace, 3},
    {"ds_map_replace_list", F_DsMapReplaceList, 3},
    {"ds_map_replace_map", F_DsMapReplaceMap, 3},
    {"ds_map_delete", F_DsMapDelete, 2},
    {"ds_map_exists", F_DsMapExists, 2},
    {"ds_map_keys_to_array", F_DsMapKeysToArray, -1},
    {"ds_map_values_to_array", F_DsMapValuesToArray, -1},
    {"ds_map_find_value", F_DsMapFindValue, 2},
    {"ds_map_is_map", F_DsMapIsMap, 2},
    {"ds_map_is_list", F_DsMapIsList, 2},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2},
    {"ds_map_find_next", F_DsMapFindNext, 2},
    {"ds_map_find_first", F_DsMapFindFirst, 1},
    {"ds_map_find_last", F_DsMapFindLast, 1},
    {"ds_map_write", F_DsMapWrite, 1},
    {"ds_map_read", F_DsMapRead, 2},
    {"ds_map_secure_save", F_DsMapSecureSave, 2},
    {"ds_map_secure_load", F_DsMapSecureLoad, 1},
    {"ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1},
    {"ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2},
    {"ds_priority_create", F_DsPriorityCreate, 0},
    {"ds_priority_destroy", F_DsPriorityDestroy, 1},
    {"ds_priority_clear", F_DsPriorityClear, 1},
    {"ds_priority_copy", F_DsPriorityCopy, 2},
    {"ds_priority_size", F_DsPrioritySize, 1},
    {"ds_priority_empty", F_DsPriorityEmpty, 1},
    {"ds_priority_add", F_DsPriorityAdd, 3},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2},
    {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1},
    {"ds_priority_find_min", F_DsPriorityFindMin, 1},
    {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1},
    {"ds_priority_find_max", F_DsPriorityFindMax, 1},
    {"ds_priority_write", F_DsPriorityWrite, 1},
    {"ds_priority_read", F_DsPriorityRead, 2},
    {"ds_grid_create", F_DsGridCreate, 2},
    {"ds_grid_destroy", F_DsGridDestroy, 1},
    {"ds_grid_copy", F_DsGridCopy, 2},
    {"ds_grid_resize", F_DsGridResize, 3},
    {"ds_grid_width", F_DsGridWidth, 1},
    {"ds_grid_height", F_DsGridHeight, 1},
    {"ds_grid_clear", F_DsGridClear, 2},
    {"ds_grid_set", F_DsGridSet, 4},
    {"ds_grid_set_pre", F_DsGridSetPre, 4},
    {"ds_grid_set_post", F_DsGridSetPost, 4},
    {"ds_grid_add", F_DsGridAdd, 4},
    {"ds_grid_multiply", F_DsGridMultiply, 4},
    {"ds_grid_set_region", F_DsGridSetRegion, 6},
    {"ds_grid_add_region", F_DsGridAddRegion, 6},
    {"ds_grid_multiply_region", F_DsGridMultiplyRegion, 6},
    {"ds_grid_set_disk", F_DsGridSetDisk, 5},
    {"ds_grid_add_disk", F_DsGridAddDisk, 5},
    {"ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5},
    {"ds_grid_set_grid_region", F_DsGridSetGridRegion, 8},
    {"ds_grid_add_grid_region", F_DsGridAddGridRegion, 8},
    {"ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8},
    {"ds_grid_get", F_DsGridGet, 3},
    {"ds_grid_get_sum", F_DsGridGetSum, 5},
    {"ds_grid_get_max", F_DsGridGetMax, 5},
    {"ds_grid_get_min", F_DsGridGetMin, 5},
    {"ds_grid_get_mean", F_DsGridGetMean, 5},
    {"ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4},
    {"ds_grid_get_disk_max", F_DsGridGetDiskMax, 4},
    {"ds_grid_get_disk_min", F_DsGridGetDiskMin, 4},
    {"ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4},
    {"ds_grid_value_exists", F_DsGridValueExists, 6},
    {"ds_grid_value_x", F_DsGridValueX, 6},
    {"ds_grid_value_y", F_DsGridValueY, 6},
    {"ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5},
    {"ds_grid_value_disk_x", F_DsGridValueDiskX, 5},
    {"ds_grid_value_disk_y", F_DsGridValueDiskY, 5},
    {"ds_grid_shuffle", F_DsGridShuffle, 1},
    {"ds_grid_write", F_DsGridWrite, 1},
    {"ds_grid_read", F_DsGridRead, 2},
    {"ds_grid_sort", F_DsGridSort, 3},
};
// clang-format on
static_assert(sizeof kBuiltins / sizeof kBuiltins[0] == 136, "the data-structure family has 136 built-ins");

// Copies the name column into an array of its own, in table order, so that names[0] is
// "ds_set_precision" and names[1] is "ds_exists".
const char* const* Names()
{
    // Static storage keeps the array alive after the return. Its entries point at the string
    // literals in the table, so nothing here has to be freed.
    static const char* names[136];
    // The literal 136 is tied to the table by the assertion above: a row added without updating
    // the count stops the build, so the loop can neither run past the table nor miss its end.
    for (size_t i = 0; i < 136; ++i)
        names[i] = kBuiltins[i].name;
    return names;
}

} // namespace

// Registers the rows in table order and then sets up the release variants. Inserting a row
// anywhere but at the end moves the index of each built-in after it.
void DS_RegisterBuiltins()
{
    for (const DsBuiltin& b : kBuiltins)
        Builtin_Register(b.name, b.function, b.argumentCount);
    // This concerns ds_grid_set and ds_grid_get, so it runs after the loop, when both already have
    // their entries.
    DsGrid_InstallReleaseVariants();
}

// Gives the names in the same order in which DS_RegisterBuiltins registers them, so position i in
// the list matches the i-th built-in of this family.
const char* const* DS_BuiltinNames(int* count)
{
    // The count is optional, and null skips it.
    if (count) *count = 136;
    // The initialiser of a static local runs once, even with several threads, so the array is
    // filled on the first call and later calls return the same pointer.
    static const char* const* names = Names();
    return names;
}
