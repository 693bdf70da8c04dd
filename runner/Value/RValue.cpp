// Script value record: free, assignment, copies, kind names, operand decoding and the buffer form.
#include "Value/RValue.h"

#include "Buffer/IBuffer.h"
#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Value/RefString.h"

#include <cstring>

// Keeps a tagged value's references in step with its payload: the low five bits of the kind word
// pick how a string, array or pointer is released and how a string, array or struct is shared.
// Assignment drops the old payload, takes over kind and flags, then goes through CopyReference to
// ShareReference, or copies eight plain bytes. The buffer form puts a kind word before each
// payload and recurses through arrays, so writer and reader must agree on the payload of each
// kind. Both pass their data through the buffer's single m_Temp, which a nested call overwrites.
void RValue::FreeSlow()
{
    ReleaseContents(kind, flags, ptr);
    if ((kind & 31) == 1) pRefString = nullptr;
}

void RValue::ReleaseContents(uint32_t kindWord, uint32_t flags, void* pointer) noexcept
{
    switch (kindWord & 31)
    {
    case 1:
        if (pointer) static_cast<RefString*>(pointer)->Release();
        break;
    case 2:
        if (pointer)
        {
            auto* array = static_cast<RefDynamicArrayOfRValue*>(pointer);
            Array_Release(array);
            Array_AdoptOwner(array);
        }
        break;
    case 3:
        // The switch looks at five bits only, so the whole kind is compared again before anything
        // is deleted. A pointer without the ownership flag is left alone.
        if ((kindWord & KIND_MASK) == KindWord(ValueKind::Ptr) && (flags & VALUE_FLAG_OWNS_OBJECT) && pointer)
            delete static_cast<ValueOwnedObject*>(pointer);
        break;
    default:
        break;
    }
}

// Sets the payload only: the caller has already released the old one and stored kind and flags.
void RValue::CopyReference(const RValue& source)
{
    ptr = source.ptr;
    ShareReference(source.kind, source.ptr);
}

void RValue::ShareReference(uint32_t kindWord, void* pointer) noexcept
{
    // A string or array kind may carry a null pointer, which has no count to raise.
    if (!pointer) return;
    switch (kindWord & 31)
    {
    case 1:
        static_cast<RefString*>(pointer)->AddRef();
        break;
    case 2:
    {
        auto* array = static_cast<RefDynamicArrayOfRValue*>(pointer);
        Array_AddRef(array);
        Array_AdoptOwner(array);
        GC_WriteBarrier(GC_GetCurrentOwner(), array);
        break;
    }
    // Structs are not counted, so they only need the collector's write barrier; ReleaseContents
    // accordingly has no case for them.
    case 6:
        GC_WriteBarrier(GC_GetCurrentOwner(), static_cast<QoObjectBase*>(pointer));
        break;
    default:
        break;
    }
}

RValue& RValue::AssignSlow(const RValue& source)
{
    // Without this check the release below would drop the very content that is about to be copied.
    if (this == &source) return *this;
    // Every step reads this snapshot: freeing the destination may destroy the source (an element of the
    // destination's array).
    RValue copy;
    std::memcpy(static_cast<void*>(&copy), &source, sizeof(RValue));
    if ((copy.kind & 31) == 2 && copy.pArray)
    {
        Array_AddRef(copy.pArray);
        if (HoldsReference()) FreeSlow();
        Array_Release(copy.pArray);
    }
    else if (HoldsReference())
        FreeSlow();
    kind = copy.kind;
    flags = copy.flags;
    if (KindHoldsReference(copy.kind))
        CopyReference(copy);
    else
        v64 = copy.v64;
    return *this;
}

// Reads the source after releasing the old payload and takes no snapshot, so the source must be
// neither this value nor anything that is destroyed along with its content.
void RValue::AssignDistinct(const RValue& source)
{
    if (HoldsReference()) FreeSlow();
    kind = source.kind;
    flags = source.flags;
    if (KindHoldsReference(source.kind))
        CopyReference(source);
    else
        v64 = source.v64;
}

const char* RValue_KindName(uint32_t kindWord)
{
    static const char* const kNames[16] = {"number", "string", "array",    "ptr",   "vec3",  "undefined",
                                           "struct", "int32",  "vec4",     "vec44", "int64", "accessor",
                                           "null",   "bool",   "iterator", "ref"};
    uint32_t k = kindWord & KIND_MASK;
    return k < 16 ? kNames[k] : "unknown";
}

const char* RValue::KindName() const
{
    if (Is(ValueKind::Object) && pObj && pObj->IsCallable()) return "method";
    return RValue_KindName(kind);
}

void RValue::SetReal(double real)
{
    Free();
    val = real;
    kind = KindWord(ValueKind::Real);
}

void RValue::SetInt32(int32_t value)
{
    Free();
    // v32 covers only half of the payload; clearing all of it first keeps old bits out of the
    // other half.
    v64 = 0;
    v32 = value;
    kind = KindWord(ValueKind::Int32);
}

void RValue::SetInt64(int64_t value)
{
    Free();
    v64 = value;
    kind = KindWord(ValueKind::Int64);
}

void RValue::SetBool(bool value)
{
    Free();
    // Stored as a real, 1.0 or 0.0, which lets the buffer form treat kinds 0 and 13 alike.
    val = value ? 1.0 : 0.0;
    kind = KindWord(ValueKind::Bool);
}

void RValue::SetUndefined()
{
    Free();
    v64 = 0;
    kind = KindWord(ValueKind::Undefined);
}

void RValue::SetPtr(void* pointer)
{
    Free();
    ptr = pointer;
    // ReleaseContents deletes pointers that carry this flag; with it cleared, the pointer set here
    // stays the caller's to free.
    flags &= ~VALUE_FLAG_OWNS_OBJECT;
    kind = KindWord(ValueKind::Ptr);
}

// The old content is released before text is used, so text must not point into the string this
// value holds. SetFromStringRecord handles that case.
void RValue::SetString(const char* text)
{
    if (HoldsReference()) FreeSlow();
    v64 = 0;
    flags = 0;
    // Should the allocation throw, the value is left as a plain undefined and not as a string with
    // a stale pointer.
    kind = KindWord(ValueKind::Undefined);
    pRefString = new RefString(text);
    kind = KindWord(ValueKind::String);
}

void RValue::SetConstString(const char* text)
{
    pRefString = RefString::MakeLiteral(text);
    kind = KindWord(ValueKind::String);
}

// Writes payload, flags and kind without looking at the old ones, so it suits raw storage; a
// reference already held there would be lost.
void RValue::InitString(const char* text)
{
    v64 = 0;
    flags = 0;
    pRefString = new RefString(text);
    kind = KindWord(ValueKind::String);
}

void RValue::SetFromStringRecord(const RefString* record)
{
    const char* text = record ? record->Get() : nullptr;
    // The record may be the one this value holds: take the new record before releasing the old one.
    RefString* fresh = new RefString(text);
    if (HoldsReference()) FreeSlow();
    v64 = 0;
    flags = 0;
    pRefString = fresh;
    kind = KindWord(ValueKind::String);
}

const char* RValue::GetString() const
{
    if (!Is(ValueKind::String) || !pRefString) return nullptr;
    return pRefString->Get();
}

// Returns the position after the operand, which is how the caller finds what follows; type 9 and
// unknown types consume nothing. Operands are read with memcpy because they need not be aligned.
// The destination's earlier content is not released.
const uint8_t* VM_DecodeOperand(RValue* destination, int dataType, const uint8_t* source)
{
    switch (dataType)
    {
    case 0:
        std::memcpy(&destination->val, source, 8);
        destination->kind = KindWord(ValueKind::Real);
        return source + 8;
    case 1:
    {
        float f;
        std::memcpy(&f, source, 4);
        destination->val = f;
        destination->kind = KindWord(ValueKind::Real);
        return source + 4;
    }
    case 2:
    case 4:
    {
        int32_t i;
        std::memcpy(&i, source, 4);
        destination->val = i;
        destination->kind = KindWord(dataType == 2 ? ValueKind::Real : ValueKind::Bool);
        return source + 4;
    }
    case 3:
    {
        int64_t i;
        std::memcpy(&i, source, 8);
        // Reals hold integers exactly only up to 2^53: 9007199254740993 arrives as
        // 9007199254740992.
        destination->val = static_cast<double>(i);
        destination->kind = KindWord(ValueKind::Real);
        return source + 8;
    }
    case 5:
        // Takes a whole 16-byte record, kind and flags included, without raising any reference
        // count.
        std::memcpy(static_cast<void*>(destination), source, 16);
        return source + 16;
    case 6:
        // The operand holds the pointer to the string record itself, and its count is not raised
        // here.
        std::memcpy(&destination->pRefString, source, 8);
        destination->kind = KindWord(ValueKind::String);
        return source + 8;
    case 9:
        destination->v64 = 0;
        destination->kind = KindWord(ValueKind::Undefined);
        return source;
    default:
        return source;
    }
}

// ---- Buffer form ----

namespace
{

bool WriteValue(const RValue& value, IBuffer* buffer, int depth)
{
    RValue& temp = buffer->m_Temp;
    temp.SetReal(static_cast<double>(value.kind));
    if (buffer->Write(BufferType::U32, &temp) != 0) return false;
    switch (value.kind)
    {
    case 0:
    case 13:
        temp.SetReal(value.val);
        return buffer->Write(BufferType::F64, &temp) == 0;
    case 1:
    {
        const char* text = value.GetString();
        temp.SetString(text ? text : "");
        return buffer->Write(BufferType::String, &temp) == 0;
    }
    case 2:
    {
        // An array without an object is written as an empty array. One nested deeper than a reader accepts (or a
        // cycle) cannot be saved: it is reported and written empty, so that the count the reader expects is always
        // there, and the write fails so that the caller refuses the save.
        RefDynamicArrayOfRValue* array = value.pArray;
        // The outermost array has depth 0. At the limit the reader still accepts a count of 0,
        // which is why a cut array is written as empty.
        bool cut = depth >= VALUE_BUFFER_MAX_DEPTH;
        if (cut && array)
            Error_Report("unable to save an array nested more than %d levels deep", VALUE_BUFFER_MAX_DEPTH);
        int32_t count = array && !cut ? array->m_length : 0;
        temp.SetReal(count);
        if (buffer->Write(BufferType::S32, &temp) != 0) return false;
        for (int32_t i = 0; i < count; ++i)
            if (!WriteValue(array->m_Array[i], buffer, depth + 1)) return false;
        // A null array at the limit loses nothing by being written empty, so it still counts as
        // success.
        return !cut || !array;
    }
    case 7:
        temp.SetReal(value.v32);
        return buffer->Write(BufferType::S32, &temp) == 0;
    case 3:
    case 10:
    case 15:
        // Goes through an int64 since a real would round large values.
        temp.SetInt64(value.Is(ValueKind::Ref) ? static_cast<int64_t>(value.v64) : value.v64);
        return buffer->Write(BufferType::U64, &temp) == 0;
    default:
        return true;
    }
}

// Overwrites the payload without releasing it, so the destination must not hold a reference on
// entry.
bool ReadValue(RValue* destination, IBuffer* buffer, int depth)
{
    RValue& temp = buffer->m_Temp;
    destination->v64 = 0;
    if (buffer->Read(BufferType::S32, &temp) != 0)
    {
        destination->kind = KindWord(ValueKind::Undefined);
        return false;
    }
    uint32_t kindWord = static_cast<uint32_t>(QoGetInt32(&temp, 0));
    bool ok = true;
    switch (kindWord)
    {
    case 0:
    case 13:
        ok = buffer->Read(BufferType::F64, &temp) == 0;
        if (ok) destination->val = temp.val;
        break;
    case 1:
        ok = buffer->Read(BufferType::String, &temp) == 0;
        if (ok) destination->pRefString = new RefString(temp.GetString());
        break;
    case 2:
    {
        ok = buffer->Read(BufferType::S32, &temp) == 0;
        if (!ok) break;
        int32_t count = QoGetInt32(&temp, 0);
        // Every element takes at least its 4-byte kind word, so a count larger than what is left is hostile.
        int64_t left = static_cast<int64_t>(buffer->Capacity()) - buffer->Tell();
        // With 20 bytes left at most 5 elements fit, so a count of 6 is refused before Resize
        // allocates for it. Dividing the remainder avoids the overflow that multiplying a huge
        // count could cause.
        if (count < 0 || count > left / 4 || (depth >= VALUE_BUFFER_MAX_DEPTH && count > 0))
        {
            ok = false;
            break;
        }
        RefDynamicArrayOfRValue* array = Array_Create();
        if (!array->Resize(count))
        {
            ok = false;
            break;
        }
        // Attached before its elements are read: if one of them fails, the destination already
        // owns the partly filled array and releases it like any other. That is also why the loop
        // returns directly, past the reset below that would drop the pointer.
        destination->pArray = array;
        destination->kind = kindWord;
        for (int32_t i = 0; i < count; ++i)
            if (!ReadValue(&array->m_Array[i], buffer, depth + 1)) return false;
        return true;
    }
    case 7:
        ok = buffer->Read(BufferType::S32, &temp) == 0;
        if (ok) destination->v32 = QoGetInt32(&temp, 0);
        break;
    case 3:
    case 10:
    case 15:
        ok = buffer->Read(BufferType::U64, &temp) == 0;
        if (ok) destination->v64 = temp.v64;
        // A pointer read from outside owns nothing.
        if (kindWord == 3) destination->flags &= ~VALUE_FLAG_OWNS_OBJECT;
        break;
    // Kinds written without a payload keep the zero stored at the start, so a saved struct comes
    // back with a null pointer.
    default:
        break;
    }
    if (!ok)
    {
        destination->v64 = 0;
        destination->kind = KindWord(ValueKind::Undefined);
        return false;
    }
    destination->kind = kindWord;
    return true;
}

} // namespace

// False means a write failed or an array was nested too deep; part of the value may already be in
// the buffer.
bool RValue::WriteToBuffer(IBuffer* buffer) const
{
    return WriteValue(*this, buffer, 0);
}

// After a failure the value is either undefined or an array filled up to the element that failed.
bool RValue::ReadFromBuffer(IBuffer* buffer)
{
    return ReadValue(this, buffer, 0);
}
