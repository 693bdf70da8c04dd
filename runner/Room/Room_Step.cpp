// Room step updates: legacy backgrounds scroll, layers scroll and animate their elements, legacy tiles keep their
// depth order.
#include "Room/Room_Class.h"

#include "Instance/Instance.h"
#include "Base/Pacing.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "Resource/Skeleton.h"
#include "Resource/Sprite_Table.h"
#include "Room/Room_Layers.h"
#include "Resource/Texture_Backgrounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

// Wraps once by the frame count: n is subtracted from an index at or past it, added to one below 0.
float WrapOnce(float index, int32_t frames)
{
    const float n = static_cast<float>(frames);
    if (index >= n) return index - n;
    if (index < 0.0f) return index + n;
    return index;
}

// The frame of the sprite-frames track at the head: the frame value of the keyframe that holds the head, or -1.
float FrameAtHead(const SpriteFrameTrackView& track, float head)
{
    if (!track.isFrameTrack || !track.keys || track.count <= 0) return -1.0f;
    // The last keyframe that starts at or before the head.
    int32_t lo = 0, hi = track.count;
    while (lo < hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        if (track.keys[mid].key <= head)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int32_t k = lo - 1;
    if (k < 0) return -1.0f;
    const SequenceKeyframeView& key = track.keys[k];
    const bool last = k == track.count - 1;
    float end;
    if (key.stretch)
        end = last ? FLT_MAX : track.keys[k + 1].key;
    else
        end = key.key + key.length;
    const bool holds = head < end || (last && !key.stretch && end == track.sequenceLength && head == end);
    if (!holds || !key.hasChannel) return -1.0f;
    return key.frame;
}

void AnimateBackground(CLayerBackgroundElement* e, double fps)
{
    LayerBackgroundSettings* s = e->settings.get();
    if (!s) return;
    if (s->speedType == 1)
        s->imageIndex += s->imageSpeed;
    else if (fps != 0.0)
        s->imageIndex = static_cast<float>(s->imageIndex + s->imageSpeed / fps);
    s->imageIndex = WrapOnce(s->imageIndex, Sprite_GetFrameCount(s->spriteIndex));
}

void AnimateSprite(CLayerSpriteElement* e, double fps)
{
    SpriteInfo sprite;
    if (!Sprite_GetInfo(e->spriteIndex, sprite)) return;
    const double rate = sprite.playbackSpeedType != 0 ? 1.0 : fps;
    if (sprite.embedsSequence)
    {
        const float old = e->sequenceHeadPosition;
        float head = static_cast<float>(old + double(sprite.playbackSpeed) / rate * double(e->headDirection) *
                                                  double(e->imageSpeed));
        float direction = e->headDirection;
        Sequence_WrapSpriteHead(e->spriteIndex, head, direction);
        e->sequenceHeadPosition = head;
        e->headDirection = direction;
        SpriteFrameTrackView track;
        const bool hasTrack = Sequence_SpriteFrameTrack(e->spriteIndex, track);
        e->imageIndex = hasTrack ? FrameAtHead(track, head) : -1.0f;
        Sequence_QueueSpriteFrameMessages(e->spriteIndex, e->id, rate, sprite.playbackSpeed, old, direction, head);
        return;
    }
    if (fps == 0.0) return;
    e->imageIndex = static_cast<float>(e->imageIndex + double(sprite.playbackSpeed) / rate * double(e->imageSpeed));
    e->imageIndex = WrapOnce(e->imageIndex, Sprite_GetFrameCount(e->spriteIndex));
}

void AnimateTilemap(CLayerTilemapElement* e, double fps)
{
    const CBackground* tileset = Background_Get(e->tileset);
    if (!tileset) return;
    // A tileset without a frame time (or a stopped game speed) does not animate: the quotient would be infinite.
    if (tileset->frameTime <= 0 || fps == 0.0) return;
    e->frame = static_cast<float>((1000000.0 / double(tileset->frameTime)) / fps + double(e->frame));
    if (tileset->framesPerTile > 0) e->frame = std::fmod(e->frame, static_cast<float>(tileset->framesPerTile));
}

} // namespace

int32_t Sprite_GetFrameCount(int32_t spriteIndex)
{
    SpriteInfo sprite;
    if (!Sprite_GetInfo(spriteIndex, sprite)) return 0;
    if (!sprite.skeleton) return sprite.frameCount;
    if (!sprite.hasSkeletonData) return 1;
    const float frames = Skeleton_FirstAnimationFrames(spriteIndex);
    return std::isfinite(frames) ? static_cast<int32_t>(frames) : 0;
}

void CRoom::ScrollBackgrounds()
{
    for (CRoomBackground& b : backgrounds)
    {
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}

void CRoom::UpdateLayers()
{
    if (!g_RoomLayersEnabled) return;
    for (CLayer* layer = layersHead; layer; layer = layer->next)
    {
        const double fps = Run_FrameRate();
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        // A layer of instances alone (most of a busy room's) has nothing to animate: its elements are not walked.
        if (layer->animatedElements == 0) continue;
        for (CLayerElement* e = layer->elementsHead; e; e = e->next)
        {
            if (e->kind == LayerElementKind::Background)
                AnimateBackground(static_cast<CLayerBackgroundElement*>(e), fps);
            else if (e->kind == LayerElementKind::Sprite)
                AnimateSprite(static_cast<CLayerSpriteElement*>(e), fps);
            else if (e->kind == LayerElementKind::Tilemap)
                AnimateTilemap(static_cast<CLayerTilemapElement*>(e), fps);
            else if (e->kind == LayerElementKind::Instance)
            {
                // Elements of deactivated instances close the list; nothing after them animates.
                const CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                if (i && (i->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED)) break;
            }
        }
    }
}

void CRoom::SortTiles()
{
    const int32_t n = std::min<int32_t>(tileCount, int32_t(tiles.size()));
    if (n < 2) return;
    bool ordered = true;
    for (int32_t k = 0; k + 1 < n && ordered; ++k)
        ordered = tiles[size_t(k)].depth >= tiles[size_t(k + 1)].depth;
    if (ordered) return;
    for (int32_t k = 1; k < n; ++k)
    {
        CRoomTile t = tiles[size_t(k)];
        int32_t j = k;
        while (j > 0 && t.depth > tiles[size_t(j - 1)].depth)
        {
            tiles[size_t(j)] = tiles[size_t(j - 1)];
            --j;
        }
        tiles[size_t(j)] = t;
    }
}
