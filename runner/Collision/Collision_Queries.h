// Collision queries: which live instances of a target touch a point, rectangle, ellipse or segment, which would touch
// an instance standing elsewhere, which cover a position; through the instance R-tree or directly.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class QoObjectBase;

// Found instances (list forms); a null list asks for the first hit only. The searches that may go through the tree
// (rectangles, lines, place and position meetings) report in the order of the instances' ids (Collision_Before) and
// their first hit is the earliest; the others report in the order of their candidates.
using CollisionFoundList = std::vector<CInstance*>;

// Each returns the first instance found, or null; given a list, appends every instance found and returns null.
// Targets: -3 all, an object index (with its descendants), an instance id; any other negative finds nothing.
CInstance* Collision_FindPoint(CInstance* caller, float x, float y, int32_t target, bool precise, bool notme,
                               CollisionFoundList* list);
CInstance* Collision_FindEllipse(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notme, CollisionFoundList* list);
CInstance* Collision_FindLine(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                              bool notme, CollisionFoundList* list);
CInstance* Collision_FindRectangle(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target,
                                   bool precise, bool notme, CollisionFoundList* list);
// The first of the targets (objects, each with its descendants) one of whose live instances has a box that meets the
// rectangle: its place among them, or -1 when there is none. Each target is prepared as Collision_FindRectangle
// prepares it, in turn up to the one found, and its own instances are tested by their boxes alone: where this finds
// no box of a target, no rectangle search of it by those corners finds an instance, precise or not. For a few
// instances each of several targets searched by one rectangle, asked first, it costs a fraction of their searches
// (whose trees are full of other instances), which are then made only from the target found on.
int32_t Collision_FirstTargetBoxMeeting(float x1, float y1, float x2, float y2, const int32_t* targets, int32_t count);
// Instances whose collision point test (always precise) holds at (x, y).
CInstance* Instance_FindAtPosition(float x, float y, int32_t target, CollisionFoundList* list);
bool Instance_PositionMeeting(float x, float y, int32_t target);
// position_meeting: -1 and -2 name self and other; through the tree when it holds the target.
bool Instance_PositionMeetingQuery(QoObjectBase* self, QoObjectBase* other, float x, float y, int32_t target);
bool position_meeting_direct(QoObjectBase* self, QoObjectBase* other, float x, float y, int32_t target);

// The place queries are CInstance::InstancePlace, PlaceMeeting, PlaceEmpty and PlaceFree (Instance.h).

// Sorts by squared distance from (x, y) when ordered (stable: equal distances keep the order found).
void Collision_OrderByDistance(CollisionFoundList& found, float x, float y);
