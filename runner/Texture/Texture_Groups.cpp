// Texture groups and the texture load manager.
#include "Texture/Texture_Groups.h"

#include "Drawing/Draw_Overlay.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

// Keeps the table of texture groups read from the game data and drives the loading of their
// textures through two small state machines, one per texture and one per group. A group request
// spawns one texture request for each texture that has a slot, and later reads only the group's
// loaded, fetched and failed flags, which TextureGroup_UpdateStatus recomputes as texture requests
// end. Worker callbacks find their request by id under the manager's mutex, hand over the data and
// set the next state; Update does the rest. The table has to be read, then remapped from page
// numbers to texture ids, then assigned to slots before loading can work. Methods that hold the
// mutex call others that lock it again, so it must be recursive.
TextureLoadManager* g_TextureLoadManager = nullptr;

namespace
{

// Pointers from TextureGroup_Get and the Find functions point into this vector, so they hold only
// until the next TextureGroup_Clear or TextureGroup_ReadChunk.
std::vector<TextureGroup> g_groups;

// Life of a texture request. The plain path is NEW, START, MAKE, DONE, FINISHED; an asynchronous
// bundle read adds READING, an asynchronous prefetch adds DECODE_AHEAD, DECODING and DECODED. All
// endings, good or bad, pass through a step that refreshes the group's status before FINISHED.
enum TextureState : int32_t
{
    TS_NEW = 0,
    TS_START = 1,
    TS_READING = 2,
    // The file's bytes are here and a worker should turn them into pixels before the record is
    // made; only asynchronous prefetch requests get here.
    TS_DECODE_AHEAD = 3,
    TS_DECODING = 4,
    // The bytes are here without pixels, so the record is made from the bytes alone.
    TS_MAKE = 5,
    TS_DECODED = 6,
    // The slot's texture is resident and still has to be pushed to the device.
    TS_PREFETCH = 7,
    TS_DONE = 8,
    TS_CANCELLED = 9,
    TS_FINISHED = 10,
    TS_NO_SLOT = 11,
    TS_READ_FAILED = 12,
    TS_DECODE_FAILED = 13,
};

// Life of a group request: NEW spawns the texture requests, WAITING watches the group's flags, and
// the four outcomes after it all lead to FINISHED, the state in which Update deletes the request.
enum GroupState : int32_t
{
    GS_NEW = 0,
    GS_WAITING = 1,
    GS_DONE = 2,
    GS_CANCELLED = 3,
    GS_FINISHED = 4,
    GS_INVALID = 5,
    GS_FAILED = 6,
};

// Counting from 0 and wrapping from INT32_MAX back to 0 keeps ids non-negative, which leaves -1
// free to mean "no request" in FindGroupRequest.
int32_t NextId(int32_t& counter)
{
    int32_t id = counter;
    counter = counter == INT32_MAX ? 0 : counter + 1;
    return id;
}

// The user value carries the request's id rather than its address, so a request that no longer
// exists is simply not found. The buffer belongs to this callback: it goes on to the manager, or
// is freed when there is none. Null data is passed on with size 0, which OnFileLoaded treats as a
// failed read.
void FileRead(char* data, int32_t size, void* user)
{
    auto id = int32_t(reinterpret_cast<intptr_t>(user));
    if (g_TextureLoadManager)
        g_TextureLoadManager->OnFileLoaded(reinterpret_cast<uint8_t*>(data), data ? uint32_t(size) : 0, id);
    else
        MemoryManager_Free(data);
}

void ImageDecoded(uint32_t* pixels, int32_t width, int32_t height, void* user)
{
    auto id = int32_t(reinterpret_cast<intptr_t>(user));
    if (g_TextureLoadManager)
        g_TextureLoadManager->OnImageDecoded(pixels, width, height, id);
    else
        Image_FreePixels(pixels);
}

bool SafePart(std::string_view s)
{
    return s.find('/') == std::string_view::npos && s.find('\\') == std::string_view::npos;
}

// Splits the path at both kinds of slash and compares whole parts, so "a/../b" is refused while
// "a..b/c" passes. An empty directory is accepted, and a leading slash or a drive colon in second
// place is refused.
bool SafeDirectory(std::string_view d)
{
    if (d.empty()) return true;
    if (d[0] == '/' || d[0] == '\\' || (d.size() > 1 && d[1] == ':')) return false;
    size_t start = 0;
    // The bound includes d.size() so that the last part is tested too; for "tex/" the final round
    // sees an empty part at 4, then start becomes 5 and the loop ends.
    while (start <= d.size())
    {
        size_t end = d.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = d.size();
        if (d.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// The request lists are intrusive and doubly linked, counted beside their ends.
template <class R> void LinkAtEnd(R*& head, R*& tail, int32_t& count, R* r)
{
    r->prev = tail;
    r->next = nullptr;
    (tail ? tail->next : head) = r;
    tail = r;
    ++count;
}
// A missing neighbour means the node is at that end, so the head or tail is moved instead; for a
// sole node both become null. The links are cleared here, so a loop that unlinks has to save next
// beforehand.
template <class R> void UnlinkFrom(R*& head, R*& tail, int32_t& count, R* r)
{
    (r->prev ? r->prev->next : head) = r->next;
    (r->next ? r->next->prev : tail) = r->prev;
    r->next = r->prev = nullptr;
    --count;
}
} // namespace

// ---- groups ----

bool TextureGroup::BuiltIn() const
{
    return name && std::strncmp(name, "__QO__", 6) == 0;
}

// The items lie unaligned in the data image, hence the memcpy. There is no range check: the caller
// keeps i below the count stored beside the list. A null list reads as 0.
int32_t TextureGroup_ListItem(const uint8_t* list, int32_t i)
{
    int32_t v = 0;
    if (list) std::memcpy(&v, list + 4 * size_t(i), 4);
    return v;
}

// Groups are copied shallowly and have no destructor, so the id arrays are freed by hand before
// the vector drops them.
void TextureGroup_Clear()
{
    for (TextureGroup& g : g_groups)
        delete[] g.textureIds;
    g_groups.clear();
}

bool TextureGroup_ReadChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    TextureGroup_Clear();
    DataReader r = chunk.Reader(image);
    uint32_t version = r.PayloadWord(0);
    if (r.Ok() && version > 1) return true; // a later layout: no groups, the load goes on
    OffsetList list = r.PayloadListAt(4);
    // Groups gather in a local vector and reach g_groups only when the whole chunk has been read,
    // so an error leaves the table empty rather than half filled.
    std::vector<TextureGroup> groups;
    // A list starts with its count word, so the items begin 4 bytes past its offset. The result
    // points into the image, which must therefore outlive the groups; an empty list gives null.
    auto inPlace = [&](uint32_t offset, int32_t& count) -> const uint8_t*
    {
        OffsetList l = r.List(offset);
        count = int32_t(l.Count());
        return l.Count() ? image.Base() + l.Offset() + 4 : nullptr;
    };
    for (uint32_t i = 0; i < list.Count() && r.Ok(); ++i)
    {
        // An entry is nine 32-bit words: three text offsets, the load type, then the offsets of
        // the texture, sprite, skeleton, font and tileset lists.
        uint64_t at = list[i];
        TextureGroup g;
        g.name = r.Text(r.U32(at));
        g.directory = r.Text(r.U32(at + 4));
        g.extension = r.Text(r.U32(at + 8));
        g.loadType = r.I32(at + 12);
        // Groups held in the game data file count as loaded from the start; the others wait for
        // TextureGroup_UpdateStatus to say so.
        g.loaded = g.loadType == 0;
        int32_t textures = 0;
        const uint8_t* pages = inPlace(r.U32(at + 16), textures);
        g.sprites = inPlace(r.U32(at + 20), g.spriteCount);
        g.skeletons = inPlace(r.U32(at + 24), g.skeletonCount);
        g.fonts = inPlace(r.U32(at + 28), g.fontCount);
        g.tilesets = inPlace(r.U32(at + 32), g.tilesetCount);
        // Leaving before textureIds is allocated means the unfinished group owns nothing that
        // needs freeing.
        if (!r.Ok()) break;
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < textures; ++k)
            ids.push_back(TextureGroup_ListItem(pages, k));
        // Skeleton sprites bring their own atlas textures, which the chunk's list does not name.
        // They are added so that loading, unloading and status cover them too, which needs the
        // sprite table to be able to answer already.
        for (int32_t k = 0; k < g.skeletonCount; ++k)
        {
            int32_t sprite = TextureGroup_ListItem(g.skeletons, k);
            int32_t n = Sprite_AtlasPageCount(sprite);
            for (int32_t p = 0; p < n; ++p)
                ids.push_back(Sprite_AtlasPageTexture(sprite, p));
        }
        // Marks where the listed pages end: with 3 listed pages and a skeleton of 2 atlas pages,
        // listedTextures is 3 and textureCount is 5, and only the first 3 are remapped later.
        g.listedTextures = textures;
        g.textureCount = int32_t(ids.size());
        g.textureIds = new int32_t[ids.size() + 1];
        if (!ids.empty()) std::memcpy(g.textureIds, ids.data(), ids.size() * sizeof(int32_t));
        groups.push_back(g);
    }
    if (!r.Ok())
    {
        for (TextureGroup& g : groups)
            delete[] g.textureIds;
        error = r.Error();
        return false;
    }
    g_groups = std::move(groups);
    return true;
}

// Replaces page numbers by texture ids in place, so it must run once per chunk read: a second pass
// would take the ids for page numbers. The skeleton textures behind listedTextures are left alone,
// as is a page outside the range or without a slot.
void TextureGroup_RemapTextures()
{
    for (TextureGroup& g : g_groups)
        for (int32_t k = 0; k < g.listedTextures; ++k)
        {
            int32_t page = g.textureIds[k];
            if (page < 0 || page >= Texture_PageCount()) continue;
            // Page slots are made in page order: the id of page p is the slot whose page index is p.
            for (int32_t id = 0; id < Texture_Count(); ++id)
                if (TextureSlot* s = Texture_Slot(id); s && s->pageIndex == page)
                {
                    g.textureIds[k] = id;
                    break;
                }
        }
}

// Writes the group index back into the slots, from which file names and status updates find the
// group. It looks slots up by id, so it belongs after the remap. A texture listed by groups 1 and
// 4 ends up with 4, the last one to write.
void TextureGroup_AssignTextures()
{
    for (size_t i = 0; i < g_groups.size(); ++i)
    {
        const TextureGroup& g = g_groups[i];
        for (int32_t k = 0; k < g.textureCount; ++k)
            if (TextureSlot* s = Texture_Find(g.textureIds[k]))
            {
                s->group = int32_t(i);
                s->lazy = g.BuiltIn() ? 1 : 0;
            }
    }
}

int32_t TextureGroup_Count()
{
    return int32_t(g_groups.size());
}

TextureGroup* TextureGroup_Get(int32_t index)
{
    return index >= 0 && size_t(index) < g_groups.size() ? &g_groups[size_t(index)] : nullptr;
}

const char* TextureGroup_Name(int32_t index)
{
    TextureGroup* g = TextureGroup_Get(index);
    return g ? g->name : nullptr;
}

TextureGroup* TextureGroup_Find(const char* name, int32_t* index)
{
    if (!name) return nullptr;
    for (size_t i = 0; i < g_groups.size(); ++i)
        if (g_groups[i].name && std::strcmp(g_groups[i].name, name) == 0)
        {
            if (index) *index = int32_t(i);
            return &g_groups[i];
        }
    return nullptr;
}

// Returns the first group that lists the texture, in table order, or null.
TextureGroup* TextureGroup_FindByTexture(int32_t id)
{
    for (TextureGroup& g : g_groups)
        for (int32_t k = 0; k < g.textureCount; ++k)
            if (g.textureIds[k] == id) return &g;
    return nullptr;
}

// Recomputes the flags from the slots: loaded needs every texture resident, fetched also needs
// each to be on the device. Three resident textures of which one lacks GRTEX_HAS_DEVICE give
// loaded but not fetched. A group without textures comes out as both.
void TextureGroup_UpdateStatus(int32_t group)
{
    TextureGroup* g = TextureGroup_Get(group);
    if (!g) return;
    g->loaded = g->fetched = true;
    g->failed = false;
    for (int32_t k = 0; k < g->textureCount; ++k)
    {
        TextureSlot* s = Texture_Find(g->textureIds[k]);
        if (!s)
        {
            g->loaded = g->fetched = false;
            return;
        }
        // Tested before residency, because a texture that failed to load is normally not resident
        // and the function returns just below. A failure behind an earlier non-resident texture is
        // not seen in this pass.
        if (s->loadFailed) g->failed = true;
        if (!s->Resident())
        {
            g->loaded = g->fetched = false;
            return;
        }
        if (!(s->texture->flags & GRTEX_HAS_DEVICE)) g->fetched = false;
    }
}

// Gives 3 for fetched, 2 for loaded, 1 while a request is pending, 0 for unloaded and -1 for a bad
// index. Without a manager a fetched group still gives 3 and others give -1.
int32_t TextureGroup_GetStatus(int32_t group)
{
    TextureGroup* g = TextureGroup_Get(group);
    if (!g) return -1;
    if (g->fetched) return 3;
    TextureLoadManager* m = g_TextureLoadManager;
    if (!m) return -1;
    bool pending;
    {
        MutexGuard lock(m->mutex);
        pending = m->FindGroupRequest(group, false) >= 0;
    }
    if (pending) return g->loaded ? 2 : 1;
    return g->loaded ? 2 : 0;
}

const char* TextureGroup_StatusText(int32_t group)
{
    TextureGroup* g = TextureGroup_Get(group);
    TextureLoadManager* m = g_TextureLoadManager;
    if (!g || !m) return "Unknown";
    if (g->fetched) return "Fetched";
    if (g->loaded) return "Loaded";
    bool pending;
    {
        MutexGuard lock(m->mutex);
        pending = m->FindGroupRequest(group, false) >= 0;
    }
    return pending ? "Loading" : "Unloaded";
}

void TextureGroup_DrawDebugInfo()
{
    constexpr uint32_t kOutline = 0xFF000000u, kText = 0xFFFFFFFFu;
    const float lineHeight = float(DebugOverlay_LineHeight());
    // The status column starts right of the widest name, with 200 as the minimum: a name 250 wide
    // makes column 270 and puts the statuses at x = 280.
    int32_t column = 200;
    for (const TextureGroup& g : g_groups)
        if (g.name) column = std::max(column, DebugOverlay_TextWidth(g.name, 0x7FFFFFFF) + 20);
    DebugOverlay_DrawTextOutlined(10, 100, kOutline, kText, "Texture Group Info");
    float y = 100 + 2 * lineHeight;
    DebugOverlay_DrawTextOutlined(10, y, kOutline, kText, "Name:");
    DebugOverlay_DrawTextOutlined(float(column + 10), y, kOutline, kText, "Status:");
    for (int32_t i = 0; i < TextureGroup_Count(); ++i)
    {
        const TextureGroup& g = g_groups[size_t(i)];
        if (g.BuiltIn()) continue;
        y += lineHeight;
        DebugOverlay_DrawTextOutlined(10, y, kOutline, kText, "%s", g.name ? g.name : "");
        DebugOverlay_DrawTextOutlined(float(column + 10), y, kOutline, kText, "%s", TextureGroup_StatusText(i));
    }
}

// Directory "tex", group "level1", file number 2 and extension ".png" give "tex/level1_2.png"; the
// dot has to come with the extension. A slot without a group is named by its page index instead of
// its file number.
bool TextureLoad_FileName(const TextureSlot& slot, std::string& out)
{
    char name[260];
    const TextureGroup* g = TextureGroup_Get(slot.group);
    if (!g)
    {
        std::snprintf(name, sizeof name, "texture_%d.qotex", slot.pageIndex);
        out = name;
        return true;
    }
    const char* group = g->name ? g->name : "";
    const char* ext = g->extension ? g->extension : "";
    // Besides separators, a group name that starts with ".." is refused; dots further along are
    // accepted.
    if (!SafePart(group) || !SafePart(ext) || std::strstr(group, "..") == group) return false;
    if (g->directory && g->directory[0])
    {
        if (!SafeDirectory(g->directory)) return false;
        std::snprintf(name, sizeof name, "%s/%s_%d%s", g->directory, group, slot.fileNumber, ext);
    }
    else
        std::snprintf(name, sizeof name, "%s_%d%s", group, slot.fileNumber, ext);
    out = name;
    return true;
}

// ---- manager ----

TextureLoadManager::TextureLoadManager() = default;

TextureLoadManager::~TextureLoadManager()
{
    Shutdown();
}

void TextureLoadManager::Init()
{
    mutex.Init("TextureLoadMutex");
}

int32_t TextureLoadManager::NewGroupRequestId()
{
    MutexGuard lock(mutex);
    return NextId(m_nextGroupId);
}

int32_t TextureLoadManager::NewTextureRequestId()
{
    MutexGuard lock(mutex);
    return NextId(m_nextTextureId);
}

void TextureLoadManager::Append(TextureGroupRequest* r)
{
    MutexGuard lock(mutex);
    LinkAtEnd(m_groupHead, m_groupTail, m_groupCount, r);
}

void TextureLoadManager::Append(TextureLoadRequest* r)
{
    MutexGuard lock(mutex);
    LinkAtEnd(m_textureHead, m_textureTail, m_textureCount, r);
}

// Takes no lock itself: both Unlink overloads rely on the caller holding the mutex, as Update and
// Shutdown do.
void TextureLoadManager::Unlink(TextureGroupRequest* r)
{
    UnlinkFrom(m_groupHead, m_groupTail, m_groupCount, r);
}

void TextureLoadManager::Unlink(TextureLoadRequest* r)
{
    UnlinkFrom(m_textureHead, m_textureTail, m_textureCount, r);
}

void TextureLoadManager::DeleteGroupRequest(TextureGroupRequest* r)
{
    delete r;
}

// The request owns whatever bytes and pixels it still holds, so a step that hands either one on
// must null the field first. A request that is in the list has to be unlinked before this.
void TextureLoadManager::DeleteTextureRequest(TextureLoadRequest* r)
{
    if (!r) return;
    MemoryManager_Free(r->bytes);
    Image_FreePixels(r->pixels);
    delete r;
}

// With prefetch set only prefetch requests match; without it any request for the group does. A
// plain load is thus covered by a pending prefetch, but a prefetch is not covered by a pending
// plain load.
int32_t TextureLoadManager::FindGroupRequest(int32_t group, bool prefetch)
{
    MutexGuard lock(mutex);
    for (TextureGroupRequest* r = m_groupHead; r; r = r->next)
        if (r->group == group && (!prefetch || r->prefetch)) return r->id;
    return -1;
}

// The mutex is released on return, so a callback that goes on to use the request holds the lock
// around both the search and the use.
TextureLoadRequest* TextureLoadManager::FindTextureRequest(int32_t id)
{
    MutexGuard lock(mutex);
    for (TextureLoadRequest* r = m_textureHead; r; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

TextureLoadRequest* TextureLoadManager::FindTextureRequestFor(int32_t textureId, bool prefetch)
{
    MutexGuard lock(mutex);
    for (TextureLoadRequest* r = m_textureHead; r; r = r->next)
        if (r->textureId == textureId && (!prefetch || r->prefetch)) return r;
    return nullptr;
}

// Cancelling only sets flags; the requests stay in their lists until Update runs them to their
// end. Texture requests carry no link to a group request, so they are matched by texture id,
// whoever started them.
void TextureLoadManager::CancelGroupRequest(TextureGroupRequest* request, bool withTextures)
{
    MutexGuard lock(mutex);
    request->cancelled = true;
    if (!withTextures) return;
    const TextureGroup* g = TextureGroup_Get(request->group);
    if (!g) return;
    for (int32_t k = 0; k < g->textureCount; ++k)
        for (TextureLoadRequest* r = m_textureHead; r; r = r->next)
            if (r->textureId == g->textureIds[k]) r->cancelled = true;
}

void TextureLoadManager::CancelGroup(int32_t group, bool withTextures)
{
    MutexGuard lock(mutex);
    for (TextureGroupRequest* r = m_groupHead; r; r = r->next)
        if (r->group == group) CancelGroupRequest(r, withTextures);
    // Needed although CancelGroupRequest does the same: texture requests may be pending when no
    // request for the group is left in the list.
    if (withTextures)
        if (const TextureGroup* g = TextureGroup_Get(group))
            for (int32_t k = 0; k < g->textureCount; ++k)
                for (TextureLoadRequest* r = m_textureHead; r; r = r->next)
                    if (r->textureId == g->textureIds[k]) r->cancelled = true;
}

void TextureLoadManager::CancelTexture(int32_t textureId, bool withGroup)
{
    MutexGuard lock(mutex);
    for (TextureLoadRequest* r = m_textureHead; r; r = r->next)
        if (r->textureId == textureId) r->cancelled = true;
    if (!withGroup) return;
    if (TextureSlot* s = Texture_Find(textureId))
        for (TextureGroupRequest* r = m_groupHead; r; r = r->next)
            if (r->group == s->group) r->cancelled = true;
}

// Runs when a bundle read ends. Ownership of the bytes moves to the request only if it is still
// there and the read gave data; the local pointer is then nulled, so the free after the block
// releases just what nobody took.
void TextureLoadManager::OnFileLoaded(uint8_t* bytes, uint32_t size, int32_t id)
{
    {
        MutexGuard lock(mutex);
        TextureLoadRequest* r = FindTextureRequest(id);
        if (r && bytes && size)
        {
            r->bytes = bytes;
            r->size = size;
            bytes = nullptr;
            r->state.store(r->prefetch ? TS_DECODE_AHEAD : TS_MAKE);
        }
        else if (r)
            r->state.store(TS_READ_FAILED);
    }
    MemoryManager_Free(bytes);
    // Comes last, after the lock is released and the members are no longer needed, because
    // Shutdown may go on to tear the manager down once the count reaches zero.
    m_inFlight.fetch_sub(1);
}

void TextureLoadManager::OnImageDecoded(uint32_t* pixels, int32_t width, int32_t height, int32_t id)
{
    {
        MutexGuard lock(mutex);
        TextureLoadRequest* r = FindTextureRequest(id);
        // The file's bytes stay with the request beside the pixels: making the record in the
        // DECODED state needs both.
        if (r && pixels)
        {
            r->pixels = pixels;
            r->width = width, r->height = height;
            pixels = nullptr;
            r->state.store(TS_DECODED);
        }
        else if (r)
            r->state.store(TS_DECODE_FAILED);
    }
    Image_FreePixels(pixels);
    m_inFlight.fetch_sub(1);
}

bool TextureLoadManager::StartRead(TextureLoadRequest* r, bool async)
{
    TextureSlot* s = r->slot;
    if (!TextureLoad_FileName(*s, r->fileName))
    {
        g_DebugConsole->Output("TextureLoadManager: the file of texture %d has an unsafe name\n", r->textureId);
        s->loadFailed = -1;
        r->state.store(TS_READ_FAILED);
        return false;
    }
    int32_t size = 0;
    char* data = nullptr;
    // A file in the save area takes precedence over the bundle's, and it is read at once even for
    // an asynchronous request.
    if (LoadSave_SaveFileExists(r->fileName.c_str()))
        data = LoadSave_ReadSaveFile(r->fileName.c_str(), &size);
    else if (async)
    {
        // State and count are set before the read starts, since the callback changes both and may
        // run before the call returns. If the read cannot start, no callback will lower the count,
        // so it is lowered here.
        r->state.store(TS_READING);
        m_inFlight.fetch_add(1);
        if (LoadSave_ReadBundleFileAsync(r->fileName.c_str(), &FileRead, reinterpret_cast<void*>(intptr_t(r->id))))
            return true;
        m_inFlight.fetch_sub(1);
        s->loadFailed = -1;
        r->state.store(TS_READ_FAILED);
        return false;
    }
    else
        data = LoadSave_ReadBundleFile(r->fileName.c_str(), &size);
    if (data && size > 0)
    {
        r->bytes = reinterpret_cast<uint8_t*>(data);
        r->size = uint32_t(size);
        // Decoding ahead pays only for an asynchronous prefetch. A synchronous request must not
        // enter it, because RunTextureRequest would return at DECODING with the work unfinished.
        r->state.store(!async || !r->prefetch ? TS_MAKE : TS_DECODE_AHEAD);
        return true;
    }
    MemoryManager_Free(data);
    s->loadFailed = -1;
    r->state.store(TS_READ_FAILED);
    return false;
}

namespace
{

// The slot gets the record made from the request's bytes (which the record keeps).
void MakeRecord(TextureLoadRequest* r)
{
    g_DebugConsole->Output("Loaded texture - %s - %d(%08x)\n", r->fileName.c_str(), int32_t(r->size), r->size);
    TextureDesc desc;
    GRTexture* t = GR_Texture_CreateFromBlob(r->bytes, r->size, &desc, false, true);
    if (!t)
    {
        // The bytes stay with the request, which frees them when deleted; the caller notices the
        // failure by the slot's texture still being null.
        r->slot->loadFailed = -1;
        return;
    }
    // The record now holds the buffer, so the request lets go of it to avoid a second free.
    r->bytes = nullptr;
    t->textureId = r->textureId;
    TextureSlot* s = r->slot;
    s->texture = t;
    s->borrowed = 0;
    Texture_SetSlotSizes(*s, desc.width, desc.height, desc.width, desc.height);
}

} // namespace

// Steps the request until it finishes or, when asynchronous, has to wait for a worker. The result
// is true only if it ends here through DONE or CANCELLED with a slot, so a cancelled request
// counts as true as well.
bool TextureLoadManager::RunTextureRequest(TextureLoadRequest* r, bool async)
{
    for (;;)
    {
        int32_t state = r->state.load();
        TextureSlot* s = r->slot;
        switch (state)
        {
        case TS_NEW:
            r->slot = Texture_Find(r->textureId);
            r->state.store(r->slot ? TS_START : TS_NO_SLOT);
            // A new asynchronous request is only queued; its first real step comes with the next
            // Update. Even one without a slot is queued, so that Update is the place that deletes
            // it.
            if (async)
            {
                Append(r);
                return false;
            }
            break;
        case TS_START:
            if (r->cancelled)
                r->state.store(TS_CANCELLED);
            else if (!s)
                r->state.store(TS_NO_SLOT);
            else if (s->Resident())
                r->state.store(r->prefetch ? TS_PREFETCH : TS_DONE);
            else
                StartRead(r, async);
            break;
        // A cancelled request also waits here: the worker still has its id, and a decoder still
        // reads its bytes. The flag takes effect once the callback has moved the state on.
        case TS_READING:
        case TS_DECODING:
            return false;
        case TS_DECODE_AHEAD:
        {
            // The slot may have become resident, or the request been cancelled, since the read
            // began. The bytes are then dropped, and cancellation wins over the other outcomes.
            if (r->cancelled || !s || s->Resident())
            {
                MemoryManager_Free(r->bytes);
                r->bytes = nullptr;
                r->state.store(r->cancelled ? TS_CANCELLED : !s ? TS_NO_SLOT : r->prefetch ? TS_PREFETCH : TS_DONE);
                break;
            }
            BlobKind kind = Blob_Kind(r->bytes, r->size);
            bool queued = false;
            // The state is set before the job is queued: its callback may run at once.
            r->state.store(TS_DECODING);
            m_inFlight.fetch_add(1);
            void* user = reinterpret_cast<void*>(intptr_t(r->id));
            if (kind == BlobKind::Png)
                r->decodeKind = 1, queued = Image_DecodePNGAsync(r->bytes, r->size, &ImageDecoded, user, true);
            else if (kind == BlobKind::Fioq || kind == BlobKind::Fioq2z)
                r->decodeKind = 2, queued = FioqImage_DecodeAsync(r->bytes, r->size, &ImageDecoded, user, true);
            // Bytes of another kind, or a decoder that took no job, fall back to making the record
            // here without pixels; the count is undone because no callback will come.
            if (!queued)
            {
                m_inFlight.fetch_sub(1);
                r->state.store(TS_MAKE);
            }
            break;
        }
        case TS_MAKE:
        case TS_DECODED:
            if (r->cancelled || !s || s->Resident())
            {
                // Pixels left over here are freed with the request. Only MAKE leads on to
                // PREFETCH, which would still push the resident texture to the device.
                r->state.store(r->cancelled                        ? TS_CANCELLED
                               : !s                                ? TS_NO_SLOT
                               : (r->prefetch && state == TS_MAKE) ? TS_PREFETCH
                                                                   : TS_DONE);
                break;
            }
            if (!r->bytes)
            {
                s->loadFailed = -1;
                r->state.store(TS_READ_FAILED);
                break;
            }
            MakeRecord(r);
            if (!s->texture)
            {
                r->state.store(TS_DECODE_FAILED);
                break;
            }
            if (state == TS_DECODED)
            {
                // The worker's pixels go straight into preparing the texture, so the main thread
                // need not decode and the PREFETCH step is skipped. They remain the request's own
                // and are freed right after.
                GR_Texture_Prepare(s->texture, true, RenderStateManager::GetSamplerState(0, SS_MIPENABLE), r->pixels,
                                   r->width, r->height);
                Image_FreePixels(r->pixels);
                r->pixels = nullptr;
                r->state.store(TS_DONE);
            }
            else
                r->state.store(r->prefetch ? TS_PREFETCH : TS_DONE);
            break;
        case TS_PREFETCH:
            if (!r->cancelled && s && s->Resident()) GR_Texture_Prefetch(s->texture);
            r->state.store(r->cancelled ? TS_CANCELLED : TS_DONE);
            break;
        case TS_DONE:
        case TS_CANCELLED:
            // The group's flags must be current before the request ends, because a waiting group
            // request looks only at them.
            if (s) TextureGroup_UpdateStatus(s->group);
            r->state.store(TS_FINISHED);
            return s != nullptr;
        case TS_NO_SLOT:
        case TS_READ_FAILED:
        case TS_DECODE_FAILED:
        default:
            if (s) TextureGroup_UpdateStatus(s->group);
            r->state.store(TS_FINISHED);
            return false;
        case TS_FINISHED:
            return false;
        }
        // Asynchronous requests stop where they wait for a worker.
        int32_t now = r->state.load();
        // Read anew because a callback may already have moved the state past waiting, in which
        // case the loop simply carries on.
        if (async && (now == TS_READING || now == TS_DECODING)) return false;
    }
}

bool TextureLoadManager::RunGroupRequest(TextureGroupRequest* r, bool async)
{
    for (;;)
    {
        TextureGroup* g = TextureGroup_Get(r->group);
        switch (r->state)
        {
        case GS_NEW:
            if (!g)
                r->state = GS_INVALID;
            else
            {
                for (int32_t k = 0; k < g->textureCount; ++k)
                {
                    // Ids without a slot get no request.
                    if (!Texture_Find(g->textureIds[k])) continue;
                    auto* t = new TextureLoadRequest();
                    t->id = NewTextureRequestId();
                    t->textureId = g->textureIds[k];
                    t->prefetch = r->prefetch;
                    RunTextureRequest(t, async);
                    // A synchronous texture request has run to its end and was not put in the
                    // list, so it is deleted directly; an asynchronous one now belongs to the
                    // list.
                    if (!async) DeleteTextureRequest(t);
                }
                r->state = GS_WAITING;
            }
            // Queued even when the group is invalid, so that the next Update finishes and deletes
            // it.
            if (async)
            {
                Append(r);
                return false;
            }
            break;
        case GS_WAITING:
            if (r->cancelled)
                r->state = GS_CANCELLED;
            else if (!g)
                r->state = GS_INVALID;
            else if (g->failed)
                r->state = GS_FAILED;
            else if (g->loaded && (!r->prefetch || g->fetched || !g_Graphics.device))
                r->state = GS_DONE; // without a device nothing can be fetched: loaded is as far as it goes
            else if (!async)
                r->state = GS_FAILED; // every texture request has ended
            else
                return false;
            break;
        case GS_DONE:
        case GS_CANCELLED:
            r->state = GS_FINISHED;
            return true;
        case GS_INVALID:
        case GS_FAILED:
            r->state = GS_FINISHED;
            return false;
        default:
            return false;
        }
    }
}

// Starts a load unless the group is already far enough along or a matching request is pending;
// both cases return false. True means that a synchronous load reached its goal in this call, so
// asynchronous callers have to poll TextureGroup_GetStatus.
bool TextureLoadManager::LoadGroup(int32_t group, bool prefetch, bool async)
{
    TextureGroup* g = TextureGroup_Get(group);
    if (!g)
    {
        g_DebugConsole->Output("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", group);
        return false;
    }
    if (g->loaded && (!prefetch || g->fetched)) return false;
    if (FindGroupRequest(group, prefetch) >= 0) return false;
    auto* r = new TextureGroupRequest();
    r->id = NewGroupRequestId();
    r->group = group;
    r->prefetch = prefetch;
    RunGroupRequest(r, async);
    if (async) return false;
    bool done = g->loaded && (!prefetch || g->fetched);
    DeleteGroupRequest(r);
    return done;
}

bool TextureLoadManager::UnloadGroup(int32_t group)
{
    TextureGroup* g = TextureGroup_Get(group);
    if (!g)
    {
        g_DebugConsole->Output("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", group);
        return false;
    }
    if (g->loadType == 0)
    {
        g_DebugConsole->Output("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
                               g->name ? g->name : "");
        return false;
    }
    // Pending loads are cancelled first, or a read still under way would bring a texture back
    // after it was freed.
    CancelGroup(group, true);
    // Vertices already batched may still refer to these textures, so they are drawn before the
    // textures go.
    VertexBuilder_Flush();
    for (int32_t k = 0; k < g->textureCount; ++k)
        if (Texture_Find(g->textureIds[k])) Texture_Free(g->textureIds[k]);
    TextureGroup_UpdateStatus(group);
    return true;
}

// Textures run before groups, so a group whose last texture finishes in this step can finish in
// the same step. The lock is held throughout, which makes worker callbacks wait until the pass
// over a list is over.
void TextureLoadManager::Update()
{
    {
        MutexGuard lock(mutex);
        for (TextureLoadRequest* r = m_textureHead; r;)
        {
            // Saved first, because unlinking clears r->next and deletion frees the request.
            TextureLoadRequest* next = r->next;
            RunTextureRequest(r, true);
            if (r->state.load() == TS_FINISHED)
            {
                Unlink(r);
                DeleteTextureRequest(r);
            }
            r = next;
        }
    }
    MutexGuard lock(mutex);
    for (TextureGroupRequest* r = m_groupHead; r;)
    {
        TextureGroupRequest* next = r->next;
        RunGroupRequest(r, true);
        if (r->state == GS_FINISHED)
        {
            Unlink(r);
            DeleteGroupRequest(r);
        }
        r = next;
    }
}

void TextureLoadManager::Shutdown()
{
    // Reads and decodes in flight hold pointers into requests: they end first (their callbacks take the lock).
    while (m_inFlight.load() > 0)
        std::this_thread::yield();
    MutexGuard lock(mutex);
    while (m_textureHead)
    {
        TextureLoadRequest* r = m_textureHead;
        Unlink(r);
        DeleteTextureRequest(r);
    }
    while (m_groupHead)
    {
        TextureGroupRequest* r = m_groupHead;
        Unlink(r);
        DeleteGroupRequest(r);
    }
}

void TextureLoadManager_Create()
{
    if (!g_TextureLoadManager) g_TextureLoadManager = new TextureLoadManager();
    g_TextureLoadManager->Init();
}

void TextureLoadManager_UpdateStep()
{
    if (g_TextureLoadManager) g_TextureLoadManager->Update();
}

void TextureLoadManager_Destroy()
{
    // The destructor waits in Shutdown while the global pointer is still set, so callbacks that
    // arrive meanwhile reach the manager and lower its count; clearing the pointer first would
    // leave that wait without an end.
    delete g_TextureLoadManager;
    g_TextureLoadManager = nullptr;
}
