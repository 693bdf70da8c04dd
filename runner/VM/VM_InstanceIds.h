// What the interpreter asks of the instances in its failure reports and the debugger's views: the id of an object
// that is an instance. The instance area fills it when the runner starts (Runner_RegisterInterfaces); until then
// every object answers -4 (the id of noone), as a non-instance does.
#pragma once

class QoObjectBase;

using InstanceIdOf = double (*)(QoObjectBase* object);
// Null puts back the default.
void VM_SetInstanceIdOf(InstanceIdOf idOf);
InstanceIdOf VM_GetInstanceIdOf();
// The id through the filled-in reader.
double VM_InstanceId(QoObjectBase* object);
