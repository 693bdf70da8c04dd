// What instances and rooms use of the physics world; the physics subsystem installs the hooks.
#pragma once

class CInstance;
class CRoom;

// Each member is skipped while null.
struct InstancePhysicsHooks
{
    // Makes the instance's body in the room's world when its object uses physics.
    void (*createBody)(CInstance* instance, CRoom* room) = nullptr;
    // Removes the instance's body from its world and clears m_pPhysicsObject.
    void (*destroyBody)(CInstance* instance) = nullptr;
};
extern InstancePhysicsHooks g_InstancePhysicsHooks;
