// The motion-planning members of the "Game.." family: the linear and potential-field planners and the mp_grid
// built-ins.
#include "Function/Function_Game.h"
#include "Function/Function_GameArgs.h"

#include "Value/Value_Error.h"
#include "Collector/Object_Kinds.h"
#include "Instance/Instance_Main.h"
#include "Motion/Motion_Grid.h"
#include "Motion/Motion_Planner.h"
#include "Path/Path_Main.h"

namespace
{

using GameArgs::B;
using GameArgs::F;
using GameArgs::I;
using GameArgs::SelfOrReport;

// A grid-unit argument: NaN and values beyond int32 are clamped before conversion.
int32_t G(RValue* args, int argc, int n)
{
    return MPGrid_ToInt(QoGetReal(Builtin_ArgArray(args, argc, n), n));
}

// The path of a path form; "Trying to assign to a non-existing path." when there is none.
CPath* PathArgument(int32_t index)
{
    // The index is checked before the path is fetched. Callers treat null as already reported and
    // simply stop.
    if (Path_Exists(index)) return Path_Get(index);
    Error_Report("Trying to assign to a non-existing path.");
    return nullptr;
}

// Shared body of the four step built-ins; the two flags choose the planner and the meaning of
// argument 3. The result is set to 0 before self is checked, so a self that is not an instance
// gives 0 after the error.
void Step(RValue& result, QoObjectBase* self, RValue* args, int argc, bool potential, bool objectForm)
{
    result.SetReal(0);
    CInstance* i = SelfOrReport(self);
    if (!i) return;
    const float x = F(args, argc, 0), y = F(args, argc, 1), step = F(args, argc, 2);
    // Argument 3 is one slot with two readings: the object to avoid in the object forms, and the
    // check-all flag in the others. The value not supplied is filled in, as check-all true or as
    // target -3.
    const int32_t target = objectForm ? I(args, argc, 3) : -3;
    const bool checkAll = objectForm ? true : B(args, argc, 3);
    const bool reached =
        potential ? MP_PotentialStep(i, x, y, step, target, checkAll) : MP_LinearStep(i, x, y, step, target, checkAll);
    result.SetReal(reached ? 1 : 0);
}

// The path planners: path, goal x and y, step (and the potential planner's factor), then the object to avoid in the
// object forms, or whether every object counts. A missing path leaves the result untouched.
void Plan(RValue& result, QoObjectBase* self, RValue* args, int argc, bool potential, bool objectForm)
{
    // The path is checked before self, so when both are wrong the path error comes first and the
    // result is not written. With a valid path and a bad self the result is 0.
    CPath* path = PathArgument(I(args, argc, 0));
    if (!path) return;
    CInstance* i = SelfOrReport(self);
    result.SetReal(0);
    if (!i) return;
    const float x = F(args, argc, 1), y = F(args, argc, 2), step = F(args, argc, 3);
    // The potential planner's factor takes slot 4 and pushes the final argument to slot 5; the
    // linear planner has no factor, so its final argument sits in slot 4.
    const int last = potential ? 5 : 4;
    const int32_t target = objectForm ? I(args, argc, last) : -3;
    const bool checkAll = objectForm ? true : B(args, argc, last);
    const bool ok = potential ? MP_PotentialPath(i, path, x, y, step, F(args, argc, 4), target, checkAll)
                              : MP_LinearPath(i, path, x, y, step, target, checkAll);
    result.SetReal(ok ? 1 : 0);
}

} // namespace

void F_MpLinearStep(PW_BUILTIN_ARGS)
{
    Step(result, self, args, argc, false, false);
}

void F_MpLinearStepObject(PW_BUILTIN_ARGS)
{
    Step(result, self, args, argc, false, true);
}

void F_MpPotentialStep(PW_BUILTIN_ARGS)
{
    Step(result, self, args, argc, true, false);
}

void F_MpPotentialStepObject(PW_BUILTIN_ARGS)
{
    Step(result, self, args, argc, true, true);
}

void F_MpLinearPath(PW_BUILTIN_ARGS)
{
    Plan(result, self, args, argc, false, false);
}

void F_MpLinearPathObject(PW_BUILTIN_ARGS)
{
    Plan(result, self, args, argc, false, true);
}

void F_MpPotentialPath(PW_BUILTIN_ARGS)
{
    Plan(result, self, args, argc, true, false);
}

void F_MpPotentialPathObject(PW_BUILTIN_ARGS)
{
    Plan(result, self, args, argc, true, true);
}

void F_MpPotentialSettings(PW_BUILTIN_ARGS)
{
    MP_SetPotentialSettings(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), B(args, argc, 3));
}

// ---- Grids ----

void F_MpGridCreate(PW_BUILTIN_ARGS)
{
    // All six arguments pass through G, so huge or NaN values are brought into integer range
    // before the grid is made.
    result.SetReal(MPGrid_Create(G(args, argc, 0), G(args, argc, 1), G(args, argc, 2), G(args, argc, 3),
                                 G(args, argc, 4), G(args, argc, 5)));
}

void F_MpGridDestroy(PW_BUILTIN_ARGS)
{
    MPGrid_Destroy(I(args, argc, 0));
}

void F_MpGridClearAll(PW_BUILTIN_ARGS)
{
    // An index that yields no grid is passed over without an error from this function.
    if (CGrid* g = MPGrid_Get(I(args, argc, 0))) g->Clear();
}

void F_MpGridClearCell(PW_BUILTIN_ARGS)
{
    // Clearing and adding a cell are the same call and differ only in the value written; the
    // rectangle pair works the same way.
    MPGrid_SetCell(I(args, argc, 0), G(args, argc, 1), G(args, argc, 2), MPGRID_FREE);
}

void F_MpGridClearRectangle(PW_BUILTIN_ARGS)
{
    MPGrid_SetRectangle(I(args, argc, 0), G(args, argc, 1), G(args, argc, 2), G(args, argc, 3), G(args, argc, 4),
                        MPGRID_FREE);
}

void F_MpGridAddCell(PW_BUILTIN_ARGS)
{
    MPGrid_SetCell(I(args, argc, 0), G(args, argc, 1), G(args, argc, 2), MPGRID_BLOCKED);
}

void F_MpGridGetCell(PW_BUILTIN_ARGS)
{
    result.SetReal(MPGrid_GetCell(I(args, argc, 0), G(args, argc, 1), G(args, argc, 2)));
}

void F_MpGridAddRectangle(PW_BUILTIN_ARGS)
{
    MPGrid_SetRectangle(I(args, argc, 0), G(args, argc, 1), G(args, argc, 2), G(args, argc, 3), G(args, argc, 4),
                        MPGRID_BLOCKED);
}

// Holds what the callback below needs, passed by address because a captureless lambda is used. It
// must outlive the iteration, which a local of the calling function does.
struct AddInstancesArgs
{
    CGrid* grid;
    bool precise;
};

void F_MpGridAddInstances(PW_BUILTIN_ARGS)
{
    CGrid* grid = MPGrid_Get(I(args, argc, 0));
    // Without a grid nothing is visited, so the callback can use its grid pointer unchecked.
    if (!grid) return;
    AddInstancesArgs a{grid, B(args, argc, 2)};
    Instance_ForEachOfTarget(
        I(args, argc, 1), self, other,
        [](CInstance* i, void* user)
        {
            auto& a = *static_cast<AddInstancesArgs*>(user);
            // Instances that are not live are skipped and leave the grid as it was.
            if (i->IsLive()) a.grid->AddInstance(i, a.precise);
        },
        &a);
}

void F_MpGridPath(PW_BUILTIN_ARGS)
{
    CGrid* grid = MPGrid_Get(I(args, argc, 0));
    const int32_t pathIndex = I(args, argc, 1);
    // Although the grid is fetched first, the path is judged first: a missing path reports an
    // error and leaves the result unwritten, while a missing grid quietly gives 0.
    if (!Path_Exists(pathIndex))
    {
        Error_Report("Trying to assign to a non-existing path.");
        return;
    }
    result.SetReal(0);
    if (!grid) return;
    // The path is fetched only now, after its index is known to exist. The four coordinates go
    // through G like the other grid arguments.
    const bool found = grid->FindPath(Path_Get(pathIndex), G(args, argc, 2), G(args, argc, 3), G(args, argc, 4),
                                      G(args, argc, 5), B(args, argc, 6));
    result.SetReal(found ? 1 : 0);
}

void F_MpGridDraw(PW_BUILTIN_ARGS)
{
    MPGrid_Draw(I(args, argc, 0));
}

void F_MpGridToDsGrid(PW_BUILTIN_ARGS)
{
    // Argument 0 is the motion grid to read from and argument 1 names the destination; both are
    // plain indices and the result is not written.
    MPGrid_ToDsGrid(I(args, argc, 0), I(args, argc, 1));
}
