// Time sources: timers in trees under three built-in roots that call a function or method after a period, and the
// manager operations the time built-ins use.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"

#include <cstdint>
#include <memory>
#include <vector>

class RefDynamicArrayOfRValue;
class CConfigurableTimeSource;

enum class TimeSourceKind : int32_t
{
    BuiltinRoot = 0,  // roots 0 and 2: real time
    StatefulRoot = 1, // root 1: step time; can be started, paused and resumed
    User = 2,
    CallLater = 3,
};

enum class TimeSourceState : int32_t
{
    Initial = 0,
    Active = 1,
    Paused = 2,
    Stopped = 3,
};

enum class TimeSourceUnits : int32_t
{
    Seconds = 0,
    Frames = 1,
};

enum class TimeSourceExpiry : int32_t
{
    Nearest = 0, // may fire one tick early when that is nearer to the period than firing one tick late
    After = 1,   // fires once the period has fully run out
};

// Indices of the three roots.
inline constexpr int32_t TIME_SOURCE_GAME = 0;       // real time, reachable by the built-ins
inline constexpr int32_t TIME_SOURCE_STEP = 1;       // step time (delta_time), reachable by the built-ins
inline constexpr int32_t TIME_SOURCE_CALL_LATER = 2; // real time, holds the call_later sources

// Keeps a callback's method object alive for the collector while a time source holds it (object kind 7).
class TSCallback_GCProxy : public QoObjectBase
{
  public:
    explicit TSCallback_GCProxy(QoObjectBase* method);
    // Marks the proxy, then the held method.
    bool Mark(uint32_t* bitmap, uint32_t bits) override;

    QoObjectBase* m_method;
};

// A node of a time-source tree. Roots are plain CTimeSource (or CStatefulTimeSource); every other node is a
// CConfigurableTimeSource owned by its parent's children.
class CTimeSource
{
  public:
    // A new source takes the next index.
    explicit CTimeSource(TimeSourceKind kind);
    // A root with its fixed index.
    CTimeSource(TimeSourceKind kind, int32_t index);
    virtual ~CTimeSource();
    CTimeSource(const CTimeSource&) = delete;
    CTimeSource& operator=(const CTimeSource&) = delete;

    // A root given itself destroys all its children; otherwise the given child is removed and deleted with its subtree.
    virtual void DestroyChild(CTimeSource* source);
    // A root is its own parent.
    virtual CTimeSource* GetParent() { return this; }
    // A root adds the microseconds to its pending time.
    virtual void Tick(int64_t elapsed) { m_pending += elapsed; }
    // The source (or first descendant) whose callback is running, or null.
    virtual CConfigurableTimeSource* FindInCallback();
    // A root passes the mark on to its children.
    virtual void MarkForDestroy(bool recursive);
    virtual void Start() {}

    // Ticks every child with the pending time, then clears it.
    void TickChildren();
    // The expiry pass over the children: destroys marked sources, expires active ones whose period ran out, recurses.
    void ProcessExpiries();
    // A new user source configured with the values (a runtime error is reported for a bad value; the source is
    // added all the same, with the given values), appended to the children.
    CConfigurableTimeSource* AddChild(double period, int32_t units, const RValue& callback, const RValue* arguments,
                                      int64_t repetitions, int32_t expiryType);
    // A new active call-later source: once (or for ever with loop), fires after the period, then destroys itself.
    CConfigurableTimeSource* AddCallLater(double period, int32_t units, const RValue& callback, bool loop);

    TimeSourceKind Kind() const { return m_kind; }
    int32_t Index() const { return m_index; }
    int64_t Pending() const { return m_pending; }
    const std::vector<std::unique_ptr<CConfigurableTimeSource>>& Children() const { return m_children; }
    // Number of sources below this one.
    int32_t CountDescendants() const;
    // This source or a descendant with the index, skipping sources marked for destroy (and what lies below them).
    CTimeSource* FindByIndex(int32_t index);

  protected:
    CConfigurableTimeSource* Append(std::unique_ptr<CConfigurableTimeSource> child);

    int64_t m_pending = 0;
    std::vector<std::unique_ptr<CConfigurableTimeSource>> m_children;
    TimeSourceKind m_kind;
    int32_t m_index;
};

// Root 1: it has a state, and starting, pausing and resuming it applies to every source below it.
class CStatefulTimeSource : public CTimeSource
{
  public:
    CStatefulTimeSource();
    void Start() override;

    TimeSourceState m_state = TimeSourceState::Active;
};

class CConfigurableTimeSource : public CTimeSource
{
  public:
    CConfigurableTimeSource(CTimeSource* parent, TimeSourceKind kind);
    ~CConfigurableTimeSource() override;

    void DestroyChild(CTimeSource* source) override;
    CTimeSource* GetParent() override { return m_parent; }
    void Tick(int64_t elapsed) override;
    CConfigurableTimeSource* FindInCallback() override;
    void MarkForDestroy(bool recursive) override;
    void Start() override;
    // Counts an expiry, moves elapsed on to the next period (or stops), then runs the callback.
    virtual void Expire();

    // Checks and stores the configuration (runtime errors for bad values, warnings on the debug console), then
    // returns to the initial state with the repetitions restored.
    void Configure(double period, int32_t units, const RValue& callback, const RValue* arguments, int64_t repetitions,
                   int32_t expiryType);
    void Pause();
    void Resume();
    void Stop();
    void Reset();
    void SetStateRecursive(TimeSourceState state);

    // Seconds or frames.
    double GetPeriod() const;
    double GetTimeRemaining() const;
    // True when the source should expire now (the period ran out, or for an expiry type "nearest" source, the end of
    // the period is nearer now than after one more tick of the last tick's length).
    bool IsDue() const;

    TimeSourceState m_state = TimeSourceState::Initial;
    int64_t m_elapsed = 0;
    int64_t m_period = 0; // microseconds or frames
    bool m_markedForDestroy = false;
    CTimeSource* m_parent;
    TSCallback_GCProxy* m_callbackHolder = nullptr;
    RValue m_callback;
    RefDynamicArrayOfRValue* m_arguments = nullptr;
    std::vector<RValue*> m_argumentPointers;
    TimeSourceUnits m_units = TimeSourceUnits::Seconds;
    int32_t m_unitsGiven = 0;
    int64_t m_repetitions = 1;
    int64_t m_remaining = 1;
    int64_t m_expiries = 0;
    TimeSourceExpiry m_expiryType = TimeSourceExpiry::After;
    bool m_inCallback = false;
    int64_t m_lastTick = 0; // what the last Tick added to elapsed

  protected:
    void ReleaseCallback();
    void ReleaseArguments();
    // The part of Expire shared with the call-later source; true when repetitions remain.
    bool CountExpiry();
    void RunCallback();
};

// A call_later source: after its last repetition it is marked for destroy instead of stopping.
class CSelfDestructingTimeSource : public CConfigurableTimeSource
{
  public:
    explicit CSelfDestructingTimeSource(CTimeSource* parent);
    void Expire() override;
};

// Runs a callback (a method value or a function index) with the global object as self and other; the result is
// discarded. TimeSource_DefaultCall goes through VM_CallMethod.
using TimeSourceCaller = void (*)(const RValue& callback, int argc, RValue** argv);
extern TimeSourceCaller g_pfnTimeSourceCall;
void TimeSource_DefaultCall(const RValue& callback, int argc, RValue** argv);

// The three roots.
CTimeSource& TimeSource_Root(int32_t index);

// The update's time-source phase: real time down roots 0 and 2, step time (microseconds) down root 1, then the
// expiry passes of roots 0, 2 and 1.
void Run_TickTimeSources(int64_t deltaTime);
// The frame's real time for roots 0 and 2.
void TimeSource_AddRealTime(int64_t microseconds);
// A source under roots 0 and 1 (the root itself counts), null when none; sources marked for destroy are absent.
CTimeSource* TimeSource_Find(int32_t index);
// Number of sources under the three roots, roots excluded.
int32_t TimeSource_Count();
// Destroys every source and empties the roots' pending time (a new game; tests).
void TimeSource_Reset();

// Manager operations of the built-ins: bad indices and operations a kind does not allow write a line to the debug
// console; value getters then give -1.
int32_t TimeSource_Create(int32_t parent, double period, int32_t units, const RValue& callback, const RValue* arguments,
                          int64_t repetitions, int32_t expiryType);
void TimeSource_Destroy(int32_t index);
void TimeSource_DestroyTree(int32_t index);
void TimeSource_Start(int32_t index);
void TimeSource_Pause(int32_t index);
void TimeSource_Resume(int32_t index);
void TimeSource_Stop(int32_t index);
void TimeSource_ResetSource(int32_t index);
void TimeSource_Reconfigure(int32_t index, double period, int32_t units, const RValue& callback,
                            const RValue* arguments, int64_t repetitions, int32_t expiryType);
double TimeSource_GetPeriod(int32_t index);
double TimeSource_GetRepsCompleted(int32_t index);
double TimeSource_GetRepsRemaining(int32_t index);
double TimeSource_GetUnits(int32_t index);
double TimeSource_GetTimeRemaining(int32_t index);
double TimeSource_GetState(int32_t index);
double TimeSource_GetParent(int32_t index);
bool TimeSource_Exists(int32_t index);
// The children's indices, in order; false when the source does not exist.
bool TimeSource_GetChildren(int32_t index, std::vector<int32_t>& out);
int32_t TimeSource_CallLater(double period, int32_t units, const RValue& callback, bool loop);
void TimeSource_CancelCall(int32_t index);
