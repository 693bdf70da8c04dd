// Fuzz target: zip extraction of arbitrary bytes into a granted folder. Whatever the archive holds, every file the
// extraction makes lies inside the target folder and is a plain file; nothing else appears beside the archive.
#include "Base/LoadSave.h"
#include "IO/Zip.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace
{

namespace fs = std::filesystem;

struct Folders
{
    std::string root, archive, target;
};

const Folders& Get()
{
    static const Folders folders = []
    {
        Folders f;
        std::string pattern = (fs::temp_directory_path() / "pwfuzzzipXXXXXX").string();
        f.root = mkdtemp(pattern.data());
        f.archive = f.root + "/in.zip";
        f.target = f.root + "/a/b/c/out";
        LoadSave_GrantPath(GrantList::Write, f.target.c_str(), 1);
        return f;
    }();
    return folders;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const Folders& f = Get();
    std::error_code ec;
    fs::remove_all(f.root + "/a", ec);
    fs::create_directories(f.target, ec);
    std::ofstream(f.archive, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Zip_Extract(f.archive, f.target);

    const fs::path target = fs::path(f.target);
    for (auto it = fs::recursive_directory_iterator(f.root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
    {
        const fs::path p = it->path();
        if (p == fs::path(f.archive)) continue;
        if (it->is_symlink()) std::abort();
        if (it->is_directory())
        {
            // The folders on the way to the target and the ones the extraction made inside it.
            const std::string s = p.string();
            if (f.target.rfind(s, 0) == 0 || s.rfind(f.target + "/", 0) == 0) continue;
            std::abort();
        }
        if (p.string().rfind(f.target + "/", 0) != 0) std::abort();
    }
    return 0;
}
