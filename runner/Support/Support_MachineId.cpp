// The machine identifier of the platform services, from the Host layer.
#include "Support/Support_MachineId.h"

#include "Host/Files/MachineId.h"

std::string OS_GetMachineId()
{
    return Host::MachineId();
}
