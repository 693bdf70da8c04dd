// Touch gestures: trackers of held devices, the one-finger recognisers, pinch and rotate detection, and the dispatch of
// gesture events.
#include "Input/Gesture.h"

#include "Input/IO_Input.h"
#include "Input/Input_Async.h"
#include "Graphics/Graphics_Gui.h"
#include "Drawing/Draw_Views.h"
#include "RoomRender/Room_Draw.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Platform/Timing.h"
#include "Room/Room_Class.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_DispatchPass.h"
#include "VM/VM_EventContext.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Recognises taps, double taps, drags, flicks, pinches and rotations from polled device positions
// and raises them as events on instances. Gesture_Update is the driver: it samples the trackers,
// lets the active gestures advance and queue events, dispatches the queue, removes finished
// gestures and only then starts new ones. A touch begins as CGestureUnknown and is passed on to a
// tap, double tap or drag by appending another gesture. Two-finger gestures refer to their
// trackers by id. Trackers, gestures and queue are globals without locking.
GestureSettings g_GestureSettings;

namespace
{

constexpr int32_t kGesture = int32_t(EventType::Gesture);
constexpr float kPi = 3.14159265358979f;
// Degrees in one radian. Settings in degrees are divided by it and angles for events are
// multiplied by it: 90 / 57.295776 is about 1.5708.
constexpr float kDegrees = 57.295776f;
// One slot stays unused so that a full ring differs from an empty one; a tracker therefore keeps
// its newest 63 samples.
constexpr int kRing = 64;

// One reading of a touch: time in microseconds, position in raw pixels and again in inches, and
// the speed since the sample before in inches per second.
struct TouchSample
{
    int64_t time = 0;
    int32_t x = 0, y = 0;
    float inchX = 0, inchY = 0;
    float velocityX = 0, velocityY = 0;
};

// The history of one touch from press to release. The id is new for each tracker while device
// numbers come back, so a gesture holding an id cannot pick up a later touch on the same device.
// start is a copy of the first sample and outlives it in the ring.
struct TouchTracker
{
    int32_t device = 0;
    int32_t id = 0;
    TouchSample start;
    TouchSample ring[kRing];
    // head is the slot written next, tail the oldest sample; equal values mean an empty ring.
    int head = 0, tail = 0;
    bool ended = false;
    int64_t endTime = 0;

    bool Empty() const { return head == tail; }
    // kRing is added because head may have wrapped below tail: head 2 and tail 60 give (2 - 60 +
    // 64) % 64 = 6.
    int Count() const { return (head - tail + kRing) % kRing; }
    // Sample k back from the newest (0 the newest); null past the oldest.
    const TouchSample* Back(int k) const
    {
        if (k < 0 || k >= Count()) return nullptr;
        // The added 2 * kRing keeps the left side of % from going negative. With head 0 and k 0
        // the result is 127 % 64 = 63, the last slot.
        return &ring[(head - 1 - k + 2 * kRing) % kRing];
    }

    void AddSample(int64_t time, int32_t x, int32_t y)
    {
        const TouchSample* previous = Back(0);
        const TouchSample before = previous ? *previous : TouchSample{};
        const bool hadOne = previous != nullptr;
        TouchSample& s = ring[head];
        s.time = time;
        s.x = x;
        s.y = y;
        s.inchX = float(x) / Display_GetDpiX();
        s.inchY = float(y) / Display_GetDpiY();
        head = (head + 1) % kRing;
        // When head catches up with tail the ring is full, and the oldest sample is given up to
        // keep the two apart.
        if (head == tail) tail = (tail + 1) % kRing;
        // The first sample, and one with the same time as its predecessor, gets a speed of 0
        // instead of a division by zero.
        const float dt = hadOne ? float(time - before.time) / 1000000.0f : 0.0f;
        s.velocityX = dt != 0.0f ? (s.inchX - before.inchX) / dt : 0.0f;
        s.velocityY = dt != 0.0f ? (s.inchY - before.inchY) / dt : 0.0f;
    }
};

// An event waiting for Dispatch. The queue owns the map and destroys it in ClearQueue. instances
// is a copy, so a gesture that gathers more instances later does not alter events already queued.
struct GestureEvent
{
    int32_t kind;
    int32_t map;
    std::vector<int32_t> instances;
};

// Touches that are down, plus those released in the latest update, which stay one update longer
// with ended set.
std::vector<std::unique_ptr<TouchTracker>> g_trackers;
std::vector<GestureEvent> g_queue;
int32_t g_nextTrackerId = 0;
int32_t g_nextGestureId = 0;
// Number of gesture handlers, or -1 while not yet counted.
int32_t g_handlerCount = -1;

// Each axis is scaled by its own DPI before the length is taken, as the two may differ. 96 pixels
// across at 96 DPI are 1 inch.
float DistanceInches(int32_t dx, int32_t dy)
{
    const float x = float(dx) / Display_GetDpiX(), y = float(dy) / Display_GetDpiY();
    return std::sqrt(x * x + y * y);
}

// A touch counts as down while mouse button 1 of its device is down.
bool Held(int32_t device)
{
    return IO_MouseButtonDown(1, device) != 0;
}

TouchTracker* FindTracker(int32_t id)
{
    for (auto& t : g_trackers)
        if (t->id == id) return t.get();
    return nullptr;
}

// View -1 means no view was found for the gesture; the conversion that takes no view is used then.
void RoomOf(int32_t view, float x, float y, float& rx, float& ry)
{
    if (view != -1)
        View_WindowPointToRoomForView(view, x, y, &rx, &ry);
    else
        View_WindowPointToRoom(x, y, &rx, &ry);
}

// The eligible instances at a window point whose object handles the event; replace empties the list first, append
// skips ids the list already held.
void CollectInstancesAt(GestureKind kind, float wx, float wy, std::vector<int32_t>& list, bool replace)
{
    if (replace) list.clear();
    // Only ids present before this call are compared. Calling this once per event kind thus builds
    // a union, in which an instance handling both DragStart and DragEnd appears once.
    const size_t before = list.size();
    float rx = 0, ry = 0;
    // The point is cut to whole pixels first, so a midpoint of 100.5 is tested as 100.
    View_WindowPointToRoom(float(int32_t(wx)), float(int32_t(wy)), &rx, &ry);
    const uint64_t pass = Instance_TakeEventPass();
    Event_ForEachListedIn(pass, kGesture, int32_t(kind),
                          [&](CInstance* i, const CObject*, const CEvent*)
                          {
                              if (!i->CollisionPoint(rx, ry, true)) return;
                              // begin() is fetched anew each time because push_back may have moved
                              // the storage.
                              if (std::find(list.begin(), list.begin() + std::ptrdiff_t(before), i->m_id) !=
                                  list.begin() + std::ptrdiff_t(before))
                                  return;
                              list.push_back(i->m_id);
                          });
}

void Emit(GestureKind kind, int32_t map, const std::vector<int32_t>& instances)
{
    g_queue.push_back(GestureEvent{int32_t(kind), map, instances});
}

// Base of the recognisers. state is -2 until Append sets it to 0, positive values are stages of
// the subclass, and -1 means finished, upon which Gesture_Update removes the object. stateTime is
// the time from which a stage is measured.
class CGesture
{
  public:
    CGesture() : id(g_nextGestureId++) {}
    virtual ~CGesture() = default;
    virtual void Process(int64_t now) = 0;
    virtual bool OwnsTouch(int32_t device) const = 0;
    virtual bool OwnsTracker(int32_t trackerId) const = 0;
    virtual int32_t TouchCount() const = 0;

    int32_t id;
    int32_t type = -1;
    std::vector<int32_t> instances;
    int32_t state = -2;
    int64_t stateTime = 0;
    int64_t lastProcessed = 0;
};

std::vector<std::unique_ptr<CGesture>> g_gestures;

// Process may call this while Gesture_Update walks the list. The vector may move its pointers, but
// the gestures themselves stay where they are, so the running object and the returned pointer
// remain valid.
template <class G> G* Append(std::unique_ptr<G> g, int64_t now)
{
    G* raw = g.get();
    raw->state = 0;
    raw->stateTime = raw->lastProcessed = now;
    g_gestures.push_back(std::move(g));
    return raw;
}

class CSingleFingerGesture : public CGesture
{
  public:
    // Stays true after the finger is lifted, so a tap waiting for a second press keeps that press
    // from starting a fresh CGestureUnknown.
    bool OwnsTouch(int32_t device) const override { return device == touch; }
    bool OwnsTracker(int32_t) const override { return false; }
    int32_t TouchCount() const override { return 1; }

    void Track(int64_t)
    {
        // After release the positions and the last step keep their values, which the tap, drag end
        // and flick code then reads.
        if (!Held(touch)) return;
        previousX = currentX;
        previousY = currentY;
        currentX = Device_GetRawX(touch);
        currentY = Device_GetRawY(touch);
        stepX = currentX - previousX;
        stepY = currentY - previousY;
        // The view is fixed at the first point that lies in one, so a finger crossing into another
        // view does not change the room coordinates used.
        if (view == -1) view = View_FindAtWindowPoint(currentX, currentY);
    }

    // Gives the current point, its difference from the previous one and the start point in room,
    // window and GUI form. A move from window x 100 to 130 gives rawdiffX 30.
    int32_t BuildEventMap(int32_t cx, int32_t cy, int32_t px, int32_t py) const
    {
        float rx = 0, ry = 0, prx = 0, pry = 0, gx = 0, gy = 0, pgx = 0, pgy = 0, sgx = 0, sgy = 0, srx = 0, sry = 0;
        RoomOf(view, float(cx), float(cy), rx, ry);
        RoomOf(view, float(px), float(py), prx, pry);
        RoomOf(view, float(startX), float(startY), srx, sry);
        Display_WindowToGui(float(cx), float(cy), &gx, &gy);
        Display_WindowToGui(float(px), float(py), &pgx, &pgy);
        Display_WindowToGui(float(startX), float(startY), &sgx, &sgy);
        const AsyncMapEntry entries[] = {
            {"gesture", double(id), nullptr},
            {"touch", double(touch), nullptr},
            {"posX", rx, nullptr},
            {"posY", ry, nullptr},
            {"rawposX", double(cx), nullptr},
            {"rawposY", double(cy), nullptr},
            {"guiposX", gx, nullptr},
            {"guiposY", gy, nullptr},
            {"diffX", rx - prx, nullptr},
            {"diffY", ry - pry, nullptr},
            {"rawdiffX", double(cx - px), nullptr},
            {"rawdiffY", double(cy - py), nullptr},
            {"guidiffX", gx - pgx, nullptr},
            {"guidiffY", gy - pgy, nullptr},
            {"rawstartposX", double(startX), nullptr},
            {"rawstartposY", double(startY), nullptr},
            {"guistartposX", sgx, nullptr},
            {"guistartposY", sgy, nullptr},
            {"viewstartposX", srx, nullptr},
            {"viewstartposY", sry, nullptr},
        };
        return Input_CreateMap(entries, int32_t(std::size(entries)));
    }

    // Emits a gesture whose map is (current, previous); `extraKey` adds one number.
    void EmitHere(GestureKind kind, int32_t cx, int32_t cy, int32_t px, int32_t py, const char* extraKey = nullptr,
                  double extra = 0)
    {
        const int32_t map = BuildEventMap(cx, cy, px, py);
        if (extraKey) Input_MapAddNumber(map, extraKey, extra);
        Emit(kind, map, instances);
    }

    // The move between the last two samples, not the distance from the start.
    float StepInches() const { return DistanceInches(stepX, stepY); }

    int32_t touch = 0;
    int32_t view = -1;
    int32_t currentX = 0, currentY = 0, previousX = 0, previousY = 0, startX = 0, startY = 0;
    int32_t stepX = 0, stepY = 0;
};

// Starts a single-finger gesture at the given current and start points. The caller stays in the
// list until it sets its own state to -1.
template <class G> G* AppendSingle(int32_t touch, int32_t x, int32_t y, int32_t sx, int32_t sy, int64_t now)
{
    auto g = std::make_unique<G>();
    g->touch = touch;
    g->currentX = x;
    g->currentY = y;
    g->startX = sx;
    g->startY = sy;
    return Append(std::move(g), now);
}

// Sends DragStart on its first Process, Dragging for each update with movement, and DragEnd,
// perhaps with Flick, on release.
class CGestureDrag final : public CSingleFingerGesture
{
  public:
    CGestureDrag() { type = 3; }
    void Process(int64_t now) override
    {
        Track(now);
        if (state == 0)
        {
            // The receivers are picked once, at the start point, for all four drag events. An
            // instance thus keeps getting them after the finger has left it.
            CollectInstancesAt(GestureKind::DragStart, float(startX), float(startY), instances, true);
            for (GestureKind k : {GestureKind::Dragging, GestureKind::DragEnd, GestureKind::Flick})
                CollectInstancesAt(k, float(startX), float(startY), instances, false);
            // Passing the start as both points makes the differences 0.
            EmitHere(GestureKind::DragStart, startX, startY, startX, startY);
            state = 1;
            return;
        }
        if (Held(touch))
        {
            if (currentX != previousX || currentY != previousY)
                EmitHere(GestureKind::Dragging, currentX, currentY, previousX, previousY);
            return;
        }
        // Gesture_Update sets lastProcessed after Process, so it still holds the time of the
        // previous update here. The speed is the last held step over that interval.
        const float dt = float(now - lastProcessed) / 1000000.0f;
        const int32_t vx = dt != 0.0f ? int32_t(float(currentX - previousX) / dt) : 0;
        const int32_t vy = dt != 0.0f ? int32_t(float(currentY - previousY) / dt) : 0;
        // The speed is in pixels per second until here: a step of 30 pixels in 16 ms is 1875, or
        // about 19.5 inches per second at 96 DPI.
        const bool flick = DistanceInches(vx, vy) > g_GestureSettings.flickSpeed;
        EmitHere(GestureKind::DragEnd, currentX, currentY, previousX, previousY, "isflick", flick ? 1 : 0);
        if (flick)
        {
            // Adds the instances under the release point. DragEnd is already queued with its own
            // copy of the list, so they get only the flick.
            CollectInstancesAt(GestureKind::Flick, float(currentX), float(currentY), instances, false);
            EmitHere(GestureKind::Flick, currentX, currentY, previousX, previousY);
        }
        state = -1;
    }
};

// Watches the second press of a tap pair. A release in time sends DoubleTap; holding too long or
// moving too far turns the press into something else.
class CGestureDoubleTap final : public CSingleFingerGesture
{
  public:
    CGestureDoubleTap() { type = 2; }
    void Process(int64_t now) override
    {
        Track(now);
        const GestureSettings& s = g_GestureSettings;
        if (Held(touch))
        {
            if (now - stateTime <= s.dragTime && StepInches() <= s.dragDistance) return;
            // When taps are counted, CGestureTap is still alive and starts the drag itself, so
            // this gesture just ends. Otherwise it starts the drag, and the first tap, held back
            // until now, is sent as a single one.
            if (!s.tapCount)
            {
                AppendSingle<CGestureDrag>(touch, startX, startY, startX, startY, now);
                CollectInstancesAt(GestureKind::Tap, float(startX), float(startY), instances, true);
                EmitHere(GestureKind::Tap, startX, startY, previousX, previousY, "tapcount", 1);
            }
            state = -1;
            return;
        }
        CollectInstancesAt(GestureKind::DoubleTap, float(currentX), float(currentY), instances, true);
        EmitHere(GestureKind::DoubleTap, currentX, currentY, previousX, previousY);
        state = -1;
    }
};

// Entered once a short press has been released. With tapCount set, taps are reported at once with
// a running number; without it, a tap is held back until it is known not to be half of a double
// tap.
class CGestureTap final : public CSingleFingerGesture
{
  public:
    CGestureTap() { type = 1; }
    void Process(int64_t now) override
    {
        Track(now);
        if (g_GestureSettings.tapCount)
            ProcessCounting(now);
        else
            ProcessWaiting(now);
    }

    int32_t tapCount = 0;

  private:
    void EmitTap(int32_t count)
    {
        CollectInstancesAt(GestureKind::Tap, float(currentX), float(currentY), instances, true);
        EmitHere(GestureKind::Tap, currentX, currentY, previousX, previousY, "tapcount", count);
    }

    // Measured from the first press, so in a row of taps each one is compared with the first and
    // not with its neighbour.
    bool NearStart() const
    {
        return DistanceInches(currentX - startX, currentY - startY) < g_GestureSettings.doubleTapDistance;
    }

    // State 0 reports the first tap, state 1 waits for the next press and state 2 for its release.
    // Three quick taps give Tap with tapcount 1, 2 and 3 and one DoubleTap, sent with the second.
    void ProcessCounting(int64_t now)
    {
        const GestureSettings& s = g_GestureSettings;
        if (state == 0)
        {
            tapCount = 1;
            EmitTap(1);
            stateTime = now;
            state = 1;
        }
        else if (state == 1)
        {
            if (now - stateTime <= s.doubleTapTime)
            {
                // While the finger is up and time remains, nothing changes. A press too far away
                // falls through to the end state, and Gesture_Update then starts a new
                // CGestureUnknown for it in the same update.
                if (!Held(touch)) return;
                if (NearStart())
                {
                    state = 2;
                    stateTime = now;
                    // Only the second tap of a row opens a double tap; later ones just raise the
                    // count.
                    if (tapCount == 1)
                        AppendSingle<CGestureDoubleTap>(touch, currentX, currentY, currentX, currentY, now);
                    return;
                }
            }
            state = -1;
        }
        else if (state == 2)
        {
            if (Held(touch))
            {
                // A press held past dragTime, or a single step longer than dragDistance, becomes a
                // drag from the original start.
                if (now - stateTime > s.dragTime || StepInches() > s.dragDistance)
                {
                    AppendSingle<CGestureDrag>(touch, startX, startY, startX, startY, now);
                    state = -1;
                }
                return;
            }
            ++tapCount;
            EmitTap(tapCount);
            stateTime = now;
            state = 1;
        }
    }

    // Sends the tap when the waiting time runs out or a second press lands too far away. A second
    // press nearby goes to CGestureDoubleTap, and no Tap is sent here.
    void ProcessWaiting(int64_t now)
    {
        if (now - stateTime > g_GestureSettings.doubleTapTime)
        {
            EmitTap(1);
            state = -1;
        }
        else if (!Held(touch))
            return;
        else if (NearStart())
        {
            AppendSingle<CGestureDoubleTap>(touch, currentX, currentY, currentX, currentY, now);
            state = -1;
        }
        else
        {
            EmitTap(1);
            state = -1;
        }
    }
};

// The first stage of a touch, before it is known what it will be. A quick release makes it a tap,
// a long hold or a large step makes it a drag; it sends no events itself.
class CGestureUnknown final : public CSingleFingerGesture
{
  public:
    CGestureUnknown() { type = 0; }
    void Process(int64_t now) override
    {
        Track(now);
        const GestureSettings& s = g_GestureSettings;
        if (Held(touch))
        {
            if (now - stateTime <= s.dragTime && StepInches() <= s.dragDistance) return;
            AppendSingle<CGestureDrag>(touch, startX, startY, startX, startY, now);
        }
        else
            AppendSingle<CGestureTap>(touch, currentX, currentY, startX, startY, now);
        state = -1;
    }
};

// Angle differences are kept within (-pi, pi] both ways, so a turn across the zero angle is a small step.
float WrapAngle(float d)
{
    // One correction is enough because PairAngle stays within one turn. From 6.2 to 0.1 the
    // difference is -6.1, which becomes about 0.18.
    if (d > kPi) d -= 2 * kPi;
    if (d < -kPi) d += 2 * kPi;
    return d;
}

// The angle of the vector from a to b in inches (measured from the y axis); false for a zero-length vector.
bool PairAngle(const TouchSample& a, const TouchSample& b, float& theta)
{
    const float dx = b.inchX - a.inchX, dy = b.inchY - a.inchY;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) return false;
    // Rounding can push the quotient just past 1, where acos gives NaN; the clamp prevents that.
    theta = std::acos(std::clamp(dy / len, -1.0f, 1.0f));
    // acos covers only half a turn, so vectors pointing to negative x are mirrored into the other
    // half: (1, 0) gives about 1.57 and (-1, 0) about 4.71.
    if (dx < 0.0f) theta = 2 * kPi - theta;
    return true;
}

// Common part of pinch and rotate. It holds tracker ids instead of pointers and looks them up at
// each use, since UpdateTrackers deletes trackers whose touch has ended.
class CTwoFingerGesture : public CGesture
{
  public:
    bool OwnsTouch(int32_t device) const override
    {
        const TouchTracker* a = FindTracker(trackerA);
        const TouchTracker* b = FindTracker(trackerB);
        return (a && a->device == device) || (b && b->device == device);
    }
    bool OwnsTracker(int32_t trackerId) const override { return trackerId == trackerA || trackerId == trackerB; }
    int32_t TouchCount() const override { return 2; }

  protected:
    // Both trackers and their newest positions; false when the gesture is over.
    bool Positions(const TouchTracker*& a, const TouchTracker*& b, TouchSample& p1, TouchSample& p2) const
    {
        a = FindTracker(trackerA);
        b = FindTracker(trackerB);
        // A tracker that is gone or has no sample yields a zero sample, so callers can still build
        // a map from the result.
        p1 = a && a->Back(0) ? *a->Back(0) : TouchSample{};
        p2 = b && b->Back(0) ? *b->Back(0) : TouchSample{};
        return a && b && !a->ended && !b->ended;
    }

    // The keys the pinch and the rotate share: gesture, touches and both positions in room, window and GUI form.
    void Common(std::vector<AsyncMapEntry>& e, const TouchTracker* a, const TouchTracker* b, const TouchSample& p1,
                const TouchSample& p2, float (&values)[12]) const
    {
        // Slots 0 to 3 hold the first point in room and GUI form, 4 to 7 the second; 8 to 11 are
        // left for the centre, which Map fills.
        RoomOf(view, float(p1.x), float(p1.y), values[0], values[1]);
        Display_WindowToGui(float(p1.x), float(p1.y), &values[2], &values[3]);
        RoomOf(view, float(p2.x), float(p2.y), values[4], values[5]);
        Display_WindowToGui(float(p2.x), float(p2.y), &values[6], &values[7]);
        e = {
            {"gesture", double(id), nullptr},
            {"touch1", double(a ? a->device : 0), nullptr},
            {"touch2", double(b ? b->device : 0), nullptr},
            {"posX1", values[0], nullptr},
            {"posY1", values[1], nullptr},
            {"rawposX1", double(p1.x), nullptr},
            {"rawposY1", double(p1.y), nullptr},
            {"guiposX1", values[2], nullptr},
            {"guiposY1", values[3], nullptr},
            {"posX2", values[4], nullptr},
            {"posY2", values[5], nullptr},
            {"rawposX2", double(p2.x), nullptr},
            {"rawposY2", double(p2.y), nullptr},
            {"guiposX2", values[6], nullptr},
            {"guiposY2", values[7], nullptr},
        };
    }

    // The centre keys ("midpoint" or "pivot") and the two last numbers.
    int32_t Map(const char* centre, float cx, float cy, const char* k1, double v1, const char* k2, double v2) const
    {
        const TouchTracker *a = nullptr, *b = nullptr;
        TouchSample p1, p2;
        Positions(a, b, p1, p2);
        std::vector<AsyncMapEntry> e;
        float values[12] = {};
        Common(e, a, b, p1, p2, values);
        // Static, so that the c_str pointers put into the entries stay valid until the next call
        // on this thread. For "midpoint" the names include "midpointX", "rawmidpointX" and
        // "guimidpointX".
        static thread_local std::string names[6];
        const std::string c = centre;
        names[0] = c + "X";
        names[1] = c + "Y";
        names[2] = "raw" + c + "X";
        names[3] = "raw" + c + "Y";
        names[4] = "gui" + c + "X";
        names[5] = "gui" + c + "Y";
        RoomOf(view, cx, cy, values[8], values[9]);
        Display_WindowToGui(cx, cy, &values[10], &values[11]);
        e.push_back({names[0].c_str(), values[8], nullptr});
        e.push_back({names[1].c_str(), values[9], nullptr});
        e.push_back({names[2].c_str(), cx, nullptr});
        e.push_back({names[3].c_str(), cy, nullptr});
        e.push_back({names[4].c_str(), values[10], nullptr});
        e.push_back({names[5].c_str(), values[11], nullptr});
        e.push_back({k1, v1, nullptr});
        e.push_back({k2, v2, nullptr});
        return Input_CreateMap(e.data(), int32_t(e.size()));
    }

  public:
    int32_t trackerA = -1, trackerB = -1;
    int32_t view = -1;
};

// Reports the finger distance as a ratio, both to the last change and to the start. The midpoint,
// view and receivers are fixed on the first Process and do not follow the fingers.
class CGesturePinch final : public CTwoFingerGesture
{
  public:
    CGesturePinch() { type = 4; }
    void Process(int64_t) override
    {
        const TouchTracker *a = nullptr, *b = nullptr;
        TouchSample p1, p2;
        const bool live = Positions(a, b, p1, p2);
        if (state == 0)
        {
            midX = float(p1.x + p2.x) * 0.5f;
            midY = float(p1.y + p2.y) * 0.5f;
            CollectInstancesAt(GestureKind::PinchIn, midX, midY, instances, true);
            for (GestureKind k : {GestureKind::PinchOut, GestureKind::PinchStart, GestureKind::PinchEnd})
                CollectInstancesAt(k, midX, midY, instances, false);
            startDistance = lastDistance = DistanceInches(p2.x - p1.x, p2.y - p1.y);
            view = View_FindAtWindowPoint(int32_t(midX), int32_t(midY));
            Emit(GestureKind::PinchStart, Scales(1, 1), instances);
            state = 1;
            return;
        }
        // Below this test both tracker pointers are known to be non-null, which the lambda relies
        // on.
        if (!live)
        {
            Emit(GestureKind::PinchEnd, Scales(1, 1), instances);
            state = -1;
            return;
        }
        auto moved = [](const TouchTracker* t)
        {
            const TouchSample *n = t->Back(0), *p = t->Back(1);
            return n && p && (n->x != p->x || n->y != p->y);
        };
        // Without movement of either finger since the sample before, nothing is sent.
        if (!moved(a) && !moved(b)) return;
        const float d = DistanceInches(p2.x - p1.x, p2.y - p1.y);
        if (!(lastDistance > 0.0f)) return;
        // With a start of 2 inches, a last distance of 3 and now 3.3, relative is 1.1 and absolute
        // 1.65, which is sent as PinchOut.
        const float relative = d / lastDistance;
        const float absolute = startDistance > 0.0f ? d / startDistance : 1.0f;
        lastDistance = d;
        // When both fingers move but keep their distance, relative is 1 and neither event is sent.
        if (relative > 1.0f)
            Emit(GestureKind::PinchOut, Scales(relative, absolute), instances);
        else if (relative < 1.0f)
            Emit(GestureKind::PinchIn, Scales(relative, absolute), instances);
    }

    float midX = 0, midY = 0;
    float startDistance = 0, lastDistance = 0;

  private:
    int32_t Scales(double relative, double absolute) const
    {
        return Map("midpoint", midX, midY, "relativescale", relative, "absolutescale", absolute);
    }
};

// Follows the angle of the line between the two fingers. The pivot is their midpoint at the first
// Process and stays there.
class CGestureRotate final : public CTwoFingerGesture
{
  public:
    CGestureRotate() { type = 5; }
    void Process(int64_t) override
    {
        const TouchTracker *a = nullptr, *b = nullptr;
        TouchSample p1, p2;
        const bool live = Positions(a, b, p1, p2);
        float angle = 0;
        const bool hasAngle = PairAngle(p1, p2, angle);
        if (state == 0)
        {
            pivotX = float(p1.x + p2.x) * 0.5f;
            pivotY = float(p1.y + p2.y) * 0.5f;
            CollectInstancesAt(GestureKind::Rotating, pivotX, pivotY, instances, true);
            for (GestureKind k : {GestureKind::RotateStart, GestureKind::RotateEnd})
                CollectInstancesAt(k, pivotX, pivotY, instances, false);
            if (hasAngle) lastAngle = angle;
            view = View_FindAtWindowPoint(int32_t(pivotX), int32_t(pivotY));
            Emit(GestureKind::RotateStart, Angles(0, 0), instances);
            state = 1;
            return;
        }
        if (!live)
        {
            // The end event has no step of its own but repeats the total turn.
            Emit(GestureKind::RotateEnd, Angles(0, total * kDegrees), instances);
            state = -1;
            return;
        }
        if (!hasAngle || angle == lastAngle) return;
        // total adds up the wrapped steps, so it can grow past a full turn, and turning back
        // lowers it. A step of 0.18 radians is sent as about 10 degrees.
        const float step = WrapAngle(angle - lastAngle);
        total += step;
        lastAngle = angle;
        Emit(GestureKind::Rotating, Angles(step * kDegrees, total * kDegrees), instances);
    }

    float pivotX = 0, pivotY = 0;
    float lastAngle = 0, total = 0;

  private:
    int32_t Angles(double relative, double absolute) const
    {
        return Map("pivot", pivotX, pivotY, "relativeangle", relative, "absoluteangle", absolute);
    }
};

// A two-touch gesture of `type` owns both trackers, or any two-touch gesture owns exactly one of them.
bool PairTaken(int32_t type, int32_t a, int32_t b)
{
    for (const auto& g : g_gestures)
    {
        if (g->TouchCount() != 2 || g->state == -1) continue;
        const bool ownsA = g->OwnsTracker(a), ownsB = g->OwnsTracker(b);
        if (g->type == type && ownsA && ownsB) return true;
        // A finger can belong to only one pair. With a pinch on trackers 1 and 2, a rotate may
        // start on the same two, but nothing may start on 2 and 3.
        if (ownsA != ownsB) return true;
    }
    return false;
}

// Visits each unordered pair once, leaving out touches released in this update.
template <class Visit> void ForEachLivePair(Visit&& visit)
{
    for (size_t i = 0; i < g_trackers.size(); ++i)
        for (size_t j = i + 1; j < g_trackers.size(); ++j)
            if (!g_trackers[i]->ended && !g_trackers[j]->ended) visit(*g_trackers[i], *g_trackers[j]);
}

// Starts a pinch when one finger has moved far enough and the movement runs along the line between
// the two, either way. Movement is measured from the first sample of each tracker.
void DetectPinch(int64_t now)
{
    const GestureSettings& s = g_GestureSettings;
    // Angles become cosines so that they can be compared with dot products. For 45 degrees the
    // limit is about 0.707; a movement 30 degrees off the line scores 0.866 and passes.
    const float cosT = std::cos(s.pinchAngleTowards / kDegrees), cosA = std::cos(s.pinchAngleAway / kDegrees),
                cosO = std::cos(s.pinchOppositionAngle / kDegrees);
    ForEachLivePair(
        [&](const TouchTracker& A, const TouchTracker& B)
        {
            if (PairTaken(4, A.id, B.id)) return;
            auto moved = [](const TouchTracker& t, float& mx, float& my)
            {
                const TouchSample* n = t.Back(0);
                mx = n ? n->inchX - t.start.inchX : 0.0f;
                my = n ? n->inchY - t.start.inchY : 0.0f;
            };
            float ax = 0, ay = 0, bx = 0, by = 0;
            moved(A, ax, ay);
            moved(B, bx, by);
            const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
            // One finger over pinchDistance is enough, so a pinch with the other finger resting is
            // recognised too.
            if (!(la * la > s.pinchDistance * s.pinchDistance || lb * lb > s.pinchDistance * s.pinchDistance)) return;
            const TouchSample *na = A.Back(0), *nb = B.Back(0);
            float ux = 0, uy = 0;
            if (na && nb)
            {
                ux = nb->inchX - na->inchX;
                uy = nb->inchY - na->inchY;
                const float l = std::sqrt(ux * ux + uy * uy);
                if (l > 0.0f)
                {
                    ux /= l;
                    uy /= l;
                }
                else
                    ux = uy = 0.0f;
            }
            const float nax = la > 0 ? ax / la : 0, nay = la > 0 ? ay / la : 0;
            const float nbx = lb > 0 ? bx / lb : 0, nby = lb > 0 ? by / lb : 0;
            // 1 means moving straight at the other finger, -1 straight away from it. The sign is
            // flipped for B because the unit vector points from A to B.
            const float towardsA = nax * ux + nay * uy, towardsB = -(ux * nbx + uy * nby);
            auto decisive = [&](float t) { return t > cosT || t < -cosA; };
            bool start = false;
            // A finger that moved less than 0.001 inch has no usable direction, so the other one
            // decides alone. When both moved, their directions must also be opposed to within
            // pinchOppositionAngle.
            if (la < 0.001f)
                start = lb < 0.001f ? decisive(towardsA) : decisive(towardsB);
            else if (lb < 0.001f)
                start = decisive(towardsA);
            else if (nax * nbx + nay * nby < -cosO)
                start = decisive(towardsA) || decisive(towardsB);
            if (!start) return;
            auto g = std::make_unique<CGesturePinch>();
            g->trackerA = A.id;
            g->trackerB = B.id;
            Append(std::move(g), now);
        });
}

// Starts a rotate when the line between two fingers has turned in one direction for the whole of
// rotateTime and by more than rotateAngle. It walks back through both rings from the newest
// samples.
void DetectRotate(int64_t now)
{
    const GestureSettings& s = g_GestureSettings;
    const int64_t from = now - s.rotateTime;
    ForEachLivePair(
        [&](const TouchTracker& A, const TouchTracker& B)
        {
            if (PairTaken(5, A.id, B.id)) return;
            int ka = 0, kb = 0;
            int64_t f = INT64_MAX;
            float sum = 0, previous = 0;
            bool first = true;
            while (const TouchSample* a = A.Back(ka))
            {
                const TouchSample* b = B.Back(kb);
                if (!b) break;
                f = std::min(a->time, b->time);
                // Once both samples lie before the window the walk ends; f is then already old
                // enough for the final test.
                if (a->time < from && b->time < from) break;
                float theta = 0;
                if (PairAngle(*a, *b, theta))
                {
                    if (first)
                        first = false;
                    else
                    {
                        const float d = WrapAngle(theta - previous);
                        // A step that would carry the sum across zero means the turn changed
                        // direction, and the walk stops there.
                        if ((sum > 0 && sum + d < 0) || (sum < 0 && sum + d > 0)) break;
                        sum += d;
                    }
                    previous = theta;
                }
                // Steps back in whichever ring has the newer sample, so that the compared samples
                // stay close in time. Equal times move both.
                if (a->time > b->time)
                    ++ka;
                else if (b->time > a->time)
                    ++kb;
                else
                {
                    ++ka;
                    ++kb;
                }
            }
            // f is the oldest time reached. If a ring ran out or the direction changed inside the
            // window, f is later than `from` and no gesture starts. Only the size of the sum
            // counts, as it was gathered backwards.
            if (!(f <= from && std::fabs(sum) > s.rotateAngle / kDegrees)) return;
            auto g = std::make_unique<CGestureRotate>();
            g->trackerA = A.id;
            g->trackerB = B.id;
            Append(std::move(g), now);
        });
}

void UpdateTrackers(int64_t now)
{
    // Removal comes before marking, so a tracker that ends in this update survives it. Pinch and
    // rotate then still find its last position for their end events.
    std::erase_if(g_trackers, [](const std::unique_ptr<TouchTracker>& t) { return t->ended; });
    for (auto& t : g_trackers)
    {
        if (Held(t->device))
            t->AddSample(now, Device_GetRawX(t->device), Device_GetRawY(t->device));
        else
        {
            t->ended = true;
            t->endTime = now;
        }
    }
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
    {
        if (!Held(d)) continue;
        if (std::any_of(g_trackers.begin(), g_trackers.end(),
                        [&](const std::unique_ptr<TouchTracker>& t) { return t->device == d; }))
            continue;
        auto t = std::make_unique<TouchTracker>();
        t->device = d;
        t->id = g_nextTrackerId++;
        t->AddSample(now, Device_GetRawX(d), Device_GetRawY(d));
        // Taken after AddSample so that it includes the inch values DetectPinch measures from.
        t->start = *t->Back(0);
        g_trackers.push_back(std::move(t));
    }
}

// Negative map handles are skipped. Clearing happens at the start of the next update, so maps live
// on for a while after their events.
void ClearQueue()
{
    for (GestureEvent& e : g_queue)
        if (e.map >= 0) Input_DestroyMap(e.map);
    g_queue.clear();
}

// Each event goes first to the instances under the gesture and then to the listed handlers of the
// global form, whatever their position. g_EventData holds the map during both and is -1
// afterwards.
void Dispatch()
{
    for (const GestureEvent& e : g_queue)
    {
        const uint64_t pass = Instance_TakeEventPass();
        g_EventData = e.map;
        for (int32_t id : e.instances)
        {
            CInstance* i = id >= 0 ? Instance_Find(id) : nullptr;
            // Ids are resolved again here because earlier handlers may have destroyed instances.
            // Those created after this pass began are skipped.
            if (!i || !i->IsLive() || i->m_creationPass > pass) continue;
            // The list is a union over several event kinds, so an instance in it need not handle
            // this one.
            if (!i->m_pObject || !i->m_pObject->HasEvent(uint32_t(kGesture), e.kind)) continue;
            PerformEventForInstance(i, i, kGesture, e.kind);
        }
        Event_ForEachListedIn(pass, kGesture, e.kind + GESTURE_GLOBAL_OFFSET,
                              [&](CInstance* i, const CObject* listed, const CEvent* handler)
                              { PerformListedEvent(i, listed, handler, kGesture, e.kind + GESTURE_GLOBAL_OFFSET); });
        g_EventData = -1;
    }
}

int32_t CountHandlers()
{
    int32_t total = 0;
    for (int32_t k = 0; k < GESTURE_KIND_COUNT; ++k)
        total +=
            EventList_Count(uint32_t(kGesture), k) + EventList_Count(uint32_t(kGesture), k + GESTURE_GLOBAL_OFFSET);
    return total;
}

} // namespace

void Gesture_Update()
{
    if (!g_RoomLayersEnabled) return;
    // Counted once and kept until Gesture_Shutdown or Gesture_Reset. Without any handler no touch
    // is tracked at all.
    if (g_handlerCount < 0) g_handlerCount = CountHandlers();
    if (g_handlerCount == 0) return;
    ClearQueue();
    const int64_t now = Timing_GetMicroseconds();
    // Must run before the gestures are processed, since pinch and rotate read the newest samples
    // and the ended marks.
    UpdateTrackers(now);
    std::vector<CGesture*> finished;
    // An index loop with size() read anew each time, because Process may append. A gesture
    // appended on the way is processed in the same update, so a quick release can go from
    // CGestureUnknown to a Tap event at once.
    for (size_t n = 0; n < g_gestures.size(); ++n)
    {
        CGesture* g = g_gestures[n].get();
        g->Process(now);
        g->lastProcessed = now;
        if (g->state == -1) finished.push_back(g);
    }
    Dispatch();
    // Finished gestures go before the ownership test below; otherwise a finger still down would
    // look owned and wait another update for its new CGestureUnknown.
    std::erase_if(g_gestures, [&](const std::unique_ptr<CGesture>& g)
                  { return std::find(finished.begin(), finished.end(), g.get()) != finished.end(); });
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
    {
        if (!Held(d)) continue;
        if (std::any_of(g_gestures.begin(), g_gestures.end(),
                        [&](const std::unique_ptr<CGesture>& g) { return g->OwnsTouch(d); }))
            continue;
        const int32_t x = Device_GetRawX(d), y = Device_GetRawY(d);
        CGestureUnknown* g = AppendSingle<CGestureUnknown>(d, x, y, x, y, now);
        g->previousX = g->previousY = 0;
    }
    // Detection comes last, so a new pinch or rotate sends its start event in the next update.
    DetectPinch(now);
    DetectRotate(now);
}

// Drops the running gestures without sending their end events. Settings and id counters are kept.
void Gesture_Shutdown()
{
    g_gestures.clear();
    ClearQueue();
    g_trackers.clear();
    // The next game counts its own gesture handlers.
    g_handlerCount = -1;
}

// Goes further than Gesture_Shutdown: ids start at 0 again and the settings return to their
// defaults.
void Gesture_Reset()
{
    Gesture_Shutdown();
    g_trackers.clear();
    g_nextTrackerId = g_nextGestureId = 0;
    g_handlerCount = -1;
    g_GestureSettings = GestureSettings();
}

int32_t Gesture_ActiveCount()
{
    return int32_t(g_gestures.size());
}

int32_t Gesture_TrackerCount()
{
    return int32_t(g_trackers.size());
}
