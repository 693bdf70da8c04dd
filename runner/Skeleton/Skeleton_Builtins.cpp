// The skeleton built-ins: animations, skins and attachments, bones, slots and bounds of the calling instance's
// skeleton, the sprite's name lists and the skeleton draws.
#include "Resource/Skeleton.h"
#include "Value/Value_Builtin.h"
#include "Skeleton/Skeleton_Kit.h"
#include "Skeleton/Skeleton_Skin.h"

#include "Collector/QoObjectBase.h"
#include "Drawing/Draw_Arrays.h"
#include "Graphics/Graphics_Builtins.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Platform/Console.h"
#include "Sequence/Sequence_Sequence.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/RValue.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace
{

// The kind is tested before the cast, since self may be another sort of object or null.
CInstance* AsInstance(QoObjectBase* self)
{
    return self && self->m_kind == ObjectKind::Instance ? static_cast<CInstance*>(self) : nullptr;
}

// The instance family: the instance check, the default result, then the calling instance's skeleton state (null:
// the call ends with the default).
CSkeletonInstance* Self(QoObjectBase* self, const char*, RValue& result, double fallback = -1)
{
    // Null comes back in two cases: self is no instance, and result is not set here, or the
    // instance has no skeleton, and result holds the fallback. Built-ins that owe an instance some
    // other answer in the second case test AsInstance again.
    if (!AsInstance(self))
    {
        Builtin_RequireInstanceSelf(self);
        return nullptr;
    }
    result.SetReal(fallback);
    return static_cast<CInstance*>(self)->GetSkeletonInstance();
}

void SetText(RValue& result, const std::string& text)
{
    result.SetString(text.c_str());
}

// Reports an unknown list and returns false; the callers then leave with the result they have
// already set.
bool ListValid(int32_t list)
{
    if (DsList_Get(list)) return true;
    Error_Report("Data structure with index does not exist.");
    return false;
}

// ---- animation ----

PW_BUILTIN(skeleton_animation_set)
{
    // Without a skeleton the result is 0 here, where most of the family gives -1.
    CSkeletonInstance* k = Self(self, "skeleton_animation_set", result, 0);
    if (!k) return;
    // The loop argument is optional and defaults to looping, so the number of arguments given
    // decides whether it is read.
    const bool loop = argc > 1 ? ArgBool(args, argc, 1) : true;
    // When SetAnimation returns false, the instance's image index and the frame of track 0 are
    // both put to zero, so the two agree. The call still ends with 1.
    if (!k->SetAnimation(ArgText(args, argc, 0), loop, static_cast<CInstance*>(self)))
    {
        static_cast<CInstance*>(self)->m_imageIndex = 0;
        k->SetFrame(0, 0);
    }
    result.SetReal(1);
}

PW_BUILTIN(skeleton_animation_set_ext)
{
    CSkeletonInstance* k = Self(self, "skeleton_animation_set_ext", result);
    if (!k) return;
    const int32_t track = ArgInt(args, argc, 1);
    const bool loop = argc > 2 ? ArgBool(args, argc, 2) : true;
    // Only track 0 is tied to the instance's image index, so a false return on another track
    // resets nothing.
    if (!k->SetAnimationOnTrack(ArgText(args, argc, 0), track, loop, static_cast<CInstance*>(self)) && track == 0)
    {
        static_cast<CInstance*>(self)->m_imageIndex = 0;
        k->SetFrame(0, 0);
    }
    result.SetReal(1);
}

PW_BUILTIN(skeleton_animation_get)
{
    CSkeletonInstance* k = Self(self, "skeleton_animation_get", result);
    // A null k alone does not tell a wrong self from an instance without a skeleton. The latter
    // gets an empty text in place of the -1 that Self has set.
    if (!AsInstance(self)) return;
    // Registered under two names: without an argument it reads track 0, with one it reads the
    // track given.
    SetText(result, k ? k->GetAnimationName(argc == 1 ? ArgInt(args, argc, 0) : 0) : std::string());
}

PW_BUILTIN(skeleton_animation_mix)
{
    CSkeletonInstance* k = Self(self, "skeleton_animation_mix", result);
    if (!k) return;
    // Kept in a string of its own, so the first name holds whatever the second ArgText call does.
    const std::string from = ArgText(args, argc, 0);
    k->SetMix(from.c_str(), ArgText(args, argc, 1), ArgFloat(args, argc, 2));
    result.SetReal(1);
}

PW_BUILTIN(skeleton_animation_clear)
{
    CSkeletonInstance* k = Self(self, "skeleton_animation_clear", result);
    if (!k) return;
    k->ClearTrack(ArgInt(args, argc, 0));
    // Done is 0 here, against -1 for an instance without a skeleton.
    result.SetReal(0);
}

PW_BUILTIN(skeleton_animation_get_frame)
{
    if (CSkeletonInstance* k = Self(self, "skeleton_animation_get_frame", result))
        result.SetReal(k->GetFrame(ArgInt(args, argc, 0)));
}

PW_BUILTIN(skeleton_animation_set_frame)
{
    CSkeletonInstance* k = Self(self, "skeleton_animation_set_frame", result);
    if (!k) return;
    k->SetFrame(ArgInt(args, argc, 0), ArgFloat(args, argc, 1));
    result.SetReal(0);
}

PW_BUILTIN(skeleton_animation_get_position)
{
    CSkeletonInstance* k = Self(self, "skeleton_animation_get_position", result);
    if (!k) return;
    const int32_t track = ArgInt(args, argc, 0);
    // Both counts are cut to whole frames before dividing: frame 5 of 20 gives 0.25. An animation
    // without frames keeps the -1, which also avoids a division by zero.
    const int32_t frames = int32_t(k->GetAnimationFrames(nullptr, track));
    const int32_t frame = int32_t(k->GetFrame(track));
    if (frames != 0) result.SetReal(std::clamp(double(frame) / frames, 0.0, 1.0));
}

PW_BUILTIN(skeleton_animation_set_position)
{
    CSkeletonInstance* k = Self(self, "skeleton_animation_set_position", result);
    if (!k) return;
    const int32_t track = ArgInt(args, argc, 0);
    // Positions wrap round: 1.25 becomes 0.25, -0.25 becomes 0.75, and exactly 1 goes back to the
    // start.
    double p = std::fmod(double(ArgFloat(args, argc, 1)), 1.0);
    if (p < 0) p += 1;
    const int32_t frames = int32_t(k->GetAnimationFrames(nullptr, track));
    // With 20 frames a position of 0.25 sets frame 5. The upper limit matters for a tiny negative
    // position, where adding 1 rounds to exactly 1 and would give frame 20, one past the last.
    if (frames != 0) k->SetFrame(track, float(std::clamp(int32_t(frames * p), 0, frames - 1)));
    result.SetReal(0);
}

PW_BUILTIN(skeleton_animation_get_duration)
{
    // The duration falls back to 0 and not -1 for an instance without a skeleton, as the frame
    // count below does.
    if (CSkeletonInstance* k = Self(self, "skeleton_animation_get_duration", result, 0))
        result.SetReal(k->GetAnimationDuration(ArgText(args, argc, 0)));
}

PW_BUILTIN(skeleton_animation_get_frames)
{
    if (CSkeletonInstance* k = Self(self, "skeleton_animation_get_frames", result, 0))
        result.SetReal(k->GetAnimationFrameCount(ArgText(args, argc, 0)));
}

PW_BUILTIN(skeleton_animation_get_event_frames)
{
    // An instance gets an array in every case. With no skeleton or no such events it holds the
    // single value -1, so a script can read element 0 without checking the length.
    CSkeletonInstance* k = Self(self, "skeleton_animation_get_event_frames", result);
    if (!AsInstance(self)) return;
    std::vector<double> frames;
    if (k)
    {
        const std::string animation = ArgText(args, argc, 0);
        for (float f : k->GetEventFrames(animation.c_str(), ArgText(args, argc, 1)))
            frames.push_back(f);
    }
    if (frames.empty()) frames.push_back(-1);
    Array_CreateReals(result, int32_t(frames.size()), frames.data());
}

PW_BUILTIN(skeleton_animation_is_finished)
{
    CSkeletonInstance* k = Self(self, "skeleton_animation_is_finished", result);
    // An instance without a skeleton counts as not finished, and in the next built-in as not
    // looping.
    if (AsInstance(self)) SetBool(result, k && k->IsAnimationFinished(ArgInt(args, argc, 0)));
}

PW_BUILTIN(skeleton_animation_is_looping)
{
    CSkeletonInstance* k = Self(self, "skeleton_animation_is_looping", result);
    if (AsInstance(self)) SetBool(result, k && k->IsAnimationLooping(ArgInt(args, argc, 0)));
}

// ---- skins and attachments ----

PW_BUILTIN(skeleton_skin_set)
{
    CSkeletonInstance* k = Self(self, "skeleton_skin_set", result);
    if (!k) return;
    // The argument may be a skin object, such as skeleton_skin_create returns, or a skin's name.
    // The object is tried first, and only when there is none is the argument read as text.
    if (CSkeletonSkin* skin = SkeletonSkin_From(*Builtin_ArgArray(args, argc, 0)))
    {
        k->SetSkinObject(skin);
        return;
    }
    k->SetSkin(ArgText(args, argc, 0));
    result.SetReal(1);
}

PW_BUILTIN(skeleton_skin_get)
{
    CSkeletonInstance* k = Self(self, "skeleton_skin_get", result);
    if (AsInstance(self)) SetText(result, k ? k->GetSkinName() : std::string());
}

PW_BUILTIN(skeleton_skin_create)
{
    CSkeletonInstance* k = Self(self, "skeleton_skin_create", result);
    if (!AsInstance(self)) return;
    // Replaces the -1 from Self, so every way out before the skin is made gives undefined and not
    // a number.
    result.SetUndefined();
    RValue* list = Builtin_ArgArray(args, argc, 1) + 1;
    // The array and its elements are checked before the skeleton is, so wrong arguments are
    // reported for an instance without one too.
    if (!list->Is(ValueKind::Array))
    {
        Error_Report("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array", list->KindName());
        return;
    }
    std::vector<std::string> names;
    for (int32_t i = 0; i < Array_GetLength(list->pArray); ++i)
    {
        const RValue* e = Array_GetElement(list->pArray, i);
        // One element that is not a string ends the call before any skin is made; there is no skin
        // from part of the names.
        if (!e->GetString())
        {
            Error_Report("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String", i,
                         e->KindName());
            return;
        }
        names.push_back(e->GetString());
    }
    if (!k) return;
    const std::string name = ArgText(args, argc, 0);
    CSkeletonSkin* skin = k->CreateSkin(name.c_str(), names);
    // The skin is handed to the script as an object value: first the pointer, then the kind that
    // says how to read it.
    result.pObj = skin;
    result.kind = KindWord(ValueKind::Object);
}

PW_BUILTIN(skeleton_attachment_set)
{
    CSkeletonInstance* k = Self(self, "skeleton_attachment_set", result);
    if (!k) return;
    const std::string slot = ArgText(args, argc, 0);
    RValue* value = Builtin_ArgArray(args, argc, 1) + 1;
    std::string name;
    bool clear = false;
    // The second argument takes three forms: a string names an attachment, a number of an existing
    // sprite uses that sprite, and anything else clears the slot.
    if (value->GetString())
        name = value->GetString();
    else if (const CSprite* sprite = Sprite_Get(ArgInt(args, argc, 1)))
    {
        name = sprite->m_name ? sprite->m_name : "";
        // A sprite becomes an attachment under its own name, from its frame 0 and with its own
        // origin. It is made only if the slot does not find one of that name, so setting the same
        // sprite again uses the one already there.
        if (!k->FindAttachment(slot.c_str(), name.c_str()))
            k->CreateAttachment(name.c_str(), sprite, 0, float(sprite->m_xOrigin), float(sprite->m_yOrigin), 1, 1, 0,
                                int32_t(0xFFFFFFFF), 1);
    }
    else
        clear = true;
    // Null in place of a name is what empties the slot. An empty name is still passed as a name.
    k->SetAttachment(slot.c_str(), clear ? nullptr : name.c_str(), false);
    result.SetReal(1);
}

PW_BUILTIN(skeleton_attachment_get)
{
    CSkeletonInstance* k = Self(self, "skeleton_attachment_get", result);
    // An instance without a skeleton gives an empty text.
    if (AsInstance(self)) SetText(result, k ? k->GetAttachmentName(ArgText(args, argc, 0)) : std::string());
}

// The common body of the two create built-ins, which differ only in where colour and alpha come
// from. The result is 1 only if the skeleton made the attachment; each other way out for an
// instance leaves -1.
void CreateAttachment(RValue& result, QoObjectBase* self, int argc, RValue* args, int32_t colour, float alpha)
{
    CSkeletonInstance* k = Self(self, "skeleton_attachment_create", result);
    if (!k) return;
    const CSprite* sprite = Sprite_Get(ArgInt(args, argc, 1));
    const int32_t frame = ArgInt(args, argc, 2);
    // An unknown sprite or a negative frame ends the call without a message, unlike a sprite of
    // the wrong kind below.
    if (!sprite || frame < 0) return;
    if (sprite->m_kind != SPRITE_KIND_BITMAP)
    {
        g_MainConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                              sprite->m_name ? sprite->m_name : "");
        return;
    }
    const std::string name = ArgText(args, argc, 0);
    if (k->CreateAttachment(name.c_str(), sprite, frame, ArgFloat(args, argc, 3), ArgFloat(args, argc, 4),
                            ArgFloat(args, argc, 5), ArgFloat(args, argc, 6), ArgFloat(args, argc, 7), colour, alpha))
        result.SetReal(1);
}

PW_BUILTIN(skeleton_attachment_create)
{
    // Arguments 8 and 9 are not read here, since this form is registered with eight; colour and
    // alpha are fixed.
    CreateAttachment(result, self, argc, args, int32_t(0xFFFFFFFF), 1);
}

PW_BUILTIN(skeleton_attachment_create_colour)
{
    // The first eight arguments are the same as in the plain form, with colour and alpha after
    // them.
    CreateAttachment(result, self, argc, args, ArgInt(args, argc, 8), ArgFloat(args, argc, 9));
}

// ---- bones, slots and bounds ----

template <bool (CSkeletonInstance::*Op)(const char*, int32_t)>
void BoneMap(RValue& result, QoObjectBase* self, int argc, RValue* args)
{
    // The member function is a template argument, so the two setters share this body. The result
    // is 1 or 0 as the member reports, and -1 without a skeleton, which tells a failed call from
    // one that had nothing to work on.
    CSkeletonInstance* k = Self(self, "skeleton_bone", result);
    if (!k) return;
    const std::string bone = ArgText(args, argc, 0);
    result.SetReal((k->*Op)(bone.c_str(), ArgInt(args, argc, 1)) ? 1 : 0);
}

PW_BUILTIN(skeleton_bone_data_get)
{
    CSkeletonInstance* k = Self(self, "skeleton_bone_data_get", result);
    // The temporary string lives to the end of the whole statement, so its c_str holds throughout
    // the call.
    if (k) result.SetReal(k->GetBoneData(std::string(ArgText(args, argc, 0)).c_str(), ArgInt(args, argc, 1)) ? 1 : 0);
}

PW_BUILTIN(skeleton_bone_data_set)
{
    BoneMap<&CSkeletonInstance::SetBoneData>(result, self, argc, args);
}

PW_BUILTIN(skeleton_bone_state_get)
{
    CSkeletonInstance* k = Self(self, "skeleton_bone_state_get", result);
    if (k) result.SetReal(k->GetBoneState(std::string(ArgText(args, argc, 0)).c_str(), ArgInt(args, argc, 1)) ? 1 : 0);
}

PW_BUILTIN(skeleton_bone_state_set)
{
    BoneMap<&CSkeletonInstance::SetBoneState>(result, self, argc, args);
}

PW_BUILTIN(skeleton_slot_colour_set)
{
    CSkeletonInstance* k = Self(self, "skeleton_slot_colour_set", result);
    if (!k) return;
    // The name is used for two calls, so it is read once and kept. Colour and alpha are set
    // together here but read back through separate built-ins.
    const std::string slot = ArgText(args, argc, 0);
    k->SetSlotColour(slot.c_str(), ArgInt(args, argc, 1));
    k->SetSlotAlpha(slot.c_str(), ArgFloat(args, argc, 2));
    result.SetReal(1);
}

PW_BUILTIN(skeleton_slot_colour_get)
{
    if (CSkeletonInstance* k = Self(self, "skeleton_slot_colour_get", result))
        result.SetReal(double(k->GetSlotColour(ArgText(args, argc, 0))));
}

PW_BUILTIN(skeleton_slot_alpha_get)
{
    if (CSkeletonInstance* k = Self(self, "skeleton_slot_alpha_get", result))
        result.SetReal(k->GetSlotAlpha(ArgText(args, argc, 0)));
}

PW_BUILTIN(skeleton_slot_data_instance)
{
    CSkeletonInstance* k = Self(self, "skeleton_slot_data_instance", result);
    if (!k) return;
    const int32_t list = ArgInt(args, argc, 0);
    // With an unknown list the result stays -1, and ListSlotData is not reached.
    if (!ListValid(list)) return;
    k->ListSlotData(list);
    result.SetReal(1);
}

PW_BUILTIN(skeleton_collision_draw_set)
{
    CSkeletonInstance* k = Self(self, "skeleton_collision_draw_set", result);
    if (!k) return;
    // Only stores a flag on the skeleton instance; nothing is drawn by this call.
    k->m_drawCollision = ArgBool(args, argc, 0);
    result.SetReal(1);
}

PW_BUILTIN(skeleton_get_minmax)
{
    CSkeletonInstance* k = Self(self, "skeleton_get_minmax", result);
    if (!AsInstance(self)) return;
    float box[4] = {0, 0, 0, 0};
    // The box is cleared again on failure, since GetMinMax was given it to write to. An instance
    // therefore gets four values in every case, all zero when there are no bounds.
    if (!k || !k->GetMinMax(box)) box[0] = box[1] = box[2] = box[3] = 0;
    const double values[4] = {box[0], box[1], box[2], box[3]};
    Array_CreateReals(result, 4, values);
}

PW_BUILTIN(skeleton_get_num_bounds)
{
    // An instance without a skeleton has 0 bounds, so a script's loop over them simply does not
    // run.
    if (CSkeletonInstance* k = Self(self, "skeleton_get_num_bounds", result, 0)) result.SetReal(k->GetBoundsCount());
}

PW_BUILTIN(skeleton_get_bounds)
{
    CSkeletonInstance* k = Self(self, "skeleton_get_bounds", result);
    if (!AsInstance(self)) return;
    std::string name;
    int32_t count = 0;
    std::vector<float> vertices;
    // All three are reset on failure, so nothing half filled reaches the array; the script then
    // gets a count of 0 and an empty name.
    if (!k || !k->GetBoundsPolygon(ArgInt(args, argc, 0), &name, &count, &vertices))
        count = 0, name.clear(), vertices.clear();
    // The array is flat: the count, the name, then the vertex numbers one after another. Six
    // numbers in vertices make eight elements. Numbers go in with a null text.
    std::vector<std::pair<double, const char*>> values;
    values.push_back({double(count), nullptr});
    // Points into name, which therefore has to stay unchanged until the array is built.
    values.push_back({0, name.c_str()});
    for (float v : vertices)
        values.push_back({double(v), nullptr});
    Array_CreateMixed(result, int32_t(values.size()), values.data());
}

PW_BUILTIN(skeleton_find_slot)
{
    CSkeletonInstance* k = Self(self, "skeleton_find_slot", result);
    if (!AsInstance(self)) return;
    const int32_t list = ArgInt(args, argc, 2);
    // The list is checked before the skeleton, so an unknown list is reported even for an instance
    // without one.
    if (!ListValid(list)) return;
    auto* instance = static_cast<CInstance*>(self);
    const CSprite* sprite = Sprite_Get(instance->m_spriteIndex);
    CSkeletonSprite* skeleton = Skeleton_OfSprite(sprite);
    // Both halves are needed: the instance's skeleton gives the frame count, and the skeleton of
    // its current sprite does the search.
    if (!k || !skeleton) return;
    const float frames = k->GetAnimationFrames(sprite, 0);
    // The image index may have run past the animation, so it is wrapped: 23 with 20 frames becomes
    // 3. Without frames there is nothing to wrap by, and the index is passed as it is.
    const float frame = frames > 0 ? Math_FModPositive(instance->m_imageIndex, frames) : instance->m_imageIndex;
    skeleton->FindSlotsAtPoint(instance, frame, ArgFloat(args, argc, 0), ArgFloat(args, argc, 1), list);
}

// ---- sprite family ----

CSkeletonSprite* ListTarget(RValue* args, int argc, const char* error)
{
    // Checks the two arguments these built-ins share, the sprite first and then the list, and
    // reports whichever fails. They work on a sprite and not on self, so any caller can use them.
    CSkeletonSprite* k = Skeleton_OfSprite(Sprite_Get(ArgInt(args, argc, 0)));
    if (!k)
    {
        // The text goes through "%s", so a percent sign in it would not be read as a format.
        Error_Report("%s", error);
        return nullptr;
    }
    return ListValid(ArgInt(args, argc, 1)) ? k : nullptr;
}

PW_BUILTIN(skeleton_animation_list)
{
    result.SetReal(-1);
    if (CSkeletonSprite* k = ListTarget(args, argc, "skeleton_animation_list: Sprite is not a Skeleton"))
        Skeleton_ListNames(*k, 0, ArgInt(args, argc, 1));
}

PW_BUILTIN(skeleton_skin_list)
{
    result.SetReal(-1);
    if (CSkeletonSprite* k = ListTarget(args, argc, "skeleton_skin_list: Sprite is not a Skeleton"))
        Skeleton_ListNames(*k, 1, ArgInt(args, argc, 1));
}

PW_BUILTIN(skeleton_bone_list)
{
    result.SetReal(-1);
    if (CSkeletonSprite* k = ListTarget(args, argc, "skeleton_bone_list: Sprite is not a Skeleton"))
        Skeleton_ListNames(*k, 2, ArgInt(args, argc, 1));
}

PW_BUILTIN(skeleton_slot_list)
{
    result.SetReal(-1);
    if (CSkeletonSprite* k = ListTarget(args, argc, "skeleton_slot_list: Sprite is not a Skeleton"))
        Skeleton_ListNames(*k, 3, ArgInt(args, argc, 1));
}

PW_BUILTIN(skeleton_slot_data)
{
    result.SetReal(-1);
    if (CSkeletonSprite* k = ListTarget(args, argc, "skeleton_slot_map: Sprite is not a Skeleton"))
    {
        Skeleton_ListSlotData(*k, ArgInt(args, argc, 1));
        // Unlike the four name lists, this one tells success with 1.
        result.SetReal(1);
    }
}

// A name argument: null for undefined (the first animation, the default skin).
const char* OptionalText(RValue* args, int argc, int n, std::string& keep)
{
    // Only forms the pointer. It is read after the test of n against argc, whose order in the
    // condition keeps an argument that was not given from being looked at.
    RValue* v = Builtin_ArgArray(args, argc, n) + n;
    if (n >= argc || v->Is(ValueKind::Undefined)) return nullptr;
    // The text is stored in the caller's string, so the returned pointer lasts as long as that
    // string does and no longer than its next change.
    keep = ArgText(args, argc, n);
    return keep.c_str();
}

PW_BUILTIN(draw_skeleton)
{
    result.SetReal(-1);
    const int32_t index = ArgInt(args, argc, 0);
    CSkeletonSprite* k = Skeleton_OfSprite(Sprite_Get(index));
    if (!k || !k->IsValid()) return;
    CInstance* instance = AsInstance(self);
    // The calling instance is passed on only if it shows the very sprite being drawn. For another
    // sprite the draw goes ahead without an instance.
    if (instance && instance->m_spriteIndex != index) instance = nullptr;
    std::string animation, skin;
    // Each name has its own string, since both pointers are in use at the same time in the draw
    // call. Null goes through for an undefined argument.
    const char* a = OptionalText(args, argc, 1, animation);
    const char* s = OptionalText(args, argc, 2, skin);
    k->Draw(a, s, ArgFloat(args, argc, 3), ArgFloat(args, argc, 4), ArgFloat(args, argc, 5), ArgFloat(args, argc, 6),
            ArgFloat(args, argc, 7), ArgFloat(args, argc, 8), ArgInt(args, argc, 9), ArgFloat(args, argc, 10),
            instance);
}

// Takes the same eleven arguments as draw_skeleton but passes no instance on, so the caller's own
// state plays no part here.
PW_BUILTIN(draw_skeleton_time)
{
    result.SetReal(-1);
    CSkeletonSprite* k = Skeleton_OfSprite(Sprite_Get(ArgInt(args, argc, 0)));
    if (!k || !k->IsValid()) return;
    std::string animation, skin;
    const char* a = OptionalText(args, argc, 1, animation);
    const char* s = OptionalText(args, argc, 2, skin);
    k->DrawTime(a, s, ArgFloat(args, argc, 3), ArgFloat(args, argc, 4), ArgFloat(args, argc, 5),
                ArgFloat(args, argc, 6), ArgFloat(args, argc, 7), ArgFloat(args, argc, 8), ArgInt(args, argc, 9),
                ArgFloat(args, argc, 10));
}

PW_BUILTIN(draw_skeleton_collision)
{
    result.SetReal(-1);
    const CSprite* sprite = Sprite_Get(ArgInt(args, argc, 0));
    CSkeletonSprite* k = Skeleton_OfSprite(sprite);
    if (!k || !k->IsValid()) return;
    std::string animation;
    const char* a = OptionalText(args, argc, 1, animation);
    // There is no skin argument in this form, so the numbers start at argument 2 and not 3.
    k->DrawCollision(a, ArgFloat(args, argc, 2), ArgFloat(args, argc, 3), ArgFloat(args, argc, 4),
                     ArgFloat(args, argc, 5), ArgFloat(args, argc, 6), ArgFloat(args, argc, 7), sprite);
}

// The first argument is an instance and not a sprite: the pose comes from that instance's skeleton
// and the sprite from its current sprite index. The calling instance is not used.
PW_BUILTIN(draw_skeleton_instance)
{
    result.SetReal(-1);
    const int32_t id = ArgInt(args, argc, 0);
    CInstance* instance = Instance_Find(id);
    if (!instance)
    {
        // An unknown instance, or one without a skeleton, is noted on the debug console and the
        // call returns, so the script goes on.
        g_DebugConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* source = instance->GetSkeletonInstance();
    if (!source)
    {
        g_DebugConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    CSkeletonSprite* k = Skeleton_OfSprite(Sprite_Get(instance->m_spriteIndex));
    if (!k || !k->IsValid()) return;
    std::string animation, skin;
    const char* a = OptionalText(args, argc, 1, animation);
    const char* s = OptionalText(args, argc, 2, skin);
    k->DrawInstance(*source, a, s, ArgFloat(args, argc, 3), ArgFloat(args, argc, 4), ArgFloat(args, argc, 5),
                    ArgFloat(args, argc, 6), ArgFloat(args, argc, 7), ArgFloat(args, argc, 8), ArgInt(args, argc, 9),
                    ArgFloat(args, argc, 10));
}

PW_BUILTIN(draw_enable_skeleton_blendmodes)
{
    // One setting shared by all skeletons, not one for each instance; it stays until it is set
    // again.
    SkeletonBlendModesEnabled = ArgBool(args, argc, 0);
    result.SetReal(-1);
}

PW_BUILTIN(draw_get_enable_skeleton_blendmodes)
{
    result.SetReal(SkeletonBlendModesEnabled ? 1 : 0);
}

// One row of the table: the name scripts call, the function behind it, and the argument count it
// is registered with. Several rows may name one function, as the colour and color spellings do.
struct Entry
{
    const char* name;
    void (*function)(PW_BUILTIN_ARGS);
    int32_t count;
};

// Counts are those the script side passes; optional arguments are checked against the count given.
// clang-format off
constexpr Entry kEntries[] = {
    {"skeleton_animation_set", F_skeleton_animation_set, 1},
    {"skeleton_animation_set_ext", F_skeleton_animation_set_ext, 2},
    {"skeleton_animation_get", F_skeleton_animation_get, 0},
    {"skeleton_animation_get_ext", F_skeleton_animation_get, 1},
    {"skeleton_animation_mix", F_skeleton_animation_mix, 3},
    {"skeleton_animation_clear", F_skeleton_animation_clear, 1},
    {"skeleton_animation_get_frame", F_skeleton_animation_get_frame, 1},
    {"skeleton_animation_set_frame", F_skeleton_animation_set_frame, 2},
    {"skeleton_animation_get_position", F_skeleton_animation_get_position, 1},
    {"skeleton_animation_set_position", F_skeleton_animation_set_position, 2},
    {"skeleton_animation_get_duration", F_skeleton_animation_get_duration, 1},
    {"skeleton_animation_get_frames", F_skeleton_animation_get_frames, 1},
    {"skeleton_animation_get_event_frames", F_skeleton_animation_get_event_frames, 2},
    {"skeleton_animation_is_finished", F_skeleton_animation_is_finished, 1},
    {"skeleton_animation_is_looping", F_skeleton_animation_is_looping, 1},
    {"skeleton_skin_set", F_skeleton_skin_set, 1},
    {"skeleton_skin_get", F_skeleton_skin_get, 0},
    {"skeleton_skin_create", F_skeleton_skin_create, 2},
    {"skeleton_attachment_set", F_skeleton_attachment_set, 2},
    {"skeleton_attachment_get", F_skeleton_attachment_get, 1},
    {"skeleton_attachment_create", F_skeleton_attachment_create, 8},
    {"skeleton_attachment_create_colour", F_skeleton_attachment_create_colour, 10},
    {"skeleton_attachment_create_color", F_skeleton_attachment_create_colour, 10},
    {"skeleton_bone_data_get", F_skeleton_bone_data_get, 2},
    {"skeleton_bone_data_set", F_skeleton_bone_data_set, 2},
    {"skeleton_bone_state_get", F_skeleton_bone_state_get, 2},
    {"skeleton_bone_state_set", F_skeleton_bone_state_set, 2},
    {"skeleton_slot_colour_set", F_skeleton_slot_colour_set, 3},
    {"skeleton_slot_color_set", F_skeleton_slot_colour_set, 3},
    {"skeleton_slot_colour_get", F_skeleton_slot_colour_get, 1},
    {"skeleton_slot_color_get", F_skeleton_slot_colour_get, 1},
    {"skeleton_slot_alpha_get", F_skeleton_slot_alpha_get, 1},
    {"skeleton_slot_data_instance", F_skeleton_slot_data_instance, 1},
    {"skeleton_collision_draw_set", F_skeleton_collision_draw_set, 1},
    {"skeleton_get_minmax", F_skeleton_get_minmax, 0},
    {"skeleton_get_num_bounds", F_skeleton_get_num_bounds, 0},
    {"skeleton_get_bounds", F_skeleton_get_bounds, 1},
    {"skeleton_find_slot", F_skeleton_find_slot, 3},
    {"skeleton_animation_list", F_skeleton_animation_list, 2},
    {"skeleton_skin_list", F_skeleton_skin_list, 2},
    {"skeleton_bone_list", F_skeleton_bone_list, 2},
    {"skeleton_slot_list", F_skeleton_slot_list, 2},
    {"skeleton_slot_data", F_skeleton_slot_data, 2},
    {"draw_skeleton", F_draw_skeleton, 11},
    {"draw_skeleton_time", F_draw_skeleton_time, 11},
    {"draw_skeleton_collision", F_draw_skeleton_collision, 9},
    {"draw_skeleton_instance", F_draw_skeleton_instance, 11},
    {"draw_enable_skeleton_blendmodes", F_draw_enable_skeleton_blendmodes, 1},
    {"draw_get_enable_skeleton_blendmodes", F_draw_get_enable_skeleton_blendmodes, 0},
};
// clang-format on

} // namespace

// Registers every row of the table. A built-in defined above is not reached by name until it has a
// row there, and its count has to fit the arguments that its body reads without checking argc.
void Skeleton_RegisterBuiltins()
{
    for (const Entry& e : kEntries)
        Builtin_Register(e.name, e.function, e.count);
}
