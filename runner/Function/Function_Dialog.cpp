// The dialog, error and high-score built-ins: modal and asynchronous dialogs titled with the window's caption, the
// file dialogs with their grants, show_error, and the high-score table with its drawing.
#include "Function/Function_Dialog.h"
#include "Input/Gesture.h"
#include "Input/IO_Builtins.h"

#include <cmath>

#include "Base/DebugEventLog.h"
#include "Debug/Debug_Link.h"
#include "Value/Value_Builtin.h"
#include "Host/Dialogs/Dialogs.h"
#include "Host/Window/Window.h"
#include "Input/Input_Dialog.h"
#include "IO/Highscore.h"
#include "Font/Text.h"
#include "Base/LoadSave.h"
#include "Input/IO_Input.h"
#include "Platform/Console.h"
#include "Run/Run_Error.h"
#include "Run/Run_Window.h"
#include "Value/Value_Conversions.h"
#include "Value/RefString.h"
#include "VM/VM_FunctionTable.h"

#include <string>

namespace
{

// Dialogs take the window's caption as their title.
std::string Caption()
{
    Host::Window* window = Window_Get();
    std::string title = window ? window->Title() : std::string();
    // A missing window and an empty caption end in the same fallback title.
    return title.empty() ? "Made with Plinthwork" : title;
}

// Any value as the text a dialog shows (numbers as integers or with two decimals).
std::string TextOf(const RValue& value)
{
    TextBuilder text;
    String_AppendValue(&text, value);
    return text.Text();
}

// While a modal dialog holds the main thread, a connected debugger is still answered from a thread of its own.
class DebuggerDuringDialog
{
  public:
    // The connection is looked up once and remembered, so the destructor stops the thread exactly
    // when this object started it, even if a debugger connects or leaves while the dialog is open.
    DebuggerDuringDialog() : m_on(Debug_IsConnected())
    {
        if (m_on) Debug_StartThread();
    }
    ~DebuggerDuringDialog()
    {
        if (m_on) Debug_StopThread();
    }
    // A copy would stop the same thread a second time.
    DebuggerDuringDialog(const DebuggerDuringDialog&) = delete;
    DebuggerDuringDialog& operator=(const DebuggerDuringDialog&) = delete;

  private:
    bool m_on;
};

// Turns a null text into an empty one, because building a std::string from a null pointer is
// undefined.
const char* StringArg(RValue* args, int n)
{
    const char* s = QoGetString(args, n);
    return s ? s : "";
}

void F_ShowMessage(PW_BUILTIN_ARGS)
{
    // Logged before the dialog opens, since the call below blocks until the user answers.
    if (Debug_MessagesLogged()) Debug_AddEvent(DEBUG_EVENT_MESSAGES, "Show modal dialog");
    // Lives to the end of the function, so the debugger thread runs for the whole time the dialog
    // is up.
    DebuggerDuringDialog debugger;
    Host::ShowMessage(Caption(), TextOf(args[0]));
    // Comes after the dialog has returned; an earlier call could not cover input that arrives
    // while it is open.
    IO_Clear();
}

void F_ShowQuestion(PW_BUILTIN_ARGS)
{
    if (Debug_MessagesLogged()) Debug_AddEvent(DEBUG_EVENT_MESSAGES, "Show modal dialog");
    const std::string text = TextOf(args[0]);
    DebuggerDuringDialog debugger;
    // The answer reaches the script as 1 or 0.
    result.SetReal(Dialog_ShowQuestion(Caption().c_str(), text.c_str()) ? 1 : 0);
    IO_Clear();
}

void F_ShowMessageAsync(PW_BUILTIN_ARGS)
{
    const std::string text = TextOf(args[0]);
    // The script gets the number this call returns. The debugger guard of the modal forms is not
    // used here.
    result.SetReal(Dialog_ShowMessageAsync(Caption().c_str(), text.c_str()));
    IO_Clear();
}

void F_ShowQuestionAsync(PW_BUILTIN_ARGS)
{
    const std::string text = TextOf(args[0]);
    result.SetReal(Dialog_ShowQuestionAsync(Caption().c_str(), text.c_str()));
    IO_Clear();
}

void F_GetString(PW_BUILTIN_ARGS)
{
    const std::string prompt = StringArg(args, 0), initial = TextOf(args[1]);
    std::string text;
    DebuggerDuringDialog debugger;
    // A refused dialog gives an empty string, whatever was left in text, so a script cannot tell
    // it from an empty entry.
    if (!Dialog_GetString(Caption().c_str(), prompt.c_str(), initial.c_str(), text)) text.clear();
    result.SetString(text.c_str());
    IO_Clear();
}

void F_GetInteger(PW_BUILTIN_ARGS)
{
    const std::string prompt = StringArg(args, 0), initial = TextOf(args[1]);
    std::string text;
    // Three outcomes: a number that parses is returned as it is, without being cut to an integer
    // here; text that does not parse gives 0; a refused dialog gives undefined.
    if (Dialog_GetString(Caption().c_str(), prompt.c_str(), initial.c_str(), text))
    {
        double v = 0;
        result.SetReal(String_ParseReal(text.c_str(), &v) ? v : 0.0);
    }
    else
        result.SetUndefined();
    IO_Clear();
}

// Also registered as get_integer_async, so both names take the same path and any difference
// between text and number is not made here.
void F_GetStringAsync(PW_BUILTIN_ARGS)
{
    const std::string prompt = StringArg(args, 0), initial = TextOf(args[1]);
    result.SetReal(Dialog_GetStringAsync(Caption().c_str(), prompt.c_str(), initial.c_str()));
}

void F_GetLoginAsync(PW_BUILTIN_ARGS)
{
    const std::string user = StringArg(args, 0), password = StringArg(args, 1);
    // Unlike the other dialogs, this one is not given the window's caption.
    result.SetReal(Dialog_GetLoginAsync(user.c_str(), password.c_str()));
}

// Shared by the open and save built-ins in their short and _ext forms. An empty path means that no
// file was chosen: nothing is granted and the script receives the empty string.
void FileDialog(RValue& result, RValue* args, int argc, bool save)
{
    const std::string filter = StringArg(args, 0), name = StringArg(args, 1);
    // The _ext forms are registered with 4 arguments and the short ones with 2, so the count tells
    // them apart; the short forms pass an empty folder and title.
    const std::string folder = argc >= 4 ? StringArg(args, 2) : "", title = argc >= 4 ? StringArg(args, 3) : "";
    const std::string path = save ? Dialog_GetSaveFileName(filter.c_str(), name.c_str(), folder.c_str(), title.c_str())
                                  : Dialog_GetOpenFileName(filter.c_str(), name.c_str(), folder.c_str(), title.c_str());
    // The chosen file may be opened outside the save area.
    if (!path.empty()) LoadSave_GrantPath(save ? GrantList::Write : GrantList::Read, path.c_str(), 0);
    result.SetString(path.c_str());
    IO_Clear();
}

void F_GetOpenFilename(PW_BUILTIN_ARGS)
{
    FileDialog(result, args, argc, false);
}

void F_GetSaveFilename(PW_BUILTIN_ARGS)
{
    FileDialog(result, args, argc, true);
}

// The second argument decides: true ends the game through the error path, false reports and goes on.
void F_ShowError(PW_BUILTIN_ARGS)
{
    const std::string text = StringArg(args, 0);
    // The count is tested before the argument is read; a missing second argument means report and
    // go on.
    const bool abort = argc > 1 && QoGetBool(args, 1);
    Error_Show(text.c_str(), abort, !abort);
    // Stands after Error_Show, so the event is logged only if that call returns.
    if (Debug_MessagesLogged()) Debug_AddEvent(DEBUG_EVENT_MESSAGES, "Show error");
}

void F_ShowInfo(PW_BUILTIN_ARGS)
{
    // A notice on the console is all this does; the result is not set.
    g_DebugConsole->Output("show_info(str) not supported\n");
    IO_Clear();
}

void F_LoadInfo(PW_BUILTIN_ARGS)
{
    g_DebugConsole->Output("load_info(str) not supported\n");
    result.SetReal(0);
}

void F_HighscoreAdd(PW_BUILTIN_ARGS)
{
    const std::string name = StringArg(args, 0);
    // The score is taken as a 32-bit integer, so the table receives no fractions from here.
    Highscore_Add(name.c_str(), QoGetInt32(args, 1));
}

void F_HighscoreClear(PW_BUILTIN_ARGS)
{
    Highscore_Clear();
}

void F_HighscoreName(PW_BUILTIN_ARGS)
{
    result.SetString(Highscore_GetName(QoGetInt32(args, 0)).c_str());
}

void F_HighscoreValue(PW_BUILTIN_ARGS)
{
    result.SetReal(Highscore_GetValue(QoGetInt32(args, 0)));
}

void F_DrawHighscore(PW_BUILTIN_ARGS)
{
    const float x1 = QoGetFloat(args, 0), y1 = QoGetFloat(args, 1), x2 = QoGetFloat(args, 2), y2 = QoGetFloat(args, 3);
    // A tenth of the box height, negative when y2 lies above y1, in which case the rows run
    // upwards.
    const float spacing = (y2 - y1) / 10.0f;
    // The fraction is dropped so that rows sit a whole number of pixels apart: a height of 105
    // gives 10.5 and then 10. The range test comes first because converting NaN or a huge float to
    // an integer is undefined; with 0 all rows are drawn at y1.
    const int32_t line = std::fabs(spacing) < 1e9f ? int32_t(spacing) : 0; // (not a number or huge: no spacing)
    float y = y1;
    for (int32_t place = 1; place <= HIGHSCORE_ENTRIES; ++place, y += float(line))
    {
        Text_Draw(x1, y, Highscore_GetName(place).c_str(), -1, -1);
        const std::string score = std::to_string(Highscore_GetValue(place));
        // Starting at x2 less the text's width puts the scores flush right: a score 40 wide with
        // x2 at 300 starts at 260.
        Text_Draw(x2 - float(Text_StringWidth(score.c_str(), -1, -1)), y, score.c_str(), -1, -1);
    }
}

// One row per script name. Two names may share a function, as get_string_async and
// get_integer_async do, and one function may appear with different argument counts.
struct BuiltinRow
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount;
};

constexpr BuiltinRow kDialogBuiltins[] = {
    {"show_message", F_ShowMessage, 1},
    {"show_question", F_ShowQuestion, 1},
    {"show_message_async", F_ShowMessageAsync, 1},
    {"show_question_async", F_ShowQuestionAsync, 1},
    {"get_string", F_GetString, 2},
    {"get_integer", F_GetInteger, 2},
    {"get_string_async", F_GetStringAsync, 2},
    {"get_integer_async", F_GetStringAsync, 2},
    {"get_login_async", F_GetLoginAsync, 2},
    {"get_open_filename", F_GetOpenFilename, 2},
    {"get_open_filename_ext", F_GetOpenFilename, 4},
    {"get_save_filename", F_GetSaveFilename, 2},
    {"get_save_filename_ext", F_GetSaveFilename, 4},
    {"show_error", F_ShowError, 2},
    {"show_info", F_ShowInfo, 0},
    {"load_info", F_LoadInfo, 1},
};
// Adding or removing a row means changing this number too, otherwise the build stops.
static_assert(sizeof kDialogBuiltins / sizeof kDialogBuiltins[0] == 16, "every dialog built-in is listed");

// Kept apart from the dialogs because this family is registered by its own call, after the saved
// table has been loaded.
constexpr BuiltinRow kHighscoreBuiltins[] = {
    {"highscore_add", F_HighscoreAdd, 2},   {"highscore_clear", F_HighscoreClear, 0},
    {"highscore_name", F_HighscoreName, 1}, {"highscore_value", F_HighscoreValue, 1},
    {"draw_highscore", F_DrawHighscore, 4},
};

} // namespace

void Input_RegisterDialogBuiltins()
{
    for (const BuiltinRow& row : kDialogBuiltins)
        Builtin_Register(row.name, row.function, row.argumentCount);
}

void Input_RegisterHighscoreBuiltins()
{
    // The table is read from the save area before its built-ins exist; it is written back at exit when it changed.
    Highscore_Clear();
    // Runs after the clear, so the load starts from an empty table.
    Highscore_Load();
    for (const BuiltinRow& row : kHighscoreBuiltins)
        Builtin_Register(row.name, row.function, row.argumentCount);
}

// Three registrars make up one family, and their order fixes where the names land in the function
// table.
void Input_RegisterInteractionBuiltins()
{
    Input_RegisterKeyboardMouseBuiltins();
    Input_RegisterDialogBuiltins();
    Gesture_RegisterBuiltins();
}
