// The keyboard and mouse event passes.
#include "Input/IO_EventPasses.h"

#include "Input/Gesture.h"
#include "Input/IO_Input.h"
#include "Instance/Instance.h"
#include "Room/Room_Class.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_DispatchPass.h"
#include "Base/FrameState.h"
#include "Base/ProfileMarkers.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr int32_t kKeyboard = int32_t(EventType::Keyboard), kKeyPress = int32_t(EventType::KeyPress),
                  kKeyRelease = int32_t(EventType::KeyRelease), kMouse = int32_t(EventType::Mouse);

// Mouse subtypes.
constexpr int32_t kNoButton = 3, kEnter = 10, kLeave = 11, kGlobalPress = 12, kGlobalRelease = 13, kWheelUp = 60,
                  kWheelDown = 61;

int32_t g_roomMouseX = 0, g_roomMouseY = 0;

// The walk of the mouse events: for every object of the event list of (mouse, subtype), its own instances that are
// live and were made no later than `pass`, visit(instance, object, the object's handler). The next instance is taken
// before the visit, and the list is read again for each object, since a handler may rebuild the event lists. Unlike
// the walk that runs every instance's handler, it fetches no members ahead: most instances it visits run nothing.
template <class Visit> void ForEachListedIn(uint64_t pass, int32_t subtype, Visit&& visit)
{
    for (int32_t k = 0; k < EventList_Count(uint32_t(kMouse), subtype); ++k)
    {
        const CObject* object = Object_Get(EventList_Items(uint32_t(kMouse), subtype)[k]);
        if (!object) continue;
        const CEvent* handler = object->GetEvent(uint32_t(kMouse), subtype);
        for (CInstance* instance : object->ownInstances.Instances())
            if (instance->IsLive() && instance->m_creationPass <= pass) visit(instance, object, handler);
    }
}

// The same with a pass counter of its own (none is taken when no object handles the event).
template <class Visit> void ForEachListed(int32_t subtype, Visit&& visit)
{
    if (EventList_Count(uint32_t(kMouse), subtype) == 0) return;
    ForEachListedIn(Instance_TakeEventPass(), subtype, visit);
}

bool PointerOver(CInstance* instance)
{
    return instance->CollisionPoint(float(g_roomMouseX), float(g_roomMouseY), true);
}

void HeldButtonEvents()
{
    bool any = false;
    for (int32_t b = 1; b <= 3; ++b)
        if (IO_MouseButtonDown(b, 0) || IO_MouseButtonPressed(b, 0))
        {
            Event_MouseAtPointer(b - 1);
            Event_MouseToAll(b + 49);
            any = true;
        }
    if (!any) Event_MouseAtPointer(kNoButton);
}

// What the pointer tests of the enter and leave events found: whether code may have run during them (a skeleton's
// pose can run its animation events), and whether any instance the deliveries would visit is due an enter or a leave.
struct PointerTests
{
    bool codeMayRun = false;
    bool enterDue = false;
    bool leaveDue = false;

    void Note(uint16_t state)
    {
        enterDue |= (state & (4 | 1)) == (4 | 1);
        leaveDue |= (state & (8 | 2)) == (8 | 2);
    }
};

// Marks each instance of the event's objects once per pass with the pointer-over test. An object in `skip` had all its
// instances marked by the other list's walk: while no code has run since, its walk would find nothing to do.
void TestPointerOver(uint64_t pass, int32_t subtype, PointerTests& tests, const std::vector<uint8_t>* skip)
{
    for (int32_t k = 0; k < EventList_Count(uint32_t(kMouse), subtype); ++k)
    {
        const CObject* object = Object_Get(EventList_Items(uint32_t(kMouse), subtype)[k]);
        if (!object) continue;
        if (skip && !tests.codeMayRun && size_t(object->index) < skip->size() && (*skip)[size_t(object->index)])
            continue;
        for (CInstance* i : object->ownInstances.Instances())
        {
            if (!i->IsLive()) continue;
            if (i->m_creationPass >= pass)
            {
                // Not tested now (tested already, or made since the last pass): delivered on the state it has.
                tests.Note(i->m_mouseOverState);
                continue;
            }
            i->m_creationPass = pass; // tested: the other list's walk leaves it alone
            const uint16_t now = PointerOver(i) ? 1 : 2;
            // Only a skeleton the test poses runs code (animation events), and it stays with the instance.
            if (i->m_pSkeleton) tests.codeMayRun = true;
            i->m_mouseOverState = uint16_t((((i->m_mouseOverState & 3) ^ now) << 2) | now);
            tests.Note(i->m_mouseOverState);
        }
    }
}

// The event to the instances whose pointer state has all of `bits`. The pass is taken even when `due` says no
// instance can match and the walk is left out.
void DeliverWhere(int32_t subtype, uint16_t bits, bool due)
{
    if (EventList_Count(uint32_t(kMouse), subtype) == 0) return;
    const uint64_t pass = Instance_TakeEventPass();
    if (!due) return;
    ForEachListedIn(pass, subtype,
                    [&](CInstance* i, const CObject* listed, const CEvent* handler)
                    {
                        if ((i->m_mouseOverState & bits) == bits)
                            PerformListedEvent(i, listed, handler, kMouse, subtype);
                    });
}

} // namespace

void Event_KeyboardPass()
{
    const InputState& s = g_InputState;
    bool any = s.anyKeyDown || s.anyKeyPressed, pressed = s.anyKeyPressed, released = s.anyKeyReleased;
    for (int32_t k = 8; k < IO_KEY_COUNT; ++k)
    {
        if (IO_KeyDown(k) || IO_KeyPressed(k))
        {
            Event_PerformToAll(kKeyboard, k);
            any = true;
            if (IO_KeyPressed(k))
            {
                Event_PerformToAll(kKeyPress, k);
                pressed = true;
            }
        }
        if (IO_KeyReleased(k))
        {
            Event_PerformToAll(kKeyRelease, k);
            released = true;
        }
    }
    Event_PerformToAll(kKeyboard, any ? 1 : 0);
    Event_PerformToAll(kKeyPress, pressed ? 1 : 0);
    Event_PerformToAll(kKeyRelease, released ? 1 : 0);
}

void Event_MouseToAll(int32_t n)
{
    Event_PerformToAll(kMouse, n);
}

void Event_MouseAtPointer(int32_t n)
{
    ForEachListed(n,
                  [&](CInstance* i, const CObject* listed, const CEvent* handler)
                  {
                      if (PointerOver(i)) PerformListedEvent(i, listed, handler, kMouse, n);
                  });
}

void Event_MouseEnterLeave()
{
    if (EventList_Count(uint32_t(kMouse), kEnter) == 0 && EventList_Count(uint32_t(kMouse), kLeave) == 0) return;
    const uint64_t pass = Instance_TakeEventPass();
    PointerTests tests;
    TestPointerOver(pass, kEnter, tests, nullptr);
    // With no code run by the enter list's tests, the leave list's walk skips the objects that list had.
    static std::vector<uint8_t> tested;
    const int32_t enterCount = tests.codeMayRun ? 0 : EventList_Count(uint32_t(kMouse), kEnter);
    for (int32_t k = 0; k < enterCount; ++k)
    {
        const int32_t index = EventList_Items(uint32_t(kMouse), kEnter)[k];
        if (index < 0) continue;
        if (size_t(index) >= tested.size()) tested.resize(size_t(index) + 1);
        tested[size_t(index)] = 1;
    }
    TestPointerOver(pass, kLeave, tests, tests.codeMayRun ? nullptr : &tested);
    std::fill(tested.begin(), tested.end(), uint8_t(0));
    // Without code run since the tests, the instances the deliveries visit are the ones noted: a delivery none of them
    // is due walks nothing. Enter handlers may change anything the leave delivery sees.
    DeliverWhere(kEnter, 4 | 1, tests.codeMayRun || tests.enterDue);
    DeliverWhere(kLeave, 8 | 2, tests.codeMayRun || tests.enterDue || tests.leaveDue);
}

void Event_MousePass()
{
    ProfileMarker marker(PROFILE_ENGINE, 9);
    Gesture_Update();
    g_roomMouseX = int32_t(Mouse_GetRoomX(0));
    g_roomMouseY = int32_t(Mouse_GetRoomY(0));
    const bool oldFormat = !g_RoomLayersEnabled;
    if (oldFormat) HeldButtonEvents();
    for (int32_t b = 1; b <= 3; ++b)
        if (IO_MouseButtonPressed(b, 0))
        {
            Event_MouseAtPointer(b + 3);
            Event_MouseToAll(kGlobalPress);
            Event_MouseToAll(b + 52);
        }
    if (!oldFormat) HeldButtonEvents();
    for (int32_t b = 1; b <= 3; ++b)
        if (IO_MouseButtonReleased(b, 0))
        {
            Event_MouseAtPointer(b + 6);
            Event_MouseToAll(kGlobalRelease);
            Event_MouseToAll(b + 55);
        }
    Event_MouseEnterLeave();
    if (IO_WheelUp(0)) Event_MouseToAll(kWheelUp);
    if (IO_WheelDown(0)) Event_MouseToAll(kWheelDown);
}
