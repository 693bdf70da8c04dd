// Skeleton sprites over our runtime (Skeleton/Skeleton_Kit.h): the skeletal data of a sprite (CSkeletonSprite), the
// animation state of an instance (CSkeletonInstance) with the rules that turn frames into seconds, the pose step every
// draw and collision test goes through, and the delivery of animation events (other events 58 and 59). Main thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInstance;
class CSprite;
class CSkeletonInstance;
class CSkeletonSkin;
struct SpritePose;
namespace Kit
{
struct Animation;
struct Atlas;
struct Attachment;
struct AnimationState;
struct AnimationStateData;
struct Bounds;
struct Clipper;
struct Skeleton;
struct SkeletonData;
} // namespace Kit

// The one-byte seed of the key streams the skeleton and atlas texts of a game file are stored under (each stored byte
// is the plain byte plus the key; the next key is key x (key + 1), modulo 256). The data writer uses the same seed.
inline constexpr uint8_t kSkeletonTextSeed = 0x2B;

// Other events of skeleton animation: the pose update (58) and an animation event (59).
inline constexpr int32_t EVENT_OTHER_ANIMATION_UPDATE = 58;
inline constexpr int32_t EVENT_OTHER_ANIMATION_EVENT = 59;

class CSkeletonSprite
{
  public:
    CSkeletonSprite();
    ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // A skeleton block of a game file: the data holds the scrambled skeleton text, the scrambled atlas text and the
    // texture data, within `available` bytes. Version 0 or 1: one texture (byte length, width, height); version 2
    // or 3: `count` records {width, height, byte length, bytes}. False, with Error(), when anything is out of range or
    // does not read.
    bool LoadFromDataSingleTexture(const uint8_t* data, size_t available, uint32_t jsonLength, uint32_t atlasLength,
                                   uint32_t byteLength, int32_t width, int32_t height);
    bool LoadFromData(const uint8_t* data, size_t available, uint32_t jsonLength, uint32_t atlasLength, int32_t count);
    // Plain (unscrambled) texts whose pages have no textures.
    bool LoadFromTexts(const char* json, size_t jsonLength, const char* atlas, size_t atlasLength);
    // The ".atlas" and ".json" files of the path's base name (save area first, then the program's files).
    bool LoadFromFile(const char* path);

    bool IsValid() const;
    const std::string& Error() const { return m_error; } // bounded
    void SetErrorText(const std::string& text) { SetError(text); }
    int32_t GetAtlasPageCount() const;
    int32_t GetAtlasPageTexture(int32_t page) const;
    bool IsPremultiplied() const { return m_premultiplied; }
    const Kit::SkeletonData* Data() const { return m_data.get(); }
    Kit::SkeletonData* Data() { return m_data.get(); }
    const Kit::Atlas* Atlas() const { return m_atlas.get(); }
    Kit::Clipper* Clipper(bool make);

    // ---- drawing ----
    // The skeleton branch of sprite drawing: the owner instance's own skeleton when it is this sprite's, else a
    // temporary one posed at the frame.
    void DrawFrame(float frame, float x, float y, float xscale, float yscale, float angle, int32_t colour, float alpha);
    // draw_skeleton: the instance's own state when it is of this sprite, else a temporary one (null names: the first
    // animation, the default skin).
    void Draw(const char* animation, const char* skin, float frame, float x, float y, float xscale, float yscale,
              float angle, int32_t colour, float alpha, CInstance* instance);
    void DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale, float yscale,
                  float angle, int32_t colour, float alpha);
    void DrawInstance(const CSkeletonInstance& source, const char* animation, const char* skin, float frame, float x,
                      float y, float xscale, float yscale, float angle, int32_t colour, float alpha);
    // The bounds outline only.
    void DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale, float angle,
                       const CSprite* sprite);
    void DrawSkeleton(Kit::Skeleton& skeleton, int32_t colour, float alpha);
    // The names of the instance's slots under the point, topmost first, into the (cleared) ds_list; the instance is
    // posed at the frame with its own place, scales and angle.
    void FindSlotsAtPoint(CInstance* instance, float frame, float px, float py, int32_t list);
    void DrawBounds(const Kit::Bounds& bounds);

  private:
    bool LoadTexts(const char* json, size_t jsonLength, const char* atlas, size_t atlasLength,
                   const std::string& directory);
    void SetError(const std::string& text);

    std::unique_ptr<Kit::SkeletonData> m_data;
    std::unique_ptr<Kit::Atlas> m_atlas;
    std::unique_ptr<Kit::Clipper> m_clipper;
    std::string m_error;
    bool m_premultiplied = false;
};

class CSkeletonInstance
{
  public:
    explicit CSkeletonInstance(CSkeletonSprite* sprite);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    void Init(const Kit::SkeletonData* data);
    // A fresh instance of the same sprite takes over the source's animation, skin, attachments, mixes and pose.
    void CopyFrom(const CSkeletonInstance& source);

    // ---- animation and frames ----
    bool SetAnimation(const char* name, bool loop, CInstance* instance);
    bool SetAnimationOnTrack(const char* name, int32_t track, bool loop, CInstance* instance);
    void ClearTrack(int32_t track);
    void SetMix(const char* from, const char* to, float duration);
    std::string GetAnimationName(int32_t track) const;
    bool IsAnimationFinished(int32_t track) const;
    bool IsAnimationLooping(int32_t track) const;
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrameCount(const char* name) const;
    float GetAnimationFrames(const CSprite* sprite, int32_t track) const;
    float GetFrame(int32_t track) const;
    void SetFrame(int32_t track, float frame);
    // The frames (at the script rate, with its fraction) of the named event's keys; empty with a warning when none.
    std::vector<float> GetEventFrames(const char* animation, const char* event) const;
    void Pose(float frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
              const CSprite* sprite);
    // The last frame times the ratio, truncated (the instance's frame count changed).
    void ScaleLastFrame(float ratio);

    // ---- skins, attachments, bones and slots ----
    void SetSkin(const char* name);
    // A script-made skin: this state uses it (the skin it used before is let go).
    void SetSkinObject(CSkeletonSkin* skin);
    // A new script skin named name, merged from the data's skins of the given names in order.
    CSkeletonSkin* CreateSkin(const char* name, const std::vector<std::string>& skins) const;
    std::string GetSkinName() const;
    // The slot's attachment by name (null clears): the current skin, the data's other skins, then the created
    // attachments (only those when createdOnly).
    void SetAttachment(const char* slot, const char* name, bool createdOnly);
    bool FindAttachment(const char* slot, const char* name) const;
    std::string GetAttachmentName(const char* slot) const;
    // A region attachment over a sprite frame (a bitmap sprite's page entry); false with a console line when the
    // sprite has none.
    bool CreateAttachment(const char* name, const CSprite* sprite, int32_t frame, float x, float y, float xscale,
                          float yscale, float rotation, int32_t colour, float alpha);
    // The bone's setup values or its posed state into / out of a ds_map; false for a missing bone or map.
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const char* bone, int32_t map) const;
    bool SetBoneState(const char* bone, int32_t map);
    uint32_t GetSlotColour(const char* slot) const; // 0xFFBBGGRR; 0xFFFFFFFF for a missing slot
    float GetSlotAlpha(const char* slot) const;     // 1 for a missing slot
    void SetSlotColour(const char* slot, int32_t colour);
    void SetSlotAlpha(const char* slot, float alpha);
    // Per slot, a new ds_map {"name", "bone", "attachment"} appended to the list.
    void ListSlotData(int32_t list) const;

    // ---- bounds and collision ----
    bool GetBoundingBox(float rect[4], float frame, float x, float y, float xscale, float yscale, float angle);
    bool GetMinMax(float out[4]);
    int32_t GetBoundsCount();
    bool GetBoundsPolygon(int32_t index, std::string* name, int32_t* count, std::vector<float>* vertices);
    bool CollisionPoint(const SpritePose& pose, float px, float py);
    bool CollisionLine(const SpritePose& pose, float x1, float y1, float x2, float y2);
    bool CollisionRectangle(const SpritePose& pose, float x1, float y1, float x2, float y2);
    bool CollisionEllipse(const SpritePose& pose, float left, float top, float right, float bottom);
    bool CollisionSkeleton(const SpritePose& pose, CSkeletonInstance& other, const SpritePose& otherPose);
    bool CollisionSprite(const SpritePose& pose, const CSprite* sprite, const SpritePose& otherPose);

    Kit::Skeleton* Skeleton() const { return m_skeleton.get(); }
    Kit::Bounds* Bounds() const { return m_bounds.get(); }
    Kit::AnimationState* State() const { return m_state.get(); }
    CSkeletonSprite* Sprite() const { return m_sprite; }
    float LastFrame() const { return m_lastFrame; }
    int32_t LastDirection() const { return m_lastDirection; }
    bool PoseDirty() const { return m_poseDirty; }
    void MarkPoseDirty() { m_poseDirty = true; }

    bool m_drawCollision = false;

  private:
    void PoseBounds(const SpritePose& pose);
    void EndSkinUse();
    void CreateRegionAttachment(const char* name, const char* page, int32_t texture, int32_t width, int32_t height,
                                float u, float v, float u2, float v2, float x, float y, float xscale, float yscale,
                                float rotation, const float colour[4]);

    CSkeletonSprite* m_sprite = nullptr;
    float m_lastFrame = 0;
    int32_t m_lastDirection = 0;
    bool m_poseDirty = false;
    float m_lastAngle = 0;
    std::unique_ptr<Kit::Skeleton> m_skeleton;
    std::unique_ptr<Kit::Bounds> m_bounds;
    const Kit::Animation* m_currentAnimation = nullptr;
    std::unique_ptr<Kit::AnimationStateData> m_stateData;
    std::unique_ptr<Kit::AnimationState> m_state;
    const Kit::SkeletonData* m_data = nullptr;
    CSkeletonSkin* m_skinObject = nullptr;                     // a use of a script-made skin
    std::vector<Kit::Attachment*> m_created;                   // attachments made from sprite frames (one reference)
    std::vector<std::unique_ptr<Kit::Atlas>> m_createdAtlases; // the one-page atlas of each
};

// The skeleton sprite's name lists into a ds_list (animations, skins, bones, slots) and its slots' setup data as maps.
void Skeleton_ListNames(const CSkeletonSprite& sprite, int32_t which, int32_t list);
void Skeleton_ListSlotData(const CSkeletonSprite& sprite, int32_t list);
// The skeleton built-ins (registered with the drawing family).
void Skeleton_RegisterBuiltins();
// A game file's skeleton block (header words, then the texts and textures) within `available` bytes: the sprite's
// skeletal data, reporting "Spine Error Detected" on the output console when it did not read.
CSkeletonSprite* Skeleton_ReadBlock(const uint8_t* block, size_t available, const char* spriteName);
// The skeletal data of a sprite of kind 2 (null for another kind, or when it did not read).
CSkeletonSprite* Skeleton_OfSprite(const CSprite* sprite);
// A new animation state for an instance of the skeleton sprite (null for another kind).
CSkeletonInstance* Skeleton_NewInstance(int32_t sprite);
// The frame length of a skeleton sprite's first animation, looping, on a temporary state (0 for none).
float Skeleton_FirstAnimationFrames(int32_t sprite);
// draw_enable_skeleton_blendmodes: slots draw with their own blend modes.
extern bool SkeletonBlendModesEnabled;
// Kind 2 of sprite drawing: the frame (an instance's image index when drawn for it) wrapped to the animation.
void Skeleton_DrawSprite(CSprite& sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                         int32_t colour, float alpha);
// One outline line: the primitive line without a shader, else a line on the white texture.
void Skeleton_DrawLine(float x1, float y1, float x2, float y2);
// Script rate: the game speed (truncated) in games with layers, else the room's speed (30 without a room).
double Skeleton_ScriptRate(bool keepFraction);
