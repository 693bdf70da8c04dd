// Host file system: the current folder, folder creation, whole-file reads, deletion and crash-safe replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Host
{

// The process's current folder (absolute, no trailing "/" except for the root); empty when it cannot be read.
std::string CurrentDirectory();

// Paths confined to a folder: the operations below that take a `root` (an absolute folder, with or without the
// trailing "/") act only on a path inside it and open every component below it without following symbolic links,
// so that a link inside the folder never leads a read, a write, a deletion or a new folder out of it. A path that
// is not inside the root, holds "." or "..", or meets a link below the root is refused (errno ELOOP for a link). An
// empty root confines nothing.

// True when the path names an existing folder (symbolic links followed).
bool IsDirectory(const std::string& path);
// True when the path names an existing regular file that this process may open for reading.
bool IsReadableFile(const std::string& path, const std::string& root = {});
// Creates one folder (its parent must exist). True when it was made or already is a folder.
bool MakeDirectory(const std::string& path);
// Creates the folder and its missing parents; each new folder is flushed into its parent folder, so that a save
// made inside it survives a crash. True when the folder exists afterwards.
bool MakeDirectories(const std::string& path, const std::string& root = {});
// Deletes a file (never a folder). True when the system deleted it.
bool RemoveFile(const std::string& path, const std::string& root = {});

// Removes the temporary files that AtomicFile left in the folder when the process that made them ended before
// committing (".<name>.tmp.<pid>.<n>" of a process that no longer runs). Returns how many it removed.
int SweepStaleTemporaries(const std::string& folder, const std::string& root = {});

// Deletes a folder and everything inside it without following any link (a link is removed as a link, never what it
// names; "." and ".." are skipped by name). The root itself is never deleted. False at the first failure.
bool DeleteTree(const std::string& path, const std::string& root = {});
// Renames (moves) a file or folder; both paths inside the root. False when the system refuses.
bool RenamePath(const std::string& from, const std::string& to, const std::string& root = {});

// Attribute bits of a folder entry, numbered as the file built-ins report them; a symbolic link (reported as itself,
// never as what it names) carries ATTRIBUTE_LINK beside the bits of a file.
inline constexpr int ATTRIBUTE_READ_ONLY = 1, ATTRIBUTE_HIDDEN = 2, ATTRIBUTE_FOLDER = 16, ATTRIBUTE_ARCHIVE = 32,
                     ATTRIBUTE_LINK = 1024;
struct FolderEntry
{
    std::string name;
    int attributes = 0;
};
// The entries of a folder whose names match a shell pattern (fnmatch; a leading "." must be matched explicitly),
// "." and ".." left out, in the system's order. Links are reported as what they are, never followed.
std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& pattern,
                                    const std::string& root = {});
// The attribute bits of a path (links not followed); -1 when it does not exist.
int Attributes(const std::string& path, const std::string& root = {});
// The absolute path with every symbolic link, "." and ".." resolved (the path must exist); empty when it cannot be
// resolved.
std::string RealPath(const std::string& path);
// The folder for temporary files: $TMPDIR when it is an absolute path, else "/tmp".
std::string TempDirectory();

// A regular file opened for reading; closed with the object.
class InputFile
{
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the path is missing, not a regular file, or cannot be read (or lies outside the root, above).
    bool Open(const std::string& path, const std::string& root = {});
    // The file's size in bytes when it was opened.
    int64_t Size() const { return m_size; }
    // Reads up to `size` bytes; the number read (fewer only at the end or on an error).
    size_t Read(void* buffer, size_t size);

  private:
    int m_fd = -1;
    int64_t m_size = 0;
};

// An advisory lock on a folder, held until Release or the end of the object (or of the process, however it ends). Of
// all the processes that ask for one folder's lock, one holds it at a time. The lock is taken on the folder itself
// (flock on the folder's own descriptor), so nothing that stands at a name inside it (a stray file, a folder, a link,
// another user's file, or a name deleted under a running copy) can let a second process in. Only where the folder's
// file system takes no lock on a folder (network file systems lock files opened for writing only) is it taken on the
// file ".lock" inside the folder: opened without following a link, a regular file only, and still the file at that
// name once locked.
class FolderLock
{
  public:
    enum class Result : uint8_t
    {
        Taken,         // this object holds the lock now (or held it already)
        HeldElsewhere, // another process (or another FolderLock of this one) holds it
        Unavailable,   // nothing is held: `Problem` in the error says why
    };
    // Why the lock could not be taken (Result::Unavailable).
    enum class Problem : uint8_t
    {
        None,
        FolderUnreadable, // the folder cannot be opened (missing, or this user may not read it)
        InTheWay,         // where ".lock" must be made stands something that is no lock file this user may open
        NoLocks,          // the file system takes no lock at all
    };
    struct Error
    {
        Problem problem = Problem::None;
        std::string path;   // the folder, or the ".lock" that stands in the way
        std::string detail; // the system's reason, for the log
    };
    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of `folder` without waiting; a lock of another folder held before is released first.
    Result Take(const std::string& folder, Error& error);
    // The same through the file ".lock" alone, as where the folder's file system takes no folder lock.
    Result TakeThroughFile(const std::string& folder, Error& error);
    void Release();
    bool Held() const { return m_fd >= 0; }

    // Where the locked folder is now, seen from `path` (the name it is known by): still the folder at that name
    // (symbolic links followed), moved (renamed; `now` then holds its present path, whatever stands at the old name),
    // or gone (deleted, with everything in it).
    enum class Place : uint8_t
    {
        AtItsName,
        Moved,
        Gone,
    };
    Place Find(const std::string& path, std::string& now) const;

  private:
    int m_fd = -1;
    int m_folderFd = -1; // the locked folder itself (the folder lock's own descriptor, or one beside ".lock")
    std::string m_folder;
};

// What stands at a path, links not followed: nothing, a folder, a symbolic link (its own text in `target`) or
// anything else.
enum class Entry : uint8_t
{
    Nothing,
    Folder,
    Link,
    Other,
};
Entry WhatStandsAt(const std::string& path, std::string* target = nullptr);
// Makes one new folder (its parent must exist), never taking over one that exists; 0, or the system's error number.
int MakeNewFolder(const std::string& path);

// Replaces a file so that a crash or a failed write never loses the previous version: the bytes go to a new
// temporary file in the same folder, which Commit flushes to the disk and renames over the target. Destroying the
// object without a successful Commit removes the temporary file and leaves the target as it was.
class AtomicFile
{
  public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside `path` (the folder must exist; inside the root, above). False with the
    // reason in `error`.
    bool Open(const std::string& path, std::string& error, const std::string& root = {});
    // Appends bytes; false (and the file is then abandoned) when they cannot all be written.
    bool Write(const void* bytes, size_t size);
    // Flushes, gives the file the permissions of the file it replaces, renames it over the target and flushes the
    // folder; then removes what earlier processes left beside it (SweepStaleTemporaries). False with the reason when
    // any of that fails: before the rename the target is then unchanged, after it the new file may not survive a
    // crash of the system.
    bool Commit(std::string& error);
    // The temporary file's path while one is open (tests).
    const std::string& TemporaryPath() const { return m_temp; }
    // The system's error number of the step that failed last (0 when none has, or none gave one).
    int SystemError() const { return m_systemError; }

  private:
    void Abandon();
    std::string Failed(const char* what, const std::string& path);

    int m_fd = -1;
    int m_folder = -1; // the target's folder, opened once: every later step names entries inside it
    bool m_failed = false;
    std::string m_target;
    std::string m_leaf; // the target's name in its folder
    std::string m_temp;
    std::string m_tempLeaf;
    std::string m_error;
    int m_systemError = 0;
};

} // namespace Host
