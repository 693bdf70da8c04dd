// PNG files in the save area: the sandboxed, crash-safe file around the RGBA encoder.
#include "Support/Support_PNGFile.h"

#include "Host/Files/FileSystem.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Support/Support_PNG.h"

#include <string>

namespace
{

// Longest save-area path a PNG name may resolve to.
constexpr size_t PNG_PATH_CAPACITY = 2048;

bool AppendToFile(void* user, const void* bytes, size_t size)
{
    return static_cast<Host::AtomicFile*>(user)->Write(bytes, size);
}

} // namespace

int write_png_file(const char* name, const void* pixels, int width, int height)
{
    char path[PNG_PATH_CAPACITY];
    if (LoadSave_ResolveSavePath(path, sizeof path, name) != 0 || path[0] == '\0') return 0;
    LoadSave_CreateDirectoriesFor(path);
    Host::AtomicFile file;
    std::string error;
    if (!file.Open(path, error))
    {
        g_DebugConsole->Output("[write_png_file] %s\n", error.c_str());
        return 0;
    }
    if (PNG_WriteRGBA(AppendToFile, &file, pixels, width, height) != 1) return 0;
    if (!file.Commit(error))
    {
        g_DebugConsole->Output("[write_png_file] %s\n", error.c_str());
        return 0;
    }
    return 1;
}
