// The platform built-in variables: the system this runner runs on, and the game window's client size.
#include "Function/Function_PlatformVars.h"

#include "Host/Process/Process.h"
#include "Host/Window/Window.h"
#include "Run/Run_Window.h"
#include "Value/RValue.h"
#include "Variable/Variable_Builtin.h"

namespace
{

bool GetOsType(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(0);
    return true;
}

bool GetMinusOne(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(-1);
    return true;
}

bool GetOsVersion(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(Host::OsVersion());
    return true;
}

// The client size of the game window; the size at creation when no window is open.
Host::Size ClientSize()
{
    if (Host::Window* window = Window_Get()) return window->ClientSize();
    return Host::Size{g_WindowState.clientWidth, g_WindowState.clientHeight};
}

bool GetBrowserWidth(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(ClientSize().width);
    return true;
}

bool GetBrowserHeight(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(ClientSize().height);
    return true;
}

constexpr BuiltinVariableDef kPlatformVars[] = {
    {"os_type", GetOsType, nullptr},
    {"os_device", GetMinusOne, nullptr},
    {"os_version", GetOsVersion, nullptr},
    {"os_browser", GetMinusOne, nullptr},
    {"browser_width", GetBrowserWidth, nullptr},
    {"browser_height", GetBrowserHeight, nullptr},
};

} // namespace

void PlatformVars_Provide()
{
    Variable_ProvideBuiltins(kPlatformVars, static_cast<int32_t>(sizeof kPlatformVars / sizeof kPlatformVars[0]));
}
