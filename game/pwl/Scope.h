// The running function's scope: self and other, the entry/exit guard, variable access through them, `with`, and
// calls of built-ins, scripts and methods.
#pragma once

#include "Value/Value_Error.h"
#include "VM/VM_Exception.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_Runtime.h"
#include "VM/VM_With.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collision/Collision_Queries.h"
#include "Function/Function_Misc.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Global.h"
#include "Names.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_Walk.h"
#include "Value.h"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

namespace pwl
{

inline constexpr int self_target = -1, other_target = -2, all = -3, noone = -4, global_target = -5;

class Slot;
class Member;

// self or other of the running function: an object whose variables are read and written by name handle.
struct Instance
{
    QoObjectBase* object = nullptr;

    Member operator[](const Var& v) const;
    // The object as a struct value (how instances and structs travel as values).
    Value value() const
    {
        RValue v;
        v.pObj = object;
        v.kind = KindWord(ValueKind::Object);
        return Value::Adopt(v);
    }
    explicit operator bool() const { return object != nullptr; }
};

struct Context
{
    Instance self;
    Instance other;
};

// The innermost running compiled function's self and other (calls take theirs from here).
inline Context* current = nullptr;

// The game publishes where its running-function chain starts, for the error reports.
inline const bool call_stack_published = (CompiledGame_SetCallStackHead(&g_ScriptFrameHead), true);

// Entry and exit of every compiled function: links its ScriptFrame, makes self the current array owner and its
// context the current one; on every way out, also unwinding, puts all of it back and drops what a store left on the
// collector's owner stack.
class Frame
{
  public:
    Frame(const char* name, QoObjectBase* self, QoObjectBase* other, int32_t line = -1)
        : m_frame{g_ScriptFrameHead, name, line}, m_context{{self}, {other}}, m_previous(current),
          m_savedOwner(g_CurrentArrayOwner), m_ownerDepth(GC_CurrentOwnerDepth())
    {
        g_ScriptFrameHead = &m_frame;
        g_CurrentArrayOwner = self;
        current = &m_context;
    }
    ~Frame()
    {
        g_ScriptFrameHead = m_frame.previous;
        Array_SetCurrentOwner(m_savedOwner);
        int extra = GC_CurrentOwnerDepth() - m_ownerDepth;
        if (extra > 0) GC_PopCurrentOwners(extra);
        current = m_previous;
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    Instance& self() { return m_context.self; }
    Instance& other() { return m_context.other; }

  private:
    ScriptFrame m_frame;
    Context m_context;
    Context* m_previous;
    QoObjectBase* m_savedOwner;
    int m_ownerDepth;
};

// The source line of the running statement, for stack traces. Calls and `with` record theirs by themselves; PWL_LINE
// marks any other statement.
inline void line(int32_t n)
{
    if (g_ScriptFrameHead) g_ScriptFrameHead->line = n;
}
#define PWL_LINE ::pwl::line(__LINE__)

inline void detail::RecordLine(const Here& here)
{
    line(static_cast<int32_t>(here.line()));
}

namespace detail
{
inline QoObjectBase* Self()
{
    return current ? current->self.object : nullptr;
}
inline QoObjectBase* Other()
{
    return current ? current->other.object : nullptr;
}
} // namespace detail

// Calls a function id with argument pointers: built-ins by table index, scripts (as their methods) and extension
// functions by id.
inline Value call_id(int32_t id, const char* name, int argc, RValue** argv)
{
    // The result is made in place (no copy of the record the callee has just written).
    Value result;
    if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE)
        VM_CallBuiltin(detail::Self(), detail::Other(), &result.raw(), argc, id, argv);
    else if (id >= FUNCTION_ID_EXTENSION_BASE)
        VM_CallExtension(detail::Self(), detail::Other(), &result.raw(), argc, id, argv);
    else if (id >= FUNCTION_ID_SCRIPT_BASE)
    {
        RValue callee(static_cast<double>(id));
        VM_CallMethod(detail::Self(), detail::Other(), &result.raw(), argc, &callee, argv);
    }
    else
        Error_Report("function %s was not bound when the game loaded", name ? name : "<unnamed>");
    return result;
}

namespace detail
{
// Holds one call argument for the length of the call: a value is passed by address as it is, a number in a record
// of its own, anything else (texts, slots) converted into a record that is freed afterwards.
template <class T> struct Hold
{
    RValue v;
    explicit Hold(const T& x) : v(Value(x).Release()) {}
    ~Hold() { v.Free(); }
    RValue* get() { return &v; }
};
template <> struct Hold<Value>
{
    const Value& r;
    explicit Hold(const Value& x) : r(x) {}
    RValue* get() { return const_cast<RValue*>(&r.raw()); }
};
template <> struct Hold<Name>
{
    const RValue& r;
    explicit Hold(const Name& x) : r(x.value()) {}
    RValue* get() { return const_cast<RValue*>(&r); }
};
template <> struct Hold<double>
{
    RValue v;
    explicit Hold(double d) : v(d) {}
    RValue* get() { return &v; }
};
template <> struct Hold<int>
{
    RValue v;
    explicit Hold(int i) : v(static_cast<double>(i)) {}
    RValue* get() { return &v; }
};
template <class F, class... H> Value Invoke(F& call, H&&... held)
{
    RValue* pointers[] = {held.get()...};
    return call(static_cast<int>(sizeof...(H)), pointers);
}

// A built-in called with its arguments laid out side by side on this stack, as it reads them: each a copy of the
// held record that borrows what it holds (built-ins copy what they keep), made of two 8-byte moves (built-ins read
// the payload and the kind word apart, and a narrower load from a wider store stalls).
template <class... H> Value CallBuiltin(int32_t id, H&&... held)
{
    Value result;
    if constexpr (sizeof...(H) == 0)
        VM_CallBuiltinInPlace(Self(), Other(), &result.raw(), 0, id, nullptr);
    else
    {
        alignas(RValue) unsigned char storage[sizeof(RValue) * sizeof...(H)];
        RValue* argv = reinterpret_cast<RValue*>(storage);
        RValue* slot = argv;
        (
            [&slot](const RValue* from)
            {
                slot->v64 = from->v64;
                uint64_t tail;
                std::memcpy(&tail, &from->flags, sizeof tail);
                std::memcpy(&slot->flags, &tail, sizeof tail);
                ++slot;
            }(held.get()),
            ...);
        VM_CallBuiltinInPlace(Self(), Other(), &result.raw(), static_cast<int>(sizeof...(H)), id, argv);
    }
    return result;
}

// event_user(n) through the built-in at index `id`: straight to the user event, or as any built-in when the entry
// there is another's.
template <class T> Value CallEventUser(int32_t id, const T& n)
{
    // A signed integer of int32's range needs no value record and no conversion.
    if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) <= sizeof(int32_t))
    {
        if (Event_UserNumber(Self(), Other(), id, int32_t(n))) return Value();
        return CallBuiltin(id, Hold<std::decay_t<const T&>>(n));
    }
    else
    {
        Hold<std::decay_t<const T&>> held(n);
        if (Event_User(Self(), Other(), id, *held.get())) return Value();
        return CallBuiltin(id, held);
    }
}
// instance_exists(n) through the built-in at index `id`, n a signed integer of int32's range (an object's index, an
// instance id): the answer without a value record for the argument, or as any built-in when the entry there is
// another's.
template <class T> Value CallInstanceExists(int32_t id, const T& n)
{
    if (bool exists; Instance_ExistsNumber(Self(), Other(), id, int32_t(n), exists)) return Value(exists);
    return CallBuiltin(id, Hold<std::decay_t<const T&>>(n));
}
} // namespace detail

// Runs `call(argc, argv)` with the arguments made into value pointers.
template <class F, class... A> Value with_args(F&& call, const A&... args)
{
    if constexpr (sizeof...(A) == 0)
        return call(0, nullptr);
    else
        return detail::Invoke(call, detail::Hold<std::decay_t<const A&>>(args)...);
}

template <class... A> Value Function::Invoke(const A&... args) const
{
    // A built-in straight through its table entry; scripts and extension functions through their ids. event_user,
    // which the game calls for every instance in many passes, runs the user event without the built-in call, and
    // instance_exists of an integer (asked thousands of times a frame of an object's index) gives its answer so.
    if constexpr (sizeof...(A) == 1)
    {
        if (m_ref.id == g_EventUserBuiltin && m_ref.id >= 0) return detail::CallEventUser(m_ref.id, args...);
        if constexpr ((... && (std::is_integral_v<A> && std::is_signed_v<A> && sizeof(A) <= sizeof(int32_t))))
            if (m_ref.id == g_InstanceExistsBuiltin && m_ref.id >= 0)
                return detail::CallInstanceExists(m_ref.id, args...);
    }
    if (m_ref.id >= 0 && m_ref.id < FUNCTION_ID_SCRIPT_BASE)
        return detail::CallBuiltin(m_ref.id, detail::Hold<std::decay_t<const A&>>(args)...);
    return with_args([this](int argc, RValue** argv) { return call_id(m_ref.id, m_ref.name, argc, argv); }, args...);
}

template <class... A> Value Extension::Invoke(const A&... args) const
{
    if (m_ref.id < 0) return Value(); // no package declares it: nothing is called
    return with_args([this](int argc, RValue** argv) { return call_id(m_ref.id, m_ref.name, argc, argv); }, args...);
}

template <class... A> Value Value::Invoke(const A&... args) const
{
    return with_args(
        [this](int argc, RValue** argv)
        {
            Value result;
            VM_CallMethod(detail::Self(), detail::Other(), &result.raw(), argc, const_cast<RValue*>(&m_v), argv);
            return result;
        },
        args...);
}

// A compiled script called directly, with the running function's self and other.
template <class... A> Value call(CompiledScriptFunction script, const A&... args)
{
    return with_args(
        [script](int argc, RValue** argv)
        {
            Value result;
            script(detail::Self(), detail::Other(), &result.raw(), argc, argv);
            return result;
        },
        args...);
}

// A compiled script's value entry (PWL_SCRIPT): the script's result as a value.
using ScriptValueFunction = Value (*)(QoObjectBase* self, QoObjectBase* other, int argc, RValue** args);

// A compiled script as a callable of its own name (PWL_DECLARE_SCRIPT), called through its value entry with the
// running function's self and other.
template <ScriptValueFunction F> struct Script : Callable<Script<F>>
{
    template <class... A> Value Invoke(const A&... args) const
    {
        return with_args([](int argc, RValue** argv) { return F(detail::Self(), detail::Other(), argc, argv); },
                         args...);
    }
};

// The parent object's handler of the running event, on the running function's self and other: what the engine's
// event_inherited does. Nothing runs when the parent has no handler for the event.
inline void inherited(Here here = Here::current())
{
    detail::RecordLine(here);
    Event_Inherited(detail::Self(), detail::Other());
}
// A given object's handler run on the running function's self and other.
inline void inherited(void (*handler)(QoObjectBase* self, QoObjectBase* other), Here here = Here::current())
{
    detail::RecordLine(here);
    handler(detail::Self(), detail::Other());
}

// A method value over a compiled function, bound to an instance or struct, or unbound.
inline Value method(const Instance& bound, CompiledScriptFunction function)
{
    RValue v;
    VM_MakeMethod(&v, function, bound.object);
    return Value::Adopt(v);
}
inline Value method(CompiledScriptFunction function)
{
    return method(Instance{}, function);
}

// `new constructor(args...)`.
inline const Function new_object{"@@NewPWLObject@@"};
template <class... A> Value construct(const Value& constructor, const A&... args)
{
    return new_object(constructor, args...);
}

// `throw value`: unwinds to the nearest catcher as the script exception.
inline void throw_value(const Value& v)
{
    VM_ThrowValue(v.raw());
}

// ---- with ----

// `with (target) { ... }` as `for (auto& it : with(target)) { ... }`: the body runs with self set to each instance
// and other to the outer self; self and other come back when the loop ends, by break or by an exception.
class With
{
  public:
    explicit With(const Value& target) : m_context(current)
    {
        m_count = VM_WithBegin(&m_it, &m_context->self.object, &m_context->other.object, &target.raw());
    }
    ~With() { VM_WithEnd(&m_it, &m_context->self.object, &m_context->other.object); }
    With(const With&) = delete;
    With& operator=(const With&) = delete;

    // Runs the body this many times (0 none, -1 a target that never iterates).
    int count() const { return m_count; }

    class iterator
    {
      public:
        iterator(With* with, bool done) : m_with(with), m_done(done) {}
        Instance& operator*() const { return m_with->m_context->self; }
        iterator& operator++()
        {
            if (!VM_WithNext(&m_with->m_it, &m_with->m_context->self.object)) m_done = true;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_done != other.m_done; }

      private:
        With* m_with;
        bool m_done;
    };
    iterator begin() { return iterator(this, m_count <= 0); }
    iterator end() { return iterator(this, true); }

  private:
    Context* m_context;
    WithIterator m_it;
    int m_count = 0;
};

inline With with(const Value& target, Here here = Here::current())
{
    detail::RecordLine(here);
    return With(target);
}
inline With with(const Object& object, Here here = Here::current())
{
    detail::RecordLine(here);
    return With(Value(object.index()));
}
inline With with(const Instance& instance, Here here = Here::current())
{
    detail::RecordLine(here);
    return With(instance.value());
}

// What `with (target)` would run its body on, when the target is an instance id (the instance when it is live) or an
// object whose instances are known without a walk (Instance_KnownOfObject): `count` 1 with the instance, 0 for none;
// -1 for every other target, which then goes through `with`. For code whose body only reads the instance it names
// (`for (Instance& it : with(target)) return it[v];`): the reads are those of the body, on the same instance, without
// the statement's lists.
struct Known
{
    int count = -1;
    Instance instance;
};
inline Known known(const Value& target, Here here = Here::current())
{
    const RValue& t = target.raw();
    // A number, the reference `id` reads as, or an integer, as with reads each: a number in range is truncated, the
    // others hold theirs in the low word.
    int32_t n;
    if (t.Is(ValueKind::Real))
    {
        if (!(t.val >= 0 && t.val < 2147483647.0)) return {};
        n = static_cast<int32_t>(t.val);
    }
    else if (t.Is(ValueKind::Ref) || t.Is(ValueKind::Int32))
    {
        n = t.v32;
        if (n < 0) return {};
    }
    else
        return {};
    detail::RecordLine(here);
    if (n >= TARGET_INSTANCE_ID_BASE)
    {
        CInstance* instance = Instance_Find(n);
        if (!instance || !instance->IsLive()) return {0, Instance{}};
        return {1, Instance{instance}};
    }
    CInstance* alone = nullptr;
    const int count = Instance_KnownOfObject(n, alone);
    return {count, Instance{alone}};
}
inline Known known(const Object& object, Here here = Here::current())
{
    return known(Value(object.index()), here);
}

// The first of the objects (each with its descendants) one of whose live instances' boxes meets the rectangle (x1, y1)
// to (x2, y2), read as collision_rectangle reads its corners: its place among them, -1 when there is none. Where this
// finds no box of an object, collision_rectangle by those corners finds no instance of it, precise or not: code that
// asks several objects in turn by one rectangle asks this first, and makes its calls only from the object found on.
inline int first_box_meeting(const Value& x1, const Value& y1, const Value& x2, const Value& y2,
                             std::span<const Object* const> objects, Here here = Here::current())
{
    detail::RecordLine(here);
    const auto corner = [](const Value& v) { return QoGetFloat(const_cast<RValue*>(&v.raw()), 0); };
    const float fx1 = corner(x1), fy1 = corner(y1), fx2 = corner(x2), fy2 = corner(y2);
    constexpr size_t kAtOnce = 16;
    int32_t targets[kAtOnce];
    for (size_t from = 0; from < objects.size(); from += kAtOnce)
    {
        const size_t n = std::min(kAtOnce, objects.size() - from);
        for (size_t k = 0; k < n; ++k)
            targets[k] = objects[from + k]->index();
        const int32_t found = Collision_FirstTargetBoxMeeting(fx1, fy1, fx2, fy2, targets, int32_t(n));
        if (found >= 0) return int(from) + found;
    }
    return -1;
}

// `with (target) statement` whose statement does not name the instance: `with(target, [&] { script(); })` runs the
// body as each instance in turn (self is the instance, other the outer self), as the range form does.
template <std::invocable Body> void with(const Value& target, Body&& body, Here here = Here::current())
{
    for (Instance& it : with(target, here))
    {
        (void)it;
        body();
    }
}
template <std::invocable Body> void with(const Object& object, Body&& body, Here here = Here::current())
{
    with(Value(object.index()), std::forward<Body>(body), here);
}
template <std::invocable Body> void with(const Instance& instance, Body&& body, Here here = Here::current())
{
    with(instance.value(), std::forward<Body>(body), here);
}

} // namespace pwl
