// The phy_ built-in variables: an instance's rigid body read and written in room units (pixels, degrees, steps).
#pragma once

// Hands the getters and setters of the phy_ built-ins to the built-in variable table; call before
// Variable_InitBuiltins. The physics world and bodies are reached through g_PhysicsHooks (Physics/Physics_Hooks.h),
// the room's presence through g_VariableAccessHooks.hasRoom and object names through g_VariableAccessHooks.objectName.
void PhysicsVars_Provide();
