/*
 * Reads instance ids through one replaceable function; a default replaces null, so calls need no
 * null check.
 */
#include "VM/VM_InstanceIds.h"

namespace
{

double NoInstance(QoObjectBase*)
{
    return -4;
}

InstanceIdOf g_idOf = NoInstance;

} // namespace

void VM_SetInstanceIdOf(InstanceIdOf idOf)
{
    g_idOf = idOf ? idOf : NoInstance;
}

InstanceIdOf VM_GetInstanceIdOf()
{
    return g_idOf;
}

double VM_InstanceId(QoObjectBase* object)
{
    return g_idOf(object);
}
