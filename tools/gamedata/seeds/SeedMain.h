// The start every seed maker shares: its one argument is the corpus folder the seeds are written into; a wrong call
// ends with 2, a failure is told on stderr and ends with 1.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

namespace gamedata::seeds
{

// Runs make(folder) and returns the maker's exit status.
template <class Make> int SeedMain(int argc, char** argv, Make make)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    try
    {
        make(std::string(argv[1]));
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace gamedata::seeds
