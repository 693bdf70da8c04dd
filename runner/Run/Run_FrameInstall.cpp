// What the runner's entry installs before the start-up: the graphics and drawing layers and the main loop.
#include "Run/Run_Frame.h"

#include "Drawing/Draw_Install.h"
#include "Graphics/Graphics_Install.h"

void Run_InstallRunner()
{
    Graphics_Install();
    Drawing_Install();
    Run_InstallMainLoop();
}
