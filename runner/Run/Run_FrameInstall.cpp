// What the runner's entry installs before the start-up: the graphics and drawing layers.
#include "Run/Run_Frame.h"

#include "Drawing/Draw_Install.h"
#include "Drawing/Draw_Shaders.h"
#include "Graphics/Graphics_Install.h"
#include "Run/Run_Startup.h"

void Run_InstallRunner()
{
    Graphics_Install();
    Drawing_Install();
    g_BuiltinFamilies[size_t(BuiltinFamilyId::Gpu3D)].registerFamily = &Graphics_Register3DBuiltins;
    g_BuiltinFamilies[size_t(BuiltinFamilyId::Graphic)].registerFamily = &Graphics_RegisterBuiltins;
    g_BuiltinFamilies[size_t(BuiltinFamilyId::Shaders)].registerFamily = &Shader_RegisterBuiltins;
}
