/*
 * Holds the one global event context; nested scopes each save the whole of it and restore in
 * reverse order.
 */
#include "VM/VM_EventContext.h"

RunEventContext g_CurrentEvent;
int32_t g_EventData = -1;

RunEventScope::RunEventScope(int32_t type, int32_t number, int32_t object)
    : m_saved(g_CurrentEvent), m_savedHeld(g_MemberPlacementHeld)
{
    g_MemberPlacementHeld = type == 0; // a Create event
    g_CurrentEvent.type = type;
    g_CurrentEvent.number = number;
    g_CurrentEvent.object = object;
}
