// Path following: starting a path, one step along it with the four end actions, and ending it.
#include "Instance/Instance.h"
#include "Path/Path_Main.h"

#include <bit>
#include <cmath>

namespace
{
// The position, and the point speed there, at fraction t of the path: the place the follower looked up last when it
// is the same (looking it up anew otherwise, and remembering it).
void LookUp(InstancePathTimelineState& s, const CPath& path, float t, float& x, float& y, float& speed)
{
    const uint32_t at = std::bit_cast<uint32_t>(t);
    if (s.lookedUpPath != &path || s.lookedUpStamp != path.GetStamp() || s.lookedUpAt != at)
    {
        path.GetPositionNear(t, s.lookedUpSegment, s.lookedUpX, s.lookedUpY, s.lookedUpSpeed);
        s.lookedUpPath = &path;
        s.lookedUpStamp = path.GetStamp();
        s.lookedUpAt = at;
    }
    x = s.lookedUpX;
    y = s.lookedUpY;
    speed = s.lookedUpSpeed;
}
} // namespace

void CInstance::StartPath(int32_t pathIndex, float speed, float scale, float orientation, bool relative,
                          int32_t endAction)
{
    InstancePathTimelineState& s = EnsurePathState();
    s.pathIndex = pathIndex;
    if (pathIndex < 0) return;
    const CPath* path = Path_Get(pathIndex);
    if (!path || !(path->GetLength() > 0.0f))
    {
        s.pathIndex = -1;
        return;
    }
    s.pathSpeed = speed;
    s.pathPosition = speed >= 0.0f ? 0.0f : 1.0f;
    s.pathPositionPrevious = s.pathPosition;
    s.pathScale = scale;
    if (scale < 0.0f)
    {
        s.pathIndex = -1;
        return;
    }
    s.pathOrientation = orientation;
    s.pathEndAction = endAction;
    if (relative)
    {
        s.pathOriginX = m_x;
        s.pathOriginY = m_y;
        return;
    }
    const float at = speed < 0.0f ? 1.0f : 0.0f;
    SetPosition(path->GetX(at), path->GetY(at));
    s.pathOriginX = path->GetX(0.0f);
    s.pathOriginY = path->GetY(0.0f);
}

bool CInstance::AdvancePath()
{
    InstancePathTimelineState* s = m_pPathState.get();
    if (!s || s->pathIndex < 0) return false;
    const CPath* path = Path_Get(s->pathIndex);
    if (!path || !(path->GetLength() > 0.0f)) return false;

    const float r = s->pathOrientation * INSTANCE_PI / 180.0f;
    // A path laid out unturned (positive zero) has the sine 0 and the cosine 1 of that angle.
    const bool turned = !(r == 0.0f && !std::signbit(r));
    const float sinR = turned ? std::sin(r) : 0.0f, cosR = turned ? std::cos(r) : 1.0f;
    // The point speed where the follower stands is the one the last step looked up there, unless something moved it
    // along the path since (or changed the path). A placed path without length (scale 0) leaves the position where
    // it is instead of dividing by zero.
    float atX, atY, atSpeed;
    LookUp(*s, *path, s->pathPosition, atX, atY, atSpeed);
    SetPathPosition(path->AdvancePositionAtSpeed(s->pathPosition, atSpeed, s->pathSpeed, s->pathScale));

    bool ended = false;
    float& position = s->pathPosition;
    if (position == 0.0f || position == 1.0f)
    {
        ended = s->pathSpeed != 0.0f;
        const bool atStart = position < 0.0f || (position == 0.0f && s->pathSpeed < 0.0f);
        const bool atEnd = position > 1.0f || (position == 1.0f && s->pathSpeed > 0.0f);
        switch (static_cast<PathEndAction>(s->pathEndAction))
        {
        case PathEndAction::Stop:
            if (atStart)
            {
                position = 0.0f;
                s->pathIndex = -1;
            }
            else if (atEnd)
            {
                position = 1.0f;
                s->pathIndex = -1;
            }
            break;
        case PathEndAction::Restart:
            if (atStart)
                position += 1.0f;
            else if (atEnd)
                position -= 1.0f;
            break;
        case PathEndAction::Continue:
            if (atStart || atEnd)
            {
                const float dx = path->GetX(1.0f) - path->GetX(0.0f);
                const float dy = path->GetY(1.0f) - path->GetY(0.0f);
                const float shiftX = (sinR * dy + cosR * dx) * s->pathScale;
                const float shiftY = (cosR * dy - sinR * dx) * s->pathScale;
                const float sign = atStart ? -1.0f : 1.0f;
                s->pathOriginX += sign * shiftX;
                s->pathOriginY += sign * shiftY;
                position -= sign;
            }
            break;
        case PathEndAction::Reverse:
            if (atStart)
            {
                position = -position + 0.0f;
                s->pathSpeed = std::fabs(s->pathSpeed);
            }
            else if (atEnd)
            {
                s->pathSpeed = -std::fabs(s->pathSpeed);
                position = 2.0f - position;
            }
            break;
        default:
            position = 1.0f;
            s->pathIndex = -1;
            break;
        }
    }

    float startX, startY;
    LookUp(*s, *path, position, atX, atY, atSpeed);
    path->GetPosition(0.0f, startX, startY, atSpeed);
    const float px = atX - startX;
    const float py = atY - startY;
    const float tx = (py * sinR + px * cosR) * s->pathScale + s->pathOriginX;
    const float ty = (py * cosR - px * sinR) * s->pathScale + s->pathOriginY;
    SetHVSpeed(tx - m_x, ty - m_y);
    if (m_speed != 0.0f)
    {
        m_speed = 0.0f;
        UpdateHVSpeed();
    }
    SetPosition(tx, ty);
    return ended;
}

void CInstance::EndPath()
{
    if (m_pPathState) m_pPathState->pathIndex = -1;
}
