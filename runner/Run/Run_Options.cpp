// Game options and languages: the two OPTN layouts, the runner's named constants, and the LANG tables.
#include "Run/Run_Options.h"

#include "Value/Value_Array.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "DataFile/DataFile.h"
#include "Drawing/Draw_Window.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Error.h"

#include <cstdlib>
#include <cstring>

namespace
{

// An option's enum value is its bit position in `GameOptions::flags`. ReadNewLayout copies the
// file's flag word into `flags` under a mask with no translation, so these positions must match
// the file's and cannot be renumbered.
constexpr uint32_t Bit(GameOptionBit b)
{
    return 1u << unsigned(b);
}

// Options a reset leaves as they are. Copy-on-write starts on, as the array layer does; audio starts on so that a
// game without an options chunk is not silent.
constexpr uint32_t kKeptByReset = Bit(GameOptionBit::Audio) | Bit(GameOptionBit::Option23) |
                                  Bit(GameOptionBit::Option24) | Bit(GameOptionBit::Option25) |
                                  Bit(GameOptionBit::InclusiveCollisionEdges) | Bit(GameOptionBit::NoFileSandbox) |
                                  Bit(GameOptionBit::CopyOnWriteArrays);
// Options_Reset turns these on whatever they were before. An option in neither this set nor
// kKeptByReset ends up off after a reset.
constexpr uint32_t kDefaultOn =
    Bit(GameOptionBit::ShowCursor) | Bit(GameOptionBit::FullScreenSwitching) | Bit(GameOptionBit::Option10) |
    Bit(GameOptionBit::Option11) | Bit(GameOptionBit::Option12) | Bit(GameOptionBit::Option13) |
    Bit(GameOptionBit::Option14) | Bit(GameOptionBit::Option16) | Bit(GameOptionBit::Option18);
// Audio and copy-on-write have to be set here, because a reset only preserves them and would never
// turn them on.
constexpr uint32_t kInitialFlags = kDefaultOn | Bit(GameOptionBit::Audio) | Bit(GameOptionBit::CopyOnWriteArrays);

// Bits the new layout's flag word carries (bits 7, 19 and 26 are not options; 30 and up are not read).
constexpr uint32_t kNewLayoutBits = 0x3FFFFFFFu & ~(1u << 7 | 1u << 19 | 1u << 26);

// The old layout's word of each option it carries.
struct OldWord
{
    GameOptionBit bit;
    // Index of a 32-bit word in the payload, not a byte offset; any non-zero word means the option
    // is on.
    uint32_t word;
};
// Option23 is absent because its word counts only for format versions above 4; ReadOldLayout
// handles it separately.
constexpr OldWord kOldLayoutWords[] = {
    {GameOptionBit::FullScreen, 0}, {GameOptionBit::Option1, 1},           {GameOptionBit::Audio, 2},
    {GameOptionBit::Option3, 3},    {GameOptionBit::ShowCursor, 4},        {GameOptionBit::Option5, 6},
    {GameOptionBit::Option6, 7},    {GameOptionBit::Option8, 13},          {GameOptionBit::FullScreenSwitching, 15},
    {GameOptionBit::Option10, 16},  {GameOptionBit::Option11, 17},         {GameOptionBit::Option12, 18},
    {GameOptionBit::Option13, 19},  {GameOptionBit::Option14, 20},         {GameOptionBit::FreezeWhenInactive, 22},
    {GameOptionBit::Option16, 23},  {GameOptionBit::Option17, 27},         {GameOptionBit::Option18, 29},
    {GameOptionBit::Option20, 31},  {GameOptionBit::AbortOnAllErrors, 32}, {GameOptionBit::Option22, 33},
};
// These are word indexes too. kOldWords is both the fixed part's length and the start of the
// constant pairs: 36 words, so the pairs begin at byte 144.
constexpr uint32_t kOldValueA = 5, kOldColour = 8, kOldValueB = 14, kOldValueC = 21, kOldData = 26, kOldValueD = 28,
                   kOldOption23 = 34, kOldConstantCount = 35, kOldWords = 36;

// New layout byte positions.
constexpr uint64_t kNewFlags = 8, kNewValueA = 16, kNewColour = 20, kNewValueB = 36, kNewValueC = 40, kNewData = 52,
                   kNewValueD = 56, kNewConstantCount = 60, kNewConstants = 64;

// One name and value pair as read, either of which may be null. ApplyConstants makes the string
// copies that outlive the load.
struct Constant
{
    const char* name;
    const char* value;
};

// Reads the constant pairs, checked whole before anything is applied.
bool ReadConstants(DataReader& r, uint64_t at, uint32_t count, std::vector<Constant>& out)
{
    // The length test must come first, or the subtraction could wrap. Each pair takes 8 bytes,
    // multiplied in 64 bits so a huge count cannot wrap: with `at` 144 and a payload of 160 bytes,
    // 16 remain, so 2 constants pass and 3 (24 bytes) are refused.
    if (!r.PayloadHas(at) || uint64_t(count) * 8 > r.PayloadLength() - at)
        return r.Fail("the options chunk claims " + std::to_string(count) + " constants, more than it holds");
    DataCursor c = r.PayloadCursor(at);
    for (uint32_t i = 0; i < count; ++i)
    {
        Constant k;
        k.name = c.Text();
        k.value = c.Text();
        out.push_back(k);
    }
    return r.Ok();
}

int32_t SleepMarginFrom(const char* text)
{
    // Null or non-numeric text gives 0, "-5" gives 0 and "12ms" gives 12.
    long ms = std::strtol(text ? text : "", nullptr, 10);
    return ms < 0 ? 0 : int32_t(ms);
}

// Runs only once the whole chunk has been accepted, since the sleep margin goes straight to a
// global rather than into `o`.
void ApplyConstants(const std::vector<Constant>& constants, GameOptions& o)
{
    // The runner's own names first: they are taken, not stored.
    for (const Constant& k : constants)
    {
        // strcmp cannot take a null name. The second pass still stores such a constant, under the
        // name "".
        if (!k.name) continue;
        if (std::strcmp(k.name, "@@SleepMargin") == 0)
            g_SleepMargin = SleepMarginFrom(k.value);
        else if (std::strcmp(k.name, "@@DrawColour") == 0)
        {
            // Base 0 lets the text choose its radix: "16" and "0x10" both give 16, while "010" is
            // octal and gives 8. The separate flag tells a chosen colour of 0 from no colour at
            // all.
            o.drawColour = uint32_t(std::strtol(k.value ? k.value : "", nullptr, 0));
            o.drawColourSet = true;
        }
    }
    for (const Constant& k : constants)
    {
        std::string name = k.name ? k.name : "";
        if (name == "@@SleepMargin" || name == "@@DrawColour") continue;
        std::string value = k.value ? k.value : "";
        // The version names are stored as ordinary constants as well. If one is repeated, the last
        // sets the number here, whereas Options_FindConstant returns the first.
        if (name == "VersionMajor") o.versionMajor = int32_t(std::strtol(value.c_str(), nullptr, 10));
        if (name == "VersionMinor") o.versionMinor = int32_t(std::strtol(value.c_str(), nullptr, 10));
        o.constants.emplace_back(std::move(name), std::move(value));
    }
}

bool ReadNewLayout(DataReader& r, uint8_t formatVersion, bool windowed, GameOptions& o,
                   std::vector<Constant>& constants)
{
    int32_t version = int32_t(r.PayloadWord(1));
    if (!r.Ok()) return false;
    if (version != 2) return r.Fail("unknown options layout version " + std::to_string(version) + " (expected 2)");
    if (!r.PayloadHas(kNewConstants)) return r.Fail("the options chunk is too short for its layout");
    const uint64_t p = r.PayloadOffset();
    // Only the low half of the 64-bit flag word is kept; the mask below takes nothing above bit
    // 29.
    uint32_t bits = uint32_t(r.U64(p + kNewFlags));
    uint32_t taken = kNewLayoutBits;
    if (formatVersion <= 4) taken &= ~Bit(GameOptionBit::Option23);
    if (windowed) bits &= ~Bit(GameOptionBit::FullScreen);
    // Bits outside `taken` keep their current value, the others come from the file: flags 0101
    // with taken 0011 and file bits 0010 give 0110. For format 4 and below this leaves Option23 as
    // it was.
    o.flags = (o.flags & ~taken) | (bits & taken);
    o.valueA = r.I32(p + kNewValueA);
    // The top byte is forced to FF, so a stored 0x00112233 becomes 0xFF112233.
    o.windowColour = r.U32(p + kNewColour) | 0xFF000000u;
    o.valueB = r.I32(p + kNewValueB);
    o.valueC = r.I32(p + kNewValueC);
    // Zero means "not given" for this field and for valueD: the current value stays, which for
    // valueD is 255 after a reset.
    if (uint32_t data = r.U32(p + kNewData)) o.data = r.Pointer(data, 0);
    if (int32_t d = r.I32(p + kNewValueD)) o.valueD = d;
    return ReadConstants(r, kNewConstants, r.U32(p + kNewConstantCount), constants);
}

bool ReadOldLayout(DataReader& r, uint8_t formatVersion, bool windowed, GameOptions& o,
                   std::vector<Constant>& constants)
{
    // This one check covers every fixed word read below, up to the constant count in word 35.
    if (!r.PayloadHas(uint64_t(kOldWords) * 4)) return r.Fail("the options chunk is too short for its layout");
    for (const OldWord& w : kOldLayoutWords)
    {
        if (w.bit == GameOptionBit::FullScreen && windowed) continue;
        o.Set(w.bit, r.PayloadWord(w.word) != 0);
    }
    if (windowed) o.Set(GameOptionBit::FullScreen, false);
    if (formatVersion > 4) o.Set(GameOptionBit::Option23, r.PayloadWord(kOldOption23) != 0);
    // The old layout has no word for these two, and a reset keeps them, so without clearing them a
    // previous setting would carry over.
    o.Set(GameOptionBit::Option24, false);
    o.Set(GameOptionBit::Option25, false);
    o.valueA = int32_t(r.PayloadWord(kOldValueA));
    o.windowColour = r.PayloadWord(kOldColour) | 0xFF000000u;
    o.valueB = int32_t(r.PayloadWord(kOldValueB));
    o.valueC = int32_t(r.PayloadWord(kOldValueC));
    if (uint32_t data = r.PayloadWord(kOldData)) o.data = r.Pointer(data, 0);
    if (int32_t d = int32_t(r.PayloadWord(kOldValueD))) o.valueD = d;
    return ReadConstants(r, uint64_t(kOldWords) * 4, r.PayloadWord(kOldConstantCount), constants);
}

} // namespace

// Filled during static initialisation, so the flags already hold usable defaults before any reset
// or options chunk.
GameOptions g_GameOptions = []
{
    GameOptions o;
    o.flags = kInitialFlags;
    return o;
}();

// Must run before ReadOptionsChunk, which starts from the current options and overwrites only what
// the chunk supplies. `data` is not touched here.
void Options_Reset()
{
    GameOptions& o = g_GameOptions;
    o.flags = (o.flags & kKeptByReset) | kDefaultOn;
    o.valueA = 100;
    o.windowColour = 0xFFFFFFFF;
    o.valueB = 0;
    o.valueC = 0;
    o.valueD = 255;
    // Taken from the command line, so that has to be parsed before the reset. The error state
    // holds its own copy, set together with this one.
    o.showErrorDialog = !g_CommandLine.noErrors;
    g_ErrorState.showDialog = o.showErrorDialog;
    o.constants.clear();
    o.versionMajor = 0;
    o.versionMinor = 0;
    o.drawColourSet = false;
    o.drawColour = 0;
}

bool ReadOptionsChunk(const DataImage& image, const DataChunk& chunk, uint8_t formatVersion, bool windowed,
                      DataError& error)
{
    DataReader r = chunk.Reader(image);
    // Read into a copy, so that a refused chunk leaves the defaults in force.
    GameOptions o = g_GameOptions;
    std::vector<Constant> constants;
    int32_t first = int32_t(r.PayloadWord(0));
    // The sign of the first word picks the layout: 0xFFFFFFFF reads as -1 and means the new one,
    // while 0 or 1 is the old layout's full-screen word.
    bool ok = r.Ok() && (first < 0 ? ReadNewLayout(r, formatVersion, windowed, o, constants)
                                   : ReadOldLayout(r, formatVersion, windowed, o, constants));
    if (!ok || !r.Ok())
    {
        error = r.Error();
        return false;
    }
    ApplyConstants(constants, o);
    g_GameOptions = std::move(o);
    // The window, the array layer and the error state each get their own copy of a setting, so
    // changing g_GameOptions later does not reach them. The window colour goes without its top
    // byte: 0xFF112233 is passed as 0x112233.
    Window_SetColour(int32_t(g_GameOptions.windowColour & 0xFFFFFFu));
    g_ArrayCopyOnWrite = g_GameOptions.Has(GameOptionBit::CopyOnWriteArrays);
    g_ErrorState.abortOnAllErrors = g_GameOptions.Has(GameOptionBit::AbortOnAllErrors);
    return true;
}

// Null when there is no such constant. The pointer refers into g_GameOptions, so it must not be
// held across a reset or another options load.
const std::string* Options_FindConstant(const std::string& name)
{
    for (const auto& [n, v] : g_GameOptions.constants)
        if (n == name) return &v;
    return nullptr;
}

// ---- Languages ----

std::vector<const char*> g_LanguageEntryNames;
std::vector<LanguageRecord> g_Languages;
// -1 while no tables are loaded; ReadLanguageChunk sets 0 once it has filled them.
int32_t g_LanguageState = -1;

void Language_Clear()
{
    g_LanguageEntryNames.clear();
    g_Languages.clear();
    g_LanguageState = -1;
}

bool ReadLanguageChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    // Clearing first means a refused or empty chunk leaves no languages, rather than those of an
    // earlier load.
    Language_Clear();
    DataReader r = chunk.Reader(image);
    int32_t languages = int32_t(r.PayloadWord(1));
    int32_t entries = int32_t(r.PayloadWord(2));
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    // A chunk without languages or entries is valid and leaves the tables empty. Past this point
    // both counts are positive, so the unsigned casts below keep their values.
    if (languages <= 0 || entries <= 0) return true;

    // Every word the counts claim must be in the chunk before anything is sized from them.
    uint64_t words = 3 + uint64_t(entries) + uint64_t(languages) * (2 + uint64_t(entries));
    // Three leading words, one per entry name, then a name, a region and one text per entry for
    // each language: 2 languages of 3 entries need 3 + 3 + 2 * 5 = 16 words, or 64 bytes.
    if (!r.PayloadHas(words * 4))
    {
        r.Fail("the languages chunk claims " + std::to_string(languages) + " languages of " + std::to_string(entries) +
               " entries, more than it holds");
        error = r.Error();
        return false;
    }
    std::vector<const char*> names;
    std::vector<LanguageRecord> records(static_cast<size_t>(languages));
    // Byte 12 is just past the three leading words. The same cursor then runs through the entry
    // names and every language in turn, so the order of the Text calls must follow the file.
    DataCursor c = r.PayloadCursor(12);
    for (int32_t e = 0; e < entries; ++e)
        names.push_back(c.Text());
    for (LanguageRecord& l : records)
    {
        l.name = c.Text();
        l.region = c.Text();
        l.texts.reserve(size_t(entries));
        // Texts are stored in entry order, so index `e` here matches index `e` in
        // g_LanguageEntryNames.
        for (int32_t e = 0; e < entries; ++e)
            l.texts.push_back(c.Text());
    }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    // The globals are filled only after every read has succeeded, so names and records always come
    // from the same chunk.
    g_LanguageEntryNames = std::move(names);
    g_Languages = std::move(records);
    g_LanguageState = 0;
    return true;
}
