// Parameter tracks: the curve-cache rows of real and colour tracks, values read from them, colour packing, the
// integral that turns an image-speed track into frames, and the image index of sprite-frames tracks.
#include "Sequence/Sequence_Instance.h"

#include "Platform/Console.h"
#include "Sequence/Sequence_Curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <strings.h>

namespace
{

// Turns the keyframes of real and colour tracks into cached rows of time and value pairs, one row
// per channel, and answers lookups from those rows. An evaluation asks for a channel value, which
// rebuilds the rows when the keyframes changed and then searches the one it needs; a colour takes
// four such lookups packed into one number. The integral reads the same rows but does not build
// them, so a channel value must have been asked for first. Sprite-frames tracks bypass the cache
// and work from their keyframes directly.
struct NamedParam
{
    const char* name;
    int32_t id;
};
// Several names share an id, such as rotation and image_angle (8), so an id cannot be turned back
// into one name.
constexpr NamedParam kParamNames[] = {
    {"position", 14},
    {"scale", 15},
    {"gain", 5},
    {"pitch", 6},
    {"falloff", 7},
    {"rotation", 8},
    {"blend_add", 9},
    {"blend_multiply", 10},
    {"mask", 12},
    {"subject", 13},
    {"origin", 16},
    {"image_speed", 17},
    {"image_index", 18},
    {"image_angle", 8},
    {"image_blend", 10},
    {"frameSize", 20},
    {"characterSpacing", 21},
    {"lineSpacing", 22},
    {"paragraphSpacing", 23},
    {"frame_size", 20},
    {"character_spacing", 21},
    {"line_spacing", 22},
    {"paragraph_spacing", 23},
};

// Checks the store at most once per value of SequenceChangeCounter: the stamp is moved forward
// even when nothing changed. A true result is therefore not repeated, and the caller has to
// rebuild all rows in use at once.
bool IsStale(CSequenceBaseTrack* t)
{
    if (t->lastRefreshStamp >= SequenceChangeCounter) return false;
    CKeyFrameStore* store = t->ActiveStore();
    const bool changed = store && store->HasChangedSince(t->changeStamp);
    t->lastRefreshStamp = SequenceChangeCounter;
    return changed;
}

} // namespace

// Ignores case; null and unknown names both give 0, which no entry of the table uses.
int32_t Sequence_ParameterIdFromName(const char* name)
{
    if (!name) return 0;
    for (const NamedParam& p : kParamNames)
        if (strcasecmp(name, p.name) == 0) return p.id;
    return 0;
}

// Rebuilds row r from the active store, in keyframe order. A constant key gives one or two points,
// a curve key whatever points the curve appends.
void ParameterTrack_BuildChannelCurve(CSequenceBaseTrack* t, int32_t r, float length)
{
    if (r < 0) return;
    if (r >= int32_t(t->cacheRows.size())) t->cacheRows.resize(size_t(r) + 1);
    CSequenceBaseTrack::CacheRow& row = t->cacheRows[size_t(r)];
    row.count = 0;
    row.points.clear();
    CKeyFrameStore* store = t->ActiveStore();
    if (!store) return;
    const bool colour = t->type == TrackType::Colour;
    // The last stretched keyframe runs to one past the sequence length: with length 60 and a key
    // at 20 the points are at 20 and 61.
    const float Lp = length + 1.0f;
    const size_t n = store->keyframes.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Keyframe* k = store->keyframes[i];
        const float T = k->time, D = k->length;
        const bool last = i + 1 == n;
        const float N = last ? 0.0f : store->keyframes[i + 1]->time;
        auto* key = dynamic_cast<CCurveKeyBase*>(k->Key(r));
        if (!key)
        {
            // Without a key for this channel the keyframe's first key stands in. A colour track
            // takes it in either form, so one colour key feeds all four rows; a real track takes
            // it only when a curve drives it.
            key = dynamic_cast<CCurveKeyBase*>(k->FirstKey());
            if (key && !colour && !key->HasCurve()) key = nullptr;
        }
        if (!key) continue;
        if (!key->HasCurve())
        {
            float v;
            if (colour)
            {
                const uint32_t c = uint32_t(static_cast<CColorTrackKey*>(key)->colour);
                // Row order is alpha, red, green, blue. Colour 0xff0000ff gives 1.0 in rows 0 and
                // 1 and 0.0 in rows 2 and 3.
                const int shift = r == 0 ? 24 : r == 1 ? 0 : r == 2 ? 8 : r == 3 ? 16 : -1;
                v = shift < 0 ? 0.0f : float((c >> shift) & 0xff) / 255.0f;
            }
            else
                v = static_cast<CRealTrackKey*>(key)->value;
            row.points.insert(row.points.end(), {T, v});
            if (!k->stretch)
            {
                // The second point holds the value flat until the key ends, so interpolation ramps
                // only after it. A key at 10 with length 5 ends at 14 on a colour track and at 15
                // on a real one.
                if (D > 1.0f) row.points.insert(row.points.end(), {colour ? T + D - 1.0f : T + D, v});
            }
            else if (last)
            {
                if (Lp - T > 1.0f) row.points.insert(row.points.end(), {Lp, v});
            }
            else if (N > T + 1.0f)
                row.points.insert(row.points.end(), {colour ? N - 1.0f : N, v});
            continue;
        }
        // Curves are laid out over whole frames. A stretched keyframe takes the distance to the
        // next one instead, or keeps its own length when the next is not later.
        float d = std::trunc(D);
        if (k->stretch)
        {
            if (last)
            {
                if (Lp <= 0.0f) continue;
                d = float(int32_t(Lp - T));
            }
            else if (N > T)
                d = float(int32_t(N - T));
        }
        CAnimCurve* curve = key->Curve();
        if (!curve)
        {
            g_DebugConsole->Output("Could not find anim curve.\n");
            continue;
        }
        if (curve->channels.empty()) continue;
        // A channel past the curve's last uses the last, so a curve with one channel drives all
        // four colour rows.
        const int32_t channel = r < int32_t(curve->channels.size()) ? r : int32_t(curve->channels.size()) - 1;
        curve->AppendChannelToTrackRow(channel, row.points, T, d, colour ? 1.0f / 255.0f : 1.0f);
    }
    row.count = int32_t(row.points.size() / 2);
}

// Gives the value of channel r at position p, and false when the row has no points. Positions
// outside the row take its first or last value.
bool ParameterTrack_GetChannelValue(CSequenceBaseTrack* t, int32_t r, float p, float length, float& out)
{
    if (r < 0) return false;
    const int32_t rows = int32_t(t->cacheRows.size());
    if (r >= rows || t->cacheRows[size_t(r)].count == 0 || IsStale(t))
    {
        // All rows up to r are built, since missing ones below it count as out of range. A row
        // with count -1 is left alone unless it is the one asked for.
        const int32_t end = std::max(rows, r + 1);
        for (int32_t i = 0; i < end; ++i)
            if (i >= int32_t(t->cacheRows.size()) || t->cacheRows[size_t(i)].count != -1 || i == r)
                ParameterTrack_BuildChannelCurve(t, i, length);
        // Taken only after the loop, so the stamp covers rows that were all built from the current
        // keyframes.
        if (CKeyFrameStore* store = t->ActiveStore()) t->changeStamp = std::max(t->changeStamp, store->changeStamp);
    }
    const CSequenceBaseTrack::CacheRow& row = t->cacheRows[size_t(r)];
    const int32_t n = row.count;
    if (n <= 0) return false;
    const float* pts = row.points.data();
    if (p < pts[0])
    {
        out = pts[1];
        return true;
    }
    if (p > pts[size_t(n - 1) * 2])
    {
        out = pts[size_t(n - 1) * 2 + 1];
        return true;
    }
    // Finds the last point at or before p. With times 0, 10, 20 and p = 12, mid goes 1, 2, 1 and
    // stops at 1. Of two points at the same time the later wins, so a new key takes over exactly
    // at its start.
    int32_t hi = n, lo = 0, mid = n / 2;
    while (mid != lo)
    {
        if (pts[size_t(mid) * 2] <= p)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    if (t->interpolation != 0 && mid + 1 < n)
    {
        const float t0 = pts[size_t(mid) * 2], t1 = pts[size_t(mid) * 2 + 2];
        const float f = t1 - t0 > 0.0f ? (p - t0) / (t1 - t0) : 0.0f;
        out = (1.0f - f) * pts[size_t(mid) * 2 + 1] + f * pts[size_t(mid) * 2 + 3];
    }
    else
        out = pts[size_t(mid) * 2 + 1];
    return true;
}

// Writes value for a real track and colour for a colour track; the other output stays untouched. A
// colour needs all four channels, and one without points makes the whole call fail.
bool ParameterTrack_Evaluate(CSequenceBaseTrack* t, int32_t channel, float p, float length, float& value,
                             uint32_t& colour)
{
    if (!t->IsParameterTrack() || !t->IsEnabled()) return false;
    CKeyFrameStore* store = t->ActiveStore();
    if (!store || store->GetKeyframeCount() == 0) return false;
    if (t->type == TrackType::Real) return ParameterTrack_GetChannelValue(t, channel, p, length, value);
    float c[4] = {1, 1, 1, 1};
    for (int32_t i = 0; i < 4; ++i)
        if (!ParameterTrack_GetChannelValue(t, i, p, length, c[i])) return false;
    uint32_t bytes[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        const double scaled = std::trunc(double(c[i]) * 255.0);
        // Fractions are cut off, so 0.5 gives 127. Non-finite or huge results are replaced before
        // the integer cast, which would be undefined for them, and end up as 255.
        const int64_t v = std::isfinite(scaled) && std::fabs(scaled) < 9.0e18 ? int64_t(scaled) : -1;
        const uint32_t low = uint32_t(uint64_t(v));
        bytes[i] = low >= 255u ? 255u : low;
    }
    colour = bytes[0] << 24 | bytes[3] << 16 | bytes[2] << 8 | bytes[1];
    return true;
}

// Evaluates on the track at the end of the link chain, so that track's enabled state,
// interpolation and cached rows apply.
bool ParameterTrack_EvaluateThroughLinks(CSequenceBaseTrack* t, int32_t channel, float p, float length, float& value,
                                         uint32_t& colour)
{
    CSequenceBaseTrack* end = t->GetLinkedTrack() ? t->GetLinkEnd() : t;
    // The linked track must be the same kind of parameter track.
    if (end->type != t->type) end = t;
    return ParameterTrack_Evaluate(end, channel, p, length, value, colour);
}

// Area under row r from a to b: an image speed over time becomes a number of frames. The row is
// used as it stands, and the result is never below zero.
bool ParameterTrack_IntegrateChannel(CSequenceBaseTrack* t, int32_t r, float a, float b, float& out)
{
    if (!t->IsParameterTrack() || !t->IsEnabled()) return false;
    CKeyFrameStore* store = t->ActiveStore();
    if (!store || store->GetKeyframeCount() == 0 || t->cacheRows.empty()) return false;
    if (r < 0 || r >= int32_t(t->cacheRows.size()) || t->cacheRows[size_t(r)].count <= 0) return false;
    const CSequenceBaseTrack::CacheRow& row = t->cacheRows[size_t(r)];
    const int32_t n = row.count;
    auto T = [&](int32_t k) { return row.points[size_t(k) * 2]; };
    auto V = [&](int32_t k) { return row.points[size_t(k) * 2 + 1]; };
    if (b - a <= 0.0f)
    {
        out = 0.0f;
        return true;
    }
    if (n == 1)
    {
        out = std::max(0.0f, (b - a) * V(0));
        return true;
    }
    double sum = 0.0;
    // The stretch before the first point counts with the first point's value.
    const float before = std::min(T(0), b) - a;
    if (before > 0.0f) sum += double(before) * V(0);
    int32_t k = 1;
    for (; k < n && T(k - 1) < b; ++k)
    {
        if (!(T(k) > a)) continue;
        float w = std::min(T(k), b) - T(k - 1);
        if (w <= 0.0f) continue;
        const float o = a - T(k - 1);
        // Without linear interpolation each point holds its value until the next, so the piece is
        // a rectangle.
        if (t->interpolation != 1)
        {
            if (o > 0.0f) w -= o;
            sum += double(w) * V(k - 1);
        }
        else
        {
            const float span = T(k) - T(k - 1);
            const float slope = span != 0.0f ? (V(k) - V(k - 1)) / span : 0.0f;
            float start = V(k - 1);
            if (o > 0.0f)
            {
                w -= o;
                start = V(k - 1) + slope * o;
            }
            // Area of a sloped piece. Points (0, 1) and (10, 3) from a = 5 to b = 10 give slope
            // 0.2, start 2 and width 5, so 2.5 + 10 = 12.5.
            sum += double(slope) * 0.5 * double(w) * double(w) + double(start) * double(w);
        }
    }
    const int32_t lastVisited = k - 1;
    const float after = b - std::max(T(lastVisited), a);
    // The last value holds beyond the last point; when the loop stopped early, b was already
    // reached and nothing is added.
    if (after > 0.0f && T(lastVisited) < b && lastVisited == n - 1) sum += double(after) * V(lastVisited);
    out = float(std::max(0.0, sum));
    return true;
}

// Fractional image index at p, or -1 without a usable keyframe. Image 0 at position 0 and image 4
// at position 8 give 1 at p = 2.
float SpriteFramesTrack_GetImageIndexAt(CSequenceBaseTrack* t, float p)
{
    CKeyFrameStore* store = t ? t->ActiveStore() : nullptr;
    if (!store || store->GetKeyframeCount() == 0) return -1.0f;
    const int32_t k = Keyframes_FindAt(store, p, -1.0f);
    if (k < 0) return -1.0f;
    const Keyframe* K = store->At(k);
    const Keyframe* M = store->At(k + 1);
    auto* kk = dynamic_cast<CSpriteFramesTrackKey*>(K->FirstKey());
    auto* mk = M ? dynamic_cast<CSpriteFramesTrackKey*>(M->FirstKey()) : nullptr;
    if (kk && mk)
        return float(kk->imageIndex) + (p - K->time) / (M->time - K->time) * float(mk->imageIndex - kk->imageIndex);
    if (kk)
    {
        // With no frame key after it, the index climbs by one image over the key's length: image 3
        // at 10 with length 4 gives 3.5 at 12. A zero length counts as 1 to keep the division
        // valid.
        float end = K->time + K->length;
        if (end == K->time) end += 1.0f;
        return float(kk->imageIndex) + (p - K->time) / (end - K->time);
    }
    if (mk) return float(mk->imageIndex);
    return -1.0f;
}
