// Time built-ins: argument reading and results over the time-source manager.
#include "Run/TimeSource_Builtins.h"

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "Run/TimeSource.h"

#include <limits>
#include <vector>

namespace
{

// The configuration arguments after the index or parent: period, units, callback, [arguments, repetitions, expiry].
struct TimeSourceConfig
{
    // Argument 1 of the call; argument 0, the index or parent, is read by the callers and never
    // stored here.
    double period;
    int32_t units;
    // Points into the caller's argument array, so a config must not outlive the built-in call that
    // read it.
    const RValue* callback;
    // Stays null when the call gives no fifth argument, and is passed on as null; otherwise it
    // also points into the argument array.
    const RValue* arguments = nullptr;
    int64_t repetitions = 1;
    int32_t expiryType = 1;
};

// Reads arguments 1 to 3 without looking at argc, so a caller must first have rejected calls with
// fewer than four. The optional ones are positional: with argc 6, args[4] and args[5] replace the
// defaults for arguments and repetitions, while expiryType stays 1.
TimeSourceConfig ReadConfig(RValue* args, int argc)
{
    // Only the first three members are given in the braces; the other three take the defaults
    // written in the struct.
    TimeSourceConfig c{QoGetReal(args, 1), QoGetInt32(args, 2), &args[3]};
    if (argc >= 5) c.arguments = &args[4];
    if (argc >= 6) c.repetitions = QoGetInt64(args, 5);
    if (argc >= 7) c.expiryType = QoGetInt32(args, 6);
    return c;
}

// A getter's -1 (no such source, or no such value for its kind) reads as undefined.
void SetGetterResult(RValue& result, double value)
{
    // The test is for exactly -1, so 0 and other negative values still reach the script as
    // numbers.
    if (value == -1)
        result.SetUndefined();
    else
        result.SetReal(value);
}

// Serves both directions, because dividing 60 by a value is its own inverse: 0.5 seconds gives 120
// beats per minute, and 120 gives 0.5 seconds back.
double BeatConversion(RValue* args)
{
    double x = QoGetReal(args, 0);
    // Zero, negative values and NaN all fail the comparison and give infinity, so no division by
    // zero takes place.
    return x > 0 ? 60.0 / x : std::numeric_limits<double>::infinity();
}

} // namespace

void F_TimeSourceCreate(PW_BUILTIN_ARGS)
{
    (void)self;
    (void)other;
    // The function is registered as variadic, so the count is checked here, before ReadConfig
    // reads up to args[3].
    if (argc < 4 || argc > 7)
    {
        Error_Report("time_source_create: 4-7 arguments are required");
        // Scripts get a number even on a count error; -1 stands in place of a new source's index.
        result.SetReal(-1);
        return;
    }
    int32_t parent = QoGetInt32(args, 0);
    TimeSourceConfig c = ReadConfig(args, argc);
    result.SetReal(TimeSource_Create(parent, c.period, c.units, *c.callback, c.arguments, c.repetitions, c.expiryType));
}

// Takes the same argument layout as F_TimeSourceCreate, but argument 0 names an existing source
// instead of a parent. The result is left as it came in on both paths.
void F_TimeSourceReconfigure(PW_BUILTIN_ARGS)
{
    (void)self;
    (void)other;
    (void)result;
    if (argc < 4 || argc > 7)
    {
        Error_Report("time_source_reconfigure: 4-7 arguments are required");
        return;
    }
    int32_t index = QoGetInt32(args, 0);
    TimeSourceConfig c = ReadConfig(args, argc);
    TimeSource_Reconfigure(index, c.period, c.units, *c.callback, c.arguments, c.repetitions, c.expiryType);
}

void F_TimeSourceDestroy(PW_BUILTIN_ARGS)
{
    (void)self;
    (void)other;
    (void)result;
    int32_t index = QoGetInt32(Builtin_ArgArray(args, argc, 0), 0);
    // The count is tested first so that args[1] is read only when it was passed. With one
    // argument, or a false second one, TimeSource_Destroy is called instead of the tree version.
    if (argc >= 2 && QoGetBool(args, 1))
        TimeSource_DestroyTree(index);
    else
        TimeSource_Destroy(index);
}

// Defines a built-in that reads its first argument as a 32-bit index and hands it to the
// operation. The result is not written, so an operation's return value would be lost.
#define PW_TIME_SOURCE_ACTION(fn, operation)                                                                           \
    void fn(PW_BUILTIN_ARGS)                                                                                           \
    {                                                                                                                  \
        (void)self;                                                                                                    \
        (void)other;                                                                                                   \
        (void)result;                                                                                                  \
        operation(QoGetInt32(Builtin_ArgArray(args, argc, 0), 0));                                                     \
    }

// These are registered with a fixed count of one argument, so a new one also needs its row in
// kTable and its declaration in the header.
PW_TIME_SOURCE_ACTION(F_TimeSourceStart, TimeSource_Start)
PW_TIME_SOURCE_ACTION(F_TimeSourceStop, TimeSource_Stop)
PW_TIME_SOURCE_ACTION(F_TimeSourcePause, TimeSource_Pause)
PW_TIME_SOURCE_ACTION(F_TimeSourceResume, TimeSource_Resume)
PW_TIME_SOURCE_ACTION(F_TimeSourceReset, TimeSource_ResetSource)
PW_TIME_SOURCE_ACTION(F_CallCancel, TimeSource_CancelCall)

#define PW_TIME_SOURCE_GETTER(fn, getter)                                                                              \
    void fn(PW_BUILTIN_ARGS)                                                                                           \
    {                                                                                                                  \
        (void)self;                                                                                                    \
        (void)other;                                                                                                   \
        SetGetterResult(result, getter(QoGetInt32(Builtin_ArgArray(args, argc, 0), 0)));                               \
    }

PW_TIME_SOURCE_GETTER(F_TimeSourceGetPeriod, TimeSource_GetPeriod)
PW_TIME_SOURCE_GETTER(F_TimeSourceGetRepsCompleted, TimeSource_GetRepsCompleted)
PW_TIME_SOURCE_GETTER(F_TimeSourceGetRepsRemaining, TimeSource_GetRepsRemaining)
PW_TIME_SOURCE_GETTER(F_TimeSourceGetUnits, TimeSource_GetUnits)
PW_TIME_SOURCE_GETTER(F_TimeSourceGetTimeRemaining, TimeSource_GetTimeRemaining)
PW_TIME_SOURCE_GETTER(F_TimeSourceGetState, TimeSource_GetState)
PW_TIME_SOURCE_GETTER(F_TimeSourceGetParent, TimeSource_GetParent)

void F_TimeSourceGetChildren(PW_BUILTIN_ARGS)
{
    (void)self;
    (void)other;
    std::vector<int32_t> children;
    // Leaves before any array is created when the lookup fails, so there is nothing to release and
    // the result stays untouched.
    if (!TimeSource_GetChildren(QoGetInt32(Builtin_ArgArray(args, argc, 0), 0), children)) return;
    RefDynamicArrayOfRValue* array = Array_Create();
    // The slots must exist before the loop writes to m_Array by index.
    array->Resize(static_cast<int32_t>(children.size()));
    for (size_t i = 0; i < children.size(); ++i)
        array->m_Array[i].SetReal(children[i]);
    // Whatever the result held is released before its pointer is overwritten. The kind is set by
    // hand below, since the array is stored directly and not through a setter.
    result.Free();
    result.pArray = array;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);
}

void F_TimeSourceExists(PW_BUILTIN_ARGS)
{
    (void)self;
    (void)other;
    result.SetBool(TimeSource_Exists(QoGetInt32(Builtin_ArgArray(args, argc, 0), 0)));
}

void F_TimeSecondsToBpm(PW_BUILTIN_ARGS)
{
    (void)self;
    (void)other;
    // Seconds per beat go in and beats per minute come out; an input of 0 gives infinity.
    result.SetReal(BeatConversion(Builtin_ArgArray(args, argc, 0)));
}

void F_TimeBpmToSeconds(PW_BUILTIN_ARGS)
{
    (void)self;
    (void)other;
    // The same formula as F_TimeSecondsToBpm, with the meaning of input and output swapped.
    result.SetReal(BeatConversion(Builtin_ArgArray(args, argc, 0)));
}

// The callback is argument 2 here, not 3 as in time_source_create, because no parent or index
// comes first. The returned number is what F_CallCancel takes as its argument.
void F_CallLater(PW_BUILTIN_ARGS)
{
    (void)self;
    (void)other;
    // Registered as variadic, but the period, units and callback are needed: fewer is the same count error as
    // time_source_create's.
    if (argc < 3)
    {
        Error_Report("call_later: 3-4 arguments are required");
        result.SetReal(-1);
        return;
    }
    // Without a fourth argument the call does not loop; the count test keeps args[3] from being
    // read in that case.
    bool loop = argc >= 4 && QoGetBool(args, 3);
    result.SetReal(TimeSource_CallLater(QoGetReal(args, 0), QoGetInt32(args, 1), args[2], loop));
}

void InitTimeFunctions()
{
    // A count of -1 registers a function as variadic, which leaves the optional arguments to the
    // function itself; the others take one argument. Rows are registered from top to bottom, so
    // moving one changes the registration order.
    static constexpr struct
    {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argumentCount;
    } kTable[] = {
        {"time_source_create", F_TimeSourceCreate, -1},
        {"time_source_destroy", F_TimeSourceDestroy, -1},
        {"time_source_start", F_TimeSourceStart, 1},
        {"time_source_stop", F_TimeSourceStop, 1},
        {"time_source_pause", F_TimeSourcePause, 1},
        {"time_source_resume", F_TimeSourceResume, 1},
        {"time_source_reset", F_TimeSourceReset, 1},
        {"time_source_reconfigure", F_TimeSourceReconfigure, -1},
        {"time_source_get_period", F_TimeSourceGetPeriod, 1},
        {"time_source_get_reps_completed", F_TimeSourceGetRepsCompleted, 1},
        {"time_source_get_reps_remaining", F_TimeSourceGetRepsRemaining, 1},
        {"time_source_get_units", F_TimeSourceGetUnits, 1},
        {"time_source_get_time_remaining", F_TimeSourceGetTimeRemaining, 1},
        {"time_source_get_state", F_TimeSourceGetState, 1},
        {"time_source_get_parent", F_TimeSourceGetParent, 1},
        {"time_source_get_children", F_TimeSourceGetChildren, 1},
        {"time_source_exists", F_TimeSourceExists, 1},
        {"time_seconds_to_bpm", F_TimeSecondsToBpm, 1},
        {"time_bpm_to_seconds", F_TimeBpmToSeconds, 1},
        {"call_later", F_CallLater, -1},
        {"call_cancel", F_CallCancel, 1},
    };
    // Adding or removing a row stops the build until this number is changed too.
    static_assert(sizeof kTable / sizeof kTable[0] == 21, "the time family has 21 built-ins");
    for (const auto& entry : kTable)
        Builtin_Register(entry.name, entry.function, entry.argumentCount);
}
