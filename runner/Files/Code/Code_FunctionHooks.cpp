// Stand-ins for the script table, instance, extension and rollback lookups until their subsystems provide them.
#include "Code/Code_FunctionHooks.h"

bool Rollback_SeedLocked = false;
FunctionHookDoubles g_FunctionHookDoubles;

namespace
{

FunctionHookDoubles& D()
{
    return g_FunctionHookDoubles;
}

} // namespace

// The script stand-ins are weak: the script table (Files/Script) defines the real ones, which take their place in
// every program that links it; programs of this library alone keep the stand-ins and their doubles.
#define PW_SCRIPT_STAND_IN __attribute__((weak))

PW_SCRIPT_STAND_IN int32_t Script_Find(const char* name)
{
    return D().scriptFind ? D().scriptFind(name) : -1;
}

PW_SCRIPT_STAND_IN CScript* Script_Get(int32_t index)
{
    return D().scriptGet ? D().scriptGet(index) : nullptr;
}

PW_SCRIPT_STAND_IN int32_t Script_Count()
{
    return D().scriptCount ? D().scriptCount() : 0;
}

PW_SCRIPT_STAND_IN CScript* Script_FindByFunction(CompiledScriptFunction function)
{
    return D().scriptFindByFunction ? D().scriptFindByFunction(function) : nullptr;
}

PW_SCRIPT_STAND_IN CScript* Script_FindByCodeIndex(int32_t codeIndex)
{
    return D().scriptFindByCodeIndex ? D().scriptFindByCodeIndex(codeIndex) : nullptr;
}

PW_SCRIPT_STAND_IN bool Script_GetMethodView(CScript* script, ScriptMethodView* view)
{
    return D().scriptGetMethodView && script ? D().scriptGetMethodView(script, view) : false;
}

// The instance stand-ins are weak too: the instance id map (Files/Instance) defines the real ones.
PW_SCRIPT_STAND_IN QoObjectBase* Instance_FindFirstForTarget(int32_t id, QoObjectBase* self, QoObjectBase* other)
{
    if (D().instanceFindFirst) return D().instanceFindFirst(id, self, other);
    if (id == -1) return self;
    if (id == -2) return other;
    return nullptr;
}

PW_SCRIPT_STAND_IN double Instance_GetId(QoObjectBase* instance)
{
    return D().instanceGetId ? D().instanceGetId(instance) : -4;
}

int32_t Extension_FindFunction(const char* name)
{
    return D().extensionFindFunction ? D().extensionFindFunction(name) : -1;
}
