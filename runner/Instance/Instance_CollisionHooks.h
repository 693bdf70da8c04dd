// What instances, motion and rooms use of the spatial index, collision tracking and the collision queries; the
// collision code installs the hooks.
#pragma once

#include <cstdint>

class CInstance;

// Each member is skipped (or gives the answer noted) while null.
struct InstanceCollisionHooks
{
    // CInstance::MarkCollisionDirty: queue the instance's index entry for a refresh.
    void (*markDirty)(CInstance* instance) = nullptr;
    // Collision_AddInstance and Collision_RemoveInstance.
    void (*addInstance)(CInstance* instance) = nullptr;
    void (*removeInstance)(CInstance* instance) = nullptr;
    // CInstance::UpdateCollisionTreeEntry with the box before the last recomputation (left, top, right, bottom).
    void (*updateTreeEntry)(CInstance* instance, const float oldBox[4]) = nullptr;
    // Collision_AllInTree: the index keeps every instance (null: false).
    bool (*allInTree)() = nullptr;
    // Drops the instance tree (Collision_Tree becomes null) and rebuilds it, keeping (or clearing) the objects'
    // kept-in-tree flags.
    void (*deleteTree)() = nullptr;
    void (*rebuildTree)(bool clearKeptFlags) = nullptr;
    // CInstance::CollisionPoint (null: the point is not in the instance).
    bool (*collisionPoint)(CInstance* instance, float x, float y, bool precise) = nullptr;
    // CInstance::PlaceFree (null: free), CInstance::PlaceEmpty (null: empty), CInstance::InstancePlace (null: none).
    bool (*placeFree)(CInstance* instance, float x, float y) = nullptr;
    bool (*placeEmpty)(CInstance* instance, float x, float y, int32_t target) = nullptr;
    CInstance* (*instancePlace)(CInstance* instance, float x, float y, int32_t target) = nullptr;
};
extern InstanceCollisionHooks g_InstanceCollisionHooks;

// Through the hooks: Collision_AllInTree, Collision_AddInstance, Collision_RemoveInstance.
bool InstanceCollision_AllInTree();
void InstanceCollision_Add(CInstance* instance);
void InstanceCollision_Remove(CInstance* instance);
