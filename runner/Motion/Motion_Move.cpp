// The movement built-ins' cores: towards a point, snapping, wrapping, random places, bouncing, moving to contact or
// out of it, and move_and_collide.
#include "Motion/Motion_Main.h"

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/Value_Operators.h"
#include "Value/RValue.h"
#include "Instance/Instance_Main.h"
#include "Resource/Sprite_Table.h"
#include "Room/Room_Main.h"
#include "Support/Support_Random.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kDegToRad = INSTANCE_PI / 180.0f;
// 1 / sqrt(2) in single precision: the length factor of the diagonal tries of move_and_collide.
constexpr float kHalfSqrt2 = 0.70710677f;

// The kind is checked before the cast, so a null or non-instance self reports the message and
// gives null. Callers must stop on null.
CInstance* SelfInstance(QoObjectBase* self, const char* message)
{
    if (self && self->m_kind == ObjectKind::Instance) return static_cast<CInstance*>(self);
    Error_Report("%s", message);
    return nullptr;
}

bool PlaceFree(CInstance* i, float x, float y)
{
    return CInstance::PlaceFree(i, x, y);
}

bool PlaceEmpty(CInstance* i, float x, float y, int32_t target)
{
    return CInstance::PlaceEmpty(i, x, y, target);
}

CInstance* InstancePlace(CInstance* i, float x, float y, int32_t target)
{
    return CInstance::InstancePlace(i, x, y, target, nullptr);
}

// The test of the bounce, contact and outside movements: every instance (all) or the solid ones.
bool FreeFor(CInstance* i, float x, float y, bool all)
{
    return all ? PlaceEmpty(i, x, y, -3) : PlaceFree(i, x, y);
}

int32_t RoundToInt(float v)
{
    // In the default rounding mode halves go to the even number, so 2.5 gives 2 and 3.5 gives 4.
    // As a float, 2147483647 becomes 2147483648, so the >= test catches each value too large for
    // the cast.
    const float r = std::nearbyintf(v);
    if (std::isnan(r)) return 0;
    if (r >= 2147483647.0f) return INT32_MAX;
    if (r <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// The step count of contact and outside: 1000 for a maximum of 0 or less.
int32_t StepCount(float maxDistance)
{
    // A small positive maximum can round to no steps at all: 0.4 gives 0 and the caller's loop
    // does not run, while 2.6 gives 3.
    return maxDistance <= 0.0f ? 1000 : RoundToInt(maxDistance);
}

} // namespace

void CInstance::MoveTowardsPoint(float x, float y, float speed)
{
    // The offset to the point is stored as the velocity to set the heading. SetSpeed has to come
    // last, or the distance itself would remain as the speed.
    SetHSpeed(x - m_x);
    SetVSpeed(y - m_y);
    SetSpeed(speed);
}

void CInstance::MoveSnap(QoObjectBase* self, float hsnap, float vsnap)
{
    CInstance* i = SelfInstance(self, "current self is not an instance");
    if (!i) return;
    // A snap of 0 or less leaves that axis alone, which also avoids dividing by zero. With hsnap
    // 16, x = 39 gives 2.4375, rounds to 2 and lands on 32.
    const float x = hsnap > 0.0f ? std::nearbyintf(i->m_x / hsnap) * hsnap : i->m_x;
    const float y = vsnap > 0.0f ? std::nearbyintf(i->m_y / vsnap) * vsnap : i->m_y;
    i->SetPosition(x, y);
}

void CInstance::MoveWrap(bool horizontal, bool vertical, float margin)
{
    if (!Room_Current) return;
    const float w = static_cast<float>(Room_Current->width), h = static_cast<float>(Room_Current->height);
    if (horizontal)
    {
        // The overshoot past the margin is carried to the other side. With width 640 and margin
        // 16, x = -20 is 4 beyond the left limit and becomes 652, which is 4 inside the right
        // limit of 656.
        if (m_x < -margin) SetPosition(w + m_x + 2.0f * margin, m_y);
        if (m_x > w + margin) SetPosition(m_x - w - 2.0f * margin, m_y);
    }
    if (vertical)
    {
        if (m_y < -margin) SetPosition(m_x, h + m_y + 2.0f * margin);
        if (m_y > h + margin) SetPosition(m_x, m_y - h - 2.0f * margin);
    }
}

void CInstance::MoveRandom(float hsnap, float vsnap)
{
    if (!Room_Current) return;
    const float w = static_cast<float>(Room_Current->width), h = static_cast<float>(Room_Current->height);
    int32_t left = 0, top = 0, right = Room_Current->width, bottom = Room_Current->height;
    if (Sprite_Exists(m_spriteIndex) || Sprite_Exists(m_maskIndex))
    {
        // The whole box stays inside the room.
        RefreshBoundingBox();
        // These limits are for the instance's origin, not its box: if the box reaches 16 to either
        // side of the origin in a room 640 wide, they are 16 and 624.
        left = RoundToInt(m_x - m_bboxLeft);
        right = RoundToInt(w + m_x - m_bboxRight);
        top = RoundToInt(m_y - m_bboxTop);
        bottom = RoundToInt(h + m_y - m_bboxBottom);
    }
    // Each try snaps first and tests afterwards, so the position tested is the one taken. After
    // 100 blocked tries the instance stays where it was.
    for (int tries = 0; tries < 100; ++tries)
    {
        float x = static_cast<float>(left + static_cast<int32_t>(Random_Int(right - left)));
        if (hsnap > 0.0f) x = std::floor(x / hsnap) * hsnap;
        float y = static_cast<float>(top + static_cast<int32_t>(Random_Int(bottom - top)));
        if (vsnap > 0.0f) y = std::floor(y / vsnap) * vsnap;
        if (PlaceFree(this, x, y))
        {
            SetPosition(x, y);
            return;
        }
    }
}

void CInstance::MoveBounce(QoObjectBase* self, bool advanced, bool all)
{
    CInstance* i = SelfInstance(self, "current self is not an instance");
    if (!i) return;
    bool touched = false;
    // An instance already overlapping goes back to its previous position, and the bounce is worked
    // out from there. Setting touched makes the advanced branch turn it even if the directions
    // tried are free.
    if (!FreeFor(i, i->m_x, i->m_y, all))
    {
        i->SetPosition(i->m_xprevious, i->m_yprevious);
        touched = true;
    }
    const float x = i->m_x, y = i->m_y;
    if (advanced)
    {
        // The scan works in steps of 10 degrees from the rounded heading, going down for a1 and up
        // for a2 to the first free direction on each side.
        const float b = std::nearbyintf(i->Direction() / 10.0f) * 10.0f;
        const float sp = i->m_speed;
        auto freeAlong = [&](float angle)
        {
            const float a = angle * kDegToRad;
            // The sine is subtracted because y grows downwards while angles grow
            // counter-clockwise.
            return FreeFor(i, x + std::cos(a) * sp, y - std::sin(a) * sp, all);
        };
        float a1 = b - 350.0f;
        for (int k = 1; k <= 35; ++k)
        {
            const float angle = b - 10.0f * static_cast<float>(k);
            if (freeAlong(angle))
            {
                a1 = angle;
                break;
            }
            touched = true;
        }
        float a2 = b + 350.0f;
        for (int k = 1; k <= 35; ++k)
        {
            const float angle = b + 10.0f * static_cast<float>(k);
            if (freeAlong(angle))
            {
                // Nothing was overlapped and the first try on both sides was free, so there is no
                // surface to bounce off and the direction is kept.
                if (!touched) return;
                a2 = angle;
                break;
            }
            touched = true;
        }
        // Mirrors the heading about the middle of the blocked range. Heading 300 onto a flat floor
        // with first free angles 180 and 360 gives 180 + 360 + 180 - 300 = 420, which is 60
        // degrees.
        i->SetDirection(a1 + a2 + 180.0f - b);
        return;
    }
    // The three tests are made before any speed changes, since the setters below alter the values
    // they use.
    const bool hFree = FreeFor(i, x + i->m_hspeed, y, all);
    const bool vFree = FreeFor(i, x, y + i->m_vspeed, all);
    const bool dFree = FreeFor(i, x + i->m_hspeed, y + i->m_vspeed, all);
    if (!hFree)
    {
        i->SetHSpeed(-i->m_hspeed);
        if (!vFree) i->SetVSpeed(-i->m_vspeed);
    }
    else if (vFree)
    {
        // Each axis is free alone but not both together: the instance is heading into an outer
        // corner, so both speeds are reversed.
        if (!dFree)
        {
            i->SetHSpeed(-i->m_hspeed);
            i->SetVSpeed(-i->m_vspeed);
        }
    }
    else
        i->SetVSpeed(-i->m_vspeed);
}

void CInstance::MoveContact(QoObjectBase* self, float direction, float maxDistance, bool all)
{
    CInstance* i = SelfInstance(self, "current self is not an instance");
    if (!i) return;
    const float a = direction * kDegToRad;
    const float ux = std::cos(a), uy = -std::sin(a);
    // An instance that already overlaps is not moved; MoveOutside handles that case and in turn
    // does nothing when the place is free.
    if (!FreeFor(i, i->m_x, i->m_y, all)) return;
    const int32_t n = StepCount(maxDistance);
    for (int32_t k = 1; k <= n; ++k)
    {
        const float nx = i->m_x + ux, ny = i->m_y + uy;
        // Each unit step is tested before it is taken, so the instance stops at the last free
        // position.
        if (!FreeFor(i, nx, ny, all)) break;
        i->SetPosition(nx, ny);
    }
}

void CInstance::MoveOutside(QoObjectBase* self, float direction, float maxDistance, bool all)
{
    CInstance* i = SelfInstance(self, "current self is not an instance");
    if (!i) return;
    const float a = direction * kDegToRad;
    const float ux = std::cos(a), uy = -std::sin(a);
    if (FreeFor(i, i->m_x, i->m_y, all)) return;
    const int32_t n = StepCount(maxDistance);
    for (int32_t k = 1; k <= n; ++k)
    {
        // Here the step is taken first and tested afterwards. If no free place turns up within n
        // steps, the instance stays where the last step left it.
        i->SetPosition(i->m_x + ux, i->m_y + uy);
        if (FreeFor(i, i->m_x, i->m_y, all)) break;
    }
}

// ---- move_and_collide ----

namespace
{

// Appends a reference to the instance unless the array already holds one with its id.
void RecordMet(RefDynamicArrayOfRValue* met, const CInstance* instance)
{
    if (!instance) return;
    const int32_t n = Array_GetLength(met);
    for (int32_t k = 0; k < n; ++k)
    {
        const RValue* v = Array_GetElement(met, k);
        if (v->Is(ValueKind::Ref) && v->v32 == instance->m_id) return;
    }
    // If the array cannot grow, the instance is left out of the result.
    if (!met->Resize(n + 1)) return;
    Instance_MakeReference(*Array_GetElement(met, n), instance->m_id);
}

} // namespace

void Motion_MoveAndCollide(QoObjectBase* self, QoObjectBase* other, const MoveAndCollideArgs& args, RValue& result)
{
    CInstance* i = SelfInstance(self, "Error:: move_and_collide::current self is not an instance");
    if (!i) return;
    // The result becomes an empty array before the remaining checks, so each later return still
    // hands back a valid array. The old value is released before it is overwritten.
    RefDynamicArrayOfRValue* met = Array_Create();
    result.Free();
    result.pArray = met;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);

    int32_t target = args.object;
    // -1 stands for self and -2 for other. When other is no instance the target becomes -4, which
    // ends the call without movement.
    if (target == -1) target = i->m_id;
    if (target == -2)
        target = other && other->m_kind == ObjectKind::Instance ? static_cast<CInstance*>(other)->m_id : -4;
    if (target == -4) return;
    // Starting in overlap with a target means no movement, and that instance is not recorded.
    if (InstancePlace(i, i->m_x, i->m_y, target)) return;
    const float eps = static_cast<float>(g_MathEpsilon);
    if (std::fabs(args.dx) < eps && std::fabs(args.dy) < eps) return;

    const float startX = i->m_x, startY = i->m_y;
    // The limits are measured from the starting position, not per step, and a negative maximum
    // leaves its axis unlimited.
    const bool clampX = args.clamp && args.maxX >= 0.0f, clampY = args.clamp && args.maxY >= 0.0f;
    auto clampTo = [&](float& x, float& y)
    {
        if (clampX) x = std::clamp(x, startX - args.maxX, startX + args.maxX);
        if (clampY) y = std::clamp(y, startY - args.maxY, startY + args.maxY);
    };

    const float length = std::sqrt(args.dx * args.dx + args.dy * args.dy);
    const float ux = args.dx / length, uy = args.dy / length;
    float remaining = length;
    const int32_t iterations = args.iterations;
    // Must precede the division by iterations.
    if (iterations <= 0) return;
    const float step = length / static_cast<float>(iterations);
    const float slideLength = std::sqrt(args.slideX * args.slideX + args.slideY * args.slideY);
    const bool slide = args.slideX != 0.0f || args.slideY != 0.0f;
    // The slide direction is scaled to length 1 only when given, as a zero vector would divide 0
    // by 0.
    const float sx = slide ? args.slideX / slideLength : 0.0f, sy = slide ? args.slideY / slideLength : 0.0f;

    // Tries a target point: free moves there; blocked records what is in the way.
    auto tryMove = [&](float tx, float ty) -> bool
    {
        clampTo(tx, ty);
        CInstance* hit = InstancePlace(i, tx, ty, target);
        if (!hit)
        {
            i->SetPosition(tx, ty);
            return true;
        }
        RecordMet(met, hit);
        return false;
    };

    for (int32_t pass = 0; pass < iterations; ++pass)
    {
        // The number of sideways tries shrinks with each pass: with 4 iterations m is 5, 4, 3, 2,
        // so k runs up to 4, 3, 2 and finally 1.
        const int32_t m = iterations + 1 - pass;
        float l = step;
        // Sideways moves use up distance faster than straight ones, so what remains may be less
        // than a step or even negative. With length 8 and 4 iterations the step is 2; a move at k
        // = 3 costs 6, the next pass covers the last 2 and the one after returns.
        if (step > remaining)
        {
            if (remaining <= 0.0f) return;
            l = remaining;
        }
        float tx = i->m_x + ux * l, ty = i->m_y + uy * l;
        clampTo(tx, ty);
        if (CInstance* hit = InstancePlace(i, tx, ty, target))
            RecordMet(met, hit);
        else
        {
            i->SetPosition(tx, ty);
            remaining -= l;
            continue;
        }
        if (m <= 1) return;
        bool moved = false;
        // Larger k leans further from the heading: 45 degrees at k = 1, about 63 at k = 2.
        for (int32_t k = 1; k < m && !moved; ++k)
        {
            const float fk = static_cast<float>(k);
            const float x = i->m_x, y = i->m_y;
            if (!slide)
            {
                // Tries one perpendicular side, then the other only if the first is blocked.
                // Heading right with l = 2 and k = 1, the offsets are about (1.41, -1.41) and then
                // (1.41, 1.41). A given slide direction replaces both sides with that one.
                moved = tryMove(x + (ux + fk * uy) * kHalfSqrt2 * l, y + (uy - fk * ux) * kHalfSqrt2 * l) ||
                        tryMove(x + (ux - fk * uy) * kHalfSqrt2 * l, y + (uy + fk * ux) * kHalfSqrt2 * l);
            }
            else
                moved = tryMove(x + (ux + fk * sx) * kHalfSqrt2 * l, y + (uy + fk * sy) * kHalfSqrt2 * l);
            if (moved) remaining -= fk * l;
        }
        // With the straight step and each sideways try blocked, later passes would only repeat a
        // subset of the same tests, so the move ends.
        if (!moved) return;
    }
}
