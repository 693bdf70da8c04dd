// Asynchronous buffer save and load: entries gathered alone or in a named group become one request, performed at the
// next async phase through the save area and reported as event 72 {"id", "status", "error"}.
#include "Buffer/Buffer_Async.h"

#include "Value/Value_Builtin.h"
#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Support/Async.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Map.h"
#include "Value/Value_Error.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{

// One file of a request. For a load, buffer carries a reference taken in F_BufferLoadAsync, which
// has to be given back exactly once. A negative size in a load stands for the whole file.
struct Entry
{
    int32_t buffer = -1;
    std::string name;
    std::vector<uint8_t> data; // saves: the bytes as they were when the save was asked for
    int32_t size = 0;
    int32_t offset = 0;
};

// What gathers between the calls. The name being set is what marks a group as open; without it, a
// save or load starts its request at once. Only one of the two lists may hold entries at a time.
struct GroupState
{
    std::optional<std::string> name; // the open group
    std::vector<Entry> saves, loads; // in call order (handled newest first)
    std::string subtitle, slotTitle;
    bool showDialog = false;
    int32_t savePadIndex = 0, saveSlotSize = 0, outOfSpaceMessage = 0, accountIndex = -1, createBackup = 0;
    bool noSpaceDialog = false, retryWhenNoSpace = false;
};
GroupState g_group;

// One request with all its files. It owns the copied save bytes and, for loads, the buffer
// references.
struct SaveLoadRequest : HTTP_REQ_CONTEXT
{
    SaveLoadRequest(std::vector<Entry> list, std::string group, bool save);
    ~SaveLoadRequest() override
    {
        // Covers a load request destroyed before Complete ran; the released flag stops a second
        // decrement of the same references.
        if (!isSave && !released)
            for (const Entry& e : entries)
                Buffer_DecRef(e.buffer);
    }
    std::vector<Entry> entries;
    std::string groupName;
    bool isSave;
    int32_t result = 1; // 0 once any file failed
    bool released = false;
};

// Gives back the load references and builds the map for the event. The status is 1 when every file
// succeeded and 0 once one failed.
int32_t Complete(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncMap)
{
    auto* r = static_cast<SaveLoadRequest*>(record);
    if (!r->isSave)
    {
        for (const Entry& e : r->entries)
            Buffer_DecRef(e.buffer);
        r->released = true;
    }
    const DsMapTriple fields[] = {
        {"id", double(r->id), nullptr}, {"status", double(r->result), nullptr}, {"error", 0, nullptr}};
    *asyncMap = DsMap_Create(3, fields);
    return ASYNC_EVENT_SAVE_LOAD;
}

// Accepts "C:\x", "C:/x" and names that begin with a slash or backslash. Names under three
// characters count as relative, which also keeps the index tests in range.
bool IsAbsolute(const std::string& name)
{
    if (name.size() < 3) return false;
    const bool drive =
        std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
    return drive || name[0] == '\\' || name[0] == '/';
}

std::string Join(const std::string& folder, const std::string& name)
{
    // An absolute name ignores the folder, so the group does not move such a file.
    if (IsAbsolute(name) || folder.empty()) return name;
    return folder + "/" + name;
}

// Reads a file whole from the save area, else the program side.
char* ReadEither(const std::string& path, int32_t* size)
{
    // The save area comes first, so a saved file hides a bundled one of the same name.
    if (LoadSave_SaveFileExists(path.c_str())) return LoadSave_ReadSaveFile(path.c_str(), size);
    return LoadSave_ReadBundleFile(path.c_str(), size);
}

// Does the file work of the whole request in one call, then marks it finished. A file that fails
// only lowers the result to 0; the remaining files are still handled.
void Perform(HTTP_REQ_CONTEXT* record)
{
    auto* r = static_cast<SaveLoadRequest*>(record);
    // A request already finished is not performed again, which would repeat its writes or
    // overwrite its buffers.
    if (r->status.load(std::memory_order_relaxed) == HTTP_STATUS_FINISHED) return;
    if (r->isSave)
    {
        const std::string folder = LoadSave_SavePath(r->groupName.c_str());
        // Newest first matters when two saves name the same file: the one asked for first is
        // written last and is what remains.
        for (auto e = r->entries.rbegin(); e != r->entries.rend(); ++e)
        {
            const std::string path = Join(folder, e->name);
            if (!LoadSave_WriteSaveFile(path.c_str(), e->data.data(), e->data.size())) r->result = 0;
        }
    }
    else
    {
        for (auto e = r->entries.rbegin(); e != r->entries.rend(); ++e)
        {
            int32_t length = 0;
            char* bytes = ReadEither(Join(r->groupName, e->name), &length);
            // Second try, without the group: "a.sav" in the group "default" is looked for as
            // "default/a.sav" and then as "a.sav".
            if (!bytes) bytes = ReadEither(e->name, &length);
            if (!bytes)
            {
                r->result = 0;
                continue;
            }
            // The bytes go in at the entry's offset; a size below 0 takes the length just read.
            if (IBuffer* b = Buffer_Get(e->buffer))
                Buffer_CopyMemoryIn(b, reinterpret_cast<const uint8_t*>(bytes), length, 0,
                                    e->size < 0 ? length : e->size, e->offset, true, false, false);
            // The reader's block belongs to this function and is freed even when the buffer was
            // not found.
            MemoryManager_Free(bytes);
        }
    }
    // Stored last, after the result and the buffers are complete, because this status is what
    // marks the work as done.
    r->status.store(HTTP_STATUS_FINISHED, std::memory_order_relaxed);
}

SaveLoadRequest::SaveLoadRequest(std::vector<Entry> list, std::string group, bool save)
    : HTTP_REQ_CONTEXT(nullptr, 0, &Complete, nullptr, nullptr, false), entries(std::move(list)),
      groupName(std::move(group)), isSave(save)
{
    // Perform is set as the step here, while Complete goes to the base as the handler that makes
    // the event's map.
    step = &Perform;
}

// Makes the request from a list (taken from the group); its id, or -1.
int32_t Start(bool save, std::vector<Entry>& list, const std::string& group)
{
    // The list is emptied before any check, so a refused request leaves no entries behind for the
    // next one.
    std::vector<Entry> entries = std::move(list);
    list.clear();
    if (!save)
    {
        int32_t bundled = 0;
        // The bundle test applies to several loads together; a single load may come from either
        // place.
        if (entries.size() > 1)
            for (const Entry& e : entries)
            {
                g_DebugConsole->Output("LOAD: checking file %s\n", e.name.c_str());
                if (LoadSave_BundleFileExists(e.name.c_str())) ++bundled;
            }
        if (bundled > 0)
        {
            g_DebugConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", int(entries.size()), 1);
            Error_Report("Do not mix buffer loads from bundle and savedata in one group.");
            // No request will exist to give these references back, so the refusal has to do it.
            for (const Entry& e : entries)
                Buffer_DecRef(e.buffer);
            return -1;
        }
        g_DebugConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", int(entries.size()), 0);
    }
    auto* r = new SaveLoadRequest(std::move(entries), group, save);
    return r->id;
}

} // namespace

void F_BufferSaveAsync(PW_BUILTIN_ARGS)
{
    // Set first, so the error exits and a save that only joins an open group both return -1.
    result.SetReal(-1);
    if (!g_group.loads.empty()) return Error_Report("mixing async save and loads in the same group");
    const int32_t handle = ArgInt(args, argc, 0);
    IBuffer* b = Buffer_Get(handle);
    if (!b) return Error_Report("Illegal Buffer Index %d", handle);
    Entry e;
    e.buffer = handle;
    const char* name = ArgText(args, argc, 1);
    e.name = name ? name : "";
    // The range is clipped to the buffer, so the copy never reads outside it.
    int64_t offset = std::max(ArgInt(args, argc, 2), 0);
    int64_t size = std::max(ArgInt(args, argc, 3), 0);
    // With a capacity of 100, an offset of 90 and a size of 20, the size becomes 10. An offset
    // past the end is pulled back to the capacity and leaves 0 bytes.
    offset = std::min<int64_t>(offset, b->Capacity());
    size = std::min<int64_t>(size, b->Capacity() - offset);
    e.offset = int32_t(offset);
    e.size = int32_t(size);
    // The bytes are copied now, so later changes to the buffer do not reach the file.
    e.data.assign(b->Data() + offset, b->Data() + offset + size);
    g_group.saves.push_back(std::move(e));
    // In an open group the entry waits for F_BufferAsyncGroupEnd, which returns the id for all of
    // them.
    if (g_group.name) return;
    result.SetReal(Start(true, g_group.saves, "default"));
}

void F_BufferLoadAsync(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    if (!g_group.saves.empty()) return Error_Report("mixing async save and loads in the same group");
    const int32_t handle = ArgInt(args, argc, 0);
    IBuffer* b = Buffer_Get(handle);
    if (!b) return Error_Report("Illegal Buffer Index %d", handle);
    // Holds the buffer until the load is over. The matching decrement is in Complete, in the
    // request's destructor, in Start's refusal or in BufferAsync_Reset, depending on how the load
    // ends.
    ++b->m_refCount;
    Entry e;
    e.buffer = handle;
    const char* name = ArgText(args, argc, 1);
    e.name = name ? name : "";
    // Offset and size are kept as given, unlike in a save, since the file's length is not known
    // yet.
    e.offset = ArgInt(args, argc, 2);
    e.size = ArgInt(args, argc, 3);
    g_group.loads.push_back(std::move(e));
    if (g_group.name) return;
    result.SetReal(Start(false, g_group.loads, "default"));
}

void F_BufferAsyncGroupBegin(PW_BUILTIN_ARGS)
{
    if (g_group.name) return Error_Report("only one buffer group at a time");
    const char* name = ArgText(args, argc, 0);
    const std::string text = name ? name : "";
    // The name becomes a folder in the path, so separators are refused along with whitespace.
    if (text.find_first_of(" \t\r\n\\/") != std::string::npos)
        return Error_Report("Group name should not contain whitespace or slash characters.");
    g_group.name = text;
}

void F_BufferAsyncGroupEnd(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    if (!g_group.name) return Error_Report("no matching buffer_group_begin");
    if (g_group.saves.empty() && g_group.loads.empty()) return Error_Report("no content in group to save");
    const std::string name = *g_group.name;
    // The two lists cannot both hold entries, so a load list with content settles the kind of
    // request.
    const bool load = !g_group.loads.empty();
    result.SetReal(Start(!load, load ? g_group.loads : g_group.saves, name));
    // The account index goes back to its default with each group; the other options keep their
    // values for later groups until BufferAsync_Reset.
    g_group.accountIndex = -1;
    // The group closes even when Start refused the loads and returned -1.
    g_group.name.reset();
}

// Stores an option by name in the group state, whether or not a group is open. An option that is
// not a string is ignored with the result 0.
void F_BufferAsyncGroupOption(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    const char* option = argc > 0 && args[0].Is(ValueKind::String) ? args[0].GetString() : nullptr;
    if (!option) return;
    const std::string o = option;
    auto text = [&]() -> std::string
    {
        const char* t = ArgText(args, argc, 1);
        return t ? t : "";
    };
    if (o == "subtitle")
        g_group.subtitle = text();
    else if (o == "slottitle")
        g_group.slotTitle = text();
    else if (o == "showdialog")
        g_group.showDialog = QoGetBool(Builtin_ArgArray(args, argc, 1), 1);
    else if (o == "temprloc")
    {
        // This option takes effect at once: it grants writing to the given folder and everything
        // below it, and is not tied to the group.
        LoadSave_GrantPath(GrantList::Write, text().c_str(), 1);
        return;
    }
    else if (o == "savepadindex")
        g_group.savePadIndex = ArgInt(args, argc, 1);
    else if (o == "saveslotsize")
        g_group.saveSlotSize = ArgInt(args, argc, 1);
    else if (o == "vita_outofspace_msg")
        g_group.outOfSpaceMessage = ArgInt(args, argc, 1);
    else if (o == "accountindex")
        g_group.accountIndex = ArgInt(args, argc, 1);
    else if (o == "ps_create_backup")
        g_group.createBackup = ArgInt(args, argc, 1);
    else if (o == "ps5_nospace_dialog")
        g_group.noSpaceDialog = ArgInt(args, argc, 1) != 0;
    else if (o == "ps5_retrysavewhennospace")
        g_group.retryWhenNoSpace = ArgInt(args, argc, 1) != 0;
    else
        g_DebugConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    // Only these three options answer 1; the others are stored but return 0.
    if (o == "subtitle" || o == "slottitle" || o == "showdialog") result.SetReal(1);
}

void BufferAsync_Reset()
{
    // Loads still waiting in a group hold references that no request has taken over, so they are
    // given back before the state is replaced. Saves hold only copied bytes.
    for (const Entry& e : g_group.loads)
        Buffer_DecRef(e.buffer);
    g_group = GroupState{};
}
