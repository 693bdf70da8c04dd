// The game's extension packages (game/data/extensions.tsv) as the writer's package descriptions.
#pragma once

#include "lib/ExtensionAssets.h"

#include <string>
#include <vector>

namespace manifest
{

// Parses the table; throws ManifestError naming the line for a malformed row, a file before any package, a function
// before any file, an unknown result or argument type, a duplicate function id or name, or a row without a reason.
std::vector<std::optional<gamedata::ExtensionPackageDesc>> ParseExtensions(const std::string& text,
                                                                           const std::string& file);
// The table of a manifest folder; no packages when the folder has no extensions.tsv.
std::vector<std::optional<gamedata::ExtensionPackageDesc>> LoadExtensions(const std::string& folder);

} // namespace manifest
