// Particle systems on room layers: each system owns one particle-system element (games with layers), kept across depth
// changes, layer moves and room changes.
#pragma once

#include <cstdint>

// Stores the depth at once; the element moves to the dynamic layer of that depth at the next pending-work point.
void ParticleSystem_SetDepth(int32_t system, float depth);
// Moves the elements of the systems whose depth changed (Room_ProcessPending) and empties the list.
void ParticleSystem_ApplyPendingDepths();
void ParticleSystem_ApplyDepth(int32_t system);
void ParticleSystem_SetLayer(int32_t system, int32_t layerId);
// The id of the layer holding the system's element; -1 when none.
int32_t ParticleSystem_GetLayer(int32_t system);
// Room end: elements are deleted, non-persistent systems destroyed, named layers remembered.
void ParticleSystem_OnRoomEnd();
// Room start: every system without an element rejoins its remembered layer or the dynamic layer of its depth.
void ParticleSystem_OnRoomStart();

// Used by the system table: a new element for a system being created (layer id -1: the dynamic depth-0 layer of the
// current room). Returns the element id, -1 when it cannot be placed; *depth receives the holding layer's depth when a
// layer id was given.
int32_t ParticleLayers_PlaceNew(int32_t layerId, int32_t system, float* depth);
// Deletes the system's element (when any) and forgets its pending depth move.
void ParticleLayers_RemoveElement(int32_t system);
// After a clear with relayer: an element whose layer is missing or not at depth 0 goes to the dynamic depth-0 layer.
void ParticleLayers_Relayer(int32_t system);
// Forgets the pending list and the remembered names (reset of the whole table).
void ParticleLayers_Reset();
