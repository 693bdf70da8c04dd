// Host shared libraries: loading by absolute path, symbol lookup, unloading, and a diagnosis of unloadable files.
#pragma once

#include <string>

namespace Host
{

// Loads the shared library at an absolute path now and privately (every symbol bound at once, none shared with later
// libraries); a path without "/" is refused, so the loader never searches for a bare name. Null with the loader's
// reason (and an errno-style code, 0 when the loader gives none) on failure. The current folder is never changed.
void* DllOpen(const std::string& absolutePath, std::string& error, int& code);
// The address of an exported symbol, or null.
void* DllSymbol(void* module, const char* name);
// Unloads a library DllOpen gave (null is ignored).
void DllClose(void* module);

// Why the file at the path cannot be this program's shared library: "" when it looks loadable (an ELF shared object
// for this machine). Checks existence, folder, size, the ELF signature (naming Windows and Mac binaries), the file
// kind, the word size and the machine.
std::string DllDescribeFile(const std::string& path);
// The name of an ELF machine code ("x64/AMD64", "ARM64", ...; "Unknown" for others) and this program's own code.
const char* DllMachineName(int machine);
int DllOwnMachine();
// The suffix of this machine's library names ("_x64" or "_arm64").
const char* DllMachineSuffix();

} // namespace Host
