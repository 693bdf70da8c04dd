// What instances read of skeletal animation, nine-slice boxes and collision masks through hooks; the sprite fields are
// read from the sprite table directly.
#pragma once

#include "Sprite/Sprite_Table.h"

#include <cstdint>

class CInstance;

// An instance's pose for a mask or skeleton test: frame, box (left, top, right, bottom), position (taken to whole
// numbers where the test asks for it), scales and angle (degrees).
struct SpritePose
{
    float frame = 0;
    float bbox[4] = {0, 0, 0, 0};
    float x = 0, y = 0;
    float xscale = 1, yscale = 1;
    float angle = 0;
};

// Each member is skipped (or answers "no sprite") while null.
struct InstanceSpriteHooks
{
    // Skeleton state: a new one from the sprite's skeleton data, a copy, deletion.
    void* (*createSkeleton)(int32_t sprite) = nullptr;
    void* (*copySkeleton)(const void* skeleton) = nullptr;
    void (*deleteSkeleton)(void* skeleton) = nullptr;
    // The frame length of the animation on a track of a skeleton sprite.
    float (*skeletonAnimationFrames)(void* skeleton, int32_t sprite, int32_t track) = nullptr;
    // Multiplies the skeleton state's last frame by the ratio, truncated to an integer.
    void (*scaleSkeletonLastFrame)(void* skeleton, float ratio) = nullptr;
    // The frame length of a skeleton sprite's first animation set looping on a temporary skeleton state.
    float (*firstAnimationFrames)(int32_t sprite) = nullptr;

    // Per-pixel masks of precise sprites: a point, a rectangle (ordered), a segment, an ellipse inscribed in a
    // rectangle, and two posed masks (whole: the whole-pixel overlap). Null: the precise step keeps the box answer
    // and says once that masks are missing.
    bool (*maskPoint)(int32_t sprite, const SpritePose& pose, float px, float py) = nullptr;
    bool (*maskRect)(int32_t sprite, const SpritePose& pose, float x1, float y1, float x2, float y2) = nullptr;
    bool (*maskLine)(int32_t sprite, const SpritePose& pose, float x1, float y1, float x2, float y2) = nullptr;
    bool (*maskEllipse)(int32_t sprite, const SpritePose& pose, float x1, float y1, float x2, float y2) = nullptr;
    bool (*maskOverlap)(int32_t spriteA, const SpritePose& a, int32_t spriteB, const SpritePose& b,
                        bool whole) = nullptr;
    // Skeleton shapes: the posed bounds (false when they cannot be posed), and the tests against a point, a
    // rectangle, a segment, an ellipse's rectangle, another skeleton and a sprite's mask. The instance is the
    // current instance while the skeleton is posed.
    bool (*skeletonBounds)(void* skeleton, CInstance* instance, const SpritePose& pose, float box[4]) = nullptr;
    bool (*skeletonPoint)(void* skeleton, CInstance* instance, const SpritePose& pose, float px, float py) = nullptr;
    bool (*skeletonRect)(void* skeleton, CInstance* instance, const SpritePose& pose, float x1, float y1, float x2,
                         float y2) = nullptr;
    bool (*skeletonLine)(void* skeleton, CInstance* instance, const SpritePose& pose, float x1, float y1, float x2,
                         float y2) = nullptr;
    bool (*skeletonEllipse)(void* skeleton, CInstance* instance, const SpritePose& pose, float x1, float y1, float x2,
                            float y2) = nullptr;
    bool (*skeletonSkeleton)(void* a, CInstance* ia, const SpritePose& pa, void* b, CInstance* ib,
                             const SpritePose& pb) = nullptr;
    bool (*skeletonSprite)(void* a, CInstance* ia, const SpritePose& pa, int32_t sprite,
                           const SpritePose& pb) = nullptr;
};
extern InstanceSpriteHooks g_InstanceSpriteHooks;
