// A debug console that keeps every line written to it, and the scope that installs one for a test.
#pragma once

#include "Platform/Console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

class ConsoleLines final : public tagIConsole
{
  public:
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        char line[1024];
        std::vsnprintf(line, sizeof line, format, args);
        text += line;
    }
    std::string text;
};

// Makes the lines the debug console while it lives.
class DebugConsoleScope
{
  public:
    explicit DebugConsoleScope(ConsoleLines& lines) : m_saved(g_DebugConsole) { g_DebugConsole = &lines; }
    ~DebugConsoleScope() { g_DebugConsole = m_saved; }
    DebugConsoleScope(const DebugConsoleScope&) = delete;
    DebugConsoleScope& operator=(const DebugConsoleScope&) = delete;

  private:
    tagIConsole* m_saved;
};
