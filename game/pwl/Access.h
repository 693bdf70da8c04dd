// Variable access as game code writes it: `self[hp]`, `self[grid][1][2]`, `Fish[speed]`, globals, members of values,
// each readable and writable with the script's operators.
#pragma once

#include "Value/Value_Array.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Names.h"
#include "Scope.h"

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <utility>

namespace pwl
{

class ValueSlot;

namespace detail
{

// The element indices after a variable: `v[i][j]` is the path {i, j}. The first index goes to the variable routines,
// the rest walk the nested arrays.
class IndexPath
{
  public:
    static constexpr int kMaxDepth = 6;

    int depth() const { return m_depth; }
    int32_t first() const { return m_depth > 0 ? m_index[0] : ARRAY_INDEX_NONE; }
    int32_t operator[](int k) const { return m_index[k]; }
    IndexPath With(int32_t index) const
    {
        IndexPath p = *this;
        if (p.m_depth < kMaxDepth)
            p.m_index[p.m_depth++] = index;
        else
            Error_Report("array access nested deeper than %d levels", kMaxDepth);
        return p;
    }

  private:
    int32_t m_index[kMaxDepth] = {};
    int m_depth = 0;
};

// Element indices as the script converts them: integers as they are, anything else through the value conversion.
template <class I> int32_t ToIndex(const I& i)
{
    if constexpr (std::integral<I>)
        return static_cast<int32_t>(i);
    else
        return Value(i).int32();
}

// Reads the nested elements after the first index (reported when a level is no array or the index is outside it).
inline Value Descend(Value v, const IndexPath& path)
{
    for (int k = 1; k < path.depth(); ++k)
        v = Value(v.raw()[path[k]]);
    return v;
}

// Keeps an object on the collector's current-owner stack while a store into it runs.
struct OwnerPush
{
    explicit OwnerPush(QoObjectBase* owner) : pushed(owner != nullptr)
    {
        if (pushed) GC_PushCurrentOwner(owner);
    }
    ~OwnerPush()
    {
        if (pushed) GC_PopCurrentOwner();
    }
    OwnerPush(const OwnerPush&) = delete;
    OwnerPush& operator=(const OwnerPush&) = delete;
    bool pushed;
};

// Writes `value` at the nested indices 1.. of the path, starting from the element the first index reached (a pointer
// value from a read for writing). Every level becomes an array when it is not one, is copied when shared, and grows.
inline void WriteNested(const RValue& reference, const IndexPath& path, QoObjectBase* self, const Value& value)
{
    if (!reference.Is(ValueKind::Ptr) || !reference.ptr) return; // the read for writing has reported
    auto* at = static_cast<RValue*>(reference.ptr);
    QoObjectBase* owner = g_RememberedArray;
    for (int k = 1; k < path.depth(); ++k)
    {
        OwnerPush push(owner);
        RValue* element = Array_GetElementForWrite(at, path[k]);
        owner = at->Is(ValueKind::Array) ? at->pArray : nullptr;
        if (k + 1 == path.depth())
        {
            if (path[k] >= 0 && element != Array_DiscardRecord()) Array_SetElement(at, &value.raw(), self, path[k]);
            return;
        }
        at = element;
    }
}

// The member record of `id` in the object's first member block at the place a handle last found it, or else at the
// place it found it before, which then becomes the last: code that reaches objects of two layouts in turn (two kinds
// of fish, a fish and the lure) finds the member in both without a search. Null when it is at neither.
inline RValue* AtRememberedPlace(const QoObjectBase* object, int32_t id, int32_t* place)
{
    if (RValue* own = object->MemberAtPlace(id, place[0])) return own;
    RValue* own = object->MemberAtPlace(id, place[1]);
    if (own) std::swap(place[0], place[1]);
    return own;
}
// The place a search found the member at becomes the last, the last the one before.
inline void FoundAtPlace(int32_t* place, int32_t found)
{
    if (found == place[0]) return;
    place[1] = place[0];
    place[0] = found;
}

// A read that threw: what it left is released, the exception kept, undefined given.
inline Bits Failed(RValue& out) noexcept
{
    out.Free();
    KeepPending();
    return {0, 0, KindWord(ValueKind::Undefined)};
}

} // namespace detail

// What every variable access can do beyond reading and writing: the script's compound operators, increments, the
// truth test, calls of a method it holds and members of a struct it holds. D provides get() and set(value).
// Each is compiled where it is written, so that a whole member's read and write (Member) are a load and a store there.
template <class D> class Access : public Callable<D>
{
  public:
    PWL_ALWAYS_INLINE operator Value() const { return self().get(); }
    // The engine's truth test: `if (self[alive])`, `!self[alive]`, `self[a] && self[b]`.
    PWL_ALWAYS_INLINE explicit operator bool() const { return static_cast<bool>(self().get()); }

    PWL_ALWAYS_INLINE D& operator+=(const Value& v) { return Set(self().get() + v); }
    PWL_ALWAYS_INLINE D& operator-=(const Value& v) { return Set(self().get() - v); }
    PWL_ALWAYS_INLINE D& operator*=(const Value& v) { return Set(self().get() * v); }
    PWL_ALWAYS_INLINE D& operator/=(const Value& v) { return Set(self().get() / v); }
    PWL_ALWAYS_INLINE D& operator%=(const Value& v) { return Set(self().get() % v); }
    PWL_ALWAYS_INLINE D& operator++() { return *this += Value(1); }
    PWL_ALWAYS_INLINE D& operator--() { return *this -= Value(1); }
    Value operator++(int)
    {
        Value old = self().get();
        Set(old + Value(1));
        return old;
    }
    Value operator--(int)
    {
        Value old = self().get();
        Set(old - Value(1));
        return old;
    }

    // A method held by the variable, called with the running code's self and other.
    template <class... A> Value Invoke(const A&... args) const { return self().get().Invoke(args...); }

  private:
    PWL_ALWAYS_INLINE const D& self() const { return static_cast<const D&>(*this); }
    PWL_ALWAYS_INLINE D& Set(const Value& v)
    {
        D& d = static_cast<D&>(*this);
        d.set(v);
        return d;
    }
};

// A whole variable of one object (self, other, a struct) through its handle: `self[hp]`. Two words (the object and
// the handle), so that it lives in registers; the handle remembers where the member sits. What is worked out where
// the access is written is the read of a number at the place the handle remembers and the write of a value that holds
// no reference over a plain value there: a load and a compare, a store. Everything else is one call that never
// throws, taking and giving the value's contents in registers.
class Member : public Access<Member>
{
  public:
    Member(QoObjectBase* object, const Var& v) : m_object(object), m_var(&v) {}

    PWL_ALWAYS_INLINE Value get() const
    {
        if (m_object) [[likely]]
        {
            const int32_t id = m_var->id();
            if (const MemberBlock::Entry* e = FirstBlockEntry(m_object, *m_var->place()))
            {
                // The id follows the value record's kind word: the two words against the id and a real, or a boolean,
                // one compare each. Neither holds anything to release.
                uint64_t kindAndId;
                std::memcpy(&kindAndId, &e->value.kind, sizeof kindAndId);
                const uint64_t kind = kindAndId ^ (uint64_t{static_cast<uint32_t>(id)} << 32);
                if (kind == KindWord(ValueKind::Real) || kind == KindWord(ValueKind::Bool)) [[likely]]
                    return Value::FromBits({e->value.v64, e->value.flags, static_cast<uint32_t>(kind)});
            }
            // A built-in the handle has found to be a float field of an instance: read where it lies.
            if (const Var::Field& f = m_var->field(); f.fieldId == id && m_object->Kind() == ObjectKind::Instance)
                return Value::FromBits({FieldBits(m_object, f.offset), 0, KindWord(ValueKind::Real)});
        }
        const detail::Bits b = Read(m_object, *m_var);
        detail::CheckPending();
        return Value::FromBits(b);
    }
    PWL_ALWAYS_INLINE void set(const Value& v) const
    {
        if (m_object && !v.raw().HoldsReference() && !g_ManagedObjectGuard.active) [[likely]]
            if (MemberBlock::Entry* e = FirstBlockEntry(m_object, *m_var->place());
                e && e->id == m_var->id() && PlainKind(e->value.kind)) [[likely]]
            {
                e->value.v64 = v.raw().v64;
                e->value.flags = v.raw().flags;
                e->value.kind = v.raw().kind;
                return;
            }
        Write(m_object, *m_var, detail::BitsOf(v.raw()));
        detail::CheckPending();
    }
    PWL_ALWAYS_INLINE Member& operator=(const Value& v)
    {
        set(v);
        return *this;
    }
    PWL_ALWAYS_INLINE Member& operator=(const Member& m) { return *this = m.get(); }

    // Element i of the array the variable holds; the index may be any value.
    template <class I> Slot operator[](const I& index) const;
    // A member of the struct or instance the variable holds.
    ValueSlot operator[](const Var& member) const;

    // A record the roads in place read and overwrite as it is: set, and holding nothing that needs releasing.
    static bool PlainKind(uint32_t kind)
    {
        return (kind & KIND_MASK) != KindWord(ValueKind::Unset) && !RValue::ContentsNeedRelease(kind);
    }

  private:
    friend class Slot; // an element's read and write find the array's record as a whole read does (Plain)

    // The entry at `place` of the first member block, or null past it. When that block lies in the object's own
    // storage (an instance's), its address is the object's plus a constant and the place, so that its load waits for
    // nothing but the object's pointer, and the check of the place is against the capacity in the object's own line;
    // a struct's block, which lies elsewhere, is one load further (its pointer beside that capacity). Worked out where
    // the access is written: a call there costs more than the read.
    PWL_ALWAYS_INLINE static MemberBlock::Entry* FirstBlockEntry(QoObjectBase* object, int32_t place)
    {
        if (static_cast<uint32_t>(place) < static_cast<uint32_t>(object->m_ownBlockCapacity)) [[likely]]
            return reinterpret_cast<MemberBlock*>(reinterpret_cast<char*>(object) + kInstanceMemberBlockOffset)
                       ->entries() +
                   place;
        if (static_cast<uint32_t>(place) < static_cast<uint32_t>(object->m_firstBlockCapacity))
            return object->m_memberBlock->entries() + place;
        return nullptr;
    }
    // The bits of the real that the float field at this offset of an instance reads as.
    PWL_ALWAYS_INLINE static int64_t FieldBits(const QoObjectBase* instance, uint32_t offset)
    {
        float field;
        std::memcpy(&field, reinterpret_cast<const char*>(instance) + offset, sizeof field);
        return std::bit_cast<int64_t>(double(field));
    }
    // The read that is not a number at the remembered place: an instance built-in that is a field of the instance (x,
    // speed, visible, ...) is read in place (an instance's member blocks never hold a built-in's id, and no other
    // object has built-in fields), and a float field is remembered by the handle, so that its next reads of an
    // instance are a load where they are written; a boolean, an integer or undefined at the place is copied as it is
    // (it holds nothing to share), as the general road's first step would copy it; the other built-ins' getters and
    // every other member go the general road.
    [[gnu::noinline]] static detail::Bits Read(QoObjectBase* object, const Var& v) noexcept
    {
        const int32_t id = v.id();
        if (object)
        {
            if (id < InstanceBuiltinCount)
            {
                if (double field; Variable_ReadInstanceBuiltinField(object, id, field))
                {
                    if (const BuiltinVariable& entry = g_BuiltinVariables[id];
                        entry.fieldKind == BuiltinFieldKind::Float)
                        v.field() = {id, entry.fieldOffset};
                    return {std::bit_cast<int64_t>(field), 0, KindWord(ValueKind::Real)};
                }
                // Any other built-in of an instance (id, path_position, bbox_left, ...): its getter, with no look at
                // the member blocks, which never hold its id.
                if (object->Kind() == ObjectKind::Instance) return GetSlow(object, id, v.entry(), v.place());
            }
            // Neither place the handle remembers: the place the object's layout gives its entry (an object of
            // another layout than the last two), remembered for the next read.
            const RValue* own = detail::AtRememberedPlace(object, id, v.place());
            if (!own)
                if (const int32_t at = object->FirstBlockPlaceOfEntry(id, *v.entry()); at >= 0)
                {
                    detail::FoundAtPlace(v.place(), at);
                    own = object->MemberAtPlace(id, at);
                }
            if (own && PlainKind(own->kind)) return detail::BitsOf(*own);
        }
        return GetSlow(object, id, v.entry(), v.place());
    }
    // The write that is not over a plain value at the remembered place: an instance built-in through its setter, the
    // rest the general road.
    [[gnu::noinline]] static void Write(QoObjectBase* object, const Var& v, detail::Bits value) noexcept
    {
        const int32_t id = v.id();
        if (id < InstanceBuiltinCount && object)
        {
            RValue lent;
            detail::Lend(lent, value);
            try
            {
                if (Variable_SetInstanceBuiltin(object, id, &lent)) return;
            }
            catch (...)
            {
                detail::KeepPending();
                return;
            }
        }
        SetSlow(object, id, v.entry(), v.place(), value);
    }
    // The record of a whole variable reached through its handle when it is an own member in the first member block
    // (an instance's own storage, a struct's block); what the variable routines would read, or overwrite with a value
    // that holds no reference, when its kind is plain (PlainKind). It is first looked for at the place the handle
    // last found it there (an instance's own block lies at a fixed distance from the instance, so that place is known
    // before any load): one check of the entry's id, in the record's own cache line. Elsewhere the handle's entry
    // leads there through the object's layout, and the place is remembered for the next read. Null for everything
    // else, which takes the general road. An instance's blocks never hold a built-in's id (its reads and writes go to
    // the built-in), and no object of this runtime has a fixed variable array: the id check covers both.
    static RValue* Plain(QoObjectBase* object, int32_t id, int32_t entry, int32_t* place)
    {
        if (!object) [[unlikely]]
            return nullptr;
        RValue* own = detail::AtRememberedPlace(object, id, place);
        if (!own) [[unlikely]]
        {
            own = object->PlacedMember(id, entry);
            if (!own) return nullptr;
            detail::FoundAtPlace(place, object->FirstBlockPlaceOf(own));
        }
        return own;
    }
    // The general roads, which never throw (see detail::CheckPending): what a script error leaves is read as
    // undefined, and the error is thrown again by the caller.
    static detail::Bits GetSlow(QoObjectBase* object, int32_t id, int32_t* entry, int32_t* place) noexcept
    {
        RValue out;
        try
        {
            if (!object)
            {
                Variable_GetOnObject(object, id, ARRAY_INDEX_NONE, &out, false, false);
                return detail::BitsOf(out);
            }
            // An instance built-in (id, path_position, bbox_left, ...): its getter straight from the table, before
            // any member lookup (an instance's member blocks never hold a built-in; a struct's member of that name is
            // found below).
            if (id < InstanceBuiltinCount)
            {
                if (Variable_GetInstanceBuiltin(object, id, &out)) return detail::BitsOf(out);
                out.Free();
            }
            if (RValue* own = Plain(object, id, *entry, place))
            {
                if (PlainKind(own->kind)) return detail::BitsOf(*own);
                // A text, an array, a struct or a method of its own, set: read from the record the search below
                // would find.
                if (!own->Is(ValueKind::Unset) && !object->m_yyvars)
                {
                    Variable_GetOwnElement(object, own, ARRAY_INDEX_NONE, &out, false, false);
                    return detail::BitsOf(out);
                }
            }
            if (Variable_GetRemembered(object, id, *entry, &out)) return detail::BitsOf(out);
            Variable_GetOnObject(object, id, ARRAY_INDEX_NONE, &out, false, false);
            *entry = Variable_RememberMember(object, id);
            return detail::BitsOf(out);
        }
        catch (...)
        {
            return detail::Failed(out);
        }
    }
    static void SetSlow(QoObjectBase* object, int32_t id, int32_t* entry, int32_t* place, detail::Bits v) noexcept
    {
        RValue value;
        detail::Lend(value, v);
        try
        {
            if (!object)
            {
                Variable_SetOnObject(object, id, ARRAY_INDEX_NONE, &value);
                return;
            }
            if (!value.HoldsReference() && !g_ManagedObjectGuard.active)
                if (RValue* own = Plain(object, id, *entry, place); own && PlainKind(own->kind))
                {
                    *own = value;
                    return;
                }
            if (id < InstanceBuiltinCount && Variable_SetInstanceBuiltin(object, id, &value)) return;
            // A text, an array, a struct or a method written, or written over, in a set record of its own: written
            // there as the search below would find it.
            if (!object->m_yyvars)
                if (RValue* own = Plain(object, id, *entry, place);
                    own && !own->Is(ValueKind::Unset) && (value.HoldsReference() || own->HoldsReference()))
                {
                    Variable_SetOwnElement(object, id, own, ARRAY_INDEX_NONE, &value);
                    return;
                }
            if (Variable_SetRemembered(object, id, *entry, &value)) return;
            Variable_SetOnObject(object, id, ARRAY_INDEX_NONE, &value);
            *entry = Variable_RememberMember(object, id);
        }
        catch (...)
        {
            detail::KeepPending();
        }
    }

    QoObjectBase* m_object;
    const Var* m_var;
};

inline Member Instance::operator[](const Var& v) const
{
    return Member(object, v);
}

// A variable of one object with element indices (`self[grid][i][j]`), or a whole variable by its id: read and written
// through the variable routines, nested elements through the array runtime.
class Slot : public Access<Slot>
{
  public:
    Slot(QoObjectBase* object, int32_t id, detail::IndexPath path = {}) : m_object(object), m_id(id), m_path(path) {}
    // Elements of a whole variable reached through its handle (`self[grid][i]`): the variable's record is looked for
    // where the handle remembers it, as a read of the whole variable finds it, before the variable routines' search.
    Slot(QoObjectBase* object, const Var& v, detail::IndexPath path)
        : m_object(object), m_id(v.id()), m_path(path), m_var(&v)
    {
    }

    Value get() const
    {
        const detail::Bits b = GetPath();
        detail::CheckPending();
        return Value::FromBits(b);
    }
    void set(const Value& v) const
    {
        SetPath(detail::BitsOf(v.raw()));
        detail::CheckPending();
    }
    Slot& operator=(const Value& v)
    {
        set(v);
        return *this;
    }
    Slot& operator=(const Slot& s) { return *this = s.get(); }

    // Element i of the array the variable (or element) holds; the index may be any value.
    template <class I> Slot operator[](const I& index) const
    {
        return Slot(m_object, m_id, m_path.With(detail::ToIndex(index)), m_var);
    }
    // A member of the struct or instance the variable holds.
    ValueSlot operator[](const Var& member) const;

  private:
    Slot(QoObjectBase* object, int32_t id, detail::IndexPath path, const Var* v)
        : m_object(object), m_id(id), m_path(path), m_var(v)
    {
    }
    // The variable's own record, set, where its handle remembers it (or the object's layout places it): the record
    // the variable routines' search would find for an element's read or write. Null without a handle, for a whole
    // variable, and for everything else, which takes the general road.
    RValue* OwnRecord() const
    {
        if (!m_var || m_path.depth() < 1 || !m_object || m_object->m_yyvars) return nullptr;
        RValue* own = Member::Plain(m_object, m_id, *m_var->entry(), m_var->place());
        return own && !own->Is(ValueKind::Unset) ? own : nullptr;
    }
    [[gnu::noinline]] detail::Bits GetPath() const noexcept
    {
        RValue out;
        try
        {
            if (RValue* own = OwnRecord())
                Variable_GetOwnElement(m_object, own, m_path.first(), &out, false, false);
            else
                Variable_GetOnObject(m_object, m_id, m_path.first(), &out, false, false);
            return detail::Descend(Value::Adopt(out), m_path).Surrender();
        }
        catch (...)
        {
            return detail::Failed(out);
        }
    }
    [[gnu::noinline]] void SetPath(detail::Bits v) const noexcept
    {
        RValue value;
        detail::Lend(value, v);
        try
        {
            RValue* own = OwnRecord();
            if (m_path.depth() <= 1)
            {
                if (own)
                    Variable_SetOwnElement(m_object, m_id, own, m_path.first(), &value);
                else
                    Variable_SetOnObject(m_object, m_id, m_path.first(), &value);
                return;
            }
            RValue reference;
            if (own)
                Variable_GetOwnElement(m_object, own, m_path.first(), &reference, true, true);
            else
                Variable_GetOnObject(m_object, m_id, m_path.first(), &reference, true, true);
            detail::WriteNested(reference, m_path, m_object, Value(value));
        }
        catch (...)
        {
            detail::KeepPending();
        }
    }

    QoObjectBase* m_object;
    int32_t m_id;
    detail::IndexPath m_path;
    const Var* m_var = nullptr; // the variable's handle, when the access was written through one
};

template <class I> Slot Member::operator[](const I& index) const
{
    return Slot(m_object, *m_var, detail::IndexPath().With(detail::ToIndex(index)));
}

// A variable reached through a target number (an object's instances, an instance id, global).
class TargetSlot : public Access<TargetSlot>
{
  public:
    TargetSlot(int32_t target, int32_t id, detail::IndexPath path = {}) : m_target(target), m_id(id), m_path(path) {}
    // A whole variable of an object's instances through its handle: the handle remembers where the member sits.
    TargetSlot(int32_t target, const Var& v) : m_target(target), m_id(v.id()), m_entry(v.entry()) {}
    // The same through an object's handle, which also remembers the object's first instance.
    TargetSlot(const Object& object, const Var& v)
        : m_target(object.index()), m_id(v.id()), m_entry(v.entry()), m_place(v.place()),
          m_remembered(&object.remembered())
    {
    }

    Value get() const
    {
        RValue out(0.0);
        if (m_entry && m_path.depth() > 0)
        {
            CInstance* first = nullptr;
            if (RValue* own = FirstRecord(first); own && !own->Is(ValueKind::Unset))
                Variable_GetElementOfFirst(first, own, m_path.first(), &out);
            else
                Variable_GetElementOnObjectRemembered(m_target, m_id, *m_entry, m_path.first(), &out);
            return detail::Descend(Value::Adopt(out), m_path);
        }
        if (m_entry)
        {
            if (const RValue* own = RememberedRecord())
            {
                out = *own;
                g_VariableNotFound = false;
                g_VariableSlotOwner = nullptr;
                return Value::Adopt(out);
            }
            Variable_GetOnObjectRemembered(m_target, m_id, *m_entry, &out);
            return Value::Adopt(out);
        }
        Variable_GetOnTarget(m_target, m_id, m_path.first(), &out, false, false);
        return detail::Descend(Value::Adopt(out), m_path);
    }
    void set(const Value& v) const
    {
        if (m_path.depth() <= 1)
        {
            // A field written through an object or an instance id goes to every instance it names and does nothing
            // when there is none; a built-in variable is written through its setter and reported without one.
            if (m_target == global_target)
                Variable_SetGlobal(m_id, m_path.first(), &v.raw());
            else if (m_id > VARIABLE_BUILTIN_ID_LIMIT)
                Variable_SetMemberOnTarget(m_target, m_id, m_path.first(), &v.raw());
            else
                Variable_SetOnTarget(m_target, m_id, m_path.first(), &v.raw());
            return;
        }
        RValue reference;
        Variable_GetOnTarget(m_target, m_id, m_path.first(), &reference, true, true);
        detail::WriteNested(reference, m_path, g_pGlobalObject, v);
    }
    TargetSlot& operator=(const Value& v)
    {
        set(v);
        return *this;
    }
    TargetSlot& operator=(const TargetSlot& s) { return *this = s.get(); }

    template <class I> TargetSlot operator[](const I& index) const
    {
        return TargetSlot(*this, m_path.With(detail::ToIndex(index)));
    }
    ValueSlot operator[](const Var& member) const;

  private:
    // An element of the variable (or element) `of` reaches, through the handles it was made with.
    TargetSlot(const TargetSlot& of, detail::IndexPath path)
        : m_target(of.m_target), m_id(of.m_id), m_path(path), m_entry(of.m_entry), m_place(of.m_place),
          m_remembered(of.m_remembered)
    {
    }
    // What the read through the object copies when the object's first instance is the one its handle remembers and
    // the member is an own record in its member blocks: the record, when it is set and holds no reference; null for
    // the general road. The variable's handle remembers the member's entry and its place in the first block, as for
    // self's reads; a member not yet in its entry is moved there once, as a read through self moves it.
    const RValue* RememberedRecord() const
    {
        CInstance* first = nullptr;
        const RValue* own = FirstRecord(first);
        return !own || own->Is(ValueKind::Unset) || own->HoldsReference() ? nullptr : own;
    }
    // The own record of the member on the object's first live instance as the object's handle remembers it (`first`
    // set to that instance), found as RememberedRecord finds it, whatever it holds (unset included); null without the
    // object's handle, for a built-in, without that instance, on an instance with a variable array, or when the
    // member is no record of its member blocks.
    RValue* FirstRecord(CInstance*& first) const
    {
        if (!m_remembered || m_id < InstanceBuiltinCount) return nullptr;
        first = Instance_RememberedFirst(*m_remembered, m_target);
        if (!first || first->m_yyvars) return nullptr;
        RValue* own = detail::AtRememberedPlace(first, m_id, m_place);
        if (!own)
        {
            own = first->PlacedMember(m_id, *m_entry);
            if (!own)
            {
                const int32_t entry = Variable_RememberMember(first, m_id);
                if (entry < 0) return nullptr;
                *m_entry = entry;
                own = first->PlacedMember(m_id, entry);
                if (!own) return nullptr;
            }
            detail::FoundAtPlace(m_place, first->FirstBlockPlaceOf(own));
        }
        return own;
    }

    int32_t m_target;
    int32_t m_id;
    detail::IndexPath m_path;
    int32_t* m_entry = nullptr; // only for a variable (or its elements) of an object reached through its handle
    int32_t* m_place = nullptr; // with m_remembered
    RememberedInstance* m_remembered = nullptr;
};

// `Object.field` through both handles: the read is the object's first instance's (the object's handle remembers it),
// the write goes to every instance of the object and does nothing when there is none. Two words, so that it lives in
// registers; the read is one call that never throws, giving the value's contents in registers.
class ObjectMember : public Access<ObjectMember>
{
  public:
    ObjectMember(const Object& object, const Var& v) : m_object(&object), m_var(&v) {}

    Value get() const
    {
        const detail::Bits b = Read(*m_object, *m_var);
        detail::CheckPending();
        return Value::FromBits(b);
    }
    void set(const Value& v) const { TargetSlot(m_object->index(), m_var->id()).set(v); }
    ObjectMember& operator=(const Value& v)
    {
        set(v);
        return *this;
    }
    ObjectMember& operator=(const ObjectMember& m) { return *this = m.get(); }

    template <class I> TargetSlot operator[](const I& index) const { return TargetSlot(*m_object, *m_var)[index]; }
    ValueSlot operator[](const Var& member) const;

  private:
    // A value that holds no reference (a number, a boolean, ...), an own member of the object's first instance at the
    // place the variable's handle remembers, is read here, as TargetSlot would copy it; everything else as TargetSlot
    // reads it.
    [[gnu::noinline]] static detail::Bits Read(const Object& object, const Var& v) noexcept
    {
        const int32_t id = v.id();
        if (id >= InstanceBuiltinCount)
            if (CInstance* first = Instance_RememberedFirst(object.remembered(), object.index());
                first && !first->m_yyvars)
                if (const RValue* own = first->MemberAtPlace(id, *v.place());
                    own && !own->Is(ValueKind::Unset) && !own->HoldsReference())
                {
                    g_VariableNotFound = false;
                    g_VariableSlotOwner = nullptr;
                    return detail::BitsOf(*own);
                }
        RValue out;
        try
        {
            return TargetSlot(object, v).get().Surrender();
        }
        catch (...)
        {
            return detail::Failed(out);
        }
    }

    const Object* m_object;
    const Var* m_var;
};

// `Object.field`: the variable on the object's instances (every one of them for a write).
inline ObjectMember Object::operator[](const Var& v) const
{
    return ObjectMember(*this, v);
}

// A global variable of the game: reads and writes like a value.
class Global : public Var, public Access<Global>
{
  public:
    explicit Global(const char* name) : Var(name, true) {}
    TargetSlot slot() const { return TargetSlot(global_target, id()); }
    Value get() const { return slot().get(); }
    void set(const Value& v) const { slot().set(v); }
    Global& operator=(const Value& v)
    {
        set(v);
        return *this;
    }
    Global& operator=(const Global& g) { return *this = g.get(); }
    template <class I> TargetSlot operator[](const I& index) const { return slot()[index]; }
    ValueSlot operator[](const Var& member) const;
};

// A built-in variable of the game rather than of one instance (current_time, room_height, ...): `self[v]` reads only an
// instance's own and instance built-ins, `pwl::builtin(current_time)` reads these as the engine serves them.
inline Value builtin(const Var& v)
{
    RValue out;
    Variable_GetBuiltin(detail::Self(), v.id(), ARRAY_INDEX_NONE, &out);
    return Value::Adopt(out);
}

// A variable of whatever a value names: a struct or instance held as a struct value, or an instance id / object
// index as a number.
class ValueSlot : public Access<ValueSlot>
{
  public:
    ValueSlot(Value target, int32_t id, detail::IndexPath path = {})
        : m_target(std::move(target)), m_id(id), m_path(path)
    {
    }
    Value get() const
    {
        RValue out(0.0);
        Variable_GetOnValueTargetReported(&m_target.raw(), m_id, m_path.first(), &out, false, false);
        return detail::Descend(Value::Adopt(out), m_path);
    }
    void set(const Value& v) const
    {
        if (m_path.depth() <= 1)
        {
            Variable_SetOnValueTarget(&m_target.raw(), m_id, m_path.first(), &v.raw());
            return;
        }
        RValue reference;
        Variable_GetOnValueTargetReported(&m_target.raw(), m_id, m_path.first(), &reference, true, true);
        QoObjectBase* owner = m_target.raw().Is(ValueKind::Object) ? m_target.raw().pObj : nullptr;
        detail::WriteNested(reference, m_path, owner, v);
    }
    ValueSlot& operator=(const Value& v)
    {
        set(v);
        return *this;
    }
    ValueSlot& operator=(const ValueSlot& s) { return *this = s.get(); }

    template <class I> ValueSlot operator[](const I& index) const
    {
        return ValueSlot(m_target, m_id, m_path.With(detail::ToIndex(index)));
    }
    ValueSlot operator[](const Var& member) const { return ValueSlot(get(), member.id()); }

  private:
    Value m_target;
    int32_t m_id;
    detail::IndexPath m_path;
};

inline ValueSlot Member::operator[](const Var& member) const
{
    return ValueSlot(get(), member.id());
}
inline ValueSlot Slot::operator[](const Var& member) const
{
    return ValueSlot(get(), member.id());
}
inline ValueSlot ObjectMember::operator[](const Var& member) const
{
    return ValueSlot(get(), member.id());
}
inline ValueSlot TargetSlot::operator[](const Var& member) const
{
    return ValueSlot(get(), member.id());
}
inline ValueSlot Global::operator[](const Var& member) const
{
    return ValueSlot(get(), member.id());
}

template <class I>
requires(!std::same_as<I, Var>) Value Value::operator[](const I& index) const
{
    return Value(const_cast<RValue&>(m_v)[detail::ToIndex(index)]);
}

// `value.member`: a member of a struct or instance value (`pwl::at(args[0], hp)`), or of an instance id.
inline ValueSlot at(const Value& target, const Var& v)
{
    return ValueSlot(target, v.id());
}
// Members of a value read like those of self: `pwl::Value s = ...; s[hp]` goes through pwl::at.
inline ValueSlot Value::operator[](const Var& v) const
{
    return ValueSlot(*this, v.id());
}

} // namespace pwl
