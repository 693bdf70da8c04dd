// Context switches, voluntary and not, of this process's threads named as job workers (read from /proc/self/task):
// what an idle pool costs the machine. Shared by the job tests and the pool's benchmark.
#pragma once

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>

namespace pw_test
{

inline long WorkerSwitches()
{
    long total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.') continue;
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        char comm[64] = {};
        if (FILE* f = std::fopen((dir + "/comm").c_str(), "r"))
        {
            if (!std::fgets(comm, sizeof comm, f)) comm[0] = 0;
            std::fclose(f);
        }
        if (std::strncmp(comm, "Job Worker", 10) != 0) continue;
        if (FILE* f = std::fopen((dir + "/status").c_str(), "r"))
        {
            char line[256];
            long n = 0;
            while (std::fgets(line, sizeof line, f))
                if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1 ||
                    std::sscanf(line, "nonvoluntary_ctxt_switches: %ld", &n) == 1)
                    total += n;
            std::fclose(f);
        }
    }
    closedir(tasks);
    return total;
}

} // namespace pw_test
