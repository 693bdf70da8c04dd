// The linear and potential-field planners: step forms move the instance, path forms try the route ahead and put the
// instance back.
#include "Motion/Motion_Planner.h"

#include "Instance/Instance.h"
#include "Path/Path_Class.h"

#include <algorithm>
#include <cmath>

// Candidate places go through MP_IsFree, and a planner moves the instance only when the answer is
// yes. The linear pair heads straight for the goal, while the potential pair, once more than one
// step away, lets PotentialTurn offer directions to MP_TryDirection until one of them moves the
// instance. The path forms loop over the same kind of step on the real instance, because the
// collision tests and directions work from its current state, and they add each place to the
// CPath. PotentialTurn and MP_TryDirection read these settings on each call, so a change takes
// effect from the next step.
MPPotentialSettings MP_PotentialSettings;

namespace
{

constexpr float kPi = 3.1415927f;

float Distance(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

void MoveTo(CInstance* i, float x, float y)
{
    // The direction has to be taken before the move, since it is measured from the old position.
    i->SetDirection(MP_PointDirection(i->m_x, i->m_y, x, y));
    i->SetPosition(x, y);
}

// The instance's place and direction, put back when the path form ends.
struct SavedPlace
{
    CInstance* instance;
    float x, y, direction;
    explicit SavedPlace(CInstance* i) : instance(i), x(i->m_x), y(i->m_y), direction(i->Direction()) {}
    // Runs on every return of a path form, failures included, so no exit has to restore the
    // instance itself.
    ~SavedPlace()
    {
        instance->SetPosition(x, y);
        instance->SetDirection(direction);
    }
};

// A goal that is not a finite place can be neither reached nor stepped towards: the instance would move to NaN and a
// path search would never end.
bool FiniteGoal(float xgoal, float ygoal)
{
    return std::isfinite(xgoal) && std::isfinite(ygoal);
}

void StartPath(CPath* path, float x, float y)
{
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
    path->AddPoint(x, y, 100.0f);
}

// Step 3 of the potential step: directions ever further from the goal's, then the rotation on the spot.
void PotentialTurn(CInstance* i, float xgoal, float ygoal, float step, int32_t target, bool checkAll)
{
    // With a rotationStep of 10 the order is g, g - 10, g + 10, g - 20 and so on up to 170 degrees
    // to either side, and the first direction that moves the instance ends the search.
    const float g = MP_PointDirection(i->m_x, i->m_y, xgoal, ygoal);
    for (float s = 0.0f; s < 180.0f; s += MP_PotentialSettings.rotationStep)
        if (MP_TryDirection(g - s, i, step, target, checkAll) || MP_TryDirection(g + s, i, step, target, checkAll))
            return;
    // Nothing within reach was free. Turning on the spot shifts the range that MP_TryDirection
    // accepts, so a later step can try directions that were too far from the current one.
    if (MP_PotentialSettings.rotateOnSpot) i->SetDirection(i->Direction() + MP_PotentialSettings.maxRotation);
}

} // namespace

void MP_SetPotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool rotateOnSpot)
{
    // NaN compares false and is raised too, so the direction search always advances.
    auto atLeastOne = [](float v) { return v >= 1.0f ? v : 1.0f; };
    MP_PotentialSettings.maxRotation = atLeastOne(maxRotation);
    MP_PotentialSettings.rotationStep = atLeastOne(rotationStep);
    MP_PotentialSettings.lookAhead = atLeastOne(lookAhead);
    MP_PotentialSettings.rotateOnSpot = rotateOnSpot;
}

bool MP_IsFree(CInstance* instance, float x, float y, int32_t target, bool checkAll)
{
    if (target == -3)
        return checkAll ? CInstance::PlaceEmpty(instance, x, y, -3) : CInstance::PlaceFree(instance, x, y);
    return !CInstance::PlaceMeeting(instance, target, x, y);
}

// The y axis points down, so the angle of atan2 is mirrored: from (0, 0) to (1, 1) it gives 45 and
// the result is 315, while (1, -1) gives -45 and the result is 45. Two equal points give 0.
float MP_PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0.0f)
    {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    const float a = std::atan2(dy, dx) * 180.0f / kPi;
    return a <= 0.0f ? -a : 360.0f - a;
}

// The result tells whether the goal was within one step, not whether the instance moved: with a
// blocked goal in range it stays put and true is returned. Otherwise it covers step / d of the
// way, so from (0, 0) to (10, 0) with step 4 it tries (4, 0).
bool MP_LinearStep(CInstance* i, float xgoal, float ygoal, float step, int32_t target, bool checkAll)
{
    if (!FiniteGoal(xgoal, ygoal)) return false;
    if (i->m_x == xgoal && i->m_y == ygoal) return true;
    const float d = Distance(i->m_x, i->m_y, xgoal, ygoal);
    const bool reached = d <= step;
    const float nx = reached ? xgoal : i->m_x + (xgoal - i->m_x) * step / d;
    const float ny = reached ? ygoal : i->m_y + (ygoal - i->m_y) * step / d;
    if (MP_IsFree(i, nx, ny, target, checkAll)) MoveTo(i, nx, ny);
    return reached;
}

bool MP_LinearPath(CInstance* i, CPath* path, float xgoal, float ygoal, float step, int32_t target, bool checkAll)
{
    // Written as !(step > 0) so that NaN is refused along with zero and negative steps. The path
    // is untouched when the call is refused here.
    if (!path || !(step > 0.0f) || !FiniteGoal(xgoal, ygoal)) return false;
    SavedPlace saved(i);
    StartPath(path, i->m_x, i->m_y);
    for (;;)
    {
        if (i->m_x == xgoal && i->m_y == ygoal)
        {
            path->AddPoint(xgoal, ygoal, 100.0f);
            return true;
        }
        const float d = Distance(i->m_x, i->m_y, xgoal, ygoal);
        const bool last = step >= d;
        const float nx = last ? xgoal : i->m_x + (xgoal - i->m_x) * step / d;
        const float ny = last ? ygoal : i->m_y + (ygoal - i->m_y) * step / d;
        const float px = i->m_x, py = i->m_y;
        if (MP_IsFree(i, nx, ny, target, checkAll)) MoveTo(i, nx, ny);
        if (last)
        {
            path->AddPoint(xgoal, ygoal, 100.0f);
            return true;
        }
        // A blocked step leaves the instance where it was, and the next round would try the same
        // place again without end. The points added so far stay in the path.
        if (i->m_x == px && i->m_y == py) return false;
        path->AddPoint(i->m_x, i->m_y, 100.0f);
    }
}

bool MP_TryDirection(float d, CInstance* i, float step, int32_t target, bool checkAll)
{
    // Both angles are brought into 0 to below 360 for the comparison only; the move itself uses d
    // as it was given.
    float wrapped = d;
    while (wrapped <= 0.0f)
        wrapped += 360.0f;
    while (wrapped >= 360.0f)
        wrapped -= 360.0f;
    float dir = i->Direction();
    while (dir < 0.0f)
        dir += 360.0f;
    while (dir >= 360.0f)
        dir -= 360.0f;
    // The shorter way round counts: directions 350 and 10 differ by 340, which becomes 20 and
    // passes a maxRotation of 30.
    float g = std::fabs(dir - wrapped);
    if (g > 180.0f) g = 360.0f - g;
    if (g > MP_PotentialSettings.maxRotation) return false;
    const float r = d * kPi / 180.0f;
    // Two places are tested, the look-ahead point and then the landing place. With step 4 and
    // lookAhead 3 the first lies 12 away, which turns the instance aside before it stands right
    // against an obstacle.
    const float ahead = step * MP_PotentialSettings.lookAhead;
    if (!MP_IsFree(i, i->m_x + std::cos(r) * ahead, i->m_y - std::sin(r) * ahead, target, checkAll)) return false;
    const float nx = i->m_x + std::cos(r) * step, ny = i->m_y - std::sin(r) * step;
    if (!MP_IsFree(i, nx, ny, target, checkAll)) return false;
    i->SetDirection(d);
    i->SetPosition(nx, ny);
    return true;
}

bool MP_PotentialStep(CInstance* i, float xgoal, float ygoal, float step, int32_t target, bool checkAll)
{
    if (!FiniteGoal(xgoal, ygoal)) return false;
    if (i->m_x == xgoal && i->m_y == ygoal) return true;
    // The last stretch skips the direction search and its rotation limit and goes straight to the
    // goal. As in the linear step, a blocked goal within range still returns true.
    if (Distance(i->m_x, i->m_y, xgoal, ygoal) <= step)
    {
        if (MP_IsFree(i, xgoal, ygoal, target, checkAll)) MoveTo(i, xgoal, ygoal);
        return true;
    }
    PotentialTurn(i, xgoal, ygoal, step, target, checkAll);
    return false;
}

bool MP_PotentialPath(CInstance* i, CPath* path, float xgoal, float ygoal, float step, float factor, int32_t target,
                      bool checkAll)
{
    if (!path || !(factor >= 1.0f) || !(step > 0.0f) || !FiniteGoal(xgoal, ygoal)) return false;
    SavedPlace saved(i);
    // The longest route accepted, as a multiple of the straight distance: 100 away with factor 3
    // gives up once the path is longer than 300. A factor below 1 is refused above, as no route
    // can be shorter than the straight line.
    const float limit = Distance(i->m_x, i->m_y, xgoal, ygoal) * factor;
    StartPath(path, i->m_x, i->m_y);
    float previous = 0.0f;
    int32_t stalled = 0;
    for (;;)
    {
        if (i->m_x == xgoal && i->m_y == ygoal)
        {
            path->AddPoint(xgoal, ygoal, 100.0f);
            return true;
        }
        if (step >= Distance(i->m_x, i->m_y, xgoal, ygoal))
        {
            if (MP_IsFree(i, xgoal, ygoal, target, checkAll)) MoveTo(i, xgoal, ygoal);
            path->AddPoint(xgoal, ygoal, 100.0f);
            return true;
        }
        PotentialTurn(i, xgoal, ygoal, step, target, checkAll);
        path->AddPoint(i->m_x, i->m_y, 100.0f);
        const float length = path->GetLength();
        if (length > limit) return false;
        // A turn on the spot adds a point but no length, so the length limit alone would not end
        // the search for a boxed-in instance. More than 100 rounds in a row without a change in
        // length end it; any change starts the count again.
        stalled = length != previous ? 0 : stalled + 1;
        if (stalled > 100) return false;
        previous = length;
    }
}
