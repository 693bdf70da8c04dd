// Our skeletal-animation runtime: skeleton data read from a JSON skeleton text over an atlas text, skeletons posed
// from it (bones with world transforms, slots, skins and attachments), animation state with tracks and mixing,
// bounding polygons and triangle clipping. Main thread only. Angles are in degrees; the data is Y-up and a process-wide
// switch (Kit_SetYDown) flips the world Y axis.
//
// What it reads (what the data writer and the test fixtures produce):
//
// Atlas text. Pages are separated by blank lines. A page is its image name, then "key: value" lines of which
// "size: w, h" is read (format, filter, repeat, pma, scale are skipped). Then its regions: a name line followed by
// "key: value" lines, "xy: x, y", "size: w, h", "orig: w, h", "offset: x, y", "rotate: true|false|90" or the combined
// "bounds: x, y, w, h" and "offsets: x, y, w, h" (others, like "index", "split", "pad", are skipped). A region's size
// is its unrotated size; a rotated region is packed turned a quarter clockwise.
//
// JSON skeleton text: one top-level object, read within the given length (nothing after it is looked at).
//   "bones": [{"name", "parent", "length", "x", "y", "rotation", "scaleX", "scaleY", "shearX", "shearY", "transform":
//     "normal" | "onlyTranslation" | "noRotationOrReflection" | "noScale" | "noScaleOrReflection"}]. A parent comes
//     before its children (so the tree has no cycles); the first bone is the root and the only one without a parent.
//     The three "no..." modes take the parent's transform less its rotation (keeping its scale), less its scale
//     (keeping its rotation and reflection), or less scale and reflection.
//   "slots": [{"name", "bone", "color": "rrggbbaa", "dark": "rrggbb", "attachment", "blend": "normal" | "additive" |
//     "multiply" | "screen"}]
//   "skins": [{"name", "attachments": {slot: {name: attachment}}}]; the skin "default" is the default skin. An
//     attachment has "type": "region" (the default: "path", "x", "y", "scaleX", "scaleY", "rotation", "width",
//     "height", "color"), "mesh" ("path", "uvs", "triangles", "vertices" as x, y pairs or, when longer than "uvs",
//     weighted: per vertex a bone count then bone, x, y, weight for each; "color"), "boundingbox" ("vertexCount",
//     "vertices") or "clipping" ("end" slot, "vertexCount", "vertices"; used as a convex polygon). Other types are
//     skipped. Region and mesh paths (the name when absent) name atlas regions.
//   "events": {name: {"int", "float", "string"}}
//   "animations": {name: {"bones": {bone: {timeline: [keys]}}, "slots": {slot: {timeline: [keys]}}, "events": [keys],
//     "drawOrder": [keys]}}. Bone timelines "rotate" ("value"), "translate", "scale", "shear" ("x", "y"),
//     "translatex", "translatey", "scalex", "scaley", "shearx", "sheary" ("value"); slot timelines "attachment"
//     ("name", null clears), "rgba", "rgb" ("color"), "alpha" ("value"), "rgba2", "rgb2" ("light", "dark"). Every key
//     has "time" (0 when absent) and an optional "curve": "stepped", or four bezier numbers per value (cx1, cy1, cx2,
//     cy2 in time and value). Event keys: "time", "name", "int", "float", "string". Draw-order keys: "time",
//     "offsets": [{"slot", "offset"}] in slot order. Other sections (constraints, deform, paths) are not read.
// Anything malformed (a value of the wrong type, an unknown bone, slot, event or region, an index out of range) is
// refused with an error text naming what failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kit
{

// ---- Atlas ----

struct AtlasPage
{
    std::string name;
    int32_t width = 0, height = 0;
    int32_t texture = -1; // the engine's texture id, -1 for none
};

struct AtlasRegion
{
    std::string name;
    int32_t page = 0; // index into the atlas's pages
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t originalWidth = 0, originalHeight = 0;
    float offsetX = 0, offsetY = 0;
    bool rotate = false;
    float u = 0, v = 0, u2 = 0, v2 = 0;

    // The texture coordinate of a point (s, t) of the unrotated image, s right and t down, each 0..1.
    void Uv(float s, float t, float& outU, float& outV) const;
};

struct Atlas
{
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
    void (*disposePage)(AtlasPage& page) = nullptr; // called for every page when the atlas goes

    ~Atlas();
    const AtlasRegion* FindRegion(const std::string& name) const;
    // Sets a region's texture coordinates from its page's size and its place.
    void ComputeUvs(AtlasRegion& region) const;
};

// Reads an atlas text. createPage runs for every page in order once its lines are read, with the page image's path
// (the directory joined with the page name); it may set the page's texture and size. Null with the error on failure.
using CreatePageFn = void (*)(void* context, AtlasPage& page, const std::string& path);
std::unique_ptr<Atlas> Atlas_Read(const char* text, size_t length, const std::string& directory,
                                  CreatePageFn createPage, void* context, std::string& error);

// ---- Setup data ----

enum class TransformMode : uint8_t
{
    Normal,
    OnlyTranslation,
    NoRotationOrReflection,
    NoScale,
    NoScaleOrReflection,
};

enum class BlendMode : int32_t
{
    Normal,
    Additive,
    Multiply,
    Screen,
};

struct BoneData
{
    int32_t index = 0;
    std::string name;
    int32_t parent = -1;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    TransformMode transform = TransformMode::Normal;
};

struct SlotData
{
    int32_t index = 0;
    std::string name;
    int32_t bone = 0;
    float color[4] = {1, 1, 1, 1};
    bool hasDark = false;
    float dark[4] = {0, 0, 0, 1};
    std::string attachment; // setup attachment name, "" for none
    BlendMode blend = BlendMode::Normal;
};

enum class AttachmentKind : uint8_t
{
    Region,
    Mesh,
    BoundingBox,
    Clipping,
};

struct Attachment
{
    AttachmentKind kind = AttachmentKind::Region;
    std::string name, path;
    int32_t refs = 0;
    float color[4] = {1, 1, 1, 1};
    const AtlasRegion* region = nullptr; // region and mesh
    const Atlas* atlas = nullptr;        // the atlas of the region
    // Region: placement, size and the four local corners (x, y pairs) with their texture coordinates.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float offset[8] = {};
    float uvs[8] = {};
    // Mesh, bounding box, clipping: vertices (x, y pairs, or weighted with bones), world vertex floats.
    std::vector<int32_t> bones; // per vertex: count, then bone indices; empty when unweighted
    std::vector<float> vertices;
    int32_t worldVerticesLength = 0;
    std::vector<float> regionUvs, meshUvs; // mesh: file uvs and page uvs
    std::vector<uint16_t> triangles;
    int32_t endSlot = -1; // clipping

    // Region: recomputes the corners from placement and region, and the texture coordinates.
    void UpdateOffset();
    // Mesh: the page texture coordinates of its uvs.
    void UpdateMeshUvs();
};

// Takes a reference; Attachment_Release drops it and deletes the attachment at 0.
void Attachment_Retain(Attachment* attachment);
void Attachment_Release(Attachment* attachment);

struct Skin
{
    struct Entry
    {
        int32_t slot;
        std::string name;
        Attachment* attachment;
    };
    std::string name;
    std::vector<Entry> entries;

    explicit Skin(std::string skinName) : name(std::move(skinName)) {}
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;
    void Set(int32_t slot, const std::string& attachmentName, Attachment* attachment); // takes a reference
    Attachment* Get(int32_t slot, const std::string& attachmentName) const;
    void AddSkin(const Skin& other); // the other's attachments, shared
};

struct EventData
{
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct Event
{
    const EventData* data = nullptr;
    float time = 0;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
};

enum class TimelineKind : uint8_t
{
    Rotate,
    Translate,
    TranslateX,
    TranslateY,
    Scale,
    ScaleX,
    ScaleY,
    Shear,
    ShearX,
    ShearY,
    Attachment,
    Rgba,
    Rgb,
    Alpha,
    Rgba2,
    Rgb2,
    Event,
    DrawOrder,
};

// A timeline: keys of (time, values...) with their curves. Curve 0 is linear, 1 stepped, n >= 2 a bezier whose
// samples start at curveSamples[n - 2] (per value, kBezierSamples (x, y) points).
struct Timeline
{
    static constexpr int kBezierSamples = 10;
    TimelineKind kind = TimelineKind::Rotate;
    int32_t target = 0; // bone or slot index
    int32_t stride = 2; // 1 + values per key
    std::vector<float> frames;
    std::vector<int32_t> curves;
    std::vector<float> curveSamples;
    std::vector<std::string> names;           // attachment keys ("" clears)
    std::vector<Event> events;                // event keys
    std::vector<std::vector<int32_t>> orders; // draw-order keys (empty: setup order)
    int32_t FrameCount() const { return stride ? int32_t(frames.size()) / stride : 0; }
    // The value v of the key segment holding time (time within the keys' range).
    float Value(float time, int32_t value) const;
};

// What a timeline keys, for mixing: the property kind in the high bits, the bone or slot it targets in the low 20.
enum PropertyKind : uint32_t
{
    kPropRotate,
    kPropX,
    kPropY,
    kPropScaleX,
    kPropScaleY,
    kPropShearX,
    kPropShearY,
    kPropAttachment,
    kPropRgb,
    kPropAlpha,
    kPropDark,
    kPropEvent,
    kPropDrawOrder,
};
inline uint32_t Property(uint32_t kind, int32_t target)
{
    return kind << 20 | uint32_t(target);
}

struct Animation
{
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
    std::vector<uint32_t> properties; // sorted ids of what it keys, for mixing
    bool HasProperty(uint32_t id) const;
};

struct SkeletonData
{
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;

    int32_t FindBone(const std::string& name) const;
    int32_t FindSlot(const std::string& name) const;
    Skin* FindSkin(const std::string& name) const;
    Animation* FindAnimation(const std::string& name) const;
};

// Reads a skeleton over the atlas; null with the error on failure.
std::unique_ptr<SkeletonData> SkeletonData_Read(const char* text, size_t length, const Atlas& atlas,
                                                std::string& error);

// ---- Posed skeleton ----

void Kit_SetYDown(bool down);
bool Kit_YDown();

struct Bone
{
    const BoneData* data = nullptr;
    int32_t parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void SetToSetupPose();
    void WorldToLocal(float wx, float wy, float& lx, float& ly) const;
    float WorldRotationX() const;
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
};

struct Slot
{
    const SlotData* data = nullptr;
    float color[4] = {1, 1, 1, 1};
    float dark[4] = {0, 0, 0, 1};
    Attachment* attachment = nullptr; // borrowed from a skin or a created list

    void SetAttachment(Attachment* a) { attachment = a; }
};

struct Skeleton
{
    const SkeletonData* data = nullptr;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int32_t> drawOrder;
    Skin* skin = nullptr;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    float color[4] = {1, 1, 1, 1};

    explicit Skeleton(const SkeletonData& skeletonData);
    void UpdateWorldTransform();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // A new skin: with no skin set before, each slot shows its setup attachment from the new skin; otherwise the
    // slots keep attachments the new skin also has under the same name.
    void SetSkin(Skin* newSkin);
    bool SetSkin(const std::string& name);                                  // false when there is no such skin
    Attachment* GetAttachment(int32_t slot, const std::string& name) const; // skin, then the default skin
    int32_t FindBone(const std::string& name) const { return data->FindBone(name); }
    int32_t FindSlot(const std::string& name) const { return data->FindSlot(name); }
};

// World vertices of a slot's attachment (x, y pairs): 8 floats for a region, worldVerticesLength for the others.
void Attachment_WorldVertices(const Attachment& attachment, const Skeleton& skeleton, const Slot& slot, float* out);

// ---- Animation ----

enum class MixBlend : uint8_t
{
    First,   // from the setup pose
    Replace, // from the current pose
};

// Applies an animation at a time to the skeleton with alpha. Events keyed after lastTime up to time (looping
// animations wrap) are appended to events when given. With holdBy (the animation mixed in over this one), properties
// holdBy does not key mix with fadeAlpha instead, and attachment and draw-order keys are not applied. Properties in
// keyedBelow (sorted; what lower tracks and older entries of a mix key) blend from the current pose whatever blend
// says.
void Animation_Apply(const Animation& animation, Skeleton& skeleton, float lastTime, float time, bool loop, float alpha,
                     MixBlend blend, std::vector<const Event*>* events, const Animation* holdBy, float fadeAlpha,
                     const std::vector<uint32_t>* keyedBelow = nullptr);

struct AnimationStateData
{
    struct Mix
    {
        const Animation* from;
        const Animation* to;
        float duration;
    };
    const SkeletonData* data = nullptr;
    float defaultMix = 0;
    std::vector<Mix> mixes;

    explicit AnimationStateData(const SkeletonData& skeletonData) : data(&skeletonData) {}
    void SetMix(const std::string& from, const std::string& to, float duration); // unknown names: nothing
    void SetMix(const Animation* from, const Animation* to, float duration);
    float GetMix(const Animation* from, const Animation* to) const;
};

struct TrackEntry
{
    const Animation* animation = nullptr;
    bool loop = false;
    int32_t trackIndex = 0;
    float trackTime = 0, timeScale = 1;
    float mixTime = 0, mixDuration = 0;
    float animationLast = -1;         // the animation time of the last apply, -1 before the first
    float trackLast = -1;             // the track time of the last apply (a smaller one now is a rewind: no events)
    TrackEntry* mixingFrom = nullptr; // owned

    ~TrackEntry();
    float AnimationTime() const;
};

enum class EventKind : uint8_t
{
    Start,
    Interrupt,
    End,
    Complete,
    Dispose,
    Event,
};

struct AnimationState;
using StateListener = void (*)(AnimationState* state, EventKind kind, TrackEntry* entry, const Event* event);

struct AnimationState
{
    AnimationStateData* data = nullptr;
    std::vector<TrackEntry*> tracks; // owned, null for an empty track
    StateListener listener = nullptr;
    void* owner = nullptr;
    static const Animation kEmptyAnimation;

    explicit AnimationState(AnimationStateData& stateData) : data(&stateData) {}
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    TrackEntry* SetAnimation(int32_t track, const Animation* animation, bool loop);
    TrackEntry* SetEmptyAnimation(int32_t track, float mixDuration);
    void ClearTrack(int32_t track);
    void Update(float delta);
    void Apply(Skeleton& skeleton);
    TrackEntry* Current(int32_t track) const
    {
        return track >= 0 && size_t(track) < tracks.size() ? tracks[size_t(track)] : nullptr;
    }
};

// ---- Bounds and clipping ----

struct Bounds
{
    struct Box
    {
        const Attachment* attachment;
        std::vector<float> polygon; // x, y pairs
    };
    std::vector<Box> boxes;
    size_t count = 0; // boxes in use
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    // Polygons of the posed skeleton's bounding-box attachments and, when asked, their box.
    void Update(const Skeleton& skeleton, bool updateBox);
    // The first box containing the point (even-odd rule), or null.
    const Attachment* ContainsPoint(float px, float py) const;
    // The first box whose polygon a segment crosses, or null.
    const Attachment* IntersectsSegment(float x1, float y1, float x2, float y2) const;
    static bool PolygonContains(const float* polygon, size_t floats, float px, float py);
    static bool PolygonIntersectsSegment(const float* polygon, size_t floats, float x1, float y1, float x2, float y2);
};

struct Clipper
{
    std::vector<float> clip; // convex polygon, counter-clockwise
    const Attachment* attachment = nullptr;
    int32_t endSlot = -1;
    std::vector<float> vertices, uvs; // the clipped output
    std::vector<uint16_t> triangles;

    void ClipStart(const Skeleton& skeleton, const Slot& slot, const Attachment& clipping);
    void ClipEnd(const Slot& slot); // ends when the slot is the clipping's end slot
    void ClipEnd();
    bool IsClipping() const { return attachment != nullptr; }
    void ClipTriangles(const float* vertices, const uint16_t* triangles, size_t triangleCount, const float* uvs);
};

} // namespace Kit
