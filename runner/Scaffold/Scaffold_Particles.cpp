// The particle scaffold's defaults.
#include "Scaffold/Scaffold_Particles.h"

#include "Scaffold/Scaffold.h"

// Holds the particle hooks; the two drawing defaults only report, while the depth query quietly
// finds no system.
ParticlesScaffold g_ParticlesScaffold;

void ParticlesScaffold_NoDrawIfAuto(int32_t)
{
    Scaffold_Missing("Particles", "particle systems are not drawn");
}

void ParticlesScaffold_NoDrawAtDepth(float)
{
    Scaffold_Missing("Particles", "particle systems are not drawn");
}

float ParticlesScaffold_NoDepthBelow(float)
{
    // The same answer for every depth, so a walk down the depths finds nothing to draw.
    return PARTICLE_DEPTH_NONE;
}

void ParticlesScaffold_Install()
{
    // The defaults come from the struct's own member initialisers.
    ParticlesScaffold d;
    if (!g_ParticlesScaffold.drawIfAuto) g_ParticlesScaffold.drawIfAuto = d.drawIfAuto;
    if (!g_ParticlesScaffold.drawAtDepth) g_ParticlesScaffold.drawAtDepth = d.drawAtDepth;
    if (!g_ParticlesScaffold.nextDepthBelow) g_ParticlesScaffold.nextDepthBelow = d.nextDepthBelow;
}
