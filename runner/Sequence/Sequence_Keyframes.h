// Keyframe stores and keyframes: keyframes sorted by time, one key per channel, and the range search that tells
// which keyframes the play head crossed during one update under each loop mode.
#pragma once

#include "Collector/MemberMap.h"
#include "Sequence/Sequence_Keys.h"

#include <cstdint>
#include <vector>

using KeyChannelMap = CHashMap<int, CTrackKeyBase*>;

class Keyframe : public CSequenceBaseClass
{
  public:
    explicit Keyframe(KeyClass keyClass);
    ~Keyframe() override;
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    // Every key of the channel map; a real-track keyframe consults its keys' curve assets instead.
    void RefreshChangeStamp() override;

    // The key of a channel, or null.
    CTrackKeyBase* Key(int32_t channel) const;
    // The first key in channel-map order, or null.
    CTrackKeyBase* FirstKey() const;
    // Replaces the channel map (the old map's storage is freed, not its keys); barrier to every key.
    void TakeChannels(KeyChannelMap& channels);
    // Puts a key under its channel (a key already there is replaced); false for a key of another class.
    bool SetKey(int32_t channel, CTrackKeyBase* key);

    KeyClass keyClass;
    float time = 0.0f;
    float length = 0.0f;
    bool stretch = false;
    bool disabled = false;
    KeyChannelMap channels;
};

class CKeyFrameStore : public CSequenceBaseClass
{
  public:
    explicit CKeyFrameStore(KeyClass keyClass);
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    void RefreshChangeStamp() override;

    // Inserts a keyframe at its time; false (nothing changed, the caller keeps the map) when a keyframe of that
    // time exists. On success the store owns the map's keys through the new keyframe.
    bool AddKeyframe(float time, float length, bool stretch, bool disabled, KeyChannelMap& channels);
    int32_t GetKeyframeCount() const { return int32_t(keyframes.size()); }
    Keyframe* At(int32_t index) const
    {
        return index >= 0 && index < int32_t(keyframes.size()) ? keyframes[size_t(index)] : nullptr;
    }
    // Replaces every keyframe (script writes); barrier to each, new stamp.
    void SetKeyframes(std::vector<Keyframe*> list);

    // The span of keyframes a head moving from a to b crosses (first is the one met first). False when none.
    bool FindKeyframeSpan(float a, float b, int32_t& first, int32_t& last, float direction, bool includeEnd,
                          float endPosition) const;
    // Up to two spans crossed during one update under the loop mode (0 once, 1 loop, 2 ping-pong); outputs -1 when
    // not found. step is the expected head move per update (its inverse sets the ping-pong bounce threshold).
    bool FindKeyframesInRange(int32_t loopMode, float step, float length, float from, float to, float direction,
                              int32_t first[2], int32_t last[2], bool includeEnd, bool wrapped) const;

    KeyClass keyClass;
    std::vector<Keyframe*> keyframes;
};

// The keyframe containing the position (time <= p < end; a stretched keyframe runs to the next one, the last
// stretched one without end); the last keyframe also when p and its end both equal the length. -1 when none.
int32_t Keyframes_FindAt(const CKeyFrameStore* store, float position, float sequenceLength);
// Length of keyframe k: its length, or for a stretched one (next time - time - 1), (length - time - 1) for the last.
float Keyframes_GetLength(const CKeyFrameStore* store, int32_t index, float sequenceLength);
