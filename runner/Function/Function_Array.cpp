// Array built-ins: creating, reading, writing, resizing, copying, sorting and comparing script arrays.
#include "Function/Function_Array.h"

#include "Value/Value_Builtin.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Collector/Object_Method.h"
#include "Value/Value_Operators.h"
#include "Collector/GC_OwnersAndBarrier.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace
{

// Compiled code passes variables as ptr values pointing at the variable's value.
RValue* Deref(RValue* value)
{
    // Only one level is followed. A Ptr value that holds null comes back as itself, so the
    // caller's array check turns it down and reports it instead of reading through null.
    if (value->Is(ValueKind::Ptr) && value->ptr) return static_cast<RValue*>(value->ptr);
    return value;
}

bool IsArray(const RValue* value)
{
    return value->Is(ValueKind::Array);
}

// Takes the out-of-range record (and clears it): true when an access was out of range.
bool TakeOutOfRange(int32_t* index, int32_t* length)
{
    // The record is one global shared by all array accesses, so taking it also clears it. If it
    // were left set, a later access that succeeded would be reported as out of range.
    if (!g_ArrayOutOfRange.flag) return false;
    *index = g_ArrayOutOfRange.index;
    *length = static_cast<int32_t>(g_ArrayOutOfRange.length);
    Array_ClearOutOfRange();
    return true;
}

// Makes `owner` the current array owner for its lifetime, so that writes never copy the array they reach.
struct CurrentOwnerScope
{
    // The previous owner is kept in the object, so nested scopes restore it in reverse order, also
    // when an exception unwinds through them.
    explicit CurrentOwnerScope(QoObjectBase* owner) : m_saved(g_CurrentArrayOwner) { g_CurrentArrayOwner = owner; }
    ~CurrentOwnerScope() { g_CurrentArrayOwner = m_saved; }
    QoObjectBase* m_saved;
};

// A value that frees what it holds on every way out, also when a report throws.
struct Held : RValue
{
    ~Held() { Free(); }
};

// Whatever result held is released first, then the whole 64-bit payload is zeroed before the
// pointer goes in. The array pointer is stored as given, with no reference added here, so result
// takes over the one the caller holds.
void SetArray(RValue& result, RefDynamicArrayOfRValue* array)
{
    result.Free();
    result.v64 = 0;
    result.pArray = array;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);
}

// Messages of one form of the element writers.
struct SetMessages
{
    const char* takes;
    const char* notArray;
    const char* outOfRange;
};

// Selects what a writer returns. If a slot holds 5 and 6 is written, Written returns 6, Previous
// returns 5 and None leaves result untouched.
enum class ResultMode
{
    None,
    Written,
    Previous,
};

// Shared body of the one-dimensional writers. The array check comes before the count check, so a
// call with a single non-array argument gets the notArray message rather than the one about the
// number of arguments.
void ArraySetCommon(PW_BUILTIN_ARGS, const SetMessages& messages, ResultMode mode)
{
    RValue* target = argc > 0 ? Deref(&args[0]) : g_BuiltinMissingArgs;
    if (!IsArray(target))
    {
        Error_Report("%s", messages.notArray);
        return;
    }
    if (argc != 3)
    {
        Error_Report("%s", messages.takes);
        return;
    }
    int32_t index = QoGetInt32(args, 1);
    int32_t badIndex, length;
    // Clears anything an earlier access left in the shared record, so that what is taken below can
    // only come from this call.
    Array_ClearOutOfRange();
    if (mode == ResultMode::Previous)
    {
        // The old element is read before the write, because the write replaces it. An out-of-range
        // read is reported and ends the call before anything is written.
        Held previous;
        Variable_ReadSlot(&previous, target, self, index, false, false);
        if (TakeOutOfRange(&badIndex, &length))
        {
            Error_Report(messages.outOfRange, badIndex, length);
            return;
        }
        Array_SetElement(target, &args[2], self, index);
        if (TakeOutOfRange(&badIndex, &length))
        {
            Error_Report(messages.outOfRange, badIndex, length);
            return;
        }
        // result is filled only after the write went through, so a failed call leaves it as it
        // was.
        Builtin_SetCopy(result, previous);
        return;
    }
    Array_SetElement(target, &args[2], self, index);
    if (TakeOutOfRange(&badIndex, &length))
    {
        Error_Report(messages.outOfRange, badIndex, length);
        return;
    }
    if (mode == ResultMode::Written) Builtin_SetCopy(result, args[2]);
}

struct Set2DMessages
{
    const char* takes;
    const char* notArray;
    const char* notInner;
    const char* outOfRange;
};

// Writes one element of a nested array in two steps: get a reference to the slot of the outer
// array, then write into the array found there. Here the argument count is checked first, unlike
// in ArraySetCommon.
void ArraySet2DCommon(PW_BUILTIN_ARGS, const Set2DMessages& messages, ResultMode mode)
{
    RValue* target = argc > 0 ? Deref(&args[0]) : g_BuiltinMissingArgs;
    if (argc != 4)
    {
        Error_Report("%s", messages.takes);
        return;
    }
    if (!IsArray(target))
    {
        Error_Report("%s", messages.notArray);
        return;
    }
    // An array value without storage ends the call silently. The owner lookup and the error path
    // below both read through pArray and rely on this.
    if (!target->pArray) return;
    int32_t i = QoGetInt32(args, 1);
    int32_t j = QoGetInt32(args, 2);
    int32_t badIndex, length;
    Array_ClearOutOfRange();
    Held reference;
    bool reached;
    {
        // The outer array's own owner is current only while the reference is fetched. The scope
        // closes before the inner write, which therefore runs under the owner the caller had set.
        CurrentOwnerScope owner(target->pArray->m_Owner);
        reached = Variable_ReadSlot(&reference, target, self, i, true, true);
    }
    // When the read fails, the short circuit skips the take in this condition, so the record is
    // still there to be taken inside the block. If no record was left either, the message falls
    // back to the requested index and the outer length.
    if (!reached || TakeOutOfRange(&badIndex, &length))
    {
        if (!reached && !TakeOutOfRange(&badIndex, &length)) badIndex = i, length = target->pArray->m_length;
        Error_Report(messages.outOfRange, badIndex, length);
        return;
    }
    RValue* inner = reference.Is(ValueKind::Ptr) ? static_cast<RValue*>(reference.ptr) : nullptr;
    // The pointer has been taken out, so the holder is marked undefined. Its destructor then sees
    // an empty value and not a pointer into the outer array.
    reference.kind = KindWord(ValueKind::Undefined);
    if (!inner || !IsArray(inner))
    {
        Error_Report("%s", messages.notInner);
        return;
    }
    Held previous;
    // A missing old element is remembered here and reported only after the write, whereas
    // ArraySetCommon reports it before writing. Taking the record now also means that the check
    // after Array_SetElement sees only what the write itself recorded.
    bool previousMissing = false;
    int32_t previousIndex = 0, previousLength = 0;
    if (mode == ResultMode::Previous)
    {
        Variable_ReadSlot(&previous, inner, self, j, false, false);
        previousMissing = TakeOutOfRange(&previousIndex, &previousLength);
    }
    Array_SetElement(inner, &args[3], self, j);
    if (TakeOutOfRange(&badIndex, &length))
    {
        Error_Report(messages.outOfRange, badIndex, length);
        return;
    }
    if (mode == ResultMode::Written) Builtin_SetCopy(result, args[3]);
    if (mode == ResultMode::Previous)
    {
        if (previousMissing)
        {
            Error_Report(messages.outOfRange, previousIndex, previousLength);
            return;
        }
        Builtin_SetCopy(result, previous);
    }
}

// ---- Sorting ----

// Orders two elements: negative when a goes first.
class Comparator
{
  public:
    virtual ~Comparator() = default;
    virtual int Compare(const RValue& a, const RValue& b) = 0;
};

// Descending order flips the sign of the same comparison: a result of -1 becomes 1, and 0 stays 0,
// so equal elements count as equal in both directions.
class ValueComparator final : public Comparator
{
  public:
    explicit ValueComparator(bool ascending) : m_ascending(ascending) {}
    int Compare(const RValue& a, const RValue& b) override
    {
        int c = RValue::Compare(a, b, g_MathEpsilon, true);
        return m_ascending ? c : -c;
    }

  private:
    bool m_ascending;
};

// Asks a script function for the order. The function value is held by reference and must outlive
// the comparator.
class ScriptComparator final : public Comparator
{
  public:
    ScriptComparator(const RValue& function, QoObjectBase* self, QoObjectBase* other)
        : m_function(function), m_self(self), m_other(other)
    {
    }
    int Compare(const RValue& a, const RValue& b) override
    {
        // The function receives its own copies of both elements, so what it does to its arguments
        // does not change the records being sorted. The copies and the answer are released on
        // return and also when the call throws.
        RValue pair[2];
        RValue::CopyConstruct(&pair[0], a);
        RValue::CopyConstruct(&pair[1], b);
        Held answer;
        FreeOnExit freePair{pair[0], pair[1]};
        Method_CallValueFor(m_self, m_other, &answer, m_function, 2, pair);
        // Only the sign counts, since QuickSort just tests for less than zero. Zero and positive
        // answers are treated alike.
        return answer.ToInt32();
    }

  private:
    const RValue& m_function;
    QoObjectBase* m_self;
    QoObjectBase* m_other;
};

// Exchanges raw bytes, so each value's ownership moves with its record and no reference is added
// or dropped. This relies on a plain RValue, such as the temporary, going out of scope without
// freeing what it holds.
void SwapRecords(RValue* a, RValue* b)
{
    RValue t;
    std::memcpy(static_cast<void*>(&t), a, sizeof(RValue));
    std::memcpy(static_cast<void*>(a), b, sizeof(RValue));
    std::memcpy(static_cast<void*>(b), &t, sizeof(RValue));
}

// Quicksort over the records. Every index stays within [lo, hi] whatever the comparator answers, so a comparator
// that contradicts itself gives some order, never a read outside the range.
void QuickSort(RValue* v, int64_t lo, int64_t hi, Comparator& compare)
{
    // The bounds are signed and inclusive. An empty array arrives as lo 0 and hi -1, and an empty
    // side of a partition as hi = lo - 1; both end here at once.
    while (hi - lo > 0)
    {
        // Ranges of up to eight elements are finished by insertion sort. For 3, 1, 2 the 1 moves
        // ahead of the 3, then the 2 moves ahead of the 3. Equal neighbours are not swapped here,
        // but the partitioning of longer ranges can reorder equal elements, so callers must not
        // count on a stable sort.
        if (hi - lo < 8)
        {
            for (int64_t i = lo + 1; i <= hi; ++i)
                for (int64_t k = i; k > lo && compare.Compare(v[k], v[k - 1]) < 0; --k)
                    SwapRecords(&v[k], &v[k - 1]);
            return;
        }
        // The middle element becomes the pivot and is parked at hi, out of the way of the scan.
        // Taking the middle keeps input that is already sorted from splitting as unevenly as
        // possible.
        SwapRecords(&v[lo + (hi - lo) / 2], &v[hi]);
        // Everything before store has compared less than the pivot. With 9 8 7 6 5 4 3 2 1 the
        // pivot 5 is parked last, the scan moves 1, 4, 3 and 2 to the front and store ends at 4.
        int64_t store = lo;
        for (int64_t i = lo; i < hi; ++i)
            if (compare.Compare(v[i], v[hi]) < 0) SwapRecords(&v[i], &v[store++]);
        // Puts the pivot in its final place, giving 1 4 3 2 5 8 7 6 9 in that example. The pivot
        // belongs to neither side, so the range shrinks on every pass, even if the comparator
        // calls no element smaller.
        SwapRecords(&v[store], &v[hi]);
        // Recurse into the smaller side, loop on the larger: the native stack stays logarithmic.
        if (store - lo < hi - store)
        {
            QuickSort(v, lo, store - 1, compare);
            lo = store + 1;
        }
        else
        {
            QuickSort(v, store + 1, hi, compare);
            hi = store - 1;
        }
    }
}

// Copies of the elements, freed on every way out.
struct ElementCopies
{
    std::vector<RValue> values;
    // The vector destroys its records without releasing the values in them, so each one is freed
    // by hand. Slots that were resized but not yet filled are freed too.
    ~ElementCopies()
    {
        for (RValue& v : values)
            v.Free();
    }
};

// Element-by-element equality of two arrays, nested arrays by the same rule. Walks with an explicit stack, and a
// pair of arrays already being compared further up counts as equal, so arrays that hold themselves end.
bool ArraysEqual(RefDynamicArrayOfRValue* a, RefDynamicArrayOfRValue* b)
{
    // One pair of arrays under comparison. Both have the same length, checked before the frame is
    // pushed, so next is a valid index into both while it is below that length.
    struct Frame
    {
        RefDynamicArrayOfRValue* a;
        RefDynamicArrayOfRValue* b;
        int32_t next;
    };
    std::vector<Frame> stack;
    std::set<std::pair<RefDynamicArrayOfRValue*, RefDynamicArrayOfRValue*>> onPath;
    // Returns false only when the lengths differ. An array without storage counts as length 0 and
    // so equals an empty one.
    auto push = [&](RefDynamicArrayOfRValue* x, RefDynamicArrayOfRValue* y)
    {
        int32_t lx = x ? x->m_length : 0;
        int32_t ly = y ? y->m_length : 0;
        if (lx != ly) return false;
        // A pair already on the path adds no frame. The open frame further up is still comparing
        // the same two arrays and will find any difference itself.
        if (!onPath.insert({x, y}).second) return true;
        stack.push_back(Frame{x, y, 0});
        return true;
    };
    if (!push(a, b)) return false;
    while (!stack.empty())
    {
        Frame& top = stack.back();
        int32_t length = top.a ? top.a->m_length : 0;
        if (top.next >= length)
        {
            // The pair leaves the path once it is finished, so the set holds just the pairs on the
            // stack. If the same two arrays turn up again in a later slot, they are walked again.
            onPath.erase({top.a, top.b});
            stack.pop_back();
            continue;
        }
        // The index moves on before a nested pair is pushed, so this frame resumes at the
        // following element. It must happen first because push can reallocate the stack and leave
        // top dangling, which is also why the loop restarts right after a push.
        int32_t i = top.next++;
        const RValue& ea = top.a->m_Array[i];
        const RValue& eb = top.b->m_Array[i];
        if (ea.Is(ValueKind::Array) && eb.Is(ValueKind::Array))
        {
            if (!push(ea.pArray, eb.pArray)) return false;
            continue;
        }
        // Reached unless both elements are arrays, so an array facing a number is decided by
        // RValue::Compare. Comparing [1, [2, 3]] with [1, [2, 4]] stops here at 3 against 4.
        if (RValue::Compare(eb, ea, g_MathEpsilon, false) != 0) return false;
    }
    return true;
}

} // namespace

// ---- Creating and measuring ----

void F_ArrayCreate(PW_BUILTIN_ARGS)
{
    // Without a size argument the new array is empty.
    int32_t size = argc > 0 ? QoGetInt32(args, 0) : 0;
    RefDynamicArrayOfRValue* array = Array_Create();
    array->m_Owner = g_CurrentArrayOwner;
    // result holds the array before it is resized, so a size of zero or below, or a failed resize,
    // still returns a valid empty array and leaks nothing.
    SetArray(result, array);
    if (size <= 0 || !array->Resize(size)) return;
    if (argc < 2) return;
    GC_OwnerScope owner(array);
    for (int32_t i = size - 1; i >= 0; --i)
        array->m_Array[i] = args[1];
}

void F_ArrayLength(PW_BUILTIN_ARGS)
{
    // Any other kind of argument leaves result untouched, while F_ArrayHeight2D answers 0 in that
    // case.
    if (argc < 1 || !args[0].Is(ValueKind::Array)) return;
    SetReal(result, args[0].pArray ? args[0].pArray->m_length : 0);
}

void F_ArrayHeight2D(PW_BUILTIN_ARGS)
{
    if (argc != 1 || !args[0].Is(ValueKind::Array) || !args[0].pArray)
    {
        SetReal(result, 0);
        return;
    }
    SetReal(result, args[0].pArray->m_length);
}

void F_ArrayLength2D(PW_BUILTIN_ARGS)
{
    // The answer starts as 0, so each early return below, and an entry that is not an array, gives
    // 0 without an error.
    SetReal(result, 0);
    if (argc < 2 || !args[0].Is(ValueKind::Array) || !args[0].pArray) return;
    int32_t index = QoGetInt32(args, 1);
    RefDynamicArrayOfRValue* array = args[0].pArray;
    if (index < 0 || index >= array->m_length) return;
    const RValue& element = array->m_Array[index];
    if (element.Is(ValueKind::Array) && element.pArray) SetReal(result, element.pArray->m_length);
}

// ---- Reading and writing elements ----

void F_ArrayGet(PW_BUILTIN_ARGS)
{
    RValue* target = argc > 0 ? Deref(&args[0]) : g_BuiltinMissingArgs;
    if (!IsArray(target))
    {
        Error_Report("array_get :: argument 0 is not an array %d(%08x)", static_cast<int>(target->kind), target->kind);
        return;
    }
    // Nothing above has checked that an index was passed, so it is read through Builtin_ArgArray
    // and not straight from args.
    int32_t index = QoGetInt32(Builtin_ArgArray(args, argc, 1), 1);
    bool prepare = argc > 2 && QoGetBool(args, 2);
    Array_ClearOutOfRange();
    Held element;
    Variable_ReadSlot(&element, target, self, index, prepare, false);
    int32_t badIndex, length;
    if (TakeOutOfRange(&badIndex, &length))
    {
        Error_Report("array_get :: Index [%d] out of range [%d]", badIndex, length);
        return;
    }
    Builtin_SetCopy(result, element);
}

void F_ArraySet(PW_BUILTIN_ARGS)
{
    static const SetMessages messages{"array_set :: takes 3 arguments", "array_set :: argument 0 is not an array",
                                      "array_set :: variable Index [%d] out of range [%d]"};
    ArraySetCommon(result, self, other, argc, args, messages, ResultMode::None);
}

void F_ArraySetPre(PW_BUILTIN_ARGS)
{
    static const SetMessages messages{"array_set_pre :: takes 3 arguments",
                                      "array_set_pre :: argument 0 is not an array",
                                      "array_set_pre :: variable Index [%d] out of range [%d]"};
    ArraySetCommon(result, self, other, argc, args, messages, ResultMode::Written);
}

void F_ArraySetPost(PW_BUILTIN_ARGS)
{
    static const SetMessages messages{"array_set_post :: takes 3 arguments",
                                      "array_set_post :: argument 0 is not an array",
                                      "array_set_post :: variable Index [%d] out of range [%d]"};
    ArraySetCommon(result, self, other, argc, args, messages, ResultMode::Previous);
}

void F_ArrayGet2D(PW_BUILTIN_ARGS)
{
    RValue* target = argc > 0 ? Deref(&args[0]) : g_BuiltinMissingArgs;
    if (argc != 3)
    {
        Error_Report("array_get_2D :: takes 3 arguments");
        return;
    }
    if (!IsArray(target))
    {
        Error_Report("array_get_2D :: argument 0 is not an array");
        return;
    }
    int32_t i = QoGetInt32(args, 1);
    int32_t j = QoGetInt32(args, 2);
    RefDynamicArrayOfRValue* outer = target->pArray;
    // Missing storage counts as length 0, so the range check rejects every index and the element
    // access below is reached only with a real pointer. The inner array is handled the same way.
    int32_t outerLength = outer ? outer->m_length : 0;
    if (i < 0 || i >= outerLength)
    {
        Error_Report("array_get_2d :: variable Index [%d] out of range [%d]", i, outerLength);
        return;
    }
    const RValue& entry = outer->m_Array[i];
    if (!entry.Is(ValueKind::Array))
    {
        Error_Report("array_get_2D :: first referenced entry is not an array");
        return;
    }
    int32_t innerLength = entry.pArray ? entry.pArray->m_length : 0;
    if (j < 0 || j >= innerLength)
    {
        Error_Report("array_get_2d :: variable Index [%d] out of range [%d]", j, innerLength);
        return;
    }
    Builtin_SetCopy(result, entry.pArray->m_Array[j]);
}

void F_ArraySet2D(PW_BUILTIN_ARGS)
{
    static const Set2DMessages messages{"array_set_2d :: takes 4 arguments",
                                        "array_set_2d :: argument 0 is not an array",
                                        "array_set_2D :: first referenced entry is not an array",
                                        "array_set_2d :: variable Index [%d] out of range [%d]"};
    ArraySet2DCommon(result, self, other, argc, args, messages, ResultMode::None);
}

void F_ArraySet2DPre(PW_BUILTIN_ARGS)
{
    static const Set2DMessages messages{"array_set_2d_pre :: takes 4 arguments",
                                        "array_set_2d_pre :: argument 0 is not an array",
                                        "array_set_2D_pre :: first referenced entry is not an array",
                                        "array_set_2d_pre :: variable Index [%d] out of range [%d]"};
    ArraySet2DCommon(result, self, other, argc, args, messages, ResultMode::Written);
}

void F_ArraySet2DPost(PW_BUILTIN_ARGS)
{
    static const Set2DMessages messages{"array_set_2d_post :: takes 4 arguments",
                                        "array_set_2d_post :: argument 0 is not an array",
                                        "array_set_2D_post :: first referenced entry is not an array",
                                        "array_set_2d_post :: variable Index [%d] out of range [%d]"};
    ArraySet2DCommon(result, self, other, argc, args, messages, ResultMode::Previous);
}

// ---- Copying and resizing ----

void F_ArrayCopy(PW_BUILTIN_ARGS)
{
    if (argc != 5)
    {
        Error_Report("array_copy :: takes 5 arguments");
        return;
    }
    if (!args[0].Is(ValueKind::Array))
    {
        Error_Report("array_copy :: argument 0 is not an array");
        return;
    }
    if (!args[2].Is(ValueKind::Array))
    {
        Error_Report("array_copy :: argument 2 is not an array");
        return;
    }
    int64_t destIndex = QoGetInt32(args, 1);
    int64_t srcIndex = QoGetInt32(args, 3);
    int64_t count = QoGetInt32(args, 4);
    RefDynamicArrayOfRValue* source = args[2].pArray;
    int64_t sourceLength = source ? source->m_length : 0;
    // Only offsets k whose source element exists are copied.
    int64_t first = std::max<int64_t>(0, -srcIndex);
    // Together with first this clips the copy to the source. With srcIndex -2, count 5 and a
    // source of 4 elements, first is 2 and last is 4, so source elements 0 to 2 land at destIndex
    // + 2 to destIndex + 4. A negative count gives last below first and copies nothing.
    int64_t last = std::min<int64_t>(count, sourceLength - srcIndex) - 1;
    if (last < first) return;
    // The elements are taken before any is written, so a copy within one array never reads an element that the
    // same call already overwrote.
    ElementCopies taken;
    taken.values.resize(static_cast<size_t>(last - first + 1));
    for (int64_t k = first; k <= last; ++k)
        RValue::CopyConstruct(&taken.values[static_cast<size_t>(k - first)], source->m_Array[srcIndex + k]);
    for (int64_t k = last; k >= first; --k)
    {
        int64_t to = destIndex + k;
        // The target is computed in 64 bits, and positions beyond the 32-bit range are skipped;
        // the cast would otherwise turn them into unrelated indexes.
        if (to > INT32_MAX) continue;
        Array_SetElement(&args[0], &taken.values[static_cast<size_t>(k - first)], self, static_cast<int32_t>(to));
    }
    // Out-of-range targets are not reported by this function. The record is cleared so that the
    // next array access does not report them as its own.
    Array_ClearOutOfRange();
}

void F_ArrayResize(PW_BUILTIN_ARGS)
{
    if (argc < 1 || !args[0].Is(ValueKind::Array) || !args[0].pArray)
    {
        Error_Report("array_resize :: argument 0 is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[0].pArray;
    int32_t size = QoGetInt32(Builtin_ArgArray(args, argc, 1), 1);
    if (Array_IsImmutable(array))
    {
        Error_Report("Unable to resize an immutable array");
        return;
    }
    // A negative size has no meaning: the array is left as it is.
    if (size < 0)
    {
        Error_Report("array_resize :: size cannot be negative");
        return;
    }
    array->Resize(size);
}

void F_ArrayPush(PW_BUILTIN_ARGS)
{
    if (argc < 1 || !args[0].Is(ValueKind::Array) || !args[0].pArray)
    {
        Error_Report("array_push :: argument 0 is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[0].pArray;
    // Makes the array's own owner current, so the writes land in this array and not in a copy of
    // it.
    CurrentOwnerScope owner(array->m_Owner);
    int64_t base = array->m_length;
    // Writes the last value first, so the first write already reaches the final length. Pushing
    // three values onto an array of length 4 writes slots 6, 5 and 4.
    for (int k = argc - 2; k >= 0; --k)
    {
        if (base + k > INT32_MAX) continue;
        Variable_WriteSlot(&args[0], &args[k + 1], self, static_cast<int32_t>(base + k));
    }
    Array_ClearOutOfRange();
}

void F_ArrayPop(PW_BUILTIN_ARGS)
{
    if (argc < 1 || !args[0].Is(ValueKind::Array) || !args[0].pArray)
    {
        Error_Report("array_pop :: argument 0 is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[0].pArray;
    // Popping an empty array is not an error; result stays as it was.
    if (array->m_length == 0) return;
    // The copy has to come first, because the resize gives up the slot it is taken from.
    Builtin_SetCopy(result, array->m_Array[array->m_length - 1]);
    array->Resize(array->m_length - 1);
}

void F_ArrayInsert(PW_BUILTIN_ARGS)
{
    int32_t index = QoGetInt32(Builtin_ArgArray(args, argc, 1), 1);
    if (index < 0)
    {
        Error_Report("array_insert :: base index cannot be negative");
        return;
    }
    if (argc < 1 || !args[0].Is(ValueKind::Array) || !args[0].pArray)
    {
        Error_Report("array_insert :: argument 0 is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[0].pArray;
    if (Array_IsImmutable(array))
    {
        Error_Report("Unable to resize an immutable array");
        return;
    }
    int n = argc - 2;
    if (n <= 0) return;
    int64_t oldLength = array->m_length;
    // The sum is formed in 64 bits, so a length that does not fit 32 bits is detected here and the
    // call ends with the array unchanged.
    if (static_cast<int64_t>(std::max<int64_t>(index, oldLength)) + n > INT32_MAX) return;
    // Opens a gap of n slots. With length 5, index 2 and n 2 the array grows to 7, elements 2 to 4
    // move to 4 to 6, and slots 2 and 3 become the gap. At or past the old end nothing has to
    // move, and the writes below extend the array.
    if (index < oldLength)
    {
        if (!array->Resize(static_cast<int32_t>(oldLength + n))) return;
        // Taken after the resize, which may have moved the storage.
        RValue* at = array->m_Array + index;
        std::memmove(static_cast<void*>(at + n), at, static_cast<size_t>(oldLength - index) * sizeof(RValue));
        // The move left byte copies of the shifted records in the gap. Zeroing them keeps the
        // writes below from releasing values that now belong to the slots further up.
        std::memset(static_cast<void*>(at), 0, static_cast<size_t>(n) * sizeof(RValue));
    }
    CurrentOwnerScope owner(array->m_Owner);
    for (int k = n - 1; k >= 0; --k)
        Variable_WriteSlot(&args[0], &args[k + 2], self, index + k);
    Array_ClearOutOfRange();
}

void F_ArrayDelete(PW_BUILTIN_ARGS)
{
    int32_t index = QoGetInt32(Builtin_ArgArray(args, argc, 1), 1);
    int32_t count = QoGetInt32(Builtin_ArgArray(args, argc, 2), 2);
    if (index < 0)
    {
        Error_Report("array_delete :: base index cannot be negative");
        return;
    }
    if (count < 0)
    {
        Error_Report("array_delete :: count delete cannot be negative");
        return;
    }
    if (argc < 1 || !args[0].Is(ValueKind::Array) || !args[0].pArray)
    {
        Error_Report("array_delete :: argument 0 is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[0].pArray;
    if (Array_IsImmutable(array))
    {
        Error_Report("Unable to resize an immutable array");
        return;
    }
    int32_t length = array->m_length;
    // An index equal to the length is accepted. The clamp below then brings count to 0 and the
    // call ends without a change.
    if (index > length)
    {
        Error_Report("array_delete :: index is not within the array bounds");
        return;
    }
    count = std::min(count, length - index);
    if (count == 0) return;
    RValue* at = array->m_Array + index;
    // The steps depend on their order: release the deleted values, close the gap, clear the tail,
    // then shrink. With length 6, index 1 and count 2, elements 1 and 2 are freed, 3 to 5 move to
    // 1 to 3, slots 4 and 5 are zeroed and the length becomes 4.
    for (int32_t i = 0; i < count; ++i)
        at[i].Free();
    std::memmove(static_cast<void*>(at), at + count, static_cast<size_t>(length - index - count) * sizeof(RValue));
    // The tail still holds byte copies of records that moved down. Without the zeroing, the shrink
    // could release values the array still uses.
    std::memset(static_cast<void*>(array->m_Array + length - count), 0, static_cast<size_t>(count) * sizeof(RValue));
    array->Resize(length - count);
}

// ---- Sorting and comparing ----

void F_ArraySort(PW_BUILTIN_ARGS)
{
    if (argc < 1 || !args[0].Is(ValueKind::Array) || !args[0].pArray)
    {
        Error_Report("array_sort :: argument 0 is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[0].pArray;
    RValue* order = Builtin_ArgArray(args, argc, 1) + 1;
    ValueKind k = order->Kind();
    // Numbers are taken as a reference to a script function, not as a truth value, so passing 1
    // does not mean ascending. Other kinds, apart from callable objects, are read as a boolean
    // where true means ascending.
    bool script = (k == ValueKind::Object && JS_IsCallable(*order)) || k == ValueKind::Real || k == ValueKind::Int32 ||
                  k == ValueKind::Int64;
    const RValue* function = nullptr;
    if (script)
    {
        function = argc > 1 ? QoGetMethod(args, 1, self, other) : nullptr;
        // With no function to call, the array keeps its order.
        if (!function) return;
    }
    if (Array_IsImmutable(array))
    {
        Error_Report("Unable to resize an immutable array");
        return;
    }
    // The sort works on copies: a comparator that reports (and unwinds) or that changes the array itself leaves
    // the array whole. The order is written back only when the length is still the same.
    ElementCopies copies;
    int32_t length = array->m_length;
    copies.values.resize(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        RValue::CopyConstruct(&copies.values[static_cast<size_t>(i)], array->m_Array[i]);
    if (script)
    {
        ScriptComparator compare(*function, self, other);
        QuickSort(copies.values.data(), 0, static_cast<int64_t>(length) - 1, compare);
    }
    else
    {
        ValueComparator compare(order->ToBool());
        QuickSort(copies.values.data(), 0, static_cast<int64_t>(length) - 1, compare);
    }
    if (array->m_length != length) return;
    // The write-back assigns from the copies, which keep their own hold on the values until
    // ElementCopies frees them at the end of the function.
    GC_OwnerScope owner(array);
    for (int32_t i = 0; i < length; ++i)
        array->m_Array[i] = copies.values[static_cast<size_t>(i)];
}

void F_ArrayEquals(PW_BUILTIN_ARGS)
{
    if (argc != 2)
    {
        Error_Report("array_equals :: takes 2 arguments");
        return;
    }
    if (!args[0].Is(ValueKind::Array))
    {
        Error_Report("array_equals :: argument 0 is not an array");
        return;
    }
    if (!args[1].Is(ValueKind::Array))
    {
        Error_Report("array_equals :: argument 1 is not an array");
        return;
    }
    // The answer is worked out before result is freed, so whatever result still holds stays alive
    // during the comparison.
    bool equal = ArraysEqual(args[0].pArray, args[1].pArray);
    result.Free();
    result.SetBool(equal);
}

void F_ArraySetOwner(PW_BUILTIN_ARGS)
{
    // The number is turned into a pointer that is only stored, not followed, here. It stays the
    // current owner until another call or a CurrentOwnerScope replaces it, and F_ArrayCreate
    // stamps it on each new array.
    int64_t owner = QoGetInt64(Builtin_ArgArray(args, argc, 0), 0);
    g_CurrentArrayOwner = reinterpret_cast<QoObjectBase*>(static_cast<intptr_t>(owner));
}
