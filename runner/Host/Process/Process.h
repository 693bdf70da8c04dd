// Host processes: replacing the running program with a new one, given an argument vector (never a shell line), and
// the version of the system they run on.
#pragma once

#include <string>
#include <vector>

namespace Host
{

// Replaces the process image with `program`, run with `args` as its argument vector (args[0] is what the new
// program sees as its own name). Standard output and error are flushed first. Returns only on failure, with the
// system's reason; no shell ever sees the arguments, so spaces and quotes in them need no escaping.
std::string ReplaceProcess(const std::string& program, const std::vector<std::string>& args);

// Starts this same executable again with `args` (args[0] included), in place of the running process. Returns
// only on failure, with the reason.
std::string RestartProcess(const std::vector<std::string>& args);

// The signals whose default would end the process at once, with the play since the last save lost, though they only
// tell that the game should end: SIGHUP (the terminal it was started from closed) and SIGPIPE (the reader of its output
// went away; the write that met it fails instead). Once installed, each is taken as a request to end, as SIGTERM is
// (TakeEndingSignal). One that the process was started with set to be ignored (nohup) stays ignored.
void InstallEndingSignals();
// The ending signal that came since the last call (taken once), or 0.
int TakeEndingSignal();
// SIGXFSZ, a write past the process's file-size limit, is caught and does nothing more: the write fails with EFBIG, as
// a write to a full disk fails with ENOSPC, and the process goes on.
void InstallFileSizeSignal();

// A fork of this process (a library's, such as the box SDL shows on X11 in a fork of its own) that ends through exit(),
// as Xlib's handler ends it when its display goes away, ends there with that status: it never runs this program's
// ending, which stops and joins threads that only the process it was forked from has, and would wait for them forever.
void EndForksAtOnce();

// What a helper program gave back.
struct ProcessResult
{
    bool started = false;
    int exitCode = -1;  // -1 when it did not exit normally
    std::string output; // its standard output, at most the limit asked for
    std::string error;  // why it could not start
};

// Runs `program` (looked up on PATH) with `args` as its arguments, standard input empty, and waits for it, reading
// its standard output. No shell ever sees the arguments.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, size_t outputLimit);
// Starts `program` (looked up on PATH) with `args` and does not wait for it: a browser may run for hours. Standard
// input is empty. No shell ever sees the arguments. False with the reason when it cannot start. Children that have
// ended are collected at the next start.
bool StartProcess(const std::string& program, const std::vector<std::string>& args, std::string& error);
// Waits until every process StartProcess started has ended (tests).
void WaitForStartedProcesses();
// True when an executable of this name is on PATH.
bool FindProgram(const std::string& name);

// The operating system's version as major x 65536 + minor (the kernel release "6.1.0" gives 393217); -1 when the
// system does not tell.
double OsVersion();

// True when a native debugger traces this process (the status file names a tracer).
bool NativeDebuggerAttached();
// Stops in the attached native debugger (a trap signal); without one nothing happens.
void BreakIntoNativeDebugger();

} // namespace Host
