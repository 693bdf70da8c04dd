// File sandbox: the read and write grant lists (lock-free prepend, never shrinking while a game runs).
#include "Base/LoadSave.h"

#include "Host/Files/FileSystem.h"

#include <atomic>

namespace
{

// Slot 0 heads the read list and slot 1 the write list; a head points at the newest grant, or is
// null when nothing is granted.
std::atomic<GrantedPath*> g_lists[2] = {nullptr, nullptr};

std::atomic<GrantedPath*>& ListOf(GrantList list)
{
    return g_lists[list == GrantList::Write ? 1 : 0];
}

bool FolderHolds(const std::string& folder, const std::string& path)
{
    // The prefix has to end at a folder boundary: "/a/b" holds "/a/b" and "/a/b/c" but not
    // "/a/bc". The empty test also keeps back() valid below.
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
    return folder.back() == '/' || path.size() == folder.size() || path[folder.size()] == '/';
}

bool Matches(const GrantedPath& node, const std::string& path, bool directoriesOnly)
{
    if (node.directory) return FolderHolds(node.path, path);
    // A file grant needs the exact same full path, and does not count when the question is about a
    // directory.
    return !directoriesOnly && !node.path.empty() && node.path == path;
}

bool AnyMatch(GrantList list, const char* path, bool directoriesOnly)
{
    if (path == nullptr || path[0] == '\0') return false;
    // Most games grant nothing: the path's full form is made only when there is a grant to compare it with.
    const GrantedPath* const first = ListOf(list).load(std::memory_order_acquire);
    if (!first) return false;
    const std::string full = LoadSave_FullPath(path, Host::CurrentDirectory());
    for (const GrantedPath* node = first; node; node = node->next)
        if (Matches(*node, full, directoriesOnly)) return true;
    return false;
}

} // namespace

void LoadSave_GrantPath(GrantList list, const char* path, int32_t directory)
{
    if (path == nullptr) return;
    // An empty path is kept as an empty grant: it matches nothing, but still shows in the list
    // LoadSave_Grants returns.
    std::string full = path[0] ? LoadSave_FullPath(path, Host::CurrentDirectory()) : std::string();
    auto* node = new GrantedPath{nullptr, std::move(full), directory};
    std::atomic<GrantedPath*>& head = ListOf(list);
    node->next = head.load(std::memory_order_relaxed);
    // A failed exchange writes the current head into node->next, so the retry needs no body. The
    // release order pairs with the acquire loads, so a reader that sees the node also sees its
    // fields.
    while (!head.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

bool LoadSave_IsDirectoryGranted(GrantList list, const char* path)
{
    return AnyMatch(list, path, true);
}

bool LoadSave_IsPathGranted(GrantList list, const char* path)
{
    return AnyMatch(list, path, false);
}

const GrantedPath* LoadSave_Grants(GrantList list)
{
    return ListOf(list).load(std::memory_order_acquire);
}

// Readers walk the nodes without a lock, so none may be running here, and pointers got from
// LoadSave_Grants dangle afterwards.
void LoadSave_ForgetGrants()
{
    for (auto& head : g_lists)
    {
        GrantedPath* node = head.exchange(nullptr);
        while (node)
        {
            GrantedPath* next = node->next;
            delete node;
            node = next;
        }
    }
}
