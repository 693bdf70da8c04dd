// The image advance of every instance at the start of the update, by frames or along a sprite's sequence.
#include "Run/Run_Update.h"

#include "Value/Value_Operators.h"
#include "Instance/Instance.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "Resource/Sprite_Table.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_EventLists.h"
#include "Instance/Instance_Dispatch.h"
#include "Base/Pacing.h"

#include <cfloat>
#include <cmath>

namespace
{

// Every instance without a sprite ends its animation every step: the dispatch is skipped when no object handles it.
void AnimationEnd(CInstance* i)
{
    constexpr int32_t other = int32_t(EventType::Other);
    if (EventList_Count(uint32_t(other), EVENT_OTHER_ANIMATION_END) == 0) return;
    PerformEventForInstance(i, i, other, EVENT_OTHER_ANIMATION_END);
}

// The frame of the sprite-frames track at a head position; -1 when no keyframe holds it or it has no frame value.
float TrackImageAt(const SpriteFrameTrackView& track, float head)
{
    for (int32_t k = 0; k < track.count; ++k)
    {
        const SequenceKeyframeView& key = track.keys[k];
        const bool last = k + 1 == track.count;
        float end = key.key + key.length;
        if (key.stretch) end = last ? FLT_MAX : track.keys[k + 1].key;
        const bool holds = head >= key.key && (head < end || (last && head == end && end == track.sequenceLength));
        if (holds) return key.hasChannel ? key.frame : -1.0f;
    }
    return -1.0f;
}

bool FramesTrack(int32_t sprite, SpriteFrameTrackView& track)
{
    return Sequence_SpriteFrameTrack(sprite, track) && track.isFrameTrack;
}

// image_index set by game code moves the head to the matching place of the frames track first.
void MatchHeadToImage(CInstance* i, const SpriteFrameTrackView& track)
{
    const int32_t k = track.count;
    const float epsilon = float(g_MathEpsilon);
    if (k <= 0 || std::fabs(TrackImageAt(track, i->m_sequencePosition) - i->m_imageIndex) <= epsilon) return;
    const SequenceKeyframeView& lastKey = track.keys[k - 1];
    const float length = std::trunc(lastKey.key + lastKey.length);
    const int32_t frames = i->GetImageNumber();
    const float q = frames != 0 ? i->m_imageIndex / float(frames) : 0.0f;
    const float u = float(k) * (q - std::floor(q));
    int32_t key = int32_t(std::floor(u));
    float offset = u - std::floor(u);
    if (offset + epsilon >= 1.0f)
    {
        ++key;
        offset = 0.0f;
    }
    key = key < 0 ? 0 : key >= k ? k - 1 : key;
    const SequenceKeyframeView& held = track.keys[key];
    Run_SetSequenceHead(i, offset * held.length + held.key + length * std::floor(q), true);
}

void AdvanceAlongSequence(CInstance* i, const SpriteInfo& sprite)
{
    SpriteFrameTrackView track;
    if (FramesTrack(i->m_spriteIndex, track)) MatchHeadToImage(i, track);
    float speed = sprite.playbackSpeed;
    if (sprite.playbackSpeedType == 0) speed = float(speed / g_FrameRateTimer.GetFPS());
    Run_SetSequenceHead(i, i->m_sequencePosition + i->m_imageSpeed * speed, false);
}

} // namespace

void Run_AdvanceImage(CInstance* i)
{
    SpriteInfo sprite;
    const bool hasSprite = Sprite_GetInfo(i->m_spriteIndex, sprite);
    if (g_RoomLayersEnabled && hasSprite && sprite.embedsSequence)
    {
        AdvanceAlongSequence(i, sprite);
        return;
    }
    if (g_RoomLayersEnabled && hasSprite)
    {
        if (sprite.playbackSpeedType != 0)
            i->m_imageIndex += i->m_imageSpeed * sprite.playbackSpeed;
        else if (const double fps = g_FrameRateTimer.GetFPS(); fps != 0.0)
            i->m_imageIndex += float(sprite.playbackSpeed / fps) * i->m_imageSpeed;
    }
    else
        i->m_imageIndex += i->m_imageSpeed;
    const float frames = float(hasSprite ? i->GetImageNumber() : 0);
    if (i->m_imageIndex >= frames)
        i->m_imageIndex -= frames;
    else if (i->m_imageIndex < 0.0f)
        i->m_imageIndex += frames;
    else
        return;
    AnimationEnd(i);
}

void Run_SetSequenceHead(CInstance* i, float head, bool quiet)
{
    const float previous = i->m_sequencePosition;
    i->m_sequencePositionPrevious = previous;
    i->m_sequenceDirection = i->m_imageSpeed;
    float wrapped = head;
    Sequence_WrapSpriteHead(i->m_spriteIndex, wrapped, i->m_sequenceDirection);
    // The loop mode moved the head: the animation ended (play once) or wrapped (loop, ping-pong).
    const bool endedOrWrapped = wrapped != head;
    i->m_sequencePosition = wrapped;
    SpriteFrameTrackView track;
    if (FramesTrack(i->m_spriteIndex, track)) i->m_imageIndex = TrackImageAt(track, wrapped);

    SpriteInfo sprite;
    if (!quiet && Sprite_GetInfo(i->m_spriteIndex, sprite) && sprite.playbackSpeed != 0.0f && Room_Current)
        if (auto* element = Room_Current->instanceElementMap.Find(i->m_id))
            Sequence_QueueSpriteFrameMessages(i->m_spriteIndex, element->value->id, g_FrameRateTimer.GetFPS(),
                                              sprite.playbackSpeed, previous, i->m_sequenceDirection, wrapped);
    if (endedOrWrapped) AnimationEnd(i);
}
