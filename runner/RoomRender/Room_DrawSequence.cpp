// Sequences on layers: the walk of a sequence instance's evaluated tracks, and clip masks through the stencil buffer.
#include "RoomRender/Room_DrawSequence.h"

#include "Drawing/Draw_Overlay.h"
#include "Drawing/Draw_State.h"
#include "Font/Text.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Room/Room_Layers.h"
#include "RoomRender/Room_DrawLayers.h"
#include "Base/Pacing.h"
#include "Scaffold/Scaffold.h"
#include "Sequence/Sequence_Base.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_Keyframes.h"
#include "Sequence/Sequence_Keys.h"
#include "Sequence/Sequence_Sequence.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "Sequence/Sequence_Tracks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace
{

// Draws a sequence element by walking its tracks in step with the tree of nodes already evaluated
// for them. Layer_DrawSequenceElement places the element, DrawEvaluated shifts by the sequence's
// origin, and DrawTracks multiplies each node's matrix onto the world matrix, draws by track type
// and recurses into children. Nested sequences and clip masks lead back into the same walk. Device
// and text states are changed inside scope objects, so later drawing finds them as they were. The
// sequence path, pushed along the way, finds instance states and stops self-nesting. The depth
// below is the stencil level of the current clip mask, 0 outside one.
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
    // PeekPrevState reads a pushed entry, so this belongs between the push and the pop of
    // Sequence_DrawClipMask. A nested mask pushes nothing there, which keeps the outermost entry
    // the one that is read.
    for (int32_t state : {RS_COLORWRITEENABLE, RS_ZWRITEENABLE, RS_ALPHATESTENABLE, RS_ALPHAREF, RS_ALPHAFUNC})
        RenderStateManager::SetRenderState(state, RenderStateManager::PeekPrevState(state));
}

// Sets the clip depth for one pass and puts the earlier value back, also when the pass throws.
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
        // The culling rectangle depends on the world matrix, so it is marked dirty along with the
        // restore.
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

// What stays the same through the whole recursion, nested sequences included: the layer for its
// offset, the element for its blend and alpha, and the outer sequence instance, whose states
// DrawInstanceTrack searches.
struct DrawContext
{
    CLayer* layer;
    CLayerSequenceElement* element;
    CSequenceInstance* instance;
};

// Whether the node list holds a node for this track. Value tracks (Real to String, a range that
// relies on the order of the type numbers) and disabled tracks have none. Each walk steps to the
// next node just for tracks that pass here: with children Graphic, Real, Text, the Text track
// takes the second node. A test that differs from the evaluated tree would pair tracks with the
// wrong nodes.
bool OwnsNode(const CSequenceBaseTrack* t)
{
    return !(t->type >= TrackType::Real && t->type <= TrackType::String) && t->IsEnabled();
}

// Declared ahead because nested sequences and clip masks call back into the walk that draws them.
void DrawTracks(const DrawContext& c, TrackEvalNode* node, float head, float previous, float direction,
                CSequenceBaseTrack* first, CSequence* sequence);
void DrawEvaluated(const DrawContext& c, TrackEvalNode* node, float head, float previous, float direction,
                   CSequence* sequence, bool skipOrigin);

// The frame of a sprite's own frame sequence at its head f: the sprites-frames key active there, -1 when none; 0
// when the sequence does not begin with a keyed frames track.
float OwnSequenceFrame(CSequence& own, float f, float direction)
{
    bool finished = false, changed = false;
    // The head is wrapped into the sequence's own range before the key lookup; the two flags are
    // needed for the call and not read.
    own.WrapHeadPosition(f, direction, finished, changed);
    CSequenceBaseTrack* frames = own.firstTrack;
    CKeyFrameStore* store = frames && frames->type == TrackType::SpriteFrames ? frames->ActiveStore() : nullptr;
    if (!store || store->keyframes.empty()) return 0.0f;
    const int32_t k = Keyframes_FindAt(store, f, own.length);
    // A keyframe with no key, or with a key of another kind, casts to null and so gives -1 as
    // well.
    const auto* key = k >= 0 ? dynamic_cast<const CSpriteFramesTrackKey*>(store->At(k)->FirstKey()) : nullptr;
    return key ? float(key->imageIndex) : -1.0f;
}

// The sprite frame a graphic track shows at head h (previous: the head before it) with keyframe k of the store
// active.
float GraphicFrame(const SpriteInfo& sprite, int32_t spriteIndex, const TrackEvalNode* node, CKeyFrameStore* store,
                   int32_t k, CSequence* sequence, float h, float previous)
{
    const int32_t count = sprite.frameCount;
    // Returning here for 0 or 1 frames also keeps the clamp and the modulo below from meeting a
    // count of zero.
    if (count < 2) return 0.0f;
    CSequence* own = Sequence_SpriteSequence(spriteIndex);
    float f = 0.0f;
    // An evaluated image index overrides everything derived from time, so f is worked out just
    // when there is none.
    if (!(node->extraFlags & NODE_IMAGE_INDEX_EVALUATED))
    {
        // Time since the key began, held within the key: for a key at 10 lasting 20, a head of 5
        // gives 0 and a head of 35 gives 20.
        const float key = store->At(k)->time;
        const float t = std::min(std::max(h, key), key + Keyframes_GetLength(store, k, sequence->length)) - key;
        // Sprite frames per sequence frame; a sequence played at speed 0 gives no ratio to divide by.
        const float speed = sequence->playbackSpeed;
        float factor;
        if (own)
        {
            // The sprite's own sequence sets the rate. A non-zero speed type counts per game frame
            // and is first brought to a rate per second: 0.5 at 60 game frames per second is 30,
            // which in a sequence of speed 30 makes 1 sprite frame per sequence frame.
            factor = own->playbackSpeed;
            if (own->playbackSpeedType != 0) factor *= float(Run_FrameRate());
            if (speed != 0.0f) factor /= speed;
        }
        else
        {
            // Without an own sequence, a sprite speed of 0 counts as 1. Speed type 0 is divided by
            // the sequence's speed: 15 in a sequence of speed 30 gives 0.5, so 12 frames into the
            // key f is 6. Other types are used as the ratio directly.
            factor = sprite.playbackSpeed != 0.0f ? sprite.playbackSpeed : 1.0f;
            if (sprite.playbackSpeedType == 0 && speed != 0.0f) factor /= speed;
        }
        f = t * factor;
        // With an evaluated image speed, speedImageIndex takes the place of the time since the
        // key; a negative value leaves the time-based f standing.
        if ((node->extraFlags & NODE_IMAGE_SPEED_EVALUATED) && node->speedImageIndex >= 0.0f)
            f = node->speedImageIndex * factor;
    }
    // An explicit index is clamped, not wrapped: 7 on a sprite of 4 frames shows frame 3.
    if (node->extraFlags & NODE_IMAGE_INDEX_EVALUATED)
        return float(std::clamp(int32_t(node->imageIndex), 0, count - 1));
    if (own) return OwnSequenceFrame(*own, f, previous > h ? -1.0f : 1.0f);
    // A derived frame is truncated and wrapped both ways. With 4 frames, 9 shows 1, -1 shows 3 and
    // -4 shows 0; the negative branch is needed because % keeps the sign of its left operand.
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

// The add is summed with the multiply before the blend byte scales both: 0.5 and 0.25 on a byte of
// 200 give 150. A blend byte of 0 therefore stays 0 whatever the add, and results past 255 are
// held there.
uint8_t ColourByte(float multiply, float add, uint32_t blendByte)
{
    const float v = (multiply + add) * float(blendByte);
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

// Draws the node's sprite under the world matrix that DrawTracks has set for the track. Nothing is
// drawn when the sprite does not exist or no keyframe is active at h.
void DrawGraphic(const DrawContext& c, TrackEvalNode* node, CSequenceBaseTrack* track, CSequence* sequence, float h,
                 float previous)
{
    SpriteInfo sprite;
    if (!Sprite_GetInfo(node->spriteIndex, sprite)) return;
    CKeyFrameStore* store = track->ActiveStore();
    const int32_t k = Keyframes_FindAt(store, h, sequence->length);
    if (k < 0) return;
    const uint32_t blend = c.element->blend;
    // Node channels 0, 1 and 2 go with the low, middle and high byte of the element's blend;
    // channel 3 is the alpha.
    const uint32_t colour = uint32_t(ColourByte(node->colourMultiply[2], node->colourAdd[2], blend >> 16 & 255)) << 16 |
                            uint32_t(ColourByte(node->colourMultiply[1], node->colourAdd[1], blend >> 8 & 255)) << 8 |
                            uint32_t(ColourByte(node->colourMultiply[0], node->colourAdd[0], blend & 255));
    const float alpha =
        std::max(0.0f, std::min(1.0f, (node->colourMultiply[3] + node->colourAdd[3]) * c.element->alpha));
    const float frame = GraphicFrame(sprite, node->spriteIndex, node, store, k, sequence, h, previous);
    // The sprite is drawn at its own origin, so its top-left corner lands on the track's local (0,
    // 0): with an origin of (16, 16) it is drawn at (16, 16). The layer's offset is added at the
    // draw.
    float x = float(sprite.xorigin), y = float(sprite.yorigin), xscale = 1, yscale = 1;
    // A nine-slice sprite takes the track's scale as its own, so that its borders keep their size.
    const float gx = std::hypot(node->matrix[0], node->matrix[1]), gy = std::hypot(node->matrix[4], node->matrix[5]);
    // Declared outside the branch so that the altered matrix lasts until the sprite is drawn and
    // is put back when the function ends.
    std::optional<WorldScope> world;
    // gx and gy are the lengths of the matrix's first two rows, so they are not negative and a
    // mirrored track keeps its flip in the matrix. A zero scale is left out because the rows are
    // divided by it.
    if (sprite.nineSlice && (std::fabs(gx - 1) > 0.001f || std::fabs(gy - 1) > 0.001f) && gx != 0 && gy != 0)
    {
        world.emplace();
        float m[16];
        std::copy(world->Saved(), world->Saved() + 16, m);
        for (int k = 0; k < 4; ++k)
        {
            // Dividing the rows takes the track's scale out of the matrix, and the same scale goes
            // to the sprite instead. The origin offset is multiplied to make up for it: at scale
            // 2, an offset of 10 becomes 20.
            m[k] /= gx;
            m[4 + k] /= gy;
        }
        GR_SetMatrix(MATRIX_WORLD, m);
        GR_MarkCullRectDirty();
        x *= gx;
        y *= gy;
        xscale = gx;
        yscale = gy;
    }
    Sprite_Get(node->spriteIndex)
        ->Draw(frame, x + c.layer->x, y + c.layer->y, xscale, yscale, 0, int32_t(colour), alpha);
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
    // A sequence already on the path is being drawn right now; going into it again would recurse
    // without end.
    if (!nested || SequencePath_Contains(nested)) return;
    // Keyframe, key and sequence join the path in this order. DrawInstanceTrack looks states up by
    // the whole path, so the order is part of the lookup.
    SequencePathScope kf(frame), ks(key), sq(nested);
    const float keyTime = frame->time;
    const Keyframe* next = store->At(k + 1);
    // A stretched key lasts until the next key, or to the sequence's end when it is the last;
    // other keys last their own length. Stretched from 10 with the next key at 40, the span is 30.
    const float span = frame->stretch ? (next ? next->time : sequence->length) - keyTime : frame->length;
    // The range is tested on the whole frame: a key at 10 with span 5 still shows at 14.9 and is
    // gone at 15.
    const float th = std::trunc(h);
    if (!(keyTime <= th && th < keyTime + span)) return;
    // Both heads become local to the key and stop at its last whole frame. For a key at 10 with
    // span 5, a head of 14.9 gives 4 and a previous head of 2 gives 0.
    float l = std::min(std::max(h, keyTime), keyTime + span - 1) - keyTime;
    float lp = std::min(std::max(previous, keyTime), keyTime + span - 1) - keyTime;
    float s = 1.0f;
    if (sequence->playbackSpeed != 0.0f)
    {
        // Nested frames per frame of the parent: speed 60 inside a parent of speed 30 (speed type
        // 0) gives 2, so local head 4 becomes 8. A parent at speed 0 leaves the factor at 1.
        s = nested->playbackSpeed;
        if (sequence->playbackSpeedType == 0) s /= sequence->playbackSpeed;
    }
    if (node->extraFlags & NODE_IMAGE_SPEED_EVALUATED) s *= node->imageSpeed;
    l *= s;
    lp *= s;
    float direction = previous > h ? -1.0f : 1.0f;
    bool finished = false, changed = false;
    nested->WrapHeadPosition(l, direction, finished, changed);
    // The nested tracks' nodes hang below this track's node, and the nested sequence's origin is
    // not subtracted here.
    DrawEvaluated(c, node->firstChild, l, lp, direction, nested, true);
}

// Draws the instances that the active keyframe's keys stand for. A key holds no instance itself:
// the path down to that key finds the state, and the state gives the instance id.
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
    // Instances draw at their own room position, so the track's transform must not apply to them.
    // The scope puts it back for the child tracks.
    GR_SetMatrix(MATRIX_WORLD, identity);
    for (int32_t e = 0; e < frame->channels.m_curSize; ++e)
    {
        // The channels are walked as raw hash slots; a hash of 0 marks an empty one.
        if (!frame->channels.m_elements[e].hash) continue;
        CTrackKeyBase* key = frame->channels.m_elements[e].value;
        if (!key) continue;
        SequencePathScope ks(key);
        SequencePathCopy path = SequencePath_Copy();
        const SequenceInstanceState* state = c.instance->FindInstanceState(path, SequencePath_Hash(path));
        // Freed before the instance is drawn, so a Draw event that throws cannot leak the copy.
        SequencePath_FreeCopy(path);
        CInstance* i = state && state->instanceId >= 0 ? Instance_Find(state->instanceId) : nullptr;
        // DrawElements passes over instances that carry both sequence flags, so this is where
        // those are drawn. An instance without the drawn-by-sequence flag is left to its layer.
        if (i && i->HasFlag(INSTANCE_FLAG_DRAWN_BY_SEQUENCE) && Instance_IsDrawable(i)) Room_DrawInstance(i);
    }
}

// ---- text clipping ----

// Saved render states of a text clip, in this order; kLeave marks one the scope leaves alone.
constexpr int32_t kScopeStates[9] = {RS_STENCILREF,      RS_STENCILENABLE,    RS_STENCILFUNC,
                                     RS_STENCILPASS,     RS_COLORWRITEENABLE, RS_ZWRITEENABLE,
                                     RS_ALPHATESTENABLE, RS_ALPHAREF,         RS_ALPHAFUNC};
constexpr int32_t kLeave = int32_t(0xCAFEBABEu);
constexpr int32_t kLessEqual = 4, kReplace = 3, kZero = 2;

// Values in the order of kScopeStates, set by number below: 0 the reference, 2 the function, 3 the
// pass operation, 4 and 5 colour and depth writes, 6 to 8 the alpha test. A change of order there
// has to be made here too.
struct StencilScope
{
    int32_t values[9] = {kLeave, kLeave, kLeave, kLeave, kLeave, kLeave, kLeave, kLeave, kLeave};
    void Apply() const
    {
        for (int i = 0; i < 9; ++i)
            if (values[i] != kLeave) RenderStateManager::SetRenderState(kScopeStates[i], values[i]);
    }
};
StencilScope g_baseScope;               // the states before the first text clip
std::vector<StencilScope> g_textScopes; // one per active text clip

// The frame rectangle (0, 0)-(w, h) as an untextured white strip at the draw depth, drawn at once.
void DrawClipRectangle(float w, float h)
{
    auto* v = static_cast<ColouredVertex*>(
        VertexBuilder_AllocVerts(PR_TRIANGLESTRIP, nullptr, int32_t(sizeof(ColouredVertex)), 4));
    if (v)
    {
        const float z = g_DrawState.depth;
        v[0] = {0, 0, z, 0xFFFFFFFFu};
        v[1] = {w, 0, z, 0xFFFFFFFFu};
        v[2] = {0, h, z, 0xFFFFFFFFu};
        v[3] = {w, h, z, 0xFFFFFFFFu};
    }
    // Drawn now, since the caller changes the stencil states straight afterwards.
    VertexBuilder_Flush();
}

// The lines drawn only inside the frame: the frame is written into the stencil, the text drawn where it is, and
// the frame cleared again; every state is put back afterwards (an exception included).
void DrawClippedLines(const TextLineList& lines, float charSpacing, float frameWidth, float frameHeight)
{
    auto set = [](int32_t id, int32_t v) { RenderStateManager::SetRenderState(id, v); };
    // The first clip saves all nine states and turns the stencil on; its own scope leaves the
    // enable state alone.
    if (g_textScopes.empty())
    {
        for (int i = 0; i < 9; ++i)
            g_baseScope.values[i] = RenderStateManager::GetRenderState(kScopeStates[i]);
        set(RS_STENCILENABLE, 1);
    }
    StencilScope scope;
    // With one clip active the reference is 1. The frame pass (reference greater than stencil)
    // turns 0 into 1. The text passes where the stencil is at least 1 and counts it up, so
    // overlapping glyphs still draw. The last pass sets whatever is at least 1 back to 0.
    scope.values[0] = int32_t(g_textScopes.size()) + 1;
    scope.values[2] = kGreater;
    scope.values[3] = kReplace;
    scope.values[4] = 0;
    scope.values[5] = 0;
    g_textScopes.push_back(scope);
    // Constructed after the push, so the destructor finds an entry to take off. The base states go
    // back once no clip is left.
    struct Restore
    {
        ~Restore()
        {
            if (g_textScopes.empty()) return;
            const StencilScope first = g_textScopes.front();
            g_textScopes.erase(g_textScopes.begin());
            first.Apply();
            if (g_textScopes.empty()) g_baseScope.Apply();
        }
    } restore;
    scope.Apply();
    const StencilScope& base = g_baseScope;
    // When the caller already tests alpha, its settings stay for all three passes and testAlpha
    // does nothing.
    const bool alphaTestOff = base.values[6] == 0;
    auto testAlpha = [&]
    {
        if (!alphaTestOff) return;
        set(RS_ALPHATESTENABLE, 1);
        set(RS_ALPHAREF, 0);
        set(RS_ALPHAFUNC, kGreater);
    };
    testAlpha();
    // The frame reaches one unit further on the right and bottom. The clearing pass has to draw
    // the same rectangle, or marks would stay in the stencil.
    DrawClipRectangle(frameWidth + 1, frameHeight + 1);
    set(RS_STENCILPASS, kIncrement);
    set(RS_STENCILFUNC, g_textScopes.size() == 1 ? kLessEqual : kEqual);
    set(RS_COLORWRITEENABLE, base.values[4]);
    set(RS_ZWRITEENABLE, base.values[5]);
    if (alphaTestOff)
    {
        set(RS_ALPHATESTENABLE, 0);
        set(RS_ALPHAREF, base.values[7]);
        set(RS_ALPHAFUNC, base.values[8]);
    }
    Text_DrawLines(0, 0, lines, charSpacing);
    // The batched text must reach the device while the text pass's states are still set.
    VertexBuilder_Flush();
    // Cleared wherever the frame or the text (counted up past the reference) wrote.
    testAlpha();
    set(RS_STENCILPASS, kZero);
    set(RS_STENCILFUNC, kLessEqual);
    set(RS_COLORWRITEENABLE, 0);
    set(RS_ZWRITEENABLE, 0);
    DrawClipRectangle(frameWidth + 1, frameHeight + 1);
}

// The key's text in its font, colour and alpha at the track's origin, laid out in the node's frame with its
// spacings (the frame and spacings the node gives, else none), clipped to the frame when it wraps and overflows; the
// text state is put back afterwards.
void DrawTextTrack(const DrawContext& c, TrackEvalNode* node, CSequenceBaseTrack* track, CSequence* sequence, float h)
{
    CKeyFrameStore* store = track->ActiveStore();
    const int32_t k = Keyframes_FindAt(store, h, sequence->length);
    if (k < 0) return;
    auto* key = dynamic_cast<CTextTrackKey*>(store->At(k)->FirstKey());
    if (!key || !key->text) return;
    // The members take the current font, colour and alpha as they are constructed; the destructor
    // puts them back, also when no font can be selected below.
    struct TextState
    {
        int32_t font = Text_GetFont();
        uint32_t colour = Draw_GetColour();
        float alpha = Draw_GetAlpha();
        ~TextState()
        {
            Text_SetFont(font);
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
    Draw_SetColour(colour);
    Draw_SetAlpha(std::max(0.0f, std::min(1.0f, (node->colourMultiply[3] + node->colourAdd[3]) * c.element->alpha)));
    // A node's text parameter counts just when its bit is set in paramFlags; otherwise the
    // defaults below stand, with -1 as the size of a missing frame.
    auto given = [&](int32_t param) { return (node->paramFlags & (1u << param)) != 0; };
    const bool framed = given(ParamId::FrameSize);
    const float frameWidth = framed ? node->frameSize[0] : -1.0f, frameHeight = framed ? node->frameSize[1] : -1.0f;
    const float charSpacing = given(ParamId::CharacterSpacing) ? node->characterSpacing : 0.0f;
    const float lineSpacing = given(ParamId::LineSpacing) ? node->lineSpacing : 0.0f;
    const float paragraphSpacing = given(ParamId::ParagraphSpacing) ? node->paragraphSpacing : 0.0f;
    DebugOverlay_PushTimeBar(0xFFFF00u, "Text");
    struct PopBar
    {
        ~PopBar() { DebugOverlay_PopTimeBar(); }
    } pop;
    if (!Text_SelectFont()) return;
    TextLineList lines;
    float width = 0, height = 0;
    // Frame sizes come from keys and scripts: anything not a number, or past the int range, is limited first.
    auto whole = [](float v) { return v >= -1e9f && v <= 1e9f ? int32_t(v) : v > 0 ? 1000000000 : -1; };
    // As limited above, 120.7 becomes 120, 2e9 becomes 1000000000, and a NaN fails each comparison
    // and becomes -1.
    Text_LayoutLines(key->text, lines, whole(frameWidth), whole(frameHeight), key->alignment, key->wrap, charSpacing,
                     lineSpacing, paragraphSpacing, &width, &height);
    // An overflow of up to 2 units is let through: in a frame 100 wide, wrapped text 102 wide is
    // drawn plainly and 103 wide is clipped.
    if (key->wrap && (width > frameWidth + 2 || height > frameHeight + 2))
        DrawClippedLines(lines, charSpacing, frameWidth, frameHeight);
    else
        Text_DrawLines(0, 0, lines, charSpacing);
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
            // The first match ends the search. Its node may be null when the node list is shorter
            // than the track list, and both outputs stay null when no enabled child has the type.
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
    // Finds the mask and the subject child and hands their drawing over as two callbacks. A
    // missing child makes its callback do nothing, and each child joins the path as it would in
    // DrawTracks.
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

// Walks sibling tracks and sibling nodes side by side; node is the first of its list, and a null
// one draws nothing.
void DrawTracks(const DrawContext& c, TrackEvalNode* node, float head, float previous, float direction,
                CSequenceBaseTrack* first, CSequence* sequence)
{
    if (!sequence || !node) return;
    for (CSequenceBaseTrack* t = first; t; t = t->next)
    {
        if (!OwnsNode(t)) continue;
        TrackEvalNode* n = node;
        // Stepped before the visibility test, because an invisible track still has a node.
        // Skipping the step would shift the nodes of the tracks after it.
        if (node) node = node->next;
        if (!t->IsVisible()) continue;
        SequencePathScope path(t);
        // Mask and subject tracks are drawn through their clip mask track, not by this walk.
        if (t->type == TrackType::ClipMaskMask || t->type == TrackType::ClipMaskSubject || !n) continue;
        WorldScope world;
        // The scope lasts through the recursion below, so children build on this track's matrix
        // and the next sibling starts from the parent's again.
        PreMultiplyWorld(n->matrix, world.Saved());
        switch (t->type)
        {
        case TrackType::Graphic:
            DrawGraphic(c, n, t, sequence, head, previous);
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
        // A clip mask's children were drawn by DrawClipMaskTrack; walking them here would draw
        // them a second time without the clip.
        if (t->firstChild && t->type != TrackType::ClipMask)
            DrawTracks(c, n->firstChild, head, previous, direction, t->firstChild, sequence);
    }
}

// Draws a sequence's top-level tracks with its origin moved to (0, 0): for an origin of (50, 20),
// the point (50, 20) lands on the parent's zero point. With skipOrigin, or a zero origin, the
// world matrix is left as it is.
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
    // The outermost sequence starts the path, so a nested track that names it again is caught in
    // DrawNestedSequence.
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
    // Scale times rotation holds no translation, so the position can be written straight in and
    // applies last. At scale 2, angle 0 and x 100, a local 10 lands on 120.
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
    // Nested masks do not push, so DrawAsBefore finds the states from before the whole group at
    // each depth.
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
    // Testing for equality raises a pixel once however often the mask covers it: at depth 0 it
    // goes from 0 to 1, and further mask pixels there fail the test.
    RenderStateManager::SetRenderState(RS_STENCILFUNC, kEqual);
    RenderStateManager::SetRenderState(RS_STENCILREF, d);
    RenderStateManager::SetRenderState(RS_STENCILPASS, kIncrement);
    {
        DepthScope inside(d + 1);
        // The mask is drawn twice, here and in the cleanup, and both have to cover the same pixels
        // or the stencil stays raised. Instances in a mask run their Draw event both times.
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
    // Equality with d + 1 lowers each raised pixel once, back to d.
    RenderStateManager::SetRenderState(RS_STENCILPASS, kDecrement);
    MaskOnly();
    {
        DepthScope inside(d + 1);
        if (drawMask) drawMask();
    }
    // Inside an enclosing subject, that subject goes on drawing as it did.
    if (d > 0)
    {
        // The pop belongs to the outermost mask, so a nested one sets the enclosing reference and
        // operation again by hand.
        DrawAsBefore();
        RenderStateManager::SetRenderState(RS_STENCILREF, d);
        RenderStateManager::SetRenderState(RS_STENCILPASS, kKeep);
    }
}
