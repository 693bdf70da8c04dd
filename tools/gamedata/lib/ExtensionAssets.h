// Extension package descriptions for the "EXTN" chunk of the game data writer.
#pragma once

#include "lib/DataFileBuilder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gamedata
{

struct ExtensionFunctionDesc
{
    std::string name; // script-visible
    int32_t id = 0;   // index into the runner's extension call tables
    int32_t callingConvention = 12;
    int32_t returnType = 2;             // 1 a string, else a number
    std::string externalName;           // the symbol the library exports
    std::vector<int32_t> argumentTypes; // 1 a string, else a number; their count is the argument count
};

struct ExtensionFileDesc
{
    std::string name; // a library file (or a "pwl" script file)
    std::string finalFunction;
    std::string initFunction;
    int32_t kind = 1;
    std::vector<std::optional<ExtensionFunctionDesc>> functions; // an empty slot is written as offset 0
};

struct ExtensionOptionDesc
{
    std::string name;
    std::string value; // Base64 as stored (ExtensionBase64 encodes a plain text)
    int32_t type = 2;  // 0 bool, 1 number, 2 string
};

struct ExtensionPackageDesc
{
    std::string identifier;
    std::string name;
    std::string version;
    std::string extra;
    std::vector<std::optional<ExtensionFileDesc>> files;
    std::vector<std::optional<ExtensionOptionDesc>> options;
};

// Standard Base64 with "=" padding.
std::string ExtensionBase64(std::string_view text);

namespace detail
{
// "EXTN": a counted table of package offsets (0 for an empty slot), the records after it. Empty texts are written as
// offset 0.
void WriteExtensions(DataFileBuilder& out, const std::vector<std::optional<ExtensionPackageDesc>>& packages);
} // namespace detail

} // namespace gamedata
