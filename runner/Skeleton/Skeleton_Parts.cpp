// An instance's skeleton parts for scripts: attachments (and those made from sprite frames), bones and slots through
// ds_maps and ds_lists, and the sprite's name lists.
#include "Resource/Skeleton.h"
#include "Skeleton/Skeleton_Kit.h"

#include "Platform/Console.h"
#include "Resource/Sprite_Record.h"
#include "Support/DS_Common.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Texture/Texture_Table.h"
#include "Value/RValue.h"

#include <algorithm>
#include <cmath>

namespace
{

// The number under a string key of the map, when present.
bool MapNumber(CDS_Map* map, const char* key, float& out)
{
    // A missing key leaves out untouched, and the setters rely on that: they pass the live field
    // itself, so a map holding only "angle" changes only the angle. The key value is freed
    // straight after the lookup, ahead of the early return.
    RValue k;
    k.SetString(key);
    DsMapEntry* e = map->Find(k);
    k.Free();
    if (!e) return false;
    out = float(e->value.ToReal());
    return true;
}

// The callers hold the DsMutexGuard around this, since list is a raw pointer obtained under that
// lock.
void AddText(CDS_List* list, const std::string& text)
{
    RValue v;
    v.SetString(text.c_str());
    list->Add(v);
    v.Free();
}

// Makes a new ds_map and returns its id, which the callers store in a list as a plain number. The
// triples only borrow the three strings, so these must live until DsMap_Create returns.
int32_t SlotMap(const std::string& name, const std::string& bone, const std::string& attachment)
{
    const DsMapTriple triples[3] = {
        {"name", 0, name.c_str()}, {"bone", 0, bone.c_str()}, {"attachment", 0, attachment.c_str()}};
    return DsMap_Create(3, triples);
}

} // namespace

// ---- attachments ----

void CSkeletonInstance::SetAttachment(const char* slot, const char* name, bool createdOnly)
{
    // The search runs from the skin in use, through every skin of the data, to the created
    // attachments, and the first match wins. A created attachment that shares its name with a
    // skin's one for this slot is therefore reached only with createdOnly. A name found nowhere
    // leaves the slot as it was.
    if (!m_skeleton)
    {
        g_DebugConsole->Output("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
                               name ? name : "", slot ? slot : "");
        return;
    }
    // The lookup below dereferences the skin, so a skeleton without one stops here; this also
    // holds for createdOnly calls.
    if (!m_skeleton->skin)
    {
        g_DebugConsole->Output("Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
                               name ? name : "", slot ? slot : "");
        return;
    }
    // A null slot name becomes -1 without reaching FindSlot. The same index serves as position in
    // slots and as key in the skins.
    const int32_t index = slot ? m_skeleton->FindSlot(slot) : -1;
    if (index < 0) return;
    Kit::Slot& s = m_skeleton->slots[size_t(index)];
    // Null empties the slot, whereas an empty string is searched for like any other name.
    if (!name)
    {
        s.attachment = nullptr;
        return;
    }
    if (!createdOnly)
    {
        if (Kit::Attachment* a = m_skeleton->skin->Get(index, name))
        {
            s.attachment = a;
            return;
        }
        // Lets a slot take an attachment from a skin that is not being worn.
        for (const auto& skin : m_data->skins)
            if (Kit::Attachment* a = skin->Get(index, name))
            {
                s.attachment = a;
                return;
            }
    }
    // Created attachments carry no slot, so the name alone decides. With duplicates the one
    // created first is found.
    for (Kit::Attachment* a : m_created)
        if (a->name == name)
        {
            s.attachment = a;
            return;
        }
}

// Covers the same places as SetAttachment but needs no skin to be set. An unknown slot rules out
// the skins, while a created attachment of that name still counts because it belongs to no slot.
bool CSkeletonInstance::FindAttachment(const char* slot, const char* name) const
{
    if (!m_skeleton || !slot || !name) return false;
    const int32_t index = m_skeleton->FindSlot(slot);
    for (const auto& skin : m_data->skins)
        if (index >= 0 && skin->Get(index, name)) return true;
    for (const Kit::Attachment* a : m_created)
        if (a->name == name) return true;
    return false;
}

// An empty string stands for several cases alike: no skeleton, a null or unknown slot, and a slot
// with nothing attached.
std::string CSkeletonInstance::GetAttachmentName(const char* slot) const
{
    const int32_t index = m_skeleton && slot ? m_skeleton->FindSlot(slot) : -1;
    if (index < 0) return std::string();
    const Kit::Attachment* a = m_skeleton->slots[size_t(index)].attachment;
    return a ? a->name : std::string();
}

// Wraps a rectangle of an existing texture in an atlas of one page and one region, then hangs a
// region attachment on it. The result is only stored in m_created; SetAttachment puts it on a slot
// later by name.
void CSkeletonInstance::CreateRegionAttachment(const char* name, const char* page, int32_t texture, int32_t width,
                                               int32_t height, float u, float v, float u2, float v2, float x, float y,
                                               float xscale, float yscale, float rotation, const float colour[4])
{
    auto atlas = std::make_unique<Kit::Atlas>(); // shares the sprite's texture: disposing it frees nothing
    // The page takes the real texture size when the texture is known, else the size of the region
    // itself.
    const TextureSlot* slot = Texture_Slot(texture);
    atlas->pages.push_back(Kit::AtlasPage{page, slot ? slot->width : width, slot ? slot->height : height, texture});
    Kit::AtlasRegion region;
    region.name = name;
    // Original and packed size are equal, so UpdateOffset treats the region as untrimmed.
    region.width = region.originalWidth = width;
    region.height = region.originalHeight = height;
    region.u = u, region.v = v, region.u2 = u2, region.v2 = v2;
    atlas->regions.push_back(region);
    auto* a = new Kit::Attachment();
    a->name = a->path = name;
    // Points into the regions vector, so no region may be added to this atlas afterwards. Moving
    // the unique_ptr below is harmless, as the atlas object itself stays where it is.
    a->region = &atlas->regions.back();
    a->atlas = atlas.get();
    a->width = float(width), a->height = float(height);
    a->x = x, a->y = y, a->scaleX = xscale, a->scaleY = yscale, a->rotation = rotation;
    std::copy(colour, colour + 4, a->color);
    // Must follow the region, size, scale, rotation and position, because the corners and UVs are
    // computed from all of them.
    a->UpdateOffset();
    // This reference belongs to m_created and keeps the attachment alive when another holder, such
    // as a skin, releases its own.
    Kit::Attachment_Retain(a);
    m_created.push_back(a);
    m_createdAtlases.push_back(std::move(atlas));
}

bool CSkeletonInstance::CreateAttachment(const char* name, const CSprite* sprite, int32_t frame, float x, float y,
                                         float xscale, float yscale, float rotation, int32_t colour, float alpha)
{
    const char* spriteName = sprite && sprite->m_name ? sprite->m_name : "";
    const TexturePageEntry* entry = nullptr;
    // The double remainder wraps negative frames too: with 4 frames, -1 gives (-1 + 4) % 4 = 3,
    // and 5 gives 1.
    if (sprite && sprite->m_entries && sprite->m_frameCount > 0)
        entry = sprite->m_entries[((frame % sprite->m_frameCount) + sprite->m_frameCount) % sprite->m_frameCount];
    if (!entry || !m_skeleton)
    {
        g_MainConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return false;
    }
    const TextureSlot* slot = Texture_Slot(entry->texture);
    // Texel sizes turn page pixels into UVs. Without a texture slot they are 0 and every UV
    // collapses to 0.
    const float tw = slot ? slot->texelWidth : 0, th = slot ? slot->texelHeight : 0;
    // Cropping only earns a warning; the attachment is still made, from the cropped width and
    // height.
    if (entry->width != entry->frameWidth || entry->height != entry->frameHeight)
        g_DebugConsole->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n",
                               spriteName);
    // The lowest byte comes first: colour 0x0080FF gives 1.0, about 0.502 and 0.0. Alpha arrives
    // separately and is clamped, since scripts may pass any number.
    const float rgba[4] = {std::clamp(float(colour & 0xFF) / 255, 0.0f, 1.0f),
                           std::clamp(float((colour >> 8) & 0xFF) / 255, 0.0f, 1.0f),
                           std::clamp(float((colour >> 16) & 0xFF) / 255, 0.0f, 1.0f), std::clamp(alpha, 0.0f, 1.0f)};
    CreateRegionAttachment(name, spriteName, entry->texture, entry->width, entry->height, entry->x * tw, entry->y * th,
                           (entry->x + entry->width) * tw, (entry->y + entry->height) * th, x - entry->xOffset,
                           y - entry->yOffset, xscale, yscale, rotation, rgba);
    return true;
}

// ---- bones ----

bool CSkeletonInstance::GetBoneData(const char* bone, int32_t map) const
{
    // Reports the setup values from the shared data, not the current pose; GetBoneState gives the
    // latter.
    const int32_t index = m_skeleton && bone ? m_skeleton->FindBone(bone) : -1;
    DsMutexGuard lock;
    CDS_Map* m = DsMap_Get(map);
    if (index < 0 || !m) return false;
    const Kit::BoneData& d = m_data->bones[size_t(index)];
    // Cleared only once both bone and map are known to exist, so a failed call leaves the script's
    // map intact.
    DsMap_Clear(map);
    DsMap_AddDouble(map, "length", d.length);
    DsMap_AddDouble(map, "x", d.x);
    DsMap_AddDouble(map, "y", d.y);
    DsMap_AddDouble(map, "angle", d.rotation);
    DsMap_AddDouble(map, "xscale", d.scaleX);
    DsMap_AddDouble(map, "yscale", d.scaleY);
    // A root bone has parent -1 and reports an empty name, whereas GetBoneState leaves the key
    // out.
    DsMap_AddString(map, "parent", d.parent >= 0 ? m_data->bones[size_t(d.parent)].name.c_str() : "");
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* bone, int32_t map)
{
    // Changes the setup pose only. Live bones pick the new values up when SetToSetupPose next
    // copies them, and a "parent" entry in the map is ignored.
    const int32_t index = m_skeleton && bone ? m_skeleton->FindBone(bone) : -1;
    DsMutexGuard lock;
    CDS_Map* m = DsMap_Get(map);
    if (index < 0 || !m) return false;
    // Setup values live in the data every instance of the sprite shares.
    auto& d = const_cast<Kit::BoneData&>(m_data->bones[size_t(index)]);
    MapNumber(m, "length", d.length);
    MapNumber(m, "x", d.x);
    MapNumber(m, "y", d.y);
    MapNumber(m, "angle", d.rotation);
    MapNumber(m, "xscale", d.scaleX);
    MapNumber(m, "yscale", d.scaleY);
    return true;
}

bool CSkeletonInstance::GetBoneState(const char* bone, int32_t map) const
{
    // The world entries come from the matrices of the last UpdateWorldTransform; nothing is
    // recomputed here, so local changes made since then don't show in them.
    const int32_t index = m_skeleton && bone ? m_skeleton->FindBone(bone) : -1;
    DsMutexGuard lock;
    CDS_Map* m = DsMap_Get(map);
    if (index < 0 || !m) return false;
    const Kit::Bone& b = m_skeleton->bones[size_t(index)];
    DsMap_Clear(map);
    DsMap_AddDouble(map, "x", b.x);
    DsMap_AddDouble(map, "y", b.y);
    DsMap_AddDouble(map, "angle", b.rotation);
    DsMap_AddDouble(map, "xscale", b.scaleX);
    DsMap_AddDouble(map, "yscale", b.scaleY);
    DsMap_AddDouble(map, "worldX", b.worldX);
    DsMap_AddDouble(map, "worldY", b.worldY);
    DsMap_AddDouble(map, "worldAngleX", b.WorldRotationX());
    DsMap_AddDouble(map, "worldAngleY", b.WorldRotationY());
    DsMap_AddDouble(map, "worldScaleX", b.WorldScaleX());
    DsMap_AddDouble(map, "worldScaleY", b.WorldScaleY());
    DsMap_AddDouble(map, "appliedAngle", b.rotation);
    if (b.parent >= 0) DsMap_AddString(map, "parent", m_data->bones[size_t(b.parent)].name.c_str());
    return true;
}

bool CSkeletonInstance::SetBoneState(const char* bone, int32_t map)
{
    // Accepts a map filled by GetBoneState and edited by the script, which is why both local and
    // world positions may be present. Only local values are written; the world matrix follows at
    // the next UpdateWorldTransform.
    const int32_t index = m_skeleton && bone ? m_skeleton->FindBone(bone) : -1;
    DsMutexGuard lock;
    CDS_Map* m = DsMap_Get(map);
    if (index < 0 || !m) return false;
    Kit::Bone& b = m_skeleton->bones[size_t(index)];
    MapNumber(m, "angle", b.rotation);
    MapNumber(m, "xscale", b.scaleX);
    MapNumber(m, "yscale", b.scaleY);
    float wx = b.worldX, wy = b.worldY;
    MapNumber(m, "worldX", wx);
    MapNumber(m, "worldY", wy);
    // Decides which position the script meant. If the world entries still match the bone, the
    // local x and y are used. If a bone at world (100, 50) comes back with worldX 110, the
    // difference of 10 exceeds 0.01, so the world position wins and any x and y in the map are
    // ignored.
    if (std::fabs(wx - b.worldX) < 0.01f && std::fabs(wy - b.worldY) < 0.01f)
    {
        MapNumber(m, "x", b.x);
        MapNumber(m, "y", b.y);
    }
    else
    {
        const Kit::Bone& parent = b.parent >= 0 ? m_skeleton->bones[size_t(b.parent)] : b;
        // Local positions are measured in the parent's space, so the parent's inverse matrix
        // converts the wanted world position. That matrix must be current for the bone to land
        // there.
        parent.WorldToLocal(wx, wy, b.x, b.y);
    }
    return true;
}

// ---- slots ----

uint32_t CSkeletonInstance::GetSlotColour(const char* slot) const
{
    // Packs the first component into the lowest byte, the order SetSlotColour reads. The top byte
    // is always 0xFF; the real alpha comes from GetSlotAlpha. An unknown slot reads as opaque
    // white.
    const int32_t index = m_skeleton && slot ? m_skeleton->FindSlot(slot) : -1;
    if (index < 0) return 0xFFFFFFFFu;
    const float* c = m_skeleton->slots[size_t(index)].color;
    // Clamping keeps a component above 1 from spilling into its neighbour's byte. The fraction is
    // cut off: 0.5 becomes 127.
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return 0xFF000000u | byte(c[2]) << 16 | byte(c[1]) << 8 | byte(c[0]);
}

float CSkeletonInstance::GetSlotAlpha(const char* slot) const
{
    const int32_t index = m_skeleton && slot ? m_skeleton->FindSlot(slot) : -1;
    return index < 0 ? 1.0f : m_skeleton->slots[size_t(index)].color[3];
}

void CSkeletonInstance::SetSlotColour(const char* slot, int32_t colour)
{
    // Only the low 24 bits are used; the slot's alpha and any top byte of the argument play no
    // part.
    const int32_t index = m_skeleton && slot ? m_skeleton->FindSlot(slot) : -1;
    if (index < 0) return;
    float* c = m_skeleton->slots[size_t(index)].color;
    c[0] = float(colour & 0xFF) / 255, c[1] = float((colour >> 8) & 0xFF) / 255,
    c[2] = float((colour >> 16) & 0xFF) / 255;
}

void CSkeletonInstance::SetSlotAlpha(const char* slot, float alpha)
{
    const int32_t index = m_skeleton && slot ? m_skeleton->FindSlot(slot) : -1;
    if (index >= 0) m_skeleton->slots[size_t(index)].color[3] = std::clamp(alpha, 0.0f, 1.0f);
}

void CSkeletonInstance::ListSlotData(int32_t list) const
{
    // Lists the slots as they are now, with the attachment each one wears, while
    // Skeleton_ListSlotData lists the setup. Entries are appended to what the list already holds.
    if (!m_skeleton) return;
    DsMutexGuard lock;
    CDS_List* l = DsList_Get(list);
    if (!l) return;
    for (const Kit::Slot& s : m_skeleton->slots)
    {
        const std::string attachment = s.attachment ? s.attachment->name : "(none)";
        RValue v;
        // Each slot gets its own map, and the list receives the map's id as a real.
        v.SetReal(SlotMap(s.data->name, m_data->bones[size_t(s.data->bone)].name, attachment));
        l->Add(v);
    }
}

// ---- the sprite's lists ----

void Skeleton_ListNames(const CSkeletonSprite& sprite, int32_t which, int32_t list)
{
    const Kit::SkeletonData* d = sprite.Data();
    // Held from the lookup to the last append, so the list pointer cannot go stale in between.
    DsMutexGuard lock;
    CDS_List* l = DsList_Get(list);
    if (!d || !l) return;
    switch (which)
    {
    case 0:
        for (const auto& a : d->animations)
            AddText(l, a->name);
        break;
    case 1:
        for (const auto& s : d->skins)
            AddText(l, s->name);
        break;
    case 2:
        for (const Kit::BoneData& b : d->bones)
            AddText(l, b.name);
        break;
    // Every value other than 0, 1 and 2 lists the slots.
    default:
        for (const Kit::SlotData& s : d->slots)
            AddText(l, s.name);
        break;
    }
}

void Skeleton_ListSlotData(const CSkeletonSprite& sprite, int32_t list)
{
    // Works from the setup data alone, so no instance is needed; the attachment named is the one a
    // slot starts with.
    const Kit::SkeletonData* d = sprite.Data();
    DsMutexGuard lock;
    CDS_List* l = DsList_Get(list);
    if (!d || !l) return;
    for (const Kit::SlotData& s : d->slots)
    {
        RValue v;
        v.SetReal(SlotMap(s.name, d->bones[size_t(s.bone)].name, s.attachment.empty() ? "(none)" : s.attachment));
        l->Add(v);
    }
}
