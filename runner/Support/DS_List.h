// ds_list container: a growable array of script values, and the list handle table.
#pragma once

#include "Value/RValue.h"
#include "Support/DS_Common.h"

#include <cstdint>

// Items 0 to count-1; spare slots up to the capacity hold the number 0 when fresh or vacated by Delete, undefined
// after Clear, and become items when Set extends the list past them. Main thread, except Clear (DsMutex).
class CDS_List
{
  public:
    CDS_List() = default;
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    // Appends; the capacity grows by max(capacity / 8, 16).
    void Add(const RValue& value);
    // Inserts at 0..count (count appends); nothing outside.
    void Insert(int32_t index, const RValue& value);
    // Overwrites an item; outside the list "ds_list_replace :: Trying to access an out-of-bounds index [| %d]".
    void Replace(int32_t index, const RValue& value);
    // Stores at any index >= 0, growing the list to index + 1; `out` (released first) gets the slot's earlier
    // content. A negative index reports "DS_LIST index is negative (%d)\n" and returns null.
    RValue* Set(int32_t index, const RValue& value, RValue* out);
    // Removes an item, moving the rest down; nothing outside.
    void Delete(int32_t index);
    RValue* Get(int32_t index) { return index >= 0 && index < m_count ? &m_items[index] : nullptr; }
    // First index whose item equals the value (DS_Compare), or -1.
    int32_t FindIndex(const RValue& value) const;
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Sorts in place by DS_Compare (ascending or descending); items move with their marks.
    void Sort(bool ascending);
    // count x 8 swaps of two items drawn from the engine's random generator.
    void Shuffle();
    // Copies of the source's slots up to its capacity (marks kept); null clears.
    void Copy(const CDS_List* source);
    // Destroys the nested structures the items mark, releases every item; storage stays. Takes DsMutex.
    void Clear();

    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

    void MarkValues(QoObjectBase* owner) const;

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
    DsNestState m_nest;
    DS_GCProxy* m_proxy = nullptr; // kind code 2

  private:
    // Resizes the storage; false (nothing changed) when it cannot be had.
    bool GrowTo(int64_t capacity);
};

// ---- Handles ----

// A new empty list in the lowest free slot (under DsMutex); its handle.
int32_t DsList_Create();
// The lowest free list handle; the caller holds DsMutex and stores the list with DsList_Store.
int32_t DsList_NewSlot();
void DsList_Store(int32_t handle, CDS_List* list);
// The list of a valid handle, or null (no report).
CDS_List* DsList_Get(int32_t handle);
// The same, reporting "Data structure with index does not exist." for a handle that names no list.
CDS_List* DsList_GetChecked(int32_t handle);
// As ds_list_destroy; false for a freed or unknown handle.
bool DsList_Destroy(int32_t handle);
// Frees a handle without destroying its list (nested destruction has taken the list over).
void DsList_ForgetSlot(int32_t handle);
CDS_List** DsList_Table(int32_t* count);
int32_t DS_CountLists(int32_t* highest, int32_t* tableCount);

// Runner-interface entries (each checks the list handle).
void DsList_AddMap(int32_t handle, int32_t map);
void DsList_AddInt64(int32_t handle, int64_t value);
void DsList_Clear(int32_t handle);
