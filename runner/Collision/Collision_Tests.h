// Precise collision tests: the oriented box of rotated-rectangle sprites with its separating-axis tests, and the
// skeleton and mask steps shared by the instance tests (CInstance::Collision and its siblings, Instance.h).
#pragma once

#include <cstdint>

class CInstance;
class CSkeletonInstance;

// Four corners in the order left-top, right-top, right-bottom, left-bottom of the unrotated box.
struct OrientedBox
{
    float x[4] = {0, 0, 0, 0};
    float y[4] = {0, 0, 0, 0};

    // Touching counts as separated throughout. A box with a zero-length edge touches nothing.
    bool Overlaps(const OrientedBox& other) const;
    bool Contains(float px, float py) const;
    bool OverlapsSegment(float x1, float y1, float x2, float y2) const;
    bool OverlapsEllipse(float cx, float cy, float rx, float ry) const;
};

// Whether boxes are whole pixels (option bit 27): the box tests then reach one pixel further right and down.
bool Collision_WholePixel();
// nearest(): to the nearest whole number, ties to even.
float Collision_Nearest(float v);

// Poses the skeleton's bounds for the instance's frame, position, scales and angle; false when it has no bounding
// boxes (the box is then left alone).
bool Collision_PoseSkeleton(CInstance* instance, CSkeletonInstance* skeleton, float box[4]);
