// URL built-ins: the scheme rules, file names made into file URLs through the sandbox, and the opener.
#include "Function/Function_Url.h"

#include "Host/Process/Process.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Value/Value_Error.h"

#include <cctype>
#include <set>
#include <strings.h>

namespace
{

// Read at the moment OpenURL starts a process, so a change made through OpenURL_SetOpener affects
// later calls only.
std::string g_opener = "xdg-open";
// Entries are added by OpenURL_FileUrl and stay for the life of the process. OpenURL compares the
// whole text, so a file URL that differs in one character is refused.
std::set<std::string> g_fileUrls; // the file URLs made for sandbox files

// The size test comes first because a string_view need not end in a null, and strncasecmp could
// otherwise read past its end.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool AllowedScheme(std::string_view url)
{
    for (std::string_view scheme : {"http:", "https:", "mailto:"})
        if (StartsWithNoCase(url, scheme)) return true;
    return false;
}

void OpenUrlArgument(PW_BUILTIN_ARGS)
{
    // Set before the checks, so every early return after an error report leaves 0 as the result.
    result.SetReal(0);
    if (argc != 1)
    {
        Error_Report("Illegal argument count");
        return;
    }
    if (!args[0].Is(ValueKind::String))
    {
        Error_Report("Illegal argument type");
        return;
    }
    const char* text = args[0].GetString();
    const std::string url = text ? text : "";
    const size_t colon = url.find(':');
    // A colon at index 1, as in "c:\a.txt", is taken as a drive letter and not a scheme, so that
    // text is looked up as a file too.
    if (colon == std::string::npos || colon == 1)
    {
        std::string path;
        // The save file is tried first, so it hides a bundle file of the same name.
        if (LoadSave_SaveFileExists(url.c_str()))
            path = LoadSave_SavePath(url.c_str());
        else if (LoadSave_BundleFileExists(url.c_str()))
            path = LoadSave_BundlePath(url.c_str());
        else
        {
            Error_Report("Protocol missing from URL. Should start with http, https, mailto etc or reference a saved "
                         "or included file.");
            return;
        }
        if (!path.empty())
        {
            result.SetReal(OpenURL(OpenURL_FileUrl(path)));
            return;
        }
    }
    // This also stops a file URL that g_fileUrls already holds: here only the path branch above
    // passes one on.
    if (StartsWithNoCase(url, "file:/") || StartsWithNoCase(url, "javascript:"))
    {
        Error_Report("Requested URI protocol is not supported.");
        return;
    }
    result.SetReal(OpenURL(url));
}

void F_UrlOpen(PW_BUILTIN_ARGS)
{
    OpenUrlArgument(result, self, other, argc, args);
}

// The target and options of the longer forms are not used: they behave as url_open with the URL alone.
void F_UrlOpenExt(PW_BUILTIN_ARGS)
{
    // Trimming the count to 1 gets past the exact count check, while 0 stays 0 and is still
    // reported.
    OpenUrlArgument(result, self, other, argc > 0 ? 1 : argc, args);
}

void F_UrlGetDomain(PW_BUILTIN_ARGS)
{
    result.SetString("localhost");
}

constexpr FamilyRow kUrlBuiltins[] = {
    {"url_open", F_UrlOpen, 1},
    {"Quorvant_OpenURL", F_UrlOpen, 1},
    {"url_open_ext", F_UrlOpenExt, 2},
    {"Quorvant_OpenURL_ext", F_UrlOpenExt, 2},
    {"url_open_full", F_UrlOpenExt, 3},
    {"Quorvant_OpenURL_full", F_UrlOpenExt, 3},
    {"url_get_domain", F_UrlGetDomain, 1},
};

} // namespace

std::string OpenURL_FileUrl(std::string_view path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // The bytes are read as unsigned, which isalnum needs and which keeps c >> 4 within the 16
    // digits. A space (0x20) becomes "%20"; slashes stay as separators.
    for (unsigned char c : path)
    {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            url += char(c);
        else
        {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    g_fileUrls.insert(url);
    return url;
}

void OpenURL_SetOpener(std::string program)
{
    g_opener = std::move(program);
}

double OpenURL(const std::string& url)
{
    if (!AllowedScheme(url) && !g_fileUrls.count(url))
    {
        g_MainConsole->Output("OpenURL: refused a URL whose scheme is not http, https or mailto.");
        return 1;
    }
    std::string error;
    if (!Host::StartProcess(g_opener, {url}, error))
    {
        g_MainConsole->Output("OpenURL: %s", error.c_str());
        return 1;
    }
    return 0;
}

std::span<const FamilyRow> Url_Builtins()
{
    return kUrlBuiltins;
}
