// Host machine identifier: read from the system's machine-id files and hashed with an app-specific key.
#include "Host/Files/MachineId.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <fstream>
#include <mutex>

namespace Host
{

namespace
{

// The app-specific key: the same machine gives other programs an unrelated identifier.
constexpr const char kAppKey[] = "Brinemoor/Plinthwork machine identifier v1";

std::mutex g_filesMutex;
std::vector<std::string> g_files; // empty: the system's files

std::vector<std::string> Files()
{
    std::lock_guard<std::mutex> lock(g_filesMutex);
    if (!g_files.empty()) return g_files;
    return {"/etc/machine-id", "/var/lib/dbus/machine-id"};
}

bool ReadId(const std::string& path, std::string* id)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.pop_back();
    if (line.empty()) return false;
    *id = line;
    return true;
}

} // namespace

std::string MachineId()
{
    std::string id;
    bool found = false;
    for (const std::string& path : Files())
        if ((found = ReadId(path, &id))) break;
    if (!found) return "NOT SUPPORTED";
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), kAppKey, sizeof kAppKey - 1, reinterpret_cast<const unsigned char*>(id.data()), id.size(),
             mac, &length) == nullptr)
        return "NOT SUPPORTED";
    std::string out;
    char hex[3];
    for (unsigned int i = 0; i < length; ++i)
    {
        std::snprintf(hex, sizeof hex, "%02x", mac[i]);
        out += hex;
    }
    return out;
}

void SetMachineIdFiles(std::vector<std::string> paths)
{
    std::lock_guard<std::mutex> lock(g_filesMutex);
    g_files = std::move(paths);
}

} // namespace Host
