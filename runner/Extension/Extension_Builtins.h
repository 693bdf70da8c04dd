// The extension built-ins: extension_* (packages and their options) and external_* (library functions).
#pragma once

#include "Value/Value_Family.h"

#include <span>

// extension_exists .. extension_get_option_value, in registration order.
std::span<const FamilyRow> Extension_PackageBuiltins();
// external_define, external_call, external_free, in registration order.
std::span<const FamilyRow> Extension_ExternalBuiltins();
// The external built-ins are registered unless "-steam" was given or the header sets the platform-store flag.
bool Extension_ExternalBuiltinsWanted();
