// External library functions: the table of defined functions, loading from the program directory, symbol lookup,
// calls with exact native prototypes, unloading, and the pre-graphics call of the options INI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RValue;
class QoObjectBase;

// Call kinds of a defined function: 0 found under its plain name, 2 under the engine-value signature.
inline constexpr int32_t DLL_CALL_PLAIN = 0;
inline constexpr int32_t DLL_CALL_ENGINE_VALUES = 2;
// The size of the path buffers: a resolved library path must be shorter.
inline constexpr size_t DLL_PATH_CAPACITY = 1024;

// One defined external function.
struct DLL_RFunction
{
    std::string path;         // the library's resolved path
    void* module = nullptr;   // null after external_free
    std::string name;         // the exported name asked for
    void* function = nullptr; // the symbol found
    int32_t callKind = DLL_CALL_PLAIN;
    int32_t argumentCount = 0;
    int32_t argumentTypes[16] = {}; // 0 a number, anything else a text
    int32_t resultIsString = 0;
};

// Defines (or redefines in place, for the same path and name) an external function; returns its index, or -1 with
// a console line. `types` holds argumentCount flags (non-zero: a text), or is null for a lookup without types (whose
// missing symbol is not reported). A name containing "RegisterCallbacks" is called at once with the four callbacks.
int32_t DLL_Define(const char* library, const char* name, int32_t argumentCount, const int32_t* types,
                   bool resultIsString);
// The library's resolved path in `folder` (the program directory when empty), or "" (with a console line) when the
// name is refused: a path outside the folder, or one too long for the path buffers.
std::string DLL_ResolvePath(const char* library, const std::string& folder = "");
// Loads the library (reusing the module of the last entry with the same path when `reuse`), trying the names this
// platform gives a library: the path as given, then for a name with a "." <stem>.so, lib<stem>.so,
// <stem>_x64.so and lib<stem>_x64.so (_arm64 on that machine) beside it. The resolved path goes to `path`. Null
// with the load failure and its diagnosis on the output console.
void* DLL_Load(const char* library, const char* functionName, bool reuse, std::string& path);
// The symbol under its plain name (kind 0), else under the engine-value signature (kind 2); null, with a console
// line when `types` is given, when neither exists.
void* DLL_FindSymbol(void* module, const std::string& path, const char* name, int32_t& callKind, int32_t argumentCount,
                     const int32_t* types);
// Calls defined function `index`. The result starts as the number 0 and stays so for an unknown index, an unloaded
// library, a wrong argument count (plain calls) or with "-ext" (plain calls).
void DLL_Call(QoObjectBase* self, QoObjectBase* other, int32_t index, int argc, RValue* args, RValue& result);
// Unloads the library of every entry whose recorded path is exactly `path`; their calls give 0 afterwards.
void DLL_Free(const char* path);
// Entry `index`, or null.
DLL_RFunction* DLL_GetFunction(int32_t index);
int32_t DLL_Count();
// Unloads and forgets every entry (the end of the process, tests).
void DLL_Reset();
// The options INI's early call: the first library of the "|"-separated list that exists in `folder` (the game's
// folder; the program directory when empty) is loaded and `function` is called with the argument text (its result
// ignored).
void DLL_CallPreGraphicsInit(const char* libraries, const char* function, const char* argument,
                             const std::string& folder = "");

// ---- Native calls ----

// A native call's result: a double, or a text the callee owns.
struct DLL_NativeResult
{
    double real = 0;
    const char* text = nullptr;
};
// Calls `function` with the exact prototype of the arguments: up to 4 arguments, each a double or a text by its
// flag in `textMask` (bit i); 5 to 16 arguments all doubles. The function returns a double, or a text when
// `returnsText`. False (nothing called) for a count outside 0..16 or texts among more than 4 arguments.
bool DLL_CallNative(void* function, int argc, uint32_t textMask, const double* reals, const char* const* texts,
                    bool returnsText, DLL_NativeResult& result);
