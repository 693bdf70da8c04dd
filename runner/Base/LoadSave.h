// File sandbox and save area: name resolution into the save area and the program side, grants, whole files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// ---- Folders ----
//
// Four folders take part in resolution: the process's current folder (asked for at every resolution), the working
// directory (`working_directory`: the game data file's folder as passed at start), the program directory (the game
// data file's folder, absolute, with a trailing "/") and the save area (Run_GetSavePrePend: the per-user folder of
// the game, with a trailing "/"; empty until start-up has made it). "\" is accepted as a separator in every name.

// The program directory: the loaded game data file's folder, else the executable's folder until a game is loaded.
std::string LoadSave_ProgramDirectory();
// Sets the program directory (made absolute, given a trailing "/"); "" goes back to the default. Tests and start-up.
void LoadSave_SetProgramDirectory(std::string_view folder);

// The full path of a name as the file system would form it from `currentDirectory`: "\" becomes "/", a relative
// name is joined to the folder, "." and ".." parts are resolved lexically (".." never climbs above the root) and
// repeated separators fold into one. A trailing separator of the name is kept.
std::string LoadSave_FullPath(std::string_view name, std::string_view currentDirectory);

// ---- Resolution ----
//
// Both routines write into `out` (capacity bytes, terminator included) and return 0, or -1 for a missing name (and
// for an empty one on the save side); `out` then holds "". A result of "" with 0 means the name is refused (also
// when the path would not fit). Folders match whole path components only, and when a path lies inside several
// known folders the innermost decides (so a path already inside the save area resolves to itself even when the
// current folder holds the save area).

// The name's path in the save area. A name under the current folder or the working directory is re-rooted into
// the save area; a path inside the save area stays; any other is allowed only when the sandbox is off (game option
// NoFileSandbox) or the path is on the write list, else it is refused with "Error! not allowing file operation with
// filename '%s'.\n". A granted path that was re-rooted logs "Warning! Save location - redirected to: '%s'\n".
int LoadSave_ResolveSavePath(char* out, size_t capacity, const char* name);
// The name's path on the program side: a path under both the current folder and the program directory stays; a
// name under the current folder or the working directory is re-rooted into the program directory; any other (a
// path inside the save area included) is allowed only with the sandbox off or on the read list, else refused
// silently.
int LoadSave_ResolveBundlePath(char* out, size_t capacity, const char* name);
// The same two as strings ("" when refused or missing).
std::string LoadSave_SavePath(const char* name);
std::string LoadSave_BundlePath(const char* name);

// ---- Whole files ----

// Reads the whole file at the save-area path of the name: a new memory-manager block of size + 1 bytes ending in a
// zero byte (the caller frees it with MemoryManager_Free), the size in `size` when given; null when the name is
// refused or the file cannot be opened (missing, a folder, unreadable, 2 GiB or more).
char* LoadSave_ReadSaveFile(const char* name, int32_t* size);
// The same on the program side.
char* LoadSave_ReadBundleFile(const char* name, int32_t* size);
// Receives the block (or null) of an asynchronous read on a job worker; the callback owns the block.
using LoadSave_ReadCallback = void (*)(char* data, int32_t size, void* user);
// Resolves on the program side now, then reads the file on a job worker and calls the callback there. True when the
// job was queued (the callback then always runs once); false when no worker took it (the callback never runs).
bool LoadSave_ReadBundleFileAsync(const char* name, LoadSave_ReadCallback callback, void* user);

// True when the save-area (or program-side) path of the name is a file that can be opened for reading.
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);

// Writes the bytes as the save-area file of the name, creating the missing folders of its path. The old file is
// replaced only once the new bytes are on the disk (temporary file, flush, rename), so a failed or interrupted save
// leaves the previous file whole. False when the name is refused or the file cannot be written.
// `systemError`, when given, gets the system's error number of a failed write (0 for a refused name).
bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t length, int* systemError = nullptr);
// The same for a path that is already resolved (no second resolution).
bool LoadSave_WriteResolvedFile(const std::string& path, const void* data, size_t length, int* systemError = nullptr);
// Deletes the save-area file of the name; true when the system deleted it.
bool LoadSave_DeleteSaveFile(const char* name);

// True when the (already resolved) path is a file that can be opened for reading in binary mode.
bool LoadSave_FileExists(const char* path);
// Opens a standard stream on an already resolved path; no sandboxing.
FILE* LoadSave_FOpenUtf8(const char* path, const char* mode);
// Creates every missing folder above the last separator of the path; nothing when it holds none.
void LoadSave_CreateDirectoriesFor(const char* path);
// Creates a folder and its missing parents; true when the folder exists afterwards (false for "").
bool Directory_CreateTree(const char* path);

// ---- Grants ----

// The two grant lists: names outside the known folders that may be read, or written, all the same.
enum class GrantList : int32_t
{
    Read = 0,
    Write = 1,
};

// One grant; nodes are prepended and never removed while the process runs, so readers need no lock.
struct GrantedPath
{
    GrantedPath* next;
    std::string path;  // full path (LoadSave_FullPath against the current folder at grant time)
    int32_t directory; // non-zero: grants every path inside the folder; zero: that one file
};

// Adds a grant for a file or (directory non-zero) a folder and everything inside it.
void LoadSave_GrantPath(GrantList list, const char* path, int32_t directory);
// True when a folder grant of the list holds the path (whole components, case-sensitive).
bool LoadSave_IsDirectoryGranted(GrantList list, const char* path);
// True when a folder grant holds the path or a file grant names exactly it. File grants compare case-sensitively
// here: on this file system two names that differ in case are two files, and a grant covers only the one chosen.
bool LoadSave_IsPathGranted(GrantList list, const char* path);
// First node of a list (newest first).
const GrantedPath* LoadSave_Grants(GrantList list);
// Drops every grant. Tests only: a grant never goes away while a game runs.
void LoadSave_ForgetGrants();
