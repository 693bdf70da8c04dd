// Scaffold of the physics subsystem (worlds, bodies, joints): what rooms and the main loop need of it.
#pragma once

#include <cstdint>

class CRoom;
class CPhysicsWorld;

// The default: no world, and the debug console says once that physics is not available.
CPhysicsWorld* PhysicsScaffold_NoWorld(CRoom* room, float pixelsToMetres, int32_t stepsPerSecond, int32_t gravityX,
                                       int32_t gravityY);

// The defaults of a room's copy and release: a room can hold no world without physics, so reaching them says so.
void PhysicsScaffold_CopyWorld(CRoom* room, const CRoom& source);
void PhysicsScaffold_DeleteWorld(CRoom* room);

struct PhysicsScaffold
{
    // A room with a physics world was loaded: the world with its scale (metres per pixel), its steps per second and
    // its gravity. Null when no world can be made; the room then moves its instances by the ordinary motion.
    CPhysicsWorld* (*createWorld)(CRoom* room, float pixelsToMetres, int32_t stepsPerSecond, int32_t gravityX,
                                  int32_t gravityY) = &PhysicsScaffold_NoWorld;
    // A room copied from one with a world gets a copy of it; a room that is freed deletes its world (and clears
    // physicsWorld).
    void (*copyWorld)(CRoom* room, const CRoom& source) = &PhysicsScaffold_CopyWorld;
    void (*deleteWorld)(CRoom* room) = &PhysicsScaffold_DeleteWorld;
};
extern PhysicsScaffold g_PhysicsScaffold;

// Puts the default back into every null hook.
void PhysicsScaffold_Install();
