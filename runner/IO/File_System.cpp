// File-system built-ins: existence, deletion, copies and renames, folders, searches with attribute filters, file-name
// splitting, parameters and environment, CSV loading. Every name passes through the sandbox.
#include "IO/File_System.h"

#include "Value/Value_Builtin.h"
#include "Host/Files/FileSystem.h"
#include "IO/IO_CSVGrid.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Base/CommandLine.h"
#include "Base/GamePaths.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Error.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The results of one search: file_find_first collects all names at once, and next is the index
// that file_find_next returns. Files made or deleted meanwhile do not change the list.
struct FileSearch
{
    bool active = false;
    std::vector<std::string> names;
    size_t next = 0;
};
// There is only one, so starting a second search inside the loop of a first one ends the first.
FileSearch g_search;

// Gives "" for a null string, so callers need no null check.
const char* Text(RValue* args, int argc, int n)
{
    const char* t = QoGetString(Builtin_ArgArray(args, argc, n), n);
    return t ? t : "";
}

// The save area's own folder (without its trailing "/"), the root every save-side operation stays inside.
std::string SaveRoot()
{
    return Run_GetSavePrePend();
}

// Accepts both kinds of slash, so names written for Windows split as well; npos when there is
// none.
size_t LastSeparator(const std::string& s)
{
    return s.find_last_of("/\\");
}

// Finds files on either side, so a true result does not mean that file_delete can remove the file.
void F_FileExists(PW_BUILTIN_ARGS)
{
    const char* name = Text(args, argc, 0);
    result.SetReal(LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name) ? 1 : 0);
}

// Works on the save area only; a file that exists just on the program side gives 0.
void F_FileDelete(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    const char* name = Text(args, argc, 0);
    if (LoadSave_SaveFileExists(name)) result.SetReal(LoadSave_DeleteSaveFile(name) ? 1 : 0);
}

void F_FileRename(PW_BUILTIN_ARGS)
{
    const char* from = Text(args, argc, 0);
    if (!LoadSave_SaveFileExists(from)) return;
    const std::string a = LoadSave_SavePath(from), b = LoadSave_SavePath(Text(args, argc, 1));
    // An empty path means the name was refused. The save root goes along as the limit for the
    // move.
    result.SetReal(!a.empty() && !b.empty() && Host::RenamePath(a, b, SaveRoot()) ? 1 : 0);
}

// Reads from the save area first and then from the program side, and writes only to the save area.
// Returns 0 on success and -1 on failure, unlike the built-ins here that return 1 for success.
void F_FileCopy(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const char* source = Text(args, argc, 0);
    const char* destination = Text(args, argc, 1);
    int32_t size = 0;
    char* bytes = LoadSave_SaveFileExists(source) ? LoadSave_ReadSaveFile(source, &size) : nullptr;
    if (!bytes) bytes = LoadSave_ReadBundleFile(source, &size);
    if (!bytes)
    {
        g_MainConsole->Output("Unable to open source file %s\n", source);
        return;
    }
    const bool written = LoadSave_WriteSaveFile(destination, bytes, size_t(size));
    // Freed before the result is tested, so a failed write does not leak the bytes.
    MemoryManager_Free(bytes);
    if (!written)
    {
        g_MainConsole->Output("Unable to open destination file %s\n", destination);
        return;
    }
    result.SetReal(0);
}

// True when either side has the folder; an empty path, for a refused name, is not looked up.
void F_DirectoryExists(PW_BUILTIN_ARGS)
{
    const char* name = Text(args, argc, 0);
    const std::string save = LoadSave_SavePath(name), bundle = LoadSave_BundlePath(name);
    result.SetReal((!save.empty() && Host::IsDirectory(save)) || (!bundle.empty() && Host::IsDirectory(bundle)) ? 1
                                                                                                                : 0);
}

void F_DirectoryCreate(PW_BUILTIN_ARGS)
{
    const std::string path = LoadSave_SavePath(Text(args, argc, 0));
    result.SetReal(!path.empty() && Directory_CreateTree(path.c_str()) ? 1 : 0);
}

void F_DirectoryDestroy(PW_BUILTIN_ARGS)
{
    const std::string path = LoadSave_SavePath(Text(args, argc, 0));
    if (path.empty()) return;
    // The save area itself is never wiped: only folders inside it.
    std::string a = path, b = SaveRoot();
    // Trailing slashes are dropped so that "/data/save/" and "/data/save" compare equal; the size
    // test keeps a lone "/" from becoming empty.
    while (a.size() > 1 && a.back() == '/')
        a.pop_back();
    while (b.size() > 1 && b.back() == '/')
        b.pop_back();
    // An empty save root would set no limit to the deletion, so that is refused too.
    if (a == b || b.empty())
    {
        g_DebugConsole->Output("directory_destroy: refusing to delete the save area itself\n");
        return;
    }
    Host::DeleteTree(path, SaveRoot());
}

// Adds the entries of one resolved mask that the attribute filter lets through.
void Search(const std::string& mask, int32_t wanted, const std::string& root)
{
    // The sandbox gives an empty path for a name it refuses, which then adds nothing.
    if (mask.empty()) return;
    const size_t slash = LastSeparator(mask);
    // For a mask such as "/a*" the slash is at 0, and the folder must be "/" and not an empty
    // string. Without a slash the current folder is searched.
    const std::string folder = slash == std::string::npos ? "." : mask.substr(0, slash ? slash : 1);
    const std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
    constexpr int32_t kMask = 1 | 2 | 4 | 16 | 32;
    // A mask that ends in a slash has an empty pattern and lists the whole folder.
    for (const Host::FolderEntry& e : Host::ListFolder(folder, pattern.empty() ? "*" : pattern, root))
    {
        const int32_t bits = e.attributes & kMask;
        // Folders appear only when asked for. Files pass unfiltered when wanted is 0 or just the
        // folder bit; otherwise they must share a bit with it: wanted 3 lets a file with bits 2
        // through (2 & 3 is 2) and skips one with bits 32 (32 & 3 is 0).
        if (bits & Host::ATTRIBUTE_FOLDER)
        {
            if (!(wanted & Host::ATTRIBUTE_FOLDER)) continue;
        }
        else if ((wanted & ~Host::ATTRIBUTE_FOLDER) != 0 && (bits & wanted) == 0)
            continue;
        // The same name can exist on both sides but is listed once. The comparison is
        // case-sensitive.
        bool known = false;
        for (const std::string& n : g_search.names)
            known = known || n == e.name;
        if (!known) g_search.names.push_back(e.name);
    }
}

// Starts a new search and returns its first name, or "" when nothing matches.
void F_FileFindFirst(PW_BUILTIN_ARGS)
{
    g_search = FileSearch{};
    result.SetString("");
    const char* mask = Text(args, argc, 0);
    const int32_t wanted = QoGetInt32(Builtin_ArgArray(args, argc, 1), 1);
    // The save area goes first, so its names come before those found only on the program side.
    Search(LoadSave_SavePath(mask), wanted, SaveRoot());
    Search(LoadSave_BundlePath(mask), wanted, {});
    if (g_search.names.empty()) return;
    g_search.active = true;
    // Index 0 is returned right here.
    g_search.next = 1;
    result.SetString(g_search.names[0].c_str());
}

// With three names it returns the second and the third, then "" on each further call, as it also
// does when no search is open.
void F_FileFindNext(PW_BUILTIN_ARGS)
{
    result.SetString("");
    if (!g_search.active || g_search.next >= g_search.names.size()) return;
    result.SetString(g_search.names[g_search.next++].c_str());
}

void F_FileFindClose(PW_BUILTIN_ARGS)
{
    g_search = FileSearch{};
}

void F_FileAttributes(PW_BUILTIN_ARGS)
{
    const char* name = Text(args, argc, 0);
    const int32_t wanted = QoGetInt32(Builtin_ArgArray(args, argc, 1), 1);
    const std::string save = LoadSave_SavePath(name), bundle = LoadSave_BundlePath(name);
    // A negative value stands for a file that was not found, and only then is the program side
    // asked.
    int bits = save.empty() ? -1 : Host::Attributes(save, SaveRoot());
    if (bits < 0 && !bundle.empty()) bits = Host::Attributes(bundle);
    // 0 can mean that the file is missing or that it has none of the wanted bits.
    result.SetReal(bits < 0 ? 0 : (bits & (1 | 2 | 4 | 16 | 32 | Host::ATTRIBUTE_LINK) & wanted));
}

// "a/b.txt" gives "b.txt", and a name that ends in a slash gives "".
void F_FilenameName(PW_BUILTIN_ARGS)
{
    const std::string name = Text(args, argc, 0);
    const size_t slash = LastSeparator(name);
    result.SetString(slash == std::string::npos ? name.c_str() : name.c_str() + slash + 1);
}

// The result includes the dot: "photo.tar.gz" gives ".gz". Without a dot it is "".
void F_FilenameExt(PW_BUILTIN_ARGS)
{
    const std::string name = Text(args, argc, 0);
    const size_t dot = name.rfind('.');
    result.SetString(dot == std::string::npos ? "" : name.c_str() + dot);
}

void F_FilenameDrive(PW_BUILTIN_ARGS)
{
    const std::string name = Text(args, argc, 0);
    // The cast is needed because isalpha is undefined for negative char values, which bytes of
    // UTF-8 text can have.
    const bool drive = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    result.SetString(drive ? name.substr(0, 2).c_str() : "");
}

// The resolved path of a bare name (save area when the file is there, else program side), or "".
std::string ResolvedForName(const char* name)
{
    // Unlike a path for writing, a name found on neither side gives "" here.
    if (LoadSave_SaveFileExists(name)) return LoadSave_SavePath(name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_BundlePath(name);
    return "";
}

// "a/b.txt" gives "a". A bare name, or one whose only slash comes first, gives the folder where
// the file is found, or "" if it is on neither side.
void F_FilenameDir(PW_BUILTIN_ARGS)
{
    if (argc < 1 || !args[0].Is(ValueKind::String) || !args[0].GetString())
        return Error_Report("null string passed to filename_dir");
    const std::string name = args[0].GetString();
    size_t slash = LastSeparator(name);
    std::string dir = slash == std::string::npos || slash == 0 ? "" : name.substr(0, slash);
    if (dir.empty())
    {
        const std::string path = ResolvedForName(name.c_str());
        slash = LastSeparator(path);
        dir = slash == std::string::npos ? "" : path.substr(0, slash);
    }
    // Takes off one more slash when there were two: "a//b" is cut to "a/" and ends as "a".
    if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    result.SetString(dir.c_str());
}

// Like filename_dir, but the result ends in a separator: "a/b.txt" gives "a/". For "/b" the result
// is "/", without looking for the file.
void F_FilenamePath(PW_BUILTIN_ARGS)
{
    if (argc < 1 || !args[0].Is(ValueKind::String) || !args[0].GetString())
        return Error_Report("null string passed to filename_path");
    const std::string name = args[0].GetString();
    if (name.empty())
    {
        result.SetString("");
        return;
    }
    size_t slash = LastSeparator(name);
    std::string path = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    if (path.empty())
    {
        const std::string resolved = ResolvedForName(name.c_str());
        slash = LastSeparator(resolved);
        // Cut before the separator, which is added back below.
        path = slash == std::string::npos ? "" : resolved.substr(0, slash);
    }
    // The separator the path already uses: a backslash would not name the folder on this system.
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += path.find('/') != std::string::npos ? '/' : '\\';
    result.SetString(path.c_str());
}

// A name without a dot gets one if the new extension lacks it: "a" with "jpg" or ".jpg" gives
// "a.jpg". An empty extension removes the old one: "a.png" gives "a".
void F_FilenameChangeExt(PW_BUILTIN_ARGS)
{
    if (argc < 1 || !args[0].Is(ValueKind::String) || !args[0].GetString())
    {
        result.SetString("");
        return;
    }
    const std::string name = args[0].GetString();
    const std::string ext = Text(args, argc, 1);
    const size_t dot = name.rfind('.');
    std::string out;
    if (dot != std::string::npos)
        out = name.substr(0, dot) + ext;
    else if (!ext.empty() && ext[0] != '.')
        out = name + "." + ext;
    else
        out = name + ext;
    result.SetString(out.c_str());
}

void F_ParameterCount(PW_BUILTIN_ARGS)
{
    result.SetReal(CommandLine_ParameterCount());
}

void F_ParameterString(PW_BUILTIN_ARGS)
{
    const int32_t n = QoGetInt32(Builtin_ArgArray(args, argc, 0), 0);
    // An index that is negative or too large gives "" instead of reaching the parameter list.
    result.SetString(n >= 0 && n < CommandLine_ParameterCount() ? CommandLine_Parameter(n).c_str() : "");
}

void F_EnvironmentGetVariable(PW_BUILTIN_ARGS)
{
    const char* value = std::getenv(Text(args, argc, 0));
    // getenv returns null for a variable that is not set, so the script cannot tell that from an
    // empty one.
    result.SetString(value ? value : "");
}

// The only registered function here that FileSystem_RegisterBuiltins leaves out;
// FileSystem_RegisterCsv adds it in a separate step.
void F_LoadCsv(PW_BUILTIN_ARGS)
{
    if (argc < 1 || !args[0].Is(ValueKind::String))
    {
        Error_Report("load_csv - parameter should be a filename");
        result.SetReal(-1);
        return;
    }
    result.SetReal(CSV_LoadGrid(args[0].GetString() ? args[0].GetString() : ""));
}

} // namespace

// The last argument is the number of script arguments, and must match the indexes that each
// function reads.
void FileSystem_RegisterBuiltins()
{
    Builtin_Register("file_exists", F_FileExists, 1);
    Builtin_Register("file_delete", F_FileDelete, 1);
    Builtin_Register("file_rename", F_FileRename, 2);
    Builtin_Register("file_copy", F_FileCopy, 2);
    Builtin_Register("directory_exists", F_DirectoryExists, 1);
    Builtin_Register("directory_create", F_DirectoryCreate, 1);
    Builtin_Register("directory_destroy", F_DirectoryDestroy, 1);
    Builtin_Register("file_find_first", F_FileFindFirst, 2);
    Builtin_Register("file_find_next", F_FileFindNext, 0);
    Builtin_Register("file_find_close", F_FileFindClose, 0);
    Builtin_Register("file_attributes", F_FileAttributes, 2);
    Builtin_Register("filename_name", F_FilenameName, 1);
    Builtin_Register("filename_path", F_FilenamePath, 1);
    Builtin_Register("filename_dir", F_FilenameDir, 1);
    Builtin_Register("filename_drive", F_FilenameDrive, 1);
    Builtin_Register("filename_ext", F_FilenameExt, 1);
    Builtin_Register("filename_change_ext", F_FilenameChangeExt, 2);
    Builtin_Register("parameter_count", F_ParameterCount, 0);
    Builtin_Register("parameter_string", F_ParameterString, 1);
    Builtin_Register("environment_get_variable", F_EnvironmentGetVariable, 1);
}

void FileSystem_RegisterCsv()
{
    Builtin_Register("load_csv", F_LoadCsv, 1);
}

// Drops an unfinished search, so that file_find_next returns "" until a new one starts.
void FileSystem_Reset()
{
    g_search = FileSearch{};
}
