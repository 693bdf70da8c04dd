// The sprite record: frames, cull radius, bounding box, owned textures and entries, masks.
#include "Resource/Sprite_Record.h"

#include "Platform/Console.h"
#include "Resource/Skeleton.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Sprite/Sprite_Vector.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Brings any frame number into 0..count-1 and drops the fraction: with 4 frames, 5.7 gives 1 and
// -1 gives 3. No frames or a NaN gives 0, so callers must check separately that a frame 0 exists.
int32_t Sprite_WrapFrame(double frame, int32_t count)
{
    if (count <= 0 || !(frame == frame)) return 0;
    double n = std::fmod(frame, double(count));
    // fmod keeps the sign of the frame, so -1 of 4 is still -1 here and needs the count added.
    if (n < 0) n += double(count);
    const int32_t k = int32_t(n);
    // A tiny negative remainder plus the count can round up to the count itself, for example
    // -1e-20 + 4 = 4, which would index one past the end.
    return k >= count ? 0 : k;
}

CSprite::CSprite() = default;

CSprite::~CSprite()
{
    Clear();
}

// The pointer array always belongs to the sprite, but the entries in it only when m_ownsEntries is
// set; those of the game file are left alone. Owned entries leave the texture table before they
// are deleted, so it keeps no pointer to freed memory.
void CSprite::FreeEntries()
{
    if (m_ownsEntries && m_entries)
    {
        // The count is kept apart from m_bitmapCount because AdoptBitmaps may have changed that
        // since the entries were built.
        for (int32_t i = 0; i < m_ownedEntryCount; ++i)
            if (m_entries[i])
            {
                TexturePage_Unregister(m_entries[i]);
                delete m_entries[i];
            }
    }
    delete[] m_entries;
    m_entries = nullptr;
    m_ownedEntryCount = 0;
    m_ownsEntries = false;
    m_entriesChecked = false;
}

// Returns the record to an empty bitmap sprite. Freed pointers are nulled and their counts zeroed,
// so the destructor can run this again after an explicit call.
void CSprite::Clear()
{
    delete m_vector;
    m_vector = nullptr;
    FreeEntries();
    for (int32_t i = 0; i < m_bitmapCount; ++i)
        delete m_bitmaps[i];
    delete[] m_bitmaps;
    m_bitmaps = nullptr;
    m_bitmapCount = 0;
    m_sequenceData = nullptr;
    delete m_skeleton;
    m_skeleton = nullptr;
    // Goes through the setter so that the collector's proxy is detached; otherwise it would keep
    // pointing at this sprite.
    SetNineSlice(nullptr);
    for (int32_t i = 0; i < m_textureCount; ++i)
        if (m_textures[i] >= 0) Texture_Free(m_textures[i]);
    delete[] m_textures;
    m_textures = nullptr;
    m_textureCount = 0;
    m_bboxLeft = m_bboxTop = m_bboxRight = m_bboxBottom = 0;
    m_width = m_height = 1;
    m_xOrigin = m_yOrigin = 0;
    m_transparent = m_precise = m_preload = true;
    m_smooth = false;
    m_bboxMode = 0;
    m_frameCount = 0;
    FreeMasks();
    // Only forgotten, not freed: the sprite table owns the string.
    m_name = nullptr;
    m_index = 0;
    m_kind = SPRITE_KIND_BITMAP;
}

// Gives the entry for any frame number, wrapped, or null. The first call checks all the entries
// and nulls the rejected ones in place, so later calls cost only the lookup.
const TexturePageEntry* CSprite::Entry(int32_t frame)
{
    if (!m_entries || m_frameCount <= 0 || m_kind == SPRITE_KIND_SKELETON) return nullptr;
    if (!m_entriesChecked)
    {
        // Entries of the game file are used only when the texture table handed them out (read from "TPAG").
        if (!m_ownsEntries)
            for (int32_t i = 0; i < m_frameCount; ++i)
                if (m_entries[i] && !TexturePage_IsHandedOut(m_entries[i])) m_entries[i] = nullptr;
        m_entriesChecked = true;
    }
    return m_entries[Sprite_WrapFrame(frame, m_frameCount)];
}

// The result has two meanings: the address of an entry when the sprite has entries, otherwise a
// texture id. -1 means neither.
int64_t CSprite::GetTexturePageEntry(int32_t frame)
{
    if (m_kind == SPRITE_KIND_VECTOR || m_frameCount <= 0) return -1;
    if (m_entries)
    {
        const TexturePageEntry* e = Entry(frame);
        return e ? int64_t(reinterpret_cast<uintptr_t>(e)) : -1;
    }
    if (!m_textures || m_textureCount <= 0) return -1;
    // Wrapping by the smaller count keeps the index inside the texture array: with 5 frames but 3
    // textures, frame 4 uses texture 1.
    return m_textures[Sprite_WrapFrame(frame, std::min(m_frameCount, m_textureCount))];
}

int32_t CSprite::FrameTexture(int32_t frame)
{
    if (m_entries)
    {
        const TexturePageEntry* e = Entry(frame);
        return e ? e->texture : -1;
    }
    if (!m_textures || m_textureCount <= 0 || m_frameCount <= 0) return -1;
    return m_textures[Sprite_WrapFrame(frame, std::min(m_frameCount, m_textureCount))];
}

// The radius is the distance from the origin to the farthest corner, rounded up. A 32 x 32 sprite
// with origin (16, 16) has squares of 512, a root of about 22.6 and a radius of 23.
void CSprite::ComputeCullRadius()
{
    // The distances from the origin to the corners in doubles: a damaged entry's size and origin (each a full 32-bit
    // word) reach 2^32 apart, whose square no 64-bit integer holds.
    const double ox = m_xOrigin, oy = m_yOrigin, rx = double(m_width) - ox, by = double(m_height) - oy;
    const double squares[4] = {ox * ox + oy * oy, rx * rx + oy * oy, ox * ox + by * by, rx * rx + by * by};
    float r = 0;
    for (double s : squares)
        r = std::max(r, std::ceil(std::sqrt(float(s))));
    // As a float the limit is 2^31, which does not fit in int32_t, so large values are clamped
    // before the conversion.
    m_cullRadius = r >= 2147483647.0f ? 2147483647 : int32_t(r);
}

// Mode 0 is automatic, 1 the full image and 2 manual. The cull radius is renewed in every mode,
// because it depends on size and origin and not on the box.
void CSprite::ComputeBoundingBox()
{
    ComputeCullRadius();
    if (m_bboxMode == 2) return;
    if (!m_transparent || m_bboxMode == 1)
    {
        m_bboxLeft = m_bboxTop = 0;
        // Right and bottom are the last pixel inside the box, so a width of 32 gives 31.
        m_bboxRight = float(m_width - 1);
        m_bboxBottom = float(m_height - 1);
    }
    if (m_frameCount == 0)
    {
        m_bboxLeft = m_bboxTop = m_bboxRight = m_bboxBottom = 0;
        return;
    }
    if (m_kind == SPRITE_KIND_VECTOR || m_bboxMode == 1) return;
    // Automatic: the union of the frames' opaque bounds. Records on the game's pages keep the box of the file.
    if (m_bitmapCount <= 0) return;
    // The box starts inside out so that the first frame replaces every side. At width 32, left
    // starts at 31 and right at 0; frames covering 4..20 and 2..10 give 2..20.
    float l = float(m_width - 1), t = float(m_height - 1), r = 0, b = 0;
    for (int32_t i = 0; i < m_bitmapCount; ++i)
    {
        if (!m_bitmaps[i]) continue;
        const OpaqueBounds o = m_bitmaps[i]->GetOpaqueBounds();
        l = std::min(l, o.left);
        t = std::min(t, o.top);
        r = std::max(r, o.right);
        b = std::max(b, o.bottom);
    }
    m_bboxLeft = l;
    m_bboxTop = t;
    m_bboxRight = r;
    m_bboxBottom = b;
}

void CSprite::SetManualBBox(float left, float top, float right, float bottom)
{
    if (m_bboxMode != 2) return;
    m_bboxLeft = left;
    m_bboxTop = top;
    m_bboxRight = right;
    m_bboxBottom = bottom;
}

// Changing to mode 2 keeps the current box as a starting point. SetManualBBox works only in that
// mode, so the mode has to be set first.
void CSprite::SetBBoxMode(int32_t mode)
{
    if (mode < 0 || mode > 2 || mode == m_bboxMode) return;
    m_bboxMode = mode;
    ComputeBoundingBox();
}

void CSprite::CreateTextures()
{
    // The old ids are set to -1 as they are freed, because a sprite drawing from the game's pages
    // returns below with its array still in place.
    for (int32_t i = 0; i < m_textureCount; ++i)
        if (m_textures[i] >= 0)
        {
            Texture_Free(m_textures[i]);
            m_textures[i] = -1;
        }
    if (DrawsFromGamePages()) return;
    delete[] m_textures;
    m_textures = nullptr;
    m_textureCount = 0;
    if (m_bitmapCount <= 0) return;
    m_textures = new int32_t[size_t(m_bitmapCount)];
    m_textureCount = m_bitmapCount;
    for (int32_t i = 0; i < m_bitmapCount; ++i)
    {
        m_textures[i] = Texture_CreateFromBitmap(m_bitmaps[i]);
        if (m_preload && m_textures[i] >= 0) Texture_Preload(m_textures[i]);
    }
}

// Gives each bitmap an entry spanning its whole texture, with crop and frame both at the bitmap's
// size. Run it after CreateTextures: the texture ids are copied here, and a frame without one gets
// -1.
void CSprite::BuildTexturePageEntries()
{
    if (DrawsFromGamePages()) return;
    FreeEntries();
    if (m_bitmapCount <= 0) return;
    m_entries = new const TexturePageEntry*[size_t(m_bitmapCount)];
    for (int32_t i = 0; i < m_bitmapCount; ++i)
    {
        auto* e = new TexturePageEntry{};
        const CBitmap32* b = m_bitmaps[i];
        const int16_t w = b ? int16_t(b->width) : 0, h = b ? int16_t(b->height) : 0;
        e->width = e->cropWidth = e->frameWidth = w;
        e->height = e->cropHeight = e->frameHeight = h;
        e->texture = int16_t(i < m_textureCount ? m_textures[i] : -1);
        TexturePage_Register(e);
        m_entries[i] = e;
    }
    m_ownsEntries = true;
    m_ownedEntryCount = m_bitmapCount;
    m_entriesChecked = true;
}

// Takes over the array and the bitmaps in it, which are later freed with delete[] and delete.
// Textures, entries and the bounding box are not renewed here.
void CSprite::AdoptBitmaps(CBitmap32** bitmaps, int32_t count)
{
    for (int32_t i = 0; i < m_bitmapCount; ++i)
        delete m_bitmaps[i];
    delete[] m_bitmaps;
    m_bitmaps = bitmaps;
    m_bitmapCount = count;
    m_frameCount = count;
}

// Generated masks win over those of the file. Without per-frame masks every frame uses the first
// one. File masks lie one after another: at height 10 and a stride of 4 bytes, frame 2 starts at
// byte 80.
const uint8_t* CSprite::GetMask(int32_t frame) const
{
    if (m_generatedMasksPresent && m_generatedMasks && m_generatedMaskCount > 0)
    {
        const int32_t i = m_perFrameMasks ? Sprite_WrapFrame(frame, m_generatedMaskCount) : 0;
        return m_generatedMasks[i].bits;
    }
    if (m_fileMasks && m_fileMaskCount > 0)
    {
        const int32_t i = m_perFrameMasks ? Sprite_WrapFrame(frame, m_fileMaskCount) : 0;
        return m_fileMasks + size_t(i) * size_t(m_height) * size_t(MaskStride());
    }
    return nullptr;
}

// Frees the generated masks only, so GetMask falls back to the file's masks if there are any.
void CSprite::FreeMasks()
{
    for (int32_t i = 0; i < m_generatedMaskCount; ++i)
        delete[] m_generatedMasks[i].bits;
    delete[] m_generatedMasks;
    m_generatedMasks = nullptr;
    m_generatedMaskCount = 0;
    m_generatedMasksPresent = false;
}
