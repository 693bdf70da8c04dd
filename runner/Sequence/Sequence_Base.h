// Sequence model base: the object kinds of the family, change stamps, and the stack of objects on the path being
// evaluated or drawn (SequencePath) with its copies.
#pragma once

#include "Collector/QoObjectBase.h"

#include <cstdint>

// Object kinds of the sequence family.
namespace SequenceKind
{
inline constexpr int32_t Sequence = 8;
inline constexpr int32_t Instance = 9;
inline constexpr int32_t Track = 10;
inline constexpr int32_t AnimCurve = 11;
inline constexpr int32_t CurveChannel = 12;
inline constexpr int32_t CurvePoint = 13;
inline constexpr int32_t KeyframeStore = 14;
inline constexpr int32_t Keyframe = 15;
inline constexpr int32_t Key = 16;
inline constexpr int32_t EvalNode = 18;
} // namespace SequenceKind

// The global change counter: zero at start, only ever increased (construction and MarkChanged).
extern int32_t SequenceChangeCounter;

// Every object of the sequence family: a collectable with a change stamp and a last-refresh stamp taken from the
// global counter. Derived data (curve caches, parameter-track rows) is rebuilt when a part's stamp is newer.
class CSequenceBaseClass : public QoObjectBase
{
  public:
    // Registers the object with the collector (slot, generation, cycle), stamps it and advances the counter.
    explicit CSequenceBaseClass(int32_t kind);
    // Gives back the collector slot when the object still has one.
    ~CSequenceBaseClass() override;

    // Brings changeStamp up to date from the object's parts; the base has no parts.
    virtual void RefreshChangeStamp() {}
    // Refreshes at most once per counter value, then: stamp < changeStamp.
    bool HasChangedSince(int32_t stamp);
    // A new stamp: changeStamp = counter, counter + 1.
    void MarkChanged();
    // changeStamp = max(changeStamp, part's stamp) when the part changed since `since`.
    void TakeStampFrom(CSequenceBaseClass* part, int32_t since);

    int32_t changeStamp = 0;
    int32_t lastRefreshStamp = 0;
};

// Pushes a child on the collector's gray list (unforced); nothing for null.
void Sequence_PushGray(QoObjectBase* child);

// A copy of the SequencePath: it identifies one key occurrence in a played sequence tree.
struct SequencePathCopy
{
    int32_t count = 0;
    void** items = nullptr;
};

// The global stack of the objects on the path being evaluated or drawn.
struct SequencePathStack
{
    int32_t count = 0;
    int32_t capacity = 0;
    void** items = nullptr;
};
extern SequencePathStack SequencePath;

void SequencePath_Push(void* object);
// Lowers the count when above zero.
void SequencePath_Pop();
// True when the object is on the stack (a sequence nested in itself is skipped by the walks).
bool SequencePath_Contains(const void* object);
// A new copy of the current entries.
SequencePathCopy SequencePath_Copy();
// Target becomes a copy of source (nothing when they are the same record).
void SequencePath_AssignCopy(SequencePathCopy& target, const SequencePathCopy& source);
// Frees the copy's array; count 0.
void SequencePath_FreeCopy(SequencePathCopy& path);
// Empties the stack (start of a game, or after an error unwound a walk).
void SequencePath_Reset();

// Pops on scope exit, so an exception that unwinds a walk leaves the stack as it found it.
class SequencePathScope
{
  public:
    explicit SequencePathScope(void* object) { SequencePath_Push(object); }
    ~SequencePathScope() { SequencePath_Pop(); }
    SequencePathScope(const SequencePathScope&) = delete;
    SequencePathScope& operator=(const SequencePathScope&) = delete;
};
