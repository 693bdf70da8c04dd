// The sequences phase: every sequence element of the room advances its instance's head, wraps it by the loop mode
// and evaluates the track tree into evaluation nodes (parameters and transforms), with the side effects of audio,
// instance and nested sequence tracks; then crossed messages and moments are queued and delivered.
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_View.h"

#include "Sequence/Sequence_Audio.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Room/Room_Matrix.h"
#include "Base/Pacing.h"
#include "Resource/Sprite_Table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- Nodes and matrices ----

TrackEvalNode::TrackEvalNode() : CSequenceBaseClass(SequenceKind::EvalNode)
{
    SequenceView_Apply(this);
}

void TrackEvalNode::ResetState()
{
    std::memset(matrix, 0, sizeof(matrix));
    // Evaluation compares this with the new head, so a reset node is evaluated again for a head
    // other than -1.
    headPosition = -1.0f;
    extraFlags = 0;
    creationMask = paramFlags = 0;
    posx = posy = rotation = 0;
    // Factors start at 1 and offsets at 0, so a parameter without a track has no effect when
    // combined with the parent's.
    scalex = scaley = 1;
    for (int i = 0; i < 4; ++i)
    {
        colourMultiply[i] = 1;
        colourAdd[i] = 0;
    }
    xorigin = yorigin = 0;
    gain = pitch = 1;
    falloff = 0;
    imageIndex = 0;
    imageSpeed = 1;
    speedImageIndex = -1;
}

bool TrackEvalNode::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    Sequence_PushGray(track);
    // The nested sequence is reported only while the node serves a sequence track.
    if (track && track->type == TrackType::Sequence) Sequence_PushGray(nestedSequence);
    Sequence_PushGray(next);
    Sequence_PushGray(parent);
    Sequence_PushGray(firstChild);
    return true;
}

namespace
{

void Translate(float m[16], float x, float y)
{
    // The whole matrix is overwritten; the offset goes into elements 12 and 13, where the audio
    // and instance code later reads the world position.
    Matrix_Identity(m);
    m[12] = x;
    m[13] = y;
}

void MultiplyInPlace(float m[16], const float by[16])
{
    // The product goes through a temporary so that m is not overwritten while it is still being
    // read.
    float out[16];
    Matrix_Multiply(out, m, by);
    std::memcpy(m, out, sizeof(out));
}

} // namespace

// Multiplies onto m in the order origin, scale, rotation, position, so the caller must pass an
// initialised matrix, usually the identity. With xorigin 8, scalex 2, posx 100 and no rotation, a
// point at x = 8 lands on 100 and one at x = 10 on 104. Another order would scale the position or
// rotate around the wrong point.
void TrackEvalNode_BuildLocalMatrix(float m[16], float posx, float posy, float scalex, float scaley, float rotation,
                                    float xorigin, float yorigin)
{
    float t[16];
    if (xorigin != 0.0f || yorigin != 0.0f)
    {
        Translate(t, -xorigin, -yorigin);
        MultiplyInPlace(m, t);
    }
    Matrix_Identity(t);
    t[0] = scalex;
    t[5] = scaley;
    MultiplyInPlace(m, t);
    const double radians = double(rotation) * 3.14159265358979323846 / 180.0;
    Matrix_Identity(t);
    t[0] = float(std::cos(radians));
    // The signs make a positive angle turn counter-clockwise with y pointing down: at 90 degrees
    // the x axis (1, 0) becomes (0, -1).
    t[1] = -float(std::sin(radians));
    t[4] = float(std::sin(radians));
    t[5] = float(std::cos(radians));
    MultiplyInPlace(m, t);
    Translate(t, posx, posy);
    MultiplyInPlace(m, t);
}

// ---- Parameters ----

namespace
{

void UnpackColour(uint32_t c, float out[4])
{
    // The lowest byte is red and the highest alpha: 0x80FF0000 gives 0, 0, 1 and about 0.502.
    out[0] = float(c & 0xff) / 255.0f;
    out[1] = float((c >> 8) & 0xff) / 255.0f;
    out[2] = float((c >> 16) & 0xff) / 255.0f;
    out[3] = float((c >> 24) & 0xff) / 255.0f;
}

bool ReadParam(CSequenceBaseTrack* t, int32_t channel, float head, float length, float& value, uint32_t& colour)
{
    return t->HasTag(TagType::Link) ? ParameterTrack_EvaluateThroughLinks(t, channel, head, length, value, colour)
                                    : ParameterTrack_Evaluate(t, channel, head, length, value, colour);
}

bool ReadPair(CSequenceBaseTrack* t, float head, float length, float& a, float& b)
{
    uint32_t c;
    // Each channel is read into a copy and taken over only on success, so a pair with only one
    // usable channel leaves the other value as it was.
    float x = a, y = b;
    const bool gotX = ReadParam(t, 0, head, length, x, c);
    const bool gotY = ReadParam(t, 1, head, length, y, c);
    if (gotX) a = x;
    if (gotY) b = y;
    return gotX || gotY;
}

} // namespace

void CSequenceBaseTrack_EvaluateParameters(CSequenceBaseTrack* owner, float head, float length, TrackEvalNode* node,
                                           uint32_t inheritedMask)
{
    constexpr uint32_t kOriginBit = 1u << ParamId::Origin;
    // The mask holds parameters whose value came from a creation track and may be kept from the
    // previous evaluation. Origin is left out because the next line resets it to 0, so it has to
    // be read again each time.
    uint32_t e = inheritedMask & node->creationMask & ~kOriginBit;
    node->xorigin = node->yorigin = 0;
    node->paramFlags = 0;
    node->creationMask = e;
    node->extraFlags = 0;
    for (CSequenceBaseTrack* t = owner->firstChild; t; t = t->next)
    {
        if (t->type < TrackType::Real || t->type > TrackType::String || !t->IsEnabled()) continue;
        const int32_t id = t->builtinName;
        // The id becomes a bit of a 32-bit mask, so ids outside 1 to 31 cannot be represented.
        if (id <= 0 || id >= 32) continue;
        const uint32_t bit = 1u << id;
        if (t->isCreationTrack)
        {
            // A creation track supplies its value once. While its bit stays in the mask the value
            // on the node is left alone, and a track that has already set the parameter in this
            // pass also wins.
            if ((e & bit) || (node->paramFlags & bit)) continue;
            e |= bit;
        }
        else
            e &= ~bit;
        const bool real = t->type == TrackType::Real;
        const bool param = t->IsParameterTrack();
        if (!param) continue;
        float v = 0;
        uint32_t c = 0;
        switch (id)
        {
        case ParamId::Gain:
            if (real && ReadParam(t, 0, head, length, v, c)) node->gain = v;
            break;
        case ParamId::Pitch:
            if (real && ReadParam(t, 0, head, length, v, c)) node->pitch = v;
            break;
        case ParamId::Falloff:
            if (real && ReadParam(t, 0, head, length, v, c)) node->falloff = v;
            break;
        case ParamId::Rotation:
            if (ReadParam(t, 0, head, length, v, c)) node->rotation = real ? v : float(c);
            break;
        case ParamId::BlendAdd:
        case ParamId::BlendMultiply:
        {
            float* target = id == ParamId::BlendAdd ? node->colourAdd : node->colourMultiply;
            // With no value at the head, adding falls back to 0 and multiplying to opaque white,
            // and neither changes the colour.
            uint32_t packed = id == ParamId::BlendAdd ? 0u : 0xFFFFFFFFu;
            if (ReadParam(t, 0, head, length, v, c)) packed = real ? uint32_t(int64_t(v)) : c;
            UnpackColour(packed, target);
            break;
        }
        case ParamId::Position:
            ReadPair(t, head, length, node->posx, node->posy);
            break;
        case ParamId::Scale:
            ReadPair(t, head, length, node->scalex, node->scaley);
            break;
        case ParamId::Origin:
            ReadPair(t, head, length, node->xorigin, node->yorigin);
            break;
        case ParamId::ImageSpeed:
            // Leaving by continue skips the flag at the end of the loop, so the parameter does not
            // count as driven.
            if (!real) continue;
            if (ReadParam(t, 0, head, length, v, c)) node->imageSpeed = v;
            node->extraFlags |= NODE_IMAGE_SPEED_EVALUATED;
            node->speedImageIndex = -1;
            // For these owners the speed is integrated from the start of the active keyframe to
            // the head, because a changing speed cannot simply be multiplied by the elapsed time.
            // For a key at 10 and a head at 25 the integral runs from 10 to 25. Without an active
            // keyframe the result stays -1.
            if (owner->type == TrackType::Graphic || owner->type == TrackType::Instance)
            {
                CKeyFrameStore* store = owner->ActiveStore();
                const int32_t k = Keyframes_FindAt(store, head, length);
                float frames = 0;
                if (k >= 0 && ParameterTrack_IntegrateChannel(t->GetLinkedTrack() ? t->GetLinkEnd() : t, 0,
                                                              store->At(k)->time, head, frames))
                    node->speedImageIndex = frames;
            }
            break;
        case ParamId::ImageIndex:
            if (!real) continue;
            if (ReadParam(t, 0, head, length, v, c)) node->imageIndex = v;
            node->extraFlags |= NODE_IMAGE_INDEX_EVALUATED;
            break;
        case ParamId::FrameSize:
            if (!real) continue;
            ReadPair(t, head, length, node->frameSize[0], node->frameSize[1]);
            break;
        case ParamId::CharacterSpacing:
            if (real && ReadParam(t, 0, head, length, v, c)) node->characterSpacing = v;
            if (!real) continue;
            break;
        case ParamId::LineSpacing:
            if (real && ReadParam(t, 0, head, length, v, c)) node->lineSpacing = v;
            if (!real) continue;
            break;
        case ParamId::ParagraphSpacing:
            if (real && ReadParam(t, 0, head, length, v, c)) node->paragraphSpacing = v;
            if (!real) continue;
            break;
        default:
            continue;
        }
        if ((id == ParamId::Gain || id == ParamId::Pitch || id == ParamId::Falloff) && !real) continue;
        // The bit says that a parameter track drives the value, and it is set even when the track
        // gave nothing at this head. Inheritance and the writes to instances depend on it.
        node->paramFlags |= bit;
    }
    // Creation bits are cut back to those the parent allows, so a value the parent will be
    // combined into is read again at the next evaluation.
    node->creationMask = inheritedMask & e & ~kOriginBit;
}

// ---- Track kinds ----

namespace
{

// Sprites are read through the sprite table's lookups (a sprite exists when it has a name).
bool SpriteExists(int32_t sprite)
{
    return Sprite_Exists(sprite);
}

struct EvalContext
{
    CLayerSequenceElement* element;
    CSequence* sequence;
    CSequenceInstance* instance;
};

void EvaluateGraphicTrack(const EvalContext& c, CSequenceBaseTrack* t, TrackEvalNode* node, float head)
{
    // Set first, so a gap between keyframes, a key of another kind or a missing sprite leaves the
    // node without a sprite.
    node->spriteIndex = -1;
    CKeyFrameStore* store = t->ActiveStore();
    const int32_t k = Keyframes_FindAt(store, head, c.sequence->length);
    if (k < 0) return;
    auto* key = dynamic_cast<CGraphicTrackKey*>(store->At(k)->FirstKey());
    if (!key || !SpriteExists(key->spriteIndex)) return;
    node->spriteIndex = key->spriteIndex;
}

void EvaluateAudioTrack(const EvalContext& c, CSequenceBaseTrack* t, TrackEvalNode* node, const float world[16],
                        float head, float previous, float direction)
{
    node->emitterIndex = node->voice = node->soundIndex = -1;
    CKeyFrameStore* store = t->ActiveStore();
    if (!store) return;
    CSequenceInstance* s = c.instance;
    // Three factors are multiplied: instance volume 0.5, node gain 0.8 and sequence volume 1 give
    // 0.4.
    const float gain = s->volume * node->gain * c.sequence->volume;
    // With -1 no keyframe matches in the loop below, so finishing, pausing or hiding the track
    // stops the voices that are still playing.
    const int32_t active =
        (s->finished || s->paused || !t->IsVisible()) ? -1 : Keyframes_FindAt(store, head, c.sequence->length);
    for (int32_t i = 0; i < store->GetKeyframeCount(); ++i)
    {
        Keyframe* k = store->At(i);
        // Keyframe and key are pushed on the path because the path identifies the audio state. Two
        // uses of the same nested sequence therefore keep separate voices.
        SequencePathScope kf(k);
        for (int32_t e = 0; e < k->channels.m_curSize; ++e)
        {
            if (!k->channels.m_elements[e].hash) continue;
            auto* key = dynamic_cast<CAudioTrackKey*>(k->channels.m_elements[e].value);
            if (!key) continue;
            SequencePathScope ks(key);
            SequencePathCopy path = SequencePath_Copy();
            SequenceAudioState* a = s->FindAudio(path, SequencePath_Hash(path));
            // The copy serves only the lookup and is released before the branches that leave the
            // iteration.
            SequencePath_FreeCopy(path);
            if (!a) continue;
            if (i != active)
            {
                if (a->voice >= 0)
                {
                    g_SequenceAudio.stop(a->voice);
                    a->voice = -1;
                }
                continue;
            }
            // A voice is dropped when it has ended, when the direction has reversed, or when the
            // head did not advance in the voice's direction. A loop from 58 back to 2 while
            // playing forwards gives -56 and is caught here; the block below then starts the sound
            // again at the right place.
            if (a->voice >= 0 && (!g_SequenceAudio.isPlaying(a->voice) || float(a->direction) * direction <= 0.0f ||
                                  (head - previous) * float(a->direction) <= 0.0f))
            {
                g_SequenceAudio.stop(a->voice);
                a->voice = -1;
            }
            if (a->voice < 0)
            {
                a->direction = int32_t(direction);
                a->voice = g_SequenceAudio.playOnEmitter(a->emitter, key->soundIndex, key->playbackMode == 0);
                if (a->voice >= 0)
                {
                    // The start offset is the distance travelled inside the keyframe. With time
                    // 10, length 30 and head 25 it is 15 forwards and 30 - 1 + 10 - 25 = 14
                    // backwards, not below 0.
                    float position =
                        a->direction > 0 ? head - k->time : std::max(0.0f, k->length - 1.0f + k->time - head);
                    const float rate = s->speedScale * c.sequence->playbackSpeed;
                    // Dividing by the rate turns sequence frames into playing time: 15 frames at a
                    // rate of 60 give 0.25. A rate of 0 or less leaves the offset undivided.
                    if (rate > 0.0f) position /= rate;
                    g_SequenceAudio.setTrackPosition(a->voice, position);
                }
            }
            // The emitter is updated on each pass while a voice exists, so gain, pitch and
            // position follow the animation after the start.
            if (a->voice >= 0)
            {
                g_SequenceAudio.setEmitterGain(a->emitter, gain);
                g_SequenceAudio.setEmitterPitch(a->emitter, node->pitch);
                g_SequenceAudio.setEmitterPosition(a->emitter, world[12], world[13], 0.0f);
            }
            node->emitterIndex = a->emitter;
            node->soundIndex = key->soundIndex;
            node->voice = a->voice;
        }
    }
}

void EvaluateInstanceTrack(const EvalContext& c, CSequenceBaseTrack* t, TrackEvalNode* node, const float m[16],
                           CLayer* layer, float head)
{
    node->instanceId = -4;
    CKeyFrameStore* store = t->ActiveStore();
    if (!store) return;
    // Takes the world matrix apart again. The minus sign undoes the negated sine of the rotation
    // matrix: at 90 degrees m[0] is 0 and m[1] is -1, which gives 90.
    float angle = std::atan2(m[1], m[0]) * -57.295776f;
    float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    float sy = std::sqrt(m[4] * m[4] + m[5] * m[5]);
    // The lengths above are never negative, so mirroring shows only in the sign of the
    // determinant. Either branch describes the same matrix; the comparison with the node's
    // rotation picks which axis carries the minus. With rotation 0 and scalex -1 the angle comes
    // out half a turn off, so x is mirrored; with scaley -1 it matches and y is mirrored.
    if (m[0] * m[5] - m[1] * m[4] < 0.0f)
    {
        if (std::fabs(angle - node->rotation) > 0.0001f)
        {
            sx = -sx;
            angle -= 180.0f;
        }
        else
            sy = -sy;
    }
    const int32_t active = Keyframes_FindAt(store, head, c.sequence->length);
    const uint32_t mask = c.element ? c.element->overrideMask : 0;
    // A moved layer is part of the world matrix, so the position must be written even when no
    // track animates it.
    const bool layerOffset = layer && (layer->x != 0.0f || layer->y != 0.0f);
    for (int32_t i = 0; i < store->GetKeyframeCount(); ++i)
    {
        Keyframe* k = store->At(i);
        SequencePathScope kf(k);
        for (int32_t e = 0; e < k->channels.m_curSize; ++e)
        {
            if (!k->channels.m_elements[e].hash) continue;
            auto* key = dynamic_cast<CInstanceTrackKey*>(k->channels.m_elements[e].value);
            if (!key) continue;
            SequencePathScope ks(key);
            SequencePathCopy path = SequencePath_Copy();
            SequenceInstanceState* st = c.instance->FindInstanceState(path, SequencePath_Hash(path));
            SequencePath_FreeCopy(path);
            CInstance* inst = st && st->instanceId >= 0 ? Instance_Find(st->instanceId) : nullptr;
            if (!inst) continue;
            // Flags and owner are set again for the instance of each key, including those of
            // inactive keyframes.
            inst->m_instanceFlags |= INSTANCE_FLAG_SEQUENCE_MADE_2 | INSTANCE_FLAG_IN_SEQUENCE;
            inst->m_pSequenceInstance = c.instance;
            GC_WriteBarrier(inst, c.instance);
            if (i != active)
            {
                // An instance of an inactive keyframe is only hidden, so it can be shown again
                // when the head returns.
                inst->m_instanceFlags &= ~INSTANCE_FLAG_VISIBLE;
                continue;
            }
            node->instanceId = inst->m_id;
            inst->m_instanceFlags |= INSTANCE_FLAG_VISIBLE;
            // Position, angle and scale are written only when a track drives them or the element's
            // mask asks for it. Otherwise the instance keeps its own values, and game code can set
            // them.
            if ((node->paramFlags & (1u << ParamId::Position)) || (mask & 0x4000) || layerOffset)
                inst->SetPosition(m[12], m[13]);
            if ((node->paramFlags & (1u << ParamId::Rotation)) || (mask & 0x100)) inst->m_imageAngle = angle;
            if ((node->paramFlags & (1u << ParamId::Scale)) || (mask & 0x8000))
            {
                inst->m_imageXScale = sx;
                inst->m_imageYScale = sy;
            }
            const uint32_t blend = c.element ? c.element->blend : 0xFFFFFFFFu;
            const bool white = (blend & 0xFFFFFF) == 0xFFFFFF;
            const float alpha = c.element ? c.element->alpha : 1.0f;
            // The blend is left alone while no track, element colour or element alpha asks for a
            // change.
            if ((node->paramFlags & (1u << ParamId::BlendMultiply)) || !white || alpha != 1.0f)
            {
                float r = node->colourMultiply[0], g = node->colourMultiply[1], b = node->colourMultiply[2];
                if (!white)
                {
                    // Element and track colours multiply per channel: a track red of 0.5 under an
                    // element red of 128 gives about 0.251, stored as 64.
                    r *= float(blend & 0xff) / 255.0f;
                    g *= float((blend >> 8) & 0xff) / 255.0f;
                    b *= float((blend >> 16) & 0xff) / 255.0f;
                }
                inst->m_imageBlend = (uint32_t(int32_t(b * 255.0f)) & 255) << 16 |
                                     (uint32_t(int32_t(g * 255.0f)) & 255) << 8 | (uint32_t(int32_t(r * 255.0f)) & 255);
                inst->m_imageAlpha = alpha * node->colourMultiply[3];
            }
            if (node->extraFlags & NODE_IMAGE_SPEED_EVALUATED) inst->m_imageSpeed = node->imageSpeed;
            if (node->extraFlags & NODE_IMAGE_INDEX_EVALUATED) inst->m_imageIndex = node->imageIndex;
        }
    }
}

// Keyframe span of a nested sequence: its length, or to the next keyframe (the parent's end for the last) when
// stretched.
float NestedSpan(const CKeyFrameStore* store, int32_t i, float parentLength)
{
    const Keyframe* k = store->At(i);
    if (!k->stretch) return k->length;
    const Keyframe* n = store->At(i + 1);
    // Stretched keys at 10 and 40 give the first a span of 30; in a parent of length 100 the last
    // one spans 60. The lookup of the following key has to give null after the last one.
    return (n ? n->time : parentLength) - k->time;
}

float WrapNested(const CSequence* n, float h)
{
    // A sequence that plays once holds its last frame: a head of 70 in a length of 60 stays at 60.
    if (n->loopmode == LoopMode::Once) return std::clamp(h, 0.0f, n->length);
    // These results are dropped, because a nested sequence keeps no state of its own here; its
    // head is worked out from the parent's each time.
    float dir = 1.0f;
    bool finished = false, changed = false;
    n->WrapHeadPosition(h, dir, finished, changed);
    return h;
}

void EvaluateSequenceTrack(const EvalContext& c, CSequenceBaseTrack* t, TrackEvalNode* node, int stage, float world[16],
                           float head, float previous, float direction, bool reevaluated)
{
    // The function runs twice per node. Stage 0 comes before the node's matrix is built and adds
    // the nested origin, which that matrix needs. Stage 1 comes once the world matrix is ready and
    // evaluates the nested tracks with it.
    node->nestedSequence = nullptr;
    node->sequenceId = -1;
    CKeyFrameStore* store = t->ActiveStore();
    if (!store) return;
    float speed = c.sequence->playbackSpeed, dir = direction;
    // A negative playback speed is turned into a positive one with the direction reversed, so the
    // range search receives a speed that is not negative.
    if (speed < 0.0f)
    {
        speed = -speed;
        dir = -dir;
    }
    int32_t first[2], last[2];
    if (!store->FindKeyframesInRange(c.sequence->loopmode, speed, c.sequence->length, previous, head, dir, first, last,
                                     false, false))
        return;
    for (int r = 0; r < 2; ++r)
    {
        // Up to two index ranges come back, and a negative first index marks an unused one.
        if (first[r] < 0) continue;
        const int32_t delta = last[r] >= first[r] ? 1 : -1;
        // The range includes its last index and may run downwards, so the test stands at the end
        // of the body. Leaving an iteration early would skip that test and run past the range.
        for (int32_t i = first[r];; i += delta)
        {
            Keyframe* k = store->At(i);
            auto* key = k ? dynamic_cast<CSequenceTrackKey*>(k->FirstKey()) : nullptr;
            CSequence* n = key ? Sequence_Get(key->sequenceIndex) : nullptr;
            // A sequence already on the path would nest itself without end.
            if (n && !SequencePath_Contains(n))
            {
                SequencePathScope kf(k), ks(key), sq(n);
                const float T = k->time, D = NestedSpan(store, i, c.sequence->length);
                if (stage == 0)
                {
                    if (!(node->extraFlags & NODE_XORIGIN_SET)) node->xorigin += n->xorigin;
                    if (!(node->extraFlags & NODE_YORIGIN_SET)) node->yorigin += n->yorigin;
                }
                else
                {
                    node->nestedSequence = n;
                    GC_WriteBarrier(node, n);
                    node->sequenceId = n->index;
                    float rate = 1.0f;
                    // For speed type 0 the rate is the nested speed relative to the parent's. A
                    // nested speed of 30 in a parent of 60 gives 0.5, so with the key at 20 and
                    // the parent head at 50 the nested head is (50 - 20) * 0.5 = 15. A parent
                    // speed of 0 keeps the rate at 1 and avoids the division.
                    if (c.sequence->playbackSpeed != 0.0f)
                    {
                        rate = n->playbackSpeed;
                        if (c.sequence->playbackSpeedType == 0) rate /= c.sequence->playbackSpeed;
                    }
                    // Clamping to the keyframe's span keeps the nested head from running on once
                    // the parent head has left the keyframe.
                    float h = (std::clamp(head, T, T + D) - T) * rate;
                    const float p = (std::clamp(previous, T, T + D) - T) * rate;
                    const float localDir = previous > head ? -1.0f : 1.0f;
                    h = WrapNested(n, h);
                    // From here on the nested sequence supplies length, loop mode and volume,
                    // while element and instance stay those of the outermost one.
                    const EvalContext nested{c.element, n, c.instance};
                    Sequence_EvaluateTrackList(nested.element, n, c.instance, &node->firstChild, node, world, t,
                                               n->firstTrack, h, p, localDir, reevaluated);
                }
            }
            if (i == last[r]) break;
        }
    }
}

} // namespace

void Sequence_EvaluateTrackList(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                TrackEvalNode** slot, TrackEvalNode* parent, float world[16],
                                CSequenceBaseTrack* owningTrack, CSequenceBaseTrack* first, float head, float previous,
                                float direction, bool force)
{
    const EvalContext c{element, sequence, instance};
    // Top-level nodes hang from the sequence instance and the others from their parent node, so
    // the write barrier names that object.
    QoObjectBase* parentObject = parent ? static_cast<QoObjectBase*>(parent) : instance;
    CLayer* layer = nullptr;
    if (element) Layer_FindElement(Room_Current, element->id, &layer);
    for (CSequenceBaseTrack* t = first; t; t = t->next)
    {
        // Parameter tracks get no node; their owner reads them in
        // CSequenceBaseTrack_EvaluateParameters.
        if ((t->type >= TrackType::Real && t->type <= TrackType::String) || !t->IsEnabled()) continue;
        SequencePathScope scope(t);
        // Nodes are reused by their order in the list and not by track. A disabled track takes no
        // node, so a node can serve another track than before, which is why its track is assigned
        // anew below.
        TrackEvalNode* node = *slot;
        if (!node)
        {
            node = new TrackEvalNode();
            node->parent = parent;
            *slot = node;
            GC_WriteBarrier(parentObject, node);
        }
        node->track = t;
        slot = &node->next;
        // At an unchanged head the parameters and the local matrix are kept. A parent that was
        // evaluated again forces its children too, since their values contain the parent's.
        const bool reevaluate = force || node->headPosition != head;
        if (reevaluate)
        {
            // Clears the parameters that the parent drives with something other than a kept
            // creation value. The parent's value is multiplied or added into the node in place, so
            // a kept value would take it in again at each evaluation.
            const uint32_t inherited = parent ? (~parent->paramFlags | parent->creationMask) : 0xFFFFFFFFu;
            CSequenceBaseTrack_EvaluateParameters(t, head, sequence->length, node, inherited);
            node->headPosition = head;
        }
        if (t->type == TrackType::Graphic) EvaluateGraphicTrack(c, t, node, head);
        // Stage 0 must come before the matrix below, because the nested sequence's origin goes
        // into it.
        if (t->type == TrackType::Sequence)
            EvaluateSequenceTrack(c, t, node, 0, world, head, previous, direction, reevaluate);
        if (reevaluate)
        {
            Matrix_Identity(node->matrix);
            TrackEvalNode_BuildLocalMatrix(node->matrix, node->posx, node->posy, node->scalex, node->scaley,
                                           node->rotation, node->xorigin, node->yorigin);
            if (parent)
            {
                if (!(owningTrack && (owningTrack->traits & 1)))
                {
                    float tr[16];
                    // The parent's matrix subtracts its origin, and this adds it back so that a
                    // child's position counts from the parent's origin. With a parent origin of
                    // 16, a child at 10 moves to 26 and ends up 10 from the parent's position.
                    Translate(tr, parent->xorigin, parent->yorigin);
                    MultiplyInPlace(node->matrix, tr);
                }
                // The node's own flags are taken before the merge, because the steps below must
                // tell its own value from an inherited one. The merged flags pass the parameter on
                // to deeper levels.
                const uint32_t P = parent->paramFlags, F = node->paramFlags;
                node->paramFlags = F | P;
                auto inherit = [&](int32_t id, auto combine)
                {
                    const uint32_t bit = 1u << id;
                    // A value only the parent has is copied; if both have one they are combined. A
                    // parent gain of 0.5 with a node gain of 0.8 gives 0.4, and without a gain
                    // track on the node 0.5.
                    if (P & bit) combine(!(F & bit));
                };
                inherit(ParamId::BlendMultiply,
                        [&](bool copy)
                        {
                            for (int i = 0; i < 4; ++i)
                                node->colourMultiply[i] = copy ? parent->colourMultiply[i]
                                                               : node->colourMultiply[i] * parent->colourMultiply[i];
                        });
                inherit(ParamId::BlendAdd,
                        [&](bool copy)
                        {
                            for (int i = 0; i < 4; ++i)
                                node->colourAdd[i] =
                                    copy ? parent->colourAdd[i] : node->colourAdd[i] + parent->colourAdd[i];
                        });
                inherit(ParamId::Gain,
                        [&](bool copy) { node->gain = copy ? parent->gain : node->gain * parent->gain; });
                inherit(ParamId::Pitch,
                        [&](bool copy) { node->pitch = copy ? parent->pitch : node->pitch * parent->pitch; });
                inherit(ParamId::Falloff,
                        [&](bool copy) { node->falloff = copy ? parent->falloff : node->falloff * parent->falloff; });
                inherit(ParamId::ImageSpeed, [&](bool copy)
                        { node->imageSpeed = copy ? parent->imageSpeed : node->imageSpeed * parent->imageSpeed; });
                inherit(ParamId::ImageIndex, [&](bool copy)
                        { node->imageIndex = copy ? parent->imageIndex : node->imageIndex + parent->imageIndex; });
            }
        }
        float saved[16];
        // The caller's matrix is changed for this node and its children and put back at the end of
        // the iteration, so the next sibling starts from the parent's matrix again.
        std::memcpy(saved, world, sizeof(saved));
        // This runs even when the node was not evaluated again, because the element or its layer
        // may have moved while the head stood still.
        Matrix_Multiply(world, node->matrix, saved);
        // Audio, nested sequences and instances read the world matrix, so they have to follow the
        // product above.
        if (t->type == TrackType::Audio) EvaluateAudioTrack(c, t, node, world, head, previous, direction);
        if (t->type == TrackType::Sequence)
            EvaluateSequenceTrack(c, t, node, 1, world, head, previous, direction, reevaluate);
        if (t->type == TrackType::Instance) EvaluateInstanceTrack(c, t, node, world, layer, head);
        if (t->firstChild && t->type != TrackType::Sequence)
            Sequence_EvaluateTrackList(element, sequence, instance, &node->firstChild, node, world, t, t->firstChild,
                                       head, previous, direction, reevaluate);
        else if (t->firstChild)
        {
            // A sequence track's node children are the nested sequence's; its own children come after them.
            TrackEvalNode** childSlot = &node->firstChild;
            while (*childSlot)
                childSlot = &(*childSlot)->next;
            Sequence_EvaluateTrackList(element, sequence, instance, childSlot, node, world, t, t->firstChild, head,
                                       previous, direction, reevaluate);
        }
        std::memcpy(world, saved, sizeof(saved));
    }
}

// ---- The phase ----

void CSequenceManager_Update(CRoom* room)
{
    // Cleared before the room test, so entries left from an earlier update are dropped even
    // without a room.
    Sequence_ClearPending();
    if (!room) return;
    const double gameSpeed = g_FrameRateTimer.GetFPS();
    // The loop runs over a copy, so a change to the room's list during evaluation cannot disturb
    // it. Each id is looked up again, and one that no longer names a sequence element is skipped.
    const std::vector<int32_t> ids = room->sequenceElementIds;
    for (int32_t id : ids)
    {
        CLayer* layer = nullptr;
        auto* element = static_cast<CLayerSequenceElement*>(Layer_FindElement(room, id, &layer));
        if (!element || element->kind != LayerElementKind::Sequence) continue;
        CSequenceInstance* s = SequenceInstance_Get(element->instanceIndex);
        if (!s) continue;
        // A non-zero override mask forces one evaluation even when finished or paused, so that
        // changed element values reach the instances. A paused sequence also passes once to have
        // its tracks set up.
        if (element->overrideMask == 0 && (s->finished || (s->paused && s->tracksSetUp))) continue;
        s->wrapped = false;
        if (!s->tracksSetUp)
        {
            if (CSequence* q = Sequence_Get(s->sequenceIndex))
            {
                // The sequence is pushed on the path here just as it is for evaluation below,
                // since audio and instance states are found by path.
                SequencePathScope scope(q);
                s->SetUpInstances(q->firstTrack, -1, 0, layer ? layer->id : -1);
                s->SetUpAudio(q->firstTrack);
            }
            // Set even when the sequence is not found, so the setup is not tried again.
            s->tracksSetUp = true;
        }
        CSequence* q = Sequence_Get(s->sequenceIndex);
        if (!q) continue;
        SequencePathScope scope(q);
        s->headPositionPrevious = s->headPosition;
        // Kept from before the head moves, so that the step in which the sequence finishes still
        // queues its messages and moments.
        const bool wasFinished = s->finished;
        if (!s->paused && !s->finished)
        {
            double speed = q->playbackSpeed;
            // Speed type 0 counts frames per second: a speed of 60 in a game running at 30 moves
            // the head by 2 per step, or by -2 when the direction is -1. Other types move by the
            // speed itself.
            if (q->playbackSpeedType == 0 && gameSpeed != 0.0) speed /= gameSpeed;
            s->headPosition += float(double(s->speedScale) * double(s->headDirection) * speed);
        }
        bool finished = false, changed = false;
        // The head and the direction are both passed to be changed; the loop mode may bring the
        // head back into range or turn the direction round.
        q->WrapHeadPosition(s->headPosition, s->headDirection, finished, changed);
        s->wrapped = changed;
        float root[16];
        Matrix_Identity(root);
        const float lx = layer ? layer->x : 0.0f, ly = layer ? layer->y : 0.0f;
        if (q->xorigin != 0.0f || q->yorigin != 0.0f || element->x != 0.0f || element->y != 0.0f ||
            element->angle != 0.0f || element->xscale != 1.0f || element->yscale != 1.0f || lx != 0.0f || ly != 0.0f)
        {
            // The same order as for a node: origin, scale, rotation, position. With origin 16,
            // element x 100 and layer x 20, the sequence's origin lands on 120.
            Translate(root, -q->xorigin, -q->yorigin);
            float t[16];
            Matrix_Identity(t);
            t[0] = element->xscale;
            t[5] = element->yscale;
            MultiplyInPlace(root, t);
            const double radians = double(element->angle) * 3.14159265358979323846 / 180.0;
            Matrix_Identity(t);
            t[0] = float(std::cos(radians));
            t[1] = -float(std::sin(radians));
            t[4] = float(std::sin(radians));
            t[5] = float(std::cos(radians));
            MultiplyInPlace(root, t);
            Translate(t, element->x + lx, element->y + ly);
            MultiplyInPlace(root, t);
        }
        Sequence_EvaluateTrackList(element, q, s, &s->rootNode, nullptr, root, nullptr, q->firstTrack, s->headPosition,
                                   s->headPositionPrevious, s->headDirection, false);
        if (!s->paused && !wasFinished)
        {
            Sequence_QueueMessages(s, q, element->id, gameSpeed);
            Sequence_QueueMoments(s, q, element->id, gameSpeed);
        }
        // Evaluation above still ran with the old finished flag and may have started or kept
        // voices, so they are stopped here, after it.
        if (finished)
        {
            s->SetInstancesAttached(false);
            s->StopVoices();
        }
        s->finished = finished;
        // Reset only after evaluation, because EvaluateInstanceTrack reads the mask.
        element->overrideMask = 0;
    }
    // Delivery waits until the loop over the elements is over, so the handlers run after the
    // evaluation of this step, messages before moments.
    Sequence_DeliverMessages();
    Sequence_PerformMoments();
}
