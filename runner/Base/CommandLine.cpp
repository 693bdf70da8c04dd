/*
 * Holds the run's options record and serves its parameter list by index.
 */
#include "Base/CommandLine.h"

CommandLineOptions g_CommandLine;

int32_t CommandLine_ParameterCount()
{
    return int32_t(g_CommandLine.parameters.size());
}

const std::string& CommandLine_Parameter(int32_t n)
{
    // Static, since the returned reference must outlive the call.
    static const std::string none;
    if (n < 0 || size_t(n) >= g_CommandLine.parameters.size()) return none;
    return g_CommandLine.parameters[size_t(n)];
}
