// Equal inputs give bit-equal states: 500 bodies and 2,000 particles of every flag with two groups stepped 600 frames
// in this process and in a forked one give equal state hashes every frame.
#include "PhysicsTestFixture.h"

#include "Physics/Physics_Particles.h"

#include <box2d/box2d.h>

#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

uint64_t Mix(uint64_t h, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < size; ++k)
        h = (h ^ bytes[k]) * 1099511628211ull;
    return h;
}

// The scene, stepped; one hash of every body and particle per frame.
std::vector<uint64_t> StepAndHash(CPhysicsWorld& world, int frames)
{
    std::vector<uint64_t> hashes;
    for (int f = 0; f < frames; ++f)
    {
        world.Step(60, false);
        uint64_t h = 1469598103934665603ull;
        for (b2Body* b = world.World()->GetBodyList(); b; b = b->GetNext())
        {
            const b2Transform& xf = b->GetTransform();
            const b2Vec2 v = b->GetLinearVelocity();
            h = Mix(h, &xf, sizeof xf);
            h = Mix(h, &v, sizeof v);
        }
        const PhysicsParticleSystem& p = world.Particles();
        h = Mix(h, p.Positions().data(), p.Positions().size() * sizeof(PhysicsVec));
        h = Mix(h, p.Velocities().data(), p.Velocities().size() * sizeof(PhysicsVec));
        h = Mix(h, p.Colours().data(), p.Colours().size() * sizeof(uint32_t));
        hashes.push_back(h);
    }
    return hashes;
}

class DeterminismTest : public PhysicsTest
{
  protected:
    // The scene is built after the fork, so the two processes' bodies lie at different addresses.
    std::vector<uint64_t> BuildAndRun(int frames)
    {
        const std::vector<int32_t> objects = CollidingObjects(2);
        BodyOf(objects[1], Box(60, 1, 0), 0, 300);
        for (int k = 0; k < 500; ++k)
        {
            CPhysicsFixture* f = k % 2 ? Box(0.4f, 0.4f, 1) : Circle(0.4f, 1);
            BodyOf(objects[0], f, float(k % 50) * 12 - 300, 250 - float(k / 50) * 12);
        }
        world->Particles().radius = 0.2f;
        // Every flag behaviour takes part: plain, viscous, powder, tensile, colour-mixing, reactive spring and static
        // pressure particles, an elastic barrier group and a rigid solid one.
        const uint32_t flags[] = {0, 32, 64, 128, 256, 8 | 4096, 2048};
        for (int k = 0; k < 2000; ++k)
            world->CreateParticle(flags[k % 7], float(k % 100) * 4 - 200, 100 - float(k / 100) * 4, 0, 0,
                                  0x10 * (k % 16), 1, 0);
        world->BeginParticleGroup(8 | 16 | 1024, 0, -100, -50, 0, 0, 0, 0, 0xFF00, 1, 1, 0);
        world->SetParticleGroupBox(40, 10);
        world->EndParticleGroup();
        world->BeginParticleGroup(0, 1 | 2, 100, -50, 30, 0, 0, 45, 0xFF, 1, 1, 0);
        world->SetParticleGroupBox(20, 20);
        world->EndParticleGroup();
        return StepAndHash(*world, frames);
    }
};

TEST_F(DeterminismTest, TwoProcessesStepTheSameSceneToTheSameStates)
{
    constexpr int kFrames = 600;
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(pipes[0]);
        std::vector<std::unique_ptr<char[]>> shift;
        for (int k = 1; k < 40; ++k)
            shift.emplace_back(new char[size_t(k * 97)]);
        const std::vector<uint64_t> hashes = BuildAndRun(kFrames);
        const ssize_t wrote = write(pipes[1], hashes.data(), hashes.size() * sizeof(uint64_t));
        _exit(wrote == ssize_t(hashes.size() * sizeof(uint64_t)) ? 0 : 1);
    }
    close(pipes[1]);
    const std::vector<uint64_t> ours = BuildAndRun(kFrames);
    std::vector<uint64_t> theirs(kFrames);
    size_t got = 0;
    while (got < theirs.size() * sizeof(uint64_t))
    {
        const ssize_t n = read(pipes[0], reinterpret_cast<char*>(theirs.data()) + got, theirs.size() * 8 - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, theirs.size() * sizeof(uint64_t));
    for (int f = 0; f < kFrames; ++f)
        ASSERT_EQ(ours[size_t(f)], theirs[size_t(f)]) << "frame " << f;
    EXPECT_GT(world->Particles().Count(), 1900);
}

} // namespace
