// The "Networking.." built-in family.
#pragma once

// Empties the socket table and registers the seventeen network built-ins.
void InitNetworkFunctions();
