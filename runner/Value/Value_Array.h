// Script arrays: the shared array object, copy-on-write by owner, growth, and the variable slot reader and writer.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"

#include <cstdint>

inline constexpr uint32_t ARRAY_FLAG_IMMUTABLE = 0x1;

// The array object that values of kind array share by reference count. The collector frees it once
// unreachable; releasing the last value never does.
class RefDynamicArrayOfRValue : public QoObjectBase
{
  public:
    RefDynamicArrayOfRValue();
    ~RefDynamicArrayOfRValue() override;

    int32_t m_refCount = 1;
    uint32_t m_arrayFlags = 0;
    RValue* m_Array = nullptr;       // length elements; null when the length is 0
    QoObjectBase* m_Owner = nullptr; // copy-on-write owner; null until adopted
    int32_t m_length = 0;

    // Resizes the storage to exactly length elements; new elements are numbers 0 with flags 0, and elements
    // beyond the new length are freed. False (nothing changed) when the storage cannot be had.
    bool Resize(int32_t length);
};

// Written when an element index lies outside an array; the variable layer, the runtime interface and the
// array built-ins read it after a failed access, turn it into their message and clear it.
struct ArrayOutOfRange
{
    bool flag = false;
    int32_t index = 0;
    int32_t index2 = 0;
    uint32_t length = 0;
    int32_t length2 = -1;
};
extern ArrayOutOfRange g_ArrayOutOfRange;
void Array_SetOutOfRange(int32_t index, uint32_t length);
void Array_ClearOutOfRange();

// The script object whose code is running; arrays without an owner adopt it.
extern QoObjectBase* g_CurrentArrayOwner;
inline void Array_SetCurrentOwner(QoObjectBase* owner)
{
    g_CurrentArrayOwner = owner;
}
// Copy-on-write switch (on at start; the game options may turn it off).
extern bool g_ArrayCopyOnWrite;
// The object whose slot the variable layer is reading (barrier owner when the reader stores a new array).
extern QoObjectBase* g_VariableSlotOwner;
// The global object (barrier owner when neither the slot owner nor the current-owner stack names one).
extern QoObjectBase* g_pGlobalObject;
// Set to the array whose element Variable_ReadSlot returned as a reference; cleared by a plain element read.
extern RefDynamicArrayOfRValue* g_RememberedArray;

RefDynamicArrayOfRValue* Array_Create();
// A copy with reference count 1 and the given owner; the source loses one reference. Null for null.
RefDynamicArrayOfRValue* Array_CopyForOwner(RefDynamicArrayOfRValue* array, QoObjectBase* owner);
inline RValue* Array_GetElement(RefDynamicArrayOfRValue* array, int32_t i)
{
    return &array->m_Array[i];
}
inline int32_t Array_GetLength(const RefDynamicArrayOfRValue* array)
{
    return array->m_length;
}
inline void Array_AddRef(RefDynamicArrayOfRValue* array)
{
    ++array->m_refCount;
}
inline void Array_Release(RefDynamicArrayOfRValue* array)
{
    --array->m_refCount;
}
inline void Array_AdoptOwner(RefDynamicArrayOfRValue* array)
{
    if (!array->m_Owner) array->m_Owner = g_CurrentArrayOwner;
}
inline bool Array_IsImmutable(const RefDynamicArrayOfRValue* array)
{
    return array->m_arrayFlags & ARRAY_FLAG_IMMUTABLE;
}

// Element i of an array value for reading, or null; an unset value reports "ARRAY argument is unset".
RValue* Array_GetElementForRead(RValue* value, int32_t i);
// The element slot that compiled code writes for a[i] = x (makes the value an array, copies a shared array
// for the current owner, grows it). A negative index, or an index the array cannot grow to, fills the
// out-of-range record, reports, and gives a discard record that nothing else shares.
RValue* Array_GetElementForWrite(RValue* value, int32_t i);
// Writes element i of the array the value holds, without copying; returns the owner-stack depth, or the
// length when the index is negative (nothing written).
int Array_SetElement(RValue* arrayValue, const RValue* source, QoObjectBase* self, int32_t i);

// Writes a variable slot (i = ARRAY_INDEX_NONE: the whole variable).
int Variable_WriteSlot(RValue* slot, const RValue* value, QoObjectBase* self, int32_t i);
// Reads a variable slot into out (a copy), or with forWrite a ptr value to element i for nested writes.
// False when the index lies outside the array (out is then the number 0).
bool Variable_ReadSlot(RValue* out, RValue* slot, QoObjectBase* self, int32_t i, bool forWrite, bool grow);

// True for a struct value whose object is a property object.
bool RValue_IsProperty(const RValue& value);

// A record for writes that must go nowhere: freed and made undefined each time it is handed out.
RValue* Array_DiscardRecord();
