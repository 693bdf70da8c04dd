// Scaffold of skeleton sprites: what instances, rooms and collision ask of a skeleton sprite's animation state and
// shapes. Every default says once that skeleton sprites are not available and answers "no skeleton" (the shape tests
// keep the box answer).
#pragma once

#include "Sprite/Sprite_Record.h"

#include <cstdint>

class CInstance;

struct SkeletonScaffold
{
    // Skeleton state: a new one from the sprite's skeleton data (null: none), a copy, deletion.
    void* (*createSkeleton)(int32_t sprite);
    void* (*copySkeleton)(const void* skeleton);
    void (*deleteSkeleton)(void* skeleton);
    // The frame length of the animation on a track of a skeleton sprite.
    float (*skeletonAnimationFrames)(void* skeleton, int32_t sprite, int32_t track);
    // Multiplies the skeleton state's last frame by the ratio, truncated to an integer.
    void (*scaleSkeletonLastFrame)(void* skeleton, float ratio);
    // The frame length of a skeleton sprite's first animation set looping on a temporary skeleton state.
    float (*firstAnimationFrames)(int32_t sprite);
    // Skeleton shapes: the posed bounds (false when they cannot be posed), and the tests against a point, a
    // rectangle, a segment, an ellipse's rectangle, another skeleton and a sprite's mask. The instance is the
    // current instance while the skeleton is posed.
    bool (*skeletonBounds)(void* skeleton, CInstance* instance, const SpritePose& pose, float box[4]);
    bool (*skeletonPoint)(void* skeleton, CInstance* instance, const SpritePose& pose, float px, float py);
    bool (*skeletonRect)(void* skeleton, CInstance* instance, const SpritePose& pose, float x1, float y1, float x2,
                         float y2);
    bool (*skeletonLine)(void* skeleton, CInstance* instance, const SpritePose& pose, float x1, float y1, float x2,
                         float y2);
    bool (*skeletonEllipse)(void* skeleton, CInstance* instance, const SpritePose& pose, float x1, float y1, float x2,
                            float y2);
    bool (*skeletonSkeleton)(void* a, CInstance* ia, const SpritePose& pa, void* b, CInstance* ib,
                             const SpritePose& pb);
    bool (*skeletonSprite)(void* a, CInstance* ia, const SpritePose& pa, int32_t sprite, const SpritePose& pb);

    SkeletonScaffold();
};
extern SkeletonScaffold g_SkeletonScaffold;

// Puts the default back into every null hook.
void SkeletonScaffold_Install();
