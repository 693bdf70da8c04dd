// INI documents: the one-pass parser, the text form, values set and deleted, and the document scripts have open.
#include "IO/Ini.h"

#include "Base/GamePaths.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Host/Dialogs/Dialogs.h"
#include "Platform/MemoryManager.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>

namespace
{

// Turns INI text into linked lists of sections and keys, edits those lists and writes them back as
// text. The file constructor reads and parses; lookups, SetValue and the deletes then work on the
// lists alone, and edits raise m_changed. Serialise writes only while that flag is up and lowers
// it when the save succeeds, so a failed save is tried again. New sections and keys go to the head
// of their list, which is why a lookup meets the latest of several equal names first. The set of
// failed file names is shared by all documents, so the player gets one notice for a run of
// failures.
bool Skippable(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == ';';
}

// Line ends inside a name or value would split it when read back: they become spaces.
std::string OneLine(const char* text)
{
    // Null becomes an empty string, since a std::string must not be built from a null pointer.
    std::string s = text ? text : "";
    // Each line-end character is replaced by itself, so the length stays: "a\r\nb" becomes "a",
    // two spaces, "b".
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// Reads the file's text: the save area first, then the program side; false when neither can be read.
bool ReadText(const std::string& name, std::string& text)
{
    // Existence alone picks the source: a file in the save area hides the program's file of the
    // same name.
    int32_t size = 0;
    char* bytes = LoadSave_SaveFileExists(name.c_str()) ? LoadSave_ReadSaveFile(name.c_str(), &size)
                                                        : LoadSave_ReadBundleFile(name.c_str(), &size);
    if (!bytes) return false;
    // Copied by size, not up to a zero byte; the buffer is ours to free once the copy is made.
    text.assign(bytes, size_t(size));
    MemoryManager_Free(bytes);
    return true;
}

// True when a line of the text starts, after blanks, with '['.
bool HoldsSectionHeader(std::string_view text)
{
    // Blanks leave the flag as it is, so "  [a]" counts as a header, while the bracket in "x[0]"
    // does not.
    bool lineStart = true;
    for (char c : text)
    {
        if (c == '\r' || c == '\n')
            lineStart = true;
        else if (c == '[' && lineStart)
            return true;
        else if (c != ' ' && c != '\t')
            lineStart = false;
    }
    return false;
}

} // namespace

// Removed keys are used again before new storage is taken. A reused key still holds its old name
// and value, so the caller must set both.
IniKey* IniSection::NewKey()
{
    if (m_free)
    {
        IniKey* k = m_free;
        m_free = k->next;
        k->next = nullptr;
        return k;
    }
    // m_used and m_capacity describe the last block only; the earlier ones are full. Blocks never
    // move, which keeps key pointers and the index's views of names valid as the section grows.
    if (m_used == m_capacity)
    {
        // Blocks hold 8, 16, 32 keys and so on: 20 keys need two blocks.
        const size_t size = m_blocks.empty() ? 8 : m_capacity * 2;
        m_blocks.push_back(std::make_unique<IniKey[]>(size));
        m_capacity = size;
        m_used = 0;
    }
    return &m_blocks.back()[m_used++];
}

// The key's name must be set before this call and stay unchanged while the key is in the list,
// because the index holds a view of it.
void IniSection::Push(IniKey* k)
{
    k->next = keys;
    keys = k;
    ++m_count;
    // For a name already present only the pointer is replaced; the stored view still points into
    // the older key's name. That key stays in place, because Remove is given the newest of a name
    // first.
    if (m_indexed)
        m_index[k->name] = k;
    else if (m_count >= kIndexedFrom)
    {
        // Built once, when the 24th key goes in, and kept up from then on even if deletes bring
        // the count down again.
        m_index.reserve(m_count * 2);
        // The first of each name in list order is the one found.
        for (IniKey* one = keys; one; one = one->next)
            m_index.emplace(one->name, one);
        m_indexed = true;
    }
}

void IniSection::Remove(IniKey* gone)
{
    IniKey** link = &keys;
    // Walks the links rather than the keys, so that the head and a middle key are unlinked the
    // same way. A key that is not in the list changes nothing.
    while (*link && *link != gone)
        link = &(*link)->next;
    if (!*link) return;
    *link = gone->next;
    --m_count;
    if (m_indexed)
    {
        // The entry must go before the key is reused, since a new name would change the text its
        // view points at.
        m_index.erase(gone->name);
        // Looks on from gone->next, which still leads into the list here; below, that field is
        // turned over to the free list.
        for (IniKey* older = gone->next; older; older = older->next)
            if (older->name == gone->name)
            {
                m_index.emplace(older->name, older);
                break;
            }
    }
    gone->next = m_free;
    m_free = gone;
}

// A file that cannot be read leaves an empty document with source length -1. It still counts as
// having a file, so values set later can create it.
IniFile::IniFile(const char* fileName, bool load) : m_fileName(fileName ? fileName : ""), m_hasFile(true)
{
    (void)load; // the text is read and parsed at once either way: parsing reads it when it is not there yet
    std::string text;
    if (ReadText(m_fileName, text)) Parse(text);
}

// The caller owns the document and must delete it.
IniFile* IniFile::FromString(const char* text)
{
    auto* ini = new IniFile();
    ini->Parse(text ? text : "");
    return ini;
}

IniFile::~IniFile()
{
    Clear();
}

void IniFile::Clear()
{
    // Deleting a section frees its keys with their blocks, so only the sections are walked; the
    // next one is fetched before its holder is gone.
    while (m_sections)
    {
        IniSection* next = m_sections->next;
        delete m_sections;
        m_sections = next;
    }
}

// Moves the cursor c through the text once. "[a]\r\nx = 1 ; note" gives section "a" with key "x"
// and value "1": the name is trimmed back from '=', and the value ends at ';' and loses its
// trailing blank.
void IniFile::Parse(const std::string& source)
{
    m_sourceLength = int64_t(source.size());
    const std::string_view t(source);
    const size_t n = t.size();
    size_t c = (n > 2 && t.compare(0, 3, "\xEF\xBB\xBF") == 0) ? 3 : 0;
    int32_t lines = 0;
    // Passes blanks, line ends and comments. A comment adds one to lines and the line end after it
    // another, so the count is no line number: it only shows whether the cursor left the line's
    // content behind.
    auto skip = [&]()
    {
        while (c < n && Skippable(t[c]))
        {
            if (t[c] == '#' || t[c] == ';')
            {
                while (c < n && t[c] != '\r' && t[c] != '\n')
                    ++c;
                ++lines;
                continue;
            }
            if (t[c] == '\n') ++lines;
            ++c;
        }
    };

    // Every section and key is kept as read, duplicates too: a lookup finds the first in list order (the later one
    // in the text), and a save writes them all.
    IniSection* current = nullptr;

    auto newSection = [&]() -> bool
    {
        // Without a ']' nothing is added and c stays put; the caller then gives up on the text.
        const size_t close = t.find(']', c + 1);
        if (close == std::string_view::npos) return false;
        auto* s = new IniSection();
        s->name.assign(t.substr(c + 1, close - c - 1));
        c = close + 1;
        s->next = m_sections;
        m_sections = s;
        current = s;
        return true;
    };

    skip();
    // Whatever stands before the first '[' is ignored, and a text with no '[' gives no sections.
    c = t.find('[', c);
    if (c == std::string_view::npos) return;
    if (!newSection())
    {
        m_gaveUp = true;
    }
    // current is never null in the loop, which is entered only after a first section was opened.
    while (!m_gaveUp && c < n)
    {
        skip();
        if (c >= n) break;
        if (t[c] == '[')
        {
            if (!newSection()) m_gaveUp = true;
            continue;
        }
        const size_t eq = t.find('=', c);
        if (eq == std::string_view::npos)
        {
            // The rest holds no key. Only a section header in it (a line starting with '[') is lost by stopping.
            m_gaveUp = HoldsSectionHeader(t.substr(c));
            break;
        }
        // The same test as for skipping serves here, so '#' and ';' just before the '=' are
        // trimmed along with blanks.
        size_t nameEnd = eq;
        while (nameEnd > c && Skippable(t[nameEnd - 1]))
            --nameEnd;
        const std::string_view name = t.substr(c, nameEnd - c);
        c = eq + 1;
        // In "x=\r\ny=2" the skip ends at 'y' with lines one higher, so x is dropped and y is read
        // in the next round. "x= ; note" drops x too, as the comment counts.
        const int32_t before = lines;
        skip();
        if (lines != before) continue; // no value on the key's line: the key is dropped
        std::string_view value;
        if (c < n && (t[c] == '"' || t[c] == '\''))
        {
            const char quote = t[c];
            size_t end = c + 1;
            // There are no escapes: the value ends at the next quote of the same kind or at the
            // line end. '#' and ';' are plain text in here, so "a;b" in quotes stays whole, and
            // what follows the closing quote is passed over.
            while (end < n && t[end] != quote && t[end] != '\r' && t[end] != '\n')
                ++end;
            value = t.substr(c + 1, end - c - 1);
            c = end;
            while (c < n && t[c] != '\r' && t[c] != '\n')
                ++c;
        }
        else
        {
            // Unquoted, "a;b" gives "a". Only trailing blanks are cut; those between words stay.
            size_t end = c;
            while (end < n && t[end] != '\r' && t[end] != '\n' && t[end] != '#' && t[end] != ';')
                ++end;
            size_t trimmed = end;
            while (trimmed > c && (t[trimmed - 1] == ' ' || t[trimmed - 1] == '\t'))
                --trimmed;
            value = t.substr(c, trimmed - c);
            c = end;
        }
        IniKey* k = current->NewKey();
        // Copies, because the views point into the source text, which need not outlive the parse.
        // The name comes before Push, which may index it.
        k->name.assign(name);
        k->value.assign(value);
        current->Push(k);
    }
    // The whole source is kept, not just the unread rest, so that Serialise can set it aside.
    if (m_gaveUp) m_corruptText = source;
}

IniSection* IniFile::FindSection(const char* section) const
{
    if (!section) return nullptr;
    // Lengths first: most sections of a document differ from the one wanted in length.
    const std::string_view wanted(section);
    for (IniSection* s = m_sections; s; s = s->next)
        if (std::string_view(s->name) == wanted) return s;
    return nullptr;
}

IniKey* IniFile::FindKey(const char* section, const char* key) const
{
    IniSection* s = FindSection(section);
    if (!s || !key) return nullptr;
    return s->Find(key);
}

// The pointer belongs to the key: it ends with the next change of the value or the removal of the
// key, its section or the document.
const char* IniFile::Value(const char* section, const char* key) const
{
    const IniKey* k = FindKey(section, key);
    return k ? k->value.c_str() : nullptr;
}

bool IniFile::SetValue(const char* section, const char* key, const char* value)
{
    // Raised before the flush test, because Serialise writes nothing while the flag is down.
    m_changed = true;
    if (section && std::strcmp(section, "SYSTEM_COMMAND") == 0)
    {
        // Any other key or value in the reserved section is accepted and stored nowhere.
        if (key && std::strcmp(key, "INI_FILE_FLUSH") == 0 && value && std::strcmp(value, "NOW") == 0) Serialise();
        return true;
    }
    if (!section || !key) return false;
    // Cleaned before the lookup, so that a name with a line end finds the key stored earlier under
    // its cleaned form.
    const std::string sectionName = OneLine(section), keyName = OneLine(key);
    if (keyName.find('=') != std::string::npos || sectionName.find(']') != std::string::npos) return false;
    IniKey* k = FindKey(sectionName.c_str(), keyName.c_str());
    if (!k)
    {
        IniSection* s = FindSection(sectionName.c_str());
        if (!s)
        {
            s = new IniSection();
            s->name = sectionName;
            s->next = m_sections;
            m_sections = s;
        }
        // The name is set before Push, which may index it; the value is set below for old and new
        // keys alike, replacing what a reused key held.
        k = s->NewKey();
        k->name = keyName;
        s->Push(k);
    }
    k->value = OneLine(value);
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    IniSection* s = FindSection(section);
    if (!s || !key) return false;
    IniKey* const gone = s->Find(key);
    if (!gone) return false;
    s->Remove(gone);
    m_changed = true;
    return true;
}

// Removes one section, the first of the name; an older one of the same name is found from then on.
// Pointers to its keys and values end here.
bool IniFile::DeleteSection(const char* section)
{
    if (!section) return false;
    for (IniSection** s = &m_sections; *s; s = &(*s)->next)
        if ((*s)->name == section)
        {
            IniSection* gone = *s;
            *s = gone->next;
            delete gone;
            m_changed = true;
            return true;
        }
    return false;
}

std::string IniFile::Text() const
{
    // Measures first, so that the text is built in one allocation. Section "ab" takes 2 + 4 bytes
    // for brackets and line end; key x with value 1 takes 2 + 5 for '=', two quotes and line end.
    size_t length = 0;
    for (const IniSection* s = m_sections; s; s = s->next)
    {
        length += s->name.size() + 4;
        for (const IniKey* k = s->keys; k; k = k->next)
            length += k->name.size() + k->value.size() + 5;
    }
    std::string text;
    text.reserve(length);
    for (const IniSection* s = m_sections; s; s = s->next)
    {
        text += '[';
        text += s->name;
        text += "]\r\n";
        for (const IniKey* k = s->keys; k; k = k->next)
        {
            // Always between double quotes: a value holding one reads back up to it.
            text += k->name;
            text += "=\"";
            text += k->value;
            text += "\"\r\n";
        }
    }
    return text;
}

namespace
{
// The files whose last save failed; the player is told when the first fails and when the last of them is saved again.
std::set<std::string> g_failedSaves;

// What the player is told when a save fails: why, in the player's words (never the system's own text), and what to do;
// "%s" in what to do stands for the save folder or the file's path.
struct SaveFailure
{
    // Unused places are 0, which the search passes over, so an error of 0 matches no row and gets
    // the general wording.
    int errors[3];
    const char* why;
    const char* mend;
    bool namesFile; // "%s" is the file's path, not the folder
};
constexpr SaveFailure kSaveFailures[] = {
    {{ENOSPC, EDQUOT}, "the disk is full", "Make room on the disk that holds the save folder (%s).", false},
    {{EROFS}, "the disk is read-only", "Make the disk that holds the save folder (%s) writable again.", false},
    {{EACCES, EPERM},
     "this user may not write in the save folder",
     "Make this user the owner of %s again (for example with \"sudo chown -R $USER\" and the folder).",
     false},
    {{EFBIG},
     "the save is larger than this system lets a file be",
     "Start the game without a limit on the size of files (in a terminal: \"ulimit -f unlimited\").",
     false},
    {{EIO}, "the disk reported an error", "Copy the save folder (%s) somewhere safe and have the disk checked.", false},
    {{EISDIR}, "a folder stands where its save file goes", "Move the folder %s out of the way.", true},
    {{ELOOP, ENOTDIR},
     "a link or a file stands in the way of its save file",
     "Move what stands at %s out of the way.",
     true},
    {{ENAMETOOLONG},
     "the save folder's name is too long",
     "Keep the saves in a folder with a shorter name (start the game with XDG_DATA_HOME naming it).",
     false},
    {{EMFILE, ENFILE, ENOMEM}, "the computer has run out of room for open files", "Close some other programs.", false},
    {{ENOENT},
     "its save folder is gone, and no other could be made",
     "Check that this user may make folders where the save folder (%s) was.",
     false},
};

std::string SaveFailureText(const std::string& file, int systemError)
{
    const std::string folder = Run_GetSavePrePend();
    // The folder and the name are joined without a separator; an absolute name is taken as it is.
    const std::string path = file.empty() || file.front() == '/' ? file : folder + file;
    const SaveFailure* failure = nullptr;
    for (const SaveFailure& f : kSaveFailures)
        for (int e : f.errors)
            if (e != 0 && e == systemError) failure = &f;
    std::string why = failure ? failure->why : "the system refused to write it";
    std::string mend = failure ? failure->mend : "Check that the save folder (%s) can be written to.";
    // Some advice has no "%s" and is left alone. With folder "/s/", a read-only disk gives "Make
    // the disk that holds the save folder (/s/) writable again."
    if (const size_t at = mend.find("%s"); at != std::string::npos)
        mend.replace(at, 2, failure && failure->namesFile ? path : folder);
    return "The game could not be saved: " + why + ". " + mend +
           " The game goes on and tries again at its next save; it tells you when that works.";
}

void SaveFailed(const std::string& name, int systemError)
{
    // Asked before the insert, after which the set is never empty. A second file that fails while
    // the first is outstanding is noted without a notice.
    const bool first = g_failedSaves.empty();
    g_failedSaves.insert(name);
    if (first) Host::ShowNotice("Saving", SaveFailureText(name, systemError));
}

void SaveWorked(const std::string& name)
{
    // Silent for a file that had not failed. If a and b failed, saving a says nothing and saving b
    // gives the notice.
    if (g_failedSaves.erase(name) == 0 || !g_failedSaves.empty()) return;
    Host::ShowNotice("Saving", "The game is saved again.");
}
} // namespace

void Ini_ResetSaveNotices()
{
    g_failedSaves.clear();
}

// Returns the text in every case, also when nothing needed writing or the write failed.
std::string IniFile::Serialise()
{
    std::string text = Text();
    if (!m_changed) return text;
    if (!m_hasFile)
    {
        m_changed = false;
        return text;
    }
    // Must come before the write below, which replaces the file. The text is dropped once its copy
    // is written, so the copy is made only once.
    if (m_gaveUp && !m_corruptText.empty())
    {
        const std::string kept = m_fileName + ".corrupt";
        if (LoadSave_WriteSaveFile(kept.c_str(), m_corruptText.data(), m_corruptText.size()))
        {
            g_DebugConsole->Output("INI: %s could not be read whole; its text is kept as %s\n", m_fileName.c_str(),
                                   kept.c_str());
            m_corruptText.clear();
        }
    }
    int systemError = 0;
    if (LoadSave_WriteSaveFile(m_fileName.c_str(), text.data(), text.size(), &systemError))
    {
        m_changed = false;
        SaveWorked(m_fileName);
    }
    else
    {
        g_DebugConsole->Output("INI: %s could not be saved; the changes are kept for the next save\n",
                               m_fileName.c_str());
        SaveFailed(m_fileName, systemError);
    }
    return text;
}

std::string Ini_FormatReal(double value)
{
    // Room for any finite double: the largest has 309 digits, and sign, point and six decimals
    // bring it to 317 characters.
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return "0.000000";
    return std::string(text, r.ptr);
}

double Ini_TextToReal(const char* text)
{
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    // Taken by hand because from_chars accepts no '+', and reads hexadecimal only without its
    // "0x": "-0x1F" becomes 31 here and is negated at the end.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    double value = 0;
    const char* end = p + std::strlen(p);
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        const auto r = std::from_chars(p + 2, end, value, std::chars_format::hex);
        if (r.ec != std::errc()) value = 0;
    }
    else
    {
        // Stops at the first character that does not fit, so "12abc" gives 12.
        const auto r = std::from_chars(p, end, value, std::chars_format::general);
        // from_chars leaves value untouched here and does not say which end was passed, so the
        // exponent's sign decides: "1e999" gives HUGE_VAL, "1e-999" gives 0.
        if (r.ec == std::errc::result_out_of_range)
        {
            const std::string_view number(p, size_t(r.ptr - p));
            const bool tiny =
                number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
            value = tiny ? 0 : HUGE_VAL;
        }
        else if (r.ec != std::errc())
            value = 0;
    }
    return negative ? -value : value;
}
