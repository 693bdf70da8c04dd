// What the runner's entry installs before the start-up: the graphics and drawing layers.
#include "Run/Run_Frame.h"

#include "Drawing/Draw_Install.h"
#include "Graphics/Graphics_Install.h"

void Run_InstallRunner()
{
    Graphics_Install();
    Drawing_Install();
}
