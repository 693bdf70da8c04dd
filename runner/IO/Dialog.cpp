// Dialogs on behalf of scripts: the modal forms, the asynchronous queue and the file dialogs over the host's dialogs.
#include "IO/Dialog.h"

#include "Host/Dialogs/Dialogs.h"
#include "Input/Input_Async.h"
#include "Platform/Console.h"
#include "Value/Code_Conversions.h"

#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Picks the host dialog that Show opens and the event fields that Deliver posts, so a new kind
// needs a case in both switches.
enum class DialogKind
{
    Text,
    Question,
    Message,
    Login,
};

// One asynchronous dialog, from Queue to Deliver. The texts are set before its thread starts; the
// answer fields are written by Show on that thread and may be read elsewhere only once done is
// true or the thread is joined.
struct Request
{
    int32_t id = 0;
    DialogKind kind = DialogKind::Text;
    std::string title, message, defaultText;
    // The answer, written by the thread that shows the dialog.
    bool ok = false;
    std::string answer, password;
    std::atomic<bool> done{false};
    std::thread shower;

    // A request dropped with its dialog still showing (the process leaving without the runner's shutdown) waits for
    // the thread, which writes into this record.
    ~Request()
    {
        if (shower.joinable()) shower.join();
    }
};

// Only the front request has a thread, so dialogs appear one at a time in the order of their ids.
// Nothing locks the queue: a dialog's thread gets only its own Request, and the functions that use
// the queue must run on one thread. The unique_ptr keeps each Request at a fixed address for the
// thread's reference.
std::deque<std::unique_ptr<Request>> g_queue; // oldest first
// Shared by all kinds. The first request gets 0, and Dialog_Shutdown does not set it back.
int32_t g_nextId = 0;

// Runs on the request's own thread and lasts as long as the host's dialog call does.
void Show(Request& r)
{
    switch (r.kind)
    {
    case DialogKind::Text:
    {
        Host::TextAnswer a = Host::AskText(r.title, r.message, r.defaultText);
        r.ok = a.ok;
        r.answer = a.ok ? a.text : "";
        break;
    }
    case DialogKind::Question:
        r.ok = Host::AskQuestion(r.title, r.message);
        r.answer = r.ok ? "1" : "";
        break;
    case DialogKind::Message:
        Host::ShowText(r.title, r.message);
        r.ok = true;
        break;
    case DialogKind::Login:
    {
        Host::LoginAnswer a = Host::AskLogin("Login", r.message);
        r.ok = a.ok;
        r.answer = a.ok ? a.user : "";
        r.password = a.ok ? a.password : "";
        break;
    }
    }
    // Stored last, because Dialog_Poll takes a true value to mean that the answer fields are
    // final.
    r.done.store(true);
}

// Called after each change to the queue's front or back; it does nothing while the front dialog is
// showing.
void StartOldest()
{
    if (g_queue.empty()) return;
    Request& r = *g_queue.front();
    // After Dialog_WaitOldest the thread is already joined, and done is what keeps an answered
    // dialog from being shown again.
    if (r.shower.joinable() || r.done.load()) return;
    r.shower = std::thread([&r] { Show(r); });
}

int32_t Queue(DialogKind kind, const char* title, const char* message, const char* defaultText)
{
    auto r = std::make_unique<Request>();
    r->id = g_nextId++;
    r->kind = kind;
    r->title = title ? title : "";
    r->message = message ? message : "";
    r->defaultText = defaultText ? defaultText : "";
    const int32_t id = r->id;
    g_queue.push_back(std::move(r));
    StartOldest();
    return id;
}

// Text that does not parse as a number counts as 0, so the event's "value" is a number for any
// answer.
double NumberOf(const std::string& text)
{
    double v = 0;
    return String_ParseReal(text.c_str(), &v) ? v : 0.0;
}

// Turns the answer into the event's fields. A cancelled text dialog gives "result" "", "value" 0
// and "status" 0; a confirmed question gives "1", 1 and 1.
void Deliver(Request& r)
{
    const double status = r.ok ? 1 : 0;
    // The entries point into r's strings, so r must stay alive and unchanged until Input_PostEvent
    // returns.
    std::vector<AsyncMapEntry> e = {{"id", double(r.id), nullptr}};
    switch (r.kind)
    {
    case DialogKind::Text:
    case DialogKind::Question:
        e.push_back({"result", 0, r.answer.c_str()});
        e.push_back({"value", r.kind == DialogKind::Question ? status : NumberOf(r.answer), nullptr});
        e.push_back({"status", status, nullptr});
        break;
    case DialogKind::Message:
        e.push_back({"status", 1, nullptr});
        break;
    case DialogKind::Login:
        e.push_back({"username", 0, r.answer.c_str()});
        e.push_back({"password", 0, r.password.c_str()});
        // The user name's length in bytes plus one when confirmed with a name; 0 otherwise.
        e.push_back({"status", r.ok && !r.answer.empty() ? double(r.answer.size() + 1) : 0.0, nullptr});
        break;
    }
    Input_PostEvent(ASYNC_EVENT_DIALOG, e.data(), int32_t(e.size()));
    // The password lives only as long as the event needs it.
    std::fill(r.password.begin(), r.password.end(), '\0');
}

// Cuts "label|pattern|label|pattern" into pairs: "Text|*.txt|All|*.*" gives ("Text", "*.txt") and
// ("All", "*.*"). A last label with no bar after it is dropped, and null gives no pairs.
std::vector<std::pair<std::string, std::string>> SplitFilter(const char* filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::string text = filter ? filter : "";
    size_t at = 0;
    while (at < text.size())
    {
        size_t bar = text.find('|', at);
        if (bar == std::string::npos) break;
        size_t end = text.find('|', bar + 1);
        if (end == std::string::npos) end = text.size();
        pairs.emplace_back(text.substr(at, bar - at), text.substr(bar + 1, end - bar - 1));
        // When the last pattern ends the text, this is one past its size, which ends the loop.
        at = end + 1;
    }
    return pairs;
}

} // namespace

// Shows the dialog on the calling thread, outside the queue. On cancel, text keeps its old value.
bool Dialog_GetString(const char* caption, const char* prompt, const char* defaultText, std::string& text)
{
    Host::TextAnswer a = Host::AskText(caption ? caption : "", prompt ? prompt : "", defaultText ? defaultText : "");
    if (!a.ok) return false;
    text = a.text;
    return true;
}

bool Dialog_ShowQuestion(const char* caption, const char* text)
{
    const bool yes = Host::AskQuestion(caption ? caption : "", text ? text : "");
    g_MainConsole->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

int32_t Dialog_GetStringAsync(const char* caption, const char* prompt, const char* defaultText)
{
    return Queue(DialogKind::Text, caption, prompt, defaultText);
}

int32_t Dialog_ShowQuestionAsync(const char* caption, const char* text)
{
    return Queue(DialogKind::Question, caption, text, nullptr);
}

int32_t Dialog_ShowMessageAsync(const char* caption, const char* text)
{
    return Queue(DialogKind::Message, caption, text, nullptr);
}

int32_t Dialog_GetLoginAsync(const char* user, const char* password)
{
    // The initial password stays here: it never reaches a command line.
    (void)password;
    // The user name travels in the message field, which Show hands to the host's login dialog.
    return Queue(DialogKind::Login, "Login", user, nullptr);
}

// Delivers answers from the front only and stops at the first request that is still unanswered.
void Dialog_Poll()
{
    while (!g_queue.empty() && g_queue.front()->done.load())
    {
        std::unique_ptr<Request> r = std::move(g_queue.front());
        g_queue.pop_front();
        // The thread has stored done and is about to return, so this join is short.
        if (r->shower.joinable()) r->shower.join();
        Deliver(*r);
        StartOldest();
    }
}

// Blocks until the dialog on screen is answered but leaves it queued; the next Dialog_Poll
// delivers it.
void Dialog_WaitOldest()
{
    if (!g_queue.empty() && g_queue.front()->shower.joinable()) g_queue.front()->shower.join();
}

// Waits for the dialog on screen, then drops the whole queue, so no events are posted for what was
// left.
void Dialog_Shutdown()
{
    for (auto& r : g_queue)
        if (r->shower.joinable()) r->shower.join();
    g_queue.clear();
}

// Counts the waiting and showing dialogs as well as answered ones not yet polled.
int32_t Dialog_Pending()
{
    return int32_t(g_queue.size());
}

std::string Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder, const char* title)
{
    return Host::ChooseFile(false, SplitFilter(filter), defaultName ? defaultName : "", folder ? folder : "",
                            title ? title : "");
}

std::string Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder, const char* title)
{
    return Host::ChooseFile(true, SplitFilter(filter), defaultName ? defaultName : "", folder ? folder : "",
                            title ? title : "");
}
