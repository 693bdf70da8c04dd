// Process entry of the runner on Linux: installs the world library and the main loop, then hands over to the
// start-up.
#include "Run/Run_Frame.h"
#include "Run/Run_Main.h"

int main(int argc, char** argv)
{
    Run_InstallRunner();
    return Runner_Main(argc, argv);
}
