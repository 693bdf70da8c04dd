// Command-line options: the parse over the argument vector and the option table (at the bottom of this file).
#include "Run/Run_CommandLine.h"
#include "VM/VM_Exec.h"

#include "VM/VM_RunCode.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "Run/Run_Error.h"

#include <cstdlib>
#include <cstring>

namespace
{

// A whole-number argument as the runtime library reads it: leading digits, 0 when there are none.
int32_t IntArgument(const std::string& text)
{
    // strtol skips leading white space, takes a sign and stops at the first character that is no
    // digit: "250ms" gives 250, "-5" gives -5 and "abc" gives 0.
    return int32_t(std::strtol(text.c_str(), nullptr, 10));
}

// Declared ahead because Parse_CommandLine needs the lookup before the table it searches is
// defined.
const CommandLineOption* FindOption(const std::string& token);

} // namespace

void Parse_CommandLine(std::span<const std::string> tokens, CommandLineOptions& o)
{
    // Only the fields set here go back to a default on each parse. The others, such as gamePath,
    // noErrors and outputFile, keep what they held before the call, and "-debug" relies on that
    // when it tests gamePath.
    o.executionEnabled = true;
    o.debugMode = false;
    o.remoteDebugPort = -1;
    o.remoteDebugRefused.reset();
    o.debugLevel = 0;
    o.externalCallsOff = false;
    o.record = false;
    o.playback = false;
    o.audioOff = false;
    o.windowed = false;
    // The list is filled before the walk and takes every token, options and their arguments
    // included, so nothing the loop skips or stops at is lost from it.
    o.parameters.assign(tokens.begin(), tokens.end());

    // Tokens take effect from left to right, so order matters. With an empty gamePath at the
    // start, "-debug -game x" turns debug mode on, while "-game x -debug" finds the path filled
    // and leaves it off.
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const CommandLineOption* option = FindOption(tokens[i]);
        if (!option) continue;
        size_t wanted = size_t(option->arguments);
        // The tokens left after this one; i is below the size, so the subtraction cannot wrap.
        // With three tokens and "-profiledump" at index 1, 3 - 1 - 1 = 1 is less than the 2 it
        // wants.
        if (tokens.size() - i - 1 < wanted)
        {
            // A debugger asked for without its port is refused as a port that is no number would be.
            if (std::strcmp(option->token, "-remotedebug") == 0) o.remoteDebugRefused = "";
            g_ErrorConsole->Output("Option %s needs %d argument(s); ignored\n", option->token, option->arguments);
            break;
        }
        // The option gets a view of exactly its own arguments in the caller's tokens. It may index
        // up to its declared count without a check, and must copy what it keeps.
        option->apply(o, tokens.subspan(i + 1, wanted));
        // Steps over the arguments so that they are not looked up as options: "-game -debug" takes
        // "-debug" as the path. The loop's own increment passes the option itself.
        i += wanted;
    }
}

void CommandLine_Apply(const CommandLineOptions& o)
{
    // Code execution is set either way on each call. The lines below act only on a given option,
    // so an absent one leaves the other subsystem's current setting alone.
    g_CodeExecutionEnabled = o.executionEnabled;
    if (o.noErrors) g_ErrorState.showDialog = false;
    if (o.headless) g_ErrorState.headless = true;
    if (o.outputDebugString) Console_SetOutputDebugString(true);
    if (!o.outputFile.empty()) Console_SetOutputFile(o.outputFile.c_str());
    if (!o.debugOutputFile.empty()) Console_SetDebugOutputFile(o.debugOutputFile.c_str());
    // The separate flag tells "-sleepmargin 0", which must replace the current margin, from no
    // option at all, which must not.
    if (o.sleepMarginGiven) g_SleepMargin = o.sleepMargin;
    if (o.vmTrace) g_VMTraceInstructions = true;
}

// ---- The option table ----

namespace
{

using Args = std::span<const std::string>;

// The count in each row is what the parse checks before it calls the function, so it must cover
// the highest index the function reads. The lambdas capture nothing, which lets them convert to
// the plain function pointers of the table.
constexpr CommandLineOption kOptions[] = {
    {"-debug", 0,
     [](CommandLineOptions& o, Args)
     {
         // Only a runner that has no game yet (none beside it, no earlier "-game") is put in debug mode.
         if (!o.gamePath.empty()) return;
         o.debugMode = true;
         // "-audiodebug" ORs 0x10 into the same field, so "-debug -audiodebug" ends with 0x12.
         o.debugLevel = 2;
         o.physicsAssertHandler = true;
     }},
    {"-trace", 0, [](CommandLineOptions& o, Args) { o.trace = true; }},
    {"-vmtrace", 0, [](CommandLineOptions& o, Args) { o.vmTrace = true; }},
    {"-ext", 0, [](CommandLineOptions& o, Args) { o.externalCallsOff = true; }},
    {"-noerrors", 0, [](CommandLineOptions& o, Args) { o.noErrors = true; }},
    {"-oldexec", 0, [](CommandLineOptions& o, Args) { o.executionEnabled = false; }},
    {"-noaudio", 0, [](CommandLineOptions& o, Args) { o.audioOff = true; }},
    {"-inawindow", 0, [](CommandLineOptions& o, Args) { o.windowed = true; }},
    {"-minidump", 0, [](CommandLineOptions& o, Args) { o.minidump = true; }},
    {"-fullminidump", 0, [](CommandLineOptions& o, Args) { o.fullMinidump = true; }},
    {"-minidumpdir", 1, [](CommandLineOptions& o, Args a) { o.minidumpDir = a[0]; }},
    {"-outputdebugstring", 0, [](CommandLineOptions& o, Args) { o.outputDebugString = true; }},
    {"-game", 1, [](CommandLineOptions& o, Args a) { o.gamePath = a[0]; }},
    {"-exit", 1, [](CommandLineOptions& o, Args a) { o.exitPath = a[0]; }},
    {"-dir", 1, [](CommandLineOptions& o, Args a) { o.dir = a[0]; }},
    {"-qodebugpath", 1, [](CommandLineOptions& o, Args a) { o.qodebugPath = a[0]; }},
    {"-record", 1,
     [](CommandLineOptions& o, Args a)
     {
         o.record = true;
         o.recordFile = a[0];
     }},
    {"-playback", 1,
     [](CommandLineOptions& o, Args a)
     {
         o.playback = true;
         // The same field as "-record" fills; the flags tell the two uses apart.
         o.recordFile = a[0];
     }},
    {"-steam", 0, [](CommandLineOptions& o, Args) { o.platformStore = true; }},
    {"-software", 0, [](CommandLineOptions& o, Args) { o.software = true; }},
    {"-intel", 0, [](CommandLineOptions& o, Args) { o.intel = true; }},
    {"-vanillaGFX", 0, [](CommandLineOptions& o, Args) { o.vanillaGfx = true; }},
    {"-compresstextures", 0, [](CommandLineOptions& o, Args) { o.compressTextures = true; }},
    {"-runTest", 0, [](CommandLineOptions& o, Args) { o.runTest = true; }},
    {"-nosteamrestart", 0, [](CommandLineOptions& o, Args) { o.storeRestart = false; }},
    {"-audiodebug", 0, [](CommandLineOptions& o, Args) { o.debugLevel |= 0x10; }},
    {"-networkdebug", 0, [](CommandLineOptions& o, Args) { o.networkDebug = true; }},
    {"-output", 1, [](CommandLineOptions& o, Args a) { o.outputFile = a[0]; }},
    {"-debugoutput", 1, [](CommandLineOptions& o, Args a) { o.debugOutputFile = a[0]; }},
    {"-headless", 0, [](CommandLineOptions& o, Args) { o.headless = true; }},
    {"-remotedebug", 1,
     [](CommandLineOptions& o, Args a)
     {
         // Digits alone: "abc" or "80x" names no port (a reading that stops at the first other letter would take
         // them for 0, any port, and 80).
         const std::string& text = a[0];
         // The limit of five characters keeps the value at 99999 or less, so strtol cannot
         // overflow. "+80" and "123456" fail here; "70000" passes and is left to the range check.
         const bool digits =
             !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
         const long port = digits ? std::strtol(text.c_str(), nullptr, 10) : -1;
         // 0 and 65535 are both accepted; 65536 becomes -1, the same value as no port given.
         o.remoteDebugPort = port >= 0 && port <= 65535 ? int32_t(port) : -1;
         // A good port also clears the refusal left by an earlier "-remotedebug" on the same line.
         o.remoteDebugRefused = o.remoteDebugPort < 0 ? std::optional<std::string>(a[0]) : std::nullopt;
     }},
    {"-profiledump", 2,
     [](CommandLineOptions& o, Args a)
     {
         o.profileDumpFile = a[0];
         o.profileDumpSeconds = IntArgument(a[1]);
     }},
    {"-sleepmargin", 1,
     [](CommandLineOptions& o, Args a)
     {
         // A negative margin would make every precise sleep overshoot; it counts as none, as the INI's does.
         int32_t ms = IntArgument(a[0]);
         o.sleepMargin = ms < 0 ? 0 : ms;
         // Set for a negative argument too, so "-sleepmargin -20" replaces the current margin with
         // 0.
         o.sleepMarginGiven = true;
     }},
    {"-multivb", 0,
     [](CommandLineOptions& o, Args)
     {
         o.ignoreIniVertexBufferMethod = true;
         o.singleVertexBuffer = false;
     }},
    {"-novb", 0,
     [](CommandLineOptions& o, Args)
     {
         o.ignoreIniVertexBufferMethod = true;
         o.noVertexBuffer = true;
     }},
    {"-manualvsync", 0, [](CommandLineOptions& o, Args) { o.manualVsync = true; }},
    {"-nodirectinput", 0, [](CommandLineOptions& o, Args) { o.nodirectInput = true; }},
};
// Adding or removing a row means changing this number, or the build stops.
static_assert(std::size(kOptions) == 37, "every option of the runner's command line");

const CommandLineOption* FindOption(const std::string& token)
{
    // The whole token is compared, so "-debug" and "-debugoutput" cannot be taken for each other.
    // The pointer returned leads into the constant table and stays valid for the whole run.
    for (const CommandLineOption& option : kOptions)
        if (token == option.token) return &option;
    return nullptr;
}

} // namespace

std::span<const CommandLineOption> CommandLine_Table()
{
    return kOptions;
}
