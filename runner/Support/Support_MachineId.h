// The machine identifier of the platform services.
#pragma once

#include <string>

// The identifier of this machine (Host::MachineId): stable across runs, "NOT SUPPORTED" when the system has none.
std::string OS_GetMachineId();
