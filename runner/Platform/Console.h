// Consoles: the three process-wide diagnostic outputs (main, error, debug) and the error-text builder.
#pragma once

#include <cstdarg>
#include <cstdint>

#define PW_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))

// The console interface every diagnostic line goes through.
class tagIConsole
{
  public:
    virtual ~tagIConsole() = default;
    virtual bool IsOpen() = 0;
    virtual void VOutput(const char* format, va_list args) = 0;
    // printf-style output; a null format does nothing.
    void Output(const char* format, ...) PW_PRINTF_FORMAT(2, 3);
};

// A printing console: standard output (while the terminal is on), the debugger when connected, the system debug output
// with
// "-outputdebugstring", and the "-debugoutput" file (debug flag set) or the "-output" file (debug flag clear).
class TConsole : public tagIConsole
{
  public:
    constexpr explicit TConsole(bool debug) : m_debug(debug) {}
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override;

  private:
    bool m_debug;
};

// Collects formatted text in a growing block (error reports). Main thread only: it formats in one shared buffer.
class TErrStreamConsole : public tagIConsole
{
  public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override { VAppend(format, args); }
    // Appends the formatted text; returns where the appended part starts (null when nothing was appended).
    const char* Append(const char* format, ...) PW_PRINTF_FORMAT(2, 3);
    const char* VAppend(const char* format, va_list args);

    const char* Text() const { return m_text; }
    uint32_t Capacity() const { return m_capacity; }

  private:
    uint32_t m_capacity;
    uint32_t m_length = 0;
    char* m_text;
};

// Discards everything.
class DummyConsole : public tagIConsole
{
  public:
    constexpr DummyConsole() = default;
    bool IsOpen() override { return true; }
    void VOutput(const char*, va_list) override {}
};

extern tagIConsole* g_MainConsole;  // TConsole, debug flag set
extern tagIConsole* g_ErrorConsole; // TConsole, debug flag clear
extern tagIConsole* g_DebugConsole; // DummyConsole until "-debugoutput" makes it a printing one

// Settings that start-up takes from the command line and the game data header. Set them before other threads run.
void Console_SetOutputFile(const char* path);      // "-output"; null clears
void Console_SetDebugOutputFile(const char* path); // "-debugoutput"; also turns the debug console on; null restores
void Console_SetOutputDebugString(bool on);        // "-outputdebugstring"
void Console_SetVersion2(bool on);                 // the game data's version-2 flag: fold line ends on output
// Whether the printing consoles write to standard output (on unless switched off). Files, the debugger and
// "-outputdebugstring" get every line either way. Any thread may print while the main thread switches it.
void Console_SetTerminal(bool on);
bool Console_Terminal();
// Receives every printed line while a remote debugger is attached (the debugger installs it; null when none).
void Console_SetDebuggerSink(void (*sink)(const char* text));

// Writes text to standard output with every "\r\n" and "\n\r" pair folded into one "\n".
void Console_WriteFolded(const char* text);
