// Runtime interface for compiled code: the call conventions, the ScriptFrame chain, calls of built-ins, methods and
// extension functions, method and struct makers, static structs and small text services.
#pragma once

#include "Collector/Object_Method.h"
#include "Base/ProfileMarkers.h"
#include "Value/RValue.h"
#include "Value/Value_Array.h"
#include "VM/VM_FunctionTable.h"

#include <cstdint>

class QoObjectBase;
struct ScriptMethodView;

// Compiled event handlers and creation code take (self, other) and return nothing. Scripts, script bodies and method
// bodies use CompiledScriptFunction (VM_Method.h): they first make their result undefined, read an argument that
// was not passed as g_VMUndefined, and return the result pointer they were given.

// ---- Stack-trace chain ----

// One running compiled function (or a built-in the interpreter runs, with line -1). Lives on the native stack of
// its function for exactly the length of the call.
struct ScriptFrame
{
    ScriptFrame* previous; // caller's frame; null at the outermost
    const char* name;      // the compiled-code table name ("pwl_Script_...", "pwl_Object_...")
    int32_t line;          // source line of the running statement; negative: none to show
};

// Innermost running frame; null when no compiled code runs. Main thread only.
extern ScriptFrame* g_ScriptFrameHead;
// Stores the chain head (unwinding clean-ups restore the caller's view with it).
void ScriptFrame_SetChainHead(ScriptFrame* frame);

// One frame as the error report and the crash handler see it.
struct ScriptFrameInfo
{
    const char* name;
    int32_t line;
};
// Copies up to max frames from the innermost outwards and returns how many it copied. Reads memory only (no
// allocation, no locks), so the crash handler may call it.
int ScriptFrame_Collect(ScriptFrameInfo* out, int max);

// The script object whose code is running (arrays without an owner adopt it), g_CurrentArrayOwner and
// Array_SetCurrentOwner, are the arrays' (Value/Value_Array.h).

// What an argument that was not passed reads as.
extern const RValue g_VMUndefined;
inline const RValue* VM_Arg(int argc, RValue** args, int n)
{
    return n < argc ? args[n] : &g_VMUndefined;
}

// ---- Calls ----

// Calls built-in `index` with a bitwise copy of the arguments (borrowed, no references taken). The result is freed
// and made undefined first. Neither the index nor the count is checked: indices come from binding at load time.
RValue* VM_CallBuiltin(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, int32_t index, RValue** args);
// The same call with the arguments already side by side as built-ins read them (borrowed copies the caller made) and
// an undefined result: the table entry read in place, the running built-in and the profiler's marker set around it.
// Inline, for the game code's calls, which lay their arguments out on their own stack.
inline RValue* VM_CallBuiltinInPlace(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, int32_t index,
                                     RValue* args)
{
    BuiltinFunction* entry = Builtin_Entry(index);
    BuiltinFunction* saved = g_pCurrentBuiltin;
    g_pCurrentBuiltin = entry;
    {
        ProfileMarker marker(PROFILE_BUILTIN, uint32_t(index));
        entry->function(*result, self, other, argc, args);
    }
    g_pCurrentBuiltin = saved;
    return result;
}
// Calls a method value, or a function index (a built-in index or a script id) as its unbound method. A compiled body
// gets the argument pointers as they are and runs with the method's bound self when it has one. Errors: "attempting
// to call invalid function with script index %d", "argument is not a method, unable to call" (result untouched).
RValue* VM_CallMethod(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue* callee, RValue** args);
// Calls extension function id - 500000 with copies of the arguments (Extension_CallById). Functions of other kinds
// than an external library's, and ids outside the extension tables, are not called: the result stays as the caller
// left it.
RValue* VM_CallExtension(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, int32_t id, RValue** args);

// ---- Makers ----

// The destination (treated as holding nothing) becomes a method over a compiled function, bound to boundSelf when
// it is not null. A function that is a script's gets that script's static struct, and its constructor flag.
void VM_MakeMethod(RValue* destination, CompiledScriptFunction function, QoObjectBase* boundSelf);
// The struct of a function's static variables: script id (100000 + n) or code index + 100000; null for ids below
// 100000 and unknown functions. Made on first use and kept for the rest of the run.
QoObjectBase* VM_GetStaticStruct(int32_t id);
// The static struct of a script: its record's, else its code object's, else a new one (named after the script when
// nameAfterScript is set), stored back into both. Method makers and VM_GetStaticStruct share it.
QoObjectBase* VM_StaticStructOfScript(const ScriptMethodView& view, bool nameAfterScript);

// Names a constructed struct once: later calls leave the first name (flag 0x8). Null objects are ignored.
void VM_SetClassName(QoObjectBase* object, const char* name);
QoObjectBase* VM_GetPrototype(QoObjectBase* object);
void VM_SetPrototype(QoObjectBase* object, QoObjectBase* prototype);
// A new empty plain struct / method object in the destination; the old contents are not freed.
void VM_InitStruct(RValue* destination);
void VM_InitMethodObject(RValue* destination);

// Reads a variable quietly into the output and, only when the read fails, reports why: the element index out of range
// ("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)"), no instance for the target ("Unable to find any instance
// for object index '%d' name '%s'"), else "Variable Get %d (%d, %d)".
void Variable_ReportGetFailure(int32_t target, int32_t id, int32_t arrayIndex, RValue* out);

// The text services VM_StrConcat, VM_StrDup and VM_Free live with the strings (RefString.h).
