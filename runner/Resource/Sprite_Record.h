// The sprite record: size, origin, bounding box, collision settings and frames (texture-page entries of the game
// file, or bitmaps the record owns), and the operations that build, copy and draw one. Main thread only.
#pragma once

#include <cstdint>

class CBitmap32;
class CInstance;
class CNineSliceData;
class CSkeletonSprite;
struct VectorData;
class QoObjectBase;
struct TexturePageEntry;

enum SpriteKind : int32_t
{
    SPRITE_KIND_BITMAP = 0,
    SPRITE_KIND_VECTOR = 1,
    SPRITE_KIND_SKELETON = 2,
};

// Frame count of a skeleton sprite.
inline constexpr int32_t kSkeletonFrameCount = 2147483647;

// One frame's mask: height rows of (width + 7) / 8 bytes, leftmost pixel in the top bit; a set bit is solid.
struct CollisionMask
{
    int32_t size = 0;
    uint8_t* bits = nullptr;
};

// An instance's pose for a mask test: frame, box in room coordinates (left, top, right, bottom), position, scales and
// angle (degrees).
struct SpritePose
{
    float frame = 0;
    float bbox[4] = {0, 0, 0, 0};
    float x = 0, y = 0;
    float xscale = 1, yscale = 1;
    float angle = 0;
};

class CSprite
{
  public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // ---- frames ----
    // The entry of the frame (wrapped), or null when the record draws from its own textures or has no frames.
    const TexturePageEntry* Entry(int32_t frame);
    // The entry pointer of the frame, or its texture id when the record has no entries; -1 for a vector sprite or a
    // sprite without frames.
    int64_t GetTexturePageEntry(int32_t frame);
    // The texture id the frame draws from (the entry's page or the record's own texture); -1 when none.
    int32_t FrameTexture(int32_t frame);
    bool DrawsFromGamePages() const { return m_entries && !m_ownsEntries; }
    bool NineSliceOn() const;
    // Attaches the settings (null detaches); while the collector runs, a proxy in its current container keeps them
    // alive for as long as the sprite holds them.
    void SetNineSlice(CNineSliceData* settings);

    // ---- geometry ----
    void ComputeCullRadius();
    void ComputeBoundingBox();
    void SetManualBBox(float left, float top, float right, float bottom);
    void SetBBoxMode(int32_t mode);

    // ---- run-time frames ----
    // Releases everything the record owns and resets its properties (file masks, per-frame masks, rotated bounds
    // and playback speed stay).
    void Clear();
    // Textures for the owned bitmaps (each old id released first); nothing for a record on the game's pages.
    void CreateTextures();
    // One whole-bitmap entry per bitmap, handed out to the texture table; nothing for a record on the game's pages.
    void BuildTexturePageEntries();
    // Takes ownership of the bitmaps (new CBitmap32, array from new[]) as the frames; the sizes must match.
    void AdoptBitmaps(CBitmap32** bitmaps, int32_t count);

    // ---- run-time sprites (Sprite_Edit.cpp) ----
    // Textures, entries, box and precise masks after the frames changed.
    void Rebuild();
    // An image strip of frames (frame count 0 or less: one; leftover columns belong to no frame); keepBack copies
    // the pixels plainly, else the background is removed (and smoothed) as asked. True.
    bool LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t frames, bool precise,
                        bool removeBack, bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepBack);
    // A PNG, GIF or JPEG file (save area first, then program side); false when missing or undecodable.
    bool LoadFromFile(const char* path, int32_t frames, bool precise, bool removeBack, bool smooth, int32_t xOrigin,
                      int32_t yOrigin);
    // A vector sprite file (save area first, then program side); false when it is missing or its payload is refused.
    bool LoadVectorFile(const char* path, int32_t xOrigin, int32_t yOrigin);
    // One frame from a bitmap (copied; plain: without background removal).
    void CreateFromBitmap(const CBitmap32* bitmap, bool precise, bool removeBack, bool smooth, bool preload,
                          int32_t xOrigin, int32_t yOrigin, bool plain);
    // A frame appended, resized to the sprite's size (the first frame of an empty sprite sets the size).
    void AddFromBitmap(const CBitmap32* bitmap, bool removeBack, bool smooth, bool plain);
    // The source's frames appended (copies resized to this size); false with the runtime error when either sprite
    // has no bitmaps.
    bool Merge(const CSprite* source);
    // Each frame's alpha becomes at most the mean of the source frame's red, green and blue; false with the runtime
    // error when either sprite draws from the game's pages.
    bool SetAlphaFromSprite(const CSprite* source);
    // This record becomes a copy of a bitmap sprite (frames, box, flags, origin, nine-slice settings).
    void CopyFrom(const CSprite* source);
    // The frames on the game's pages read back into bitmaps at the page's scale; false when a page cannot be read.
    bool ReadBackBitmaps();
    // A new copy of the frame's bitmap; null without one.
    CBitmap32* GetFrameBitmap(int32_t frame) const;

    // ---- drawing (Sprite_Draw.cpp) ----
    // Frames are wrapped into the frame count; nothing is drawn without frames, for a negative frame of a sprite
    // with a frame sequence, or outside the view (culling with the cull radius). Angles in degrees, colours
    // 0xBBGGRR, alpha 0 to 1.
    void Draw(float frame, float x, float y, float xscale, float yscale, float angle, int32_t colour, float alpha);
    void DrawInstance(CInstance* instance);
    void DrawInstanceUntransformed(CInstance* instance);
    void DrawSimple(float frame, float x, float y);
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                     float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, int32_t colour, float alpha);
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 int32_t colour, float alpha);
    void DrawStretched(int32_t frame, float x, float y, float width, float height, int32_t colour, float alpha);
    void DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tileAcross, bool tileDown,
                   float regionLeft, float regionTop, float regionWidth, float regionHeight, int32_t colour,
                   float alpha);

    // ---- masks (Sprite_Mask.cpp) ----
    // The frame's mask bits, or null when the sprite has none (solid everywhere).
    const uint8_t* GetMask(int32_t frame) const;
    void FreeMasks();
    int32_t MaskStride() const { return (m_width + 7) / 8; }
    // True for a null mask or a set bit (x, y); no range check.
    bool TestMaskBit(int32_t x, int32_t y, const uint8_t* mask) const;
    // Kind 0: the bitmap's pixels whose alpha is not 0; 2 and 3: the ellipse or diamond inside the box; others empty.
    // The previous mask, when given, is ORed in.
    void BuildMask(const CollisionMask* previous, CollisionMask& target, const CBitmap32* bitmap, int32_t kind);
    // Per-frame precise masks from the bitmaps of a precise, transparent run-time sprite.
    void CreatePreciseMasks();
    // Box (mode 0 from the pixels whose alpha exceeds the tolerance, given in the top byte; 1 the frame; 2 the
    // rectangle clamped into the frame) and masks of the kind (1: none) of a run-time bitmap sprite.
    void SetCollisionMask(bool separate, int32_t mode, float left, float top, float right, float bottom, int32_t kind,
                          uint32_t tolerance);
    // The precise tests: a solid pixel of each posed frame on one sample point (one sample per room pixel of the
    // boxes' overlap; whole room coordinates in the integer mode); a point, a rectangle, an ellipse in its rectangle
    // and a segment against the posed frame.
    bool CollisionSprite(const SpritePose& pose, const CSprite* other, const SpritePose& otherPose) const;
    bool CollisionSpriteInteger(const SpritePose& pose, const CSprite* other, const SpritePose& otherPose) const;
    bool CollisionPoint(const SpritePose& pose, float px, float py) const;
    bool CollisionRectangle(const SpritePose& pose, float left, float top, float right, float bottom) const;
    bool CollisionEllipse(const SpritePose& pose, float left, float top, float right, float bottom) const;
    bool CollisionLine(const SpritePose& pose, float x1, float y1, float x2, float y2) const;

    // ---- fields ----
    int32_t m_generatedMaskCount = 0;
    CollisionMask* m_generatedMasks = nullptr;
    int32_t m_bitmapCount = 0;
    CBitmap32** m_bitmaps = nullptr;
    int32_t m_textureCount = 0;
    int32_t* m_textures = nullptr;
    const TexturePageEntry** m_entries = nullptr; // one per frame, or null
    const uint8_t* m_fileMasks = nullptr;         // in the game data, not owned
    const char* m_name = nullptr;                 // the table's name of the slot
    VectorData* m_vector = nullptr;               // shapes and timeline of a vector sprite (owned)
    const uint8_t* m_sequenceData = nullptr;      // frame sequence record in the game data (not owned)
    CSkeletonSprite* m_skeleton = nullptr;        // skeletal data of a skeleton sprite (owned)
    CNineSliceData* m_nineSlice = nullptr;        // the collector's (owned only while it is off)
    QoObjectBase* m_nineSliceProxy = nullptr;     // keeps m_nineSlice alive
    int32_t m_bboxMode = 0;
    float m_bboxLeft = 0, m_bboxTop = 0, m_bboxRight = 0, m_bboxBottom = 0;
    int32_t m_frameCount = 0;
    int32_t m_width = 1, m_height = 1;
    int32_t m_xOrigin = 0, m_yOrigin = 0;
    int32_t m_cullRadius = 0;
    int32_t m_ownedEntryCount = 0;
    int32_t m_index = 0;
    int32_t m_fileMaskCount = 0;
    float m_playbackSpeed = 30.0f;
    int32_t m_speedType = 0;
    int32_t m_kind = SPRITE_KIND_BITMAP;
    bool m_vectorEntries = false;
    bool m_precise = true;
    bool m_rotatedBounds = false;
    bool m_generatedMasksPresent = false;
    bool m_transparent = true;
    bool m_smooth = false;
    bool m_preload = true;
    bool m_perFrameMasks = true;
    bool m_ownsEntries = false;
    bool m_entriesChecked = false; // the game-file entries were checked against the handed-out list

  private:
    void FreeEntries();
    void AllocateMasks(int32_t count);
    void AppendBitmap(CBitmap32* bitmap);
    // Clear, keeping the slot's name and index.
    void ClearKeepingSlot();
};

// The instance on whose behalf a sprite is being drawn or collision-tested; null otherwise.
extern CInstance* SpriteOwnerInstance;

// Frame n taken modulo the count into [0, count); 0 for a count of 0 or less or a frame that is not a number.
int32_t Sprite_WrapFrame(double frame, int32_t count);
