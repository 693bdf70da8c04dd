// The particle family of built-ins: part_type_*, part_system_*, part_particles_*, part_emitter_* and the built-in
// effects, registered after "Particle..".
#include "Particle/Particle_Builtins.h"

#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Effects.h"
#include "Particle/Particle_Layers.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

#include "Graphics/Graphics_Builtins.h"
#include "Room/Room_LayerBuiltinsCommon.h"
#include "DataFile/LoadedGame.h"

namespace
{

inline int32_t I(RValue* args, int argc, int n)
{
    return ArgInt(args, argc, n);
}
inline float F(RValue* args, int argc, int n)
{
    return ArgFloat(args, argc, n);
}
inline bool B(RValue* args, int argc, int n)
{
    return ArgBool(args, argc, n);
}

#define PART_ARGS RValue &result, QoObjectBase *, QoObjectBase *, int argc, RValue *args
#define PART_UNUSED (void)result, (void)argc, (void)args

// The layer an argument names (id, or name when a string) in the target room of the layer built-ins.
CLayer* LayerOf(RValue* args, int argc, int n)
{
    return LayerBuiltins::LayerArg(Layer_GetTargetRoom(), Builtin_ArgArray(args, argc, n), n);
}

// ---- Types ----

void part_type_create(PART_ARGS)
{
    PART_UNUSED;
    SetReal(result, ParticleType_Create());
}
void part_type_destroy(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_Destroy(I(args, argc, 0));
}
void part_type_exists(PART_ARGS)
{
    SetReal(result, ParticleType_Exists(I(args, argc, 0)) ? 1 : 0);
}
void part_type_clear(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_Reset(I(args, argc, 0));
}
void part_type_shape(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetShape(I(args, argc, 0), I(args, argc, 1));
}
void part_type_sprite(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetSprite(I(args, argc, 0), I(args, argc, 1), B(args, argc, 2), B(args, argc, 3), B(args, argc, 4));
}
void part_type_size(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetSize(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4));
}
void part_type_scale(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetScale(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
void part_type_life(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetLife(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2));
}
void part_type_step(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetStep(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2));
}
void part_type_death(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetDeath(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2));
}
void part_type_speed(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetSpeed(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4));
}
void part_type_direction(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetDirection(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4));
}
void part_type_orientation(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetOrientation(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3),
                                F(args, argc, 4), B(args, argc, 5));
}
void part_type_gravity(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetGravity(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
void part_type_colour1(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetColour1(I(args, argc, 0), I(args, argc, 1));
}
void part_type_colour2(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetColour2(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2));
}
void part_type_colour3(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetColour3(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3));
}
void part_type_colour_mix(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetColourMix(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2));
}
void part_type_colour_rgb(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetColourRGB(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3), I(args, argc, 4),
                              I(args, argc, 5), I(args, argc, 6));
}
void part_type_colour_hsv(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetColourHSV(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3), I(args, argc, 4),
                              I(args, argc, 5), I(args, argc, 6));
}
void part_type_alpha1(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetAlpha1(I(args, argc, 0), F(args, argc, 1));
}
void part_type_alpha2(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetAlpha2(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
void part_type_alpha3(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetAlpha3(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
}
void part_type_blend(PART_ARGS)
{
    PART_UNUSED;
    ParticleType_SetBlend(I(args, argc, 0), B(args, argc, 1));
}

// ---- Systems ----

void part_system_create(PART_ARGS)
{
    PART_UNUSED;
    SetReal(result, ParticleSystem_Create(-1, true));
}
void part_system_create_layer(PART_ARGS)
{
    CLayer* layer = LayerOf(args, argc, 0);
    const bool persistent = argc > 1 && B(args, argc, 1);
    SetReal(result, layer ? ParticleSystem_Create(layer->id, persistent) : -1);
}
void part_system_destroy(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_Destroy(I(args, argc, 0));
}
void part_system_exists(PART_ARGS)
{
    SetReal(result, ParticleSystem_Exists(I(args, argc, 0)) ? 1 : 0);
}
void part_system_clear(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_Clear(I(args, argc, 0), true);
}
void part_system_draw_order(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_SetDrawOrder(I(args, argc, 0), B(args, argc, 1));
}
void part_system_depth(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_SetDepth(I(args, argc, 0), F(args, argc, 1));
}
void part_system_position(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_SetPosition(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
void part_system_automatic_update(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_SetAutoUpdate(I(args, argc, 0), B(args, argc, 1));
}
void part_system_automatic_draw(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_SetAutoDraw(I(args, argc, 0), B(args, argc, 1));
}
void part_system_update(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_Update(I(args, argc, 0));
}
void part_system_drawit(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_Draw(I(args, argc, 0));
}
void part_system_get_layer(PART_ARGS)
{
    SetReal(result, ParticleSystem_GetLayer(I(args, argc, 0)));
}
void part_system_layer(PART_ARGS)
{
    const int32_t system = I(args, argc, 0);
    if (CLayer* layer = LayerOf(args, argc, 1)) ParticleSystem_SetLayer(system, layer->id);
    SetReal(result, -1);
}

// ---- Particles ----

void part_particles_create(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_CreateParticles(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), I(args, argc, 3),
                                   I(args, argc, 4));
}
void part_particles_create_colour(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_CreateParticlesColour(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), I(args, argc, 3),
                                         I(args, argc, 4), I(args, argc, 5));
}
void part_particles_clear(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_ClearParticles(I(args, argc, 0));
}
void part_particles_count(PART_ARGS)
{
    SetReal(result, ParticleSystem_CountParticles(I(args, argc, 0)));
}

// ---- Emitters ----

void part_emitter_create(PART_ARGS)
{
    SetReal(result, ParticleEmitter_Create(I(args, argc, 0)));
}
void part_emitter_destroy(PART_ARGS)
{
    PART_UNUSED;
    ParticleEmitter_Destroy(I(args, argc, 0), I(args, argc, 1));
}
void part_emitter_destroy_all(PART_ARGS)
{
    PART_UNUSED;
    ParticleEmitter_DestroyAll(I(args, argc, 0));
}
void part_emitter_exists(PART_ARGS)
{
    SetReal(result, ParticleEmitter_Exists(I(args, argc, 0), I(args, argc, 1)) ? 1 : 0);
}
void part_emitter_clear(PART_ARGS)
{
    PART_UNUSED;
    ParticleEmitter_Clear(I(args, argc, 0), I(args, argc, 1));
}
void part_emitter_region(PART_ARGS)
{
    PART_UNUSED;
    ParticleEmitter_SetRegion(I(args, argc, 0), I(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                              F(args, argc, 5), I(args, argc, 6), I(args, argc, 7));
}
void part_emitter_burst(PART_ARGS)
{
    PART_UNUSED;
    ParticleSystem_Emit(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3));
}
void part_emitter_stream(PART_ARGS)
{
    PART_UNUSED;
    ParticleEmitter_SetStream(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3));
}

// ---- Built-in effects ----

void effect_create_below(PART_ARGS)
{
    PART_UNUSED;
    Effect_Create(true, I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), I(args, argc, 3), I(args, argc, 4));
}
void effect_create_above(PART_ARGS)
{
    PART_UNUSED;
    Effect_Create(false, I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), I(args, argc, 3), I(args, argc, 4));
}
void effect_clear(PART_ARGS)
{
    PART_UNUSED;
    Effect_ClearAll();
}

struct Entry
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t count;
    bool layersOnly;
};

// clang-format off
constexpr Entry kEntries[] = {
    {"part_type_create", part_type_create, 0, false},
    {"part_type_destroy", part_type_destroy, 1, false},
    {"part_type_exists", part_type_exists, 1, false},
    {"part_type_clear", part_type_clear, 1, false},
    {"part_type_shape", part_type_shape, 2, false},
    {"part_type_sprite", part_type_sprite, 5, false},
    {"part_type_size", part_type_size, 5, false},
    {"part_type_scale", part_type_scale, 3, false},
    {"part_type_life", part_type_life, 3, false},
    {"part_type_step", part_type_step, 3, false},
    {"part_type_death", part_type_death, 3, false},
    {"part_type_speed", part_type_speed, 5, false},
    {"part_type_direction", part_type_direction, 5, false},
    {"part_type_orientation", part_type_orientation, 6, false},
    {"part_type_gravity", part_type_gravity, 3, false},
    {"part_type_colour1", part_type_colour1, 2, false},
    {"part_type_color1", part_type_colour1, 2, false},
    {"part_type_colour2", part_type_colour2, 3, false},
    {"part_type_color2", part_type_colour2, 3, false},
    {"part_type_colour3", part_type_colour3, 4, false},
    {"part_type_color3", part_type_colour3, 4, false},
    {"part_type_colour_mix", part_type_colour_mix, 3, false},
    {"part_type_color_mix", part_type_colour_mix, 3, false},
    {"part_type_colour_rgb", part_type_colour_rgb, 7, false},
    {"part_type_color_rgb", part_type_colour_rgb, 7, false},
    {"part_type_colour_hsv", part_type_colour_hsv, 7, false},
    {"part_type_color_hsv", part_type_colour_hsv, 7, false},
    {"part_type_alpha1", part_type_alpha1, 2, false},
    {"part_type_alpha2", part_type_alpha2, 3, false},
    {"part_type_alpha3", part_type_alpha3, 4, false},
    {"part_type_blend", part_type_blend, 2, false},
    {"part_system_create", part_system_create, 0, false},
    {"part_system_create_layer", part_system_create_layer, 2, true},
    {"part_system_destroy", part_system_destroy, 1, false},
    {"part_system_exists", part_system_exists, 1, false},
    {"part_system_clear", part_system_clear, 1, false},
    {"part_system_draw_order", part_system_draw_order, 2, false},
    {"part_system_depth", part_system_depth, 2, false},
    {"part_system_position", part_system_position, 3, false},
    {"part_system_automatic_update", part_system_automatic_update, 2, false},
    {"part_system_automatic_draw", part_system_automatic_draw, 2, false},
    {"part_system_update", part_system_update, 1, false},
    {"part_system_drawit", part_system_drawit, 1, false},
    {"part_system_get_layer", part_system_get_layer, 1, true},
    {"part_system_layer", part_system_layer, 2, true},
    {"part_particles_create", part_particles_create, 5, false},
    {"part_particles_create_colour", part_particles_create_colour, 6, false},
    {"part_particles_create_color", part_particles_create_colour, 6, false},
    {"part_particles_clear", part_particles_clear, 1, false},
    {"part_particles_count", part_particles_count, 1, false},
    {"part_emitter_create", part_emitter_create, 1, false},
    {"part_emitter_destroy", part_emitter_destroy, 2, false},
    {"part_emitter_destroy_all", part_emitter_destroy_all, 1, false},
    {"part_emitter_exists", part_emitter_exists, 2, false},
    {"part_emitter_clear", part_emitter_clear, 2, false},
    {"part_emitter_region", part_emitter_region, 8, false},
    {"part_emitter_burst", part_emitter_burst, 4, false},
    {"part_emitter_stream", part_emitter_stream, 4, false},
    {"effect_create_below", effect_create_below, 5, false},
    {"effect_create_above", effect_create_above, 5, false},
    {"effect_clear", effect_clear, 0, false},
};
// clang-format on

} // namespace

void Particle_RegisterBuiltins()
{
    const bool layers = g_LoadedGame.firstPass.header.Version2();
    for (const Entry& e : kEntries)
        if (!e.layersOnly || layers) Builtin_Register(e.name, e.function, e.count);
}
