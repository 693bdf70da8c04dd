// Host file system: the current folder, folder creation, whole-file reads, deletion and crash-safe replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Host
{

// The process's current folder (absolute, no trailing "/" except for the root); empty when it cannot be read.
std::string CurrentDirectory();

// True when the path names an existing folder (symbolic links followed).
bool IsDirectory(const std::string& path);
// True when the path names an existing regular file that this process may open for reading.
bool IsReadableFile(const std::string& path);
// Creates one folder (its parent must exist). True when it was made or already is a folder.
bool MakeDirectory(const std::string& path);
// Deletes a file (never a folder). True when the system deleted it.
bool RemoveFile(const std::string& path);

// A regular file opened for reading; closed with the object.
class InputFile
{
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the path is missing, not a regular file, or cannot be read.
    bool Open(const std::string& path);
    // The file's size in bytes when it was opened.
    int64_t Size() const { return m_size; }
    // Reads up to `size` bytes; the number read (fewer only at the end or on an error).
    size_t Read(void* buffer, size_t size);

  private:
    int m_fd = -1;
    int64_t m_size = 0;
};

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

    // Creates the temporary file beside `path` (the folder must exist). False with the reason in `error`.
    bool Open(const std::string& path, std::string& error);
    // Appends bytes; false (and the file is then abandoned) when they cannot all be written.
    bool Write(const void* bytes, size_t size);
    // Flushes, renames over the target and flushes the folder. False with the reason; the target is then unchanged.
    bool Commit(std::string& error);
    // The temporary file's path while one is open (tests).
    const std::string& TemporaryPath() const { return m_temp; }

  private:
    void Abandon();

    int m_fd = -1;
    bool m_failed = false;
    std::string m_target;
    std::string m_temp;
    std::string m_error;
};

} // namespace Host
