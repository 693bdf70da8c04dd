// Opening URLs in the user's browser: url_open and its forms, and the engine routine behind them.
#pragma once

#include "Function/Function_Family.h"

#include <span>
#include <string>
#include <string_view>

// Hands the URL unchanged, as one argument, to the desktop's opener ("xdg-open"). Only http, https and mailto URLs,
// and file URLs that OpenURL_FileUrl made for files of the sandbox, are opened. 0 when the opener started, 1 when
// it could not start or the URL was refused (a console line says why).
double OpenURL(const std::string& url);
// The file URL of a resolved sandbox path ("file://" and the path, percent-encoded), remembered as one OpenURL may
// open.
std::string OpenURL_FileUrl(std::string_view path);
// The program OpenURL runs ("xdg-open"; tests name a recorder).
void OpenURL_SetOpener(std::string program);

// url_open, url_open_ext, url_open_full with their aliases, url_get_domain.
std::span<const FamilyRow> Url_Builtins();
