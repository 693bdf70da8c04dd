// Data-structure built-ins: the "DS.." family registrar, the built-ins of every kind and their shared argument reader.
#pragma once

#include "Value/Value_Builtin.h"

#include <cstdint>

// Registers the 136 data-structure built-ins in their fixed order (the "DS.." step of the start-up).
void DS_RegisterBuiltins();
// The names in registration order (tests).
const char* const* DS_BuiltinNames(int* count);

// Gives the release-mode switch the checked and the unchecked ds_grid_set and ds_grid_get.
void DsGrid_InstallReleaseVariants();

// The arguments of a built-in: arguments the call did not pass read as undefined.
struct DsArgs
{
    // The struct is a view on the caller's arguments: it owns nothing and must not be kept beyond
    // the call of the built-in.
    RValue* args;
    // This is the number of arguments really passed. It may be smaller than the index being read,
    // which is why the accessors go through Builtin_ArgArray and do not index args directly.
    int argc;

    // The helper is told the index that will be read and returns an array in which that index is
    // valid. With argc 1 and n 2, args[2] would lie outside the passed arguments, while this form
    // reads as undefined.
    const RValue& operator[](int n) const { return Builtin_ArgArray(args, argc, n)[n]; }
    // Returns the start of the array and not the element: argument n is At(n)[n]. Dereferencing
    // the result directly gives argument 0.
    RValue* At(int n) const { return Builtin_ArgArray(args, argc, n); }
    // The index appears twice because the readers take the array and the index separately. Passing
    // At(n) + n together with n would skip n elements too many.
    int32_t Int(int n) const { return QoGetInt32(At(n), n); }
    double Real(int n) const { return QoGetReal(At(n), n); }
    bool Bool(int n) const { return QoGetBool(At(n), n); }
    // The text comes from the argument itself, so it is subject to the same conversion rules as
    // the other readers, with n naming the argument.
    const char* Text(int n) const { return QoGetString(At(n), n); }
};

// The functions from here on share one signature, because the table in DS_RegisterBuiltins stores
// them as BuiltinFunctionPtr. A new built-in needs a declaration here, a row in that table and a
// higher count.
void F_DsSetPrecision(PW_BUILTIN_ARGS);
// Handles are looked up per kind, so a script has to pass the kind along with the handle.
void F_DsExists(PW_BUILTIN_ARGS);
void F_DsStackCreate(PW_BUILTIN_ARGS);
void F_DsStackDestroy(PW_BUILTIN_ARGS);
void F_DsStackClear(PW_BUILTIN_ARGS);
void F_DsStackCopy(PW_BUILTIN_ARGS);
void F_DsStackSize(PW_BUILTIN_ARGS);
void F_DsStackEmpty(PW_BUILTIN_ARGS);
// Registered with -1, so one call may carry several values and argc gives their number.
void F_DsStackPush(PW_BUILTIN_ARGS);
void F_DsStackPop(PW_BUILTIN_ARGS);
void F_DsStackTop(PW_BUILTIN_ARGS);
void F_DsStackWrite(PW_BUILTIN_ARGS);
void F_DsStackRead(PW_BUILTIN_ARGS);
void F_DsQueueCreate(PW_BUILTIN_ARGS);
void F_DsQueueDestroy(PW_BUILTIN_ARGS);
void F_DsQueueClear(PW_BUILTIN_ARGS);
void F_DsQueueCopy(PW_BUILTIN_ARGS);
void F_DsQueueSize(PW_BUILTIN_ARGS);
void F_DsQueueEmpty(PW_BUILTIN_ARGS);
// Like ds_stack_push, this is registered for any number of arguments.
void F_DsQueueEnqueue(PW_BUILTIN_ARGS);
void F_DsQueueDequeue(PW_BUILTIN_ARGS);
void F_DsQueueHead(PW_BUILTIN_ARGS);
void F_DsQueueTail(PW_BUILTIN_ARGS);
void F_DsQueueWrite(PW_BUILTIN_ARGS);
void F_DsQueueRead(PW_BUILTIN_ARGS);
void F_DsListCreate(PW_BUILTIN_ARGS);
void F_DsListDestroy(PW_BUILTIN_ARGS);
void F_DsListClear(PW_BUILTIN_ARGS);
void F_DsListCopy(PW_BUILTIN_ARGS);
void F_DsListSize(PW_BUILTIN_ARGS);
void F_DsListEmpty(PW_BUILTIN_ARGS);
// Also registered for any number of arguments, while ds_list_insert and ds_list_replace take
// exactly three.
void F_DsListAdd(PW_BUILTIN_ARGS);
void F_DsListInsert(PW_BUILTIN_ARGS);
void F_DsListReplace(PW_BUILTIN_ARGS);
void F_DsListDelete(PW_BUILTIN_ARGS);
void F_DsListFindIndex(PW_BUILTIN_ARGS);
void F_DsListFindValue(PW_BUILTIN_ARGS);
void F_DsListIsMap(PW_BUILTIN_ARGS);
void F_DsListIsList(PW_BUILTIN_ARGS);
void F_DsListMarkAsList(PW_BUILTIN_ARGS);
void F_DsListMarkAsMap(PW_BUILTIN_ARGS);
void F_DsListSort(PW_BUILTIN_ARGS);
void F_DsListShuffle(PW_BUILTIN_ARGS);
void F_DsListWrite(PW_BUILTIN_ARGS);
void F_DsListRead(PW_BUILTIN_ARGS);
void F_DsListSet(PW_BUILTIN_ARGS);
// The post and pre forms are registered with the same three arguments as ds_list_set, so the three
// are interchangeable as far as the call itself goes.
void F_DsListSetPost(PW_BUILTIN_ARGS);
void F_DsListSetPre(PW_BUILTIN_ARGS);
void F_DsMapCreate(PW_BUILTIN_ARGS);
void F_DsMapDestroy(PW_BUILTIN_ARGS);
void F_DsMapClear(PW_BUILTIN_ARGS);
void F_DsMapCopy(PW_BUILTIN_ARGS);
void F_DsMapSize(PW_BUILTIN_ARGS);
void F_DsMapEmpty(PW_BUILTIN_ARGS);
void F_DsMapAdd(PW_BUILTIN_ARGS);
void F_DsMapSet(PW_BUILTIN_ARGS);
void F_DsMapSetPre(PW_BUILTIN_ARGS);
void F_DsMapSetPost(PW_BUILTIN_ARGS);
void F_DsMapAddList(PW_BUILTIN_ARGS);
void F_DsMapAddMap(PW_BUILTIN_ARGS);
void F_DsMapReplace(PW_BUILTIN_ARGS);
void F_DsMapReplaceList(PW_BUILTIN_ARGS);
void F_DsMapReplaceMap(PW_BUILTIN_ARGS);
void F_DsMapDelete(PW_BUILTIN_ARGS);
void F_DsMapExists(PW_BUILTIN_ARGS);
// The registration accepts any number of arguments, so optional ones must be checked against argc
// or read through DsArgs.
void F_DsMapKeysToArray(PW_BUILTIN_ARGS);
void F_DsMapValuesToArray(PW_BUILTIN_ARGS);
void F_DsMapFindValue(PW_BUILTIN_ARGS);
void F_DsMapIsMap(PW_BUILTIN_ARGS);
void F_DsMapIsList(PW_BUILTIN_ARGS);
void F_DsMapFindPrevious(PW_BUILTIN_ARGS);
void F_DsMapFindNext(PW_BUILTIN_ARGS);
void F_DsMapFindFirst(PW_BUILTIN_ARGS);
void F_DsMapFindLast(PW_BUILTIN_ARGS);
void F_DsMapWrite(PW_BUILTIN_ARGS);
void F_DsMapRead(PW_BUILTIN_ARGS);
void F_DsMapSecureSave(PW_BUILTIN_ARGS);
void F_DsMapSecureLoad(PW_BUILTIN_ARGS);
void F_DsMapSecureLoadBuffer(PW_BUILTIN_ARGS);
void F_DsMapSecureSaveBuffer(PW_BUILTIN_ARGS);
void F_DsPriorityCreate(PW_BUILTIN_ARGS);
void F_DsPriorityDestroy(PW_BUILTIN_ARGS);
void F_DsPriorityClear(PW_BUILTIN_ARGS);
void F_DsPriorityCopy(PW_BUILTIN_ARGS);
void F_DsPrioritySize(PW_BUILTIN_ARGS);
void F_DsPriorityEmpty(PW_BUILTIN_ARGS);
void F_DsPriorityAdd(PW_BUILTIN_ARGS);
void F_DsPriorityChangePriority(PW_BUILTIN_ARGS);
void F_DsPriorityFindPriority(PW_BUILTIN_ARGS);
void F_DsPriorityDeleteValue(PW_BUILTIN_ARGS);
void F_DsPriorityDeleteMin(PW_BUILTIN_ARGS);
void F_DsPriorityFindMin(PW_BUILTIN_ARGS);
void F_DsPriorityDeleteMax(PW_BUILTIN_ARGS);
void F_DsPriorityFindMax(PW_BUILTIN_ARGS);
void F_DsPriorityWrite(PW_BUILTIN_ARGS);
void F_DsPriorityRead(PW_BUILTIN_ARGS);
void F_DsGridCreate(PW_BUILTIN_ARGS);
void F_DsGridDestroy(PW_BUILTIN_ARGS);
void F_DsGridCopy(PW_BUILTIN_ARGS);
void F_DsGridResize(PW_BUILTIN_ARGS);
void F_DsGridWidth(PW_BUILTIN_ARGS);
void F_DsGridHeight(PW_BUILTIN_ARGS);
void F_DsGridClear(PW_BUILTIN_ARGS);
// Besides its table entry, this built-in takes part in the switch that
// DsGrid_InstallReleaseVariants sets up, as does ds_grid_get. A change to its behaviour has to
// hold for both the checked and the unchecked form.
void F_DsGridSet(PW_BUILTIN_ARGS);
void F_DsGridSetPre(PW_BUILTIN_ARGS);
void F_DsGridSetPost(PW_BUILTIN_ARGS);
void F_DsGridAdd(PW_BUILTIN_ARGS);
void F_DsGridMultiply(PW_BUILTIN_ARGS);
void F_DsGridSetRegion(PW_BUILTIN_ARGS);
void F_DsGridAddRegion(PW_BUILTIN_ARGS);
void F_DsGridMultiplyRegion(PW_BUILTIN_ARGS);
// The disk forms are registered with five arguments and the region forms with six, so the two
// groups cannot share one argument layout.
void F_DsGridSetDisk(PW_BUILTIN_ARGS);
void F_DsGridAddDisk(PW_BUILTIN_ARGS);
void F_DsGridMultiplyDisk(PW_BUILTIN_ARGS);
// The three grid-region forms take eight arguments, the largest count in the family.
void F_DsGridSetGridRegion(PW_BUILTIN_ARGS);
void F_DsGridAddGridRegion(PW_BUILTIN_ARGS);
void F_DsGridMultiplyGridRegion(PW_BUILTIN_ARGS);
void F_DsGridGet(PW_BUILTIN_ARGS);
void F_DsGridGetSum(PW_BUILTIN_ARGS);
void F_DsGridGetMax(PW_BUILTIN_ARGS);
void F_DsGridGetMin(PW_BUILTIN_ARGS);
void F_DsGridGetMean(PW_BUILTIN_ARGS);
// The disk queries take four arguments, one fewer than the region queries above them.
void F_DsGridGetDiskSum(PW_BUILTIN_ARGS);
void F_DsGridGetDiskMax(PW_BUILTIN_ARGS);
void F_DsGridGetDiskMin(PW_BUILTIN_ARGS);
void F_DsGridGetDiskMean(PW_BUILTIN_ARGS);
void F_DsGridValueExists(PW_BUILTIN_ARGS);
void F_DsGridValueX(PW_BUILTIN_ARGS);
void F_DsGridValueY(PW_BUILTIN_ARGS);
// The disk searches are registered with five arguments and the region searches with six.
void F_DsGridValueDiskExists(PW_BUILTIN_ARGS);
void F_DsGridValueDiskX(PW_BUILTIN_ARGS);
void F_DsGridValueDiskY(PW_BUILTIN_ARGS);
void F_DsGridShuffle(PW_BUILTIN_ARGS);
void F_DsGridWrite(PW_BUILTIN_ARGS);
void F_DsGridRead(PW_BUILTIN_ARGS);
void F_DsGridSort(PW_BUILTIN_ARGS);
