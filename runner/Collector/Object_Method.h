// Method objects (object kind 3), the calls of method values that values and the collector make (text forms,
// property objects, dispose methods), and the objects every method shares: the "[[Method]]" prototype and the
// unbound method made for each function index.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"

#include <cstdint>

struct CScript;

// Compiled script function: (self, other, result, argument count, array of argument pointers) -> result.
using CompiledScriptFunction = RValue* (*)(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc,
                                           RValue** args);
// Built-in function: (result, self, other, argument count, contiguous arguments); borrows its arguments.
using BuiltinFunctionPtr = void (*)(RValue& result, QoObjectBase* self, QoObjectBase* other, int argc, RValue* args);

// The method object (object kind 3). Exactly one of script, native or compiled is normally set.
class CScriptRef : public QoObjectBase
{
  public:
    CScriptRef();
    ~CScriptRef() override;

    CScript* m_script = nullptr;                 // interpreted function
    BuiltinFunctionPtr m_native = nullptr;       // engine function with the built-in convention
    CompiledScriptFunction m_compiled = nullptr; // compiled function
    RValue m_captured;                           // unset by default
    RValue m_boundSelf;                          // unset when unbound; a struct value when bound
    QoObjectBase* m_staticStruct = nullptr;
    int (*m_hasInstance)(CScriptRef* method, const RValue* value) = nullptr;
    BuiltinFunctionPtr m_construct = nullptr;
    const char* m_name = nullptr;
};

// True for a struct value whose object is a method; false for the plain kinds; other kinds report
// "unhandled type for JS_IsCallable %d".
bool JS_IsCallable(const RValue& value);

// What method objects ask of the interpreter: running an interpreted body. The interpreter fills it when the runner
// starts (Runner_RegisterInterfaces); until then an interpreted body does not run and the result stays as it was.
using InterpretedMethodRunner = int (*)(QoObjectBase* self, QoObjectBase* other, RValue* result, CScriptRef* method,
                                        int argc, RValue* args);
void Method_SetInterpretedRunner(InterpretedMethodRunner runner); // null puts back the default
InterpretedMethodRunner Method_GetInterpretedRunner();

// Runs a method object: bound self first, then native, compiled or interpreted (through the interpreter's runner).
// Returns 2 when a script exception is being unwound, else 0.
int Method_Call(QoObjectBase* self, QoObjectBase* other, RValue* result, CScriptRef* method, int argc, RValue* args);
// Method_Call with other = self for a struct value holding a method; 1 (nothing reported) otherwise.
int Method_CallValue(QoObjectBase* self, RValue* result, const RValue& value, int argc, RValue* args);
int Method_CallValueFor(QoObjectBase* self, QoObjectBase* other, RValue* result, const RValue& value, int argc,
                        RValue* args);

// Set while the interpreter unwinds a script exception.
extern bool g_ExceptionUnwinding;

// Text form of a method: "function", then a blank and the name when the method has one.
void Method_ToText(RValue* result, CScriptRef* method);

// Variable id of the member name "toString" (bound by the name tables; -1 until then: no member is found).
extern int32_t g_VariableId_toString;

// ---- Shared method objects ----
// The shared prototype of method objects ("[[Method]]", with "toString"), made on first call.
QoObjectBase* Method_GetPrototype();
// The unbound method object made for a function index (null when none was made); kept alive by the collector
// container that was current when it was made.
CScriptRef* Method_CachedUnbound(int32_t index);
void Method_CacheUnbound(int32_t index, CScriptRef* method);
// Forgets the prototype and the cache of unbound methods (the collector has dropped every object: end of a game,
// tests).
void Method_ForgetShared();
