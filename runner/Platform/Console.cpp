// The printing, collecting and discarding consoles and the three process-wide instances.
#include "Platform/Console.h"

#include "Platform/MemoryManager.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Formats diagnostic text and sends it to the terminal, the debugger sink, stderr and a file, as
// the process-wide settings direct. Callers go through three global console pointers; the debug
// one discards its text until a debug output file is named. A separate console collects text in a
// growing memory block instead of printing it.
constexpr size_t kLineBuffer = 4096;
constexpr uint32_t kErrStreamCapacity = 102400;
constexpr size_t kErrScratch = 16 * 1024;

// The flag picks the file: the main console shares the debug output file with
// g_debugPrintingConsole, while the error console uses the plain output file.
constinit TConsole g_mainConsole{true};
constinit TConsole g_errorConsole{false};
constinit TConsole g_debugPrintingConsole{true};
constinit DummyConsole g_dummyConsole;

std::string g_outputFile;
std::string g_debugOutputFile;
bool g_outputDebugString = false;
bool g_version2 = false;
std::atomic<bool> g_terminal{true};
void (*g_debuggerSink)(const char*) = nullptr;

char g_errScratch[kErrScratch];

// Opening and closing the file on each call hands the text to the system at once. If the file
// can't be opened, the text is skipped.
void AppendToFile(const std::string& path, const char* text)
{
    if (FILE* f = std::fopen(path.c_str(), "a+"))
    {
        std::fputs(text, f);
        std::fclose(f);
    }
}

} // namespace

tagIConsole* g_MainConsole = &g_mainConsole;
tagIConsole* g_ErrorConsole = &g_errorConsole;
tagIConsole* g_DebugConsole = &g_dummyConsole;

void tagIConsole::Output(const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
    VOutput(format, args);
    va_end(args);
}

void TConsole::VOutput(const char* format, va_list args)
{
    if (!format) return;
    char text[kLineBuffer];
    // Read once, so a switch by another thread can't change the choice halfway through a line.
    const bool terminal = g_terminal.load(std::memory_order_relaxed);
    va_list copy;
    // vprintf uses up the argument list it is given, and args is needed again for the vsnprintf
    // below.
    va_copy(copy, args);
    if (terminal && !g_version2) std::vprintf(format, copy);
    va_end(copy);
    // Text past 4095 characters is cut here for all the outputs that follow; the direct vprintf
    // above prints it whole.
    std::vsnprintf(text, sizeof text, format, args);

    if (g_debuggerSink) g_debuggerSink(text);
    if (g_outputDebugString) std::fputs(text, stderr);
    if (m_debug && !g_debugOutputFile.empty())
        AppendToFile(g_debugOutputFile, text);
    else if (!m_debug && !g_outputFile.empty())
        AppendToFile(g_outputFile, text);
    if (terminal && g_version2) Console_WriteFolded(text);
    if (terminal) std::fflush(stdout);
}

void Console_WriteFolded(const char* text)
{
    char out[kLineBuffer];
    size_t n = 0;
    auto flush = [&]
    {
        std::fwrite(out, 1, n, stdout);
        n = 0;
    };
    for (const char* p = text; *p; ++p)
    {
        if (n == sizeof out) flush();
        // Looking at p[1] is fine on the last character, where it is the terminator. A lone '\r'
        // passes through unchanged, and "\n\r\n" becomes two '\n'.
        if ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r'))
        {
            out[n++] = '\n';
            ++p;
        }
        else
        {
            out[n++] = *p;
        }
    }
    flush();
}

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(kErrStreamCapacity),
      m_text(static_cast<char*>(MemoryManager_Alloc(kErrStreamCapacity, __FILE__, __LINE__, true)))
{
}

TErrStreamConsole::~TErrStreamConsole()
{
    MemoryManager_Free(m_text);
}

const char* TErrStreamConsole::Append(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* r = VAppend(format, args);
    va_end(args);
    return r;
}

// The returned pointer leads into m_text and may go stale at the next append, which can move the
// block.
const char* TErrStreamConsole::VAppend(const char* format, va_list args)
{
    if (!format || !m_text) return nullptr;
    int n = std::vsnprintf(g_errScratch, sizeof g_errScratch, format, args);
    if (n < 0) return nullptr;
    // vsnprintf returns the length the full text would have had, so strlen is used to get what
    // really fits in the scratch buffer, at most 16383.
    uint32_t add = uint32_t(std::strlen(g_errScratch));
    // The 64-bit sum can't wrap. With 102000 characters held and 500 to add, 102502 reaches the
    // capacity of 102400, and the block grows to 103924.
    if (uint64_t(m_length) + add + 2 >= m_capacity)
    {
        uint32_t grown = m_capacity + add + 1024;
        char* text = static_cast<char*>(MemoryManager_ReAlloc(m_text, grown, __FILE__, __LINE__));
        if (!text) return nullptr;
        m_text = text;
        m_capacity = grown;
    }
    char* at = m_text + m_length;
    // The extra byte copies the terminator, which the next append overwrites.
    std::memcpy(at, g_errScratch, add + 1);
    m_length += add;
    return at;
}

void Console_SetOutputFile(const char* path)
{
    g_outputFile = path ? path : "";
}

void Console_SetDebugOutputFile(const char* path)
{
    g_debugOutputFile = path ? path : "";
    // A null or empty path puts the discarding console back.
    g_DebugConsole = g_debugOutputFile.empty() ? static_cast<tagIConsole*>(&g_dummyConsole) : &g_debugPrintingConsole;
}

void Console_SetTerminal(bool on)
{
    // Relaxed order is enough because the flag guards no other data.
    g_terminal.store(on, std::memory_order_relaxed);
}
bool Console_Terminal()
{
    return g_terminal.load(std::memory_order_relaxed);
}

void Console_SetOutputDebugString(bool on)
{
    g_outputDebugString = on;
}
void Console_SetVersion2(bool on)
{
    g_version2 = on;
}
void Console_SetDebuggerSink(void (*sink)(const char*))
{
    g_debuggerSink = sink;
}
