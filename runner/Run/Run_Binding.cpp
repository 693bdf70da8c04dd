// Binding the compiled game to the loaded game data: code table in file order, names to ids, scripts and events.
#include "Run/Run_Binding.h"

#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Run/Run_Main.h"
#include "Script/Script_Main.h"
#include "VM/VM_Code.h"

#include <cstring>
#include <string_view>

CompiledGameDescriptor g_CompiledGame;

namespace
{

std::vector<CodeTableEntry> g_codeTable;

bool HasPrefix(std::string_view name, std::string_view prefix)
{
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix;
}

// The names of the file's code entries, in code-index order (null for an empty slot). False when the chunk is bad.
bool ReadCodeNames(const LoadedGame& game, std::vector<const char*>& names, std::string& error)
{
    names.clear();
    const DataChunk* code = game.firstPass.container.Find(DataTags::CODE);
    if (!code) return true;
    DataReader r = code->Reader(game.image);
    OffsetList entries = r.PayloadList();
    names.resize(entries.Count(), nullptr);
    for (uint32_t i = 0; i < entries.Count() && r.Ok(); ++i)
        if (entries[i]) names[i] = r.Text(r.U32(entries[i]));
    if (r.Ok()) return true;
    error = r.Error().Text();
    return false;
}

CCode* MakeEventCode(int32_t codeIndex)
{
    return new CCode(codeIndex, 0);
}

// A compiled script whose code index is not in the table: found by its name with the compiled prefixes.
void BindScriptsByName()
{
    if (g_codeTable.empty()) return;
    for (int32_t i = 0; i < Script_Count(); ++i)
    {
        CScript* s = Script_Get(i);
        if (!s || !s->name) continue;
        if (s->codeIndex != -1 && s->CodeIndex() < int32_t(g_codeTable.size())) continue;
        std::string_view name = s->name;
        int32_t index = CompiledGame_FindCode(g_CompiledGame, Script_CompiledName(name).c_str());
        if (index < 0) index = CompiledGame_FindCode(g_CompiledGame, Script_BodyName(name).c_str());
        if (index < 0 && (HasPrefix(name, SCRIPT_COMPILED_PREFIX) || HasPrefix(name, SCRIPT_BODY_PREFIX)))
            index = CompiledGame_FindCode(g_CompiledGame, s->name);
        if (index < 0) continue; // Script_Prepare reports it
        // The table is in file order: find where that compiled function sits in it.
        const CodeTableEntry& wanted = g_CompiledGame.codeTable[index];
        for (size_t k = 0; k < g_codeTable.size(); ++k)
            if (g_codeTable[k].function == wanted.function)
            {
                s->codeIndex = int32_t(k) | (s->IsConstructor() ? int32_t(0x80000000u) : 0);
                break;
            }
    }
}

// True when the file names code entries and none of them is a compiled function of this program.
bool NamesNoCompiledCode(const std::vector<const char*>& names)
{
    bool any = false;
    for (const char* name : names)
    {
        if (!name) continue;
        any = true;
        if (CompiledGame_FindCode(g_CompiledGame, name) >= 0) return false;
    }
    return any;
}

} // namespace

bool Binding_BuildDescriptor(std::string& error)
{
    char text[512] = {};
    if (CompiledGameDescriptor_Init(&g_CompiledGame, text, sizeof text)) return true;
    error = text;
    return false;
}

void Binding_FreeDescriptor()
{
    CompiledGameDescriptor_Free(&g_CompiledGame);
}

bool Binding_IsCompiled()
{
    return g_CompiledGame.codeCount > 0;
}

bool Binding_LinkCodeTable(const LoadedGame& game, std::string& error)
{
    Binding_Reset();
    std::vector<const char*> names;
    if (!ReadCodeNames(game, names, error)) return false;
    // A game shipped as byte code names none of this program's compiled functions: it runs on the interpreter, and
    // the compiled game (its descriptor) stays out of this run.
    if (Binding_IsCompiled() && NamesNoCompiledCode(names)) Binding_FreeDescriptor();
    if (Binding_IsCompiled())
    {
        if (names.empty())
            g_codeTable.assign(g_CompiledGame.codeTable, g_CompiledGame.codeTable + g_CompiledGame.codeCount);
        else
        {
            g_codeTable.resize(names.size(), CodeTableEntry{nullptr, nullptr, nullptr});
            for (size_t i = 0; i < names.size(); ++i)
            {
                if (!names[i]) continue;
                int32_t index = CompiledGame_FindCode(g_CompiledGame, names[i]);
                if (index < 0)
                {
                    error = std::string("Error on load\nUnable to find compiled code ") + names[i] + "\n";
                    g_codeTable.clear();
                    return false;
                }
                g_codeTable[i] = g_CompiledGame.codeTable[index];
            }
        }
        g_CodeTable = g_codeTable.data();
        g_CodeTableCount = int32_t(g_codeTable.size());
    }
    g_GameHasCode = Binding_IsCompiled() || game.firstPass.hasCode;
    // A byte-code game: the code objects take their words from the loaded image (checked once the chunks are read).
    if (!Binding_IsCompiled() && game.firstPass.hasCode)
    {
        LoadedGame& image = const_cast<LoadedGame&>(game);
        VM_SetCodeImage(VM_MakeCodeImage(image.bytes.data(), image.bytes.size(),
                                         game.firstPass.container.Find(DataTags::CODE),
                                         game.firstPass.header.formatVersion >= 15, game.firstPass.strings));
    }
    g_GameCodeEntryCount = Binding_IsCompiled() ? int32_t(g_codeTable.size()) : int32_t(names.size());
    return true;
}

const std::vector<CodeTableEntry>& Binding_CodeTable()
{
    return g_codeTable;
}

void Binding_BindGlobals()
{
    if (g_CompiledGame.globalCount < 1 && g_CompiledGame.instanceCount < 1) return;
    CompiledGame_BindGlobals(g_CompiledGame);
}

bool Binding_BindNames(std::string& error)
{
    char text[1200] = {};
    if (!CompiledGame_BindNames(g_CompiledGame, text, sizeof text))
    {
        error = text;
        return false;
    }
    BindScriptsByName();
    if (g_GameHasCode) Object_BindEvents(&MakeEventCode);
    return true;
}

void Binding_Reset()
{
    g_codeTable.clear();
    g_codeTable.shrink_to_fit();
    g_CodeTable = nullptr;
    g_CodeTableCount = 0;
    g_GameHasCode = false;
    g_GameCodeEntryCount = 0;
    VM_SetCodeImage(VMCodeImage{});
}
