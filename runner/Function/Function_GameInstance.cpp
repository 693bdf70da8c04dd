// The instance, movement, path, room and game members of the "Game.." family, and their direct entries.
#include "Function/Function_Game.h"
#include "Function/Function_GameArgs.h"

#include "Value/Value_Error.h"
#include "Collector/Object_Kinds.h"
#include "Run/Run_Snapshot.h"
#include "Instance/Instance_Main.h"
#include "Motion/Motion_Main.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"

#include <algorithm>
#include <cmath>

namespace
{

using GameArgs::AsInstance;
using GameArgs::B;
using GameArgs::F;
using GameArgs::I;
using GameArgs::SelfOrReport;

// Shared by the find, nearest and furthest built-ins: null becomes the real -4. The creating
// built-ins do not use it and build a reference even on failure.
void SetFound(RValue& result, CInstance* found)
{
    if (found)
        Instance_MakeReference(result, found->m_id);
    else
        result.SetReal(-4);
}

// The optional fifth argument of the creating built-ins: a struct, or null with an error for anything else.
QoObjectBase* InitialVariables(RValue* args, int argc)
{
    // Leaving the argument out is allowed and gives null without an error; the error below is for
    // a value that was supplied but is not a struct.
    if (argc < 5) return nullptr;
    const RValue& v = args[4];
    // The order of the tests matters: the value must hold an object, and a non-null one, before
    // its kind can be read.
    if (v.Is(ValueKind::Object) && v.pObj && v.pObj->m_kind == ObjectKind::Struct) return v.pObj;
    Error_Report("argument 5 needs to be a struct");
    return nullptr;
}

int32_t g_SchedulerPeriod = -1; // milliseconds; -1 when none is in force
// The sleep margin as it was before a period was set. It has meaning only while g_SchedulerPeriod
// is not -1.
int32_t g_SleepMarginBefore = 0;

// Carries the searching instance and the smallest distance so far through the callback's void
// pointer, since a plain function pointer cannot hold captures.
struct DistanceSearch
{
    CInstance* self;
    float best;
};

} // namespace

// Gives the gap between two bounding boxes, or 1000000 when there is nothing to measure: a null,
// the same instance twice, or a first instance that is not live. The second is not tested for
// being live, so callers must do that.
float Instance_BBoxDistance(CInstance* a, CInstance* b)
{
    if (!a || a == b || !a->IsLive() || !b) return 1000000.0f;
    // Both boxes are refreshed before any edge is read, so that the comparison uses current edges.
    a->RefreshBoundingBox();
    b->RefreshBoundingBox();
    // A gap stays 0 on an axis where the boxes overlap or touch, so overlapping boxes end at
    // distance 0.
    float gx = 0.0f, gy = 0.0f;
    if (a->m_bboxRight < b->m_bboxLeft)
        gx = a->m_bboxRight - b->m_bboxLeft;
    else if (a->m_bboxLeft > b->m_bboxRight)
        gx = a->m_bboxLeft - b->m_bboxRight;
    if (a->m_bboxBottom < b->m_bboxTop)
        gy = a->m_bboxBottom - b->m_bboxTop;
    else if (a->m_bboxTop > b->m_bboxBottom)
        gy = a->m_bboxTop - b->m_bboxBottom;
    // Gaps are cut to whole numbers towards zero before the root is taken: 3.9 and 4.2 become 3
    // and 4, giving exactly 5. A gap below 1 therefore counts as none.
    gx = std::trunc(gx);
    gy = std::trunc(gy);
    return std::sqrt(gx * gx + gy * gy);
}

// ---- Movement ----

void F_MoveRandom(PW_BUILTIN_ARGS)
{
    // When self is not an instance the error is reported and nothing moves; the other built-ins
    // that call SelfOrReport follow the same pattern.
    if (CInstance* i = SelfOrReport(self)) i->MoveRandom(F(args, argc, 0), F(args, argc, 1));
}

void F_MoveSnap(PW_BUILTIN_ARGS)
{
    CInstance::MoveSnap(self, F(args, argc, 0), F(args, argc, 1));
}

void F_MoveTowardsPoint(PW_BUILTIN_ARGS)
{
    if (CInstance* i = SelfOrReport(self)) i->MoveTowardsPoint(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}

void F_MoveContactSolid(PW_BUILTIN_ARGS)
{
    // The last argument separates the solid form, false, from the all form, true. The outside and
    // bounce pairs below use the same flag.
    CInstance::MoveContact(self, F(args, argc, 0), F(args, argc, 1), false);
}

void F_MoveContactAll(PW_BUILTIN_ARGS)
{
    CInstance::MoveContact(self, F(args, argc, 0), F(args, argc, 1), true);
}

void F_MoveOutsideSolid(PW_BUILTIN_ARGS)
{
    CInstance::MoveOutside(self, F(args, argc, 0), F(args, argc, 1), false);
}

void F_MoveOutsideAll(PW_BUILTIN_ARGS)
{
    CInstance::MoveOutside(self, F(args, argc, 0), F(args, argc, 1), true);
}

void F_MoveAndCollide(PW_BUILTIN_ARGS)
{
    MoveAndCollideArgs a;
    // An explicit undefined counts as not given, so a caller can skip one optional argument and
    // still supply a later one.
    auto given = [&](int n) { return n < argc && !args[n].Is(ValueKind::Undefined); };
    a.dx = F(args, argc, 0);
    a.dy = F(args, argc, 1);
    a.object = I(args, argc, 2);
    // Optional fields are written only when given; otherwise they keep the values
    // MoveAndCollideArgs starts with.
    if (given(3)) a.iterations = I(args, argc, 3);
    if (given(4)) a.slideX = F(args, argc, 4);
    if (given(5)) a.slideY = F(args, argc, 5);
    // Clamping is switched on by the argument count, not by the values. Eight arguments turn it on
    // even when the last two are undefined, and those limits then keep their starting values. With
    // seven arguments, the seventh is ignored.
    if (argc >= 8)
    {
        a.clamp = true;
        if (given(6)) a.maxX = F(args, argc, 6);
        if (given(7)) a.maxY = F(args, argc, 7);
    }
    Motion_MoveAndCollide(self, other, a, result);
}

void F_MoveBounceSolid(PW_BUILTIN_ARGS)
{
    CInstance::MoveBounce(self, B(args, argc, 0), false);
}

void F_MoveBounceAll(PW_BUILTIN_ARGS)
{
    CInstance::MoveBounce(self, B(args, argc, 0), true);
}

void F_MoveWrap(PW_BUILTIN_ARGS)
{
    if (CInstance* i = SelfOrReport(self)) i->MoveWrap(B(args, argc, 0), B(args, argc, 1), F(args, argc, 2));
}

void F_MotionSet(PW_BUILTIN_ARGS)
{
    if (CInstance* i = SelfOrReport(self)) Motion_Set(i, F(args, argc, 0), F(args, argc, 1));
}

void F_MotionAdd(PW_BUILTIN_ARGS)
{
    if (CInstance* i = SelfOrReport(self)) i->AddMotion(F(args, argc, 0), F(args, argc, 1));
}

void F_DistanceToPoint(PW_BUILTIN_ARGS)
{
    // Set first, so that a self which is not an instance leaves 0 behind after the error.
    result.SetReal(0);
    CInstance* i = SelfOrReport(self);
    if (!i) return;
    i->RefreshBoundingBox();
    const double x = F(args, argc, 0), y = F(args, argc, 1);
    double gx = 0, gy = 0;
    // Each axis contributes its distance outside the box, or 0 within it. For a box from (10,0) to
    // (20,8) and the point (25,20), the gaps are 5 and 12 and the result is 13. Fractions are kept
    // here, unlike in Instance_BBoxDistance.
    if (x < i->m_bboxLeft)
        gx = x - i->m_bboxLeft;
    else if (x > i->m_bboxRight)
        gx = x - i->m_bboxRight;
    if (y < i->m_bboxTop)
        gy = y - i->m_bboxTop;
    else if (y > i->m_bboxBottom)
        gy = y - i->m_bboxBottom;
    result.SetReal(std::sqrt(gx * gx + gy * gy));
}

void F_DistanceToObject(PW_BUILTIN_ARGS)
{
    // This value remains the answer when self is not an instance or when no candidate qualifies.
    result.SetReal(1000000.0);
    CInstance* i = SelfOrReport(self);
    if (!i) return;
    DistanceSearch search{i, 1000000.0f};
    Instance_ForEachOfTarget(
        I(args, argc, 0), self, other,
        [](CInstance* candidate, void* user)
        {
            auto& s = *static_cast<DistanceSearch*>(user);
            // The candidate's live test has to be here, because Instance_BBoxDistance checks only
            // its first argument, which is the searching instance.
            if (candidate == s.self || !candidate->IsLive()) return;
            s.best = std::min(s.best, Instance_BBoxDistance(s.self, candidate));
        },
        &search);
    result.SetReal(search.best);
}

// ---- Paths ----

void F_PathStart(PW_BUILTIN_ARGS)
{
    // The script order differs from the call: argument 2 goes last, and argument 3 is inverted on
    // the way, so true is passed as false. The values 1.0 and 0.0 are fixed.
    if (CInstance* i = SelfOrReport(self))
        i->StartPath(I(args, argc, 0), F(args, argc, 1), 1.0f, 0.0f, !B(args, argc, 3), I(args, argc, 2));
}

void F_PathEnd(PW_BUILTIN_ARGS)
{
    if (CInstance* i = SelfOrReport(self)) i->EndPath();
}

// ---- Instances ----

void F_InstanceFind(PW_BUILTIN_ARGS)
{
    SetFound(result, Instance_FindNth(self, other, I(args, argc, 0), I(args, argc, 1)));
}

void F_InstanceExists(PW_BUILTIN_ARGS)
{
    result.SetBool(Instance_Exists(self, other, I(args, argc, 0)));
}

void F_InstanceNumber(PW_BUILTIN_ARGS)
{
    result.SetReal(Instance_Number(self, other, I(args, argc, 0)));
}

void F_InstanceNearest(PW_BUILTIN_ARGS)
{
    SetFound(result, Instance_FindNearest(F(args, argc, 0), F(args, argc, 1), I(args, argc, 2)));
}

void F_InstanceFurthest(PW_BUILTIN_ARGS)
{
    SetFound(result, Instance_FindFurthest(F(args, argc, 0), F(args, argc, 1), I(args, argc, 2)));
}

void F_InstanceCreateDepth(PW_BUILTIN_ARGS)
{
    QoObjectBase* variables = InitialVariables(args, argc);
    CInstance* made = Instance_CreateDepth(I(args, argc, 3), F(args, argc, 0), F(args, argc, 1), I(args, argc, 2),
                                           nullptr, variables);
    // A failed creation still returns a reference, holding -1; the layer form uses -4 instead.
    Instance_MakeReference(result, made ? made->m_id : -1);
}

void F_InstanceCreateLayer(PW_BUILTIN_ARGS)
{
    QoObjectBase* variables = InitialVariables(args, argc);
    const float x = F(args, argc, 0), y = F(args, argc, 1);
    const int32_t object = I(args, argc, 3);
    CInstance* made = nullptr;
    // The kind of the value picks the lookup: a string is taken as a layer name, anything else is
    // converted to a number. The count is tested first, so args[2] is not read when it was not
    // passed.
    if (argc > 2 && args[2].Is(ValueKind::String))
        made = Instance_CreateLayerByName(object, x, y, QoGetString(args, 2), nullptr, variables);
    else
        made = Instance_CreateLayer(object, x, y, I(args, argc, 2), nullptr, variables);
    Instance_MakeReference(result, made ? made->m_id : -4);
}

void F_InstanceCopy(PW_BUILTIN_ARGS)
{
    Instance_Copy(self, B(args, argc, 0), result);
}

void F_InstanceChange(PW_BUILTIN_ARGS)
{
    Instance_Change(self, I(args, argc, 0), B(args, argc, 1));
}

void F_InstanceDestroy(PW_BUILTIN_ARGS)
{
    // Shares the direct entry, so the defaults for missing arguments are decided in one place.
    instance_destroy_direct(self, other, argc, args);
}

void F_InstanceIdGet(PW_BUILTIN_ARGS)
{
    // Stays the answer when there is no current room, the index is negative, or the index is past
    // the end of the list.
    result.SetReal(-4);
    const int32_t n = I(args, argc, 0);
    if (!Room_Current || n < 0) return;
    int32_t k = 0;
    // Walks the active list from its head, so index 2 gives the third instance and the cost grows
    // with the index. The id is returned as a plain number, not as a reference.
    for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext, ++k)
        if (k == n)
        {
            result.SetReal(i->m_id);
            return;
        }
}

void F_InstanceDeactivateAll(PW_BUILTIN_ARGS)
{
    Instance_DeactivateAll(self, B(args, argc, 0));
}

void F_InstanceDeactivateObject(PW_BUILTIN_ARGS)
{
    Instance_DeactivateObject(self, other, I(args, argc, 0));
}

void F_InstanceDeactivateRegion(PW_BUILTIN_ARGS)
{
    Instance_DeactivateRegion(self, F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3),
                              B(args, argc, 4), B(args, argc, 5));
}

void F_InstanceActivateAll(PW_BUILTIN_ARGS)
{
    Instance_ActivateAll();
}

void F_InstanceActivateObject(PW_BUILTIN_ARGS)
{
    instance_activate_object_direct(self, other, I(args, argc, 0));
}

void F_InstanceActivateRegion(PW_BUILTIN_ARGS)
{
    Instance_ActivateRegion(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), B(args, argc, 4));
}

// ---- Rooms ----

void F_RoomGoto(PW_BUILTIN_ARGS)
{
    Room_RequestGoto(I(args, argc, 0));
}

void F_RoomGotoPrevious(PW_BUILTIN_ARGS)
{
    Room_RequestGotoPrevious();
}

void F_RoomGotoNext(PW_BUILTIN_ARGS)
{
    room_goto_next_direct();
}

void F_RoomPrevious(PW_BUILTIN_ARGS)
{
    result.SetReal(Room_Previous(I(args, argc, 0)));
}

void F_RoomNext(PW_BUILTIN_ARGS)
{
    result.SetReal(Room_Next(I(args, argc, 0)));
}

void F_RoomRestart(PW_BUILTIN_ARGS)
{
    // Restarting is a request to go to the room that is already current.
    Room_RequestGoto(Run_CurrentRoomIndex());
}

// ---- The game ----

void F_GameEnd(PW_BUILTIN_ARGS)
{
    game_end_direct(argc, args);
}

void F_GameRestart(PW_BUILTIN_ARGS)
{
    Game_RequestRestart();
}

void F_GameLoad(PW_BUILTIN_ARGS)
{
    Game_RequestLoad(QoGetString(Builtin_ArgArray(args, argc, 0), 0));
}

void F_GameSave(PW_BUILTIN_ARGS)
{
    Game_SaveFile(QoGetString(Builtin_ArgArray(args, argc, 0), 0));
}

void F_GameSaveBuffer(PW_BUILTIN_ARGS)
{
    Game_SaveBuffer(I(args, argc, 0));
}

void F_GameLoadBuffer(PW_BUILTIN_ARGS)
{
    Game_LoadBuffer(I(args, argc, 0));
}

void F_TransitionDefine(PW_BUILTIN_ARGS)
{
    // Ignores its arguments and stores nothing; the answer is fixed at -1, as in
    // F_TransitionExists.
    result.SetReal(-1);
}

void F_TransitionExists(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
}

void F_Sleep(PW_BUILTIN_ARGS)
{
    const double ms = QoGetReal(Builtin_ArgArray(args, argc, 0), 0);
    // Written as a negated comparison so that NaN returns here along with zero and negative times.
    if (!(ms > 0)) return;
    // The time is capped at 3000 ms and then scaled by 1000: 50 becomes 50000 and 10000 becomes
    // 3000000. Capping first keeps the conversion to an integer in range, even for an infinite
    // value.
    Timing_Sleep(int64_t(std::min(ms, 3000.0) * 1000.0), false);
}

// Linux has no system timer period: the period is only remembered (clamped to 1..1000 ms), with its console lines
// and its effect on the frame loop's sleep margin.
void F_SchedulerResolutionSet(PW_BUILTIN_ARGS)
{
    const int32_t ms = I(args, argc, 0);
    // The earlier setting is undone before a new one is applied, so the saved margin is the
    // original one. With a margin of 10, setting 4 lowers it to 4; setting 8 next restores 10 and
    // then lowers it to 8. Without the undo it would stay at 4.
    if (g_SchedulerPeriod >= 0)
    {
        g_MainConsole->Output("Unsetting previous scheduler resolution of %d\n", g_SchedulerPeriod);
        g_SleepMargin = g_SleepMarginBefore;
        g_SchedulerPeriod = -1;
    }
    // Zero or a negative period only removes the setting in force.
    if (ms <= 0) return;
    g_SchedulerPeriod = std::clamp(ms, 1, 1000);
    g_MainConsole->Output("Setting scheduler resolution to %d\n", g_SchedulerPeriod);
    // Must be saved before the next step, which may lower the margin.
    g_SleepMarginBefore = g_SleepMargin;
    // The margin can only go down: with a margin of 2 and a period of 8 it stays 2.
    if (g_SleepMargin > g_SchedulerPeriod) g_SleepMargin = g_SchedulerPeriod;
}

void F_SchedulerResolutionGet(PW_BUILTIN_ARGS)
{
    result.SetReal(g_SchedulerPeriod);
}

// ---- Direct entries ----

void game_end_direct(int argc, RValue* args)
{
    // The code is stored before the check below, so a call made while the end codes are running
    // can still change it.
    if (argc > 0) Game_SetEndExitCode(QoGetInt32(args, 0));
    // Stops a call made during the end codes from printing the line and requesting the end again.
    if (Game_EndCodesRunning()) return;
    g_MainConsole->Output("###game_end###%d\n", Game_EndExitCode());
    Game_RequestEnd();
}

void instance_activate_object_direct(QoObjectBase* self, QoObjectBase* other, int32_t target)
{
    Instance_ActivateObject(self, other, target);
}

void instance_change_direct(QoObjectBase* self, int32_t objectIndex, bool performEvents)
{
    Instance_Change(self, objectIndex, performEvents);
}

void instance_destroy_direct(QoObjectBase* self, QoObjectBase* other, int argc, RValue* args)
{
    // Defaults depend on the count alone: no arguments means target -1 with the event performed,
    // while an undefined passed explicitly is converted like any other value.
    const int32_t target = argc > 0 ? QoGetInt32(args, 0) : -1;
    const bool event = argc > 1 ? QoGetBool(args, 1) : true;
    Instance_DestroyTarget(self, other, target, event, false);
}

bool instance_exists_direct(QoObjectBase* self, QoObjectBase* other, int32_t target)
{
    return Instance_Exists(self, other, target);
}

int32_t instance_number_direct(QoObjectBase* self, QoObjectBase* other, int32_t target)
{
    return Instance_Number(self, other, target);
}

void room_goto_next_direct()
{
    Room_RequestGotoNext();
}
