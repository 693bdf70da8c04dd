// Process entry of the runner on Linux: installs the world library and the main loop, then hands over to the
// start-up (or shows a notice's box, when started as one).
#include "Host/Dialogs/Dialogs.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Main.h"

#include <cstring>

int main(int argc, char** argv)
{
    // The box of a notice the game shows while it goes on (Host::ShowNotice): a process of its own.
    if (argc == 4 && std::strcmp(argv[1], Host::kNoticeArgument) == 0) return Runner_ShowNotice(argv[2], argv[3]);
    Run_InstallRunner();
    return Runner_Main(argc, argv);
}
