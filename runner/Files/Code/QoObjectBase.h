// Script object base: the part of the collectable object record that values, arrays and conversions rely on.
#pragma once

#include <cstdint>

struct RValue;
class QoObjectBase;

// Object kinds (the object kind field).
enum class ObjectKind : int32_t
{
    Struct = 0,
    Instance = 1,
    Accessor = 2,
    Method = 3,
    Property = 4,
    Array = 5,
    WeakRef = 6,
    Container = 7,
};

// Class hooks of the object runtime (get-own, delete and define by name).
using GetOwnPropertyHook = void (*)(QoObjectBase* object, RValue* out, const char* name);
using DeletePropertyHook = void (*)(QoObjectBase* object, RValue* out, const char* name, bool strict);
using DefineOwnPropertyHook = int (*)(QoObjectBase* object, const char* name, RValue* value, bool throwFlag);

// Object flags.
inline constexpr uint32_t OBJECT_FLAG_ACCEPTS_MEMBERS = 0x1;
inline constexpr uint32_t OBJECT_FLAG_DISPOSED = 0x2;
inline constexpr uint32_t OBJECT_FLAG_CONSTRUCTOR = 0x4;
inline constexpr uint32_t OBJECT_FLAG_CLASS_NAME_SET = 0x8;
inline constexpr uint32_t OBJECT_FLAG_GRAY = 0x10;
inline constexpr uint32_t OBJECT_FLAG_REMEMBERED = 0x20;

// This is the shell the value layer builds on; the object layer adds the member map, the collector's
// marking operations and the free lists. Members are reached only through the virtual member operations,
// so the value layer never depends on how they are stored.
class QoObjectBase
{
public:
    QoObjectBase() = default;
    QoObjectBase(const QoObjectBase&) = delete;
    QoObjectBase& operator=(const QoObjectBase&) = delete;
    virtual ~QoObjectBase() = default;

    // The member with this variable id, through the prototype (one level) when the object has none of its own;
    // the object layer creates a missing member. The shell holds no members and answers null.
    virtual RValue* GetMemberForRead(int32_t id) { return FindMember(id); }
    // The object's own member for a write (made when missing by the object layer); null in the shell.
    virtual RValue* GetMemberForWrite(int32_t id) { return FindMember(id); }
    // The object's own member with this variable id, or null; never creates one.
    virtual RValue* FindMember(int32_t id) { return nullptr; }

    ObjectKind Kind() const { return m_kind; }
    bool IsCallable() const { return m_kind == ObjectKind::Method; }

    QoObjectBase* m_prototype = nullptr;
    const char* m_className = nullptr;
    GetOwnPropertyHook m_getOwnProperty = nullptr;
    DeletePropertyHook m_deleteProperty = nullptr;
    DefineOwnPropertyHook m_defineOwnProperty = nullptr;
    uint32_t m_flags = OBJECT_FLAG_ACCEPTS_MEMBERS;
    uint32_t m_markStamp = 0;
    int32_t m_generation = 0;
    int32_t m_slot = -1;
    ObjectKind m_kind = ObjectKind::Struct;
    uint32_t m_defaultMemberKind = 0xFFFFFF;
};
