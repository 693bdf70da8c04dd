// Sequences on layers: clip masks through the stencil buffer.
#include "RoomRender/Room_DrawSequence.h"

#include "Graphics/StateManager.h"
#include "Scaffold/Scaffold.h"

namespace
{

int32_t g_clipDepth = 0;

// Stencil functions and operations (the device's codes).
constexpr int32_t kEqual = 3, kGreater = 5;
constexpr int32_t kKeep = 1, kIncrement = 7, kDecrement = 8;

// Nothing but the stencil is written: no colour, no depth, and only pixels with some alpha.
void MaskOnly()
{
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 0);
    RenderStateManager::SetRenderState(RS_ZWRITEENABLE, 0);
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 1);
    RenderStateManager::SetRenderState(RS_ALPHAREF, 0);
    RenderStateManager::SetRenderState(RS_ALPHAFUNC, kGreater);
}

// The colour, depth and alpha states of the entry pushed by the outermost clip mask.
void DrawAsBefore()
{
    for (int32_t state : {RS_COLORWRITEENABLE, RS_ZWRITEENABLE, RS_ALPHATESTENABLE, RS_ALPHAREF, RS_ALPHAFUNC})
        RenderStateManager::SetRenderState(state, RenderStateManager::PeekPrevState(state));
}

class DepthScope
{
  public:
    explicit DepthScope(int32_t depth) : m_saved(g_clipDepth) { g_clipDepth = depth; }
    ~DepthScope() { g_clipDepth = m_saved; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

  private:
    int32_t m_saved;
};

} // namespace

void Layer_DrawSequenceElement(const RoomViewRect&, CLayer*, CLayerSequenceElement*)
{
    Scaffold_Missing("Sequences", "sequence elements are not drawn");
}

int32_t ClipMask_Depth()
{
    return g_clipDepth;
}

void Sequence_DrawClipMask(const std::function<void()>& drawMask, const std::function<void()>& drawSubject)
{
    const int32_t d = g_clipDepth;
    if (d == 0) RenderStateManager::PushStates();
    struct Pop
    {
        bool outermost;
        ~Pop()
        {
            if (outermost) RenderStateManager::PopStates(false);
        }
    } pop{d == 0};

    // Mask: where the stencil holds this depth, raise it by one.
    MaskOnly();
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 1);
    RenderStateManager::SetRenderState(RS_STENCILFUNC, kEqual);
    RenderStateManager::SetRenderState(RS_STENCILREF, d);
    RenderStateManager::SetRenderState(RS_STENCILPASS, kIncrement);
    {
        DepthScope inside(d + 1);
        if (drawMask) drawMask();
    }
    // Subject: only where the mask raised it.
    DrawAsBefore();
    RenderStateManager::SetRenderState(RS_STENCILREF, d + 1);
    RenderStateManager::SetRenderState(RS_STENCILPASS, kKeep);
    {
        // A clip mask inside the subject nests in this one.
        DepthScope inside(d + 1);
        if (drawSubject) drawSubject();
    }
    // Cleanup: the mask again, lowering the stencil back to this depth.
    RenderStateManager::SetRenderState(RS_STENCILFUNC, kEqual);
    RenderStateManager::SetRenderState(RS_STENCILREF, d + 1);
    RenderStateManager::SetRenderState(RS_STENCILPASS, kDecrement);
    MaskOnly();
    {
        DepthScope inside(d + 1);
        if (drawMask) drawMask();
    }
    // Inside an enclosing subject, that subject goes on drawing as it did.
    if (d > 0)
    {
        DrawAsBefore();
        RenderStateManager::SetRenderState(RS_STENCILREF, d);
        RenderStateManager::SetRenderState(RS_STENCILPASS, kKeep);
    }
}
