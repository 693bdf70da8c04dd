// The sprite table and its name map, and what instances read of a sprite.
#include "Resource/Sprite_Table.h"
#include "Resource/Skeleton.h"

#include "Sprite/Sprite_NineSlice.h"
#include "Resource/Sprite_Record.h"

#include "Collision/Collision_Tests.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

// Owns both pointers but has no destructor, so the vector can move slots freely; ReleaseSlot must
// run before a slot is dropped or overwritten. The sprite's m_name points at the same string as
// name.
struct Slot
{
    CSprite* sprite = nullptr;
    char* name = nullptr;
};

std::vector<Slot> g_slots;
// Holds one index per name, that of the slot named last.
std::unordered_map<std::string, int32_t> g_names;

char* CopyName(const char* name)
{
    const size_t n = std::strlen(name);
    char* copy = new char[n + 1];
    std::memcpy(copy, name, n + 1);
    return copy;
}

// The slot must be an element of g_slots, since its index is worked out from its address.
void ReleaseSlot(Slot& s)
{
    if (s.name)
    {
        auto it = g_names.find(s.name);
        // A name is erased only if it still leads to this slot. If slots 3 and 7 are both named
        // "a", the map holds 7, and releasing 3 must not make 7 impossible to find.
        if (it != g_names.end() && it->second == int32_t(&s - g_slots.data())) g_names.erase(it);
    }
    delete s.sprite;
    delete[] s.name;
    s = Slot{};
}

} // namespace

// Used by the chunk reader: places a record (and its name) in a slot.
void Sprite_PlaceRecord(int32_t index, CSprite* sprite, const char* name)
{
    if (index < 0) return;
    if (size_t(index) >= g_slots.size()) g_slots.resize(size_t(index) + 1);
    Slot& s = g_slots[size_t(index)];
    // The former sprite and name are deleted before the new ones are stored, so neither argument
    // may be one this slot already holds.
    ReleaseSlot(s);
    s.sprite = sprite;
    // The name is entered even when the sprite is null; Sprite_Find then gives an index for which
    // Sprite_Get returns null.
    if (name)
    {
        s.name = CopyName(name);
        g_names[s.name] = index;
    }
    if (sprite)
    {
        sprite->m_index = index;
        sprite->m_name = s.name;
    }
}

void Sprite_SizeTable(int32_t count)
{
    // Slots are released while the vector still holds them, because clearing it would drop the
    // pointers without freeing anything. A negative count leaves an empty table.
    for (Slot& s : g_slots)
        ReleaseSlot(s);
    g_slots.clear();
    g_names.clear();
    g_slots.resize(size_t(count > 0 ? count : 0));
}

// The table keeps ownership, and the pointer is good only until the slot is released or given
// another record.
CSprite* Sprite_Get(int32_t index)
{
    if (index < 0 || size_t(index) >= g_slots.size()) return nullptr;
    return g_slots[size_t(index)].sprite;
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Get(index) != nullptr;
}

int32_t Sprite_Find(const char* name)
{
    if (!name) return -1;
    auto it = g_names.find(name);
    return it == g_names.end() ? -1 : it->second;
}

const char* Sprite_GetName(int32_t index)
{
    if (index < 0 || size_t(index) >= g_slots.size() || !g_slots[size_t(index)].sprite) return "<undefined>";
    const char* name = g_slots[size_t(index)].name;
    return name ? name : "<undefined>";
}

// Counts occupied slots only. A loop over indices needs Sprite_TableSize, which includes the empty
// ones.
int32_t Sprite_Count()
{
    int32_t n = 0;
    for (const Slot& s : g_slots)
        if (s.sprite) ++n;
    return n;
}

int32_t Sprite_TableSize()
{
    return int32_t(g_slots.size());
}

// Appends at the end and does not fill gaps: a table of 12 slots gives index 12 and the name
// "__newsprite12".
int32_t Sprite_AddNew()
{
    const int32_t index = int32_t(g_slots.size());
    char name[32];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    Sprite_PlaceRecord(index, new CSprite(), name);
    return index;
}

// The slot stays, empty, so other indices do not move and this one is not handed out again by
// Sprite_AddNew while it stays in the table.
bool Sprite_Delete(int32_t index)
{
    if (!Sprite_Exists(index)) return false;
    ReleaseSlot(g_slots[size_t(index)]);
    return true;
}

// Unlike Sprite_Delete this also shortens the table when the slot is the last one, so the next
// Sprite_AddNew gives the same index again. Elsewhere the slot is just emptied.
void Sprite_DropSlot(int32_t index)
{
    if (index < 0 || size_t(index) >= g_slots.size()) return;
    ReleaseSlot(g_slots[size_t(index)]);
    if (size_t(index) + 1 == g_slots.size()) g_slots.pop_back();
}

void Sprite_Rename(int32_t index, const char* name)
{
    CSprite* sprite = Sprite_Get(index);
    if (!sprite || !name) return;
    Slot& s = g_slots[size_t(index)];
    if (s.name)
    {
        auto it = g_names.find(s.name);
        if (it != g_names.end() && it->second == index) g_names.erase(it);
    }
    // Copied before the old string is freed, because the caller may pass the sprite's own current
    // name.
    char* copy = CopyName(name);
    delete[] s.name;
    s.name = copy;
    g_names[s.name] = index;
    sprite->m_index = index;
    // The old string is gone, so the sprite's borrowed pointer has to follow the new copy.
    sprite->m_name = s.name;
}

void Sprite_Reset()
{
    Sprite_SizeTable(0);
}

void Sprite_Free()
{
    Sprite_SizeTable(0);
}

void Sprite_InitTextures()
{
    for (Slot& s : g_slots)
        if (s.sprite)
        {
            s.sprite->CreateTextures();
            // Comes second because the entries copy the texture ids that CreateTextures has just
            // made.
            s.sprite->BuildTexturePageEntries();
        }
}

bool Sprite_GetInfo(int32_t index, SpriteInfo& out)
{
    // Reset first, so a missing sprite leaves default values and not those of an earlier query.
    out = SpriteInfo{};
    CSprite* s = Sprite_Get(index);
    if (!s) return false;
    out.width = s->m_width;
    out.height = s->m_height;
    out.xorigin = s->m_xOrigin;
    out.yorigin = s->m_yOrigin;
    out.bboxLeft = s->m_bboxLeft;
    out.bboxTop = s->m_bboxTop;
    out.bboxRight = s->m_bboxRight;
    out.bboxBottom = s->m_bboxBottom;
    out.bboxMode = s->m_bboxMode;
    out.frameCount = s->m_frameCount;
    out.skeleton = s->m_kind == SPRITE_KIND_SKELETON;
    out.hasSkeletonData = s->m_skeleton != nullptr;
    out.precise = s->m_precise;
    out.nineSlice = s->NineSliceOn();
    out.rotatedRect = s->m_rotatedBounds;
    out.playbackSpeed = s->m_playbackSpeed;
    out.playbackSpeedType = s->m_speedType;
    out.embedsSequence = s->m_sequenceData != nullptr;
    return true;
}

int32_t Sprite_FirstFrameTexture(int32_t sprite)
{
    CSprite* s = Sprite_Get(sprite);
    return s && s->m_frameCount > 0 ? s->FrameTexture(0) : -1;
}

int32_t Sprite_AtlasPageCount(int32_t sprite)
{
    const CSkeletonSprite* skeleton = Skeleton_OfSprite(Sprite_Get(sprite));
    return skeleton ? skeleton->GetAtlasPageCount() : 0;
}

int32_t Sprite_AtlasPageTexture(int32_t sprite, int32_t page)
{
    const CSkeletonSprite* skeleton = Skeleton_OfSprite(Sprite_Get(sprite));
    return skeleton ? skeleton->GetAtlasPageTexture(page) : -1;
}

void Sprite_NineSliceBBox(int32_t sprite, float xscale, float yscale, float box[4])
{
    // Zeroed first, so an index without a sprite gives an empty box at the origin. Whether the
    // sides are whole pixels follows the collision setting at the time of the call.
    box[0] = box[1] = box[2] = box[3] = 0;
    if (const CSprite* s = Sprite_Get(sprite)) NineSlice_BBox(*s, xscale, yscale, Collision_WholePixel(), box);
}
