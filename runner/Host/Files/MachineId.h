// Host machine identifier: the system's machine id, hashed with this game's own key.
#pragma once

#include <string>
#include <vector>

namespace Host
{

// The identifier of this machine as the game sees it: the first line of /etc/machine-id (else
// /var/lib/dbus/machine-id), hashed with HMAC-SHA-256 under a key of this game, as 64 lower-case hexadecimal
// characters, so the system's own identifier never reaches game data. "NOT SUPPORTED" when neither file holds one.
std::string MachineId();

// Tests: the files to read in place of the system's (an empty list restores them).
void SetMachineIdFiles(std::vector<std::string> paths);

} // namespace Host
