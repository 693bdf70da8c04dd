// Fixture definitions: the shape and material a script describes before binding it to instances, kept by id in one
// table for the whole program. A definition holds plain numbers (metres); the world builds the library shape from it
// at each bind, so a definition never reaches the library unchecked.
#pragma once

#include <cstdint>
#include <vector>

enum class PhysicsShapeKind : int32_t
{
    None,
    Circle,
    Box,
    Edge,
    Polygon,
    Chain,
};

class CPhysicsFixture
{
  public:
    static constexpr int32_t kMaxPolygonPoints = 8;

    struct Point
    {
        float x = 0, y = 0;
    };

    // A new definition (friction 0.2, awake, category 1, mask 0xFFFF) under the next id (1, 2, ...; never reused).
    static CPhysicsFixture* Create();
    static CPhysicsFixture* Find(int32_t id);
    // False when no definition has the id.
    static bool Delete(int32_t id);
    // Frees every definition (at exit).
    static void ClearTable();

    // Each setter replaces the previous shape and its points. Lengths in metres.
    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool loop);
    // Appends a point to a polygon (at most 8, kept convex and clockwise on screen) or a chain; false when refused.
    bool AddPoint(float x, float y);

    int32_t Id() const { return m_id; }
    PhysicsShapeKind Kind() const { return m_kind; }
    float Radius() const { return m_radius; }
    float HalfWidth() const { return m_halfWidth; }
    float HalfHeight() const { return m_halfHeight; }
    bool Loop() const { return m_loop; }
    const std::vector<Point>& Points() const { return m_points; }

    // Material and body settings, written directly by the built-ins.
    float linearDamping = 0, angularDamping = 0;
    bool awake = true;
    bool kinematic = false;
    float friction = 0.2f, restitution = 0, density = 0;
    bool sensor = false;
    int16_t group = 0;

  private:
    explicit CPhysicsFixture(int32_t id) : m_id(id) {}
    void ClearShape(PhysicsShapeKind kind);

    int32_t m_id;
    PhysicsShapeKind m_kind = PhysicsShapeKind::None;
    float m_radius = 0, m_halfWidth = 0, m_halfHeight = 0;
    bool m_loop = false;
    std::vector<Point> m_points;
};
