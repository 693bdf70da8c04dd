// What a camera does on the device: setting the device's matrices and culling rectangle from the camera, and
// destroying a camera, which surfaces drawn through it forget.
#include "Room/Room_Camera.h"

#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_Matrix.h"

void CCamera::Update()
{
    if (dirty) BuildMatrices();
    float p[16];
    GetRendererProjection(p);
    GR_SetCullRectFromMatrices(view, p, inverseView, nullptr);
    GR_SetMatrices(nullptr, view, p);
}

void CCameraManager::DestroyCamera(int32_t id)
{
    if (id == -1) return;
    const int32_t slot = FindIndex(id);
    if (slot < 0) return;
    CCamera* camera = m_cameras[size_t(slot)];
    if (camera == m_active) m_active = nullptr;
    if (camera == m_default) m_default = nullptr;
    Surface_ForgetCamera(id);
    for (CCamera*& q : m_quick)
        if (q == camera) q = nullptr;
    m_cameras[size_t(slot)] = nullptr;
    if (m_lastIndex == slot) m_lastIndex = -1;
    Release(camera);
    RefreshSlots();
}
