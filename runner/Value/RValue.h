// Script value record: the 16-byte tagged value, its kinds, and the free, assign and copy rules.
#pragma once

#include <cstddef>
#include <cstdint>

struct RefString;
class RefDynamicArrayOfRValue;
class QoObjectBase;
class IBuffer;

// Value kinds: the low 24 bits of the kind word.
enum class ValueKind : uint32_t
{
    Real = 0,
    String = 1,
    Array = 2,
    Ptr = 3,
    Vec3 = 4,
    Undefined = 5,
    Object = 6, // struct, or method when the object is callable
    Int32 = 7,
    Vec4 = 8,
    Vec44 = 9,
    Int64 = 10,
    Accessor = 11,
    Null = 12,
    Bool = 13,
    Iterator = 14,
    Ref = 15,
    Unset = 0xFFFFFF,
};

inline constexpr uint32_t KIND_MASK = 0x00FFFFFF;
// Marker bits the data structures put on a number that indexes a nested list or map made from JSON text.
inline constexpr uint32_t KIND_FLAG_NESTED_LIST = 0x40000000;
inline constexpr uint32_t KIND_FLAG_NESTED_MAP = 0x80000000;
// On a ptr value: the value owns the pointed engine object and destroys it when freed.
inline constexpr uint32_t VALUE_FLAG_OWNS_OBJECT = 0x8;
// Flags of a variable created by a write.
inline constexpr uint32_t VALUE_FLAGS_NEW_VARIABLE = 7;
// Bit (kind word & 31) of this mask is set for the kinds that hold a reference: string, array, struct.
inline constexpr uint32_t REFERENCE_KIND_MASK = 0x46;
// Array index of a variable access that means "the whole variable".
inline constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;

inline constexpr uint32_t KindWord(ValueKind kind)
{
    return static_cast<uint32_t>(kind);
}

// Base of the engine objects that a ptr value can own (flag VALUE_FLAG_OWNS_OBJECT): freeing such a value
// runs the object's deleting destructor.
class ValueOwnedObject
{
  public:
    virtual ~ValueOwnedObject() = default;
};

// Values are plain storage: whoever overwrites or discards a value that holds a reference frees it first
// (Free). Copies through the copy constructor and operator= keep reference counts, array owners and
// the write barrier right. There is no destructor: storage belongs to whatever holds the value.
struct RValue
{
    union
    {
        double val;
        int32_t v32;
        int64_t v64;
        void* ptr;
        RefString* pRefString;
        RefDynamicArrayOfRValue* pArray;
        QoObjectBase* pObj;
    };
    uint32_t flags;
    uint32_t kind;

    RValue() : v64(0), flags(0), kind(KindWord(ValueKind::Undefined)) {}
    RValue(const RValue& source) { CopyConstruct(this, source); }
    // Takes over what the source holds; the source is left undefined (freeing it then does nothing).
    RValue(RValue&& source) noexcept : v64(source.v64), flags(source.flags), kind(source.kind)
    {
        source.v64 = 0;
        source.kind = KindWord(ValueKind::Undefined);
    }
    explicit RValue(double real) : val(real), flags(0), kind(KindWord(ValueKind::Real)) {}

    ValueKind Kind() const { return static_cast<ValueKind>(kind & KIND_MASK); }
    bool Is(ValueKind k) const { return (kind & KIND_MASK) == KindWord(k); }
    // A number of its own: real, int32, int64 or bool.
    bool IsPlainNumber() const
    {
        const ValueKind k = Kind();
        return k == ValueKind::Real || k == ValueKind::Int32 || k == ValueKind::Int64 || k == ValueKind::Bool;
    }
    // What is_numeric accepts: a plain number or a reference.
    bool IsNumeric() const { return IsPlainNumber() || Is(ValueKind::Ref); }
    bool HoldsReference() const { return KindHoldsReference(kind); }
    static bool KindHoldsReference(uint32_t kindWord) { return (REFERENCE_KIND_MASK >> (kindWord & 31)) & 1; }

    // Releases what the value holds; leaves kind, flags and (for arrays and ptrs) the payload for the caller.
    void Free()
    {
        if (((REFERENCE_KIND_MASK | 0x8u) >> (kind & 31)) & 1) FreeSlow();
    }
    // Assignment; a value assigned to itself is unchanged, and a source that the destination's release
    // would destroy (an element of the destination's array) is read before the release.
    RValue& operator=(const RValue& source)
    {
        if (!(((REFERENCE_KIND_MASK >> (kind & 31)) | (REFERENCE_KIND_MASK >> (source.kind & 31))) & 1))
        {
            v64 = source.v64;
            flags = source.flags;
            kind = source.kind;
            return *this;
        }
        return AssignSlow(source);
    }
    // The same assignment for callers that never pass the same record twice (no self test, no array guard).
    void AssignDistinct(const RValue& source);
    // Makes a copy in storage that holds no value yet: numbers and other plain kinds inline, references through
    // their rules.
    // The copy is the record's bits; a reference kind then tells what it points at that one more record shares it,
    // through a call that takes the kind and the pointer alone, so that neither record's address leaves the caller
    // (a number copied in compiled code stays in registers).
    static void CopyConstruct(RValue* storage, const RValue& source)
    {
        if (!KindHoldsReference(source.kind)) [[likely]]
        {
            storage->v64 = source.v64;
            storage->flags = source.flags;
            storage->kind = source.kind;
            return;
        }
        // Read whole before the first store: the storage may be the source itself.
        const int64_t payload = source.v64;
        const uint32_t flags = source.flags, kind = source.kind;
        storage->v64 = payload;
        storage->flags = flags;
        storage->kind = kind;
        ShareReference(kind, reinterpret_cast<void*>(payload));
    }
    // One more record shares the string, array or struct `pointer` of a value of this kind word (null: nothing).
    static void ShareReference(uint32_t kindWord, void* pointer) noexcept;
    // What a record of these contents holds is released as Free releases it, for a record that goes away after
    // (its address never taken): only for the kinds Free calls out for.
    static void ReleaseContents(uint32_t kindWord, uint32_t flags, void* pointer) noexcept;
    static bool ContentsNeedRelease(uint32_t kindWord) { return ((REFERENCE_KIND_MASK | 0x8u) >> (kindWord & 31)) & 1; }
    // Writes only the payload: shares the source's string, array or struct with its reference rules.
    void CopyReference(const RValue& source);

    // Name of the kind ("number", "string", ..., "unknown"); static text.
    const char* KindName() const;

    // Makers (each frees the old contents first unless it says otherwise).
    void SetReal(double real);
    void SetInt32(int32_t value);
    void SetInt64(int64_t value);
    void SetBool(bool value);
    void SetUndefined();
    void SetPtr(void* pointer);
    // A string value with a new record holding a copy of the text (null text: a record without text).
    void SetString(const char* text);
    // A string value over a literal text, without a copy; the old contents are not freed.
    void SetConstString(const char* text);
    // A string value with a copy of the text; the old contents are not freed (uninitialised storage).
    void InitString(const char* text);
    // A string value with a new record for the same text as the given record.
    void SetFromStringRecord(const RefString* record);
    // The text of a string value (null for other kinds and for strings without record or text).
    const char* GetString() const;

    // Conversions (messages through Error_Report; each returns its stated fallback after an error).
    bool ToBool() const;
    int32_t ToInt32() const;
    int64_t ToInt64() const;
    double ToReal() const;
    void* ToPointer() const;

    // Compound assignments; the left value keeps a valid kind after any report.
    RValue& operator+=(const RValue& right);
    RValue& operator-=(const RValue& right);
    RValue& operator*=(const RValue& right);
    RValue& operator/=(const RValue& right);
    RValue& operator%=(const RValue& right);
    RValue& operator+=(double right);
    RValue& operator+=(int right);
    // Binary forms with a plain number: a copy of this value with the compound assignment applied.
    RValue operator-(int right) const;
    RValue operator-(double right) const;
    RValue operator-(float right) const;
    RValue operator*(int right) const;
    RValue operator*(double right) const;
    RValue operator/(double right) const;
    RValue operator%(int right) const;
    // Tolerant comparisons with a plain number (the math epsilon).
    bool operator<(int right) const;
    bool operator<(double right) const;
    bool operator<=(int right) const;
    // Element index of an array value for compiled code. An index outside the array, or a value that is not
    // an array, reports and gives a discard record that no array or variable shares.
    RValue& operator[](int index);

    // Three-way comparison: -1, 0, 1, or -2 when incomparable.
    static int Compare(const RValue& left, const RValue& right, double epsilon, bool reportArrays);
    static void ReportInvalidOperands(const char* op, const RValue& left, const RValue& right);

    // Assignment that runs a property object's setter when the destination holds one.
    void AssignWithProperty(const RValue& source, QoObjectBase* self, int32_t index);

    // Binary form inside a buffer (kind word, then the payload by kind). False when the buffer has no room, or
    // when arrays nest deeper than a reader accepts (a cycle): that is reported ("unable to save an array nested
    // more than 64 levels deep") and they are written as empty arrays; the caller must not keep what it wrote.
    bool WriteToBuffer(IBuffer* buffer) const;
    // Reads a value written by WriteToBuffer into storage that holds nothing. False (and a valid value)
    // when the buffer ends early or holds a count or nesting deeper than the reader accepts.
    bool ReadFromBuffer(IBuffer* buffer);

  private:
    void FreeSlow();
    RValue& AssignSlow(const RValue& source);
};

static_assert(sizeof(RValue) == 16, "the value record is 16 bytes");
static_assert(offsetof(RValue, val) == 0 && offsetof(RValue, v64) == 0 && offsetof(RValue, ptr) == 0);
static_assert(offsetof(RValue, flags) == 8, "flags follow the 8-byte payload");
static_assert(offsetof(RValue, kind) == 12, "the kind word is last");

// Frees the values it is given, in their order, when its scope ends: on every way out, also while a script exception
// unwinds. For values a function holds for a while (copies handed to a call, a call's answer).
template <size_t N> class FreeOnExit
{
  public:
    template <class... Values> explicit FreeOnExit(Values&... values) : m_values{&values...} {}
    ~FreeOnExit()
    {
        for (RValue* value : m_values)
            value->Free();
    }
    FreeOnExit(const FreeOnExit&) = delete;
    FreeOnExit& operator=(const FreeOnExit&) = delete;

  private:
    RValue* m_values[N];
};
template <class... Values> FreeOnExit(Values&...) -> FreeOnExit<sizeof...(Values)>;

// Kind name table entry for a kind word.
const char* RValue_KindName(uint32_t kindWord);

// A value operand of the interpreter's instruction stream; returns the position just behind it.
const uint8_t* VM_DecodeOperand(RValue* destination, int dataType, const uint8_t* source);

// Deepest nesting of arrays that ReadFromBuffer accepts (arrays at that depth must be empty).
inline constexpr int VALUE_BUFFER_MAX_DEPTH = 64;
