// The running function's scope: self and other, the entry/exit guard, variable access through them, `with`, and
// calls of built-ins, scripts and methods.
#pragma once

#include "Value/Code_Error.h"
#include "VM/Code_Exception.h"
#include "VM/Code_Function.h"
#include "VM/Code_VM.h"
#include "VM/Code_VMWith.h"
#include "Collector/GC_Hooks.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Global.h"
#include "Names.h"
#include "Value.h"

#include <cstdint>

namespace pwl
{

inline constexpr int self_target = -1, other_target = -2, all = -3, noone = -4, global_target = -5;

class Slot;

// self or other of the running function: an object whose variables are read and written by name handle.
struct Instance
{
    QoObjectBase* object = nullptr;

    Slot operator[](const Var& v) const;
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
    Frame(const char* name, QoObjectBase* self, QoObjectBase* other)
        : m_frame{g_ScriptFrameHead, name, -1}, m_context{{self}, {other}}, m_previous(current),
          m_savedOwner(g_CurrentArrayOwner), m_ownerDepth(GC_CurrentOwnerDepth())
    {
        g_ScriptFrameHead = &m_frame;
        g_CurrentArrayOwner = self;
        current = &m_context;
    }
    ~Frame()
    {
        ScriptFrame_SetChainHead(m_frame.previous);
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

// The source line of the running statement, for stack traces.
inline void line(int32_t n)
{
    if (g_ScriptFrameHead) g_ScriptFrameHead->line = n;
}
#define PWL_LINE ::pwl::line(__LINE__)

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
} // namespace detail

// Runs `call(argc, argv)` with the arguments made into value pointers.
template <class F, class... A> Value with_args(F&& call, const A&... args)
{
    if constexpr (sizeof...(A) == 0)
        return call(0, nullptr);
    else
        return detail::Invoke(call, detail::Hold<std::decay_t<A>>(args)...);
}

template <class... A> Value Function::operator()(const A&... args) const
{
    return with_args([this](int argc, RValue** argv) { return call_id(m_ref.id, m_ref.name, argc, argv); }, args...);
}

template <class... A> Value Value::operator()(const A&... args) const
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

// An object's event handler run on the running function's self and other (the parent's handler of an inherited
// event).
inline void inherited(void (*handler)(QoObjectBase* self, QoObjectBase* other))
{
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

// ---- Variable access ----

// A variable of one object (self, other, a struct): read and written through the variable routines.
class Slot
{
  public:
    Slot(QoObjectBase* object, int32_t id, int32_t index = ARRAY_INDEX_NONE)
        : m_object(object), m_id(id), m_index(index)
    {
    }
    Value get() const
    {
        Value out;
        Variable_GetOnObject(m_object, m_id, m_index, &out.raw(), false, false);
        return out;
    }
    operator Value() const { return get(); }
    Slot& operator=(const Value& v)
    {
        Variable_SetOnObject(m_object, m_id, m_index, &v.raw());
        return *this;
    }
    Slot& operator=(const Slot& s) { return *this = s.get(); }
    Slot& operator+=(const Value& v) { return *this = get() + v; }
    Slot& operator-=(const Value& v) { return *this = get() - v; }
    Slot& operator*=(const Value& v) { return *this = get() * v; }
    Slot& operator/=(const Value& v) { return *this = get() / v; }
    // Element i of the array the variable holds.
    Slot operator[](int32_t index) const { return Slot(m_object, m_id, index); }
    template <class... A> Value operator()(const A&... args) const { return get()(args...); }

  private:
    QoObjectBase* m_object;
    int32_t m_id;
    int32_t m_index;
};

inline Slot Instance::operator[](const Var& v) const
{
    return Slot(object, v.id());
}

// A variable reached through a target number (an object's instances, an instance id, global).
class TargetSlot
{
  public:
    TargetSlot(int32_t target, int32_t id, int32_t index = ARRAY_INDEX_NONE)
        : m_target(target), m_id(id), m_index(index)
    {
    }
    Value get() const
    {
        Value out(0.0);
        Variable_GetOnTarget(m_target, m_id, m_index, &out.raw(), false, false);
        return out;
    }
    operator Value() const { return get(); }
    TargetSlot& operator=(const Value& v)
    {
        if (m_target == global_target)
            Variable_SetGlobal(m_id, m_index, &v.raw());
        else
            Variable_SetOnTarget(m_target, m_id, m_index, &v.raw());
        return *this;
    }
    TargetSlot& operator=(const TargetSlot& s) { return *this = s.get(); }
    TargetSlot& operator+=(const Value& v) { return *this = get() + v; }
    TargetSlot& operator-=(const Value& v) { return *this = get() - v; }
    TargetSlot operator[](int32_t index) const { return TargetSlot(m_target, m_id, index); }
    template <class... A> Value operator()(const A&... args) const { return get()(args...); }

  private:
    int32_t m_target;
    int32_t m_id;
    int32_t m_index;
};

// `Object.field`: the variable on the object's instances (every one of them for a write).
inline TargetSlot Object::operator[](const Var& v) const
{
    return TargetSlot(m_index, v.id());
}

// A global variable of the game: reads and writes like a value.
class Global : public Var
{
  public:
    explicit Global(const char* name) : Var(name, true) {}
    TargetSlot slot() const { return TargetSlot(global_target, id()); }
    operator Value() const { return slot().get(); }
    Global& operator=(const Value& v)
    {
        slot() = v;
        return *this;
    }
    Global& operator=(const Global& g) { return *this = g.slot().get(); }
    Global& operator+=(const Value& v) { return *this = slot().get() + v; }
    Global& operator-=(const Value& v) { return *this = slot().get() - v; }
    TargetSlot operator[](int32_t index) const { return TargetSlot(global_target, id(), index); }
};

// A variable of whatever a value names: a struct or instance held as a struct value, or an instance id / object
// index as a number.
class ValueSlot
{
  public:
    ValueSlot(Value target, int32_t id) : m_target(std::move(target)), m_id(id) {}
    Value get() const
    {
        Value out(0.0);
        Variable_GetOnValueTargetReported(&m_target.raw(), m_id, ARRAY_INDEX_NONE, &out.raw(), false, false);
        return out;
    }
    operator Value() const { return get(); }
    ValueSlot& operator=(const Value& v)
    {
        Variable_SetOnValueTarget(&m_target.raw(), m_id, ARRAY_INDEX_NONE, &v.raw());
        return *this;
    }

  private:
    Value m_target;
    int32_t m_id;
};
inline ValueSlot at(const Value& target, const Var& v)
{
    return ValueSlot(target, v.id());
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

inline With with(const Value& target)
{
    return With(target);
}
inline With with(const Object& object)
{
    return With(Value(object.index()));
}
inline With with(const Instance& instance)
{
    return With(instance.value());
}

} // namespace pwl
