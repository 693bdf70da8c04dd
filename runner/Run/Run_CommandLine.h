// Command-line options of the runner: what each option sets, the parameter list the built-ins return.
#pragma once

#include "Base/CommandLine.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Resets the per-parse options, then applies the option table to the tokens in order. Options compare exactly
// (case-sensitive); an option with arguments consumes the next tokens; any other token is ignored but kept in the
// parameter list. An option whose argument is missing (the last token) is ignored with a warning on the error
// console. A null or empty token list leaves only the resets done.
void Parse_CommandLine(std::span<const std::string> tokens, CommandLineOptions& options);

// Hands the parsed values owned by other subsystems to them: code execution, the consoles' output files and the
// system debug output, and the sleep margin when given.
void CommandLine_Apply(const CommandLineOptions& options);

// One option of the table: its token, how many argument tokens it takes, and what it does with them.
struct CommandLineOption
{
    const char* token;
    int32_t arguments;
    void (*apply)(CommandLineOptions& options, std::span<const std::string> arguments);
};
// The whole table, for tests and the usage text.
std::span<const CommandLineOption> CommandLine_Table();
