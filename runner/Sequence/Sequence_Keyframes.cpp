// Keyframe stores and keyframes: insertion, marking, change stamps, the range search and the lookups by position.
#include "Sequence/Sequence_Keyframes.h"
#include "Sequence/Sequence_View.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "Sequence/Sequence_Curves.h"

#include <algorithm>
#include <cfloat>

// ---- Keyframe ----

Keyframe::Keyframe(KeyClass k) : CSequenceBaseClass(SequenceKind::Keyframe), keyClass(k)
{
    // Storage is set up at once because the loops and lookups below work on the map directly, and
    // TakeChannels too never leaves it without elements.
    channels.Init(1);
    SequenceView_Apply(this);
}

Keyframe::~Keyframe()
{
    // This releases the map's storage only; the keys are collector objects, kept alive through
    // Mark.
    channels.FreeElements();
}

bool Keyframe::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    // A slot with hash 0 is empty, so its value must not be read; every walk over the map here
    // makes that test.
    for (int32_t i = 0; i < channels.m_curSize; ++i)
        if (channels.m_elements[i].hash) Sequence_PushGray(channels.m_elements[i].value);
    return true;
}

void Keyframe::RefreshChangeStamp()
{
    // The stamp is read once before the loop, so all keys are judged against the same value even
    // if taking one key's stamp raises this object's own.
    const int32_t since = changeStamp;
    for (int32_t i = 0; i < channels.m_curSize; ++i)
    {
        if (!channels.m_elements[i].hash) continue;
        CTrackKeyBase* key = channels.m_elements[i].value;
        if (!key) continue;
        if (keyClass == KeyClass::Real)
            TakeStampFrom(AnimCurve_Get(static_cast<CRealTrackKey*>(key)->curveIndex), since);
        else
            TakeStampFrom(key, since);
    }
}

CTrackKeyBase* Keyframe::Key(int32_t channel) const
{
    const KeyChannelMap::Element* e = channels.Find(channel);
    return e ? e->value : nullptr;
}

CTrackKeyBase* Keyframe::FirstKey() const
{
    for (int32_t i = 0; i < channels.m_curSize; ++i)
        if (channels.m_elements[i].hash) return channels.m_elements[i].value;
    return nullptr;
}

// The old storage has to go before the assignment overwrites the pointer to it, so the argument
// must not be this keyframe's own map.
void Keyframe::TakeChannels(KeyChannelMap& map)
{
    channels.FreeElements();
    channels = map;
    // The source is emptied so that the element storage has one owner; otherwise freeing the
    // caller's map would also free the keyframe's.
    map.m_elements = nullptr;
    map.m_curSize = map.m_numUsed = map.m_curMask = map.m_growThreshold = 0;
    // A source without storage still leaves a usable empty map.
    if (!channels.m_elements) channels.Init(1);
    for (int32_t i = 0; i < channels.m_curSize; ++i)
        if (channels.m_elements[i].hash) GC_WriteBarrier(this, channels.m_elements[i].value);
}

bool Keyframe::SetKey(int32_t channel, CTrackKeyBase* key)
{
    // The class test protects the static casts made by keyClass, such as the one to CRealTrackKey
    // in RefreshChangeStamp.
    if (!key || key->keyClass != keyClass) return false;
    channels.Insert(channel, key);
    GC_WriteBarrier(this, key);
    return true;
}

// ---- Store ----

CKeyFrameStore::CKeyFrameStore(KeyClass k) : CSequenceBaseClass(SequenceKind::KeyframeStore), keyClass(k)
{
    SequenceView_Apply(this);
}

bool CKeyFrameStore::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    for (Keyframe* k : keyframes)
        Sequence_PushGray(k);
    return true;
}

void CKeyFrameStore::RefreshChangeStamp()
{
    const int32_t since = changeStamp;
    for (Keyframe* k : keyframes)
        TakeStampFrom(k, since);
}

// Times are compared exactly, and a duplicate is refused before anything is allocated or taken
// from the map. The new keyframe goes before the first later one: with times 0, 10 and 20, time 15
// lands at index 2. Without a later one it is appended. The binary searches below depend on this
// ascending order.
bool CKeyFrameStore::AddKeyframe(float time, float length, bool stretch, bool disabled, KeyChannelMap& map)
{
    for (Keyframe* k : keyframes)
        if (k->time == time) return false;
    size_t at = keyframes.size();
    for (size_t i = 0; i < keyframes.size(); ++i)
        if (keyframes[i]->time > time)
        {
            at = i;
            break;
        }
    Keyframe* k = new Keyframe(keyClass);
    k->time = time;
    k->length = length;
    k->stretch = stretch;
    k->disabled = disabled;
    k->TakeChannels(map);
    keyframes.insert(keyframes.begin() + std::ptrdiff_t(at), k);
    GC_WriteBarrier(this, k);
    k->MarkChanged();
    MarkChanged();
    return true;
}

// The list is stored as given, without sorting or a check for equal times, so the caller must pass
// non-null keyframes in ascending time order.
void CKeyFrameStore::SetKeyframes(std::vector<Keyframe*> list)
{
    keyframes = std::move(list);
    for (Keyframe* k : keyframes)
        GC_WriteBarrier(this, k);
    MarkChanged();
}

namespace
{

// The last keyframe whose time is not above (or, strictly, below) the value; 0 when none.
int32_t LastStartingAt(const std::vector<Keyframe*>& k, float value, bool inclusive)
{
    uint32_t lo = 0, hi = uint32_t(k.size()), mid = hi / 2;
    while (mid != lo)
    {
        const float t = k[mid]->time;
        if (inclusive ? t <= value : t < value)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    return int32_t(mid);
}

} // namespace

// The range is half open in the direction of travel: the start counts, the end does not, so a
// zero-length keyframe at 10 is met by the move 10 to 12 but not by 8 to 10. includeEnd also
// counts the far edge, at endPosition going forward or at 0 going backward.
bool CKeyFrameStore::FindKeyframeSpan(float a, float b, int32_t& first, int32_t& last, float direction, bool includeEnd,
                                      float endPosition) const
{
    const size_t n = keyframes.size();
    if (n == 0) return false;
    const float lo = std::min(a, b), hi = std::max(a, b);
    bool lowCounts, highCounts;
    if (direction > 0.0f)
    {
        lowCounts = true;
        highCounts = includeEnd && hi == endPosition;
        // This rules out a first keyframe beyond the range, which LastStartingAt would report as
        // index 0.
        if (highCounts ? keyframes[0]->time > hi : keyframes[0]->time >= hi) return false;
    }
    else
    {
        highCounts = true;
        lowCounts = includeEnd && lo == 0.0f;
        if (keyframes[0]->time > hi) return false;
    }
    const Keyframe* tail = keyframes[n - 1];
    if (!tail->stretch)
    {
        const float end = tail->time + tail->length;
        if (lo > end || (lo == end && !lowCounts)) return false;
    }
    int32_t f = LastStartingAt(keyframes, lo, true);
    const float fEnd = keyframes[size_t(f)]->time + keyframes[size_t(f)]->length;
    // The keyframe found may have ended before the range begins, and then the next one is the
    // first candidate. With zero-length keyframes at 0, 10 and 20, moving from 5 to 20 turns f
    // from 0 into 1; l is 1, or 2 when the end counts.
    if (lo > fEnd || (lo == fEnd && !lowCounts)) ++f;
    const int32_t l = LastStartingAt(keyframes, hi, highCounts);
    // The range lies in a gap: for 12 to 18 in the same example f is 2 and l is 1.
    if (l < f) return false;
    // The order follows a and b, not direction, so the caller can walk from first to last as the
    // head met them.
    if (a <= b)
    {
        first = f;
        last = l;
    }
    else
    {
        first = l;
        last = f;
    }
    return true;
}

bool CKeyFrameStore::FindKeyframesInRange(int32_t loopMode, float step, float length, float from, float to,
                                          float direction, int32_t first[2], int32_t last[2], bool includeEnd,
                                          bool wrapped) const
{
    first[0] = first[1] = last[0] = last[1] = -1;
    // Index 0 holds the part before a wrap or bounce, or the whole move; index 1 holds the part
    // after it.
    auto span = [&](int k, float x, float y, float d, bool e, float p)
    { return FindKeyframeSpan(x, y, first[k], last[k], d, e, p); };
    bool found = false;
    switch (loopMode)
    {
    case 0:
        return span(0, from, to, direction, includeEnd, length);
    case 1:
        if (direction > 0.0f)
        {
            // wrapped is needed because a large move can pass the end and still finish above its
            // start.
            if (!wrapped && from <= to) return span(0, from, to, direction, includeEnd, length);
            // With length 60, a move from 58 to 2 gives 58 to 60 and 0 to 2. A head already
            // resting on the end skips the first part, which would report a keyframe at 60 again
            // when includeEnd is set.
            if (!(includeEnd && from == length)) found |= span(0, from, length, direction, includeEnd, length);
            found |= span(1, 0.0f, to, direction, includeEnd, length);
        }
        else
        {
            if (!wrapped && to <= from) return span(0, from, to, direction, includeEnd, length);
            if (!(includeEnd && from == 0.0f)) found |= span(0, from, 0.0f, direction, includeEnd, length);
            found |= span(1, length, to, direction, includeEnd, length);
        }
        return found;
    case 2:
    {
        // A short bounce can look like a plain move: going from 0.4 down to 0 and up to 0.6 nets
        // only 0.2. With step 1 the threshold is 0.99, so this counts as a bounce.
        const float threshold = step > 0.0f ? 0.99f * (1.0f / step) : 0.0f;
        if (direction > 0.0f)
        {
            if (!wrapped && from <= to && !(threshold > to - from)) return span(0, from, to, direction, false, -1.0f);
            // direction is the one after the bounce, so the leg before it is searched with the
            // opposite sign. That leg leaves out its far edge, and the second leg starts there, so
            // a zero-length keyframe at the turning point is found once.
            if (!(includeEnd && from <= 0.0f)) found |= span(0, from, 0.0f, -direction, false, -1.0f);
            found |= span(1, 0.0f, to, direction, includeEnd, length);
        }
        else
        {
            if (!wrapped && to <= from && !(threshold > from - to)) return span(0, from, to, direction, false, -1.0f);
            if (!(includeEnd && length <= from)) found |= span(0, from, length, -direction, false, -1.0f);
            found |= span(1, length, to, direction, includeEnd, length);
        }
        return found;
    }
    default:
        return false;
    }
}

// ---- Lookups by position ----

namespace
{

float KeyframeEnd(const std::vector<Keyframe*>& k, size_t i)
{
    if (!k[i]->stretch) return k[i]->time + k[i]->length;
    return i + 1 < k.size() ? k[i + 1]->time : FLT_MAX;
}

// The end is exclusive, so of two touching keyframes only the later contains the shared time, and
// a zero-length one contains nothing.
bool Contains(const std::vector<Keyframe*>& k, size_t i, float p)
{
    return k[i]->time <= p && p < KeyframeEnd(k, i);
}

} // namespace

int32_t Keyframes_FindAt(const CKeyFrameStore* store, float p, float sequenceLength)
{
    if (!store || store->keyframes.empty()) return -1;
    const std::vector<Keyframe*>& k = store->keyframes;
    size_t lo = 0, hi = k.size(), mid = hi / 2;
    while (mid != lo)
    {
        if (Contains(k, mid, p)) return int32_t(mid);
        if (k[mid]->time <= p)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    // The loop never tests index 0 and does not run at all for a single keyframe, so the final
    // candidate is checked here.
    if (Contains(k, mid, p)) return int32_t(mid);
    // A keyframe from 0 to 60 does not contain 60, yet a head stopped at the end of a 60-long
    // sequence must still find it.
    if (mid + 1 == k.size() && p == sequenceLength && KeyframeEnd(k, mid) == sequenceLength) return int32_t(mid);
    return -1;
}

float Keyframes_GetLength(const CKeyFrameStore* store, int32_t index, float sequenceLength)
{
    if (!store || index < 0 || index >= store->GetKeyframeCount()) return 0.0f;
    const Keyframe* k = store->keyframes[size_t(index)];
    if (!k->stretch) return k->length;
    // Stretched keyframes at 10 and 25 in a sequence of 60 give 14 and 34, one less than the
    // distance to the next keyframe or to the end.
    if (size_t(index) + 1 < store->keyframes.size()) return store->keyframes[size_t(index) + 1]->time - k->time - 1.0f;
    return sequenceLength - k->time - 1.0f;
}
