// Defining compiled functions under their exact names: scripts, script bodies and object event handlers, each
// registered in the compiled-code table by the same name.
#pragma once

#include "Access.h"
#include "Events.h"
#include "Library.h"
#include "Scope.h"

namespace pwl::detail
{

// Puts one compiled function into the compiled-code table (at static initialisation).
struct CodeRegistrar
{
    CodeRegistrar(const char* name, void* function) : registration{name, function}
    {
        CompiledGame_RegisterCode(&registration);
    }
    CodeRegistrar(const CodeRegistrar&) = delete;
    CodeRegistrar& operator=(const CodeRegistrar&) = delete;
    CompiledCodeRegistration registration;
};

inline void MakeUndefined(RValue* result)
{
    result->Free();
    result->v64 = 0;
    result->flags = 0;
    result->kind = KindWord(ValueKind::Undefined);
}

inline void Store(RValue* result, Value value)
{
    RValue record = value.Release();
    result->Free();
    result->v64 = record.v64;
    result->flags = record.flags;
    result->kind = record.kind;
}

} // namespace pwl::detail

// Declarations for other files: the function itself and, for scripts, a callable of the script's own name (which
// calls the script's value entry, pwl_ScriptValue_<name>).
#define PWL_DECLARE_SCRIPT(name)                                                                                       \
    RValue* pwl_Script_##name(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);       \
    ::pwl::Value pwl_ScriptValue_##name(QoObjectBase* self, QoObjectBase* other, int argc, RValue** args);             \
    inline constexpr ::pwl::Script<&pwl_ScriptValue_##name> name{};
#define PWL_DECLARE_GLOBAL_SCRIPT(name)                                                                                \
    RValue* pwl_GlobalScript_##name(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args)
#define PWL_DECLARE_EVENT(object, kind, sub)                                                                           \
    void pwl_Object_##object##_##kind##_##sub(QoObjectBase* self, QoObjectBase* other)

// PWL_SCRIPT(name) { ... return value; } defines pwl_Script_<name>; the body sees self, other and args.
#define PWL_SCRIPT(name) PWL_DEFINE_SCRIPT_(pwl_Script_##name, pwl_ScriptValue_##name, "pwl_Script_" #name)
// The asset body of a script, pwl_GlobalScript_<name>.
#define PWL_GLOBAL_SCRIPT(name)                                                                                        \
    PWL_DEFINE_SCRIPT_(pwl_GlobalScript_##name, pwl_GlobalScriptValue_##name, "pwl_GlobalScript_" #name)
// PWL_EMPTY_GLOBAL_SCRIPT(name); the asset body of a script that only defines the script.
#define PWL_EMPTY_GLOBAL_SCRIPT(name)                                                                                  \
    PWL_GLOBAL_SCRIPT(name)                                                                                            \
    {                                                                                                                  \
        return {};                                                                                                     \
    }                                                                                                                  \
    static_assert(true)

// PWL_EVENT(Fish, Step, 2) { ... } defines the handler registered as "pwl_Object_Fish_Step_2"; the body sees self and
// other. The kind is one of pwl::event (Create, Destroy, Alarm, Step, Collision, Keyboard, Mouse, Other, User,
// Async, OutsideView, BoundaryView, Draw, KeyPress, KeyRelease, CleanUp, Gesture, PreCreate) and the subtype a number
// or one of the kind's names: PWL_EVENT(Fish, User, 0) is "pwl_Object_Fish_Other_10", PWL_EVENT(Fish, Step, End)
// "pwl_Object_Fish_Step_2", PWL_EVENT(Lure, Collision, Boat) "pwl_Object_Lure_Collision_Boat". The C++ name is
// pwl_Object_<object>_<kind>_<subtype> as written, which PWL_DECLARE_EVENT declares for other files.
#define PWL_EVENT(object, kind, sub) PWL_EVENT_##kind##_(object, kind, sub)

// Room creation code (pwl_Room_<room>_Create) and the creation code of the room's instance n
// (pwl_RoomCC_<room>_<n>_Create); the bodies see self and other like a handler.
#define PWL_ROOM_CODE(room) PWL_DEFINE_EVENT_(pwl_Room_##room##_Create, "pwl_Room_" #room "_Create")
#define PWL_INSTANCE_CODE(room, n)                                                                                     \
    PWL_DEFINE_EVENT_(pwl_RoomCC_##room##_##n##_Create, "pwl_RoomCC_" #room "_" #n "_Create")

// The registration record of a function defined with these macros (a test that registers a chosen set itself).
#define PWL_REGISTRATION(fn) (&fn##_registrar.registration)

// ---- Implementation ----

#define PWL_EVENT_NUMBERED_(object, kind, sub)                                                                         \
    struct pwl_Object_##object##_##kind##_##sub##_event : ::pwl::event::kind                                           \
    {                                                                                                                  \
        static constexpr int32_t number = base + (sub);                                                                \
    };                                                                                                                 \
    static constexpr auto pwl_Object_##object##_##kind##_##sub##_name = ::pwl::detail::HandlerName(                    \
        #object, ::pwl::event::kind::word, pwl_Object_##object##_##kind##_##sub##_event::number);                      \
    PWL_DEFINE_EVENT_(pwl_Object_##object##_##kind##_##sub, pwl_Object_##object##_##kind##_##sub##_name.data())
#define PWL_EVENT_Create_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_Destroy_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_Alarm_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_Step_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_Keyboard_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_Mouse_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_Other_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_User_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_Async_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_OutsideView_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_BoundaryView_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_Draw_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_KeyPress_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_KeyRelease_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_CleanUp_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_Gesture_ PWL_EVENT_NUMBERED_
#define PWL_EVENT_PreCreate_ PWL_EVENT_NUMBERED_
// A collision handler is named after the other object.
#define PWL_EVENT_Collision_(object, kind, other)                                                                      \
    PWL_DEFINE_EVENT_(pwl_Object_##object##_Collision_##other, "pwl_Object_" #object "_Collision_" #other)

// The bodies are static members of a class derived from pwl::Library, so that its names come before the C library's.
// A script has two entries: its value entry runs the body in its frame and gives the body's value as it is made (a
// compiled script's direct call of another takes it there, with no result record to clear and fill), and the entry
// of the compiled-code table fills the caller's result record from the value entry.
#define PWL_DEFINE_SCRIPT_(fn, value_fn, text)                                                                         \
    namespace                                                                                                          \
    {                                                                                                                  \
    struct fn##_scope : ::pwl::Library                                                                                 \
    {                                                                                                                  \
        static ::pwl::Value body(::pwl::Instance& self, ::pwl::Instance& other, ::pwl::Args args);                     \
    };                                                                                                                 \
    }                                                                                                                  \
    ::pwl::Value value_fn(QoObjectBase* self, QoObjectBase* other, int argc, RValue** args)                            \
    {                                                                                                                  \
        ::pwl::Frame frame(text, self, other, __LINE__);                                                               \
        return fn##_scope::body(frame.self(), frame.other(), ::pwl::Args(argc, args));                                 \
    }                                                                                                                  \
    RValue* fn(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args)                       \
    {                                                                                                                  \
        ::pwl::detail::MakeUndefined(result);                                                                          \
        ::pwl::detail::Store(result, value_fn(self, other, argc, args));                                               \
        return result;                                                                                                 \
    }                                                                                                                  \
    static ::pwl::detail::CodeRegistrar fn##_registrar{text, reinterpret_cast<void*>(&fn)};                            \
    ::pwl::Value fn##_scope::body([[maybe_unused]] ::pwl::Instance& self, [[maybe_unused]] ::pwl::Instance& other,     \
                                  [[maybe_unused]] ::pwl::Args args)

#define PWL_DEFINE_EVENT_(fn, text)                                                                                    \
    namespace                                                                                                          \
    {                                                                                                                  \
    struct fn##_scope : ::pwl::Library                                                                                 \
    {                                                                                                                  \
        static void body(::pwl::Instance& self, ::pwl::Instance& other);                                               \
    };                                                                                                                 \
    }                                                                                                                  \
    void fn(QoObjectBase* self, QoObjectBase* other)                                                                   \
    {                                                                                                                  \
        ::pwl::Frame frame(text, self, other, __LINE__);                                                               \
        fn##_scope::body(frame.self(), frame.other());                                                                 \
    }                                                                                                                  \
    static ::pwl::detail::CodeRegistrar fn##_registrar{text, reinterpret_cast<void*>(&fn)};                            \
    void fn##_scope::body([[maybe_unused]] ::pwl::Instance& self, [[maybe_unused]] ::pwl::Instance& other)
