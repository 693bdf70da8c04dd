// Animation curves: curves of channels of points, the global curve table, the per-channel evaluation cache (linear,
// catmull-rom, bezier) and evaluation at a normalised position.
#pragma once

#include "Sequence/Sequence_Base.h"

#include <cstdint>
#include <vector>

class CSequenceBaseTrack;

class CCurvePoint : public CSequenceBaseClass
{
  public:
    CCurvePoint();
    float posx = 0.0f;
    float value = 0.0f;
    float inHandleX = 0.0f, inHandleY = 0.0f;   // control point of the segment ending here, relative
    float outHandleX = 0.0f, outHandleY = 0.0f; // control point of the segment starting here, relative
};

namespace CurveType
{
inline constexpr int32_t Linear = 0;
inline constexpr int32_t CatmullRom = 1;
inline constexpr int32_t Bezier = 2;
} // namespace CurveType

// Iteration counts from scripts and files are kept in this range (a count drives allocations).
inline constexpr int32_t CURVE_MAX_ITERATIONS = 1024;
int32_t AnimCurve_ClampIterations(int32_t iterations);

class CAnimCurveChannel : public CSequenceBaseClass
{
  public:
    CAnimCurveChannel();
    ~CAnimCurveChannel() override;
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    // Rebuilds the cache at the first point that changed since the channel's stamp.
    void RefreshChangeStamp() override;

    bool NeedsRebuild();
    void RebuildCache();
    // Stale test, rebuild and stamp, as evaluation does.
    void MakeCurrent();
    // The value at the position clamped to 0..1; 0 for an empty cache, the single value for one point.
    float Evaluate(float position);
    // Points (sorted by posx by the callers that must keep them so), with barriers.
    void SetPoints(std::vector<CCurvePoint*> list);
    int32_t CacheCount() const { return int32_t(cache.size() / 2); }
    void AppendCachePoint(float x, float y)
    {
        cache.push_back(x);
        cache.push_back(y);
    }

    char* name = nullptr;
    int32_t type = CurveType::Linear;
    int32_t iterations = 16;
    std::vector<CCurvePoint*> points;
    std::vector<float> cache; // x, value pairs
};

class CAnimCurve : public CSequenceBaseClass
{
  public:
    CAnimCurve();
    ~CAnimCurve() override;
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    void RefreshChangeStamp() override;
    // Leaves the curve table first.
    void PreFree() override;
    void SetChannels(std::vector<CAnimCurveChannel*> list);
    // Appends channel `channel`'s cache (made current) to a parameter-track row: (timeScale * x + timeOffset,
    // valueScale * value).
    void AppendChannelToTrackRow(int32_t channel, std::vector<float>& row, float timeOffset, float timeScale,
                                 float valueScale);

    int32_t index = -1;
    char* name = nullptr;
    std::vector<CAnimCurveChannel*> channels;
    bool fromGameData = false;
};

// The curve table: the slot index is the curve's asset index; destroyed slots stay empty for reuse.
struct CAnimCurveManagerTable
{
    int32_t count = 0;
    std::vector<CAnimCurve*> curves;
};
extern CAnimCurveManagerTable CAnimCurveManager;

// A new curve in the first empty slot (the table doubles from 1 when full), added to the collector's container.
CAnimCurve* AnimCurve_Create();
// A new curve in slot `index` (the table grows to hold it); null when the slot is taken or the index negative.
CAnimCurve* AnimCurve_CreateAt(int32_t index);
CAnimCurve* AnimCurve_Get(int32_t index);
bool AnimCurve_Exists(const CAnimCurve* curve);
bool AnimCurve_IndexExists(int32_t index);
// The lowest slot whose curve has exactly this name; -1 when none.
int32_t AnimCurve_FindByName(const char* name);
const char* AnimCurve_GetName(int32_t index);
// Empties the curve's slot and hands it to the collector; a curve not in the table is left alone.
void AnimCurve_Destroy(CAnimCurve* curve);
// Takes the curve out of the table (entry null, count - 1, out of the collector's container) when it is there.
void AnimCurve_Unregister(CAnimCurve* curve);
// Hands every curve to the collector and empties the table.
void AnimCurve_FreeAll();
