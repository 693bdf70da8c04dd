// Scaffold of particle systems: what the room renderer needs of them.
#pragma once

#include <cstdint>

// The defaults: nothing is drawn, and the debug console says once that particles are missing. Without the particle
// subsystem no system can exist, so the depth query finds none.
void ParticlesScaffold_NoDrawIfAuto(int32_t system);
void ParticlesScaffold_NoDrawAtDepth(float depth);
float ParticlesScaffold_NoDepthBelow(float depth);

// The depth the queries give when no automatically drawn system is left.
inline constexpr float PARTICLE_DEPTH_NONE = -1000000000.0f;

struct ParticlesScaffold
{
    // ParticleSystem_DrawIfAuto: a layer's particle-system element draws its system when it is drawn automatically.
    void (*drawIfAuto)(int32_t system) = &ParticlesScaffold_NoDrawIfAuto;
    // ParticleSystem_DrawAtDepth: the automatically drawn systems at that depth (rooms without layers).
    void (*drawAtDepth)(float depth) = &ParticlesScaffold_NoDrawAtDepth;
    // ParticleSystem_GetMaxDepth (depth +infinity) and ParticleSystem_GetNextDepthBelow: the greatest depth of an
    // automatically drawn system below the given one; PARTICLE_DEPTH_NONE when none.
    float (*nextDepthBelow)(float depth) = &ParticlesScaffold_NoDepthBelow;
};
extern ParticlesScaffold g_ParticlesScaffold;

// Puts the default back into every null hook.
void ParticlesScaffold_Install();
