// What the runner's entry installs before the start-up: the instance subsystem's hooks and the main loop.
#include "Run/Run_Frame.h"

#include "Drawing/Draw_Install.h"
#include "Graphics/Graphics_Install.h"
#include "Instance/Instance.h"

void Run_InstallRunner()
{
    Graphics_Install();
    Drawing_Install();
    Instance_InstallHooks();
    Run_InstallMainLoop();
}
