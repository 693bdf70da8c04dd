// Animations: timelines applied to a skeleton, and the animation state's tracks with mixing and events.
#include "Skeleton/Skeleton_Kit.h"

#include <algorithm>
#include <cmath>

namespace Kit
{

namespace
{

// The key whose segment holds time: the last key at or before it (time at or after the first key).
int32_t KeyAt(const Timeline& t, float time)
{
    // A binary search over the key times. With keys at 0, 1 and 2 and a time of 1.5, lo goes to 1,
    // then hi drops to 1, and key 1 is returned. Of several keys at one time the last wins, and a
    // time before the first key gives key 0.
    const int32_t n = t.FrameCount();
    int32_t lo = 0, hi = n - 1;
    while (lo < hi)
    {
        // Rounds up: with lo and hi next to each other a middle rounded down would be lo again,
        // and the step lo = mid would never end.
        const int32_t mid = (lo + hi + 1) / 2;
        // A key is stride floats with its time first, so the time of key mid is at mid * stride.
        if (t.frames[size_t(mid * t.stride)] <= time)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Brings an angle into the range above -180 up to and including 180: 270 becomes -90, and both 180
// and -180 become 180.
float Wrap180(float degrees)
{
    return degrees - std::ceil(degrees / 360.0f - 0.5f) * 360.0f;
}

// value mixed into current: from the setup value (First) or the current one (Replace).
float Mix(float current, float setup, float value, float alpha, MixBlend blend)
{
    // With setup 10, current 30, value 20 and alpha 0.5, First gives 15 and Replace gives 25.
    // First ignores current, so repeated applies do not add up.
    const float from = blend == MixBlend::First ? setup : current;
    return from + (value - from) * alpha;
}

// Mixes along the shorter way round: from 350 to 10 the difference of -340 wraps to 20, so half
// way is 360 and not 180.
float MixAngle(float current, float setup, float value, float alpha, MixBlend blend)
{
    const float from = blend == MixBlend::First ? setup : current;
    // At full weight the value is returned as it stands. The wrapped way could end a whole turn
    // off, at 370 instead of 10 in the case above.
    if (alpha >= 1) return value;
    return from + Wrap180(value - from) * alpha;
}

} // namespace

// Samples one value of a timeline at a time. Callers handle times before the first key themselves,
// since extrapolating back from key 0 is not meant; from the last key on, the last value holds.
float Timeline::Value(float time, int32_t value) const
{
    const int32_t key = KeyAt(*this, time);
    const size_t at = size_t(key * stride);
    const float v0 = frames[at + 1 + size_t(value)];
    if (key + 1 >= FrameCount()) return v0;
    // The curve of the segment that starts at this key: 0 is linear, 1 holds the value until the
    // next key, and from 2 on it is an offset into curveSamples, shifted up by 2. Each value of
    // the key has its own run of kBezierSamples x, y pairs there.
    const int32_t curve = curves[size_t(key)];
    if (curve == 1) return v0;
    const float t0 = frames[at], t1 = frames[at + size_t(stride)];
    const float v1 = frames[at + size_t(stride) + 1 + size_t(value)];
    if (curve == 0)
    {
        // Two keys at one time leave no span to divide by.
        if (t1 <= t0) return v1;
        return v0 + (v1 - v0) * (time - t0) / (t1 - t0);
    }
    // Bezier: linear between the curve's samples.
    const float* s = &curveSamples[size_t(curve - 2) + size_t(value) * kBezierSamples * 2];
    // The walk starts at the key itself, which is not among the samples. The pair px, py trails
    // one sample behind, so the first sample at or past the time closes the piece to interpolate
    // in.
    float px = t0, py = v0;
    for (int i = 0; i < kBezierSamples; ++i)
    {
        const float x = s[i * 2], y = s[i * 2 + 1];
        if (x >= time)
        {
            // A sample that does not lie after the previous point would make the division below
            // zero or negative, so its y is taken directly.
            if (x <= px) return y;
            return py + (y - py) * (time - px) / (x - px);
        }
        px = x, py = y;
    }
    // The time lies past the last sample's x, so the next key's value stands in.
    return v1;
}

// Lays one animation at one time onto the skeleton. With holdBy set, properties that holdBy also
// keys take alpha and the others fadeAlpha, while attachments, draw order and events are skipped,
// as they cannot be taken in part. The keyedBelow list has to be sorted. The events pushed point
// into the animation's own timelines, so they are good only as long as the animation is.
void Animation_Apply(const Animation& animation, Skeleton& skeleton, float lastTime, float time, bool loop, float alpha,
                     MixBlend blend, std::vector<const Event*>* events, const Animation* holdBy, float fadeAlpha,
                     const std::vector<uint32_t>* keyedBelow)
{
    if (loop && animation.duration > 0)
    {
        time = std::fmod(time, animation.duration);
        // A negative lastTime means not applied before and has to stay negative, because the event
        // timelines test for it.
        if (lastTime > 0) lastTime = std::fmod(lastTime, animation.duration);
    }
    // The alpha of a property; also sets the blend its keys use.
    MixBlend timelineBlend = blend;
    // Sets timelineBlend as well as returning a weight, so each case calls it in a statement of
    // its own before mixing. Inside the argument list of Mix, the blend could be read before it
    // was set.
    auto alphaOf = [&](uint32_t kind, int32_t target)
    {
        const uint32_t id = Property(kind, target);
        timelineBlend =
            keyedBelow && std::binary_search(keyedBelow->begin(), keyedBelow->end(), id) ? MixBlend::Replace : blend;
        return holdBy && !holdBy->HasProperty(id) ? fadeAlpha : alpha;
    };
    for (const Timeline& t : animation.timelines)
    {
        // Before its first key a timeline aims at the setup value. The read needs a timeline to
        // have at least one key.
        const bool before = time < t.frames[0];
        switch (t.kind)
        {
        case TimelineKind::Rotate:
        {
            Bone& b = skeleton.bones[size_t(t.target)];
            const float setup = b.data->rotation;
            // Rotation keys are offsets from the setup rotation: setup 30 with a key of 15 aims at
            // 45.
            const float value = before ? setup : setup + t.Value(time, 0);
            const float a = alphaOf(kPropRotate, t.target);
            b.rotation = MixAngle(b.rotation, setup, value, a, timelineBlend);
            break;
        }
        case TimelineKind::Translate:
        case TimelineKind::TranslateX:
        case TimelineKind::TranslateY:
        case TimelineKind::Scale:
        case TimelineKind::ScaleX:
        case TimelineKind::ScaleY:
        case TimelineKind::Shear:
        case TimelineKind::ShearX:
        case TimelineKind::ShearY:
        {
            Bone& b = skeleton.bones[size_t(t.target)];
            const BoneData& d = *b.data;
            const bool two =
                t.kind == TimelineKind::Translate || t.kind == TimelineKind::Scale || t.kind == TimelineKind::Shear;
            const bool secondOnly =
                t.kind == TimelineKind::TranslateY || t.kind == TimelineKind::ScaleY || t.kind == TimelineKind::ShearY;
            // Depends on the order of the TimelineKind values: the translate kinds come first,
            // then the scale kinds, then the shear kinds, each group ending with its Y kind. The
            // group then picks the row in the three tables below.
            const int group = t.kind <= TimelineKind::TranslateY ? 0 : t.kind <= TimelineKind::ScaleY ? 1 : 2;
            float* fields[3][2] = {{&b.x, &b.y}, {&b.scaleX, &b.scaleY}, {&b.shearX, &b.shearY}};
            const float setups[3][2] = {{d.x, d.y}, {d.scaleX, d.scaleY}, {d.shearX, d.shearY}};
            const uint32_t props[3][2] = {{kPropX, kPropY}, {kPropScaleX, kPropScaleY}, {kPropShearX, kPropShearY}};
            for (int axis = 0; axis < 2; ++axis)
            {
                // A one-axis timeline passes through the loop for its own axis only. It holds a
                // single value at index 0, also when that axis is Y.
                if (!two && (axis == 1) != secondOnly) continue;
                const int value = two ? axis : 0;
                const float setup = setups[group][axis];
                float target = setup;
                // Scale keys multiply the setup value, the others add to it: a setup scale of 2
                // with a key of 1.5 aims at 3, a setup x of 10 with a key of 5 at 15.
                if (!before) target = group == 1 ? setup * t.Value(time, value) : setup + t.Value(time, value);
                float& field = *fields[group][axis];
                const float a = alphaOf(props[group][axis], t.target);
                field = Mix(field, setup, target, a, timelineBlend);
            }
            break;
        }
        case TimelineKind::Attachment:
        {
            if (holdBy) break;
            Slot& s = skeleton.slots[size_t(t.target)];
            // Called for the blend it sets; the weight is of no use to a switch between
            // attachments.
            alphaOf(kPropAttachment, t.target);
            if (before)
            {
                // Before the first key the setup attachment returns only if nothing below keyed
                // this slot. Otherwise the attachment chosen below stays.
                if (timelineBlend == MixBlend::First)
                    s.attachment =
                        s.data->attachment.empty() ? nullptr : skeleton.GetAttachment(t.target, s.data->attachment);
                break;
            }
            const std::string& name = t.names[size_t(KeyAt(t, time))];
            // An empty name in a key is a key that shows nothing.
            s.attachment = name.empty() ? nullptr : skeleton.GetAttachment(t.target, name);
            break;
        }
        case TimelineKind::Rgba:
        case TimelineKind::Rgb:
        case TimelineKind::Alpha:
        case TimelineKind::Rgba2:
        case TimelineKind::Rgb2:
        {
            Slot& s = skeleton.slots[size_t(t.target)];
            const SlotData& d = *s.data;
            const bool alphaOnly = t.kind == TimelineKind::Alpha;
            const bool withAlpha = t.kind == TimelineKind::Rgba || t.kind == TimelineKind::Rgba2 || alphaOnly;
            const bool two = t.kind == TimelineKind::Rgba2 || t.kind == TimelineKind::Rgb2;
            for (int c = 0; c < 4; ++c)
            {
                // Alpha timelines touch channel 3 alone, and the RGB kinds leave channel 3 as it
                // is.
                if (alphaOnly ? c != 3 : (c == 3 && !withAlpha)) continue;
                // Colour keys are absolute, unlike the bone keys. An Alpha timeline keeps its only
                // value at index 0, although it drives channel 3.
                const float target = before ? d.color[c] : t.Value(time, alphaOnly ? 0 : c);
                const float a = alphaOf(c == 3 ? kPropAlpha : kPropRgb, t.target);
                s.color[c] = std::clamp(Mix(s.color[c], d.color[c], target, a, timelineBlend), 0.0f, 1.0f);
            }
            if (two)
                for (int c = 0; c < 3; ++c)
                {
                    // The dark colour is at values 4 to 6 for both two-colour kinds, so Rgb2 keys
                    // also have a place at index 3, which is not read.
                    const float target = before ? d.dark[c] : t.Value(time, 4 + c);
                    const float a = alphaOf(kPropDark, t.target);
                    s.dark[c] = std::clamp(Mix(s.dark[c], d.dark[c], target, a, timelineBlend), 0.0f, 1.0f);
                }
            break;
        }
        case TimelineKind::Event:
        {
            if (!events || holdBy) break;
            const int32_t n = t.FrameCount();
            // The range is open at its start and closed at its end. Going from 0.2 to 0.5, a key
            // at 0.5 fires now and does not fire again in the next step, which starts from 0.5.
            auto fire = [&](float from, float to, bool includeFrom)
            {
                for (int32_t i = 0; i < n; ++i)
                {
                    const float k = t.frames[size_t(i)];
                    if ((k > from || (includeFrom && k == from)) && k <= to) events->push_back(&t.events[size_t(i)]);
                }
            };
            // The first apply includes its start, or a key at time 0 could not fire on it.
            if (lastTime < 0)
                fire(0, time, true);
            else if (loop && time < lastTime)
            {
                // The loop has wrapped: from 0.9 to 0.1 with a duration of 1, keys after 0.9 up to
                // 1 fire first, then those from 0 to 0.1, in playing order.
                fire(lastTime, animation.duration, false);
                fire(0, time, true);
            }
            else if (time > lastTime)
                fire(lastTime, time, false);
            break;
        }
        case TimelineKind::DrawOrder:
        {
            if (holdBy) break;
            alphaOf(kPropDrawOrder, 0);
            // Null stands for the setup order, and an empty order in a key means the same. Any
            // other order needs an entry for each place in drawOrder.
            const std::vector<int32_t>* order = nullptr;
            if (!before)
                order = &t.orders[size_t(KeyAt(t, time))];
            else if (timelineBlend != MixBlend::First)
                break;
            for (size_t i = 0; i < skeleton.drawOrder.size(); ++i)
                skeleton.drawOrder[i] = order && !order->empty() ? (*order)[i] : int32_t(i);
            break;
        }
        }
    }
}

// ---- State data ----

void AnimationStateData::SetMix(const std::string& from, const std::string& to, float duration)
{
    // A name that is not found leaves the mixes as they were, without a report.
    const Animation* a = data->FindAnimation(from);
    const Animation* b = data->FindAnimation(to);
    if (a && b) SetMix(a, b, duration);
}

// Pairs are directed: a mix from walk to run says nothing of run to walk. Setting a pair again
// replaces its duration, so a pair is held once.
void AnimationStateData::SetMix(const Animation* from, const Animation* to, float duration)
{
    for (Mix& m : mixes)
        if (m.from == from && m.to == to)
        {
            m.duration = duration;
            return;
        }
    mixes.push_back(Mix{from, to, duration});
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const
{
    for (const Mix& m : mixes)
        if (m.from == from && m.to == to) return m.duration;
    return defaultMix;
}

// ---- Tracks ----

const Animation AnimationState::kEmptyAnimation{"<empty>", 0, {}, {}};

// An entry owns the entry it mixes from, so deleting the newest one frees the whole chain.
TrackEntry::~TrackEntry()
{
    delete mixingFrom;
}

// With a duration of 2 and a track time of 5, a looping entry is at 1 and any other stays at 2.
// The track time itself is not wrapped, which lets Apply tell a loop from a rewind.
float TrackEntry::AnimationTime() const
{
    const float duration = animation ? animation->duration : 0;
    if (loop && duration > 0) return std::fmod(trackTime, duration);
    return std::min(trackTime, duration);
}

AnimationState::~AnimationState()
{
    for (TrackEntry* e : tracks)
        delete e;
}

// Starts an animation on a track and makes the entry playing there its mixing source. The state
// owns the returned entry, which lives until a finished mix, ClearTrack or the state's end deletes
// it.
TrackEntry* AnimationState::SetAnimation(int32_t track, const Animation* animation, bool loop)
{
    if (track < 0 || track > 1000 || !animation) return nullptr;
    // Tracks skipped over are filled with null, so each loop over tracks has to expect null.
    if (size_t(track) >= tracks.size()) tracks.resize(size_t(track) + 1, nullptr);
    auto* entry = new TrackEntry();
    entry->animation = animation;
    entry->loop = loop;
    entry->trackIndex = track;
    TrackEntry* current = tracks[size_t(track)];
    if (current)
    {
        if (listener) listener(this, EventKind::Interrupt, current, nullptr);
        entry->mixDuration = data->GetMix(current->animation, animation);
        // Coming out of an empty animation, the pair is looked up with the animation before it:
        // walk, empty, run uses the mix from walk to run.
        if (current->animation == &kEmptyAnimation && current->mixingFrom)
            entry->mixDuration = data->GetMix(current->mixingFrom->animation, animation);
        entry->mixingFrom = current;
    }
    tracks[size_t(track)] = entry;
    if (listener) listener(this, EventKind::Start, entry, nullptr);
    return entry;
}

// Fades a track out by mixing to an animation without timelines. The Start call inside
// SetAnimation comes before mixDuration is replaced, so a listener does not yet see the duration
// given here.
TrackEntry* AnimationState::SetEmptyAnimation(int32_t track, float mixDuration)
{
    TrackEntry* entry = SetAnimation(track, &kEmptyAnimation, false);
    if (entry) entry->mixDuration = mixDuration;
    return entry;
}

// Drops a track at once, with any mix on it. The End call comes before the delete, so the listener
// gets a live entry. The skeleton is not touched and keeps its last pose.
void AnimationState::ClearTrack(int32_t track)
{
    if (track < 0 || size_t(track) >= tracks.size() || !tracks[size_t(track)]) return;
    if (listener) listener(this, EventKind::End, tracks[size_t(track)], nullptr);
    delete tracks[size_t(track)];
    tracks[size_t(track)] = nullptr;
}

void AnimationState::Update(float delta)
{
    // Entries mixed from stay until an apply has laid them at the mix's end (Apply lets them go then), so what only
    // they key is put back to where the newer entries leave it.
    for (TrackEntry* entry : tracks)
    {
        if (!entry) continue;
        entry->trackTime += delta * entry->timeScale;
        for (TrackEntry* to = entry; to->mixingFrom; to = to->mixingFrom)
        {
            // Mix time runs on the plain delta, without timeScale, so a mix also ends for an entry
            // whose timeScale is 0.
            to->mixTime += delta;
            to->mixingFrom->trackTime += delta * to->mixingFrom->timeScale;
        }
    }
}

namespace
{

// How far an entry has mixed in over the entries it mixes from: 0 to 1, 1 without a mix duration.
float MixProgress(const TrackEntry& entry)
{
    // A mix of 0.4 that has run 0.1 gives 0.25. The test also keeps a duration of 0 out of the
    // division.
    return entry.mixDuration > 0 ? std::min(1.0f, entry.mixTime / entry.mixDuration) : 1.0f;
}

// Merges the properties into keyed, which stays sorted and without duplicates for the binary
// search in Animation_Apply: 1, 4 with 2, 4 becomes 1, 2, 4. Both lists have to be sorted on
// entry.
void AddKeyed(std::vector<uint32_t>& keyed, const Animation& animation)
{
    // A count and not an iterator, since the insert may move the vector's storage.
    const size_t before = keyed.size();
    keyed.insert(keyed.end(), animation.properties.begin(), animation.properties.end());
    std::inplace_merge(keyed.begin(), keyed.begin() + std::ptrdiff_t(before), keyed.end());
    keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
}

} // namespace

// Poses the skeleton from all tracks, lower tracks first and within a track the oldest entry
// first, then deletes what has been mixed out, and last reports the events.
void AnimationState::Apply(Skeleton& skeleton)
{
    // Events are handed on after every track is applied: a listener may change the tracks.
    struct Fired
    {
        // The track's number and not its entry, because a listener may have that entry deleted
        // before the later events are handed on.
        size_t track;
        const Event* event;
    };
    std::vector<Fired> fired;
    std::vector<const Event*> events;
    // What lower tracks and older entries of a mix key: newer keys of these blend from the pose they left, keys of
    // anything else from the setup pose, so a mix is linear in its time whatever the frame rate.
    std::vector<uint32_t> keyed;
    std::vector<TrackEntry*> chain;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        TrackEntry* entry = tracks[i];
        if (!entry) continue;
        chain.clear();
        for (TrackEntry* e = entry; e; e = e->mixingFrom)
            chain.push_back(e);
        std::reverse(chain.begin(), chain.end());
        for (size_t k = 0; k < chain.size(); ++k)
        {
            TrackEntry& e = *chain[k];
            const TrackEntry* to = k + 1 < chain.size() ? chain[k + 1] : nullptr;
            // The oldest entry of a chain has nothing to mix from and lies at full weight. With
            // the newer one a quarter in, the old entry's own properties fade to 0.75.
            const float alpha = e.mixingFrom ? MixProgress(e) : 1.0f;
            const float time = e.AnimationTime();
            if (to)
            {
                // Mixed out: what the newer entry keys is held for it to blend over; the rest fades to the pose
                // below as the newer entry mixes in.
                Animation_Apply(*e.animation, skeleton, e.animationLast, time, e.loop, alpha, MixBlend::First, nullptr,
                                to->animation, alpha * (1.0f - MixProgress(*to)), &keyed);
                e.animationLast = time;
            }
            else
            {
                // The track time was set back since the last apply. Without this test a looping
                // animation would take the jump for a wrap and fire the events up to its end.
                const bool rewound = e.trackLast >= 0 && e.trackTime < e.trackLast;
                events.clear();
                Animation_Apply(*e.animation, skeleton, e.animationLast, time, e.loop, alpha, MixBlend::First,
                                rewound ? nullptr : &events, nullptr, alpha, &keyed);
                e.animationLast = time;
                e.trackLast = e.trackTime;
                for (const Event* ev : events)
                    fired.push_back(Fired{i, ev});
            }
            // Added only after the entry is applied, so its own keys do not count as lying below
            // it.
            AddKeyed(keyed, *e.animation);
        }
        // A mix that is through has now laid its older entries at zero weight: they go.
        for (TrackEntry* to = entry; to->mixingFrom; to = to->mixingFrom)
            if (MixProgress(*to) >= 1)
            {
                // Takes all still older entries along through the destructor. The break is needed
                // too: the loop would otherwise step to the null just stored and read through it.
                delete to->mixingFrom;
                to->mixingFrom = nullptr;
                break;
            }
    }
    if (!listener) return;
    // The entry is looked up again for each event, as an earlier listener call may have cleared
    // the track.
    for (const Fired& f : fired)
        if (f.track < tracks.size() && tracks[f.track]) listener(this, EventKind::Event, tracks[f.track], f.event);
}

} // namespace Kit
