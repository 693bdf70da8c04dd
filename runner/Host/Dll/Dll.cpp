// Host shared libraries over dlopen/dlsym, and the ELF header diagnosis.
#include "Host/Dll/Dll.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

namespace Host
{

namespace
{

// Wraps the dynamic loader and, separately, explains from a file's first bytes why it cannot be
// loaded. DllOpen hands out the loader's handle, which DllSymbol takes for lookups and DllClose
// releases; addresses looked up must not be used after the close. DllDescribeFile never loads the
// file: it reads the header itself and compares it with DllOwnMachine, which is fixed when the
// program is built. The machine constants are ELF machine codes, shared by the name table, the
// own-machine choice and the diagnosis.
constexpr int kMachineX86 = 3;
constexpr int kMachineX64 = 62;
constexpr int kMachineArm = 40;
constexpr int kMachineArm64 = 183;

std::string Hex(const uint8_t* bytes, size_t n)
{
    std::string out;
    // Room for two hex digits and the terminating NUL.
    char digits[4];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        out += digits;
    }
    return out;
}

} // namespace

void* DllOpen(const std::string& absolutePath, std::string& error, int& code)
{
    error.clear();
    code = 0;
    if (absolutePath.empty() || absolutePath[0] != '/')
    {
        error = "not an absolute path";
        code = EINVAL;
        return nullptr;
    }
    // Cleared so that a code left by some earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    void* module = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) return module;
    // Saved before dlerror and the string work, which may change errno.
    code = errno;
    const char* reason = dlerror();
    // Copied into the caller's string, since a later loader call may overwrite dlerror's text.
    error = reason ? reason : "";
    return nullptr;
}

void* DllSymbol(void* module, const char* name)
{
    if (!module || !name) return nullptr;
    return dlsym(module, name);
}

void DllClose(void* module)
{
    if (module) dlclose(module);
}

const char* DllMachineName(int machine)
{
    switch (machine)
    {
    case kMachineX86:
        return "x86/I386";
    case 8:
        return "MIPS";
    case 20:
        return "POWERPC";
    case 21:
        return "POWERPC64";
    case kMachineArm:
        return "ARM";
    case kMachineX64:
        return "x64/AMD64";
    case kMachineArm64:
        return "ARM64";
    case 243:
        return "RISCV";
    default:
        return "Unknown";
    }
}

int DllOwnMachine()
{
#if defined(__x86_64__)
    return kMachineX64;
#elif defined(__aarch64__)
    return kMachineArm64;
#elif defined(__i386__)
    return kMachineX86;
#elif defined(__arm__)
    return kMachineArm;
#else
    return 0;
#endif
}

const char* DllMachineSuffix()
{
#if defined(__aarch64__)
    return "_arm64";
#else
    return "_x64";
#endif
}

std::string DllDescribeFile(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "File doesn't exist.";
    if (S_ISDIR(st.st_mode)) return "Path points to a directory, not a file.";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "Couldn't open the file for inspection.";
    uint8_t h[64] = {};
    const size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (st.st_size == 0) return "The file is empty.";
    // A 64-bit ELF header alone takes 64 bytes. The second test covers a short read, so the checks
    // below work on a full buffer.
    if (st.st_size <= 64 || got < sizeof h) return "The file is too small to be a valid shared library.";
    // The literal is split because "\x7fE" would be read as one longer hex escape.
    if (std::memcmp(h,
                    "\x7f"
                    "ELF",
                    4) != 0)
    {
        std::string text =
            "The file is not a valid shared library (expected the ELF signature 0x7f454c46, got 0x" + Hex(h, 4) + ").";
        if (h[0] == 'M' && h[1] == 'Z') text += " Looks like a Windows binary (PE).";
        // Mach-O magic as it lies in the file: ce or cf first for thin 32-bit or 64-bit
        // little-endian files, and ca fe ba be for universal ones.
        const bool machO = ((h[0] == 0xce || h[0] == 0xcf) && h[1] == 0xfa && h[2] == 0xed && h[3] == 0xfe) ||
                           (h[0] == 0xca && h[1] == 0xfe && h[2] == 0xba && h[3] == 0xbe);
        if (machO) text += " Looks like a Mac binary (DyLib).";
        return text;
    }
    // Byte 4 is the ELF class (2 means 64-bit) and byte 5 the byte order (1 means little-endian),
    // which decides how the two-byte fields are read.
    const bool wide = h[4] == 2;
    const bool little = h[5] == 1;
    const uint16_t type = little ? uint16_t(h[16] | h[17] << 8) : uint16_t(h[16] << 8 | h[17]);
    // Little-endian bytes 3e 00 give 0x003e, which is 62, x64.
    const uint16_t machine = little ? uint16_t(h[18] | h[19] << 8) : uint16_t(h[18] << 8 | h[19]);
    const int own = DllOwnMachine();
    // Tested before the file type, so a foreign program file is reported as a mismatch.
    if (machine != own || wide != (sizeof(void*) == 8) || !little)
    {
        // Codes outside these four get the more careful wording, even where DllMachineName has a
        // name for them, such as 243.
        const bool known =
            machine == kMachineX86 || machine == kMachineX64 || machine == kMachineArm || machine == kMachineArm64;
        return std::string(known ? "Machine type" : "Possible machine type") + " mismatch - library is type " +
               std::to_string(machine) + " (" + DllMachineName(machine) + ", " + (wide ? "64" : "32") +
               "-bit), game is type " + std::to_string(own) + " (" + DllMachineName(own) + ", " +
               std::to_string(sizeof(void*) * 8) + "-bit).";
    }
    // ELF type 3 is a shared object. Position-independent executables carry it too and pass this
    // test.
    if (type != 3) return "The file is not a shared library (ELF file type " + std::to_string(type) + ").";
    return "";
}

} // namespace Host
