// The particle family of built-ins.
#pragma once

// Registers the part_* built-ins and the built-in effects; the three layer members only in games whose rooms use
// layers.
void Particle_RegisterBuiltins();
