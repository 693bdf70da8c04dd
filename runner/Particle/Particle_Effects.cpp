// The built-in effect recipes and their shared types and systems.
#include "Particle/Particle_Effects.h"

#include "Particle/Particle_Layers.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Base/Pacing.h"
#include "Support/Support_Random.h"

#include <cmath>

namespace
{

constexpr int32_t kTypeCount = 35;
int32_t g_below = -1, g_above = -1;
int32_t g_types[kTypeCount];

// The first type of each kind in the creation order: explosion (spray and centre per size), then three per kind.
int32_t KindType(EffectKind kind, int32_t size)
{
    if (kind == EffectKind::Explosion) return g_types[2 * size];
    if (kind == EffectKind::Rain) return g_types[33];
    if (kind == EffectKind::Snow) return g_types[34];
    if (kind == EffectKind::Firework) size = 1; // one type serves every size
    return g_types[6 + 3 * (int32_t(kind) - 1) + size];
}

int32_t Steps(float steps, float f)
{
    return int32_t(std::nearbyint(steps / f));
}

void Life(int32_t t, float min, float max, float f)
{
    ParticleType_SetLife(t, Steps(min, f), Steps(max, f));
}

void Spin(int32_t t)
{
    ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
}

template <class T> T BySize(int32_t size, T small, T medium, T large)
{
    return size == 0 ? small : size == 2 ? large : medium;
}

void Explosion(int32_t system, float x, float y, int32_t s, int32_t colour, float f)
{
    const float size = BySize(s, 0.1f, 0.3f, 0.4f);
    int32_t t = g_types[2 * s];
    ParticleType_SetShape(t, int32_t(ParticleShape::Explosion));
    ParticleType_SetSize(t, size, size, BySize(s, 0.05f, 0.1f, 0.2f) * f, 0);
    Spin(t);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    const float speed = BySize(s, 2.0f, 4.0f, 7.0f) * f;
    ParticleType_SetSpeed(t, speed, speed, BySize(s, -0.1f, -0.18f, -0.2f) * f, 0);
    ParticleType_SetAlpha2(t, 0.6f, 0);
    Life(t, BySize(s, 10.0f, 12.0f, 15.0f), BySize(s, 15.0f, 17.0f, 20.0f), f);
    ParticleSystem_CreateParticlesColour(system, x, y, t, colour, 20);

    t = g_types[2 * s + 1];
    ParticleType_SetShape(t, int32_t(ParticleShape::Explosion));
    ParticleType_SetSize(t, size, size, BySize(s, 0.1f, 0.2f, 0.4f) * f, 0);
    Spin(t);
    ParticleType_SetAlpha2(t, 0.8f, 0);
    const float life = BySize(s, 15.0f, 17.0f, 20.0f);
    Life(t, life, life, f);
    ParticleSystem_CreateParticlesColour(system, x, y, t, 0, 1);
}

void Ring(int32_t system, float x, float y, int32_t s, int32_t colour, float f, bool ellipse)
{
    const int32_t t = KindType(ellipse ? EffectKind::Ellipse : EffectKind::Ring, s);
    ParticleType_SetShape(t, int32_t(ParticleShape::Ring));
    ParticleType_SetAlpha2(t, 1, 0);
    const float increment = ellipse ? BySize(s, 0.2f, 0.35f, 0.6f) : BySize(s, 0.15f, 0.25f, 0.4f);
    ParticleType_SetSize(t, 0, 0, increment * f, 0);
    Life(t, BySize(s, 10.0f, 13.0f, 18.0f), BySize(s, 12.0f, 15.0f, 20.0f), f);
    if (ellipse) ParticleType_SetScale(t, 1, 0.5f);
    ParticleSystem_CreateParticlesColour(system, x, y, t, colour, 1);
}

void Firework(int32_t system, float x, float y, int32_t s, int32_t colour, float f)
{
    const int32_t t = KindType(EffectKind::Firework, s);
    ParticleType_SetShape(t, int32_t(ParticleShape::Flare));
    ParticleType_SetSize(t, 0.1f, 0.2f, 0, 0);
    ParticleType_SetSpeed(t, 0.5f * f, BySize(s, 3.0f, 6.0f, 8.0f) * f, 0, 0);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    ParticleType_SetAlpha2(t, 1, 0.4f);
    Life(t, BySize(s, 15.0f, 20.0f, 30.0f), BySize(s, 25.0f, 30.0f, 40.0f), f);
    ParticleType_SetGravity(t, BySize(s, 0.1f, 0.15f, 0.17f) * f, 270);
    ParticleSystem_CreateParticlesColour(system, x, y, t, colour, BySize(s, 75, 150, 250));
}

void Smoke(int32_t system, float x, float y, int32_t s, int32_t colour, float f, bool up)
{
    const int32_t t = KindType(up ? EffectKind::SmokeUp : EffectKind::Smoke, s);
    ParticleType_SetShape(t, int32_t(ParticleShape::Explosion));
    ParticleType_SetSize(t, BySize(s, 0.2f, 0.4f, 0.4f), BySize(s, 0.4f, 0.7f, 1.0f), -0.01f * f, 0);
    ParticleType_SetAlpha2(t, 0.4f, 0);
    const float life = BySize(s, 25.0f, 30.0f, 50.0f);
    Life(t, life, life, f);
    if (up)
    {
        ParticleType_SetSpeed(t, BySize(s, 3.0f, 5.0f, 6.0f) * f, BySize(s, 4.0f, 6.0f, 7.0f) * f, 0, 0);
        ParticleType_SetDirection(t, 90, 90, 0, 0);
    }
    const int32_t h = BySize(s, 5, 15, 30), count = BySize(s, 6, 11, 16);
    for (int32_t i = 0; i < count; ++i)
    {
        const float dy = float(Random_Int(2 * h)), dx = float(Random_Int(2 * h));
        ParticleSystem_CreateParticlesColour(system, x - float(h) + dx, y - float(h) + dy, t, colour, 1);
    }
}

void Star(int32_t system, float x, float y, int32_t s, int32_t colour, float f, EffectKind kind)
{
    const int32_t t = KindType(kind, s);
    const ParticleShape shape = kind == EffectKind::Star    ? ParticleShape::Star
                                : kind == EffectKind::Spark ? ParticleShape::Spark
                                                            : ParticleShape::Flare;
    ParticleType_SetShape(t, int32_t(shape));
    const float size = BySize(s, 0.4f, 0.75f, 1.2f);
    // The small star keeps its historical range 0.4..0.3, which draws nothing and gives 0.4.
    const float max = kind == EffectKind::Star && s == 0 ? 0.3f : size;
    ParticleType_SetSize(t, size, max, BySize(s, -0.02f, -0.03f, -0.04f) * f, 0);
    Spin(t);
    const float life = BySize(s, 20.0f, 25.0f, 30.0f);
    Life(t, life, life, f);
    ParticleSystem_CreateParticlesColour(system, x, y, t, colour, 1);
}

void Cloud(int32_t system, float x, float y, int32_t s, int32_t colour, float f)
{
    const int32_t t = KindType(EffectKind::Cloud, s);
    ParticleType_SetShape(t, int32_t(ParticleShape::Explosion));
    const float size = BySize(s, 2.0f, 4.0f, 8.0f);
    ParticleType_SetSize(t, size, size, 0, 0);
    ParticleType_SetScale(t, 1, 0.5f);
    ParticleType_SetAlpha3(t, 0, 0.3f, 0);
    Life(t, 100, 100, f);
    ParticleSystem_CreateParticlesColour(system, x, y, t, colour, 1);
}

// Rain and snow fall over the whole room; the position arguments are not used.
void Weather(int32_t system, int32_t s, int32_t colour, float f, bool snow)
{
    const CRoom* room = Room_Current;
    if (!room) return;
    const int32_t t = KindType(snow ? EffectKind::Snow : EffectKind::Rain, s);
    const double widen = double(1.2f);
    if (snow)
    {
        ParticleType_SetShape(t, int32_t(ParticleShape::Snow));
        ParticleType_SetSize(t, 0.1f, 0.25f, 0, 0);
        ParticleType_SetAlpha1(t, 0.6f);
        Spin(t);
        ParticleType_SetSpeed(t, 2.5f * f, 3.0f * f, 0, 0);
        ParticleType_SetDirection(t, 240, 300, 0, 20);
    }
    else
    {
        ParticleType_SetShape(t, int32_t(ParticleShape::Line));
        ParticleType_SetSize(t, 0.2f, 0.3f, 0, 0);
        ParticleType_SetOrientation(t, 0, 0, 0, 0, true);
        ParticleType_SetSpeed(t, 7.0f * f, 7.0f * f, 0, 0);
        ParticleType_SetDirection(t, 260, 260, 0, 0);
        ParticleType_SetAlpha1(t, 0.4f);
    }
    const int32_t life = int32_t(std::nearbyint(double(room->height) * (snow ? 0.5 : 0.2) / double(f)));
    ParticleType_SetLife(t, life, life);
    const int32_t count = snow ? BySize(s, 1, 3, 7) : BySize(s, 2, 5, 9);
    for (int32_t i = 0; i < count; ++i)
    {
        double x = double(room->width) * Random_Real(1.0) * widen;
        if (snow) x -= 60.0;
        const double y = Random_Real(20.0) - 30.0;
        ParticleSystem_CreateParticlesColour(system, float(x), float(y), t, colour, 1);
    }
}

} // namespace

float Effect_SpeedFactor()
{
    int32_t g;
    if (g_RoomLayersEnabled)
        g = int32_t(g_FrameRateTimer.GetFPS());
    else if (Room_Current)
        g = Room_Current->speed;
    else
        return 1.0f;
    const double fps = g_FrameLoop.fps;
    if (g <= 30 || fps <= 30.0) return 1.0f;
    return double(g) / fps < 1.2 ? 30.0f / float(g) : float(30.0 / fps);
}

void Effect_SetupTypes()
{
    if (!ParticleSystem_Exists(g_below))
    {
        g_below = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(g_below, g_RoomLayersEnabled ? 50.0f : 100000.0f);
    }
    if (!ParticleSystem_Exists(g_above))
    {
        g_above = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(g_above, g_RoomLayersEnabled ? -15000.0f : -100000.0f);
    }
    if (g_ParticleEffectTypesMade) return;
    for (int32_t& t : g_types)
        t = ParticleType_Create();
    g_ParticleEffectTypesMade = true;
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour)
{
    Effect_SetupTypes();
    const int32_t system = below ? g_below : g_above;
    const int32_t s = size == 0 ? 0 : size == 2 ? 2 : 1;
    const float f = Effect_SpeedFactor();
    switch (EffectKind(kind))
    {
    case EffectKind::Explosion:
        Explosion(system, x, y, s, colour, f);
        break;
    case EffectKind::Ring:
        Ring(system, x, y, s, colour, f, false);
        break;
    case EffectKind::Ellipse:
        Ring(system, x, y, s, colour, f, true);
        break;
    case EffectKind::Firework:
        Firework(system, x, y, s, colour, f);
        break;
    case EffectKind::Smoke:
        Smoke(system, x, y, s, colour, f, false);
        break;
    case EffectKind::SmokeUp:
        Smoke(system, x, y, s, colour, f, true);
        break;
    case EffectKind::Star:
    case EffectKind::Spark:
    case EffectKind::Flare:
        Star(system, x, y, s, colour, f, EffectKind(kind));
        break;
    case EffectKind::Cloud:
        Cloud(system, x, y, s, colour, f);
        break;
    case EffectKind::Rain:
        Weather(system, s, colour, f, false);
        break;
    case EffectKind::Snow:
        Weather(system, s, colour, f, true);
        break;
    default:
        break;
    }
}

void Effect_ClearAll()
{
    ParticleSystem_ClearParticles(g_below);
    ParticleSystem_ClearParticles(g_above);
}

void Effect_ForgetSystems()
{
    g_below = g_above = -1;
}

int32_t Effect_BelowSystem()
{
    return g_below;
}

int32_t Effect_AboveSystem()
{
    return g_above;
}

int32_t Effect_Type(int32_t n)
{
    return g_ParticleEffectTypesMade && n >= 0 && n < kTypeCount ? g_types[n] : -1;
}
