// The physics scaffold's defaults.
#include "Scaffold/Scaffold_Physics.h"

#include "Scaffold/Scaffold.h"

// Holds the physics hooks, whose defaults make, copy and delete no world. They report under one
// name, so after a refused creation the copy and delete messages no longer print until the reports
// are reset.
PhysicsScaffold g_PhysicsScaffold;

CPhysicsWorld* PhysicsScaffold_NoWorld(CRoom*, float, int32_t, int32_t, int32_t)
{
    Scaffold_Missing("Physics", "a room asks for a physics world; its instances move by the ordinary motion");
    // Null tells the caller that the room has no world.
    return nullptr;
}

void PhysicsScaffold_CopyWorld(CRoom*, const CRoom&)
{
    Scaffold_Missing("Physics", "a room's physics world cannot be copied");
}

void PhysicsScaffold_DeleteWorld(CRoom*)
{
    Scaffold_Missing("Physics", "a room's physics world cannot be deleted");
}

void PhysicsScaffold_Install()
{
    // Hooks that are already set are kept.
    if (!g_PhysicsScaffold.createWorld) g_PhysicsScaffold.createWorld = &PhysicsScaffold_NoWorld;
    if (!g_PhysicsScaffold.copyWorld) g_PhysicsScaffold.copyWorld = &PhysicsScaffold_CopyWorld;
    if (!g_PhysicsScaffold.deleteWorld) g_PhysicsScaffold.deleteWorld = &PhysicsScaffold_DeleteWorld;
}
