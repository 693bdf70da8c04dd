// The keyboard and mouse event passes.
#include "Input/IO_EventPasses.h"

#include "Input/Gesture.h"
#include "Input/IO_Input.h"
#include "Instance/Instance.h"
#include "Room/Room_Class.h"
#include "Run/Run_Events.h"
#include "Run/Run_EventsPass.h"
#include "Run/Run_FrameState.h"

namespace
{

constexpr int32_t kKeyboard = int32_t(EventType::Keyboard), kKeyPress = int32_t(EventType::KeyPress),
                  kKeyRelease = int32_t(EventType::KeyRelease), kMouse = int32_t(EventType::Mouse);

// Mouse subtypes.
constexpr int32_t kNoButton = 3, kEnter = 10, kLeave = 11, kGlobalPress = 12, kGlobalRelease = 13, kWheelUp = 60,
                  kWheelDown = 61;

int32_t g_roomMouseX = 0, g_roomMouseY = 0;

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

// Marks each instance of the event's objects once per pass with the pointer-over test.
void TestPointerOver(uint64_t pass, int32_t subtype)
{
    for (int32_t k = 0; k < EventList_Count(uint32_t(kMouse), subtype); ++k)
    {
        const CObject* object = Object_Get(EventList_Items(uint32_t(kMouse), subtype)[k]);
        if (!object) continue;
        for (CInstanceNode* n = object->ownInstances.Head(); n; n = n->next)
        {
            CInstance* i = n->instance;
            if (!i->IsLive() || i->m_creationPass >= pass) continue;
            i->m_creationPass = pass; // tested: the other list's walk leaves it alone
            const uint16_t now = PointerOver(i) ? 1 : 2;
            i->m_mouseOverState = uint16_t((((i->m_mouseOverState & 3) ^ now) << 2) | now);
        }
    }
}

void DeliverWhere(int32_t subtype, uint16_t bits)
{
    Event_ForEachListed(kMouse, subtype,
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
    Event_ForEachListed(kMouse, n,
                        [&](CInstance* i, const CObject* listed, const CEvent* handler)
                        {
                            if (PointerOver(i)) PerformListedEvent(i, listed, handler, kMouse, n);
                        });
}

void Event_MouseEnterLeave()
{
    if (EventList_Count(uint32_t(kMouse), kEnter) == 0 && EventList_Count(uint32_t(kMouse), kLeave) == 0) return;
    const uint64_t pass = Instance_TakeEventPass();
    TestPointerOver(pass, kEnter);
    TestPointerOver(pass, kLeave);
    DeliverWhere(kEnter, 4 | 1);
    DeliverWhere(kLeave, 8 | 2);
}

void Event_MousePass()
{
    RunPhaseMarker marker(9);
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
