// The document scripts have open and the ini_* built-ins; the direct entries of compiled game code.
#include "IO/Ini.h"

#include "Value/Value_Builtin.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Error.h"
#include "Value/RefString.h"

namespace
{

// Owns the one document scripts have open and puts the ini_* functions on top of it. Opening a
// document closes the one before, and closing saves its changes; until then edits live in memory,
// unless a script writes the reserved flush key. With nothing open, the functions that read,
// write, test or delete report an error, while ini_close just returns an empty string. Compiled
// game code shares the same document through Ini_Open, Ini_ReadReal and Ini_WriteReal.
IniFile* g_open = nullptr;

// Does nothing when no document is open, so callers need not ask first. The pointer is cleared
// after the delete because the other functions take non-null as open.
void Close()
{
    if (!g_open) return;
    g_open->Serialise();
    delete g_open;
    g_open = nullptr;
}

// The argument as text: strings as they are, other values as the engine converts them.
std::string AsText(RValue* args, int argc, int n)
{
    // A missing argument reads as empty text, and so does a string value whose pointer is null.
    if (n >= argc) return "";
    if (args[n].Is(ValueKind::String)) return args[n].GetString() ? args[n].GetString() : "";
    TextBuilder text;
    String_AppendValue(&text, args[n]);
    return text.Text();
}

void F_IniOpenFromString(PW_BUILTIN_ARGS)
{
    Close();
    // An argument that is not a string opens an empty document instead of being converted.
    const char* text = argc > 0 && args[0].Is(ValueKind::String) ? args[0].GetString() : "";
    g_open = IniFile::FromString(text ? text : "");
}

void F_IniOpen(PW_BUILTIN_ARGS)
{
    Ini_Open(ArgText(args, argc, 0));
}

void F_IniClose(PW_BUILTIN_ARGS)
{
    if (!g_open)
    {
        result.SetString("");
        return;
    }
    // A copy of its own, so it outlives the document deleted before the result is set.
    const std::string text = g_open->Serialise();
    delete g_open;
    g_open = nullptr;
    result.SetString(text.c_str());
}

void F_IniReadString(PW_BUILTIN_ARGS)
{
    if (!g_open) return Error_Report("Trying to read from undefined INI file");
    const std::string section = AsText(args, argc, 0), key = AsText(args, argc, 1);
    if (const char* v = g_open->Value(section.c_str(), key.c_str()))
        result.SetString(v);
    else
        result.SetString(AsText(args, argc, 2).c_str());
}

void F_IniReadReal(PW_BUILTIN_ARGS)
{
    const double fallback = QoGetReal(Builtin_ArgArray(args, argc, 2), 2);
    // Set before the check, so the script gets its default along with the error.
    result.SetReal(fallback);
    if (!g_open) return Error_Report("Trying to read from undefined INI file");
    const std::string section = AsText(args, argc, 0), key = AsText(args, argc, 1);
    // The default stands only for a missing key: a value such as "abc" is found and reads as 0.
    if (const char* v = g_open->Value(section.c_str(), key.c_str())) result.SetReal(Ini_TextToReal(v));
}

void F_IniWriteString(PW_BUILTIN_ARGS)
{
    if (!g_open) return Error_Report("Trying to write to undefined INI file");
    g_open->SetValue(AsText(args, argc, 0).c_str(), AsText(args, argc, 1).c_str(), AsText(args, argc, 2).c_str());
}

void F_IniWriteReal(PW_BUILTIN_ARGS)
{
    if (!g_open) return Error_Report("Trying to write to undefined INI file");
    const double value = QoGetReal(Builtin_ArgArray(args, argc, 2), 2);
    // Stored with six decimals: 1 becomes "1.000000", and 0.1234567 reads back as 0.123457.
    g_open->SetValue(AsText(args, argc, 0).c_str(), AsText(args, argc, 1).c_str(), Ini_FormatReal(value).c_str());
}

void F_IniKeyExists(PW_BUILTIN_ARGS)
{
    if (!g_open) return Error_Report("Trying to read from undefined INI file");
    // Tests for the key, not its text, so a key with an empty value exists.
    result.SetReal(g_open->FindKey(AsText(args, argc, 0).c_str(), AsText(args, argc, 1).c_str()) ? 1 : 0);
}

void F_IniSectionExists(PW_BUILTIN_ARGS)
{
    if (!g_open) return Error_Report("Trying to read from undefined INI file");
    result.SetReal(g_open->FindSection(AsText(args, argc, 0).c_str()) ? 1 : 0);
}

void F_IniKeyDelete(PW_BUILTIN_ARGS)
{
    if (!g_open) return Error_Report("Trying to change undefined INI file");
    g_open->DeleteKey(AsText(args, argc, 0).c_str(), AsText(args, argc, 1).c_str());
}

void F_IniSectionDelete(PW_BUILTIN_ARGS)
{
    if (!g_open) return Error_Report("Trying to change undefined INI file");
    g_open->DeleteSection(AsText(args, argc, 0).c_str());
}

} // namespace

void Ini_Open(const char* fileName)
{
    // Leaves before Close, so an empty name keeps the present document open.
    if (!fileName || !*fileName) return;
    // Before the new document is read: opening the same file again then sees the changes just
    // saved.
    Close();
    g_open = new IniFile(fileName, false);
}

double Ini_ReadReal(const char* section, const char* key, double fallback)
{
    if (!g_open)
    {
        Error_Report("Trying to read from undefined INI file");
        return fallback;
    }
    const char* v = g_open->Value(section, key);
    // As in the built-in, text that is no number gives 0, not the fallback.
    return v ? Ini_TextToReal(v) : fallback;
}

void Ini_WriteReal(const char* section, const char* key, double value)
{
    if (!g_open) return Error_Report("Trying to write to undefined INI file");
    g_open->SetValue(section, key, Ini_FormatReal(value).c_str());
}

IniFile* Ini_Current()
{
    return g_open;
}

void Ini_Shutdown()
{
    // Close comes first, since its save may still add a failed file to the list that is then
    // forgotten.
    Close();
    Ini_ResetSaveNotices();
}

void Ini_RegisterBuiltins()
{
    Builtin_Register("ini_open_from_string", F_IniOpenFromString, 1);
    Builtin_Register("ini_open", F_IniOpen, 1);
    Builtin_Register("ini_close", F_IniClose, 0);
    Builtin_Register("ini_read_string", F_IniReadString, 3);
    Builtin_Register("ini_read_real", F_IniReadReal, 3);
    Builtin_Register("ini_write_string", F_IniWriteString, 3);
    Builtin_Register("ini_write_real", F_IniWriteReal, 3);
    Builtin_Register("ini_key_exists", F_IniKeyExists, 2);
    Builtin_Register("ini_section_exists", F_IniSectionExists, 1);
    Builtin_Register("ini_key_delete", F_IniKeyDelete, 2);
    Builtin_Register("ini_section_delete", F_IniSectionDelete, 1);
}
