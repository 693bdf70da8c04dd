// Time sources: the source classes, their ticking and expiry, configuration, and the manager over the three roots.
#include "Run/TimeSource.h"

#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "Collector/Object_Method.h"
#include "VM/VM_Runtime.h"
#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Function/Function_Method.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cmath>

namespace
{

// Roots take 0 to 2; every other source takes the next index, never reused.
int32_t g_nextIndex = 3;

// The roots carry fixed indices, so building them takes nothing from g_nextIndex and the first
// source made afterwards gets index 3.
struct Roots
{
    // Made in this order at program start: the stateful root first.
    CStatefulTimeSource step;
    CTimeSource game{TimeSourceKind::BuiltinRoot, TIME_SOURCE_GAME};
    CTimeSource callLater{TimeSourceKind::BuiltinRoot, TIME_SOURCE_CALL_LATER};
};

// A function-local static is built on the first call, so the roots exist whichever function asks
// for them first.
Roots& TheRoots()
{
    static Roots roots;
    return roots;
}

constexpr double kMinSeconds = 1e-6;
// As a double this is 2^63 - 1024, the same number as kClampedPeriod. The next double up is 2^63,
// which no longer fits an int64_t, so the cast in PeriodCount is reached only by values that fit.
constexpr double kMaxMicroseconds = 9.223372036854775e18;
constexpr int64_t kClampedPeriod = 0x7FFFFFFFFFFFFC00;

// Periods at or above the largest 64-bit count are clamped rather than wrapped to a negative count.
int64_t PeriodCount(double value)
{
    if (value > kMaxMicroseconds) return kClampedPeriod;
    return static_cast<int64_t>(value);
}

// Numbers are tested by building a method from the function index and freeing it again, so nothing
// is left over from the check. Kinds not listed, such as strings and undefined, are not callable.
bool IsCallable(const RValue& value)
{
    switch (value.Kind())
    {
    case ValueKind::Object:
        return value.pObj && value.pObj->IsCallable();
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool:
    {
        // A function index is callable when it names a function (a built-in or a script).
        RValue method;
        bool ok = Method_FromFunctionIndex(&method, value.ToInt32());
        method.Free();
        return ok;
    }
    default:
        return false;
    }
}

void NotFound(int32_t index)
{
    g_DebugConsole->Output("Error: Index %d does not correspond to an existing time source\n", index);
}

bool IsUserKind(const CTimeSource* s)
{
    return s->Kind() == TimeSourceKind::User || s->Kind() == TimeSourceKind::CallLater;
}

// The static_cast is valid because User and CallLater sources are built only as
// CConfigurableTimeSource or its subclass. Null and the roots give null, so callers can test one
// result for both.
CConfigurableTimeSource* AsConfigurable(CTimeSource* s)
{
    return s && IsUserKind(s) ? static_cast<CConfigurableTimeSource*>(s) : nullptr;
}

// Overwrites the state of every source below s, whatever it was, and leaves s itself to the
// caller.
void SetDescendants(CTimeSource* s, TimeSourceState state)
{
    for (auto& c : s->Children())
        c->SetStateRecursive(state);
}

// Pausing and resuming change only sources in the one state, down the whole subtree; the stateful root follows the
// same rule as any source.
void ChangeState(CTimeSource* s, TimeSourceState from, TimeSourceState to)
{
    if (s->Kind() == TimeSourceKind::StatefulRoot)
    {
        auto* root = static_cast<CStatefulTimeSource*>(s);
        if (root->m_state == from) root->m_state = to;
    }
    else if (auto* c = AsConfigurable(s))
    {
        if (c->m_state == from) c->m_state = to;
    }
    // The walk goes on below a source that was not in the `from` state: resuming a stopped parent
    // still resumes its paused child.
    for (auto& child : s->Children())
        ChangeState(child.get(), from, to);
}

void StopTree(CConfigurableTimeSource* s)
{
    // A source that was never started keeps Initial, and one that has used up its repetitions
    // keeps elapsed equal to the period, so its time remaining still reads 0. For the others only
    // elapsed is cleared; the remaining repetitions stay, and a later Start goes on with them.
    if (s->m_state != TimeSourceState::Initial && s->m_remaining != 0)
    {
        s->m_state = TimeSourceState::Stopped;
        s->m_elapsed = 0;
    }
    for (auto& c : s->Children())
        StopTree(c.get());
}

// The source for a getter: user and call-later sources only.
CConfigurableTimeSource* ForValue(int32_t index)
{
    CTimeSource* s = TimeSource_Find(index);
    if (!s)
    {
        NotFound(index);
        return nullptr;
    }
    return AsConfigurable(s);
}

// Destroys a user or call-later source that is not running its callback; one that is, is only marked.
void DestroyOrMark(CConfigurableTimeSource* s)
{
    if (s->m_inCallback)
        s->m_markedForDestroy = true;
    else
        s->GetParent()->DestroyChild(s);
}

} // namespace

// ---- Callback holder ----

TSCallback_GCProxy::TSCallback_GCProxy(QoObjectBase* method) : QoObjectBase(0, MEMBER_KIND_UNSET), m_method(method)
{
    Object_Register(this);
    m_kind = ObjectKind::Container;
    GC_WriteBarrier(this, method);
}

// The held method is handed to the collector as gray work instead of being marked here. When the
// base class returns false the method is not pushed.
bool TSCallback_GCProxy::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    if (m_method) GC_PushGray(m_method, false);
    return true;
}

// ---- CTimeSource ----

CTimeSource::CTimeSource(TimeSourceKind kind) : m_kind(kind), m_index(g_nextIndex++) {}

CTimeSource::CTimeSource(TimeSourceKind kind, int32_t index) : m_kind(kind), m_index(index) {}

CTimeSource::~CTimeSource() = default;

void CTimeSource::DestroyChild(CTimeSource* source)
{
    if (source == this)
    {
        // Children are taken out before they are deleted, so nothing reaches a half-deleted list.
        auto doomed = std::move(m_children);
        m_children.clear();
        return;
    }
    auto it = std::find_if(m_children.begin(), m_children.end(), [source](auto& c) { return c.get() == source; });
    if (it == m_children.end()) return;
    // Ownership moves to a local first, so the list is already consistent when the source and its
    // subtree are deleted at the end of the function. A source that is not a direct child is left
    // alone.
    std::unique_ptr<CConfigurableTimeSource> doomed = std::move(*it);
    m_children.erase(it);
}

CConfigurableTimeSource* CTimeSource::FindInCallback()
{
    for (auto& c : m_children)
        if (CConfigurableTimeSource* found = c->FindInCallback()) return found;
    return nullptr;
}

void CTimeSource::MarkForDestroy(bool recursive)
{
    for (auto& c : m_children)
        c->MarkForDestroy(recursive);
}

// Roots gather time in m_pending through Tick and hand it down here in one piece. A frame-based
// source counts one frame per call, however many times time was added before.
void CTimeSource::TickChildren()
{
    int64_t elapsed = m_pending;
    for (auto& c : m_children)
        c->Tick(elapsed);
    m_pending = 0;
}

// Each child is handled in a fixed order: delete if marked, expire if active and due, process its
// own children, then delete if it was marked meanwhile. Siblings created by a callback are not in
// the copied order and wait for the next pass.
void CTimeSource::ProcessExpiries()
{
    // Callbacks may create and destroy sources: walk a copy, by index (indices are never reused).
    std::vector<int32_t> order;
    order.reserve(m_children.size());
    for (auto& c : m_children)
        order.push_back(c->Index());
    auto child = [this](int32_t index) -> CConfigurableTimeSource*
    {
        for (auto& c : m_children)
            if (c->Index() == index) return c.get();
        return nullptr;
    };
    for (int32_t index : order)
    {
        CConfigurableTimeSource* c = child(index);
        // An earlier sibling's callback may have destroyed this source, in which case its index no
        // longer finds anything.
        if (!c) continue;
        // A source marked before its turn is deleted without firing, even if its period has run
        // out.
        if (c->m_markedForDestroy)
        {
            DestroyChild(c);
            continue;
        }
        if (c->m_state == TimeSourceState::Active && c->IsDue()) c->Expire();
        // The pointer is looked up again after every step that can run callbacks, since those may
        // change the child list.
        if (!(c = child(index))) continue;
        // Children are processed whatever the state of their parent, so an active child of a
        // stopped source still fires.
        c->ProcessExpiries();
        if ((c = child(index)) && c->m_markedForDestroy) DestroyChild(c);
    }
}

CConfigurableTimeSource* CTimeSource::Append(std::unique_ptr<CConfigurableTimeSource> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

// The new source is configured before it joins the tree and stays Initial, so it does not count
// time until it or an ancestor is started.
CConfigurableTimeSource* CTimeSource::AddChild(double period, int32_t units, const RValue& callback,
                                               const RValue* arguments, int64_t repetitions, int32_t expiryType)
{
    auto source = std::make_unique<CConfigurableTimeSource>(this, TimeSourceKind::User);
    source->Configure(period, units, callback, arguments, repetitions, expiryType);
    return Append(std::move(source));
}

CConfigurableTimeSource* CTimeSource::AddCallLater(double period, int32_t units, const RValue& callback, bool loop)
{
    auto source = std::make_unique<CSelfDestructingTimeSource>(this);
    source->Configure(period, units, callback, nullptr, loop ? -1 : 1, int32_t(TimeSourceExpiry::After));
    // Configure leaves the state Initial, so this must come after it; a call-later source runs
    // without a separate start.
    source->m_state = TimeSourceState::Active;
    return Append(std::move(source));
}

// Sources marked for destroy still count until a pass deletes them.
int32_t CTimeSource::CountDescendants() const
{
    int32_t n = 0;
    for (auto& c : m_children)
        n += 1 + c->CountDescendants();
    return n;
}

CTimeSource* CTimeSource::FindByIndex(int32_t index)
{
    // Returning here hides the whole subtree of a marked source, so a child under it cannot be
    // found even when it carries no mark itself.
    if (auto* c = AsConfigurable(this); c && c->m_markedForDestroy) return nullptr;
    if (m_index == index) return this;
    for (auto& c : m_children)
        if (CTimeSource* found = c->FindByIndex(index)) return found;
    return nullptr;
}

// ---- CStatefulTimeSource ----

CStatefulTimeSource::CStatefulTimeSource() : CTimeSource(TimeSourceKind::StatefulRoot, TIME_SOURCE_STEP) {}

// Unlike resuming, which touches only paused sources, this makes every source below active,
// including ones that were never started.
void CStatefulTimeSource::Start()
{
    m_state = TimeSourceState::Active;
    SetDescendants(this, TimeSourceState::Active);
}

// ---- CConfigurableTimeSource ----

CConfigurableTimeSource::CConfigurableTimeSource(CTimeSource* parent, TimeSourceKind kind)
    : CTimeSource(kind), m_parent(parent)
{
}

CConfigurableTimeSource::~CConfigurableTimeSource()
{
    // The subtree goes first, then what this source keeps alive.
    m_children.clear();
    ReleaseCallback();
    ReleaseArguments();
}

// A root given itself empties its list; a configurable source given itself does nothing, because
// only its parent can delete it.
void CConfigurableTimeSource::DestroyChild(CTimeSource* source)
{
    if (source == this) return;
    CTimeSource::DestroyChild(source);
}

void CConfigurableTimeSource::Tick(int64_t elapsed)
{
    m_pending = elapsed;
    if (m_state == TimeSourceState::Active)
    {
        // A frame-based source advances by 1 per tick and ignores the microseconds. The amount is
        // kept because IsDue uses it to predict the next tick.
        m_lastTick = m_units == TimeSourceUnits::Frames ? 1 : elapsed;
        m_elapsed += m_lastTick;
    }
    // Time reaches the children even when this source is not active; each one decides by its own
    // state whether to count it.
    for (auto& c : m_children)
        c->Tick(elapsed);
    m_pending = 0;
}

CConfigurableTimeSource* CConfigurableTimeSource::FindInCallback()
{
    if (m_inCallback) return this;
    return CTimeSource::FindInCallback();
}

void CConfigurableTimeSource::MarkForDestroy(bool recursive)
{
    m_markedForDestroy = true;
    if (recursive) CTimeSource::MarkForDestroy(true);
}

void CConfigurableTimeSource::Start()
{
    // A finished source starts over with its full repetitions. A paused or stopped one with
    // repetitions left keeps its count, and a paused one also its elapsed time. The number of
    // completed expiries is not cleared here.
    if (m_remaining == 0)
    {
        m_remaining = m_repetitions;
        m_elapsed = 0;
    }
    m_state = TimeSourceState::Active;
    SetDescendants(this, TimeSourceState::Active);
}

bool CConfigurableTimeSource::IsDue() const
{
    if (m_elapsed >= m_period) return true;
    // Without a previous tick there is nothing to predict from, so the source waits for the full
    // period.
    if (m_expiryType != TimeSourceExpiry::Nearest || m_lastTick <= 0) return false;
    // Firing now misses the period by `missing`; waiting one more tick of the same length overshoots it by
    // lastTick - missing. Fire now when that is the nearer of the two.
    int64_t missing = m_period - m_elapsed;
    // With a period of 100000 and ticks of 16000, elapsed 95000 misses 5000 against an overshoot
    // of 11000 and fires; elapsed 90000 misses 10000 against 6000 and waits. A tie waits too.
    // Frame-based sources never fire early: one missing frame compares 1 < 0.
    return missing < m_lastTick - missing;
}

bool CConfigurableTimeSource::CountExpiry()
{
    ++m_expiries;
    // Only positive counts go down, so -1 stays -1 and repeats for ever.
    if (m_remaining > 0) --m_remaining;
    bool more = m_remaining != 0; // -1: for ever
    if (more)
    {
        // An early firing leaves a debt: period 100, elapsed 95 becomes -5, so the next period
        // needs 105 and the average rate holds.
        if (m_elapsed < m_period)
            m_elapsed -= m_period;
        else
            m_elapsed = m_period > 0 ? m_elapsed % m_period : 0;
    }
    else
        m_elapsed = m_period;
    return more;
}

void CConfigurableTimeSource::Expire()
{
    // The state is settled before the callback runs, so a callback that starts or reconfigures its
    // own source has the last word.
    if (!CountExpiry()) m_state = TimeSourceState::Stopped;
    RunCallback();
}

void CConfigurableTimeSource::RunCallback()
{
    // The flag is cleared on every way out of the function, exceptions included. While it is set,
    // the destroy functions mark this source instead of deleting it.
    struct InCallback
    {
        bool& flag;
        explicit InCallback(bool& f) : flag(f) { flag = true; }
        ~InCallback() { flag = false; }
    } guard(m_inCallback);
    // The callback may reconfigure this source: call with copies of what it has now.
    RValue callback = m_callback;
    // These pointers lead into the elements of m_arguments, so the extra reference taken below has
    // to last until the call is over, even if the callback makes Configure release the array.
    std::vector<RValue*> argv = m_argumentPointers;
    RefDynamicArrayOfRValue* arguments = m_arguments;
    if (arguments) Array_AddRef(arguments);
    struct Release
    {
        RValue& value;
        RefDynamicArrayOfRValue* array;
        ~Release()
        {
            value.Free();
            if (array) Array_Release(array);
        }
    } release{callback, arguments};
    if (g_pfnTimeSourceCall)
        g_pfnTimeSourceCall(callback, static_cast<int>(argv.size()), argv.empty() ? nullptr : argv.data());
}

// During collector teardown the holder is only forgotten, not removed from its container. Clearing
// the fields makes a second call harmless, which matters because both Configure and the destructor
// come through here.
void CConfigurableTimeSource::ReleaseCallback()
{
    if (m_callbackHolder && !GC_IsTearingDown()) GC_RemoveFromCurrentContainer(m_callbackHolder);
    m_callbackHolder = nullptr;
    m_callback.Free();
    m_callback.SetUndefined();
}

// The array leaves the collector's container before its reference is dropped, and the pointers
// into its elements are cleared together with it.
void CConfigurableTimeSource::ReleaseArguments()
{
    if (m_arguments && !GC_IsTearingDown())
    {
        GC_RemoveFromCurrentContainer(m_arguments);
        Array_Release(m_arguments);
    }
    m_arguments = nullptr;
    m_argumentPointers.clear();
}

// The checks only report; the function has no early return after them and still stores a usable
// period. Units other than frames are timed as seconds, so 0.5 becomes 500000, while a frame
// period of 2.7 becomes 2.
void CConfigurableTimeSource::Configure(double period, int32_t units, const RValue& callback, const RValue* arguments,
                                        int64_t repetitions, int32_t expiryType)
{
    bool frames = units == int32_t(TimeSourceUnits::Frames);
    if (units != int32_t(TimeSourceUnits::Seconds) && !frames)
    {
        Error_Report("Illegal time source unit type: %d", units);
        g_DebugConsole->Output("Error: Time source units were invalid and so the period could not be validated.\n");
    }
    else if (frames)
    {
        if (period < 1)
            g_DebugConsole->Output(
                "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
        else if (period != std::trunc(period))
            g_DebugConsole->Output(
                "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n");
    }
    else if (period < kMinSeconds)
        g_DebugConsole->Output(
            "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");

    if (!IsCallable(callback)) Error_Report("Time source callback must be a method or function");
    if (arguments && !arguments->Is(ValueKind::Array)) Error_Report("Time source callback arguments must be an array");
    // -1 means for ever, so the accepted values are -1 and anything from 1 up.
    if (repetitions == 0 || repetitions < -1)
        Error_Report("Illegal time source repetition value: %d", static_cast<int32_t>(repetitions));
    if (expiryType != int32_t(TimeSourceExpiry::Nearest) && expiryType != int32_t(TimeSourceExpiry::After))
        Error_Report("Illegal time source expiry type: %d", expiryType);

    // A NaN period compares false both ways: it takes the minimum like any period below it.
    if (frames)
        m_period = PeriodCount(period >= 1 ? period : 1);
    else
        m_period = PeriodCount((period >= kMinSeconds ? period : kMinSeconds) * 1000000.0);
    // The raw number is kept for TimeSource_GetUnits, while timing uses m_units. With units 5 the
    // getter answers 5 although the period is counted in microseconds.
    m_unitsGiven = units;
    m_units = frames ? TimeSourceUnits::Frames : TimeSourceUnits::Seconds;
    m_repetitions = repetitions;
    m_expiryType =
        expiryType == int32_t(TimeSourceExpiry::Nearest) ? TimeSourceExpiry::Nearest : TimeSourceExpiry::After;

    ReleaseCallback();
    if (callback.Is(ValueKind::Object) && callback.pObj)
    {
        m_callbackHolder = new TSCallback_GCProxy(callback.pObj);
        GC_AddToCurrentContainer(m_callbackHolder);
        m_callback.pObj = callback.pObj;
        m_callback.flags = callback.flags;
        m_callback.kind = callback.kind;
    }
    else
        m_callback = callback;

    ReleaseArguments();
    if (arguments && arguments->Is(ValueKind::Array) && arguments->pArray)
    {
        // The copy takes over the reference it is given, so give it one of its own.
        Array_AddRef(arguments->pArray);
        m_arguments = Array_CopyForOwner(arguments->pArray, nullptr);
        GC_AddToCurrentContainer(m_arguments);
        for (int32_t i = 0; i < m_arguments->m_length; ++i)
            m_argumentPointers.push_back(&m_arguments->m_Array[i]);
    }

    m_state = TimeSourceState::Initial;
    // Reconfiguring a parent also puts every source below it back to Initial, but their elapsed
    // time and repetitions stay as they were.
    SetDescendants(this, TimeSourceState::Initial);
    m_elapsed = 0;
    m_lastTick = 0;
    m_remaining = m_repetitions;
    m_expiries = 0;
}

void CConfigurableTimeSource::Pause()
{
    ChangeState(this, TimeSourceState::Active, TimeSourceState::Paused);
}

void CConfigurableTimeSource::Resume()
{
    ChangeState(this, TimeSourceState::Paused, TimeSourceState::Active);
}

void CConfigurableTimeSource::Stop()
{
    StopTree(this);
}

// The state change covers the whole subtree, while the counters are restored for this source only.
void CConfigurableTimeSource::Reset()
{
    SetStateRecursive(TimeSourceState::Initial);
    m_remaining = m_repetitions;
    m_elapsed = 0;
    m_expiries = 0;
}

void CConfigurableTimeSource::SetStateRecursive(TimeSourceState state)
{
    m_state = state;
    SetDescendants(this, state);
}

double CConfigurableTimeSource::GetPeriod() const
{
    return m_units == TimeSourceUnits::Frames ? double(m_period) : double(m_period) / 1000000.0;
}

double CConfigurableTimeSource::GetTimeRemaining() const
{
    // Elapsed can pass the period between a tick and the expiry pass, hence the floor of 0. After
    // an early firing elapsed is negative and the result exceeds the period: period 100000 with
    // elapsed -5000 gives 0.105 seconds.
    int64_t left = std::max<int64_t>(m_period - m_elapsed, 0);
    return m_units == TimeSourceUnits::Frames ? double(left) : double(left) / 1000000.0;
}

// ---- CSelfDestructingTimeSource ----

CSelfDestructingTimeSource::CSelfDestructingTimeSource(CTimeSource* parent)
    : CConfigurableTimeSource(parent, TimeSourceKind::CallLater)
{
}

// The mark is set before the last callback, so during that call the source can no longer be found
// by its index. The parent's ProcessExpiries deletes it after the callback returns.
void CSelfDestructingTimeSource::Expire()
{
    if (!CountExpiry()) m_markedForDestroy = true;
    RunCallback();
}

// ---- Calling ----

void TimeSource_DefaultCall(const RValue& callback, int argc, RValue** argv)
{
    // The call takes a pointer to a callee it may write to, so it gets a local copy, which is
    // freed afterwards along with the unused result.
    RValue callee = callback;
    RValue result;
    VM_CallMethod(g_pGlobalObject, g_pGlobalObject, &result, argc, &callee, argv);
    result.Free();
    callee.Free();
}

// RunCallback calls through this pointer, so another caller can be put in its place. With null,
// expiries are still counted but nothing is called.
TimeSourceCaller g_pfnTimeSourceCall = &TimeSource_DefaultCall;

// ---- Manager ----

CTimeSource& TimeSource_Root(int32_t index)
{
    Roots& r = TheRoots();
    switch (index)
    {
    case TIME_SOURCE_STEP:
        return r.step;
    case TIME_SOURCE_CALL_LATER:
        return r.callLater;
    // Any index other than 1 or 2 gives the game root, so the result is always a valid reference.
    default:
        return r.game;
    }
}

// Calls add up until the next Run_TickTimeSources: two calls with 8000 hand 16000 down. The step
// root is left out because its time comes in as deltaTime.
void TimeSource_AddRealTime(int64_t microseconds)
{
    TheRoots().game.Tick(microseconds);
    TheRoots().callLater.Tick(microseconds);
}

// All three trees receive their time before the first callback runs, so a callback that reads a
// source in another tree sees it already advanced for this update.
void Run_TickTimeSources(int64_t deltaTime)
{
    Roots& r = TheRoots();
    r.game.TickChildren();
    r.callLater.TickChildren();
    r.step.Tick(deltaTime);
    r.step.TickChildren();
    r.game.ProcessExpiries();
    r.callLater.ProcessExpiries();
    r.step.ProcessExpiries();
}

// The call-later root is not searched, so index 2 and the sources under it count as not existing
// for the operations built on this function. TimeSource_CancelCall searches that root itself.
CTimeSource* TimeSource_Find(int32_t index)
{
    Roots& r = TheRoots();
    if (CTimeSource* s = r.game.FindByIndex(index)) return s;
    return r.step.FindByIndex(index);
}

int32_t TimeSource_Count()
{
    Roots& r = TheRoots();
    return r.game.CountDescendants() + r.step.CountDescendants() + r.callLater.CountDescendants();
}

void TimeSource_Reset()
{
    Roots& r = TheRoots();
    for (CTimeSource* root : {static_cast<CTimeSource*>(&r.game), static_cast<CTimeSource*>(&r.step),
                              static_cast<CTimeSource*>(&r.callLater)})
    {
        root->DestroyChild(root);
        // The list is already empty at this point, so the call does nothing but zero m_pending.
        root->TickChildren(); // empties the pending time
    }
    // The step root may have been paused or stopped from ticking its sources by state, so it is
    // set back to its start value. g_nextIndex is kept, and an old index never names a new source.
    r.step.m_state = TimeSourceState::Active;
}

int32_t TimeSource_Create(int32_t parent, double period, int32_t units, const RValue& callback, const RValue* arguments,
                          int64_t repetitions, int32_t expiryType)
{
    CTimeSource* p = TimeSource_Find(parent);
    if (!p)
    {
        NotFound(parent);
        return -1;
    }
    return p->AddChild(period, units, callback, arguments, repetitions, expiryType)->Index();
}

void TimeSource_Destroy(int32_t index)
{
    CTimeSource* s = TimeSource_Find(index);
    if (!s) return NotFound(index);
    CConfigurableTimeSource* c = AsConfigurable(s);
    if (!c)
    {
        g_DebugConsole->Output("Error: Cannot destroy a built-in time source\n");
        return;
    }
    // Children that are only marked for destroy still block this until a pass has deleted them.
    if (!c->Children().empty())
    {
        g_DebugConsole->Output(
            "Error: Cannot destroy the time source (index %d) until its children have been destroyed\n", index);
        return;
    }
    DestroyOrMark(c);
}

// A root is its own parent, so for index 0 or 1 this destroys everything below the root and keeps
// the root. If a callback is running anywhere in the subtree, the whole subtree is marked instead
// and goes in a later expiry pass.
void TimeSource_DestroyTree(int32_t index)
{
    CTimeSource* s = TimeSource_Find(index);
    if (!s) return NotFound(index);
    if (s->FindInCallback())
        s->MarkForDestroy(true);
    else
        s->GetParent()->DestroyChild(s);
}

namespace
{

// Accepts the step root and user sources. The game root has no state of its own, so it is refused.
CTimeSource* ForStateChange(int32_t index)
{
    CTimeSource* s = TimeSource_Find(index);
    if (!s)
    {
        NotFound(index);
        return nullptr;
    }
    if (s->Kind() != TimeSourceKind::StatefulRoot && s->Kind() != TimeSourceKind::User)
    {
        g_DebugConsole->Output("Error: Cannot change the state of a stateless built-in time source\n");
        return nullptr;
    }
    return s;
}

// Narrower than ForStateChange: the step root is refused here too, so it can be started, paused
// and resumed but not stopped, reset or reconfigured.
CConfigurableTimeSource* ForUserOperation(int32_t index, const char* refusal)
{
    CTimeSource* s = TimeSource_Find(index);
    if (!s)
    {
        NotFound(index);
        return nullptr;
    }
    CConfigurableTimeSource* c = AsConfigurable(s);
    if (!c) g_DebugConsole->Output("%s", refusal);
    return c;
}

} // namespace

void TimeSource_Start(int32_t index)
{
    if (CTimeSource* s = ForStateChange(index)) s->Start();
}

void TimeSource_Pause(int32_t index)
{
    if (CTimeSource* s = ForStateChange(index)) ChangeState(s, TimeSourceState::Active, TimeSourceState::Paused);
}

void TimeSource_Resume(int32_t index)
{
    if (CTimeSource* s = ForStateChange(index)) ChangeState(s, TimeSourceState::Paused, TimeSourceState::Active);
}

void TimeSource_Stop(int32_t index)
{
    if (CConfigurableTimeSource* c = ForUserOperation(index, "Error: Cannot stop a built-in time source\n")) c->Stop();
}

void TimeSource_ResetSource(int32_t index)
{
    if (CConfigurableTimeSource* c = ForUserOperation(index, "Error: Cannot reset a built-in time source\n"))
        c->Reset();
}

void TimeSource_Reconfigure(int32_t index, double period, int32_t units, const RValue& callback,
                            const RValue* arguments, int64_t repetitions, int32_t expiryType)
{
    if (CConfigurableTimeSource* c = ForUserOperation(index, "Error: Cannot reset a built-in time source\n"))
        c->Configure(period, units, callback, arguments, repetitions, expiryType);
}

double TimeSource_GetPeriod(int32_t index)
{
    CConfigurableTimeSource* c = ForValue(index);
    return c ? c->GetPeriod() : -1;
}

// Counts expiries since the last Configure or Reset; restarting a finished source does not set it
// back to 0.
double TimeSource_GetRepsCompleted(int32_t index)
{
    CConfigurableTimeSource* c = ForValue(index);
    return c ? double(c->m_expiries) : -1;
}

// A source that repeats for ever also gives -1, since that is its stored count.
double TimeSource_GetRepsRemaining(int32_t index)
{
    CConfigurableTimeSource* c = ForValue(index);
    return c ? double(c->m_remaining) : -1;
}

double TimeSource_GetUnits(int32_t index)
{
    CConfigurableTimeSource* c = ForValue(index);
    return c ? double(c->m_unitsGiven) : -1;
}

double TimeSource_GetTimeRemaining(int32_t index)
{
    CConfigurableTimeSource* c = ForValue(index);
    return c ? c->GetTimeRemaining() : -1;
}

// The step root reports its own state; the game root has none and gives -1 without a console line.
double TimeSource_GetState(int32_t index)
{
    CTimeSource* s = TimeSource_Find(index);
    if (!s)
    {
        NotFound(index);
        return -1;
    }
    if (s->Kind() == TimeSourceKind::StatefulRoot) return double(static_cast<CStatefulTimeSource*>(s)->m_state);
    if (s->Kind() == TimeSourceKind::User) return double(static_cast<CConfigurableTimeSource*>(s)->m_state);
    return -1;
}

double TimeSource_GetParent(int32_t index)
{
    CConfigurableTimeSource* c = ForValue(index);
    return c ? double(c->GetParent()->Index()) : -1;
}

bool TimeSource_Exists(int32_t index)
{
    return TimeSource_Find(index) != nullptr;
}

// The list is emptied first, so it never holds old entries on failure. Children marked for destroy
// are still listed until they are deleted.
bool TimeSource_GetChildren(int32_t index, std::vector<int32_t>& out)
{
    out.clear();
    CTimeSource* s = TimeSource_Find(index);
    if (!s)
    {
        NotFound(index);
        return false;
    }
    for (auto& c : s->Children())
        out.push_back(c->Index());
    return true;
}

int32_t TimeSource_CallLater(double period, int32_t units, const RValue& callback, bool loop)
{
    return TheRoots().callLater.AddCallLater(period, units, callback, loop)->Index();
}

// Cancelling a looping call from inside its own callback only marks it, and it is deleted once the
// callback has returned. Index 2 finds the root itself and is refused.
void TimeSource_CancelCall(int32_t index)
{
    CTimeSource* s = TheRoots().callLater.FindByIndex(index);
    if (!s) return NotFound(index);
    CConfigurableTimeSource* c = AsConfigurable(s);
    if (!c)
    {
        g_DebugConsole->Output("Error: Cannot destroy a built-in time source\n");
        return;
    }
    DestroyOrMark(c);
}
