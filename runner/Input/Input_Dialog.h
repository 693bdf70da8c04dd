// Dialogs on behalf of scripts: modal text input and question, the queue of asynchronous dialogs that report their
// answers as "Dialog" events (63), and the open and save file dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Modal text input: true with the typed text on OK; false (text untouched) on cancel.
bool Dialog_GetString(const char* caption, const char* prompt, const char* defaultText, std::string& text);
// Modal question: true for Yes.
bool Dialog_ShowQuestion(const char* caption, const char* text);

// Asynchronous requests: each is a record of the async request list (its id is the next request id), waits in a
// queue and is shown when every older one has been answered. Dialog_Poll completes an answered request (status
// finished, the answer as its data, its event map made) and shows the next; the async phase delivers it as event 63.
int32_t Dialog_GetStringAsync(const char* caption, const char* prompt, const char* defaultText);
int32_t Dialog_ShowQuestionAsync(const char* caption, const char* text);
int32_t Dialog_ShowMessageAsync(const char* caption, const char* text);
int32_t Dialog_GetLoginAsync(const char* user, const char* password);
// Delivers the oldest request's answer once it has one, then shows the next (each step).
void Dialog_Poll();
// Waits until the dialog on screen has its answer (tests).
void Dialog_WaitOldest();
// Waits for the dialog on screen and drops the queue (exit, tests).
void Dialog_Shutdown();
int32_t Dialog_Pending();
// The event maps of answered requests not yet delivered, in the order they were asked (tests).
std::vector<int32_t> Dialog_AnsweredMaps();

// The file dialogs: `filter` is descriptions and patterns separated by "|". The chosen path, or empty when cancelled.
std::string Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder, const char* title);
std::string Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder, const char* title);
