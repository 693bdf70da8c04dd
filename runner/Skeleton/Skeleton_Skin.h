// Skins made by scripts (skeleton_skin_create): a script object (kind 23) holding a skin merged from the skeleton's
// own, and the count of skeleton states using it (while used, it sits in the collector's current container).
#pragma once

#include "Collector/QoObjectBase.h"

#include <memory>

namespace Kit
{
struct Skin;
}

inline constexpr int32_t SKELETON_SKIN_KIND = 23;

class CSkeletonSkin : public QoObjectBase
{
  public:
    explicit CSkeletonSkin(std::unique_ptr<Kit::Skin> skin);
    ~CSkeletonSkin() override;
    // Disposes the skin (the collector frees the object once nothing holds it).
    void PreFree() override;

    void StartUse();
    void EndUse();

    std::unique_ptr<Kit::Skin> m_skin;
    bool m_owned = true;
    int32_t m_useCount = 0;
};

// The skin object of a struct value of kind 23, else null.
CSkeletonSkin* SkeletonSkin_From(const struct RValue& value);
