// The drawing family's sprite members: draw_self, draw_sprite*, sprite_get_info, sprite_get_uvs and
// sprite_get_texture.
#include "Sprite/Sprite_Draw.h"

#include "Sprite/Sprite_NineSlice.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Sprite/Sprite_Vector.h"

#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Builtins.h"
#include "Instance/Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Sequence/Sequence_Keyframes.h"
#include "Sequence/Sequence_Keys.h"
#include "Sequence/Sequence_Sequence.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "Resource/Skeleton.h"
#include "Skeleton/Skeleton_Kit.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Array.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int32_t kWhite = 0xFFFFFF;

inline float F(RValue* args, int argc, int n)
{
    return ArgFloat(args, argc, n);
}
inline int32_t I(RValue* args, int argc, int n)
{
    return ArgInt(args, argc, n);
}

CInstance* AsInstance(QoObjectBase* self)
{
    // The kind is checked before the cast, so a null self or a plain struct as self gives null
    // rather than a wrong pointer.
    return self && self->m_kind == ObjectKind::Instance ? static_cast<CInstance*>(self) : nullptr;
}

// The sprite of argument 0; the runtime error for a missing one.
CSprite* DrawTarget(RValue* args, int argc)
{
    CSprite* s = Sprite_Get(I(args, argc, 0));
    if (!s) Error_Report("Trying to draw non-existing sprite.");
    return s;
}

// Refuses the kinds the built-in cannot draw: vector first, then skeleton.
bool RefuseKinds(const CSprite& s, const char* name, bool vector)
{
    // Built-ins that pass vector as false let vector sprites through to the sprite's own drawing
    // and refuse only skeletons. draw_sprite and draw_sprite_ext do not call this at all, so they
    // take every kind.
    if (vector && s.m_kind == SPRITE_KIND_VECTOR)
    {
        Error_Report("%s: not supported for vector sprites", name);
        return true;
    }
    if (s.m_kind == SPRITE_KIND_SKELETON)
    {
        Error_Report("%s: not supported for skeleton based sprites", name);
        return true;
    }
    return false;
}

// A subimage read as a real that below 0 takes the instance's image_index unchanged.
float RealSubimage(QoObjectBase* self, RValue* args, int argc)
{
    const float f = F(args, argc, 1);
    // The fraction is kept: with an image_index of 2.7, an argument of -1 passes on 2.7, where
    // IntSubimage would pass 2.
    return f < 0 ? CInstance::GetImageIndex(self) : f;
}

// A subimage read as an integer that below 0 takes floor(image_index).
int32_t IntSubimage(QoObjectBase* self, RValue* args, int argc)
{
    const int32_t n = I(args, argc, 1);
    if (n >= 0) return n;
    // Rounds down rather than towards zero, so 2.7 gives 2 and -0.3 gives -1.
    const double f = std::floor(double(CInstance::GetImageIndex(self)));
    // Converting a double outside the int32_t range is undefined, so such values give 0. NaN fails
    // both comparisons and gives 0 as well.
    return f >= -2147483648.0 && f <= 2147483647.0 ? int32_t(f) : 0;
}

PW_BUILTIN(draw_self)
{
    (void)result, (void)other, (void)argc, (void)args;
    // Without an instance as self there is nothing to draw, and no error is raised.
    if (CInstance* i = AsInstance(self)) Draw_Self(i);
}

PW_BUILTIN(draw_sprite)
{
    (void)result, (void)other;
    CSprite* s = DrawTarget(args, argc);
    if (!s) return;
    s->DrawSimple(RealSubimage(self, args, argc), F(args, argc, 2), F(args, argc, 3));
}

PW_BUILTIN(draw_sprite_ext)
{
    (void)result, (void)other;
    CSprite* s = DrawTarget(args, argc);
    if (!s) return;
    const float frame = RealSubimage(self, args, argc);
    // Set only for the span of this one draw and cleared right after, so that a later draw does
    // not pick up an instance that has nothing to do with it. It is null when self is not an
    // instance. The arguments are position (2, 3), scale (4, 5), angle (6), colour (7) and alpha
    // (8).
    SpriteOwnerInstance = AsInstance(self);
    s->Draw(frame, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5), F(args, argc, 6),
            I(args, argc, 7), F(args, argc, 8));
    SpriteOwnerInstance = nullptr;
}

PW_BUILTIN(draw_sprite_general)
{
    (void)result, (void)other;
    CSprite* s = DrawTarget(args, argc);
    if (!s || RefuseKinds(*s, "draw_sprite_general", true)) return;
    // Arguments 2 to 5 are the source rectangle, 6 and 7 the position, 8 and 9 the scale, 10 the
    // angle, 11 to 14 one colour for each corner and 15 the alpha.
    s->DrawGeneral(IntSubimage(self, args, argc), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                   F(args, argc, 5), F(args, argc, 6), F(args, argc, 7), F(args, argc, 8), F(args, argc, 9),
                   F(args, argc, 10), I(args, argc, 11), I(args, argc, 12), I(args, argc, 13), I(args, argc, 14),
                   F(args, argc, 15));
}

PW_BUILTIN(draw_sprite_part)
{
    (void)result, (void)other;
    CSprite* s = DrawTarget(args, argc);
    if (!s || RefuseKinds(*s, "draw_sprite_part", true)) return;
    // The plain form fixes the scale at 1 and the colour at white and takes the current drawing
    // alpha; draw_sprite_part_ext reads these from arguments 8 to 11 instead.
    s->DrawPart(IntSubimage(self, args, argc), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
                F(args, argc, 6), F(args, argc, 7), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

PW_BUILTIN(draw_sprite_part_ext)
{
    (void)result, (void)other;
    CSprite* s = DrawTarget(args, argc);
    if (!s || RefuseKinds(*s, "draw_sprite_part_ext", true)) return;
    s->DrawPart(IntSubimage(self, args, argc), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
                F(args, argc, 6), F(args, argc, 7), F(args, argc, 8), F(args, argc, 9), I(args, argc, 10),
                F(args, argc, 11));
}

PW_BUILTIN(draw_sprite_pos)
{
    (void)result, (void)other, (void)self;
    CSprite* s = DrawTarget(args, argc);
    if (!s || RefuseKinds(*s, "draw_sprite_pos", true)) return;
    // The subimage is passed on as given: a negative one is not replaced by image_index here,
    // which is why self is unused. Arguments 2 to 9 are the x and y of the four corners and 10 is
    // the alpha.
    s->DrawPos(I(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
               F(args, argc, 6), F(args, argc, 7), F(args, argc, 8), F(args, argc, 9), int32_t(0xFFFFFFFF),
               F(args, argc, 10));
}

PW_BUILTIN(draw_sprite_stretched)
{
    (void)result, (void)other;
    CSprite* s = DrawTarget(args, argc);
    if (!s || RefuseKinds(*s, "draw_sprite_stretched", false)) return;
    // Arguments 4 and 5 are the target width and height in place of a scale. Colour and alpha come
    // from the drawing defaults, where the _ext form reads them from arguments 6 and 7.
    s->DrawStretched(IntSubimage(self, args, argc), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                     F(args, argc, 5), kWhite, Draw_GetAlpha());
}

PW_BUILTIN(draw_sprite_stretched_ext)
{
    (void)result, (void)other;
    CSprite* s = DrawTarget(args, argc);
    if (!s || RefuseKinds(*s, "draw_sprite_stretched_ext", false)) return;
    s->DrawStretched(IntSubimage(self, args, argc), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                     F(args, argc, 5), I(args, argc, 6), F(args, argc, 7));
}

PW_BUILTIN(draw_sprite_tiled)
{
    (void)result, (void)other;
    CSprite* s = DrawTarget(args, argc);
    // The tiles fill the current room, so without a room nothing is drawn. The kind is checked
    // first, so a skeleton sprite raises its error even then.
    if (!s || RefuseKinds(*s, "draw_sprite_tiled", false) || !Room_Current) return;
    s->DrawTiled(IntSubimage(self, args, argc), F(args, argc, 2), F(args, argc, 3), 1.0f, 1.0f, true, true, 0, 0,
                 float(Room_Current->width), float(Room_Current->height), kWhite, Draw_GetAlpha());
}

PW_BUILTIN(draw_sprite_tiled_ext)
{
    (void)result, (void)other;
    CSprite* s = DrawTarget(args, argc);
    if (!s || RefuseKinds(*s, "draw_sprite_tiled_ext", false) || !Room_Current) return;
    // Same room-sized area as the plain form, with the scale from arguments 4 and 5, the colour
    // from 6 and the alpha from 7.
    s->DrawTiled(IntSubimage(self, args, argc), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
                 true, true, 0, 0, float(Room_Current->width), float(Room_Current->height), I(args, argc, 6),
                 F(args, argc, 7));
}

// ---- information ----

void SetStruct(RValue& out, QoObjectBase* object)
{
    // The old value has to be released before it is overwritten, or whatever it held would be lost
    // without being freed. The kind is written last, once the pointer is in place.
    out.Free();
    out = RValue();
    out.pObj = object;
    out.kind = KindWord(ValueKind::Object);
}

QoObjectBase* NewStruct()
{
    QoObjectBase* object = Struct_New();
    object->m_className = "___struct___";
    return object;
}

void Member(QoObjectBase* object, const char* name, double value)
{
    RValue v;
    v.SetReal(value);
    object->SetMemberValue(name, &v, VALUE_FLAGS_NEW_VARIABLE);
}

void BoolMember(QoObjectBase* object, const char* name, bool value)
{
    RValue v;
    v.SetBool(value);
    object->SetMemberValue(name, &v, VALUE_FLAGS_NEW_VARIABLE);
}

void StringMember(QoObjectBase* object, const char* name, const char* text)
{
    RValue v;
    v.SetString(text ? text : "");
    object->SetMemberValue(name, &v, VALUE_FLAGS_NEW_VARIABLE);
    // Gives up this local's hold on the string. A real or a bool has none to give up, so Member
    // and BoolMember go without this step.
    v.Free();
}

QoObjectBase* FrameStruct(const TexturePageEntry* e)
{
    QoObjectBase* f = NewStruct();
    const TexturePageEntry zero{};
    // A missing entry is replaced by a blank one, so scripts find the same set of members on every
    // frame struct.
    if (!e) e = &zero;
    Member(f, "x", e->x);
    Member(f, "y", e->y);
    Member(f, "w", e->width);
    Member(f, "h", e->height);
    Member(f, "x_offset", e->xOffset);
    Member(f, "y_offset", e->yOffset);
    Member(f, "crop_width", e->cropWidth);
    Member(f, "crop_height", e->cropHeight);
    Member(f, "original_width", e->frameWidth);
    Member(f, "original_height", e->frameHeight);
    Member(f, "texture", e->texture);
    return f;
}

namespace
{

// An array member of new structs, one per call of fill (which sets the struct's members) for 0 .. count - 1.
template <typename Fill> void StructArray(QoObjectBase* owner, const char* name, int32_t count, Fill fill)
{
    RefDynamicArrayOfRValue* items = Array_Create();
    // Sized before the loop, which stores by index. A count of 0 leaves an empty array, and the
    // member is still set, so scripts can read its length without first testing that it exists.
    items->Resize(count);
    for (int32_t i = 0; i < count; ++i)
    {
        QoObjectBase* item = NewStruct();
        // The lambda runs at once, inside this call, so callers may capture their locals by
        // reference.
        fill(item, i);
        RValue v;
        SetStruct(v, item);
        items->m_Array[i] = v;
        v.Free();
    }
    RValue a;
    a.pArray = items;
    a.kind = KindWord(ValueKind::Array);
    owner->SetMemberValue(name, &a, VALUE_FLAGS_NEW_VARIABLE);
    a.Free();
}

// The frame sequence's broadcast messages (every message of every key, in key order) and its frames track.
void SequenceMembers(QoObjectBase* info, const CSequence& sequence, int32_t sprite)
{
    struct Message
    {
        float frame;
        // Points at the key's own text or at a literal, not at a copy. That holds because the list
        // is used up before SequenceMembers returns.
        const char* text;
    };
    std::vector<Message> messages;
    if (const CKeyFrameStore* store = sequence.messageEventKeyframes)
        for (int32_t k = 0; k < store->GetKeyframeCount(); ++k)
        {
            const Keyframe* key = store->At(k);
            if (!key) continue;
            for (int32_t c = 0; c < key->channels.m_curSize; ++c)
            {
                // The channels are a hash table walked slot by slot; a hash of 0 marks an empty
                // slot, whose value must not be used.
                if (!key->channels.m_elements[c].hash) continue;
                const auto* m = dynamic_cast<const CMessageEventKey*>(key->channels.m_elements[c].value);
                // A channel of another type makes the cast give null, and the test of m in the
                // loop condition then skips it. Each event gets its own entry: a key at time 4
                // with two events adds two messages, both with frame 4.
                for (int32_t e = 0; m && e < m->eventCount; ++e)
                    messages.push_back({key->time, m->events[e] ? m->events[e] : ""});
            }
        }
    StructArray(info, "messages", int32_t(messages.size()),
                [&](QoObjectBase* item, int32_t i)
                {
                    Member(item, "frame", messages[size_t(i)].frame);
                    StringMember(item, "message", messages[size_t(i)].text);
                });
    SpriteFrameTrackView track;
    // If the lookup fails, the track is of another type or it has no keys, frame_info becomes an
    // empty array instead of being left out.
    const bool frames = Sequence_SpriteFrameTrack(sprite, track) && track.isFrameTrack && track.keys;
    StructArray(info, "frame_info", frames ? track.count : 0,
                [&](QoObjectBase* item, int32_t i)
                {
                    Member(item, "frame", track.keys[i].key);
                    Member(item, "duration", track.keys[i].length);
                    // A key without a channel has no image to name and reports image_index 0.
                    Member(item, "image_index", track.keys[i].hasChannel ? track.keys[i].frame : 0.0f);
                });
}

// A string array member.
void StringArray(QoObjectBase* owner, const char* name, const std::vector<const std::string*>& texts)
{
    RefDynamicArrayOfRValue* items = Array_Create();
    // The array keeps the order of texts, so an index in the script's array matches the index in
    // the skeleton data. The pointers are only borrowed and must stay valid for the length of this
    // call.
    items->Resize(int32_t(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        items->m_Array[i].SetString(texts[i]->c_str());
    RValue a;
    a.pArray = items;
    a.kind = KindWord(ValueKind::Array);
    owner->SetMemberValue(name, &a, VALUE_FLAGS_NEW_VARIABLE);
    a.Free();
}

// The skeleton's atlas pages, names, bones and slots.
void SkeletonMembers(QoObjectBase* info, const CSkeletonSprite& skeleton)
{
    const int32_t pages = skeleton.GetAtlasPageCount();
    Member(info, "num_atlas", pages);
    std::vector<double> textures;
    // The index stays below the page count, so GetAtlasPageTexture never falls back to page 0 here
    // and each entry belongs to its own page.
    for (int32_t p = 0; p < pages; ++p)
        textures.push_back(skeleton.GetAtlasPageTexture(p));
    RValue t;
    SetRealArray(t, textures.data(), int32_t(textures.size()));
    info->SetMemberValue("atlas_textures", &t, VALUE_FLAGS_NEW_VARIABLE);
    t.Free();
    BoolMember(info, "premultiplied", skeleton.IsPremultiplied());
    const Kit::SkeletonData* data = skeleton.Data();
    std::vector<const std::string*> names;
    // Without skeleton data the name lists stay empty, but the members are still set as empty
    // arrays.
    if (data)
        for (const auto& a : data->animations)
            names.push_back(&a->name);
    StringArray(info, "animation_names", names);
    names.clear();
    if (data)
        for (const auto& k : data->skins)
            names.push_back(&k->name);
    StringArray(info, "skin_names", names);
    const std::vector<Kit::BoneData> noBones;
    const std::vector<Kit::SlotData> noSlots;
    const std::vector<Kit::BoneData>& bones = data ? data->bones : noBones;
    const std::vector<Kit::SlotData>& slots = data ? data->slots : noSlots;
    // Turns a bone index into its name, or null when the index is negative or past the end. The
    // root's parent and a slot without a valid bone both go through the null case.
    auto boneName = [&](int32_t b) -> const char*
    { return b >= 0 && size_t(b) < bones.size() ? bones[size_t(b)].name.c_str() : nullptr; };
    StructArray(info, "bones", int32_t(bones.size()),
                [&](QoObjectBase* item, int32_t i)
                {
                    const Kit::BoneData& b = bones[size_t(i)];
                    RValue parent; // undefined for the root
                    if (const char* name = boneName(b.parent)) parent.SetString(name);
                    // Set for the root too, with an undefined value, so the member exists on every
                    // bone.
                    item->SetMemberValue("parent", &parent, VALUE_FLAGS_NEW_VARIABLE);
                    parent.Free();
                    StringMember(item, "name", b.name.c_str());
                    Member(item, "index", b.index);
                    Member(item, "length", b.length);
                    Member(item, "x", b.x);
                    Member(item, "y", b.y);
                    Member(item, "rotation", b.rotation);
                    Member(item, "scale_x", b.scaleX);
                    Member(item, "scale_y", b.scaleY);
                    Member(item, "shear_x", b.shearX);
                    Member(item, "shear_y", b.shearY);
                    Member(item, "transform_mode", double(int32_t(b.transform)));
                });
    StructArray(info, "slots", int32_t(slots.size()),
                [&](QoObjectBase* item, int32_t i)
                {
                    const Kit::SlotData& s = slots[size_t(i)];
                    StringMember(item, "name", s.name.c_str());
                    Member(item, "index", s.index);
                    const char* bone = boneName(s.bone);
                    // Unlike a bone's parent, a slot without a valid bone gets a text here and not
                    // undefined.
                    StringMember(item, "bone", bone ? bone : "(none)");
                    StringMember(item, "attachment", s.attachment.c_str());
                    static const char* const kColour[4] = {"red", "green", "blue", "alpha"};
                    for (int c = 0; c < 4; ++c)
                        Member(item, kColour[c], s.color[c]);
                    Member(item, "blend_mode", double(int32_t(s.blend)));
                    // Leaves only this slot's lambda, so the remaining slots are still filled. The
                    // dark_ members exist only on slots that have a dark colour, and scripts have
                    // to test for them.
                    if (!s.hasDark) return;
                    static const char* const kDark[4] = {"dark_red", "dark_green", "dark_blue", "dark_alpha"};
                    for (int c = 0; c < 4; ++c)
                        Member(item, kDark[c], s.dark[c]);
                });
}

} // namespace

PW_BUILTIN(sprite_get_info)
{
    (void)self, (void)other;
    CSprite* s = Sprite_Get(I(args, argc, 0));
    // An unknown sprite raises no error and leaves result as it came in, unlike in sprite_get_uvs
    // and sprite_get_texture, which report one.
    if (!s) return;
    QoObjectBase* info = NewStruct();
    // The result holds the struct from here on, and the members are added to the same object
    // afterwards.
    SetStruct(result, info);
    Member(info, "width", s->m_width);
    Member(info, "height", s->m_height);
    Member(info, "xoffset", s->m_xOrigin);
    Member(info, "yoffset", s->m_yOrigin);
    BoolMember(info, "transparent", s->m_transparent);
    BoolMember(info, "smooth", s->m_smooth);
    BoolMember(info, "preload", s->m_preload);
    Member(info, "type", s->m_kind);
    Member(info, "bbox_left", s->m_bboxLeft);
    Member(info, "bbox_top", s->m_bboxTop);
    Member(info, "bbox_right", s->m_bboxRight);
    Member(info, "bbox_bottom", s->m_bboxBottom);
    StringMember(info, "name", s->m_name);
    Member(info, "num_subimages", s->m_frameCount);
    // A sprite without a sequence reports -1 for both speed and type, and at the end it gets no
    // messages or frame_info member at all.
    const CSequence* sequence = Sequence_SpriteSequence(s->m_index);
    Member(info, "frame_speed", sequence ? double(sequence->playbackSpeed) : -1.0);
    Member(info, "frame_type", sequence ? double(sequence->playbackSpeedType) : -1.0);
    BoolMember(info, "use_mask", s->m_precise);
    BoolMember(info, "rotated_bounds", s->m_rotatedBounds);
    // Generated masks take precedence: when they are present their count is reported, and the
    // count from the file only otherwise.
    Member(info, "num_masks", s->m_generatedMasksPresent ? s->m_generatedMaskCount : s->m_fileMaskCount);
    if (s->m_kind == SPRITE_KIND_BITMAP)
    {
        RefDynamicArrayOfRValue* frames = Array_Create();
        // A negative frame count is treated as 0, since it goes straight into Resize.
        const int32_t n = s->m_frameCount > 0 ? s->m_frameCount : 0;
        frames->Resize(n);
        for (int32_t i = 0; i < n; ++i)
        {
            RValue v;
            // Without an entry table each frame still gets a struct, built by FrameStruct from its
            // blank entry.
            SetStruct(v, FrameStruct(s->m_entries ? s->Entry(i) : nullptr));
            frames->m_Array[i] = v;
            v.Free();
        }
        RValue a;
        a.pArray = frames;
        a.kind = KindWord(ValueKind::Array);
        info->SetMemberValue("frames", &a, VALUE_FLAGS_NEW_VARIABLE);
        a.Free();
    }
    // Both tests are needed: a sprite can be of the skeleton kind and have no skeleton object, and
    // it then goes without the skeleton members.
    if (s->m_kind == SPRITE_KIND_SKELETON && s->m_skeleton) SkeletonMembers(info, *s->m_skeleton);
    RValue nineSlice;
    // The value points at the sprite's own nine-slice object; no new struct is built as for the
    // frames. Without one the member is still set, as undefined.
    if (s->m_nineSlice) SetStruct(nineSlice, s->m_nineSlice);
    info->SetMemberValue("nineslice", &nineSlice, VALUE_FLAGS_NEW_VARIABLE);
    if (sequence) SequenceMembers(info, *sequence, s->m_index);
}

// The vector sprites' anti-aliasing fringe: on or off, and its width in screen pixels (clamped to 0..1).
PW_BUILTIN(draw_enable_swf_aa)
{
    (void)self, (void)other, (void)result;
    SwfAAEnabled = ArgBool(args, argc, 0);
}

PW_BUILTIN(draw_set_swf_aa_level)
{
    (void)self, (void)other, (void)result;
    g_DrawState.vectorAALevel = std::min(std::max(F(args, argc, 0), 0.0f), 1.0f);
}

PW_BUILTIN(sprite_get_uvs)
{
    (void)other;
    CSprite* s = Sprite_Get(I(args, argc, 0));
    if (!s)
    {
        Error_Report("Trying to get texture from non-existing sprite.");
        return;
    }
    if (s->m_kind != SPRITE_KIND_BITMAP)
    {
        Error_Report("sprite_get_uvs: not supported for vector sprites");
        return;
    }
    // The answer when the frame or its texture cannot be found: the whole texture (0, 0 to 1, 1),
    // no trimmed margin and the full size. The order is left, top, right, bottom, x margin, y
    // margin, width share, height share.
    double uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const int32_t frame = IntSubimage(self, args, argc);
    // Each step guards the next: the entry table and a frame count above 0, then the entry, then
    // its texture. The first one to fail leaves the defaults untouched, and no error is raised.
    if (s->m_entries && s->m_frameCount > 0)
        if (const TexturePageEntry* e = s->Entry(frame))
            if (TextureSlot* t = Texture_Get(e->texture, false, false, false, true))
            {
                const float tw = float(t->width), th = float(t->height);
                // Pixels on the texture page become fractions of it: on a page 256 wide, an entry
                // at x 64 with a cropWidth of 32 runs from 0.25 to 0.375.
                uvs[0] = float(e->x) / tw;
                uvs[1] = float(e->y) / th;
                uvs[2] = float(e->x + e->cropWidth) / tw;
                uvs[3] = float(e->y + e->cropHeight) / th;
                // The margins stay in pixels; they are not divided by the texture size as the
                // edges are.
                uvs[4] = e->xOffset;
                uvs[5] = e->yOffset;
                // The share of the full frame that is stored: a width of 48 in a frame of 64 gives
                // 0.75. The cast keeps this from being an integer division, and a frame width of 0
                // gives 0 instead of dividing by it.
                uvs[6] = e->frameWidth ? double(e->width) / e->frameWidth : 0.0;
                uvs[7] = e->frameHeight ? double(e->height) / e->frameHeight : 0.0;
            }
    SetRealArray(result, uvs, 8);
}

PW_BUILTIN(sprite_get_texture)
{
    (void)other;
    CSprite* s = Sprite_Get(I(args, argc, 0));
    if (!s)
    {
        Error_Report("Trying to get texture from non-existing sprite.");
        return;
    }
    // Set before the kind checks, so a refused sprite returns -1 along with its error. For a
    // missing sprite the result is left as it came in.
    result.SetReal(-1);
    if (s->m_kind == SPRITE_KIND_VECTOR)
    {
        Error_Report("sprite_get_texture: not supported for vector sprites");
        return;
    }
    if (s->m_kind == SPRITE_KIND_SKELETON)
    {
        Error_Report("sprite_get_texture: not supported for skeleton based sprites");
        return;
    }
    const int64_t v = s->GetTexturePageEntry(IntSubimage(self, args, argc));
    // The number can be a plain value or the address of a texture page entry. Only an address that
    // TexturePage_IsHandedOut knows is returned as a pointer; everything else goes back as a real,
    // so a value of -1 stays -1. Testing for above 0 first keeps negative values from being turned
    // into addresses.
    if (v > 0 && TexturePage_IsHandedOut(reinterpret_cast<const void*>(uintptr_t(v))))
        result.SetPtr(reinterpret_cast<void*>(uintptr_t(v)));
    else
        result.SetReal(double(v));
}

// One row of the registration table. PW_BUILTIN(x) defines the function F_x, which is the name a
// row has to use. The count must cover the highest argument the function reads:
// draw_sprite_general reads up to argument 15 and so has 16. A new built-in in this file needs its
// row here, or Sprite_RegisterDrawBuiltins passes it by.
struct Entry
{
    const char* name;
    void (*function)(PW_BUILTIN_ARGS);
    int count;
};

// clang-format off
constexpr Entry kEntries[] = {
    {"draw_self", F_draw_self, 0},
    {"draw_sprite", F_draw_sprite, 4},
    {"draw_sprite_ext", F_draw_sprite_ext, 9},
    {"draw_sprite_general", F_draw_sprite_general, 16},
    {"draw_sprite_part", F_draw_sprite_part, 8},
    {"draw_sprite_part_ext", F_draw_sprite_part_ext, 12},
    {"draw_sprite_pos", F_draw_sprite_pos, 11},
    {"draw_sprite_stretched", F_draw_sprite_stretched, 6},
    {"draw_sprite_stretched_ext", F_draw_sprite_stretched_ext, 8},
    {"draw_sprite_tiled", F_draw_sprite_tiled, 4},
    {"draw_sprite_tiled_ext", F_draw_sprite_tiled_ext, 8},
    {"sprite_get_info", F_sprite_get_info, 1},
    {"sprite_get_uvs", F_sprite_get_uvs, 2},
    {"sprite_get_texture", F_sprite_get_texture, 2},
    {"draw_enable_swf_aa", F_draw_enable_swf_aa, 1},
    {"draw_set_swf_aa_level", F_draw_set_swf_aa_level, 1},
};
// clang-format on

} // namespace

void Sprite_RegisterDrawBuiltins()
{
    // The names are string literals and the table is constant, so the pointers handed over stay
    // valid for the whole run.
    for (const Entry& e : kEntries)
        Builtin_Register(e.name, e.function, e.count);
}
