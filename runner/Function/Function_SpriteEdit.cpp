// The sprite built-ins of the resource family that make, change, save and upload sprites.
#include "Function/Function_Resource.h"
#include "Function/Function_ResourceArgs.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Support/Support_PNGFile.h"
#include "Sequence/Sequence_Sequence.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "Resource/Skeleton.h"
#include "Sprite/Sprite_Edit.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"

#include <memory>

using namespace resource_args;

namespace
{

// The two sprites of a copy or merge: the first error that applies (missing, then vector, then skeleton kinds)
// is raised with the built-in's texts; null pair on an error.
bool Pair(RValue* args, int argc, const char* verb, const char* missing, CSprite*& destination, CSprite*& source)
{
    // Both outputs are written before any check, so the callers may pass uninitialised locals. On
    // a false return they keep whatever was looked up, so callers must go by the return value.
    destination = Sprite_Get(Int(args, argc, 0));
    source = Sprite_Get(Int(args, argc, 1));
    if (!destination || !source)
    {
        // The text goes through "%s", so a percent sign in it would print as it stands and not be
        // read as a format.
        Error_Report("%s", missing);
        return false;
    }
    // The order of the rows is the order of precedence: both vector checks come before the
    // skeleton ones. A skeleton destination with a vector source is therefore reported as a vector
    // source.
    const struct
    {
        const CSprite* sprite;
        int32_t kind;
        const char* text;
    } checks[] = {
        {destination, SPRITE_KIND_VECTOR, "not supported for vector sprites - destination sprite is a vector sprite"},
        {source, SPRITE_KIND_VECTOR, "not supported for vector sprites - source sprite is a vector sprite"},
        {destination, SPRITE_KIND_SKELETON,
         "not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {source, SPRITE_KIND_SKELETON, "not supported for skeleton based sprites - source sprite is a skeleton sprite"},
    };
    // The loop leaves at the first match, so a call raises at most one error even when both
    // sprites are of a refused kind.
    for (const auto& c : checks)
        if (c.sprite->m_kind == c.kind)
        {
            Error_Report("%s: %s", verb, c.text);
            return false;
        }
    return true;
}

// Uploads (prefetch) or drops (flush) a bitmap sprite's textures; the texture group of the last one uploaded.
int32_t Textures(CSprite& s, bool prefetch)
{
    // Stays -1 when nothing was uploaded, which is how FlushOrPrefetch knows there is no group
    // status to update.
    int32_t group = -1;
    for (int32_t i = 0; i < s.m_frameCount; ++i)
    {
        const int32_t id = s.FrameTexture(i);
        if (id < 0) continue;
        TextureSlot* slot = prefetch ? Texture_Get(id, true, true, false, false) : Texture_Find(id);
        // Borrowed slots are passed over in both directions, so a texture that is only lent to the
        // sprite is neither uploaded nor dropped through it.
        if (!slot || !slot->texture || slot->borrowed) continue;
        if (prefetch)
        {
            // Overwritten on each upload: frames in groups 2, 2 and 5 return 5, and that is the
            // one group whose status the caller then updates.
            group = slot->group;
            GR_Texture_Prefetch(slot->texture);
        }
        else
            GR_Texture_Flush(slot->texture);
    }
    return group;
}

// One sprite of the flush and prefetch forms; 0 for a bitmap sprite, -1 otherwise (told on the console).
double FlushOrPrefetch(const char* name, int32_t index, bool prefetch)
{
    CSprite* s = Sprite_Get(index);
    // A missing sprite is told on the console but answers 0, the same as success, so Multi does
    // not count it as a refusal.
    if (!s)
    {
        g_DebugConsole->Output("%s: Sprite id %d not found\n", name, index);
        return 0;
    }
    if (s->m_kind == SPRITE_KIND_VECTOR)
    {
        g_DebugConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", name, index);
        return -1;
    }
    if (s->m_kind == SPRITE_KIND_SKELETON)
    {
        // The atlas pages; every page uploaded updates its group's status.
        if (!s->m_skeleton || !s->m_skeleton->Data())
        {
            g_DebugConsole->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", name, index);
            return -1;
        }
        // A page with a bad texture id is reported and skipped; the pages after it are still
        // handled.
        for (int32_t p = 0; p < s->m_skeleton->GetAtlasPageCount(); ++p)
        {
            const int32_t id = s->m_skeleton->GetAtlasPageTexture(p);
            if (id < 0)
            {
                g_DebugConsole->Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", name, index);
                continue;
            }
            TextureSlot* slot = prefetch ? Texture_Get(id, true, true, false, false) : Texture_Find(id);
            if (!slot || !slot->texture || slot->borrowed) continue;
            if (!prefetch)
            {
                GR_Texture_Flush(slot->texture);
                continue;
            }
            GR_Texture_Prefetch(slot->texture);
            TextureGroup_UpdateStatus(slot->group);
        }
        // Skeleton sprites answer -1 even when all their pages were handled, so one of them in an
        // array is enough to make the result of Multi -1.
        return -1;
    }
    const int32_t group = Textures(*s, prefetch);
    // Runs once after all frames, where the skeleton branch updates page by page. A flush, or a
    // prefetch that uploaded nothing, skips it.
    if (prefetch && group >= 0) TextureGroup_UpdateStatus(group);
    return 0;
}

// The array forms of flush and prefetch. The result is set to -1 first, so both early returns
// leave the failure value in place without setting it again.
void Multi(const char* name, RValue* args, int argc, RValue& result, bool prefetch)
{
    result.SetReal(-1);
    RValue* list = Builtin_ArgArray(args, argc, 0);
    if (!list || !list->Is(ValueKind::Array))
    {
        g_DebugConsole->Output("%s: parameter should be array of sprite indices\n", name);
        return;
    }
    // A value can be of the array kind and still carry no array, so the pointer is tested before
    // the loop reads a length from it.
    if (!list->pArray)
    {
        g_DebugConsole->Output("%s: array parameter invalid\n", name);
        return;
    }
    // The vertex flush comes before the first texture is dropped, once for the whole array;
    // F_SpriteFlush keeps the same order for one sprite. A prefetch drops nothing and does without
    // it.
    if (!prefetch) VertexBuilder_Flush();
    // Every element is handled; a vector or skeleton sprite that could not be leaves the result at -1.
    bool refused = false;
    // The |= calls FlushOrPrefetch on every pass, where a short-circuiting || would stop calling
    // it after the first refusal. For a bitmap, a vector and another bitmap sprite all three calls
    // are made and the result is -1.
    for (int32_t i = 0; i < Array_GetLength(list->pArray); ++i)
        refused |= FlushOrPrefetch(name, Array_GetElement(list->pArray, i)->ToInt32(), prefetch) < 0;
    // An empty array never enters the loop and so answers 0.
    result.SetReal(refused ? -1 : 0);
}

} // namespace

void F_SpriteCollisionMask(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CSprite* s = Sprite_Get(Int(args, argc, 0));
    // The frame count is tested before the kind, so a sprite without frames returns silently
    // whatever its kind is.
    if (!s || s->m_frameCount <= 0) return;
    if (s->m_kind != SPRITE_KIND_BITMAP)
    {
        Error_Report("sprite_collision_mask: not supported for vector sprites");
        return;
    }
    // Script flags in these built-ins count as set only above 0; 0 and negative numbers both mean
    // off.
    const bool separate = Float(args, argc, 1) > 0;
    const int32_t mode = Int(args, argc, 2);
    const float l = Float(args, argc, 3), t = Float(args, argc, 4), r = Float(args, argc, 5), b = Float(args, argc, 6);
    const int32_t kind = Int(args, argc, 7);
    const int32_t tolerance = Int(args, argc, 8);
    // Every kind except 1 marks the sprite as precise. The flag is stored before the mask call
    // below.
    s->m_precise = kind != 1;
    // The shift moves the low eight bits of the tolerance into the top byte: 128 becomes
    // 0x80000000, while 256 leaves 0. The cast comes first so that the shift works on an unsigned
    // value and cannot run into the sign bit.
    s->SetCollisionMask(separate, mode, l, t, r, b, kind, uint32_t(tolerance) << 24);
}

void F_SpriteSetOffset(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    const int32_t index = Int(args, argc, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    s->m_xOrigin = Int(args, argc, 1);
    s->m_yOrigin = Int(args, argc, 2);
    // Must follow both origin writes, since a radius computed between them would belong to a
    // half-moved origin.
    s->ComputeCullRadius();
    // Comes last, once the sprite is fully updated, so that instance bounds are not renewed from
    // the old origin. The two bounding box setters below end with the same step.
    Sprite_MarkInstanceBoundsDirty(index);
}

void F_SpriteSetBBoxMode(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    const int32_t index = Int(args, argc, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    // The new mode is in place before the instances are marked, for the same reason as in
    // F_SpriteSetOffset.
    s->SetBBoxMode(Int(args, argc, 1));
    Sprite_MarkInstanceBoundsDirty(index);
}

void F_SpriteSetBBox(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    const int32_t index = Int(args, argc, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    // The four edges are passed on as given: no ordering or clamping to the sprite's size is done
    // at this level.
    s->SetManualBBox(Float(args, argc, 1), Float(args, argc, 2), Float(args, argc, 3), Float(args, argc, 4));
    Sprite_MarkInstanceBoundsDirty(index);
}

void F_SpriteSetAlphaFromSprite(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CSprite* s = Sprite_Get(Int(args, argc, 0));
    CSprite* source = Sprite_Get(Int(args, argc, 1));
    if (!s || !source) return;
    // The test is for anything but a bitmap, so skeleton sprites are turned away too. The sprite
    // to change is tested first, and with two unsuitable sprites only its error is raised.
    if (s->m_kind != SPRITE_KIND_BITMAP)
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
                     "sprite");
    else if (source->m_kind != SPRITE_KIND_BITMAP)
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency "
                     "from is a vector sprite");
    else
        s->SetAlphaFromSprite(source);
}

void F_SpriteAdd(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const char* name = Text(args, argc, 0);
    const int32_t frames = Int(args, argc, 1);
    const bool removeBack = Float(args, argc, 2) > 0, smooth = Float(args, argc, 3) > 0;
    // The value from Sprite_Add goes to the script unchanged, so the meaning of a failed load is
    // decided there.
    result.SetReal(Sprite_Add(name, frames, false, removeBack, smooth, Int(args, argc, 4), Int(args, argc, 5), false));
}

void F_SpriteCreateFromSurface(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // A surface that cannot be read gives -1 and adds no sprite.
    result.SetReal(-1);
    std::unique_ptr<CBitmap32> b(Sprite_GrabSurface(Int(args, argc, 0), Int(args, argc, 1), Int(args, argc, 2),
                                                    Int(args, argc, 3), Int(args, argc, 4)));
    // The surface is read before a sprite slot is added, so a failed read leaves the sprite table
    // as it was.
    if (!b) return;
    const int32_t index = Sprite_AddNew();
    result.SetReal(index);
    const bool removeBack = Float(args, argc, 5) > 0, smooth = Float(args, argc, 6) > 0;
    // The bitmap stays owned by the unique_ptr and is deleted when this function returns, so the
    // callee must not keep the pointer. The last argument is the inverse of removeBack: exactly
    // one of the two is true.
    Sprite_Get(index)->CreateFromBitmap(b.get(), true, removeBack, smooth, false, Int(args, argc, 7),
                                        Int(args, argc, 8), !removeBack);
}

void F_SpriteAddFromSurface(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CSprite* s = Sprite_Get(Int(args, argc, 0));
    if (!s) return;
    if (s->m_kind != SPRITE_KIND_BITMAP)
    {
        Error_Report("sprite_add_from_surface: not supported with vector sprites");
        return;
    }
    // The new frame is added to the sprite's own bitmaps, so a sprite that holds none is refused
    // here, before the surface is read.
    if (s->m_bitmapCount <= 0)
    {
        Error_Report("sprite_add_from_surface() requires the destination sprite to have been duplicated");
        return;
    }
    std::unique_ptr<CBitmap32> b(Sprite_GrabSurface(Int(args, argc, 1), Int(args, argc, 2), Int(args, argc, 3),
                                                    Int(args, argc, 4), Int(args, argc, 5)));
    if (!b) return;
    const bool removeBack = Float(args, argc, 6) > 0, smooth = Float(args, argc, 7) > 0;
    // As in F_SpriteCreateFromSurface, the grabbed bitmap is only lent for the call and dies with
    // this scope.
    s->AddFromBitmap(b.get(), removeBack, smooth, !removeBack);
}

void F_SpriteReplace(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const int32_t index = Int(args, argc, 0);
    // The script sees three outcomes: -1 when the sprite does not exist, 0 when the replacement
    // failed and 1 when it worked.
    if (!Sprite_Exists(index))
    {
        result.SetReal(-1);
        return;
    }
    const char* name = Text(args, argc, 1);
    const int32_t frames = Int(args, argc, 2);
    const bool removeBack = Float(args, argc, 3) > 0, smooth = Float(args, argc, 4) > 0;
    result.SetReal(
        Sprite_Replace(index, name, frames, true, removeBack, smooth, Int(args, argc, 5), Int(args, argc, 6)) ? 1 : 0);
}

void F_SpriteSaveStrip(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CSprite* s = Sprite_Get(Int(args, argc, 0));
    const char* name = Text(args, argc, 1);
    if (!s || !name) return;
    if (s->m_kind != SPRITE_KIND_BITMAP)
    {
        Error_Report("sprite_save_strip: not supported for vector sprites");
        return;
    }
    if (s->m_frameCount < 1) return;
    // The frames lie side by side in one row: four frames of 32 by 16 give a strip of 128 by 16.
    const int32_t w = s->m_width, h = s->m_height, stripWidth = w * s->m_frameCount;
    // The fill colour remains visible wherever a frame's bitmap is smaller than the sprite, as the
    // copy below does not touch those pixels.
    std::unique_ptr<CBitmap32> strip(CBitmap32::CreateFilled(stripWidth, h, 0xff000000u));
    for (int32_t i = 0; i < s->m_frameCount; ++i)
    {
        // There can be fewer bitmaps than frames, so the index is checked against the bitmap count
        // before the array is read. One missing or invalid bitmap ends the call with no file
        // written.
        const CBitmap32* frame = i < s->m_bitmapCount ? s->m_bitmaps[i] : nullptr;
        if (!frame || !frame->valid)
        {
            g_DebugConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        // Copying is clipped to the smaller of the two sizes, and each side uses its own row
        // length. With w 32 and a strip of 128, pixel (5, 1) of frame 2 lands at 1 * 128 + 2 * 32
        // + 5 = 197.
        for (int32_t y = 0; y < std::min(h, frame->height); ++y)
            for (int32_t x = 0; x < std::min(w, frame->width); ++x)
                strip->pixels[size_t(y) * size_t(stripWidth) + size_t(i * w + x)] =
                    frame->pixels[size_t(y) * size_t(frame->width) + size_t(x)];
    }
    write_png_file(name, strip->pixels, stripWidth, h);
}

void F_SpriteDelete(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // Failure is -1 here, not the 0 that F_SpriteReplace gives for a failed replacement.
    result.SetReal(Sprite_Delete(Int(args, argc, 0)) ? 1 : -1);
}

void F_SpriteDuplicate(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const int32_t index = Int(args, argc, 0);
    CSprite* s = Sprite_Get(index);
    // Set ahead of the checks, so a missing sprite and both refused kinds leave -1 as the result.
    result.SetReal(-1);
    if (!s) return;
    if (s->m_kind == SPRITE_KIND_VECTOR)
        Error_Report("sprite_duplicate: not supported for vector sprites");
    else if (s->m_kind == SPRITE_KIND_SKELETON)
        Error_Report("sprite_duplicate: not supported for skeleton based sprites");
    else
        result.SetReal(Sprite_Duplicate(index));
}

void F_SpriteAssign(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CSprite *destination, *source;
    if (!Pair(args, argc, "sprite_assign", "Cannot assign to or from non-existing sprite", destination, source)) return;
    // Sprite_Assign takes indices, so the arguments are read again; the pointers from Pair serve
    // only for its checks.
    if (!Sprite_Assign(Int(args, argc, 0), Int(args, argc, 1))) Error_Report("Error assigning a sprite.");
}

void F_SpriteMerge(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CSprite *destination, *source;
    if (!Pair(args, argc, "sprite_merge", "Cannot merge to or from non-existing sprite", destination, source)) return;
    // Only the destination is asked to change, and Pair has already made sure that neither sprite
    // is missing, vector or skeleton.
    destination->Merge(source);
}

void F_SpriteSave(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    const int32_t index = Int(args, argc, 0), frame = Int(args, argc, 1);
    const char* name = Text(args, argc, 2);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    if (s->m_kind != SPRITE_KIND_BITMAP)
    {
        Error_Report("sprite_save: not supported for vector sprites");
        return;
    }
    // The frame bitmap belongs to this function and is freed on return, unlike the strip saver,
    // which reads the sprite's own bitmaps in place.
    std::unique_ptr<CBitmap32> b(s->GetFrameBitmap(frame));
    if (!b)
    {
        g_DebugConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // The name is tested last, so a missing name still lets the kind and bitmap messages above
    // appear.
    if (name) write_png_file(name, b->pixels, b->width, b->height);
}

void F_SpritePrefetch(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(FlushOrPrefetch("sprite_prefetch", Int(args, argc, 0), true));
}

void F_SpritePrefetchMulti(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Multi("sprite_prefetch_multi", args, argc, result, true);
}

void F_SpriteFlush(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const int32_t index = Int(args, argc, 0);
    // Done before the textures are dropped, and skipped for an unknown index, where there is
    // nothing to drop.
    if (Sprite_Exists(index)) VertexBuilder_Flush();
    result.SetReal(FlushOrPrefetch("sprite_flush", index, false));
}

void F_SpriteFlushMulti(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Multi("sprite_flush_multi", args, argc, result, false);
}

void F_SpriteSetSpeed(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    const int32_t index = Int(args, argc, 0);
    CSprite* s = Sprite_Get(index);
    if (!s)
    {
        g_DebugConsole->Output("Sprite id %d not found\n", index);
        return;
    }
    s->m_playbackSpeed = Float(args, argc, 1);
    s->m_speedType = Int(args, argc, 2);
    // The speed is kept in two places when the sprite has a sequence. Both getters prefer the
    // sequence's copy, so without this step they would go on returning the old values.
    if (CSequence* sequence = Sequence_SpriteSequence(index))
    {
        sequence->playbackSpeed = s->m_playbackSpeed;
        sequence->playbackSpeedType = s->m_speedType;
    }
}

void F_SpriteGetSpeedType(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const int32_t index = Int(args, argc, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) g_DebugConsole->Output("Sprite id %d not found\n", index);
    const CSequence* sequence = s ? Sequence_SpriteSequence(index) : nullptr;
    // The sequence's value wins, then the sprite's own, and -1 stands for a missing sprite.
    result.SetReal(sequence ? sequence->playbackSpeedType : s ? s->m_speedType : -1);
}

void F_SpriteGetSpeed(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const int32_t index = Int(args, argc, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) g_DebugConsole->Output("Sprite id %d not found\n", index);
    const CSequence* sequence = s ? Sequence_SpriteSequence(index) : nullptr;
    // Same precedence as F_SpriteGetSpeedType; the casts give all three branches the type double.
    result.SetReal(sequence ? double(sequence->playbackSpeed) : s ? double(s->m_playbackSpeed) : -1.0);
}
