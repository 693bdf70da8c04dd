// Error reports: the full error text by context, the report with its dialog, and the fatal and out-of-memory paths.
#include "Run/Run_Error.h"

#include "Value/Value_Error.h"
#include "VM/VM_Exception.h"
#include "VM/VM_Runtime.h"
#include "Debug/Debug_Lines.h"
#include "Debug/Debug_Link.h"
#include "VM/VM_Exec.h"
#include "Host/Dialogs/Dialogs.h"
#include "Host/Process/Process.h"
#include "Input/IO_Input.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_EventNames.h"
#include "Run/Run_Window.h"
#include "TimeLine/TimeLine.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns an error message into a full report, then decides where it goes and whether the game ends.
// Error_Show has Error_BuildText add the current event and code position, then either throws the
// result as a script exception or passes it to Error_ShowText, which uses the dialog or standard
// error. g_ErrorState links the steps: once its abort flag is set, Error_ShowText drops later
// reports until Runner_InstallErrorReporting clears it. Running out of memory takes its own path,
// which builds no text.
ErrorState g_ErrorState;
bool g_BreakOnError = false;
ErrorForm g_ErrorForm;

namespace
{

// Sizes the local arrays of both Error_ReadScriptStack and Error_BuildText, which are live at the
// same time, so raising it costs native stack twice.
constexpr int kMaxStackEntries = 256;
constexpr const char* kUndefinedName = "<undefined>";

std::string g_lastText;

const char* OrUndefined(const char* name)
{
    // Names end up as "%s" arguments, where a null pointer is not allowed.
    return name ? name : kUndefinedName;
}

// The text of a 1-based line of a source text (empty past its end).
const char* SourceLineText(const char* source, int32_t line)
{
    // The buffer is shared by all calls, so the returned text lasts only until the next one.
    // Error_CodeLocation passes the pointer on, and Error_BuildText copies it into its report.
    static std::string text;
    text.clear();
    if (!source || line < 1) return "";
    const char* p = source;
    for (int32_t n = 1; n < line && *p; ++p)
        if (*p == '\n') ++n;
    const char* end = p;
    while (*end && *end != '\n' && *end != '\r')
        ++end;
    text.assign(p, end);
    return text.c_str();
}

// The number after the last non-digit character of a compiled handler's name ("pwl_Object_Fish_Step_2" gives 2).
bool TrailingNumber(const char* name, int32_t* out)
{
    size_t n = std::strlen(name);
    size_t start = n;
    // The cast is needed because isdigit is undefined for negative char values, which bytes above
    // 127 can be.
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
        --start;
    // Without trailing digits `out` is left alone, so the caller keeps the number it already had.
    if (start == n) return false;
    *out = std::atoi(name + start);
    return true;
}

void ReportHandler(const char* text)
{
    // Errors from the general handler end the game, unless exceptions are on, in which case
    // Error_Show throws first.
    Error_Show(text, true, false);
}

// Everything below is written so that it needs no heap: the heap has just refused a request.
bool g_inOutOfMemory = false;

void WriteStderr(const char* text)
{
    std::fputs(text, stderr);
    // Flushed at once because the process may be ended straight after.
    std::fflush(stderr);
}

} // namespace

void Error_ShowUnhandledReport(const char* text)
{
    Error_ShowText(text, true);
    // Set after the report, so this one still gets its error console line and later ones do not.
    g_ErrorState.unhandledReported = true;
}

// The compiled call stack is the runtime interface's frame chain, which it reads without allocating.
int Error_ReadScriptStack(ScriptStackEntry* out, int max)
{
    ScriptFrameInfo frames[kMaxStackEntries];
    int n = ScriptFrame_Collect(frames, max < kMaxStackEntries ? max : kMaxStackEntries);
    for (int i = 0; i < n; ++i)
        out[i] = ScriptStackEntry{frames[i].name, frames[i].line};
    return n;
}

bool Error_CodeLocation(ErrorCodeLocation& out)
{
    const VMExec* e = g_pCurrentVMExec;
    if (!e) return false;
    // Cleared first, so nothing of an earlier call remains when there is no line table or no line
    // is found.
    out = ErrorCodeLocation{};
    out.name = VM_RunName(e);
    if (VM_RunLineTable(e))
    {
        const int32_t line = Code_SourceLineAt(VM_RunLineTable(e), e->current, VM_RunSource(e));
        // A negative line means the position has no source line; the report then gives the code's
        // name alone.
        if (line >= 0)
        {
            out.hasLineTable = true;
            out.line = line;
            out.sourceLine = SourceLineText(VM_RunSource(e), line);
        }
    }
    return true;
}

const std::string& Error_LastText()
{
    return g_lastText;
}

void Error_SetLastText(std::string text)
{
    g_lastText = std::move(text);
}

std::string Error_BuildText(const char* message, ErrorTextParts* parts)
{
    if (!message) message = "";
    const RunEventContext& ctx = g_CurrentEvent;

    // Actions are counted from 0 in the context and from 1 in the report.
    int32_t action = ctx.action + 1;
    ErrorCodeLocation location;
    bool interpreted = Error_CodeLocation(location);
    std::string codeName;
    int32_t line = 0;
    if (interpreted && location.hasLineTable)
    {
        line = location.line;
        if (location.name)
        {
            codeName = location.name;
            // A number in the handler's name replaces the context's action as it stands:
            // "pwl_Object_Fish_Step_2" reports action 2.
            if (codeName.starts_with("pwl_Object")) TrailingNumber(location.name, &action);
        }
    }

    std::vector<std::string> stack;
    {
        ScriptStackEntry entries[kMaxStackEntries];
        int n = Error_ReadScriptStack(entries, kMaxStackEntries);
        if (n > kMaxStackEntries) n = kMaxStackEntries;
        // The first stack entry's name wins over the one found above; the line and action number
        // stay as they were.
        if (n > 0 && entries[0].name) codeName = entries[0].name;
        char lineText[1100];
        for (int i = 0; i < n; ++i)
        {
            const char* name = OrUndefined(entries[i].name);
            if (entries[i].line < 0)
                stack.emplace_back(name);
            else
            {
                // snprintf cuts the entry at 1099 characters, so an overlong name is shortened
                // rather than written past the buffer.
                std::snprintf(lineText, sizeof lineText, "%s (line %d)", name, entries[i].line);
                stack.emplace_back(lineText);
            }
        }
    }

    TErrStreamConsole text;
    // The action number appears only in the time line and default texts; the room and shader texts
    // leave it out.
    switch (ctx.type)
    {
    case ERROR_CONTEXT_ROOM_CODE:
        text.Append("%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", "", Room_GetName(ctx.room), message);
        break;
    case ERROR_CONTEXT_SHADER:
        text.Append("%s", ctx.fragmentShader ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                             : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ");
        text.Append("%s%s\n\n\n%s\n", "", OrUndefined(ctx.shaderName), message);
        break;
    case EVENT_TYPE_TIMELINE:
        text.Append("%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", "", action, ctx.number,
                    TimeLine_GetName(ctx.object), message);
        break;
    default:
    {
        const char* eventName = Event_GetDescription(ctx.type, ctx.number);
        text.Append("%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", "", action, eventName,
                    Object_GetName(ctx.object), message);
        break;
    }
    }
    text.Append("\n");
    if (interpreted)
    {
        if (location.hasLineTable)
            text.Append(" at %s (line %d) - %s\n", codeName.empty() ? OrUndefined(location.name) : codeName.c_str(),
                        location.line, location.sourceLine ? location.sourceLine : "");
        else
            text.Append("at %s\n", OrUndefined(location.name));
    }

    if (parts)
    {
        // Without a stack or a line table codeName is still empty, so the running code's own name
        // is used if it has one.
        parts->codeName = codeName.empty() && interpreted && location.name ? location.name : codeName;
        parts->line = line;
        parts->stack = std::move(stack);
    }
    // Text() is checked because building a std::string from a null pointer is undefined.
    return text.Text() ? std::string(text.Text()) : std::string();
}

void Error_Show(const char* message, bool abort, bool noThrow)
{
    ErrorTextParts parts;
    std::string full = Error_BuildText(message, &parts);
    if (!noThrow && g_ErrorState.throwsExceptions)
    {
        // The exception carries the bare message and the full text separately, with "unknown" when
        // no code name was found.
        ErrorException e{message ? message : "", full.c_str(),
                         parts.codeName.empty() ? "unknown" : parts.codeName.c_str(), parts.line, &parts.stack};
        Error_ThrowScriptException(e);
    }
    Error_ShowText(full.c_str(), abort);
}

void Error_ShowText(const char* text, bool abort)
{
    // Once the game is ending, further errors are dropped, so no more dialogs open on the way out.
    if (g_ErrorState.abort) return;
    if (!text) text = "";
    // Done before the dialog, because `abort` decides whether ignoring the error is offered.
    if (g_ErrorState.abortOnAllErrors) abort = true;
    bool shown = false;
    if (!g_ErrorState.headless && g_ErrorState.showDialog)
    {
        // A fatal error discards the dialog's answer. For any other the answer becomes `abort`, so
        // true ends the game.
        shown = true;
        if (abort)
            Error_ShowDialog(text, false);
        else
            abort = Error_ShowDialog(text, true);
    }
    // With no dialog the text still reaches standard error (the dialog writes it there itself).
    if (!shown)
    {
        std::fputs(text, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    IO_Clear();
    g_lastText = text;
    if (!g_ErrorState.unhandledReported) g_ErrorConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorState.occurred = true;
    if (abort)
    {
        g_ErrorState.abort = true;
        g_RunState.newRoom = ROOM_CHANGE_END_NOW;
        Window_PostQuit();
    }
}

std::string Error_DialogText(const char* text)
{
    if (!text) text = "";
    std::string out;
    // Doubling covers a text made wholly of line breaks, each becoming two characters. Many tabs,
    // at seven spaces each, can exceed it, and the string then grows by itself.
    out.reserve(2 * std::strlen(text) + 256);
    out += "\r\n";
    out.append(43, '_');
    out += "\r\n";
    for (const char* p = text; *p; ++p)
    {
        char c = *p;
        if (c == '\t')
            out.append(7, ' ');
        else if (c == '\n' || c == '\r')
        {
            out += "\r\n";
            // A pair of break characters counts as one break, so "\r\n" is not doubled. "\n\n"
            // also gives one, and the "\n\n\n" before the message in a report gives two.
            if (p[1] == '\n' || p[1] == '\r') ++p;
        }
        else
            out += c;
    }
    return out;
}

bool Error_ShowDialog(const char* text, bool ignoreAllowed)
{
    std::string dialogText = Error_DialogText(text);
    g_ErrorForm.text = dialogText;
    g_ErrorForm.ignoreAllowed = ignoreAllowed;
    // A connected debugger takes the error as its break reason (the error form holds it) and holds the game.
    if (Debug_IsConnected())
    {
        Debug_HoldForError(dialogText.c_str());
        // False means the game is not to be ended; Error_ShowText still ends it when the error was
        // fatal.
        return false;
    }
    if (g_BreakOnError) Host::BreakIntoNativeDebugger();
    Timing_Sleep(100000, false);
    // The message hook is optional, hence the check.
    if (g_pfnProcessMessages) g_pfnProcessMessages();
    Timing_Sleep(100000, false);
    if (g_pfnProcessMessages) g_pfnProcessMessages();
    return Host::ShowErrorDialog("Code Error", dialogText, ignoreAllowed);
}

void Error_RegisterInterpreterHooks()
{
    // The interpreter reports through these pointers, which brings its errors into the same path
    // as all others.
    g_VMErrors.show = &Error_Show;
    g_VMErrors.showUnhandledReport = &Error_ShowUnhandledReport;
}

void Runner_InstallErrorReporting()
{
    // Left set, this flag would make Error_ShowText drop every report of the new run. The dialog,
    // headless and exception settings are not reset here, so choices made earlier stay in force.
    g_ErrorState.abort = false;
    g_ErrorState.occurred = false;
    g_ErrorState.unhandledReported = false;
    g_lastText.clear();
    g_inOutOfMemory = false;
    Error_SetHandler(&ReportHandler);
    Error_RegisterInterpreterHooks();
    MemoryManager_SetOOMHandler(&Error_OutOfMemory);
}

void Error_ThrowScriptException(const ErrorException& e)
{
    // The pointers borrow the strings of `e.stack`, which must stay unchanged until the call below
    // is done. Without a stack the count passed is 0.
    std::vector<const char*> lines;
    if (e.stack)
        for (const std::string& line : *e.stack)
            lines.push_back(line.c_str());
    QoPWLException_Throw(e.message, e.longMessage, e.script, e.line, lines.data(), static_cast<int>(lines.size()));
}

void Runner_ErrorsBecomeExceptions(bool on)
{
    // Only Error_Show looks at this; a direct call of Error_ShowText reports without throwing.
    g_ErrorState.throwsExceptions = on;
}

void Error_OutOfMemory(const char* message, bool fatal)
{
    if (!message) message = "";
    // Set before the suppression check, so a suppressed failure still leaves its mark.
    g_ErrorFlag = true;
    if (g_inOutOfMemory)
    {
        // Reporting the first failure needed memory after all: give up at once.
        WriteStderr(message);
        Error_EndProcess(1);
    }
    if (g_ErrorSuppressed) return;
    g_inOutOfMemory = true;
    // Standard error comes first: should the console output need memory and fail, this function is
    // entered again and ends the process, with the message already written.
    WriteStderr(message);
    g_ErrorConsole->Output("ERROR!!! :: %s\n", message);
    g_ErrorState.occurred = true;
    if (fatal) Error_EndProcess(1);
    // A failure that was not fatal is over here, so the next one is reported in full instead of
    // ending the process.
    g_inOutOfMemory = false;
}
