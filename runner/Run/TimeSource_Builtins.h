// Time built-ins: the script face of the time sources (time_source_*, call_later, call_cancel) and beat conversions.
#pragma once

#include "Value/Value_Builtin.h"

// Registers the family ("Time..") in its fixed order.
void InitTimeFunctions();

void F_TimeSourceCreate(PW_BUILTIN_ARGS);
void F_TimeSourceDestroy(PW_BUILTIN_ARGS);
void F_TimeSourceStart(PW_BUILTIN_ARGS);
void F_TimeSourceStop(PW_BUILTIN_ARGS);
void F_TimeSourcePause(PW_BUILTIN_ARGS);
void F_TimeSourceResume(PW_BUILTIN_ARGS);
void F_TimeSourceReset(PW_BUILTIN_ARGS);
void F_TimeSourceReconfigure(PW_BUILTIN_ARGS);
void F_TimeSourceGetPeriod(PW_BUILTIN_ARGS);
void F_TimeSourceGetRepsCompleted(PW_BUILTIN_ARGS);
void F_TimeSourceGetRepsRemaining(PW_BUILTIN_ARGS);
void F_TimeSourceGetUnits(PW_BUILTIN_ARGS);
void F_TimeSourceGetTimeRemaining(PW_BUILTIN_ARGS);
void F_TimeSourceGetState(PW_BUILTIN_ARGS);
void F_TimeSourceGetParent(PW_BUILTIN_ARGS);
void F_TimeSourceGetChildren(PW_BUILTIN_ARGS);
void F_TimeSourceExists(PW_BUILTIN_ARGS);
void F_TimeSecondsToBpm(PW_BUILTIN_ARGS);
void F_TimeBpmToSeconds(PW_BUILTIN_ARGS);
void F_CallLater(PW_BUILTIN_ARGS);
void F_CallCancel(PW_BUILTIN_ARGS);
