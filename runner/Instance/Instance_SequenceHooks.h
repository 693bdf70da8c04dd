// What instances and layers use of sequences and sequence instances; the sequence subsystem installs the hooks.
#pragma once

#include <cstdint>

// One keyframe of a sprite-frames track as the frame lookup reads it.
struct SequenceKeyframeView
{
    float key = 0.0f;    // position
    float length = 0.0f; // length in frames
    bool stretch = false;
    bool hasChannel = false; // the first channel holds a frame value
    float frame = 0.0f;      // that frame value
};

// The first track of a sprite's embedded sequence.
struct SpriteFrameTrackView
{
    bool isFrameTrack = false; // track type 13
    const SequenceKeyframeView* keys = nullptr;
    int32_t count = 0;
    float sequenceLength = 0.0f;
};

// Each member is skipped (or answers "none") while null.
struct InstanceSequenceHooks
{
    // The first track of the embedded sequence of a sprite whose frames come from one; false when there is none.
    bool (*spriteFrameTrack)(int32_t sprite, SpriteFrameTrackView& out) = nullptr;
    // Applies the loop mode of the sprite's embedded sequence to a new head position (and direction).
    void (*wrapHeadPosition)(int32_t sprite, float& head, float& direction) = nullptr;
    // Queues the broadcast messages passed between two head positions, for a layer element.
    void (*queueSpriteMessages)(int32_t sprite, int32_t elementId, double rate, float playbackSpeed, float oldHead,
                                float direction, float newHead) = nullptr;
};
extern InstanceSequenceHooks g_InstanceSequenceHooks;
