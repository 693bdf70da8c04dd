// The command-line options of this run and the parameter list the built-ins return.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything the command line can set. The parse is pure: it fills this record; CommandLine_Apply hands the values
// that belong to other subsystems (consoles, code execution, sleep margin) to them.
struct CommandLineOptions
{
    // Game data file: found beside the executable before the parse, replaced by "-game".
    std::string gamePath;
    std::string exitPath;    // "-exit": the game data file to start when this game ends
    std::string dir;         // "-dir": stored only
    std::string qodebugPath; // "-qodebugpath": stored only

    // Reset at the start of every parse.
    bool executionEnabled = true; // cleared by "-oldexec": code objects then report success without running
    bool debugMode = false;       // "-debug" (only when no game data file is known yet)
    uint32_t debugLevel = 0;      // 2 with "-debug"; "-audiodebug" ORs in 0x10
    bool externalCallsOff = false;
    bool record = false;
    bool playback = false;
    bool audioOff = false;
    bool windowed = false; // "-inawindow": full screen is cleared from the header and forced off in the options

    // Only ever set by the parse.
    bool physicsAssertHandler = false; // installed by "-debug"
    bool trace = false;
    bool vmTrace = false;
    bool noErrors = false;
    bool minidump = false;
    bool fullMinidump = false;
    std::string minidumpDir;
    bool outputDebugString = false;
    std::string recordFile; // "-record" or "-playback": one file name slot
    bool platformStore = false;
    bool software = false, intel = false, vanillaGfx = false, compressTextures = false, runTest = false;
    bool storeRestart = true; // cleared by "-nosteamrestart"; nothing reads it
    bool networkDebug = false;
    std::string outputFile;
    std::string debugOutputFile;
    bool headless = false;
    int32_t remoteDebugPort = -1; // "-remotedebug <port>": the debug server on 127.0.0.1 (-1: none)
    // The argument of a "-remotedebug" that names no port, empty for an empty or missing one (the run then ends).
    std::optional<std::string> remoteDebugRefused;
    std::string profileDumpFile;
    int32_t profileDumpSeconds = 0; // the report is written again every this many seconds (0: only at the end)
    bool sleepMarginGiven = false;
    int32_t sleepMargin = 10;
    bool ignoreIniVertexBufferMethod = false; // "-multivb" or "-novb"
    bool singleVertexBuffer = true;
    bool noVertexBuffer = false;
    bool manualVsync = false;
    bool nodirectInput = false;

    // Every token of the command line in order, the program's own name first (the parameter built-ins).
    std::vector<std::string> parameters;

    // The crash handler is wanted ("-minidump", "-fullminidump" or "-headless").
    bool CrashHandlerWanted() const { return minidump || fullMinidump || headless; }
};

// The options of this run.
extern CommandLineOptions g_CommandLine;

// Number of parameters and parameter n ("" when out of range), for the parameter built-ins.
int32_t CommandLine_ParameterCount();
const std::string& CommandLine_Parameter(int32_t n);
