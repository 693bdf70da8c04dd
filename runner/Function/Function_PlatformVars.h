// The platform built-in variables: os_type, os_device, os_version, os_browser, browser_width, browser_height.
#pragma once

// Hands their getters to the built-in variable table (before Variable_InitBuiltins runs); all are read-only.
void PlatformVars_Provide();
