// The GUI layer's settings and the application-surface switches that the display code keeps, the screen's DPI, and
// the display built-ins that set and read them.
#pragma once

#include "Value/Value_Family.h"

#include <cstdint>
#include <span>

// An offset of this value is not set.
inline constexpr float GUI_OFFSET_UNSET = 2147483648.0f;

struct GuiSettings
{
    int32_t width = -1, height = -1; // -1: not set, the GUI follows the application surface
    bool maximise = false;
    float scaleX = 1.0f, scaleY = 1.0f;
    float offsetX = GUI_OFFSET_UNSET, offsetY = GUI_OFFSET_UNSET;
};
extern GuiSettings g_GuiSettings;

// The application surface's switches, read by the draw phase.
struct AppSurfaceSwitches
{
    bool enabled = true;
    bool drawAutomatically = true;
    int32_t restoreWidth = -1, restoreHeight = -1; // the size to give the surface when it is switched on again
};
extern AppSurfaceSwitches g_AppSurfaceSwitches;

// The GUI size set by the game (0 x 0 when none is set).
void Gui_GetSize(int32_t* width, int32_t* height);
// The GUI width and height the game sees: the set size, else the application surface's.
int32_t Gui_Width();
int32_t Gui_Height();
// Back to the start values (a new game, tests).
void Gui_Reset();

// The screen's dots per inch (96 when the system does not say).
float Display_GetDpiX();
float Display_GetDpiY();

// The display built-ins of the platform family: DPI, GUI size and maximise, application-surface switches.
std::span<const FamilyRow> Gui_DpiBuiltins();  // display_get_dpi_x, display_get_dpi_y
std::span<const FamilyRow> Gui_SizeBuiltins(); // display_get_gui_width ... display_set_gui_maximize
std::span<const FamilyRow> AppSurface_Builtins();
