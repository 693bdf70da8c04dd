// The skeleton scaffold's defaults.
#include "Scaffold/Scaffold_Skeleton.h"

#include "Scaffold/Scaffold.h"

// Callers reach skeleton animation and collision through one table of function pointers. The
// constructor fills it with defaults that report what is missing and return a neutral answer, and
// SkeletonScaffold_Install builds a second table to refill hooks that were set to null. The
// constructor is not constexpr, so a hook set by another file's static initialiser may be
// overwritten when this object is constructed.
SkeletonScaffold g_SkeletonScaffold;

namespace
{

void Missing(const char* what)
{
    Scaffold_Missing("Skeleton sprites", what);
}

// True means "hit": the caller's box test has already passed, and false here would turn that box
// hit into a miss.
bool MissingShape(const char* what)
{
    Missing(what);
    return true;
}

} // namespace

// The lambdas capture nothing, which is what lets them convert to plain function pointers. Those
// returning nullptr spell out void* because the deduced type would be std::nullptr_t and the
// conversion would fail.
SkeletonScaffold::SkeletonScaffold()
    : createSkeleton(
          [](int32_t) -> void*
          {
              Missing("skeleton sprites are not available");
              return nullptr;
          }),
      copySkeleton(
          [](const void*) -> void*
          {
              Missing("skeleton states are not copied");
              return nullptr;
          }),
      deleteSkeleton([](void*) { Missing("skeleton states are not freed"); }),
      skeletonAnimationFrames(
          [](void*, int32_t, int32_t)
          {
              // A length of 0 reaches the caller, which must allow for it before dividing by the
              // length.
              Missing("skeleton animations have no length");
              return 0.0f;
          }),
      scaleSkeletonLastFrame([](void*, float) { Missing("skeleton animations are not scaled"); }),
      firstAnimationFrames(
          [](int32_t)
          {
              Missing("skeleton animations have no length");
              return 0.0f;
          }),
      skeletonBounds(
          [](void*, CInstance*, const SpritePose&, float*)
          {
              // The box array is left unwritten, so its contents mean nothing after a false
              // result.
              Missing("skeleton bounds are not posed");
              return false;
          }),
      skeletonPoint([](void*, CInstance*, const SpritePose&, float, float)
                    { return MissingShape("a point test keeps the box answer"); }),
      skeletonRect([](void*, CInstance*, const SpritePose&, float, float, float, float)
                   { return MissingShape("a rectangle test keeps the box answer"); }),
      skeletonLine([](void*, CInstance*, const SpritePose&, float, float, float, float)
                   { return MissingShape("a line test keeps the box answer"); }),
      skeletonEllipse([](void*, CInstance*, const SpritePose&, float, float, float, float)
                      { return MissingShape("an ellipse test keeps the box answer"); }),
      skeletonSkeleton([](void*, CInstance*, const SpritePose&, void*, CInstance*, const SpritePose&)
                       { return MissingShape("a skeleton test keeps the box answer"); }),
      skeletonSprite([](void*, CInstance*, const SpritePose&, int32_t, const SpritePose&)
                     { return MissingShape("a skeleton test keeps the box answer"); })
{
}

void SkeletonScaffold_Install()
{
    // A fresh table is the one source of the defaults, since the lambdas have no names to refer to
    // here.
    const SkeletonScaffold d;
    auto fill = [](auto& hook, auto fallback)
    {
        // A hook already provided is kept, so running the install again changes nothing.
        if (!hook) hook = fallback;
    };
    // A hook added to the struct needs its own line in this list, or a null in it stays null.
    fill(g_SkeletonScaffold.createSkeleton, d.createSkeleton);
    fill(g_SkeletonScaffold.copySkeleton, d.copySkeleton);
    fill(g_SkeletonScaffold.deleteSkeleton, d.deleteSkeleton);
    fill(g_SkeletonScaffold.skeletonAnimationFrames, d.skeletonAnimationFrames);
    fill(g_SkeletonScaffold.scaleSkeletonLastFrame, d.scaleSkeletonLastFrame);
    fill(g_SkeletonScaffold.firstAnimationFrames, d.firstAnimationFrames);
    fill(g_SkeletonScaffold.skeletonBounds, d.skeletonBounds);
    fill(g_SkeletonScaffold.skeletonPoint, d.skeletonPoint);
    fill(g_SkeletonScaffold.skeletonRect, d.skeletonRect);
    fill(g_SkeletonScaffold.skeletonLine, d.skeletonLine);
    fill(g_SkeletonScaffold.skeletonEllipse, d.skeletonEllipse);
    fill(g_SkeletonScaffold.skeletonSkeleton, d.skeletonSkeleton);
    fill(g_SkeletonScaffold.skeletonSprite, d.skeletonSprite);
}
