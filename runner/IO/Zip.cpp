// zip_unzip over libzip: entries opened by index, checked names and capped sizes, each written whole through the
// save-area writer.
#include "IO/Zip.h"

#include "Value/Value_Builtin.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "VM/VM_FunctionTable.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Walks an archive's entries in index order, inflates each accepted one fully into memory and
// hands the buffer to the save-area writer. F_ZipUnzip turns the script's two strings into real
// paths and calls Zip_Extract, which puts each entry through SafeName and IsLink before opening
// it. A refused or failing entry costs only itself: the loop goes on to the next one, and the
// result is the archive's entry count, not the number written.
constexpr zip_uint64_t kEntryCap = zip_uint64_t(1) << 30; // one entry
constexpr zip_uint64_t kTotalCap = zip_uint64_t(4) << 30; // the whole archive
constexpr size_t kChunk = size_t(64) << 10;               // the least a read asks for

// A name that stays inside the target: relative, no drive, no ".." component.
bool SafeName(const char* name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\') return false;
    if (std::strlen(name) >= 2 && name[1] == ':') return false;
    const char* p = name;
    while (*p)
    {
        // Both slashes end a component, so "a\..\b" splits into "a", ".." and "b" and is refused
        // at the second, while "..." is three characters long and passes.
        const char* end = p;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

bool IsLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    if (system != ZIP_OPSYS_UNIX) return false;
    // For Unix entries the upper 16 bits hold the file mode. A mode of 0120777 masked with 0170000
    // leaves 0120000, a symbolic link; a regular file's 0100644 leaves 0100000.
    const zip_uint32_t mode = attributes >> 16;
    return (mode & 0170000) == 0120000;
}

} // namespace

int32_t Zip_Extract(const std::string& archivePath, const std::string& target)
{
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!archive)
    {
        g_MainConsole->Output("Unable to open %s for decompression\n", archivePath.c_str());
        return 0;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i)
    {
        const zip_uint64_t index = zip_uint64_t(i);
        const char* name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        zip_stat_t st;
        zip_stat_init(&st);
        if (!name || zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
        // Directory entries normally have size 0. Empty files go the same way, so neither leaves
        // anything in the target.
        if (st.size == 0) continue;
        if (!SafeName(name) || IsLink(archive, index))
        {
            g_MainConsole->Output("UNZIP: skipping entry %s (outside the target folder or a link)\n", name);
            continue;
        }
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        if (!file) continue;
        // The buffer grows with the bytes the entry really inflates to: its declared size is the archive's word only,
        // and both caps count what was read.
        std::vector<uint8_t> bytes;
        size_t have = 0;
        bool tooLarge = false;
        for (;;)
        {
            // One byte more than may still be kept, so reaching room proves that the entry is over
            // a cap. With total at kTotalCap, room is 1 and the first byte read ends the loop.
            // Accepted entries stay below room, so total cannot pass kTotalCap and the subtraction
            // cannot wrap.
            const zip_uint64_t room = std::min(kEntryCap, kTotalCap - total) + 1;
            if (have >= room)
            {
                tooLarge = true;
                break;
            }
            // The buffer doubles from 64 KiB and stops at room; have is below room here, so the
            // read asks for at least one byte.
            if (bytes.size() - have < kChunk)
                bytes.resize(std::min<size_t>(std::max(bytes.size() * 2, have + kChunk), room));
            const zip_int64_t n = zip_fread(file, bytes.data() + have, bytes.size() - have);
            if (n <= 0) break;
            have += size_t(n);
        }
        zip_fclose(file);
        if (tooLarge)
        {
            g_MainConsole->Output("UNZIP: skipping entry %s (too large)\n", name);
            continue;
        }
        if (have < st.size) g_MainConsole->Output("read underflow detected\n");
        // Counted before the write, so an entry that fails to be written still uses up part of the
        // total.
        total += have;
        const std::string out = target + "/" + name;
        if (out.size() > 1023 || !LoadSave_WriteSaveFile(out.c_str(), bytes.data(), size_t(have)))
            g_MainConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
    }
    zip_close(archive);
    return int32_t(count);
}

namespace
{

void F_ZipUnzip(PW_BUILTIN_ARGS)
{
    const char* name = QoGetString(Builtin_ArgArray(args, argc, 0), 0);
    const char* folder = QoGetString(Builtin_ArgArray(args, argc, 1), 1);
    if (!name || !folder) return result.SetReal(0);
    std::string archive;
    // The save area wins when both places hold the name. A name found in neither keeps its save
    // path, so the failed open is reported with a path.
    if (LoadSave_SaveFileExists(name))
        archive = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name))
        archive = LoadSave_BundlePath(name);
    else
        archive = LoadSave_SavePath(name);
    std::string target = LoadSave_SavePath(folder);
    // Zip_Extract puts its own "/" between folder and entry name; a lone "/" is kept.
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    if (archive.empty() || target.empty()) return result.SetReal(0);
    result.SetReal(Zip_Extract(archive, target));
}

} // namespace

void Zip_RegisterBuiltins()
{
    Builtin_Register("zip_unzip", F_ZipUnzip, 2);
}
