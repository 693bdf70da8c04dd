// The built-in effects: ready-made particle recipes drawn into two engine-owned persistent systems.
#pragma once

#include <cstdint>

enum class EffectKind : int32_t
{
    Explosion = 0,
    Ring,
    Ellipse,
    Firework,
    Smoke,
    SmokeUp,
    Star,
    Spark,
    Flare,
    Cloud,
    Rain,
    Snow,
};

// Runs the recipe of the kind (size 0 small, 2 large, else medium) in the below or the above system; any other kind
// creates nothing.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour);
// Makes the two systems when missing and, once until every type is destroyed, the 35 effect types.
void Effect_SetupTypes();
// Empties both systems (effect_clear, and every room start).
void Effect_ClearAll();
// The factor that keeps effects at their pace in games faster than 30 steps per second.
float Effect_SpeedFactor();
// Forgets the two systems' handles (the whole table is being reset).
void Effect_ForgetSystems();
// The handles of the two systems (-1 before the first effect).
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
// The handle of effect type n (0..34) in creation order, -1 before they are made.
int32_t Effect_Type(int32_t n);
