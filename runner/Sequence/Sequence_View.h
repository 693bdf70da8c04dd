// Script views of the sequence model: every class registers its class name, prototype name and property table (a
// getter and an optional setter per property, working on the object's own fields) when an object is made. Shared
// helpers of the two view files live here.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class CSequenceBaseClass;

// Applies the class's table to a new object of the sequence family (dispatch on its kind, track type or key class).
void SequenceView_Apply(CSequenceBaseClass* object);
// The tables of the playing side (instances, evaluation nodes, curves, channels, points).
bool SequenceView_ApplyPlaying(CSequenceBaseClass* object);

namespace seqview
{

using Accessor = RValue* (*)(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);

// The array index of a read (ARRAY_INDEX_NONE when the property is used whole) and of a write.
inline int64_t ReadIndex(int argc, RValue** args)
{
    return argc >= 1 && args && args[0] ? args[0]->v64 : ARRAY_INDEX_NONE;
}
inline int64_t WriteIndex(RValue** args)
{
    return args && args[1] ? args[1]->v64 : ARRAY_INDEX_NONE;
}
// True without an index; with one, the report for a property that is not an array.
bool Whole(int64_t index);

// The object as a struct value, or the number -1 without one.
void ObjectOrMinusOne(QoObjectBase* object, RValue& out);
// A new array of the objects (as struct values) or numbers.
void ObjectArray(RValue& out, const std::vector<QoObjectBase*>& items);
void NumberArray(RValue& out, const float* values, int32_t count);
// A list read: the whole list as an array, or with an index the element there or the out-of-range report (with the
// given text: "trying to access index %d from an array with %d elements" or its "Trying to access entry" form).
void ListRead(RValue& out, int64_t index, const std::vector<QoObjectBase*>& items, const char* outOfRange);
// The array of an array write: null (nothing to do) for a value that is not an array or has no array object.
RefDynamicArrayOfRValue* ArrayOf(const RValue& value);
// The sequence-family object of the kind an element holds, or null.
QoObjectBase* ObjectOfKind(const RValue& value, int32_t kind);
// The checks every array write of a list makes before `each` sees the elements in order: a write with an index, or of
// an array without element storage, is reported with the property's name. False (nothing to change) after a report,
// for a value that is not an array, or when `each` refuses an element (it reports that itself).
template <class F> bool ArrayElements(const RValue& value, int64_t index, const char* property, F&& each)
{
    if (index != ARRAY_INDEX_NONE)
    {
        Error_Report("Can't currently set an individual element of the %s property", property);
        return false;
    }
    RefDynamicArrayOfRValue* array = ArrayOf(value);
    if (!array) return false;
    if (array->m_length > 0 && !array->m_Array)
    {
        Error_Report("Invalid array passed to %s property", property);
        return false;
    }
    for (int32_t i = 0; i < array->m_length; ++i)
        if (!each(array->m_Array[i], i)) return false;
    return true;
}
// The objects of the kind an array write holds, in order; an element of another kind is reported with `notOne`
// (formatted with its index).
template <class T>
bool ElementsOfKind(const RValue& value, int64_t index, int32_t kind, const char* property, const char* notOne,
                    std::vector<T*>& out)
{
    return ArrayElements(value, index, property,
                         [&](const RValue& element, int32_t i)
                         {
                             QoObjectBase* o = ObjectOfKind(element, kind);
                             if (!o) Error_Report(notOne, i);
                             if (o) out.push_back(static_cast<T*>(o));
                             return o != nullptr;
                         });
}

// A class's script name, prototype name, property table and the prototype made from it on first use.
struct ClassTable
{
    const char* className;
    const char* prototypeName;
    const BuiltinClassProperty* table;
    int count;
    QoObjectBase* prototype = nullptr;

    void ApplyTo(QoObjectBase* object)
    {
        object->SetupBuiltinClass(&prototype, className, prototypeName, table, count);
    }
};
template <size_t N>
ClassTable Table(const char* className, const char* prototypeName, const BuiltinClassProperty (&t)[N])
{
    return {className, prototypeName, t, int(N)};
}

template <class C, auto M> RValue* GetNumber(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args))) r->SetReal(double(static_cast<C*>(s)->*M));
    return r;
}
template <class C, auto M> RValue* SetReal(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    using T = std::remove_reference_t<decltype(static_cast<C*>(s)->*M)>;
    if (Whole(WriteIndex(args))) static_cast<C*>(s)->*M = T(args[0]->ToReal());
    return r;
}
template <class C, auto M> RValue* SetInt(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (Whole(WriteIndex(args))) static_cast<C*>(s)->*M = args[0]->ToInt32();
    return r;
}
template <class C, auto M> RValue* SetBool(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (Whole(WriteIndex(args))) static_cast<C*>(s)->*M = args[0]->ToBool();
    return r;
}
template <class C, auto M> RValue* GetText(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (!Whole(ReadIndex(argc, args))) return r;
    const char* text = static_cast<C*>(s)->*M;
    r->SetString(text ? text : "");
    return r;
}
// Replaces the owned copy of a text field with a copy of the written text.
void ReplaceText(char*& field, RValue* value);
template <class C, auto M> RValue* SetText(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (Whole(WriteIndex(args))) ReplaceText(static_cast<C*>(s)->*M, args[0]);
    return r;
}

} // namespace seqview
