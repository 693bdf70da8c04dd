// Script arrays: the shared array object, copy-on-write by owner, growth, and the variable slot reader and writer.
#include "Value/Value_Array.h"

#include "Value/Value_Error.h"
#include "Collector/Object_Method.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Platform/MemoryManager.h"

#include <cstring>

// Creates, shares, grows and indexes script arrays and moves values in and out of variable slots.
// Variable_WriteSlot first makes the slot hold an array this owner may change, copying one that is
// shared under another owner, and then hands the store to Array_SetElement, which never copies.
// Array_GetElementForWrite does the same preparation but returns the element's address. Both
// compare g_CurrentArrayOwner with the array's m_Owner, so that global must name the running
// object beforehand. Property objects met by the slot functions divert to their getter or setter,
// and failed indexes are left in g_ArrayOutOfRange.
ArrayOutOfRange g_ArrayOutOfRange;
QoObjectBase* g_CurrentArrayOwner = nullptr;
bool g_ArrayCopyOnWrite = true;
QoObjectBase* g_VariableSlotOwner = nullptr;
QoObjectBase* g_pGlobalObject = nullptr;
RefDynamicArrayOfRValue* g_RememberedArray = nullptr;

namespace
{

constexpr const char* kCodeMain = "Files/Code/Code_Main";

QoObjectBase* OwnerOrGlobal(QoObjectBase* owner)
{
    return owner ? owner : g_pGlobalObject;
}

QoObjectBase* PropertyPart(QoObjectBase* property, int32_t id)
{
    // The property object keeps its parts as members under fixed ids: 0 is the owner, 1 the getter
    // and 2 the setter. A part that is absent or not a pointer reads as null.
    RValue* member = property->FindMember(id);
    if (!member || !member->Is(ValueKind::Ptr)) return nullptr;
    return static_cast<QoObjectBase*>(member->ptr);
}

CompiledScriptFunction PropertyAccessor(QoObjectBase* property, int32_t id)
{
    RValue* member = property->FindMember(id);
    if (!member || !member->Is(ValueKind::Ptr) || !member->ptr) return nullptr;
    return reinterpret_cast<CompiledScriptFunction>(member->ptr);
}

// Self for a property's getter or setter: its owner, else the given self; null after the report.
QoObjectBase* PropertySelf(QoObjectBase* property, QoObjectBase* self)
{
    QoObjectBase* owner = PropertyPart(property, 0);
    if (owner) return owner;
    if (!self) Error_Report("Dynamically bound property called with NULL self");
    return self;
}

void CallPropertyGetter(RValue* out, QoObjectBase* property, QoObjectBase* self, int64_t index)
{
    CompiledScriptFunction getter = PropertyAccessor(property, 1);
    if (!getter)
    {
        Error_Report("Unable to get property");
        return;
    }
    QoObjectBase* target = PropertySelf(property, self);
    if (!target) return;
    // The getter receives the index as its one argument; a read of the whole variable passes
    // INT32_MIN from Variable_ReadSlot.
    RValue argument;
    argument.kind = KindWord(ValueKind::Int64);
    argument.v64 = index;
    RValue* args[1] = {&argument};
    getter(target, target, out, 1, args);
    ValueKind k = out->Kind();
    // The getter's result may refer to a collected object, so the current owner is told about it.
    // Plain kinds need no barrier.
    if ((k == ValueKind::Array || k == ValueKind::Object || k == ValueKind::Accessor) && out->ptr)
        GC_WriteBarrier(GC_GetCurrentOwner(), static_cast<QoObjectBase*>(out->ptr));
}

void CallPropertySetter(QoObjectBase* property, const RValue& value, QoObjectBase* self, int32_t index)
{
    CompiledScriptFunction setter = PropertyAccessor(property, 2);
    if (!setter)
    {
        Error_Report("Unable to set property");
        return;
    }
    QoObjectBase* target = PropertySelf(property, self);
    if (!target) return;
    RValue source(value);
    RValue position;
    position.kind = KindWord(ValueKind::Int64);
    position.v64 = index;
    RValue* args[2] = {&source, &position};
    RValue result;
    FreeOnExit freeCall{source, result};
    setter(target, target, &result, 1, args);
}

// Grows the array to cover index i. False (out-of-range record filled) when it cannot.
bool GrowToCover(RefDynamicArrayOfRValue* array, int32_t i)
{
    // A negative index is below any length and would pass here as covered, so callers must reject
    // it first.
    if (i < array->m_length) return true;
    // INT32_MAX is refused before i + 1 can overflow.
    if (i == INT32_MAX || !array->Resize(i + 1))
    {
        Array_SetOutOfRange(i, static_cast<uint32_t>(array->m_length));
        return false;
    }
    return true;
}

void MakeNewArray(RValue* slot, QoObjectBase* barrierOwner)
{
    // The old value is released while its kind still matches its payload, before the pointer is
    // overwritten.
    slot->Free();
    RefDynamicArrayOfRValue* array = Array_Create();
    slot->pArray = array;
    slot->kind = KindWord(ValueKind::Array);
    GC_WriteBarrier(barrierOwner, array);
}

} // namespace

// ---- The array object ----

RefDynamicArrayOfRValue::RefDynamicArrayOfRValue()
{
    m_kind = ObjectKind::Array;
    m_defaultMemberKind = KindWord(ValueKind::Unset);
    // Registration makes the array known to the collector, and the destructor undoes it, so the
    // two must stay paired.
    GC_RegisterObject(this);
}

RefDynamicArrayOfRValue::~RefDynamicArrayOfRValue()
{
    GC_UnregisterObject(this);
    if (m_Array)
    {
        // During a teardown other arrays may already be gone: only strings and owned pointers are released.
        bool tearingDown = GC_IsTearingDown();
        for (int32_t i = 0; i < m_length; ++i)
        {
            RValue& element = m_Array[i];
            if (tearingDown && element.Is(ValueKind::Array)) continue;
            element.Free();
        }
        MemoryManager_Free(m_Array);
        m_Array = nullptr;
    }
    m_length = 0;
}

bool RefDynamicArrayOfRValue::Resize(int32_t length)
{
    if (length < 0) return false;
    if (length == m_length) return true;
    // Length 0 frees the storage altogether, keeping the rule that m_Array is null exactly when
    // the array is empty.
    if (length == 0)
    {
        for (int32_t i = 0; i < m_length; ++i)
            m_Array[i].Free();
        MemoryManager_Free(m_Array);
        m_Array = nullptr;
        m_length = 0;
        return true;
    }
    // Widening to size_t before the multiplication keeps large lengths from overflowing 32 bits.
    size_t bytes = static_cast<size_t>(length) * sizeof(RValue);
    if (length < m_length)
    {
        // The tail is released before the block is cut, since its elements cannot be reached
        // afterwards.
        for (int32_t i = length; i < m_length; ++i)
            m_Array[i].Free();
        void* shrunk = MemoryManager_ReAlloc(m_Array, bytes, kCodeMain, 1294);
        // If the smaller block cannot be had, the old one stays in use and only the length drops.
        if (shrunk) m_Array = static_cast<RValue*>(shrunk);
        m_length = length;
        return true;
    }
    // Reallocation may move the elements, so a pointer into the old storage must not be used after
    // growth. Array_SetElement rebases its source for this reason.
    void* grown = m_Array ? MemoryManager_ReAlloc(m_Array, bytes, kCodeMain, 1294)
                          : MemoryManager_Alloc(bytes, kCodeMain, 781, true);
    if (!grown) return false;
    m_Array = static_cast<RValue*>(grown);
    // Only the added part is cleared: going from 3 to 5 elements zeroes elements 3 and 4. Zero
    // bytes are the number 0 with flags 0.
    std::memset(static_cast<void*>(m_Array + m_length), 0, static_cast<size_t>(length - m_length) * sizeof(RValue));
    m_length = length;
    return true;
}

void Array_SetOutOfRange(int32_t index, uint32_t length)
{
    g_ArrayOutOfRange.flag = true;
    g_ArrayOutOfRange.index = index;
    // Only one index is recorded; the second index and length get the same values as in an empty
    // record.
    g_ArrayOutOfRange.index2 = 0;
    g_ArrayOutOfRange.length = length;
    g_ArrayOutOfRange.length2 = -1;
}

void Array_ClearOutOfRange()
{
    g_ArrayOutOfRange = ArrayOutOfRange();
}

RefDynamicArrayOfRValue* Array_Create()
{
    return new RefDynamicArrayOfRValue();
}

RefDynamicArrayOfRValue* Array_CopyForOwner(RefDynamicArrayOfRValue* array, QoObjectBase* owner)
{
    if (!array) return nullptr;
    RefDynamicArrayOfRValue* copy = Array_Create();
    copy->m_Owner = owner;
    if (array->m_length > 0 && copy->Resize(array->m_length))
    {
        // While the elements are assigned the copy stands as the current owner, so references
        // stored in it are tied to the copy and not to whatever object was running.
        GC_OwnerScope scope(copy);
        for (int32_t i = 0; i < array->m_length; ++i)
            copy->m_Array[i] = array->m_Array[i];
    }
    // The slot that held the source now takes the copy, so the source gives up that reference. The
    // caller must store the returned pointer in its place.
    Array_Release(array);
    return copy;
}

RValue* Array_DiscardRecord()
{
    // One static record serves every call, so a returned pointer holds its value only until the
    // next call.
    static RValue discard;
    discard.Free();
    discard.v64 = 0;
    discard.flags = 0;
    discard.kind = KindWord(ValueKind::Undefined);
    return &discard;
}

bool RValue_IsProperty(const RValue& value)
{
    return value.Is(ValueKind::Object) && value.pObj && value.pObj->Kind() == ObjectKind::Property;
}

// ---- Element access ----

RValue* Array_GetElementForRead(RValue* value, int32_t i)
{
    if (value->Is(ValueKind::Array))
    {
        RefDynamicArrayOfRValue* array = value->pArray;
        if (array && i >= 0 && i < array->m_length) return &array->m_Array[i];
        return nullptr;
    }
    if (value->Is(ValueKind::Unset)) Error_Report("ARRAY argument is unset");
    return nullptr;
}

RValue* Array_GetElementForWrite(RValue* value, int32_t i)
{
    if (!value->Is(ValueKind::Array) || !value->pArray)
    {
        value->Free();
        RefDynamicArrayOfRValue* array = Array_Create();
        array->m_Owner = g_CurrentArrayOwner;
        value->pArray = array;
        value->flags = 0;
        value->kind = KindWord(ValueKind::Array);
        GC_WriteBarrier(OwnerOrGlobal(GC_GetCurrentOwner()), array);
    }
    else if (g_ArrayCopyOnWrite && g_CurrentArrayOwner != value->pArray->m_Owner && value->pArray->m_refCount != 1)
    {
        value->pArray = Array_CopyForOwner(value->pArray, g_CurrentArrayOwner);
        GC_WriteBarrier(OwnerOrGlobal(GC_GetCurrentOwner()), value->pArray);
    }
    RefDynamicArrayOfRValue* array = value->pArray;
    if (Array_IsImmutable(array)) Error_Report("Unable to write to immutable array");
    // The sign is tested first because GrowToCover accepts negative indexes.
    if (i < 0 || !GrowToCover(array, i))
    {
        Array_SetOutOfRange(i, static_cast<uint32_t>(array->m_length));
        Error_Report("index out of bounds request %d maximum size is %d", i, array->m_length);
        return Array_DiscardRecord();
    }
    return &array->m_Array[i];
}

int Array_SetElement(RValue* arrayValue, const RValue* source, QoObjectBase* self, int32_t i)
{
    if (!arrayValue->Is(ValueKind::Array) || !arrayValue->pArray)
    {
        Array_SetOutOfRange(i, 0);
        return 0;
    }
    RefDynamicArrayOfRValue* array = arrayValue->pArray;
    if (Array_IsImmutable(array)) Error_Report("Unable to write to immutable array");
    if (i >= array->m_length && i >= 0)
    {
        // A source inside the old storage is read from the same position of the new storage.
        const RValue* oldStart = array->m_Array;
        const RValue* oldEnd = oldStart + array->m_length;
        // For a[5] = a[1] on an array of 3, the source is element 1 of the old storage. Growth may
        // move that storage, so the position 1 is remembered and the source is taken again from
        // the new block.
        bool inside = oldStart && source >= oldStart && source < oldEnd;
        ptrdiff_t at = inside ? source - oldStart : 0;
        if (!GrowToCover(array, i)) return array->m_length;
        if (inside) source = array->m_Array + at;
    }
    if (i < 0)
    {
        Array_SetOutOfRange(i, static_cast<uint32_t>(array->m_length));
        return array->m_length;
    }
    {
        // The array is the current owner during the store, so the barrier for a stored reference
        // names the array. The scope closes before the depth below is read.
        GC_OwnerScope scope(array);
        array->m_Array[i].AssignWithProperty(*source, self, i);
    }
    return GC_CurrentOwnerDepth();
}

void RValue::AssignWithProperty(const RValue& source, QoObjectBase* self, int32_t index)
{
    // A property in the destination is not overwritten; its setter receives the value instead.
    if (RValue_IsProperty(*this))
    {
        CallPropertySetter(pObj, source, self, index);
        return;
    }
    if (this == &source) return;
    *this = source;
}

// ---- Variable slots ----

int Variable_WriteSlot(RValue* slot, const RValue* value, QoObjectBase* self, int32_t i)
{
    // A property slot takes this way even with an index, which the setter then receives, so the
    // property object itself is never turned into an array.
    if ((i == ARRAY_INDEX_NONE && !slot->Is(ValueKind::Array)) || RValue_IsProperty(*slot))
    {
        slot->AssignWithProperty(*value, self, i);
        return 0;
    }
    if (i == ARRAY_INDEX_NONE)
    {
        *slot = *value;
        return 0;
    }
    // x[i] = x: the value must be read before the slot turns into an array.
    RValue held;
    bool aliased = value == slot;
    if (aliased)
    {
        // The held copy keeps the value alive while the slot is freed and rebuilt as an array.
        RValue::CopyConstruct(&held, *slot);
        value = &held;
    }
    struct Release
    {
        RValue& v;
        bool on;
        // The value is freed after the return expression has run, so Array_SetElement can still
        // read it. Nothing is freed when the value was not aliased.
        ~Release()
        {
            if (on) v.Free();
        }
    } release{held, aliased};

    if (!slot->Is(ValueKind::Array) || !slot->pArray)
    {
        MakeNewArray(slot, GC_GetCurrentOwner());
    }
    else if (g_ArrayCopyOnWrite && g_CurrentArrayOwner != slot->pArray->m_Owner && slot->pArray->m_refCount != 1)
    {
        slot->pArray = Array_CopyForOwner(slot->pArray, g_CurrentArrayOwner);
        GC_WriteBarrier(OwnerOrGlobal(GC_GetCurrentOwner()), slot->pArray);
    }
    // Adoption comes after the copy decision, so an unowned array shared with others is copied
    // first when an owner is running, and the copy already carries that owner.
    Array_AdoptOwner(slot->pArray);
    return Array_SetElement(slot, value, self, i);
}

bool Variable_ReadSlot(RValue* out, RValue* slot, QoObjectBase* self, int32_t i, bool forWrite, bool grow)
{
    if (!slot->Is(ValueKind::Array))
    {
        // An indexed write access turns whatever the slot held into an empty array and then
        // continues below as for an existing one.
        if (i != ARRAY_INDEX_NONE && forWrite)
        {
            slot->Free();
            RefDynamicArrayOfRValue* array = Array_Create();
            slot->pArray = array;
            slot->kind = KindWord(ValueKind::Array);
            GC_WriteBarrier(OwnerOrGlobal(g_VariableSlotOwner), array);
        }
        else if (RValue_IsProperty(*slot))
        {
            QoObjectBase* property = slot->pObj;
            // The whole variable is signalled to the getter by INT32_MIN, not by ARRAY_INDEX_NONE.
            CallPropertyGetter(out, property, self, i == ARRAY_INDEX_NONE ? INT32_MIN : i);
            return true;
        }
        else
        {
            if (i != ARRAY_INDEX_NONE) Error_Report("trying to index a variable which is not an array");
            *out = *slot;
            return true;
        }
    }

    RefDynamicArrayOfRValue* array = slot->pArray;
    if (i == ARRAY_INDEX_NONE)
    {
        if (array) Array_AdoptOwner(array);
        *out = *slot;
        return true;
    }
    // An unowned array is adopted before the owner comparison below, so it counts as the current
    // owner's and is not copied.
    if (array) Array_AdoptOwner(array);
    if (i >= 0 && array)
    {
        if (forWrite && grow && i >= array->m_length && !GrowToCover(array, i))
        {
            out->SetReal(0);
            return false;
        }
        // Unlike the write paths, this test ignores the reference count, so a foreign array is
        // copied even when the slot is its only holder.
        if (g_ArrayCopyOnWrite && forWrite && grow && g_CurrentArrayOwner != array->m_Owner)
        {
            slot->pArray = array = Array_CopyForOwner(array, g_CurrentArrayOwner);
            GC_WriteBarrier(OwnerOrGlobal(g_VariableSlotOwner), array);
        }
        if (i < array->m_length)
        {
            RValue* element = &array->m_Array[i];
            if (!forWrite)
            {
                if (RValue_IsProperty(*element))
                    CallPropertyGetter(out, element->pObj, self, i);
                else
                    *out = *element;
                g_RememberedArray = nullptr;
                return true;
            }
            // For a[1][2] = x this access handles a[1]: an element that is not yet an array
            // becomes an empty one, so the next level has something to index.
            if (!element->Is(ValueKind::Array))
            {
                element->Free();
                element->v64 = 0;
                element->flags = 0;
                RefDynamicArrayOfRValue* inner = Array_Create();
                element->pArray = inner;
                element->kind = KindWord(ValueKind::Array);
                GC_WriteBarrier(array, inner);
            }
            out->Free();
            // The result is the element's own address, not a copy. It holds only as long as the
            // array's storage is neither resized nor freed.
            out->ptr = element;
            out->flags = 0;
            out->kind = KindWord(ValueKind::Ptr);
            g_RememberedArray = array;
            return true;
        }
    }
    // Reached by a negative index, a null array, or an index past the end that was not grown to.
    Array_SetOutOfRange(i, array ? static_cast<uint32_t>(array->m_length) : 0u);
    out->SetReal(0);
    out->flags = 0;
    return false;
}
