// The particle core: one particle's motion and look against formulas written out in double precision, the number of
// generator draws each operation makes, and the life, type, spawning and emitter cases.
#include "ParticleTestSupport.h"

#include "Particle/Particle_Effects.h"
#include "Room/Room_Main.h"

#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Triangle wave for f from 0 to 4: -1 at 0, 0 at 1, 1 at 2, 0 at 3 and back towards -1 at 4.
// Callers reduce their step count with a modulo first, since values outside that range are not
// wrapped here.
double Tri(double f)
{
    return f <= 2.0 ? f - 1.0 : 3.0 - f;
}

// Weight t belongs to b, so 0 gives a and 1 gives b. Rounding is to the nearest integer: 0 and 255
// at a quarter give 63.75, hence 64.
int MergeChannel(int a, int b, double t)
{
    return int(std::nearbyint(b * t + a * (1.0 - t)));
}

// Merges the three colour bytes one by one, so that no channel carries into its neighbour.
int Merge(int c1, int c2, double t)
{
    int out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= MergeChannel((c1 >> shift) & 255, (c2 >> shift) & 255, t) << shift;
    return out;
}

// A type whose every value is drawn: eight generator draws per new particle.
int32_t FullyRandomType()
{
    // Speed, direction, orientation, life, colour mix, size and the random starting image take one
    // draw each; the particle's random seed is the eighth. Giving one of these a fixed range would
    // change the count the generator test expects.
    const int32_t t = ParticleType_Create();
    ParticleType_SetSpeed(t, 1, 2, 0, 0);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
    ParticleType_SetLife(t, 10, 20);
    ParticleType_SetColourMix(t, 0x0000FF, 0xFF0000);
    ParticleType_SetSize(t, 0.5f, 1, 0, 0);
    ParticleType_SetSprite(t, -1, true, false, true);
    return t;
}

} // namespace

TEST_F(ParticleTest, OneParticleFollowsTheFormulasOverItsLife)
{
    // Lower and upper bounds are equal throughout, so the starting state is known in advance. Only
    // the random seed varies, and it is read back from the particle.
    const int32_t type = ParticleType_Create();
    ParticleType_SetSpeed(type, 3, 3, -0.05f, 0.5f);
    ParticleType_SetDirection(type, 30, 30, 1.5f, 10);
    ParticleType_SetOrientation(type, 10, 10, 2, 0, false);
    ParticleType_SetGravity(type, 0.2f, 250);
    ParticleType_SetSize(type, 1, 1, 0.02f, 0);
    ParticleType_SetColour3(type, 0x0000FF, 0x00FF00, 0xFF0000);
    ParticleType_SetAlpha3(type, 1, 0.5f, 0.1f);
    ParticleType_SetLife(type, 40, 40);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 100, 200, type, 1);
    const Particle p = At(system, 0);
    const int seed = p.randomSeed;

    double x = 100, y = 200, speed = 3, direction = 30, angle = 10, size = 1;
    // With a lifetime of 40 the particle survives 39 updates; the fortieth, after the loop,
    // removes it.
    for (int age = 1; age < 40; ++age)
    {
        ParticleSystem_Update(system);
        ASSERT_EQ(ParticleSystem_CountParticles(system), 1);
        // The order matters: increments first, with speed held at zero or above, then gravity on
        // the stored motion, then the wiggle on the move alone.
        speed = std::max(0.0, speed - 0.05);
        direction += 1.5;
        angle += 2;
        const double d = direction * kPi / 180, e = 250 * kPi / 180;
        // Room y grows downwards while directions turn anticlockwise, hence the minus on both
        // sines. Gravity is added as a vector of length 0.2 pointing to 250 degrees.
        const double vx = std::cos(d) * speed + std::cos(e) * 0.2, vy = -std::sin(d) * speed - std::sin(e) * 0.2;
        const double a = std::atan2(vy, vx) * 180 / kPi;
        // Turns the y-down angle back into a direction from 0 to 360: straight up is vy below
        // zero, atan2 gives -90, and the direction is 90. Straight down gives 90 and becomes 270.
        direction = a <= 0 ? -a : 360 - a;
        direction -= std::floor(direction / 360) * 360;
        speed = std::hypot(vx, vy);
        // The wiggle goes into temporaries, so it bends the path without feeding back into the
        // stored speed and direction. The direction swings by up to 10 degrees over 24 steps and
        // the speed by up to 0.5 over 20; the seed shifts the phase so that particles do not swing
        // together.
        const double moveDirection = direction + Tri(((age + 3 * seed) % 24) / 6.0) * 10;
        const double moveSpeed = speed + Tri(((age + 4 * seed) % 20) / 5.0) * 0.5;
        x += std::cos(moveDirection * kPi / 180) * moveSpeed;
        y -= std::sin(moveDirection * kPi / 180) * moveSpeed;
        size += 0.02;
        // Life is mapped to 0..2, one unit for each half. At age 10 t is 0.5 and alpha 0.75; at
        // age 20 t is 1, which gives the middle colour and alpha 0.5.
        const double t = std::min(2.0, 2.0 * age / 40);
        const int colour = t < 1 ? Merge(0x0000FF, 0x00FF00, t) : Merge(0x00FF00, 0xFF0000, t - 1);
        const double alpha = t < 1 ? (1 - t) * 1 + t * 0.5 : (t - 1) * 0.1 + (2 - t) * 0.5;

        const Particle q = At(system, 0);
        SCOPED_TRACE(age);
        EXPECT_EQ(q.age, age);
        // Position gets a wider tolerance than speed because it sums the rounding of every earlier
        // step.
        EXPECT_NEAR(q.x, x, 2e-3);
        EXPECT_NEAR(q.y, y, 2e-3);
        EXPECT_NEAR(q.speed, speed, 1e-4);
        EXPECT_NEAR(q.direction, direction, 1e-2);
        EXPECT_NEAR(q.angle, angle, 1e-4);
        EXPECT_NEAR(q.size, size, 1e-4);
        EXPECT_NEAR(q.alpha, alpha, 1e-5);
        for (int shift = 0; shift <= 16; shift += 8)
            EXPECT_NEAR((q.colour >> shift) & 255, (colour >> shift) & 255, 1);
    }
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0) << "the particle dies when its age reaches its lifetime";
}

// Particles with and without gravity interleaved in one system, more than the update turns at once, some dying along
// the way: every survivor keeps its place in creation order and follows the formulas.
TEST_F(ParticleTest, ManyParticlesOfMixedTypesFollowTheFormulas)
{
    // Lifetimes from 3 to 30 make some particles die within the 12 checked updates while others
    // live on.
    const int32_t falling = ParticleType_Create();
    ParticleType_SetSpeed(falling, 1, 3, -0.02f, 0.3f);
    ParticleType_SetDirection(falling, 0, 360, 1, 8);
    ParticleType_SetGravity(falling, 0.1f, 270);
    ParticleType_SetLife(falling, 3, 30);
    const int32_t drifting = ParticleType_Create();
    ParticleType_SetSpeed(drifting, 0.5f, 2, 0.01f, 0.4f);
    ParticleType_SetDirection(drifting, 0, 360, -2, 12);
    ParticleType_SetLife(drifting, 3, 30);
    const int32_t system = ParticleSystem_Create(-1, true);
    struct Reference
    {
        bool gravity;
        int seed, lifetime;
        double x, y, speed, direction, increment, speedWiggle, directionWiggle;
    };
    std::vector<Reference> refs;
    for (int i = 0; i < 150; ++i)
    {
        // Two of every three particles have gravity, so the types alternate within any short run
        // of neighbours and not in two separate blocks.
        const bool gravity = i % 3 != 1;
        ParticleSystem_CreateParticles(system, float(i), float(2 * i), gravity ? falling : drifting, 1);
        // No update has run yet, so nothing has died and the newest particle sits at index i.
        const Particle p = At(system, i);
        // Speed, direction and lifetime are drawn from ranges, so the reference starts from the
        // values the particle received. The increment and the wiggles are repeated from the type
        // settings above and must be changed together with them.
        refs.push_back({gravity, p.randomSeed, p.lifetime, p.x, p.y, p.speed, p.direction, gravity ? 1.0 : -2.0,
                        gravity ? 0.3 : 0.4, gravity ? 8.0 : 12.0});
    }
    for (int age = 1; age <= 12; ++age)
    {
        ParticleSystem_Update(system);
        // Uses the same death rule as the update: a lifetime of 3 is gone after the third. The
        // erase keeps the order of the rest, so index i means the same particle in refs and in the
        // system.
        std::erase_if(refs, [&](const Reference& r) { return age >= r.lifetime; });
        ASSERT_EQ(ParticleSystem_CountParticles(system), int32_t(refs.size()));
        for (size_t i = 0; i < refs.size(); ++i)
        {
            Reference& r = refs[i];
            r.speed = std::max(0.0, r.speed + (r.gravity ? -0.02 : 0.01));
            r.direction += r.increment;
            // Without gravity the speed and direction are not rebuilt from a vector, so a drifting
            // particle's reference direction is left unwrapped and may run below zero.
            if (r.gravity)
            {
                const double d = r.direction * kPi / 180, e = 270 * kPi / 180;
                const double vx = std::cos(d) * r.speed + std::cos(e) * 0.1;
                const double vy = -std::sin(d) * r.speed - std::sin(e) * 0.1;
                const double a = std::atan2(vy, vx) * 180 / kPi;
                r.direction = a <= 0 ? -a : 360 - a;
                r.direction -= std::floor(r.direction / 360) * 360;
                r.speed = std::hypot(vx, vy);
            }
            const double moveDirection = r.direction + Tri(((age + 3 * r.seed) % 24) / 6.0) * r.directionWiggle;
            const double moveSpeed = r.speed + Tri(((age + 4 * r.seed) % 20) / 5.0) * r.speedWiggle;
            r.x += std::cos(moveDirection * kPi / 180) * moveSpeed;
            r.y -= std::sin(moveDirection * kPi / 180) * moveSpeed;

            const Particle q = At(system, int32_t(i));
            SCOPED_TRACE(testing::Message() << "age " << age << ", particle " << i);
            // The seed serves as the particle's identity. A mismatch stops the test here, before
            // every later value is compared with the wrong reference.
            ASSERT_EQ(q.randomSeed, r.seed) << "survivors keep their order";
            EXPECT_NEAR(q.x, r.x, 2e-3);
            EXPECT_NEAR(q.y, r.y, 2e-3);
            EXPECT_NEAR(q.speed, r.speed, 1e-4);
            // Compares modulo a full turn: 359.999 against 0.001 differs by 0.002, and an
            // unwrapped -90 equals 270.
            EXPECT_NEAR(std::remainder(q.direction - r.direction, 360.0), 0.0, 1e-2);
        }
    }
}

// A turning particle that lives for minutes moves along the direction it holds: the direction's growing value rounds
// every increment, and the move must follow those rounded values rather than ideal turns.
TEST_F(ParticleTest, ALongTurningLifeMovesAlongTheDirectionItHolds)
{
    const int32_t type = ParticleType_Create();
    ParticleType_SetSpeed(type, 1, 1, 0, 0);
    ParticleType_SetDirection(type, 10, 10, 1.3f, 0);
    // Longer than the 30000 steps below, so the particle at index 0 is still alive at every read.
    ParticleType_SetLife(type, 40000, 40000);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    double worst = 0;
    // 30000 turns of 1.3 bring the direction to about 39010, where neighbouring single-precision
    // values lie 1/256 apart. There 1.3 is added as 333/256, about 1.3008, and the gap to ideal
    // turns grows with every step.
    for (int step = 1; step <= 30000; ++step)
    {
        ParticleSystem_Update(system);
        const Particle q = At(system, 0);
        const double d = double(q.direction) * kPi / 180;
        // Speed is 1 with no wiggle, so each move must equal the unit vector of the direction just
        // read. The path is a circle of radius about 44, which keeps the coordinates small and
        // their own rounding far below the limit.
        worst = std::max({worst, std::fabs(double(q.x - q.xprevious) - std::cos(d)),
                          std::fabs(double(q.yprevious - q.y) - std::sin(d))});
    }
    EXPECT_LT(worst, 1e-3);
}

TEST_F(ParticleTest, TheGeneratorMovesByTheDrawsOfEachOperation)
{
    const int32_t full = FullyRandomType();
    const int32_t fixed = ParticleType_Create(); // only its random seed is drawn
    ParticleType_SetLife(fixed, 3, 3);
    const int32_t system = ParticleSystem_Create(-1, true);

    // The state is saved again right before each measured operation; a draw made in between would
    // be counted as well.
    RandomState before = Now();
    ParticleSystem_CreateParticles(system, 0, 0, full, 5);
    EXPECT_EQ(DrawsSince(before), 5 * 8);

    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_SetRegion(system, emitter, 0, 100, 0, 50, int32_t(EmitterShape::Rectangle),
                              int32_t(EmitterDistribution::Linear));
    before = Now();
    ParticleSystem_Emit(system, emitter, fixed, 4);
    EXPECT_EQ(DrawsSince(before), 4 * (2 + 1)) << "two region draws and the random seed per particle";

    // Ageing draws one chance per living particle with a negative step number; spawned ones draw their seed.
    ParticleType_SetStep(full, -2, fixed);
    // Five full particles and four fixed ones. None reaches its lifetime in the next update, so
    // the growth in the count equals the number spawned.
    const int32_t live = ParticleSystem_CountParticles(system);
    before = Now();
    ParticleSystem_Update(system);
    const int32_t spawned = ParticleSystem_CountParticles(system) - live;
    // Guards against a run in which no chance came up, where the spawned particles' own draws
    // would go untested.
    EXPECT_GT(spawned, 0);
    EXPECT_EQ(DrawsSince(before), 5 + spawned);

    // Mode 1 to 2 colours and fixed ranges draw nothing after creation; a stream draws like a burst.
    ParticleType_SetStep(full, 0, 0);
    // With the step turned off, the stream is the only source of draws: two particles with two
    // region draws and one seed each, 6 in all.
    ParticleEmitter_SetStream(system, emitter, fixed, 2);
    before = Now();
    ParticleSystem_Update(system);
    EXPECT_EQ(DrawsSince(before), 2 * 3);
}

TEST_F(ParticleTest, LifeTypesAndSpawning)
{
    const int32_t system = ParticleSystem_Create(-1, true);
    const int32_t dead = ParticleType_Create();
    // Both limits are zero, so the lifetime is reached as soon as the particle is first aged.
    ParticleType_SetLife(dead, 0, 0);
    const int32_t negative = ParticleType_Create();
    ParticleType_SetLife(negative, -5, -5);
    ParticleSystem_CreateParticles(system, 0, 0, dead, 3);
    ParticleSystem_CreateParticles(system, 0, 0, negative, 3);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0) << "life 0 or less dies in the first ageing pass";

    // A destroyed type's particles stand still and die at their lifetime; a type reusing the handle drives them.
    const int32_t mover = ParticleType_Create();
    ParticleType_SetSpeed(mover, 2, 2, 0, 0);
    ParticleType_SetLife(mover, 4, 4);
    ParticleSystem_CreateParticles(system, 10, 10, mover, 1);
    ParticleType_Destroy(mover);
    ParticleSystem_Update(system);
    // Without a type there is no motion to apply, but ageing does not depend on the type and goes
    // on.
    EXPECT_FLOAT_EQ(At(system, 0).x, 10);
    EXPECT_EQ(At(system, 0).age, 1);
    EXPECT_EQ(ParticleType_Create(), mover);
    // The speed range 9 is for new particles only. The living one keeps its 2 and takes just the
    // increment: 2 + 1 = 3, so x goes from 10 to 13.
    ParticleType_SetSpeed(mover, 9, 9, 1, 0);
    ParticleSystem_Update(system);
    EXPECT_FLOAT_EQ(At(system, 0).x, 13) << "the stored speed 2 plus the new type's increment";
    ParticleSystem_Update(system);
    // The fourth update since creation, counting the one without a type. The lifetime of 4 was
    // stored in the particle, so the new type's own life range does not extend it.
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0);

    // Death particles appear where the dying one was before this step's motion and are aged in the same pass.
    const int32_t shell = ParticleType_Create(), spark = ParticleType_Create();
    ParticleType_SetSpeed(shell, 3, 3, 0, 0);
    ParticleType_SetLife(shell, 2, 2);
    ParticleType_SetDeath(shell, 2, spark);
    ParticleType_SetLife(spark, 5, 5);
    ParticleType_SetSize(spark, 1, 1, 0.5f, 0);
    ParticleSystem_CreateParticles(system, 10, 10, shell, 1);
    ParticleSystem_Update(system);
    // The first update moves the shell from 10 to 13. The second ends its life of 2 before it
    // moves to 16, so both sparks start at 13, and the same pass ages them to 1 and grows them
    // from 1 to 1.5.
    ParticleSystem_Update(system);
    ASSERT_EQ(ParticleSystem_CountParticles(system), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(At(system, i).type, spark);
        EXPECT_EQ(At(system, i).age, 1);
        EXPECT_FLOAT_EQ(At(system, i).x, 13);
        EXPECT_FLOAT_EQ(At(system, i).size, 1.5f) << "restyled in the same update";
    }

    // A step type equal to the particle's own type is refused with a runtime error.
    ParticleSystem_ClearParticles(system);
    ParticleType_SetStep(spark, 1, spark);
    ParticleSystem_CreateParticles(system, 0, 0, spark, 1);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 1);
    // An assertion, because the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error: a particle cannot spawn another of the same type");
}

TEST_F(ParticleTest, ATypeThatDiesIntoItselfIsBoundedInOnePass)
{
    const int32_t system = ParticleSystem_Create(-1, true);
    const int32_t loop = ParticleType_Create();
    // Each particle dies when first aged and leaves one successor, which the same pass ages in
    // turn. Without a cap on spawning, this single update would not end.
    ParticleType_SetLife(loop, 0, 0);
    ParticleType_SetDeath(loop, 1, loop);
    ParticleSystem_CreateParticles(system, 0, 0, loop, 1);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0) << "every spawned particle died in the pass as well";
    // Dying into the own type is not refused as a step of the own type is; the pass is cut off at
    // the cap and a console message tells of it.
    EXPECT_NE(console.text.find("spawned more than 100000 particles"), std::string::npos) << console.text;
}

TEST_F(ParticleTest, EmitterRegionsAndNegativeBursts)
{
    const int32_t system = ParticleSystem_Create(-1, true);
    const int32_t type = ParticleType_Create();
    const int32_t emitter = ParticleEmitter_Create(system);
    struct Case
    {
        EmitterShape shape;
        EmitterDistribution distribution;
    };
    for (const Case c : {Case{EmitterShape::Ellipse, EmitterDistribution::InverseGaussian},
                         Case{EmitterShape::Diamond, EmitterDistribution::Gaussian},
                         Case{EmitterShape::Line, EmitterDistribution::InverseGaussian},
                         Case{EmitterShape::Rectangle, EmitterDistribution::Linear}})
    {
        SCOPED_TRACE(int(c.shape));
        ParticleSystem_ClearParticles(system);
        // Only positions are of interest, so no update runs between the burst and the checks.
        ParticleEmitter_SetRegion(system, emitter, 100, 300, 50, 90, int32_t(c.shape), int32_t(c.distribution));
        ParticleSystem_Emit(system, emitter, type, 400);
        ASSERT_EQ(ParticleSystem_CountParticles(system), 400);
        for (int i = 0; i < 400; ++i)
        {
            // Scales the region to the unit square, so one test per shape is enough whatever its
            // width and height: x 200, y 70 becomes 0.5, 0.5. The small margins allow for rounding
            // at the edges.
            const double u = (At(system, i).x - 100) / 200.0, v = (At(system, i).y - 50) / 40.0;
            ASSERT_TRUE(u >= -1e-6 && u <= 1 + 1e-6 && v >= -1e-6 && v <= 1 + 1e-6) << u << " " << v;
            if (c.shape == EmitterShape::Ellipse)
            {
                // In scaled coordinates the ellipse is a circle of radius 0.5 around the centre,
                // and 0.25 is that radius squared.
                ASSERT_LE((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5), 0.25 + 1e-5);
            }
            if (c.shape == EmitterShape::Diamond)
            {
                // The diamond touches the middle of each side, so the distances from the centre
                // along both axes add up to at most 0.5.
                ASSERT_LE(std::fabs(u - 0.5) + std::fabs(v - 0.5), 0.5 + 1e-5);
            }
            if (c.shape == EmitterShape::Line)
            {
                // The line runs from the left top corner to the right bottom one, where both
                // scaled coordinates grow together.
                ASSERT_NEAR(u, v, 1e-5) << "on the diagonal";
            }
        }
    }

    ParticleSystem_ClearParticles(system);
    for (int i = 0; i < 800; ++i)
        ParticleSystem_Emit(system, emitter, type, -4);
    EXPECT_GT(ParticleSystem_CountParticles(system), 140);
    EXPECT_LT(ParticleSystem_CountParticles(system), 260);

    // Emitters: destroyed ones emit nothing; a stream on a missing emitter or system says so.
    ParticleEmitter_Destroy(system, emitter);
    EXPECT_FALSE(ParticleEmitter_Exists(system, emitter));
    // Particles from the bursts above are still there, so the count is compared with itself and
    // not with zero.
    const int32_t before = ParticleSystem_CountParticles(system);
    ParticleSystem_Emit(system, emitter, type, 5);
    EXPECT_EQ(ParticleSystem_CountParticles(system), before);
    EXPECT_EQ(ParticleEmitter_CountInUse(), 0);
    ParticleEmitter_SetStream(system, 7, type, 1);
    ParticleEmitter_SetStream(system + 1, 0, type, 1);
    // The whole console text is compared, which also shows that the burst on the destroyed emitter
    // printed nothing.
    EXPECT_EQ(console.text, "part_emitter_stream :: specified emitter does not exist\n"
                            "part_emitter_stream :: particle system does not exist!\n");
}

TEST_F(ParticleTest, ColourModesAtCreationAndUpdate)
{
    const int32_t system = ParticleSystem_Create(-1, true);
    const int32_t two = ParticleType_Create(), rgb = ParticleType_Create(), mix = ParticleType_Create();
    ParticleType_SetColour2(two, 0x000000, 0xFFFFFF);
    // A lifetime of 4 makes one update exactly a quarter of the life.
    ParticleType_SetLife(two, 4, 4);
    ParticleType_SetColourRGB(rgb, 10, 20, 30, 40, 50, 60);
    ParticleType_SetColourMix(mix, 0x0000FF, 0x00FF00);
    // The creation order fixes the indices used below: 0 is the two-colour particle, 1 the mix, 2
    // the RGB one.
    ParticleSystem_CreateParticlesColour(system, 0, 0, two, 0x123456, 1);
    ParticleSystem_CreateParticlesColour(system, 0, 0, mix, 0x123456, 1);
    ParticleSystem_CreateParticles(system, 0, 0, rgb, 1);
    EXPECT_EQ(At(system, 0).colour, 0x123456);
    const int32_t c = At(system, 2).colour;
    // The ranges are given as red, green and blue pairs, with red in the lowest byte.
    EXPECT_TRUE((c & 255) >= 10 && (c & 255) <= 20 && ((c >> 8) & 255) >= 30 && ((c >> 8) & 255) <= 40 &&
                ((c >> 16) & 255) >= 50 && ((c >> 16) & 255) <= 60)
        << std::hex << c;
    ParticleSystem_Update(system);
    // This mode works the colour out anew from the age, so the given 0x123456 lasts only until the
    // first update. Each channel becomes 63.75, rounded to 64, which is 0x40.
    EXPECT_EQ(At(system, 0).colour, 0x404040) << "two colours: the merge at a quarter of the life";
    EXPECT_EQ(At(system, 1).colour, 0x123456) << "a mix keeps the given colour";
    EXPECT_EQ(At(system, 2).colour, c);

    // part_type_clear keeps the additive flag and the upper range fields.
    ParticleType_SetBlend(rgb, true);
    ParticleType_Reset(rgb);
    EXPECT_EQ(ParticleType_Get(rgb)->additive, 1);
    EXPECT_EQ(ParticleType_Get(rgb)->colour[5], 60);
    // The first colour does return to white, so the reset took place even though the last range
    // value is still 60.
    EXPECT_EQ(ParticleType_Get(rgb)->colour[0], 0xFFFFFF);
}

TEST_F(ParticleTest, EffectsShareTheirTypesAndWeatherNeedsARoom)
{
    // The weather checks mean something only while no room is current.
    ASSERT_EQ(Room_Current, nullptr);
    // The first argument picks the system: false for the one above, true for the one below. Both
    // must stay empty.
    Effect_Create(false, int32_t(EffectKind::Rain), 0, 0, 2, 0xFFFFFF);
    Effect_Create(true, int32_t(EffectKind::Snow), 0, 0, 2, 0xFFFFFF);
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_AboveSystem()), 0);
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_BelowSystem()), 0);

    // Every firework size uses one type: a large one restyles the small one's living particles.
    Effect_Create(false, int32_t(EffectKind::Firework), 10, 10, 0, 0xFFFFFF);
    const int32_t system = Effect_AboveSystem();
    ASSERT_EQ(ParticleSystem_CountParticles(system), 75);
    const int32_t type = At(system, 0).type;
    EXPECT_FLOAT_EQ(ParticleType_Get(type)->gravityAmount, 0.1f);
    Effect_Create(false, int32_t(EffectKind::Firework), 10, 10, 2, 0xFFFFFF);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 75 + 250);
    // Index 0 belongs to the small firework and index 75 is the first particle of the large one.
    EXPECT_EQ(At(system, 0).type, At(system, 75).type);
    // Gravity is read from the shared type, so raising it from 0.1 to 0.17 also changes how the 75
    // older particles fall.
    EXPECT_FLOAT_EQ(ParticleType_Get(type)->gravityAmount, 0.17f);

    // The types are made again after every type is destroyed; the systems after they are destroyed.
    ParticleType_DestroyAll();
    ParticleSystem_Destroy(system);
    Effect_Create(false, int32_t(EffectKind::Star), 0, 0, 0, 0xFFFFFF);
    // The old handle was destroyed, so the system is asked for again here and not taken from the
    // variable above.
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_AboveSystem()), 1);
    EXPECT_FLOAT_EQ(At(Effect_AboveSystem(), 0).size, 0.4f) << "the small star's range 0.4..0.3 gives 0.4";
}
