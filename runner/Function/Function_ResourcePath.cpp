// The path members of the "Resource.." family: queries, new, copied and deleted paths, point edits and transforms.
#include "Function/Function_Resource.h"

#include "Function/Function_ResourceArgs.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "VM/VM_Exec.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <cstdint>

using namespace resource_args;

namespace
{

// Gives null for an index that names no path; the callers turn that into -1, 0, an error or a
// silent return.
CPath* Arg(RValue* args, int argc)
{
    return Path_Get(Int(args, argc, 0));
}

// A point field of path n: -1 for a missing path, the default point (0, 0, speed 1) outside the points.
template <class F> void PointField(RValue& result, RValue* args, int argc, double outside, F field)
{
    CPath* p = Arg(args, argc);
    int32_t n = Int(args, argc, 1);
    // The missing path has to be ruled out first, because the range test reads the point count
    // from it. On a path with 3 points, n from 0 to 2 reads a point, while -1 and 3 give the
    // outside value.
    if (!p)
        result.SetReal(-1);
    else if (n < 0 || n >= p->GetPointCount())
        result.SetReal(outside);
    else
        result.SetReal(field(p->GetPoint(n)));
}

template <class F> void AtPosition(RValue& result, RValue* args, int argc, F at)
{
    CPath* p = Arg(args, argc);
    float t = Float(args, argc, 1);
    // The position is passed on as given, with no range test here. -1 marks a missing path but can
    // also be a real coordinate, so path_exists is the way to tell them apart.
    result.SetReal(p ? at(*p, t) : -1.0);
}

// Whether a call may make a path of this many points at this precision: what its points and, at their most, its
// samples take (a smooth path samples each corner up to 2^precision times). Only a fuzz run caps what a call asks for.
bool PathFits(int64_t points, int32_t precision)
{
    // The clamp keeps the shift count valid, since shifting by a negative number is undefined:
    // precision -3 counts as 0 and gives 1 sample per point. Precision 3 gives 8, provided
    // kMaxPrecision is at least 3.
    const int64_t samples = int64_t(1) << std::clamp(precision, 0, CPath::kMaxPrecision);
    // The estimate is the point count times the size of one point plus its samples. It is worked
    // out in 64 bits, so large counts do not overflow a 32-bit product.
    return VM_RequestFits(points * int64_t(sizeof(PathPoint) + samples * sizeof(PathSamplePoint)));
}

} // namespace

void F_PathExists(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(Arg(args, argc) ? 1.0 : 0.0);
}

void F_PathGetName(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetString(Path_GetName(Int(args, argc, 0)));
}

void F_PathGetLength(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CPath* p = Arg(args, argc);
    // A missing path gives -1, which keeps it apart from a path of length 0.
    result.SetReal(p ? double(p->GetLength()) : -1.0);
}

void F_PathGetKind(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CPath* p = Arg(args, argc);
    result.SetReal(p ? p->GetKind() : -1);
}

void F_PathGetClosed(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CPath* p = Arg(args, argc);
    // A missing path gives 0 like an open one, unlike the kind, precision and point count queries,
    // which give -1.
    result.SetReal(p && p->IsClosed() ? 1.0 : 0.0);
}

void F_PathGetPrecision(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CPath* p = Arg(args, argc);
    result.SetReal(p ? p->GetPrecision() : -1);
}

void F_PathGetNumber(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CPath* p = Arg(args, argc);
    result.SetReal(p ? p->GetPointCount() : -1);
}

void F_PathGetPointX(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // The lambda picks the field and PointField does the lookup and the range test; 0.0 is the
    // answer for an index outside the points.
    PointField(result, args, argc, 0.0, [](const PathPoint& q) { return double(q.x); });
}

void F_PathGetPointY(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    PointField(result, args, argc, 0.0, [](const PathPoint& q) { return double(q.y); });
}

void F_PathGetPointSpeed(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // The outside value is 1.0 here instead of 0.0, matching the default point's speed.
    PointField(result, args, argc, 1.0, [](const PathPoint& q) { return double(q.speed); });
}

void F_PathGetX(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // The second argument is a position along the path, not a point index as in path_get_point_x.
    AtPosition(result, args, argc, [](const CPath& p, float t) { return double(p.GetX(t)); });
}

void F_PathGetY(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    AtPosition(result, args, argc, [](const CPath& p, float t) { return double(p.GetY(t)); });
}

void F_PathGetSpeed(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    AtPosition(result, args, argc, [](const CPath& p, float t) { return double(p.GetSpeed(t)); });
}

void F_PathSetKind(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* p = Arg(args, argc);
    // The setters read their arguments before testing the path, so the values are converted even
    // when the path is missing and nothing is changed.
    int32_t kind = Int(args, argc, 1);
    if (p) p->SetKind(kind);
}

void F_PathSetClosed(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* p = Arg(args, argc);
    bool closed = Bool(args, argc, 1);
    if (p) p->SetClosed(closed);
}

void F_PathSetPrecision(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* p = Arg(args, argc);
    int32_t precision = Int(args, argc, 1);
    if (p) p->SetPrecision(precision);
}

void F_PathAdd(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(Path_Add());
}

void F_PathDuplicate(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    int32_t index = Int(args, argc, 0);
    // The existence test comes first because the size check below reads the source record. The
    // failures differ in their result: 0 for a missing path, -1 for one that is too long.
    if (!Path_Exists(index))
    {
        result.SetReal(0);
        Error_Report("Trying to duplicate non-existing path.");
        return;
    }
    const CPath* source = Path_Get(index);
    // The copy is measured with the source's own point count and precision, before anything is
    // allocated for it.
    if (!PathFits(source->GetPointCount(), source->GetPrecision()))
    {
        result.SetReal(-1);
        Error_Report("path_duplicate: the path is too long");
        return;
    }
    result.SetReal(Path_Duplicate(index));
}

void F_PathAssign(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    int32_t destination = Int(args, argc, 0);
    int32_t source = Int(args, argc, 1);
    const CPath* from = Path_Get(source);
    // The size is checked just for a source that exists. A missing source falls through to
    // Path_Assign, whose false result leads to the general message.
    if (from && !PathFits(from->GetPointCount(), from->GetPrecision()))
        Error_Report("path_assign: the path is too long");
    else if (!Path_Assign(destination, source))
        Error_Report("Error assigning a path.");
}

void F_PathAppend(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* destination = Arg(args, argc);
    CPath* source = Path_Get(Int(args, argc, 1));
    // One message at most is given: when both paths are missing, the destination is the one
    // reported. The size test stands last because it reads both records.
    if (!destination)
        Error_Report("Appending to non-existing path.");
    else if (!source)
        Error_Report("Appending a non-existing path.");
    else if (!PathFits(int64_t(destination->GetPointCount()) + source->GetPointCount(), destination->GetPrecision()))
        Error_Report("path_append: the path would be too long");
    else
        destination->Append(*source);
}

void F_PathDelete(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // Path_Delete both tests and deletes, so its answer alone chooses between 1 and 0 with an
    // error.
    if (Path_Delete(Int(args, argc, 0)))
    {
        result.SetReal(1);
        return;
    }
    result.SetReal(0);
    Error_Report("Trying to delete non-existing path.");
}

void F_PathAddPoint(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* p = Arg(args, argc);
    float x = Float(args, argc, 1), y = Float(args, argc, 2), speed = Float(args, argc, 3);
    // The point goes to the path as x, y and speed; a missing path is skipped without a message,
    // as in the other point edits.
    if (p) p->AddPoint(x, y, speed);
}

void F_PathInsertPoint(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* p = Arg(args, argc);
    int32_t n = Int(args, argc, 1);
    float x = Float(args, argc, 2), y = Float(args, argc, 3), speed = Float(args, argc, 4);
    // The index comes second in the script call, which moves x, y and speed one place along
    // compared with path_add_point. It is handed on as given.
    if (p) p->InsertPoint(n, x, y, speed);
}

void F_PathChangePoint(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* p = Arg(args, argc);
    int32_t n = Int(args, argc, 1);
    float x = Float(args, argc, 2), y = Float(args, argc, 3), speed = Float(args, argc, 4);
    // Takes the same five arguments as path_insert_point, but replaces the values of a point
    // instead of adding one.
    if (p) p->ChangePoint(n, x, y, speed);
}

void F_PathDeletePoint(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* p = Arg(args, argc);
    int32_t n = Int(args, argc, 1);
    if (p) p->DeletePoint(n);
}

void F_PathClearPoints(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    // The path itself stays in the table under its index and can be filled again, unlike after
    // path_delete.
    if (CPath* p = Arg(args, argc)) p->Clear();
}

void F_PathReverse(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    // Works on the path in place, as do the mirror, flip, rotate, rescale and shift calls; a
    // script that needs the old shape has to duplicate the path first.
    if (CPath* p = Arg(args, argc)) p->Reverse();
}

void F_PathMirror(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    if (CPath* p = Arg(args, argc)) p->Mirror();
}

void F_PathFlip(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    if (CPath* p = Arg(args, argc)) p->Flip();
}

void F_PathRotate(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* p = Arg(args, argc);
    float angle = Float(args, argc, 1);
    // The angle is passed on in the script's own unit; no conversion takes place here.
    if (p) p->Rotate(angle);
}

void F_PathRescale(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* p = Arg(args, argc);
    float sx = Float(args, argc, 1), sy = Float(args, argc, 2);
    // The two factors are separate, so a path can be stretched along one axis while the other
    // keeps its scale with a factor of 1.
    if (p) p->Scale(sx, sy);
}

void F_PathShift(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CPath* p = Arg(args, argc);
    float dx = Float(args, argc, 1), dy = Float(args, argc, 2);
    // Both offsets are passed on unchanged, and a missing path is ignored without a message.
    if (p) p->Shift(dx, dy);
}
