// Run-time sprites: loading from files and URLs, strips, bitmaps, copies, merges, alpha and read-back.
#include "Sprite/Sprite_Edit.h"

#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Surface.h"
#include "Instance/Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Support/Async.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Resource/Skeleton.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Sprite/Sprite_Vector.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Support/DS_Map.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// Creates and changes sprite records while the program runs. Local image files and downloads both
// go through LoadBytes, which decodes the image and lets LoadFromPixels cut it into frame bitmaps;
// Rebuild then derives textures, page entries, box and masks from them. A URL load has two steps:
// Fetch hands a SpriteAsyncLoad to the replaceable request function, and the completion callback
// later finds the slot again by its index. Frame bitmaps belong to their sprite, while page
// entries may be shared with the game's data, so copying and duplicating treat the two
// differently.
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsUrl(const char* name)
{
    return StartsWith(name, "http://") || StartsWith(name, "https://");
}

// The file's path: the save area first, then the program side; "" when it is in neither.
std::string Resolve(const char* name)
{
    char path[1024];
    if (LoadSave_SaveFileExists(name) && LoadSave_ResolveSavePath(path, sizeof path, name) == 0 && path[0]) return path;
    if (LoadSave_BundleFileExists(name) && LoadSave_ResolveBundlePath(path, sizeof path, name) == 0 && path[0])
        return path;
    return std::string();
}

// Decoded pixels (bytes red, green, blue, alpha; new[]) of PNG, GIF or JPEG bytes, or null.
uint32_t* Decode(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height)
{
    // The leading bytes choose the decoder, not the file extension, so downloads and misnamed
    // files work alike. The size is tested first so that short data is not read past its end.
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ReadJPEG(bytes, size, width, height);
    if (size >= 4 && std::memcmp(bytes, "GIF8", 4) == 0) return ReadGIF(bytes, size, width, height);
    if (size >= 4 && bytes[0] == 0x89 && std::memcmp(bytes + 1, "PNG", 3) == 0)
        return Image_DecodePNG(bytes, size, width, height, false);
    return nullptr;
}

// A converted copy of a bitmap: plain, or with the background removed (and smoothed) as asked.
CBitmap32* Convert(const CBitmap32* source, bool removeBack, bool smooth, bool plain)
{
    // plain wins over removeBack. The source is left untouched, and the caller owns the copy.
    CBitmap32* copy = CBitmap32::CreateCopy(source);
    if (!plain && removeBack && copy->valid) copy->RemoveBackground(smooth);
    return copy;
}

// Reads the whole file (save area first, then program side); null when missing.
char* ReadWhole(const char* name, int32_t& size)
{
    size = 0;
    if (char* data = LoadSave_ReadSaveFile(name, &size)) return data;
    return LoadSave_ReadBundleFile(name, &size);
}

void LoadFailed(const char* url)
{
    g_DebugConsole->Output("Failed to decode data in Sprite_Add %s\n", url);
}

// Bytes that do not decode return before the record is touched, so a failed load leaves the sprite
// as it was. LoadFromPixels copies the pixels, which is why they are freed here whatever it
// returns.
bool LoadBytes(CSprite& s, const uint8_t* bytes, size_t size, int32_t frames, bool precise, bool removeBack,
               bool smooth, int32_t xOrigin, int32_t yOrigin)
{
    int32_t w = 0, h = 0;
    uint32_t* pixels = Decode(bytes, size, w, h);
    if (!pixels) return false;
    const bool ok = s.LoadFromPixels(pixels, w, h, frames, precise, removeBack, smooth, xOrigin, yOrigin, !removeBack);
    delete[] pixels;
    return ok;
}

// ---- URL loads ----

// The circle a failed URL load shows with the placeholder option.
void Placeholder(int32_t index)
{
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    const int32_t surface = Surface_Create(64, 64);
    if (surface < 0) return;
    if (Surface_SetTarget(0, surface))
    {
        // Cleared to alpha 0 first, so the area around the circle is transparent in the grabbed
        // bitmap.
        Draw_ClearAlpha(0, 0.0f);
        Draw_Circle(32, 32, 32, false);
        // The target is reset before the grab, and the surface is freed on both paths, whether or
        // not it could be made the target.
        Surface_ResetTarget();
        if (CBitmap32* b = Sprite_GrabSurface(surface, 0, 0, 64, 64))
        {
            s->CreateFromBitmap(b, true, true, true, false, 0, 0, false);
            delete b;
        }
    }
    Surface_Free(surface);
}

// Shared body of the two completion callbacks. The map is built before success is judged, so a
// failed download still raises the event with its details. "status" tells just whether bytes
// arrived: a 404 reply with a body gives status 0 and http_status 404, and the slot is not filled
// from it.
int32_t ImageLoaded(HTTP_REQ_CONTEXT* request, void* user, int32_t* map, bool placeholder)
{
    const SpriteAsyncLoad& load = *static_cast<SpriteAsyncLoad*>(user);
    const int32_t received = request->bytesReceived.load();
    const DsMapTriple triples[] = {
        {"filename", 0, request->url ? request->url : ""},
        {"id", double(load.index), nullptr},
        {"http_status", double(request->httpStatus), nullptr},
        {"status", received > 0 ? 0.0 : -1.0, nullptr},
    };
    if (map) *map = DsMap_Create(4, triples);
    // Looked up by index now, because the sprite may have been removed while the download ran; a
    // null record skips both the fill and the placeholder.
    CSprite* s = Sprite_Get(load.index);
    if (request->httpStatus != 200 || received <= 0 || !s)
    {
        if (placeholder && s) Placeholder(load.index);
        return ASYNC_EVENT_IMAGE_LOADED;
    }
    if (!Sprite_CompleteAsyncLoad(load, request->data, received)) LoadFailed(request->url ? request->url : "");
    return ASYNC_EVENT_IMAGE_LOADED;
}

// Default request function: it refuses by returning a negative value, which makes Fetch free its
// load record.
int32_t NoUrlRequest(const char*, const char*, const char*, const void*, int32_t, AsyncProcessFn, AsyncCleanupFn, void*)
{
    return -1;
}

// Never null, since Sprite_SetUrlRequest turns null into NoUrlRequest; Fetch can therefore call it
// without a test.
SpriteUrlRequest g_urlRequest = NoUrlRequest;

// The load record changes hands when the request is accepted: from then on Sprite_AsyncLoadCleanup
// deletes it. A negative result means no cleanup will follow, so it is deleted here.
void Fetch(const char* url, int32_t index, int32_t frames, int32_t xOrigin, int32_t yOrigin, int32_t options,
           bool placeholder)
{
    auto* load = new SpriteAsyncLoad{index, frames, xOrigin, yOrigin, options};
    if (g_urlRequest(url, "GET", nullptr, nullptr, 0,
                     placeholder ? &Sprite_AsyncLoadProcessOrPlaceholder : &Sprite_AsyncLoadProcess,
                     &Sprite_AsyncLoadCleanup, load) < 0)
        delete load;
}

// Packs the three flags for the wait; precise with smooth gives 1 | 4 = 5.
// Sprite_CompleteAsyncLoad unpacks them with the same constants.
int32_t Options(bool precise, bool removeBack, bool smooth)
{
    return (precise ? SPRITE_LOAD_PRECISE : 0) | (removeBack ? SPRITE_LOAD_REMOVE_BACK : 0) |
           (smooth ? SPRITE_LOAD_SMOOTH : 0);
}

} // namespace

// ---- CSprite ----

void CSprite::ClearKeepingSlot()
{
    // The name and index tie the record to its table slot, so they are held across Clear and put
    // back; a reload must not change which slot this is.
    const char* name = m_name;
    const int32_t index = m_index;
    Clear();
    m_name = name;
    m_index = index;
}

bool CSprite::LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t frames, bool precise,
                             bool removeBack, bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepBack)
{
    ClearKeepingSlot();
    m_transparent = removeBack;
    m_smooth = smooth;
    if (!pixels || width <= 0 || height <= 0)
    {
        g_DebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return true;
    }
    // A frame count of zero or less means a single frame, which also keeps the division below
    // valid.
    if (frames <= 0) frames = 1;
    // Adopt takes over the buffer it is given, so it gets a private copy; the caller's pixels stay
    // the caller's.
    auto* copy = new uint32_t[size_t(width) * size_t(height)];
    std::memcpy(copy, pixels, size_t(width) * size_t(height) * 4);
    CBitmap32* whole = CBitmap32::Adopt(copy, width, height);
    // The background is removed from the whole strip before the cut, not frame by frame.
    if (!keepBack && removeBack) whole->RemoveBackground(smooth);
    // Integer division drops leftover columns on the right: a strip 130 wide with 4 frames gives
    // frames of 32, and the last 2 columns are unused.
    m_width = width / frames;
    m_height = height;
    auto** bitmaps = new CBitmap32*[size_t(frames)];
    for (int32_t i = 0; i < frames; ++i)
        bitmaps[i] = CBitmap32::CreatePart(whole, i * m_width, 0, m_width, m_height);
    delete whole;
    AdoptBitmaps(bitmaps, frames);
    // These fields are set before Rebuild because the mask step reads m_precise, and the box step
    // should find its mode in place.
    m_bboxMode = 0;
    m_preload = true;
    m_precise = precise;
    m_xOrigin = xOrigin;
    m_yOrigin = yOrigin;
    Rebuild();
    return true;
}

// The order matters: page entries refer to textures, so the textures come first. Masks come last
// and are made from the bitmaps. Callers must have the bitmaps, sizes and flags in place
// beforehand.
void CSprite::Rebuild()
{
    CreateTextures();
    BuildTexturePageEntries();
    ComputeBoundingBox();
    CreatePreciseMasks();
}

bool CSprite::LoadFromFile(const char* path, int32_t frames, bool precise, bool removeBack, bool smooth,
                           int32_t xOrigin, int32_t yOrigin)
{
    const size_t n = std::strlen(path);
    // n > 4 guarantees the five characters that path + n - 5 steps back over.
    if (n > 4 && strcasecmp(path + n - 5, ".json") == 0)
    {
        auto* skeleton = new CSkeletonSprite();
        // The skeleton is loaded into a separate object and the record is cleared just once that
        // is valid, so a bad skeleton file does not destroy the present sprite.
        if (skeleton->LoadFromFile(path) && skeleton->IsValid())
        {
            ClearKeepingSlot();
            m_skeleton = skeleton;
            m_frameCount = kSkeletonFrameCount;
            m_kind = SPRITE_KIND_SKELETON;
            return true;
        }
        delete skeleton; // read on as an image
    }
    int32_t size = 0;
    char* data = ReadWhole(path, size);
    if (!data) return false;
    const bool ok = LoadBytes(*this, reinterpret_cast<const uint8_t*>(data), size_t(size), frames, precise, removeBack,
                              smooth, xOrigin, yOrigin);
    // The buffer comes from the file layer and is returned through MemoryManager_Free, not
    // delete[].
    MemoryManager_Free(data);
    return ok;
}

void CSprite::CreateFromBitmap(const CBitmap32* bitmap, bool precise, bool removeBack, bool smooth, bool preload,
                               int32_t xOrigin, int32_t yOrigin, bool plain)
{
    // The bitmap stays the caller's; the sprite keeps a converted copy as its single frame, and
    // box and masks are derived anew in mode 0.
    ClearKeepingSlot();
    m_width = bitmap ? bitmap->width : 1;
    m_height = bitmap ? bitmap->height : 1;
    m_bboxMode = 0;
    m_precise = precise;
    m_transparent = removeBack;
    m_smooth = smooth;
    m_preload = preload;
    m_xOrigin = xOrigin;
    m_yOrigin = yOrigin;
    AdoptBitmaps(
        new CBitmap32* [1] { Convert(bitmap, removeBack, smooth, plain) }, 1);
    Rebuild();
}

// Takes ownership of the bitmap and may resize it, since all frames share one size. It leaves
// m_frameCount, textures and entries alone; the caller brings them up to date.
void CSprite::AppendBitmap(CBitmap32* bitmap)
{
    if (bitmap->width != m_width || bitmap->height != m_height) bitmap->Resize(m_width, m_height);
    auto** bitmaps = new CBitmap32*[size_t(m_bitmapCount + 1)];
    for (int32_t i = 0; i < m_bitmapCount; ++i)
        bitmaps[i] = m_bitmaps[i];
    bitmaps[m_bitmapCount] = bitmap;
    // Just the old pointer array goes; the bitmaps it pointed to now hang on the new one.
    delete[] m_bitmaps;
    m_bitmaps = bitmaps;
    ++m_bitmapCount;
}

void CSprite::AddFromBitmap(const CBitmap32* bitmap, bool removeBack, bool smooth, bool plain)
{
    // The first frame sets the sprite's size. If it is 32 x 32, a later bitmap of 64 x 48 is
    // resized to 32 x 32 by AppendBitmap.
    if (m_frameCount <= 0 && bitmap)
    {
        m_width = bitmap->width;
        m_height = bitmap->height;
    }
    AppendBitmap(Convert(bitmap, removeBack, smooth, plain));
    m_frameCount = m_bitmapCount;
    // The present entries are released before Rebuild makes a new set for the longer frame list.
    FreeEntries();
    Rebuild();
}

bool CSprite::Merge(const CSprite* source)
{
    if (!source) return false;
    if (m_frameCount <= 0)
    {
        m_width = source->m_width;
        m_height = source->m_height;
    }
    // Frames are joined as bitmaps, so a sprite that still draws from the game's pages must first
    // be duplicated, which reads its frames back.
    if (m_bitmapCount <= 0)
    {
        Error_Report("sprite_merge() requires the destination sprite to have been duplicated");
        return false;
    }
    if (source->m_bitmapCount <= 0)
    {
        Error_Report("sprite_merge() requires the source sprite to have been duplicated");
        return false;
    }
    // The count is taken before the loop because source may be this very sprite: each append would
    // raise m_bitmapCount and the loop would never end. For the same reason source->m_bitmaps is
    // read again on each pass, as AppendBitmap replaces the array.
    const int32_t count = source->m_bitmapCount;
    for (int32_t i = 0; i < count; ++i)
        AppendBitmap(CBitmap32::CreateCopy(source->m_bitmaps[i]));
    m_frameCount += source->m_frameCount;
    // A frame without a bitmap has nothing to show, so the total is capped: 4 + 4 frames with 7
    // bitmaps gives 7.
    m_frameCount = std::min(m_frameCount, m_bitmapCount);
    Rebuild();
    return true;
}

bool CSprite::SetAlphaFromSprite(const CSprite* source)
{
    // A missing or empty source leaves nothing to apply and is not reported as an error.
    if (!source || source->m_frameCount <= 0) return true;
    if (DrawsFromGamePages() || m_bitmapCount <= 0)
    {
        Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
        return false;
    }
    if (source->DrawsFromGamePages() || source->m_bitmapCount <= 0)
    {
        Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
        return false;
    }
    for (int32_t i = 0; i < m_bitmapCount; ++i)
    {
        CBitmap32* b = m_bitmaps[i];
        // A shorter source repeats: with 3 source frames, destination frame 4 takes its alpha from
        // source frame 1.
        const CBitmap32* a = source->m_bitmaps[i % source->m_bitmapCount];
        if (!b || !a || !b->valid || !a->valid) continue;
        // Just the overlapping top-left area changes; destination pixels beyond the source keep
        // their alpha.
        const int32_t w = std::min(a->width, b->width), h = std::min(a->height, b->height);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                uint32_t& p = b->pixels[size_t(y) * size_t(b->width) + size_t(x)];
                const uint32_t q = a->pixels[size_t(y) * size_t(a->width) + size_t(x)];
                // The source's brightness, not its alpha, is the new limit. A source pixel of 255,
                // 128, 0 gives 383 / 3 = 127, so a destination alpha of 200 drops to 127 while one
                // of 90 stays. Alpha is never raised.
                const uint32_t mean = ((q & 0xFF) + ((q >> 8) & 0xFF) + ((q >> 16) & 0xFF)) / 3;
                p = (p & 0x00FFFFFFu) | (std::min(p >> 24, mean) << 24);
            }
    }
    // Unlike Rebuild, this leaves box and masks alone, so the collision shape does not follow the
    // new alpha.
    CreateTextures();
    BuildTexturePageEntries();
    return true;
}

// The source must be another record: this one is cleared before the source's fields are read.
// Sprite_Assign returns early for equal indices for that reason. A source of another kind leaves
// this sprite unchanged.
void CSprite::CopyFrom(const CSprite* source)
{
    if (!source || source->m_kind != SPRITE_KIND_BITMAP) return;
    ClearKeepingSlot();
    m_width = source->m_width;
    m_height = source->m_height;
    // The box is copied rather than computed, so one set by hand survives.
    m_bboxLeft = source->m_bboxLeft;
    m_bboxTop = source->m_bboxTop;
    m_bboxRight = source->m_bboxRight;
    m_bboxBottom = source->m_bboxBottom;
    m_transparent = source->m_transparent;
    m_smooth = source->m_smooth;
    m_preload = source->m_preload;
    m_bboxMode = source->m_bboxMode;
    m_precise = source->m_precise;
    m_xOrigin = source->m_xOrigin;
    m_yOrigin = source->m_yOrigin;
    m_frameCount = source->m_frameCount;
    m_cullRadius = source->m_cullRadius;
    if (source->m_entries && !source->m_ownsEntries)
    {
        // Shares the game's entries: a copy of the array, the entries themselves stay the file's.
        m_entries = new const TexturePageEntry*[size_t(source->m_frameCount)];
        std::memcpy(m_entries, source->m_entries, sizeof(TexturePageEntry*) * size_t(source->m_frameCount));
        m_ownsEntries = false;
        m_entriesChecked = source->m_entriesChecked;
    }
    if (source->m_bitmapCount > 0)
    {
        auto** bitmaps = new CBitmap32*[size_t(source->m_bitmapCount)];
        for (int32_t i = 0; i < source->m_bitmapCount; ++i)
            bitmaps[i] = CBitmap32::CreateCopy(source->m_bitmaps[i]);
        // AdoptBitmaps sets the frame count from the number of bitmaps; the source's own count is
        // put back afterwards in case the two differ.
        const int32_t frames = m_frameCount;
        AdoptBitmaps(bitmaps, source->m_bitmapCount);
        m_frameCount = frames;
    }
    CreateTextures();
    // Shared entries were taken over above; building new ones is for a source that owns its
    // entries or has none.
    if (!source->m_entries || source->m_ownsEntries) BuildTexturePageEntries();
    CreatePreciseMasks();
    if (source->m_nineSlice)
    {
        // The copy gets its own nine-slice object, so changing the settings of one sprite does not
        // affect the other.
        auto* copy = new CNineSliceData();
        copy->CopySettings(*source->m_nineSlice);
        SetNineSlice(copy);
    }
}

// All frames or none: the new bitmaps are collected in a separate array, and any frame that cannot
// be read frees them and leaves the present bitmaps in place.
bool CSprite::ReadBackBitmaps()
{
    if (m_kind != SPRITE_KIND_BITMAP || !m_entries || m_frameCount <= 0) return false;
    auto** bitmaps = new CBitmap32*[size_t(m_frameCount)]();
    for (int32_t i = 0; i < m_frameCount; ++i)
    {
        const TexturePageEntry* e = Entry(i);
        TextureSlot* t = e ? Texture_Get(e->texture, true, true, true, false) : nullptr;
        uint8_t* rows = t && t->texture ? GR_Texture_ReadPixels(t->texture, e->x, e->y, e->width, e->height) : nullptr;
        if (!rows)
        {
            for (int32_t k = 0; k < i; ++k)
                delete bitmaps[k];
            delete[] bitmaps;
            return false;
        }
        // k is how many times larger the entry's measures are than the sprite's: cropWidth 128 for
        // a sprite 64 wide gives 2, so a frameWidth of 128 becomes a bitmap 64 wide and an offset
        // of 10 becomes 5. A quotient of 0 counts as 1, which keeps the divisions below valid.
        const int32_t k = m_width > 0 && e->cropWidth / m_width > 0 ? e->cropWidth / m_width : 1;
        const int32_t w = std::max(1, e->frameWidth / k), h = std::max(1, e->frameHeight / k);
        // Filled with 0, so the borders that were trimmed off on the page come back as transparent
        // pixels.
        CBitmap32* b = CBitmap32::CreateFilled(w, h, 0);
        const int32_t ox = e->xOffset / k, oy = e->yOffset / k;
        for (int32_t y = 0; y < e->height; ++y)
            for (int32_t x = 0; x < e->width; ++x)
                if (ox + x >= 0 && ox + x < w && oy + y >= 0 && oy + y < h)
                    std::memcpy(&b->pixels[size_t(oy + y) * size_t(w) + size_t(ox + x)],
                                rows + (size_t(y) * size_t(e->width) + size_t(x)) * 4, 4);
        delete[] rows;
        bitmaps[i] = b;
    }
    // Every frame has been read, so the old bitmaps can go.
    for (int32_t i = 0; i < m_bitmapCount; ++i)
        delete m_bitmaps[i];
    delete[] m_bitmaps;
    m_bitmaps = bitmaps;
    m_bitmapCount = m_frameCount;
    return true;
}

// Returns a copy that the caller must delete, or null when the frame is out of range or has no
// valid bitmap.
CBitmap32* CSprite::GetFrameBitmap(int32_t frame) const
{
    if (m_kind != SPRITE_KIND_BITMAP || frame < 0 || frame >= m_frameCount || frame >= m_bitmapCount ||
        !m_bitmaps[frame] || !m_bitmaps[frame]->valid)
        return nullptr;
    return CBitmap32::CreateCopy(m_bitmaps[frame]);
}

// ---- table operations ----

bool CSprite::LoadVectorFile(const char* path, int32_t xOrigin, int32_t yOrigin)
{
    int32_t size = 0;
    char* data = ReadWhole(path, size);
    if (!data) return false;
    // A negative size becomes 0 before it is widened; as an unsigned 64-bit number it would be
    // enormous.
    const bool ok = Vector_Load(*this, reinterpret_cast<const uint8_t*>(data), uint64_t(size > 0 ? size : 0), xOrigin,
                                yOrigin, false, {});
    MemoryManager_Free(data);
    if (ok) m_kind = SPRITE_KIND_VECTOR;
    return ok;
}

// Null restores the refusing default, which keeps g_urlRequest callable.
void Sprite_SetUrlRequest(SpriteUrlRequest request)
{
    g_urlRequest = request ? request : NoUrlRequest;
}

SpriteUrlRequest Sprite_GetUrlRequest()
{
    return g_urlRequest;
}

int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool removeBack, bool smooth, int32_t xOrigin,
                   int32_t yOrigin, bool placeholder)
{
    if (!name) return -1;
    // The slot is taken before anything is loaded, because a URL load must return its index at
    // once. A local load that fails gives the slot back below.
    const int32_t index = Sprite_AddNew();
    CSprite* s = Sprite_Get(index);
    if (IsUrl(name))
    {
        // The index is returned even when the request is refused; the slot then simply stays
        // empty.
        Fetch(name, index, frames, xOrigin, yOrigin, Options(precise, removeBack, smooth), placeholder);
        return index;
    }
    const std::string path = Resolve(name);
    const size_t n = path.size();
    bool ok = false;
    // The extension selects the vector loader; other files go to LoadFromFile. An empty path,
    // meaning the file was not found, leaves ok false.
    if (n > 4 && strcasecmp(path.c_str() + n - 4, ".qos") == 0)
        ok = s->LoadVectorFile(path.c_str(), xOrigin, yOrigin);
    else if (n > 0)
        ok = s->LoadFromFile(path.c_str(), frames, precise, removeBack, smooth, xOrigin, yOrigin);
    if (!ok)
    {
        Sprite_DropSlot(index);
        return -1;
    }
    return index;
}

bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool removeBack, bool smooth,
                    int32_t xOrigin, int32_t yOrigin)
{
    if (index < 0 || index >= Sprite_TableSize() || !name) return false;
    // Gives an empty slot a record to load into, named after its index: slot 12 becomes
    // "__newsprite12". An existing record is kept.
    const auto ensure = [index]
    {
        if (!Sprite_Get(index))
        {
            char fresh[32];
            std::snprintf(fresh, sizeof fresh, "__newsprite%d", index);
            Sprite_PlaceRecord(index, new CSprite(), fresh);
        }
        return Sprite_Get(index);
    };
    if (IsUrl(name))
    {
        ensure();
        Fetch(name, index, frames, xOrigin, yOrigin, Options(precise, removeBack, smooth), false);
        // False because nothing has been loaded yet; the result arrives with the event.
        return false;
    }
    const std::string path = Resolve(name);
    // Tested before ensure(), so a missing file does not leave a new record in an empty slot.
    if (path.empty()) return false;
    CSprite* s = ensure();
    const bool ok = s->LoadFromFile(path.c_str(), frames, precise, removeBack, smooth, xOrigin, yOrigin);
    // The name is copied into a string first, so that Sprite_Rename is not handed storage
    // belonging to the record it changes.
    const std::string keep = Sprite_GetName(index);
    Sprite_Rename(index, keep.c_str());
    Sprite_MarkInstanceBoundsDirty(index);
    return ok;
}

bool Sprite_Assign(int32_t destination, int32_t source)
{
    CSprite* from = Sprite_Get(source);
    if (!from || destination < 0 || destination >= Sprite_TableSize()) return false;
    if (from->m_kind != SPRITE_KIND_BITMAP) return false; // vector and skeleton data are not copied
    // Must come before CopyFrom, which would clear the record it is reading.
    if (destination == source) return true;
    if (!Sprite_Get(destination))
    {
        char fresh[32];
        std::snprintf(fresh, sizeof fresh, "__newsprite%d", destination);
        Sprite_PlaceRecord(destination, new CSprite(), fresh);
    }
    Sprite_Get(destination)->CopyFrom(from);
    return true;
}

int32_t Sprite_Duplicate(int32_t index)
{
    CSprite* source = Sprite_Get(index);
    if (!source || source->m_kind != SPRITE_KIND_BITMAP) return -1;
    const int32_t copy = Sprite_AddNew();
    source = Sprite_Get(index); // the table may have moved
    CSprite* s = Sprite_Get(copy);
    s->CopyFrom(source);
    // No bitmaps after CopyFrom means the frames live on the game's pages; reading them back makes
    // the duplicate independent. If the read fails, the copy keeps sharing the entries.
    if (s->m_bitmapCount <= 0 && s->ReadBackBitmaps())
    {
        // Own textures and entries now, at the page's scale of the source.
        int32_t scale[1024];
        const int32_t frames = std::min(s->m_frameCount, 1024);
        for (int32_t i = 0; i < frames; ++i)
        {
            const TexturePageEntry* e = s->m_entries[i];
            // The same scale that ReadBackBitmaps derives, saved now because the shared entries
            // are about to be replaced.
            scale[i] = e && s->m_width > 0 && e->cropWidth / s->m_width > 0 ? e->cropWidth / s->m_width : 1;
        }
        // Just the pointer array belongs to the copy; the entries in it are the game's and must
        // not be deleted.
        delete[] s->m_entries;
        s->m_entries = nullptr;
        s->CreateTextures();
        s->BuildTexturePageEntries();
        for (int32_t i = 0; i < frames && i < s->m_ownedEntryCount; ++i)
        {
            // Casting away const is allowed because these entries were just built for this sprite.
            // A bitmap 64 wide with scale 2 gets cropWidth 128 again, so the frame keeps the
            // measures it had on the page.
            auto* e = const_cast<TexturePageEntry*>(s->m_entries[i]);
            e->cropWidth = int16_t(e->cropWidth * scale[i]);
            e->cropHeight = int16_t(e->cropHeight * scale[i]);
            e->frameWidth = e->cropWidth;
            e->frameHeight = e->cropHeight;
        }
        // CopyFrom could make no masks while the sprite had no bitmaps; now it has them.
        s->CreatePreciseMasks();
    }
    return copy;
}

// Two callbacks exist because SpriteAsyncLoad has no field for the placeholder choice; the
// function picked in Fetch carries it.
int32_t Sprite_AsyncLoadProcess(HTTP_REQ_CONTEXT* request, void* user, int32_t* map)
{
    return ImageLoaded(request, user, map, false);
}

int32_t Sprite_AsyncLoadProcessOrPlaceholder(HTTP_REQ_CONTEXT* request, void* user, int32_t* map)
{
    return ImageLoaded(request, user, map, true);
}

void Sprite_AsyncLoadCleanup(HTTP_REQ_CONTEXT* request)
{
    delete static_cast<SpriteAsyncLoad*>(request->userData);
    // Cleared so that a second call deletes null, which does nothing.
    request->userData = nullptr;
}

// The caller owns the returned record until it becomes a request's user data and
// Sprite_AsyncLoadCleanup frees it.
SpriteAsyncLoad* Sprite_ReserveAsyncSlot(int32_t* out, int32_t xOrigin, int32_t yOrigin, int32_t frames,
                                         int32_t options)
{
    const int32_t index = Sprite_AddNew();
    if (out) *out = index;
    return new SpriteAsyncLoad{index, frames, xOrigin, yOrigin, options};
}

bool Sprite_CompleteAsyncLoad(const SpriteAsyncLoad& load, const void* bytes, int32_t size)
{
    // The slot may have been emptied since it was reserved, in which case the bytes are dropped
    // and the result is false.
    CSprite* s = Sprite_Get(load.index);
    if (!s || !bytes || size <= 0) return false;
    const bool ok = LoadBytes(*s, static_cast<const uint8_t*>(bytes), size_t(size), load.frames,
                              (load.options & SPRITE_LOAD_PRECISE) != 0, (load.options & SPRITE_LOAD_REMOVE_BACK) != 0,
                              (load.options & SPRITE_LOAD_SMOOTH) != 0, load.xOrigin, load.yOrigin);
    // The new image may have another size, origin or box, so instances showing it must recompute
    // theirs.
    Sprite_MarkInstanceBoundsDirty(load.index);
    return ok;
}

CBitmap32* Sprite_GrabSurface(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The surface's own grab: the part of the rectangle outside the surface comes as transparent black (logged).
    std::unique_ptr<TBitmap> grabbed(Surface_GrabBitmap(surface, x, y, width, height));
    if (!grabbed) return nullptr;
    CBitmap32* bitmap = CBitmap32::CreateFromTBitmap(grabbed.get(), false, false, true);
    // Callers get a valid bitmap to delete, or null; an invalid one does not leave this function.
    if (bitmap->valid) return bitmap;
    delete bitmap;
    return nullptr;
}

namespace
{

void MarkList(const RoomInstanceList& list, int32_t sprite)
{
    for (CInstance* i = list.first; i; i = i->m_pNext)
        if (i->m_spriteIndex == sprite)
        {
            // Both marks are needed: the flag covers the instance's own box, the call its
            // collision record.
            i->m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
            i->MarkCollisionDirty();
        }
}

} // namespace

void Sprite_MarkInstanceBoundsDirty(int32_t sprite)
{
    // Without a current room there are no instance lists to walk.
    if (!Room_Current) return;
    MarkList(Room_Current->activeInstances, sprite);
    MarkList(Room_Current->deactivatedInstances, sprite);
}
