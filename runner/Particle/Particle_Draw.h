// Particle drawing: sprite frames, the game's shape images or the built-in shape textures, additive blending; the
// automatic drawing of systems by layer element or, in rooms without layers, by depth.
#pragma once

#include <cstdint>

// Draws particles from..to (exclusive) by step. A particle whose lifetime is 0 or less stops the drawing; the blend
// mode is normal afterwards.
void ParticleSystem_DrawRange(int32_t system, int32_t from, int32_t to, int32_t step);
// A valid system in its draw order (oldest first unless the order is new to old), whatever its automatic flag.
void ParticleSystem_Draw(int32_t system);
// The same when the system's automatic-draw flag is set (a layer's particle-system element).
void ParticleSystem_DrawIfAuto(int32_t system);

// Rooms without layers: every valid automatically drawn system whose depth is within 0.01 of the depth, in index
// order.
void ParticleSystem_DrawAtDepth(float depth);
// The largest depth among valid automatically drawn systems, and the largest below a depth; PARTICLE_DEPTH_NONE when
// there is none.
float ParticleSystem_GetMaxDepth();
float ParticleSystem_GetNextDepthBelow(float depth);
inline constexpr float PARTICLE_DEPTH_NONE = -1000000000.0f;

// The built-in shape textures (start-up, "Part Create Textures"); their release also forgets the shape images.
void Particle_CreateTextures();
void Particle_FreeTextures();
// Looks up the game's embedded image of each shape (after the data file's chunks are read).
void Particle_FindShapeImages();
