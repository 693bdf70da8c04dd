// Motion of instances: the step start, the motion phase, motion_set and move_and_collide (the other movements are
// CInstance operations, Instance/Instance.h).
#pragma once

#include <cstdint>

class CInstance;
class CRoom;
class QoObjectBase;
struct RValue;

// Step start: for every instance of the room's active list the previous position (and previous path position) take
// the current ones.
void Motion_StepStart(CRoom* room);
// The motion phase over the room's active list, in list order: friction and gravity, the path advance (with the
// path-end event for instances older than the phase), then the velocity. Nothing in a room with a physics world.
void Motion_Phase(CRoom* room);
// motion_set: direction, then speed.
void Motion_Set(CInstance* instance, float direction, float speed);

// The arguments of move_and_collide; optional ones keep these defaults when absent or undefined.
struct MoveAndCollideArgs
{
    float dx = 0.0f, dy = 0.0f;
    int32_t object = -4;
    int32_t iterations = 4;
    float slideX = 0.0f, slideY = 0.0f;
    bool clamp = false; // the two maxima were given (eight arguments)
    float maxX = -1.0f, maxY = -1.0f;
};
// Moves self towards (x + dx, y + dy) in steps, sliding around instances of the object; result: an array of
// references to the instances met, each once, in the order met. "Error:: move_and_collide::current self is not an
// instance" (result untouched) when self is no instance.
void Motion_MoveAndCollide(QoObjectBase* self, QoObjectBase* other, const MoveAndCollideArgs& args, RValue& result);
