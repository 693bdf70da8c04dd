// The phy_ built-in variables over the instance's body: unit conversions, the checks before a write, contact points.
#include "Function/Function_PhysicsVars.h"

#include "Instance/Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Main.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"
#include "Variable/Variable_Builtin.h"

#include <cmath>

namespace
{

// Degrees and radians convert with pi as a 32-bit float, both ways.
constexpr float kPi = 3.1415927f;

// Null stands for two cases, a self that is not an instance and an instance without a body, and
// callers treat them alike.
CPhysicsObject* BodyOf(QoObjectBase* self)
{
    CInstance* instance = Builtin_AsInstance(self);
    return instance ? instance->m_pPhysicsObject : nullptr;
}

bool RoomCurrent()
{
    return Room_Current != nullptr;
}

CPhysicsWorld* RoomWorld()
{
    return Physics_RoomWorld();
}

// The scale is metres per pixel as used here: setters multiply by it and getters divide. At 0.1,
// 50 pixels become 5 metres. A null world gives 1, which leaves values unconverted.
float WorldScale(const CPhysicsWorld* world)
{
    return world ? world->Scale() : 1.0f;
}

// Used as steps per second: a velocity per second divided by it is per step, and the per-step
// setters multiply by it.
double GameSpeed()
{
    return Physics_GameSpeed();
}

// The state comes back by value, so a caller works on one snapshot and changes reach the body only
// through its setters.
PhysicsBodyState ReadBody(const CPhysicsObject* body)
{
    return body->State();
}

// For error text only. The fallback keeps a null pointer from reaching the %s of the message in
// WriteTarget.
const char* ObjectName(QoObjectBase* self)
{
    CInstance* instance = Builtin_AsInstance(self);
    const char* name = instance ? Object_GetName(instance->m_objectIndex) : nullptr;
    return name ? name : "<undefined>";
}

// ---- Reads ----

// What a getter works from: the body state and, for getters in room units, the world and its scale.
struct BodyView
{
    PhysicsBodyState body;
    CInstance* instance = nullptr;
    // Stays null, with scale at 1, for getters registered without the need for a world. Their
    // Value functions must not use either.
    CPhysicsWorld* world = nullptr;
    float scale = 1.0f;
};

// Fills the view; false, with the output undefined, when the instance has no body or (needWorld) when no room is
// current or the room has no world.
bool View(QoObjectBase* self, bool needWorld, BodyView& view, RValue* out)
{
    CPhysicsObject* body = BodyOf(self);
    // The order matters: the world is looked up only once a body and a current room are known, and
    // the assignment inside the condition stores it in the view for the getter.
    if (!body || (needWorld && (!RoomCurrent() || !(view.world = RoomWorld()))))
    {
        out->SetUndefined();
        return false;
    }
    // A body was found, so self has already passed Builtin_AsInstance and the cast needs no second
    // check.
    view.instance = static_cast<CInstance*>(self);
    if (view.world) view.scale = WorldScale(view.world);
    view.body = ReadBody(body);
    return true;
}

using BodyValue = double (*)(const BodyView& view);

// Both choices are template arguments, so each table entry gets its own plain function of the
// getter type. It returns true even when View fails: reading without a body yields undefined and
// is not an error. The index is ignored.
template <bool NeedWorld, BodyValue Value> bool GetBody(QoObjectBase* self, int32_t, RValue* out)
{
    BodyView view;
    if (View(self, NeedWorld, view, out)) out->SetReal(Value(view));
    return true;
}

// The arithmetic is in float and only the result widens to double. Half of kPi comes out as about
// 90.
double Degrees(float radians)
{
    return radians * 180.0f / kPi;
}

// World velocity to pixels per step: at 6 metres per second, scale 0.1 and 60 steps per second, 6
// / 0.1 is 60 pixels per second, and 60 / 60 is 1 pixel per step.
double SpeedX(const BodyView& v)
{
    return (v.body.vx / v.scale) / GameSpeed();
}
double SpeedY(const BodyView& v)
{
    return (v.body.vy / v.scale) / GameSpeed();
}

double Rotation(const BodyView& v)
{
    return Degrees(v.body.angle);
}
double AngularVelocity(const BodyView& v)
{
    return Degrees(v.body.angularVelocity);
}
double PositionX(const BodyView& v)
{
    return v.body.x / v.scale;
}
double PositionY(const BodyView& v)
{
    return v.body.y / v.scale;
}
double PreviousX(const BodyView& v)
{
    return v.body.previousX / v.scale;
}
double PreviousY(const BodyView& v)
{
    return v.body.previousY / v.scale;
}
double VelocityX(const BodyView& v)
{
    return v.body.vx / v.scale;
}
double VelocityY(const BodyView& v)
{
    return v.body.vy / v.scale;
}
// Length of the per-step velocity, not the per-second one: components 3 and 4 give 5.
double Speed(const BodyView& v)
{
    double x = SpeedX(v), y = SpeedY(v);
    return std::sqrt(x * x + y * y);
}
double CentreX(const BodyView& v)
{
    return v.body.worldCentreX / v.scale;
}
double CentreY(const BodyView& v)
{
    return v.body.worldCentreY / v.scale;
}
double Mass(const BodyView& v)
{
    return v.body.mass;
}
// About the body origin: the inertia about the centre of mass moved by the parallel-axis rule.
double Inertia(const BodyView& v)
{
    const PhysicsBodyState& b = v.body;
    // In world units, with no scale applied. Inertia 2, mass 3 and a local centre at (1, 2) give 2
    // + 3 * (1 + 4) = 17.
    return b.inertia + b.mass * (b.localCentreX * b.localCentreX + b.localCentreY * b.localCentreY);
}
double AngularDamping(const BodyView& v)
{
    return v.body.angularDamping;
}
double LinearDamping(const BodyView& v)
{
    return v.body.linearDamping;
}
double Bullet(const BodyView& v)
{
    return (v.body.flags & PHYSICS_BODY_BULLET) ? 1 : 0;
}
double FixedRotation(const BodyView& v)
{
    return (v.body.flags & PHYSICS_BODY_FIXED_ROTATION) ? 1 : 0;
}
double Active(const BodyView& v)
{
    return (v.body.flags & PHYSICS_BODY_ACTIVE) ? 1 : 0;
}
// Inverted: the body keeps an awake flag, so a set bit reads as 0 here.
double Sleeping(const BodyView& v)
{
    return (v.body.flags & PHYSICS_BODY_AWAKE) ? 0 : 1;
}
// Compares the type rather than a flag bit, so this and Kinematic can't both be 1. A body of
// another type reads 0 from both.
double Dynamic(const BodyView& v)
{
    return v.body.type == PHYSICS_BODY_DYNAMIC ? 1 : 0;
}
double Kinematic(const BodyView& v)
{
    return v.body.type == PHYSICS_BODY_KINEMATIC ? 1 : 0;
}
double CollisionPoints(const BodyView& v)
{
    // Dereferences the world directly, so it must be registered with NeedWorld true, which makes
    // View reject a null world first.
    return v.world->GetCollisionPointCount(v.instance);
}

// Which packs two choices: below 2 selects points over normals, and an even value selects x over
// y. So 3 is a normal's y.
template <int Which> // 0 point x, 1 point y, 2 normal x, 3 normal y
bool GetContact(QoObjectBase* self, int32_t n, RValue* out)
{
    // Indexed by Which, so the order must follow the template's numbering.
    static constexpr const char* kMessages[] = {
        "Invalid index passed to phy_collision_x %d", "Invalid index passed to phy_collision_y %d",
        "Invalid index passed to phy_col_normal_x %d", "Invalid index passed to phy_col_normal_y %d"};
    CPhysicsObject* body = BodyOf(self);
    if (!body || !RoomCurrent())
    {
        out->SetUndefined();
        return true;
    }
    // A negative index is reported only when there is a body and a current room, but before the
    // world is checked. Without a body the same index just reads as undefined.
    if (n < 0)
    {
        Error_Report(kMessages[Which], n);
        return false;
    }
    CPhysicsWorld* world = RoomWorld();
    if (!world)
    {
        out->SetUndefined();
        return true;
    }
    float x = 0, y = 0;
    const CInstance* instance = static_cast<CInstance*>(self);
    const bool found =
        Which < 2 ? world->GetCollisionPoint(instance, n, &x, &y) : world->GetCollisionNormal(instance, n, &x, &y);
    // Outside a collision, or past its last point, the output stays as the access path prepared it.
    if (found) out->SetReal(Which % 2 == 0 ? x : y);
    return true;
}

// ---- Writes ----

// The body a setter may write, after the checks in their fixed order; null when the write must not happen, with
// *result what the setter returns (true: ignored without a room; false: reported). `positional` setters (position,
// velocity, speed) need a room with a world; every setter needs a body.
CPhysicsObject* WriteTarget(QoObjectBase* self, bool positional, CPhysicsWorld** world, bool* result)
{
    // The world pointer is touched only in this branch, which is why the other setters can pass
    // null for it.
    if (positional)
    {
        if (!RoomCurrent())
        {
            *result = true;
            return nullptr;
        }
        *world = RoomWorld();
        // Checked before the body, so an instance without a body in a room without a world gets
        // the room's message, not the object's.
        if (!*world)
        {
            Error_Report("Can not set any physics properties as physics has not been in this room.");
            *result = false;
            return nullptr;
        }
    }
    // On success *result is left alone. Callers start it at true and read it only when the
    // returned body is null.
    CPhysicsObject* body = BodyOf(self);
    if (!body)
    {
        Error_Report("Can not set the physics property for object \"%s\", as physics have not been enabled for this "
                     "object.",
                     ObjectName(self));
        *result = false;
    }
    return body;
}

enum class Axis
{
    X,
    Y
};

// The body takes both coordinates at once, so the other one is read back and passed unchanged.
// Setting x to 200 at scale 0.1 writes 20 and keeps y, which is already in world units and must
// not be scaled again.
template <Axis A> bool SetPosition(QoObjectBase* self, int32_t, const RValue* value)
{
    CPhysicsWorld* world = nullptr;
    bool result = true;
    CPhysicsObject* body = WriteTarget(self, true, &world, &result);
    if (!body) return result;
    float metres = static_cast<float>(BuiltinValue_Real(value)) * WorldScale(world);
    PhysicsBodyState b = ReadBody(body);
    body->SetPosition(A == Axis::X ? metres : b.x, A == Axis::X ? b.y : metres);
    return true;
}

// Velocity in pixels per second (perStep false) or pixels per step (perStep true).
template <Axis A, bool PerStep> bool SetVelocity(QoObjectBase* self, int32_t, const RValue* value)
{
    CPhysicsWorld* world = nullptr;
    bool result = true;
    CPhysicsObject* body = WriteTarget(self, true, &world, &result);
    if (!body) return result;
    // Scaling stays in double and narrows to float once, after the step conversion. Per step, 2
    // pixels at scale 0.1 and 60 steps per second give 2 * 0.1 * 60 = 12 metres per second, the
    // inverse of SpeedX.
    double v = BuiltinValue_Real(value) * WorldScale(world);
    if (PerStep) v *= GameSpeed();
    float metres = static_cast<float>(v);
    // Read so that the velocity on the other axis survives the write.
    PhysicsBodyState b = ReadBody(body);
    body->SetLinearVelocity(A == Axis::X ? metres : b.vx, A == Axis::X ? b.vy : metres);
    return true;
}

// Not positional: it works without a current room or a world, and only a missing body stops it.
bool SetRotation(QoObjectBase* self, int32_t, const RValue* value)
{
    bool result = true;
    CPhysicsObject* body = WriteTarget(self, false, nullptr, &result);
    if (!body) return result;
    body->SetRotation(static_cast<float>(BuiltinValue_Real(value)));
    return true;
}

bool SetAngularVelocity(QoObjectBase* self, int32_t, const RValue* value)
{
    bool result = true;
    CPhysicsObject* body = WriteTarget(self, false, nullptr, &result);
    if (!body) return result;
    body->SetAngularVelocity(static_cast<float>(BuiltinValue_Real(value)));
    return true;
}

using BodyFloatWriter = void (CPhysicsObject::*)(float value);
using BodyFlagWriter = void (CPhysicsObject::*)(bool on);

// Writer is a member function fixed at compile time, giving one setter per property. The value is
// narrowed to float and passed on with no range check here.
template <BodyFloatWriter Writer> bool SetBodyFloat(QoObjectBase* self, int32_t, const RValue* value)
{
    bool result = true;
    CPhysicsObject* body = WriteTarget(self, false, nullptr, &result);
    if (!body) return result;
    float v = static_cast<float>(BuiltinValue_Real(value));
    (body->*Writer)(v);
    return true;
}

template <BodyFlagWriter Writer> bool SetBodyFlag(QoObjectBase* self, int32_t, const RValue* value)
{
    bool result = true;
    CPhysicsObject* body = WriteTarget(self, false, nullptr, &result);
    if (!body) return result;
    // The threshold is strict: 0.5 and anything below, negatives included, turn the flag off,
    // while 0.6 or 1 turn it on.
    bool on = BuiltinValue_Real(value) > 0.5;
    (body->*Writer)(on);
    return true;
}

// In registration order.
constexpr BuiltinVariableDef kPhysicsVars[] = {
    {"phy_rotation", GetBody<false, Rotation>, SetRotation},
    {"phy_angular_velocity", GetBody<false, AngularVelocity>, SetAngularVelocity},
    {"phy_position_x", GetBody<true, PositionX>, SetPosition<Axis::X>},
    {"phy_position_y", GetBody<true, PositionY>, SetPosition<Axis::Y>},
    {"phy_position_xprevious", GetBody<true, PreviousX>, nullptr},
    {"phy_position_yprevious", GetBody<true, PreviousY>, nullptr},
    {"phy_linear_velocity_x", GetBody<true, VelocityX>, SetVelocity<Axis::X, false>},
    {"phy_linear_velocity_y", GetBody<true, VelocityY>, SetVelocity<Axis::Y, false>},
    {"phy_speed_x", GetBody<true, SpeedX>, SetVelocity<Axis::X, true>},
    {"phy_speed_y", GetBody<true, SpeedY>, SetVelocity<Axis::Y, true>},
    {"phy_speed", GetBody<true, Speed>, nullptr},
    {"phy_com_x", GetBody<true, CentreX>, nullptr},
    {"phy_com_y", GetBody<true, CentreY>, nullptr},
    {"phy_mass", GetBody<false, Mass>, nullptr},
    {"phy_inertia", GetBody<false, Inertia>, nullptr},
    {"phy_angular_damping", GetBody<false, AngularDamping>, SetBodyFloat<&CPhysicsObject::SetAngularDamping>},
    {"phy_linear_damping", GetBody<false, LinearDamping>, SetBodyFloat<&CPhysicsObject::SetLinearDamping>},
    {"phy_bullet", GetBody<false, Bullet>, SetBodyFlag<&CPhysicsObject::SetBullet>},
    {"phy_fixed_rotation", GetBody<false, FixedRotation>, SetBodyFlag<&CPhysicsObject::SetFixedRotation>},
    {"phy_active", GetBody<false, Active>, SetBodyFlag<&CPhysicsObject::SetActive>},
    {"phy_sleeping", GetBody<false, Sleeping>, nullptr},
    {"phy_dynamic", GetBody<false, Dynamic>, nullptr},
    {"phy_kinematic", GetBody<false, Kinematic>, nullptr},
    {"phy_collision_points", GetBody<true, CollisionPoints>, nullptr},
    {"phy_collision_x", GetContact<0>, nullptr},
    {"phy_collision_y", GetContact<1>, nullptr},
    {"phy_col_normal_x", GetContact<2>, nullptr},
    {"phy_col_normal_y", GetContact<3>, nullptr},
};
// Adding or dropping a table entry stops the build until this count is changed with it.
static_assert(sizeof kPhysicsVars / sizeof kPhysicsVars[0] == 28, "the physics block has 28 built-ins");

} // namespace

// Hands over the table with its length taken from the array itself. The table has static storage,
// so the pointer stays valid for the whole run. Entries with a null setter supply no write
// function.
void PhysicsVars_Provide()
{
    Variable_ProvideBuiltins(kPhysicsVars, static_cast<int32_t>(sizeof kPhysicsVars / sizeof kPhysicsVars[0]));
}
