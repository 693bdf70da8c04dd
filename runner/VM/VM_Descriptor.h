// The compiled-game descriptor: the compiled-code table, the variable and function references of the compiled code,
// their counts and the head of the running-function chain; the registration of each and their binding at load.
#pragma once

#include <cstddef>
#include <cstdint>

struct CodeTableEntry;
struct ScriptFrame;

// A variable named by compiled code: registered once per handle, bound to the variable id of its name at load.
// Many handles may name one variable; each receives the same id.
struct VariableReference
{
    const char* name = nullptr; // must live as long as the program
    int32_t slot = -1;          // the variable id once bound (a built-in's index for a built-in's name)
    bool global = false;        // a global variable of the game (bound first, listed in the global-name list)
    VariableReference* next = nullptr;
};

// A function named by compiled code: bound to its function id at load (built-in index, script id from 100000,
// extension id from 500000). An unbound reference keeps the id -1 and the binding fails naming it, unless it is an
// extension function's (`extension`): a name that no package of the game declares stays -1 and its calls do nothing.
struct FunctionReference
{
    const char* name = nullptr;
    int32_t id = -1;
    FunctionReference* next = nullptr;
    bool extension = false;
};

// The record of a compiled-code table entry: receives the function id its name resolves to, when there is one.
struct CompiledCodeRecord
{
    int32_t functionId = -1;
    int32_t reserved = 0;
    const char* name = nullptr;
};
static_assert(sizeof(CompiledCodeRecord) == 16, "code records are 16 bytes");

// One compiled function (script, script body, method body, event handler or creation code) under its exact name.
// Scripts take the compiled script convention, handlers (self, other).
struct CompiledCodeRegistration
{
    constexpr CompiledCodeRegistration(const char* name_ = nullptr, void* function_ = nullptr)
        : name(name_), function(function_)
    {
    }
    const char* name;
    void* function;
    CompiledCodeRecord record{};
    CompiledCodeRegistration* next = nullptr;
};

// Registration, usually from static initialisers of the compiled game (nothing is allocated; the records are linked
// into chains). A record must not be registered twice.
void CompiledGame_RegisterVariable(VariableReference* reference);
void CompiledGame_RegisterFunction(FunctionReference* reference);
void CompiledGame_RegisterCode(CompiledCodeRegistration* code);
// The address of the running-function chain's head, published for error reports.
void CompiledGame_SetCallStackHead(ScriptFrame** head);
// Forgets every registration (tests).
void CompiledGame_ClearRegistrations();

// The descriptor as the start-up reads it. The reference lists hold every registered handle, null-terminated, sorted
// by name with the globals first; names repeat when several handles share one.
struct CompiledGameDescriptor
{
    const uint8_t* image = nullptr; // a game data image built into the program; null: the file is read from disk
    uint32_t imageSize = 0;
    int32_t globalCount = 0;   // distinct global variable names
    int32_t instanceCount = 0; // distinct variable names of every reference (each takes an entry of the name table)
    int32_t codeCount = 0;
    VariableReference** variableReferences = nullptr;
    FunctionReference** functionReferences = nullptr;
    CodeTableEntry* codeTable = nullptr; // entry i belongs to code index i; sorted by name, so indices never drift
    ScriptFrame** callStackHead = nullptr;
};

// Builds the descriptor from the registrations. False, with the reason in `error` (cut to errorSize), when two
// compiled functions share a name or a reference has no name; the descriptor is then empty.
bool CompiledGameDescriptor_Init(CompiledGameDescriptor* descriptor, char* error, size_t errorSize);
// Releases the lists and the code table; the descriptor becomes empty.
void CompiledGameDescriptor_Free(CompiledGameDescriptor* descriptor);
// Code index of the compiled function with this exact name, or -1.
int32_t CompiledGame_FindCode(const CompiledGameDescriptor& descriptor, const char* name);

// ---- Binding at load (the second pass over the game data file calls these) ----

// Before the chunks: sizes the variable tables from the counts (Variable_Init) and gives every global reference its
// id (Variable_FindOrAdd), putting each global name into the global-name list. The built-in variables must be
// registered first.
void CompiledGame_BindGlobals(const CompiledGameDescriptor& descriptor);
// After the chunks: gives every other variable reference the id of its name (Variable_FindOrAddMember: the name
// map's id, a built-in's index, or a new id), every function reference its function id (Builtin_Resolve), and every
// code record whose entry's name resolves to an id above 0 that id. False when a function name does not resolve (an
// extension function's name may stay unresolved):
// `error` then reads "Error on load\nUnable to find function <name>\n" for the first such name (cut to errorSize),
// and the start-up must not run the game.
bool CompiledGame_BindNames(const CompiledGameDescriptor& descriptor, char* error, size_t errorSize);
