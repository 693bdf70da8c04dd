// Process entry of the runner on Linux: hands the argument vector to the engine's start-up.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "brinemoor: the runner cannot start a game yet (start-up is not built)\n");
    return 1;
}
