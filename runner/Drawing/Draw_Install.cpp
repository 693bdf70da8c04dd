// The drawing layer in the runner.
#include "Drawing/Draw_Install.h"

#include "Drawing/Draw_Builtins.h"
#include "Drawing/Draw_Overlay.h"
#include "Drawing/Draw_Shaders.h"
#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Surface.h"
#include "Drawing/Draw_Views.h"
#include "Drawing/Draw_Window.h"
#include "Font/Text.h"
#include "Room/Room_Builtins.h"
#include "Resource/Skeleton.h"
#include "Sprite/Sprite_Draw.h"
#include "DataFile/LoadedGame.h"

void Graphics_RegisterBuiltins()
{
    Draw_RegisterBuiltins();
    Window_RegisterBuiltins();
    Surface_RegisterBuiltins();
    Texture_RegisterDrawingBuiltins();
    Text_RegisterBuiltins();
    Sprite_RegisterDrawBuiltins();
    Skeleton_RegisterBuiltins();
    // Games of the newer data format start drawing in opaque white.
    if (g_LoadedGame.firstPass.header.Version2()) Draw_SetColourWord(0xFFFFFFFFu);
    // The family ends with the camera and view built-ins.
    InitCameraFunctions();
}

void Drawing_Install()
{
    Draw_ResetState();
    View_ResetPortTransforms();
    DebugOverlay_Init();
}
