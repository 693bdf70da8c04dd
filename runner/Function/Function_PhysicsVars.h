// The phy_ built-in variables: an instance's rigid body read and written in room units (pixels, degrees, steps).
#pragma once

// Hands the getters and setters of the phy_ built-ins to the built-in variable table; call before
// Variable_InitBuiltins. They read and write the instance's physics object in the current room's world.
void PhysicsVars_Provide();
