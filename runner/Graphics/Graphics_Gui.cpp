// GUI layer settings, application-surface switches and their built-ins.
#include "Graphics/Graphics_Gui.h"

#include "Host/System/System.h"
#include "Host/Window/Window.h"
#include "RoomRender/Room_Draw.h"
#include "Base/WindowAccess.h"
#include "Variable/Variable_RunState.h"
#include "Base/WindowState.h"

// Keeps the GUI layer's size, scale and offsets and the application surface's switches in two
// globals, which the built-ins below change and read. The three tables pair script names with
// these functions, and the span getters hand the tables out for registration. Size queries go
// through Gui_Width and Gui_Height, which fall back to SurfaceSize while no size is set. A GUI
// change made while InGui is true also rebuilds the projection at once.
GuiSettings g_GuiSettings;
AppSurfaceSwitches g_AppSurfaceSwitches;

namespace
{

// The application surface's size, else the window's client size.
Host::Size SurfaceSize()
{
    // Both dimensions must be positive, so a half-set size such as 640 x 0 counts as no surface.
    if (g_RunState.applicationSurfaceWidth > 0 && g_RunState.applicationSurfaceHeight > 0)
        return {g_RunState.applicationSurfaceWidth, g_RunState.applicationSurfaceHeight};
    if (Host::Window* window = Window_Get()) return window->ClientSize();
    return {g_WindowState.clientWidth, g_WindowState.clientHeight};
}

void F_DisplayGetDpiX(PW_BUILTIN_ARGS)
{
    result.SetReal(Display_GetDpiX());
}

void F_DisplayGetDpiY(PW_BUILTIN_ARGS)
{
    result.SetReal(Display_GetDpiY());
}

void F_DisplayGetGuiWidth(PW_BUILTIN_ARGS)
{
    result.SetReal(Gui_Width());
}

void F_DisplayGetGuiHeight(PW_BUILTIN_ARGS)
{
    result.SetReal(Gui_Height());
}

void F_DisplaySetGuiSize(PW_BUILTIN_ARGS)
{
    const int32_t width = QoGetInt32(args, 0), height = QoGetInt32(args, 1);
    // Starting from a fresh struct drops any earlier maximise, scale and offsets, so a set size
    // and maximise never hold together.
    g_GuiSettings = GuiSettings{};
    g_GuiSettings.width = width;
    g_GuiSettings.height = height;
    if (InGui) Display_UpdateGuiProjection(); // the rest of the GUI events draw in the new size
    result.SetReal(0);
}

void F_DisplaySetGuiMaximise(PW_BUILTIN_ARGS)
{
    // The fresh struct has width and height -1, so Gui_Width and Gui_Height follow the surface
    // again.
    GuiSettings s{};
    s.maximise = true;
    // Exactly two arguments of -1 keep scale 1 x 1 and unset offsets; (2, 2) is taken as a real
    // scale.
    const bool defaults = argc == 2 && QoGetFloat(args, 0) == -1.0f && QoGetFloat(args, 1) == -1.0f;
    if (!defaults)
    {
        if (argc >= 1) s.scaleX = QoGetFloat(args, 0);
        if (argc >= 2) s.scaleY = QoGetFloat(args, 1);
        if (argc >= 3) s.offsetX = QoGetFloat(args, 2);
        if (argc >= 4) s.offsetY = QoGetFloat(args, 3);
    }
    g_GuiSettings = s;
    if (InGui) Display_UpdateGuiProjection();
}

void F_ApplicationSurfaceEnable(PW_BUILTIN_ARGS)
{
    AppSurfaceSwitches& s = g_AppSurfaceSwitches;
    // The size is recorded before the switch changes, and only while still enabled, so a second
    // disabling call keeps the size saved by the first.
    if (s.enabled)
    {
        const Host::Size size = SurfaceSize();
        s.restoreWidth = size.width;
        s.restoreHeight = size.height;
    }
    s.enabled = QoGetReal(args, 0) > 0.5;
}

void F_ApplicationSurfaceIsEnabled(PW_BUILTIN_ARGS)
{
    result.SetReal(g_AppSurfaceSwitches.enabled ? 1 : 0);
}

void F_ApplicationSurfaceDrawEnable(PW_BUILTIN_ARGS)
{
    g_AppSurfaceSwitches.drawAutomatically = QoGetReal(args, 0) > 0.5;
    g_RunState.applicationSurfaceDrawEnable = g_AppSurfaceSwitches.drawAutomatically;
}

constexpr FamilyRow kDpi[] = {
    {"display_get_dpi_x", F_DisplayGetDpiX, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0},
};
constexpr FamilyRow kGuiSize[] = {
    {"display_get_gui_width", F_DisplayGetGuiWidth, 0},       {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
    {"display_set_gui_size", F_DisplaySetGuiSize, 2},         {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2},
    {"display_set_gui_maximize", F_DisplaySetGuiMaximise, 2},
};
constexpr FamilyRow kAppSurface[] = {
    {"application_surface_enable", F_ApplicationSurfaceEnable, 1},
    {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0},
    {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1},
};

} // namespace

// Gives 0 for an unset dimension, with no fallback to the surface, unlike Gui_Width.
void Gui_GetSize(int32_t* width, int32_t* height)
{
    *width = g_GuiSettings.width > 0 ? g_GuiSettings.width : 0;
    *height = g_GuiSettings.height > 0 ? g_GuiSettings.height : 0;
}

int32_t Gui_Width()
{
    // Only a negative width falls back: 0 is returned as 0. Height is tested separately, so a set
    // size of 320 x -1 reads as 320 by the surface's height.
    return g_GuiSettings.width >= 0 ? g_GuiSettings.width : SurfaceSize().width;
}

int32_t Gui_Height()
{
    return g_GuiSettings.height >= 0 ? g_GuiSettings.height : SurfaceSize().height;
}

void Gui_Reset()
{
    g_GuiSettings = GuiSettings{};
    g_AppSurfaceSwitches = AppSurfaceSwitches{};
}

float Display_GetDpiX()
{
    return Host::DisplayDpiX();
}

float Display_GetDpiY()
{
    return Host::DisplayDpiY();
}

// The span views a table with static storage, so it stays valid for the whole run.
std::span<const FamilyRow> Gui_DpiBuiltins()
{
    return kDpi;
}

std::span<const FamilyRow> Gui_SizeBuiltins()
{
    return kGuiSize;
}

std::span<const FamilyRow> AppSurface_Builtins()
{
    return kAppSurface;
}
