// Sequences on layers: the walk of a sequence instance's evaluated tracks, and clip masks through the stencil buffer.
#include "RoomRender/Room_DrawSequence.h"

#include "Drawing/Draw_State.h"
#include "Font/Text.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/StateManager.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Sprite/Sprite_Record.h"
#include "Sprite/Sprite_Table.h"
#include "Room/Room_Layers.h"
#include "RoomRender/Room_DrawLayers.h"
#include "Scaffold/Scaffold.h"
#include "Sequence/Sequence_Base.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_Keyframes.h"
#include "Sequence/Sequence_Keys.h"
#include "Sequence/Sequence_Sequence.h"
#include "Sequence/Sequence_Tracks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace
{

// The world matrix, put back on every way out (a Draw event that throws included).
class WorldScope
{
  public:
    WorldScope() { GR_GetMatrix(MATRIX_WORLD, m_saved); }
    ~WorldScope()
    {
        GR_SetMatrix(MATRIX_WORLD, m_saved);
        GR_MarkCullRectDirty();
    }
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;
    const float* Saved() const { return m_saved; }

  private:
    float m_saved[16];
};

// world := m x world (m applies first).
void PreMultiplyWorld(const float* m, const float* world)
{
    float out[16];
    Matrix_Multiply(out, m, world);
    GR_SetMatrix(MATRIX_WORLD, out);
    GR_MarkCullRectDirty();
}

struct DrawContext
{
    CLayer* layer;
    CLayerSequenceElement* element;
    CSequenceInstance* instance;
};

bool OwnsNode(const CSequenceBaseTrack* t)
{
    return !(t->type >= TrackType::Real && t->type <= TrackType::String) && t->IsEnabled();
}

void DrawTracks(const DrawContext& c, TrackEvalNode* node, float head, float previous, float direction,
                CSequenceBaseTrack* first, CSequence* sequence);
void DrawEvaluated(const DrawContext& c, TrackEvalNode* node, float head, float previous, float direction,
                   CSequence* sequence, bool skipOrigin);

// The sprite frame a graphic track shows at head h.
float GraphicFrame(const SpriteInfo& sprite, const TrackEvalNode* node, CSequenceBaseTrack* track, CSequence* sequence,
                   float h)
{
    const int32_t count = sprite.frameCount;
    if (count < 2) return 0.0f;
    if (node->extraFlags & NODE_IMAGE_INDEX_EVALUATED)
        return float(std::clamp(int32_t(node->imageIndex), 0, count - 1));
    CKeyFrameStore* store = track->ActiveStore();
    const int32_t k = Keyframes_FindAt(store, h, sequence->length);
    if (k < 0) return 0.0f;
    const float key = store->At(k)->time;
    const float t = std::min(std::max(h, key), key + Keyframes_GetLength(store, k, sequence->length)) - key;
    // Frames per sequence frame; a sequence played at speed 0 gives no ratio to divide by.
    float factor = sprite.playbackSpeed != 0.0f ? sprite.playbackSpeed : 1.0f;
    if (sprite.playbackSpeedType == 0 && sequence->playbackSpeed != 0.0f) factor /= sequence->playbackSpeed;
    float f = t * factor;
    if ((node->extraFlags & NODE_IMAGE_SPEED_EVALUATED) && node->speedImageIndex >= 0.0f)
        f = node->speedImageIndex * factor;
    int64_t n = int64_t(f);
    if (n < 0)
    {
        const int64_t r = (-n) % count;
        n = r == 0 ? 0 : count - r;
    }
    else if (n >= count)
        n %= count;
    return float(n);
}

uint8_t ColourByte(float multiply, float add, uint32_t blendByte)
{
    const float v = (multiply + add) * float(blendByte);
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

void DrawGraphic(const DrawContext& c, TrackEvalNode* node, CSequenceBaseTrack* track, CSequence* sequence, float h)
{
    SpriteInfo sprite;
    if (!Sprite_GetInfo(node->spriteIndex, sprite)) return;
    const uint32_t blend = c.element->blend;
    const uint32_t colour = uint32_t(ColourByte(node->colourMultiply[2], node->colourAdd[2], blend >> 16 & 255)) << 16 |
                            uint32_t(ColourByte(node->colourMultiply[1], node->colourAdd[1], blend >> 8 & 255)) << 8 |
                            uint32_t(ColourByte(node->colourMultiply[0], node->colourAdd[0], blend & 255));
    const float alpha =
        std::max(0.0f, std::min(1.0f, (node->colourMultiply[3] + node->colourAdd[3]) * c.element->alpha));
    Sprite_Get(node->spriteIndex)
        ->Draw(GraphicFrame(sprite, node, track, sequence, h), float(sprite.xorigin) + c.layer->x,
               float(sprite.yorigin) + c.layer->y, 1, 1, 0, int32_t(colour), alpha);
}

void DrawNestedSequence(const DrawContext& c, TrackEvalNode* node, CSequenceBaseTrack* track, CSequence* sequence,
                        float h, float previous)
{
    CKeyFrameStore* store = track->ActiveStore();
    const int32_t k = Keyframes_FindAt(store, h, sequence->length);
    if (k < 0) return;
    Keyframe* frame = store->At(k);
    auto* key = dynamic_cast<CSequenceTrackKey*>(frame->FirstKey());
    CSequence* nested = key ? Sequence_Get(key->sequenceIndex) : nullptr;
    if (!nested || SequencePath_Contains(nested)) return;
    SequencePathScope kf(frame), ks(key), sq(nested);
    const float keyTime = frame->time;
    const Keyframe* next = store->At(k + 1);
    const float span = frame->stretch ? (next ? next->time : sequence->length) - keyTime : frame->length;
    const float th = std::trunc(h);
    if (!(keyTime <= th && th < keyTime + span)) return;
    float l = std::min(std::max(h, keyTime), keyTime + span - 1) - keyTime;
    float lp = std::min(std::max(previous, keyTime), keyTime + span - 1) - keyTime;
    float s = 1.0f;
    if (sequence->playbackSpeed != 0.0f)
    {
        s = nested->playbackSpeed;
        if (sequence->playbackSpeedType == 0) s /= sequence->playbackSpeed;
    }
    if (node->extraFlags & NODE_IMAGE_SPEED_EVALUATED) s *= node->imageSpeed;
    l *= s;
    lp *= s;
    float direction = previous > h ? -1.0f : 1.0f;
    bool finished = false, changed = false;
    nested->WrapHeadPosition(l, direction, finished, changed);
    DrawEvaluated(c, node->firstChild, l, lp, direction, nested, true);
}

void DrawInstanceTrack(const DrawContext& c, CSequenceBaseTrack* track, CSequence* sequence, float h)
{
    CKeyFrameStore* store = track->ActiveStore();
    const int32_t k = Keyframes_FindAt(store, h, sequence->length);
    if (k < 0 || !c.instance) return;
    Keyframe* frame = store->At(k);
    SequencePathScope kf(frame);
    WorldScope world;
    float identity[16];
    Matrix_Identity(identity);
    GR_SetMatrix(MATRIX_WORLD, identity);
    for (int32_t e = 0; e < frame->channels.m_curSize; ++e)
    {
        if (!frame->channels.m_elements[e].hash) continue;
        CTrackKeyBase* key = frame->channels.m_elements[e].value;
        if (!key) continue;
        SequencePathScope ks(key);
        SequencePathCopy path = SequencePath_Copy();
        const SequenceInstanceState* state = c.instance->FindInstanceState(path, SequencePath_Hash(path));
        SequencePath_FreeCopy(path);
        CInstance* i = state && state->instanceId >= 0 ? Instance_Find(state->instanceId) : nullptr;
        if (i && i->HasFlag(INSTANCE_FLAG_DRAWN_BY_SEQUENCE) && Instance_IsDrawable(i)) Room_DrawInstance(i);
    }
}

// The key's text in its font, alignment, colour and alpha at the track's origin, wrapped at the frame width when the
// key asks for wrapping and the node gives a frame; the text state is put back afterwards.
void DrawTextTrack(const DrawContext& c, TrackEvalNode* node, CSequenceBaseTrack* track, CSequence* sequence, float h)
{
    CKeyFrameStore* store = track->ActiveStore();
    const int32_t k = Keyframes_FindAt(store, h, sequence->length);
    if (k < 0) return;
    auto* key = dynamic_cast<CTextTrackKey*>(store->At(k)->FirstKey());
    if (!key || !key->text) return;
    struct TextState
    {
        int32_t font = Text_GetFont(), halign = Text_GetHalign(), valign = Text_GetValign();
        uint32_t colour = Draw_GetColour();
        float alpha = Draw_GetAlpha();
        ~TextState()
        {
            Text_SetFont(font);
            Text_SetHalign(halign);
            Text_SetValign(valign);
            Draw_SetAlpha(alpha);
            Draw_SetColourWord(colour);
        }
    } saved;
    const uint32_t blend = c.element->blend;
    const int32_t colour =
        int32_t(uint32_t(ColourByte(node->colourMultiply[2], node->colourAdd[2], blend >> 16 & 255)) << 16 |
                uint32_t(ColourByte(node->colourMultiply[1], node->colourAdd[1], blend >> 8 & 255)) << 8 |
                uint32_t(ColourByte(node->colourMultiply[0], node->colourAdd[0], blend & 255)));
    Text_SetFont(key->fontIndex);
    Text_SetHalign(key->alignment & 0xFF);
    Text_SetValign(key->alignment >> 8 & 0xFF);
    Draw_SetColour(colour);
    Draw_SetAlpha(std::max(0.0f, std::min(1.0f, (node->colourMultiply[3] + node->colourAdd[3]) * c.element->alpha)));
    const bool framed = node->paramFlags & (1u << ParamId::FrameSize);
    Text_Draw(0, 0, key->text, -1, key->wrap && framed ? int32_t(node->frameSize[0]) : -1);
}

// The child track of a clip mask with its node (children without nodes passed over as in the track walk).
void ChildOfType(CSequenceBaseTrack* track, TrackEvalNode* node, int32_t type, CSequenceBaseTrack*& outTrack,
                 TrackEvalNode*& outNode)
{
    outTrack = nullptr;
    outNode = nullptr;
    TrackEvalNode* n = node ? node->firstChild : nullptr;
    for (CSequenceBaseTrack* t = track->firstChild; t; t = t->next)
    {
        if (!OwnsNode(t)) continue;
        if (t->type == type)
        {
            outTrack = t;
            outNode = n;
            return;
        }
        if (n) n = n->next;
    }
}

void DrawClipMaskTrack(const DrawContext& c, TrackEvalNode* node, CSequenceBaseTrack* track, CSequence* sequence,
                       float h, float previous, float direction)
{
    CSequenceBaseTrack *mask, *subject;
    TrackEvalNode *maskNode, *subjectNode;
    ChildOfType(track, node, TrackType::ClipMaskMask, mask, maskNode);
    ChildOfType(track, node, TrackType::ClipMaskSubject, subject, subjectNode);
    auto pass = [&](CSequenceBaseTrack* t, TrackEvalNode* n)
    {
        if (!t) return;
        SequencePathScope scope(t);
        DrawTracks(c, n ? n->firstChild : nullptr, h, previous, direction, t->firstChild, sequence);
    };
    Sequence_DrawClipMask([&] { pass(mask, maskNode); }, [&] { pass(subject, subjectNode); });
}

void DrawTracks(const DrawContext& c, TrackEvalNode* node, float head, float previous, float direction,
                CSequenceBaseTrack* first, CSequence* sequence)
{
    if (!sequence || !node) return;
    for (CSequenceBaseTrack* t = first; t; t = t->next)
    {
        if (!OwnsNode(t)) continue;
        TrackEvalNode* n = node;
        if (node) node = node->next;
        if (!t->IsVisible()) continue;
        SequencePathScope path(t);
        if (t->type == TrackType::ClipMaskMask || t->type == TrackType::ClipMaskSubject || !n) continue;
        WorldScope world;
        PreMultiplyWorld(n->matrix, world.Saved());
        switch (t->type)
        {
        case TrackType::Graphic:
            DrawGraphic(c, n, t, sequence, head);
            break;
        case TrackType::Sequence:
            DrawNestedSequence(c, n, t, sequence, head, previous);
            break;
        case TrackType::ClipMask:
            DrawClipMaskTrack(c, n, t, sequence, head, previous, direction);
            break;
        case TrackType::Instance:
            DrawInstanceTrack(c, t, sequence, head);
            break;
        case TrackType::Text:
            DrawTextTrack(c, n, t, sequence, head);
            break;
        default:
            break;
        }
        if (t->firstChild && t->type != TrackType::ClipMask)
            DrawTracks(c, n->firstChild, head, previous, direction, t->firstChild, sequence);
    }
}

void DrawEvaluated(const DrawContext& c, TrackEvalNode* node, float head, float previous, float direction,
                   CSequence* sequence, bool skipOrigin)
{
    if (!sequence) return;
    if (skipOrigin || (sequence->xorigin == 0.0f && sequence->yorigin == 0.0f))
    {
        DrawTracks(c, node, head, previous, direction, sequence->firstTrack, sequence);
        return;
    }
    WorldScope world;
    float move[16];
    Matrix_Identity(move);
    move[12] = -sequence->xorigin;
    move[13] = -sequence->yorigin;
    PreMultiplyWorld(move, world.Saved());
    DrawTracks(c, node, head, previous, direction, sequence->firstTrack, sequence);
}

} // namespace

void Layer_DrawSequenceElement(const RoomViewRect&, CLayer* layer, CLayerSequenceElement* element)
{
    CSequenceInstance* instance = SequenceInstance_Get(element->instanceIndex);
    if (!instance || !instance->rootNode) return;
    CSequence* sequence = Sequence_Get(instance->sequenceIndex);
    if (!sequence) return;
    const DrawContext c{layer, element, instance};
    SequencePathScope path(sequence);
    const bool moved = element->x != 0.0f || element->y != 0.0f || element->angle != 0.0f || element->xscale != 1.0f ||
                       element->yscale != 1.0f;
    if (!moved)
    {
        DrawEvaluated(c, instance->rootNode, instance->headPosition, instance->headPositionPrevious,
                      instance->headDirection, sequence, false);
        return;
    }
    WorldScope world;
    float scale[16], rotation[16], m[16];
    Matrix_Identity(scale);
    scale[0] = element->xscale;
    scale[5] = element->yscale;
    Matrix_BuildRotationZ(rotation, element->angle);
    Matrix_Multiply(m, scale, rotation);
    m[12] = element->x;
    m[13] = element->y;
    PreMultiplyWorld(m, world.Saved());
    DrawEvaluated(c, instance->rootNode, instance->headPosition, instance->headPositionPrevious,
                  instance->headDirection, sequence, false);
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
