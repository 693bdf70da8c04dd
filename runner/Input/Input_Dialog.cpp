// Dialogs on behalf of scripts: the modal forms, the asynchronous queue and the file dialogs over the host's dialogs.
#include "Input/Input_Dialog.h"

#include "Host/Dialogs/Dialogs.h"
#include "Support/Async.h"
#include "Support/DS_Map.h"
#include "Platform/Console.h"
#include "Value/Value_Conversions.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace
{

enum class DialogKind
{
    Text,
    Question,
    Message,
    Login,
};

// One asynchronous dialog: a request record at the tail of the async list (its id is the next request id, and answers
// are delivered in the order they were asked), filled by the thread that shows it and completed on the main thread.
struct DialogRequest final : HTTP_REQ_CONTEXT
{
    DialogRequest(DialogKind k, const char* t, const char* m, const char* d);
    ~DialogRequest() override;

    DialogKind kind;
    std::string title, message, defaultText;
    // The answer, written by the thread that shows the dialog before it sets `answered`.
    bool ok = false;
    std::string answer, password;
    std::atomic<bool> answered{false};
    std::thread shower;
    // The event map made at completion, handed over at delivery.
    int32_t eventMap = -1;
};

// Requests waiting for an answer, oldest first; the oldest is the one on screen.
std::deque<DialogRequest*> g_queue;

void Wipe(std::string& text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

int32_t ProcessDialog(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncMap)
{
    auto* r = static_cast<DialogRequest*>(request);
    *asyncMap = r->eventMap;
    r->eventMap = -1;
    return ASYNC_EVENT_DIALOG;
}

void Unqueue(DialogRequest* r)
{
    g_queue.erase(std::remove(g_queue.begin(), g_queue.end(), r), g_queue.end());
}

DialogRequest::DialogRequest(DialogKind k, const char* t, const char* m, const char* d)
    : HTTP_REQ_CONTEXT(nullptr, 0, &ProcessDialog, nullptr, nullptr, true), kind(k), title(t ? t : ""),
      message(m ? m : ""), defaultText(d ? d : "")
{
}

DialogRequest::~DialogRequest()
{
    // A request dropped with its dialog still showing (a restart, or the process leaving) waits for the thread, which
    // writes into this record.
    if (shower.joinable()) shower.join();
    Unqueue(this);
    if (eventMap >= 0 && DsMap_Get(eventMap)) DsMap_DestroyByIndex(eventMap);
    Wipe(answer);
    Wipe(password);
    if (data && dataCapacity > 0) std::memset(data, 0, size_t(dataCapacity));
}

void Show(DialogRequest& r)
{
    switch (r.kind)
    {
    case DialogKind::Text:
    {
        Host::TextAnswer a = Host::AskText(r.title, r.message, r.defaultText);
        r.ok = a.ok;
        r.answer = a.ok ? a.text : "";
        Wipe(a.text);
        break;
    }
    case DialogKind::Question:
        r.ok = Host::AskQuestion(r.title, r.message);
        r.answer = r.ok ? "1" : "";
        break;
    case DialogKind::Message:
        Host::ShowText(r.title, r.message);
        r.ok = true;
        r.answer = "OK";
        break;
    case DialogKind::Login:
    {
        Host::LoginAnswer a = Host::AskLogin("Login", r.message);
        r.ok = a.ok;
        r.answer = a.ok ? a.user : "";
        r.password = a.ok ? a.password : "";
        Wipe(a.password);
        break;
    }
    }
    r.answered.store(true, std::memory_order_release);
}

void StartOldest()
{
    if (g_queue.empty()) return;
    DialogRequest& r = *g_queue.front();
    if (r.shower.joinable() || r.answered.load()) return;
    r.shower = std::thread([&r] { Show(r); });
}

int32_t Queue(DialogKind kind, const char* title, const char* message, const char* defaultText)
{
    // The record enters the async list here (and so takes its id); the async phase frees it after its event.
    auto* r = new DialogRequest(kind, title, message, defaultText);
    g_queue.push_back(r);
    StartOldest();
    return r->id;
}

double NumberOf(const std::string& text)
{
    double v = 0;
    return String_ParseReal(text.c_str(), &v) ? v : 0.0;
}

// The answer as the record's data (with its terminator; a login holds the user name, a zero byte and the password),
// the result status, and the event map; the record is then finished and delivered at the next async phase.
void Complete(DialogRequest& r)
{
    MutexGuard lock(Http_RequestMutex());
    std::string bytes = r.answer;
    int32_t status = r.ok ? 1 : 0;
    if (r.kind == DialogKind::Login)
    {
        // The user name's length in bytes plus one when confirmed with a name; 0 otherwise.
        status = r.ok && !r.answer.empty() ? int32_t(r.answer.size()) + 1 : 0;
        bytes.push_back('\0');
        bytes += r.password;
    }
    if (r.ResizeData(int32_t(bytes.size()) + 1))
    {
        std::memcpy(r.data, bytes.data(), bytes.size());
        r.data[bytes.size()] = 0;
    }
    Wipe(bytes);
    r.httpStatus = status;

    std::vector<DsMapTriple> e = {{"id", double(r.id), nullptr}};
    switch (r.kind)
    {
    case DialogKind::Text:
    case DialogKind::Question:
        e.push_back({"result", 0, r.answer.c_str()});
        e.push_back({"value", NumberOf(r.answer), nullptr});
        e.push_back({"status", double(status), nullptr});
        break;
    case DialogKind::Message:
        e.push_back({"status", double(status), nullptr});
        break;
    case DialogKind::Login:
        e.push_back({"username", 0, r.answer.c_str()});
        e.push_back({"password", 0, r.password.c_str()});
        e.push_back({"status", double(status), nullptr});
        break;
    }
    r.eventMap = DsMap_Create(int32_t(e.size()), e.data());
    // The password lives only as long as the event needs it.
    Wipe(r.password);
    r.status.store(HTTP_STATUS_FINISHED);
}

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
        at = end + 1;
    }
    return pairs;
}

} // namespace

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
    return Queue(DialogKind::Login, "Login", user, nullptr);
}

void Dialog_Poll()
{
    // The oldest request, once answered, is completed and leaves the queue; the next one is shown at once.
    while (!g_queue.empty() && g_queue.front()->answered.load(std::memory_order_acquire))
    {
        DialogRequest* r = g_queue.front();
        g_queue.pop_front();
        if (r->shower.joinable()) r->shower.join();
        Complete(*r);
    }
    StartOldest();
}

void Dialog_WaitOldest()
{
    if (!g_queue.empty() && g_queue.front()->shower.joinable()) g_queue.front()->shower.join();
}

void Dialog_Shutdown()
{
    // The records belong to the async list, which frees them; only the threads are waited for here.
    for (DialogRequest* r : g_queue)
        if (r->shower.joinable()) r->shower.join();
    g_queue.clear();
}

int32_t Dialog_Pending()
{
    return int32_t(g_queue.size());
}

std::vector<int32_t> Dialog_AnsweredMaps()
{
    std::vector<int32_t> maps;
    MutexGuard lock(Http_RequestMutex());
    for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r; r = r->next)
        if (r->process == &ProcessDialog && r->status.load() == HTTP_STATUS_FINISHED)
            maps.push_back(static_cast<DialogRequest*>(r)->eventMap);
    return maps;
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
