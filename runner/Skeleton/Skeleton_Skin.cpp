// Script-made skins: the object, its use count, and the skin operations of a skeleton state that involve it.
#include "Skeleton/Skeleton_Skin.h"
#include "Resource/Skeleton.h"
#include "Skeleton/Skeleton_Kit.h"

#include "Collector/Object_Kinds.h"
#include "Platform/Console.h"
#include "Value/RValue.h"

// Wraps a script-made skin in a collected object and ties it to the skeleton states that wear it.
// CreateSkin merges named skins of the skeleton data into a new object, and SetSkinObject later
// puts it on a state. A state holds one use through StartUse and EndUse, and the count decides
// whether the object sits in the collector's current container. EndSkinUse has to run before
// another skin object is stored, or the old one would keep its use.
CSkeletonSkin::CSkeletonSkin(std::unique_ptr<Kit::Skin> skin)
    : QoObjectBase(0, MEMBER_KIND_UNSET), m_skin(std::move(skin))
{
    Object_Register(this);
    m_kind = static_cast<ObjectKind>(SKELETON_SKIN_KIND);
    m_className = "SkeletonSkin";
}

// Defaulted here because the header only forward-declares Kit::Skin, and unique_ptr needs the full
// type to delete it.
CSkeletonSkin::~CSkeletonSkin() = default;

void CSkeletonSkin::PreFree()
{
    QoObjectBase::PreFree();
    if (m_owned) m_skin.reset();
}

void CSkeletonSkin::StartUse()
{
    if (m_useCount == 0) GC_AddToCurrentContainer(this);
    ++m_useCount;
}

void CSkeletonSkin::EndUse()
{
    if (--m_useCount <= 0)
    {
        m_useCount = 0;
        GC_RemoveFromCurrentContainer(this);
    }
}

CSkeletonSkin* SkeletonSkin_From(const RValue& value)
{
    return value.Is(ValueKind::Object) && value.pObj && value.pObj->KindIndex() == SKELETON_SKIN_KIND
               ? static_cast<CSkeletonSkin*>(value.pObj)
               : nullptr;
}

void CSkeletonInstance::EndSkinUse()
{
    if (!m_skinObject) return;
    // The skeleton drops its raw skin pointer first, since EndUse can leave the object free to be
    // collected.
    if (m_skeleton) m_skeleton->SetSkin(static_cast<Kit::Skin*>(nullptr));
    m_skinObject->EndUse();
    m_skinObject = nullptr;
}

void CSkeletonInstance::SetSkinObject(CSkeletonSkin* skin)
{
    // Setting the skin already worn changes nothing, so the use count stays right.
    if (!m_skeleton || !skin || !skin->m_skin || skin->m_skin.get() == m_skeleton->skin) return;
    EndSkinUse();
    skin->StartUse();
    m_skinObject = skin;
    m_skeleton->SetSkin(skin->m_skin.get());
    m_skeleton->SetSlotsToSetupPose();
}

CSkeletonSkin* CSkeletonInstance::CreateSkin(const char* name, const std::vector<std::string>& skins) const
{
    auto skin = std::make_unique<Kit::Skin>(name ? name : "");
    for (const std::string& n : skins)
    {
        const Kit::Skin* found = m_data ? m_data->FindSkin(n) : nullptr;
        if (found)
            skin->AddSkin(*found);
        else
            g_DebugConsole->Output("Skin %s not found in skeleton\n", n.c_str());
    }
    return new CSkeletonSkin(std::move(skin));
}
