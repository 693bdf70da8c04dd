// Script table: the "SCPT" records, their binding to compiled code or code objects, lookups and calls by index.
#pragma once

#include "Collector/Object_Method.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCode;
class DataImage;
class DataReader;
class QoObjectBase;
struct CodeTableEntry;
struct DataChunk;
struct DataError;
struct RValue;

// Name prefixes of the compiled game: a script's function and the function of its asset body.
inline constexpr std::string_view SCRIPT_COMPILED_PREFIX = "pwl_Script_";
inline constexpr std::string_view SCRIPT_BODY_PREFIX = "pwl_GlobalScript_";
// "pwl_Script_<name>" and "pwl_GlobalScript_<name>" for a script's bare name.
std::string Script_CompiledName(std::string_view name);
std::string Script_BodyName(std::string_view name);

// One script: its name and the code that runs it. A script's function id is its index + 100000.
struct CScript
{
    CScript() = default;
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    CCode* code = nullptr;                   // byte-code games: the code object (owned)
    CodeTableEntry* compiledEntry = nullptr; // compiled games: the compiled-code table entry
    QoObjectBase* staticStruct = nullptr;    // made on demand by the struct runtime
    int32_t codeIndex = -1;                  // bit 31 marks a constructor
    std::string source;                      // a game with neither compiled code nor "CODE": the source text
    const char* name = nullptr;              // the stored name, inside the image

    // Fills the script from its entry {name offset, code index or source offset}. `codeIndexed`: the file has a
    // "CODE" chunk or the game is compiled, so word 1 is a code index; otherwise it is the offset of the source.
    bool Load(DataReader& reader, uint32_t entryOffset, bool codeIndexed);
    // Binds to the compiled-code table entry of its code index (compiled games) or makes its code object (games
    // with byte code). False, with the reason in the last error text, when the index is outside the compiled-code
    // table or the game has no code at all.
    bool Bind();
    CCode* GetCode() const { return code; }
    int32_t CodeIndex() const { return codeIndex & 0x7fffffff; }
    bool IsConstructor() const { return (uint32_t(codeIndex) & 0x80000000u) != 0; }
    CompiledScriptFunction CompiledFunction() const;
};

// Reads "SCPT": a count and one entry offset per script (0: an empty slot). `codeIndexed` as for CScript::Load.
// False with the error naming the chunk, and the table left empty, when an entry lies outside the file.
bool ReadScriptChunk(const DataImage& image, const DataChunk& chunk, bool codeIndexed, DataError& error);

// Replaces the table with these scripts (a script's index is its position; null entries are empty slots).
void Script_SetTable(std::vector<std::unique_ptr<CScript>> scripts);
// Adds a script after the last one and returns its index.
int32_t Script_Append(std::unique_ptr<CScript> script);

// The code-index lists kept beside the scripts: "GLOB" (run by Script_Prepare) and "GMEN" (run at game end).
bool ReadGlobalInitChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
bool ReadGameEndChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
const std::vector<int32_t>& Script_GlobalInitCodes();
const std::vector<int32_t>& Script_GameEndCodes();

// Binds every script (the first failure reports "COMPILATION ERROR in Script: %s\n%s" and gives false), then builds
// and runs each global-init code on the global object, stopping early when `endRequested` says the game is ending.
bool Script_Prepare(bool (*endRequested)() = nullptr);
// Start of the second pass: logs and destroys the table when there is one.
void Script_Init();
// Shutdown: logs, destroys every script and the global-init codes.
void Script_Free();

// Runs script `indexOrId` (an id of 100000 or more has 100000 taken off) with `argc` arguments from `args`. False,
// with nothing changed, for a missing script. A compiled script gets an array of argc pointers to the arguments, in
// order. A failing byte-code script leaves "ERROR" as its result and its message in the last error text.
bool Script_Execute(int32_t indexOrId, QoObjectBase* self, QoObjectBase* other, int32_t argc, RValue* result,
                    RValue* args);

int32_t Script_Count();
// The table's entries as Script_Get reads them (kept by every change of the table).
extern std::unique_ptr<CScript>* g_ScriptEntries;
extern size_t g_ScriptEntryCount;
inline CScript* Script_Get(int32_t index)
{
    return index >= 0 && size_t(index) < g_ScriptEntryCount ? g_ScriptEntries[index].get() : nullptr;
}
bool Script_Exists(int32_t indexOrId);
// Index of the script whose stored name equals `name` exactly (the later script when two share it); -1 when none.
int32_t Script_Find(const char* name);
// Function id (index + 100000) of the script stored as "pwl_Script_<name>" or as `name` itself, the later one when
// several match; -1 when none.
int32_t Script_FindIdByName(const char* name);
CScript* Script_FindByFunction(CompiledScriptFunction function);
CScript* Script_FindByCodeIndex(int32_t codeIndex);
// What a method object takes from a script record.
struct ScriptMethodView
{
    const char* name = nullptr;                // the stored name
    CompiledScriptFunction compiled = nullptr; // the compiled entry's function (compiled games)
    bool hasCode = false;                      // runs as byte code (the method keeps the script itself)
    bool constructor = false;                  // bit 31 of the code index
    QoObjectBase** staticStruct = nullptr;     // the record's static struct slot
    QoObjectBase** codeStaticStruct = nullptr; // the code object's static struct slot, or null
};
// Fills the view of a script record; false for null.
bool Script_GetMethodView(CScript* script, ScriptMethodView* view);
// The stored name without a leading "pwl_Script_", or "<undefined>" when there is no such script.
const char* Script_GetName(int32_t indexOrId);

// The most recent script error text.
const std::string& Script_LastError();
void Script_SetLastError(std::string text);
