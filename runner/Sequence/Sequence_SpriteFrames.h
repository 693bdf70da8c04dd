// Sequences embedded in sprites: a sprite whose frames come from a sequence keeps it here (read from the sprite's
// record with the sprite chunk), and instances and layer sprites read its frame track, wrap their heads by its loop
// mode and queue its broadcast messages through these calls.
#pragma once

#include "DataFile/DataFile.h"

#include <cstdint>

class CSequence;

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

// "SPRT" (after the sprite reader): the sequence record of every sprite that embeds one, read into a sequence of its
// own (not in the sequence table). False, with the error naming the chunk and the sprite, for a record the format does
// not allow.
bool Sequence_ReadSpriteSequences(const DataImage& image, const DataChunk& chunk, DataError& error);
// The sprite's embedded sequence (kept from now on; null takes it away), and the one it has, or null.
void Sequence_SetSpriteSequence(int32_t sprite, CSequence* sequence);
CSequence* Sequence_SpriteSequence(int32_t sprite);
// Hands every embedded sequence to the collector.
void Sequence_FreeSpriteSequences();

// The first track of the sprite's embedded sequence; false when the sprite embeds none (the view stays valid until
// the sequence's keyframes change or it goes).
bool Sequence_SpriteFrameTrack(int32_t sprite, SpriteFrameTrackView& out);
// Applies the loop mode of the sprite's embedded sequence to a new head position (and direction).
void Sequence_WrapSpriteHead(int32_t sprite, float& head, float& direction);
// Queues the broadcast messages of the sprite's embedded sequence passed between two head positions, for a layer
// element.
void Sequence_QueueSpriteFrameMessages(int32_t sprite, int32_t elementId, double rate, float playbackSpeed,
                                       float oldHead, float direction, float newHead);
