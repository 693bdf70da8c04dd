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

int32_t Script_Find(const char* name)
{
    return D().scriptFind ? D().scriptFind(name) : -1;
}

CScript* Script_Get(int32_t index)
{
    return D().scriptGet ? D().scriptGet(index) : nullptr;
}

int32_t Script_Count()
{
    return D().scriptCount ? D().scriptCount() : 0;
}

CScript* Script_FindByFunction(CompiledScriptFunction function)
{
    return D().scriptFindByFunction ? D().scriptFindByFunction(function) : nullptr;
}

CScript* Script_FindByCodeIndex(int32_t codeIndex)
{
    return D().scriptFindByCodeIndex ? D().scriptFindByCodeIndex(codeIndex) : nullptr;
}

bool Script_GetMethodView(CScript* script, ScriptMethodView* view)
{
    return D().scriptGetMethodView && script ? D().scriptGetMethodView(script, view) : false;
}

QoObjectBase* Instance_FindFirstForTarget(int32_t id, QoObjectBase* self, QoObjectBase* other)
{
    if (D().instanceFindFirst) return D().instanceFindFirst(id, self, other);
    if (id == -1) return self;
    if (id == -2) return other;
    return nullptr;
}

double Instance_GetId(QoObjectBase* instance)
{
    return D().instanceGetId ? D().instanceGetId(instance) : -4;
}

int32_t Extension_FindFunction(const char* name)
{
    return D().extensionFindFunction ? D().extensionFindFunction(name) : -1;
}
