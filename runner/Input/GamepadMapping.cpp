// Gamepad mappings: the parser of mapping texts, their text form, and the database.
#include "Input/GamepadMapping.h"

#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

// Reads controller mappings from text, writes them back as text and keeps the loaded ones in one
// global list. Gamepad_ParseMapping splits a line at its commas, finds each key in this table and
// lets ParseValue fill the entry of the same number, so the order here must match MappingEntry.
// The database functions feed lines or single texts through that parser and append the results,
// and lookups run from the newest entry back. Load order therefore decides which mapping wins.
constexpr const char* kKeys[GAMEPAD_MAPPING_ENTRIES] = {
    "a",     "b",     "x",         "y",          "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "guide", "start", "leftstick", "rightstick", "dpup",         "dpdown",        "dpleft",      "dpright",
    "leftx", "lefty", "rightx",    "righty",     "back",
};

// Owns the mappings. Each has its own allocation, so pointers handed out stay valid while the
// vector grows, until Gamepad_ClearDatabase destroys them.
std::vector<std::unique_ptr<GamepadMapping>> g_database; // oldest first

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int32_t EntryOf(std::string_view key)
{
    for (int32_t e = 0; e < GAMEPAD_MAPPING_ENTRIES; ++e)
        if (SameText(key, kKeys[e])) return e;
    return -1;
}

// A decimal integer from `at` within the text: blanks, a sign, digits up to the first other character; 0 without
// digits or past the end.
int32_t NumberAt(std::string_view text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    // The sign is stepped over whether it is plus or minus; only minus sets the flag.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t n = 0;
    // Clamping after each digit keeps the 64-bit value small enough that the next multiplication
    // cannot overflow. "99999999999" ends as 2147483647.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        n = std::min<int64_t>(n * 10 + (text[at] - '0'), INT32_MAX);
    return int32_t(negative ? -n : n);
}

// Any platform text not named here counts as Windows, code 0, which is also the code
// Gamepad_FindMapping looks for.
int32_t PlatformCode(std::string_view value)
{
    if (SameText(value, "mac os x")) return MAPPING_PLATFORM_MAC;
    if (SameText(value, "linux")) return MAPPING_PLATFORM_LINUX;
    if (SameText(value, "android")) return MAPPING_PLATFORM_ANDROID;
    return MAPPING_PLATFORM_WINDOWS;
}

// The value must not be empty, because its first character is read at once; Gamepad_ParseMapping
// skips empty values before the call. "+a2" gives the positive flag, kind Axis and index 2; "-a1~"
// gives flags 2 | 4 = 6 and index 1.
void ParseValue(GamepadBinding& entry, std::string_view value)
{
    size_t at = 0;
    entry.flags = value[0] == '+' ? MAPPING_FLAG_POSITIVE : value[0] == '-' ? MAPPING_FLAG_NEGATIVE : 0;
    if (entry.flags) ++at;
    const char letter = at < value.size() ? value[at] : '\0';
    switch (letter)
    {
    case 'a':
        entry.kind = MappingKind::Axis;
        entry.index = NumberAt(value, at + 1);
        // The inversion mark is looked for where it follows a one-digit axis number, and never past the value.
        if (at + 2 < value.size() && value[at + 2] == '~') entry.flags |= MAPPING_FLAG_INVERTED;
        break;
    case 'b':
        entry.kind = MappingKind::Button;
        entry.index = NumberAt(value, at + 1);
        break;
    case 'h':
        entry.kind = MappingKind::Hat;
        entry.index = NumberAt(value, at + 1);
        // The mask is read at a fixed place, after the letter, one digit and the dot: "h0.4" gives
        // hat 0 and mask 4.
        entry.hatMask = NumberAt(value, at + 3);
        break;
    default:
        // The kind is left as it was, so an entry that no earlier field bound stays None and is
        // skipped when the mapping is written out.
        g_DebugConsole->Output("Unable to parse gamepad mapping value - %.*s", int(value.size()), value.data());
        break;
    }
}

// High half of each byte first, so 0x5e becomes "5e" and 16 bytes give 32 characters, the form in
// which GUIDs are compared.
std::string ToLowerHex(const uint8_t (&bytes)[16])
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes)
    {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

} // namespace

const char* Mapping_Key(int32_t entry)
{
    return entry >= 0 && entry < GAMEPAD_MAPPING_ENTRIES ? kKeys[entry] : "";
}

// From "abc,Pad,a:b0,leftx:a1," the GUID is "abc", the name "Pad", entry a becomes button 0 and
// leftx axis 1. The text after the last comma is empty and has no colon, so it ends the loop.
std::unique_ptr<GamepadMapping> Gamepad_ParseMapping(std::string_view text)
{
    const size_t first = text.find(',');
    if (first == std::string_view::npos) return nullptr;
    const size_t second = text.find(',', first + 1);
    if (second == std::string_view::npos) return nullptr;
    auto mapping = std::make_unique<GamepadMapping>();
    mapping->guid = std::string(text.substr(0, first));
    mapping->name = std::string(text.substr(first + 1, second - first - 1));
    size_t at = second + 1;
    // `at` may equal the size after a trailing comma, and substr accepts that position. Without a
    // trailing comma it becomes size + 1 and the loop stops before substr could throw.
    while (at <= text.size())
    {
        size_t end = text.find(',', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view field = text.substr(at, end - at);
        at = end + 1;
        const size_t colon = field.find(':');
        if (colon == std::string_view::npos) break; // a field without a colon ends the mapping
        const std::string_view key = field.substr(0, colon), value = field.substr(colon + 1);
        if (value.empty()) continue;
        if (SameText(key, "platform"))
        {
            mapping->platform = PlatformCode(value);
            continue;
        }
        const int32_t entry = EntryOf(key);
        // Unknown keys are skipped without a message. When a key occurs twice, the later field
        // writes over the earlier one.
        if (entry >= 0) ParseValue(mapping->entries[entry], value);
    }
    return mapping;
}

// Each part ends with a comma, the last one too, for example
// "abc,Pad,platform:Windows,a:b0,leftx:a1,". Gamepad_ParseMapping can read this form again.
std::string GamepadMapping::ToString() const
{
    std::string out = guid + "," + name + ",platform:";
    out += platform == MAPPING_PLATFORM_MAC       ? "Mac OS X"
           : platform == MAPPING_PLATFORM_ANDROID ? "android"
           : platform == MAPPING_PLATFORM_LINUX   ? "linux"
                                                  : "Windows";
    out += ",";
    for (int32_t e = 0; e < GAMEPAD_MAPPING_ENTRIES; ++e)
    {
        const GamepadBinding& b = entries[e];
        if (b.kind == MappingKind::None) continue;
        out += kKeys[e];
        out += ":";
        if (b.kind == MappingKind::Axis)
            out += "a" + std::to_string(b.index);
        else if (b.kind == MappingKind::Button)
            out += "b" + std::to_string(b.index);
        else
            out += "h" + std::to_string(b.index) + "." + std::to_string(b.hatMask);
        out += ",";
    }
    return out;
}

// Takes ownership and returns a plain pointer to the stored mapping. Null goes in and out without
// touching the list, so a parse result may be passed on unchecked.
const GamepadMapping* Gamepad_AddMapping(std::unique_ptr<GamepadMapping> mapping)
{
    if (!mapping) return nullptr;
    mapping->inDatabase = true;
    g_database.push_back(std::move(mapping));
    return g_database.back().get();
}

int32_t Gamepad_ParseDatabase(std::string_view text)
{
    int32_t added = 0;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // Skips a whole run of line ends, so "\r\n" counts as one break and blank lines do not
        // appear as lines.
        at = text.find_first_not_of("\r\n", end);
        if (at == std::string_view::npos) at = text.size();
        if (line.empty() || line[0] == '#') continue;
        std::unique_ptr<GamepadMapping> mapping = Gamepad_ParseMapping(line);
        if (!mapping)
        {
            g_DebugConsole->Output("Unable to parse mapping string - %.*s\n", int(line.size()), line.data());
            // A bad line is logged and left out of the count; the lines after it are still read.
            continue;
        }
        Gamepad_AddMapping(std::move(mapping));
        ++added;
    }
    return added;
}

int32_t Gamepad_AddMappingsFromFile(const char* file)
{
    if (!file) return 0;
    int32_t size = 0;
    char* data = LoadSave_SaveFileExists(file) ? LoadSave_ReadSaveFile(file, &size) : nullptr;
    if (!data) data = LoadSave_ReadBundleFile(file, &size);
    if (!data) return 0;
    // A negative size becomes 0, since casting it to size_t would give a huge length.
    const int32_t added = Gamepad_ParseDatabase(std::string_view(data, size_t(std::max(size, 0))));
    // The buffer can go now because the mappings keep their own string copies, not views into it.
    MemoryManager_Free(data);
    return added;
}

const GamepadMapping* Gamepad_FindMapping(const uint8_t (&guid)[16])
{
    const std::string text = ToLowerHex(guid);
    // Runs backwards so that the newest match wins. Mappings for other platforms stay in the list
    // but are passed over here.
    for (auto it = g_database.rbegin(); it != g_database.rend(); ++it)
        if ((*it)->platform == MAPPING_PLATFORM_OWN && SameText((*it)->guid, text)) return it->get();
    return nullptr;
}

std::vector<const GamepadMapping*> Gamepad_Database()
{
    std::vector<const GamepadMapping*> out;
    for (auto it = g_database.rbegin(); it != g_database.rend(); ++it)
        out.push_back(it->get());
    return out;
}

void Gamepad_LoadDatabase()
{
    // The order sets the priority: the file hides built-in rows of the same GUID and platform, and
    // the environment variable hides both.
    Gamepad_ParseDatabase(Gamepad_BuiltinDatabase());
    Gamepad_AddMappingsFromFile("gamecontrollerdb.txt");
    if (const char* config = std::getenv("SDL_GAMECONTROLLERCONFIG"))
    {
        if (std::unique_ptr<GamepadMapping> mapping = Gamepad_ParseMapping(config))
            Gamepad_AddMapping(std::move(mapping));
        else
            g_DebugConsole->Output("Unable to parse mapping string - %s\n", config);
    }
}

// Pointers obtained earlier from the add, find and list functions are dangling after this.
void Gamepad_ClearDatabase()
{
    g_database.clear();
}
