// The skeleton built-ins as the real start-up registers them, on an instance of a skeleton sprite in a running game,
// and skeleton drawing on the recording null device: the triangles of regions and meshes, their colour words, blend
// modes put back, clipping.
#include "SkeletonFixtures.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Run/FrameDriver.h"
#include "Base/Pacing.h"
#include "Resource/Skeleton.h"
#include "Resource/Sprite_Table.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Drawing/Draw_Arrays.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "lib/SkeletonAssets.h"
#include "Skeleton/Skeleton_Skin.h"
#include "support/Builtins.h"
#include "support/ConsoleLines.h"
#include "support/SpriteRecords.h"

#include <cstring>
#include <map>

using namespace frame_test;

namespace
{

gamedata::SpriteDesc SkeletonSprite(const std::string& name, const gamedata::SkeletonDesc& skeleton)
{
    gamedata::SpriteDesc s;
    s.name = name;
    s.extended = true;
    s.version = 1;
    s.kind = 2;
    s.payload = gamedata::SkeletonPayload(skeleton);
    return s;
}

std::vector<ScopedValue> Elements(const ScopedValue& array)
{
    std::vector<ScopedValue> out;
    RValue copy = array;
    for (int32_t i = 0; i < Array_LengthOf(array); ++i)
        out.emplace_back(*Array_GetElementForRead(&copy, i));
    return out;
}

std::string MapText(int32_t map, const char* key)
{
    RValue k;
    k.SetString(key);
    DsMapEntry* e = DsMap_Get(map) ? DsMap_Get(map)->Find(k) : nullptr;
    k.Free();
    if (!e) return "<missing>";
    if (e->value.GetString()) return e->value.GetString();
    return std::to_string(e->value.ToReal());
}

class SkeletonBuiltinTest : public FrameRun
{
  protected:
    CInstance* StartWithSkeleton(const char* json = kSkeletonText)
    {
        game.Writer().sprites.push_back(SkeletonSprite("sprChain", {3, json, kAtlasText, {}}));
        game.Object("Probe", {});
        gamedata::RoomDesc room{.name = "rmOnly"};
        room.instances.push_back(Place(0, 50, 60, 100001));
        game.Room(room);
        if (!Start(game)) return nullptr;
        CInstance* probe = Instance_Find(100001);
        probe->SetSpriteIndex(0);
        Sprite_Get(0)->m_playbackSpeed = 30;
        return probe;
    }
    ScopedValue Call(const char* name, std::vector<ScopedValue> args = {})
    {
        return CallBuiltin(name, std::move(args), self);
    }

    FixtureGame game;
    CInstance* self = nullptr;
};

TEST_F(SkeletonBuiltinTest, AnimationsTracksAndPositions)
{
    self = StartWithSkeleton();
    ASSERT_TRUE(self && self->GetSkeletonInstance());
    EXPECT_EQ(Call("skeleton_animation_get").Text(), "walk");
    EXPECT_EQ(Call("skeleton_animation_set", {"run"}).ToReal(), 1);
    EXPECT_TRUE(Call("skeleton_animation_is_looping", {0}).ToReal());
    EXPECT_EQ(Call("skeleton_animation_set", {"walk", Bool(false)}).ToReal(), 1);
    EXPECT_FALSE(Call("skeleton_animation_is_looping", {0}).ToReal());
    Call("skeleton_animation_set_ext", {"wave", 2});
    EXPECT_EQ(Call("skeleton_animation_get_ext", {2}).Text(), "wave");
    EXPECT_EQ(Call("skeleton_animation_get").Text(), "walk");
    Call("skeleton_animation_clear", {2});
    EXPECT_EQ(Call("skeleton_animation_get_ext", {2}).Text(), "");

    // walk lasts a second: 60 frames at the game speed of 60.
    EXPECT_EQ(g_FrameRateTimer.GetFPS(), 60);
    EXPECT_EQ(Call("skeleton_animation_get_frames", {"walk"}).ToReal(), 60);
    EXPECT_EQ(Call("skeleton_animation_get_duration", {"run"}).ToReal(), 2);
    Call("skeleton_animation_set_position", {0, 1.0});
    EXPECT_EQ(Call("skeleton_animation_get_frame", {0}).ToReal(), 0);
    Call("skeleton_animation_set_position", {0, -0.25});
    EXPECT_NEAR(Call("skeleton_animation_get_frame", {0}).ToReal(), 45, 1e-3);
    EXPECT_NEAR(Call("skeleton_animation_get_position", {0}).ToReal(), 0.75, 1e-6);
    const std::vector<ScopedValue> frames = Elements(Call("skeleton_animation_get_event_frames", {"walk", "step"}));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_NEAR(frames[0].ToReal(), 15, 1e-3);
    EXPECT_NEAR(frames[1].ToReal(), 45, 1e-3);
    const std::vector<ScopedValue> none = Elements(Call("skeleton_animation_get_event_frames", {"run", "step"}));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].ToReal(), -1);
}

TEST_F(SkeletonBuiltinTest, SkinsAttachmentsBonesSlotsAndBounds)
{
    self = StartWithSkeleton();
    ASSERT_TRUE(self);
    EXPECT_EQ(Call("skeleton_skin_get").Text(), "default");
    EXPECT_EQ(Call("skeleton_skin_set", {"alt"}).ToReal(), 1);
    EXPECT_EQ(Call("skeleton_skin_get").Text(), "alt");
    // "spare" is only in the alt skin; -1 names no sprite and clears the slot.
    Call("skeleton_attachment_set", {"body", "spare"});
    EXPECT_EQ(Call("skeleton_attachment_get", {"body"}).Text(), "spare");
    Call("skeleton_attachment_set", {"body", -1});
    EXPECT_EQ(Call("skeleton_attachment_get", {"body"}).Text(), "");

    const int32_t map = DsMap_CreateMap();
    EXPECT_EQ(Call("skeleton_bone_data_get", {"root", map}).ToReal(), 1);
    EXPECT_EQ(MapText(map, "parent"), "");
    EXPECT_EQ(Call("skeleton_bone_state_get", {"root", map}).ToReal(), 1);
    EXPECT_EQ(MapText(map, "parent"), "<missing>");
    EXPECT_EQ(Call("skeleton_bone_state_get", {"lower", map}).ToReal(), 1);
    EXPECT_EQ(MapText(map, "parent"), "upper");
    EXPECT_EQ(Call("skeleton_bone_data_get", {"ghost", map}).ToReal(), 0);
    // A world position 0.01 or more away from the bone's moves it through the parent's inverse.
    CSkeletonInstance* k = self->GetSkeletonInstance();
    k->Skeleton()->UpdateWorldTransform();
    const Kit::Bone& lower = k->Skeleton()->bones[2];
    DsMap_Clear(map);
    DsMap_AddDouble(map, "worldX", lower.worldX + 5);
    DsMap_AddDouble(map, "worldY", lower.worldY);
    DsMap_AddDouble(map, "x", 1234);
    const float wx = lower.worldX + 5, wy = lower.worldY;
    EXPECT_EQ(Call("skeleton_bone_state_set", {"lower", map}).ToReal(), 1);
    k->Skeleton()->UpdateWorldTransform();
    EXPECT_NEAR(lower.worldX, wx, 1e-3);
    EXPECT_NEAR(lower.worldY, wy, 1e-3);

    EXPECT_EQ(Call("skeleton_slot_colour_get", {"missing"}).ToReal(), 4294967295.0);
    Call("skeleton_slot_colour_set", {"body", 0x336699, 0.5});
    EXPECT_EQ(Call("skeleton_slot_colour_get", {"body"}).ToReal(), double(0xFF336699u));
    EXPECT_EQ(Call("skeleton_slot_alpha_get", {"body"}).ToReal(), 0.5);

    const int32_t list = DsList_Create();
    Call("skeleton_slot_data_instance", {list});
    ASSERT_EQ(DsList_Get(list)->Size(), 4);
    const int32_t arm = int32_t(DsList_Get(list)->Get(1)->ToReal());
    EXPECT_EQ(MapText(arm, "bone"), "lower");
    EXPECT_EQ(MapText(arm, "attachment"), "arm");

    // One bounding box ("hit"); an index past it answers [0, ""].
    EXPECT_EQ(Call("skeleton_get_num_bounds").ToReal(), 1);
    const std::vector<ScopedValue> hit = Elements(Call("skeleton_get_bounds", {0}));
    ASSERT_EQ(hit.size(), 10u);
    EXPECT_EQ(hit[0].ToReal(), 4);
    EXPECT_EQ(hit[1].Text(), "hit");
    const std::vector<ScopedValue> past = Elements(Call("skeleton_get_bounds", {5}));
    ASSERT_EQ(past.size(), 2u);
    EXPECT_EQ(past[0].ToReal(), 0);
    EXPECT_EQ(past[1].Text(), "");
    const std::vector<ScopedValue> box = Elements(Call("skeleton_get_minmax"));
    ASSERT_EQ(box.size(), 4u);
    EXPECT_LT(box[0].ToReal(), box[2].ToReal());

    // The sprite's lists.
    const int32_t names = DsList_Create();
    Call("skeleton_animation_list", {0, names});
    ASSERT_EQ(DsList_Get(names)->Size(), 3);
    EXPECT_EQ(ScopedValue(*DsList_Get(names)->Get(0)).Text(), "walk");
    Call("skeleton_bone_list", {0, names});
    EXPECT_EQ(DsList_Get(names)->Size(), 7);

    // The slots under a point, topmost first: the point inside the "hit" box at the instance's root.
    Call("skeleton_find_slot", {50.0, 60.0, list});
    ASSERT_GE(DsList_Get(list)->Size(), 1);
    EXPECT_EQ(ScopedValue(*DsList_Get(list)->Get(0)).Text(), "hit");

    EXPECT_EQ(Call("draw_get_enable_skeleton_blendmodes").ToReal(), 0);
    Call("draw_enable_skeleton_blendmodes", {Bool(true)});
    EXPECT_EQ(Call("draw_get_enable_skeleton_blendmodes").ToReal(), 1);
    Call("draw_enable_skeleton_blendmodes", {Bool(false)});
}

TEST_F(SkeletonBuiltinTest, ScriptSkinsMergeTheNamedSkinsAndCountTheirUses)
{
    self = StartWithSkeleton();
    ASSERT_TRUE(self);
    ConsoleLines debug;
    ScopedValue skin;
    {
        DebugConsoleScope scope(debug);
        skin = Call("skeleton_skin_create", {"mixed", MakeArray({"default", "nope", "alt"})});
    }
    EXPECT_NE(debug.text.find("Skin nope not found in skeleton"), std::string::npos) << debug.text;
    CSkeletonSkin* object = SkeletonSkin_From(skin);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->KindIndex(), 23);
    EXPECT_EQ(object->m_useCount, 0);
    // The alt skin's body wins over the default's (merged later); the default's box stays.
    EXPECT_EQ(Call("skeleton_skin_set", {skin}).ToReal(), -1);
    EXPECT_EQ(object->m_useCount, 1);
    EXPECT_EQ(Call("skeleton_skin_get").Text(), "mixed");
    const Kit::Skeleton& s = *self->GetSkeletonInstance()->Skeleton();
    ASSERT_TRUE(s.slots[0].attachment);
    EXPECT_EQ(s.slots[0].attachment->region->name, "arm");
    EXPECT_EQ(Call("skeleton_attachment_get", {"hit"}).Text(), "hit");
    // Setting a skin by name lets the object go.
    EXPECT_EQ(Call("skeleton_skin_set", {"default"}).ToReal(), 1);
    EXPECT_EQ(object->m_useCount, 0);
    EXPECT_EQ(Call("skeleton_skin_get").Text(), "default");
}

// sprite_get_info of a skeleton sprite lists its atlas pages, names, bones and slots; prefetch and flush reach the
// atlas pages' textures.
TEST_F(SkeletonBuiltinTest, SpriteInfoAndPrefetchReachTheSkeleton)
{
    self = StartWithSkeleton();
    ASSERT_TRUE(self);
    CSprite* sprite = Sprite_Get(0);
    GRTexture* texture = GR_Texture_Create(64, 32, 0, 0, GRFMT_RGBA8);
    const int32_t page = Texture_CreateFromGRTexture(texture, 64, 32);
    const_cast<Kit::Atlas*>(sprite->m_skeleton->Atlas())->pages[0].texture = page;

    ScopedValue info = Call("sprite_get_info", {0});
    ASSERT_TRUE(info.Is(ValueKind::Object));
    QoObjectBase* o = info.pObj;
    auto member = [](QoObjectBase* object, const char* name)
    {
        RValue* v = object->GetMemberByName(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? ScopedValue(*v) : ScopedValue();
    };
    EXPECT_EQ(member(o, "type").ToReal(), 2);
    EXPECT_EQ(member(o, "num_atlas").ToReal(), 1);
    const std::vector<ScopedValue> textures = Elements(member(o, "atlas_textures"));
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].ToReal(), page);
    EXPECT_FALSE(member(o, "premultiplied").ToReal());
    const std::vector<ScopedValue> animations = Elements(member(o, "animation_names"));
    ASSERT_EQ(animations.size(), 3u);
    EXPECT_EQ(animations[2].Text(), "wave");
    const std::vector<ScopedValue> skins = Elements(member(o, "skin_names"));
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[1].Text(), "alt");
    const std::vector<ScopedValue> bones = Elements(member(o, "bones"));
    ASSERT_EQ(bones.size(), 4u);
    EXPECT_TRUE(member(bones[0].pObj, "parent").Is(ValueKind::Undefined)) << "the root has no parent";
    QoObjectBase* upper = bones[1].pObj;
    EXPECT_EQ(member(upper, "parent").Text(), "root");
    EXPECT_EQ(member(upper, "name").Text(), "upper");
    EXPECT_EQ(member(upper, "index").ToReal(), 1);
    const std::pair<const char*, double> upperFields[] = {{"length", 20},       {"rotation", 30}, {"scale_x", 1.5},
                                                          {"scale_y", 0.5},     {"shear_x", 10},  {"shear_y", -5},
                                                          {"transform_mode", 0}};
    for (const auto& [name, value] : upperFields)
        EXPECT_NEAR(member(upper, name).ToReal(), value, 1e-5) << name;
    EXPECT_EQ(member(bones[3].pObj, "transform_mode").ToReal(), 1) << "only translation";
    const std::vector<ScopedValue> slots = Elements(member(o, "slots"));
    ASSERT_EQ(slots.size(), 4u);
    QoObjectBase* arm = slots[1].pObj;
    EXPECT_EQ(member(arm, "name").Text(), "arm");
    EXPECT_EQ(member(arm, "bone").Text(), "lower");
    EXPECT_EQ(member(arm, "attachment").Text(), "arm");
    EXPECT_EQ(member(arm, "blend_mode").ToReal(), 1) << "additive";
    EXPECT_NEAR(member(arm, "green").ToReal(), 128.0 / 255, 1e-5);
    EXPECT_NEAR(member(arm, "alpha").ToReal(), 192.0 / 255, 1e-5);
    EXPECT_NEAR(member(arm, "dark_blue").ToReal(), 48.0 / 255, 1e-5);
    EXPECT_FALSE(slots[0].pObj->HasMember("dark_red")) << "a slot without a dark colour";

    // Flush drops the page's device texture, prefetch makes it again; both answer -1 for skeleton sprites.
    Call("sprite_prefetch", {0});
    ASSERT_TRUE(GR_Texture_IsCurrent(texture));
    EXPECT_EQ(Call("sprite_flush", {0}).ToReal(), -1);
    EXPECT_FALSE(GR_Texture_IsCurrent(texture));
    EXPECT_EQ(Call("sprite_prefetch", {0}).ToReal(), -1);
    EXPECT_TRUE(GR_Texture_IsCurrent(texture));
    ConsoleLines debug;
    {
        DebugConsoleScope scope(debug);
        const_cast<Kit::Atlas*>(sprite->m_skeleton->Atlas())->pages[0].texture = -1;
        Call("sprite_prefetch_multi", {MakeArray({0})});
        TestSprite_Skeleton(*sprite, false);
        Call("sprite_flush", {0});
    }
    EXPECT_EQ(debug.text, "sprite_prefetch_multi: spine sprite atlas texture not valid (sprite id 0)\n"
                          "sprite_flush: spine sprite does not have skeleton (sprite id 0)\n");
}

// Runtime errors as text while it lives.
class ErrorCapture
{
  public:
    explicit ErrorCapture(std::vector<std::string>& out)
    {
        s_out = &out;
        m_previous = Error_SetHandler([](const char* text) { s_out->push_back(text); });
    }
    ~ErrorCapture()
    {
        Error_SetHandler(m_previous);
        s_out = nullptr;
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

  private:
    static inline std::vector<std::string>* s_out = nullptr;
    ErrorHandler m_previous = nullptr;
};

// The output console's lines while it lives.
class OutputScope
{
  public:
    explicit OutputScope(ConsoleLines& lines) : m_saved(g_MainConsole) { g_MainConsole = &lines; }
    ~OutputScope() { g_MainConsole = m_saved; }
    OutputScope(const OutputScope&) = delete;
    OutputScope& operator=(const OutputScope&) = delete;

  private:
    tagIConsole* m_saved;
};

TEST_F(SkeletonBuiltinTest, MixesFramesFinishingBoneDataColoursAndTheCollisionSwitch)
{
    self = StartWithSkeleton();
    ASSERT_TRUE(self);
    CSkeletonInstance* k = self->GetSkeletonInstance();
    const Kit::SkeletonData& data = *Sprite_Get(0)->m_skeleton->Data();
    EXPECT_EQ(Call("skeleton_animation_mix", {"walk", "run", 0.3}).ToReal(), 1);
    EXPECT_FLOAT_EQ(k->State()->data->GetMix(data.FindAnimation("walk"), data.FindAnimation("run")), 0.3f);
    EXPECT_FLOAT_EQ(k->State()->data->GetMix(data.FindAnimation("run"), data.FindAnimation("walk")), 0.0f);

    EXPECT_EQ(Call("skeleton_animation_set_frame", {0, 12}).ToReal(), 0);
    EXPECT_NEAR(Call("skeleton_animation_get_frame", {0}).ToReal(), 12, 1e-3);

    // Finished: a track playing once that ran past its end; a looping track never is.
    EXPECT_FALSE(Call("skeleton_animation_is_finished", {0}).ToReal()) << "walk loops";
    Call("skeleton_animation_set", {"walk", Bool(false)});
    EXPECT_FALSE(Call("skeleton_animation_is_finished", {0}).ToReal());
    // Drawn as itself under the same animation name (which keeps it playing once), the instance is posed: frames 0
    // to 70 at the game's 60 a second run past walk's one second.
    for (int frame = 0; frame <= 70; frame += 5)
        Call("draw_skeleton", {0, "walk", "default", frame, 50, 60, 1, 1, 0, 0xFFFFFF, 1});
    EXPECT_TRUE(Call("skeleton_animation_is_finished", {0}).ToReal());
    EXPECT_FALSE(Call("skeleton_animation_is_finished", {3}).ToReal()) << "an empty track";

    // Bone data: the keys given are written, the others kept; a missing bone or map answers 0.
    const int32_t map = DsMap_CreateMap();
    DsMap_AddDouble(map, "length", 33);
    DsMap_AddDouble(map, "angle", 12);
    EXPECT_EQ(Call("skeleton_bone_data_set", {"upper", map}).ToReal(), 1);
    DsMap_Clear(map);
    EXPECT_EQ(Call("skeleton_bone_data_get", {"upper", map}).ToReal(), 1);
    EXPECT_EQ(MapText(map, "length"), std::to_string(33.0));
    EXPECT_EQ(MapText(map, "angle"), std::to_string(12.0));
    EXPECT_EQ(MapText(map, "x"), std::to_string(10.0));
    EXPECT_EQ(Call("skeleton_bone_data_set", {"ghost", map}).ToReal(), 0);
    EXPECT_EQ(Call("skeleton_bone_data_set", {"upper", map + 100}).ToReal(), 0);

    // The other spelling of the slot colour pair.
    Call("skeleton_slot_color_set", {"arm", 0x102030, 0.25});
    EXPECT_EQ(Call("skeleton_slot_color_get", {"arm"}).ToReal(), double(0xFF102030u));
    EXPECT_EQ(Call("skeleton_slot_alpha_get", {"arm"}).ToReal(), 0.25);
    EXPECT_EQ(Call("skeleton_slot_color_get", {"missing"}).ToReal(), 4294967295.0);

    EXPECT_FALSE(k->m_drawCollision);
    EXPECT_EQ(Call("skeleton_collision_draw_set", {Bool(true)}).ToReal(), 1);
    EXPECT_TRUE(k->m_drawCollision);
    EXPECT_EQ(Call("skeleton_collision_draw_set", {Bool(false)}).ToReal(), 1);
    EXPECT_FALSE(k->m_drawCollision);
}

TEST_F(SkeletonBuiltinTest, AttachmentsAreCreatedFromBitmapSpritesOnly)
{
    self = StartWithSkeleton();
    ASSERT_TRUE(self);
    // A bitmap sprite of one 8 x 4 frame, made from a surface.
    const double surface = Call("surface_create", {8, 4}).ToReal();
    const double bitmap =
        Call("sprite_create_from_surface", {surface, 0, 0, 8, 4, Bool(false), Bool(false), 0, 0}).ToReal();
    ASSERT_GT(bitmap, 0);
    const struct
    {
        const char* name;
        std::vector<ScopedValue> args;
        double result;
        uint32_t colour; // of the made attachment: 0xAABBGGRR
    } rows[] = {
        {"skeleton_attachment_create", {"patch", bitmap, 0, 1.0, 2.0, 1.0, 1.0, 0.0}, 1, 0xFFFFFFFFu},
        {"skeleton_attachment_create_colour",
         {"blue", bitmap, 0, 0.0, 0.0, 2.0, 2.0, 45.0, 0xFF0000, 0.5},
         1,
         0x7FFF0000u},
        {"skeleton_attachment_create_color",
         {"red", bitmap, 0, 0.0, 0.0, 1.0, 1.0, 0.0, 0x0000FF, 1.0},
         1,
         0xFF0000FFu},
        {"skeleton_attachment_create", {"none", 9999, 0, 0.0, 0.0, 1.0, 1.0, 0.0}, -1, 0},    // no such sprite
        {"skeleton_attachment_create", {"none", bitmap, -1, 0.0, 0.0, 1.0, 1.0, 0.0}, -1, 0}, // negative frame
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::string(r.name) + " " + r.args[0].Text());
        EXPECT_EQ(Call(r.name, r.args).ToReal(), r.result);
        if (r.result != 1) continue;
        // Put on the body slot by name and read back.
        Call("skeleton_attachment_set", {"body", r.args[0]});
        EXPECT_EQ(Call("skeleton_attachment_get", {"body"}).Text(), r.args[0].Text());
        const Kit::Attachment* a = self->GetSkeletonInstance()->Skeleton()->slots[0].attachment;
        ASSERT_NE(a, nullptr);
        const uint32_t colour = uint32_t(a->color[0] * 255 + 0.5f) | uint32_t(a->color[1] * 255 + 0.5f) << 8 |
                                uint32_t(a->color[2] * 255 + 0.5f) << 16 | uint32_t(a->color[3] * 255) << 24;
        EXPECT_EQ(colour, r.colour);
    }
    // The skeleton sprite itself is no bitmap: a line on the output console and -1.
    ConsoleLines output;
    {
        OutputScope scope(output);
        EXPECT_EQ(Call("skeleton_attachment_create", {"self", 0, 0, 0.0, 0.0, 1.0, 1.0, 0.0}).ToReal(), -1);
    }
    EXPECT_EQ(output.text, "ERROR: Sprite 'sprChain' is not valid for use as an attachment (must be a bitmap)\n");
}

TEST_F(SkeletonBuiltinTest, TheSpritesSkinSlotAndSlotDataListsAndTheirErrors)
{
    self = StartWithSkeleton();
    ASSERT_TRUE(self);
    const double surface = Call("surface_create", {8, 4}).ToReal();
    const double bitmap =
        Call("sprite_create_from_surface", {surface, 0, 0, 8, 4, Bool(false), Bool(false), 0, 0}).ToReal();
    const struct
    {
        const char* name;
        std::vector<std::string> names; // empty: slot data maps
        const char* notSkeleton;
    } rows[] = {
        {"skeleton_skin_list", {"default", "alt"}, "skeleton_skin_list: Sprite is not a Skeleton"},
        {"skeleton_slot_list", {"body", "arm", "hit", "clip"}, "skeleton_slot_list: Sprite is not a Skeleton"},
        {"skeleton_slot_data", {}, "skeleton_slot_map: Sprite is not a Skeleton"},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        const int32_t list = DsList_Create();
        const double answer = Call(r.name, {0, list}).ToReal();
        CDS_List* l = DsList_Get(list);
        if (r.names.empty())
        {
            EXPECT_EQ(answer, 1);
            ASSERT_EQ(l->Size(), 4);
            const int32_t arm = int32_t(l->Get(1)->ToReal());
            EXPECT_EQ(MapText(arm, "name"), "arm");
            EXPECT_EQ(MapText(arm, "bone"), "lower");
        }
        else
        {
            ASSERT_EQ(l->Size(), int32_t(r.names.size()));
            for (size_t i = 0; i < r.names.size(); ++i)
                EXPECT_EQ(ScopedValue(*l->Get(int32_t(i))).Text(), r.names[i]);
        }
        // Not a skeleton, and a list that does not exist: runtime errors, -1.
        std::vector<std::string> errors;
        {
            ErrorCapture capture(errors);
            EXPECT_EQ(Call(r.name, {bitmap, list}).ToReal(), -1);
            EXPECT_EQ(Call(r.name, {0, list + 100}).ToReal(), -1);
        }
        EXPECT_EQ(errors, (std::vector<std::string>{r.notSkeleton, "Data structure with index does not exist."}));
    }
}

TEST_F(SkeletonBuiltinTest, TheDrawBuiltinsDrawTheSpriteAndAnswerMinusOne)
{
    self = StartWithSkeleton();
    ASSERT_TRUE(self);
    CInstance* plain = Instance_CreateDepth(0, 0, 0, 0, nullptr, nullptr); // no sprite, no skeleton
    ASSERT_NE(plain, nullptr);
    CSprite* sprite = Sprite_Get(0);
    GRTexture* texture = GR_Texture_Create(64, 32, 0, 0, GRFMT_RGBA8);
    const_cast<Kit::Atlas*>(sprite->m_skeleton->Atlas())->pages[0].texture =
        Texture_CreateFromGRTexture(texture, 64, 32);
    Host::NullGpu& gpu = Driver().Gpu();
    gpu.SetRecording(true);
    auto draws = [&]
    {
        VertexBuilder_Flush();
        int n = 0;
        for (const Host::NullGpu::Call& c : gpu.Calls())
            n += c.op == Host::NullGpu::Op::Draw;
        gpu.ClearCalls();
        return n;
    };
    draws();
    const struct
    {
        const char* name;
        std::vector<ScopedValue> args;
        bool draws;
    } rows[] = {
        {"draw_skeleton", {0, "walk", "default", 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1}, true},
        {"draw_skeleton", {0, Undef(), Undef(), 5, 100, 100, 1, 1, 0, 0xFFFFFF, 1}, true},
        {"draw_skeleton_time", {0, "run", "alt", 0.5, 100, 100, 1, 1, 0, 0xFFFFFF, 1}, true},
        {"draw_skeleton_collision", {0, "walk", 0, 100, 100, 1, 1, 0, 0x00FF00}, true},
        {"draw_skeleton_instance", {100001, "walk", Undef(), 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1}, true},
        // Nothing to draw: a sprite that is not a skeleton, an instance without a skeleton, no instance.
        {"draw_skeleton", {9999, "walk", "default", 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1}, false},
        {"draw_skeleton_time", {9999, "walk", "default", 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1}, false},
        {"draw_skeleton_collision", {9999, "walk", 0, 100, 100, 1, 1, 0, 0}, false},
        {"draw_skeleton_instance", {plain->m_id, "walk", Undef(), 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1}, false},
        {"draw_skeleton_instance", {999999, "walk", Undef(), 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1}, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.args[0].ToReal()));
        ConsoleLines debug;
        {
            DebugConsoleScope scope(debug);
            EXPECT_EQ(Call(r.name, r.args).ToReal(), -1);
        }
        EXPECT_EQ(draws() > 0, r.draws);
        if (std::string(r.name) == "draw_skeleton_instance" && !r.draws)
        {
            const int32_t id = int32_t(r.args[0].ToReal());
            EXPECT_EQ(debug.text, id == 999999 ? "skeleton_draw_instance: could not find specified instance 999999\n"
                                               : "skeleton_draw_instance: specified instance " + std::to_string(id) +
                                                     " does not have skeleton data\n");
        }
    }
}

// ---- drawing on the null device ----

using Op = Host::NullGpu::Op;

struct Drawn
{
    float x, y, u, v;
    uint32_t colour;
};

class SkeletonDrawTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GR_ResetForTests();
        Texture_ClearGameData();
        Draw_ResetState();
        ASSERT_TRUE(GR_D3D_Init(&gpu, 640, 480, 0));
        GR_D3D_StartFrame();
        VertexBuilder_Flush();
        for (const Host::NullGpu::Call& c : gpu.Calls())
            if (c.op == Op::CreateVertexLayout) strides[c.id] = c.b;
        gpu.ClearCalls();
        GRTexture* t = GR_Texture_Create(64, 32, 0, 0, GRFMT_RGBA8);
        page = Texture_CreateFromGRTexture(t, 64, 32);
        Texture_SetSlotSizes(*Texture_Slot(page), 64, 32, 64, 32);
        CSprite& s = TestSprite(3);
        TestSprite_Skeleton(s, true, kSkeletonText, kAtlasText);
        ASSERT_TRUE(s.m_skeleton->IsValid()) << s.m_skeleton->Error();
        const_cast<Kit::Atlas*>(s.m_skeleton->Atlas())->pages[0].texture = page;
        skeleton = s.m_skeleton;
        g_FrameRateTimer.SetFPS(30);
    }
    void TearDown() override
    {
        Sprite_Reset();
        SkeletonBlendModesEnabled = false;
        Texture_ClearGameData();
        GR_ResetForTests();
    }
    std::vector<Drawn> Vertices()
    {
        VertexBuilder_Flush();
        std::vector<Drawn> out;
        for (const Host::NullGpu::Call& c : gpu.Calls())
        {
            if (c.op != Op::Draw) continue;
            const Host::NullGpu::Buffer* b = gpu.FindBuffer(c.id);
            if (!b || strides[Host::GpuId(c.b)] != 24) continue;
            for (int64_t k = 0; k < c.d; ++k)
            {
                TexturedVertex v;
                std::memcpy(&v, b->bytes.data() + c.c + k * 24, sizeof v);
                out.push_back({v.x, v.y, v.u, v.v, v.colour});
            }
        }
        gpu.ClearCalls();
        return out;
    }

    Host::NullGpu gpu{{640, 480}, 60.0f};
    std::map<Host::GpuId, int64_t> strides;
    int32_t page = -1;
    CSkeletonSprite* skeleton = nullptr;
};

TEST_F(SkeletonDrawTest, SlotsDrawAsTrianglesWithTheirColourWordsAtThePose)
{
    // Walk at frame 0: every slot shows; the clipping slot comes last and clips nothing.
    skeleton->Draw("walk", nullptr, 0, 100, 120, 1, 1, 0, 0xFFFFFF, 0.5f, nullptr);
    const std::vector<Drawn> v = Vertices();
    ASSERT_EQ(v.size(), 9u); // the region's two triangles and the mesh's one
    // The reference pose: the same frame on a state of its own.
    CSkeletonInstance k(skeleton);
    k.SetAnimation("walk", true, nullptr);
    k.Pose(0, 100, 120, 1, 1, 0, nullptr, nullptr);
    const Kit::Slot& body = k.Skeleton()->slots[0];
    float corners[8];
    Kit::Attachment_WorldVertices(*body.attachment, *k.Skeleton(), body, corners);
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(v[size_t(i)].x, corners[order[i] * 2], 1e-3) << i;
        EXPECT_NEAR(v[size_t(i)].y, corners[order[i] * 2 + 1], 1e-3) << i;
        EXPECT_FLOAT_EQ(v[size_t(i)].u, body.attachment->uvs[order[i] * 2]);
    }
    // Walk keys the body red at frame 0: white x red x alpha 0.5.
    EXPECT_EQ(v[0].colour, 0x7F0000FFu);
    // The arm: walk's white key at frame 0 over the slot's setup colour.
    EXPECT_EQ(v[6].colour, 0x7FFFFFFFu);

    // Blend modes on: the additive arm draws with (5, 2); the states are back afterwards.
    RenderStateManager::SetRenderState(6, 5);
    RenderStateManager::SetRenderState(7, 6);
    SkeletonBlendModesEnabled = true;
    skeleton->Draw("walk", nullptr, 0, 100, 120, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    EXPECT_EQ(RenderStateManager::GetRenderState(6), 5);
    EXPECT_EQ(RenderStateManager::GetRenderState(7), 6);
    EXPECT_EQ(Vertices().size(), 9u);
}

TEST_F(SkeletonDrawTest, ClippingCutsTheSlotsAfterTheClipStartsAndTimeDrawsDefinedWithoutAnimations)
{
    // Put the clipping slot first in the draw order: the body and arm are then cut by its triangle.
    CSkeletonInstance k(skeleton);
    k.SetAnimation("wave", true, nullptr);
    k.Pose(0, 0, 0, 1, 1, 0, nullptr, nullptr);
    k.Skeleton()->drawOrder = {3, 0, 1, 2};
    Kit::Kit_SetYDown(true);
    k.Skeleton()->UpdateWorldTransform();
    skeleton->DrawSkeleton(*k.Skeleton(), 0xFFFFFF, 1);
    const std::vector<Drawn> clipped = Vertices();
    ASSERT_FALSE(clipped.empty());
    EXPECT_EQ(clipped.size() % 3, 0u);
    // Everything drawn lies in the clipping triangle (0,0) (20,0) (0,20), flipped to Y down.
    for (const Drawn& d : clipped)
    {
        EXPECT_GE(d.x, -1e-3);
        EXPECT_LE(d.y, 1e-3);
        EXPECT_LE(d.x - d.y, 20 + 1e-3);
    }
    // A skeleton without animations draws at its setup pose for any time.
    const char* bare = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "body"}],
        "skins": [{"name": "default", "attachments": {"s": {"body": {"width": 16, "height": 8}}}}]})";
    CSprite& s = TestSprite(4);
    TestSprite_Skeleton(s, true, bare, kAtlasText);
    const_cast<Kit::Atlas*>(s.m_skeleton->Atlas())->pages[0].texture = page;
    s.m_skeleton->DrawTime(nullptr, nullptr, 2.5f, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Vertices().size(), 6u);
}

TEST_F(SkeletonDrawTest, AttachmentsFromSpriteFramesAndCopiesKeepWhatTheSourceHas)
{
    // A 10 x 6 frame at (20, 8) of the page, cropped to 8 x 4 at offset (1, 2).
    TexturePageEntry entry{20, 8, 8, 4, 1, 2, 8, 4, 10, 6, int16_t(page)};
    TexturePage_Register(&entry);
    CSprite& bitmap = TestSprite_Put(5, 10, 6, 0, 0, 9, 5, 5, 3, 1);
    bitmap.m_entries = new const TexturePageEntry* [1] { &entry };
    CSkeletonInstance source(skeleton);
    source.SetSkin("alt");
    ConsoleLines debug;
    {
        DebugConsoleScope scope(debug);
        ASSERT_TRUE(source.CreateAttachment("patch", &bitmap, 0, 5, 3, 2, 2, 0, 0x0000FF, 0.5f));
    }
    EXPECT_NE(debug.text.find("WARNING: Sprite 'spr5' is cropped"), std::string::npos) << debug.text;
    source.SetAttachment("body", "patch", false); // walk does not key the body's attachment
    EXPECT_EQ(source.GetAttachmentName("body"), "patch");
    const Kit::Attachment& patch = *source.Skeleton()->slots[0].attachment;
    EXPECT_FLOAT_EQ(patch.uvs[2], 20.0f / 64); // top left: the entry's place on the page
    EXPECT_FLOAT_EQ(patch.uvs[3], 8.0f / 32);
    EXPECT_FLOAT_EQ(patch.color[0], 1);
    EXPECT_FLOAT_EQ(patch.color[2], 0);
    EXPECT_FLOAT_EQ(patch.color[3], 0.5f);
    EXPECT_FLOAT_EQ(patch.x, 5 - 1);
    source.SetMix("walk", "run", 0.3f);
    source.Pose(12, 40, 50, 1, 1, 15, nullptr, nullptr);

    CSkeletonInstance copy(skeleton);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetSkinName(), "alt");
    EXPECT_EQ(copy.GetAttachmentName("body"), "patch");
    EXPECT_NE(copy.Skeleton()->slots[0].attachment, source.Skeleton()->slots[0].attachment); // its own copy
    EXPECT_EQ(copy.GetAnimationName(0), "walk");
    EXPECT_FLOAT_EQ(
        copy.State()->data->GetMix(skeleton->Data()->FindAnimation("walk"), skeleton->Data()->FindAnimation("run")),
        0.3f);
    EXPECT_EQ(copy.LastFrame(), 12);
    EXPECT_FLOAT_EQ(copy.Skeleton()->x, 40);
    EXPECT_NEAR(copy.Skeleton()->bones[1].worldX, source.Skeleton()->bones[1].worldX, 1e-3);
    TexturePage_Unregister(&entry);
}

TEST_F(SkeletonDrawTest, AnInstanceDrawShowsWhatItsSourceSlotsShow)
{
    CSkeletonInstance source(skeleton);
    source.SetAnimation("run", true, nullptr);
    source.SetAttachment("arm", nullptr, false);
    // run keys no attachments: the copy drawn leaves the arm empty as its source does (the body's two triangles).
    skeleton->DrawInstance(source, "run", nullptr, 3, 30, 30, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Vertices().size(), 6u);
    skeleton->Draw("run", nullptr, 3, 30, 30, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    EXPECT_EQ(Vertices().size(), 9u);
}

} // namespace

// The room's draw poses the instance's own skeleton at its image_index, so running frames plays the animation: the
// sprite's 30 frames a second under the game's 60 move image_index half a frame per frame, and walk's track time with
// it (the track's frame counts at the game's 60).
TEST_F(SkeletonBuiltinTest, RunningFramesPlaysTheInstancesAnimation)
{
    self = StartWithSkeleton();
    ASSERT_TRUE(self);
    EXPECT_EQ(Frames(20), 20);
    EXPECT_FLOAT_EQ(self->GetImageIndex(), 10);
    EXPECT_NEAR(Call("skeleton_animation_get_frame", {0}).ToReal(), 20, 1e-3);
    // Past walk's one second both wrap: image_index 45 of 30 frames, track frame 90 of 60.
    EXPECT_EQ(Frames(70), 70);
    EXPECT_FLOAT_EQ(self->GetImageIndex(), 15);
    EXPECT_NEAR(Call("skeleton_animation_get_frame", {0}).ToReal(), 30, 1e-3);
}

// Two bones at 0 degrees in the setup pose; "hold" keeps bone a at 90, "lift" bone b. Each game frame (60 a second)
// moves the sprite's 30 frames a second on by half a frame: 1/60 s of the animation.
const char* const kHoldLiftText = R"({
"bones": [{"name": "root"}, {"name": "a", "parent": "root"}, {"name": "b", "parent": "root"}],
"animations": {
  "hold": {"bones": {"a": {"rotate": [{"time": 0, "value": 90}, {"time": 1, "value": 90}]}}},
  "lift": {"bones": {"b": {"rotate": [{"time": 0, "value": 90}, {"time": 1, "value": 90}]}}}
}
})";

TEST_F(SkeletonBuiltinTest, SwitchingAnimationsPutsBackWhatOnlyTheOldOneKeyedAndMixesLinearly)
{
    self = StartWithSkeleton(kHoldLiftText);
    ASSERT_TRUE(self);
    const std::vector<Kit::Bone>& bones = self->GetSkeletonInstance()->Skeleton()->bones;
    Call("skeleton_animation_set", {"hold"});
    Frames(2);
    EXPECT_FLOAT_EQ(bones[1].rotation, 90);

    // Without a mix: bone a, which lift does not key, is back at its setup angle.
    Call("skeleton_animation_set", {"lift"});
    Frames(2);
    EXPECT_NEAR(bones[1].rotation, 0, 1e-3);
    EXPECT_NEAR(bones[2].rotation, 90, 1e-3);

    // A mix of 10 frames: a, keyed by the new animation only, rises by 9 degrees a frame from its setup angle; b,
    // keyed by the old one only, falls by 9 a frame and has no residue once the mix is over.
    Call("skeleton_animation_mix", {"lift", "hold", 10.0 / 60});
    Call("skeleton_animation_set", {"hold"});
    for (int frame = 1; frame <= 12; ++frame)
    {
        Frames(1);
        const float done = std::min(frame, 10) / 10.0f;
        EXPECT_NEAR(bones[1].rotation, 90 * done, 1e-2) << "frame " << frame;
        EXPECT_NEAR(bones[2].rotation, 90 * (1 - done), 1e-2) << "frame " << frame;
    }
}
