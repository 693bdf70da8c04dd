// The script-facing layer over the game window and its display: caption, background colour, cursor constant, size
// and full-screen requests (stored, applied by the display countdown), monitors and the window and display built-ins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameWindowState
{
    std::string caption;
    bool captionSet = false;
    uint32_t colour = 0xFF000000u;
    int32_t cursor = 0;
    bool cursorHidden = false; // the constant selected no cursor
    int32_t minWidth = -1, maxWidth = -1, minHeight = -1, maxHeight = -1;
    bool positionSet = false;
};
extern GameWindowState g_GameWindow;

void Window_SetCaption(const char* text);
std::string Window_GetCaption();
void Window_SetColour(int32_t colour);
int32_t Window_GetColour();
// The table index a cursor constant selects, -1 when it changes nothing.
int32_t Window_CursorIndex(int32_t constant);
void Window_SetCursor(int32_t constant);
int32_t Window_GetCursor();
void Window_SetFullscreen(bool on);
bool Window_GetFullscreen();
void Window_SetSize(int32_t width, int32_t height);
void Window_SetPosition(int32_t x, int32_t y);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void Window_Center();
int32_t Window_GetWidth();
int32_t Window_GetHeight();
int32_t Window_GetX();
int32_t Window_GetY();
// Moves the pointer only while the game window has the keyboard focus.
void Window_SetMousePosition(int32_t x, int32_t y);
void Display_SetMousePosition(int32_t x, int32_t y);

// One monitor: its overlap with the query rectangle (zeros when none) and its bounds, eight numbers per monitor.
struct MonitorRect
{
    double visible[4];
    double bounds[4];
};
// Monitors as (left, top, width, height); one pass over them.
std::vector<MonitorRect> Display_GetVisibleRects(double x1, double y1, double x2, double y2,
                                                 const std::vector<int32_t>& monitors);
// The monitors of the display system, four numbers each.
std::vector<int32_t> Display_Monitors();

void Window_RegisterBuiltins();
