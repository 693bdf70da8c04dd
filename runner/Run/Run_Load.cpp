// Loading one game: choosing and reading the game data file, the options INI and debug file, the header pass.
#include "Run/Run_Load.h"

#include "Debug/Debug_Lines.h"

#include "Extension/Extension_Dll.h"
#include "Extension/Extension_Main.h"
#include "Extension/Extension_Package.h"
#include "Host/Files/Files.h"
#include "Function/Function_Quorvant.h"
#include "Input/Input_Dialog.h"
#include "IO/Ini.h"

#include "Collector/MemberNames.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Run/Run_Binding.h"
#include "Run/Run_Chunks.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_Main.h"
#include "Base/GamePaths.h"
#include "Room/Room_Class.h"
#include "Run/Run_Startup.h"
#include "VM/VM_Code.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Owned through this plain pointer: LoadOptionsIni deletes the old object before it makes a new
// one. It is null when there was no options file or it could not be read, so readers must test it.
IniFile* g_OptionsIni = nullptr;

namespace
{

// Compares without regard to case. The bytes go through uint8_t because std::tolower is undefined
// for negative values, which a signed char gives for bytes above 127.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

// The result is a view into the caller's text, not a copy, so it lives no longer than that text. A
// text of blanks alone gives an empty view.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(uint8_t(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(uint8_t(s.back())))
        s.remove_suffix(1);
    return s;
}

int64_t ParseInt(std::string_view s)
{
    // The copy supplies the terminating zero that strtoll needs and a view does not promise.
    // Parsing stops at the first character that is no digit: " 12px" gives 12 and "abc" gives 0. A
    // number too large for 64 bits comes back as the nearest limit.
    std::string text(Trim(s));
    return std::strtoll(text.c_str(), nullptr, 10);
}

// "True" 1, "False" 0, anything else its number tested for non-zero.
bool OrientationValue(const IniFile& ini, const char* key)
{
    const char* v = ini.Value("DEFAULT", key);
    if (!v) return false;
    // The words are tested before the number, because ParseInt would read "True" as 0.
    if (SameName(v, "True")) return true;
    if (SameName(v, "False")) return false;
    return ParseInt(v) != 0;
}

// The value read as an integer (leading blanks, an optional sign, decimal digits; 0 without), or fallback when
// missing.
int64_t IniInt(const IniFile& ini, const char* section, const char* key, int64_t fallback)
{
    const char* v = ini.Value(section, key);
    return v ? ParseInt(v) : fallback;
}

bool FileExists(const std::string& path)
{
    // With an error code the test does not throw: a path that is missing or cannot be looked at
    // gives false. So does a folder.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Opens the file at its end so that the position tells its size, then goes back to the start to
// read it. An empty file counts as read. After a failed read out may already have its new size, so
// its content counts only when this returns true.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(size_t(size));
    in.seekg(0);
    return size == 0 || bool(in.read(reinterpret_cast<char*>(out.data()), size));
}

// The debug-information file: used only when its container is sound; each chunk is logged.
void LoadDebugInfo(const std::string& gamePath)
{
    // The old information goes before any of the early returns, so a game without a debug file
    // does not keep that of the game loaded before it.
    DebugInfo_Free();
    g_DebugInfoImage.clear();
    std::string path = Run_DebugInfoPath(gamePath);
    if (path.empty() || !FileExists(path)) return;
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) return;
    DataImage image(bytes.data(), bytes.size());
    DataContainer container;
    DataError error;
    if (!DataFile_ReadContainer(image, container, error))
    {
        g_ErrorConsole->Output("Debug information %s ignored: %s\n", path.c_str(), error.Text().c_str());
        return;
    }
    for (const DataChunk& c : container.chunks)
        if (c.length > 0)
            g_DebugConsole->Output("Process Chunk: %s   %d\n", DataTag_Text(c.tag).c_str(), int(c.length));
    // Kept only after its container has been read, so the image is either empty or the bytes of a
    // file that passed. Moving the vector avoids a second copy.
    g_DebugInfoImage = std::move(bytes);
}

void LoadOptionsIni(const std::string& gamePath, CommandLineOptions& options)
{
    // Deleted and set to null before the early returns, so g_OptionsIni cannot be left pointing at
    // the options of an earlier game.
    delete g_OptionsIni;
    g_OptionsIni = nullptr;
    std::string path = Run_OptionsIniPath(gamePath);
    g_DebugConsole->Output("QoG Game launching. Game file: %s\n", gamePath.c_str());
    if (path.empty()) return;
    g_DebugConsole->Output("Checking if INIFile exists at %s\n", path.c_str());
    if (!FileExists(path)) return;
    g_DebugConsole->Output("INIFile %s Exists, loading....\n", path.c_str());
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) return;
    // Read from beside the game only: options that can load libraries never come from the save area.
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // FromString takes zero-terminated text, and the std::string above adds the zero that the raw
    // bytes lack.
    g_OptionsIni = IniFile::FromString(text.c_str());
    Run_ApplyOptionsIni(*g_OptionsIni, options);
}

// Reads the low bits of a word as a signed number; VARI_Load uses it for the distances between
// references. With 28 bits, 0x0FFFFFFC becomes 0x07FFFFFC after the exclusive or, and taking
// 0x08000000 away leaves -4. bits must lie from 1 to 31, since a shift by 32 is undefined.
int32_t SignExtend(uint32_t value, unsigned bits)
{
    uint32_t sign = 1u << (bits - 1);
    value &= (1u << bits) - 1;
    return int32_t((value ^ sign) - sign);
}

} // namespace

std::string Run_OptionsIniPath(std::string_view gamePath)
{
    size_t cut = gamePath.rfind('/');
    // The backslash is looked for only when there is no "/" at all. "C:\games\data.win" gives
    // "C:\games/options.ini"; a bare file name has no folder and gives the empty text, which the
    // caller takes as no options file.
    if (cut == std::string_view::npos) cut = gamePath.rfind('\\');
    if (cut == std::string_view::npos) return "";
    return std::string(gamePath.substr(0, cut)) + "/options.ini";
}

// Lays the file's settings over the command line's. The vertex buffer method, sync method and
// sleep margin give way to what the command line set; Debug and Trace replace the value in options
// whenever their keys are present.
void Run_ApplyOptionsIni(const IniFile& ini, CommandLineOptions& options)
{
    // The pre-graphics libraries may be named in any section, so all sections are walked and those
    // without the key are passed over.
    for (const IniSection* s = ini.Sections(); s; s = s->next)
    {
        const char* library = ini.Value(s->name.c_str(), "PreGraphicsInitFile");
        if (!library) continue;
        const char* argument = ini.Value(s->name.c_str(), "PreGraphicsInitArg");
        // The libraries lie beside the game data file (the program directory is not known before it is loaded).
        DLL_CallPreGraphicsInit(library, "PreGraphicsInitialisation", argument ? argument : "",
                                Run_GameDirectoryOf(options.gamePath));
    }
    if (!options.ignoreIniVertexBufferMethod)
    {
        // A missing key gives -1, which falls to the default case like any unknown number and
        // leaves both flags as they were. The three known cases write both flags, so that a value
        // from before cannot survive beside the new one.
        switch (IniInt(ini, "Windows", "VertexBufferMethod", -1))
        {
        case 0:
            options.singleVertexBuffer = true;
            options.noVertexBuffer = false;
            break;
        case 1:
            options.singleVertexBuffer = false;
            options.noVertexBuffer = false;
            break;
        case 2:
            options.singleVertexBuffer = false;
            options.noVertexBuffer = true;
            break;
        default:
            break;
        }
    }
    // The file can switch this on but not off: a value of 0 leaves the flag unchanged.
    if (!options.manualVsync && IniInt(ini, "Windows", "AlternateSyncMethod", 0) != 0) options.manualVsync = true;
    // The key's presence is tested on its own, because a margin of 0 is a valid setting and must
    // differ from no setting.
    if (!options.sleepMarginGiven && ini.Value("Windows", "SleepMargin"))
    {
        int64_t margin = IniInt(ini, "Windows", "SleepMargin", 0);
        // Held within range while still 64 bits wide, before the cast narrows it: -5 gives 0, and
        // 3000000000 gives 2147483647.
        options.sleepMargin = int32_t(margin < 0 ? 0 : margin > INT32_MAX ? INT32_MAX : margin);
        g_SleepMargin = options.sleepMargin;
    }
    // A missing key counts as false, and the whole set is written each time, so nothing remains
    // from options applied earlier.
    g_OptionsOrientation = {OrientationValue(ini, "OrientLandscape"), OrientationValue(ini, "OrientPortrait"),
                            OrientationValue(ini, "OrientLandscapeFlipped"),
                            OrientationValue(ini, "OrientPortraitFlipped")};
    Platform_LockOrientation(g_OptionsOrientation.landscape, g_OptionsOrientation.portrait,
                             g_OptionsOrientation.landscapeFlipped, g_OptionsOrientation.portraitFlipped);
    // Without the key the debug mode chosen before stays. "Debug=0" turns debugMode off but does
    // not touch debugLevel or physicsAssertHandler.
    if (ini.Value("DEFAULT", "Debug"))
    {
        int64_t debug = IniInt(ini, "DEFAULT", "Debug", 0);
        options.debugMode = debug != 0;
        if (debug != 0)
        {
            options.debugLevel = 2;
            options.physicsAssertHandler = true;
        }
    }
    if (ini.Value("DEFAULT", "Trace")) options.trace = IniInt(ini, "DEFAULT", "Trace", 0) != 0;
}

std::string Run_DebugInfoPath(std::string_view gamePath)
{
    size_t dot = gamePath.rfind('.');
    size_t slash = gamePath.find_last_of("/\\");
    // A dot ahead of the last separator belongs to a folder name and is no extension:
    // "games.v2/data" gives the empty text, while "games.v2/data.win" gives
    // "games.v2/data.qodebug".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
    return std::string(gamePath.substr(0, dot)) + ".qodebug";
}

// ---- Loading ----

std::string Run_DamagedDataFileText(const std::string& path, const std::string& detail)
{
    std::string what = detail;
    // Reader errors may end in line breaks or blanks, which are cut so that the message ends with
    // its last word.
    while (!what.empty() && (what.back() == '\n' || what.back() == ' '))
        what.pop_back();
    return "The game's data file is damaged, so the game cannot start: " + path +
           ". Install the game again to get a whole copy of it; your saves are kept apart from it and stay as they "
           "are.\n\nWhat is wrong with it: " +
           what;
}

// The tags are quoted and joined as in a sentence: one gives "A", two give "A" and "B", three give
// "A", "B" and "C". The list must hold at least one tag, or the sentence names no chunk.
std::string Run_NewerDataFileText(const std::string& path, const std::vector<std::string>& tags)
{
    std::string chunks;
    for (size_t i = 0; i < tags.size(); ++i)
        chunks += (i == 0 ? "" : i + 1 == tags.size() ? " and " : ", ") + ("\"" + tags[i] + "\"");
    return "The game's data file " + path +
           " was made for a newer version of the game's runner, so the game cannot start: it holds " +
           (tags.size() == 1 ? "a part" : "parts") + " this runner does not know (chunk" +
           (tags.size() == 1 ? " " : "s ") + chunks +
           "). Install the whole game again from one release, the runner program and its data file together; your "
           "saves are kept apart from it and stay as they are.";
}

// An empty path means that no file was named or found, and detail is then left out of the text.
std::string Run_MissingDataFileText(const std::string& path, const std::string& detail)
{
    const std::string what = path.empty() ? std::string("no game data file was given, and there is none (data.win) "
                                                        "beside the game's program")
                                          : "the game's data file " + path + " cannot be read (" + detail + ")";
    return "Unable to find game!!: " + what +
           ". Install the game again, or start it with \"-game\" naming its data file; your saves are kept apart from "
           "it and stay as they are.";
}

// Settles the path, reads the options and debug information beside it, then loads the data into
// g_LoadedGame. options is changed on the way: gamePath becomes the full path, and the options
// file may alter other members. When the choice or the load of the data file fails, error holds a
// text for the player.
bool RunnerLoadGame(CommandLineOptions& options, std::string& error)
{
    g_DebugConsole->Output("RunnerLoadGame: %s\n", options.gamePath.c_str());
    if (!Binding_BuildDescriptor(error)) return false;

    // A game compiled into the program has its image at hand, so the file choice, the options file
    // and the debug file are all passed over.
    const bool embedded = g_CompiledGame.image != nullptr;
    if (!embedded)
    {
        // Nothing given or found: the player picks the file, unless nobody can be asked.
        if (options.gamePath.empty() && !options.headless)
            options.gamePath = Dialog_GetOpenFileName("All Files (*.*)|*.*", "", nullptr, nullptr);
        // Tested again because the dialog can come back without a choice, and because a headless
        // run was not asked at all.
        if (options.gamePath.empty())
        {
            error = Run_MissingDataFileText("", "");
            return false;
        }
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(options.gamePath, ec);
        // Made absolute before the working directory, options and debug paths are derived from it,
        // so that they do not depend on the current folder. If that fails, the path stays as it
        // was given.
        if (!ec) options.gamePath = absolute.lexically_normal().string();
        Variable_InitWorkingDirectory(options.gamePath);
        g_DebugConsole->Output("RunnerLoadGame() - %s\n", options.gamePath.c_str());
        LoadOptionsIni(options.gamePath, options);
        LoadDebugInfo(options.gamePath);
    }

    std::string problem;
    // For a compiled-in game a failed load counts as damage from the outset, since there is no
    // file that could be missing; for a file the loader is handed the flag to tell the two apart.
    bool damaged = embedded;
    // The compiled-in image is copied into a vector of its own, as loading needs bytes it can
    // write to: VARI_Load patches variable slots straight into the game's bytes.
    bool loaded = embedded ? Runner_LoadGameBytes(options.gamePath,
                                                  std::vector<uint8_t>(g_CompiledGame.image,
                                                                       g_CompiledGame.image + g_CompiledGame.imageSize),
                                                  options.windowed, g_LoadedGame, problem)
                           : Runner_LoadGameFile(options.gamePath, options.windowed, g_LoadedGame, problem, &damaged);
    if (!loaded && damaged)
    {
        // The file is there and was read: the player is told that it is damaged, and what to do.
        error = Run_DamagedDataFileText(options.gamePath, problem);
        return false;
    }
    if (!loaded)
    {
        error = Run_MissingDataFileText(options.gamePath, problem);
        return false;
    }
    g_DebugConsole->Output("IFF wad found\n");
    // This call and the next are given the address of the loaded bytes, so the vector must not be
    // resized or replaced while that address is in use.
    MemoryManager_RegisterForeignRange(g_LoadedGame.bytes.data(), g_LoadedGame.bytes.size());
    GameData_SetImage(g_LoadedGame.bytes.data(), g_LoadedGame.bytes.size());
    return true;
}

namespace
{

// The header step of the first pass, at the header chunk: the values other steps read, then every built-in family.
void ReadHeaderAndRegisterBuiltins(const GameHeader& header)
{
    g_DebugConsole->Output("Get Header Information\n");
    // The format, version and speed are set before InitPWLFunctions, so the registration that
    // follows already finds the values of this game.
    Variable_SetFormat15(header.Format15());
    Console_SetVersion2(header.Version2());
    // A speed of 0 or less in the header falls back to 30.
    g_GameSpeed = header.gameSpeed > 0 ? double(header.gameSpeed) : 30.0;
    g_DebugConsole->Output("InitPWLFunctions\n");
    InitPWLFunctions();
}

} // namespace

// Walks the chunks in file order. The header's values were parsed before this runs, so VARI_Load
// gets the right format version wherever its chunk lies. The save area is set up and locked last,
// once the chunks have been accepted.
bool GameFile_ReadHeader(LoadedGame& game, std::string& error)
{
    const uint8_t version = game.firstPass.header.formatVersion;
    const GameHeader& header = game.firstPass.header;
    bool headerRead = false;
    Extension_ResetTables();
    for (const DataChunk& chunk : game.firstPass.container.chunks)
    {
        // An empty chunk is passed over before its tag is looked at, so an empty header chunk does
        // not count as the header.
        if (chunk.length == 0) continue;
        DataError e;
        switch (chunk.tag)
        {
        case DataTags::GEN8:
        case DataTags::GEN7:
        case DataTags::GENL:
            // The first header chunk is the header (the first-pass parse took its values).
            if (!headerRead) ReadHeaderAndRegisterBuiltins(header);
            headerRead = true;
            break;
        case DataTags::STRG:
            g_DebugConsole->Output("ID_STRG\n");
            break;
        case DataTags::CODE:
            g_DebugConsole->Output("Code_Load()\n");
            break;
        case DataTags::VARI:
            g_DebugConsole->Output("VARI_Load()\n");
            if (!VARI_Load(game.bytes.data(), game.bytes.size(), chunk, version, e))
            {
                // An error without a chunk name already begins with "Error on load", as VARI_Load
                // writes it for an unknown variable; for the others the line is put in front here.
                error = Run_DamagedDataFileText(game.path, e.chunk.empty() ? e.message : "Error on load\n" + e.Text());
                return false;
            }
            break;
        case DataTags::EXTN:
            if (!ReadExtensionChunk(game.image, chunk, e))
            {
                error = Run_DamagedDataFileText(game.path, "Error on load\n" + e.Text());
                return false;
            }
            // Runs after the extension chunk has been read, and not at all when that read failed.
            Extension_PrepareLibraries();
            break;
        default:
            break;
        }
    }

    // With no header chunk in the list the built-ins must still be registered; this then happens
    // after the other chunks.
    if (!headerRead) ReadHeaderAndRegisterBuiltins(header);

    std::string gameName = header.gameName ? header.gameName : "";
    std::string problem;
    if (!Run_SetupSaveArea(gameName, problem))
    {
        // A name that is no folder's comes of the file; any other refusal is told as what stands in the way.
        error = gameName.empty() || !Host::IsSafeFolderName(gameName)
                    ? Run_DamagedDataFileText(game.path, "No save area for the game: " + problem)
                    : problem;
        return false;
    }
    // Before anything of the game can read or write a save.
    return Run_LockSaveArea(error);
}

// Gives each variable of the file its slot and writes that slot into every place that refers to
// it. The places form a chain: each word holds the distance to the next until the slot replaces
// it. So base must be writable, and a second run over the same bytes would take slots for
// distances.
bool VARI_Load(uint8_t* base, size_t size, const DataChunk& chunk, uint8_t formatVersion, DataError& error)
{
    const uint32_t n = chunk.length;
    // 32 bytes are the 12 of the newer format's head and one entry of 20. A shorter chunk counts
    // as having no variables, but the variable table is still initialised.
    if (n < 32)
    {
        Variable_Init(0, 0, 0);
        return true;
    }
    DataImage image(base, size);
    DataReader r = chunk.Reader(image);
    const bool format15 = formatVersion >= 15;
    const uint64_t end = chunk.Payload() + n;
    uint64_t at = chunk.Payload();
    if (format15)
    {
        // The global count only reserves room in the global-name list (which grows on demand); it comes from the
        // file, so it is held to the number of entries the chunk can hold rather than sizing a block by itself.
        const int32_t entries = int32_t((n - 12) / 20);
        const int32_t globals = std::min(int32_t(r.PayloadWord(0)), entries);
        Variable_Init(globals, int32_t((n + 7) / 20), int32_t(r.PayloadWord(2)));
        // Held between 0 and the number of entries that fit: a chunk of 112 bytes has room for
        // (112 - 12) / 20 = 5, so a claim of 900 becomes 5.
        VM_SetGameLocalsCount(std::max(0, std::min(int32_t(r.PayloadWord(2)), entries)));
        // Steps over the three words of the head to the first entry.
        at += 12;
    }
    else
        Variable_Init(0, int32_t(n / 12), 0);
    // In both formats the name offset is an entry's first word, and the reference count and first
    // reference are its last two. They lie at bytes 12 and 16 of a 20-byte entry, and at 4 and 8
    // of a 12-byte one.
    const uint32_t entrySize = format15 ? 20 : 12;
    const unsigned distanceBits = format15 ? 28 : 29;
    // A rest shorter than one entry is ignored. The subtraction cannot wrap, as at moves on by a
    // whole entry only after that much was found to be left.
    while (r.Ok() && end - at >= entrySize)
    {
        uint32_t nameOffset = r.U32(at);
        // In the newer format a zero name offset ends the table early, and this is no error.
        if (format15 && nameOffset == 0) break;
        const char* name = r.Text(nameOffset);
        uint32_t references = r.U32(at + entrySize - 8);
        uint64_t ref = r.U32(at + entrySize - 4);
        // One test covers the reads above it, before any of their values is used.
        if (!r.Ok()) break;
        // A name that cannot be read gives -1 and so ends in the same error as a failed lookup;
        // past that test name is not null.
        int32_t slot = name ? (format15 ? Variable_FindOrAdd(name) : Variable_FindOrAddOld(name)) : -1;
        if (slot < 0)
        {
            error = DataError{"", std::string("Error on load\nUnable to find variable ") + (name ? name : "") + "\n"};
            return false;
        }
        // Every reference is a word of its own in the file, so a larger count is refused before its chain is walked
        // (it could otherwise step up to 2^32 times).
        if (references > size / 4)
        {
            r.Fail("variable " + std::string(name) + " claims " + std::to_string(references) +
                   " references, more than the file holds");
            break;
        }
        for (uint32_t k = 0; k < references; ++k)
        {
            // The word to patch lies four bytes after the address of the reference. It is checked
            // against the file before both the read and the write.
            uint64_t operand = ref + 4;
            if (!image.Contains(operand, 4))
            {
                r.Fail("a reference of variable " + std::string(name) + " lies outside the file");
                break;
            }
            uint32_t old;
            // Copied bytewise because the operand's address need not be aligned for a 32-bit
            // access.
            std::memcpy(&old, base + operand, 4);
            // The distance has to be taken out before the word is overwritten, since the slot
            // takes its place.
            int32_t distance = SignExtend(old, distanceBits);
            // The top five bits are kept and the low 27 take the slot: 0xA0000010 with slot 5
            // becomes 0xA0000005, and its old distance of 16 leads to the next reference.
            uint32_t patched = (old & 0xF8000000u) | (uint32_t(slot) & 0x07FFFFFFu);
            std::memcpy(base + operand, &patched, 4);
            // Added as signed numbers, because a distance can also point backwards. After the last
            // reference the result is not used.
            ref = uint64_t(int64_t(ref) + distance);
        }
        at += entrySize;
    }
    // A failure inside the reference loop ends just that loop; the reader keeps it, which stops
    // the outer loop and is reported here. Words patched before the failure stay patched.
    if (r.Ok()) return true;
    error = r.Error();
    return false;
}
