// Named handles of game code: variables, globals, functions and objects. Each is declared once as a static, registers
// itself, and is bound to its id or index when the game loads; nothing is looked up by name while the game runs.
#pragma once

#include "Instance/Instance_Remembered.h"
#include "VM/VM_Descriptor.h"
#include "Value.h"

#include <cstdint>

namespace pwl
{

class ObjectMember;

// A variable name: an instance or struct variable, or a built-in variable (bound to its built-in index).
class Var
{
  public:
    explicit Var(const char* name) : Var(name, false) {}
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
    int32_t id() const { return m_ref.slot; }
    const char* name() const { return m_ref.name; }
    // Where the member sat in the last instance read or written through this handle (see Variable_GetRemembered).
    int32_t* entry() const { return &m_entry; }
    // Where in an instance's or struct's first member block the member was last found (QoObjectBase::MemberAtPlace),
    // and after it where it was found before (detail::AtRememberedPlace).
    int32_t* place() const { return m_place; }
    // The instance field a built-in's getter reads, as the handle's reads of an instance learnt it: its offset from
    // the instance when the built-in with id `fieldId` is a float field read as it is, else no field (fieldId -1).
    // The id is the key: a handle bound anew to another id learns again.
    struct Field
    {
        int32_t fieldId = -1;
        uint32_t offset = 0;
    };
    Field& field() const { return m_field; }

  protected:
    Var(const char* name, bool global)
    {
        m_ref.name = name;
        m_ref.global = global;
        CompiledGame_RegisterVariable(&m_ref);
    }

  private:
    VariableReference m_ref;
    mutable int32_t m_entry = -1;
    mutable int32_t m_place[2] = {-1, -1};
    mutable Field m_field;
};

// A function name: a built-in, a script or an extension function, whichever the name resolves to at load (scripts
// first, then extension functions, then built-ins). Called through Scope.h.
class Function : public Callable<Function>
{
  public:
    explicit Function(const char* name)
    {
        m_ref.name = name;
        CompiledGame_RegisterFunction(&m_ref);
    }
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;
    int32_t id() const { return m_ref.id; }
    const char* name() const { return m_ref.name; }

    // The call itself, after the call operator has recorded the line (Scope.h).
    template <class... A> Value Invoke(const A&... args) const;

  private:
    FunctionReference m_ref;
};

// An extension function (the store's steam_* functions): bound like a Function, but a name that no package of the
// game's data declares stays unbound without failing the load, and a call of it does nothing and gives undefined.
class Extension : public Callable<Extension>
{
  public:
    explicit Extension(const char* name)
    {
        m_ref.name = name;
        m_ref.extension = true;
        CompiledGame_RegisterFunction(&m_ref);
    }
    Extension(const Extension&) = delete;
    Extension& operator=(const Extension&) = delete;
    int32_t id() const { return m_ref.id; }
    const char* name() const { return m_ref.name; }

    template <class... A> Value Invoke(const A&... args) const;

  private:
    FunctionReference m_ref;
};

// A literal text passed to calls as a string value (a member name for variable_instance_exists and its kin): the value
// is made on first use over the literal, not a copy of it, and kept for the program's life, so a call lends it as it
// is where a bare literal would make a new string on every call. It is never released: a built-in that keeps a
// copy shares it.
class Name
{
  public:
    explicit Name(const char* text) : m_text(text) {}
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    const char* text() const { return m_text; }
    const RValue& value() const
    {
        if (!m_value.Is(ValueKind::String)) m_value.SetConstString(m_text);
        return m_value;
    }

  private:
    const char* m_text;
    mutable RValue m_value;
};

// An object of the game data: game code states its index (checked by mkgamedata); a handle with a name only is bound
// by BindAll, which tests call.
class Object
{
  public:
    explicit Object(const char* name) : m_name(name), m_next(Chain()) { Chain() = this; }
    // An object the code knows by its index in the game data: the handle is bound from the start, and mkgamedata
    // refuses a data file whose object at that index has another name.
    Object(const char* name, int32_t index) : m_name(name), m_index(index), m_stated(index), m_next(Chain())
    {
        Chain() = this;
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    int32_t index() const { return m_index; }
    const char* name() const { return m_name; }
    // The index the code states for this object, -1 when it relies on the name only.
    int32_t stated() const { return m_stated; }
    // Every object handle of the program, for the data-file builder's checks.
    static const Object* First() { return Chain(); }
    const Object* Next() const { return m_next; }
    // `Object.field` (Scope.h).
    ObjectMember operator[](const Var& v) const;
    // The object's first instance as its reads last found it (Instance_RememberedFirst).
    RememberedInstance& remembered() const { return m_remembered; }

    // Gives every object handle its index through `find` (name to index, -1 when unknown); returns the first handle
    // whose name is unknown, or null when all were found.
    static const Object* BindAll(int32_t (*find)(const char* name))
    {
        const Object* missing = nullptr;
        for (Object* o = Chain(); o; o = o->m_next)
        {
            if (o->m_stated >= 0) continue;
            o->m_index = find(o->m_name);
            if (o->m_index < 0 && !missing) missing = o;
        }
        return missing;
    }

  private:
    static Object*& Chain()
    {
        static Object* head = nullptr;
        return head;
    }

    const char* m_name;
    int32_t m_index = -4; // noone until bound
    int32_t m_stated = -1;
    Object* m_next;
    mutable RememberedInstance m_remembered;
};

} // namespace pwl
