// Script table: SCPT and the GLOB/GMEN lists, binding, preparation, execution and the lookups by name and code.
#include "Script/Script_Main.h"

#include "VM/VM_Code.h"

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "Value/RValue.h"
#include "Platform/Console.h"
#include "DataFile/DataFile.h"

#include <cstring>
#include <memory>
#include <unordered_map>

// Scripts are read from the data file into a table indexed by script number, and the two globals
// here expose that table's storage directly. Loading fills the table, Script_Prepare binds each
// script to a compiled function or a VM code object and then runs the global init codes, and
// Script_Execute calls whichever was bound. Lookups accept a plain index or an id offset by
// FUNCTION_ID_SCRIPT_BASE. Changes to the table must end in ShowTable, or the exposed pointer and
// count go stale.
std::unique_ptr<CScript>* g_ScriptEntries = nullptr;
size_t g_ScriptEntryCount = 0;

namespace
{

struct ScriptTable
{
    std::vector<std::unique_ptr<CScript>> scripts;
    std::vector<std::string> names; // owned copies, "" for empty slots
    // Stored name -> index; a later script of the same name replaces an earlier one, as a search from the last
    // script to the first would find it.
    std::unordered_map<std::string, int32_t> byName;
    // Tells an installed table with no scripts from no table at all; Script_Init returns silently
    // in the second case.
    bool exists = false;
};

ScriptTable g_table;
std::vector<int32_t> g_globalInit;
std::vector<int32_t> g_gameEnd;
// Owns the global init code objects beyond their run, until the next Script_Prepare or
// Script_Free.
std::vector<std::unique_ptr<CCode>> g_globalInitCode;
// Shared by binding and execution, and also written from outside through Script_SetLastError.
std::string g_lastError;

// Both FUNCTION_ID_SCRIPT_BASE + 5 and 5 give 5, which works only while plain indices stay below
// the base. The result is not range-checked.
int32_t ToIndex(int32_t indexOrId)
{
    return indexOrId >= FUNCTION_ID_SCRIPT_BASE ? indexOrId - FUNCTION_ID_SCRIPT_BASE : indexOrId;
}

int32_t Lookup(const std::string& name)
{
    auto it = g_table.byName.find(name);
    return it == g_table.byName.end() ? -1 : it->second;
}

// The reader is tested before out is cleared, so a list that cannot be read leaves the previous
// one in place.
bool ReadCodeList(const DataImage& image, const DataChunk& chunk, std::vector<int32_t>& out, DataError& error)
{
    DataReader r = chunk.Reader(image);
    OffsetList list = r.PayloadList();
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    out.clear();
    for (uint32_t i = 0; i < list.Count(); ++i)
        out.push_back(int32_t(list[i]));
    return true;
}

// Growing or replacing the vector can move its storage, so this has to run after the change, and
// remembered call sites are dropped with it.
void ShowTable()
{
    VM_ForgetCallSites();
    g_ScriptEntries = g_table.scripts.data();
    g_ScriptEntryCount = g_table.scripts.size();
}

void DestroyTable()
{
    g_table.scripts.clear();
    ShowTable();
    g_table.names.clear();
    g_table.byName.clear();
    g_table.exists = false;
}

} // namespace

std::string Script_CompiledName(std::string_view name)
{
    return std::string(SCRIPT_COMPILED_PREFIX) + std::string(name);
}

std::string Script_BodyName(std::string_view name)
{
    return std::string(SCRIPT_BODY_PREFIX) + std::string(name);
}

// ---- CScript ----

CScript::~CScript()
{
    VM_ForgetCallSites();
    // The script owns code, whereas compiledEntry points into g_CodeTable and is not deleted.
    delete code;
}

// Clears what an earlier load or bind left behind, so the same object can be loaded again. The
// entry is a name followed by one word, which is a code index or the offset of source text
// depending on codeIndexed.
bool CScript::Load(DataReader& r, uint32_t entryOffset, bool codeIndexed)
{
    VM_ForgetCallSites();
    delete code;
    code = nullptr;
    compiledEntry = nullptr;
    staticStruct = nullptr;
    source.clear();
    DataCursor c = r.Cursor(entryOffset);
    name = c.Text();
    uint32_t word = c.U32();
    if (codeIndexed)
        codeIndex = int32_t(word);
    else
    {
        codeIndex = -1;
        if (const char* text = r.Text(word)) source = text;
    }
    return r.Ok();
}

// With a compiled code table the script gets an entry pointer; otherwise it gets a new code object
// for the VM. On failure the reason is left in g_lastError for Script_Prepare to print.
bool CScript::Bind()
{
    if (g_CodeTable)
    {
        // The raw -1 is what Load stores for a script that came as source text, so such a script
        // cannot bind to compiled code. With 10 entries, index 9 is the last one accepted.
        if (codeIndex == -1 || CodeIndex() >= g_CodeTableCount)
        {
            g_lastError = "code index " + std::to_string(CodeIndex()) + " is not in the compiled code";
            return false;
        }
        compiledEntry = &g_CodeTable[CodeIndex()];
        return true;
    }
    if (!g_GameHasCode)
    {
        g_lastError = "the game has no code";
        return false;
    }
    VM_ForgetCallSites();
    delete code;
    code = new CCode(codeIndex, 0);
    return true;
}

// Null until Bind has found a table entry; Script_Execute relies on that to choose between the
// compiled and VM paths.
CompiledScriptFunction CScript::CompiledFunction() const
{
    return compiledEntry ? reinterpret_cast<CompiledScriptFunction>(compiledEntry->function) : nullptr;
}

// ---- Loading ----

bool ReadScriptChunk(const DataImage& image, const DataChunk& chunk, bool codeIndexed, DataError& error)
{
    // The old table goes before anything is read, so a failed read leaves no scripts rather than
    // the previous ones.
    DestroyTable();
    DataReader r = chunk.Reader(image);
    OffsetList entries = r.PayloadList();
    ScriptTable table;
    table.scripts.resize(entries.Count());
    for (uint32_t i = 0; i < entries.Count() && r.Ok(); ++i)
    {
        // A zero offset keeps its place as a null slot, so later scripts keep their numbers: of
        // three entries with the middle one zero, slots 0 and 2 are filled.
        if (!entries[i]) continue;
        auto s = std::make_unique<CScript>();
        if (!s->Load(r, entries[i], codeIndexed)) break;
        table.scripts[i] = std::move(s);
    }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    // Only the scripts are passed on; the names and the name index are built there.
    Script_SetTable(std::move(table.scripts));
    return true;
}

void Script_SetTable(std::vector<std::unique_ptr<CScript>> scripts)
{
    DestroyTable();
    ScriptTable table;
    table.names.resize(scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        if (!scripts[i]) continue;
        table.names[i] = scripts[i]->name ? scripts[i]->name : "";
        table.byName[table.names[i]] = int32_t(i);
    }
    table.scripts = std::move(scripts);
    table.exists = true;
    g_table = std::move(table);
    // Must follow the move, because the exposed pointer has to refer to the storage g_table now
    // holds.
    ShowTable();
}

// Returns the plain index, not an id. A null script still takes a slot and a number, but gets no
// entry in the name index.
int32_t Script_Append(std::unique_ptr<CScript> script)
{
    int32_t index = int32_t(g_table.scripts.size());
    g_table.names.push_back(script && script->name ? script->name : "");
    if (script) g_table.byName[g_table.names.back()] = index;
    g_table.scripts.push_back(std::move(script));
    ShowTable();
    g_table.exists = true;
    return index;
}

bool ReadGlobalInitChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    return ReadCodeList(image, chunk, g_globalInit, error);
}

bool ReadGameEndChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    return ReadCodeList(image, chunk, g_gameEnd, error);
}

const std::vector<int32_t>& Script_GlobalInitCodes()
{
    return g_globalInit;
}

const std::vector<int32_t>& Script_GameEndCodes()
{
    return g_gameEnd;
}

// ---- Preparation and teardown ----

bool Script_Prepare(bool (*endRequested)())
{
    // All scripts are bound before the first global init code runs, since that code may call any
    // of them.
    for (auto& s : g_table.scripts)
    {
        if (!s || s->Bind()) continue;
        Error_Report("COMPILATION ERROR in Script: %s\n%s", s->name ? s->name : "", g_lastError.c_str());
        return false;
    }
    g_globalInitCode.clear();
    for (int32_t index : g_globalInit)
    {
        g_globalInitCode.push_back(std::make_unique<CCode>(index, 0));
        RValue result;
        Code_Execute(g_pGlobalObject, g_pGlobalObject, g_globalInitCode.back().get(), &result, nullptr);
        result.Free();
        // Asked after each code, so the first one runs in any case; an early stop still counts as
        // success.
        if (endRequested && endRequested()) break;
    }
    return true;
}

// Discards an installed table, so it has to come before loading; the global init and game end
// lists are kept.
void Script_Init()
{
    if (!g_table.exists) return;
    g_DebugConsole->Output("Script_Init called with Script_Main_number %d\n", Script_Count());
    DestroyTable();
}

void Script_Free()
{
    // Printed first because the counts are gone once the table and lists are cleared.
    g_ErrorConsole->Output("Script_Free called with %d and global %d\n", Script_Count(),
                           int32_t(g_globalInitCode.size()));
    DestroyTable();
    g_globalInitCode.clear();
    g_globalInit.clear();
    g_gameEnd.clear();
}

// ---- Execution ----

bool Script_Execute(int32_t indexOrId, QoObjectBase* self, QoObjectBase* other, int32_t argc, RValue* result,
                    RValue* args)
{
    // False is returned when the script does not exist or its VM code fails; a script with nothing
    // to run counts as success.
    CScript* s = Script_Get(ToIndex(indexOrId));
    if (!s) return false;
    if (argc < 0 || (argc > 0 && !args)) argc = 0;
    CompiledScriptFunction compiled = s->CompiledFunction();
    // The VM path needs a code object without m_pEntry and with a positive code size. Otherwise
    // the call ends here with result and args untouched.
    if (!compiled && (!s->code || s->code->m_pEntry || VM_CodeSize(s->code) <= 0)) return true;

    // Scripts can call scripts: if one with 3 arguments calls one with 1, the outer must find its
    // own 3 again afterwards.
    int savedArgc = g_CurrentArgc;
    RValue** savedArgv = g_CurrentArgv;
    // g_CurrentArgv points into this vector, so the saved pointer has to be back in place before
    // the function returns.
    std::vector<RValue*> pointers(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i)
        pointers[size_t(i)] = &args[i];
    g_CurrentArgc = argc;
    g_CurrentArgv = pointers.data();

    bool ok = true;
    if (compiled)
        compiled(self, other, result, argc, pointers.data());
    else
    {
        ok = Code_Execute(self, other, s->code, result, nullptr);
        if (!ok)
        {
            // result must not be null when VM code can fail, because it is written without a test.
            result->Free();
            result->SetString("ERROR");
            // Each failing level puts its own line in front, so with nested calls the outermost
            // script is named first.
            g_lastError = std::string("In script ") + Script_GetName(indexOrId) + ":\n" + g_lastError;
        }
        for (int32_t i = 0; i < argc; ++i)
        {
            // Only the VM path releases the arguments; resetting them to a default RValue lets the
            // caller free them again without touching old contents.
            args[i].Free();
            args[i] = RValue();
        }
    }
    g_CurrentArgc = savedArgc;
    g_CurrentArgv = savedArgv;
    return ok;
}

// ---- Lookups ----

int32_t Script_Count()
{
    return int32_t(g_table.scripts.size());
}

bool Script_Exists(int32_t indexOrId)
{
    return Script_Get(ToIndex(indexOrId)) != nullptr;
}

// Matches the stored name exactly, prefix included, and returns a plain index, unlike
// Script_FindIdByName.
int32_t Script_Find(const char* name)
{
    return name ? Lookup(name) : -1;
}

int32_t Script_FindIdByName(const char* name)
{
    if (!name || !*name) return -1;
    // Only the first 1023 characters take part, so a name of 1500 is looked up by its cut form.
    std::string bare(name, strnlen(name, 1023));
    int32_t prefixed = Lookup(Script_CompiledName(bare));
    int32_t plain = Lookup(bare);
    // The later script wins whichever form matched: prefixed at 4 and plain at 9 give
    // FUNCTION_ID_SCRIPT_BASE + 9. A miss is -1 and so loses to any hit.
    int32_t index = prefixed > plain ? prefixed : plain;
    return index < 0 ? -1 : index + FUNCTION_ID_SCRIPT_BASE;
}

CScript* Script_FindByFunction(CompiledScriptFunction function)
{
    // Scripts without a compiled function yield null themselves, so a null search would otherwise
    // match the first of them.
    if (!function) return nullptr;
    for (auto& s : g_table.scripts)
        if (s && s->CompiledFunction() == function) return s.get();
    return nullptr;
}

CScript* Script_FindByCodeIndex(int32_t codeIndex)
{
    for (auto& s : g_table.scripts)
    {
        if (!s) continue;
        // Compiled scripts have no code object; their stored code index stands for it.
        int32_t own = s->code ? s->code->m_index : s->CodeIndex();
        if (own == codeIndex) return s.get();
    }
    return nullptr;
}

const char* Script_GetName(int32_t indexOrId)
{
    CScript* s = Script_Get(ToIndex(indexOrId));
    if (!s || !s->name) return "<undefined>";
    const size_t n = SCRIPT_COMPILED_PREFIX.size();
    // Skips the prefix by moving the pointer, without a copy, so the result depends on the
    // script's stored name staying valid.
    return std::strncmp(s->name, SCRIPT_COMPILED_PREFIX.data(), n) == 0 ? s->name + n : s->name;
}

// The view borrows from the script: the static struct fields are addresses inside the script and
// its code object, so the view must not outlive them. A later Load or Bind can delete that code
// object.
bool Script_GetMethodView(CScript* script, ScriptMethodView* view)
{
    if (!script || !view) return false;
    view->name = script->name;
    view->compiled = script->CompiledFunction();
    view->hasCode = script->code != nullptr;
    view->constructor = script->IsConstructor();
    view->staticStruct = &script->staticStruct;
    view->codeStaticStruct = script->code ? &script->code->m_staticStruct : nullptr;
    return true;
}

// Returns a live reference, so a caller that needs the text later must copy it before another
// failure replaces it.
const std::string& Script_LastError()
{
    return g_lastError;
}

void Script_SetLastError(std::string text)
{
    g_lastError = std::move(text);
}
