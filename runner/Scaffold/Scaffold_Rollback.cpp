// The rollback scaffold's built-in variables.
#include "Scaffold/Scaffold_Rollback.h"

#include "Scaffold/Scaffold.h"
#include "Value/RValue.h"
#include "Variable/Variable_Builtin.h"

namespace
{

// The getters here stand in for a rollback session: they report the feature as missing, write a
// fixed value to out and return true, so a script that reads the variable carries on with that
// value. RollbackScaffold_ProvideVariables hands over the table that pairs them with their script
// names.
void Missing()
{
    Scaffold_Missing("Rollback play", "the rollback_ variables read the values of a game without a session");
}

bool GetCurrentFrame(QoObjectBase*, int32_t, RValue* out)
{
    Missing();
    out->SetInt64(0);
    return true;
}

bool GetConfirmedFrame(QoObjectBase*, int32_t, RValue* out)
{
    Missing();
    // One below the current frame of 0, so a script comparing the two does not take frame 0 as
    // confirmed.
    out->SetInt64(-1);
    return true;
}

bool GetEventId(QoObjectBase*, int32_t, RValue* out)
{
    Missing();
    out->SetInt64(0);
    return true;
}

bool GetEventParam(QoObjectBase*, int32_t, RValue* out)
{
    Missing();
    out->SetUndefined();
    return true;
}

bool GetGameRunning(QoObjectBase*, int32_t, RValue* out)
{
    Missing();
    out->SetBool(false);
    return true;
}

bool GetApiServer(QoObjectBase*, int32_t, RValue* out)
{
    Missing();
    out->SetString("");
    return true;
}

// Static storage keeps the rows valid after RollbackScaffold_ProvideVariables has returned.
constexpr BuiltinVariableDef kRollbackVars[] = {
    {"rollback_current_frame", GetCurrentFrame, nullptr}, {"rollback_confirmed_frame", GetConfirmedFrame, nullptr},
    {"rollback_event_id", GetEventId, nullptr},           {"rollback_event_param", GetEventParam, nullptr},
    {"rollback_game_running", GetGameRunning, nullptr},   {"rollback_api_server", GetApiServer, nullptr},
};

} // namespace

void RollbackScaffold_ProvideVariables()
{
    Variable_ProvideBuiltins(kRollbackVars, static_cast<int32_t>(sizeof kRollbackVars / sizeof kRollbackVars[0]));
}
