// Defining compiled functions under their exact names: scripts, script bodies and object event handlers, each
// registered in the compiled-code table by the same name.
#pragma once

#include "Scope.h"

namespace pwl::detail
{

// Puts one compiled function into the compiled-code table (at static initialisation).
struct CodeRegistrar
{
    CodeRegistrar(const char* name, void* function)
    {
        registration.name = name;
        registration.function = function;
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

// Declarations for other files: the function itself and, for scripts, a callable of the script's own name.
#define PWL_DECLARE_SCRIPT(name)                                                                                       \
    RValue* pwl_Script_##name(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);       \
    template <class... A> inline ::pwl::Value name(const A&... a)                                                      \
    {                                                                                                                  \
        return ::pwl::call(pwl_Script_##name, a...);                                                                   \
    }
#define PWL_DECLARE_GLOBAL_SCRIPT(name)                                                                                \
    RValue* pwl_GlobalScript_##name(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args)
#define PWL_DECLARE_EVENT(object, event, n)                                                                            \
    void pwl_Object_##object##_##event##_##n(QoObjectBase* self, QoObjectBase* other)

// PWL_SCRIPT(name) { ... return value; } defines pwl_Script_<name>; the body sees self, other and args.
#define PWL_SCRIPT(name) PWL_DEFINE_SCRIPT_(pwl_Script_##name, "pwl_Script_" #name)
// The asset body of a script, pwl_GlobalScript_<name>.
#define PWL_GLOBAL_SCRIPT(name) PWL_DEFINE_SCRIPT_(pwl_GlobalScript_##name, "pwl_GlobalScript_" #name)
// PWL_EVENT(Fish, Step, 2) { ... } defines pwl_Object_Fish_Step_2; the body sees self and other.
#define PWL_EVENT(object, event, n)                                                                                    \
    PWL_DEFINE_EVENT_(pwl_Object_##object##_##event##_##n, "pwl_Object_" #object "_" #event "_" #n)

#define PWL_DEFINE_SCRIPT_(fn, text)                                                                                   \
    static ::pwl::Value fn##_body(::pwl::Instance& self, ::pwl::Instance& other, ::pwl::Args args);                    \
    RValue* fn(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args)                       \
    {                                                                                                                  \
        ::pwl::Frame frame(text, self, other);                                                                         \
        ::pwl::detail::MakeUndefined(result);                                                                          \
        ::pwl::detail::Store(result, fn##_body(frame.self(), frame.other(), ::pwl::Args(argc, args)));                 \
        return result;                                                                                                 \
    }                                                                                                                  \
    static ::pwl::detail::CodeRegistrar fn##_registrar{text, reinterpret_cast<void*>(&fn)};                            \
    static ::pwl::Value fn##_body([[maybe_unused]] ::pwl::Instance& self, [[maybe_unused]] ::pwl::Instance& other,     \
                                  [[maybe_unused]] ::pwl::Args args)

#define PWL_DEFINE_EVENT_(fn, text)                                                                                    \
    static void fn##_body(::pwl::Instance& self, ::pwl::Instance& other);                                              \
    void fn(QoObjectBase* self, QoObjectBase* other)                                                                   \
    {                                                                                                                  \
        ::pwl::Frame frame(text, self, other);                                                                         \
        fn##_body(frame.self(), frame.other());                                                                        \
    }                                                                                                                  \
    static ::pwl::detail::CodeRegistrar fn##_registrar{text, reinterpret_cast<void*>(&fn)};                            \
    static void fn##_body([[maybe_unused]] ::pwl::Instance& self, [[maybe_unused]] ::pwl::Instance& other)
