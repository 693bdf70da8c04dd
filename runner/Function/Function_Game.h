// The "Game.." family of built-ins (instances, movement, paths, rooms, the game, collision queries, motion
// planning and geometry), registered in one fixed order, and the direct entries compiled code calls.
#pragma once

#include "Value/Value_Builtin.h"

#include <cstdint>

// A forward declaration is enough, since this header uses the class through pointers alone; files
// that include it are spared the full definition.
class CInstance;

// Registers the family's 100 built-ins in their fixed order (their table indices are their ids).
void InitGameFunctions();

// Built-ins by kind: instances, movement, paths, rooms and the game (Function_GameInstance.cpp).
void F_MoveRandom(PW_BUILTIN_ARGS);
void F_MoveSnap(PW_BUILTIN_ARGS);
void F_MoveTowardsPoint(PW_BUILTIN_ARGS);
void F_MoveContactSolid(PW_BUILTIN_ARGS);
void F_MoveContactAll(PW_BUILTIN_ARGS);
void F_MoveOutsideSolid(PW_BUILTIN_ARGS);
void F_MoveOutsideAll(PW_BUILTIN_ARGS);
// Registered with 5 arguments, the most of the movement built-ins in this group.
void F_MoveAndCollide(PW_BUILTIN_ARGS);
void F_MoveBounceSolid(PW_BUILTIN_ARGS);
void F_MoveBounceAll(PW_BUILTIN_ARGS);
void F_MoveWrap(PW_BUILTIN_ARGS);
void F_MotionSet(PW_BUILTIN_ARGS);
void F_MotionAdd(PW_BUILTIN_ARGS);
void F_DistanceToPoint(PW_BUILTIN_ARGS);
void F_DistanceToObject(PW_BUILTIN_ARGS);
void F_PathStart(PW_BUILTIN_ARGS);
void F_PathEnd(PW_BUILTIN_ARGS);
void F_InstanceFind(PW_BUILTIN_ARGS);
void F_InstanceExists(PW_BUILTIN_ARGS);
void F_InstanceNumber(PW_BUILTIN_ARGS);
void F_InstanceNearest(PW_BUILTIN_ARGS);
void F_InstanceFurthest(PW_BUILTIN_ARGS);
// This and the layer form below both take 4 arguments, so a script that mixes up the two names is
// not caught by the count.
void F_InstanceCreateDepth(PW_BUILTIN_ARGS);
void F_InstanceCreateLayer(PW_BUILTIN_ARGS);
void F_InstanceCopy(PW_BUILTIN_ARGS);
void F_InstanceChange(PW_BUILTIN_ARGS);
// Registered with -1, any number of arguments, so the count has to be read before the arguments.
void F_InstanceDestroy(PW_BUILTIN_ARGS);
void F_InstanceIdGet(PW_BUILTIN_ARGS);
// Takes 1 argument, while its counterpart F_InstanceActivateAll takes none.
void F_InstanceDeactivateAll(PW_BUILTIN_ARGS);
void F_InstanceDeactivateObject(PW_BUILTIN_ARGS);
// Takes 6 arguments against the 5 of F_InstanceActivateRegion; the two are not interchangeable.
void F_InstanceDeactivateRegion(PW_BUILTIN_ARGS);
void F_InstanceActivateAll(PW_BUILTIN_ARGS);
void F_InstanceActivateObject(PW_BUILTIN_ARGS);
void F_InstanceActivateRegion(PW_BUILTIN_ARGS);
void F_RoomGoto(PW_BUILTIN_ARGS);
void F_RoomGotoPrevious(PW_BUILTIN_ARGS);
void F_RoomGotoNext(PW_BUILTIN_ARGS);
// Registered with 1 argument, as is F_RoomNext, while the F_RoomGoto forms for previous and next
// take none.
void F_RoomPrevious(PW_BUILTIN_ARGS);
void F_RoomNext(PW_BUILTIN_ARGS);
void F_RoomRestart(PW_BUILTIN_ARGS);
// Registered with -1 like F_InstanceDestroy; game_end_direct therefore takes a count and an array
// too.
void F_GameEnd(PW_BUILTIN_ARGS);
void F_GameRestart(PW_BUILTIN_ARGS);
void F_GameLoad(PW_BUILTIN_ARGS);
void F_GameSave(PW_BUILTIN_ARGS);
void F_GameSaveBuffer(PW_BUILTIN_ARGS);
void F_GameLoadBuffer(PW_BUILTIN_ARGS);
void F_TransitionDefine(PW_BUILTIN_ARGS);
void F_TransitionExists(PW_BUILTIN_ARGS);
void F_Sleep(PW_BUILTIN_ARGS);
void F_SchedulerResolutionSet(PW_BUILTIN_ARGS);
void F_SchedulerResolutionGet(PW_BUILTIN_ARGS);

// Collision queries and geometry (Function_GameCollision.cpp).
void F_PlaceFree(PW_BUILTIN_ARGS);
// The one function of this group registered with -1; the others have a fixed count.
void F_PlaceEmpty(PW_BUILTIN_ARGS);
void F_PlaceMeeting(PW_BUILTIN_ARGS);
void F_PlaceSnapped(PW_BUILTIN_ARGS);
void F_CollisionPoint(PW_BUILTIN_ARGS);
// Each List form in this group is registered with two arguments more than its plain form: 7
// against 5 here, 9 against 7 for rectangles, 5 against 3 for F_InstancePlaceList.
void F_CollisionPointList(PW_BUILTIN_ARGS);
void F_CollisionRectangle(PW_BUILTIN_ARGS);
void F_CollisionRectangleList(PW_BUILTIN_ARGS);
void F_CollisionCircle(PW_BUILTIN_ARGS);
void F_CollisionCircleList(PW_BUILTIN_ARGS);
void F_CollisionEllipse(PW_BUILTIN_ARGS);
void F_CollisionEllipseList(PW_BUILTIN_ARGS);
void F_CollisionLine(PW_BUILTIN_ARGS);
void F_CollisionLineList(PW_BUILTIN_ARGS);
void F_InstancePosition(PW_BUILTIN_ARGS);
void F_InstancePositionList(PW_BUILTIN_ARGS);
void F_InstancePlace(PW_BUILTIN_ARGS);
void F_InstancePlaceList(PW_BUILTIN_ARGS);
void F_PositionEmpty(PW_BUILTIN_ARGS);
void F_PositionMeeting(PW_BUILTIN_ARGS);
void F_PositionDestroy(PW_BUILTIN_ARGS);
void F_PositionChange(PW_BUILTIN_ARGS);
void F_PointInRectangle(PW_BUILTIN_ARGS);
// 8 arguments: the point and three corners, in pairs, the same eight numbers Geom_PointInTriangle
// takes.
void F_PointInTriangle(PW_BUILTIN_ARGS);
void F_PointInCircle(PW_BUILTIN_ARGS);
void F_RectangleInRectangle(PW_BUILTIN_ARGS);
// 10 arguments: two corners of the rectangle and three of the triangle, matching the ten floats of
// Geom_RectangleInTriangle.
void F_RectangleInTriangle(PW_BUILTIN_ARGS);
void F_RectangleInCircle(PW_BUILTIN_ARGS);

// Motion planning (Function_GameMotion.cpp).
void F_MpLinearStep(PW_BUILTIN_ARGS);
void F_MpLinearPath(PW_BUILTIN_ARGS);
// The Object forms have the same argument counts as their plain forms: 4 for a step, and 5 for a
// linear or 6 for a potential path.
void F_MpLinearStepObject(PW_BUILTIN_ARGS);
void F_MpLinearPathObject(PW_BUILTIN_ARGS);
void F_MpPotentialSettings(PW_BUILTIN_ARGS);
void F_MpPotentialStep(PW_BUILTIN_ARGS);
void F_MpPotentialPath(PW_BUILTIN_ARGS);
void F_MpPotentialStepObject(PW_BUILTIN_ARGS);
void F_MpPotentialPathObject(PW_BUILTIN_ARGS);
void F_MpGridCreate(PW_BUILTIN_ARGS);
void F_MpGridDestroy(PW_BUILTIN_ARGS);
void F_MpGridClearAll(PW_BUILTIN_ARGS);
void F_MpGridClearCell(PW_BUILTIN_ARGS);
// 5 arguments against the 3 of F_MpGridClearCell; the pair that adds cells has the same two
// counts.
void F_MpGridClearRectangle(PW_BUILTIN_ARGS);
void F_MpGridAddCell(PW_BUILTIN_ARGS);
void F_MpGridGetCell(PW_BUILTIN_ARGS);
void F_MpGridAddRectangle(PW_BUILTIN_ARGS);
void F_MpGridAddInstances(PW_BUILTIN_ARGS);
void F_MpGridPath(PW_BUILTIN_ARGS);
void F_MpGridDraw(PW_BUILTIN_ARGS);
void F_MpGridToDsGrid(PW_BUILTIN_ARGS);

// Direct entries: each behaves exactly as its built-in.
void game_end_direct(int argc, RValue* args);
// The target arrives as a plain integer, so a caller needs no RValue array or result slot.
void instance_activate_object_direct(QoObjectBase* self, QoObjectBase* other, int32_t target);
void instance_change_direct(QoObjectBase* self, int32_t objectIndex, bool performEvents);
// Keeps the count and array, unlike its neighbours with typed parameters, because the built-in
// accepts a varying number of arguments.
void instance_destroy_direct(QoObjectBase* self, QoObjectBase* other, int argc, RValue* args);
// The answer is the C++ return value, where the built-in form has a result parameter for it.
bool instance_exists_direct(QoObjectBase* self, QoObjectBase* other, int32_t target);
int32_t instance_number_direct(QoObjectBase* self, QoObjectBase* other, int32_t target);
void room_goto_next_direct();

// Geometry predicates of the family.
bool Geom_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
// xs and ys are parallel arrays that must both hold count elements; the two results come back
// through lo and hi.
void Geom_ProjectPoints(const float* xs, const float* ys, int count, float ax, float ay, float& lo, float& hi);
// Returns an integer, as the two functions below do, while Geom_PointInTriangle returns a bool;
// callers should keep the number rather than reduce it to true or false.
int32_t Geom_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                  float dy2);
int32_t Geom_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                                 float x3, float y3);
int32_t Geom_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r);

// Distance between two instances' boxes (whole-pixel gaps); 1000000 when a is null, dead or b itself.
float Instance_BBoxDistance(CInstance* a, CInstance* b);
