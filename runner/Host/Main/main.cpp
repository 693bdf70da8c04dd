// Process entry of the runner on Linux: hands the argument vector to the engine's start-up.
#include "Run/Run_Main.h"

int main(int argc, char** argv)
{
    return Runner_Main(argc, argv);
}
