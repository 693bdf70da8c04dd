// Host dialogs on Linux: text, question, login and file dialogs through zenity or kdialog, or scripted answers where
// nothing may be shown.
#include "Host/Dialogs/Dialogs.h"

#include "Host/Process/Process.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace Host
{
namespace
{

// Puts host dialogs on screen by starting an external helper program and turning its exit status
// and output into an answer. Each public function first checks DialogsCanShow; when that is false,
// the answer comes from Scripted, which reads one line of an answer file per request. Otherwise
// FindHelper picks the program, the function builds that program's own arguments, and Run maps a
// nonzero exit or a failed start to a refused, empty answer. The position in the answer file is
// the state the functions share, so scripted lines must stand in the order in which the dialogs
// are asked.
constexpr size_t kAnswerLimit = 8193; // the longest answer a dialog gives back
std::mutex g_scriptMutex;
size_t g_scriptLine = 0;

enum class Helper
{
    None,
    Zenity,
    KDialog,
};

Helper FindHelper()
{
    // Looked up again on every request; zenity wins when both are installed.
    if (FindProgram("zenity")) return Helper::Zenity;
    if (FindProgram("kdialog")) return Helper::KDialog;
    return Helper::None;
}

const char* HelperName(Helper h)
{
    return h == Helper::Zenity ? "zenity" : "kdialog";
}

// The next scripted answer: its text after "ok" (and a space), or nothing for a cancel or a missing line.
bool Scripted(std::string& text)
{
    const char* file = std::getenv("PW_DIALOG_ANSWERS");
    if (!file || !*file) return false;
    // Guards the line counter through the whole read, so two threads cannot take the same answer.
    std::lock_guard lock(g_scriptMutex);
    std::ifstream in(file);
    std::string line;
    // The file is reopened each time and read from the top: with g_scriptLine at 2, three lines
    // are read and the third is the answer. Running out of lines leaves the counter as it was.
    for (size_t n = 0; n <= g_scriptLine; ++n)
        if (!std::getline(in, line)) return false;
    // Advanced before the line is judged, so a cancel line is used up too.
    ++g_scriptLine;
    if (line.rfind("ok", 0) != 0) return false;
    // "ok blue" gives "blue"; a bare "ok" gives an accepted but empty answer.
    text = line.size() > 3 ? line.substr(3) : "";
    return true;
}

// Runs the helper; ok when it answered with exit status 0, its output without the last line feed.
TextAnswer Run(Helper h, const std::vector<std::string>& args)
{
    ProcessResult r = RunProcess(HelperName(h), args, kAnswerLimit);
    TextAnswer a;
    a.ok = r.started && r.exitCode == 0;
    a.text = std::move(r.output);
    // Removes one line feed only, because AskLogin needs an inner one that may come just before
    // it.
    if (!a.text.empty() && a.text.back() == '\n') a.text.pop_back();
    // Cleared on refusal, which lets ChooseFile return the text without looking at ok.
    if (!a.ok) a.text.clear();
    return a;
}

// Joins option and value into one argument, so a value that begins with a dash is not read as an
// option of its own.
std::string Arg(const char* option, std::string_view value)
{
    return std::string(option) + std::string(value);
}

} // namespace

TextAnswer AskText(std::string_view title, std::string_view prompt, std::string_view defaultText)
{
    TextAnswer a;
    if (!DialogsCanShow())
    {
        a.ok = Scripted(a.text);
        return a;
    }
    switch (FindHelper())
    {
    case Helper::Zenity:
        return Run(Helper::Zenity,
                   {"--entry", Arg("--title=", title), Arg("--text=", prompt), Arg("--entry-text=", defaultText)});
    case Helper::KDialog:
        return Run(Helper::KDialog,
                   {"--title", std::string(title), "--inputbox", std::string(prompt), std::string(defaultText)});
    default:
        return a;
    }
}

bool AskQuestion(std::string_view title, std::string_view text)
{
    std::string ignored;
    if (!DialogsCanShow()) return Scripted(ignored);
    switch (FindHelper())
    {
    case Helper::Zenity:
        return Run(Helper::Zenity, {"--question", Arg("--title=", title), Arg("--text=", text)}).ok;
    case Helper::KDialog:
        return Run(Helper::KDialog, {"--title", std::string(title), "--yesno", std::string(text)}).ok;
    default:
        return false;
    }
}

void ShowText(std::string_view title, std::string_view text)
{
    std::string ignored;
    if (!DialogsCanShow())
    {
        // A message takes a script line too, which keeps later answers in step; its result does
        // not matter.
        Scripted(ignored);
        return;
    }
    switch (FindHelper())
    {
    case Helper::Zenity:
        Run(Helper::Zenity, {"--info", Arg("--title=", title), Arg("--text=", text)});
        break;
    case Helper::KDialog:
        Run(Helper::KDialog, {"--title", std::string(title), "--msgbox", std::string(text)});
        break;
    default:
        ShowMessage(title, text);
        break;
    }
}

LoginAnswer AskLogin(std::string_view title, std::string_view user)
{
    LoginAnswer a;
    std::string text;
    if (!DialogsCanShow())
    {
        a.ok = Scripted(text);
        // A scripted login is "ok user<tab>password". Without a tab, find gives npos, so the whole
        // text is the user and the password stays empty.
        const size_t tab = text.find('\t');
        a.user = text.substr(0, tab);
        if (tab != std::string::npos) a.password = text.substr(tab + 1);
        return a;
    }
    switch (FindHelper())
    {
    case Helper::Zenity:
    {
        // The line feed replaces zenity's default separator "|", which a name or password could
        // contain.
        TextAnswer r = Run(Helper::Zenity, {"--forms", Arg("--title=", title), Arg("--text=", title),
                                            "--add-entry=Username", "--add-password=Password", "--separator=\n"});
        // For user "bob" and an empty password the output "bob\n\n" reaches this point as "bob\n",
        // so the cut at 3 still gives "bob" and "".
        const size_t cut = r.text.find('\n');
        a.ok = r.ok;
        a.user = r.text.substr(0, cut);
        if (cut != std::string::npos) a.password = r.text.substr(cut + 1);
        return a;
    }
    case Helper::KDialog:
    {
        TextAnswer u =
            Run(Helper::KDialog, {"--title", std::string(title), "--inputbox", "Username", std::string(user)});
        // Name and password are two dialogs here; cancelling the first skips the second.
        if (!u.ok) return a;
        TextAnswer p = Run(Helper::KDialog, {"--title", std::string(title), "--password", "Password"});
        a.ok = p.ok;
        a.user = u.text;
        a.password = p.text;
        return a;
    }
    default:
        return a;
    }
}

std::string ChooseFile(bool save, const std::vector<std::pair<std::string, std::string>>& filters,
                       std::string_view defaultName, std::string_view folder, std::string_view title)
{
    std::string text;
    if (!DialogsCanShow()) return Scripted(text) ? text : std::string();
    // Folder "/home/a" and name "b.txt" give "/home/a/b.txt"; an empty name leaves "/home/a/",
    // which still names the folder.
    std::string start =
        folder.empty() ? std::string(defaultName) : std::string(folder) + "/" + std::string(defaultName);
    // Filters arrive as "*.png;*.jpg", while both helpers want spaces between patterns. The
    // parameter is a copy, so the caller's list is unchanged.
    auto spaced = [](std::string patterns)
    {
        for (char& c : patterns)
            if (c == ';') c = ' ';
        return patterns;
    };
    switch (FindHelper())
    {
    case Helper::Zenity:
    {
        std::vector<std::string> args = {"--file-selection"};
        if (save)
        {
            args.push_back("--save");
            args.push_back("--confirm-overwrite");
        }
        if (!title.empty()) args.push_back(Arg("--title=", title));
        if (!start.empty()) args.push_back(Arg("--filename=", start));
        for (const auto& [description, patterns] : filters)
            args.push_back(Arg("--file-filter=", description + " | " + spaced(patterns)));
        return Run(Helper::Zenity, args).text;
    }
    case Helper::KDialog:
    {
        // KDialog takes all filters as one argument, one per line with the patterns first: "*.png
        // *.jpg|Images".
        std::string filter;
        for (const auto& [description, patterns] : filters)
            filter += (filter.empty() ? "" : "\n") + spaced(patterns) + "|" + description;
        std::vector<std::string> args;
        if (!title.empty())
        {
            args.push_back("--title");
            args.push_back(std::string(title));
        }
        args.push_back(save ? "--getsavefilename" : "--getopenfilename");
        // The start path is positional and comes before the filter, so it needs a value; otherwise
        // the filter would be taken for the path.
        args.push_back(start.empty() ? "." : start);
        if (!filter.empty()) args.push_back(filter);
        return Run(Helper::KDialog, args).text;
    }
    default:
        return {};
    }
}

} // namespace Host
