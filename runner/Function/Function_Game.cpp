// Registration of the "Game.." family: its 100 built-ins in their fixed order (the order gives their ids).
#include "Function/Function_Game.h"

#include "VM/VM_FunctionTable.h"

namespace
{

// One row of the table that ties a script name to its C++ function. The table decides name, order
// and argument count; the functions themselves are declared in Function_Game.h and grouped there
// by kind, so the two orders differ: place_free is the second row here but is declared among the
// collision queries. A new built-in needs its declaration in the header, a row here and a new
// count in the assertion below the table, which stops the build when a row is dropped or added by
// accident.
struct GameFunction
{
    // The name scripts call the built-in by. The rows point at string literals, which live as long
    // as the program, so registration may be handed the bare pointer.
    const char* name;
    // Every function in the table has the signature given by PW_BUILTIN_ARGS, which is why one
    // pointer type fits them all. A function with typed parameters, such as the direct entries in
    // the header, cannot be put in a row.
    BuiltinFunctionPtr function;
    int32_t argumentCount; // -1: any number
};

// clang-format off
constexpr GameFunction kGameFunctions[] = {
    {"move_random", &F_MoveRandom, 2},
    {"place_free", &F_PlaceFree, 2},
    {"place_empty", &F_PlaceEmpty, -1},
    {"place_meeting", &F_PlaceMeeting, 3},
    {"place_snapped", &F_PlaceSnapped, 2},
    {"move_snap", &F_MoveSnap, 2},
    {"move_towards_point", &F_MoveTowardsPoint, 3},
    {"move_contact_solid", &F_MoveContactSolid, 2},
    {"move_contact_all", &F_MoveContactAll, 2},
    {"move_outside_solid", &F_MoveOutsideSolid, 2},
    {"move_outside_all", &F_MoveOutsideAll, 2},
    {"move_and_collide", &F_MoveAndCollide, 5},
    {"move_bounce_solid", &F_MoveBounceSolid, 1},
    {"move_bounce_all", &F_MoveBounceAll, 1},
    {"move_wrap", &F_MoveWrap, 3},
    {"motion_set", &F_MotionSet, 2},
    {"motion_add", &F_MotionAdd, 2},
    {"distance_to_point", &F_DistanceToPoint, 2},
    {"distance_to_object", &F_DistanceToObject, 1},
    {"path_start", &F_PathStart, 4},
    {"path_end", &F_PathEnd, 0},
    {"mp_linear_step", &F_MpLinearStep, 4},
    {"mp_linear_path", &F_MpLinearPath, 5},
    {"mp_linear_step_object", &F_MpLinearStepObject, 4},
    {"mp_linear_path_object", &F_MpLinearPathObject, 5},
    {"mp_potential_settings", &F_MpPotentialSettings, 4},
    {"mp_potential_step", &F_MpPotentialStep, 4},
    {"mp_potential_path", &F_MpPotentialPath, 6},
    {"mp_potential_step_object", &F_MpPotentialStepObject, 4},
    {"mp_potential_path_object", &F_MpPotentialPathObject, 6},
    {"mp_grid_create", &F_MpGridCreate, 6},
    {"mp_grid_destroy", &F_MpGridDestroy, 1},
    {"mp_grid_clear_all", &F_MpGridClearAll, 1},
    {"mp_grid_clear_cell", &F_MpGridClearCell, 3},
    {"mp_grid_clear_rectangle", &F_MpGridClearRectangle, 5},
    {"mp_grid_add_cell", &F_MpGridAddCell, 3},
    {"mp_grid_get_cell", &F_MpGridGetCell, 3},
    {"mp_grid_add_rectangle", &F_MpGridAddRectangle, 5},
    {"mp_grid_add_instances", &F_MpGridAddInstances, 3},
    {"mp_grid_path", &F_MpGridPath, 7},
    {"mp_grid_draw", &F_MpGridDraw, 1},
    {"mp_grid_to_ds_grid", &F_MpGridToDsGrid, 2},
    {"collision_point", &F_CollisionPoint, 5},
    {"collision_point_list", &F_CollisionPointList, 7},
    {"collision_rectangle", &F_CollisionRectangle, 7},
    {"collision_rectangle_list", &F_CollisionRectangleList, 9},
    {"collision_circle", &F_CollisionCircle, 6},
    {"collision_circle_list", &F_CollisionCircleList, 8},
    {"collision_ellipse", &F_CollisionEllipse, 7},
    {"collision_ellipse_list", &F_CollisionEllipseList, 9},
    {"collision_line", &F_CollisionLine, 7},
    {"collision_line_list", &F_CollisionLineList, 9},
    {"instance_find", &F_InstanceFind, 2},
    {"instance_exists", &F_InstanceExists, 1},
    {"instance_number", &F_InstanceNumber, 1},
    {"instance_position", &F_InstancePosition, 3},
    {"instance_position_list", &F_InstancePositionList, 5},
    {"instance_nearest", &F_InstanceNearest, 3},
    {"instance_furthest", &F_InstanceFurthest, 3},
    {"instance_place", &F_InstancePlace, 3},
    {"instance_place_list", &F_InstancePlaceList, 5},
    {"instance_create_depth", &F_InstanceCreateDepth, 4},
    {"instance_create_layer", &F_InstanceCreateLayer, 4},
    {"instance_copy", &F_InstanceCopy, 1},
    {"instance_change", &F_InstanceChange, 2},
    {"instance_destroy", &F_InstanceDestroy, -1},
    {"position_empty", &F_PositionEmpty, 2},
    {"position_meeting", &F_PositionMeeting, 3},
    {"position_destroy", &F_PositionDestroy, 2},
    {"position_change", &F_PositionChange, 4},
    {"instance_id_get", &F_InstanceIdGet, 1},
    {"instance_deactivate_all", &F_InstanceDeactivateAll, 1},
    {"instance_deactivate_object", &F_InstanceDeactivateObject, 1},
    {"instance_deactivate_region", &F_InstanceDeactivateRegion, 6},
    {"instance_activate_all", &F_InstanceActivateAll, 0},
    {"instance_activate_object", &F_InstanceActivateObject, 1},
    {"instance_activate_region", &F_InstanceActivateRegion, 5},
    {"room_goto", &F_RoomGoto, 1},
    {"room_goto_previous", &F_RoomGotoPrevious, 0},
    {"room_goto_next", &F_RoomGotoNext, 0},
    {"room_previous", &F_RoomPrevious, 1},
    {"room_next", &F_RoomNext, 1},
    {"room_restart", &F_RoomRestart, 0},
    {"game_end", &F_GameEnd, -1},
    {"game_restart", &F_GameRestart, 0},
    {"game_load", &F_GameLoad, 1},
    {"game_save", &F_GameSave, 1},
    {"game_save_buffer", &F_GameSaveBuffer, 1},
    {"game_load_buffer", &F_GameLoadBuffer, 1},
    {"transition_define", &F_TransitionDefine, 2},
    {"transition_exists", &F_TransitionExists, 1},
    {"sleep", &F_Sleep, 1},
    {"scheduler_resolution_set", &F_SchedulerResolutionSet, 1},
    {"scheduler_resolution_get", &F_SchedulerResolutionGet, 0},
    {"point_in_rectangle", &F_PointInRectangle, 6},
    {"point_in_triangle", &F_PointInTriangle, 8},
    {"point_in_circle", &F_PointInCircle, 5},
    {"rectangle_in_rectangle", &F_RectangleInRectangle, 8},
    {"rectangle_in_triangle", &F_RectangleInTriangle, 10},
    {"rectangle_in_circle", &F_RectangleInCircle, 7},};
// clang-format on
static_assert(sizeof kGameFunctions / sizeof kGameFunctions[0] == 100, "the game family has 100 built-ins");

} // namespace

// Walks the table from top to bottom, and this order is part of the contract: a built-in's id
// follows from its place. Putting a row in the middle, sorting the table or removing a name would
// shift the ids of all rows after it, so move_snap, the sixth row, would become the seventh if
// something were inserted above it. The assertion guards the number of rows but not their order.
void InitGameFunctions()
{
    // The argument count is passed on unchanged, including the -1 of place_empty, instance_destroy
    // and game_end. Those three accept a varying number of arguments, so their functions have to
    // look at the count they are given before they read an argument.
    for (const GameFunction& f : kGameFunctions)
        Builtin_Register(f.name, f.function, f.argumentCount);
}
