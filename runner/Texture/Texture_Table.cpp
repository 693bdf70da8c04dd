// The texture table, texture-page entries, the TXTR, TPAG and EMBI readers and the fallback textures.
#include "Texture/Texture_Table.h"

#include "DataFile/KeptChunks.h"
#include "Drawing/Draw_Surface.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Record.h"
#include "Value/RValue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{

// The slot records; the table owns them, so records still listed when the program ends go with it.
struct SlotTable : std::vector<TextureSlot*>
{
    // Deletes the slots only. The GRTexture records they name are freed earlier, through FreeSlots
    // or Texture_Free.
    ~SlotTable()
    {
        for (TextureSlot* s : *this)
            delete s;
    }
};
// A texture id is an index into this table. Slots are allocated one by one and held by pointer, so
// a TextureSlot reference stays good when the table grows.
SlotTable g_slots;
int32_t g_pageCount = 0;
bool g_surfaceDepth = true; // the surface depth setting, on at start
// Addresses of the page entries that scripts may pass back as numbers. A number is turned into a
// pointer and followed only if it is found here.
std::unordered_set<uintptr_t> g_pageEntries;
std::vector<EmbeddedImage> g_embedded;
// Points into g_embedded, so it has to be reset whenever that vector is cleared or replaced.
const EmbeddedImage* g_embeddedFallback = nullptr;

void ClearSlot(TextureSlot& s)
{
    s = TextureSlot{};
}

// Fits a size into the slot's 16-bit fields: -5 becomes 0 and 40000 becomes 32767.
int16_t Side(int32_t v)
{
    return int16_t(std::clamp(v, 0, 0x7FFF));
}

// The new slot of a creation operation: in use, its record's id set.
int32_t Adopt(GRTexture* texture, int32_t width, int32_t height)
{
    int32_t id = Texture_AllocSlot();
    TextureSlot& s = *g_slots[size_t(id)];
    s.inUse = 1;
    s.texture = texture;
    // With no texture the slot keeps its default sizes, so callers that may pass null set them
    // afterwards.
    if (texture)
    {
        texture->textureId = id;
        Texture_SetSlotSizes(s, width, height, texture->width, texture->height);
    }
    return id;
}

// With no load manager, loading on demand counts as allowed.
bool ImplicitLoading()
{
    return !g_TextureLoadManager || g_TextureLoadManager->implicitLoading;
}

bool Asynchronous(bool synchronous)
{
    return !synchronous && g_TextureLoadManager && g_TextureLoadManager->asynchronous;
}

// Borrows the record of a resident slot.
bool Borrow(TextureSlot& slot, int32_t from, bool acceptPending)
{
    // Prepares the lender directly, not through Texture_Get, so a missing fallback cannot start
    // looking for a fallback of its own.
    if (from < 0 || !Texture_Prepare(from, acceptPending, true, false, false)) return false;
    TextureSlot* lender = Texture_Slot(from);
    // A slot must not lend to itself: it would be marked as borrowing its own texture, and nothing
    // would then free it.
    if (!lender || !lender->Resident() || lender == &slot) return false;
    slot.texture = lender->texture;
    // Marks the texture as another slot's, which keeps Texture_Free and FreeSlots from freeing it
    // through this one.
    slot.borrowed = 1;
    return true;
}

// Every slot's texture first, then the slots: freeing a texture looks at the other slots of its group, so none may be
// deleted yet, and none may still name a texture already freed.
void FreeSlots()
{
    for (TextureSlot* s : g_slots)
        if (s->texture && !s->borrowed)
        {
            GRTexture* t = s->texture;
            s->texture = nullptr;
            GR_Texture_Free(t);
        }
    for (TextureSlot* s : g_slots)
        delete s;
    g_slots.clear();
}

} // namespace

void Texture_SetSlotSizes(TextureSlot& s, int32_t width, int32_t height, int32_t allocatedWidth,
                          int32_t allocatedHeight)
{
    s.width = Side(width);
    s.height = Side(height);
    s.allocatedWidth = Side(allocatedWidth);
    s.allocatedHeight = Side(allocatedHeight);
    // Size of one texel in texture coordinates: 256 texels give 0.00390625. A size of 0 gives 1
    // instead of a division by zero.
    s.texelWidth = allocatedWidth > 0 ? 1.0f / float(allocatedWidth) : 1.0f;
    s.texelHeight = allocatedHeight > 0 ? 1.0f / float(allocatedHeight) : 1.0f;
}

// Returns the lowest free slot, so ids are reused. The slot is not marked as in use here; Adopt
// does that at once, and a second call before it would return the same id.
int32_t Texture_AllocSlot()
{
    for (size_t i = 0; i < g_slots.size(); ++i)
        if (!g_slots[i]->inUse)
        {
            ClearSlot(*g_slots[i]);
            return int32_t(i);
        }
    g_slots.push_back(new TextureSlot());
    return int32_t(g_slots.size() - 1);
}

// Always returns a usable id, even when no texture can be made: the slot is then in use, 1 x 1 and
// without a record. The record does not own the blob, which must outlive it.
int32_t Texture_CreateFromPage(const void* blob, uint32_t size, bool scalable)
{
    if (!blob)
    {
        int32_t id = Adopt(nullptr, 1, 1);
        Texture_SetSlotSizes(*g_slots[size_t(id)], 1, 1, 1, 1);
        return id;
    }
    TextureDesc desc;
    GRTexture* t = GR_Texture_CreateFromBlob(blob, size, &desc, scalable, false);
    int32_t id = Adopt(t, desc.width, desc.height);
    // An unknown tag leaves desc at its default of 0 x 0, so the placeholder size is set here.
    if (!t) Texture_SetSlotSizes(*g_slots[size_t(id)], 1, 1, 1, 1);
    return id;
}

int32_t Texture_CreateFromData(int32_t width, int32_t height, const void* data, size_t size)
{
    GRTexture* t;
    // The byte count decides how data is read: 16 x 16 with exactly 1024 bytes is raw RGBA pixels,
    // and any other length must be a blob with a known tag.
    if (width > 0 && height > 0 && size == size_t(width) * size_t(height) * 4)
        t = GR_Texture_CreateFromPixels(static_cast<const uint32_t*>(data), width, height, nullptr);
    else
    {
        // A blob the record keeps: copied, so the caller's buffer may go.
        if (Blob_Kind(data, size) == BlobKind::None || size > 0xFFFFFFFFu) return -1;
        auto* copy = static_cast<uint8_t*>(MemoryManager_Alloc(size, __FILE__, __LINE__, false));
        std::memcpy(copy, data, size);
        t = GR_Texture_CreateFromBlob(copy, uint32_t(size), nullptr, false, true);
    }
    int32_t id = Adopt(t, width, height);
    // The slot shows the size the caller gave, while the allocated size is the record's own, which
    // may be smaller after the size limit or come from the blob's header.
    Texture_SetSlotSizes(*g_slots[size_t(id)], width, height, t->width, t->height);
    return id;
}

int32_t Texture_CreateFromBlob(const void* blob, uint32_t size)
{
    TextureDesc desc;
    GRTexture* t = GR_Texture_CreateFromBlob(blob, size, &desc, false, false);
    // Returns before Adopt, so a failed blob does not use up a slot.
    if (!t) return -1;
    return Adopt(t, desc.width, desc.height);
}

// The caller's size is used for the allocated size too, whatever the record itself says.
int32_t Texture_CreateFromGRTexture(GRTexture* texture, int32_t width, int32_t height)
{
    int32_t id = Adopt(texture, width, height);
    Texture_SetSlotSizes(*g_slots[size_t(id)], width, height, width, height);
    return id;
}

int32_t Texture_CreateFromAlphaMap(int32_t width, int32_t height, const uint8_t* map)
{
    if (width <= 0 || height <= 0 || !map) return -1;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(map[i]) << 24 | 0xFFFFFFu;
    GRTexture* t = GR_Texture_Create(width, height, 0, 0, GRFMT_RGBA8);
    int32_t id = Adopt(t, t->width, t->height);
    // Forces a synchronous load so that the slot is resident before the upload. A borrowed texture
    // is refused, because the upload would overwrite the fallback's pixels.
    TextureSlot* s = Texture_Get(id, false, true, true, true);
    if (s && !s->borrowed && GR_Texture_Upload(s->texture, width, height, pixels.data())) return id;
    Texture_Free(id);
    return -1;
}

// Read when a render target is created; targets that already exist keep the depth texture they
// have or lack.
void Texture_SetSurfaceDepth(bool on)
{
    g_surfaceDepth = on;
}

int32_t Texture_CreateRenderTarget(int32_t width, int32_t height, bool renderTarget, bool, int32_t kind)
{
    // Without renderTarget the result is an ordinary texture with a CPU copy, cut to the device's
    // size limit.
    int32_t flags = renderTarget ? (GRCREATE_TARGET | (g_surfaceDepth ? GRCREATE_DEPTH : 0)) : 0;
    // Kinds 1 and 2 are the one-channel float formats.
    int32_t format = kind == 1 ? GRFMT_R16F : kind == 2 ? GRFMT_R32F : GRFMT_RGBA8;
    GRTexture* t = GR_Texture_Create(width, height, 0, flags, format);
    int32_t id = Adopt(t, width, height);
    Texture_SetSlotSizes(*g_slots[size_t(id)], width, height, t->width, t->height);
    return id;
}

// Checks the range only, so it also returns free slots; Texture_Find returns just those in use.
TextureSlot* Texture_Slot(int32_t id)
{
    return id >= 0 && size_t(id) < g_slots.size() ? g_slots[size_t(id)] : nullptr;
}

TextureSlot* Texture_Find(int32_t id)
{
    TextureSlot* s = Texture_Slot(id);
    return s && s->inUse ? s : nullptr;
}

// Starts a load if the texture needs one and tells whether the caller may go on. With
// acceptPending the answer is true for any slot in use, even if no load was started; without it,
// the texture must be resident or its group marked as loaded.
bool Texture_Prepare(int32_t id, bool acceptPending, bool force, bool synchronous, bool byGroup)
{
    TextureSlot* s = Texture_Find(id);
    if (!s) return false;
    bool resident = s->Resident();
    // With implicit loading off, only forced calls and lazy slots may start a load.
    if (!force && !s->lazy && !ImplicitLoading()) return acceptPending || resident;
    TextureLoadManager* m = g_TextureLoadManager;
    if (!m) return acceptPending || resident;
    TextureGroup* group = TextureGroup_Get(s->group);
    // A group of load type 1 is loaded as a whole, so one request for the group stands in for one
    // per texture.
    if (byGroup && group && group->loadType == 1)
    {
        if (group->loaded) return true;
        bool pending;
        {
            // The lock covers just the search for a request already under way; it is released
            // before the new request is run.
            MutexGuard lock(m->mutex);
            pending = m->FindGroupRequest(s->group, true) >= 0;
        }
        if (!pending)
        {
            bool async = Asynchronous(synchronous);
            auto* r = new TextureGroupRequest();
            r->id = m->NewGroupRequestId();
            r->group = s->group;
            r->prefetch = true;
            m->RunGroupRequest(r, async);
            // A synchronous request has finished by now and is deleted here. An asynchronous one
            // is still in the manager's hands and must not be touched.
            if (!async) m->DeleteGroupRequest(r);
        }
        return acceptPending || s->Resident();
    }
    if (!resident)
    {
        bool pending;
        {
            MutexGuard lock(m->mutex);
            pending = m->FindTextureRequestFor(id, true) != nullptr;
        }
        if (!pending)
        {
            bool async = Asynchronous(synchronous);
            auto* r = new TextureLoadRequest();
            r->id = m->NewTextureRequestId();
            r->textureId = id;
            r->prefetch = true;
            m->RunTextureRequest(r, async);
            if (!async) m->DeleteTextureRequest(r);
        }
    }
    return acceptPending || s->Resident();
}

// Returns a slot that can be drawn, or null. When the texture itself is not ready, the slot
// borrows one: first from the fallback sprite's first frame, then from the embedded fallback
// image.
TextureSlot* Texture_Get(int32_t id, bool acceptPending, bool force, bool synchronous, bool byGroup)
{
    TextureSlot* s = Texture_Find(id);
    if (!s) return nullptr;
    if (Texture_Prepare(id, acceptPending, force, synchronous, byGroup)) return s;
    if (s->Resident())
    {
        g_DebugConsole->Output("State error for texture %d\n", id);
        return s;
    }
    TextureLoadManager* m = g_TextureLoadManager;
    if (m && m->fallbackSprite >= 0 && Sprite_Exists(m->fallbackSprite) &&
        Borrow(*s, Sprite_FirstFrameTexture(m->fallbackSprite), true))
        return s;
    if (g_embeddedFallback && g_embeddedFallback->entry && Borrow(*s, g_embeddedFallback->entry->texture, false))
        return s;
    return nullptr;
}

TextureSlot* Texture_GetForDraw(int32_t id)
{
    return Texture_Get(id, false, false, false, true);
}

GRTexture* Texture_GetD3D(int32_t id)
{
    TextureSlot* s = Texture_Get(id, false, false, false, true);
    // A borrowed texture is withheld, so the caller never takes the fallback's record for the one
    // belonging to this id.
    return s && !s->borrowed ? s->texture : nullptr;
}

void Texture_Preload(int32_t id)
{
    if (Texture_Prepare(id, false, false, false, true)) Texture_Get(id, false, false, false, true);
}

void Texture_SetPriority(int32_t id)
{
    Texture_Get(id, false, false, false, true);
}

namespace
{

// Accepts a slot id or the address of a page entry. Any slot in use passes the first test, since
// pending loads are accepted.
int32_t IdOfValue(int64_t value)
{
    if (value >= 0 && value <= INT32_MAX && Texture_Prepare(int32_t(value), true, false, false, true))
        return int32_t(value);
    // A number inside the table's range is always meant as an id, so a free slot gives -2 and is
    // not tried as an address.
    if (value >= 0 && value < int64_t(g_slots.size())) return -2;
    const TexturePageEntry* e = TexturePage_FromValue(value);
    return e ? e->texture : -2;
}

float UVSize(int64_t value, bool across)
{
    if (value == -1) return 1.0f;
    int32_t id = IdOfValue(value);
    if (id == -2) return 1.0f;
    TextureSlot* s = Texture_Get(id, true, false, false, true);
    if (!s) return 1.0f;
    // The share of the allocated texture that the image covers: 100 texels in an allocated 128
    // give 0.78125.
    return across ? float(s->width) * s->texelWidth : float(s->height) * s->texelHeight;
}

} // namespace

// Fills out with left, top, right and bottom in texture coordinates, then the x and y offsets and
// the two frame scales. Without a usable texture the defaults stay, which cover the whole texture.
void TexturePage_UVs(const TexturePageEntry* e, double out[8])
{
    static constexpr double kDefaults[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    std::copy(kDefaults, kDefaults + 8, out);
    TextureSlot* s = e ? Texture_Get(e->texture, true, false, false, true) : nullptr;
    if (!s || s->allocatedWidth <= 0 || s->allocatedHeight <= 0) return;
    const float ax = 1.0f / float(s->allocatedWidth), ay = 1.0f / float(s->allocatedHeight);
    // An entry at x = 512 with cropWidth 256 on a texture 2048 wide runs from 0.25 to 0.375.
    out[0] = float(e->x) * ax;
    out[1] = float(e->y) * ay;
    out[2] = float(e->x + e->cropWidth) * ax;
    out[3] = float(e->y + e->cropHeight) * ay;
    out[4] = e->xOffset;
    out[5] = e->yOffset;
    // An entry without a frame size scales by 1 (no division by zero).
    out[6] = e->frameWidth != 0 ? double(e->width) / double(e->frameWidth) : 1.0;
    out[7] = e->frameHeight != 0 ? double(e->height) / double(e->frameHeight) : 1.0;
}

float Texture_GetUVWidth(int64_t value)
{
    return UVSize(value, true);
}

float Texture_GetUVHeight(int64_t value)
{
    return UVSize(value, false);
}

void Texture_Free(int32_t id)
{
    TextureSlot* s = Texture_Slot(id);
    if (!s) return;
    if (!s->borrowed && s->texture)
    {
        // A texture still bound as a colour target is not freed, and the slot then stays as it
        // was. For that reason the pointer is cleared only after success.
        if (!GR_Texture_Free(s->texture)) return;
        s->texture = nullptr;
    }
    // Texture_Prepare trusts this mark without looking at the single texture, so it must go as
    // soon as one member is freed.
    if (TextureGroup* g = TextureGroup_Get(s->group)) g->loaded = false;
    // Slots made from a texture page are never handed out again: the page entries in the game data
    // hold their ids, and a reused slot would make them show another image.
    if (s->pageIndex == -1) s->inUse = 0;
}

void Texture_FlushAll(bool all)
{
    // Queued vertices go out first, while the textures they use still exist on the device.
    VertexBuilder_Flush();
    // Flushing does not unlink or delete a record, so following t->next after it is sound.
    for (GRTexture* t = GR_Texture_First(); t; t = t->next)
        if (all || !(t->flags & GRTEX_EXEMPT)) GR_Texture_Flush(t);
}

// Called from the record code whenever a device texture appears or goes; an id with no slot in use
// is ignored.
void Texture_UpdateGroupStatus(int32_t id)
{
    if (TextureSlot* s = Texture_Find(id)) TextureGroup_UpdateStatus(s->group);
}

void Texture_FreeAll()
{
    // Surfaces hold texture ids: they go first.
    Surface_FreeAll();
    FreeSlots();
    g_pageCount = 0;
}

void Texture_ResetTable()
{
    Surface_FreeAll();
    for (TextureSlot* s : g_slots)
        delete s;
    g_slots.clear();
    g_pageCount = 0;
}

// Counts free slots as well, so this is the upper bound for ids, not the number of live textures.
int32_t Texture_Count()
{
    return int32_t(g_slots.size());
}

int32_t Texture_Allocated()
{
    return int32_t(g_slots.size());
}

int32_t Texture_PageCount()
{
    return g_pageCount;
}

// ---- texture-page entries ----

bool TexturePage_IsHandedOut(const void* entry)
{
    return entry && g_pageEntries.count(reinterpret_cast<uintptr_t>(entry)) != 0;
}

void TexturePage_Register(const TexturePageEntry* entry)
{
    if (entry) g_pageEntries.insert(reinterpret_cast<uintptr_t>(entry));
}

void TexturePage_Unregister(const TexturePageEntry* entry)
{
    g_pageEntries.erase(reinterpret_cast<uintptr_t>(entry));
}

bool TexturePage_ReadChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    DataReader r = chunk.Reader(image);
    OffsetList list = r.PayloadList();
    std::vector<uintptr_t> found;
    found.reserve(list.Count());
    for (uint32_t i = 0; i < list.Count() && r.Ok(); ++i)
        if (const uint8_t* p = r.Pointer(list[i], sizeof(TexturePageEntry)))
        {
            // Entries are read in place as records of 16-bit fields.
            if (uintptr_t(p) % alignof(TexturePageEntry) != 0)
                r.Fail("page entry " + std::to_string(i) + " lies at an odd offset");
            else
                found.push_back(uintptr_t(p));
        }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    // Added only after the whole list has been checked, so a chunk that fails hands out no
    // entries.
    g_pageEntries.insert(found.begin(), found.end());
    return true;
}

const TexturePageEntry* TexturePage_FromValue(int64_t value)
{
    auto* p = reinterpret_cast<const TexturePageEntry*>(uintptr_t(value));
    return value > 0 && TexturePage_IsHandedOut(p) ? p : nullptr;
}

// The flag separates two meanings of null: -1 is a valid "no texture" and sets ok, while a value
// of another kind or an unknown number leaves ok false. Unlike Texture_GetD3D, this may return a
// borrowed fallback texture.
GRTexture* Texture_ResolveValue(const RValue& value, bool& ok)
{
    ok = false;
    int64_t v;
    switch (ValueKind(value.kind))
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Ptr:
    case ValueKind::Bool:
        v = value.ToInt64();
        break;
    default:
        return nullptr;
    }
    if (v == -1)
    {
        ok = true;
        return nullptr;
    }
    int32_t id = -1;
    if (v >= 0 && v < int64_t(g_slots.size()))
        id = int32_t(v);
    else if (const TexturePageEntry* e = TexturePage_FromValue(v))
        id = e->texture;
    else
        return nullptr;
    TextureSlot* s = Texture_GetForDraw(id);
    ok = s != nullptr;
    return s ? s->texture : nullptr;
}

// ---- chunks ----

bool Texture_ReadChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    DataReader r = chunk.Reader(image);
    OffsetList list = r.PayloadList();
    struct Entry
    {
        uint32_t flags, mips, size, width, height, file;
        const uint8_t* blob;
    };
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < list.Count() && r.Ok(); ++i)
    {
        uint64_t at = list[i];
        Entry e{r.U32(at),      r.U32(at + 4), r.U32(at + 8), r.U32(at + 12) & 0xFFFF, r.U32(at + 16) & 0xFFFF,
                r.U32(at + 20), nullptr};
        uint32_t blobAt = r.U32(at + 24);
        // An offset of 0 means the page has no pixels in this chunk; its slot is still created, so
        // that page numbers and ids line up.
        if (blobAt) e.blob = r.Pointer(blobAt, e.size);
        if (blobAt && e.size && !e.blob) break;
        entries.push_back(e);
    }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    std::vector<int32_t> ids;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const Entry& e = entries[i];
        int32_t id = Texture_CreateFromPage(e.blob, e.blob ? e.size : 0, e.flags & 1);
        TextureSlot& s = *g_slots[size_t(id)];
        s.pageIndex = int32_t(i);
        s.fileNumber = int32_t(e.file);
        s.mipLevels = int32_t(e.mips);
        if (s.texture && e.mips)
        {
            s.texture->flags |= GRTEX_WANTS_MIPS;
            s.texture->mipLevels = int32_t(e.mips);
        }
        // With no record to take a size from, the sizes stored in the entry are used.
        if (!s.texture)
            Texture_SetSlotSizes(s, int32_t(e.width), int32_t(e.height), int32_t(e.width), int32_t(e.height));
        ids.push_back(id);
    }
    g_pageCount = int32_t(entries.size());
    // Every page entry's page number becomes the page's texture id, in place.
    if (const DataChunk* pages = g_KeptChunks.texturePages)
    {
        DataReader pr = pages->Reader(image);
        OffsetList pl = pr.PayloadList();
        for (uint32_t i = 0; i < pl.Count() && pr.Ok(); ++i)
        {
            // The write goes into the loaded data itself, so it must happen once per load: a
            // second pass would take the ids for page numbers.
            auto* p = const_cast<uint8_t*>(pr.Pointer(pl[i], sizeof(TexturePageEntry)));
            if (!p) break;
            int16_t page;
            std::memcpy(&page, p + 20, 2);
            if (page < 0 || size_t(page) >= ids.size())
            {
                g_MainConsole->Output("what!!!!\n");
                continue;
            }
            // Page numbers and ids differ when slots are already taken. With slots 0 and 1 in use,
            // page 0 gets id 2, and each entry that said 0 now says 2.
            int16_t id = int16_t(ids[size_t(page)]);
            std::memcpy(p + 20, &id, 2);
        }
        if (!pr.Ok())
        {
            error = pr.Error();
            return false;
        }
    }
    // Both group steps need every page to have its slot, so they come after the loop that creates
    // them.
    TextureGroup_RemapTextures();
    TextureGroup_AssignTextures();
    return true;
}

bool EmbeddedImage_ReadChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    g_embedded.clear();
    g_embeddedFallback = nullptr;
    DataReader r = chunk.Reader(image);
    // Another version holds no images the runner knows: none are kept and the load goes on.
    if (r.PayloadWord(0) != 1)
    {
        if (r.Ok()) return true;
        error = r.Error();
        return false;
    }
    uint32_t count = r.PayloadWord(1);
    // Two header words are followed by 8 bytes per image, so 3 images need 8 + 24 = 32 bytes. The
    // sum is done in 64 bits, so a huge count cannot wrap around and pass.
    if (!r.Ok() || !r.PayloadHas(8 + uint64_t(count) * 8))
    {
        error = DataError{"EMBI", "the image table runs past the chunk"};
        return false;
    }
    std::vector<EmbeddedImage> images;
    for (uint32_t i = 0; i < count && r.Ok(); ++i)
    {
        EmbeddedImage e;
        // Each image has a name offset and an entry offset: image 0 uses words 2 and 3, image 1
        // words 4 and 5.
        e.name = r.Text(r.PayloadWord(2 + 2 * uint64_t(i)));
        const uint8_t* p = r.Pointer(r.PayloadWord(3 + 2 * uint64_t(i)), 22);
        if (p && uintptr_t(p) % alignof(TexturePageEntry) != 0)
        {
            r.Fail("the page entry of image " + std::to_string(i) + " lies at an odd offset");
            break;
        }
        e.entry = reinterpret_cast<const TexturePageEntry*>(p);
        // Registered like the entries of the page chunk, so that TexturePage_FromValue accepts its
        // address.
        if (e.entry) TexturePage_Register(e.entry);
        images.push_back(e);
    }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    g_embedded = std::move(images);
    return true;
}

// The first match in table order wins. The pointer returned is into g_embedded and ends with the
// next read or clear.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring)
{
    if (!name) return nullptr;
    for (const EmbeddedImage& e : g_embedded)
        if (e.name && (substring ? std::strstr(e.name, name) != nullptr : std::strcmp(e.name, name) == 0)) return &e;
    return nullptr;
}

// Has to run after EmbeddedImage_ReadChunk, which resets the result. Any name that contains the
// text matches.
void EmbeddedImage_FindFallback()
{
    g_embeddedFallback = EmbeddedImage_Find("fallbacktexture", true);
}

const EmbeddedImage* EmbeddedImage_Fallback()
{
    return g_embeddedFallback;
}

void Texture_ClearGameData()
{
    // Requests point at slots: they end first.
    if (g_TextureLoadManager) g_TextureLoadManager->Shutdown();
    // Surfaces hold texture ids of the table: the last game's surfaces go with it, and the next game's are counted
    // from 0 again.
    Surface_ForgetGame();
    FreeSlots();
    g_pageCount = 0;
    // The addresses belong to the game that is ending; left here, they would let an old number
    // pass as a valid entry.
    g_pageEntries.clear();
    g_embedded.clear();
    g_embeddedFallback = nullptr;
    TextureGroup_Clear();
}
