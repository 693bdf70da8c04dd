// The update of many particles against the per-particle rule written out plainly in single precision: every field of
// every survivor, bit for bit, after every step of a long run in which kinds of particle alternate in runs of every
// length, die at the front and in the middle, and count their wiggle phases through many wraps.
#include "ParticleTestSupport.h"

#include "Drawing/Draw_State.h"
#include "Particle/Particle_Internal.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace plain_rule
{

constexpr float kPi = 3.1415927f;

void Turn(float degrees, float& c, float& s)
{
    const float r = degrees * kPi / 180.0f;
    c = std::cos(r);
    s = std::sin(r);
}

// One step of one live particle whose age has just grown, as the type describes it.
void StepByTheRule(Particle& p, const ParticleType& t)
{
    p.xprevious = p.x;
    p.yprevious = p.y;
    p.speed += t.speedIncrement;
    if (p.speed < 0.0f) p.speed = 0.0f;
    p.direction += t.directionIncrement;
    p.angle += t.angleIncrement;
    if (t.directionIncrement != 0.0f)
    {
        if ((p.age + p.randomSeed) % 16 == 0)
            Turn(p.direction, p.directionCos, p.directionSin);
        else
        {
            float tc, ts;
            Turn(t.directionIncrement, tc, ts);
            const float c = p.directionCos, s = p.directionSin;
            p.directionCos = c * tc - s * ts;
            p.directionSin = s * tc + c * ts;
        }
    }
    if (t.gravityAmount != 0.0f)
    {
        float gc, gs;
        Turn(t.gravityDirection, gc, gs);
        const float vx = p.directionCos * p.speed + gc * t.gravityAmount;
        const float vy = -p.directionSin * p.speed - gs * t.gravityAmount;
        if (vx != 0.0f)
        {
            const float a = Particle_Atan2(vy, vx) * 180.0f / kPi;
            p.direction = a <= 0.0f ? -a : 360.0f - a;
        }
        else if (vy > 0.0f)
            p.direction = 270.0f;
        else if (vy < 0.0f)
            p.direction = 90.0f;
        p.direction -= float(int32_t(std::floor(p.direction / 360.0f))) * 360.0f;
        p.speed = std::sqrt(vx * vx + vy * vy);
        if (p.speed > 0.0f)
        {
            p.directionCos = vx / p.speed;
            p.directionSin = -vy / p.speed;
        }
    }
    const float w = Particle_Triangle(float((p.age + 3 * p.randomSeed) % 24) / 6.0f) * t.directionWiggle * kPi / 180.0f;
    const float wc = std::cos(w), ws = std::sin(w);
    const float speed = p.speed + Particle_Triangle(float((p.age + 4 * p.randomSeed) % 20) / 5.0f) * t.speedWiggle;
    p.x += (p.directionCos * wc - p.directionSin * ws) * speed;
    p.y -= (p.directionSin * wc + p.directionCos * ws) * speed;

    p.size += t.sizeIncrement;
    if (p.size < 0.0f) p.size = 0.0f;
    const auto mode = ParticleColourMode(t.colourMode);
    if (mode == ParticleColourMode::Two)
        p.colour = Colour_Merge(t.colour[0], t.colour[1], std::min(1.0f, float(p.age) / float(p.lifetime)));
    else if (mode == ParticleColourMode::Three)
    {
        const float f = std::min(2.0f, 2.0f * float(p.age) / float(p.lifetime));
        p.colour =
            f < 1.0f ? Colour_Merge(t.colour[0], t.colour[1], f) : Colour_Merge(t.colour[1], t.colour[2], f - 1.0f);
    }
    const float f = 2.0f * float(p.age) / float(p.lifetime);
    p.alpha =
        f < 1.0f ? (1.0f - f) * t.alphaStart + f * t.alphaMiddle : (f - 1.0f) * t.alphaEnd + (2.0f - f) * t.alphaMiddle;
}

bool Same(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Field by field, the floats by their bits; empty when equal.
std::string Differences(const Particle& got, const Particle& want)
{
    std::string out;
    auto number = [&](const char* name, float a, float b)
    {
        if (!Same(a, b)) out += std::string(" ") + name + " " + std::to_string(a) + " want " + std::to_string(b);
    };
    auto integer = [&](const char* name, int64_t a, int64_t b)
    {
        if (a != b) out += std::string(" ") + name + " " + std::to_string(a) + " want " + std::to_string(b);
    };
    integer("alive", got.alive, want.alive);
    integer("type", got.type, want.type);
    integer("age", got.age, want.age);
    integer("lifetime", got.lifetime, want.lifetime);
    integer("colour", got.colour, want.colour);
    integer("imageSeed", got.imageSeed, want.imageSeed);
    integer("randomSeed", got.randomSeed, want.randomSeed);
    number("x", got.x, want.x);
    number("y", got.y, want.y);
    number("xprevious", got.xprevious, want.xprevious);
    number("yprevious", got.yprevious, want.yprevious);
    number("speed", got.speed, want.speed);
    number("direction", got.direction, want.direction);
    number("angle", got.angle, want.angle);
    number("directionCos", got.directionCos, want.directionCos);
    number("directionSin", got.directionSin, want.directionSin);
    number("alpha", got.alpha, want.alpha);
    number("size", got.size, want.size);
    return out;
}

struct Kind
{
    const char* name;
    float speedMin, speedMax, speedIncrement, speedWiggle;
    float directionIncrement, directionWiggle;
    float gravity, gravityDirection;
    int32_t lifeMin, lifeMax;
    float sizeIncrement;
    int32_t colours; // 1, 2 or 3 over life
};

// Falling and drifting kinds, turning and straight, ones whose speed runs out and sizes that shrink to nothing, and
// lives short and long, fixed and varied (the varied ones die in the middle of the list).
constexpr Kind kKinds[] = {
    {"falling, turning, wiggling", 1, 3, -0.01f, 0.5f, 0.5f, 15, 0.05f, 270, 60, 60, 0.001f, 3},
    {"drifting, turning back", 0.5f, 2, 0.01f, 0.4f, -2, 12, 0, 0, 3, 90, -0.02f, 2},
    {"falling from rest, straight", 0, 0, 0, 0, 0, 0, 0.2f, 250, 20, 140, 0.02f, 1},
    {"slowing to a stop under gravity", 2, 4, -0.3f, 0, 1.5f, 0, 0.1f, 90, 5, 40, 0, 3},
    {"slowing to a stop, drifting", 1, 2, -0.25f, 0.3f, 0, 7, 0, 0, 30, 30, -0.05f, 2},
    {"gravity sideways, no wiggle", 3, 3, 0, 0, 0, 0, 0.3f, 0, 100, 100, 0, 1},
};

} // namespace plain_rule

TEST_F(ParticleTest, EveryParticleStepsAsThePlainRuleBitForBit)
{
    using plain_rule::kKinds, plain_rule::Kind;
    // A type that spawns (but has no particles) makes the update age the particles in a pass of its own.
    const int32_t spawner = ParticleType_Create();
    // The mixed run ages in the motion pass and in a pass of its own; a run of the first kind alone (one fixed life)
    // loses its oldest at the front every step, so that the arrays' start moves on and the arrays are packed.
    struct Run
    {
        const char* name;
        bool ageingApart, oneKind;
    };
    for (const Run& r : {Run{"mixed, ageing in the motion pass", false, false},
                         Run{"mixed, ageing in a pass of its own", true, false}, Run{"one kind", false, true}})
    {
        SCOPED_TRACE(r.name);
        const bool ageingApart = r.ageingApart;
        std::vector<int32_t> types;
        for (const Kind& k : kKinds)
        {
            const int32_t t = ParticleType_Create();
            ParticleType_SetSpeed(t, k.speedMin, k.speedMax, k.speedIncrement, k.speedWiggle);
            ParticleType_SetDirection(t, 0, 360, k.directionIncrement, k.directionWiggle);
            ParticleType_SetOrientation(t, 0, 360, 2, 10, false);
            ParticleType_SetGravity(t, k.gravity, k.gravityDirection);
            ParticleType_SetLife(t, k.lifeMin, k.lifeMax);
            ParticleType_SetSize(t, 0.1f, 0.6f, k.sizeIncrement, 0.05f);
            if (k.colours == 3)
                ParticleType_SetColour3(t, 0x0000FF, 0x00FFFF, 0xFF0000);
            else if (k.colours == 2)
                ParticleType_SetColour2(t, 0x102030, 0xF0E0D0);
            else
                ParticleType_SetColour1(t, 0x445566);
            ParticleType_SetAlpha3(t, 1, 0.6f, 0);
            if (types.size() % 2) ParticleType_SetSprite(t, -1, true, false, true); // a random image each
            types.push_back(t);
        }
        ParticleType_SetStep(spawner, ageingApart ? 1 : 0, types[0]);
        const int32_t system = ParticleSystem_Create(-1, true);
        std::vector<Particle> model;
        const int32_t kinds = r.oneKind ? 1 : int32_t(std::size(kKinds));
        int32_t run = 0, destroyed = -1;
        for (int32_t step = 0; step < 350; ++step)
        {
            // The last kind's type goes at step 120: its particles stand still until they die.
            if (step == 120)
            {
                destroyed = types.back();
                ParticleType_Destroy(destroyed);
            }
            // New particles in runs of 1 to 9 of one kind, so that runs of every length meet every phase of the list.
            for (int32_t n = 0; step < 200 && n < 40; ++n, ++run)
            {
                const int32_t type = types[size_t((run / (1 + run % 9)) % kinds)];
                if (type == destroyed) continue;
                ParticleSystem_CreateParticles(system, float(n * 10), float(step), type, 1);
                model.push_back(At(system, ParticleSystem_CountParticles(system) - 1));
            }
            ParticleSystem_Update(system);
            std::erase_if(model, [](Particle& p) { return ++p.age >= p.lifetime; });
            for (Particle& p : model)
                if (p.type != destroyed) plain_rule::StepByTheRule(p, *ParticleType_Get(p.type));
            ASSERT_EQ(ParticleSystem_CountParticles(system), int32_t(model.size())) << "step " << step;
            for (size_t i = 0; i < model.size(); ++i)
            {
                const std::string differences = plain_rule::Differences(At(system, int32_t(i)), model[i]);
                const auto kind = std::find(types.begin(), types.end(), model[i].type) - types.begin();
                ASSERT_EQ(differences, "") << "step " << step << ", particle " << i << " of " << kKinds[kind].name;
            }
        }
        EXPECT_EQ(ParticleSystem_CountParticles(system), 0);
        ParticleSystem_Destroy(system);
        for (const int32_t t : types)
            if (t != destroyed) ParticleType_Destroy(t);
    }
}
