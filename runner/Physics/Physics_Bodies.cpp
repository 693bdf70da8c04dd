// The missing-physics default of the body interface: it says once that physics is not built and makes nothing.
#include "Physics/Physics_Bodies.h"

#include "Platform/Console.h"

namespace
{

// Answers body requests while no real physics world is installed, so callers need no test for a
// missing one. CreateFixture gives the id -1 and the setters ignore whatever id they get. The
// current implementation is held in one pointer that starts at this default.
class MissingPhysics final : public PhysicsBodies
{
  public:
    float WorldScale(const CPhysicsWorld*) override { return 0.1f; }
    int32_t CreateFixture() override
    {
        Tell();
        return -1;
    }
    void SetCircle(int32_t, float) override {}
    void SetPolygon(int32_t) override {}
    void AddPoint(int32_t, float, float) override {}
    void SetSettings(int32_t, const PhysicsFixtureSettings&) override {}
    void BindFixture(CPhysicsWorld*, int32_t, CInstance*, float, float) override {}
    void DeleteFixture(int32_t) override {}
    void DestroyBody(CPhysicsWorld*, CInstance*) override { Tell(); }

  private:
    void Tell()
    {
        // The flag is set only once a console exists, so a call made before that does not use up
        // the single message.
        if (m_told || !g_DebugConsole) return;
        m_told = true;
        g_DebugConsole->Output("Physics is not built yet: instances of physics objects get no body\n");
    }
    bool m_told = false;
};

MissingPhysics g_Missing;
PhysicsBodies* g_Current = &g_Missing;

} // namespace

PhysicsBodies& PhysicsBodies_Current()
{
    return *g_Current;
}

void PhysicsBodies_Install(PhysicsBodies* bodies)
{
    g_Current = bodies ? bodies : &g_Missing;
}
